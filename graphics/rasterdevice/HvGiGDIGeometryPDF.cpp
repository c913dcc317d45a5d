/*
 * Turns the geometry left by the simplifier base class into drawing calls on a render surface and,
 * where a device context is attached, into GDI calls as well. Colour, lineweight, linetype and
 * fill setters store state and clear the pen or brush flag; selectPenAndBrush later builds the GDI
 * objects from that state. Filled faces come in through polygonProc, shellFacesOut and
 * shellFaceOut and reach the surface as polygons or loops, with a class filter deciding between
 * ordinary ink and the background colour. Meshes and shells with vertex colours take another path:
 * their vertices are stored, the base class cuts the faces into triangles, and these are clipped
 * and flushed as one gradient. attachDc opens a paint and has to run before GDI state is used;
 * clips pushed by setClipRegions are undone by popClip in reverse order.
 */
#include "graphics/rasterdevice/HvGiGDIGeometryPDF.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "database/entities/WzDbEntity.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiDrawable.h"
#include "gi/WzGiShellData.h"
#include "gi/WzGiSubEntityTraitsData.h"
#include "gi/conveyor/WzGiConveyorContext.h"
#include "gi/raster/WzGiRasterImageDesc.h"
#include "graphics/rasterdevice/CIMGRenderSurface.h"
#include "graphics/rasterdevice/HvDeviceRounding.h"
#include "runtime/errors/WzError.h"
#include "runtime/errors/WzResultCodes.h"
#include "runtime/objects/WzRxClass.h"
#include "runtime/objects/WzRxDictionary.h"
#include "runtime/text/WzString.h"

namespace gdi = wz::gdi;

namespace {

// Dash lengths of linetypes 1 to 30 in pixels, dash and gap in turn.
struct HvLinetypeDashes
{
    // How many entries of dashes are in use; it is even throughout the table, so that a pattern
    // ends with a gap.
    std::uint32_t count;
    std::uint32_t dashes[10];
};
// Indexed by linetype minus one: linetype 3 reads entry 2 and gets 14 on, 5 off, 0 on, 5 off.
// setLinetype keeps a pointer into the table until the pen is created, so the table must have
// static lifetime.
constexpr HvLinetypeDashes kHvLinetypes[30] = {
    {2, {16, 9}},
    {2, {0, 9}},
    {4, {14, 5, 0, 5}},
    {2, {14, 36}},
    {2, {26, 24}},
    {2, {38, 12}},
    {2, {26, 75}},
    {2, {51, 49}},
    {2, {77, 24}},
    {2, {31, 19}},
    {6, {21, 5, 7, 5, 7, 5}},
    {4, {36, 4, 6, 4}},
    {6, {36, 4, 0, 4, 0, 4}},
    {4, {41, 4, 0, 4}},
    {8, {26, 4, 0, 4, 6, 4, 0, 4}},
    {2, {0, 49}},
    {8, {6, 2, 14, 2, 21, 2, 14, 2}},
    {2, {7, 8}},
    {4, {14, 2, 0, 2}},
    {6, {14, 2, 0, 2, 0, 2}},
    {8, {14, 2, 0, 2, 0, 2, 0, 2}},
    {2, {0, 9}},
    {4, {36, 4, 6, 4}},
    {6, {36, 4, 6, 4, 6, 4}},
    {4, {7, 2, 0, 2}},
    {6, {7, 2, 7, 2, 0, 2}},
    {6, {7, 2, 0, 2, 0, 2}},
    {8, {7, 2, 7, 2, 0, 2, 0, 2}},
    {8, {7, 2, 7, 2, 0, 2, 0, 2}},
    {10, {7, 2, 7, 2, 0, 2, 0, 2, 0, 2}},
};

// 8 x 8 monochrome patterns, top row first.
constexpr std::uint8_t kHvPattern65[8] = {0xFF, 0xFF, 0xC3, 0xDB, 0xDB, 0xC3, 0xFF, 0xFF};
constexpr std::uint8_t kHvPattern71[8] = {0x3F, 0x3F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr std::uint8_t kHvPattern74[8] = {0x22, 0x55, 0x88, 0x55, 0x22, 0x55, 0x88, 0x55};

// The caller owns the bitmap returned. setFillStyle stores it as the hatch of the brush style, and
// deletePatternBitmap frees it from there.
gdi::Handle hvPatternBitmap(const std::uint8_t rows[8])
{
    // Rows padded to 16 bits.
    std::uint8_t bits[16] = {};
    // A row holds 8 pixels but takes two bytes, so row 3 lands in bits[6] and bits[7] stays zero
    // as padding.
    for (int i = 0; i < 8; ++i)
        bits[2 * i] = rows[i];
    return gdi::createBitmap(8, 8, 1, 1, bits);
}

// Swaps red and blue: the entity colour has red in bits 16 to 23, a COLORREF has it in the low
// byte. 0xFF8040 becomes 0x4080FF, and the top byte is dropped.
std::uint32_t hvColorRefOf(const WzCmEntityColor& color)
{
    const std::uint32_t v = color.color();
    return (v >> 16 & 0xFFu) | (v & 0xFF00u) | (v & 0xFFu) << 16;
}

// Decides two things later on: polygonOut asks the class filter only for plain fills, and
// shellFaceOut takes the null pen for the other fills.
bool hvIsPlainFill(std::int32_t style)
{
    return style == HvGiGDIGeometryPDF::kFillSolid || style == HvGiGDIGeometryPDF::kFillNone;
}

// The image with its brightness, contrast and fade (toward the background
// colour, a COLORREF) applied; null when they leave it as it is.
WzGiRasterImagePtr hvAdjustedImage(const WzGiRasterImage& image, double brightness, double contrast, double fade,
                                   std::uint32_t background)
{
    // The adjustments of a bitonal image are left alone, as a recorded image
    // leaves them.
    const bool adjusted =
        std::fabs(brightness - 50.0) > 1e-10 || std::fabs(contrast - 50.0) > 1e-10 || std::fabs(fade) > 1e-10;
    // Null tells rasterProc to draw the source image itself. Brightness 50, contrast 50 and fade 0
    // are the neutral values; the tolerance keeps rounding noise from starting a conversion.
    if (!adjusted || image.colorDepth() == 1)
        return WzGiRasterImagePtr();
    // The same size; a palette keeps its indexes (its entries are adjusted,
    // red first: the converted image hands an entry out as its bytes, which
    // the drawing reads red in the low byte), direct colour becomes blue,
    // green, red and alpha bytes.
    const WzSmartPtr<WzGiRasterImageDesc> pTarget = WzGiRasterImageDesc::create(image.pixelWidth(), image.pixelHeight());
    pTarget->setScanLinesAlignment(image.scanLinesAlignment());
    WzGiRasterImage::PixelFormat& target = pTarget->pixelFormatRef();
    if (image.colorDepth() <= 8)
    {
        pTarget->setColorDepth(image.colorDepth());
        // Reset first, so that no offset or bit count of the created description survives beside
        // the ones set below.
        target = WzGiRasterImage::PixelFormat();
        target.redOffset = 0, target.numRedBits = 8;
        target.greenOffset = 8, target.numGreenBits = 8;
        target.blueOffset = 16, target.numBlueBits = 8;
        target.alphaOffset = 24, target.numAlphaBits = 8;
        target.bitsPerPixel = 32;
    }
    else
    {
        // Direct colour becomes 32 bits whatever the source depth; red at bit 16 and blue at bit 0
        // give the byte order blue, green, red, alpha in memory.
        pTarget->setColorDepth(32);
        target = WzGiRasterImage::PixelFormat();
        target.redOffset = 16, target.numRedBits = 8;
        target.greenOffset = 8, target.numGreenBits = 8;
        target.blueOffset = 0, target.numBlueBits = 8;
        target.alphaOffset = 24, target.numAlphaBits = 8;
        target.bitsPerPixel = 32;
    }
    WzRasterConvertSettings settings;
    settings.brightness = brightness;
    settings.contrast = contrast;
    settings.fade = fade;
    settings.backgroundColor = background;
    // A bare pointer: pTarget has to stay in scope until the conversion has returned. The
    // conversion may throw a WzError, which rasterProc catches.
    settings.pDescription = pTarget.get();
    return convertRasterImage(&image, settings);
}

// Puts a value back when the scope ends, also when it ends by a throw.
template <class T>
class HvRestore
{
public:
    // The old value is copied in the initialiser list, before the body overwrites the place.
    HvRestore(T& place, T value) : m_place(place), m_saved(place) { m_place = value; }
    ~HvRestore() { m_place = m_saved; }
    HvRestore(const HvRestore&) = delete;
    HvRestore& operator=(const HvRestore&) = delete;

private:
    // A reference, so the restored variable must outlive the scope object.
    T& m_place;
    T m_saved;
};

} // namespace

// Class descriptors of the draw filter, looked up by name once per paint.
struct HvGiGDIGeometryPDF::FilterClasses
{
    // A descriptor stays null when its class is not registered. Code comparing a drawable's class
    // with these must therefore rule out a null class first, or null would match null.
    const WzRxClass* layout = nullptr;
    const WzRxClass* mtext = nullptr;
    const WzRxClass* viewport = nullptr;
    const WzRxClass* proxy = nullptr;
    const WzRxClass* hatch = nullptr;
    const WzRxClass* attribute = nullptr;
    const WzRxClass* wipeout = nullptr;

