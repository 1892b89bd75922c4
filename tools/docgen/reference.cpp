// The reference of NSGraphicsQOB: the rows the host registered, matched one to one with the
// descriptions of entries.cpp, each with its snippet run on a canvas and its probe run with and
// without a target, written as one Markdown page.
#include <hostlang/hostlang.h>
#include <hostrt/calls.h>

#include <iterator>
#include <map>
#include <regex>
#include <sstream>

#include "docgen.h"

namespace docgen {

namespace {

const int kCanvasWidth = 120;
const int kCanvasHeight = 72;

// Run before every snippet: the canvas is the current context, painted white; black is set.
const char* const kSnippetPrelude =
    "Dim g As New NSGraphicsQOB\n"
    "g.SetColorBW 1\n"
    "g.fillRect 0, 0, 120, 72\n"
    "g.SetColorBW 0\n";

// Run before every probe: an object with a target (or, for the second run, without one), and a
// Nil of each type the declarations take.
const char* const kProbePrelude =
    "Dim g As New NSGraphicsQOB\n"
    "Dim noPath As NSBezierPathQOB\n"
    "Dim noRect As NSRectQOB\n"
    "Dim noPoint As NSPointQOB\n"
    "Dim noSize As NSSizeQOB\n"
    "Dim noText As NSAttributedStringQOB\n"
    "Dim noImage As NSImageQOB\n"
    "Dim noColour As NSColorQOB\n"
    "Dim noAttributes As Dictionary\n"
    "Dim noWindow As NSWindowQOB\n"
    "Dim noHostWindow As Window\n"
    "Dim noView As NSViewQOB\n"
    "Dim noBitmap As NSBitmapImageRepQOB\n"
    "Dim noVariant As Variant\n";

const char* const kNoTarget = "NilObjectException: No target for this NSGraphics";

// The words for each section, in the order of Section.
const struct
{
    const char* name;     // in messages and picture names
    const char* heading;  // of its part of the page
} kSections[] = {
    {"property", "Properties"},
    {"method", "Methods"},
    {"constant", "Constants"},
    {"shared method", "Shared methods"},
};
static_assert(std::size(kSections) == static_cast<size_t>(Section::SharedMethod) + 1);

}  // namespace

const char* sectionName(Section s)
{
    return kSections[static_cast<int>(s)].name;
}

namespace {

std::string escapeHtml(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '&')
            out += "&amp;";
        else
            out += c;
    }
    return out;
}

}  // namespace

std::string nameOf(const std::string& declaration)
{
    size_t end = declaration.find_first_of("( =");
    return declaration.substr(0, end);
}

