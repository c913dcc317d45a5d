// The multileader's extents without drawing (its content's box, its leader
// lines' points and their arrowheads) and the effective style it draws with
// when its own style does not open.

#include <cmath>

#include "database/blockref/WzDbBlockReference.h"
#include "database/multileader/WzDbMLeader.h"
#include "database/multileader/WzDbMLeaderDrawing.h"
#include "database/multileader/WzDbMLeaderImpl.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/scene/WzDbMLeaderStyle.h"
#include "database/scene/WzDbMLeaderStyleImpl.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "runtime/errors/WzError.h"

namespace
{
// False as soon as one coordinate is NaN or infinite, so a single bad value rejects the whole
// point.
bool mlxFinite(const WzGePoint3d& q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z); }

// Only finite points widen a box.
void mlxAdd(WzGeExtents3d& box, const WzGePoint3d& q)
{
    if (mlxFinite(q)) box.addPoint(q);
}

// Takes the other box whole or not at all: one that is empty, or has a non-finite corner, leaves
// the target as it was instead of adding its good corner alone.
void mlxAdd(WzGeExtents3d& box, const WzGeExtents3d& other)
{
    if (other.isValidExtents() && mlxFinite(other.minPoint()) && mlxFinite(other.maxPoint()))
        box.addExtents(other);
}

// The box moved by v, added to itself.
WzGeExtents3d mlxSwept(const WzGeExtents3d& box, const WzGeVector3d& v)
{
    // An empty box comes back unchanged, since its corners hold no place that could be moved.
    WzGeExtents3d out = box;
    if (!box.isValidExtents()) return out;
    // The two moved corners are enough because the box is axis-aligned: x from 0 to 4 swept by 1
    // becomes 0 to 5.
    mlxAdd(out, box.minPoint() + v);
    mlxAdd(out, box.maxPoint() + v);
    return out;
}

