#pragma once
// The record of a sphere ("sphere-surface").

#include "modeler/acis/geometry/surfaces/SphereDef.h"
#include "modeler/acis/geometry/surfaces/Surface.h"

namespace ACIS
{
class Sphere : public SurfaceOf<SphereDef>
{
public:
    static constexpr const char* kRecordName = "sphere-surface";

    using SurfaceOf<SphereDef>::SurfaceOf;
};
} // namespace ACIS