namespace {

// "fillRect(x as double, y as double, w as double, h as double)" -> "fillRect(double, double,
// double, double)": the name and the parameter types, which tell the overloads apart.
std::string shortForm(const std::string& declaration)
{
    size_t open = declaration.find('(');
    if (open == std::string::npos) return nameOf(declaration);
    size_t close = declaration.find(')', open);
    std::string out = declaration.substr(0, open) + "(";
    std::istringstream params(declaration.substr(open + 1, close - open - 1));
    std::string param;
    bool first = true;
    while (std::getline(params, param, ',')) {
        size_t as = param.find(" as ");
        std::string type = as == std::string::npos ? param : param.substr(as + 4);
        type = type.substr(0, type.find(' '));
        out += (first ? "" : ", ") + type;
        first = false;
    }
    return out + ")";
}

std::string pictureName(const Entry& e, int index)
{
    std::string number = (index < 10 ? "0" : "") + std::to_string(index);
    std::string kind = e.section == Section::SharedMethod ? "shared" : sectionName(e.section);
    return "reference/" + kind + "-" + number + "-" + nameOf(e.declaration) + ".png";
}

// What each NoTarget says, in its order: the sentence under a row, and the line of the summary.
const struct
{
    const char* sentence;
    const char* summary;
} kNoTargets[] = {
    {"Without a target it raises `NilObjectException` \"No target for this NSGraphics\" and does "
     "nothing.",
     "raises `NilObjectException` \"No target for this NSGraphics\""},
    {"Without a target it returns at once: nothing is done and nothing raised.",
     "returns quietly, does nothing"},
    {"It does not look at the target: without one it still works on the current context.",
     "works anyway, on the current context"},
    {"It messages the object's own context; without a target there is none, so nothing happens, "
     "nothing is raised, and a query answers False or 0.",
     "messages no context: nothing happens, queries answer False or 0"},
    {"", nullptr},  // NotApplicable
};
static_assert(std::size(kNoTargets) == static_cast<size_t>(NoTarget::NotApplicable) + 1);

// What each Cocoa says, in its order.
const char* const kCocoaSentences[] = {
    "An exception Cocoa raises here reaches the program as an `NSExceptionQOB` (a "
    "`RuntimeException`) carrying Cocoa's reason.",
    "An exception Cocoa raises here is not translated: it leaves the plugin and stops the program "
    "(the runner reports it and exits with status 3).",
    "",  // NotApplicable
};
static_assert(std::size(kCocoaSentences) == static_cast<size_t>(Cocoa::NotApplicable) + 1);

std::string raisedText(const std::string& raised)
{
    if (raised.empty()) return "raises nothing";
    size_t colon = raised.find(": ");
    return "raises `" + raised.substr(0, colon) + "` \"" + raised.substr(colon + 2) + "\"";
}

// Checks the probe of an entry with and without a target; answers the sentence it proves.
std::string checkProbe(const Entry& e, const std::string& where, std::vector<std::string>& errors)
{
    const std::string name = nameOf(e.declaration) + "-probe.rbs";
    const std::string probe = std::string(e.probe) + "\n";
    Run with = runProgram(kProbePrelude + probe, name, "");
    if (with.status != hostlang::kOk && with.raised.empty())
        errors.push_back(where + ": the probe failed: " + with.errors);
    else if (with.raised != e.onNil)
        errors.push_back(where + ": the probe " + raisedText(with.raised) + ", its row says it " +
                         raisedText(e.onNil));
    if (e.section == Section::Method && e.noTarget != NoTarget::NotApplicable) {
        Run without = runProgram(kProbePrelude + std::string("g.invalidate\n") + probe, name, "");
        bool raisesNoTarget = without.raised == kNoTarget;
        if (raisesNoTarget != (e.noTarget == NoTarget::Raises))
            errors.push_back(where + ": without a target the probe " + raisedText(without.raised) +
                             ", which its row does not say");
        if (!without.raised.empty() && !raisesNoTarget && without.raised != e.onNil)
            errors.push_back(where + ": without a target the probe " + raisedText(without.raised));
    }
    return "Tried with Nil or empty arguments, `" + std::string(e.probe) + "` " +
           raisedText(e.onNil) + ".";
}

void writeEntry(std::ostringstream& md, const Entry& e, int index, const std::string& docsDir,
                Reference& ref)
{
    if (e.section == Section::Constant) {
        md << "| " << index << " | `" << e.declaration << "` | " << e.text << " |\n";
        return;
    }
    const std::string where = std::string(sectionName(e.section)) + " " + std::to_string(index) +
                              " \"" + e.declaration + "\"";
    md << "### " << index << ". `" << e.declaration << "`\n\n" << e.text << "\n";
    std::string notes;
    for (const std::string s : {kNoTargets[static_cast<int>(e.noTarget)].sentence,
                                kCocoaSentences[static_cast<int>(e.cocoa)]})
        if (!s.empty()) notes += (notes.empty() ? "" : " ") + s;
    if (e.probe) notes += (notes.empty() ? "" : " ") + checkProbe(e, where, ref.errors);
    if (!notes.empty()) md << "\n" << notes << "\n";
    if (e.snippet) {
        std::string picture = e.picture ? pictureName(e, index) : "";
        Run r =
            runProgram(kSnippetPrelude + std::string(e.snippet) + "\n",
                       nameOf(e.declaration) + ".rbs", e.picture ? docsDir + "/" + picture : "");
        if (r.status != hostlang::kOk || !r.errors.empty())
            ref.errors.push_back(where + ": the snippet failed: " + r.errors);
        md << "\n<table><tr><td>\n\n<pre>" << escapeHtml(e.snippet) << "</pre>\n";
        if (!r.printed.empty()) md << "\nPrints:\n\n<pre>" << escapeHtml(r.printed) << "</pre>\n";
        md << "\n</td>";
        if (e.picture) {
            md << "<td><img src=\"" << picture << "\" alt=\"what the snippet draws\"></td>";
            ref.pictures.push_back(picture);
        }
        md << "</tr></table>\n";
    }
    md << "\n";
}

const char* const kIntroduction = R"(# NSGraphicsQOB reference

<!-- Generated by ./run reference from the class as the host registered it: do not edit. -->

`NSGraphicsQOB` draws into an AppKit graphics context from a host program. This page lists
every property, method, constant and shared method the class registers, in the order the host
registered them, each with its declaration and what it does. The README explains how to run a
program, and [the sibling classes](siblings.md) lists the members of the colours, paths,
fonts, images, bitmaps and the other classes drawn with; these rules hold throughout:

- **The current context.** Every drawing, text, image, colour and transform method draws into
  the graphics context that is *current* when it is called, not into the object's own. The
  factories `graphicsContextWithNSBitmapImageRep`, `graphicsContextWithNSView` and
  `graphicsContextWithNSImage`, and the constructors of the same targets, make their context
  current; the others do not. With two canvases, the drawing goes to whichever was made current
  last, whichever object you call it through. Only the state methods (`flushGraphics`,
  `saveGraphicsState`, `restoreGraphicsState`, `isDrawingToScreen`, `isFlipped`, `graphicsPort`,
  `shouldAntialias`, `imageInterpolation`) talk to the object's own context.
- **The target.** An object has a target once a constructor or factory succeeded (`Valid` is
  True); `invalidate` takes it away. Without one, most methods raise `NilObjectException` "No
  target for this NSGraphics", some return quietly and some never look (table below).
- **Nil arguments** are no error unless a row says so: a Nil path or colour does nothing, a Nil
  rectangle, point or size is all zeros.
- **Cocoa's exceptions** inside the drawing methods reach the program as `NSExceptionQOB`, a
  `RuntimeException` whose `Message` is Cocoa's reason, so `Catch e As RuntimeException` catches
  them with the plugin's own.
- **Numbers** are passed as they are: colour components, alpha and fractions are not clamped;
  an operation outside 0 to 13 makes Cocoa raise.

Each picture is the snippet beside it run on a 120 by 72 canvas that is the current context
when it starts, after these lines (not repeated in the snippets):

<pre>
Dim g As New NSGraphicsQOB     ' takes the current context, the canvas
g.SetColorBW 1
g.fillRect 0, 0, 120, 72       ' white paper
g.SetColorBW 0                 ' black ink
</pre>

AppKit's coordinates start at the bottom left, y upwards. The sentence "Tried with Nil" under a
method is proven each time this page is made: the statement runs after `Dim noPath As
NSBezierPathQOB` and the like for each argument type, once with a target and once without.

)";

