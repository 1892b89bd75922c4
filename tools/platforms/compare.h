// Comparing the pictures of the two platforms: PNG files read through cairo, pixel by pixel.
#pragma once

#include <string>

namespace platforms {

// A pixel counts as different when one of its samples (red, green, blue, alpha, as stored) differs
// at all; it is beyond antialiasing when a sample differs by more than kSampleTolerance. A picture
// agrees when no more than kPictureTolerance of its pixels are beyond antialiasing.
constexpr int kSampleTolerance = 48;
constexpr double kPictureTolerance = 0.002;

struct Difference
{
    bool readable = false;  // both files read, of the same size
    std::string why;        // when not readable
    int width = 0;
    int height = 0;
    long differing = 0;  // pixels that differ at all
    long beyond = 0;     // pixels beyond antialiasing
    int largest = 0;     // the largest difference of one sample, 0 to 255
    bool agrees() const
    {
        return readable && double(beyond) <= kPictureTolerance * double(width) * double(height);
    }
};

// Compares two PNG files; when `sideBySide` is not empty, writes the stand-in's picture, GNUstep's
// and a map of the differences (grey where they agree, red by the size of the difference) there.
Difference comparePictures(const std::string& standIn, const std::string& gnustep,
                           const std::string& sideBySide);

}  // namespace platforms
