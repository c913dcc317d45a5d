#pragma once
// The record of a spline surface ("spline-surface").

#include "modeler/acis/geometry/surfaces/SplineDef.h"
#include "modeler/acis/geometry/surfaces/Surface.h"

namespace ACIS
{
class Spline : public SurfaceOf<SplineDef>
{
public:
    static constexpr const char* kRecordName = "spline-surface";

    using SurfaceOf<SplineDef>::SurfaceOf;
};
} // namespace ACIS