// Adds the arrowhead at pts[0], the tip, turned along the first segment. pts needs the tip and at
// least one further point, because the direction comes from pts[0] - pts[1]. An early return
// leaves the box untouched.
void mlxArrowheadExtents(const WzDbMLeaderImpl* p, const WzDbMLeaderAnnotContextImpl& r,
                         const WzArray<WzGePoint3d>& pts, std::int32_t lineIndex, WzGeExtents3d& box)
{
    const double s = r.m_arrowheadSize;
    if (!std::isfinite(s) || std::fabs(s) <= 1e-10 || pts.length() < 2) return;
    const WzGeVector3d v = pts[0] - pts[1];
    // An arrowhead counts only when the first segment is at least twice its size: size 2.5 needs a
    // length of 5. The negated comparison also turns away a NaN length, which a plain "less than"
    // would let through.
    if (!(v.length() >= 2.0 * s)) return;
    WzGeVector3d n = r.m_plane.normal();
    // A zero or NaN normal gives no plane to measure the angle in, so the world z axis stands in
    // for it.
    if (!(n.length() > 1e-10)) n = WzGeVector3d::kZAxis;
    // v runs from the second point towards the tip, so the angle turns the arrowhead's own +x axis
    // to point out through the tip.
    const double a = mleaderAngleInPlane(v, n);
    const WzDbObjectId blockId = arrowheadBlockFor(lineIndex, p->m_arrowheads, p->m_arrowheadId);
    if (blockId.isNull())
    {
        // The rightmost factor acts first: turn in the plane, take the plane to the world, scale,
        // then move to the tip. The move has to come last, or the tip's position would be scaled
        // and turned as well. With size 3, angle 0, normal z and tip (10, 0, 0), the corner (-1,
        // 1/6, 0) lands on (7, 0.5, 0).
        const WzGeMatrix3d m = WzGeMatrix3d::translation((pts[0] - WzGePoint3d::kOrigin)) * WzGeMatrix3d().setToScaling(s) *
                               WzGeMatrix3d::planeToWorld(n) * WzGeMatrix3d::rotation(a, WzGeVector3d::kZAxis);
        // The default arrowhead as a unit triangle with its tip at the origin, 1 long and 1/3
        // wide, so size 3 gives a head 3 long and 1 wide.
        const WzGePoint3d tri[3] = {WzGePoint3d(-1.0, 1.0 / 6.0, 0.0), WzGePoint3d(0.0, 0.0, 0.0),
                                    WzGePoint3d(-1.0, -1.0 / 6.0, 0.0)};
        for (WzGePoint3d q : tri) mlxAdd(box, q.transformBy(m));
        return;
    }
    // A temporary reference serves only to ask the block for its extents. It gets the same tip,
    // size and angle as the triangle above, so the block's origin falls on the tip.
    const WzSmartPtr<WzDbBlockReference> pRef = WzDbBlockReference::createObject();
    pRef->setBlockTableRecord(blockId);
    pRef->setNormal(n);
    pRef->setPosition(pts[0]);
    pRef->setScaleFactors(WzGeScale3d(s, s, s));
    pRef->setRotation(a);
    WzGeExtents3d ext;
    // A block that reports no extents adds nothing, and the leader's points still count.
    if (pRef->getGeomExtents(ext) == eOk) mlxAdd(box, ext);
}
// Every value of a style (not its name, description or state).
void copyStyleValues(WzDbMLeaderStyleImpl& s, const WzDbMLeaderStyleImpl& c)
{
    // The copy goes member by member, so a value added to the style must be added here too;
    // otherwise effectiveStyle keeps the default for it instead of the current style's value.
    s.m_drawMLeaderOrderType = c.m_drawMLeaderOrderType;
    s.m_drawLeaderOrderType = c.m_drawLeaderOrderType;
    s.m_contentType = c.m_contentType;
    s.m_textLeftAttachmentType = c.m_textLeftAttachmentType;
    s.m_textRightAttachmentType = c.m_textRightAttachmentType;
    s.m_textAngleType = c.m_textAngleType;
    s.m_textAlignmentType = c.m_textAlignmentType;
    s.m_blockConnectionType = c.m_blockConnectionType;
    s.m_firstSegmentAngleConstraint = c.m_firstSegmentAngleConstraint;
    s.m_secondSegmentAngleConstraint = c.m_secondSegmentAngleConstraint;
    s.m_maxLeaderSegmentPoints = c.m_maxLeaderSegmentPoints;
    s.m_flagBits = c.m_flagBits;
    s.m_leaderLineType = c.m_leaderLineType;
    s.m_leaderLineTypeId = c.m_leaderLineTypeId;
    s.m_leaderLineColor = c.m_leaderLineColor;
    s.m_leaderLineWeight = c.m_leaderLineWeight;
    s.m_enableDogleg = c.m_enableDogleg;
    s.m_landingGap = c.m_landingGap;
    s.m_enableLanding = c.m_enableLanding;
    s.m_doglegLength = c.m_doglegLength;
    s.m_arrowSymbolId = c.m_arrowSymbolId;
    s.m_arrowSize = c.m_arrowSize;
    s.m_defaultMTextContents = c.m_defaultMTextContents;
    s.m_textStyleId = c.m_textStyleId;
    s.m_textAlignAlwaysLeft = c.m_textAlignAlwaysLeft;
    s.m_textColor = c.m_textColor;
    s.m_textHeight = c.m_textHeight;
    s.m_enableFrameText = c.m_enableFrameText;
    s.m_alignSpace = c.m_alignSpace;
    s.m_unfiledFlag = c.m_unfiledFlag;
    s.m_blockId = c.m_blockId;
    s.m_blockColor = c.m_blockColor;
    s.m_blockScale = c.m_blockScale;
    s.m_enableBlockScale = c.m_enableBlockScale;
    s.m_blockRotation = c.m_blockRotation;
    s.m_enableBlockRotation = c.m_enableBlockRotation;
    s.m_scaleFactor = c.m_scaleFactor;
    s.m_overwritePropertyValue = c.m_overwritePropertyValue;
    s.m_annotative = c.m_annotative;
    s.m_breakGapSize = c.m_breakGapSize;
    s.m_textAttachmentDirection = c.m_textAttachmentDirection;
    s.m_topTextAttachmentType = c.m_topTextAttachmentType;
    s.m_bottomTextAttachmentType = c.m_bottomTextAttachmentType;
    s.m_group298Flag = c.m_group298Flag;
}
} // namespace

