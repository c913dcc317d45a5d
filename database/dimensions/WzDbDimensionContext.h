#pragma once
// The five fit variables (DIMTOFL 172, DIMSOXD 175, DIMATFIT 289, DIMTIX
// 174, DIMTMOVE 279) that annotative dimensions keep per annotation scale.

#include <cstdint>

class WzDbDimension;

// The value of a scale-own context that flags the variable; false for any
// other variable, or when the dimension's override and style hold.
bool contextFitValue(const WzDbDimension* pDimension, int groupCode, std::int16_t& value);
bool contextFitValue(const WzDbDimension* pDimension, int groupCode, std::uint8_t& value);
template <class T> bool contextFitValue(const WzDbDimension*, int, T&) { return false; }

// Stores a fit variable in the current context (checked unless undo is
// replaying: DIMATFIT 0 to 3, DIMTMOVE 0 to 2); true when the dimension's own
// override is to be written too (no current context, or the default one, or
// another variable). The dimension is write-open.
bool setContextFitValue(WzDbDimension* pDimension, int groupCode, std::int16_t value);
bool setContextFitValue(WzDbDimension* pDimension, int groupCode, std::uint8_t value);
template <class T> bool setContextFitValue(WzDbDimension*, int, const T&) { return true; }
