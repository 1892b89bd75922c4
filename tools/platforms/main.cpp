// platforms ROOT OUT: draws every gallery program and every reference picture on the platform
// it is built for (GNUstep) into OUT (ROOT/docs/platforms/gnustep for ./run platforms), compares
// each with the stand-ins' picture in ROOT/docs, and writes ROOT/docs/platforms.md. The reference's
// printed results are compared too, numbers within the text-metrics tolerance.
//
// Exits 1, saying why, when a picture or a printed result differs beyond its tolerance and the
// table of known differences below does not account for it, or when a known difference is gone.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "compare.h"
#include "docgen.h"
#include "platforms.h"

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: platforms ROOT OUT\n";
        return 2;
    }
    const fs::path root = argv[1];
    const fs::path out = argv[2];
    fs::create_directories(out / "reference");
    fs::create_directories(out / "gallery");
    platforms::Drawing drawing = platforms::draw(root.string(), out.string());
    platforms::Report report =
        platforms::compare(root.string(), out.string(), drawing,
                           (root / "docs" / "platforms" / "differences").string());
    std::ofstream(out / "NSGraphicsQOB.md") << drawing.referenceMarkdown;
    std::ofstream md(root / "docs" / "platforms.md");
    md << report.markdown;
    if (!md) {
        std::cerr << "platforms: cannot write docs/platforms.md\n";
        return 1;
    }
    for (const std::string& e : report.errors)
        std::cerr << "platforms: " << e << "\n";
    std::cout << "platforms: " << report.pictures << " pictures compared, " << report.beyond
              << " beyond the tolerance, written to docs/platforms.md\n";
    return report.errors.empty() ? 0 : 1;
}
