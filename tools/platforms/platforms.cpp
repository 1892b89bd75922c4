// Drawing on this platform and comparing with the stand-ins: pictures by pixels, the reference's
// printed results by text, numbers within the text-metrics tolerance.
#include "platforms.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <regex>
#include <sstream>

#include "compare.h"
#include "docgen.h"
#include "known.h"

namespace fs = std::filesystem;

namespace platforms {

namespace {

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A line with its numbers taken out, and the numbers.
struct Numbers
{
    std::string skeleton;
    std::vector<double> values;
};

Numbers numbersOf(const std::string& line)
{
    static const std::regex number(R"(-?\d+(\.\d+)?)");
    Numbers n;
    n.skeleton = std::regex_replace(line, number, "#");
    for (auto it = std::sregex_iterator(line.begin(), line.end(), number);
         it != std::sregex_iterator(); ++it)
        n.values.push_back(std::strtod(it->str().c_str(), nullptr));
    return n;
}

// True when the lines say the same with every number within kMetricsTolerance of its peer.
bool withinMetrics(const std::string& a, const std::string& b)
{
    Numbers x = numbersOf(a), y = numbersOf(b);
    if (x.skeleton != y.skeleton || x.values.size() != y.values.size()) return false;
    for (size_t i = 0; i < x.values.size(); ++i)
        if (std::fabs(x.values[i] - y.values[i]) > kMetricsTolerance) return false;
    return true;
}

// The lines of two texts paired along their longest common subsequence: equal lines together,
// a changed line beside its replacement, a line only one side has beside nothing.
std::vector<std::pair<const std::string*, const std::string*>> pairLines(
    const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    const size_t n = a.size(), m = b.size();
    std::vector<std::vector<int>> common(n + 1, std::vector<int>(m + 1, 0));
    for (size_t i = n; i-- > 0;)
        for (size_t j = m; j-- > 0;)
            common[i][j] = a[i] == b[j] ? common[i + 1][j + 1] + 1
                                        : std::max(common[i + 1][j], common[i][j + 1]);
    std::vector<std::pair<const std::string*, const std::string*>> pairs;
    size_t i = 0, j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && a[i] == b[j]) {
            pairs.emplace_back(&a[i++], &b[j++]);
        } else if (i < n && j < m && common[i + 1][j + 1] == common[i][j]) {
            pairs.emplace_back(&a[i++], &b[j++]);  // one line changed
        } else if (j >= m || (i < n && common[i + 1][j] >= common[i][j + 1])) {
            pairs.emplace_back(&a[i++], nullptr);
        } else {
            pairs.emplace_back(nullptr, &b[j++]);
        }
    }
    return pairs;
}

// The sections of the reference whose printed numbers are text metrics.
bool measuresText(const std::string& heading)
{
    return heading.find("`sizeWithAttributes") != std::string::npos ||
           heading.find("`boundingRectWithSize") != std::string::npos;
}

// A line of the reference that only frames a printed result.
bool markupOnly(const std::string* line)
{
    return !line || line->empty() || *line == "Prints:" || *line == "</pre>" || *line == "<pre>";
}

std::string flat(std::string rel)
{
    for (char& c : rel)
        if (c == '/') c = '-';
    return rel;
}

const KnownDifference* knownFor(const std::string& picture)
{
    for (const KnownDifference& k : knownDifferences())
        if (picture == k.picture) return &k;
    return nullptr;
}

}  // namespace

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

Drawing draw(const std::string& root, const std::string& out)
{
    Drawing d;
    for (const docgen::GalleryProgram& p : docgen::gallery()) {
        std::string rel = std::string("gallery/") + p.name + ".png";
        std::string errors;
        int status = docgen::renderGalleryProgram(p, root, out + "/" + rel, &errors);
        // The page names files from the root, wherever the root is.
        for (size_t at; (at = errors.find(root + "/")) != std::string::npos;)
            errors.erase(at, root.size() + 1);
        if (status != 0)
            d.errors.push_back(std::string(p.name) + ".rbs ended with status " +
                               std::to_string(status) + ": " + errors);
        d.pictures.push_back(rel);
    }
    docgen::Reference ref = docgen::generateReference(out);
    for (const std::string& e : ref.errors)
        d.errors.push_back("reference: " + e);
    for (const std::string& p : ref.pictures)
        d.pictures.push_back(p);
    d.referenceMarkdown = ref.markdown;
    return d;
}

