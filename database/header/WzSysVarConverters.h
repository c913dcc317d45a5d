#pragma once
// Value converters that the system-variable registry attaches to bool, 8-bit
// and code-page variables, and the result-buffer helpers of its setters.
//
// A converter changes the buffer in place. Direction 1 turns the form callers
// hand to a variable into the form its getter and setter use; any other
// direction turns the getter's form back into the caller's form. On failure
// the buffer is left as it was.

#include <cstdint>

#include "runtime/values/WzCmColor.h"
#include "runtime/objects/WzRxObject.h"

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

class WzDbObjectId;

// --- variables whose value is a record or an entry, set and shown by name ------
// Direction 1: the name the buffer holds (a string) becomes the id (type code
// 330); any other direction: the id becomes the name (type code 5005).

// The common converter of a variable whose value is a record of the table.
// Direction 1: a name equal to pNoneName (when given) is the null id; a name
// the table holds no record of throws 5 "Invalid input"; the table opens
// through openOrThrow and another object than a symbol table throws
// WzError_NotThatKindOfClass. Direction 0: the record's name; the null id
// gives pNoneName (empty without one).
void convertRecordName(const WzDbObjectId& tableId, WzResBuf* pBuffer, std::int32_t direction,
                       const char16_t* pNoneName);

// CMLSTYLE: direction 1 takes whatever id the multiline style dictionary
// holds under the name (null when none, no error); direction 0 answers the
// style's name (WzError_NotThatKindOfClass for another object).
void cmlstyleConverter(WzDbDatabase* pDb, WzResBuf* pBuffer, std::int32_t direction);
// DIMBLK, DIMBLK1, DIMBLK2, DIMLDRBLK: block records, "." for none; shown
// without one leading underscore ("_Dot" shows as "Dot", "__X" and "_" stay).
void dimblkConverter(WzDbDatabase* pDb, WzResBuf* pBuffer, std::int32_t direction);
// TEXTSTYLE, DIMTXSTY.
void textStyleConverter(WzDbDatabase* pDb, WzResBuf* pBuffer, std::int32_t direction);
// Layers (the header's round-trip data).
void layerConverter(WzDbDatabase* pDb, WzResBuf* pBuffer, std::int32_t direction);
// DIMLAYER: layers, "." for none.
void dimlayerConverter(WzDbDatabase* pDb, WzResBuf* pBuffer, std::int32_t direction);
// CELTYPE, DIMLTYPE, DIMLTEX1, DIMLTEX2 (ByLayer and ByBlock by their names).
void linetypeConverter(WzDbDatabase* pDb, WzResBuf* pBuffer, std::int32_t direction);
// DIMSTYLE.
void dimstyleConverter(WzDbDatabase* pDb, WzResBuf* pBuffer, std::int32_t direction);
// PUCSBASE: UCS records, "." for none.
void ucsBaseConverter(WzDbDatabase* pDb, WzResBuf* pBuffer, std::int32_t direction);
// Entries of the style dictionaries (made when missing); the empty name and
// the default name, when no entry has it, are the null id.
// CTABLESTYLE and CMLEADERSTYLE: default "Standard".
void ctablestyleConverter(WzDbDatabase* pDb, WzResBuf* pBuffer, std::int32_t direction);
void cmleaderstyleConverter(WzDbDatabase* pDb, WzResBuf* pBuffer, std::int32_t direction);
// CVIEWDETAILSTYLE and CVIEWSECTIONSTYLE: default "Metric50" in a metric
// drawing (MEASUREMENT 1), else "Imperial24".
void cviewdetailstyleConverter(WzDbDatabase* pDb, WzResBuf* pBuffer, std::int32_t direction);
void cviewsectionstyleConverter(WzDbDatabase* pDb, WzResBuf* pBuffer, std::int32_t direction);
// CMATERIAL: entries of the material dictionary (made with its defaults when
// missing); no default name.
void materialConverter(WzDbDatabase* pDb, WzResBuf* pBuffer, std::int32_t direction);
// INTERFEREOBJVS, INTERFEREVPVS, DRAGVS: entries of the visual-style
// dictionary (made with its presets when missing); no default name.
void visualStyleConverter(WzDbDatabase* pDb, WzResBuf* pBuffer, std::int32_t direction);
// DIMDSEP: direction 1 reads the text in the drawing's code page, its
// "\U+XXXX" and "\M+nXXXX" escapes decoded and "%%" codes not; exactly one
// character other than 0 gives 5003 with its code, anything else throws 5
// "Invalid input". Any other direction: the code as a text of one character
// (0: the empty text).
void decimalSeparatorConverter(WzDbDatabase* pDb, WzResBuf* pBuffer, std::int32_t direction);