    void resolve()
    {
        WzRxDictionaryPtr pClasses = rxClassDictionary();
        // Without a dictionary each lookup gives null, and the filter then recognises none of the
        // classes.
        auto find = [&](const char16_t* name) -> const WzRxClass* {
            if (!pClasses)
                return nullptr;
            WzRxObjectPtr p = pClasses->getAt(WzString(name));
            // The dictionary keeps the descriptor alive; only its address is kept.
            return tryCast<WzRxClass>(p.get()).get();
        };
        layout = find(u"AcDbLayout");
        mtext = find(u"AcDbMText");
        viewport = find(u"AcDbViewport");
        proxy = find(u"AcDbProxyEntity");
        hatch = find(u"AcDbHatch");
        attribute = find(u"AcDbAttribute");
        wipeout = find(u"AcDbWipeout");
    }
};

// The same tolerance, half a device unit, goes into each of the five deviation slots; the points
// arriving here are already in device coordinates.
WzArray<double> HvGiGDIGeometryPDF::deviationValues()
{
    WzArray<double> deviations;
    for (int i = 0; i < 5; ++i)
        deviations.append(0.5);
    return deviations;
}

HvGiGDIGeometryPDF::HvGiGDIGeometryPDF()
{
    setDeviation(deviationValues());
    // The gradient routine is part of this platform's GDI layer.
    m_gradientFillAvailable = true;
}

HvGiGDIGeometryPDF::~HvGiGDIGeometryPDF()
{
    // A device context still attached must be alive at this point, because the old pen and brush
    // are selected back into it before anything is deleted.
    releaseGdiObjects();
    delete m_pFilterClasses;
}

// The vertical values come as high, then low, with low the smaller number. collectGradientTriangle
// drops triangles whose greatest y is under low or whose least y is over high, so swapped values
// would drop triangles that should be seen.
void HvGiGDIGeometryPDF::setOutputRect(std::int32_t left, std::int32_t high, std::int32_t right,
                                       std::int32_t low) noexcept
{
    m_outputRect[0] = left;
    m_outputRect[1] = high;
    m_outputRect[2] = right;
    m_outputRect[3] = low;
}

void HvGiGDIGeometryPDF::setLineweightStyle(bool points, std::int32_t capStyle, std::int32_t joinStyle) noexcept
{
    m_pointsLineweight = points;
    m_lwCapStyle = capStyle;
    m_lwJoinStyle = joinStyle;
    // Style 2 is round for both cap and join. One other value is enough to set the flag, and
    // polylineProc then leaves wide extruded polylines to the base class.
    m_nonRoundStyle = !(capStyle == 2 && joinStyle == 2);
}

void HvGiGDIGeometryPDF::noteSwallowed(std::int32_t code) noexcept
{
    // Without a surface there is nowhere to count the failure, and it is dropped.
    if (m_pRenderContext)
        m_pRenderContext->noteSwallowedError(code);
}

// --- GDI drawing state --------------------------------------------------------------

void HvGiGDIGeometryPDF::attachDc(gdi::Handle dc)
{
    // A paint that was not ended gives its objects back first.
    releaseGdiObjects();
    // Assigned after the release above, which still needs the previous context to select the old
    // objects back into it. The brush style below must also wait: its hatch may hold the pattern
    // bitmap that the release deletes.
    m_dc = dc;
    m_brushStyle.style = gdi::kBsSolid;
    m_brushStyle.hatch = 0;
    m_penStyle = gdi::kPsGeometric;
    m_penWidth = 1;
    m_penBrush.style = gdi::kBsSolid;
    m_penBrush.hatch = 0;
    m_pDashPattern = nullptr;
    m_dashCount = 0;
    m_brush = gdi::createBrushIndirect(m_brushStyle);
    // The objects found in the context are remembered; they have to be selected back before the
    // context is given up, since GDI does not delete an object that is selected.
    m_oldBrush = gdi::selectObject(m_dc, m_brush);
    m_pen = createPen();
    m_oldPen = gdi::selectObject(m_dc, m_pen);
    m_linetype = 0;
    m_fillStyle = kFillSolid;
    // Both flags stay false although a pen and a brush were just selected, so that the next
    // selectPenAndBrush builds them from the state set in between.
    m_penSelected = m_brushSelected = false;
    m_capStyle = m_joinStyle = 2;
    m_nullPen = gdi::createPen(gdi::kPsNull, 0, 0);
    // Width 0 gives a line one pixel wide. The colour is black until createPen rebuilds the pen
    // for TrueType text.
    m_thinPen = gdi::createPen(gdi::kPsSolid, 0, 0);
    gdi::LogBrush nullBrush;
    nullBrush.style = gdi::kBsNull;
    m_nullBrush = gdi::createBrushIndirect(nullBrush);
    // Uses the first palette entry, or black without a palette, so setPalette has to run before
    // attachDc to count here.
    gdi::setBkColor(m_dc, m_pPalette && m_paletteSize ? m_pPalette[0] : 0u);
    // Kept equal to the mode of the context, because setBackgroundMode skips the GDI call when the
    // stored mode already matches.
    m_backgroundMode = gdi::kTransparent;
    gdi::setBkMode(m_dc, gdi::kTransparent);
    // Classes may have been registered since the last paint.
    delete m_pFilterClasses;
    // filterClasses looks the classes up again at the first fill that asks for them.
    m_pFilterClasses = nullptr;
}

void HvGiGDIGeometryPDF::deletePatternBitmap()
{
    // The hatch field has two meanings: a bitmap handle with the pattern style, a small hatch
    // number with the hatched style. Only the handle may be deleted.
    if (m_brushStyle.style == gdi::kBsPattern && m_brushStyle.hatch)
        gdi::deleteObject(m_brushStyle.hatch);
    // Cleared so that a second call does not delete the same bitmap twice.
    if (m_brushStyle.style == gdi::kBsPattern)
        m_brushStyle.hatch = 0;
}

void HvGiGDIGeometryPDF::releaseGdiObjects()
{
    // Selected back first: GDI refuses to delete a pen or brush that is still selected into a
    // context.
    if (m_dc && m_oldPen)
        gdi::selectObject(m_dc, m_oldPen);
    // The current pen and brush are deleted also without a device context
    // (nothing else would ever free them).
    if (m_pen)
        gdi::deleteObject(m_pen);
    deletePatternBitmap();
    if (m_dc && m_oldBrush)
        gdi::selectObject(m_dc, m_oldBrush);
    if (m_brush)
        gdi::deleteObject(m_brush);
    // The wide pen is made on demand by outputWidePolyline and lives until here, unlike the other
    // three, which attachDc creates.
    for (gdi::Handle* p : {&m_nullPen, &m_thinPen, &m_nullBrush, &m_widePen})
    {
        if (*p)
            gdi::deleteObject(*p);
        *p = 0;
    }
    // Zeroed handles let a second call, such as the destructor's after a finished paint, find
    // nothing to free.
    m_pen = m_brush = m_oldPen = m_oldBrush = 0;
    m_dc = 0;
    // Saved state numbers belong to the context just released and mean nothing in the next one.
    m_savedDcStack.clear();
}

void HvGiGDIGeometryPDF::setPalette(const std::uint32_t* pPalette, std::uint16_t size) noexcept
{
    // The palette is borrowed, not copied, and must stay alive while it is set. A null pointer
    // forces size 0, so testing an index against the size is enough elsewhere.
    m_pPalette = pPalette;
    m_paletteSize = pPalette ? size : 0;
}

std::uint32_t HvGiGDIGeometryPDF::fadedColor(std::uint32_t colorRef) const noexcept
{
    if (!m_fadeOn)
        return colorRef;
    std::uint32_t result = 0;
    // Works on the three colour bytes one at a time, so the order of red and blue does not matter;
    // the top byte of the result is 0.
    for (int shift = 0; shift < 24; shift += 8)
    {
        const std::int32_t c = static_cast<std::int32_t>(colorRef >> shift & 0xFFu);
        const std::int32_t f = static_cast<std::int32_t>(m_fadeColor >> shift & 0xFFu);
        // The factor is the share of the own colour kept, in 256ths. With colour 55, fade colour
        // 255 and factor 128: 200 * 128 >> 8 is 100, and 255 - 100 gives 155. Factor 0 gives the
        // fade colour itself; factor 255 comes close to the own colour without always reaching it.
        const std::int32_t v = f - ((f - c) * m_fadeFactor >> 8);
        result |= static_cast<std::uint32_t>(v & 0xFF) << shift;
    }
    return result;
}

void HvGiGDIGeometryPDF::setFading(bool on, std::uint8_t factor, std::uint32_t colorRef) noexcept
{
    // Pen and brush keep the colour they have. New fading shows with the next setColor or the next
    // set of gradient vertices, so it has to be set before the colour it should change.
    m_fadeOn = on;
    m_fadeFactor = factor;
    m_fadeColor = colorRef & 0x00FFFFFFu;
}

void HvGiGDIGeometryPDF::setColor(std::uint32_t colorRef)
{
    // The surface receives the colour unfaded; fading applies to the GDI pen, brush and text
    // colour below.
    if (m_pRenderContext)
        m_pRenderContext->currentColor = colorRef;
    const std::uint32_t color = fadedColor(colorRef & 0x00FFFFFFu);
    // The comparison is made after fading, so two different colours that fade to the same value do
    // not cause a new pen and brush.
    if (color == m_penBrush.color)
        return;
    m_penSelected = m_brushSelected = false;
    m_brushStyle.color = m_penBrush.color = color;
    if (m_dc)
        gdi::setTextColor(m_dc, color);
}

void HvGiGDIGeometryPDF::setColorIndex(std::uint16_t index)
{
    if (!m_pRenderContext)
        return;
    m_pRenderContext->currentColorIndex = index;
    // The palette size sets the limit, but the colour itself comes from the shared colour table.
    // An index beyond the palette leaves the current colour alone.
    if (index < m_paletteSize)
        m_pRenderContext->currentColor = CIMGRenderSettings::colorTableEntry(index);
}

void HvGiGDIGeometryPDF::setPenColorIndex(std::uint16_t index) noexcept
{
    // The colour is left as it is: the index alone changes, which lets an entity be drawn in one
    // colour with the pen width of another.
    if (m_pRenderContext) m_pRenderContext->currentColorIndex = index;
}

void HvGiGDIGeometryPDF::setEntityColor(const WzCmEntityColor& color)
{
    const std::uint32_t colorRef = hvColorRefOf(color);
    if (m_pRenderContext)
        m_pRenderContext->currentColor = colorRef;
    // Indexed colours go on as their low 16 bits and change the surface's state only. A true
    // colour also recolours the GDI pen and brush through setColor.
    const std::uint8_t method = color.colorMethod();
    if (method == WzCmEntityColor::kByACI || method == WzCmEntityColor::kLayerFrozen)
        setColorIndex(static_cast<std::uint16_t>(color.color() & 0xFFFFu));
    else
        setColor(colorRef);
}

void HvGiGDIGeometryPDF::setLineweight(std::int32_t lineweight)
{
    // A repeated width keeps the current pen. The value is stored unchecked; createPen raises a
    // negative width to 0 for the pens it makes with styles, caps or joins.
    if (lineweight != m_penWidth)
    {
        m_penWidth = lineweight;
        m_penSelected = false;
    }
    if (m_pRenderContext)
        m_pRenderContext->lineWeight = lineweight;
}

void HvGiGDIGeometryPDF::setLinetype(std::int32_t linetype)
{
    // The style bits were set when this linetype was first chosen, so a repeat neither touches
    // them nor rebuilds the pen.
    if (linetype == m_linetype)
        return;
    m_linetype = linetype;
    m_penSelected = false;
    if (linetype >= 1 && linetype <= 30)
    {
        // Or-ing is enough, because the bits of the user style cover those of solid and dotted,
        // the other line styles set in this class.
        m_penStyle |= gdi::kPsGeometric | gdi::kPsUserStyle;
        m_pDashPattern = kHvLinetypes[linetype - 1].dashes;
        m_dashCount = kHvLinetypes[linetype - 1].count;
    }
    else if (linetype == kDottedLinetype)
    {
        m_dashCount = 0;
        // Clearing the geometric bit makes the pen cosmetic, with dots spaced by GDI instead of by
        // a dash table.
        m_penStyle = (m_penStyle & ~(gdi::kPsGeometric | gdi::kPsStyleMask)) | gdi::kPsDot;
    }
    else
    {
        // Linetype 0 and numbers outside the known range become solid. The old dash pointer may
        // remain, since createPen reads it only for the user style.
        m_dashCount = 0;
        m_penStyle = (m_penStyle & ~gdi::kPsStyleMask) | gdi::kPsSolid | gdi::kPsGeometric;
    }
}

void HvGiGDIGeometryPDF::setCapStyle(std::int32_t style)
{
    if (style == m_capStyle)
        return;
    m_capStyle = style;
    // The old cap bits must go first, or flat and square could mix. A style other than 0 and 1
    // leaves the bits at zero, which GDI takes as round.
    m_penStyle &= ~gdi::kPsEndCapMask;
    if (style == 0)
        m_penStyle |= gdi::kPsEndCapFlat;
    else if (style == 1)
        m_penStyle |= gdi::kPsEndCapSquare;
    m_penSelected = false;
}

void HvGiGDIGeometryPDF::setJoinStyle(std::int32_t style)
{
    if (style == m_joinStyle)
        return;
    m_joinStyle = style;
    // As with caps: 0 is miter, 1 is bevel, and the remaining styles leave zero bits, a round
    // join.
    m_penStyle &= ~gdi::kPsJoinMask;
    if (style == 0)
        m_penStyle |= gdi::kPsJoinMiter;
    else if (style == 1)
        m_penStyle |= gdi::kPsJoinBevel;
    m_penSelected = false;
}

void HvGiGDIGeometryPDF::setFillStyle(std::int32_t style)
{
    if (m_pRenderContext)
        m_pRenderContext->fill = false;
    // Glyphs are filled solid even when the entity asks for a hatch: a horizontal hatch, for
    // instance, turns into a solid fill here. No fill and the diagonal pattern are let through.
    if (m_trueTypeText && style != kFillNone && style != kFillDiagonalPattern)
        style = kFillSolid;
    // Set before the early return below, because the surface's flag was cleared on entry and must
    // come back even when the style has not changed.
    if (style == kFillSolid && m_pRenderContext)
        m_pRenderContext->fill = true;
    if (style == m_fillStyle)
        return;
    m_fillStyle = style;
    m_brushSelected = false;
    // Runs while the brush style still describes the old fill; after the switch the old bitmap's
    // handle would be overwritten and lost.
    deletePatternBitmap();
    auto hatched = [&](std::uint32_t hatch) {
        m_brushStyle.style = gdi::kBsHatched;
        m_brushStyle.hatch = hatch;
    };
    // The new bitmap belongs to the brush style from here on and is freed at the next style change
    // or at release.
    auto pattern = [&](const std::uint8_t rows[8]) {
        m_brushStyle.style = gdi::kBsPattern;
        m_brushStyle.hatch = hvPatternBitmap(rows);
    };
    switch (style)
    {
    case 64: m_brushStyle.style = gdi::kBsSolid; m_brushStyle.hatch = 0; break;
    case 65: pattern(kHvPattern65); break;
    case 66: hatched(gdi::kHsCross); break;
    case 67: hatched(gdi::kHsDiagCross); break;
    case 68: hatched(gdi::kHsHorizontal); break;
    case 69: hatched(gdi::kHsBDiagonal); break;
    case 70: hatched(gdi::kHsFDiagonal); break;
    case 71: pattern(kHvPattern71); break;
    case 72: hatched(gdi::kHsVertical); break;
    case 73: m_brushStyle.style = gdi::kBsNull; m_brushStyle.hatch = 0; break;
    case 74: pattern(kHvPattern74); break;
    default: break;
    }
}

void HvGiGDIGeometryPDF::setBackgroundMode(std::int32_t mode)
{
    if (mode == m_backgroundMode)
        return;
    m_backgroundMode = mode;
    gdi::setBkMode(m_dc, mode);
}

gdi::Handle HvGiGDIGeometryPDF::createPen()
{
    // Compared under the mask, because line styles are numbers in a bit field, not single flags;
    // testing bits would take other styles for the user style.
    const bool userStyle = (m_penStyle & gdi::kPsStyleMask) == gdi::kPsUserStyle;
    // The simple pen call at the end carries no dash array, cap or join, so a pen with one of
    // these needs the extended call. Round cap and join have zero bits and do not lead here by
    // themselves.
    if (userStyle || (m_penStyle & (gdi::kPsEndCapMask | gdi::kPsJoinMask)))
        return gdi::extCreatePen(m_penStyle, static_cast<std::uint32_t>(m_penWidth < 0 ? 0 : m_penWidth), m_penBrush,
                                 userStyle ? m_dashCount : 0, userStyle ? m_pDashPattern : nullptr);
    // Wide TrueType text is edged with the thin pen in shellFaceOut and ttfPolyDrawProc. It is
    // remade here so that it has the text's colour; the pen returned still has the full width.
    if (m_trueTypeText && m_penWidth > 1)
    {
        if (m_thinPen)
            gdi::deleteObject(m_thinPen);
        m_thinPen = gdi::createPen(gdi::kPsSolid, 0, m_penBrush.color);
    }
    return gdi::createPen(gdi::kPsSolid, m_penWidth, m_penBrush.color);
}

void HvGiGDIGeometryPDF::selectPenAndBrush(bool plain)
{
    // Without a device context nothing is created and the flags stay false. With plain set, the
    // pen takes the style bits directly and no dash array.
    if (!m_penSelected && m_dc)
    {
        const gdi::Handle pen = plain ? gdi::createPen(m_penStyle, m_penWidth, m_penBrush.color) : createPen();
        // The new pen is selected before the old one is deleted, since GDI does not delete a
        // selected object; the brush below follows the same order.
        gdi::selectObject(m_dc, pen);
        if (m_pen)
            gdi::deleteObject(m_pen);
        m_pen = pen;
        m_penSelected = true;
    }
    if (!m_brushSelected && m_dc)
    {
        const gdi::Handle brush = gdi::createBrushIndirect(m_brushStyle);
        gdi::selectObject(m_dc, brush);
        if (m_brush)
            gdi::deleteObject(m_brush);
        m_brush = brush;
        m_brushSelected = true;
    }
}

void HvGiGDIGeometryPDF::pushClipRect(std::int32_t left, std::int32_t low, std::int32_t right, std::int32_t high)
{
    // The order left, low, right, high is the one setClipRegions reads.
    const std::int32_t rect[4] = {left, low, right, high};
    setClipRegions(1, rect);
}

// Clips the surface and the device context to a set of rectangles, four numbers for each: left,
// low, right, high. Every call adds one level that popClip takes off again, so the calls must be
// paired.
void HvGiGDIGeometryPDF::setClipRegions(std::uint32_t count, const std::int32_t* pRects)
{
    if (m_pRenderContext)
    {
        m_pRenderContext->gdipSaveClip();
        m_pRenderContext->fill = false;
        // Each rectangle grown by one pixel on every side.
        std::vector<WzGePoint3d> points;
        std::vector<std::int32_t> counts(count, 4);
        points.reserve(std::size_t(count) * 4);
        for (std::uint32_t i = 0; i < count; ++i)
        {
            // Done in double, so that growing cannot overflow at the ends of the integer range. A
            // rectangle from 10 to 20 becomes 9 to 21 on the surface, while the device context
            // below gets the exact values.
            const double l = pRects[4 * i] - 1.0, lo = pRects[4 * i + 1] - 1.0;
            const double r = pRects[4 * i + 2] + 1.0, hi = pRects[4 * i + 3] + 1.0;
            points.insert(points.end(), {WzGePoint3d(l, lo, 0), WzGePoint3d(l, hi, 0), WzGePoint3d(r, hi, 0),
                                         WzGePoint3d(r, lo, 0)});
        }
        m_pRenderContext->gdipPolygonSet(static_cast<std::uint32_t>(points.size()), points.data(), count,
                                         counts.data(), true);
    }
    // Pushed ahead of the null test on the context further down, so that a conversion without a
    // context also leaves an entry and popClip stays in step.
    m_savedDcStack.push_back(gdi::saveDC(m_dc));
    if (count == 1)
    {
        // A single rectangle needs no path. The call wants left, top, right, bottom, hence index 3
        // before index 1.
        gdi::intersectClipRect(m_dc, pRects[0], pRects[3], pRects[2], pRects[1]);
        return;
    }
    if (!m_dc)
        return;
    std::vector<gdi::Point> points;
    std::vector<std::int32_t> counts(count, 4);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const std::int32_t* r = pRects + 4 * i;
        points.insert(points.end(), {{r[0], r[1]}, {r[0], r[3]}, {r[2], r[3]}, {r[2], r[1]}});
    }
    // Winding makes overlapping rectangles one area: they all run in the same direction, so their
    // counts add up. The alternate mode would cut a hole where two overlap.
    const int previous = gdi::setPolyFillMode(m_dc, gdi::kWinding);
    gdi::beginPath(m_dc);
    gdi::polyPolygon(m_dc, points.data(), counts.data(), static_cast<std::int32_t>(count));
    gdi::endPath(m_dc);
    // The path is intersected with the clip already there, so nested clips can only shrink the
    // area.
    gdi::selectClipPath(m_dc, gdi::kRgnAnd);
    // A result of 0 means the mode could not be set, so there is nothing to put back.
    if (previous && previous != gdi::kWinding)
        gdi::setPolyFillMode(m_dc, previous);
}

