#pragma once
// The "ACAD_DSTYLE_..." extended-data entries of dimensions: the lookup of a
// property by its code, and the load steps of the entries in which files
// before 2007 keep the 2007 dimension properties.

#include <functional>

#include "runtime/objects/WzRxObject.h"

class WzDbDimension;
class WzError;
class WzResBuf;
template <class T> class WzSmartPtr;

// The value item after the first code item of the code, walking (code,
// value) pairs from the item after the 1001; null when absent. A code item
// that holds no integer throws WzError_InvalidResBuf.
WzSmartPtr<WzResBuf> findExtendedValue(const WzResBuf* pChain, int code);

// The text fill entry (376 DIMTFILL, 377 the colour chunk) into overrides;
// removed unless a code is the last item. A 377 value that is no chunk
// throws eInvalidGroupCode.
void loadDimensionTextFill(WzDbDimension* pDimension);

// The nine load steps in their order (arc length symbol, jog angle, text
// fill, DIMFXLON, DIMFXL, the three linetypes, the arrow flips); each entry
// applied when laid out as expected and removed. A step that throws is
// reported and the next one runs; its entry stays.
void loadDimensionExtendedVariables(WzDbDimension* pDimension, const std::function<void(const WzError&)>& report);
