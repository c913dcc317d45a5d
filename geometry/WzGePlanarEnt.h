#pragma once
#include "WzGePlane.h"
