/*
 * Turns 32-bit pixels into palette indices in two passes: a build call scans the image and fills
 * the palette, then mapRow looks rows up in the tables that build left behind. buildExact collects
 * distinct colours in a hash table and gives up at the 257th, while buildReduced counts pixels in
 * coarse bins and splits those into at most 256 boxes. Each build clears the other's tables, and
 * m_exact tells mapRow which set to read, so indices belong to the latest build only.
 */
#include "platform/imagefile/WzImagePalette.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace wz::platform
{
namespace
{
constexpr std::size_t kBins = 32768;  // 5 bits a channel

// Packs the top five bits of each channel, red highest: 0x00FF8040 gives 31, 16 and 8, which is
// bin 0x7E08.
std::uint32_t binOf(std::uint32_t pixel) noexcept
{
    return ((pixel >> 9) & 0x7C00u) | ((pixel >> 6) & 0x03E0u) | ((pixel >> 3) & 0x001Fu);
}

int channelOfBin(std::uint32_t bin, int channel) noexcept
{
    return static_cast<int>((bin >> (10 - 5 * channel)) & 0x1Fu);
}

// The end of the run of pixels equal to `pixel` that starts at `i`: drawings
// are mostly long runs of one colour, so runs are skipped several pixels at a
// time instead of being compared pixel by pixel.
std::size_t paletteRunEnd(const std::uint32_t* pPixels, std::size_t i, std::size_t count, std::uint32_t pixel) noexcept
{
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi32(static_cast<int>(pixel));
    // Both loads need eight pixels left; a shorter tail goes to the scalar loop.
    for (; i + 8 <= count; i += 8)
    {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pPixels + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pPixels + i + 4));
        const unsigned same = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi32(a, wanted))) |
                              static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi32(b, wanted))) << 16;
        // The mask has four bits per pixel, so trailing ones divided by four count the equal
        // pixels: 0x00000FFF has twelve, and the run ends three pixels on.
        if (same != 0xFFFFFFFFu) return i + static_cast<std::size_t>(std::countr_one(same)) / 4;
    }
#endif
    while (i < count && pPixels[i] == pixel) ++i;
    return i;
}

// A half-open range of the list of occupied bins; count is the number of pixels in those bins, not
// the number of bins.
struct MedianBox
{
    std::size_t begin;
    std::size_t end;
    std::uint64_t count;
};
} // namespace

bool WzImagePalette::buildExact(const std::uint32_t* pPixels, std::size_t count)
{
    m_exact = false;
    m_colours.clear();
    m_binIndex.clear();
    m_slotColour.assign(kSlots, kEmptySlot);
    m_slotIndex.assign(kSlots, 0);
    // The marker has a non-zero top byte, which no masked colour can have, so it also serves as
    // "no previous colour".
    std::uint32_t last = kEmptySlot;
    for (std::size_t i = 0; i < count; i = paletteRunEnd(pPixels, i + 1, count, pPixels[i]))
    {
        const std::uint32_t colour = pPixels[i] & 0x00FFFFFFu;
        // Runs are compared with the alpha byte included, so neighbours that differ only there
        // arrive separately; this spares them a second probe.
        if (colour == last) continue;
        last = colour;
        // Linear probing with wrap-around. At most 256 of the 1024 slots are ever filled, so an
        // empty one always ends the search.
        std::size_t slot = slotOf(colour);
        while (m_slotColour[slot] != kEmptySlot && m_slotColour[slot] != colour) slot = (slot + 1) & (kSlots - 1);
        if (m_slotColour[slot] == colour) continue;
        // Tested only after the lookup, so a repeated colour never counts against the limit and
        // every stored index fits a byte.
        if (m_colours.size() == 256)
        {
            m_colours.clear();
            m_slotColour.clear();
            m_slotIndex.clear();
            return false;
        }
        m_slotColour[slot] = colour;
        m_slotIndex[slot] = static_cast<std::uint8_t>(m_colours.size());
        m_colours.push_back(colour);
    }
    m_exact = true;
    return true;
}

// Follows the same probe sequence as buildExact. A colour that is not in the table yields 0, which
// is also the first colour's index.
std::uint8_t WzImagePalette::exactIndex(std::uint32_t colour) const noexcept
{
    std::size_t slot = slotOf(colour);
    for (std::size_t probes = 0; probes < kSlots; ++probes)
    {
        if (m_slotColour[slot] == colour) return m_slotIndex[slot];
        if (m_slotColour[slot] == kEmptySlot) break;
        slot = (slot + 1) & (kSlots - 1);
    }
    return 0;
}

