/*
 * Turns the first 0x30 bytes of a file into a WzDwgPagedPlainHeader, after mapping the six-byte
 * signature to a version code that must be nonzero.
 */
#include "fileio/paged/WzDwgPagedPlainHeader.h"

#include <cstring>

#include "fileio/paged/WzDwgPagedStream.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzStreamBuf.h"

// Compares six bytes, so the text needs no terminator but must have six readable bytes.
int dwgPagedVersionCode(const char* s) noexcept
{
    // Releases 2004 to 2018 only; 0 for any other text. The paged layout reads
    // "AC402b" as the pre-release code that begins the 2004 range.
    if (std::memcmp(s, "AC402b", 6) == 0) return dwgCode(WzDwgVersion::R2004);
    for (const WzDwgVersionText& c : kWzDwgVersionTexts)
        if (since(dwgCode(c.version), WzDwgVersion::R2004) && std::memcmp(s, c.text, 6) == 0) return dwgCode(c.version);
    return 0;
}

void readDwgPagedPlainHeader(WzStreamBuf* pStream, WzDwgPagedPlainHeader& h)
{
    if (!pStream) throw WzError(eInvalidInput);
    if (pStream->size() < 0x80) throw WzError(eDwgNeedsRecovery);
    std::uint8_t b[0x30];
    pStream->seek(0, kSeekFromStart);
    pStream->readBytes(b, sizeof(b));
    // Cleared before the signature is judged, so a rejected file leaves default fields here, not
    // those of an earlier file.
    h = WzDwgPagedPlainHeader();
    h.m_version = dwgPagedVersionCode(reinterpret_cast<const char*>(b));
    if (h.m_version == 0) throw WzError(eInvalidInput);
    h.m_maintenance = b[0x0B];
    h.m_previewAddress = wzLe32(b + 0x0D);
    h.m_writerVersion = b[0x11];
    h.m_writerMaintenance = b[0x12];
    // Low byte first: E4 04 gives 0x04E4, which is 1252.
    h.m_codePage = static_cast<std::uint16_t>(b[0x13] | (b[0x14] << 8));
    h.m_securityFlags = wzLe32(b + 0x18);
    h.m_summaryInfoAddress = wzLe32(b + 0x20);
    h.m_vbaProjectAddress = wzLe32(b + 0x24);
    h.m_value2C = wzLe32(b + 0x2C);
}
