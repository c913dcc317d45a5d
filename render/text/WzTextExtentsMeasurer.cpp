#include "render/text/WzTextExtentsMeasurer.h"

#include <cmath>

#include "database/entities/WzDbExtentsContext.h"
#include "database/text/WzDbTextMeasure.h"
#include "graphics/gi/WzGiTextStyle.h"
#include "render/dbcontext/WzGiContextForDbDatabase.h"
#include "render/text/WzFont.h"
#include "runtime/WzString.h"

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

class ContextTextMeasurer : public WzDbTextMeasurer
{
public:
    void extents(WzDbDatabase* pDb, const WzGiTextStyle& style, const WzString& text, WzGePoint3d& minPoint,
                 WzGePoint3d& maxPoint, WzGePoint3d* pEnd) const override
    {
        withDatabaseContext(pDb, [&](WzGiContextForDbDatabase& context) {
            context.textExtentsBox(style, text.chars(), text.getLength(), 0, minPoint, maxPoint, pEnd);
        });
    }
    double descentRatio(const WzGiTextStyle& style, bool bigFont) const override
    {
        return fontDescentRatio(style, bigFont);
    }
    bool isTrueTypeFont(const WzGiTextStyle& style) const override
    {
        const WzFontPtr pFont = tryCast<WzFont>(style.loadedFont().get());
        return pFont && (pFont->kindFlags() & kFontTrueType) != 0;
    }
    int holdsCharacter(const WzGiTextStyle& style, char16_t ch) const override
    {
        const WzFontPtr pFont = tryCast<WzFont>(style.loadedFont().get());
        return pFont ? (pFont->holdsGlyph(ch) ? 1 : 0) : -1;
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
    const WzFontPtr pFont = tryCast<WzFont>((bigFont ? style.loadedBigFont() : style.loadedFont()).get());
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
