#pragma once
// The values of a transform: the matrix, its scale and three flags.

#include "geometry/base/WzGeMatrix3d.h"
#include "modeler/acis/records/AUXLogical.h"

namespace ACIS
{
struct AcisTransformData
{
    WzGeMatrix3d matrix;
    double scale = 1.0;
    AUXLogicalRotate rotate;
    AUXLogicalReflect reflect;
    AUXLogicalShear shear;
};
} // namespace ACIS
