// Drawing of single-line text, attributes and attribute definitions: one text
// primitive with the drawing style of the text's style record, sized for the
// annotation scale of the pass, turned to the screen for paper-oriented
// texts; what attributes and definitions show by ATTMODE and place.

#include <algorithm>
#include <cmath>
#include <memory>

#include "database/annotation/WzDbAnnotativeObjectPE.h"
#include "database/annotation/WzDbContextDataSet.h"
#include "database/annotation/WzDbObjectContextPE.h"
#include "database/annotation/WzDbScale.h"
#include "database/curves/WzDbCurveFiling.h"
#include "database/curves/WzDbDrawnBox.h"
#include "database/layouts/WzDbLayout.h"
#include "database/layouts/WzDbViewport.h"
#include "database/mtext/WzDbMText.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "database/text/WzDbAttribute.h"
#include "database/text/WzDbTextDraw.h"
#include "database/text/WzDbTextImpl.h"
#include "database/text/WzDbTextMeasure.h"
#include "database/text/WzDbTextScale.h"
#include "geometry/base/WzGeExtents3d.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiGeometry.h"
#include "gi/WzGiTextPlacement.h"
#include "gi/WzGiTextStyle.h"
#include "gi/WzGiViewport.h"
#include "gi/WzGiWorldDraw.h"
#include "runtime/errors/WzError.h"
#include "runtime/text/WzCharMapper.h"
#include "runtime/values/WzResBuf.h"

namespace
{
const WzString& scalesCollection()
{
    static const WzString kName(kWzAnnotationScalesCollection);
    return kName;
}

WzDbDatabase* drawDatabase(WzGiCommonDraw* pDraw)
{
    WzGiContext* pContext = pDraw ? pDraw->context() : nullptr;
    return pContext ? pContext->database() : nullptr;
}

const WzDbContextDataList* scaleList(const WzDbObject* pObject)
{
    const WzDbContextDataSet* pSet = wzContextDataSet(pObject);
    return pSet ? pSet->findCollection(scalesCollection()) : nullptr;
}

WzDbObjectContextDataPtr defaultData(const WzDbObject* pObject)
{
    if (const WzDbObjectContextInterfacePtr pInterface = queryObjectContextInterface(pObject))
        if (const auto pPE = tryCast<WzDbObjectContextPE>(pInterface.get()))
            return pPE->getDefaultContextData(pObject, scalesCollection());
    const WzDbContextDataList* pList = scaleList(pObject);
    if (!pList || pList->isEmpty()) return nullptr;
    if (WzDbObjectContextDataPtr p = pList->defaultData()) return p;
    return pList->entry(0).m_pData;
}

// The "AcadAnnoAV" flag of the paper-space layout.
bool paperLayoutAllVisible(WzDbDatabase* pDb)
{
    WzDbObjectPtr pBlock;
    if (pDb->paperSpaceBlockId().openObject(pBlock, WzDb::kForRead, false) != eOk) return false;
    const auto* pRecord = dynamic_cast<const WzDbBlockTableRecord*>(pBlock.get());
    WzDbObjectPtr pLayout;
    if (!pRecord || pRecord->getLayoutId().openObject(pLayout, WzDb::kForRead, false) != eOk) return false;
    const auto* pPaper = dynamic_cast<const WzDbLayout*>(pLayout.get());
    return pPaper && pPaper->annotationAllVisible();
}

// The attribute display mode of the draw's database; 1 without one.
int attributeMode(WzDbDatabase* pDb)
{
    return pDb ? pDb->getATTMODE() : 1;
}
} // namespace