void HvGiGDIGeometryPDF::setClipPolygons(std::uint32_t pointCount, const WzGePoint3d* pPoints,
                                         const std::int32_t* pCounts, std::uint32_t polygonCount)
{
    // Affects the surface alone. No state is saved here or pushed on the device context's stack,
    // unlike in setClipRegions, so the caller must not count it as a level for popClip.
    if (m_pRenderContext)
        m_pRenderContext->gdipPolygonSet(pointCount, pPoints, polygonCount, pCounts, true);
}

void HvGiGDIGeometryPDF::popClip()
{
    if (m_pRenderContext)
        m_pRenderContext->gdipRestoreClip();
    if (m_savedDcStack.empty())
        return;
    // Restoring the context brings back the pen and brush selected at the time of the save, and
    // selectPenAndBrush may have deleted those since. The current ones are noted here and selected
    // again right after.
    const gdi::Handle pen = m_pen, brush = m_brush;
    gdi::restoreDC(m_dc, m_savedDcStack.back());
    gdi::selectObject(m_dc, pen);
    gdi::selectObject(m_dc, brush);
    m_savedDcStack.pop_back();
    // Colour, width or fill may have changed inside the clip, so both objects are rebuilt at the
    // next use.
    m_penSelected = m_brushSelected = false;
}

