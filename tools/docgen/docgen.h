// The user's documentation, generated so that it cannot drift from the code: the reference of
// NSGraphicsQOB (docs/NSGraphicsQOB.md and its pictures in docs/reference, and README's sentence
// of the class's counts) made from the class as the host registered it, and the gallery
// (docs/gallery, and its grid in README.md) made by running the example programs. The docgen
// program writes them; the tests regenerate and compare.
#pragma once

#include <string>
#include <vector>

namespace docgen {

// ---------------------------------------------------------------------------------------------
// The reference.

enum class Section
{
    Property,
    Method,
    Constant,
    SharedMethod,
};

// What a method does on an object without a target (Valid false, as after invalidate).
enum class NoTarget
{
    Raises,      // NilObjectException "No target for this NSGraphics", nothing done
    Quiet,       // returns at once: nothing done, nothing raised
    Ignores,     // does not look at the target: draws or measures into the current context
    OwnContext,  // messages the object's own context, which is gone: nothing happens
    NotApplicable,
};

// What becomes of an exception Cocoa raises inside the method.
enum class Cocoa
{
    Translated,  // raised in the program as an NSExceptionQOB
    Escapes,     // not translated: it leaves the plugin
    NotApplicable,
};

// One row of the class, described. The declaration is the key: it must be the registered text.
struct Entry
{
    Section section;
    const char* declaration;
    NoTarget noTarget;
    Cocoa cocoa;
    const char* text;     // what it does, what nil arguments do, when Cocoa raises
    const char* probe;    // one statement calling it with Nil or empty arguments, or null
    const char* onNil;    // what the probe raises with a target: "CLASS: message", "" for nothing
    const char* snippet;  // lines shown with their picture and output, or null
    bool picture;         // the snippet draws: its canvas is shown beside it
};

// The descriptions, in registration order.
const std::vector<Entry>& entries();

// A row of the registered class.
struct Row
{
    Section section;
    std::string declaration;
};

// The rows of NSGraphicsQOB as the host registered it, in registration order. Starts the host
// with the plugins when it has not been started.
std::vector<Row> registeredRows();

// The rows without a description and the descriptions without a row, one line each.
std::vector<std::string> unmatched(const std::vector<Row>& rows, const std::vector<Entry>& table);

// The README's sentence of the class's counts ("3 properties, 51 methods, 25 constants and 7
// shared methods") made from the rows, the wrapping of its words kept; empty when the text has
// no such sentence.
std::string withClassCounts(const std::string& readme, const std::vector<Row>& rows);

struct Reference
{
    std::string markdown;               // docs/NSGraphicsQOB.md
    std::vector<std::string> pictures;  // the files written, relative to the docs folder
    std::vector<std::string> errors;    // why the reference is wrong; empty when it is sound
};

// Generates the reference, writing its pictures into docsDir/reference (which must exist). Each
// snippet runs on its canvas; each probe runs with and without a target, and what it raised
// must be what its row says.
Reference generateReference(const std::string& docsDir,
                            const std::vector<Entry>& table = entries());

// ---------------------------------------------------------------------------------------------
// The gallery.

struct GalleryProgram
{
    const char* name;    // examples/NAME.rbs, drawn into docs/gallery/NAME.png
    const char* title;   // the caption under its thumbnail
    double hostVersion;  // the host version it runs with; 0: the stand-in's default
};

const std::vector<GalleryProgram>& gallery();

// Runs one program of the gallery in this process, writing its picture to outPng; answers the
// runner's exit status, with what the run reported in *errors.
int renderGalleryProgram(const GalleryProgram& program, const std::string& root,
                         const std::string& outPng, std::string* errors);

// The grid of thumbnails README.md shows between its gallery markers, the markers included.
std::string galleryGrid();
extern const char* const kGridBegin;
extern const char* const kGridEnd;

}  // namespace docgen
