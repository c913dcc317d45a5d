// Feeds arbitrary bytes to the plot style table reader as a whole file and,
// with a valid header and lengths put in front, as the compressed body. A
// table read must keep its lists bounded and its lineweights at 27.

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "render/plotstyles/WzPsPlotStyleServicesImpl.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzStreamBuf.h"

namespace
{
void plotStyleFuzzCheck(std::vector<std::uint8_t>& file)
{
    try
    {
        WzFlatMemStreamPtr pStream = newFlatMemStream(file.data(), file.size());
        const WzSmartPtr<WzPsPlotStyleTableImpl> pTable = wzReadPlotStyleTable(*pStream);
        if (!pTable) return;
        if (pTable->lineweightCount() != 27 || pTable->plotStyleCount() > pTable->allStyles().size() + 255)
            std::abort();
        for (std::uint32_t i = 0; i < pTable->plotStyleCount(); ++i)
            if (!pTable->plotStyleAt(std::int32_t(i))) std::abort();
    }
    catch (const WzError&)
    {
        // A file shorter than its fields: the stream's error, as for any reader.
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 8192) return 0;
    std::vector<std::uint8_t> raw(data, data + size);
    plotStyleFuzzCheck(raw);
    // The input as the text body, compressed behind a valid header.
    std::vector<std::uint8_t> packed(compressBound(uLong(size)));
    uLongf n = uLongf(packed.size());
    if (compress(packed.data(), &n, data, uLong(size)) != Z_OK) return 0;
    std::vector<std::uint8_t> file(60, 0);
    const std::uint32_t fields[3] = {0, std::uint32_t(size), std::uint32_t(n)};
    for (int k = 0; k < 12; ++k) file[48 + k] = std::uint8_t(fields[k / 4] >> (8 * (k % 4)));
    file.insert(file.end(), packed.begin(), packed.begin() + std::ptrdiff_t(n));
    plotStyleFuzzCheck(file);
    return 0;
}
