#include "render/text/WzGiDefaultContext.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "database/dbcontext/WzDbBaseDatabasePE.h"
#include "database/registry/WzDbDatabase.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "gi/WzGiFastExtCalc.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzGiTextExtentsCache.h"
#include "gi/WzGiTextStyle.h"
#include "gi/WzGiWorldDraw.h"
#include "gi/conveyor/WzGiConveyorGeometry.h"
#include "gi/conveyor/WzGiXform.h"
#include "graphics/gs/dbprotocol/WzGsDbProtocol.h"
#include "render/text/WzFontTable.h"
#include "render/text/WzShxFont.h"
#include "render/text/WzTextCodes.h"
#include "render/text/WzTextIterator.h"
#include "runtime/errors/WzError.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/objects/WzCachedCast.h"
#include "runtime/text/WzCharMapper.h"

WZ_RX_DEFINE_MEMBERS(WzGiDefaultContext, WzGiContext)

namespace
{
constexpr double kTextMaxOblique = 1.4835298641951802;  // 85 degrees
constexpr double kTextTwoPi = 6.283185307179586;

double aboveOrOne(const WzFont* pFont)
{
    const double a = pFont ? pFont->heightAbove() : 1.0;
    return std::fabs(a) <= 1e-10 ? 1.0 : a;
}

// The style's fonts: loaded ones, else loaded now on a copy, else the
// built-in default text font. A loaded font is borrowed from the style,
// which outlives the call: a counted reference per text would cost two
// atomic counts on the one font every text shares. What the call makes
// itself is held in kept.
void textStyleFonts(const WzGiTextStyle& style, WzFont*& pFont, WzFont*& pBigFont, WzFontPtr (&kept)[2],
                    WzDbDatabase* pDb)
{
    const auto borrow = [&kept](const WzRxObjectPtr& pObject, int slot) -> WzFont* {
        if (auto* p = wzCachedDynamicCast<WzFont>(pObject.get())) return p;
        kept[slot] = tryCast<WzFont>(pObject.get());
        return kept[slot].get();
    };
    // A style with its fonts loaded is read as it is: a copy (and a default
    // style to copy into) only for one that still has to load them, as
    // every measurement asks.
    if (style.fontsLoaded() && style.loadedFont())
    {
        pFont = borrow(style.loadedFont(), 0);
        pBigFont = borrow(style.loadedBigFont(), 1);
    }
    else
    {
        WzGiTextStyle loaded(style);
        loaded.loadFonts(pDb);
        kept[0] = tryCast<WzFont>(loaded.loadedFont().get());
        kept[1] = tryCast<WzFont>(loaded.loadedBigFont().get());
        pFont = kept[0].get();
        pBigFont = kept[1].get();
    }
    if (!pFont)
    {
        if (WzFontTable* pTable = fontTable())
        {
            kept[0] = pTable->defaultTextFont();
            pFont = kept[0].get();
        }
    }
}

// q becomes q times the translation by (x, y, 0), bit for bit as the whole
// product gives it, for the pen's step after every glyph. The product's first
// three columns add an entry times 1 and the row's other entries times 0. In
// a row of finite entries that is the entry itself, and for a zero entry a
// zero that is negative only when every term is (each product with 0 keeps
// its entry's sign); a row holding an infinity or NaN takes the whole sum.
// The last column is summed as the product sums it. Each row reads only its
// own entries, so q is written in place.
void translateBy(WzGeMatrix3d& q, double x, double y)
{
    // The row (0, 0, 0, 1) of an affine placement, bit for bit, maps to
    // itself under a finite step: its zeros stay positive zeros, and the
    // last column sums zeros of either sign, a positive zero and 1.
    // Compared as bits in place: a library compare per row cost more than
    // the row's arithmetic.
    constexpr std::uint64_t kPositiveZero = 0, kOne = std::bit_cast<std::uint64_t>(1.0);
    const auto isUnitRow = [](const double* row) {
        return std::bit_cast<std::uint64_t>(row[0]) == kPositiveZero &&
               std::bit_cast<std::uint64_t>(row[1]) == kPositiveZero &&
               std::bit_cast<std::uint64_t>(row[2]) == kPositiveZero && std::bit_cast<std::uint64_t>(row[3]) == kOne;
    };
    const bool finiteStep = std::isfinite(x) && std::isfinite(y);
    for (int i = 0; i < 4; ++i)
    {
        double* out = q.entry[i];
        if (finiteStep && isUnitRow(out)) continue;
        const double a0 = out[0], a1 = out[1], a2 = out[2], a3 = out[3];
        // x - x is 0 for every finite x and NaN for an infinity or NaN.
        if ((a0 - a0) + (a1 - a1) + (a2 - a2) + (a3 - a3) == 0.0)
        {
            const bool negative = std::signbit(a0) && std::signbit(a1) && std::signbit(a2) && std::signbit(a3);
            const double zero = negative ? -0.0 : 0.0;
            out[0] = a0 != 0.0 ? a0 : zero;
            out[1] = a1 != 0.0 ? a1 : zero;
            out[2] = a2 != 0.0 ? a2 : zero;
        }
        else
        {
            out[0] = a0 * 1.0 + a1 * 0.0 + a2 * 0.0 + a3 * 0.0;
            out[1] = a0 * 0.0 + a1 * 1.0 + a2 * 0.0 + a3 * 0.0;
            out[2] = a0 * 0.0 + a1 * 0.0 + a2 * 1.0 + a3 * 0.0;
        }
        out[3] = a0 * x + a1 * y + a2 * 0.0 + a3 * 1.0;
    }
}

// Leaves a glyph's strokes out when the destination answers that strokes in
// the glyph's box, placed by the glyph's matrix, would change nothing there.
// A destination that cannot tell is not asked again for the text.
class DestinationStrokeFilter final : public WzShxStrokeFilter
{
public:
    explicit DestinationStrokeFilter(WzGiConveyorGeometry* pDestination) : m_pDestination(pDestination) {}
    const WzGeMatrix3d* pPlacement = nullptr;

