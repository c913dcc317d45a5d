#pragma once
// The record of a torus ("torus-surface").

#include "modeler/acis/geometry/surfaces/TorusDef.h"
#include "modeler/acis/geometry/surfaces/Surface.h"

namespace ACIS
{
class Torus : public SurfaceOf<TorusDef>
{
public:
    static constexpr const char* kRecordName = "torus-surface";

    using SurfaceOf<TorusDef>::SurfaceOf;
};
} // namespace ACIS
