#pragma once
// The record of a cone ("cone-surface").

#include "modeler/acis/geometry/surfaces/ConeDef.h"
#include "modeler/acis/geometry/surfaces/Surface.h"

namespace ACIS
{
class Cone : public SurfaceOf<ConeDef>
{
public:
    static constexpr const char* kRecordName = "cone-surface";

    using SurfaceOf<ConeDef>::SurfaceOf;
};
} // namespace ACIS
