#pragma once
// Helpers of the DWG header variables section (the record itself is read and
// written by WzDbDatabase::readDwgHeaderVariables / writeDwgHeaderVariables).

#include <cstdint>

class WzDbDatabaseFiledData;

// The drawing flags word of a header: CELWEIGHT's index (lineweightFromIndex
// and indexFromLineweight of WzDbFiler.h; a value that is no lineweight keeps
// the low five bits of 255, the default's 31), ENDCAPS, JOINSTYLE,
// LWDISPLAY and XEDIT (set when off), EXTNAMES, PSTYLEMODE, OLESTARTUP.
std::uint32_t dwgHeaderFlags(const WzDbDatabaseFiledData& header);
