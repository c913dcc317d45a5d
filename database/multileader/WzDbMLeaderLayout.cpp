// The layout of a multileader record after a change: leader lines hang on
// roots whose landing points towards the content, empty roots go, and every
// root's connection point sits at the content's edge. Also the filling of a
// text record from a multiline text.

#include <cmath>

#include "database/annotation/WzDbObjectContextData.h"
#include "database/blockref/WzDbBlockReference.h"
#include "database/multileader/WzDbLineIntersection.h"
#include "database/multileader/WzDbMLeader.h"
#include "database/multileader/WzDbMLeaderDrawing.h"
#include "database/multileader/WzDbMLeaderImpl.h"
#include "database/scene/WzDbMLeaderStyle.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "runtime/errors/WzError.h"

// Sorts leader lines among the roots of a record and places the roots against its content.
// recomputeLayout drives the work: lines on roots that point away from the content go into two
// temporary lists, are hung on a root chosen by direction, roots left without lines are dropped,
// and connection points are derived from the content's extent. Between the first two steps the
// lists alone hold those lines, so both must run. Filling a record from a multiline text builds on
// this: content it has just created is laid out and shifted by what the first root moved.
void splitLinesBySide(WzDbMLeaderAnnotContextImpl& record, const WzGeVector3d& axis, const WzGePoint3d& center,
                      WzArray<WzMLeaderLine>& first, WzArray<WzMLeaderLine>& second)
{
    for (std::uint32_t i = 0; i < record.m_leaderRoots.length(); ++i)
    {
        WzMLeaderRoot& root = record.m_leaderRoots[i];
        const double along = axis.dotProduct(root.m_doglegDirection);
        for (std::uint32_t j = 0; j < root.m_leaderLines.length();)
        {
            const WzMLeaderLine& line = root.m_leaderLines[j];
            // A line without vertices has no end to compare with the centre, so it stays on its
            // root.
            if (line.m_vertices.isEmpty())
            {
                ++j;
                continue;
            }
            // The last vertex decides the side. With axis (1,0,0), centre x = 10 and a last vertex
            // at x = 4, side is -6.
            const double side = axis.dotProduct(line.m_vertices[line.m_vertices.length() - 1] - center);
            WzArray<WzMLeaderLine>* pTo = nullptr;
            // A root before the centre should point along the axis and one behind it against the
            // axis; a line moves when its root does the opposite. With side -6 and a dogleg of
            // (-1,0,0), along is -1 and the line goes to first. A dogleg square to the axis gives
            // 0 and keeps its lines.
            if (side <= 0.0 && along < 0.0)
                pTo = &first;
            else if (side > 0.0 && along > 0.0)
                pTo = &second;
            if (!pTo)
            {
                ++j;
                continue;
            }
            // The line is a reference into the root's array, so it is copied out before removeAt.
            // The index j then stays put, because the next line has moved into its place.
            pTo->append(line);
            root.m_leaderLines.removeAt(j);
        }
    }
}

// sideAxis points from the content towards the side where the lines lie, so a matching root has a
// dogleg with a negative dot product. The first such root takes the lines; when there is none, one
// is made with the dogleg -sideAxis. The caller's list is empty afterwards.
void WzDbMLeaderImpl::attachLinesToSide(WzArray<WzMLeaderLine>& lines, WzDbMLeaderAnnotContextImpl& record,
                                        const WzGeVector3d& sideAxis)
{
    if (lines.isEmpty()) return;
    WzMLeaderRoot* pRoot = nullptr;
    for (std::uint32_t i = 0; i < record.m_leaderRoots.length() && !pRoot; ++i)
        if (record.m_leaderRoots[i].m_doglegDirection.dotProduct(sideAxis) < 0.0) pRoot = &record.m_leaderRoots[i];
    if (!pRoot)
    {
        // The index is chosen before the new root is appended, so that the new root's own index
        // does not count as taken.
        const std::int32_t index = freeRootIndex(record.m_leaderRoots);
        pRoot = &appendRoot(record.m_leaderRoots);
        pRoot->m_index = index;
        pRoot->m_leaderStateFlag = true;
        pRoot->m_landingFlag = true;
        // The origin is a placeholder here: recomputeLayout works out connection points after the
        // lines have been attached.
        pRoot->m_connectionPoint = WzGePoint3d::kOrigin;
        pRoot->m_attachmentDirection = m_textAttachmentDirection;
        pRoot->m_landingDistance = m_doglegLength;
        pRoot->m_doglegDirection = -sideAxis;
    }
    for (std::uint32_t i = 0; i < lines.length(); ++i)
    {
        WzMLeaderLine& line = appendLeaderLine(pRoot->m_leaderLines);
        line = lines[i];
        // The copy brought the index of the root the line came from, so the new root's index has
        // to be written after it.
        line.m_rootIndex = pRoot->m_index;
    }
    lines.setLogicalLength(0);
}

