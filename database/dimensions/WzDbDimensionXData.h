#pragma once
// The "ACAD_DSTYLE_..." extended-data entries of dimensions: the lookup of a
// property by its code, and the load steps of the entries in which files
// before 2007 keep the 2007 dimension properties.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>

#include "runtime/objects/WzRxObject.h"

class WzDbDatabase;
class WzDbDimension;
class WzDbObject;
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

// The application's chain (1001 name, then a 1070 code item and its value
// item per pair) replaces the object's extended data of that application;
// the name is registered in the database.
void storeExtendedVariable(WzDbObject* pObject, WzDbDatabase* pDb, const char16_t* pApp,
                           std::initializer_list<std::pair<int, WzSmartPtr<WzResBuf>>> pairs);
// The text fill colour as older files keep it: a 1004 chunk of six 32-bit
// little-endian values, 24, 1, the colour value, 0, 0, 0.
WzSmartPtr<WzResBuf> textFillColourChunk(std::uint32_t colour);

// The save steps of the nine entries for files of R2000 and R2004, in the
// order of the load steps: each entry is written when the dimension's value
// differs from its style's (flip arrows: when either is flipped).
void saveDimensionExtendedVariables(WzDbDimension* pDimension);
