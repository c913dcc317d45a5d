#pragma once
#include "geometry/curves/WzGeLinearEnt2d.h"