namespace wztext
{
WzDbObjectContextPtr annotationScaleForDraw(WzGiCommonDraw* pDraw, const WzDbObject* pObject)
{
    WzDbDatabase* pDb = drawDatabase(pDraw);
    if (!pDb) return nullptr;
    WzDbAnnotationScaleCollection* pScales = annotationScaleCollection(pDb);
    if (!pScales) return nullptr;
    // A paper-space viewport entity draws at the scale it remembers.
    if (pDraw->regenType() < 6 && !pDb->getTILEMODE())
        if (auto* pViewportDraw = dynamic_cast<WzGiViewportDraw*>(pDraw))
        {
            WzDbObjectPtr pViewport;
            if (pViewportDraw->viewportObjectId().openObject(pViewport, WzDb::kForRead, false) == eOk)
                if (const auto* pEntity = dynamic_cast<const WzDbViewport*>(pViewport.get()))
                    if (const WzSmartPtr<WzDbScale> pScale = pEntity->annotationScale())
                        if (WzDbObjectContextPtr pContext = pScales->getContext(pScale->scaleName()))
                            return pContext;
        }
    return pScales->currentContext(pObject);
}

bool contextDataForDraw(WzGiCommonDraw* pDraw, const WzDbObject* pObject, WzDbObjectContextDataPtr& data,
                        double* pRatio, bool keepDefault)
{
    WzDbDatabase* pDb = drawDatabase(pDraw);
    if (!pDb) return false;
    const WzDbObjectContextPtr pScale = annotationScaleForDraw(pDraw, pObject);
    const WzDbContextDataList* pList = scaleList(pObject);
    data = pScale && pList ? pList->dataFor(pScale.get()) : nullptr;
    if (!data)
    {
        const bool allVisible = pDb->getTILEMODE() ? pDb->getANNOALLVISIBLE() : paperLayoutAllVisible(pDb);
        bool fallBack = pDraw->regenType() > 4 || allVisible;
        if (!fallBack)
            if (const auto* pPE = static_cast<const WzDbAnnotativeObjectPE*>(wzAnnotativeEntityPE()))
                fallBack = pPE->annotativeDataFlag(pObject);
        if (fallBack) data = defaultData(pObject);
        if (!data) return false;
    }
    if (pRatio)
    {
        double s = 0.0;
        *pRatio = 1.0;
        if (!(!keepDefault && data->isDefault()) && data->getScale(s) == eOk && std::fabs(s) > 1e-10)
        {
            double d = 1.0;
            const WzDbObjectContextDataPtr pDefault = defaultData(pObject);
            if (!pDefault || pDefault->getScale(d) != eOk) d = 1.0;
            *pRatio = d / s;
        }
    }
    return true;
}

bool hasPaperOrientation(const WzDbObject* pObject)
{
    const WzResBufPtr pData = pObject->xData(WzString(u"AcadAnnoPO"));
    const WzResBufPtr pItem = pData ? pData->next() : nullptr;
    return pItem && pItem->typeCode() == 1070 && pItem->int16Value() == 1;
}
} // namespace wztext

// --- the text ------------------------------------------------------------------------------------

void WzDbTextImpl::adjustIfStyleChanged(WzDbText* pText)
{
    WzDbObjectPtr pStyleObject;
    const WzDbObjectId styleId = resolvedStyleId();
    if (styleId.isNull() || styleId.openObject(pStyleObject, WzDb::kForRead, false) != eOk) return;
    const auto pStyle = tryCast<WzDbTextStyleTableRecord>(pStyleObject.get());
    if (!pStyle) return;
    const std::uint32_t count = std::uint32_t(pStyle->changeCount());
    if (count == m_styleStamp || !isAligned() || !m_pDatabase || !pText->isWriteEnabled()) return;
    pText->adjustAlignment(nullptr);
    m_styleStamp = count;
    clearFlags(0x80);
}

void WzDbTextImpl::switchToCharsetOfText(WzGiTextStyle& style, const WzString& text, WzDbDatabase* pDb)
{
    if (pDb) style.loadFonts(pDb);
    if (!textMeasurer().isTrueTypeFont(style)) return;
    WzString typeface;
    bool bold = false, italic = false;
    int charset = 0, pitchAndFamily = 0;
    style.font(typeface, bold, italic, charset, pitchAndFamily);
    // A style that names its font by file ("simsun.ttc") has no typeface to
    // select again: another set would drop the file for the built-in font.
    // The file's face, with the faces it links to, draws the text.
    if (typeface.isEmpty()) return;
    // A symbol face maps its glyphs by its own set: switching would lose them.
    constexpr int kSymbolCharset = 2;
    if (charset == kSymbolCharset) return;
    // A TrueType face shows a script only in a character set that holds it:
    // the first character that needs another set than the font's selects it.
    const char16_t* p = text.chars();
    for (int i = 0, n = int(text.getLength()); i < n; ++i)
    {
        const int needed = WzCharMapper::charsetOfCharacter(p[i]);
        if (needed == 0 || needed == charset) continue;
        style.setFont(typeface, bold, italic, needed, pitchAndFamily);
        if (pDb) style.loadFonts(pDb);
        return;
    }
}