// Adds the vertices of each leader line and the point where the line meets its root. With
// arrowheads false, only these points count.
void WzDbMLeaderImpl::leaderExtents(const WzDbMLeaderAnnotContextImpl& r, WzGeExtents3d& box, bool arrowheads) const
{
    for (const WzMLeaderRoot& root : r.m_leaderRoots)
    {
        // With a dogleg the lines end at the connection point. Without one they run on to the far
        // end of the landing: connection point (0, 0), direction (1, 0) and landing distance 2
        // give a start of (0, 0) with it and (2, 0) without it.
        const bool dogleg = m_enableDogleg && root.m_attachmentDirection != 1 && root.m_landingDistance > 1e-8 &&
                            m_leaderType != 2;
        const WzGePoint3d start =
            dogleg ? root.m_connectionPoint : root.m_connectionPoint + root.m_doglegDirection * root.m_landingDistance;
        for (const WzMLeaderLine& line : root.m_leaderLines)
        {
            // Added inside the loop over the lines, so a root without lines adds nothing to the
            // box.
            mlxAdd(box, start);
            for (const WzGePoint3d& q : line.m_vertices) mlxAdd(box, q);
            if (!arrowheads) continue;
            // The start is appended to a copy, leaving the record's vertices alone. It gives a
            // line with a single vertex the second point that the arrowhead's direction needs.
            WzArray<WzGePoint3d> pts = line.m_vertices;
            pts.append(start);
            mlxArrowheadExtents(this, r, pts, line.m_index, box);
        }
    }
}

// Finds one point that stands for the content: the centre of a block, a point half the width along
// a text, or else a point on the first root. Block or text kinds whose content is absent fall
// through to the root. When the result is false, point has not been set.
bool WzDbMLeaderImpl::contentReferencePoint(const WzDbMLeader* pLeader, WzDbMLeaderAnnotContextImpl& r,
                                            WzGePoint3d& point)
{
    if (r.m_contentType == 1 && r.blockContent())
    {
        const WzDbMLeaderStylePtr pStyle = styleForDraw(pLeader);
        const WzSmartPtr<WzDbBlockReference> pRef = blockContentReference(pLeader, r, pStyle.get());
        if (!pRef) return false;
        const WzGeExtents3d box = blockReferenceExtents(pRef.get());
        // The centre of the box: corners (2, 0) and (6, 4) give (4, 2).
        point = box.minPoint() + (box.maxPoint() - box.minPoint()) * 0.5;
        return true;
    }
    if (r.m_contentType == 2 && r.textContent())
    {
        const WzSmartPtr<WzDbMText> pText = makeMLeaderMText(nullptr, r, true);
        if (!pText) return false;
        const WzMLeaderTextMeasures m = measureMLeaderText(pText.get(), m_pDatabase);
        // Half the measured width along the text's direction: location (10, 5), direction (1, 0)
        // and width 6 give (13, 5).
        point = r.textContent()->m_location + pText->direction() * (m.width / 2.0);
        return true;
    }
    if (r.m_leaderRoots.isEmpty()) return false;
    const WzMLeaderRoot& root = r.m_leaderRoots[0];
    point = root.m_connectionPoint;
    // Without content the point moves to the far end of the landing; the other kinds that get here
    // stay at the connection point.
    if (r.m_contentType == 0) point += root.m_doglegDirection * root.m_landingDistance;
    return true;
}

