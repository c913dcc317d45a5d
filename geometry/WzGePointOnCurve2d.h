#pragma once
#include "WzGePointEnt2d.h"
