// Bytes to the DXF group reader: binary DXF when they start with the binary
// sentinel (codes one or two bytes wide as bytes 22 and 23 say), ASCII DXF
// otherwise. Every group is read by its value kind, sometimes through the
// point, vector and peek operations, and written again through both writers.
// A read either ends at the end of the bytes or fails with a WzError; a
// double that is read is always finite.

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "database/filing/WzDbFilerController.h"
#include "database/filing/dxf/WzDbDxfFileFilers.h"
#include "database/objectmodel/WzDbObject.h"
#include "database/registry/WzDbDatabase.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeScale3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/values/WzResBuf.h"
#include "runtime/streams/WzStreamBuf.h"

namespace
{
class FuzzDxfController : public WzDbFilerController
{
};

// Version codes: R12, R14, 2000, 2007 and 2018.
constexpr int kVersions[] = {16, 21, 23, 27, 33};
// Groups read from one input at most.
constexpr int kGroupBudget = 20000;

bool startsWithBinarySentinel(const std::uint8_t* data, std::size_t size)
{
    static const unsigned char kSentinel[] = {0x41, 0x75, 0x74, 0x6f, 0x43, 0x41, 0x44, 0x20, 0x42,
                                              0x69, 0x6e, 0x61, 0x72, 0x79, 0x20, 0x44, 0x58, 0x46};
    if (size < 24) return false;
    for (std::size_t i = 0; i < sizeof(kSentinel); ++i)
        if (std::tolower(data[i]) != std::tolower(kSentinel[i])) return false;
    return true;
}

void requireFinite(double v)
{
    if (!std::isfinite(v)) std::abort();
}

WzDbFilerController* g_pReadController = nullptr;
WzDbFilerController* g_pWriteController = nullptr;

void readGroups(WzDbCommonDxfFilerImpl& in, WzDbCommonDxfFilerImpl& out)
{
    for (int n = 0; n < kGroupBudget && !in.atEndOfFile(); ++n)
    {
        const int code = in.nextGroupCode();
        const int kind = dxfValueTypeOfGroupCode(code);
        switch (n % 4)
        {
        case 0:
            in.pushBackGroup();
            out.copyGroup(&in);
            break;
        case 1:
            if (kind == 9)
            {
                const WzGeScale3d s = in.readScale3d();
                requireFinite(s.sx + s.sy + s.sz);
                out.writeScale3d(code, s);
            }
            else if (kind == 7 || kind == 8)
                requireFinite(in.readAngle());
            else if (kind == 10)
                out.writeBinaryChunk(code, in.readBinaryChunk());
            break;
        case 2:
            if (kind == 9)
            {
                const WzGePoint2d p = in.readPoint2d();
                requireFinite(p.x + p.y);
                out.writePoint2d(code, p);
            }
            else
                in.atEndOfSubclass();
            break;
        default:
        {
            in.pushBackGroup();
            const WzResBufPtr p = in.readResBuf();
            if (kind == 7 || kind == 8) requireFinite(p->doubleValue());
            out.writeResBuf(*p);
            break;
        }
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    WzResBuf::rxInit();
    WzDbObject::rxInit();
    WzDbDatabase::rxInit();
    WzDbFilerController::rxInit();
    g_pReadController = WzRxObjectImpl<FuzzDxfController>::createObject().detach();
    g_pWriteController = WzRxObjectImpl<FuzzDxfController>::createObject().detach();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const bool binary = startsWithBinarySentinel(data, size);
    const int version = kVersions[size % (sizeof(kVersions) / sizeof(kVersions[0]))];
    WzFlatMemStreamPtr pIn = newFlatMemStream(const_cast<std::uint8_t*>(data), size);
    WzMemoryStreamPtr pOut = newMemoryStream();
    g_pReadController->setStream(pIn.get());
    g_pReadController->setVersion(version, 0);
    g_pWriteController->setStream(pOut.get());
    g_pWriteController->setVersion(version, 0);
    WzStaticRxObject<WzDbAsciiDxfFilerImpl> asciiIn;
    WzStaticRxObject<WzDbBinaryDxfFilerImpl> binaryIn;
    WzStaticRxObject<WzDbAsciiDxfFilerImpl> asciiOut;
    WzStaticRxObject<WzDbBinaryDxfFilerImpl> binaryOut;
    WzDbCommonDxfFilerImpl& in = binary ? static_cast<WzDbCommonDxfFilerImpl&>(binaryIn) : asciiIn;
    // Binary input is written as ASCII and the other way round.
    WzDbCommonDxfFilerImpl& out = binary ? static_cast<WzDbCommonDxfFilerImpl&>(asciiOut) : binaryOut;
    in.setController(g_pReadController);
    out.setController(g_pWriteController);
    try
    {
        if (binary)
        {
            binaryIn.setCodeWidth(data[22] != 0 || data[23] != 0 ? 1 : 2);
            in.seek(22, 0);
        }
        readGroups(in, out);
    }
    catch (const WzError&)
    {
        // Malformed input fails with its place; nothing else is expected.
    }
    g_pReadController->setStream(nullptr);
    g_pWriteController->setStream(nullptr);
    return 0;
}
