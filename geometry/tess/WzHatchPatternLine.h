#pragma once
// One line of a hatch pattern: a family of parallel lines with a dash list.
// The hatch entity fills these from its pattern (scaled and rotated).

#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGeVector2d.h"
#include "runtime/WzArray.h"

struct WzHatchPatternLine
{
    double angle = 0;          // direction of the lines, radians
    WzGePoint2d basePoint;     // a point of the line numbered 0
    WzGeVector2d offset;       // shift from one line of the family to the next
    WzArray<double> dashes;    // >= 0 drawn (0: a dot), < 0 a gap
};