// --- primitives ---------------------------------------------------------------------

void HvGiGDIGeometryPDF::polylineProc(std::uint32_t numPoints, const WzGePoint3d* pPoints,
                                      const WzGeVector3d* pNormal, const WzGeVector3d* pExtrusion,
                                      std::int64_t baseSubEntMarker)
{
    if (numPoints == 0 || !pPoints)
        return;
    // Written as a negated comparison so that a NaN length also counts as no extrusion. An
    // extrusion of 0.2 units draws as a plain polyline, one of 0.3 goes on below.
    if (!pExtrusion || !(pExtrusion->length() > 0.25))
    {
        polylineOut(numPoints, pPoints);
        return;
    }
    // A wide line with flat or square caps, or miter or bevel joins, is left to the base class;
    // the surface call below takes no cap or join.
    if (m_nonRoundStyle && m_penWidth > 1)
    {
        WzGiGeometrySimplifier::polylineProc(numPoints, pPoints, pNormal, pExtrusion, baseSubEntMarker);
        return;
    }
    if (m_pRenderContext)
        m_pRenderContext->gdipDrawExtrudedPolyline(numPoints, pPoints, *pExtrusion);
}

void HvGiGDIGeometryPDF::rasterProc(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v,
                                    const WzGiRasterImage* pImage, const WzGePoint2d* pBoundary,
                                    std::uint32_t numBoundaryPoints, bool transparency, double brightness,
                                    double contrast, double fade)
{
    if (!pImage || !m_pRenderContext)
        return;
    // Stays null when no adjustment is needed or when it fails; in both cases the original image
    // is drawn.
    WzGiRasterImagePtr pAdjusted;
    try
    {
        // An image fades into the paper it lies on.
        pAdjusted = hvAdjustedImage(*pImage, brightness, contrast, fade,
                                    CIMGRenderSettings::colorTableEntry(m_pRenderContext->settings().backgroundIndex));
    }
    catch (const WzError& error)
    {
        // An image the raster processor cannot adjust is drawn as it is;
        // the failure is counted.
        noteSwallowed(error.code());
    }
    m_pRenderContext->gdipDrawImage(origin, u, v, pAdjusted ? *pAdjusted : *pImage, pBoundary, numBoundaryPoints,
                                    transparency);
}



void HvGiGDIGeometryPDF::polygonProc(std::uint32_t numPoints, const WzGePoint3d* pPoints,
                                     const WzGeVector3d* pNormal, const WzGeVector3d* pExtrusion)
{
    bool drawOutline = true, secondary = false;
    // True for a wide pen with a polygon that is filled but has no outline. Edging such a fill
    // with the wide pen would make it grow, so it is drawn at width 1.
    const bool thin = m_penWidth > 1 && fillDecision(drawOutline, secondary) && !drawOutline;
    if (!thin)
    {
        WzGiGeometrySimplifier::polygonProc(numPoints, pPoints, pNormal, pExtrusion);
        return;
    }
    // Forces a pen of width 1 to be built. The flag is cleared again after the block, where the
    // real width is back, or the next primitive would go on with the thin pen.
    m_penSelected = false;
    {
        HvRestore<std::int32_t> width(m_penWidth, 1);
        WzGiGeometrySimplifier::polygonProc(numPoints, pPoints, pNormal, pExtrusion);
    }
    m_penSelected = false;
}

bool HvGiGDIGeometryPDF::takesGradientPath(const WzGiVertexData* pVertexData, bool shell) const
{
    // Gradients need a colour for each vertex. Without them the mesh or shell is drawn by the base
    // class as plain faces.
    if (!pVertexData || !pVertexData->trueColors() || !m_gradientFillAvailable)
        return false;
    // Reduced output is how every conversion draws, and a conversion shows
    // its gradients: only dragging takes plain faces.
    if (shell && m_dragging)
        return false;
    // Only the answer whether faces are filled matters here; the two output values are not used.
    bool edges = true, secondary = false;
    return shellFillDecision(edges, secondary);
}

