#pragma once
// One line of a hatch pattern: a family of parallel lines with a dash list.
// The hatch entity fills these from its pattern (scaled and rotated).

#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGeVector2d.h"
#include "runtime/objects/WzArray.h"

class WzGeMatrix2d;

struct WzHatchPatternLine
{
    double angle = 0;          // direction of the lines, radians
    WzGePoint2d basePoint;     // a point of the line numbered 0
    WzGeVector2d offset;       // shift from one line of the family to the next
    WzArray<double> dashes;    // >= 0 drawn (0: a dot), < 0 a gap

    // Base point and offset by the matrix; the angle becomes that of the
    // transformed unit direction, whose length scales every dash.
    void transformBy(const WzGeMatrix2d& m);
    // Offset and dashes times the factor; angle and base point stay.
    void scaleBy(double factor);
};
