#pragma once
// The record of a plane ("plane-surface").

#include "modeler/acis/geometry/surfaces/PlaneDef.h"
#include "modeler/acis/geometry/surfaces/Surface.h"

namespace ACIS
{
class Plane : public SurfaceOf<PlaneDef>
{
public:
    static constexpr const char* kRecordName = "plane-surface";

    using SurfaceOf<PlaneDef>::SurfaceOf;
};
} // namespace ACIS
