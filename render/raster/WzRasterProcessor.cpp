/*
 * Converts raster images in memory: resizing, mirroring, brightness, contrast, fade, alpha
 * premultiplication, and the change between palette indexes and direct colour. convertImage
 * settles the target format and one of three modes, checks the sizes, folds the colour settings
 * into lookup tables and then fills a new WzRasterImageImpl pixel by pixel. The module's initApp
 * registers the converter class and attaches one converter object to the raster image class as a
 * protocol extension; uninitApp undoes that in reverse. The class descriptor and the adjustment
 * mode are globals shared by every converter object.
 */
#include "render/raster/WzRasterProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "render/raster/HvRasterModule.h"
#include "runtime/errors/WzError.h"
#include "runtime/errors/WzResultCodes.h"
#include "runtime/objects/WzRxClass.h"

namespace
{
using PixelFormat = WzGiRasterImage::PixelFormat;

// Null while the class is not registered; registerClass and unregisterClass test it to refuse a
// call out of order.
WzRxClass* g_pConvertImplDesc = nullptr;
// Process-wide: 1 selects variant 1 of buildAdjustmentTable, and every other value the default
// curve.
int g_adjustmentMode = 0;
constexpr double kUnchanged = 1e-10;

// Brightness and contrast run 0 to 100 (a value that is no number: 50), fade
// 0 to 100 (no number: none).
double clampedSetting(double value, double fallback)
{
    // An infinity takes the fallback too, not the nearer end of the range.
    return std::isfinite(value) ? std::clamp(value, 0.0, 100.0) : fallback;
}

std::uint8_t clampTruncate(double v)
{
    // The clamp must come before the cast, since converting a double outside the byte range is
    // undefined. The fraction is cut off, not rounded: 163.5 gives 163.
    return std::uint8_t(std::clamp(v, 0.0, 255.0));
}

bool isClassLayout(const PixelFormat& f, std::uint8_t bits, std::uint8_t red, std::uint8_t blue, bool alpha)
{
    // Offsets are bit positions. Without the alpha flag the alpha fields are not compared, so a
    // 24-bit layout matches whatever they hold.
    return f.bitsPerPixel == bits && f.redOffset == red && f.numRedBits == 8 && f.greenOffset == 8 &&
           f.numGreenBits == 8 && f.blueOffset == blue && f.numBlueBits == 8 &&
           (!alpha || (f.alphaOffset == 24 && f.numAlphaBits == 8));
}

PixelFormat classLayout(int cls)
{
    // The inverse of rasterLayoutClass: odd classes are red first, even ones blue first, and
    // classes 3 and 4 carry alpha in a fourth byte. Callers rely on that numbering through tests
    // such as tc >= 3.
    switch (cls)
    {
    case 1: return PixelFormat{0, 8, 8, 8, 16, 8, 0, 0, 24};
    case 2: return PixelFormat{16, 8, 8, 8, 0, 8, 0, 0, 24};
    case 3: return PixelFormat{0, 8, 8, 8, 16, 8, 24, 8, 32};
    default: return PixelFormat{16, 8, 8, 8, 0, 8, 24, 8, 32};
    }
}

// Source kinds: 1 palette indexes, 2 16-bit 5-5-5, 3 24-bit blue first,
// 4 24-bit red first, 5 32-bit blue first, 6 32-bit red first.
int sourceKind(const WzGiRasterImage& image)
{
    const std::uint32_t depth = image.colorDepth();
    const PixelFormat f = image.pixelFormat();
    // The palette is tested first because the pixel layout of such an image describes its palette
    // entries, so the depth alone tells how the indexes are packed.
    if (image.numColors() > 0)
    {
        if (depth == 1 || depth == 2 || depth == 4 || depth == 8) return 1;
        throw WzError(eNotImplementedYet);
    }
    if (depth == 16 && f.redOffset == 10 && f.numRedBits == 5 && f.greenOffset == 5 && f.numGreenBits == 5 &&
        f.blueOffset == 0 && f.numBlueBits == 5)
        return 2;
    // 24-bit pixels may carry a 32-bit layout with alpha at 24.
    if (depth == 24)
    {
        if (isClassLayout(f, 24, 16, 0, false) || isClassLayout(f, 32, 16, 0, true)) return 3;
        if (isClassLayout(f, 24, 0, 16, false) || isClassLayout(f, 32, 0, 16, true)) return 4;
    }
    if (depth == 32)
    {
        if (isClassLayout(f, 32, 16, 0, true)) return 5;
        if (isClassLayout(f, 32, 0, 16, true)) return 6;
    }
    throw WzError(eNotImplementedYet);
}

std::uint32_t indexAt(const std::uint8_t* pRow, std::uint64_t column, std::uint32_t bits)
{
    // Indexes are packed from the high bits down. With 4 bits, column 3 starts at bit 12: byte 1,
    // shift 8 - 4 - 4 = 0, the low half. The depth must be 1, 2, 4 or 8, so that an index never
    // crosses a byte.
    const std::uint64_t at = column * bits;
    const std::uint32_t shift = 8 - bits - std::uint32_t(at % 8);
    return (pRow[at / 8] >> shift) & ((1u << bits) - 1u);
}

void putIndex(std::uint8_t* pRow, std::uint64_t column, std::uint32_t bits, std::uint32_t index)
{
    const std::uint64_t at = column * bits;
    const std::uint32_t shift = 8 - bits - std::uint32_t(at % 8);
    // The bits are ORed in, so the row must start zeroed and each column be written once. An index
    // wider than the depth loses its high bits.
    pRow[at / 8] |= std::uint8_t((index & ((1u << bits) - 1u)) << shift);
}

// The first palette entry nearest to a colour (weighted by how the eye sees
// the channels), with a small cache since neighbouring pixels repeat.
class NearestIndex
{
public:
    explicit NearestIndex(const WzGiRasterImage& palette)
    {
        const std::uint32_t n = palette.numColors();
        m_colors.reserve(std::min<std::uint32_t>(n, 4096));
        for (std::uint32_t i = 0; i < n; ++i) m_colors.push_back(palette.color(i));
        // Real keys stay below 0x01000000, so this filler can never be taken for a cached colour.
        m_cache.fill(0xFFFFFFFFu);
    }
    std::uint32_t operator()(std::uint32_t r, std::uint32_t g, std::uint32_t b)
    {
        const std::uint32_t key = r | g << 8 | b << 16;
        // The multiplication wraps in 32 bits and the shift keeps the top 12 bits, giving a slot
        // from 0 to 4095. Colours that share a slot overwrite each other, which costs another
        // search but never a wrong answer, as the whole key is compared.
        const std::size_t slot = (key * 2654435761u) >> 20;
        if (m_cache[slot] == key) return m_cacheIndex[slot];
        std::uint32_t best = 0;
        std::int64_t bestDistance = -1;
        for (std::uint32_t i = 0; i < m_colors.size(); ++i)
        {
            const std::uint32_t p = m_colors[i];
            const std::int64_t dg = std::int64_t((p >> 8) & 255) - g, db = std::int64_t((p >> 16) & 255) - b,
                               dr = std::int64_t(p & 255) - r;
            // The weights add up to 100: a difference of 10 gives 5900 in green, 3000 in red and
            // 1100 in blue. The strict comparison below keeps the lowest index among equals, and
            // an empty palette yields index 0.
            const std::int64_t distance = 59 * dg * dg + 11 * db * db + 30 * dr * dr;
            if (bestDistance < 0 || distance < bestDistance) best = i, bestDistance = distance;
            if (distance == 0) break;
        }
        m_cache[slot] = key;
        m_cacheIndex[slot] = best;
        return best;
    }

private:
    std::vector<std::uint32_t> m_colors;
    std::array<std::uint32_t, 4096> m_cache{};
    std::array<std::uint32_t, 4096> m_cacheIndex{};
};

struct Rgba
{
    std::uint32_t r, g, b, a;
};
} // namespace

