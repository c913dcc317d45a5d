#pragma once
#include "geometry/curves/WzGeLinearEnt3d.h"
