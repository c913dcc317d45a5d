/*
 * Links one use of an edge into the ring of a loop or wire and gives the edge's geometry as seen
 * in the coedge's direction. Next, previous and partner tie coedges together, and the sense
 * decides which end of the edge comes first and whether a curve is turned round. The nested steps
 * handle the fields that a plain table row cannot express, and the table at the end calls them.
 */
#include "modeler/acis/records/Coedge.h"

#include "geometry/curves/WzGeCurve3d.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "modeler/acis/ABException.h"
#include "modeler/acis/AcisBrepFile.h"
#include "modeler/acis/geometry/curves/AcisCurveReversal.h"
#include "modeler/acis/geometry/curves/Intcurve.h"
#include "modeler/acis/geometry/curves/PCurve.h"
#include "modeler/acis/records/AcisRecordCast.h"
#include "modeler/acis/records/Edge.h"
#include "modeler/acis/records/Loop.h"
#include "modeler/acis/records/Wire.h"

namespace ACIS
{
// Before version 202 the sense is a long: 0 forward, any other reversed.
struct Coedge::Sense
{
    static void read(AUXStreamIn& in, Coedge& r)
    {
        if (since(in.version(), kAcisV202))
        {
            in.readLogical(r.m_sense);
            return;
        }
        std::int32_t n = 0;
        in.readLong(n);
        // Any nonzero number collapses to reversed, so a 2 read from an old stream is written back
        // as 1.
        r.m_sense.setValue(n != 0);
    }
    static void write(AUXStreamOut& out, Coedge& r)
    {
        if (since(out.version(), kAcisV202)) out.writeLogical(r.m_sense);
        else out.writeLong(r.m_sense.value() ? 1 : 0);
    }
};

// One pointer names the owner, a loop or a wire: read into the loop, moved
// to the wire once the record is known.
struct Coedge::Owner
{
    static void read(AUXStreamIn& in, Coedge& r)
    {
        in.readPointer(r.m_loop);
        // Clears the wire so that an owner from before does not remain beside the new one.
        r.m_wire.set(nullptr);
    }
    static void write(AUXStreamOut& out, Coedge& r) { out.writePointer(r.m_loop.isNull() ? r.m_wire : r.m_loop); }
    // The first resolve accepts any class, because the record's type is not known until it is
    // found. Afterwards a wire owner sits in m_wire with m_loop null, which is what write relies
    // on to choose the pointer.
    static void resolve(Coedge& r, bool collect)
    {
        r.m_loop.resolve(r.acisFile(), collect);
        if (dynamic_cast<Wire*>(r.m_loop.get()))
        {
            r.m_wire = r.m_loop;
            r.m_loop.set(nullptr);
            return;
        }
        // Checks that the owner is a Loop or of unknown type. Collecting was already dealt with by
        // the first resolve, hence false.
        r.m_loop.resolveAs<Loop>(r.acisFile(), false);
    }
};

// The partner is resolved but never collected, so that collecting a part of
// a model does not pull in the neighbouring faces.
struct Coedge::Partner
{
    static void read(AUXStreamIn& in, Coedge& r) { in.readPointer(r.m_partner); }
    static void write(AUXStreamOut& out, Coedge& r) { out.writePointer(r.m_partner); }
    static void resolve(Coedge& r, bool) { r.m_partner.resolveAs<Coedge>(r.acisFile(), false); }
};

// Starts as a ring of one, being its own next and previous, so that insertAfter can extend it at
// once. Only a sense of 1 means reversed. The edge must not be null, as its file is taken for the
// new record.
Coedge::Coedge(Edge* pEdge, int sense) : ENTITYPatTemplate(pEdge->acisFile())
{
    m_next.set(this);
    m_previous.set(this);
    m_edge.set(pEdge);
    m_sense.setValue(sense == 1);
    pEdge->addCoedge(this);
}

void Coedge::setPcurve(PCurve* pPcurve) noexcept { m_pcurve.set(pPcurve); }

Coedge* Coedge::next() const
{
    return recordAs<Coedge>(m_next);
}
Coedge* Coedge::previous() const
{
    return recordAs<Coedge>(m_previous);
}
Coedge* Coedge::partner() const
{
    return recordAs<Coedge>(m_partner);
}
Edge* Coedge::edge() const
{
    return recordAs<Edge>(m_edge);
}
Loop* Coedge::loop() const
{
    return recordAs<Loop>(m_loop);
}
Wire* Coedge::wire() const
{
    return recordAs<Wire>(m_wire);
}
PCurve* Coedge::pcurve() const
{
    return recordAs<PCurve>(m_pcurve);
}

WzIBrFile* Coedge::file() const
{
    return brepFileOf(acisFile());
}
bool Coedge::getSubentId(std::int32_t&, std::int32_t&) const
{
    return false;
}

// The last partner has none after it, so the walk goes back to the coedge the edge names. Callers
// should stop when they meet their starting coedge again and not wait for null.
WzIBrCoedge* Coedge::nextPartner() const
{
    if (Coedge* p = partner()) return p;
    const Edge* pEdge = edge();
    return pEdge ? pEdge->coedge() : nullptr;
}

// Returns the former loop so that the caller can deal with it; the wire link and the ring are left
// alone.
Loop* Coedge::setLoop(Loop* pLoop)
{
    Loop* pOld = loop();
    if (pOld != pLoop) m_loop.set(pLoop);
    return pOld;
}

// In a ring A, B, A.insertAfter(X) gives X the next B and the previous A, then sets B's previous
// and A's next to X. X takes over A's next before that link is overwritten. For a ring of one, the
// next is A itself, so A's previous becomes X and the ring closes with two. Former neighbours of X
// are not relinked.
void Coedge::insertAfter(Coedge* pOther)
{
    Coedge* pNext = next();
    pOther->m_next = m_next;
    pOther->m_previous.set(this);
    if (pNext) pNext->m_previous.set(pOther);
    m_next.set(pOther);
    pOther->setLoop(loop());
}

// A reversed coedge runs against its edge, so it starts at the edge's end vertex.
Vertex* Coedge::startVertex() const
{
    const Edge* pEdge = edge();
    if (!pEdge) throw ABException(kAbBadToken);
    return isReversed() ? pEdge->endVertex() : pEdge->startVertex();
}

bool Coedge::getParamCurve(WzGeNurbCurve2d& out) const
{
    const PCurve* pPCurve = pcurve();
    return pPCurve && pPCurve->getParamCurve(out);
}

// Mode 2 asks for the curve in the coedge's direction: the edge is asked with mode 1 and the
// result is reversed if the sense says so. Other modes pass through, and the sense is ignored.
WzGeCurve3d* Coedge::newCurve(int mode) const
{
    Edge* pEdge = edge();
    if (!pEdge) return nullptr;
    WzGeCurve3d* pCurve = pEdge->newCurve(mode == 2 ? 1 : mode);
    if (mode == 2 && pCurve && isReversed()) reverseCurve(pCurve);
    return pCurve;
}

// Treats the modes as newCurve does, on a NURBS curve that the caller owns.
bool Coedge::getCurveAsNurb(WzGeNurbCurve3d& out, int mode) const
{
    Edge* pEdge = edge();
    if (!pEdge || !pEdge->getCurveAsNurb(out, mode == 2 ? 1 : mode)) return false;
    if (mode == 2 && isReversed()) reverseNurbCurve3d(out);
    return true;
}
// The new pcurve refers to the intcurve together with this coedge's sense at the time of the call,
// and replaces the pcurve linked before. Set the sense first.
PCurve* Coedge::makePCurve(Intcurve* pIntcurve)
{
    auto* pCurve = new PCurve(acisFile());
    pCurve->setIntcurveReference(pIntcurve, isReversed());
    m_pcurve.set(pCurve);
    return pCurve;
}
} // namespace ACIS

// These three names must be defined before the include, which expands the table with them.
#define ACIS_ROWS_RECORD ACIS::Coedge
#define ACIS_ROWS_BASE ACIS::ENTITYPatTemplate
#define ACIS_ROWS_TABLE "modeler/acis/records/Coedge.rows.def"
#include "modeler/acis/records/AcisRowsExpand.inc"
