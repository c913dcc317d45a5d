#pragma once
// Value converters that the system-variable registry attaches to bool, 8-bit
// and code-page variables, and the result-buffer helpers of its setters.
//
// A converter changes the buffer in place. Direction 1 turns the form callers
// hand to a variable into the form its getter and setter use; any other
// direction turns the getter's form back into the caller's form. On failure
// the buffer is left as it was.

#include <cstdint>

#include "runtime/WzCmColor.h"
#include "runtime/WzRxObject.h"

class WzDbDatabase;
class WzResBuf;
class WzString;

// The buffer's string value (68 "Invalid ResBuf" for another kind).
WzString resBufStringValue(const WzSmartPtr<WzResBuf>& pBuffer);
// A colour buffer's colour, or a colour by index from a 16-bit integer (a
// value outside 0..257 gives index 0); 68 for any other buffer.
WzCmColor resBufColorValue(const WzSmartPtr<WzResBuf>& pBuffer);

// 16-bit 0 or 1 <-> bool (type code 290). Another integer throws
// WzError_InvalidSysvarValue with the bounds 0 and 1.
void convertBoolSysVar(WzDbDatabase* pDb, WzResBuf* pBuffer, int direction);
// 16-bit integer (its low byte) <-> 8-bit value (type code 280).
void convertInt8SysVar(WzDbDatabase* pDb, WzResBuf* pBuffer, int direction);
// Code-page name (any case; 0 for an unknown name) <-> code-page index
// (16-bit, type code 5003); back to an upper-case name (type code 5005), an
// index outside the table throwing 5 "Invalid input".
void convertCodePageSysVar(WzDbDatabase* pDb, WzResBuf* pBuffer, int direction);