// --- the converted image ---------------------------------------------------------------

std::uint32_t WzRasterImageImpl::color(std::uint32_t index) const
{
    // The entry size is derived, not stored: 768 bytes over 256 entries is 3. A palette whose
    // entries are not 3 or 4 bytes is refused like an index past the end.
    const std::uint32_t entry = m_paletteEntries ? std::uint32_t(m_palette.size() / m_paletteEntries) : 0;
    if (index >= m_paletteEntries || entry < 3 || entry > 4) throw WzError(eNotApplicable);
    const std::uint8_t* p = m_palette.data() + std::size_t(index) * entry;
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           (entry == 4 ? std::uint32_t(p[3]) << 24 : 0u);
}

void WzRasterImageImpl::paletteData(std::uint8_t* pBytes) const
{
    if (!m_palette.empty()) std::memcpy(pBytes, m_palette.data(), m_palette.size());
}

void WzRasterImageImpl::scanLines(std::uint8_t* pDestination, std::uint32_t first, std::uint32_t count) const
{
    // Adding in 64 bits keeps a large first plus count from wrapping around to a small row number.
    if (std::uint64_t(first) + count > m_height) throw WzError(eInvalidInput);
    const std::size_t line = scanLineSize();
    if (count) std::memcpy(pDestination, m_pixels.data() + line * first, line * count);
}

