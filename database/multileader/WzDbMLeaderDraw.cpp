// How a multileader draws: its content (a multiline text or a block built
// for the call), the frame or rules of the text, then per root its leader
// lines with their arrowheads and its landing. One bad piece (a line without
// points, a value that is no number, an attribute that does not open) is
// left out and the rest still draws.

#include <cmath>
#include <vector>

#include "database/annotation/WzDbAnnotativeObjectPE.h"
#include "database/annotation/WzDbObjectContextData.h"
#include "database/blockref/WzDbBlockReference.h"
#include "database/multileader/WzDbLineIntersection.h"
#include "database/multileader/WzDbMLeader.h"
#include "database/multileader/WzDbMLeaderDrawing.h"
#include "database/multileader/WzDbMLeaderImpl.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/scene/WzDbMLeaderStyle.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "database/text/WzDbAttribute.h"
#include "database/filing/helpers/WzDbArrowheadBlocks.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiGeometry.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzGiWorldDraw.h"
#include "runtime/errors/WzError.h"

namespace
{
constexpr double kMlPi = 3.14159265358979323846;

bool mlFinite(const WzGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
bool mlFinite(const WzGeVector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A colour counts as by block in two spellings: the by-block method itself, or an indexed colour
// with index 0. mlIsByLayer does the same with index 256. Testing the method alone would let an
// indexed 0 or 256 pass as an ordinary colour and skip the substitutions made by the callers.
bool mlIsByBlock(const WzCmEntityColor& c)
{
    return c.colorMethod() == WzCmEntityColor::kByBlock ||
           (c.colorMethod() == WzCmEntityColor::kByACI && c.colorIndex() == 0);
}
bool mlIsByLayer(const WzCmEntityColor& c)
{
    return c.colorMethod() == WzCmEntityColor::kByLayer ||
           (c.colorMethod() == WzCmEntityColor::kByACI && c.colorIndex() == 256);
}

// The working data of one draw call.
struct MlDraw
{
    // The pointers are borrowed for the length of one draw call. pRecord points either at the
    // multileader's own record or at per-scale data, so nothing here may free it.
    const WzDbMLeader* pLeader = nullptr;
    const WzDbMLeaderImpl* p = nullptr;
    WzDbMLeaderAnnotContextImpl* pRecord = nullptr;
    WzGiCommonDraw* pDraw = nullptr;
    WzGiGeometry* pGeometry = nullptr;
    WzGiSubEntityTraits* pTraits = nullptr;
    WzDbMLeaderStylePtr pStyle;
    WzDbDatabase* pDb = nullptr;
    // The trait colour as it stood on entry to draw, before any piece set its own. It replaces a
    // by-block colour in the content, lines, rules and frame, so it has to be read before the
    // first setTrueColor or setColor.
    WzCmEntityColor traitsColor;
    int regen = 2;
    // Null unless text content was built. The measures in text belong to it and are filled by
    // drawTextContent; landingExtension and drawTextBoxEdges read both later.
    WzSmartPtr<WzDbMText> pText;
    WzMLeaderTextMeasures text;
    // Kept after the content is drawn, because drawLine intersects leader lines with this same
    // reference to find where they meet the block.
    WzSmartPtr<WzDbBlockReference> pBlock;
    WzGeVector3d normal{0.0, 0.0, 1.0};
    // Two points per root, at 2 * r and 2 * r + 1, with one flag per root in landingDrawn.
    // computeLandings must push exactly this much for each root, even for one without a visible
    // landing, or the entries of later roots shift.
    std::vector<WzGePoint3d> landing;
    std::vector<char> landingDrawn;
};

// The nearest setting wins: the line's own colour if its bit 0x2 is set, then the multileader's
// under the same bit, then the style's. The result may still be by block or by layer; resolving
// that is left to setLineColor.
WzCmEntityColor leaderColorValue(const MlDraw& d, const WzMLeaderLine* pLine)
{
    if (pLine && (pLine->m_overrideFlags & 0x2u)) return pLine->m_lineColor.entityColor();
    if (d.p->m_overrideFlags & 0x2u) return d.p->m_leaderLineColor.entityColor();
    return d.pStyle->leaderLineColor().entityColor();
}

// Resolves both indirect colours before they reach the traits: by block becomes the colour found
// on entry, by layer becomes the multileader's own entity colour. drawArrowhead reads the trait
// colour back for its block, so this has to run before the arrowhead is drawn.
void setLineColor(MlDraw& d, const WzMLeaderLine& line)
{
    WzCmEntityColor c = leaderColorValue(d, &line);
    if (mlIsByBlock(c))
        c = d.traitsColor;
    else if (mlIsByLayer(c))
        c = d.p->m_entityColor;
    d.pTraits->setTrueColor(c);
}

// The colour the landings, rules and frame take after the text.
void setLandingColor(MlDraw& d)
{
    if (d.p->m_overrideFlags & 0x2u)
    {
        const WzCmEntityColor c = d.p->m_leaderLineColor.entityColor();
        d.pTraits->setTrueColor(mlIsByBlock(c) ? d.traitsColor : c);
        return;
    }
    const WzCmColor style = d.pStyle->leaderLineColor();
    switch (style.colorMethod())
    {
    case WzCmEntityColor::kByLayer: d.pTraits->setColor(256); break;
    case WzCmEntityColor::kByBlock: d.pTraits->setTrueColor(d.traitsColor); break;
    case WzCmEntityColor::kNone: d.pTraits->setColor(257); break;
    default: d.pTraits->setTrueColor(style.entityColor()); break;
    }
}

// A by-block linetype is normally not set, so the linetype already in the traits stays in force.
// Without a database there is no by-block id to compare with, and the id is then set as given, as
// it is for regen type 5.
void setLeaderLinetype(MlDraw& d, const WzDbObjectId& id)
{
    if (!d.pDb || d.regen == 5 || id != d.pDb->byBlockLinetypeId()) d.pTraits->setLineType(id);
}

void setLeaderLineweight(MlDraw& d)
{
    const std::int32_t weight =
        (d.p->m_overrideFlags & 0x8u) ? d.p->m_leaderLineWeight : d.pStyle->leaderLineWeight();
    // Weight -2 is by block and is skipped for the same reason as a by-block linetype: the current
    // trait weight then applies.
    if (weight != -2 || d.regen == 5) d.pTraits->setLineWeight(weight);
}

void drawSegment(MlDraw& d, const WzGePoint3d& a, const WzGePoint3d& b)
{
    const WzGePoint3d pts[2] = {a, b};
    d.pGeometry->polyline(2, pts, &d.normal, -1);
}

void drawPoints(MlDraw& d, const std::vector<WzGePoint3d>& pts)
{
    if (pts.size() < 2) return;
    d.pGeometry->polyline(std::uint32_t(pts.size()), pts.data(), &d.normal, -1);
}

// ------------------------------------------------------------------ content

WzSmartPtr<WzDbBlockReference> makeBlockContentReference(const WzDbMLeaderImpl* p, const WzDbMLeader* pLeader,
                                                         const WzDbMLeaderAnnotContextImpl& record,
                                                         const WzDbMLeaderStyle* pStyle)
{
    const MLContent_Block* pContent = record.blockContent();
    if (!pContent) return WzSmartPtr<WzDbBlockReference>();
    const WzSmartPtr<WzDbBlockReference> pRef = WzDbBlockReference::createObject();
    pRef->setBlockTableRecord(pContent->m_blockRecordId);
    const std::uint32_t bits = p->m_overrideFlags;
    const WzCmColor color = (bits & 0x100000u) || !pStyle ? pContent->m_color : pStyle->blockColor();
    pRef->setColor(color, false);
    if (mlFinite(pContent->m_normal)) pRef->setNormal(pContent->m_normal);
    if (mlFinite(pContent->m_location)) pRef->setPosition(pContent->m_location);
    if (pLeader && !pLeader->layerId().isNull()) pRef->setLayer(pLeader->layerId(), false);
    WzGeScale3d scale = pContent->m_scale;
    // The record's scale is used when either scale bit is set, when there is no style, or when bit
    // 0x400 comes with a negative x scale, which keeps a mirrored block mirrored. Otherwise the
    // style's scale is multiplied by the multileader's: a style scale of (1, 1, 1) with m_scale 2
    // gives (2, 2, 2).
    if (!((bits & 0x1000000u) || (bits & 0x200000u) || !pStyle || ((bits & 0x400u) && pContent->m_scale.sx < 0.0)))
    {
        const WzGeScale3d s = pStyle->blockScale();
        scale = WzGeScale3d(s.sx * p->m_scale, s.sy * p->m_scale, s.sz * p->m_scale);
    }
    pRef->setScaleFactors(scale);
    // Same pattern as the scale: with bit 0x400 set, a record rotation further than 1e-10 from
    // zero wins over the style's, even without the rotation override bit 0x400000.
    const bool own = (bits & 0x400000u) || !pStyle || ((bits & 0x400u) && std::fabs(pContent->m_rotation) > 1e-10);
    const double rotation = own ? pContent->m_rotation : pStyle->blockRotation();
    if (std::isfinite(rotation)) pRef->setRotation(rotation);
    return pRef;
}

// An attribute of an annotative definition shows at the definition's current
// annotation scale, as a plain text of that height.
void fitAnnotativeAttributeHeight(WzDbAttribute* pAttribute, const WzDbAttributeDefinition* pDefinition)
{
    if (const WzSmartPtr<WzDbAnnotativeObjectPE> pPE = tryCast<WzDbAnnotativeObjectPE>(pAttribute))
        if (pPE->annotative(pAttribute)) pPE->setAnnotative(pAttribute, false);
    double factor = 1.0;
    const auto* pDefinitionImpl = static_cast<const WzDbEntityImpl*>(WzDbObjectImpl::getImpl(pDefinition));
    if (const WzDbObjectContextDataPtr pData = pDefinitionImpl->currentScaleContextData(pDefinition))
    {
        double scale = 0.0;
        if (pData->getScale(scale) == eOk && std::isfinite(scale) && scale > 0.0) factor = scale;
    }
    const double height = pDefinition->height() * factor;
    if (std::isfinite(height) && height > 0.0) pAttribute->setHeight(height);
}

bool isAnnotativeDefinition(const WzDbAttributeDefinition* pDefinition)
{
    const WzSmartPtr<WzDbAnnotativeObjectPE> pPE = tryCast<WzDbAnnotativeObjectPE>(pDefinition);
    return pPE && pPE->annotative(pDefinition);
}

// Half a turn: upside down and backward, bottom and top, left and right
// justification swapped.
void turnTextHalfTurn(WzDbText* pText)
{
    pText->setMirroredInX(true);
    pText->setMirroredInY(true);
    const int v = pText->verticalMode();
    if (v == 1 || v == 3) pText->setVerticalMode(4 - v);
    const int h = pText->horizontalMode();
    if (h == 0 || h == 2) pText->setHorizontalMode(2 - h);
}

// The attribute values of the block content, each made from its definition
// in the block and drawn after the block under its marker. An entry whose
// definition does not open as one is left out.
void drawBlockAttributes(MlDraw& d)
{
    if (d.p->m_blockAttributes.isEmpty()) return;
    WzGeMatrix3d m = d.pBlock->blockTransform();
    const WzDbMLeaderAnnotContextImpl& r = *d.pRecord;
    WzGeMatrix3d plane;
    plane.setCoordSystem(r.m_planeOrigin, r.m_planeXAxis, r.m_planeYAxis, r.m_planeXAxis.crossProduct(r.m_planeYAxis));
    // For every regen type but 5 the block transform is split in two: m takes the attribute into
    // the coordinates of the record's plane, and the later transformBy(plane) brings it back to
    // the world. The product of both is the plain block transform, so dropping either half would
    // misplace the attribute.
    if (d.regen != 5) m = plane.inverse() * m;
    const bool mirrorText = d.pDb && d.pDb->impl()->m_MIRRTEXT;
    const WzCmEntityColor own = d.p->m_entityColor;
    for (const WzMLeaderBlockAttribute& entry : d.p->m_blockAttributes)
    {
        try
        {
            WzDbObjectPtr pObject;
            if (entry.m_attributeDefinitionId.openObject(pObject, WzDb::kForRead, false) != eOk || !pObject) continue;
            const WzSmartPtr<WzDbAttributeDefinition> pDefinition = tryCast<WzDbAttributeDefinition>(pObject.get());
            if (!pDefinition) continue;
            const WzSmartPtr<WzDbAttribute> pAttribute = WzDbAttribute::createObject();
            if (d.pDb) pAttribute->applyDatabaseDefaults(d.pDb);
            pAttribute->setAttributeFromBlock(pDefinition.get(), WzGeMatrix3d::kIdentity);
            pAttribute->setTextString(entry.m_text);
            if (isAnnotativeDefinition(pDefinition.get())) fitAnnotativeAttributeHeight(pAttribute.get(), pDefinition.get());
            // The turn applies only to a block that is not mirrored (positive determinant) and
            // only while MIRRTEXT is off. It has to come before transformBy, since it changes the
            // flags and modes the text is then transformed with.
            if (d.regen != 5 && d.p->m_textDirectionNegative && m.det() > 0.0 && !mirrorText)
                turnTextHalfTurn(pAttribute.get());
            pAttribute->transformBy(m);
            if (d.regen != 5) pAttribute->transformBy(plane);
            pAttribute->adjustAlignment(d.pDb);
            // A multileader with an explicit colour of its own passes it to every attribute. With
            // by layer or by block the attribute keeps the colour it got from its definition.
            if (!mlIsByLayer(own) && !mlIsByBlock(own))
            {
                WzCmColor c;
                c.setColor(own.color());
                pAttribute->setColor(c, false);
            }
            d.pTraits->setSelectionMarker(15004);
            d.pGeometry->draw(pAttribute.get());
        }
        catch (const WzError&)
        {
            // An attribute that cannot be placed is left out; the others draw.
        }
    }
}

void drawBlockContent(MlDraw& d)
{
    d.pBlock = makeBlockContentReference(d.p, d.pLeader, *d.pRecord, d.pStyle.get());
    if (!d.pBlock) return;
    // The reference is handed straight to the geometry, so a by-block colour is replaced here with
    // the trait colour found on entry.
    if (mlIsByBlock(d.pBlock->color()))
    {
        WzCmColor c;
        c.setColor(d.traitsColor.color());
        d.pBlock->setColor(c, false);
    }
    if (d.regen == 5) d.pBlock->setTransparency(d.pLeader->transparency(), false);
    d.pTraits->setSelectionMarker(15004);
    d.pGeometry->draw(d.pBlock.get());
    drawBlockAttributes(d);
}

// Edges of the text box widened by the gap; mask 15 the closed frame, else
// 2 top, 4 right, 8 bottom, 1 left.
void drawTextBoxEdges(MlDraw& d, int mask, double gap)
{
    if (!d.pText || std::fabs(d.text.width) <= 1e-100 || std::fabs(d.text.height) <= 1e-100) return;
    const WzGeVector3d x = d.pText->direction();
    const WzGeVector3d n = d.pText->normal();
    // v is the half-edge offset stretched to the diagonal: gap / sin 45°. Turned by plus and minus
    // 45° it gives the two corner offsets. With gap 2 and text along x, v is about 2.83 long, plus
    // is (2, 2) and minus is (2, -2), so the top left corner moves by -minus = (-2, 2), outwards
    // on both sides.
    const WzGeVector3d v = x * (gap / std::sin(kMlPi / 4.0));
    const WzGeVector3d plus = WzGeVector3d(v).rotateBy(kMlPi / 4.0, n);
    const WzGeVector3d minus = WzGeVector3d(v).rotateBy(-kMlPi / 4.0, n);
    WzGePoint3d c[5] = {d.text.corners[0] - minus, d.text.corners[1] + plus, d.text.corners[2] + minus,
                        d.text.corners[3] - plus, WzGePoint3d()};
    // The first corner is repeated so that the frame closes and the left edge can be taken as the
    // pair c[3], c[4], like the other edges.
    c[4] = c[0];
    if (mask == 15)
    {
        d.pGeometry->polyline(5, c, &n, -1);
        return;
    }
    if (mask & 2) d.pGeometry->polyline(2, &c[0], &n, -1);
    if (mask & 4) d.pGeometry->polyline(2, &c[1], &n, -1);
    if (mask & 8) d.pGeometry->polyline(2, &c[2], &n, -1);
    if (mask & 1) d.pGeometry->polyline(2, &c[3], &n, -1);
}

// Goes through all roots first and draws once at the end. Horizontal roots ask for a rule that
// continues the landing along the text, vertical roots for the top or bottom edge of the box.
// There is one slot for attachment 5 and one shared by 6 and 8, so among roots that use the same
// slot the last one decides its position.
void drawTextDecorations(MlDraw& d, const MLContent_Text& content)
{
    const WzDbMLeaderAnnotContextImpl& r = *d.pRecord;
    int mask = 0;
    bool haveA = false, haveB = false;
    WzGePoint3d a[2], b[2];
    for (const WzMLeaderRoot& root : r.m_leaderRoots)
    {
        if (root.m_attachmentDirection != 0)
        {
            if (r.m_textTopAttachment != 10 && r.m_textBottomAttachment != 10) continue;
            const WzGePoint3d top = d.text.corners[0] + (d.text.corners[1] - d.text.corners[0]) * 0.5;
            const WzGePoint3d bottom = d.text.corners[2] + (d.text.corners[3] - d.text.corners[2]) * 0.5;
            const double toTop = (top - root.m_connectionPoint).lengthSqrd();
            const double toBottom = (bottom - root.m_connectionPoint).lengthSqrd();
            // A vertical root marks the edge whose midpoint is nearer to its connection point; a
            // tie goes to the bottom. With the midpoints straight below the point at distances 2
            // and 10, the squares are 4 and 100, so the top edge is taken, and marked only if its
            // attachment is 10.
            if (toBottom > toTop)
            {
                if (r.m_textTopAttachment == 10) mask |= 2;
            }
            else if (r.m_textBottomAttachment == 10)
                mask |= 4;
            continue;
        }
        // A landing that runs the same way as the text reaches it from the left, so the left
        // attachment applies; otherwise the right one does.
        const bool sameWay = root.m_doglegDirection.isCodirectionalTo(content.m_direction);
        const int kind = sameWay ? r.m_textLeftAttachment : r.m_textRightAttachment;
        if (kind != 5 && kind != 6 && kind != 8) continue;
        const WzGePoint3d& c = root.m_connectionPoint;
        const WzGeVector3d& dir = root.m_doglegDirection;
        const double l = root.m_landingDistance;
        WzGePoint3d* pLine = kind == 5 ? b : a;
        // The rule starts where the landing ends and runs across the gap and the whole text width.
        // With a landing of 5, a width of 20 and a gap of 1 it goes from 5 to 26 along the dogleg
        // direction.
        pLine[0] = c + dir * l;
        pLine[1] = c + dir * (d.text.width + l + r.m_landingGap);
        (kind == 5 ? haveB : haveA) = true;
    }
    if (!haveA && !haveB && !(mask & 6)) return;
    const WzDbObjectId linetype =
        (d.p->m_overrideFlags & 0x4u) ? d.p->m_leaderLineTypeId : d.pStyle->leaderLineTypeId();
    setLeaderLinetype(d, linetype);
    setLeaderLineweight(d);
    d.pTraits->setSelectionMarker(15002);
    const WzGeVector3d n = content.m_normal;
    if (haveA && mlFinite(a[0]) && mlFinite(a[1])) d.pGeometry->polyline(2, a, &n, -1);
    if (haveB && mlFinite(b[0]) && mlFinite(b[1])) d.pGeometry->polyline(2, b, &n, -1);
    // In this function bit 4 stands for the bottom edge, while drawTextBoxEdges uses 8 for it and
    // 4 for the right one. The mask is translated here: both edges become 2 + 8 = 10, the bottom
    // alone 8, the top alone 2.
    if (mask)
        drawTextBoxEdges(d, (mask & 6) == 6 ? 10 : (mask & 4) ? 8 : 2, r.m_landingGap);
}

// Expects a record whose content is text, which draw checks. The text is built, coloured, measured
// and then drawn. The measures stay in d.text and are needed later for the landing extension, so
// this has to run before computeLandings.
void drawTextContent(MlDraw& d)
{
    d.pText = makeMLeaderMText(d.regen == 5 ? nullptr : d.pLeader, *d.pRecord, true);
    if (!d.pText) return;
    const MLContent_Text& content = *d.pRecord->textContent();
    try
    {
        d.pText->setLinetype(d.pLeader->linetypeId(), false);
        d.pText->setLineWeight(d.pLeader->lineWeight(), false);
        d.pText->setLinetypeScale(d.pLeader->linetypeScale(), false);
        d.pText->setTransparency(d.pLeader->transparency(), false);
    }
    catch (const WzError&)
    {
        // A value the text refuses keeps its default.
    }
    // Bit 0x8000 selects the record's text colour over the style's. Whichever is chosen, by block
    // is then replaced with the colour found on entry.
    const WzCmColor color = (d.p->m_overrideFlags & 0x8000u) ? content.m_color : d.pStyle->textColor();
    d.pText->setColor(color, false);
    if (mlIsByBlock(d.pText->color()))
    {
        WzCmColor c;
        c.setColor(d.traitsColor.color());
        d.pText->setColor(c, false);
    }
    d.text = measureMLeaderText(d.pText.get(), d.pDb);
    d.pTraits->setSelectionMarker(15001);
    d.pGeometry->draw(d.pText.get());
    setLandingColor(d);
    // No frame or rules for a multileader without leaders (type 0), an empty text or a box of no
    // size.
    if (d.p->m_leaderType == 0 || d.pText->contents().isEmpty() || std::fabs(d.text.width) <= 1e-100 ||
        std::fabs(d.text.height) <= 1e-100)
        return;
    if (d.p->m_enableFrameText)
    {
        if (d.regen == 5)
        {
            d.pTraits->setColor(0);
            d.pTraits->setLineWeight(-2);
        }
        d.pTraits->setSelectionMarker(15002);
        drawTextBoxEdges(d, 15, d.pRecord->m_landingGap);
    }
    else
        drawTextDecorations(d, content);
}

// ------------------------------------------------------------------ landings

double landingExtension(const MlDraw& d, const WzMLeaderRoot& root)
{
    const WzDbMLeaderAnnotContextImpl& r = *d.pRecord;
    const MLContent_Text* pContent = r.textContent();
    if (!d.p->m_extendLeaderToText || !pContent || !d.pText || d.p->m_textAttachmentDirection != 0) return 0.0;
    const double t = root.m_doglegDirection.dotProduct(pContent->m_direction);
    // A gap exists only where the text is not flush with the landing's side. A landing running
    // with the text meets its left side, so right aligned text (2) leaves a gap there; one running
    // against it needs left aligned text (0). Centred text (1) has a gap on both sides.
    if (r.m_textAlignment != 1 && !((t >= 0.0 && r.m_textAlignment == 2) || (t < 0.0 && r.m_textAlignment == 0)))
        return 0.0;
    const int kind = t >= 0.0 ? r.m_textLeftAttachment : r.m_textRightAttachment;
    const bool first = kind == 0 || kind == 1 || kind == 7;
    const bool last = kind == 3 || kind == 4;
    if ((!first && !last) || d.text.lineWidths.empty()) return 0.0;
    const double firstWidth = d.text.lineWidths.front(), lastWidth = d.text.lineWidths.back();
    const double w = d.text.corners[1].x - d.text.corners[0].x;
    if (w < firstWidth - 1e-10 || w < lastWidth - 1e-10) return 0.0;
    // With a box width of 10 and a first line of 6, the gap is 4 for left or right aligned text
    // and 2 for centred text, where it is shared by both sides.
    const double e = w - (first ? firstWidth : lastWidth);
    return r.m_textAlignment == 1 ? e / 2.0 : e;
}

// Appends to empty arrays, so it may run only once per draw call. It comes after the content,
// since the extension depends on the measured text.
void computeLandings(MlDraw& d)
{
    for (const WzMLeaderRoot& root : d.pRecord->m_leaderRoots)
    {
        const WzGePoint3d& c = root.m_connectionPoint;
        const WzGeVector3d& dir = root.m_doglegDirection;
        const double l = root.m_landingDistance;
        // A vertical root has no landing: both its points are the connection point, and lines that
        // end on the landing end there.
        if (root.m_attachmentDirection == 1)
        {
            d.landing.push_back(c);
            d.landing.push_back(c);
            d.landingDrawn.push_back(0);
            continue;
        }
        // A spline leader (type 2) gets no landing, nor does a landing of practically zero length.
        // The lines then run to the point where the landing would have ended, c + dir * l, so they
        // still reach the content. With a landing they stop at its start, c.
        const bool dogleg = d.p->m_enableDogleg && std::fabs(l) > 1e-8 && d.p->m_leaderType != 2;
        const WzGePoint3d start = dogleg ? c : c + dir * l;
        const double e = dogleg ? landingExtension(d, root) : 0.0;
        d.landing.push_back(start);
        d.landing.push_back(c + dir * (l + e));
        d.landingDrawn.push_back(dogleg ? 1 : 0);
    }
}

// ------------------------------------------------------------------ lines

void drawArrowhead(MlDraw& d, double size, std::vector<WzGePoint3d>& pts, std::int32_t lineIndex)
{
    if (!std::isfinite(size) || std::fabs(size) <= 1e-10) return;
    if (pts.size() < 2) return;
    const WzGeVector3d v = pts[0] - pts[1];
    const double length = v.length();
    // The head needs a first segment of at least twice its size. With size 3 and a segment of 5
    // there is no head, and the line keeps its full length.
    if (2.0 * size > length) return;
    const WzGeVector3d n = d.normal;
    const double angle = mleaderAngleInPlane(v, n);
    const WzGeVector3d back = v / length * size;
    const WzDbObjectId blockId = arrowheadBlockFor(lineIndex, d.p->m_arrowheads, d.p->m_arrowheadId);
    if (!blockId.isNull())
    {
        const WzSmartPtr<WzDbBlockReference> pRef = WzDbBlockReference::createObject();
        if (!d.pLeader->layerId().isNull()) pRef->setLayer(d.pLeader->layerId(), false);
        WzCmColor c;
        c.setColor(d.pTraits->trueColor().color());
        pRef->setColor(c, false);
        pRef->setBlockTableRecord(blockId);
        pRef->setNormal(n);
        pRef->setPosition(pts[0]);
        pRef->setScaleFactors(WzGeScale3d(size, size, size));
        pRef->setRotation(angle);
        d.pGeometry->draw(pRef.get());
        // A tick is drawn across the end of the line, so the line has to reach the tip and is not
        // shortened.
        if (!isTickArrowheadName(symbolRecordName(blockId))) pts[0] -= back;
        return;
    }
    // Applied from right to left: turn the head in its plane, bring the plane into the world,
    // scale, then move the tip to pts[0]. The triangle is defined with its tip at the origin, 1
    // long and 1/3 wide, so size 3 gives a head 3 long and 1 wide.
    const WzGeMatrix3d m = WzGeMatrix3d::translation((pts[0] - WzGePoint3d::kOrigin)) *
                           WzGeMatrix3d().setToScaling(size) * WzGeMatrix3d::planeToWorld(n) *
                           WzGeMatrix3d::rotation(angle, WzGeVector3d::kZAxis);
    WzGePoint3d tri[3] = {WzGePoint3d(-1.0, 1.0 / 6.0, 0.0), WzGePoint3d(0.0, 0.0, 0.0),
                          WzGePoint3d(-1.0, -1.0 / 6.0, 0.0)};
    for (WzGePoint3d& q : tri) q.transformBy(m);
    // FILLMODE decides between a filled and an outlined head; without a database it is filled.
    const bool fill = !d.pDb || d.pDb->impl()->m_FILLMODE;
    d.pTraits->setFillType(fill ? 1 : 2);
    d.pTraits->setDrawFlags(0x100010u);
    d.pGeometry->polygon(3, tri);
    // Reset at once, so the flags do not carry over to the line drawn next.
    d.pTraits->setDrawFlags(0);
    pts[0] -= back;
}

// Walks the vertices once, so the breaks must come in ascending segment order. Segment i runs from
// vertex i to i + 1. For four points and one break on segment 1, it draws p0, p1, break start, and
// then break end, p2, p3. Several pairs on one segment leave short pieces between one end and the
// next start. Surplus starts or ends without a partner are ignored.
void drawLineWithBreaks(MlDraw& d, const WzMLeaderLine& line, const std::vector<WzGePoint3d>& pts)
{
    std::vector<WzGePoint3d> acc;
    std::size_t v = 0;
    for (const WzMLeaderLineBreak& br : line.m_breaks)
    {
        const std::uint32_t pairs = std::min(br.m_startPoints.length(), br.m_endPoints.length());
        if (pairs == 0) continue;
        while (v < pts.size() && v <= br.m_segmentIndex) acc.push_back(pts[v++]);
        acc.push_back(br.m_startPoints[0]);
        drawPoints(d, acc);
        for (std::uint32_t i = 1; i < pairs; ++i) drawSegment(d, br.m_endPoints[i - 1], br.m_startPoints[i]);
        acc.clear();
        acc.push_back(br.m_endPoints[pairs - 1]);
    }
    while (v < pts.size()) acc.push_back(pts[v++]);
    drawPoints(d, acc);
}

// Drops each point equal to the one kept before it; true when none went.
bool removeRepeatedPoints(std::vector<WzGePoint3d>& pts)
{
    std::vector<WzGePoint3d> kept;
    for (const WzGePoint3d& q : pts)
        if (kept.empty() || !q.isEqualTo(kept.back())) kept.push_back(q);
    const bool none = kept.size() == pts.size();
    pts.swap(kept);
    return none;
}

void drawSpline(MlDraw& d, const WzMLeaderRoot& root, std::vector<WzGePoint3d>& pts)
{
    if (!removeRepeatedPoints(pts) || pts.size() < 2) return;
    WzGeVector3d start = pts[1] - pts[0];
    // On a horizontal root the curve ends along the dogleg direction and so runs smoothly into the
    // content side; on a vertical root it follows its last chord. Directions too short to
    // normalise are left as they are.
    WzGeVector3d end = root.m_attachmentDirection != 0 ? pts.back() - pts[pts.size() - 2] : root.m_doglegDirection;
    if (start.length() > 1e-10) start.normalize();
    if (end.length() > 1e-10) end.normalize();
    WzArray<WzGePoint3d> fit;
    for (const WzGePoint3d& q : pts) fit.append(q);
    const WzGeNurbCurve3d curve(fit, start, end, true, true, 0);
    d.pGeometry->nurbs(curve);
    if (d.regen == 5) return;
    WzDbDatabase* pDb = d.pDb;
    // With SPLFRAME on, the curve's control polygon is drawn as well, in the continuous linetype
    // whatever linetype the leader has.
    if (!pDb || !pDb->impl()->m_SPLFRAME || curve.numControlPoints() <= 0) return;
    d.pTraits->setLineType(pDb->continuousLinetypeId());
    std::vector<WzGePoint3d> frame;
    for (int i = 0; i < curve.numControlPoints(); ++i) frame.push_back(curve.controlPointAt(i));
    d.pGeometry->polyline(std::uint32_t(frame.size()), frame.data(), nullptr, -1);
}

bool allFinite(const std::vector<WzGePoint3d>& pts)
{
    for (const WzGePoint3d& q : pts)
        if (!mlFinite(q)) return false;
    return true;
}

void drawLine(MlDraw& d, const WzMLeaderRoot& root, std::size_t r, const WzMLeaderLine& line)
{
    setLineColor(d, line);
    d.pTraits->setSelectionMarker(std::int64_t(line.m_index) + 1);
    std::vector<WzGePoint3d> pts(line.m_vertices.begin(), line.m_vertices.end());
    const std::uint16_t kind = (line.m_overrideFlags & 0x1u) ? line.m_leaderType : d.p->m_leaderType;
    if (kind == 1 || kind == 2)
    {
        // The stored vertices leave out the last point, which is added here. With a visible
        // landing, or any content other than a block, it is the first landing point of the root.
        // Only a block without a visible landing needs the intersection below.
        if (d.landingDrawn[r] || d.pRecord->m_contentType != 1)
        {
            // A line without vertices draws only its landing.
            if (pts.empty()) return;
            pts.push_back(d.landing[2 * r]);
        }
        else
        {
            // Block connected: where the line from inside the block leaves it.
            if (pts.empty() || !d.pBlock) return;
            // Any connection type but 0 aims from the block's insertion point towards the last
            // vertex. Type 0 aims from the centre of the block's extents against the dogleg
            // direction, back towards the leader's side.
            if (d.pRecord->m_blockConnectionType != 0)
            {
                const WzGePoint3d origin = d.pBlock->position();
                pts.push_back(intersectLineWithEntity(d.pBlock.get(), origin, pts.back() - origin, d.pDb));
            }
            else
            {
                const WzGeExtents3d box = blockReferenceExtents(d.pBlock.get());
                const WzGePoint3d centre = box.minPoint() + (box.maxPoint() - box.minPoint()) * 0.5;
                pts.push_back(intersectLineWithEntity(d.pBlock.get(), centre, -root.m_doglegDirection, d.pDb));
            }
        }
    }
    if (pts.size() < 2 || !allFinite(pts)) return;
    const double size = (line.m_overrideFlags & 0x10u) ? line.m_arrowheadSize : d.pRecord->m_arrowheadSize;
    drawArrowhead(d, size, pts, line.m_index);
    d.pTraits->setSelectionMarker(std::int64_t(line.m_index) + 5001);
    // Set again after the arrowhead, since drawing it goes through the same traits.
    setLineColor(d, line);
    const WzDbObjectId linetype = (line.m_overrideFlags & 0x4u)   ? line.m_lineTypeId
                                  : (d.p->m_overrideFlags & 0x4u) ? d.p->m_leaderLineTypeId
                                                                  : d.pStyle->leaderLineTypeId();
    setLeaderLinetype(d, linetype);
    setLeaderLineweight(d);
    if (kind == 1)
    {
        // Breaks are used only for a multileader that has an object id; one that is not in a
        // database draws its lines whole. drawRoot treats breaks in the landing the same way.
        if (!line.m_breaks.isEmpty() && !d.pLeader->objectId().isNull())
            drawLineWithBreaks(d, line, pts);
        else
            drawPoints(d, pts);
    }
    else if (kind == 2)
        drawSpline(d, root, pts);
}

// Draws the lines first, then the landing. The landing sets no colour, linetype or lineweight of
// its own but takes what the traits hold after the lines, so changing this order changes how it
// looks.
void drawRoot(MlDraw& d, std::size_t r, const WzMLeaderRoot& root)
{
    d.pTraits->setSelectionMarker(std::int64_t(root.m_index) + 10001);
    for (const WzMLeaderLine& line : root.m_leaderLines)
    {
        try
        {
            drawLine(d, root, r, line);
        }
        catch (const WzError&)
        {
            // A line whose pieces cannot be built is left out; the others draw.
        }
    }
    if (!d.landingDrawn[r]) return;
    const WzGePoint3d& from = d.landing[2 * r];
    const WzGePoint3d& to = d.landing[2 * r + 1];
    if (!mlFinite(from) || !mlFinite(to)) return;
    d.pTraits->setSelectionMarker(std::int64_t(root.m_index) + 10001);
    const std::uint32_t pairs = std::min(root.m_breakStartPoints.length(), root.m_breakEndPoints.length());
    if (pairs && !d.pLeader->objectId().isNull())
    {
        drawSegment(d, from, root.m_breakStartPoints[0]);
        for (std::uint32_t i = 1; i < pairs; ++i) drawSegment(d, root.m_breakEndPoints[i - 1], root.m_breakStartPoints[i]);
        drawSegment(d, root.m_breakEndPoints[pairs - 1], to);
        return;
    }
    drawSegment(d, from, to);
}
} // namespace

// The angle of v around normal, in the range from 0 up to but not including 2 pi; 0 if it cannot
// be computed. normal should have unit length. For v = (0, -1, 0) and the z axis, atan2 gives
// -pi/2, which becomes 3 pi/2. The x axis is the one planeToWorld uses, so the angle agrees with
// the matrix in drawArrowhead.
double mleaderAngleInPlane(const WzGeVector3d& v, const WzGeVector3d& normal)
{
    const WzGeVector3d x =
        normal.isEqualTo(WzGeVector3d::kZAxis) ? WzGeVector3d::kXAxis : WzGeMatrix3d::planeToWorld(normal).getCsXAxis();
    const WzGeVector3d y = normal.crossProduct(x);
    double a = std::atan2(v.dotProduct(y), v.dotProduct(x));
    if (!std::isfinite(a)) return 0.0;
    if (a < 0.0) a += 2.0 * kMlPi;
    // A tiny negative angle plus 2 pi can round to exactly 2 pi; that is returned as 0 to keep the
    // range.
    return a >= 2.0 * kMlPi ? 0.0 : a;
}

WzDbObjectId arrowheadIdFor(std::int32_t lineIndex, const WzArray<WzMLeaderArrowheadEntry>& entries,
                            const WzDbObjectId& defaultId)
{
    const std::uint32_t n = entries.length();
    const bool f = n > 0 && entries[0].m_isDefault;
    if (lineIndex == 0)
    {
        if (n >= 2) return f ? entries[0].m_arrowheadId : entries[n - 1].m_arrowheadId;
        if (n == 1) return f ? defaultId : entries[0].m_arrowheadId;
        return defaultId;
    }
    if (lineIndex == 1)
    {
        if (n >= 2) return f ? entries[n - 1].m_arrowheadId : entries[0].m_arrowheadId;
        if (n == 1) return f ? entries[0].m_arrowheadId : defaultId;
        return defaultId;
    }
    return defaultId;
}

// Returns the id only if it opens as a block table record. A null, unopenable or other object
// gives a null id, which makes drawArrowhead draw its built-in triangle.
WzDbObjectId arrowheadBlockFor(std::int32_t lineIndex, const WzArray<WzMLeaderArrowheadEntry>& entries,
                               const WzDbObjectId& defaultId)
{
    const WzDbObjectId id = arrowheadIdFor(lineIndex, entries, defaultId);
    if (id.isNull()) return WzDbObjectId();
    WzDbObjectPtr pObject;
    if (id.openObject(pObject, WzDb::kForRead, false) != eOk || !pObject) return WzDbObjectId();
    return tryCast<WzDbBlockTableRecord>(pObject.get()) ? id : WzDbObjectId();
}

WzSmartPtr<WzDbBlockReference> WzDbMLeaderImpl::blockContentReference(const WzDbMLeader* pLeader,
                                                                      const WzDbMLeaderAnnotContextImpl& record,
                                                                      const WzDbMLeaderStyle* pStyle) const
{
    if (record.m_contentType != 1) return WzSmartPtr<WzDbBlockReference>();
    return makeBlockContentReference(this, pLeader, record, pStyle);
}

// Prefers the multileader's own style and falls back to effectiveStyle when the id is null, does
// not open or is no multileader style.
WzDbMLeaderStylePtr WzDbMLeaderImpl::styleForDraw(const WzDbMLeader* pLeader)
{
    WzDbObjectPtr pObject;
    if (!m_styleId.isNull() && m_styleId.openObject(pObject, WzDb::kForRead, false) == eOk && pObject)
        if (WzDbMLeaderStylePtr pStyle = tryCast<WzDbMLeaderStyle>(pObject.get())) return pStyle;
    return effectiveStyle(pLeader);
}

WzDbMLeaderAnnotContextImpl* WzDbMLeaderImpl::recordForDraw(const WzDbMLeader* pLeader)
{
    if (!m_isAnnotative) return &m_defaultContext;
    try
    {
        return currentContextData(pLeader);
    }
    catch (const WzError&)
    {
        // Per-scale data of another kind: the own record draws instead.
        return &m_defaultContext;
    }
}

// Order matters here. The entry colour is saved first. The content comes before the landings,
// because they need the measured text, and before the lines, because they may end on the block. If
// the content throws, the lines are still drawn with whatever was built up to then.
void WzDbMLeaderImpl::draw(const WzDbMLeader* pLeader, WzGiCommonDraw* pDraw, WzGiGeometry& geometry)
{
    MlDraw d;
    d.pLeader = pLeader;
    d.p = this;
    d.pDraw = pDraw;
    d.pGeometry = &geometry;
    d.pTraits = &pDraw->subEntityTraits();
    d.regen = int(pDraw->regenType());
    d.pDb = m_pDatabase;
    if (!d.pDb && pDraw->context()) d.pDb = pDraw->context()->database();
    d.pStyle = styleForDraw(pLeader);
    d.pRecord = recordForDraw(pLeader);
    if (!d.pRecord || !d.pStyle) return;
    d.traitsColor = d.pTraits->trueColor();
    const WzGeVector3d normal = d.pRecord->m_plane.normal();
    // A plane normal that is not finite or is almost zero is replaced by the z axis, so the
    // drawing functions get a usable unit normal.
    d.normal = mlFinite(normal) && normal.length() > 1e-10 ? normal.normal() : WzGeVector3d::kZAxis;
    try
    {
        if (d.pRecord->m_contentType == 1 && d.pRecord->blockContent())
            drawBlockContent(d);
        else if (d.pRecord->m_contentType == 2 && d.pRecord->textContent())
            drawTextContent(d);
    }
    catch (const WzError&)
    {
        // The content could not be built; the leaders still draw.
    }
    // Type 0 has no leaders, so the content is all there is to draw.
    if (m_leaderType == 0) return;
    computeLandings(d);
    d.pTraits->setTransparency(pLeader->transparency());
    const WzArray<WzMLeaderRoot>& roots = d.pRecord->m_leaderRoots;
    for (std::uint32_t r = 0; r < roots.length(); ++r) drawRoot(d, r, roots[r]);
}

bool WzDbMLeader::subWorldDraw(WzGiWorldDraw* pWd)
{
    auto* p = static_cast<WzDbMLeaderImpl*>(const_cast<WzDbObjectImpl*>(requireReadOpen()));
    if (!pWd) return true;
    // An extents request is answered with the computed box and draws nothing. It is tested before
    // the annotative case, so annotative multileaders report their extents here too.
    if (pWd->regenType() == kWzGiForExtents)
    {
        WzGeExtents3d box;
        p->drawingExtents(this, box, pWd->context() ? pWd->context()->database() : nullptr);
        if (box.isValidExtents()) pWd->geometry().setExtents(box);
        return true;
    }
    // For regen types below 6, false leaves an annotative multileader to subViewportDraw, which
    // draws it through the same draw function.
    if (p->m_isAnnotative && int(pWd->regenType()) < 6) return false;
    p->draw(this, pWd, pWd->geometry());
    return true;
}

void WzDbMLeader::subViewportDraw(WzGiViewportDraw* pVd)
{
    auto* p = static_cast<WzDbMLeaderImpl*>(const_cast<WzDbObjectImpl*>(requireReadOpen()));
    if (!pVd) return;
    p->draw(this, pVd, pVd->geometry());
}
