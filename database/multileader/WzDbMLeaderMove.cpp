// Moving a multileader in its plane and keeping its landings on the side of
// their leader lines: the content's centre and connection points, the
// connection for a direction, the landing-side update and the regrouping of
// the lines it takes out of their roots.

#include <cmath>

#include "database/annotation/WzDbMLeaderObjectContextData.h"
#include "database/blockref/WzDbBlockReference.h"
#include "database/multileader/WzDbLineIntersection.h"
#include "database/multileader/WzDbMLeader.h"
#include "database/multileader/WzDbMLeaderDrawing.h"
#include "database/multileader/WzDbMLeaderImpl.h"
#include "database/scene/WzDbMLeaderStyle.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "geometry/base/WzGeExtents3d.h"
#include "runtime/errors/WzError.h"

namespace
{
// Shifts a multileader within its plane, then moves leader lines whose landing points the wrong
// way to the other side of the content. moveMLeader picks the context record, moves vertices,
// content and roots in it, and hands the same record to updateLandingSides. That compares a line's
// last vertex with the centre and axis from getContentCenter, and either flips the root in place
// or takes the line out. Lines taken out wait in three parallel arrays until the scan ends, when
// regroupMovedLeaderLines puts them under a root with the reversed direction. connectionPoint is a
// separate query built on getContentConnectionPoints.
WzDbMLeaderImpl* mlmImpl(const WzDbMLeader* p) { return static_cast<WzDbMLeaderImpl*>(WzDbObjectImpl::getImpl(p)); }

// A null id, a failed open or an object of another class gives false, which lets getContentCenter
// give up before it builds a block reference.
bool mlmOpensAsBlock(const WzDbObjectId& id)
{
    WzDbObjectPtr pObject;
    return !id.isNull() && id.openObject(pObject, WzDb::kForRead, false) == eOk &&
           tryCast<WzDbBlockTableRecord>(pObject.get());
}

} // namespace

// Lists the lines root by root as pointers into the record's own arrays, so edits made through
// them change the record. Adding or removing a root or line can leave them dangling; moveMLeader
// is done with the list before it calls updateLandingSides.
void collectLeaderLines(WzDbMLeaderAnnotContextImpl& record, std::vector<WzMLeaderLine*>& lines)
{
    lines.clear();
    for (std::uint32_t i = 0; i < record.m_leaderRoots.length(); ++i)
    {
        WzMLeaderRoot& root = record.m_leaderRoots[i];
        for (std::uint32_t j = 0; j < root.m_leaderLines.length(); ++j) lines.push_back(&root.m_leaderLines[j]);
    }
}

// Finds the middle of the content and the axis along which its two sides are told apart, trying
// block, then text, then the first root. On false, out may be partly filled and must not be used.
// On success, pBlock or pText tells updateLandingSides which case applies.
bool WzDbMLeaderImpl::getContentCenter(const WzDbMLeader* pLeader, WzDbMLeaderAnnotContextImpl& record,
                                       ContentCenter& out)
{
    out.direction = -record.m_planeXAxis;
    if (record.m_contentType == 1 && record.blockContent())
    {
        out.pBlock = record.blockContent();
        if (!mlmOpensAsBlock(out.pBlock->m_blockRecordId)) return false;
        const WzDbMLeaderStylePtr pStyle = styleForDraw(pLeader);
        out.pReference = blockContentReference(pLeader, record, pStyle.get());
        if (!out.pReference) return false;
        const WzGeExtents3d box = blockReferenceExtents(out.pReference.get());
        out.extentsMin = box.minPoint();
        out.extentsMax = box.maxPoint();
        if (!box.isValidExtents()) return false;
        out.direction = record.m_planeXAxis;
        out.center = out.extentsMin + (out.extentsMax - out.extentsMin) * 0.5;
        return true;
    }
    if (record.m_contentType == 2 && record.textContent())
    {
        out.pText = record.textContent();
        WzSmartPtr<WzDbMText> pText;
        const WzMLeaderTextMeasures text = measureText(pLeader, record, false, &pText);
        if (!pText) return false;
        for (int i = 0; i < 4; ++i) out.corners[i] = text.corners[i];
        // A nonzero attachment direction makes the text's up vector the axis, so sides are then
        // told apart vertically instead of along the text.
        out.direction = m_textAttachmentDirection != 0 ? mleaderTextUp(pText.get()) : out.pText->m_direction;
        // Corners 0 and 2 are opposite each other, so half their difference leads to the middle:
        // (0,0) and (10,4) give (5,2).
        out.center = out.corners[0] + (out.corners[2] - out.corners[0]) * 0.5;
        return true;
    }
    const WzMLeaderRoot* pRoot = firstRoot(record.m_leaderRoots);
    if (!pRoot) return false;
    // Without content the far end of the first landing stands in for the centre.
    out.center = pRoot->m_connectionPoint;
    if (m_enableDogleg) out.center += pRoot->m_doglegDirection * pRoot->m_landingDistance;
    return true;
}

