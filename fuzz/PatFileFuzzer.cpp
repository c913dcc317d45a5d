// Feeds arbitrary bytes as the text of a hatch pattern file (.pat): the line
// reader picks the encoding, the pattern reader takes the headers and data
// lines. Every pattern read must hold finite numbers within the limits.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "database/hatch/WzHatchPatternManager.h"
#include "runtime/streams/WzStreamBuf.h"
#include "runtime/text/WzStringBuf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> bytes(data, data + size);
    const WzFlatMemStreamPtr pStream = newFlatMemStream(bytes.data(), bytes.size());
    const WzStringBufPtr pText = WzStringBuf::createObject();
    pText->setStream(pStream.get());
    WzArray<WzHatchPatternText> patterns;
    wzReadHatchPatternText(*pText, patterns);
    for (const WzHatchPatternText& p : patterns)
    {
        if (p.lines.length() > kMaxHatchPatternLines || (p.refused && !p.lines.isEmpty())) std::abort();
        for (const WzHatchPatternLine& line : p.lines)
        {
            if (!std::isfinite(line.angle) || !std::isfinite(line.basePoint.x) || !std::isfinite(line.basePoint.y) ||
                !std::isfinite(line.offset.x) || !std::isfinite(line.offset.y))
                std::abort();
            if (line.dashes.length() > kMaxHatchPatternDashes) std::abort();
            for (double d : line.dashes)
                if (!std::isfinite(d)) std::abort();
        }
    }
    return 0;
}