void WzDbTextImpl::recordStyle(WzGiTextStyle& style, WzDbDatabase* pDb)
{
    fillGiTextStyleFromId(resolvedStyleId(), style);
    if ((style.flags() & WzGiTextStyle::kShapeFile) && pDb) fillGiTextStyleFromId(pDb->firstTextStyleId(), style);
}

void WzDbTextImpl::drawingStyle(WzGiTextStyle& style, const WzString& text, WzDbDatabase* pDb)
{
    recordStyle(style, pDb);
    if (!text.isEmpty()) switchToCharsetOfText(style, text, pDb);
}

void WzDbTextImpl::sizeStyle(WzGiTextStyle& style, double size, WzDbDatabase* pDb) const
{
    if (size == 0.0 && pDb) size = pDb->getTEXTSIZE();
    style.setTextSize(size);
    style.setXScale(std::fabs(m_widthFactor));
    style.setObliquingAngle(m_oblique);
    style.setUpsideDown((m_generationFlags & kUpsideDown) || style.isUpsideDown());
    style.setBackward((((m_generationFlags & kBackward) != 0) || style.isBackward()) != (m_widthFactor < -1e-10));
}

void WzDbTextImpl::placeAt(double rotation, const WzGePoint2d& at, WzGePoint3d& position,
                           WzGeVector3d& direction) const
{
    direction = WzGeVector3d(1.0, 0.0, 0.0);
    if (std::fabs(rotation) < 1e16) direction = WzGeVector3d(std::cos(rotation), std::sin(rotation), 0.0);
    direction.transformBy(WzGeMatrix3d::planeToWorld(m_normal));
    position = wzcurves::ecsToWorld(m_normal, WzGePoint3d(at.x, at.y, m_elevation));
}

void WzDbTextImpl::drawText(WzGiGeometry& geometry, WzGiCommonDraw* pDraw, const WzString& text, bool annotative,
                            const WzDbText* pText)
{
    WzDbDatabase* pDb = drawDatabase(pDraw);
    if (!pDb) pDb = m_pDatabase;
    WzGiTextStyle style;
    drawingStyle(style, text, pDb);

    WzDbTextObjectContextDataPtr pData;
    double size = std::fabs(m_height);
    if (annotative && drawsPerViewport(pText))
    {
        WzDbObjectContextDataPtr pAny;
        double ratio = 1.0;
        if (!wztext::contextDataForDraw(pDraw, pText, pAny, &ratio, false)) return;
        size = ratio * m_height;
        if (pAny && !pAny->isDefault()) pData = tryCast<WzDbTextObjectContextData>(pAny.get());
    }
    sizeStyle(style, size, pDb);

    const double rotation = pData ? pData->rotation() : m_rotation;
    WzGeVector3d direction;
    WzGePoint3d position;
    placeAt(rotation, pData ? pData->position() : m_position, position, direction);
    WzGeVector3d normal = m_normal;

    if (annotative && pDraw->regenType() < 5 && wztext::hasPaperOrientation(pText))
    {
        const int horizontal = pData ? pData->horizontalMode() : m_horizontalMode;
        if (std::fabs(rotation) > 1e-10 && (horizontal != 0 || m_verticalMode != 0))
        {
            const WzGePoint2d a2 = pData ? pData->alignmentPoint() : m_alignmentPoint;
            const WzGePoint3d A = wzcurves::ecsToWorld(m_normal, WzGePoint3d(a2.x, a2.y, m_elevation));
            const double dx = A.x - position.x, dy = A.y - position.y;
            const double c = std::cos(-rotation), s = std::sin(-rotation);
            position.x = A.x - (dx * c - dy * s);
            position.y = A.y - (dx * s + dy * c);
        }
        normal = WzGeVector3d(0.0, 0.0, 1.0);
        direction = WzGeVector3d(1.0, 0.0, 0.0);
        if (pDb && !pDb->getTILEMODE())
            if (auto* pViewportDraw = dynamic_cast<WzGiViewportDraw*>(pDraw))
            {
                const WzGeMatrix3d eyeToModel = pViewportDraw->viewport().eyeToModelTransform();
                normal.transformBy(eyeToModel);
                direction.transformBy(eyeToModel);
            }
    }
    geometry.text(position, normal, direction, text.chars(), std::int32_t(text.getLength()), false, style);
}

