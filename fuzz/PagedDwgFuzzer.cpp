// Feeds arbitrary bytes to the paged-section readers of 2004 and 2007 files
// and to their decoders alone. The first byte chooses:
//   0  a whole 2004-layout file: header block, maps, every section read
//   1  a 2007-layout file: a whole file when the rest starts with "AC1021",
//      else a compact form that fits short inputs: a 16-bit length L, L bytes
//      of the decoded file-header block (the harness codes it), then the
//      page area
//   2  the 2004 LZ77 decoder, 3 the 2007 decoder (output capacity from the
//      next two bytes)
//   4  Reed-Solomon blocks of both codes, CRC-64 and checksum K

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fileio/paged/WzDwgR18FileController.h"
#include "fileio/paged/WzDwgR18Lz77.h"
#include "fileio/paged/WzDwgR21Codes.h"
#include "fileio/paged/WzDwgR21Compression.h"
#include "fileio/paged/WzDwgR21FileController.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzStreamBuf.h"

namespace
{
template <class Controller>
void readWholeFile(std::vector<std::uint8_t>& file)
{
    WzFlatMemStreamPtr pFile = newFlatMemStream(file.data(), file.size());
    Controller c;
    try
    {
        c.open(pFile.get());
    }
    catch (const WzError&)
    {
        return;
    }
    std::vector<std::uint8_t> buffer;
    for (const auto& s : c.allSections())
    {
        // Every section to its end, in pieces, then a seek and a byte past it.
        try
        {
            const std::uint64_t n = std::min<std::uint64_t>(s->size(), 1u << 20);
            buffer.resize(4096);
            for (std::uint64_t done = 0; done < n;)
            {
                const std::uint32_t k = std::uint32_t(std::min<std::uint64_t>(4096, n - done));
                s->readBytes(buffer.data(), k);
                done += k;
            }
            s->seek(0, kSeekFromEnd);
            (void)s->readByte();
        }
        catch (const WzError&)
        {
        }
    }
}

std::vector<std::uint8_t> compactR21File(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> file(0x480, 0);
    std::memcpy(file.data(), "AC1021", 6);
    file[0x0B] = 3;
    if (size < 2) return file;
    const std::size_t length = std::min<std::size_t>(std::min<std::size_t>(data[0] | (data[1] << 8), 717), size - 2);
    std::uint8_t block[717] = {};
    std::memcpy(block, data + 2, length);
    rsEncodeInterleaved(file.data() + 0x80, block, 3, wzDwgRsHeaderCode());
    file.insert(file.end(), data + 2 + length, data + size);
    return file;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const std::uint8_t mode = data[0] % 5;
    ++data;
    --size;
    switch (mode)
    {
    case 0:
    {
        std::vector<std::uint8_t> file(data, data + size);
        readWholeFile<WzDwgR18FileController>(file);
        break;
    }
    case 1:
    {
        std::vector<std::uint8_t> file = size >= 6 && std::memcmp(data, "AC1021", 6) == 0
                                             ? std::vector<std::uint8_t>(data, data + size)
                                             : compactR21File(data, size);
        readWholeFile<WzDwgR21FileController>(file);
        break;
    }
    case 2:
    case 3:
    {
        if (size < 2) return 0;
        const std::size_t capacity = data[0] | (data[1] << 8);
        static std::vector<std::uint8_t> out(0x10000);
        try
        {
            if (mode == 2)
            {
                WzDwgR18Lz77 d;
                d.decode(data + 2, size - 2, out.data(), capacity);
            }
            else
            {
                WzDwgR21Decompressor d;
                d.decode(data + 2, size - 2, out.data(), capacity);
            }
        }
        catch (const WzError&)
        {
        }
        break;
    }
    default:
    {
        std::uint8_t block[255];
        for (std::size_t at = 0; at + 255 <= size; at += 255)
        {
            std::memcpy(block, data + at, 255);
            rsDecodeBlock(at % 510 ? wzDwgRsPageCode() : wzDwgRsHeaderCode(), block);
        }
        (void)crc64N(data, size, 1);
        (void)crc64R(data, size, 2);
        (void)pageChecksum2007(data, size, 3);
        break;
    }
    }
    return 0;
}
