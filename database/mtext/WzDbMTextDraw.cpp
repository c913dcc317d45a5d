// Drawing of multiline text: the plain layout of its contents drawn as one
// text primitive per line in the drawing style of the text's style record, at
// the text height (scaled for the pass's annotation scale when the text is
// annotative, which then draws per viewport).

#include <cmath>

#include "database/mtext/WzDbMTextImpl.h"
#include "database/mtext/WzDbMTextLayout.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "database/text/WzDbTextDraw.h"
#include "database/text/WzDbTextImpl.h"
#include "database/text/WzDbTextMeasure.h"
#include "graphics/gi/WzGiContext.h"
#include "graphics/gi/WzGiGeometry.h"
#include "graphics/gi/WzGiTextStyle.h"
#include "graphics/gi/WzGiWorldDraw.h"

namespace
{
void drawMText(const WzDbMTextImpl* p, WzGiGeometry& geometry, WzGiCommonDraw* pDraw, double heightFactor)
{
    WzGiContext* pContext = pDraw ? pDraw->context() : nullptr;
    WzDbDatabase* pDb = pContext ? pContext->database() : nullptr;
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

    wzmtext::PlainLayoutData data;
    data.location = p->m_location;
    data.normal = p->m_normal;
    data.direction = p->m_direction;
    data.width = heightFactor * p->m_width;
    data.textHeight = height;
    data.lineSpacingFactor = p->m_lineSpacingFactor;
    data.lineSpacingStyle = p->m_lineSpacingStyle;
    data.attachment = p->m_attachment;

    const WzDbTextMeasurer& measurer = textMeasurer();
    const auto measure = [&](const std::u16string& text, double& advance, double& descent) {
        WzGePoint3d minPoint, maxPoint, end;
        measurer.extents(pDb, style, WzString(text.data(), int(text.size())), minPoint, maxPoint, &end);
        advance = std::isfinite(end.x) && end.x > 0.0 ? end.x : (std::isfinite(maxPoint.x) ? maxPoint.x : 0.0);
        descent = std::isfinite(minPoint.y) ? std::min(0.0, minPoint.y) : 0.0;
    };
    const auto lines = wzmtext::layoutPlain(data, wzmtext::plainParagraphs(p->m_contents), measure);

    for (const wzmtext::PlainLine& line : lines)
    {
        if (pDraw && pDraw->regenType() < kWzGiForExtents && pDraw->regenAbort()) break;
        WzDbTextImpl::switchToCharsetOfText(style, WzString(line.text.data(), int(line.text.size())), pDb);
        geometry.text(line.position, line.normal, line.direction, line.text.data(),
                      std::int32_t(line.text.size()), false, style);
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
