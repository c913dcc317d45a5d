#pragma once
#include "WzGePointEnt3d.h"
