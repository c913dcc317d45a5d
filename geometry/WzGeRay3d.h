#pragma once
#include "WzGeLinearEnt3d.h"