bool WzDbText::subWorldDraw(WzGiWorldDraw* pWd)
{
    WzDbTextImpl* p = static_cast<WzDbTextImpl*>(WzDbObject::requireReadOpen(this));
    const bool annotative = WzDbTextImpl::isAnnotative(p);
    if (annotative && pWd->regenType() < kWzGiForExtents) return false;
    p->adjustIfStyleChanged(this);
    // Fields are not kept yet: the text string is drawn as it is.
    p->drawText(pWd->geometry(), pWd, p->m_textString, annotative, this);
    return true;
}

void WzDbText::subViewportDraw(WzGiViewportDraw* pVd)
{
    WzDbTextImpl* p = static_cast<WzDbTextImpl*>(WzDbObject::requireReadOpen(this));
    p->drawText(pVd->geometry(), pVd, p->m_textString, true, this);
}

// --- attributes --------------------------------------------------------------------------------

bool WzDbAttribute::subWorldDraw(WzGiWorldDraw* pWd)
{
    WzDbAttributeImpl* p = static_cast<WzDbAttributeImpl*>(WzDbObject::requireReadOpen(this));
    const int mode = attributeMode(drawDatabase(pWd));
    if (mode == 0 || (mode == 1 && (p->m_flags & WzDbAttributeImpl::kInvisible))) return true;
    const bool perViewport = p->m_inOwnerViewportPass || p->drawsPerViewport(this);
    if (perViewport && pWd->regenType() < 5) return false;
    // A multiline attribute draws its embedded multiline text.
    if (WzDbMText* pMText = p->embeddedMText()) return pMText->worldDraw(pWd);
    p->drawText(pWd->geometry(), pWd, p->m_textString, perViewport, this);
    return true;
}

void WzDbAttribute::subViewportDraw(WzGiViewportDraw* pVd)
{
    const auto* p = static_cast<const WzDbAttributeImpl*>(WzDbObject::requireReadOpen(this));
    if (WzDbMText* pMText = p->embeddedMText())
        pMText->viewportDraw(pVd);
    else
        WzDbText::subViewportDraw(pVd);
}

// --- definitions ---------------------------------------------------------------------------------

int WzDbAttributeDefinitionImpl::whatToShow(WzGiCommonDraw* pDraw) const
{
    return whatToShowIn(pDraw ? drawDatabase(pDraw) : nullptr);
}

int WzDbAttributeDefinitionImpl::whatToShowIn(WzDbDatabase* pDb) const
{
    if (!pDb) pDb = m_pDatabase;
    const WzDbObjectId owner = ownerId();
    if (owner.isNull()) return kShowTag;
    // In a space the tag shows (the value would with a field, not kept yet).
    if (pDb && (owner == pDb->modelSpaceBlockId() || owner == pDb->paperSpaceBlockId())) return kShowTag;
    if (!(m_flags & kConstant)) return kShowNothing;
    const int mode = attributeMode(pDb);
    return mode == 2 || (mode == 1 && !(m_flags & kInvisible)) ? kShowValue : kShowNothing;
}

bool WzDbAttributeDefinition::subWorldDraw(WzGiWorldDraw* pWd)
{
    auto* p = static_cast<WzDbAttributeDefinitionImpl*>(WzDbObject::requireReadOpen(this));
    switch (p->whatToShow(pWd))
    {
    case WzDbAttributeDefinitionImpl::kShowTag:
    {
        const bool annotative = WzDbTextImpl::isAnnotative(p);
        if (annotative && pWd->regenType() < 5) return false;
        p->drawText(pWd->geometry(), pWd, p->m_tag, annotative, this);
        return true;
    }
    case WzDbAttributeDefinitionImpl::kShowValue:
        if (WzDbMText* pMText = p->embeddedMText())
        {
            if (WzDbTextImpl::isAnnotative(p) && pWd->regenType() < 5) return false;
            return pMText->worldDraw(pWd);
        }
        return WzDbText::subWorldDraw(pWd);
    default: return true;
    }
}