// Roots can run empty when splitLinesBySide takes their last line, so this has to run after the
// lines are attached again. Removing a root moves the next one to the same position, hence the
// index advances only past a root that stays.
void removeEmptyRoots(WzDbMLeaderAnnotContextImpl& record)
{
    for (std::uint32_t i = 0; i < record.m_leaderRoots.length();)
    {
        if (record.m_leaderRoots[i].m_leaderLines.isEmpty())
            record.m_leaderRoots.removeAt(i);
        else
            ++i;
    }
    // A single root with a single line is numbered 0, whatever index it had: a root left over with
    // index 3 becomes 0, and its line's m_rootIndex follows so that the two still match.
    if (record.m_leaderRoots.length() == 1 && record.m_leaderRoots[0].m_leaderLines.length() == 1)
    {
        record.m_leaderRoots[0].m_index = 0;
        record.m_leaderRoots[0].m_leaderLines[0].m_rootIndex = 0;
    }
}

// Gives the lowest index from 0 up that no root uses: indices 0 and 2 give 1, no roots give 0. The
// search ends because n roots can take at most n values.
std::int32_t freeRootIndex(const WzArray<WzMLeaderRoot>& roots)
{
    for (std::int32_t k = 0;; ++k)
    {
        bool used = false;
        for (std::uint32_t i = 0; i < roots.length() && !used; ++i) used = roots[i].m_index == k;
        if (!used) return k;
    }
}

