// Raster images: a 4000 x 3000 BMP decoded from memory, a PNG and a JPEG of
// the same picture through FreeImage, a 1000 x 1000 image drawn into an
// 800 x 600 bitmap through the render surface, the raster processor's
// conversions and a layout preview's two conversions.

#include <benchmark/benchmark.h>

#include <vector>

#include "graphics/rasterdevice/CIMGRenderSurface.h"
#include "graphics/rasterdevice/HvRasterBitmap.h"
#include "platform/imagefile/WzImageDecode.h"
#include "database/layouts/WzDbLayoutPreview.h"
#include "gi/raster/WzGiRasterImageDesc.h"
#include "render/raster/HvRasterModule.h"
#include "render/raster/WzRasterProcessor.h"
#include "runtime/objects/WzRxDynamicLinker.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/streams/WzFileStreams.h"

namespace
{
// A 24-bit BMP file of w x h with a smooth picture.
std::vector<std::uint8_t> rasterBenchBmp(int w, int h)
{
    const std::uint32_t line = std::uint32_t((w * 3 + 3) / 4 * 4);
    std::vector<std::uint8_t> f(54 + std::size_t(line) * h, 0);
    const auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int k = 0; k < 4; ++k) f[at + k] = std::uint8_t(v >> (8 * k));
    };
    f[0] = 'B';
    f[1] = 'M';
    put32(2, std::uint32_t(f.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, std::uint32_t(w));
    put32(22, std::uint32_t(h));
    f[26] = 1;
    f[28] = 24;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            std::uint8_t* p = f.data() + 54 + std::size_t(y) * line + std::size_t(x) * 3;
            p[0] = std::uint8_t(x);
            p[1] = std::uint8_t(y);
            p[2] = std::uint8_t(x + y);
        }
    return f;
}

void BM_RasterDecodeBmp4000x3000(benchmark::State& state)
{
    const std::vector<std::uint8_t> file = rasterBenchBmp(4000, 3000);
    for (auto _ : state)
    {
        wz::platform::WzDecodedImage image;
        benchmark::DoNotOptimize(wz::platform::decodeBmp(file.data(), file.size(), kRasterImageCaps, image));
        benchmark::DoNotOptimize(image.pixels.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(file.size()));
}
BENCHMARK(BM_RasterDecodeBmp4000x3000)->Unit(benchmark::kMillisecond);

void BM_RasterDrawImage1000At800x600(benchmark::State& state)
{
    const std::vector<std::uint8_t> file = rasterBenchBmp(1000, 1000);
    const WzSmartPtr<WzHvGiRasterImage> pImage = hvLoadImageFromMemory(file.data(), file.size());
    HvRasterBitmap bitmap;
    if (!pImage || bitmap.create(800, 600, 0xFF000000u) != 0)
    {
        state.SkipWithError("no image or bitmap");
        return;
    }
    CIMGRenderSurface surface;
    surface.attachGraphics(bitmap.graphics(), 800, 600);
    // The whole image fills the bitmap's height, slightly turned.
    const WzGeVector3d u(0.59, 0.06, 0), v(-0.06, 0.59, 0);
    for (auto _ : state) surface.gdipDrawImage({130, 5, 0}, u, v, *pImage, nullptr, 0, false);
    surface.attachGraphics(nullptr, 0, 0);
    bitmap.release();
}
BENCHMARK(BM_RasterDrawImage1000At800x600)->Unit(benchmark::kMillisecond);
} // namespace

// The raster processor on a 4096 x 4096 24-bit picture: the identity (the
// source itself), brightness and fade applied, and a 2x resample.
namespace
{
WzSmartPtr<WzHvGiRasterImage> rasterBenchImage(int w, int h)
{
    const std::vector<std::uint8_t> file = rasterBenchBmp(w, h);
    return hvLoadImageFromMemory(file.data(), file.size());
}

void rasterBenchConvert(benchmark::State& state, double brightness, double fade, int scale)
{
    const WzSmartPtr<WzHvGiRasterImage> pImage = rasterBenchImage(4096, 4096);
    WzStaticRxObject<WzRasterConvertPEImpl> convert;
    const auto pDesc = WzGiRasterImageDesc::create(4096u * scale, 4096u * scale);
    pDesc->setColorDepth(24);
    pDesc->setScanLinesAlignment(4);
    pDesc->pixelFormatRef() = pImage->pixelFormat();
    WzRasterConvertSettings settings;
    settings.brightness = brightness;
    settings.fade = fade;
    settings.pDescription = pDesc.get();
    for (auto _ : state)
    {
        const WzGiRasterImagePtr pOut = convert.convertImage(pImage.get(), settings);
        benchmark::DoNotOptimize(pOut.get());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * 4096 * 4096 * 3 * scale * scale);
}

void BM_RasterConvertIdentity4096(benchmark::State& state) { rasterBenchConvert(state, 50.0, 0.0, 1); }
void BM_RasterConvertAdjusted4096(benchmark::State& state) { rasterBenchConvert(state, 70.0, 30.0, 1); }
void BM_RasterConvertResample2x4096(benchmark::State& state) { rasterBenchConvert(state, 50.0, 0.0, 2); }
} // namespace
BENCHMARK(BM_RasterConvertIdentity4096)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RasterConvertAdjusted4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RasterConvertResample2x4096)->Unit(benchmark::kMillisecond);

// A layout preview of 256 x 171 at 8 bits to PNG and back, as a layout
// converts it when its other form is asked for or saved (the raster services
// found by name).
namespace
{
const WzStaticModuleEntry kRasterBenchModules[] = {
    {HvRasterModule::kModuleName, &wzCreateStaticModule<HvRasterModule>}, {nullptr, nullptr}};

void BM_RasterPreviewBitmapToPngAndBack(benchmark::State& state)
{
    WzStaticRxObject<RxSystemServicesImpl> system;
    engineInitialize(&system);
    setStaticModuleMap(kRasterBenchModules);
    WzArray<std::uint8_t> form;
    const std::uint32_t w = 256, h = 171, row = 256;
    form.setLogicalLength(40 + 1024 + row * h);
    std::uint8_t* p = form.asArrayPtr();
    for (std::uint32_t k = 0; k < form.length(); ++k) p[k] = std::uint8_t(k * 13 / 7);
    const std::uint32_t header[4] = {40, w, h, 0x00080001u};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) p[4 * i + k] = std::uint8_t(header[i] >> (8 * k));
    for (int k = 16; k < 40; ++k) p[k] = 0;
    for (auto _ : state)
    {
        WzArray<std::uint8_t> bitmap = form, png;
        benchmark::DoNotOptimize(convertPreviewBitmapToPng(bitmap, png));
        benchmark::DoNotOptimize(convertPreviewPngToBitmap(bitmap, png));
    }
    setStaticModuleMap(nullptr);
    engineUninitialize();
}
} // namespace
BENCHMARK(BM_RasterPreviewBitmapToPngAndBack)->Unit(benchmark::kMicrosecond);