void HvGiGDIGeometryPDF::meshProc(std::uint32_t rows, std::uint32_t columns, const WzGePoint3d* pVertices,
                                  const WzGiEdgeData* pEdgeData, const WzGiFaceData* pFaceData,
                                  const WzGiVertexData* pVertexData)
{
    // Multiplied in 64 bits so that the size test means something: 70000 by 70000 is 4.9 billion,
    // beyond the 32-bit limit, and goes to the base class.
    const std::int64_t total = std::int64_t(std::int32_t(rows)) * std::int32_t(columns);
    if (rows == 0 || columns == 0 || total <= 0 || total > 0x7FFFFFFF || !pVertices ||
        !takesGradientPath(pVertexData, false))
    {
        WzGiGeometrySimplifier::meshProc(rows, columns, pVertices, pEdgeData, pFaceData, pVertexData);
        return;
    }
    // The base class still does the cutting into triangles; its result comes back through
    // triangleOut, which collects instead of drawing.
    collectGradient(static_cast<std::uint32_t>(total), pVertices, pVertexData, [&] {
        WzGiGeometrySimplifier::meshProc(rows, columns, pVertices, pEdgeData, pFaceData, pVertexData);
    });
}

void HvGiGDIGeometryPDF::shellProc(std::uint32_t numVertices, const WzGePoint3d* pVertices,
                                   std::int32_t faceListSize, const std::int32_t* pFaceList,
                                   const WzGiEdgeData* pEdgeData, const WzGiFaceData* pFaceData,
                                   const WzGiVertexData* pVertexData)
{
    // An empty vertex list must not start a gradient: shellFaceOut recognises a running gradient
    // by its stored vertices.
    if (numVertices == 0 || !pVertices || !takesGradientPath(pVertexData, true))
    {
        WzGiGeometrySimplifier::shellProc(numVertices, pVertices, faceListSize, pFaceList, pEdgeData, pFaceData,
                                          pVertexData);
        return;
    }
    collectGradient(numVertices, pVertices, pVertexData, [&] {
        WzGiGeometrySimplifier::shellProc(numVertices, pVertices, faceListSize, pFaceList, pEdgeData, pFaceData,
                                          pVertexData);
    });
}

template <class Triangulate>
void HvGiGDIGeometryPDF::collectGradient(std::uint32_t count, const WzGePoint3d* pVertices,
                                         const WzGiVertexData* pData, Triangulate&& triangulate)
{
    // Vertices must be in place before the triangles come, since these refer to them by index.
    prepareGradientVertices(count, pVertices, pData);
    try
    {
        triangulate();
    }
    catch (...)
    {
        // Leftover vertices would send the faces of the next shell down the gradient path, so the
        // state is emptied before the error goes on.
        m_gradientVertices.clear();
        m_gradientXy.clear();
        m_gradientTriangles.clear();
        m_triangleHandler = TriangleHandler::kAsPolygon;
        throw;
    }
    flushGradientTriangles();
}

void HvGiGDIGeometryPDF::prepareGradientVertices(std::uint32_t count, const WzGePoint3d* pVertices,
                                                 const WzGiVertexData* pData)
{
    m_triangleHandler = TriangleHandler::kCollectGradient;
    m_gradientTriangles.clear();
    // A first guess at the number of triangles; the list grows when cutting or the mesh itself
    // yields more.
    m_gradientTriangles.reserve(count);
    m_gradientVertices.clear();
    m_gradientXy.clear();
    const WzCmEntityColor* pColors = pData ? pData->trueColors() : nullptr;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        std::uint32_t colorRef = pColors ? hvColorRefOf(pColors[i]) : 0;
        colorRef = fadedColor(colorRef);
        gdi::TriVertex v;
        v.x = hvRoundDevice(pVertices[i].x);
        v.y = hvRoundDevice(pVertices[i].y);
        // Gradient colours have 16 bits a channel with the value in the high byte: red 0x80
        // becomes 0x8000. Green already lies in bits 8 to 15 of the COLORREF and needs just the
        // mask.
        v.red = static_cast<std::uint16_t>((colorRef & 0xFFu) << 8);
        v.green = static_cast<std::uint16_t>(colorRef & 0xFF00u);
        v.blue = static_cast<std::uint16_t>((colorRef >> 16 & 0xFFu) << 8);
        v.alpha = 0;
        m_gradientVertices.push_back(v);
        // Unrounded copies run in step with the rounded vertices: vertex i has its x at 2 * i and
        // its y at 2 * i + 1.
        m_gradientXy.push_back(pVertices[i].x);
        m_gradientXy.push_back(pVertices[i].y);
    }
}

// Adds a triangle to the gradient after cutting off what reaches far outside the output rectangle.
// Pieces wait on a stack: one is dropped when it misses the rectangle, kept when it crosses none
// of the four lines, and otherwise replaced by three smaller ones.
void HvGiGDIGeometryPDF::collectGradientTriangle(const gdi::GradientTriangle& first)
{
    // Held in 64 bits, so that adding or taking away the margin cannot overflow.
    const std::int64_t left = m_outputRect[0], high = m_outputRect[1], right = m_outputRect[2],
                       low = m_outputRect[3];
    // Each cut leaves three pieces that straddle fewer lines: four lines make
    // at most 1 + 3 + 9 + 27 + 81 pieces to look at.
    std::vector<gdi::GradientTriangle> pending{first};
    int budget = 121;
    while (!pending.empty() && budget-- > 0)
    {
        // Taken by value, since pushing the pieces below may move the list's storage.
        const gdi::GradientTriangle t = pending.back();
        pending.pop_back();
        const std::uint32_t idx[3] = {t.vertex1, t.vertex2, t.vertex3};
        if (idx[0] >= m_gradientVertices.size() || idx[1] >= m_gradientVertices.size() ||
            idx[2] >= m_gradientVertices.size())
            continue;
        std::int64_t minX = INT64_MAX, maxX = INT64_MIN, minY = INT64_MAX, maxY = INT64_MIN;
        for (std::uint32_t k : idx)
        {
            const gdi::TriVertex& v = m_gradientVertices[k];
            minX = std::min<std::int64_t>(minX, v.x);
            maxX = std::max<std::int64_t>(maxX, v.x);
            minY = std::min<std::int64_t>(minY, v.y);
            maxY = std::max<std::int64_t>(maxY, v.y);
        }
        // Pieces cut off beyond a margin line are removed here on their next turn; a piece merely
        // touching the rectangle stays.
        if (maxX < left || minX > right || maxY < low || minY > high)
            continue;
        // The lines in cutting order: left, low, right, high.
        const std::int64_t lines[4] = {left - kGradientMargin, low - kGradientMargin, right + kGradientMargin,
                                       high + kGradientMargin};
        int cut = -1;
        for (int k = 0; k < 4 && cut < 0; ++k)
        {
            const bool alongX = (k % 2) == 0;
            const std::int64_t lo = alongX ? minX : minY, hi = alongX ? maxX : maxY;
            // Strict on both sides, so a piece with an edge lying on the line is not cut by it
            // again. A triangle between the rectangle and the margin is not cut either.
            if (lo < lines[k] && lines[k] < hi)
                cut = k;
        }
        if (cut < 0)
        {
            m_gradientTriangles.push_back(t);
            continue;
        }
        const bool alongX = (cut % 2) == 0;
        const double line = static_cast<double>(lines[cut]);
        auto coord = [&](std::uint32_t k) {
            const gdi::TriVertex& v = m_gradientVertices[k];
            return static_cast<double>(alongX ? v.x : v.y);
        };
        // The vertex alone on its side of the line.
        int lone = -1;
        for (int k = 0; k < 3; ++k)
        {
            // A vertex exactly on the line counts as not below it, so each vertex falls on one
            // definite side.
            const bool below = coord(idx[k]) < line;
            const bool b1 = coord(idx[(k + 1) % 3]) < line, b2 = coord(idx[(k + 2) % 3]) < line;
            if (below != b1 && below != b2)
                lone = k;
        }
        if (lone < 0)
            continue;  // fewer than two edges cross
        // Taken in turn from the lone vertex, which keeps the direction of the triangle whichever
        // corner stands alone.
        const std::uint32_t a = idx[lone], b = idx[(lone + 1) % 3], c = idx[(lone + 2) % 3];
        auto cutPoint = [&](std::uint32_t from, std::uint32_t to) {
            // Copies, not references: the push of the new vertex may move the storage.
            const gdi::TriVertex p = m_gradientVertices[from], q = m_gradientVertices[to];
            const double span = coord(to) - coord(from);
            // The share of the way to the far end. From x 0 to x 100 with the line at 25 it is
            // 0.25, so a red going from 0 to 0x8000 becomes 0x2000 at the cut.
            const double s = span != 0.0 ? (line - coord(from)) / span : 0.0;
            auto mix = [&](double x, double y) { return x + s * (y - x); };
            gdi::TriVertex r = p;
            r.x = hvRoundDevice(mix(p.x, q.x));
            r.y = hvRoundDevice(mix(p.y, q.y));
            if (span != 0.0)
            {
                r.red = static_cast<std::uint16_t>(mix(p.red, q.red));
                r.green = static_cast<std::uint16_t>(mix(p.green, q.green));
                r.blue = static_cast<std::uint16_t>(mix(p.blue, q.blue));
                r.alpha = static_cast<std::uint16_t>(mix(p.alpha, q.alpha));
            }
            m_gradientVertices.push_back(r);
            // The unrounded list grows only when it covers both ends. If it falls behind,
            // flushGradientTriangles sees the differing sizes and does without it.
            if (m_gradientXy.size() >= 2 * std::size_t(std::max(from, to)) + 2)
            {
                const double* pFrom = m_gradientXy.data() + 2 * std::size_t(from);
                const double* pTo = m_gradientXy.data() + 2 * std::size_t(to);
                // Both values are worked out before the first push, which may invalidate the two
                // pointers.
                const double x = mix(pFrom[0], pTo[0]), y = mix(pFrom[1], pTo[1]);
                m_gradientXy.push_back(x);
                m_gradientXy.push_back(y);
            }
            return static_cast<std::uint32_t>(m_gradientVertices.size() - 1);
        };
        const std::uint32_t p = cutPoint(a, b), q = cutPoint(a, c);
        // The tip at the lone vertex, then the remaining four-sided part p, b, c, q split along
        // the line from p to c. The two new vertices are shared, so no gap opens between the
        // pieces.
        pending.push_back({a, p, q});
        pending.push_back({p, b, c});
        pending.push_back({p, c, q});
    }
}

