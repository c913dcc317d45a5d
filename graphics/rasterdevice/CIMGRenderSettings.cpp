/*
 * Builds the 256-entry colour table at compile time and keeps one table of pen widths for the
 * whole process. The colour table is constant and supplies both the background colour of a
 * settings object and the static lookups. Pen widths are mutable and shared by every settings
 * object, so a change through one is seen by all. Their entries are atomic, which lets threads
 * read and write them without a lock.
 */
#include "graphics/rasterdevice/CIMGRenderSettings.h"

#include <array>
#include <atomic>

#include "runtime/errors/WzError.h"
#include "runtime/errors/WzResultCodes.h"

namespace {

// Red goes in the lowest byte: (255, 64, 0) gives 0x000040FF.
constexpr std::uint32_t imgColorRef(int red, int green, int blue)
{
    return static_cast<std::uint32_t>(red) | static_cast<std::uint32_t>(green) << 8 |
           static_cast<std::uint32_t>(blue) << 16;
}

// A hue channel's value at a level: the full entry, then the one after it.
constexpr int imgHueLevel(int channel, int level, bool second)
{
    // Rows follow the channel's full strength (255, 191, 128, 64, 0), columns the five levels from
    // bright to dark. The second of a pair is the paler tint, so a zero channel rises to 128 at
    // level 0.
    constexpr int kLevels[5][5][2] = {
        {{255, 255}, {166, 166}, {128, 128}, {76, 76}, {38, 38}},
        {{191, 223}, {124, 145}, {96, 112}, {57, 67}, {29, 33}},
        {{128, 191}, {83, 124}, {64, 96}, {38, 57}, {19, 29}},
        {{64, 159}, {41, 104}, {32, 80}, {19, 48}, {10, 24}},
        {{0, 128}, {0, 83}, {0, 64}, {0, 38}, {0, 19}},
    };
    // Any value other than the four tested lands in the zero row, so kHues may hold only these
    // five strengths.
    const int row = channel == 255 ? 0 : channel == 191 ? 1 : channel == 128 ? 2 : channel == 64 ? 3 : 4;
    return kLevels[row][level][second ? 1 : 0];
}

constexpr std::array<std::uint32_t, 256> makeImgColorTable()
{
    constexpr int kFixed[10][3] = {{0, 0, 0},     {255, 0, 0},   {255, 255, 0},   {0, 255, 0},     {0, 255, 255},
                                   {0, 0, 255},   {255, 0, 255}, {255, 255, 255}, {152, 152, 152}, {192, 192, 192}};
    constexpr int kGreys[6] = {84, 118, 152, 187, 221, 255};
    constexpr int kHues[24][3] = {
        {255, 0, 0},   {255, 64, 0},  {255, 128, 0}, {255, 191, 0}, {255, 255, 0}, {191, 255, 0},
        {128, 255, 0}, {64, 255, 0},  {0, 255, 0},   {0, 255, 64},  {0, 255, 128}, {0, 255, 191},
        {0, 255, 255}, {0, 191, 255}, {0, 128, 255}, {0, 64, 255},  {0, 0, 255},   {64, 0, 255},
        {128, 0, 255}, {191, 0, 255}, {255, 0, 255}, {255, 0, 191}, {255, 0, 128}, {255, 0, 64},
    };
    std::array<std::uint32_t, 256> table{};
    for (int i = 0; i < 10; ++i)
        table[i] = imgColorRef(kFixed[i][0], kFixed[i][1], kFixed[i][2]);
    for (int i = 0; i < 6; ++i)
        table[250 + i] = imgColorRef(kGreys[i], kGreys[i], kGreys[i]);
    // Fills 10 to 249, between the fixed colours and the greys. Index 25 is k=1, j=2, second=1:
    // hue (255, 64, 0) becomes (128, 80, 64).
    for (int k = 0; k < 24; ++k)
        for (int j = 0; j < 5; ++j)
            for (int second = 0; second < 2; ++second)
                table[10 + 10 * k + 2 * j + second] =
                    imgColorRef(imgHueLevel(kHues[k][0], j, second), imgHueLevel(kHues[k][1], j, second),
                                imgHueLevel(kHues[k][2], j, second));
    return table;
}

constexpr std::array<std::uint32_t, 256> kImgColorTable = makeImgColorTable();

struct ImgPenWidths
{
    ImgPenWidths()
    {
        // Sets every entry explicitly rather than relying on what a default-constructed atomic
        // holds.
        for (auto& w : widths)
            w.store(1, std::memory_order_relaxed);
    }
    std::array<std::atomic<std::int32_t>, CIMGRenderSettings::kPenWidthCount> widths;
};

ImgPenWidths& imgPenWidths()
{
    // Built on the first call, and the language makes that initialisation thread-safe.
    static ImgPenWidths table;
    return table;
}

} // namespace

void CIMGRenderSettings::setBackgroundIndex(int index)
{
    // Checked before either member is written, so the index and its ARGB value stay a matching
    // pair after a throw.
    if (index < 0 || index > 255)
        throw WzError(eInvalidInput);
    backgroundIndex = index;
    backgroundArgb = argbOf(kImgColorTable[static_cast<std::size_t>(index)]);
}

std::uint32_t CIMGRenderSettings::colorTableEntry(int index) noexcept
{
    // The mask keeps every int inside the table: 256 reads entry 0 and -1 reads entry 255.
    return kImgColorTable[static_cast<std::size_t>(index) & 0xFFu];
}

std::int32_t CIMGRenderSettings::penWidth(int index) noexcept
{
    if (index < 0 || index >= kPenWidthCount)
        return 0;
    return imgPenWidths().widths[static_cast<std::size_t>(index)].load(std::memory_order_relaxed);
}

bool CIMGRenderSettings::setPenWidth(int index, std::int32_t width) noexcept
{
    if (index < 0 || index >= kPenWidthCount)
        return false;
    // The width is stored as given, negative or large; limits such as kMaxPenWidth are applied
    // where a pen is chosen.
    imgPenWidths().widths[static_cast<std::size_t>(index)].store(width, std::memory_order_relaxed);
    return true;
}