WzRxObjectPtr WzRasterImageImpl::cloneObject() const
{
    // Copies field by field, pixels and palette included, so a field added to the class must be
    // added here or clones lose it.
    auto p = WzRxObjectImpl<WzRasterImageImpl>::createObject();
    p->m_width = m_width;
    p->m_height = m_height;
    p->m_palette = m_palette;
    p->m_paletteEntries = m_paletteEntries;
    p->m_bitsPerPixel = m_bitsPerPixel;
    p->m_alignment = m_alignment;
    p->m_pixels = m_pixels;
    p->m_layout = m_layout;
    p->m_imageSource = m_imageSource;
    p->m_sourceFileName = m_sourceFileName;
    p->m_alphaMode = m_alphaMode;
    return WzRxObjectPtr(p.get());
}

// --- layout classes and adjustment -----------------------------------------------------

int rasterLayoutClass(const PixelFormat& f)
{
    // The first two tests differ from the last two in depth and alpha, so a layout matches at most
    // one class. A 5-5-5 layout matches none and throws.
    if (isClassLayout(f, 24, 0, 16, false)) return 1;
    if (isClassLayout(f, 24, 16, 0, false)) return 2;
    if (isClassLayout(f, 32, 0, 16, true)) return 3;
    if (isClassLayout(f, 32, 16, 0, true)) return 4;
    throw WzError(eNotImplementedYet);
}

std::array<std::uint8_t, 256> buildAdjustmentTable(double b, double c, int variant)
{
    std::array<std::uint8_t, 256> table{};
    const bool brighten = std::fabs(b - 50.0) > kUnchanged, contrast = std::fabs(c - 50.0) > kUnchanged;
    for (int i = 0; i < 256; ++i)
    {
        double v = i;
        if (variant == 1)
        {
            // Brightness 75 adds 63.5, so 100 becomes 163.
            if (brighten) v = clampTruncate(v + (b - 50.0) / 50.0 * 127.0);
            if (contrast)
            {
                // The contrast factor stretches values around 127: it is 0 at contrast 0, 1 at 50
                // and about 1.496 at 100. At contrast 25 it is 0.5, which brings 163 to 145.
                const double f = c <= 50.0 ? c / 50.0 : 127.0 * std::pow((c - 50.0) / 100.0, 8) + 1.0;
                v = clampTruncate((v - 127.0) * f + 127.0);
            }
            table[std::size_t(i)] = std::uint8_t(v);
            continue;
        }
        // The default curve darkens by up to 200 steps: brightness 25 subtracts 100, so 180
        // becomes 80. Pure white stays white until brightness reaches 0, where everything turns
        // black.
        if (brighten && b < 50.0)
        {
            if (b == 0.0) v = 0;
            else if (v != 255) v = clampTruncate(v - (1.0 - b / 50.0) * 200.0);
        }
        else if (brighten)
        {
            if (b == 100.0) v = 255;
            else if (v != 255)
            {
                v = clampTruncate(v + (b - 50.0) / 50.0 * 127.0);
                // Full white is reserved for values that started as 255: at brightness 75, 200
                // would reach 263.5 and is held at 254.
                if (v == 255) v = 254;
            }
        }
        if (contrast && c < 50.0)
        {
            const double a = c / 50.0;
            // Low contrast moves each value toward the middle by a fixed step and stops there. At
            // contrast 25 the step is 31.875: 200 becomes 168, while 140 lands on 127.
            const double step = c == 0.0 ? 127.5 : (1.0 - a) * (1.0 - a) * 127.5;
            double t = v - 127.5;
            // Values 0 and 255 lie 127.5 from the middle and fail the test, so black and white
            // survive until contrast 0 turns everything into 127.
            if (c == 0.0 || std::fabs(t) < 127.0) t = t > 0 ? std::max(0.0, t - step) : std::min(0.0, t + step);
            v = clampTruncate(t + 127.5);
        }
        else if (contrast)
        {
            double a = c / 50.0 - 1.0;
            // High contrast pushes values away from 127 by 127 * a. At contrast 75, a is 0.25 and
            // the push 31.75: 200 becomes 231 and 100 becomes 68. At 100 the push is 127, so
            // values up to 127 turn black and the rest white.
            if (c != 100.0) a *= a;
            const double t = v - 127.0;
            v = clampTruncate(t > 0 ? t + 127.0 * a + 127.0 : t - 127.0 * a + 127.0);
        }
        table[std::size_t(i)] = std::uint8_t(v);
    }
    return table;
}

