#pragma once
// A block transform taken apart for sharing: the origin and three unit axes
// each reference applies itself, and the three scale factors that go into the
// sharing key. Only transforms whose axes are all of finite, non-zero length
// and whose axis pairs are not turned towards each other can be shared;
// mirrored and negatively scaled ones can (the sign stays in the axes).

#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"

struct WzGsReferencePlacement
{
    WzGePoint3d origin;
    WzGeVector3d xAxis;
    WzGeVector3d yAxis;
    WzGeVector3d zAxis;
    double scale[3] = {1.0, 1.0, 1.0};

    // False (placement unchanged) when the transform cannot be shared: a
    // non-finite entry, an axis of length within the vector tolerance, a
    // projective row, or a dot product of y·x, z·y or z·x above the point
    // tolerance (a negative product passes, as a mirrored block does).
    bool decompose(const WzGeMatrix3d& blockTransform);
    // The placement as a matrix (unit axes at the origin).
    WzGeMatrix3d matrix() const;
};
