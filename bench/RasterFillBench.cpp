// Fills of the render surface into an 800 x 600 image whose memory is known,
// as a conversion's is: a page of 2000 small glyphs (a ring of 24 points
// about a hole of 12, 6 pixels high) filled by their pixel centres, the same
// glyphs rounded and filled as library paths, and 2048 gradient triangles
// over the whole image.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "graphics/rasterdevice/CIMGRenderSurface.h"
#include "platform/gdi/WzGdi.h"
#include "platform/gdiplus/WzGdiPlusSession.h"

namespace
{
constexpr int kFillBenchW = 800, kFillBenchH = 600;

// The image's memory, its bitmap and graphics, and a surface drawing there.
class FillBenchImage
{
public:
    FillBenchImage() : m_pixels(std::size_t(kFillBenchW) * kFillBenchH, 0xFF000000u)
    {
        if (GdipCreateBitmapFromScan0(kFillBenchW, kFillBenchH, kFillBenchW * 4, WzGdipPixelFormat32bppPARGB,
                                      reinterpret_cast<std::uint8_t*>(m_pixels.data()), &m_pBitmap) == WzGdipOk)
            GdipGetImageGraphicsContext(m_pBitmap, &m_pGraphics);
        if (m_pGraphics)
        {
            surface.attachGraphics(m_pGraphics, kFillBenchW, kFillBenchH, m_pixels.data());
            surface.setBackgroundIndex(0);
            surface.currentColor = 0xFFFFFFu;
        }
    }
    ~FillBenchImage()
    {
        surface.attachGraphics(nullptr, 0, 0);
        if (m_pGraphics) GdipDeleteGraphics(m_pGraphics);
        if (m_pBitmap) GdipDisposeImage(m_pBitmap);
    }
    bool ok() const noexcept { return m_pGraphics != nullptr; }
    CIMGRenderSurface surface;

private:
    std::vector<std::uint32_t> m_pixels;
    GpBitmap* m_pBitmap = nullptr;
    GpGraphics* m_pGraphics = nullptr;
};

// Device points of 2000 rings in rows of 50, loops of 24 and 12 points each.
std::vector<double> fillBenchGlyphs()
{
    std::vector<double> xy;
    for (int g = 0; g < 2000; ++g)
    {
        const double cx = 10.3 + (g % 50) * 15.7, cy = 12.6 + (g / 50) * 14.3;
        for (const auto& [n, r] : {std::pair<int, double>{24, 3.1}, {12, 1.4}})
            for (int i = 0; i < n; ++i)
            {
                const double a = 2 * 3.141592653589793 * i / n * (r < 2 ? -1 : 1);
                xy.push_back(cx + 0.8 * r * std::cos(a));
                xy.push_back(cy + r * std::sin(a));
            }
    }
    return xy;
}

void BM_RasterFillGlyphsByPixelCentres(benchmark::State& state)
{
    const wz::gdiplus::Session gdiplus;
    FillBenchImage image;
    if (!gdiplus.ok() || !image.ok())
    {
        state.SkipWithError("no image");
        return;
    }
    const std::vector<double> xy = fillBenchGlyphs();
    const std::uint32_t loops[] = {24, 12};
    for (auto _ : state)
        for (std::size_t g = 0; g < 2000; ++g)
            image.surface.gdipFillGlyphLoops(2, loops, xy.data() + g * 72);
    state.SetItemsProcessed(std::int64_t(state.iterations()) * 2000);
}
BENCHMARK(BM_RasterFillGlyphsByPixelCentres)->Unit(benchmark::kMillisecond);

void BM_RasterFillGlyphsAsLibraryPaths(benchmark::State& state)
{
    const wz::gdiplus::Session gdiplus;
    FillBenchImage image;
    if (!gdiplus.ok() || !image.ok())
    {
        state.SkipWithError("no image");
        return;
    }
    const std::vector<double> xy = fillBenchGlyphs();
    std::vector<std::int32_t> rounded;
    for (double v : xy) rounded.push_back(std::int32_t(std::lround(v)));
    const std::uint32_t loops[] = {24, 12};
    for (auto _ : state)
        for (std::size_t g = 0; g < 2000; ++g)
            image.surface.gdipFillDeviceLoops(2, loops, rounded.data() + g * 72);
    state.SetItemsProcessed(std::int64_t(state.iterations()) * 2000);
}
BENCHMARK(BM_RasterFillGlyphsAsLibraryPaths)->Unit(benchmark::kMillisecond);

void BM_RasterGradientTrianglesOverTheImage(benchmark::State& state)
{
    const wz::gdiplus::Session gdiplus;
    FillBenchImage image;
    if (!gdiplus.ok() || !image.ok())
    {
        state.SkipWithError("no image");
        return;
    }
    // A 32 x 32 grid of squares, two triangles each, shaded red to blue.
    std::vector<wz::gdi::TriVertex> vertices;
    for (int j = 0; j <= 32; ++j)
        for (int i = 0; i <= 32; ++i)
            vertices.push_back({i * 25, j * 19, std::uint16_t(0xFF00 - i * 0x7F8), 0, std::uint16_t(i * 0x7F8), 0});
    std::vector<wz::gdi::GradientTriangle> triangles;
    for (std::uint32_t j = 0; j < 32; ++j)
        for (std::uint32_t i = 0; i < 32; ++i)
        {
            const std::uint32_t a = j * 33 + i;
            triangles.push_back({a, a + 1, a + 34});
            triangles.push_back({a, a + 34, a + 33});
        }
    for (auto _ : state)
        image.surface.gdipFillGradientTriangles(vertices.data(), std::uint32_t(vertices.size()), triangles.data(),
                                                std::uint32_t(triangles.size()));
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(triangles.size()));
}
BENCHMARK(BM_RasterGradientTrianglesOverTheImage)->Unit(benchmark::kMillisecond);
}  // namespace
