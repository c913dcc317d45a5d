// The multileader's breaks: every leader line segment and every landing is
// handed alone, as a temporary line, to the break builder the dimension
// blocks use; the pieces it leaves become break start and end points.

#include "database/dimrecompute/WzMLeaderBreakRecompute.h"

#include <cmath>

#include "database/curves/WzDbLine.h"
#include "database/dimrecompute/breaks/WzDimBreakBuilder.h"
#include "database/multileader/WzDbMLeader.h"
#include "database/registry/WzDbDatabase.h"
#include "database/scene/WzDbMLeaderStyle.h"
#include "geometry/base/WzGeTolerance.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"

namespace
{
bool sameBreakPoint(const WzGePoint3d& a, const WzGePoint3d& b)
{
    return a.isEqualTo(b, WzGeSettings::defaultTolerance);
}

// The gaps the break data cut into one segment, as what is left of it: the
// builder's pieces in order from the start. No crossing leaves the segment
// whole.
WzDimEntityList piecesOf(const WzGePoint3d& from, const WzGePoint3d& to, double breakSize,
                         const WzDimBreakData& data, WzResult& problem)
{
    const WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
    pLine->setStartPoint(from);
    pLine->setEndPoint(to);
    WzDimBreakBuilder builder(breakSize);
    builder.setInput({WzSmartPtr<WzDbEntity>(pLine)}, WzGeMatrix3d::kIdentity);
    builder.breakEntities(data);
    if (problem == eOk) problem = builder.firstProblem;
    return builder.outputEntities;
}

// Walks the pieces of one segment from `from` to `to`: false when the first
// piece is the whole segment (no break). Otherwise every piece after the
// first ends the gap before it, and every piece that stops short of `to`
// opens a gap that runs to `to` until a later piece ends it. A gap between
// `from` and the first piece is not recorded.
bool walkPieces(const WzDimEntityList& pieces, const WzGePoint3d& from, const WzGePoint3d& to,
                WzArray<WzGePoint3d>& starts, WzArray<WzGePoint3d>& ends)
{
    bool first = true;
    for (const WzSmartPtr<WzDbEntity>& pEntity : pieces)
    {
        const auto* pPiece = dynamic_cast<const WzDbLine*>(pEntity.get());
        if (!pPiece) continue;
        const WzGePoint3d s = pPiece->startPoint(), e = pPiece->endPoint();
        if (first)
        {
            if (sameBreakPoint(s, from) && sameBreakPoint(e, to)) return false;
        }
        else if (!starts.isEmpty())
            ends[ends.length() - 1] = s;
        first = false;
        if (!sameBreakPoint(e, to))
        {
            starts.append(e);
            ends.append(to);
        }
    }
    return !first;
}

void reportProblem(const WzDbMLeader* pLeader, WzResult code)
{
    WzDbDatabase* pDb = pLeader->database();
    if (WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr)
        pServices->warning(code, pLeader->objectId().stub());
}
} // namespace

WzResult WzDbMLeaderRecomputePEImpl::recompute(WzDbMLeader* pLeader)
{
    if (!pLeader || pLeader->extensionDictionary().isNull()) return eNotApplicable;
    WzDimBreakData data;
    if (!wzDimBreakDataOf(pLeader, data)) return eNotApplicable;

    // Without its style the multileader has no break size: it keeps its
    // breaks.
    const WzDbObjectId styleId = pLeader->styleId();
    WzDbObjectPtr pStyleObject;
    if (styleId.isNull() || styleId.openObject(pStyleObject, WzDb::kForRead, false) != eOk || !pStyleObject)
        return eNotApplicable;
    const double breakSize = checkedCast<WzDbMLeaderStyle>(pStyleObject.get())->breakSize();
    const double gap = std::isfinite(breakSize) ? breakSize : 0.0;

    WzResult problem = eOk;
    WzArray<std::int32_t> roots;
    pLeader->getLeaderIndexes(roots);
    for (const std::int32_t root : roots)
    {
        WzArray<WzGePoint3d> landing;
        WzArray<std::int32_t> lines;
        pLeader->getLeaderLineIndexes(root, lines);
        for (const std::int32_t lineIndex : lines)
        {
            int count = 0;
            const WzResult counted = pLeader->numVertices(lineIndex, count);
            if (counted != eOk) return counted;
            WzArray<WzGePoint3d> vertices;
            for (int i = 0; i < count; ++i) vertices.append(pLeader->getVertex(lineIndex, i));
            if (!vertices.isEmpty())
            {
                const WzGePoint3d last = vertices[vertices.length() - 1];
                WzGePoint3d p;
                if (pLeader->connectionPoint(-pLeader->getDoglegDirection(root), p) == eOk && !sameBreakPoint(p, last))
                {
                    const std::uint32_t n = landing.length();
                    if (n < 2 || !sameBreakPoint(landing[n - 2], last) || !sameBreakPoint(landing[n - 1], p))
                    {
                        landing.append(last);
                        landing.append(p);
                    }
                }
            }
            WzArray<WzMLeaderLineBreak> breaks;
            for (std::uint32_t m = 0; m + 1 < vertices.length(); ++m)
            {
                const WzDimEntityList pieces = piecesOf(vertices[m], vertices[m + 1], gap, data, problem);
                WzMLeaderLineBreak record;
                record.m_segmentIndex = m;
                if (walkPieces(pieces, vertices[m], vertices[m + 1], record.m_startPoints, record.m_endPoints))
                    breaks.append(record);
            }
            const WzResult stored = pLeader->setLeaderLineBreaks(lineIndex, breaks);
            if (stored != eOk) return stored;
        }
        WzArray<WzGePoint3d> starts, ends;
        for (std::uint32_t i = 0; i + 1 < landing.length(); i += 2)
        {
            // Each landing's walk is its own: a gap left open by one landing
            // is never ended by the next one's pieces.
            WzArray<WzGePoint3d> pairStarts, pairEnds;
            const WzDimEntityList pieces = piecesOf(landing[i], landing[i + 1], gap, data, problem);
            walkPieces(pieces, landing[i], landing[i + 1], pairStarts, pairEnds);
            starts.append(pairStarts);
            ends.append(pairEnds);
        }
        const WzResult stored = pLeader->setLandingBreaks(root, starts, ends);
        if (stored != eOk) return stored;
    }
    if (problem != eOk) reportProblem(pLeader, problem);
    return eOk;
}