void HvGiGDIGeometryPDF::flushGradientTriangles()
{
    const std::uint32_t count = static_cast<std::uint32_t>(m_gradientTriangles.size());
    if (!m_dc && m_pRenderContext)
    {
        // A conversion gives no device context: the triangles are shaded
        // into the image through the render context, so that they are seen,
        // at their unrounded points: a vertex on a neighbour's edge stays on
        // it, where rounded it would open a crack along the edge.
        const bool unrounded = m_gradientXy.size() == 2 * m_gradientVertices.size();
        swallowErrors([&] {
            m_pRenderContext->gdipFillGradientTriangles(m_gradientVertices.data(),
                                                        static_cast<std::uint32_t>(m_gradientVertices.size()),
                                                        m_gradientTriangles.data(), count,
                                                        unrounded ? m_gradientXy.data() : nullptr);
        });
        ++m_gradientFillCalls;
    }
    else if (gdi::deviceTechnology(m_dc) == 2 && count >= kGradientBatch)
    {
        std::vector<gdi::TriVertex> vertices;
        std::vector<gdi::GradientTriangle> triangles;
        // Large gradients for this kind of device go out in batches, each with its own short
        // vertex list instead of the whole one.
        for (std::uint32_t start = 0; start < count; start += kGradientBatch)
        {
            const std::uint32_t n = std::min(kGradientBatch, count - start);
            vertices.clear();
            triangles.clear();
            for (std::uint32_t i = 0; i < n; ++i)
            {
                const gdi::GradientTriangle& t = m_gradientTriangles[start + i];
                vertices.push_back(m_gradientVertices[t.vertex1]);
                vertices.push_back(m_gradientVertices[t.vertex2]);
                vertices.push_back(m_gradientVertices[t.vertex3]);
                // Indexes count within the batch: triangle 2 uses vertices 6, 7 and 8, the ones
                // just copied. Vertices shared between triangles are repeated.
                triangles.push_back({3 * i, 3 * i + 1, 3 * i + 2});
            }
            gdi::gradientFill(m_dc, vertices.data(), static_cast<std::uint32_t>(vertices.size()), triangles.data(), n);
            ++m_gradientFillCalls;
        }
    }
    else
    {
        gdi::gradientFill(m_dc, m_gradientVertices.data(), static_cast<std::uint32_t>(m_gradientVertices.size()),
                          m_gradientTriangles.data(), count);
        ++m_gradientFillCalls;
    }
    // Emptying the vertices is also what ends the gradient for shellFaceOut, and the handler set
    // below ends it for triangleOut.
    m_gradientVertices.clear();
    m_gradientXy.clear();
    m_gradientTriangles.clear();
    m_triangleHandler = TriangleHandler::kAsPolygon;
}

void HvGiGDIGeometryPDF::toScratchPoints(std::uint32_t count, const WzGePoint3d* pPoints)
{
    // The buffer is shared between calls and keeps its memory; its points are valid until the next
    // call.
    m_scratchPoints.clear();
    for (std::uint32_t i = 0; i < count; ++i)
        m_scratchPoints.push_back({hvRoundDevice(pPoints[i].x), hvRoundDevice(pPoints[i].y)});
}

void HvGiGDIGeometryPDF::ttfPolyDrawProc(std::uint32_t numVertices, const WzGePoint3d* pVertices,
                                         std::uint32_t faceListSize, const std::int32_t* pFaceList,
                                         const std::uint8_t* pPointKinds, const WzGiFaceData*)
{
    // Here the text is drawn as a shell from its face list, each face outlined after filling. The
    // path below ignores the face list and needs the point kinds instead, one for each vertex.
    if (gdi::deviceTechnology(m_dc) == 5)
    {
        if (!m_pRenderContext)
            return;
        HvRestore<bool> outline(m_pRenderContext->outlineAfterFill, true);
        shellProc(numVertices, pVertices, static_cast<std::int32_t>(faceListSize), pFaceList);
        return;
    }
    if (!m_dc || !pVertices || !pPointKinds)
        return;
    // A wide pen would thicken the letters, so the thin one edges them. 0 means that nothing was
    // exchanged and nothing has to be put back.
    const gdi::Handle previous = m_penWidth >= 2 ? gdi::selectObject(m_dc, m_thinPen) : 0;
    toScratchPoints(numVertices, pVertices);
    gdi::beginPath(m_dc);
    gdi::polyDraw(m_dc, m_scratchPoints.data(), pPointKinds, static_cast<std::int32_t>(numVertices));
    gdi::endPath(m_dc);
    // Alternate filling leaves the inside of letters such as O open, whichever way the inner loop
    // runs.
    const int mode = gdi::setPolyFillMode(m_dc, gdi::kAlternate);
    gdi::strokeAndFillPath(m_dc);
    if (mode && mode != gdi::kAlternate)
        gdi::setPolyFillMode(m_dc, mode);
    if (previous)
        gdi::selectObject(m_dc, previous);
}

void HvGiGDIGeometryPDF::metafileProc(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v,
                                      const WzGiMetafile*, bool, bool)
{
    // The graphics interface hands no bytes with the metafile yet.
    drawMetafileBytes(origin, u, v, nullptr, 0);
}

