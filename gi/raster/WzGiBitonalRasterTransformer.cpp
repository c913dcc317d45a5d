/*
 * Gives a two-colour image new colours by replacing its palette; no pixel is touched here. Setting
 * an image ranks its two colours by brightness and stores the new entries as blue, green, red, 0,
 * and the palette queries answer from those stored bytes.
 */
#include "gi/raster/WzGiBitonalRasterTransformer.h"

#include <cstring>

#include "gi/raster/WzGiRasterImageBGRA32.h"
#include "runtime/errors/WzError.h"

namespace
{
// Weights red, green and blue by 30, 59 and 11. The sum is at most 25500 and stays undivided, as
// it only serves a comparison.
std::uint32_t bitonalBrightness(std::uint32_t rgb)
{
    return 30u * (rgb & 0xFF) + 59u * ((rgb >> 8) & 0xFF) + 11u * ((rgb >> 16) & 0xFF);
}

void bitonalStore(std::uint8_t (&entry)[4], std::uint32_t rgb)
{
    entry[0] = std::uint8_t(rgb >> 16), entry[1] = std::uint8_t(rgb >> 8), entry[2] = std::uint8_t(rgb), entry[3] = 0;
}
}  // namespace

void WzGiBitonalRasterTransformer::setWrapped(const WzGiRasterImage* pImage, std::uint32_t foreground,
                                              std::uint32_t background, bool transparentBackground)
{
    setOriginal(pImage);
    if (!pImage || pImage->numColors() != 2) throw WzError(eNotApplicable);
    // The test is strict, so with equal brightness entry 0 becomes the foreground.
    const bool secondDarker = bitonalBrightness(pImage->color(1)) < bitonalBrightness(pImage->color(0));
    const int fg = secondDarker ? 1 : 0, bg = 1 - fg;
    bitonalStore(m_entries[fg], foreground);
    bitonalStore(m_entries[bg], background);
    m_transparentIndex = transparentBackground ? bg : -1;
}

std::uint32_t WzGiBitonalRasterTransformer::color(std::uint32_t index) const
{
    if (index >= 2) throw WzError(eInvalidIndex);
    const std::uint8_t* e = m_entries[index];
    return std::uint32_t(e[2]) | std::uint32_t(e[1]) << 8 | std::uint32_t(e[0]) << 16;
}

void WzGiBitonalRasterTransformer::paletteData(std::uint8_t* pBytes) const
{
    if (pBytes) std::memcpy(pBytes, m_entries, sizeof(m_entries));
}

WzGiRasterImage::PixelFormat WzGiBitonalRasterTransformer::pixelFormat() const
{
    return WzGiRasterImageBGRA32::bgraFormat();
}

WzRxObjectPtr WzGiBitonalRasterTransformer::cloneObject() const
{
    auto p = WzRxObjectImpl<WzGiBitonalRasterTransformer>::createObject();
    p->setOriginal(cloneOriginal().get());
    // The finished entries are copied, since the foreground and background arguments they came
    // from are not kept.
    std::memcpy(p->m_entries, m_entries, sizeof(m_entries));
    p->m_transparentIndex = m_transparentIndex;
    return WzRxObjectPtr(p.get());
}
