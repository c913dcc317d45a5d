#pragma once
// The plain header (bytes 0 to 0x7F) of 2004 and later DWG files, as the
// loaders read it before the paged layout's own header.

#include <cstdint>
#include "runtime/versions/WzDwgVersion.h"

class WzStreamBuf;

struct WzDwgPagedPlainHeader
{
    int m_version = 0;  // 24 "AC402b", 25 "AC1018", 26 "AC701a", 27 "AC1021", 29 "AC1024", 31 "AC1027", 33 "AC1032"
    int m_maintenance = 0;
    std::uint32_t m_previewAddress = 0;
    int m_writerVersion = 0;
    int m_writerMaintenance = 0;
    std::uint16_t m_codePage = 0;
    std::uint32_t m_securityFlags = 0;  // nonzero: an "AcDb:Security" section applies
    std::uint32_t m_summaryInfoAddress = 0;
    std::uint32_t m_vbaProjectAddress = 0;  // 0: none
    std::uint32_t m_value2C = 0;  // kept by the 2007 loader
};

// Version code of a paged-format signature; 0 for any other text.
int dwgPagedVersionCode(const char* pSignature6) noexcept;
// True for the codes of the 2007 layout (26 and 27).
inline bool isDwgR21Layout(int version) noexcept { return version == WzDwgVersion::AC701a || version == WzDwgVersion::AC1021; }
// Reads the plain header from byte 0: another signature gives 5 ("Invalid
// input"), a file shorter than the header 169.
void readDwgPagedPlainHeader(WzStreamBuf* pStream, WzDwgPagedPlainHeader& header);
