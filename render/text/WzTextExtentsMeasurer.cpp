#include "render/text/WzTextExtentsMeasurer.h"

#include <cmath>

#include "database/entities/WzDbExtentsContext.h"
#include "database/registry/WzDbDatabase.h"
#include "database/text/WzDbTextMeasure.h"
#include "geometry/base/WzGeExtents3d.h"
#include "gi/WzGiDrawable.h"
#include "gi/WzGiTextStyle.h"
#include "gi/WzGiWorldDraw.h"
#include "graphics/vectorizer/WzGiExtCalc.h"
#include "render/dbcontext/WzGiContextForDbDatabase.h"
#include "render/text/WzFont.h"
#include "render/text/WzGiDefaultContext.h"
#include "render/text/WzTextCodes.h"
#include "runtime/objects/WzCachedCast.h"
#include "runtime/text/WzCharMapper.h"
#include "runtime/errors/WzError.h"
#include "runtime/text/WzString.h"

namespace
{
// A style's loaded font, borrowed from the style, which holds it while the
// caller asks (a counted reference per question costs two atomic counts on
// the one font every text shares); an object that answers the font query
// without being a font is held in kept.
WzFont* measurerFontOf(const WzRxObjectPtr& pObject, WzFontPtr& kept)
{
    if (auto* p = wzCachedDynamicCast<WzFont>(pObject.get())) return p;
    kept = tryCast<WzFont>(pObject.get());
    return kept.get();
}
} // namespace

