// Drawing of multiline text: its laid-out fragments drawn as text primitives
// in their own styles, heights and colours, with their decoration lines and
// fraction bars, at the text height (scaled for the pass's annotation scale
// when the text is annotative, which then draws per viewport).

#include <cmath>

#include "database/mtext/WzDbMTextImpl.h"
#include "database/mtext/WzDbMTextLaidOut.h"
#include "database/mtext/layout/WzMTextLayoutEngine.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "database/text/WzDbTextDraw.h"
#include "database/text/WzDbTextImpl.h"
#include "graphics/gi/WzGiContext.h"
#include "graphics/gi/WzGiGeometry.h"
#include "graphics/gi/WzGiSubEntityTraits.h"
#include "graphics/gi/WzGiTextStyle.h"
#include "graphics/gi/WzGiWorldDraw.h"

namespace
{
// A fragment's own colour on the traits; false when it keeps the text's.
bool applyFragmentColor(WzGiSubEntityTraits& traits, const WzCmEntityColor& color)
{
    switch (color.colorMethod())
    {
    case WzCmEntityColor::kByACI: traits.setColor(std::uint16_t(color.color() & 0xFF)); return true;
    case WzCmEntityColor::kByColor: traits.setTrueColor(color); return true;
    case WzCmEntityColor::kByLayer: traits.setColor(256); return true;
    case WzCmEntityColor::kByBlock: traits.setColor(0); return true;
    default: return false;
    }
}

void drawLine(WzGiGeometry& geometry, const WzGePoint3d& a, const WzGePoint3d& b)
{
    const WzGePoint3d points[2] = {a, b};
    geometry.polyline(2, points);
}

void layoutImpl(const WzDbMTextImpl* p, WzDbDatabase* pDb, double heightFactor, wzmtext::LayoutData& data,
                std::vector<wzmtext::TextFragment>& fragments, double width)
{
    if (!pDb) pDb = p->m_pDatabase;
    WzGiTextStyle style;
    const WzDbObjectId styleId = p->m_textStyleId.isNull() && pDb ? pDb->firstTextStyleId() : p->m_textStyleId;
    fillGiTextStyleFromId(styleId, style);
    if ((style.flags() & WzGiTextStyle::kShapeFile) && pDb) fillGiTextStyleFromId(pDb->firstTextStyleId(), style);
    style.setUpsideDown(false);
    style.setBackward(false);
    style.setVertical(false);
    const double height = heightFactor * p->m_textHeight;
    style.setTextSize(height);
    if (pDb) style.loadFonts(pDb);

    data.location = p->m_location;
    data.normal = p->m_normal;
    data.direction = p->m_direction;
    data.width = heightFactor * (width >= 0.0 ? width : p->m_width);
    data.textHeight = height;
    data.lineSpacingFactor = p->m_lineSpacingFactor;
    data.lineSpacingStyle = p->m_lineSpacingStyle;
    data.attachment = p->m_attachment;
    wzmtext::layoutMText(data, p->m_contents, style, pDb, fragments);
}

void drawMText(const WzDbMTextImpl* p, WzGiGeometry& geometry, WzGiCommonDraw* pDraw, double heightFactor)
{
    WzGiContext* pContext = pDraw ? pDraw->context() : nullptr;
    WzDbDatabase* pDb = pContext ? pContext->database() : nullptr;
    if (!pDb) pDb = p->m_pDatabase;
    wzmtext::LayoutData data;
    std::vector<wzmtext::TextFragment> fragments;
    layoutImpl(p, pDb, heightFactor, data, fragments, -1.0);

    WzGiSubEntityTraits* pTraits = pDraw ? &pDraw->subEntityTraits() : nullptr;
    const WzCmEntityColor textColor = pTraits ? pTraits->trueColor() : WzCmEntityColor();
    for (wzmtext::TextFragment& f : fragments)
    {
        if (pDraw && pDraw->regenType() < kWzGiForExtents && pDraw->regenAbort()) break;
        const bool lines = f.underlined || f.overlined || f.strikethrough || f.hasBar;
        if (f.text.empty() && !lines) continue;
        const bool colored = pTraits && applyFragmentColor(*pTraits, f.color);
        if (!f.text.empty())
        {
            WzDbTextImpl::switchToCharsetOfText(f.style, WzString(f.text.data(), int(f.text.size())), pDb);
            geometry.text(f.position, data.zAxis, data.xAxis, f.text.data(), std::int32_t(f.text.size()), false,
                          f.style);
        }
        if (f.underlined) drawLine(geometry, f.underlineStart, f.underlineEnd);
        if (f.overlined) drawLine(geometry, f.overlineStart, f.overlineEnd);
        if (f.strikethrough) drawLine(geometry, f.strikeStart, f.strikeEnd);
        if (f.hasBar) drawLine(geometry, f.barStart, f.barEnd);
        if (colored) pTraits->setTrueColor(textColor);
    }
}
} // namespace

bool WzDbMText::subWorldDraw(WzGiWorldDraw* pWd)
{
    const auto* p = static_cast<const WzDbMTextImpl*>(WzDbObject::requireReadOpen(this));
    // Annotative text is drawn per viewport, at the viewport's scale.
    if (WzDbTextImpl::isAnnotative(p) && pWd->regenType() < kWzGiForExtents) return false;
    drawMText(p, pWd->geometry(), pWd, 1.0);
    return true;
}

void WzDbMText::subViewportDraw(WzGiViewportDraw* pVd)
{
    const auto* p = static_cast<const WzDbMTextImpl*>(WzDbObject::requireReadOpen(this));
    WzDbObjectContextDataPtr pData;
    double ratio = 1.0;
    if (!wztext::contextDataForDraw(pVd, this, pData, &ratio, false)) return;
    drawMText(p, pVd->geometry(), pVd, std::isfinite(ratio) && ratio > 0.0 ? ratio : 1.0);
}

WzString WzDbMText::text() const
{
    const auto* p = static_cast<const WzDbMTextImpl*>(WzDbObject::requireReadOpen(this));
    WzDbDatabase* pDb = p->m_pDatabase;
    wzmtext::TextProps bottom;
    const WzDbObjectId styleId = p->m_textStyleId.isNull() && pDb ? pDb->firstTextStyleId() : p->m_textStyleId;
    fillGiTextStyleFromId(styleId, bottom.style);
    bottom.style.setUpsideDown(false);
    bottom.style.setBackward(false);
    bottom.style.setTextSize(p->m_textHeight);
    wzmtext::ReadOptions options;
    options.pDb = pDb;
    const WzString prepared = wzmtext::prepareMTextContents(p->m_contents);
    const std::u16string plain = wzmtext::plainText(wzmtext::readContents(
        std::u16string(prepared.chars(), std::size_t(prepared.getLength())), bottom, options));
    return WzString(plain.data(), int(plain.size()));
}

void wzmtext::layoutEntity(const WzDbMText* pText, WzDbDatabase* pDb, double heightFactor, LayoutData& data,
                           std::vector<TextFragment>& fragments, double width)
{
    const auto* p = static_cast<const WzDbMTextImpl*>(WzDbObject::requireReadOpen(pText));
    layoutImpl(p, pDb, std::isfinite(heightFactor) && heightFactor > 0.0 ? heightFactor : 1.0, data, fragments,
               width);
}
