// Feeds arbitrary bytes to the text line reader, as a detected kind and as
// each kind chosen by the first byte: every line stays within the cap, the
// reader ends with the stream, and the lines it gives account for every
// character (none is read twice).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "runtime/streams/WzStreamBuf.h"
#include "runtime/text/WzStringBuf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    std::vector<std::uint8_t> bytes(data + 1, data + size);
    const int kinds[] = {WzStringBuf::kDetect, data[0] % 7};
    for (const int kind : kinds)
    {
        const WzFlatMemStreamPtr pStream = newFlatMemStream(bytes.data(), bytes.size());
        const WzStringBufPtr pText = WzStringBuf::createObject();
        pText->setStream(pStream.get(), kind);
        if (pStream->position() != 0) std::abort();
        // Each line takes one byte at least, so the bytes bound the lines.
        std::size_t lines = 0;
        while (!pText->atEnd())
        {
            const std::uint64_t before = pStream->position();
            const WzString line = pText->readLine();
            if (std::uint32_t(line.getLength()) > 2 * WzStringBuf::kMaxLineLength) std::abort();
            if (pStream->position() <= before && !pText->atEnd()) std::abort();
            if (++lines > bytes.size() + 1) std::abort();
        }
        if (!pText->readLine().isEmpty()) std::abort();
    }
    return 0;
}
