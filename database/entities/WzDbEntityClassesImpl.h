#pragma once
// Implementation records of the entity classes of WzDbEntityClasses.h with
// the defaults their creation functions set (all other members zero, empty or
// null). Members not listed here come with each class's own code.

#include <cfloat>
#include <cstdint>
#include <vector>

#include "database/curves/WzDbCurvesImpl.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector2d.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/objects/WzArray.h"
#include "runtime/values/WzCmColor.h"
#include "runtime/text/WzString.h"