const char* const kConstantsIntroduction =
    "Read them through the class, `NSGraphicsQOB.NSCompositeSourceOver`. The compositing "
    "operations go to `fillRect` with an operation and to the image methods; in their formulas "
    "S is the source (what is drawn), D the destination (what is there), Sa and Da their alpha, "
    "R the result, all premultiplied. The interpolations go to `imageInterpolation`, the "
    "string-drawing options, added together, to `drawWithRect` and `boundingRectWithSize`.\n\n"
    "| # | Declaration | Meaning |\n|---|---|---|\n";

void writeNoTargetTable(std::ostringstream& md, const std::vector<Entry>& table)
{
    md << "## Without a target\n\n"
       << "What each method does on an object without a target (after `invalidate`, or made by "
          "`Constructor` when no context was current), as the rows below say and their probes "
          "prove:\n\n"
       << "| Without a target | Methods |\n|---|---|\n";
    for (int kind = 0; kNoTargets[kind].summary; ++kind) {
        std::string list;
        for (const Entry& e : table)
            if (e.section == Section::Method && static_cast<int>(e.noTarget) == kind)
                list += (list.empty() ? "`" : ", `") + shortForm(e.declaration) + "`";
        md << "| " << kNoTargets[kind].summary << " | " << list << " |\n";
    }
    md << "\nThe overloads differ: `fillRect` with an operation is quiet, the other two raise; "
          "`drawAtPoint`, `drawInRect` and `boundingRectWithSize` with a plain string never look "
          "at the target, with an attributed string or an image they raise. The constructors "
          "and shared methods give an object its target and raise only for their own "
          "arguments.\n\n";
}

}  // namespace

Run runProgram(const std::string& source, const std::string& name, const std::string& outPng)
{
    hostlang::Options o;
    o.canvasWidth = kCanvasWidth;
    o.canvasHeight = kCanvasHeight;
    o.canvasOut = outPng;
    std::ostringstream out, err;
    o.out = &out;
    o.err = &err;
    Run r;
    r.status = hostlang::runSource(source, name, o);
    r.printed = out.str();
    r.errors = err.str();
    const std::string mark = ": uncaught ";
    size_t at = r.errors.find(mark);
    if (r.status == hostlang::kUncaught && at != std::string::npos) {
        size_t end = r.errors.find('\n', at);
        r.raised = r.errors.substr(at + mark.size(), end - at - mark.size());
    }
    return r;
}

