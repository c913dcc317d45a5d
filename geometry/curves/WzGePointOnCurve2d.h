#pragma once
#include "geometry/curves/WzGePointEnt2d.h"