    bool leavesOut(const WzGePoint2d& lo, const WzGePoint2d& hi) override
    {
        if (!m_asking || !pPlacement) return false;
        const auto& e = pPlacement->entry;
        // Only an affine placement maps the box's corners around its points.
        if (e[3][0] != 0.0 || e[3][1] != 0.0 || e[3][2] != 0.0 || e[3][3] != 1.0) return false;
        WzGiStrokesInBoxQuery query;
        bool first = true;
        for (const double x : {lo.x, hi.x})
            for (const double y : {lo.y, hi.y})
            {
                const double px = e[0][0] * x + e[0][1] * y + e[0][3];
                const double py = e[1][0] * x + e[1][1] * y + e[1][3];
                if (!std::isfinite(px) || !std::isfinite(py)) return false;
                query.minX = first ? px : std::min(query.minX, px);
                query.maxX = first ? px : std::max(query.maxX, px);
                query.minY = first ? py : std::min(query.minY, py);
                query.maxY = first ? py : std::max(query.maxY, py);
                first = false;
            }
        m_pDestination->queryProc(kWzGiQueryStrokesInBox, &query);
        m_asking = query.answered;
        return query.leavesNoMark;
    }

private:
    WzGiConveyorGeometry* m_pDestination;
    bool m_asking = true;
};

// The shape-font view of the font a glyph uses, asked once for each font a
// text changes to rather than once for each glyph (a font's kind does not
// change while a text is drawn).
struct ShapeFontOf
{
    WzFont* pAsked = nullptr;
    WzShxFont* pShape = nullptr;
    WzShxFont* operator()(WzFont* p)
    {
        if (p != pAsked)
        {
            pAsked = p;
            pShape = wzCachedDynamicCast<WzShxFont>(p);
        }
        return pShape;
    }
};

// The per-character loop both drawing and measuring run: iterator states,
// big-font choice, fixed spacing and the two fonts' matrices kept on one
// pen position.
struct TextPlacement
{
    WzFont* pFont = nullptr;
    WzFont* pBig = nullptr;
    double sF = 1.0;
    double sB = 1.0;
    WzGeMatrix3d q;  // main font
    WzGeMatrix3d r;  // big font
    bool raw = false;
    bool vertical = false;
    std::uint16_t styleFlags = 0;
    double spacing = 0.0;
    // |u| / |v| (drawing) or the width factor (measuring).
    double verticalRatio = 1.0;
    // Measuring leaves the spacing off after the last character.
    bool spacingAfterLast = true;
    // Set by the emitter: the rest of the text is not drawn.
    bool stopped = false;
    // Vertical text of an outline font placed character by character: each
    // glyph centred on the column and stepped down by the font's height.
    bool verticalByCharacter = false;
    // The outline font that draws a character a shape font lacks (null:
    // none); unset, every character stays in its shape font.
    std::function<WzFont*(WzFont*, char16_t)> fallback;