// Gives the two ends at which a leader can meet the content. The case is chosen by the entity's
// own m_contentType, while the data comes from the record. If the text or the block reference
// cannot be had, both outputs keep the values the caller passed in.
void WzDbMLeaderImpl::getContentConnectionPoints(const WzDbMLeader* pLeader, WzDbMLeaderAnnotContextImpl& record,
                                                 WzGePoint3d& first, WzGePoint3d& second)
{
    if (m_contentType == 2)
    {
        MLContent_Text* pContent = record.textContent();
        if (!pContent) return;
        WzSmartPtr<WzDbMText> pText;
        const WzMLeaderTextMeasures text = measureText(pLeader, record, false, &pText);
        if (!pText) return;
        WzGeVector3d x = pText->direction();
        const WzGeVector3d y = mleaderTextUp(pText.get());
        const bool left = (pContent->m_attachment & 0x2u) == 0;
        // After this x runs from the anchor across the text, whichever end the anchor is on.
        if (!left) x = -x;
        const double w = text.width;
        first = second = pContent->m_location;
        if (record.m_textAlignment == 1) first = second = pContent->m_location - x * (w / 2.0);
        const double g = m_enableLanding ? record.m_landingGap : 0.0;
        // With width 10, gap 2, a left anchor at 0 and x pointing right, first lands at -2 and
        // second at 12. With alignment 1 the start is moved back to -5, which gives -7 and 7.
        first -= x * g;
        second += x * (w + g);
        if (m_textAttachmentDirection == 0)
        {
            // Flipping x also swapped the ends: first is on the left for a left anchor and on the
            // right otherwise. The attachment settings are swapped with it so that each end keeps
            // the setting of its real side.
            first = offsetByTextAttachment(first, y, left ? record.m_textLeftAttachment : record.m_textRightAttachment, text);
            second = offsetByTextAttachment(second, y, left ? record.m_textRightAttachment : record.m_textLeftAttachment, text);
        }
        return;
    }
    if (m_contentType == 1 && record.blockContent())
    {
        const MLContent_Block& block = *record.blockContent();
        const WzGeVector3d d = record.m_planeXAxis;
        const WzDbMLeaderStylePtr pStyle = styleForDraw(pLeader);
        const WzSmartPtr<WzDbBlockReference> pRef = blockContentReference(pLeader, record, pStyle.get());
        if (!pRef) return;
        const WzGeExtents3d box = blockReferenceExtents(pRef.get());
        // Connection type 0 measures from the middle of the extents; other types, and a block with
        // invalid extents, measure from the block's location.
        const WzGePoint3d c = record.m_blockConnectionType == 0 && box.isValidExtents()
                                  ? box.minPoint() + (box.maxPoint() - box.minPoint()) * 0.5
                                  : block.m_location;
        first = intersectLineWithEntity(pRef.get(), c, d, m_pDatabase);
        second = intersectLineWithEntity(pRef.get(), c, -d, m_pDatabase);
        return;
    }
    if (m_contentType != 0 && m_contentType != 1) return;
    if (const WzMLeaderRoot* pRoot = firstRoot(record.m_leaderRoots))
        first = second = pRoot->m_connectionPoint + pRoot->m_doglegDirection * pRoot->m_landingDistance;
    else
        first = second = WzGePoint3d::kOrigin;
}

