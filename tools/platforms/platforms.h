// The comparison of the two platforms: every gallery program and every reference picture drawn
// on this build's platform, compared with the stand-ins' pictures checked in under docs/, and the
// page that accounts for each difference (docs/platforms.md).
#pragma once

#include <string>
#include <vector>

namespace platforms {

struct Drawing
{
    std::vector<std::string> pictures;  // relative to the output folder, as under docs/
    std::string referenceMarkdown;      // the reference as this platform generates it
    std::vector<std::string> errors;    // programs that failed, probes that disagree
};

// Draws the gallery into out/gallery and the reference's pictures into out/reference.
Drawing draw(const std::string& root, const std::string& out);

struct Report
{
    std::string markdown;             // docs/platforms.md
    std::vector<std::string> errors;  // differences nothing accounts for
    int pictures = 0;
    int beyond = 0;  // pictures beyond the tolerance
};

// The bytes of a file ("" when it cannot be read).
std::string readFile(const std::string& path);

// Compares the drawing in `out` with root/docs, writing the maps of the pictures beyond the
// tolerance into mapsDir (docs/platforms/differences).
Report compare(const std::string& root, const std::string& out, const Drawing& drawing,
               const std::string& mapsDir);

}  // namespace platforms
