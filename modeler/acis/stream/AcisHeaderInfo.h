#pragma once
// Lines 2 and 3 of a model's header (from version 200): the three strings and
// the three numbers.

#include <string>

namespace ACIS
{
struct AcisHeaderInfo
{
    std::string productId;
    std::string acisVersion;
    std::string date;
    double unitsScale = 1.0;
    double normalResolution = 1e-10;
    // The absolute resolution: the text writer writes a whole double below
    // its inverse as an integer.
    double absoluteResolution = 1e-7;
};
} // namespace ACIS
