// Writing image files: a drawing-like 4000 x 3000 image (white ground, 400
// lines of 12 colours) saved in each format by the engine's encoders, against the
// same pixels saved through GDI+'s encoders (what conversions used before).
// Sizes are reported as the "bytes" counter.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/WzFileSystem.h"
#include "platform/gdiplus/WzGdiPlus.h"
#include "platform/gdiplus/WzGdiPlusSession.h"
#include "platform/imagefile/WzImageFile.h"

namespace
{
// Draws one synthetic picture and times how long two encoder paths take to save it. The pixels are
// generated on first use and kept in a static vector, so drawing them is never timed and both
// paths encode identical content. One format index from 0 to 4 picks the file extension, the
// engine's format value and the GDI+ MIME type, so those orders must stay in step. Each iteration
// writes the same path again; the size is read after the loop and the file is then removed.
const std::vector<std::uint32_t>& imageFileBenchPixels(int width, int height)
{
    static std::vector<std::uint32_t> pixels;
    // The cache is matched by pixel count. A call for a different count refills the vector, which
    // ends the validity of pointers taken from it earlier.
    if (pixels.size() == std::size_t(width) * height) return pixels;
    pixels.assign(std::size_t(width) * height, 0xFFFFFFFFu);
    const std::uint32_t inks[12] = {0xFF000000, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF,
                                    0xFFFF00FF, 0xFF808080, 0xFFC0C0C0, 0xFF800000, 0xFF008000, 0xFF000080};
    for (int i = 0; i < 400; ++i)
    {
        // Lines of every direction, from a fixed spread of end points.
        const int x0 = (i * 7919) % width, y0 = (i * 104729) % height;
        const int x1 = (i * 3571 + 17) % width, y1 = (i * 2713 + 5) % height;
        const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0)) + 1;
        for (int k = 0; k < steps; ++k)
        {
            const int x = x0 + (x1 - x0) * k / steps, y = y0 + (y1 - y0) * k / steps;
            pixels[std::size_t(y) * width + x] = inks[i % 12];
        }
    }
    return pixels;
}

const char* const kImageFileBenchExtensions[] = {".bmp", ".jpg", ".gif", ".png", ".tif"};

std::string imageFileBenchPath(int format)
{
    // The process id keeps benchmarks running at the same time from writing to each other's files.
    return wz::platform::temporaryFolder() + "/wzbench-" + std::to_string(::getpid()) +
           kImageFileBenchExtensions[format];
}

void BM_ImageFileSave(benchmark::State& state)
{
    const int format = static_cast<int>(state.range(0));
    const int width = 4000, height = 3000;
    const std::vector<std::uint32_t>& pixels = imageFileBenchPixels(width, height);
    const std::string path = imageFileBenchPath(format);
    for (auto _ : state)
    {
        const wz::platform::WzImageFileError error =
            wz::platform::saveImageFile(path, static_cast<wz::platform::WzImageFormat>(format),
                                        wz::platform::WzImagePixels{pixels.data(), width, height},
                                        wz::platform::WzImageSaveOptions());
        if (error) state.SkipWithError(error.text.c_str());
    }
    std::error_code ec;
    // Read before the file is removed; the error_code overloads report a failure without throwing.
    state.counters["bytes"] = double(std::filesystem::file_size(path, ec));
    std::filesystem::remove(path, ec);
}
BENCHMARK(BM_ImageFileSave)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

bool imageFileBenchEncoder(const char16_t* mime, WzGdipGuid& clsid)
{
    std::uint32_t count = 0, size = 0;
    if (GdipGetImageEncodersSize(&count, &size) != WzGdipOk || count == 0) return false;
    // GDI+ gives the size in bytes, covering the codec records and the strings they point to.
    // Storage in 64-bit words aligns the records' pointers, and rounding up keeps it large enough:
    // 105 bytes need 14 words. The MIME pointers lead into this buffer, so it must outlive the
    // search.
    std::vector<std::uint64_t> storage((size + 7) / 8);
    auto* pCodecs = reinterpret_cast<ImageCodecInfo*>(storage.data());
    if (GdipGetImageEncoders(count, size, pCodecs) != WzGdipOk) return false;
    for (std::uint32_t i = 0; i < count; ++i)
        if (pCodecs[i].MimeType && std::u16string(mime) == pCodecs[i].MimeType)
        {
            clsid = pCodecs[i].Clsid;
            return true;
        }
    return false;
}

void BM_ImageFileSaveThroughGdiplus(benchmark::State& state)
{
    static const char16_t* const kMime[] = {u"image/bmp", u"image/jpeg", u"image/gif", u"image/png", u"image/tiff"};
    const int format = static_cast<int>(state.range(0));
    const int width = 4000, height = 3000;
    // A private copy, because GDI+ takes a writable pointer. The bitmap uses this memory in place,
    // so the vector must outlive it.
    std::vector<std::uint32_t> pixels = imageFileBenchPixels(width, height);
    // GDI+ has to be running before the encoder lookup and until the bitmap is disposed.
    wz::gdiplus::Session session;
    WzGdipGuid clsid{};
    GpBitmap* pBitmap = nullptr;
    // The lookup comes first, so an absent encoder leaves no bitmap to dispose. All pixels are
    // opaque, so premultiplied and plain ARGB values are the same.
    if (!imageFileBenchEncoder(kMime[format], clsid) ||
        GdipCreateBitmapFromScan0(width, height, width * 4, WzGdipPixelFormat32bppPARGB,
                                  reinterpret_cast<std::uint8_t*>(pixels.data()), &pBitmap) != WzGdipOk)
    {
        state.SkipWithError("GDI+ cannot encode here");
        return;
    }
    const std::string path = imageFileBenchPath(format);
    const std::u16string name = wz::platform::utf8ToUtf16(path);
    std::int32_t quality = 100;
    EncoderParameters parameters{};
    parameters.Count = 1;
    parameters.Parameter[0].Guid = WzGdipEncoderQuality;
    parameters.Parameter[0].NumberOfValues = 1;
    parameters.Parameter[0].Type = WzGdipEncoderParameterValueTypeLong;
    // Only the address is stored, so quality must stay alive through the saves. The parameters are
    // passed for JPEG alone, index 1.
    parameters.Parameter[0].Value = &quality;
    for (auto _ : state)
        GdipSaveImageToFile(pBitmap, name.c_str(), &clsid, format == 1 ? &parameters : nullptr);
    GdipDisposeImage(pBitmap);
    std::error_code ec;
    state.counters["bytes"] = double(std::filesystem::file_size(path, ec));
    std::filesystem::remove(path, ec);
}
BENCHMARK(BM_ImageFileSaveThroughGdiplus)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
} // namespace