// Picks the content end that lies towards the given direction. The origin is returned when there
// are no roots and no usable content, meaning neither a block with a record id nor text that is
// not empty.
WzResult WzDbMLeader::connectionPoint(const WzGeVector3d& direction, WzGePoint3d& point) const
{
    WzDbMLeaderImpl* p = static_cast<WzDbMLeaderImpl*>(const_cast<WzDbObjectImpl*>(requireReadOpen()));
    WzDbMLeaderAnnotContextImpl& record = *p->currentContextData(this);
    const MLContent_Block* pBlock = record.blockContent();
    const MLContent_Text* pText = record.textContent();
    const bool usable = record.m_contentType != 0 &&
                        ((pBlock && !pBlock->m_blockRecordId.isNull()) || (pText && !pText->m_contents.isEmpty()));
    if (record.m_leaderRoots.isEmpty() && !usable)
    {
        point = WzGePoint3d::kOrigin;
        return eOk;
    }
    WzGePoint3d a, b;
    p->getContentConnectionPoints(this, record, a, b);
    const WzGeVector3d ab = b - a;
    // A zero direction or coinciding ends give a product of 0 and so choose a. This also keeps a
    // zero vector away from the normalize call below.
    if (ab.dotProduct(direction) <= 0.0)
        point = a;
    else if (direction.isParallelTo(ab))
    {
        WzGeVector3d unit = direction;
        unit.normalize();
        point = a + unit * ab.length();
    }
    else
        point = b;
    return eOk;
}

// Move type 0 shifts whole leader lines, 1 leaves their first vertex where it is, and 2 leaves
// their stored vertices alone; content and roots follow in all three. Another type moves nothing,
// but can still have its landing sides updated.
WzResult WzDbMLeader::moveMLeader(const WzGeVector3d& offset, int moveType, bool autoSwitch)
{
    requireWriteOpen(this, true, true);
    WzDbMLeaderImpl* p = mlmImpl(this);
    if (!autoSwitch || moveType == 0) p->m_editFlags = 2;
    // The default context is used unless the current scale has multileader context data of its
    // own; edits then go to that record and leave the default one as it was.
    WzDbMLeaderAnnotContextImpl* pRecord = &p->m_defaultContext;
    if (const WzDbObjectContextDataPtr pData = p->currentScaleContextData(this))
        if (const WzSmartPtr<WzDbMLeaderObjectContextData> pOwn = tryCast<WzDbMLeaderObjectContextData>(pData.get()))
            pRecord = static_cast<WzDbMLeaderObjectContextDataImpl*>(WzDbObjectImpl::getImpl(pOwn.get()));
    WzDbMLeaderAnnotContextImpl& r = *pRecord;
    std::vector<WzMLeaderLine*> lines;
    collectLeaderLines(r, lines);
    WzGeVector3d normal = r.m_plane.normal();
    normal.normalize();
    // Removing the part along the normal keeps the leader in its plane: offset (3,4,5) with normal
    // (0,0,1) becomes (3,4,0).
    const WzGeVector3d o = offset - normal * offset.dotProduct(normal);
    if (moveType >= 0 && moveType <= 2)
    {
        if (moveType != 2)
            for (WzMLeaderLine* pLine : lines)
                for (std::uint32_t k = moveType == 1 ? 1 : 0; k < pLine->m_vertices.length(); ++k) pLine->m_vertices[k] += o;
        if (CMLContent* pContent = (r.m_contentType == 1 || r.m_contentType == 2) ? r.contentOfType(r.m_contentType) : nullptr)
            pContent->m_location += o;
        for (std::uint32_t i = 0; i < r.m_leaderRoots.length(); ++i) r.m_leaderRoots[i].m_connectionPoint += o;
        r.m_contentBasePoint += o;
    }
    if (autoSwitch && moveType != 0)
    {
        p->updateLandingSides(this, r, false);
        p->m_editFlags = 2;
    }
    return eOk;
}