// Lays out one record. Flag 0x1000 leaves it untouched. Flag 0x2 keeps the dogleg directions and
// the lines on their roots, but empty roots still go and connection points are still recomputed.
// Callers that want to hold a root in place note its connection point first and afterwards shift
// the content by the difference.
void WzDbMLeaderImpl::recomputeLayout(const WzDbMLeader* pLeader, WzDbMLeaderAnnotContextImpl& record,
                                      std::uint32_t flags)
{
    if (flags & 0x1000u) return;
    const bool keepRoots = (flags & 0x2u) != 0;
    const bool changed = keepRoots ? false : updateLandingSides(pLeader, record, false);
    if (m_contentType == 1 && record.blockContent())
    {
        MLContent_Block& block = *record.blockContent();
        WzDbObjectPtr pObject;
        // These early exits also skip the copy to the own record at the end.
        if (block.m_blockRecordId.openObject(pObject, WzDb::kForRead, false) != eOk || !pObject) return;
        checkedCast<WzDbBlockTableRecord>(pObject.get());
        WzDbMLeaderStylePtr pStyle;
        WzDbObjectPtr pStyleObject;
        if (m_styleId.openObject(pStyleObject, WzDb::kForRead, false) == eOk)
            pStyle = tryCast<WzDbMLeaderStyle>(pStyleObject.get());
        const WzSmartPtr<WzDbBlockReference> pRef = blockContentReference(pLeader, record, pStyle.get());
        if (!pRef) return;
        WzGeExtents3d box;
        const bool hasBox = pRef->getGeomExtents(box) == eOk && box.isValidExtents();
        // The middle of the block's extents is used for connection type 0; without valid extents,
        // or for another type, the block's insertion point takes its place.
        const WzGePoint3d center = record.m_blockConnectionType == 0 && hasBox
                                       ? box.minPoint() + (box.maxPoint() - box.minPoint()) * 0.5
                                       : block.m_location;
        if (!keepRoots)
        {
            WzArray<WzMLeaderLine> first, second;
            splitLinesBySide(record, record.m_planeXAxis, center, first, second);
            attachLinesToSide(first, record, -record.m_planeXAxis);
            attachLinesToSide(second, record, record.m_planeXAxis);
        }
        removeEmptyRoots(record);
        for (std::uint32_t i = 0; i < record.m_leaderRoots.length(); ++i)
        {
            WzMLeaderRoot& root = record.m_leaderRoots[i];
            const WzGeVector3d landing = root.m_doglegDirection * root.m_landingDistance;
            // From the centre the line runs against the dogleg to the block's edge, and the
            // landing is taken off, so connection point plus landing ends at the edge. With dogleg
            // (1,0,0), edge x = 20 and landing 8, the root sits at x = 12. Connection type 1
            // without a dogleg measures from the centre instead.
            if (record.m_blockConnectionType != 1 || m_enableDogleg)
                root.m_connectionPoint =
                    intersectLineWithEntity(pRef.get(), center, -root.m_doglegDirection, m_pDatabase) - landing;
            else
                root.m_connectionPoint = center - landing;
        }
        // The factors act from right to left: rotation about Z, plane to world, scaling, and the
        // move last, so that the location itself is neither turned nor scaled.
        block.m_transform = WzGeMatrix3d::translation(block.m_location - WzGePoint3d::kOrigin) *
                            WzGeMatrix3d().setToScaling(block.m_scale) * WzGeMatrix3d::planeToWorld(block.m_normal) *
                            WzGeMatrix3d::rotation(block.m_rotation, WzGeVector3d::kZAxis);
    }
    else if (m_contentType == 2 && record.textContent())
    {
        WzSmartPtr<WzDbMText> pText;
        const WzMLeaderTextMeasures text = measureText(pLeader, record, false, &pText);
        if (!pText) throw WzError(eInvalidIndex);
        WzGeVector3d direction = pText->direction();
        mleaderUnit(direction);
        WzGeVector3d up = pText->normal().crossProduct(direction);
        mleaderUnit(up);
        // Corners 0 and 1 end the upper edge and 2 and 3 the lower one; corner 2 lies diagonally
        // across from corner 0, which makes their midpoint the centre.
        const WzGePoint3d* c = text.corners;
        const MLContent_Text& content = *record.textContent();
        const bool vertical = m_textAttachmentDirection != 0;
        bool moved = false;
        if (!keepRoots)
        {
            const WzGePoint3d center = c[0] + (c[2] - c[0]) * 0.5;
            WzArray<WzMLeaderLine> first, second;
            splitLinesBySide(record, vertical ? up : content.m_direction, center, first, second);
            // Noted before the lists are attached, since attachLinesToSide empties them.
            moved = !first.isEmpty() || !second.isEmpty();
            attachLinesToSide(first, record, vertical ? up : -content.m_direction);
            attachLinesToSide(second, record, vertical ? -up : content.m_direction);
        }
        removeEmptyRoots(record);
        for (std::uint32_t i = 0; i < record.m_leaderRoots.length(); ++i)
        {
            WzMLeaderRoot& root = record.m_leaderRoots[i];
            const double d = root.m_doglegDirection.dotProduct(content.m_direction);
            if (vertical)
            {
                root.m_connectionPoint = d >= 0.0 ? c[2] + (c[3] - c[2]) * 0.5 - up * record.m_landingGap
                                                  : c[0] + (c[1] - c[0]) * 0.5 + up * record.m_landingGap;
                continue;
            }
            // The first root of an annotative multileader keeps its connection point when it
            // points against the text direction, the scale is not 1, the text is not left aligned
            // and neither sides nor lines have changed in this run. Any sorting of lines or sides
            // makes the point stale, so it is then recomputed.
            if (d < 0.0 && m_isAnnotative && std::fabs(record.m_contextScale - 1.0) > 1e-10 && !moved && !changed &&
                i == 0 && record.m_textAlignment != 0)
                continue;
            const WzGePoint3d corner = d >= 0.0 ? c[0] : c[1];
            // The gap and the landing lie between the corner and the root: corner x = 10, dogleg
            // (1,0,0), gap 2 and landing 8 give x = 0. The attachment of the same side then sets
            // the height along up.
            root.m_connectionPoint = offsetByTextAttachment(
                corner - root.m_doglegDirection * (record.m_landingGap + root.m_landingDistance), up,
                d >= 0.0 ? record.m_textLeftAttachment : record.m_textRightAttachment, text);
        }
    }
    // A record flagged as default is mirrored into the multileader's own record, which keeps the
    // two equal after a layout.
    if (&record != &m_defaultContext && record.m_isDefault) m_defaultContext.assign(record);
}