namespace
{
// Runs use with a drawing context bound to the database for this call only:
// bound without a reactor, so that it finds the database's fonts and leaves
// no trace on the database.
template <class Use>
void withDatabaseContext(WzDbDatabase* pDb, Use&& use)
{
    WzStaticRxObject<WzGiContextForDbDatabase> context;
    context.setDatabase(pDb, false);
    struct Unbind
    {
        WzGiContextForDbDatabase& context;
        ~Unbind() { context.setDatabase(nullptr, false); }
    } unbind{context};
    use(context);
}

// Draws one string as a text primitive at the origin (x along, z up).
class TextPrimitive : public WzGiDrawable
{
public:
    TextPrimitive(const WzGiTextStyle& style, const WzString& text) : m_style(style), m_text(text) {}
    void addReference() override {}
    void releaseReference() override {}
    bool isPersistent() const override { return false; }
    WzDbObjectId id() const override { return WzDbObjectId(); }
    void setGsNode(WzGsCache*) override {}
    WzGsCache* gsNode() const override { return nullptr; }
    std::uint32_t subSetAttributes(WzGiDrawableTraits*) override { return 0; }
    bool subWorldDraw(WzGiWorldDraw* pWd) override
    {
        pWd->geometry().text(WzGePoint3d(0.0, 0.0, 0.0), WzGeVector3d(0.0, 0.0, 1.0), WzGeVector3d(1.0, 0.0, 0.0),
                             m_text.chars(), std::int32_t(m_text.getLength()), false, m_style);
        return true;
    }

private:
    const WzGiTextStyle& m_style;
    const WzString& m_text;
};

// Obliqued shape-font text is measured as drawn for oblique views: the
// calculator answers that regeneration type, so that the text draws without
// the decoration lines extents drawing adds.
bool drawObliqueExtents(WzGiContext& context, const WzGiTextStyle& style, const WzString& text,
                        WzGePoint3d& minPoint, WzGePoint3d& maxPoint)
{
    try
    {
        WzStaticRxObject<WzGiForObliqueExtCalc> calc;
        calc.setContext(&context);
        TextPrimitive primitive(style, text);
        calc.draw(&primitive);
        WzGeExtents3d box;
        if (!calc.getExtents(box) || !box.isValidExtents()) return false;
        minPoint = box.minPoint();
        maxPoint = box.maxPoint();
        return true;
    }
    catch (const WzError&)
    {
        // A calculator that cannot be made measures nothing: the caller keeps
        // the box it has.
        return false;
    }
}

// A string's characters always end in a 0, and a length stops at the first
// 0 as that does: measured up to it, the cache key borrows the characters
// for its look-up instead of copying them (a stored key copies its own).
constexpr std::int32_t kUpToTerminator = -1;

class ContextTextMeasurer : public WzDbTextMeasurer
{
public:
    void extents(WzDbDatabase* pDb, const WzGiTextStyle& style, const WzString& text, WzGePoint3d& minPoint,
                 WzGePoint3d& maxPoint, WzGePoint3d* pEnd) const override
    {
        withDatabaseContext(pDb, [&](WzGiContextForDbDatabase& context) {
            context.textExtentsBox(style, text.chars(), kUpToTerminator, 0, minPoint, maxPoint, pEnd);
        });
    }
    double descentRatio(const WzGiTextStyle& style, bool bigFont) const override
    {
        return fontDescentRatio(style, bigFont);
    }
    bool isTrueTypeFont(const WzGiTextStyle& style) const override
    {
        WzFontPtr pFontKept;
        WzFont* const pFont = measurerFontOf(style.loadedFont(), pFontKept);
        return pFont && (pFont->kindFlags() & kFontTrueType) != 0;
    }
    int holdsCharacter(const WzGiTextStyle& style, char16_t ch) const override
    {
        WzFontPtr pFontKept;
        WzFont* const pFont = measurerFontOf(style.loadedFont(), pFontKept);
        return pFont ? (pFont->holdsGlyph(ch) ? 1 : 0) : -1;
    }
    std::uint32_t fontKind(const WzGiTextStyle& style) const override
    {
        WzFontPtr pFontKept;
        WzFont* const pFont = measurerFontOf(style.loadedFont(), pFontKept);
        if (!pFont) return 0;
        const std::uint32_t kind = pFont->kindFlags();
        std::uint32_t out = 0;
        if (kind & kFontTrueType) out |= kTrueTypeFont;
        if (kind & kFontUnifont) out |= kUnicodeShapeFont;
        if (kind & kFontShapes10) out |= kFirstShapeFont;
        return out;
    }
    int hasGlyph(WzDbDatabase* pDb, const WzGiTextStyle& style, char16_t ch) const override
    {
        WzFontPtr pFontKept;
        WzFont* const pFont = measurerFontOf(style.loadedFont(), pFontKept);
        if (!pFont) return -1;
        const std::uint32_t kind = pFont->kindFlags();
        if ((kind & (kFontTrueType | kFontUnifont)) != 0 || !pFont->isShapeKind()) return pFont->holdsGlyph(ch) ? 1 : 0;
        // The font's own symbol codes answer for the symbols they stand for.
        bool special = false;
        const char16_t own = pFont->mapSpecialSymbol(ch, special);
        if (special) return pFont->holdsGlyph(own) ? 1 : 0;
        std::int32_t page = style.codePage();
        if (page == 0 && pDb) page = pDb->getDWGCODEPAGE();
        std::uint16_t code = 0;
        if (WzCharMapper::unicodeToCodePage(ch, WzCodePageId(page), code) == eOk && pFont->holdsGlyph(code)) return 1;
        WzFontPtr pBigKept;
        WzFont* const pBig = measurerFontOf(style.loadedBigFont(), pBigKept);
        if (!pBig) return 0;
        std::int32_t bigPage = std::int32_t(WzCharMapper::bigFontCodePage(pBig->fontFilePath()));
        if (bigPage == 0)
        {
            if (!isMultiByteCodePage(page)) return 0;
            bigPage = page;
        }
        return WzCharMapper::unicodeToCodePage(ch, WzCodePageId(bigPage), code) == eOk && pBig->holdsGlyph(code)
                   ? 1
                   : 0;
    }
    void cellExtents(WzDbDatabase* pDb, const WzGiTextStyle& style, const WzString& text, WzGePoint3d& minPoint,
                     WzGePoint3d& maxPoint, WzGePoint3d* pEnd) const override
    {
        withDatabaseContext(pDb, [&](WzGiContextForDbDatabase& context) {
            context.textExtentsBox(style, text.chars(), kUpToTerminator, WzGiDefaultContext::kMeasureExtentsOnly,
                                   minPoint, maxPoint, pEnd);
        });
    }
    void cellAndInkExtents(WzDbDatabase* pDb, const WzGiTextStyle& style, const char16_t* pText, std::int32_t,
                           WzGePoint3d& cellMin, WzGePoint3d& cellMax, WzGePoint3d& cellEnd, WzGePoint3d& inkMin,
                           WzGePoint3d& inkMax, WzGePoint3d& inkEnd) const override
    {
        // The 0 after the characters ends them as it ends a string's.
        withDatabaseContext(pDb, [&](WzGiContextForDbDatabase& context) {
            context.cellAndInkBoxes(style, pText, kUpToTerminator, cellMin, cellMax, cellEnd, inkMin, inkMax, inkEnd);
        });
    }
    bool obliqueExtents(WzDbDatabase* pDb, const WzGiTextStyle& style, const WzString& text, WzGePoint3d& minPoint,
                        WzGePoint3d& maxPoint) const override
    {
        bool drawn = false;
        withDatabaseContext(pDb, [&](WzGiContextForDbDatabase& context) {
            drawn = drawObliqueExtents(context, style, text, minPoint, maxPoint);
        });
        return drawn;
    }
};

const ContextTextMeasurer g_textMeasurer;

// Drawn extents measure text with the fonts of the entity's database.
class ContextExtentsLender : public WzDbExtentsContextLender
{
public:
    void lend(WzDbDatabase* pDb, Use use, void* pUser) const override
    {
        withDatabaseContext(pDb, [&](WzGiContextForDbDatabase& context) { use(context, pUser); });
    }
};

const ContextExtentsLender g_extentsLender;
} // namespace

double fontDescentRatio(const WzGiTextStyle& style, bool bigFont)
{
    WzFontPtr pFontKept;
    WzFont* const pFont = measurerFontOf(bigFont ? style.loadedBigFont() : style.loadedFont(), pFontKept);
    if (!pFont) return 0.0;
    const double above = pFont->heightAbove(), below = pFont->depthBelow();
    if (!std::isfinite(above) || !std::isfinite(below) || std::fabs(above) <= 1e-10) return 0.0;
    return std::fabs(below) / above;
}

void registerTextExtentsMeasurer()
{
    setTextMeasurer(&g_textMeasurer);
    setExtentsContextLender(&g_extentsLender);
}

void unregisterTextExtentsMeasurer()
{
    if (&textMeasurer() == &g_textMeasurer) setTextMeasurer(nullptr);
    if (extentsContextLender() == &g_extentsLender) setExtentsContextLender(nullptr);
}
