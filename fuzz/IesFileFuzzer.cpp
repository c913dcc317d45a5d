// Feeds arbitrary bytes as a photometric web file and, after the first NUL
// byte, as the tilt file it may name: the line reader picks the encoding, the
// web reader takes the numbers. A read that succeeds holds counts within the
// limits, every array of its count, and finite numbers; one that fails
// leaves the record empty.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "database/scene/WzIesData.h"
#include "database/scene/WzIesReader.h"
#include "runtime/streams/WzStreamBuf.h"
#include "runtime/text/WzStringBuf.h"

namespace
{
bool iesFuzzFinite(const std::vector<float>& values)
{
    for (float v : values)
        if (!std::isfinite(v)) return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::uint8_t* split = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
    const std::size_t webSize = split ? std::size_t(split - data) : size;
    std::vector<std::uint8_t> web(data, data + webSize);
    std::vector<std::uint8_t> tilt(split ? split + 1 : data + size, data + size);
    const WzFlatMemStreamPtr pStream = newFlatMemStream(web.data(), web.size());
    const WzStringBufPtr pText = WzStringBuf::createObject();
    pText->setStream(pStream.get());
    WzIesData record;
    const bool read = WzIesReader::read(
        *pText, web.size(),
        [&](const WzString&) -> WzStringBufPtr {
            if (!split) return nullptr;
            const WzStringBufPtr pTilt = WzStringBuf::createObject();
            pTilt->setStream(newFlatMemStream(tilt.data(), tilt.size()).get());
            return pTilt;
        },
        record);
    if (!read)
    {
        if (!record.candela.empty() || !record.verticalAngles.empty() || !record.keywordLines.empty()) std::abort();
        return 0;
    }
    const std::size_t nv = record.verticalAngles.size(), nh = record.horizontalAngles.size();
    if (nv == 0 || nh == 0 || nv > std::size_t(WzIesReader::kMaxAngles) || nh > std::size_t(WzIesReader::kMaxAngles))
        std::abort();
    if (record.candela.size() != nh || record.tiltAngles.size() != record.tiltFactors.size()) std::abort();
    if (!iesFuzzFinite(record.verticalAngles) || !iesFuzzFinite(record.horizontalAngles) ||
        !iesFuzzFinite(record.tiltAngles) || !iesFuzzFinite(record.tiltFactors))
        std::abort();
    for (const std::vector<float>& row : record.candela)
        if (row.size() != nv || !iesFuzzFinite(row)) std::abort();
    return 0;
}
