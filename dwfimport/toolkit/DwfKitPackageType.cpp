/*
 * Tells the kind of an input from its first twelve bytes and words that kind for the user. The
 * text signature is tested first and its version digits then pick the kind; the ZIP signature is
 * tried only when neither text signature matches.
 */
#include "dwfimport/toolkit/DwfKitPackageType.h"

#include <cstring>

namespace DwfKit {
namespace {

// "(XXX V" then d1 d2 "." d3 d4 ")": the version as a number, -1 when the
// pattern does not hold.
std::int32_t dwfHeaderVersion(const std::uint8_t* p)
{
    auto digit = [](std::uint8_t c) { return c >= '0' && c <= '9'; };
    if (!digit(p[6]) || !digit(p[7]) || p[8] != '.' || !digit(p[9]) || !digit(p[10]) || p[11] != ')') return -1;
    // For "(DWF V06.00)" the digits 0, 6, 0 and 0 give 0 + 600 + 0 + 0 = 600.
    return (p[6] - '0') * 1000 + (p[7] - '0') * 100 + (p[9] - '0') * 10 + (p[10] - '0');
}

} // namespace

DwfInputKind dwfInputKind(const std::uint8_t* pBytes, std::size_t nBytes, std::int32_t* pVersion)
{
    // Set before the first return, so a short or unknown input also leaves -1 here.
    if (pVersion) *pVersion = -1;
    if (!pBytes || nBytes < kDwfHeaderSize) return DwfInputKind::kUnknown;
    const bool dwf = std::memcmp(pBytes, "(DWF V", 6) == 0;
    const bool w2d = std::memcmp(pBytes, "(W2D V", 6) == 0;
    if (dwf || w2d)
    {
        const std::int32_t version = dwfHeaderVersion(pBytes);
        if (pVersion) *pVersion = version;
        // Must come before the comparisons with 600: a malformed version is -1 and would otherwise
        // pass as an old DWF stream.
        if (version < 0) return DwfInputKind::kUnknown;
        if (dwf) return version >= 600 ? DwfInputKind::kPackage : DwfInputKind::kOldDwfStream;
        return version >= 600 ? DwfInputKind::kW2dStream : DwfInputKind::kUnknown;
    }
    static const std::uint8_t kZipLocalHeader[4] = {0x50, 0x4B, 0x03, 0x04};
    if (std::memcmp(pBytes, kZipLocalHeader, 4) == 0) return DwfInputKind::kZipPackage;
    return DwfInputKind::kUnknown;
}

const char16_t* dwfInputKindText(DwfInputKind kind)
{
    switch (kind)
    {
    case DwfInputKind::kPackage:
    case DwfInputKind::kPackageOther: return u"a DWF package";
    case DwfInputKind::kW2dStream: return u"a W2D stream";
    case DwfInputKind::kOldDwfStream: return u"a DWF file older than version 6.00";
    case DwfInputKind::kZipPackage:
    case DwfInputKind::kZipPackageOther:
    case DwfInputKind::kZipPackageOther2: return u"a DWFx package";
    case DwfInputKind::kUnknown: break;
    }
    return u"no DWF, DWFx or W2D file (its first twelve bytes are of no known kind)";
}

} // namespace DwfKit