void WzDbAttributeDefinition::subViewportDraw(WzGiViewportDraw* pVd)
{
    auto* p = static_cast<WzDbAttributeDefinitionImpl*>(WzDbObject::requireReadOpen(this));
    switch (p->whatToShow(pVd))
    {
    case WzDbAttributeDefinitionImpl::kShowTag: p->drawText(pVd->geometry(), pVd, p->m_tag, true, this); break;
    case WzDbAttributeDefinitionImpl::kShowValue:
        if (WzDbMText* pMText = p->embeddedMText())
            pMText->viewportDraw(pVd);
        else
            WzDbText::subViewportDraw(pVd);
        break;
    default: break;
    }
}

std::uint32_t WzDbAttributeDefinition::subSetAttributes(WzGiDrawableTraits* pTraits)
{
    std::uint32_t flags = WzDbText::subSetAttributes(pTraits);
    const auto* p = static_cast<const WzDbAttributeDefinitionImpl*>(WzDbObject::requireReadOpen(this));
    if ((flags & 0x10u) || !p->m_pDatabase) return flags;
    const WzDbObjectId owner = p->ownerId();
    WzDbDatabase* pDb = p->m_pDatabase;
    if (owner.isNull() || owner == pDb->modelSpaceBlockId() || owner == pDb->paperSpaceBlockId()) return flags;
    const int mode = attributeMode(pDb);
    const bool shownConstant = (p->m_flags & WzDbAttributeImpl::kConstant) &&
                               (mode == 2 || (mode == 1 && !(p->m_flags & WzDbAttributeImpl::kInvisible)));
    return shownConstant ? flags : flags | 0x10u;
}

// --- the box of the own drawing ----------------------------------------------------------------

