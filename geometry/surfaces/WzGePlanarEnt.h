#pragma once
#include "geometry/surfaces/WzGePlane.h"