    template <class Emit>
    void run(WzTextIterator& it, WzGlyphDrawOptions& props, Emit&& emit)
    {
        // The sequences live as long as the string: on the stack, not made
        // on the heap for every text drawn or measured.
        WzStaticRxObject<SequenceHandle> sequenceF, sequenceB;
        SequenceHandle* const hF = pFont && pFont->isShapeKind() ? &sequenceF : nullptr;
        SequenceHandle* const hB = pBig && pBig->isShapeKind() ? &sequenceB : nullptr;
        bool firstDrawn = false;
        for (;;)
        {
            const char16_t c = it.nextChar();
            if (!raw)
            {
                auto setBit = [&props](std::uint16_t bit, bool on) {
                    props.flags = on ? std::uint16_t(props.flags | bit) : std::uint16_t(props.flags & ~bit);
                };
                setBit(WzGlyphDrawOptions::kUnderline, it.underline());
                setBit(WzGlyphDrawOptions::kOverline, it.overline());
                setBit(WzGlyphDrawOptions::kStrikethrough, it.strikethrough());
            }
            char16_t partner = 0;
            if (c >= 0xD800 && c <= 0xDFFF && pFont && !pFont->isShapeFont() && pFont->supportsSurrogatePairs())
                partner = it.nextChar();
            if (c == 0) break;
            if (!it.charReady()) continue;
            double centring = 0.0, above = 0.0;
            if (verticalByCharacter)
            {
                WzGeVector2d own;
                pFont->advanceOf(c, own, nullptr, nullptr, props);
                above = pFont->heightAbove();
                centring = above / 2.0 - own.x / 2.0;
                translateBy(q, centring, firstDrawn ? 0.0 : -above);
            }
            const bool big = it.isBigFontChar() && pBig;
            WzFont* pUse = big ? pBig : pFont;
            // The used font's units to the main font's, and its scale.
            double toMain = big ? sB / sF : 1.0;
            double sUse = big ? sB : sF;
            WzFont* pOutline = nullptr;
            // The script is asked first: it is cheaper than the font, and a
            // Latin character is never looked for elsewhere (one below 0x80
            // is in every script's code page: not even the script is asked).
            if (fallback && !partner && c >= 0x80 && WzCharMapper::charsetOfCharacter(c) != 0 &&
                pUse->isShapeFont() && !pUse->holdsGlyph(c) && !(c == 160 && pUse->holdsGlyph(32)))
                pOutline = fallback(pUse, c);
            WzGeVector2d adv;
            if (pOutline)
            {
                // Glyphs of the outline font as tall as the shape font's.
                sUse = 1.0 / aboveOrOne(pOutline);
                toMain = sUse / sF;
                WzGeMatrix3d at = q * WzGeMatrix3d().setToScaling(toMain);
                // In a shape font's vertical text an outline glyph, which has
                // no vertical moves of its own, is centred on the column below
                // the pen, and the pen goes on under it as shape glyphs step.
                const bool column = vertical && !verticalByCharacter;
                if (column)
                {
                    WzGeVector2d own;
                    pOutline->advanceOf(c, own, nullptr, nullptr, props);
                    translateBy(at, -own.x / 2.0, -aboveOrOne(pOutline));
                }
                adv = emit(pOutline, nullptr, at, c, partner);
                if (column) adv = WzGeVector2d(0.0, -aboveOrOne(pOutline));
            }
            else
                adv = emit(pUse, big ? hB : hF, big ? r : q, c, partner);
            if (stopped) break;
            firstDrawn = true;
            if (verticalByCharacter)
            {
                translateBy(q, -centring, 0.0);
                adv = WzGeVector2d(0.0, -above);
            }
            props.previousChar = c;
            if ((styleFlags & WzGiTextStyle::kFixedSpacing) && (spacingAfterLast || !it.endReached()))
            {
                const WzGeVector2d step = vertical ? WzGeVector2d(0.0, -(spacing / sUse) * verticalRatio)
                                                   : WzGeVector2d(spacing / sUse, 0.0);
                if (styleFlags & WzGiTextStyle::kSpacingReplacesAdvance)
                    adv = step;
                else
                    adv = WzGeVector2d(adv.x + step.x, adv.y + step.y);
            }
            if (big && !pOutline)
            {
                translateBy(r, adv.x, adv.y);
                translateBy(q, adv.x * sB / sF, adv.y * sB / sF);
            }
            else
            {
                translateBy(q, adv.x * toMain, adv.y * toMain);
                if (pBig) translateBy(r, adv.x * toMain * sF / sB, adv.y * toMain * sF / sB);
            }
        }
    }
};

// The characters a font lays out as a whole string. The glyphs it makes
// do not say which character each came from, so the underline, overline and
// strikethrough states of %% codes reach every glyph when all characters
// share them (a text underlined from its start, say).
std::vector<char16_t> charactersToPlace(WzTextIterator& it, bool raw, WzGlyphDrawOptions& props)
{
    constexpr std::uint16_t kDecorations =
        WzGlyphDrawOptions::kUnderline | WzGlyphDrawOptions::kOverline | WzGlyphDrawOptions::kStrikethrough;
    std::vector<char16_t> chars;
    std::uint16_t shared = 0;
    bool same = true;
    for (char16_t c = it.nextChar(); c != 0; c = it.nextChar())
    {
        if (!it.charReady()) continue;
        const std::uint16_t bits = std::uint16_t((it.underline() ? WzGlyphDrawOptions::kUnderline : 0) |
                                                 (it.overline() ? WzGlyphDrawOptions::kOverline : 0) |
                                                 (it.strikethrough() ? WzGlyphDrawOptions::kStrikethrough : 0));
        if (chars.empty())
            shared = bits;
        else if (bits != shared)
            same = false;
        chars.push_back(c);
    }
    if (!raw && same && !chars.empty()) props.flags = std::uint16_t((props.flags & ~kDecorations) | shared);
    return chars;
}

// The cache key of a measurement: the style's font descriptor and names,
// its file names and the values that change a measurement.
WzGiTextExtentsKey textExtentsKey(const WzGiTextStyle& style, const char16_t* pText, std::int32_t length,
                                  std::uint32_t flags)
{
    WzGiTextExtentsKey::Metrics metrics;
    fillTextExtentsStyleData(metrics, style, flags);
    // The style outlives the key, which is stored as a copy of its own.
    return WzGiTextExtentsKey(WzGiTextExtentsKey::BorrowNames(), pText, length, std::int32_t(style.fontDescriptor()),
                              style.typeface(), style.fileName(), style.codePage(), style.bigFontFileName(),
                              style.styleName(), metrics);
}

bool isFinitePoint(const WzGePoint3d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

bool isFiniteVector(const WzGeVector3d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Sizes and factors that place glyphs; a style with one that is not finite
// measures nothing.
bool hasFiniteScales(const WzGiTextStyle& style)
{
    return std::isfinite(style.textSize()) && std::isfinite(style.xScale()) &&
           std::isfinite(style.obliquingAngle()) && std::isfinite(style.trackingPercent()) &&
           std::isfinite(style.charSpacing());
}

// A length that runs past the terminating 0 is cut there (nothing beyond it
// is read); -1 means up to the 0.
std::int32_t textLength(const char16_t* pText, std::int32_t length)
{
    const std::int32_t limit = length >= 0 ? length : 0x7FFFFFFF;
    std::int32_t n = 0;
    while (n < limit && pText[n]) ++n;
    return n;
}
}  // namespace

std::size_t textExtentsCacheSize()
{
    return WzGiTextExtentsCache::instance().mainTable().size();
}

void clearTextExtentsCache()
{
    WzGiTextExtentsCache::instance().clear();
}

namespace
{
// Fallback answers kept per context: past this many, each is asked anew.
constexpr std::size_t kMaxKeptFallbacks = 4096;
}  // namespace

bool WzGiDefaultContext::asksFallbacks() const
{
    const WzDbDatabase* pDb = database();
    return pDb && pDb->appServices();
}

namespace
{
// The context whose own entity's text the thread draws (null: none).
thread_local const WzGiDefaultContext* t_pOwnTextOf = nullptr;
}  // namespace

void WzGiDefaultContext::setDrawingOwnText(bool own) const
{
    if (own)
        t_pOwnTextOf = this;
    else if (t_pOwnTextOf == this)
        t_pOwnTextOf = nullptr;
}

bool WzGiDefaultContext::drawingOwnText() const noexcept
{
    return t_pOwnTextOf == this;
}

std::shared_ptr<const WzGiDefaultContext::Fallback> WzGiDefaultContext::fallbackFor(WzFont* pLacking,
                                                                                     char16_t c) const
{
    // Only a script of its own character set (CJK, Cyrillic, Greek and the
    // like) is looked for elsewhere: a Latin character the shape font lacks
    // keeps the font's missing-glyph form, as a symbol font's letters do.
    if (WzCharMapper::charsetOfCharacter(c) == 0) return nullptr;
    WzDbDatabase* pDb = database();
    WzDbHostAppServices* pHost = pDb ? pDb->appServices() : nullptr;
    if (!pHost || !pLacking) return nullptr;
    const auto key = std::make_pair(static_cast<const WzFont*>(pLacking), c);
    {
        const WzMutexGuard guard(m_fallbacksLock);
        const auto it = m_fallbacks.find(key);
        if (it != m_fallbacks.end()) return it->second->pFont ? it->second : nullptr;
    }
    // The host is asked outside the lock: it loads fonts under locks of
    // its own. Two threads asking at once answer alike; the first is kept.
    auto entry = std::make_shared<Fallback>();
    entry->pLacking = WzRxObjectPtr(pLacking);
    const WzString face = pHost->fontForCharacter(pLacking, char32_t(c), pDb);
    if (!face.isEmpty())
    {
        entry->style.setFont(face, false, false, WzCharMapper::charsetOfCharacter(c), 0);
        entry->style.loadFonts(pDb);
        auto* pFont = dynamic_cast<WzFont*>(entry->style.loadedFont().get());
        // Only an outline face that holds the character: a built-in
        // stand-in would draw the same missing-glyph form.
        if (pFont && !pFont->isShapeFont() && pFont->holdsGlyph(c)) entry->pFont = pFont;
    }
    const WzMutexGuard guard(m_fallbacksLock);
    if (m_fallbacks.size() >= kMaxKeptFallbacks) m_fallbacks.clear();
    const auto& kept = m_fallbacks.emplace(key, std::move(entry)).first->second;
    return kept->pFont ? kept : nullptr;
}

WzDbObjectId WzGiDefaultContext::objectIdForHandle(const WzDbHandle& handle) const
{
    WzRxObject* pDb = static_cast<WzRxObject*>(database());
    const auto* pPE = pDb ? dynamic_cast<const WzDbBaseDatabasePE*>(databasePE(pDb)) : nullptr;
    return pPE ? pPE->idForHandle(pDb, handle.value()) : WzDbObjectId();
}

void WzGiDefaultContext::defaultTextStyle(WzGiTextStyle& style) const
{
    style.set(WzString(u"simplex.shx"), WzString(), 1.0, 1.0, 0.0, 0.0, false, false, false, false, false);
}

void WzGiDefaultContext::drawText(WzGiConveyorGeometry* pDestination, const WzGePoint3d& position,
                                  const WzGeVector3d& u, const WzGeVector3d& v, const char16_t* pText,
                                  std::int32_t length, bool raw, const WzGiTextStyle* pStyle,
                                  const WzGeVector3d* pExtrusion) const
{
    if (!pText || length == 0 || !pStyle || !pDestination) return;
    // A place that is not finite would hand NaN points to the destination.
    if (!isFinitePoint(position) || !isFiniteVector(u) || !isFiniteVector(v)) return;
    length = textLength(pText, length);
    if (length == 0) return;
    WzFont* pFont = nullptr;
    WzFont* pBig = nullptr;
    WzFontPtr keptFonts[2];
    textStyleFonts(*pStyle, pFont, pBig, keptFonts, database());
    if (!pFont) return;

    // entry point -> transform -> extrusion (shape fonts only) -> destination
    WzGiConveyorEntryPoint entry;
    const WzRxObjectPtr pXformNode = wzGiCreateXform();
    WzGiXform& xform = *static_cast<WzGiXform*>(pXformNode.get());
    WzStaticRxObject<AddExtrusion> extrusion(pStyle->isShxFont() ? pExtrusion : nullptr);
    extrusion.output().setDestination(*pDestination);
    xform.output().setDestination(extrusion.conveyorTarget());
    xform.input().addSource(entry);
    struct Unhook
    {
        WzGiXform& node;
        WzGiConveyorEntryPoint& entry;
        ~Unhook() { node.input().removeSource(entry); }
    } unhook{xform, entry};

    TextPlacement place;
    place.pFont = pFont;
    place.pBig = pBig;
    const WzGeVector3d w = u.crossProduct(v);
    WzGeMatrix3d q0;
    q0.setCoordSystem(position, u, v, w);
    place.sF = 1.0 / aboveOrOne(pFont);
    place.q = q0 * WzGeMatrix3d().setToScaling(place.sF);
    place.r = q0;
    if (pBig)
    {
        place.sB = 1.0 / aboveOrOne(pBig);
        place.r = q0 * WzGeMatrix3d().setToScaling(place.sB);
    }
    place.raw = raw;
    place.vertical = pStyle->isVertical();
    place.verticalByCharacter = place.vertical && !pFont->isShapeFont() && verticalTrueTypeByCharacter();
    place.styleFlags = pStyle->flags();
    place.spacing = pStyle->charSpacing();
    // Shape numbers (a shape style) are no characters to find elsewhere.
    std::shared_ptr<const Fallback> pOutline;
    if (!(pStyle->flags() & WzGiTextStyle::kShapeFile))
        place.fallback = [this, &pOutline](WzFont* pLacking, char16_t c) {
            pOutline = fallbackFor(pLacking, c);
            return pOutline ? pOutline->pFont : nullptr;
        };
    const double vLength = v.length();
    place.verticalRatio = vLength > 0.0 ? u.length() / vLength : 1.0;

    WzGlyphDrawOptions props;
    props.flags = pStyle->isVertical() ? WzGlyphDrawOptions::kVertical : 0;
    props.tracking = (pStyle->flags() & WzGiTextStyle::kFixedSpacing) ? 1.0 : pStyle->trackingPercent();
    props.textQuality = std::uint16_t(textQuality());
    if (trueTypeShellsWithoutFaceData()) props.flags |= WzGlyphDrawOptions::kTrueTypeSwitch1;
    if (trueTypeCurvedPaths()) props.flags |= WzGlyphDrawOptions::kTrueTypeSwitch2;
    if (raw)
    {
        if (pStyle->isUnderlined()) props.flags |= WzGlyphDrawOptions::kUnderline;
        if (pStyle->isOverlined()) props.flags |= WzGlyphDrawOptions::kOverline;
        if (pStyle->isStriked()) props.flags |= WzGlyphDrawOptions::kStrikethrough;
    }
    // A glyph that fails (its shape data is broken) fails the text, once
    // the rest of it is drawn: the caller reports the entity.
    WzResult firstFailure = eOk;
    WzTextIterator it(pText, length, raw, pStyle->codePage(), pFont, pBig);
    if (pFont->needsPlacement())
    {
        // The font places the whole string (reordering and shaping it into
        // glyph codes); the codes are drawn one after the other.
        const std::vector<char16_t> chars = charactersToPlace(it, raw, props);
        std::vector<std::uint32_t> glyphs;
        std::vector<WzGeVector2d> advances;
        pFont->placeGlyphs(chars, glyphs, advances);
        for (const std::uint32_t code : glyphs)
        {
            if (!chargeGlyph()) break;
            xform.setTransform(place.q);
            WzGeVector2d adv;
            const WzResult result = pFont->emitGlyph(char16_t(code), adv, &entry.geometry(), props);
            if (result == eCharacterNotFound) m_missingGlyphs.fetch_add(1, std::memory_order_relaxed);
            if (result != eOk && result != eCharacterNotFound && firstFailure == eOk) firstFailure = result;
            translateBy(place.q, adv.x, adv.y);
        }
        if (firstFailure != eOk) throw WzError(firstFailure);
        return;
    }
    ShapeFontOf shapeFontOf;
    // Strokes the destination would draw over pixels of their own colour
    // alone need not be made (no extrusion widens them).
    DestinationStrokeFilter strokeFilter(pDestination);
    WzShxStrokeFilter* pStrokeFilter = pExtrusion ? nullptr : &strokeFilter;
    place.run(it, props, [&](WzFont* pUse, SequenceHandle* pHandle, const WzGeMatrix3d& m, char16_t c, char16_t partner) {
        // Every glyph of a copy costs the image's work budget: a text of a
        // million characters in a block inserted a million times stops where
        // the budget does.
        if (!chargeGlyph())
        {
            place.stopped = true;
            return WzGeVector2d();
        }
        WzGeVector2d adv;
        if (pOutline && pUse == pOutline->pFont && pUse != pFont)
        {
            // A character the shape fonts lack, in the outline face that
            // holds it: outline text of its own at the pen, which the
            // destination fills as it fills outline text.
            WzGiTextStyle outline = pOutline->style;
            outline.setTextSize(pStyle->textSize());
            outline.setUnderlined((props.flags & WzGlyphDrawOptions::kUnderline) != 0);
            outline.setOverlined((props.flags & WzGlyphDrawOptions::kOverline) != 0);
            outline.setStriked((props.flags & WzGlyphDrawOptions::kStrikethrough) != 0);
            WzGePoint3d at = WzGePoint3d::kOrigin;
            at.transformBy(m);
            pDestination->textProc(at, u, v, &c, 1, true, &outline, nullptr);
            pUse->advanceOf(c, adv, nullptr, nullptr, props);
            return adv;
        }
        xform.setTransform(m);
        WzGiConveyorGeometry& target = entry.geometry();
        WzResult result = eOk;
        if (partner)
            result = pUse->emitSurrogatePair(c, partner, adv, &target, props);
        else if (auto* pShx = shapeFontOf(pUse))
        {
            strokeFilter.pPlacement = &m;
            result = pShx->emitGlyphSeq(c, adv, &target, props, pHandle, pStrokeFilter);
        }
        else
            result = pUse->emitGlyph(c, adv, &target, props);
        // A shape font's missing glyph draws its missing-glyph shape; an
        // outline font answers not found for a glyph its data cannot give.
        if (pUse->isShapeFont() ? !partner && !pUse->holdsGlyph(c) && !(c == 160 && pUse->holdsGlyph(32))
                                : result == eCharacterNotFound)
            m_missingGlyphs.fetch_add(1, std::memory_order_relaxed);
        if (result != eOk && result != eCharacterNotFound && firstFailure == eOk) firstFailure = result;
        return adv;
    });
    if (firstFailure != eOk) throw WzError(firstFailure);
}

void WzGiDefaultContext::drawShape(WzGiConveyorGeometry* pDestination, const WzGePoint3d& position,
                                   const WzGeVector3d& u, const WzGeVector3d& v, std::int32_t shapeNumber,
                                   const WzGiTextStyle* pStyle, const WzGeVector3d* pExtrusion) const
{
    const char16_t text[2] = {char16_t(shapeNumber), 0};
    drawText(pDestination, position, u, v, text, 1, true, pStyle, pExtrusion);
}

WzResult WzGiDefaultContext::textExtents(WzGiCommonDraw* pDraw, WzGePoint3d& endPos, const char16_t* pText,
                                         std::int32_t length, const WzGiTextStyle& style, std::uint32_t flags) const
{
    WzGePoint3d unused;
    WzResult status = eOk, unusedStatus = eOk;
    walkText(pDraw, nullptr, endPos, unused, status, unusedStatus, pText, length, style, flags);
    return status;
}

bool WzGiDefaultContext::walkText(WzGiCommonDraw* pDraw, WzGiCommonDraw* pCells, WzGePoint3d& endPos,
                                  WzGePoint3d& cellsEnd, WzResult& status, WzResult& cellsStatus,
                                  const char16_t* pText, std::int32_t length, const WzGiTextStyle& style,
                                  std::uint32_t flags) const
{
    status = cellsStatus = eOk;
    // Nothing drawn: neither walk would draw anything either.
    if (!pText || length == 0 || !pDraw || !hasFiniteScales(style)) return true;
    length = textLength(pText, length);
    if (length == 0) return true;
    WzGiGeometry* pGeometry = pDraw->rawGeometry();
    if (!pGeometry) return true;
    WzFont* pFont = nullptr;
    WzFont* pBig = nullptr;
    WzFontPtr keptFonts[2];
    textStyleFonts(style, pFont, pBig, keptFonts, database());
    if (!pFont) return true;
    WzGiGeometry* pCellsGeometry = pCells ? pCells->rawGeometry() : nullptr;
    // Vertical text and strings a font places as a whole may place a glyph
    // by the measuring flags: those walk once for each box.
    if (pCells && (!pCellsGeometry || style.isVertical() || (flags & (kMeasureFirstShape | kMeasureExtentsOnly)) ||
                   pFont->needsPlacement()))
        return false;

    struct TraitsKept
    {
        WzGiSubEntityTraits* pTraits = nullptr;
        WzDbObjectId linetype;
        double thickness = 0.0;
    };
    const double size = style.textSize();
    const double a = aboveOrOne(pFont);
    TraitsKept kept[2];
    for (int i = 0; i < (pCells ? 2 : 1); ++i)
    {
        WzGiSubEntityTraits& traits = (i == 0 ? pDraw : pCells)->subEntityTraits();
        kept[i] = TraitsKept{&traits, traits.lineType(), traits.thickness()};
        traits.setLineType(WzDbObjectId());
        if (std::fabs(kept[i].thickness) > 1e-10 && size != 0.0) traits.setThickness(kept[i].thickness / (size / a));
    }

    const double wf = style.xScale();
    auto scaling = [&](double above) {
        WzGeMatrix3d m;
        m(0, 0) = size / above * wf;
        m(1, 1) = size / above;
        m(2, 2) = size / above;
        return m;
    };
    WzGeMatrix3d s = scaling(a);
    WzGeMatrix3d s2 = pBig ? scaling(aboveOrOne(pBig)) : s;
    const double oblique = style.obliquingAngle();
    if (oblique != 0.0 && (oblique <= kTextMaxOblique || kTextTwoPi - oblique <= kTextMaxOblique))
    {
        WzGeMatrix3d shear;
        shear(0, 1) = std::tan(oblique);
        s.preMultBy(shear);
        s2.preMultBy(shear);
    }
    if (style.isBackward() || style.isUpsideDown())
    {
        WzGeMatrix3d mirror;
        if (style.isBackward()) mirror(0, 0) = -1.0;
        if (style.isUpsideDown()) mirror(1, 1) = -1.0;
        s.preMultBy(mirror);
        s2.preMultBy(mirror);
    }

    const bool raw = (flags & kMeasureRaw) != 0;
    WzGlyphDrawOptions props;
    props.tracking = (style.flags() & WzGiTextStyle::kFixedSpacing) ? 1.0 : style.trackingPercent();
    if (style.isVertical()) props.flags |= WzGlyphDrawOptions::kVertical;
    if (flags & kMeasureExtentsOnly) props.flags |= WzGlyphDrawOptions::kExtentsOnly;
    if (trueTypeShellsWithoutFaceData()) props.flags |= WzGlyphDrawOptions::kTrueTypeSwitch1;
    if (raw || pDraw->regenType() == kWzGiForExtents)
    {
        if (style.isUnderlined()) props.flags |= WzGlyphDrawOptions::kUnderline;
        if (style.isOverlined()) props.flags |= WzGlyphDrawOptions::kOverline;
        if (style.isStriked()) props.flags |= WzGlyphDrawOptions::kStrikethrough;
    }
    if (WzGiContext* pContext = pDraw->context())
    {
        props.textQuality = std::uint16_t(pContext->textQuality());
        if (pContext->trueTypeCurvedPaths()) props.flags |= WzGlyphDrawOptions::kTrueTypeSwitch2;
    }

    // Glyphs that fail are measured as far as they were built, as drawing
    // draws them; the first failure is told as drawing tells it.
    WzResult firstFailure = eOk, cellsFailure = eOk;
    // A shape glyph measured into a plain calculator is measured by its box:
    // the box is placed straight instead of drawn under a pushed transform,
    // which gathers the same numbers through a dozen calls.
    // Asked at every measure, of the same few kinds of draw: remembered.
    WzGiFastExtCalc* const pDrawCalc = wzCachedDynamicCast<WzGiFastExtCalc>(pDraw);
    WzGiFastExtCalc* const pCellsCalc = pCells ? wzCachedDynamicCast<WzGiFastExtCalc>(pCells) : nullptr;
    ShapeFontOf shapeFontOf;
    auto emitOne = [&shapeFontOf](WzGiCommonDraw* pTo, WzGiGeometry* pToGeometry, WzGiFastExtCalc* pToCalc,
                                  WzFont* pUse, SequenceHandle* pHandle, const WzGeMatrix3d& m, char16_t c,
                                  char16_t partner, const WzGlyphDrawOptions& options, WzResult& failure) {
        WzGeVector2d adv;
        WzResult result = eOk;
        auto* pShx = partner ? nullptr : shapeFontOf(pUse);
        if (pShx && pToCalc && pToCalc->gathersPointsOnly())
        {
            WzGeExtents3d local;
            result = pShx->glyphExtentsBox(c, adv, options, pHandle, local);
            pToCalc->addPlacedBox(m, local);
        }
        else
        {
            pToGeometry->pushModelTransform(m);
            if (partner)
                result = pUse->emitSurrogatePairInContext(c, partner, adv, pTo, options);
            else if (pShx)
                result = pShx->emitGlyphInContextSeq(c, adv, pTo, options, pHandle);
            else
                result = pUse->emitGlyphInContext(c, adv, pTo, options);
            pToGeometry->popModelTransform();
        }
        if (result != eOk && result != eCharacterNotFound && failure == eOk) failure = result;
        return adv;
    };
    // The cells' walk keeps sequences of its own, one for each of the ink
    // walk's (a shape's scale commands carry from glyph to glyph).
    SequenceHandle* cellOwners[2] = {nullptr, nullptr};
    WzStaticRxObject<SequenceHandle> cellSequences[2];
    auto cellSequenceFor = [&cellOwners, &cellSequences](SequenceHandle* pInk) -> SequenceHandle* {
        if (!pInk) return nullptr;
        for (int i = 0; i < 2; ++i)
        {
            if (cellOwners[i] == pInk) return &cellSequences[i];
            if (cellOwners[i]) continue;
            cellOwners[i] = pInk;
            return &cellSequences[i];
        }
        return nullptr;
    };
    bool sameAdvances = true;
    auto emitInContext = [&](WzFont* pUse, SequenceHandle* pHandle, const WzGeMatrix3d& m, char16_t c,
                             char16_t partner) {
        const WzGeVector2d adv =
            emitOne(pDraw, pGeometry, pDrawCalc, pUse, pHandle, m, c, partner, props, firstFailure);
        if (pCells)
        {
            WzGlyphDrawOptions cellOptions = props;
            cellOptions.flags |= WzGlyphDrawOptions::kExtentsOnly;
            const WzGeVector2d cellAdv =
                emitOne(pCells, pCellsGeometry, pCellsCalc, pUse, cellSequenceFor(pHandle), m, c, partner,
                        cellOptions, cellsFailure);
            // The cells' own walk would move on by its own advance.
            if (!(cellAdv.x == adv.x && cellAdv.y == adv.y)) sameAdvances = false;
        }
        return adv;
    };

    if ((flags & kMeasureFirstShape) && pFont->isShapeKind())
    {
        WzStaticRxObject<SequenceHandle> sequence;
        const WzGeVector2d adv = emitInContext(pFont, &sequence, s, pText[0], 0);
        translateBy(s, adv.x, adv.y);
    }
    else
    {
        // Keeps the fallback answered last while its font measures.
        std::shared_ptr<const Fallback> pHeld;
        TextPlacement place;
        place.pFont = pFont;
        place.pBig = pBig;
        place.sF = 1.0 / a;
        place.sB = pBig ? 1.0 / aboveOrOne(pBig) : 1.0;
        place.q = s;
        place.r = s2;
        place.raw = raw;
        place.vertical = style.isVertical();
        place.verticalByCharacter = place.vertical && !pFont->isShapeFont() && verticalTrueTypeByCharacter();
        place.styleFlags = style.flags();
        place.spacing = style.charSpacing();
        place.verticalRatio = wf;
        place.spacingAfterLast = false;
        if (!(style.flags() & WzGiTextStyle::kShapeFile))
            place.fallback = [this, &pHeld](WzFont* pLacking, char16_t c) {
                pHeld = fallbackFor(pLacking, c);
                return pHeld ? pHeld->pFont : nullptr;
            };
        WzTextIterator it(pText, length, raw, style.codePage(), pFont, pBig);
        if (pFont->needsPlacement())
        {
            // Measured as drawn: the glyph codes the font places the string as.
            const std::vector<char16_t> chars = charactersToPlace(it, raw, props);
            std::vector<std::uint32_t> glyphs;
            std::vector<WzGeVector2d> advances;
            pFont->placeGlyphs(chars, glyphs, advances);
            for (const std::uint32_t code : glyphs)
            {
                const WzGeVector2d adv = emitInContext(pFont, nullptr, place.q, char16_t(code), 0);
                translateBy(place.q, adv.x, adv.y);
            }
        }
        else
            place.run(it, props, emitInContext);
        s = place.q;
    }
    endPos = WzGePoint3d(s(0, 3), s(1, 3), s(2, 3));
    if (pCells) cellsEnd = endPos;
    status = firstFailure;
    cellsStatus = cellsFailure;

    for (const TraitsKept& k : kept)
    {
        if (!k.pTraits) continue;
        if (std::fabs(k.thickness) > 1e-10 && size != 0.0) k.pTraits->setThickness(k.thickness);
        k.pTraits->setLineType(k.linetype);
    }
    return sameAdvances;
}

WzResult WzGiDefaultContext::shapeExtents(WzGiCommonDraw* pDraw, WzGePoint3d& endPos, std::int32_t shapeNumber,
                                          const WzGiTextStyle& style) const
{
    const char16_t text[2] = {char16_t(shapeNumber), 0};
    return textExtents(pDraw, endPos, text, 1, style, kMeasureFirstShape | kMeasureRaw);
}

namespace
{
// The box a calculator gathered; the origin twice when nothing was drawn.
void gatheredBox(const WzGiFastExtCalc& calc, WzGePoint3d& minPoint, WzGePoint3d& maxPoint)
{
    const WzGeExtents3d& ext = calc.extents();
    if (ext.isValidExtents())
    {
        minPoint = ext.minPoint();
        maxPoint = ext.maxPoint();
    }
    else
    {
        minPoint = maxPoint = WzGePoint3d(0.0, 0.0, 0.0);
    }
}

// Mirrored styles measure as plain ones; others are measured as they are.
const WzGiTextStyle& measuredStyle(const WzGiTextStyle& style, std::optional<WzGiTextStyle>& plain)
{
    if (!style.isBackward() && !style.isUpsideDown()) return style;
    plain.emplace(style);
    plain->setBackward(false);
    plain->setUpsideDown(false);
    return *plain;
}
}  // namespace

template <class Draw>
WzResult WzGiDefaultContext::measure(const WzGiTextStyle& style, WzGePoint3d& minPoint, WzGePoint3d& maxPoint,
                                     WzGePoint3d& end, Draw&& draw) const
{
    WzStaticRxObject<WzGiFastExtCalc> calc;
    calc.setContext(const_cast<WzGiDefaultContext*>(this));
    std::optional<WzGiTextStyle> plain;
    end = WzGePoint3d(0.0, 0.0, 0.0);
    const WzResult status = draw(&calc, end, measuredStyle(style, plain));
    gatheredBox(calc, minPoint, maxPoint);
    return status;
}

void WzGiDefaultContext::textExtentsBox(const WzGiTextStyle& style, const char16_t* pText, std::int32_t length,
                                        std::uint32_t flags, WzGePoint3d& minPoint, WzGePoint3d& maxPoint,
                                        WzGePoint3d* pEndPos) const
{
    checkedTextExtentsBox(style, pText, length, flags, minPoint, maxPoint, pEndPos);
}

WzGiTextExtentsKey WzGiDefaultContext::measuredKey(const WzGiTextStyle& style, const char16_t* pText,
                                                   std::int32_t length, std::uint32_t flags) const
{
    // The cache serves every context: what this one places differently
    // (vertical outline text by character, the outline-font switches) is
    // told apart by bits above the measuring flags.
    std::uint32_t placing = 0;
    if (style.isVertical() && verticalTrueTypeByCharacter()) placing |= 0x1000000u;
    if (trueTypeShellsWithoutFaceData()) placing |= 0x2000000u;
    if (trueTypeCurvedPaths()) placing |= 0x4000000u;
    if (asksFallbacks()) placing |= 0x8000000u;
    return textExtentsKey(style, pText, length, flags | placing);
}

WzResult WzGiDefaultContext::checkedTextExtentsBox(const WzGiTextStyle& style, const char16_t* pText,
                                                   std::int32_t length, std::uint32_t flags, WzGePoint3d& minPoint,
                                                   WzGePoint3d& maxPoint, WzGePoint3d* pEndPos) const
{
    minPoint = maxPoint = WzGePoint3d(0.0, 0.0, 0.0);
    if (pEndPos) *pEndPos = WzGePoint3d(0.0, 0.0, 0.0);
    if (!pText || !hasFiniteScales(style)) return eOk;
    // Text given up to its 0 is borrowed by the key for the look-up (a
    // stored key copies it); a given length is copied, as nothing past it
    // may be read.
    const bool upToZero = length < 0;
    length = textLength(pText, length);
    const WzGiTextExtentsKey key = measuredKey(style, pText, upToZero ? -1 : length, flags);
    WzGiTextExtentsValue value;
    if (WzGiTextExtentsCache::instance().lookup(key, value))
    {
        minPoint = value.minPoint;
        maxPoint = value.maxPoint;
        if (pEndPos) *pEndPos = value.endPosition;
        return value.status;
    }
    value.status = measure(style, value.minPoint, value.maxPoint, value.endPosition,
                           [&](WzGiCommonDraw* pDraw, WzGePoint3d& end, const WzGiTextStyle& copy) {
                               return textExtents(pDraw, end, pText, length, copy, flags);
                           });
    // Sizes so large that the placement overflows measure nothing.
    if (!isFinitePoint(value.minPoint) || !isFinitePoint(value.maxPoint) || !isFinitePoint(value.endPosition))
        return value.status;
    WzGiTextExtentsCache::instance().store(key, value);
    minPoint = value.minPoint;
    maxPoint = value.maxPoint;
    if (pEndPos) *pEndPos = value.endPosition;
    return value.status;
}

void WzGiDefaultContext::cellAndInkBoxes(const WzGiTextStyle& style, const char16_t* pText, std::int32_t length,
                                         WzGePoint3d& cellMin, WzGePoint3d& cellMax, WzGePoint3d& cellEnd,
                                         WzGePoint3d& inkMin, WzGePoint3d& inkMax, WzGePoint3d& inkEnd) const
{
    const auto separately = [&] {
        checkedTextExtentsBox(style, pText, length, kMeasureExtentsOnly, cellMin, cellMax, &cellEnd);
        checkedTextExtentsBox(style, pText, length, 0, inkMin, inkMax, &inkEnd);
    };
    if (!pText || !hasFiniteScales(style)) return separately();
    const bool upToZero = length < 0;
    length = textLength(pText, length);
    const WzGiTextExtentsKey cellKey = measuredKey(style, pText, upToZero ? -1 : length, kMeasureExtentsOnly);
    const WzGiTextExtentsKey inkKey = measuredKey(style, pText, upToZero ? -1 : length, 0);
    WzGiTextExtentsCache& cache = WzGiTextExtentsCache::instance();
    WzGiTextExtentsValue cell, ink;
    const bool cellCached = cache.lookup(cellKey, cell);
    const bool inkCached = cache.lookup(inkKey, ink);
    // A measure is the same whether cached or made again: one of the two
    // cached, the other is measured alone.
    if (!cellCached || !inkCached)
    {
        if (cellCached || inkCached) return separately();
        WzStaticRxObject<WzGiFastExtCalc> inkCalc, cellCalc;
        inkCalc.setContext(const_cast<WzGiDefaultContext*>(this));
        cellCalc.setContext(const_cast<WzGiDefaultContext*>(this));
        std::optional<WzGiTextStyle> plain;
        WzResult inkStatus = eOk, cellStatus = eOk;
        if (!walkText(&inkCalc, &cellCalc, ink.endPosition, cell.endPosition, inkStatus, cellStatus, pText, length,
                      measuredStyle(style, plain), 0))
            return separately();
        gatheredBox(inkCalc, ink.minPoint, ink.maxPoint);
        gatheredBox(cellCalc, cell.minPoint, cell.maxPoint);
        ink.status = inkStatus;
        cell.status = cellStatus;
        // Sizes so large that the placement overflows measure nothing.
        for (auto [pKey, pValue] : {std::pair{&cellKey, &cell}, std::pair{&inkKey, &ink}})
        {
            if (isFinitePoint(pValue->minPoint) && isFinitePoint(pValue->maxPoint) &&
                isFinitePoint(pValue->endPosition))
                cache.store(*pKey, *pValue);
            else
                pValue->minPoint = pValue->maxPoint = pValue->endPosition = WzGePoint3d(0.0, 0.0, 0.0);
        }
    }
    cellMin = cell.minPoint;
    cellMax = cell.maxPoint;
    cellEnd = cell.endPosition;
    inkMin = ink.minPoint;
    inkMax = ink.maxPoint;
    inkEnd = ink.endPosition;
}

void WzGiDefaultContext::shapeExtentsBox(const WzGiTextStyle& style, std::int32_t shapeNumber,
                                         WzGePoint3d& minPoint, WzGePoint3d& maxPoint) const
{
    checkedShapeExtentsBox(style, shapeNumber, minPoint, maxPoint);
}

WzResult WzGiDefaultContext::checkedShapeExtentsBox(const WzGiTextStyle& style, std::int32_t shapeNumber,
                                                    WzGePoint3d& minPoint, WzGePoint3d& maxPoint) const
{
    WzGePoint3d end;
    return measure(style, minPoint, maxPoint, end,
                   [&](WzGiCommonDraw* pDraw, WzGePoint3d& endPos, const WzGiTextStyle& copy) {
                       return shapeExtents(pDraw, endPos, shapeNumber, copy);
                   });
}

void WzGiDefaultContext::drawPlainText(WzGiCommonDraw* pDraw, const WzGePoint3d& position, double height,
                                       const WzString& text) const
{
    if (!pDraw || !pDraw->rawGeometry()) return;
    WzGiTextStyle style;
    style.setTextSize(height);
    style.setFontsLoaded(true);
    pDraw->rawGeometry()->text(position, WzGeVector3d(0.0, 0.0, 1.0), WzGeVector3d(1.0, 0.0, 0.0), text.chars(), -1,
                               true, style);
}

void registerDefaultContextClass()
{
    WzGiDefaultContext::rxInit();
}

void unregisterDefaultContextClass()
{
    WzGiDefaultContext::rxUninit();
}
