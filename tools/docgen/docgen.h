// The user's documentation, generated so that it cannot drift from the code: the reference of
// NSGraphicsQOB (docs/NSGraphicsQOB.md and its pictures in docs/reference, and README's sentence
// of the class's counts) made from the class as the host registered it, the reference of the
// sibling classes (docs/siblings.md) made from the classes as the host registered them, and the
// gallery (docs/gallery, and its grid in README.md) made by running the example programs. The
// docgen program writes them; the tests regenerate and compare.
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

// "property", "method", "constant", "shared method".
const char* sectionName(Section s);

// The name a declaration declares: "drawAtPoint(text as string, ...)" -> "drawAtPoint",
// "Handle as Integer" -> "Handle".
std::string nameOf(const std::string& declaration);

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

// The rows of a class as the host registered it (NSGraphicsQOB unless named), in registration
// order; empty when no plugin registered the class. Starts the host with the plugins when it
// has not been started.
std::vector<Row> registeredRows(const std::string& className = "NSGraphicsQOB");

// The rows without a description and the descriptions without a row, one line each.
std::vector<std::string> unmatched(const std::vector<Row>& rows, const std::vector<Entry>& table);

// The same for rows named by their labels ("method \"set\" of NSColorQOB"): each registered
// label without a description or described more than once, then each described label that
// matches none registered.
std::vector<std::string> unmatchedLabels(const std::vector<std::string>& registered,
                                         const std::vector<std::string>& described);

// A program run by the generator on a canvas of the reference's size (written to outPng unless
// that is empty): its exit status, what it printed, the uncaught exception, the diagnostics.
struct Run
{
    int status = 0;
    std::string printed;
    std::string raised;  // "CLASS: message" of the uncaught exception, or empty
    std::string errors;
};
Run runProgram(const std::string& source, const std::string& name, const std::string& outPng);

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
// The reference of the sibling classes: every class the sibling plugin registered, each
// constructor, property, method, shared method and constant with one line of what it does.

// One line of what a class is, keyed by its name.
struct SiblingClass
{
    const char* name;
    const char* text;
};

// One row of a sibling class, described. The class and the declaration are the key.
struct SiblingMember
{
    const char* className;
    Section section;  // a constructor is a Method named Constructor
    const char* declaration;
    const char* text;
};

// A host exception class the sibling methods raise, and when.
struct SiblingException
{
    const char* name;
    const char* text;
};

// The descriptions: the classes in registration order, the members of each in its order.
const std::vector<SiblingClass>& siblingClasses();
const std::vector<SiblingMember>& siblingMembers();
const std::vector<SiblingException>& siblingExceptions();

// A class some plugin registered other than NSGraphicsQOB, with its rows.
struct RegisteredSibling
{
    std::string name;
    std::string superclass;  // empty when it has none
    std::vector<Row> rows;
};

// The sibling classes as the host registered them, in registration order. Starts the host with
// the plugins when it has not been started.
std::vector<RegisteredSibling> registeredSiblings();

// The classes and rows without a description and the descriptions without a class or row, one
// line each.
std::vector<std::string> unmatchedSiblings(const std::vector<RegisteredSibling>& registered,
                                           const std::vector<SiblingClass>& classes,
                                           const std::vector<SiblingMember>& members);

// Generates docs/siblings.md (no pictures). Its examples run; an example that fails, a class or
// row of either side without its partner, or an exception class the host does not know is an
// error.
Reference generateSiblingReference(
    const std::vector<SiblingClass>& classes = siblingClasses(),
    const std::vector<SiblingMember>& members = siblingMembers(),
    const std::vector<SiblingException>& exceptions = siblingExceptions());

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
