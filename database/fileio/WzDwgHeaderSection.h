#pragma once
// Helpers of the DWG header variables section (the record itself is read and
// written by WzDbDatabase::readDwgHeaderVariables / writeDwgHeaderVariables).

#include <cstdint>

class WzDbDatabaseImpl;

// Lineweight of a 5-bit index of the drawing flags word: the 24 standard
// weights, 24-27 give 0, 28 and 29 -1, 30 -2, 31 -3; a larger index -1.
std::int32_t lineweightFromIndex(std::uint8_t index);
// Index of a lineweight (-1 gives 29); 31 for a value that is no lineweight.
std::uint8_t lineweightToIndex(std::int32_t lineweight);
// The drawing flags word of a header: CELWEIGHT's index, ENDCAPS, JOINSTYLE,
// LWDISPLAY and XEDIT (set when off), EXTNAMES, PSTYLEMODE, OLESTARTUP.
std::uint32_t dwgHeaderFlags(const WzDbDatabaseImpl& header);
