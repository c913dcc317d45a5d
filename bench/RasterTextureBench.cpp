// Crops of large 1-bit images read at an odd bit offset, and wood and
// marble textures generated at 1024 x 1024.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "gi/WzGiRasterImage.h"
#include "gi/texture/WzGiProceduralGeneratorImpl.h"

namespace
{
// A 1-bit image of whole rows in memory.
class BenchBitImage : public WzGiRasterImage
{
public:
    // m_rows must stay declared after m_w and m_h: its size comes from scanLineSize(), called
    // while the object is still being built, so the dimensions have to be set by then.
    BenchBitImage(std::uint32_t w, std::uint32_t h) : m_w(w), m_h(h), m_rows(std::size_t(scanLineSize()) * h, 0x5A) {}
    std::uint32_t pixelWidth() const override { return m_w; }
    std::uint32_t pixelHeight() const override { return m_h; }
    std::uint32_t colorDepth() const override { return 1; }
    std::uint32_t numColors() const override { return 2; }
    std::uint32_t color(std::uint32_t i) const override { return i ? 0xFFFFFFu : 0u; }
    std::uint32_t paletteDataSize() const override { return 8; }
    void paletteData(std::uint8_t*) const override {}
    void scanLines(std::uint8_t* p, std::uint32_t first, std::uint32_t count) const override
    {
        // Nothing is clamped here: first + count must not exceed m_h, and p must have room for
        // count whole rows.
        std::memcpy(p, m_rows.data() + std::size_t(first) * scanLineSize(), std::size_t(count) * scanLineSize());
    }
    const std::uint8_t* scanLinesPointer() const override { return m_rows.data(); }
    PixelFormat pixelFormat() const override { return PixelFormat{}; }
    std::uint32_t scanLinesAlignment() const override { return 4; }

private:
    std::uint32_t m_w, m_h;
    std::vector<std::uint8_t> m_rows;
};

void BM_CropScanLinesOneBitOddOffset(benchmark::State& state)
{
    // Static, so the 100 million pixels are filled once even though the library may call this
    // function several times to settle its iteration count.
    static WzStaticRxObject<BenchBitImage> image(10000, 10000);
    // Starting at x = 3 puts each output byte across two source bytes, so rows cannot simply be
    // copied. The crop stays inside the image: 3 + 9990 = 9993 of 10000 columns.
    const WzGiRasterImagePtr crop = image.crop(3, 0, 9990, 10000);
    std::vector<std::uint8_t> out(std::size_t(crop->scanLineSize()) * 10000);
    for (auto _ : state)
    {
        crop->scanLines(out.data(), 0, 10000);
        benchmark::DoNotOptimize(out.data());
    }
    // Counts the bytes of the cropped rows written, not those of the source image.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(out.size()));
}
BENCHMARK(BM_CropScanLinesOneBitOddOffset)->Unit(benchmark::kMillisecond);

void BM_WoodTexture1024(benchmark::State& state)
{
    std::vector<std::uint32_t> pixels(1024 * 1024);
    for (auto _ : state)
    {
        // A new generator for each pass keeps anything it may store from carrying over; its
        // construction is therefore part of the measured time.
        WzStaticRxObject<WzGiProceduralGeneratorImpl> g;
        g.generateWood(0xFF8B5A2Bu, 0xFFD2B48Cu, 1.0, 2.0, 8.0, BgraImageView{pixels.data(), 1024, 1024}, 1.0);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * 1024 * 1024);
}
BENCHMARK(BM_WoodTexture1024)->Unit(benchmark::kMillisecond);

void BM_MarbleTexture1024(benchmark::State& state)
{
    std::vector<std::uint32_t> pixels(1024 * 1024);
    for (auto _ : state)
    {
        // Made anew inside the loop as in the wood benchmark, so the two timings compare. The
        // pixel buffer is allocated once, outside the timing.
        WzStaticRxObject<WzGiProceduralGeneratorImpl> g;
        g.generateMarble(0xFFFFFFFFu, 0xFF404040u, 1.5, 0.5, BgraImageView{pixels.data(), 1024, 1024}, 1.0);
        benchmark::DoNotOptimize(pixels.data());
    }
    // Items are pixels, 1,048,576 for each pass.
    state.SetItemsProcessed(std::int64_t(state.iterations()) * 1024 * 1024);
}
BENCHMARK(BM_MarbleTexture1024)->Unit(benchmark::kMillisecond);
}  // namespace
