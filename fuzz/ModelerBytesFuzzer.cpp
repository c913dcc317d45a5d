// Bytes to the holder of a model no modeler read: the form is SAT or SAB by
// the first 15 bytes, a SAB model is kept up to the end of its marker (the
// stream left just after it) and a SAT model to the end. What is kept is
// always the first bytes of the input, and writing it back gives them
// unchanged; a SAB model without its marker is refused with 83 and keeps
// everything. The marker scan finds the same end whatever blocks the bytes
// come in, and the material question agrees with a plain search.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "database/modelerapi/WzDummyModelerGeometry.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzStreamBuf.h"

namespace
{
std::string bytesOf(WzStreamBuf* p)
{
    p->rewind();
    std::string s(std::size_t(p->size()), '\0');
    if (!s.empty()) p->readBytes(s.data(), std::uint32_t(s.size()));
    p->rewind();
    return s;
}

void check(bool ok)
{
    if (!ok) std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    WzMemoryStreamPtr pIn = newMemoryStream(1024);
    if (size > 0) pIn->writeBytes(data, std::uint32_t(size));
    pIn->rewind();
    auto pDummy = WzRxObjectImpl<WzDummyModelerGeometry>::createObject();
    std::uint32_t format = 1;
    bool cutShort = false;
    try
    {
        check(pDummy->readModel(pIn.get(), &format, true) == eOk);
    }
    catch (const WzError& e)
    {
        check(e.code() == eObjectImproperlyRead);
        cutShort = true;
    }
    const std::string kept = bytesOf(pDummy->modelData());
    check(input.compare(0, kept.size(), kept) == 0);
    if (size < 15)
    {
        check(kept.empty() && format == 0 && !cutShort);
        return 0;
    }
    const bool sab = wzmodelerapi::isSabSignature(data, size);
    if (cutShort)
    {
        // Everything was read looking for the marker.
        check(sab && kept == input && format == 0);
        return 0;
    }
    check((format >> 24) == (sab ? 2u : 1u) && format == pDummy->formatWord());
    if (!sab) check(kept == input);
    check(pIn->position() == kept.size());

    // The scan in blocks of another size ends where the read did.
    if (sab && kept.size() >= 19)
    {
        const std::uint32_t version = std::uint32_t(data[15]) | std::uint32_t(data[16]) << 8 |
                                      std::uint32_t(data[17]) << 16 | std::uint32_t(data[18]) << 24;
        wzmodelerapi::SabEndMarkerScan scan(version);
        const std::size_t step = 1 + data[size - 1] % 13;
        std::size_t at = 19;
        while (at < size && !scan.found())
        {
            const std::size_t n = std::min(step, size - at);
            at += scan.scan(data + at, n);
        }
        check(scan.found() && at == kept.size());
    }

    WzMemoryStreamPtr pOut = newMemoryStream(1024);
    check(pDummy->writeModel(pOut.get(), 0, true) == eOk);
    check(bytesOf(pOut.get()) == kept);
    check(pDummy->writeModel(pOut.get(), sab ? 0x01000000u : 0x02000000u, true) == eInvalidFileVersion);
    check(pDummy->hasMaterials() == (kept.find("material") != std::string::npos ? 1 : 0));
    return 0;
}
