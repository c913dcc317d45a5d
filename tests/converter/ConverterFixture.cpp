/*
 * Gives tests a folder of their own under the system's temporary directory and reads back the
 * images written there. A ScratchFolder deletes its contents when it is destroyed, so images must
 * be decoded while it lives. decodeImage copies the pixels into plain memory, and its result needs
 * neither the file nor GDI+ afterwards.
 */
#include "tests/converter/ConverterFixture.h"

#include <atomic>
#include <unistd.h>

namespace convtest {

ScratchFolder::ScratchFolder()
{
    static std::atomic<int> counter{0};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id separates test programs running side by side, the counter the folders within
    // one.
    std::string name = "wzconv-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    if (info)
    {
        // A parameterised test's name holds '/': one folder level only, so
        // that removing it removes all.
        std::string test = info->name();
        for (char& ch : test)
            if (ch == '/' || ch == '\\') ch = '_';
        name += "-" + test;
    }
    m_path = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(m_path);
}

ScratchFolder::~ScratchFolder()
{
    // With an error_code a failed removal does not throw out of the destructor.
    std::error_code error;
    std::filesystem::remove_all(m_path, error);
}

} // namespace convtest

#include <algorithm>

#include "platform/gdiplus/WzGdiPlusSession.h"

namespace convtest {

DecodedImage decodeImage(const std::string& path, bool withPixels)
{
    wz::gdiplus::Session session;
    DecodedImage out;
    const std::u16string name = u16(path);
    GpImage* pImage = nullptr;
    if (GdipLoadImageFromFile(name.c_str(), &pImage) != WzGdipOk || !pImage) return out;
    std::uint32_t w = 0, h = 0;
    GdipGetImageWidth(pImage, &w);
    GdipGetImageHeight(pImage, &h);
    // Widening first keeps the product from wrapping at 32 bits. 8192 x 8192 is exactly the limit
    // and passes; a larger image keeps size zero, so ok() is false.
    if (w > 0 && h > 0 && std::uint64_t(w) * h <= (std::uint64_t(1) << 26))
    {
        out.width = w;
        out.height = h;
        if (withPixels)
        {
            out.pixels.resize(std::size_t(w) * h);
            for (std::uint32_t y = 0; y < h; ++y)
                for (std::uint32_t x = 0; x < w; ++x)
                    GdipBitmapGetPixel(pImage, int(x), int(y), &out.pixels[std::size_t(y) * w + x]);
        }
    }
    GdipDisposeImage(pImage);
    return out;
}

std::vector<std::string> sharedDrawings()
{
    std::vector<std::string> out;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(testdata("drawings"), error))
    {
        const std::string ext = entry.path().extension().string();
        if (ext == ".dwg" || ext == ".dxf" || ext == ".dxfb") out.push_back(entry.path().string());
    }
    // Directory iteration has no set order; sorting makes the list repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace convtest