// --- the conversion ----------------------------------------------------------------------

WzRxClass* WzRasterConvertPEImpl::desc() { return g_pConvertImplDesc; }
WzRxClass* WzRasterConvertPEImpl::dynamicClass() const
{
    // Before registration the object reports the class of its base.
    return g_pConvertImplDesc ? g_pConvertImplDesc : WzRasterConvertPE::desc();
}

int WzRasterConvertPEImpl::adjustmentMode() noexcept { return g_adjustmentMode; }
void WzRasterConvertPEImpl::setAdjustmentMode(int mode) noexcept { g_adjustmentMode = mode; }

// Returns the source itself when nothing would change, null for a null source or sizes outside the
// caps, and otherwise a new image. Formats and settings it cannot handle throw eNotImplementedYet,
// so callers must expect both null and an exception.
WzGiRasterImagePtr WzRasterConvertPEImpl::convertImage(const WzGiRasterImage* pSource,
                                                       const WzRasterConvertSettings& s) const
{
    if (!pSource) return WzGiRasterImagePtr();
    const WzGiRasterImage* pDesc = s.pDescription;
    // The description supplies size, layout, depth, alignment and perhaps a palette; its pixels
    // are not read. Without one the source describes the target.
    const WzGiRasterImage& target = pDesc ? *pDesc : *pSource;
    const std::uint32_t W = target.pixelWidth(), H = target.pixelHeight();
    PixelFormat L = target.pixelFormat();
    std::uint32_t d = target.colorDepth();
    const std::uint32_t A = target.scanLinesAlignment();
    const double brightness = clampedSetting(s.brightness, 50.0), contrast = clampedSetting(s.contrast, 50.0),
                 fade = clampedSetting(s.fade, 0.0);
    const bool adjust = std::fabs(brightness - 50.0) > kUnchanged || std::fabs(contrast - 50.0) > kUnchanged ||
                        std::fabs(fade) > kUnchanged;
    const std::uint32_t srcW = pSource->pixelWidth(), srcH = pSource->pixelHeight();
    const bool srcPalette = pSource->numColors() > 0;
    bool toColors = s.paletteToColors;

    // The caller then shares the source object instead of getting a copy. A palette source asked
    // for direct colour never qualifies, even when all else agrees.
    if (srcW == W && srcH == H && pSource->pixelFormat() == L && pSource->colorDepth() == d &&
        pSource->scanLinesAlignment() == A && (!srcPalette || !toColors) && !s.flipX && !s.flipY && !s.rotate90 &&
        !adjust && !s.transparency)
        return WzGiRasterImagePtr(const_cast<WzGiRasterImage*>(pSource));

    // Exactly one mode holds from here on: mapping finds the nearest entry of the description's
    // palette, keeping passes source indexes through, and toColors writes direct colour. A source
    // without a palette falls to toColors unless the description brings one.
    const bool mapping = !toColors && pDesc && pDesc->numColors() > 0;
    const bool keeping = !toColors && !mapping && srcPalette;
    if (!toColors && !mapping && !keeping) toColors = true;
    if (s.rotate90) throw WzError(eNotImplementedYet);
    const int kind = sourceKind(*pSource);
    if (keeping && kind != 1) throw WzError(eNotImplementedYet);

    // Direct colour is written in the target's layout class; without a
    // description that is red, green, blue in 24 bits.
    int targetClass = 0;
    if (toColors)
    {
        // An 8-bit target becomes 24 or 32 bits by its layout's class.
        targetClass = pDesc ? rasterLayoutClass(L) : 1;
        L = classLayout(targetClass);
        d = L.bitsPerPixel;
    }
    else if (d != 1 && d != 2 && d != 4 && d != 8)
        throw WzError(eNotImplementedYet);

    // The target must stay within the image caps before its block exists.
    const std::uint64_t align = A ? A : 1;
    // Rounds the bits up to bytes and the bytes up to the alignment: 5 pixels of 24 bits take 15
    // bytes, and 16 when aligned to 4. An alignment of 0 counts as 1, which avoids a division by
    // zero.
    const std::uint64_t lineBytes = ((std::uint64_t(W) * d + 7) / 8 + align - 1) / align * align;
    if (!W || !H || !srcW || !srcH || W > kRasterMaxSide || H > kRasterMaxSide ||
        std::uint64_t(W) * H > kRasterMaxPixels || lineBytes * H > kRasterMaxBlockBytes)
        return WzGiRasterImagePtr();
    const std::uint64_t srcLine = pSource->scanLineSize();
    if (srcLine * srcH > kRasterMaxBlockBytes) return WzGiRasterImagePtr();
    std::vector<std::uint8_t> copied;
    // Rows are read in place when the source exposes its buffer; otherwise they are fetched into
    // copied, which must live until the pixel loop ends.
    const std::uint8_t* pSrc = pSource->scanLinesPointer();
    if (!pSrc)
    {
        copied.resize(std::size_t(srcLine * srcH));
        pSource->scanLines(copied.data(), 0, srcH);
        pSrc = copied.data();
    }

    const std::array<std::uint8_t, 256> table =
        buildAdjustmentTable(brightness, contrast, g_adjustmentMode == 1 ? 1 : 0);
    const bool fading = std::fabs(fade) > kUnchanged;
    const std::uint32_t bg = s.backgroundColor;
    const std::uint32_t bgChannel[3] = {bg & 255u, (bg >> 8) & 255u, (bg >> 16) & 255u};
    // One table per channel: the adjustment, then the fade toward that
    // channel of the background.
    std::uint8_t channelTable[3][256];
    for (int channel = 0; channel < 3; ++channel)
        for (std::uint32_t v = 0; v < 256; ++v)
        {
            std::uint32_t out = table[v];
            // Fade is the percentage of the way to the background, rounded to nearest: fade 25
            // takes 55 toward 255 to 105. Fade 100 gives the background itself.
            if (fading) out = std::uint32_t(std::floor((double(bgChannel[channel]) - out) * fade / 100.0 + out + 0.5));
            channelTable[channel][v] = std::uint8_t(out);
        }
    const auto adjusted = [&](std::uint32_t v, int channel) -> std::uint32_t { return channelTable[channel][v & 255u]; };

    auto pResult = WzRxObjectImpl<WzRasterImageImpl>::createObject();
    WzRasterImageImpl& out = *pResult;
    std::vector<std::uint8_t> srcPaletteBytes(pSource->paletteDataSize());
    if (!srcPaletteBytes.empty()) pSource->paletteData(srcPaletteBytes.data());
    const std::uint32_t srcEntries = pSource->numColors();
    const std::size_t srcEntry = srcEntries ? srcPaletteBytes.size() / srcEntries : 0;
    if (kind == 1 && (srcEntry < 3 || srcEntry > 4)) throw WzError(eNotImplementedYet);
    if (mapping)
    {
        // The description's palette is taken over unchanged; adjustments act on the pixel colours
        // before the nearest entry is looked up.
        out.m_palette.resize(pDesc->paletteDataSize());
        if (!out.m_palette.empty()) pDesc->paletteData(out.m_palette.data());
        out.m_paletteEntries = pDesc->numColors();
    }
    else if (keeping)
    {
        out.m_paletteEntries = srcEntries;
        const PixelFormat srcLayout = pSource->pixelFormat();
        // When indexes are kept, colour changes are made in the palette alone. Entries are
        // rewritten for a new layout or an adjustment, and both layouts must then be one of the
        // four classes.
        if (!(L == srcLayout) || adjust)
        {
            const int sc = rasterLayoutClass(srcLayout), tc = rasterLayoutClass(L);
            const std::size_t outEntry = tc >= 3 ? 4 : 3;
            out.m_palette.resize(outEntry * srcEntries);
            for (std::uint32_t i = 0; i < srcEntries; ++i)
            {
                const std::uint8_t* p = srcPaletteBytes.data() + i * srcEntry;
                const bool redFirst = sc == 1 || sc == 3;
                std::uint32_t r = redFirst ? p[0] : p[2], g = p[1], b = redFirst ? p[2] : p[0];
                // Entries without a stored alpha become opaque if the target layout has a fourth
                // byte.
                const std::uint32_t a = (sc >= 3 && srcEntry == 4) ? p[3] : 255u;
                if (adjust) r = adjusted(r, 0), g = adjusted(g, 1), b = adjusted(b, 2);
                std::uint8_t* q = out.m_palette.data() + i * outEntry;
                const bool outRedFirst = tc == 1 || tc == 3;
                q[0] = std::uint8_t(outRedFirst ? r : b), q[1] = std::uint8_t(g), q[2] = std::uint8_t(outRedFirst ? b : r);
                if (outEntry == 4) q[3] = std::uint8_t(a);
            }
        }
        else
            out.m_palette = srcPaletteBytes;
    }
    out.m_width = W;
    out.m_height = H;
    out.m_bitsPerPixel = d;
    out.m_alignment = A;
    out.m_layout = L;
    out.m_imageSource = pSource->imageSource();
    out.m_sourceFileName = pSource->sourceFileName();
    out.m_alphaMode = pSource->transparencyMode();
    // The zero fill is required: putIndex ORs into these bytes, and row padding is never written
    // later.
    out.m_pixels.assign(std::size_t(lineBytes * H), 0);

    const bool sameSize = W == srcW && H == srcH;
    // Unchanged indexes with identical row sizes can be copied as one block; any palette change
    // has already been made above.
    if (keeping && sameSize && !s.flipX && !s.flipY && pSource->scanLinesAlignment() == A && srcLine == lineBytes &&
        pSource->colorDepth() == d)
    {
        std::memcpy(out.m_pixels.data(), pSrc, std::size_t(lineBytes * H));
        return WzGiRasterImagePtr(pResult.get());
    }

    // Column and row maps: the same pixel, the nearest one of a resized image
    // (64-bit products), mirrored when asked.
    std::vector<std::uint32_t> column(W);
    for (std::uint32_t j = 0; j < W; ++j)
    {
        // The division rounds down, so the result stays below srcW. Widening 4 columns to 8 maps
        // column 5 to 5 * 4 / 8 = 2, and mirroring turns that into 4 - 1 - 2 = 1.
        std::uint64_t c = (W != srcW || s.flipX) ? std::uint64_t(j) * srcW / W : j;
        if (s.flipX) c = srcW - 1 - c;
        column[j] = std::uint32_t(c);
    }
    const std::uint32_t srcBits = pSource->colorDepth();
    const std::int32_t transparent = pSource->transparentIndex();
    // Only 32-bit sources bring a stored alpha per pixel, so the transparency setting has no
    // effect on the colours of other kinds.
    const bool premultiply = s.transparency && (kind == 5 || kind == 6);
    std::unique_ptr<NearestIndex> pNearest;
    if (mapping) pNearest = std::make_unique<NearestIndex>(*pDesc);
    const std::uint32_t outBytes = d / 8;

    for (std::uint32_t k = 0; k < H; ++k)
    {
        std::uint64_t row = (H != srcH || s.flipY) ? std::uint64_t(k) * srcH / H : k;
        if (s.flipY) row = srcH - 1 - row;
        const std::uint8_t* pRow = pSrc + row * srcLine;
        std::uint8_t* pOut = out.m_pixels.data() + std::uint64_t(k) * lineBytes;
        for (std::uint32_t j = 0; j < W; ++j)
        {
            const std::uint32_t c = column[j];
            Rgba px{0, 0, 0, 255};
            std::uint32_t index = 0;
            switch (kind)
            {
            case 1:
            {
                index = indexAt(pRow, c, srcBits);
                // The raw index is all that keeping needs, so the colour lookup is skipped.
                if (keeping) break;
                // An index past the palette reads opaque black.
                if (index < srcEntries)
                {
                    const std::uint8_t* p = srcPaletteBytes.data() + std::size_t(index) * srcEntry;
                    px = Rgba{p[2], p[1], p[0], 255};
                }
                // Compared in 64 bits, so a negative transparent index matches no pixel.
                if (std::int64_t(index) == transparent) px.a = 0;
                break;
            }
            case 2:
            {
                const std::uint32_t v = pRow[2 * c] | std::uint32_t(pRow[2 * c + 1]) << 8;
                // Five bits are widened by a shift, so the maximum 31 becomes 248, not 255. The
                // mask on red drops the unused top bit of the 16.
                px = Rgba{((v >> 10) << 3) & 255u, ((v >> 5) << 3) & 255u, (v << 3) & 255u, 255};
                break;
            }
            case 3: px = Rgba{pRow[3 * c + 2], pRow[3 * c + 1], pRow[3 * c], 255}; break;
            case 4: px = Rgba{pRow[3 * c], pRow[3 * c + 1], pRow[3 * c + 2], 255}; break;
            case 5: px = Rgba{pRow[4 * c + 2], pRow[4 * c + 1], pRow[4 * c], pRow[4 * c + 3]}; break;
            default: px = Rgba{pRow[4 * c], pRow[4 * c + 1], pRow[4 * c + 2], pRow[4 * c + 3]}; break;
            }
            if (keeping)
            {
                putIndex(pOut, j, d, index);
                continue;
            }
            // Premultiplying comes before the adjustment, so brightness and fade act on the scaled
            // colour: 200 at alpha 128 becomes 100 first.
            if (premultiply) px.r = px.r * px.a / 255, px.g = px.g * px.a / 255, px.b = px.b * px.a / 255;
            if (adjust) px.r = adjusted(px.r, 0), px.g = adjusted(px.g, 1), px.b = adjusted(px.b, 2);
            if (mapping)
            {
                // The index target has no room for alpha, so it is dropped here.
                putIndex(pOut, j, d, (*pNearest)(px.r, px.g, px.b));
                continue;
            }
            std::uint8_t* q = pOut + std::size_t(j) * outBytes;
            const bool redFirst = targetClass == 1 || targetClass == 3;
            q[0] = std::uint8_t(redFirst ? px.r : px.b);
            q[1] = std::uint8_t(px.g);
            q[2] = std::uint8_t(redFirst ? px.b : px.r);
            // Alpha is written as read, untouched by the adjustment and the fade; 24-bit targets
            // lose it.
            if (outBytes == 4) q[3] = std::uint8_t(px.a);
        }
    }
    return WzGiRasterImagePtr(pResult.get());
}

