// The leader's follow step: its last vertex goes next to its annotation (a
// multiline text, a tolerance frame or a block reference) with the gap and
// offsets its style and record give, and the hook line is decided again.

#include <cmath>

#include "database/blockref/WzDbBlockReference.h"
#include "database/leaders/WzDbFcf.h"
#include "database/leaders/WzDbLeader.h"
#include "database/leaders/WzDbLeaderImpl.h"
#include "database/mtext/WzDbMText.h"
#include "geometry/base/WzGeTolerance.h"
#include "runtime/errors/WzError.h"

namespace
{
// Recomputes where a leader ends from the present state of its annotation. followAnnotation opens
// the annotation and branches on the stored type. The text and frame branches require it to lie in
// the leader's plane, then compare its position with the last but one vertex, along the
// annotation's direction, to choose the side to attach to. A branch that succeeds leaves the
// annotation's size and the new end point in the leader's record, from which the hook line is then
// decided.
bool onLeaderPlane(const WzDbLeaderImpl* p, const WzGeVector3d& normal, const WzGePoint3d& location)
{
    if (!normal.isParallelTo(p->m_normal)) return false;
    // Dividing by the length gives a true distance for a normal that is not a unit vector: with
    // normal (0, 0, 2) and a point 3 above the plane, 6 / 2 = 3. A zero normal fails before the
    // division.
    const double n = p->m_normal.length();
    return n > 0.0 && std::fabs((location - p->m_planeOrigin).dotProduct(p->m_normal) / n) <=
                          WzGeSettings::defaultTolerance.pointValue;
}

// The text and frame steps come here with at least two vertices, so the count stays the same. The
// block step has no such condition: on an empty list the point becomes the only vertex.
void replaceLastLeaderVertex(WzDbLeaderImpl* p, const WzGePoint3d& point)
{
    WzArray<WzGePoint3d>& v = p->m_geometry.m_vertices;
    if (!v.isEmpty()) v.removeLast();
    v.append(point);
}

WzResult followText(WzDbLeader* pLeader, WzDbLeaderImpl* p, WzDbMText* pText)
{
    if (!onLeaderPlane(p, pText->normal(), pText->location())) return eNotApplicable;
    double scale = pLeader->dimscale();
    // A scale of zero would wipe out the gap, so it counts as 1.
    if (std::fabs(scale) <= 1e-10) scale = 1.0;
    const double gap = std::fabs(pLeader->dimgap()) * scale;
    WzDbLeaderGeometry& g = p->m_geometry;
    const std::uint32_t n = g.m_vertices.length();
    if (n < 2) return eDegenerateGeometry;
    const WzGePoint3d before = g.m_vertices[n - 2];
    WzGeVector3d direction = pText->direction();
    if (direction.length() > 1e-10) direction.normalize();
    g.m_horizontalDirection = direction;
    // Signed distance along the text, measured from the last but one vertex because the last is
    // about to be replaced. The left and right columns shift it to the text's centre below, so its
    // sign tells which side the leader comes from.
    double lx = (pText->location() - before).dotProduct(direction);
    const double w = std::fmax(pText->actualWidth(), pText->width());
    p->m_annotationHeight = pText->actualHeight();
    p->m_annotationWidth = pText->actualWidth();
    // An empty text leaves the vertices alone, but its direction and zero sizes are already stored
    // by now.
    if (p->m_annotationHeight == 0.0 && p->m_annotationWidth == 0.0) return eNotApplicable;

    const int m = pText->attachment();
    // Attachment 8 gives column 7 % 3 = 1 and, further down, row 7 / 3 = 2: bottom centre.
    const int column = (m - 1) % 3; // 0 left, 1 centre, 2 right
    bool along = g.m_hookLineSameDirection;
    double e = w;
    int newColumn = column;
    if (m >= 1 && m <= 9)
    {
        if (column == 0)
        {
            lx += w / 2.0;
            // The location is already on the edge facing the leader, so only the gap remains to be
            // taken off.
            if (lx >= 0.0)
                along = false, e = 0.0;
            else
            {
                if (!along) newColumn = 2;
                along = true, e = w;
            }
        }
        else if (column == 1)
        {
            if (lx > 0.0)
            {
                if (along) newColumn = 0;
                along = false;
            }
            else
            {
                if (!along) newColumn = 2;
                along = true;
            }
            e = w / 2.0;
        }
        else
        {
            lx -= w / 2.0;
            if (lx > 0.0)
            {
                if (along) newColumn = 0;
                along = false, e = w;
            }
            else
                along = true, e = 0.0;
        }
    }
    if (newColumn != column)
    {
        // The text stays where it is: its location moves to the new
        // attachment point of the same row.
        const WzGePoint3d location = pText->location() + direction * (double(newColumn - column) * 0.5 * w);
        // From left to right with w = 4 the text's location moves (2 - 0) * 0.5 * 4 = 4, and
        // attachment 4 becomes 6.
        pText->setAttachment(m - column + newColumn);
        pText->setLocation(location);
    }
    g.m_hookLineSameDirection = along;
    WzGePoint3d q = pText->location() + g.m_annotationOffset;
    const double offset = along ? gap : e + gap;
    if (lx < 0.0)
        q += direction * offset;
    else
        q -= direction * offset;
    if (pLeader->dimtad() != 0)
    {
        const int row = (pText->attachment() - 1) / 3; // 0 top, 1 middle, 2 bottom
        // Distance from the attachment point to the text's bottom, plus the gap: with height 2 and
        // gap 0.5, 2.5 for top, 1.5 for middle and 0.5 for bottom.
        const double t = p->m_annotationHeight * (row == 1 ? 0.5 : row == 2 ? 0.0 : 1.0) + gap;
        // For direction x and normal z this is -y.
        WzGeVector3d down = direction.crossProduct(p->m_normal);
        if (down.length() > 1e-10) q += down.normal() * t;
    }
    replaceLastLeaderVertex(p, q);
    return eOk;
}

WzResult followFrame(WzDbLeaderImpl* p, WzDbFcf* pFcf)
{
    WzDbLeaderGeometry& g = p->m_geometry;
    const std::uint32_t n = g.m_vertices.length();
    if (n < 2) return eDegenerateGeometry;
    if (!onLeaderPlane(p, pFcf->normal(), pFcf->location())) return eNotApplicable;
    WzArray<WzGePoint3d> corners;
    try
    {
        pFcf->getBoundingPoints(corners);
    }
    catch (const WzError& e)
    {
        // A frame without rows has no corners to follow.
        if (e.code() != eInvalidIndex) throw;
        return eNotApplicable;
    }
    WzGeVector3d direction = pFcf->direction();
    if (direction.length() > 1e-10) direction.normalize();
    g.m_horizontalDirection = direction;
    double lx = (pFcf->location() - g.m_vertices[n - 2]).dotProduct(direction);
    const double l = corners[0].distanceTo(corners[1]);
    lx += l / 2.0;
    p->m_annotationHeight = l;
    p->m_annotationWidth = corners[0].distanceTo(corners[3]);
    WzGePoint3d q = pFcf->location() + g.m_annotationOffset;
    // With no offset, a frame at x = 10 and l = 4: from a vertex at x = 20, lx = -10 + 2 = -8 and
    // the leader ends at 14; from x = 5, lx = 7 and it ends at 10.
    g.m_hookLineSameDirection = lx <= 0.0;
    if (g.m_hookLineSameDirection) q += direction * l;
    replaceLastLeaderVertex(p, q);
    return eOk;
}
} // namespace

