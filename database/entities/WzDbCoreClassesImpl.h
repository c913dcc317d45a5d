#pragma once
// Implementation records of core database classes whose objects the file
// loaders create by class name, with the values they start with; each class's
// own subsystem adds the rest of its data.

#include <cstdint>

#include "database/registry/WzDbClassTreeImpl.h"
#include "geometry/base/WzGePoint3d.h"
#include "runtime/text/WzString.h"
#include "runtime/values/WzDbObjectId.h"
