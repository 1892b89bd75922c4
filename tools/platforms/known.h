// What the comparison knows: each difference beyond the tolerance, with the side that follows
// Cocoa's documented behaviour and why, and the notes on the platform layer itself.
#pragma once

#include <vector>

namespace platforms {

// Text sizes come back in whole points on GNUstep, rounded up, from a layout of its own.
constexpr double kMetricsTolerance = 1.5;

struct KnownDifference
{
    const char* picture;  // "gallery/text.png", or "line: " and a line of the stand-ins' reference
    const char* follows;  // "Stand-ins", "GNUstep", or "Neither"
    const char* why;
};

const std::vector<KnownDifference>& knownDifferences();
// Topics of the platform layer: picture is the topic, follows the side it concerns.
const std::vector<KnownDifference>& platformNotes();

}  // namespace platforms