std::vector<Row> registeredRows(const std::string& className)
{
    std::vector<Row> rows;
    hostlang::Options o;
    if (!hostlang::startHost(o)) return rows;
    const hostrt::RegisteredClass* cls = hostrt::registeredClass(className);
    if (!cls) return rows;
    for (const hostrt::PropertyRow& p : cls->properties)
        rows.push_back({Section::Property, p.name + " as " + p.type});
    for (const hostrt::MethodRow& m : cls->methods)
        rows.push_back({Section::Method, m.declaration});
    for (const hostrt::ConstantRow& c : cls->constants)
        rows.push_back({Section::Constant, c.declaration});
    for (const hostrt::MethodRow& m : cls->sharedMethods)
        rows.push_back({Section::SharedMethod, m.declaration});
    return rows;
}

std::vector<std::string> unmatchedLabels(const std::vector<std::string>& registered,
                                         const std::vector<std::string>& described)
{
    std::vector<std::string> problems;
    std::map<std::string, int> times, known;
    for (const std::string& d : described)
        times[d]++;
    for (const std::string& r : registered)
        known[r]++;
    for (const std::string& r : registered) {
        int& n = times[r];
        if (n == 0)
            problems.push_back("the registered " + r + " has no description");
        else if (n > 1)
            problems.push_back("the registered " + r + " is described " + std::to_string(n) +
                               " times");
        n = 1;  // reported once
    }
    for (const std::string& d : described)
        if (known[d] == 0)
            problems.push_back("the description of the " + d + " matches no registered row");
    return problems;
}

std::vector<std::string> unmatched(const std::vector<Row>& rows, const std::vector<Entry>& table)
{
    auto label = [](Section s, const std::string& declaration) {
        return std::string(sectionName(s)) + " \"" + declaration + "\"";
    };
    std::vector<std::string> registered, described;
    for (const Row& r : rows)
        registered.push_back(label(r.section, r.declaration));
    for (const Entry& e : table)
        described.push_back(label(e.section, e.declaration));
    return unmatchedLabels(registered, described);
}

std::string withClassCounts(const std::string& readme, const std::vector<Row>& rows)
{
    static const std::regex sentence(R"(\d+(\s+properties,\s+)\d+(\s+methods,\s+)\d+)"
                                     R"((\s+constants\s+and\s+)\d+(\s+shared\s+methods))");
    std::smatch m;
    if (!std::regex_search(readme, m, sentence)) return "";
    int counts[4] = {0, 0, 0, 0};
    for (const Row& r : rows)
        counts[static_cast<int>(r.section)]++;
    return m.prefix().str() + std::to_string(counts[0]) + m[1].str() + std::to_string(counts[1]) +
           m[2].str() + std::to_string(counts[2]) + m[3].str() + std::to_string(counts[3]) +
           m[4].str() + m.suffix().str();
}

Reference generateReference(const std::string& docsDir, const std::vector<Entry>& table)
{
    Reference ref;
    const std::vector<Row> rows = registeredRows();
    if (rows.empty()) {
        ref.errors.push_back("the host registered no class NSGraphicsQOB");
        return ref;
    }
    ref.errors = unmatched(rows, table);
    if (!ref.errors.empty()) return ref;
    std::map<std::pair<Section, std::string>, const Entry*> byRow;
    for (const Entry& e : table)
        byRow[{e.section, e.declaration}] = &e;

    std::ostringstream md;
    md << kIntroduction;
    writeNoTargetTable(md, table);
    int counts[4] = {0, 0, 0, 0};
    for (const Row& r : rows)
        counts[static_cast<int>(r.section)]++;
    Section current = Section::Property;
    int index = 0;
    bool first = true;
    for (const Row& r : rows) {
        if (first || r.section != current) {
            current = r.section;
            index = 0;
            first = false;
            if (current == Section::SharedMethod) md << "\n";  // after the constants' table
            md << "## " << kSections[static_cast<int>(current)].heading << " ("
               << counts[static_cast<int>(current)] << ")\n\n";
            if (current == Section::Constant) md << kConstantsIntroduction;
        }
        writeEntry(md, *byRow[{r.section, r.declaration}], index++, docsDir, ref);
    }
    ref.markdown = md.str();
    return ref;
}

}  // namespace docgen
