#pragma once
#include "geometry/curves/WzGePointEnt3d.h"
