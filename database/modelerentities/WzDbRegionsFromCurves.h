#pragma once
// Regions made of curves by the modeler: one region entity per closed loop
// the curves form, for the callers that turn outlines into planar faces.

#include "runtime/errors/WzResultCodes.h"
#include "runtime/objects/WzArray.h"
#include "runtime/objects/WzRxObject.h"

class WzDbEntity;

// Appends to regions one new region (not in a database) per closed loop of
// the curves, each holding the body the modeler builds for it. 0 with
// nothing appended for no curves; 10 "No interface" without the modeler;
// the modeler's code when it builds no regions (3 where it cannot), and
// then nothing is appended. WzError 255 when the region class is not
// registered.
WzResult wzCreateRegionsFromCurves(const WzArray<WzSmartPtr<WzDbEntity>>& curves,
                                   WzArray<WzSmartPtr<WzDbEntity>>& regions);