namespace
{
// Far more than the rounding of the few products and sums between the
// record and the box its drawing measures; the glyphs' reach gets more.
// Both far below anything an image shows.
constexpr double kTextBoxMargin = 1e-9;
constexpr double kTextBoxGlyphMargin = 1e-6;
// Squares and products of larger magnitudes overflow on the way.
constexpr double kTextBoxLargest = 1e100;

bool textBoxFinite(const WzGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
bool textBoxFinite(const WzGeVector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
} // namespace

bool WzDbTextImpl::drawnTextBox(const WzDbText* pText, const WzString& text, const WzGiDrawnBoxQuery& query,
                                WzGeExtents3d& box)
{
    // Annotative texts draw per viewport at its scale; a text open for write
    // may align itself again before drawing; fields may change the string.
    if (!query.pContext || isAnnotative(this) || (pText->isWriteEnabled() && isAligned()) || pText->hasFields())
        return false;
    // A text on a hidden layer costs its drawing little, its box its fonts.
    if (!wzDbLayerShown(pText, query)) return false;
    for (const double d : {m_height, m_widthFactor, m_oblique, m_rotation, m_elevation, m_thickness, m_position.x,
                           m_position.y})
        if (!std::isfinite(d)) return false;
    if (!textBoxFinite(m_normal)) return false;
    WzDbDatabase* pDb = query.pContext->database();
    if (!pDb) pDb = m_pDatabase;
    // What drawText and the vectorizer hand the measurer, from the same
    // steps; the record's part once per conversion where one is kept.
    std::unique_ptr<WzGiTextStyle>* pKept = wzDbDrawnBoxTextStyle(resolvedStyleId(), pDb);
    std::unique_ptr<WzGiTextStyle> pMade;
    if (!pKept || !*pKept)
    {
        pMade = std::make_unique<WzGiTextStyle>();
        recordStyle(*pMade, pDb);
    }
    WzGiTextStyle style(pMade ? *pMade : **pKept);
    if (pMade && pKept) *pKept = std::move(pMade);
    if (!text.isEmpty()) switchToCharsetOfText(style, text, pDb);
    // Vertical text is placed glyph by glyph by rules of its own.
    if (style.isVertical()) return false;
    sizeStyle(style, std::fabs(m_height), pDb);
    WzGePoint3d position;
    WzGeVector3d direction;
    placeAt(m_rotation, m_position, position, direction);
    WzGeVector3d u, v;
    wzGiTextVectors(m_normal, direction, style.textSize(), style.xScale(), style.obliquingAngle(), style.isBackward(),
                    style.isUpsideDown(), u, v);
    wzGiPlainTextStyle(style);
    if (!textBoxFinite(position) || !textBoxFinite(u) || !textBoxFinite(v)) return false;
    WzGePoint3d lo(1e20, 1e20, 1e20), hi(-1e20, -1e20, -1e20);
    // Glyphs that fail keep the text's place and are told when drawn.
    if (wzGiTextExtentsWithFontHeight(*query.pContext, style, text.chars(), std::int32_t(text.getLength()), 0u, lo,
                                      hi) != eOk)
        return false;
    if (!textBoxFinite(lo) || !textBoxFinite(hi)) return false;
    WzGeVector3d sweep;
    const WzGeVector3d* pSweep = wzGiThicknessExtrusion(m_normal, m_thickness, sweep);
    WzGeExtents3d own;
    // Glyphs that measure as a point add nothing: the place is a box for that.
    if (!wzGiPlacedTextBox(position, u, v, lo, hi, pSweep, eOk, own)) own.set(position, position);
    if (!own.isValidExtents() || !textBoxFinite(own.minPoint()) || !textBoxFinite(own.maxPoint())) return false;
    // Per axis, relative to what the axis is computed from: the place, the
    // glyphs' reach along u and v and the sweep. An axis made of exact zeros
    // only (a plane text's z) keeps no margin.
    const double gx = std::max(std::fabs(lo.x), std::fabs(hi.x)), gy = std::max(std::fabs(lo.y), std::fabs(hi.y));
    const WzGeVector3d e = pSweep ? *pSweep : WzGeVector3d();
    const WzGePoint3d& a = own.minPoint();
    const WzGePoint3d& b = own.maxPoint();
    const double reach[3] = {std::fabs(u.x) * gx + std::fabs(v.x) * gy, std::fabs(u.y) * gx + std::fabs(v.y) * gy,
                             std::fabs(u.z) * gx + std::fabs(v.z) * gy};
    const double size[3] = {std::max(std::fabs(a.x), std::fabs(b.x)) + std::fabs(position.x) + reach[0] + std::fabs(e.x),
                            std::max(std::fabs(a.y), std::fabs(b.y)) + std::fabs(position.y) + reach[1] + std::fabs(e.y),
                            std::max(std::fabs(a.z), std::fabs(b.z)) + std::fabs(position.z) + reach[2] + std::fabs(e.z)};
    for (const double s : size)
        if (!(s <= kTextBoxLargest)) return false;
    const WzGeVector3d t(size[0] * kTextBoxMargin + reach[0] * kTextBoxGlyphMargin,
                         size[1] * kTextBoxMargin + reach[1] * kTextBoxGlyphMargin,
                         size[2] * kTextBoxMargin + reach[2] * kTextBoxGlyphMargin);
    box.set(a - t, b + t);
    return textBoxFinite(box.minPoint()) && textBoxFinite(box.maxPoint());
}

bool WzDbText::subDrawnBox(WzGeExtents3d& box, const WzGiDrawnBoxQuery& query) const
{
    if (!query.pContext) return false;
    try
    {
        auto* p = static_cast<WzDbTextImpl*>(WzDbObject::requireReadOpen(this));
        const WzRxClass* pClass = dynamicClass();
        if (pClass == WzDbText::desc()) return p->drawnTextBox(this, p->m_textString, query, box);
        // As subWorldDraw shows them; one that shows nothing, per viewport
        // or as multiline text answers none.
        if (pClass == WzDbAttribute::desc())
        {
            const auto* pAttribute = static_cast<const WzDbAttributeImpl*>(p);
            const int mode = attributeMode(query.pContext->database());
            if (mode == 0 || (mode == 1 && (pAttribute->m_flags & WzDbAttributeImpl::kInvisible))) return false;
            if (pAttribute->m_inOwnerViewportPass || pAttribute->drawsPerViewport(this) || pAttribute->embeddedMText())
                return false;
            return p->drawnTextBox(this, p->m_textString, query, box);
        }
        if (pClass == WzDbAttributeDefinition::desc())
        {
            auto* pDefinition = static_cast<WzDbAttributeDefinitionImpl*>(p);
            switch (pDefinition->whatToShowIn(query.pContext->database()))
            {
            case WzDbAttributeDefinitionImpl::kShowTag: return p->drawnTextBox(this, pDefinition->m_tag, query, box);
            case WzDbAttributeDefinitionImpl::kShowValue:
                if (pDefinition->embeddedMText()) return false;
                return p->drawnTextBox(this, p->m_textString, query, box);
            default: return false;
            }
        }
        return false;
    }
    catch (const WzError&)
    {
        return false;  // a record or font that cannot be read: no box, the text is drawn and tells
    }
}