void WzRasterConvertPEImpl::registerClass()
{
    // A second registration throws instead of replacing the descriptor.
    if (g_pConvertImplDesc) throw WzError(eExtendedError);
    rxInitClass(g_pConvertImplDesc, u"WzRasterConvertPEImpl", WzRasterConvertPE::desc(), nullptr, 0, 0, 0, u"", u"",
                0);
}

void WzRasterConvertPEImpl::unregisterClass()
{
    if (!g_pConvertImplDesc) throw WzError(eNotInitializedYet);
    rxUninitClass(g_pConvertImplDesc);
}

// --- the module ------------------------------------------------------------------------

void WzRasterProcessingServicesImpl::initApp()
{
    // Without both base classes nothing is registered and m_pConvert stays null, which makes
    // uninitApp a no-op.
    if (!WzGiRasterImage::desc() || !WzRasterConvertPE::desc()) return;
    WzRasterConvertPEImpl::registerClass();
    m_pConvert = WzRxObjectImpl<WzRasterConvertPEImpl>::createObject();
    WzGiRasterImage::desc()->addProtocolExtension(WzRasterConvertPE::desc(), m_pConvert.get());
}

void WzRasterProcessingServicesImpl::uninitApp()
{
    if (!m_pConvert) return;
    // The extension is withdrawn before its class is unregistered, so the image class does not go
    // on offering a converter of a class that is gone. The descriptor is tested again because it
    // may have been removed since initApp.
    if (WzGiRasterImage::desc()) WzGiRasterImage::desc()->addProtocolExtension(WzRasterConvertPE::desc(), nullptr);
    WzRasterConvertPEImpl::unregisterClass();
    m_pConvert = nullptr;
}