void WzImagePalette::buildReduced(const std::uint32_t* pPixels, std::size_t count)
{
    m_exact = false;
    m_colours.clear();
    m_slotColour.clear();
    m_slotIndex.clear();
    std::vector<std::uint32_t> population(kBins, 0);
    // The sums keep all eight bits of each channel, so the final colours are finer than the 5-bit
    // bins that group them.
    std::vector<std::array<std::uint64_t, 3>> sums(kBins, {0, 0, 0});
    for (std::size_t i = 0; i < count; ++i)
    {
        const std::uint32_t p = pPixels[i];
        const std::uint32_t bin = binOf(p);
        ++population[bin];
        sums[bin][0] += (p >> 16) & 0xFF;
        sums[bin][1] += (p >> 8) & 0xFF;
        sums[bin][2] += p & 0xFF;
    }
    std::vector<std::uint32_t> bins;
    for (std::uint32_t b = 0; b < kBins; ++b)
        if (population[b] != 0) bins.push_back(b);
    m_binIndex.assign(kBins, 0);
    if (bins.empty()) return;

    std::vector<MedianBox> boxes;
    boxes.push_back({0, bins.size(), count});
    while (boxes.size() < 256)
    {
        // The box whose colours spread widest along one channel is split next.
        int bestSpan = 0, bestChannel = 0;
        std::size_t best = boxes.size();
        for (std::size_t i = 0; i < boxes.size(); ++i)
        {
            const MedianBox& box = boxes[i];
            if (box.end - box.begin < 2) continue;
            for (int c = 0; c < 3; ++c)
            {
                int lo = 31, hi = 0;
                for (std::size_t k = box.begin; k < box.end; ++k)
                {
                    const int v = channelOfBin(bins[k], c);
                    lo = std::min(lo, v);
                    hi = std::max(hi, v);
                }
                // Equal spans go to the box with more pixels. Two different bins differ in at
                // least one channel, so any box that can be split has a span above zero and is
                // eligible.
                if (hi - lo > bestSpan || (hi - lo == bestSpan && best < boxes.size() && box.count > boxes[best].count))
                {
                    bestSpan = hi - lo;
                    bestChannel = c;
                    best = i;
                }
            }
        }
        // Every box is down to one bin: an image with three occupied bins ends with three colours.
        if (best == boxes.size()) break;
        MedianBox& box = boxes[best];
        std::sort(bins.begin() + static_cast<std::ptrdiff_t>(box.begin), bins.begin() + static_cast<std::ptrdiff_t>(box.end),
                  [bestChannel](std::uint32_t a, std::uint32_t b) {
                      return channelOfBin(a, bestChannel) < channelOfBin(b, bestChannel);
                  });
        // Splits near the median pixel: populations 5, 3, 2 (half is 5) split after the first bin.
        // With 9, 1 the loop takes nothing, so the line after it moves one bin over; stopping
        // before the last bin keeps the upper half non-empty too.
        std::uint64_t below = 0;
        std::size_t split = box.begin;
        while (split < box.end - 1 && below + population[bins[split]] <= box.count / 2)
            below += population[bins[split++]];
        if (split == box.begin) below += population[bins[split++]];
        // Built before the lower half overwrites end and count. The push comes last because it may
        // move the vector's storage and invalidate the reference box.
        const MedianBox upper{split, box.end, box.count - below};
        box.end = split;
        box.count = below;
        boxes.push_back(upper);
    }
    for (const MedianBox& box : boxes)
    {
        std::array<std::uint64_t, 3> total{0, 0, 0};
        for (std::size_t k = box.begin; k < box.end; ++k)
        {
            for (int c = 0; c < 3; ++c) total[c] += sums[bins[k]][c];
            // The current size is the index that this box's colour receives when it is pushed
            // below.
            m_binIndex[bins[k]] = static_cast<std::uint8_t>(m_colours.size());
        }
        const std::uint64_t n = std::max<std::uint64_t>(box.count, 1);
        // Adding half the divisor rounds to nearest: a sum of 10 over 4 pixels gives 3.
        const auto mean = [n](std::uint64_t s) { return static_cast<std::uint32_t>((s + n / 2) / n); };
        m_colours.push_back(mean(total[0]) << 16 | mean(total[1]) << 8 | mean(total[2]));
    }
}

void WzImagePalette::mapRow(const std::uint32_t* pPixels, std::size_t count, std::uint8_t* pIndices) const
{
    if (!m_exact)
    {
        // No bin table exists when nothing was built or buildExact returned false; the row is then
        // filled with index 0.
        if (m_binIndex.empty())
        {
            std::fill(pIndices, pIndices + count, std::uint8_t(0));
            return;
        }
        for (std::size_t i = 0; i < count; ++i) pIndices[i] = m_binIndex[binOf(pPixels[i])];
        return;
    }
    std::uint32_t last = kEmptySlot;
    std::uint8_t lastIndex = 0;
    for (std::size_t i = 0; i < count;)
    {
        const std::uint32_t pixel = pPixels[i];
        const std::uint32_t colour = pixel & 0x00FFFFFFu;
        if (colour != last)
        {
            last = colour;
            lastIndex = exactIndex(colour);
        }
        // The search starts one past i, so each run covers at least one pixel and the loop
        // advances.
        const std::size_t end = paletteRunEnd(pPixels, i + 1, count, pixel);
        std::memset(pIndices + i, lastIndex, end - i);
        i = end;
    }
}
} // namespace wz::platform