Report compare(const std::string& root, const std::string& out, const Drawing& drawing,
               const std::string& mapsDir)
{
    Report r;
    fs::create_directories(mapsDir);
    std::ostringstream md, rows;
    std::map<std::string, bool> explained;
    for (const std::string& rel : drawing.pictures) {
        ++r.pictures;
        const KnownDifference* known = knownFor(rel);
        std::string mapFile = flat(rel);
        Difference d =
            comparePictures(root + "/docs/" + rel, out + "/" + rel, mapsDir + "/" + mapFile);
        bool beyond = !d.agrees();
        if (!beyond) fs::remove(mapsDir + "/" + mapFile);
        rows << "| `" << rel << "` | <img src=\"" << rel << "\" width=\"160\"> | ";
        if (fs::exists(out + "/" + rel))
            rows << "<img src=\"platforms/gnustep/" << rel << "\" width=\"160\">";
        rows << " | ";
        if (beyond && d.readable)
            rows << "<img src=\"platforms/differences/" << mapFile << "\" width=\"240\">";
        rows << " | ";
        if (!d.readable) {
            rows << d.why << " | | | ";
        } else {
            rows << d.differing << " | " << d.beyond << " | " << d.largest << " | ";
        }
        if (beyond) {
            ++r.beyond;
            if (known) {
                rows << "**" << known->follows << "**: " << known->why;
                explained[rel] = true;
            } else {
                rows << "not accounted for";
                r.errors.push_back(rel + " differs beyond the tolerance (" +
                                   std::to_string(d.beyond) + " pixels) and is not accounted for");
            }
        } else if (known) {
            r.errors.push_back(rel + " is listed as a difference but agrees now");
        } else {
            rows << "agrees";
        }
        rows << " |\n";
    }

    // The reference's printed results and probes, line by line.
    std::vector<std::string> standIn = linesOf(readFile(root + "/docs/NSGraphicsQOB.md"));
    std::vector<std::string> here = linesOf(drawing.referenceMarkdown);
    // Differing lines are gathered by the section of the reference they are in.
    std::ostringstream text;
    int metricLines = 0;
    std::string heading, shown;
    for (const auto& [a, b] : pairLines(standIn, here)) {
        if (a && a->rfind("### ", 0) == 0) heading = *a;
        if (a && b && *a == *b) continue;
        if (a && b && measuresText(heading) && withinMetrics(*a, *b)) {
            ++metricLines;
            continue;
        }
        if (heading != shown) {
            shown = heading;
            const KnownDifference* known = knownFor(heading);
            text << "\n" << heading << "\n\n";
            if (known) {
                text << "**" << known->follows << "**: " << known->why << "\n\n";
                explained[heading] = true;
            } else {
                text << "Not accounted for.\n\n";
                r.errors.push_back("the reference differs in " + heading);
            }
        }
        if (!markupOnly(a) || !markupOnly(b))
            text << "- stand-ins: `" << (a ? *a : "") << "`, GNUstep: `" << (b ? *b : "") << "`\n";
    }
    // Programs and probes that went otherwise on this platform, each accounted for by the known
    // difference its text starts with.
    std::ostringstream failures;
    for (const std::string& e : drawing.errors) {
        const KnownDifference* known = nullptr;
        for (const KnownDifference& k : knownDifferences())
            if (e.rfind(k.picture, 0) == 0) known = &k;
        std::string line = e.substr(0, e.find('\n'));
        std::replace(line.begin(), line.end(), '`', '\'');
        failures << "- `" << line << "`<br>";
        if (known) {
            failures << "**" << known->follows << "**: " << known->why << "\n";
            explained[known->picture] = true;
        } else {
            failures << "not accounted for\n";
            r.errors.push_back(e);
        }
    }
    for (const KnownDifference& k : knownDifferences())
        if (!explained.count(k.picture) && !fs::exists(root + "/docs/" + k.picture))
            r.errors.push_back(std::string(k.picture) +
                               " is listed as a difference but agrees now");

    md << "# The two platforms\n\n"
       << "<!-- made by ./run platforms, do not edit -->\n\n"
       << "Every gallery program and every picture of the reference is drawn twice: on the "
          "project's stand-ins (the pictures under `docs/gallery` and `docs/reference`) and on "
          "GNUstep (gnustep-base 1.28, gnustep-gui 0.29 with the cairo back-end, GCC's GNU "
          "Objective-C runtime, i386, under Xvfb), from the same plugin sources. The GNUstep "
          "pictures are under `docs/platforms/gnustep`, with the reference as GNUstep "
          "generates it (`docs/platforms/gnustep/NSGraphicsQOB.md`).\n\n"
       << "## Tolerance\n\n"
       << "A pixel differs when one of its stored samples (red, green, blue, alpha) differs at "
          "all; it is beyond antialiasing when a sample differs by more than "
       << kSampleTolerance << " of 255. A picture agrees when no more than "
       << kPictureTolerance * 100
       << "% of its pixels are beyond antialiasing: the two "
          "platforms rasterise edges, curves and glyphs each their own way. Every picture "
          "beyond that has a line saying which side follows Cocoa's documented behaviour and "
          "why; its map shows the pixels that differ (red beyond antialiasing, orange within).\n\n"
       << "Text metrics come back in whole points on GNUstep (its -sizeWithAttributes: and "
          "-boundingRectWithSize:options:attributes: round up), so printed sizes are compared "
          "with a tolerance of their own: a line printed by sizeWithAttributes or "
          "boundingRectWithSize in the reference whose numbers are each within "
       << kMetricsTolerance << " point of the stand-ins' agrees. " << metricLines
       << " lines of the reference differ only within it.\n\n"
       << "## Pictures\n\n"
       << r.pictures << " pictures, " << r.beyond << " beyond the tolerance.\n\n"
       << "| Picture | Stand-ins | GNUstep | Map | Differing | Beyond | Largest | Which side "
          "follows Cocoa |\n|---|---|---|---|---|---|---|---|\n"
       << rows.str() << "\n## Printed results of the reference\n\n";
    std::string t = text.str();
    md << (t.empty() ? "Every printed result agrees within the tolerance.\n" : t.substr(1));
    std::string f = failures.str();
    md << "\n## Programs and probes that end otherwise\n\n"
       << (f.empty() ? "None: every program and probe ends as on the stand-ins.\n" : f);
    md << "\n## Differences of the platform layer\n\n";
    for (const KnownDifference& k : platformNotes())
        md << "- **" << k.picture << "** (" << k.follows << "): " << k.why << "\n";
    r.markdown = md.str();
    return r;
}

}  // namespace platforms
