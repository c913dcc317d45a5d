/*
 * Compresses an image into a single-frame GIF87a stream, written to the sink as it is produced.
 * Rows are mapped to palette indices, LZW matching runs on across row ends, and the resulting
 * codes pass through a bit packer that cuts them into sub-blocks. A decoder rebuilds the
 * dictionary from the codes alone, so inserting entries, widening codes and clearing must keep the
 * exact order used here.
 */
#include "platform/imagefile/WzImageFile.h"

#include "platform/imagefile/WzImagePalette.h"

namespace wz::platform
{
namespace
{
// Codes of variable width, least significant bit first, in data sub-blocks
// of at most 255 bytes.
class GifCodeWriter
{
public:
    explicit GifCodeWriter(WzImageFileSink& sink) : m_sink(sink) {}
    // At most 7 bits are left over from the previous call, so a 12-bit code brings the accumulator
    // to 19 bits at most. Codes 4, 1 and 6 at width 3 combine to 0x18C: byte 0x8C goes out and one
    // bit stays.
    void put(unsigned code, unsigned width)
    {
        m_bits |= std::uint64_t(code) << m_count;
        m_count += width;
        while (m_count >= 8)
        {
            pushByte(static_cast<unsigned char>(m_bits));
            m_bits >>= 8;
            m_count -= 8;
        }
    }
    // Call once, after the end code: the last partial byte is padded with zero bits, the buffered
    // bytes go out, and an empty sub-block ends the image data.
    void finish()
    {
        if (m_count > 0) pushByte(static_cast<unsigned char>(m_bits));
        m_bits = 0, m_count = 0;
        flushBlock();
        const unsigned char terminator = 0;
        m_sink.write(&terminator, 1);
    }

private:
    void pushByte(unsigned char b)
    {
        // Index 0 is kept for the length, so a sub-block leaves in one write.
        m_block[1 + m_used++] = b;
        if (m_used == 255) flushBlock();
    }
    void flushBlock()
    {
        if (m_used == 0) return;
        m_block[0] = static_cast<unsigned char>(m_used);
        m_sink.write(m_block, m_used + 1);
        m_used = 0;
    }
    WzImageFileSink& m_sink;
    std::uint64_t m_bits = 0;
    unsigned m_count = 0;
    unsigned char m_block[256] = {};
    unsigned m_used = 0;
};

// The LZW dictionary: (prefix code, next index) to code, open addressing.
class GifLzwTable
{
public:
    GifLzwTable() : m_keys(kSize), m_codes(kSize) { reset(); }
    // The old codes may stay, since a code is read only after its key has matched.
    void reset() { std::fill(m_keys.begin(), m_keys.end(), kEmpty); }
    // The code of the key, or -1; `slot` receives where it is or would go.
    int find(std::uint32_t key, std::size_t& slot) const
    {
        slot = (key * 2654435761u) % kSize;
        // The probe ends because empty slots remain: encodeGif stores at most codes 6 to 4094,
        // 4089 entries, between resets.
        while (m_keys[slot] != kEmpty)
        {
            if (m_keys[slot] == key) return m_codes[slot];
            slot = slot + 1 == kSize ? 0 : slot + 1;
        }
        return -1;
    }
    // The slot must come from a find() of the same key that returned -1, with no insert or reset
    // in between.
    void insert(std::size_t slot, std::uint32_t key, int code)
    {
        m_keys[slot] = key;
        m_codes[slot] = static_cast<std::int16_t>(code);
    }

private:
    static constexpr std::size_t kSize = 8191;  // prime, at most half full
    // No real key equals this marker: a 12-bit prefix shifted by 8 plus an index byte stays below
    // 2^20.
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
    std::vector<std::uint32_t> m_keys;
    std::vector<std::int16_t> m_codes;
};
} // namespace

bool encodeGif(const WzImagePixels& image, WzImageFileSink& sink)
{
    if (!image.pData || image.width <= 0 || image.height <= 0 || image.width > 0xFFFF || image.height > 0xFFFF)
    {
        sink.fail(WzImageFileError::kEncoder, "the image size does not fit a GIF file");
        return false;
    }
    const std::size_t width = static_cast<std::size_t>(image.width);
    const std::size_t pixelCount = width * static_cast<std::size_t>(image.height);
    // Exact colours whenever the image has few enough; a reduction only above 256.
    WzImagePalette palette;
    if (!palette.buildExact(image.pData, pixelCount)) palette.buildReduced(image.pData, pixelCount);

    // The colour table holds a power of two entries: 5 colours give 3 bits, 8 entries and 24
    // bytes, with the unused ones left black.
    unsigned bits = 1;
    while ((1u << bits) < palette.size()) ++bits;
    const unsigned tableSize = 1u << bits;
    unsigned char header[13] = {'G', 'I', 'F', '8', '7', 'a'};
    header[6] = static_cast<unsigned char>(image.width), header[7] = static_cast<unsigned char>(image.width >> 8);
    header[8] = static_cast<unsigned char>(image.height), header[9] = static_cast<unsigned char>(image.height >> 8);
    header[10] = static_cast<unsigned char>(0x80 | ((bits - 1) << 4) | (bits - 1));  // global table, its size
    if (!sink.write(header, sizeof header)) return false;
    std::vector<unsigned char> table(std::size_t(tableSize) * 3, 0);
    for (std::size_t i = 0; i < palette.size(); ++i)
    {
        const std::uint32_t c = palette.colours()[i];
        table[3 * i] = static_cast<unsigned char>(c >> 16);
        table[3 * i + 1] = static_cast<unsigned char>(c >> 8);
        table[3 * i + 2] = static_cast<unsigned char>(c);
    }
    if (!sink.write(table.data(), table.size())) return false;
    unsigned char descriptor[10] = {0x2C};
    descriptor[5] = header[6], descriptor[6] = header[7], descriptor[7] = header[8], descriptor[8] = header[9];
    // GIF requires at least 2 here, even for a two-colour table. The clear code is then 4, the end
    // code 5, the first free code 6 and the starting width 3.
    const unsigned minCodeSize = bits < 2 ? 2 : bits;
    const unsigned char codeSizeByte = static_cast<unsigned char>(minCodeSize);
    if (!sink.write(descriptor, sizeof descriptor) || !sink.write(&codeSizeByte, 1)) return false;

    const unsigned clearCode = 1u << minCodeSize;
    const unsigned endCode = clearCode + 1;
    GifCodeWriter out(sink);
    GifLzwTable dictionary;
    unsigned codeWidth = minCodeSize + 1;
    unsigned next = clearCode + 2;
    out.put(clearCode, codeWidth);
    std::vector<std::uint8_t> row(width);
    // Negative only until the first pixel. After a clear, the pixel that ended the last match
    // starts the next one, so none is lost.
    int prefix = -1;
    for (int y = 0; y < image.height; ++y)
    {
        palette.mapRow(image.pData + std::size_t(y) * width, width, row.data());
        for (std::size_t x = 0; x < width; ++x)
        {
            const unsigned index = row[x];
            if (prefix < 0)
            {
                prefix = static_cast<int>(index);
                continue;
            }
            const std::uint32_t key = std::uint32_t(prefix) << 8 | index;
            std::size_t slot = 0;
            const int code = dictionary.find(key, slot);
            if (code >= 0)
            {
                prefix = code;
                continue;
            }
            out.put(static_cast<unsigned>(prefix), codeWidth);
            // Cleared one code early: every decoder agrees on the widths then.
            if (next < 4095)
            {
                dictionary.insert(slot, key, static_cast<int>(next++));
                // The decoder adds each entry one code later, so the width grows only once next
                // passes the power of two. At width 3, storing code 7 makes next 8 and changes
                // nothing; storing code 8 makes it 9 and the width becomes 4.
                if (next > (1u << codeWidth) && codeWidth < 12) ++codeWidth;
            }
            else
            {
                out.put(clearCode, codeWidth);
                dictionary.reset();
                codeWidth = minCodeSize + 1;
                next = clearCode + 2;
            }
            prefix = static_cast<int>(index);
        }
        if (sink.failed()) return false;
    }
    // The last match is still pending here, and the size check guarantees at least one pixel, so
    // prefix is not negative.
    out.put(static_cast<unsigned>(prefix), codeWidth);
    // A decoder counts every code it reads, the end code's width included.
    if (next + 1 > (1u << codeWidth) && codeWidth < 12) ++codeWidth;
    out.put(endCode, codeWidth);
    out.finish();
    const unsigned char trailer = 0x3B;
    return sink.write(&trailer, 1);
}
} // namespace wz::platform