void HvGiGDIGeometryPDF::drawMetafileBytes(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v,
                                           const std::uint8_t* pBytes, std::size_t size)
{
    // Left out while dragging and in render modes other than 0.
    if (m_dragging || m_renderMode != 0)
        return;
    // The picture is played into the upright box around the four corners, so a rotated frame
    // enlarges the box and does not turn the picture.
    const WzGePoint3d corners[4] = {origin, origin + u, origin + v, origin + u + v};
    double minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
    for (const WzGePoint3d& c : corners)
    {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    const std::int32_t left = hvRoundToInt(minX), right = hvRoundToInt(maxX);
    const std::int32_t low = hvRoundToInt(minY), high = hvRoundToInt(maxY);
    if (!pBytes || size == 0)
        return;
    // The bytes are tried as an enhanced metafile first, then as the older Windows format, which
    // needs the target extents to be converted.
    gdi::Handle metafile = gdi::setEnhMetaFileBits(size, pBytes);
    if (!metafile)
    {
        // Extents in hundredths, anisotropic mapping (8).
        const std::int64_t xExtent = std::min<std::int64_t>(100 * (std::int64_t(right) - left), INT32_MAX);
        // Computed in 64 bits and limited: 300 pixels give 30000, while more than 21474836 pixels
        // would no longer fit and stop at the largest 32-bit value.
        const std::int64_t yExtent = std::min<std::int64_t>(100 * (std::int64_t(high) - low), INT32_MAX);
        metafile = gdi::setWinMetaFileBits(size, pBytes, m_dc, 8, static_cast<std::int32_t>(xExtent),
                                           static_cast<std::int32_t>(yExtent));
    }
    if (!metafile)
        return;
    // Keeps records of the metafile that draw outside their frame from marking the rest of the
    // image; popClip takes the clip off after playing.
    pushClipRect(left, low, right, high);
    gdi::fillRect(m_dc, left, high, right, low, gdi::sysColorBrush(gdi::kColorWindow));
    gdi::playEnhMetaFile(m_dc, metafile, left, high, right, low);
    popClip();
    gdi::deleteObject(metafile);
}

bool HvGiGDIGeometryPDF::drawOwnerDrawObject(const WzGePoint3d& origin, const WzGeVector3d&, const WzGeVector3d&, bool)
{
    // The request is counted and its origin noted, which is the only trace it leaves.
    ++m_ownerDrawRequests;
    m_lastOwnerDrawOrigin = origin;
    // Owner-draw objects draw only onto a device context, and this platform
    // has none to give them.
    return false;
}

template <class Draw>
void HvGiGDIGeometryPDF::swallowErrors(Draw&& draw)
{
    // A primitive that fails is missing from the image, and counted; running
    // out of memory is not a primitive's fault and goes on.
    try
    {
        draw();
    }
    catch (const std::bad_alloc&)
    {
        throw;
    }
    catch (const WzError& e)
    {
        noteSwallowed(e.code());
    }
    catch (...)
    {
        // -1 stands for exceptions that carry no result code.
        noteSwallowed(-1);
    }
}

void HvGiGDIGeometryPDF::polylineOut(std::uint32_t count, const WzGePoint3d* pPoints)
{
    if (!m_pRenderContext)
        return;
    swallowErrors([&] { m_pRenderContext->gdipDrawPolyline(count, pPoints); });
}

std::int32_t HvGiGDIGeometryPDF::queryProc(std::int32_t query, void* pResult)
{
    // Other queries, and one without a place for the answer, go to the base class.
    if (query != kWzGiQueryStrokesInBox || !pResult)
        return WzGiGeometrySimplifier::queryProc(query, pResult);
    // Polylines without extrusion go straight to the surface's thin lines.
    auto& box = *static_cast<WzGiStrokesInBoxQuery*>(pResult);
    // Without a surface the query is marked unanswered, and the caller must not rely on
    // leavesNoMark, which is then false.
    box.answered = m_pRenderContext != nullptr;
    box.leavesNoMark =
        m_pRenderContext && m_pRenderContext->polylinesInBoxChangeNoPixel(box.minX, box.minY, box.maxX, box.maxY);
    return 0;
}

void HvGiGDIGeometryPDF::polygonOut(std::uint32_t count, const WzGePoint3d* pPoints, const WzGeVector3d* pNormal)
{
    if (!m_pRenderContext)
        return;
    swallowErrors([&] {
        if (m_pContext)
        {
            const WzGiSubEntityTraitsData& traits = m_pContext->effectiveTraits();
            // On a layer that is off or frozen the flag is not refreshed and keeps the value of
            // the polygon before.
            if (!(traits.m_visibility & (WzGiSubEntityTraitsData::kLayerOff | WzGiSubEntityTraitsData::kLayerFrozen)))
            {
                m_fillFlag = traits.fillType() == 1;
                m_pRenderContext->fill = m_fillFlag;
            }
        }
        if (m_fillFlag && !(m_flags & kDrawingText) && masksWithBackground())
        {
            // A mask is the background itself, whatever its shape and
            // whatever the fill style (reduced output fills with a pattern
            // style): its own colour is the background, which the contrast
            // rule would turn into ink.
            m_pRenderContext->gdipFillWithBackground(count, pPoints);
            return;
        }
        // Text and patterned fills pass by the class filter and are decided by the fill flag alone
        // at the end.
        if (!(m_flags & kDrawingText) && hvIsPlainFill(m_fillStyle))
        {
            switch (filterByClassName(m_fillFlag))
            {
            // The base class draws the polygon; cases 2 and 3 paint it in the background colour,
            // and 0 falls through to an ordinary fill.
            case 1: WzGiGeometrySimplifier::polygonOut(count, pPoints, pNormal); return;
            case 2: m_pRenderContext->gdipFillWithBackground(count, pPoints); return;
            case 3:
                m_pRenderContext->gdipFillWithBackground(count, pPoints);
                return;
            default: break;
            }
            m_pRenderContext->gdipFillPolygon(count, pPoints);
            return;
        }
        if (m_fillFlag)
            m_pRenderContext->gdipFillPolygon(count, pPoints);
        else
            m_pRenderContext->gdipDrawClosedPolyline(count, pPoints);
    });
}

const HvGiGDIGeometryPDF::FilterClasses& HvGiGDIGeometryPDF::filterClasses()
{
    if (!m_pFilterClasses)
    {
        auto* pClasses = new FilterClasses;
        pClasses->resolve();
        // Stored after the lookup has finished: if it throws, the pointer stays null and the next
        // call looks the classes up again.
        m_pFilterClasses = pClasses;
    }
    return *m_pFilterClasses;
}

bool HvGiGDIGeometryPDF::masksWithBackground()
{
    if (!m_pContext || m_pContext->effectiveTraits().fillType() != 1)
        return false;
    // The draw flags of a fill in the drawing's background colour (a
    // wipeout's, a multiline text's background mask).
    constexpr std::uint32_t kBackgroundFillFlags = 0x02010090u;
    // All four bits have to be set. Flags of 0x90 alone do not make a mask.
    if ((m_pContext->effectiveTraits().drawFlags() & kBackgroundFillFlags) == kBackgroundFillFlags)
        return true;
    const WzGiDrawable* pDrawable = m_pContext->currentDrawable();
    if (!pDrawable)
        return false;
    try
    {
        const WzRxClass* pClass = pDrawable->dynamicClass();
        // The null test comes first because the wipeout descriptor is itself null when that class
        // is not registered.
        return pClass && pClass == filterClasses().wipeout;
    }
    catch (const WzError&)
    {
        // Classes that cannot be looked up: no wipeout is known, the fill
        // takes the ordinary colour rule.
        return false;
    }
}

// Chooses how polygonOut treats a plain fill by the class being drawn: 0 fills with the current
// colour, 1 leaves it to the base class, 2 and 3 fill with the background. A polygon that is not
// filled gives 1; an unknown drawable, or an error during lookup, gives 0.
int HvGiGDIGeometryPDF::filterByClassName(bool fillFlag)
{
    if (!m_pContext || m_pContext->effectiveTraits().fillType() != 1)
        return 1;
    const WzGiDrawable* pDrawable = m_pContext->currentDrawable();
    if (!pDrawable)
        return 0;
    try
    {
        const FilterClasses& classes = filterClasses();
        const WzRxClass* pClass = pDrawable->dynamicClass();
        if (!pClass)
            return 0;
        if (pClass == classes.layout || pClass == classes.mtext)
            return 1;
        if (pClass == classes.viewport)
            return 2;
        if (pClass == classes.proxy && !fillFlag)
            return 2;
        // The answer for a hatch depends on where it lives: its owner block leads to a layout, and
        // a failure on the way gives 0. A hatch in a block other than model space gives 1.
        if (pClass == classes.hatch)
        {
            const WzSmartPtr<WzDbEntity> pEntity = tryCast<WzDbEntity>(pDrawable);
            if (pEntity)
            {
                WzDbObjectPtr pOwner;
                if (pEntity->ownerId().openObject(pOwner, WzDb::kForRead) != 0 || !pOwner)
                    return 0;
                const WzSmartPtr<WzDbBlockTableRecord> pBlock = tryCast<WzDbBlockTableRecord>(pOwner.get());
                if (!pBlock)
                    return 0;
                WzDbObjectPtr pLayout;
                if (pBlock->getLayoutId().openObject(pLayout, WzDb::kForRead) != 0 || !pLayout)
                    return 0;
                // The model layout is the one of the model space block.
                const WzString blockName = pBlock->getName();
                if (!isModelSpaceName(blockName, 100) && !isModelSpaceName(blockName, 16))
                    return 1;
            }
            // The fill type was already found to be 1 on entry, so a hatch in model space gets 0,
            // the ordinary fill.
            return m_pContext->effectiveTraits().fillType() == 1 ? 0 : 1;
        }
        if (pClass == classes.attribute && m_pRenderContext && m_pRenderContext->settings().colorMode == 1)
            return 1;
        if (pClass == classes.wipeout && hvIsPlainFill(m_fillStyle))
            return 3;
        return 0;
    }
    catch (const WzError&)
    {
        return 0;
    }
}

template <class Draw>
void HvGiGDIGeometryPDF::inFillGroup(const Draw& draw)
{
    // Grouping concerns the surface; without one the drawing simply runs.
    if (!m_pRenderContext)
    {
        draw();
        return;
    }
    m_pRenderContext->beginFillGroup();
    try
    {
        draw();
    }
    catch (...)
    {
        // A group left open would take in whatever is drawn next, so it is dropped before the
        // error goes on.
        m_pRenderContext->abandonFillGroup();
        throw;
    }
    m_pRenderContext->endFillGroup();
}

void HvGiGDIGeometryPDF::shellFacesOut(std::int32_t faceListSize, const std::int32_t* pFaceList,
                                       const WzGiEdgeData* pEdgeData, const WzGiFaceData* pFaceData)
{
    const auto faces = [&] {
        // Thin pens need no change, and glyph faces choose their own pen in shellFaceOut.
        if (m_penWidth < 2 || m_trueTypeText)
        {
            WzGiGeometrySimplifier::shellFacesOut(faceListSize, pFaceList, pEdgeData, pFaceData);
            return;
        }
        // The faces are drawn with width 1, so that edges do not widen the fill. The flag is
        // cleared before and after, once for the thin pen and once for the real width.
        m_penSelected = false;
        {
            HvRestore<std::int32_t> width(m_penWidth, 1);
            WzGiGeometrySimplifier::shellFacesOut(faceListSize, pFaceList, pEdgeData, pFaceData);
        }
        m_penSelected = false;
    };
    // A blended shell fills as one: its faces share edges.
    inFillGroup(faces);
}

void HvGiGDIGeometryPDF::plineProc(const WzGiPolyline& polyline, const WzGeMatrix3d* pXfm, std::uint32_t fromIndex,
                                   std::uint32_t endIndex)
{
    // The segments of a wide polyline meet at its vertices: blended, they fill
    // as one.
    inFillGroup([&] { WzGiGeometrySimplifier::plineProc(polyline, pXfm, fromIndex, endIndex); });
}


void HvGiGDIGeometryPDF::shellFaceOut(std::int32_t entries, const std::int32_t* pFace, const WzGeVector3d* pNormal)
{
    // Stored vertices mean that a gradient is being collected: the base class cuts the face and
    // hands the triangles to triangleOut.
    if (!m_gradientVertices.empty())
    {
        WzGiGeometrySimplifier::shellFaceOut(entries, pFace, pNormal);
        return;
    }
    if (entries <= 0 || !pFace)
        return;
    gdi::Handle pen = 0;
    const bool plotting = m_pContext && m_pContext->giContext().isPlotGeneration();
    // When plotting, a face with text or a narrow pen gets no edge, as does a patterned fill
    // below. Wide TrueType text is edged with the thin pen; in the remaining cases the current pen
    // stays.
    if (plotting && (m_trueTypeText || m_penWidth < 2))
        pen = m_nullPen;
    else if (!m_trueTypeText && !hvIsPlainFill(m_fillStyle))
        pen = m_nullPen;
    else if (m_trueTypeText && m_penWidth > 1)
        pen = m_thinPen;
    const gdi::Handle previous = pen ? gdi::selectObject(m_dc, pen) : 0;
    // Puts the earlier pen back on each way out, including the early returns and the throws below.
    struct PenBack
    {
        gdi::Handle dc, pen;
        ~PenBack()
        {
            if (pen)
                gdi::selectObject(dc, pen);
        }
    } back{m_dc, previous};

    // A face starts with the vertex count of its outer loop: {4, 0, 1, 2, 3} has 5 entries and
    // count 4. A count that leaves no room for its indexes is an error.
    const std::int32_t count = pFace[0];
    if (count <= 0 || count >= entries)
        throw WzError(eInvalidIndex);
    // A glyph's face with holes is filled as one path: cut into triangles,
    // each filled and edged on its own, the letter would grow by a pixel on
    // every side and run into its neighbours.
    if (entries > count + 1 && !(m_flags & kDrawingText))
    {
        WzGiGeometrySimplifier::shellFaceOut(entries, pFace, pNormal);
        return;
    }
    if (!m_pRenderContext)
        return;
    const bool glyph = (m_flags & kDrawingText) != 0;
    // The three lists are members to reuse their memory from face to face, so they must be emptied
    // first.
    std::vector<std::uint32_t>& counts = m_faceCounts;
    std::vector<std::int32_t>& xy = m_faceXy;
    std::vector<double>& glyphXy = m_faceGlyphXy;
    counts.clear();
    xy.clear();
    glyphXy.clear();
    for (std::int32_t at = 0; at < entries;)
    {
        // The outer loop, then its holes (negative counts).
        const std::int64_t loop = pFace[at] < 0 ? -std::int64_t(pFace[at]) : pFace[at];
        // The loop needs its own count plus n indexes. In {4, 0, 1, 2, 3, -3, 4, 5, 6} the hole
        // starts at 5 with 4 entries left, and 3 fits.
        if (loop <= 0 || loop >= entries - at)
            throw WzError(eInvalidIndex);
        const std::int32_t n = static_cast<std::int32_t>(loop);
        for (std::int32_t i = 0; i < n; ++i)
        {
            const WzGePoint3d& p = vertexAt(pFace[at + 1 + i]);
            // One point that is not finite drops the whole face, holes included, and the surface
            // counts it; rounding such a value would give no usable coordinate.
            if (!std::isfinite(p.x) || !std::isfinite(p.y))
            {
                m_pRenderContext->noteDroppedPrimitive();
                return;
            }
            if (glyph)
            {
                glyphXy.push_back(p.x);
                glyphXy.push_back(p.y);
            }
            else
            {
                xy.push_back(hvRoundDevice(p.x));
                xy.push_back(hvRoundDevice(p.y));
            }
        }
        counts.push_back(static_cast<std::uint32_t>(n));
        at += n + 1;
    }
    // Both flags are changed for this one face and put back on leaving, also when the fill throws.
    HvRestore<bool> fill(m_pRenderContext->fill, true);
    HvRestore<bool> mask(m_pRenderContext->fillWithBackground, masksWithBackground());
    // A glyph a few pixels high is as heavy as its outline only when it is
    // filled by its own outline's pixel centres, unrounded.
    if (glyph)
        m_pRenderContext->gdipFillGlyphLoops(static_cast<std::uint32_t>(counts.size()), counts.data(), glyphXy.data());
    else
        m_pRenderContext->gdipFillDeviceLoops(static_cast<std::uint32_t>(counts.size()), counts.data(), xy.data());
    m_pRenderContext->fill = false;
}

void HvGiGDIGeometryPDF::triangleOut(const std::int32_t indices[3], const WzGeVector3d* pNormal)
{
    if (m_triangleHandler == TriangleHandler::kCollectGradient)
    {
        // Checked before the cast, which would turn a negative index into a huge unsigned one.
        if (indices[0] < 0 || indices[1] < 0 || indices[2] < 0)
            return;
        collectGradientTriangle({static_cast<std::uint32_t>(indices[0]), static_cast<std::uint32_t>(indices[1]),
                                 static_cast<std::uint32_t>(indices[2])});
        return;
    }
    outputTriangleAsPolygon(indices, pNormal);
}

void HvGiGDIGeometryPDF::outputTriangleAsPolygon(const std::int32_t indices[3], const WzGeVector3d* pNormal)
{
    for (int i = 0; i < 3; ++i)
        m_trianglePoints[i] = vertexAt(indices[i]);
    if (!m_pRenderContext)
        return;
    {
        // Has the surface outline the triangle after filling it; the flag is held for this one
        // polygon.
        HvRestore<bool> outline(m_pRenderContext->outlineAfterFill, true);
        polygonOut(3, m_trianglePoints, pNormal);
    }
    m_pRenderContext->outlineAfterFill = false;
}

bool HvGiGDIGeometryPDF::outputWidePolyline(const WzGePoint3d* pPoints, std::uint32_t count, std::int32_t capStyle,
                                            std::int32_t joinStyle, double width)
{
    std::uint32_t style = gdi::kPsGeometric;
    // Cap 0 is flat and 1 is square, join 0 is miter and 1 is bevel. The rest add no bits, which
    // means round, in line with setCapStyle and setJoinStyle.
    style |= capStyle == 0 ? gdi::kPsEndCapFlat : capStyle == 1 ? gdi::kPsEndCapSquare : 0u;
    style |= joinStyle == 0 ? gdi::kPsJoinMiter : joinStyle == 1 ? gdi::kPsJoinBevel : 0u;
    const std::int32_t rounded = hvRoundToInt(width);
    const std::uint32_t penWidth = rounded < 0 ? 0u : static_cast<std::uint32_t>(rounded);
    gdi::PenInfo info;
    // The pen is kept between calls and remade only when colour, style or rounded width differs:
    // widths 3.1 and 3.2 share one pen. It can be deleted here because each call selects it out
    // again before returning.
    const bool keep = m_widePen && gdi::penInfo(m_widePen, info) && info.color == m_penBrush.color &&
                      info.style == style && info.width == penWidth;
    if (!keep)
    {
        if (m_widePen)
            gdi::deleteObject(m_widePen);
        gdi::LogBrush brush;
        brush.color = m_penBrush.color;
        m_widePen = gdi::extCreatePen(style, penWidth, brush, 0, nullptr);
    }
    // Nothing to draw still counts as done; the pen has been brought up to date by then.
    if (count == 0 || !pPoints)
        return true;
    if (!m_dc)
    {
        // A conversion gives no device context: the same polyline goes into
        // the image through the render context, so that it is seen.
        if (m_pRenderContext)
            m_pRenderContext->gdipDrawWidePolyline(count, pPoints, capStyle, joinStyle, width);
        return true;
    }
    const gdi::Handle previous = gdi::selectObject(m_dc, m_widePen);
    toScratchPoints(count, pPoints);
    // One point makes no polyline, so a line is drawn from the point to itself and the pen's width
    // leaves the dot.
    if (count == 1)
    {
        gdi::moveToEx(m_dc, m_scratchPoints[0].x, m_scratchPoints[0].y);
        gdi::lineTo(m_dc, m_scratchPoints[0].x, m_scratchPoints[0].y);
    }
    else
        gdi::polyline(m_dc, m_scratchPoints.data(), static_cast<std::int32_t>(count));
    if (previous)
        gdi::selectObject(m_dc, previous);
    return true;
}