WzResult WzDbMLeaderImpl::contentExtents(const WzDbMLeader* pLeader, WzGeExtents3d& box, WzDbDatabase* pDb)
{
    WzDbMLeaderAnnotContextImpl& r = *recordForDraw(pLeader);
    // The kind is read from the default context while the values come from the record chosen for
    // drawing. The two are separate objects, so the cases below test the record's content again
    // before using it.
    switch (m_defaultContext.m_contentType)
    {
    case 0:
    {
        WzGePoint3d q;
        if (contentReferencePoint(pLeader, r, q)) mlxAdd(box, q);
        return eOk;
    }
    case 1:
    {
        // Only a default context without block content reports eNotApplicable. A missing block in
        // the drawn record is simply nothing to measure and returns eOk.
        if (!m_defaultContext.blockContent()) return eNotApplicable;
        const MLContent_Block* pContent = r.blockContent();
        if (!pContent || pContent->m_blockRecordId.isNull()) return eOk;
        const WzDbMLeaderStylePtr pStyle = styleForDraw(pLeader);
        const WzSmartPtr<WzDbBlockReference> pRef = WzDbBlockReference::createObject();
        pRef->setBlockTableRecord(pContent->m_blockRecordId);
        if (mlxFinite(pContent->m_location)) pRef->setPosition(pContent->m_location);
        pRef->setNormal(pContent->m_normal);
        const std::uint32_t bits = m_overrideFlags;
        // The content's own scale wins when either scale bit is set, when no style is at hand, or
        // when the content type is overridden and the x scale is negative, which keeps a mirrored
        // block mirrored. With only bit 0x400 set, an x scale of -1 is kept, while 2 gives way to
        // the style's block scale.
        const bool ownScale = (bits & 0x1000000u) || (bits & 0x200000u) || !pStyle ||
                              ((bits & 0x400u) && pContent->m_scale.sx < 0.0);
        pRef->setScaleFactors(ownScale ? pContent->m_scale : pStyle->blockScale());
        // The same choice for the rotation: with only bit 0x400 set, a rotation of 0.5 is kept,
        // while 0 gives way to the style's.
        const bool ownRotation =
            (bits & 0x400000u) || !pStyle || ((bits & 0x400u) && std::fabs(pContent->m_rotation) > 1e-10);
        const double rotation = ownRotation ? pContent->m_rotation : pStyle->blockRotation();
        if (std::isfinite(rotation)) pRef->setRotation(rotation);
        WzGeExtents3d ext;
        if (pRef->getGeomExtents(ext) == eOk) mlxAdd(box, ext);
        return eOk;
    }
    case 2:
    {
        const WzSmartPtr<WzDbMText> pText = makeMLeaderMText(pLeader, r, true);
        if (!pText) return eOk;
        // An empty text is left out only when there are no leaders either; with a root present its
        // laid-out box still counts.
        if (pText->contents().isEmpty() && r.m_leaderRoots.isEmpty()) return eOk;
        // A database passed in takes precedence over the multileader's own for the fonts that
        // measure the text.
        const WzMLeaderTextMeasures m = measureMLeaderText(pText.get(), pDb ? pDb : m_pDatabase);
        // The text gets a box of its own first, so that the gaps below widen the text alone and
        // not what the caller's box already holds.
        WzGeExtents3d text;
        for (const WzGePoint3d& q : m.corners) mlxAdd(text, q);
        const WzGeVector3d x = pText->direction() * r.m_landingGap;
        // One landing gap on both sides along the text: x from 0 to 4 with a gap of 1 becomes 0 to
        // 5, then -1 to 5.
        text = mlxSwept(mlxSwept(text, x), -x);
        // Attachment direction 1 adds a gap along direction x normal as well: direction (1, 0, 0)
        // and normal (0, 0, 1) give (0, -1, 0), which is below the text.
        if (m_textAttachmentDirection == 1) text = mlxSwept(text, pText->direction().crossProduct(pText->normal()) * r.m_landingGap);
        mlxAdd(box, text);
        return eOk;
    }
    default: return eOk;
    }
}

void WzDbMLeaderImpl::drawingExtents(const WzDbMLeader* pLeader, WzGeExtents3d& box, WzDbDatabase* pDb)
{
    try
    {
        // The returned code is dropped on purpose of the same rule as the catch: whatever the
        // content reports, the leaders are measured next.
        contentExtents(pLeader, box, pDb);
    }
    catch (const WzError&)
    {
        // A content that cannot be built adds nothing; the leaders still count.
    }
    // This call stands outside the try, so an error raised while measuring the leaders reaches the
    // caller.
    leaderExtents(*recordForDraw(pLeader), box, true);
}

