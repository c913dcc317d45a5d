// The multileader under a matrix: every record's points, vectors and sizes,
// mirroring of text and block content, and the placement helpers the
// transform shares with the layout (first connection, content placement,
// the text-only adjustment and the block content's base point).

#include <cmath>

#include "database/annotation/WzDbContextDataSet.h"
#include "database/annotation/WzDbMLeaderObjectContextData.h"
#include "database/blockref/WzDbBlockReference.h"
#include "database/multileader/WzDbLineIntersection.h"
#include "database/multileader/WzDbMLeader.h"
#include "database/multileader/WzDbMLeaderDrawing.h"
#include "database/multileader/WzDbMLeaderImpl.h"
#include "database/registry/WzDbDatabase.h"
#include "database/scene/WzDbMLeaderStyle.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "runtime/errors/WzError.h"

namespace
{
const WzString kMLeaderTransformScalesName(kWzAnnotationScalesCollection);
} // namespace

// Normal Z and direction X give Y. If the two are parallel the result stays a zero vector, and
// offsets along it have no effect.
WzGeVector3d mleaderTextUp(const WzDbMText* pText)
{
    WzGeVector3d y = pText->normal().crossProduct(pText->direction());
    mleaderUnit(y);
    return y;
}

// Leaves zero, vanishing and non-finite vectors as they are instead of dividing by their length,
// so a caller cannot count on a unit result from degenerate input.
void mleaderUnit(WzGeVector3d& v)
{
    const double length = v.length();
    if (std::isfinite(length) && length > 1e-300) v /= length;
}

// A reference without valid extents yields a box of no size at its position, so its centre is
// still a usable start for a ray.
WzGeExtents3d blockReferenceExtents(const WzDbBlockReference* pRef)
{
    WzGeExtents3d box;
    if (pRef->getGeomExtents(box) != eOk || !box.isValidExtents()) box = WzGeExtents3d(pRef->position(), pRef->position());
    return box;
}

// Visits the default context first and then each multileader record of the annotation scales. With
// annotativeOnly set, a leader that is not annotative stops after the default. The visitor gets
// the live records and may change them.
void WzDbMLeaderImpl::forEachRecord(bool annotativeOnly, const std::function<void(WzDbMLeaderAnnotContextImpl&)>& visit)
{
    visit(m_defaultContext);
    if (annotativeOnly && !m_isAnnotative) return;
    WzDbContextDataSet* pSet = contextDataSet();
    const WzDbContextDataList* pList = pSet ? pSet->findCollection(kMLeaderTransformScalesName) : nullptr;
    for (WzDbContextDataIterator it(pList); !it.done(); it.next())
    {
        const WzDbObjectContextDataPtr pData = it.contextData();
        const WzSmartPtr<WzDbMLeaderObjectContextData> pOwn = tryCast<WzDbMLeaderObjectContextData>(pData.get());
        // Data of another kind hold no multileader geometry to change.
        if (!pOwn) continue;
        visit(*static_cast<WzDbMLeaderObjectContextDataImpl*>(WzDbObjectImpl::getImpl(pOwn.get())));
    }
}

// Measures a text built for this call. The optional output hands that text over and may be null,
// in which case the measures are only defaults.
WzMLeaderTextMeasures WzDbMLeaderImpl::measureText(const WzDbMLeader* pLeader, WzDbMLeaderAnnotContextImpl& record,
                                                   bool underline, WzSmartPtr<WzDbMText>* pTextOut)
{
    const WzSmartPtr<WzDbMText> pText = makeMLeaderMText(pLeader, record, underline);
    if (pTextOut) *pTextOut = pText;
    return measureMLeaderText(pText.get(), m_pDatabase);
}

// Looks for the connection in falling order: the first leader root, the edge of the text, the
// block's location. With none of these only the direction is set, to zero, and the point keeps the
// caller's value.
void WzDbMLeaderImpl::getFirstConnection(const WzDbMLeader* pLeader, WzDbMLeaderAnnotContextImpl& record,
                                         WzGePoint3d& point, WzGeVector3d& direction)
{
    if (WzMLeaderRoot* pRoot = firstRoot(record.m_leaderRoots))
    {
        point = pRoot->m_connectionPoint;
        direction = pRoot->m_doglegDirection;
        return;
    }
    if (record.m_contentType == 2 && record.textContent())
    {
        WzSmartPtr<WzDbMText> pText;
        const WzMLeaderTextMeasures text = measureText(pLeader, record, false, &pText);
        if (!pText) throw WzError(eInvalidIndex);
        const WzGeVector3d y = mleaderTextUp(pText.get());
        // Corners 2 and 3 bound the bottom edge, so this is its midpoint, lowered by the landing
        // gap.
        if (m_textAttachmentDirection != 0)
            point = text.corners[2] + (text.corners[3] - text.corners[2]) * 0.5 - y * record.m_landingGap;
        else
            point = offsetByTextAttachment(text.corners[0] - WzGeVector3d::kXAxis * (m_doglegLength + record.m_landingGap), y,
                                           record.m_textLeftAttachment, text);
        direction = WzGeVector3d::kXAxis;
        return;
    }
    if (record.m_contentType == 1 && record.blockContent())
    {
        point = record.blockContent()->m_location;
        direction = WzGeVector3d::kXAxis;
        return;
    }
    direction = WzGeVector3d();
}

