// The gallery: a program per theme in examples/, each drawing its picture into docs/gallery, and
// the grid of their thumbnails that README.md shows.
#include <hostlang/hostlang.h>

#include <sstream>

#include "docgen.h"

namespace docgen {

const char* const kGridBegin = "<!-- gallery: made by ./run gallery, do not edit -->";
const char* const kGridEnd = "<!-- end of the gallery -->";

namespace {

const double kLegacyHost = 2011.0;  // a host that reads the legacy class-definition layout

const int kColumns = 3;

}  // namespace

const std::vector<GalleryProgram>& gallery()
{
    // Made on first use: test programs list their cases from it while starting.
    static const std::vector<GalleryProgram> programs = {
        {"demo", "A landscape: everything at once", 0},
        {"paths", "Paths and rectangles", 0},
        {"compositing", "The fourteen compositing operations", 0},
        {"text", "Fonts, colours, measuring, wrapping", 0},
        {"images", "Images: source rectangles, fractions, interpolation", 0},
        {"transforms", "Transforms", 0},
        {"state", "State, clipping, save and restore", 0},
        {"barchart", "A bar chart", 0},
        {"piechart", "A pie chart", 0},
        {"catching", "Failures and how to catch them", 0},
        {"legacy", "An older host: --host-version 2011", kLegacyHost},
    };
    return programs;
}

int renderGalleryProgram(const GalleryProgram& program, const std::string& root,
                         const std::string& outPng, std::string* errors)
{
    hostlang::Options o;
    o.hostVersion = program.hostVersion;
    o.args = {outPng};
    std::ostringstream out, err;
    o.out = &out;
    o.err = &err;
    int status = hostlang::runFile(root + "/examples/" + program.name + ".rbs", o);
    if (errors) *errors = err.str();
    return status;
}

std::string galleryGrid()
{
    std::ostringstream md;
    md << kGridBegin << "\n<table>\n";
    const std::vector<GalleryProgram>& programs = gallery();
    for (size_t i = 0; i < programs.size(); i += kColumns) {
        md << "<tr>\n";
        for (size_t j = i; j < i + kColumns && j < programs.size(); ++j) {
            const GalleryProgram& p = programs[j];
            md << "<td align=\"center\" valign=\"top\"><a href=\"examples/" << p.name
               << ".rbs\"><img src=\"docs/gallery/" << p.name << ".png\" width=\"260\" alt=\""
               << p.title << "\"><br>" << p.title << "</a></td>\n";
        }
        md << "</tr>\n";
    }
    md << "</table>\n" << kGridEnd;
    return md.str();
}

}  // namespace docgen
