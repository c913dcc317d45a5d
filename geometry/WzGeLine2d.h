#pragma once
#include "WzGeLinearEnt2d.h"