// Shifts text that has no leader by half the difference between its height and the style's. It
// acts only with a valid style, override bit 0x20 clear, no roots and text content.
void WzDbMLeaderImpl::adjustTextOnlyLocation(const WzDbMLeader* pLeader, WzDbMLeaderAnnotContextImpl& record)
{
    static_cast<void>(pLeader);
    MLContent_Text* pText = record.textContent();
    if (!m_styleId.isValid() || (m_overrideFlags & 0x20u) || !record.m_leaderRoots.isEmpty() || record.m_contentType != 2 ||
        !pText)
        return;
    WzDbObjectPtr pObject;
    if (m_styleId.openObject(pObject, WzDb::kForRead, false) != eOk) return;
    const WzDbMLeaderStylePtr pStyle = tryCast<WzDbMLeaderStyle>(pObject.get());
    if (!pStyle) return;
    // A record height of 0.3 against a style height of 0.2 moves the text 0.05 up; a smaller
    // height than the style's moves it down.
    const double d = (record.m_textHeight - pStyle->textHeight()) / 2.0;
    pText->m_location += pText->m_normal.crossProduct(pText->m_direction) * d;
}

// Sets the content's location so that its connecting side meets the given point. The direction
// must be a unit vector, since the dogleg length and the gap are laid off along it.
void WzDbMLeaderImpl::placeContent(const WzDbMLeader* pLeader, WzDbMLeaderAnnotContextImpl& record,
                                   const WzGePoint3d& point, const WzGeVector3d& direction)
{
    if (record.m_contentType == 1 && record.blockContent())
    {
        MLContent_Block& block = *record.blockContent();
        const WzDbMLeaderStylePtr pStyle = styleForDraw(pLeader);
        // Built at the origin, the reference yields an intersection that is directly the offset
        // from the insertion point. The old location would otherwise be counted in.
        block.m_location = WzGePoint3d::kOrigin;
        const WzSmartPtr<WzDbBlockReference> pRef = blockContentReference(pLeader, record, pStyle.get());
        if (!pRef) return;
        const WzGePoint3d landed = point + direction * m_doglegLength;
        if (record.m_blockConnectionType == 0)
        {
            WzGeExtents3d box;
            if (pRef->getGeomExtents(box) != eOk || !box.isValidExtents())
                box = WzGeExtents3d(WzGePoint3d::kOrigin, WzGePoint3d::kOrigin);
            const WzGePoint3d c = box.minPoint() + (box.maxPoint() - box.minPoint()) * 0.5;
            // The ray leaves the centre against the leader's direction to find the facing side.
            // For a plain rectangle from (0,0) to (4,2) and direction +X it meets (0,1), so a
            // landing at (10,5) puts the block at (10,4).
            const WzGePoint3d q = intersectLineWithEntity(pRef.get(), c, -direction, m_pDatabase);
            block.m_location = landed - (q - WzGePoint3d::kOrigin);
        }
        else if (m_enableDogleg && std::fabs(m_doglegLength) > 1e-8 && m_leaderType != 2)
        {
            // Here the ray starts at the insertion point instead of the centre of the extents.
            const WzGePoint3d q = intersectLineWithEntity(pRef.get(), pRef->position(), -direction, m_pDatabase);
            block.m_location = landed - (q - WzGePoint3d::kOrigin);
        }
        else
            block.m_location = landed;
        return;
    }
    if (record.m_contentType == 2 && record.textContent())
    {
        MLContent_Text& content = *record.textContent();
        // Every shift below adds to this starting value, so the old location must be replaced
        // first.
        content.m_location = point;
        WzSmartPtr<WzDbMText> pText;
        const WzMLeaderTextMeasures text = measureText(pLeader, record, false, &pText);
        if (!pText) return;
        const WzGeVector3d y = mleaderTextUp(pText.get());
        if (m_textAttachmentDirection != 0)
        {
            // A leader running down against the text's up axis has the text lifted by the gap and
            // one text height; otherwise the text drops by the gap alone.
            if (y.dotProduct(direction) < 0.0)
                content.m_location += y * (record.m_landingGap + record.m_textHeight);
            else
                content.m_location -= y * record.m_landingGap;
            return;
        }
        WzGeVector3d x = pText->direction();
        const double w = text.width;
        // True when the leader runs in the reading direction, so the text begins beyond the
        // landing. With dogleg 0.36, gap 0.09 and width 2 it moves 0.45 forward; in the other case
        // it moves 2.45 back, so that its far edge ends 0.45 from the point.
        const bool left = x.dotProduct(direction) > 0.0;
        if (left)
            content.m_location += x * (m_doglegLength + record.m_landingGap);
        else
            content.m_location -= x * (w + m_doglegLength + record.m_landingGap);
        // The location belongs to the aligned point, not the left edge: alignment 1 needs half the
        // width added and alignment 2 the whole width.
        if (record.m_textAlignment == 1)
            content.m_location += x * (w / 2.0);
        else if (record.m_textAlignment == 2)
            content.m_location += x * w;
        // Up by what the attachment shifts down.
        const WzGePoint3d shifted = offsetByTextAttachment(
            content.m_location, y, left ? record.m_textLeftAttachment : record.m_textRightAttachment, text);
        // If the attachment would lower the point by 0.11, the difference is 0.11 upwards, and the
        // attachment point of the raised text comes out level with the connection.
        content.m_location += content.m_location - shifted;
        return;
    }
    if (CMLContent* pContent = record.m_pContent.get()) pContent->m_location = point;
}