// Looks for lines whose last vertex and landing disagree about the side of the content, and with
// testOnly false corrects them. It returns false when no centre can be found. Indexes advance only
// when nothing was removed at their position, so the element that slides into a gap is still
// visited.
bool WzDbMLeaderImpl::updateLandingSides(const WzDbMLeader* pLeader, WzDbMLeaderAnnotContextImpl& r, bool testOnly)
{
    ContentCenter c;
    if (!getContentCenter(pLeader, r, c)) return false;
    WzArray<WzMLeaderLine> movedLines;
    WzArray<WzGeVector3d> directions;
    WzArray<WzGePoint3d> points;
    bool changed = false;
    for (std::uint32_t i = 0; i < r.m_leaderRoots.length();)
    {
        bool rootRemoved = false;
        for (std::uint32_t j = 0; j < r.m_leaderRoots[i].m_leaderLines.length();)
        {
            WzMLeaderRoot& root = r.m_leaderRoots[i];
            const WzMLeaderLine& line = root.m_leaderLines[j];
            if (line.m_vertices.isEmpty())
            {
                ++j;
                continue;
            }
            const WzGePoint3d last = line.m_vertices[line.m_vertices.length() - 1];
            WzGeVector3d d = root.m_doglegDirection;
            // Only the local copy is turned, from (1,0,0) to (0,1,0), so that it can be compared
            // with the text's vertical axis; the root keeps its stored direction.
            if (m_textAttachmentDirection == 1 && d.isParallelTo(WzGeVector3d::kXAxis)) std::swap(d.x, d.y);
            // A landing should point from the leader towards the content. With the centre at 10,
            // axis +x and a last vertex at 2, the vertex is on the negative side: a dogleg towards
            // +x is skipped as correct, and one towards -x goes on to be changed.
            if (((last - c.center).dotProduct(c.direction) <= 0.0) != (c.direction.dotProduct(d) < 0.0))
            {
                ++j;
                continue;
            }
            // Nothing has been modified up to here, so a test leaves the record as it was.
            if (testOnly) return true;
            WzGeVector3d shift;
            if (c.pBlock)
            {
                const WzGePoint3d q = r.m_blockConnectionType != 0 ? c.pBlock->m_location : c.center;
                const WzGePoint3d h1 = intersectLineWithEntity(c.pReference.get(), q, c.direction, m_pDatabase);
                const WzGePoint3d h2 = intersectLineWithEntity(c.pReference.get(), q, -c.direction, m_pDatabase);
                shift = (h1 - h2) + root.m_doglegDirection * (2.0 * root.m_landingDistance);
            }
            else if (c.pText)
            {
                if (r.m_textAlignment == 1)
                {
                    // A centred text has no side to change to.
                    changed = true;
                    ++j;
                    continue;
                }
                // The alignment flips together with the anchor bit, and the location moves by a
                // whole edge of the text box. Once flipped, a further line with the same landing
                // direction matches neither branch and gets a zero shift, so the text is not moved
                // twice.
                if (r.m_textAlignment == 2 && c.direction.dotProduct(d) < 0.0)
                {
                    r.m_textAlignment = 0;
                    c.pText->m_attachment &= std::uint16_t(~0x2u);
                    shift = c.corners[0] - c.corners[1];
                }
                else if (r.m_textAlignment == 0 && c.direction.dotProduct(d) >= 0.0)
                {
                    r.m_textAlignment = 2;
                    c.pText->m_attachment |= 0x2u;
                    shift = c.corners[1] - c.corners[0];
                }
                c.pText->m_location += shift;
            }
            else
                shift = root.m_doglegDirection * (2.0 * root.m_landingDistance);
            changed = true;
            // Turning the root would turn its other lines too, so a line flips in place only when
            // it is the sole line of the sole root.
            if (r.m_leaderRoots.length() > 1 || root.m_leaderLines.length() > 1)
            {
                // The line must be stored before removeAt, since it is a reference into the array
                // being changed. The three appends belong together: one position in the arrays
                // describes one line.
                movedLines.append(line);
                directions.append(-root.m_doglegDirection);
                points.append(root.m_connectionPoint + shift);
                root.m_leaderLines.removeAt(j);
                if (root.m_leaderLines.isEmpty())
                {
                    // The root reference is dead after this, hence the immediate break; i then
                    // stays put for the root that moved up.
                    r.m_leaderRoots.removeAt(i);
                    rootRemoved = true;
                    break;
                }
                continue;
            }
            // Without content, a connection at (0,0) with dogleg (1,0) and distance 3 moves to
            // (6,0) and turns to (-1,0), so the landing still ends at (3,0).
            root.m_connectionPoint += shift;
            root.m_doglegDirection = -root.m_doglegDirection;
            ++j;
        }
        if (!rootRemoved) ++i;
    }
    // Regrouping waits until the scan is over, so that it cannot disturb the indexes or have its
    // new roots examined again.
    regroupMovedLeaderLines(r, movedLines, directions, points);
    return changed;
}

