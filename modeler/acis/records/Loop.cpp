/*
 * Links coedges into the ring that bounds a face and answers B-rep queries about it. Ring walks
 * begin at startCoedge, which searches from the stored coedge for the cycle and caches the answer
 * in m_pStartCoedge, so the cache has to be cleared once links change. The const B-rep overrides
 * cast constness away because that search may fill the cache. Overrides given a coedge cast it to
 * Coedge first and answer null or false when the cast fails.
 */
#include "modeler/acis/records/Loop.h"

#include <unordered_set>

#include "geometry/curves/WzGeCurve3d.h"
#include "modeler/acis/ABException.h"
#include "modeler/acis/AcisBrepFile.h"
#include "modeler/acis/records/AcisRecordCast.h"
#include "modeler/acis/records/Coedge.h"
#include "modeler/acis/records/Edge.h"
#include "modeler/acis/records/Face.h"

namespace ACIS
{
// The first coedge supplies the file in the initializer, before any null test, so count must be at
// least 1.
Loop::Loop(Coedge* const* ppCoedges, std::size_t count) : ENTITYPatTemplate(ppCoedges[0]->acisFile())
{
    Coedge* pFirst = ppCoedges[0];
    m_coedge.set(pFirst);
    pFirst->setLoop(this);
    Coedge* pLast = pFirst;
    for (std::size_t i = 1; i < count; ++i)
    {
        // pLast stays on the last linked coedge, so a null entry leaves no gap: A, null, B links B
        // right after A.
        if (!ppCoedges[i]) continue;
        pLast->insertAfter(ppCoedges[i]);
        pLast = ppCoedges[i];
    }
}

Loop* Loop::nextLoop() const
{
    return recordAs<Loop>(m_nextLoop);
}
Coedge* Loop::coedge() const
{
    return recordAs<Coedge>(m_coedge);
}
Face* Loop::face() const
{
    return recordAs<Face>(m_face);
}

WzIBrFile* Loop::file() const
{
    return brepFileOf(acisFile());
}
bool Loop::getSubentId(std::int32_t&, std::int32_t&) const
{
    return false;
}

WzIBrCoedge* Loop::nextCoedge(WzIBrCoedge*, WzIBrCoedge* pCurrent) const
{
    Coedge* pStart = const_cast<Loop*>(this)->startCoedge();
    if (!pCurrent || !pStart) return pStart;
    const auto* pCoedge = dynamic_cast<const Coedge*>(pCurrent);
    Coedge* pNext = pCoedge ? pCoedge->next() : nullptr;
    // The walk wraps: after a coedge with no successor, or one that is not a Coedge, the start
    // comes again. A caller must stop when it sees the first coedge return.
    return pNext ? pNext : pStart;
}

WzIBrVertex* Loop::nextVertex(WzIBrVertex*, WzIBrVertex* pCurrent) const
{
    const std::vector<Coedge*> ring = const_cast<Loop*>(this)->ringCoedges();
    if (ring.empty()) return nullptr;
    // A coedge without an edge gives a null vertex instead of being asked for its start.
    const auto startOf = [](const Coedge* p) -> Vertex* { return p->edge() ? p->startVertex() : nullptr; };
    if (!pCurrent) return startOf(ring.front());
    // The modulo closes the ring: with start vertices V0, V1, V2, the one after V2 is index 3 % 3
    // = 0, so V0. A vertex not found in the ring falls through to the first.
    for (std::size_t i = 0; i < ring.size(); ++i)
        if (startOf(ring[i]) == dynamic_cast<const Vertex*>(pCurrent)) return startOf(ring[(i + 1) % ring.size()]);
    return startOf(ring.front());
}

WzIBrCoedge* Loop::coedgeOf(const WzIBrEdge* pEdge) const
{
    return const_cast<Loop*>(this)->findCoedgeOnEdge(dynamic_cast<const Edge*>(pEdge));
}

bool Loop::paramCurve(const WzIBrCoedge* pCoedge, WzGeNurbCurve2d& curve) const
{
    const auto* p = dynamic_cast<const Coedge*>(pCoedge);
    return p && p->getParamCurve(curve);
}

WzGeCurve3d* Loop::newCoedgeCurve(const WzIBrCoedge* pCoedge) const
{
    const auto* p = dynamic_cast<const Coedge*>(pCoedge);
    return p ? p->newCurve(2) : nullptr;
}

bool Loop::coedgeCurve(const WzIBrCoedge* pCoedge, WzGeNurbCurve3d& curve) const
{
    const auto* p = dynamic_cast<const Coedge*>(pCoedge);
    return p && p->getCurveAsNurb(curve, 2);
}

bool Loop::coedgeSense(const WzIBrCoedge* pCoedge) const
{
    const auto* p = dynamic_cast<const Coedge*>(pCoedge);
    return p && !p->isReversed();
}

void Loop::attachCoedges(Coedge* pFirst)
{
    // Thrown before anything changes, so a loop that already has coedges keeps them intact.
    if (!m_coedge.isNull()) throw ABException(kAbUnresolved);
    m_coedge.set(pFirst);
    m_pStartCoedge = nullptr;
    std::unordered_set<const Coedge*> seen;
    // The seen set ends the walk at the first repeat, so a tail leading into a ring is also named
    // to this loop and the walk still terminates.
    for (Coedge* p = pFirst; p && seen.insert(p).second; p = p->next()) p->setLoop(this);
}

void Loop::attachFace(Face* pFace)
{
    if (!m_face.isNull()) throw ABException(kAbUnresolved);
    m_face.set(pFace);
}

void Loop::appendLoop(Loop* pLoop)
{
    // Holding this loop from the outset stops a chain that leads back here.
    std::unordered_set<const Loop*> seen{this};
    Loop* pLast = this;
    for (Loop* p = nextLoop(); p && seen.insert(p).second; p = p->nextLoop()) pLast = p;
    pLast->m_nextLoop.set(pLoop);
}

Coedge* Loop::startCoedge()
{
    if (m_pStartCoedge) return m_pStartCoedge;
    Coedge* pFirst = coedge();
    if (!pFirst) return nullptr;
    // Floyd's cycle search: the first coedge the walk from the stored one
    // meets twice, found in linear time; a walk that ends in none has no
    // ring.
    Coedge* pSlow = pFirst;
    Coedge* pFast = pFirst;
    for (;;)
    {
        // The slow pointer takes one step and the fast one two. For A, B, C, D with D leading back
        // to B, they pass (B, C) and (C, B), then meet at D.
        pSlow = pSlow->next();
        pFast = pFast->next();
        if (!pFast) return nullptr;
        pFast = pFast->next();
        if (!pSlow || !pFast) return nullptr;
        if (pSlow == pFast) break;
    }
    // Restarted from the stored coedge, both now move one step and meet where the tail enters the
    // ring: from A and D, both reach B. Without a tail they have already met at the stored coedge
    // and the body does not run.
    for (pSlow = pFirst; pSlow != pFast;)
    {
        pSlow = pSlow->next();
        pFast = pFast->next();
    }
    // Only a found start is cached; a null result is searched for again on the next call.
    m_pStartCoedge = pSlow;
    return pSlow;
}

std::vector<Coedge*> Loop::ringCoedges()
{
    std::vector<Coedge*> ring;
    Coedge* pStart = startCoedge();
    if (!pStart) return ring;
    // From the start of the cycle the walk comes back to it; the seen set
    // only guards against links changed meanwhile.
    std::unordered_set<const Coedge*> seen;
    for (Coedge* p = pStart; p && seen.insert(p).second; p = p->next()) ring.push_back(p);
    return ring;
}

bool Loop::touchesVertex(const Vertex* pVertex)
{
    for (Coedge* p : ringCoedges())
        if (const Edge* pEdge = p->edge(); pEdge && pEdge->hasVertex(pVertex)) return true;
    return false;
}

Coedge* Loop::findCoedgeStartingAt(const Vertex* pVertex)
{
    for (Coedge* p : ringCoedges())
        if (p->edge() && p->startVertex() == pVertex) return p;
    return nullptr;
}

Coedge* Loop::findCoedgeOnEdge(const Edge* pEdge)
{
    for (Coedge* p : ringCoedges())
        if (p->edge() == pEdge) return p;
    return nullptr;
}
} // namespace ACIS

#define ACIS_ROWS_RECORD ACIS::Loop
#define ACIS_ROWS_BASE ACIS::ENTITYPatTemplate
#define ACIS_ROWS_TABLE "modeler/acis/records/Loop.rows.def"
#include "modeler/acis/records/AcisRowsExpand.inc"