// Projects the point onto the record's plane, stores it as the block's location and derives the
// base point from it. Throws when the record holds no block content, so callers test the content
// type first.
void WzDbMLeaderImpl::updateBlockContentBasePoint(const WzDbMLeader* pLeader, WzDbMLeaderAnnotContextImpl& record,
                                                  const WzGePoint3d& point)
{
    MLContent_Block* pBlock = record.m_contentType == 1 ? record.blockContent() : nullptr;
    if (!pBlock) throw WzError(eInvalidContextOfExecution);
    const WzGePoint3d projected = point.orthoProject(record.m_plane);
    pBlock->m_location = projected;
    WzDbMLeaderStylePtr pStyle;
    WzDbObjectPtr pObject;
    if (m_styleId.openObject(pObject, WzDb::kForRead, false) == eOk) pStyle = tryCast<WzDbMLeaderStyle>(pObject.get());
    const WzSmartPtr<WzDbBlockReference> pRef = blockContentReference(pLeader, record, pStyle.get());
    // The ray runs against the plane's X axis to reach the connecting side. With override bit
    // 0x400 set, a negative X scale turns it round.
    WzGeVector3d ray = -record.m_planeXAxis;
    if ((m_overrideFlags & 0x400u) && pBlock->m_scale.sx < 0.0) ray = record.m_planeXAxis;
    if (!pRef)
    {
        record.m_contentBasePoint = projected;
        return;
    }
    if (record.m_blockConnectionType == 0)
    {
        const WzGeExtents3d box = blockReferenceExtents(pRef.get());
        const WzGePoint3d c = box.minPoint() + (box.maxPoint() - box.minPoint()) * 0.5;
        record.m_contentBasePoint = intersectLineWithEntity(pRef.get(), c, ray, m_pDatabase);
    }
    else if (m_enableDogleg)
        record.m_contentBasePoint = intersectLineWithEntity(pRef.get(), projected, ray, m_pDatabase);
    else
        record.m_contentBasePoint = projected;
}