// Puts lines under the first root with an equal dogleg direction, or makes a root for them. The
// point is used only for a new root: two lines both heading (-1,0,0) share the root created for
// the first, at the first one's point.
void WzDbMLeaderImpl::regroupMovedLeaderLines(WzDbMLeaderAnnotContextImpl& r, const WzArray<WzMLeaderLine>& lines,
                                              const WzArray<WzGeVector3d>& directions,
                                              const WzArray<WzGePoint3d>& points)
{
    const std::uint32_t n = lines.length();
    if (n == 0 || directions.length() < n || points.length() < n) return;
    for (std::uint32_t i = 0; i < n; ++i)
    {
        // Searched afresh for each line, because appendRoot may add a matching root and may move
        // the existing ones in memory.
        WzMLeaderRoot* pFound = nullptr;
        for (std::uint32_t k = 0; k < r.m_leaderRoots.length() && !pFound; ++k)
            if (r.m_leaderRoots[k].m_doglegDirection.isEqualTo(directions[i])) pFound = &r.m_leaderRoots[k];
        if (pFound)
        {
            pFound->m_leaderLines.append(lines[i]);
            // A line's m_rootIndex must equal the m_index of its root, as lookups from line to
            // root rely on it.
            for (std::uint32_t j = 0; j < pFound->m_leaderLines.length(); ++j)
                pFound->m_leaderLines[j].m_rootIndex = pFound->m_index;
            continue;
        }
        // The free index is taken before the new root joins the array, so the root's initial index
        // cannot influence the choice.
        const std::int32_t k = freeRootIndex(r.m_leaderRoots);
        WzMLeaderRoot& root = appendRoot(r.m_leaderRoots);
        root.m_leaderStateFlag = true;
        root.m_landingFlag = true;
        root.m_connectionPoint = points[i];
        root.m_doglegDirection = directions[i];
        root.m_index = k;
        root.m_attachmentDirection = m_textAttachmentDirection;
        root.m_landingDistance = m_doglegLength;
        root.m_leaderLines.append(lines[i]);
        root.m_leaderLines[0].m_rootIndex = k;
    }
}