// Gives the vector from the text's location to the point where a left landing with its gap would
// meet it. Directions come from the record and the size from pText, so the record must already
// have its new direction when this is called.
WzGeVector3d WzDbMLeaderImpl::textLocationOffset(const WzDbMLeader* pLeader, WzDbMLeaderAnnotContextImpl& record,
                                                 const WzDbMText* pText)
{
    const MLContent_Text* pContent = record.textContent();
    if (!pContent || !pText) return WzGeVector3d();
    WzGeVector3d up = pContent->m_normal.crossProduct(pContent->m_direction);
    mleaderUnit(up);
    WzGeVector3d offset = pContent->m_direction * -record.m_landingGap;
    // Attachments run in rows of three, so 1, 4 and 7 give column 0, and 5 gives 1. With gap 2 and
    // width 40 a centred text has -22 along its direction, a right one -42.
    const int column = (pText->attachment() - 1) % 3;
    const WzMLeaderTextMeasures text = measureMLeaderText(pText, m_pDatabase);
    if (column == 1)
        offset -= pContent->m_direction * (text.width / 2.0);
    else if (column == 2)
        offset -= pContent->m_direction * text.width;
    static_cast<void>(pLeader);
    const WzGePoint3d shifted = offsetByTextAttachment(WzGePoint3d::kOrigin + offset, up, record.m_textLeftAttachment, text);
    return shifted - WzGePoint3d::kOrigin;
}

