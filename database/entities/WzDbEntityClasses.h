#pragma once
// What the entity classes once declared here together still bring to the
// files that include this header; every class now has a header of its own.

#include "database/curves/WzDbCurve.h"
#include "database/dimensions/kinds/WzDbOrdinateDimension.h"

class WzString;