// Builds a fresh style in three layers, each over the last: the defaults, the database's current
// multileader style, then the entity's overridden values. The order matters, as copying the
// current style later would wipe out the overrides. The current style is only read, so changes to
// the result do not reach it.
WzDbMLeaderStylePtr WzDbMLeaderImpl::effectiveStyle(const WzDbMLeader* pLeader)
{
    const WzDbMLeaderStylePtr pStyle = WzDbMLeaderStyle::createObject();
    auto* s = static_cast<WzDbMLeaderStyleImpl*>(WzDbObjectImpl::getImpl(pStyle.get()));
    if (m_pDatabase)
    {
        WzDbObjectPtr pObject;
        const WzDbObjectId currentId = m_pDatabase->impl()->m_CMLEADERSTYLE;
        if (!currentId.isNull() && currentId.openObject(pObject, WzDb::kForRead, false) == eOk && pObject)
            // A current style of another kind gives the defaults: the
            // drawing goes on.
            if (const WzDbMLeaderStylePtr pCurrent = tryCast<WzDbMLeaderStyle>(pObject.get()))
                copyStyleValues(*s, *static_cast<const WzDbMLeaderStyleImpl*>(WzDbObjectImpl::getImpl(pCurrent.get())));
    }
    // The entity's own values of what it overrides, in the order of the bits.
    // The getters below throw only for per-scale data of another kind, which
    // the drawing replaces by the own record: those bits keep the style's.
    WzDbMLeaderAnnotContextImpl& r = *recordForDraw(pLeader);
    const auto own = [](auto&& set) {
        try
        {
            set();
        }
        catch (const WzError&)
        {
            // The current style's value stays.
        }
    };
    const std::uint32_t bits = m_overrideFlags;
    // The record's gap, arrowhead size and text height include the context scale, while the style
    // holds them without it, hence the divisions below: an arrowhead of 9 at scale 50 gives 0.18.
    // A zero or non-finite scale counts as 1, which avoids dividing by it.
    const double scale = std::isfinite(r.m_contextScale) && r.m_contextScale != 0.0 ? r.m_contextScale : 1.0;
    if (bits & 0x1u) s->m_leaderLineType = std::int16_t(m_leaderType);
    if (bits & 0x2u) s->m_leaderLineColor = m_leaderLineColor;
    if (bits & 0x4u) s->m_leaderLineTypeId = m_leaderLineTypeId;
    if (bits & 0x8u) s->m_leaderLineWeight = m_leaderLineWeight;
    if (bits & 0x10u) s->m_enableLanding = m_enableLanding;
    if (bits & 0x20u) s->m_landingGap = r.m_landingGap / scale;
    // An overridden dogleg is on only with attachment direction 0; any other direction switches it
    // off in the style, whatever the entity's flag says.
    if (bits & 0x40u) s->m_enableDogleg = m_textAttachmentDirection == 0 && m_enableDogleg;
    if (bits & 0x80u) own([&] { s->m_doglegLength = pLeader->doglegLength(); });
    if (bits & 0x100u) s->m_arrowSymbolId = m_arrowheadId;
    if (bits & 0x200u) s->m_arrowSize = r.m_arrowheadSize / scale;
    if (bits & 0x400u) own([&] { s->m_contentType = std::int16_t(pLeader->contentType()); });
    if (bits & 0x800u) s->m_textStyleId = m_textStyleId;
    if (bits & 0x1000u) s->m_textLeftAttachmentType = std::int16_t(r.m_textLeftAttachment);
    if (bits & 0x2000u) s->m_textAngleType = std::int16_t(m_textAngleType);
    if (bits & 0x4000u) s->m_textAlignmentType = std::int16_t(r.m_textAlignment);
    if (bits & 0x8000u) s->m_textColor = m_textColor;
    if (bits & 0x10000u) s->m_textHeight = r.m_textHeight / scale;
    if (bits & 0x20000u) s->m_enableFrameText = m_enableFrameText;
    // The default text alone, without its field (a style outside any
    // database holds none): height, colour and text style have bits of
    // their own.
    if (bits & 0x40000u) own([&] {
        if (const WzSmartPtr<WzDbMText> pText = makeMLeaderMText(pLeader, r, true))
            s->m_defaultMTextContents = pText->contents();
    });
    if (bits & 0x80000u) s->m_blockId = m_blockContentId;
    if (bits & 0x100000u) own([&] { s->m_blockColor = pLeader->blockContentColor(); });
    if (bits & 0x200000u) own([&] { s->m_blockScale = pLeader->blockContentScale(); });
    if (bits & 0x400000u) own([&] { s->m_blockRotation = pLeader->blockContentRotation(); });
    if (bits & 0x800000u) s->m_blockConnectionType = std::int16_t(r.m_blockConnectionType);
    // An annotative multileader gives the style a scale factor of 0 in place of its own scale.
    if (bits & 0x1000000u) s->m_scaleFactor = m_isAnnotative ? 0.0 : m_scale;
    if (bits & 0x2000000u) s->m_textRightAttachmentType = std::int16_t(r.m_textRightAttachment);
    if (bits & 0x8000000u) s->m_textAttachmentDirection = std::int16_t(m_textAttachmentDirection);
    if (bits & 0x10000000u) s->m_topTextAttachmentType = std::int16_t(r.m_textTopAttachment);
    if (bits & 0x20000000u) s->m_bottomTextAttachmentType = std::int16_t(r.m_textBottomAttachment);
    // The style's group-298 flag is the one the multileader takes its
    // extend-to-text flag from.
    if (bits & 0x40000000u) s->m_group298Flag = m_extendLeaderToText;
    return pStyle;
}

// Starts from an empty box, so what the caller passed in is not merged. The null database makes
// the text measure with the multileader's own. The result is eOk even when nothing could be added,
// so the box itself shows whether there are extents.
WzResult WzDbMLeader::subGetGeomExtents(WzGeExtents3d& extents) const
{
    auto* p = static_cast<WzDbMLeaderImpl*>(const_cast<WzDbObjectImpl*>(requireReadOpen()));
    extents = WzGeExtents3d();
    p->drawingExtents(this, extents, nullptr);
    return eOk;
}
