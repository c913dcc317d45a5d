#pragma once
// Helpers of the converter tests: paths of the shared drawings, a scratch
// folder per test and the converter's answers as plain values.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "converter/IConverter.h"
#include "platform/WzFileSystem.h"

namespace convtest {

inline std::u16string u16(const std::string& s) { return wz::platform::utf8ToUtf16(s); }
inline std::string u8(const std::u16string& s) { return wz::platform::utf16ToUtf8(s); }

inline std::string testdata(const std::string& relative) { return std::string(WZ_TESTDATA) + "/" + relative; }

inline std::u16string prompt(IConverter& c)
{
    std::u16string text;
    c.get_Prompt(&text);
    return text;
}

inline std::int32_t viewCount(IConverter& c)
{
    std::int32_t n = -1;
    c.get_ViewCount(&n);
    return n;
}

// A folder of its own for each test, removed afterwards.
class ScratchFolder
{
public:
    ScratchFolder();
    ~ScratchFolder();
    const std::filesystem::path& path() const noexcept { return m_path; }
    std::string file(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

} // namespace convtest

namespace convtest {

// An image file read back through GDI+ (its size, and its pixels when
// asked); empty when it does not decode.
struct DecodedImage
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint32_t> pixels;  // ARGB, row by row from the top
    bool ok() const noexcept { return width > 0 && height > 0; }
    std::uint32_t at(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= int(width) || y >= int(height) || pixels.empty()) return 0;
        return pixels[std::size_t(y) * width + std::size_t(x)];
    }
};
DecodedImage decodeImage(const std::string& path, bool withPixels = true);

// The drawings of the shared test data (DWG, DXF, binary DXF), sorted.
std::vector<std::string> sharedDrawings();

} // namespace convtest