// Copies a text's properties into the record, and its style and colour into the multileader too.
// Text content is created only for content type 2. pReference is the record whose scale the text's
// height belongs to; null means that the height is taken as it is.
void WzDbMLeaderImpl::setTextFromMText(const WzDbMLeader* pLeader, WzDbMLeaderAnnotContextImpl& record,
                                       const WzDbMText* pText, const WzDbMLeaderAnnotContextImpl* pReference)
{
    MLContent_Text* pContent = record.textContent();
    bool created = false;
    if (!pContent && m_contentType == 2 && !record.m_hasTextContent)
    {
        pContent = static_cast<MLContent_Text*>(record.setContentType(2));
        created = pContent != nullptr;
    }
    if (!pContent || !pText) throw WzError(eNotApplicable);

    pContent->m_normal = pText->normal();
    const WzGeVector3d oldDirection = pContent->m_direction;
    pContent->m_direction = pText->direction();
    if (!pText->textStyle().isNull())
    {
        pContent->m_textStyleId = pText->textStyle();
        m_textStyleId = pContent->m_textStyleId;
    }
    pContent->m_color = pText->colorWithColorBook();
    m_textColor = pContent->m_color;
    const int column = pText->horizontalMode() >= 0 && pText->horizontalMode() <= 2 ? pText->horizontalMode() : 0;
    // Only the column survives: columns 0, 1 and 2 become attachments 1, 2 and 3, whatever row the
    // text was attached by.
    pContent->m_attachment = std::uint16_t(column + 1);
    record.m_textAlignment = column == 1 ? 1 : column == 2 ? 2 : 0;

    double height = pText->textHeight();
    bool scaled = false;
    if (pReference && pReference != &record && std::fabs(pReference->m_contextScale - record.m_contextScale) > 1e-10 &&
        !pText->isAnnotative() && std::fabs(pReference->m_contextScale) > 1e-300)
    {
        // A height of 5 at reference scale 2 becomes 10 in a record of scale 4. An annotative text
        // is left out of this.
        height *= record.m_contextScale / pReference->m_contextScale;
        scaled = true;
    }
    record.m_textHeight = height;
    pContent->m_flowDirection = std::uint16_t(pText->flowDirection());
    pContent->m_lineSpacingFactor = pText->lineSpacingFactor();
    pContent->m_lineSpacingStyle = std::uint16_t(pText->lineSpacingStyle());
    pContent->m_width = pText->width();
    pContent->m_contents = pText->contents();
    pContent->m_backgroundEnabled = pText->backgroundFillOn();
    pContent->m_backgroundMaskFill = pText->useBackgroundColor();
    pContent->m_backgroundColor = pText->backgroundFillColor();
    pContent->m_backgroundScaleFactor = pText->backgroundScaleFactor();
    pContent->m_backgroundTransparency = pText->backgroundTransparency();

    WzGePoint3d location = pText->location().orthoProject(record.m_plane);
    // A text measured at another scale has its location in that scale's layout, so the record
    // keeps its own location and base point.
    if (scaled) return;
    const WzGeVector3d offset = textLocationOffset(pLeader, record, pText);
    if (!pContent->m_direction.isEqualTo(oldDirection))
    {
        pContent->m_rotation = pText->rotation();
        // The flag makes the layout at the next close keep the roots, so the directions set below
        // are not sorted again.
        m_editFlags = 2;
        WzArray<WzGeVector3d> oldDirections;
        for (std::uint32_t i = 0; i < record.m_leaderRoots.length(); ++i)
        {
            // The loop overwrites the doglegs, but the old ones are still needed below to tell
            // which roots faced the other way from the first.
            oldDirections.append(record.m_leaderRoots[i].m_doglegDirection);
            record.m_leaderRoots[i].m_doglegDirection = pContent->m_direction;
        }
        if (column == 0 && !record.m_leaderRoots.isEmpty())
        {
            const WzMLeaderRoot& first = record.m_leaderRoots[0];
            // The first root stays and the text moves to it. With connection x = 0, offset -2 for
            // the gap and a landing of 8, the text starts at x = 10.
            location = first.m_connectionPoint - offset;
            if (m_enableDogleg) location += pContent->m_direction * first.m_landingDistance;
            for (std::uint32_t i = 1; i < record.m_leaderRoots.length(); ++i)
            {
                if (oldDirections[i].isCodirectionalTo(oldDirections[0])) continue;
                WzMLeaderRoot& root = record.m_leaderRoots[i];
                root.m_doglegDirection = -pContent->m_direction;
                const double distance = root.m_connectionPoint.distanceTo(record.m_leaderRoots[0].m_connectionPoint);
                // A root on the opposite side keeps its distance from the first root, now measured
                // along the new direction. At zero distance the two already coincide and nothing
                // moves.
                if (std::fabs(distance) > 1e-10)
                    root.m_connectionPoint =
                        record.m_leaderRoots[0].m_connectionPoint + pContent->m_direction * distance;
            }
        }
    }
    pContent->m_location = location;
    record.m_contentBasePoint = location + offset;
    if (!created || record.m_leaderRoots.isEmpty()) return;
    WzMLeaderRoot* pFirst = &record.m_leaderRoots[0];
    const WzGePoint3d noted = pFirst->m_connectionPoint;
    if (pFirst->m_attachmentDirection == 1) pFirst->m_landingDistance = 0.0;
    recomputeLayout(pLeader, record, 2);
    // The layout may remove roots, so the pointers are fetched again rather than reused.
    pFirst = &record.m_leaderRoots[0];
    pContent = record.textContent();
    // If the layout took the root from x = 12 to x = 15, the text moves by -3.
    pContent->m_location += noted - pFirst->m_connectionPoint;
    record.m_contentBasePoint = pContent->m_location + offset - pFirst->m_doglegDirection * record.m_landingGap;
    if (pFirst->m_attachmentDirection == 1 && record.m_textAlignment == 1)
        record.m_contentBasePoint += pContent->m_normal.crossProduct(pContent->m_direction) * record.m_textHeight;
}