// Transforms the leader's own sizes once, then each record's geometry. The matrix must be
// uniformly scaled and orthogonal, which both callers check, because a single factor scales every
// length.
WzResult WzDbMLeaderImpl::transformBy(const WzDbMLeader* pLeader, const WzGeMatrix3d& m)
{
    const double s = m.scale();
    if (std::fabs(s - 1.0) > 1e-10) m_overrideFlags |= 0x01000000u;
    m_doglegLength *= s;
    WzDbDatabase* pDb = m_pDatabase;
    const WzGeVector3d ucsX = pDb ? pDb->getUCSXDIR() : WzGeVector3d::kXAxis;
    const WzGeVector3d ucsY = pDb ? pDb->getUCSYDIR() : WzGeVector3d::kYAxis;
    // Without a database the text is treated as if MIRRTEXT were on.
    const bool mirrorText = !pDb || pDb->getMIRRTEXT();
    // A negative determinant marks a reflection, which needs the special text handling further
    // down.
    const bool mirror = m.det() < 0.0;

    forEachRecord(true, [&](WzDbMLeaderAnnotContextImpl& ctx) {
        MLContent_Block* pBlock = ctx.m_contentType == 1 ? ctx.blockContent() : nullptr;
        MLContent_Text* pText = ctx.m_contentType == 2 ? ctx.textContent() : nullptr;

        bool textAlongLastDogleg = false;
        for (std::uint32_t i = 0; i < ctx.m_leaderRoots.length(); ++i)
        {
            WzMLeaderRoot& root = ctx.m_leaderRoots[i];
            // Has to be read before the dogleg and the text direction are transformed. The last
            // root decides, and without roots it stays false.
            if (pText) textAlongLastDogleg = pText->m_direction.dotProduct(root.m_doglegDirection) >= 0.0;
            root.m_connectionPoint.transformBy(m);
            const double d = root.m_landingDistance;
            const bool carries = std::fabs(d) > 1e-10;
            // The direction carries the landing distance through the matrix: (1,0) with distance 2
            // under scale 3 goes as (2,0), returns as (6,0) and splits into distance 6 and (1,0).
            // A distance near zero would wipe the direction out, so it then travels alone.
            if (carries) root.m_doglegDirection *= d;
            root.m_doglegDirection.transformBy(m);
            if (carries) root.m_landingDistance = root.m_doglegDirection.length();
            mleaderUnit(root.m_doglegDirection);
            for (std::uint32_t j = 0; j < root.m_leaderLines.length(); ++j)
            {
                WzMLeaderLine& line = root.m_leaderLines[j];
                for (std::uint32_t k = 0; k < line.m_vertices.length(); ++k) line.m_vertices[k].transformBy(m);
                line.m_arrowheadSize *= s;
            }
        }

        // Taken before the axes change; comparing it with xFlip later tells whether the plane's X
        // axis changed sides against the UCS.
        const bool before = ucsX.dotProduct(ctx.m_planeXAxis) < 0.0;
        ctx.m_contentBasePoint.transformBy(m);
        ctx.m_plane.transformBy(m);
        ctx.m_planeOrigin.transformBy(m);
        ctx.m_planeXAxis.transformBy(m);
        mleaderUnit(ctx.m_planeXAxis);
        ctx.m_planeYAxis.transformBy(m);
        mleaderUnit(ctx.m_planeYAxis);
        ctx.m_textHeight *= s;
        ctx.m_arrowheadSize *= s;
        ctx.m_landingGap *= s;
        const bool xFlip = ucsX.dotProduct(ctx.m_planeXAxis) < 0.0;
        const bool yFlip = ucsY.dotProduct(ctx.m_planeYAxis) < 0.0;

        if (pBlock)
        {
            pBlock->m_location.transformBy(m);
            // The stored matrix maps block space to the world; the world
            // matrix applies after it.
            pBlock->m_transform = m * pBlock->m_transform;
            // Kept because the decomposition below overwrites the scale, and the sign change
            // decides the alignment swap.
            const double oldX = pBlock->m_scale.sx;
            const WzSmartPtr<WzDbBlockReference> pRef = WzDbBlockReference::createObject();
            // The reference serves only to split the new matrix into scale, rotation and normal.
            // If it refuses the matrix, the earlier three values stay.
            if (pRef->setBlockTransform(pBlock->m_transform) == eOk)
            {
                pBlock->m_scale = pRef->scaleFactors();
                pBlock->m_rotation = pRef->rotation();
                pBlock->m_normal = pRef->normal();
            }
            // A change in the sign of the X scale swaps left and right, so alignments 0 and 2
            // trade places. Centred alignment, 1, is the same either way.
            if ((oldX < 0.0) != (pBlock->m_scale.sx < 0.0) && ctx.m_textAlignment != 1)
            {
                if (ctx.m_textAlignment == 0)
                {
                    ctx.m_textAlignment = 2;
                    m_overrideFlags |= 0x4000u;
                }
                else if (ctx.m_textAlignment == 2)
                {
                    ctx.m_textAlignment = 0;
                    m_overrideFlags |= 0x4000u;
                }
            }
            // Replaces the base point transformed above with one found on the block itself. It
            // must follow the scale update, because the ray depends on the sign of the X scale.
            updateBlockContentBasePoint(pLeader, ctx, pBlock->m_location);
            // One plane axis points against its UCS axis and the other does not. With a world UCS
            // and plane, mirroring X to (-1,0) turns X back and toggles the text direction flag;
            // mirroring Y to (0,-1) only turns Y back.
            if (xFlip != yFlip)
            {
                if (xFlip == before)
                    ctx.m_planeYAxis = -ctx.m_planeYAxis;
                else
                {
                    ctx.m_planeXAxis = -ctx.m_planeXAxis;
                    m_textDirectionNegative = !m_textDirectionNegative;
                }
            }
            return;
        }
        if (!pText) return;

        pText->m_location.transformBy(m);
        // Worked on as a copy, so that the stored normal is still there to compare with.
        WzGeVector3d n = pText->m_normal;
        n.transformBy(m);
        mleaderUnit(n);
        pText->m_direction.transformBy(m);
        mleaderUnit(pText->m_direction);
        // Only a reflection that leaves the normal unchanged goes on, such as one across a line in
        // the text's plane. Moves, rotations and reflections that turn the normal end here.
        if (!(n.isEqualTo(pText->m_normal) && mirror))
        {
            pText->m_normal = n;
            return;
        }
        bool replace = true;
        // Reversing the normal keeps the text's up side: direction X mirrored to -X with normal -Z
        // still gives up as Y, while the text reads backwards.
        if (mirrorText)
            n = -n;
        else if (xFlip != before)
        {
            // The text reads forward again; it keeps its side of the landing
            // by its alignment, or by its width.
            pText->m_direction = -pText->m_direction;
            // Stored before measuring, since measureText builds its text from the record's current
            // normal and direction.
            pText->m_normal = n;
            const double w = measureText(pLeader, ctx, false, nullptr).width;
            const std::uint16_t a = ctx.m_textAlignment;
            if ((a == 0 && textAlongLastDogleg) || (a == 2 && !textAlongLastDogleg))
            {
                ctx.m_textAlignment = a == 0 ? 2 : 0;
                if (a == 0)
                    pText->m_attachment |= 0x2u;
                else
                    pText->m_attachment &= std::uint16_t(~0x2u);
                // Takes the base point across the text and the gap on both sides: width 2 and gap
                // 0.09 make 2.18. The text's location is already right in this case, so the
                // placement below is skipped.
                ctx.m_contentBasePoint -= pText->m_direction * (w + 2.0 * ctx.m_landingGap);
                replace = false;
            }
            else
                pText->m_location -= pText->m_direction * w;
        }
        pText->m_normal = n;
        if (!replace) return;
        WzGePoint3d p;
        WzGeVector3d dir;
        // The roots are already transformed, so this returns the new connection. Of the next two
        // steps at most one acts: the adjustment needs a record without roots, the placement one
        // with roots.
        getFirstConnection(pLeader, ctx, p, dir);
        adjustTextOnlyLocation(pLeader, ctx);
        if (!ctx.m_leaderRoots.isEmpty()) placeContent(pLeader, ctx, p, dir);
    });
    return eOk;
}

