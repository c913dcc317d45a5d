#pragma once
// Implementation records of core database classes whose objects the file
// loaders create by class name, with the values they start with; each class's
// own subsystem adds the rest of its data.

#include <cstdint>

#include "database/registry/WzDbClassTreeImpl.h"
#include "geometry/base/WzGePoint3d.h"
#include "runtime/text/WzString.h"
#include "runtime/values/WzDbObjectId.h"

// A solid holds what every modeler-geometry entity holds and the id of its
// history object, which it owns (null when it has none).
class WzDb3dSolidImpl : public WzDbModelerGeometryImpl
{
public:
    WzDbObjectId m_historyId;
};