WzResult WzDbLeader::followAnnotation()
{
    requireWriteOpen();
    auto* p = static_cast<WzDbLeaderImpl*>(WzDbObjectImpl::getImpl(this));
    if (p->m_annotationType == WzDbLeaderImpl::kNoAnnotation || p->m_annotationId.isNull()) return eNotApplicable;
    WzDbObjectPtr pAnnotation;
    // Write access is needed because followText may change the text's attachment and location.
    const WzResult opened = p->m_annotationId.openObject(pAnnotation, WzDb::kForWrite, false);
    if (opened != eOk) return opened;
    // Stands when the opened object is not of the class the stored type calls for.
    WzResult result = eNotApplicable;
    switch (p->m_annotationType)
    {
    case WzDbLeaderImpl::kMText:
        if (auto* pText = dynamic_cast<WzDbMText*>(pAnnotation.get())) result = followText(this, p, pText);
        break;
    case WzDbLeaderImpl::kFcf:
        if (auto* pFcf = dynamic_cast<WzDbFcf*>(pAnnotation.get())) result = followFrame(p, pFcf);
        break;
    case WzDbLeaderImpl::kBlockRef:
        if (auto* pRef = dynamic_cast<WzDbBlockReference*>(pAnnotation.get()))
        {
            p->m_annotationHeight = p->m_annotationWidth = 0.0;
            replaceLastLeaderVertex(p, pRef->position() + p->m_geometry.m_blockOffset + p->m_geometry.m_annotationOffset);
            result = eOk;
        }
        break;
    default: break;
    }
    // Must follow the vertex change, and also runs after a step that gave up, which may already
    // have altered the direction or sizes.
    p->recomputeHookLine();
    return result;
}