// A matrix that is not uniformly scaled and orthogonal is refused before anything changes. The
// extended data follows only after the geometry has succeeded, so the two stay in step.
WzResult WzDbMLeader::subTransformBy(const WzGeMatrix3d& xform)
{
    requireWriteOpen(this, true, true);
    if (!xform.isUniScaledOrtho()) return eCannotTransformByNonUniformScaling;
    WzDbMLeaderImpl* p = static_cast<WzDbMLeaderImpl*>(WzDbObjectImpl::getImpl(this));
    const WzResult result = p->transformBy(this, xform);
    if (result == eOk) transformXData(this, xform);
    return result;
}

// Transforms a clone and leaves this leader untouched. The output pointer is set only after
// success, and an unsuitable matrix gets a different error code than in subTransformBy.
WzResult WzDbMLeader::subGetTransformedCopy(const WzGeMatrix3d& xform, WzSmartPtr<WzDbEntity>& pCopy) const
{
    if (!xform.isUniScaledOrtho()) return eExplodeBeforeTransform;
    requireReadOpen();
    const WzRxObjectPtr pClone = cloneObject();
    const WzSmartPtr<WzDbMLeader> pLeader = checkedCast<WzDbMLeader>(pClone.get());
    WzDbMLeaderImpl* p = static_cast<WzDbMLeaderImpl*>(WzDbObjectImpl::getImpl(pLeader.get()));
    const WzResult result = p->transformBy(pLeader.get(), xform);
    if (result != eOk) return result;
    pCopy = WzSmartPtr<WzDbEntity>(pLeader.get());
    transformXData(pLeader.get(), xform);
    return eOk;
}
