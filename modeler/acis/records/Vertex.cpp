/*
 * Reads, resolves and writes vertex, tolerant vertex and point records, and answers the B-rep
 * questions asked of a vertex. Each small struct handles one field whose stream form needs more
 * than a plain read, and its read and write must test the same condition or the fields after it
 * shift. The row tables named at the end tie records to their base records. Geometry is reached
 * through the point record, while neighbouring edges and loops come from the B-rep file.
 */
#include "modeler/acis/records/Vertex.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/AcisBrepFile.h"
#include "modeler/acis/AcisFile.h"
#include "modeler/acis/records/Loop.h"
#include "modeler/acis/records/AcisRecordCast.h"
#include "modeler/acis/records/Edge.h"
#include "modeler/acis/records/Point.h"
#include "modeler/acis/records/Tvertex.h"

namespace ACIS
{
// The edge is resolved but never collected (see Coedge's partner).
struct Vertex::EdgeRef
{
    static void read(AUXStreamIn& in, Vertex& r) { in.readPointer(r.m_edge); }
    static void write(AUXStreamOut& out, Vertex& r) { out.writePointer(r.m_edge); }
    // Passing false keeps the edge away from the file's subset collector. The class is still
    // checked, so a known record that is no Edge fails here.
    static void resolve(Vertex& r, bool) { r.m_edge.resolveAs<Edge>(r.acisFile(), false); }
};

// Which end of its edge the vertex is, from version 21200: written as read
// when it agrees with the edge, else recomputed.
struct Vertex::WhichEnd
{
    static void read(AUXStreamIn& in, Vertex& r)
    {
        // Older streams hold no value here, so nothing is consumed and 2 stands for not known.
        if (since(in.version(), kAcisV21200)) in.readLong(r.m_whichEnd);
        else r.m_whichEnd = 2;
    }
    static void write(AUXStreamOut& out, Vertex& r)
    {
        if (!since(out.version(), kAcisV21200)) return;
        const Edge* pEdge = r.edge();
        // A stored 2 agrees with any edge and is written unchanged. On a closed edge that starts
        // and ends at this vertex, a stored 1 also agrees and stays 1, although the recomputation
        // below would answer 0.
        const bool agrees = r.m_whichEnd == 2 ? true
                            : !pEdge         ? false
                            : r.m_whichEnd == 0 ? pEdge->startVertex() == &r
                            : r.m_whichEnd == 1 ? pEdge->endVertex() == &r
                                                : false;
        if (!agrees)
        {
            // The correction is stored in the record too, so writing can change what whichEnd()
            // answers. A stored 0 on an edge that only ends here becomes 1.
            r.m_whichEnd = !pEdge                         ? 2
                           : pEdge->startVertex() == &r ? 0
                           : pEdge->endVertex() == &r   ? 1
                                                        : 2;
        }
        out.writeLong(r.m_whichEnd);
    }
};

// The vertex joins the file of its point, so pPoint must not be null.
Vertex::Vertex(Point* pPoint) : ENTITYPatTemplate(pPoint->acisFile())
{
    m_point.set(pPoint);
}

Edge* Vertex::edge() const
{
    return recordAs<Edge>(m_edge);
}
Point* Vertex::pointRecord() const
{
    return recordAs<Point>(m_point);
}
void Vertex::setEdge(Edge* pEdge) noexcept
{
    m_edge.set(pEdge);
}

const WzGePoint3d& Vertex::position() const
{
    const Point* pPoint = pointRecord();
    if (!pPoint) throw ABException(kAbBadToken);
    return pPoint->position();
}

WzIBrFile* Vertex::file() const
{
    return brepFileOf(acisFile());
}
bool Vertex::getSubentId(std::int32_t& type, std::int32_t& index) const
{
    // Indices count from 1. With the default 0 the answer is false and both outputs stay
    // untouched.
    if (m_subentityIndex <= 0) return false;
    type = 3;
    index = m_subentityIndex;
    return true;
}

WzIBrEdge* Vertex::nextEdge(WzIBrEdge*, WzIBrEdge* pCurrent) const
{
    File* pFile = acisFile();
    if (!pFile) return nullptr;
    // The first argument plays no part: the place in the sequence comes from pCurrent alone, and
    // the cast passes a null pCurrent on as null.
    return nextInSequence(pFile->brepFile().edgesAt(this), dynamic_cast<Edge*>(pCurrent));
}

WzIBrLoop* Vertex::nextLoop(WzIBrLoop*, WzIBrLoop* pCurrent) const
{
    File* pFile = acisFile();
    if (!pFile) return nullptr;
    return nextInSequence(pFile->brepFile().loopsAt(this), dynamic_cast<Loop*>(pCurrent));
}

Vertex* makeVertexAt(File* pFile, const WzGePoint3d& position)
{
    // The point comes first because the vertex takes its file from it.
    auto* pPoint = new Point(pFile);
    pPoint->setPosition(position);
    return new Vertex(pPoint);
}

// The second and third tolerances from version 21500; before it they equal
// the first.
struct Tvertex::Tolerances
{
    static void read(AUXStreamIn& in, Tvertex& r)
    {
        in.readDouble(r.m_tolerance);
        if (since(in.version(), kAcisV21500))
        {
            in.readDouble(r.m_tolerance2);
            in.readDouble(r.m_tolerance3);
        }
        else r.m_tolerance2 = r.m_tolerance3 = r.m_tolerance;
    }
    static void write(AUXStreamOut& out, Tvertex& r)
    {
        out.writeDouble(r.m_tolerance);
        // Below 21500 the other two values are left out, so reading that output back gives three
        // equal tolerances.
        if (!since(out.version(), kAcisV21500)) return;
        out.writeDouble(r.m_tolerance2);
        out.writeDouble(r.m_tolerance3);
    }
};

// A long unless the stream is in compact form.
struct Point::ExtraLong
{
    static void read(AUXStreamIn& in, Point& r)
    {
        // In compact form no byte is consumed and the field keeps its value.
        if (!in.compactForm()) in.readLong(r.m_extraLong);
    }
    static void write(AUXStreamOut& out, Point& r)
    {
        if (!out.compactForm()) out.writeLong(r.m_extraLong);
    }
};
} // namespace ACIS

// The include reads these three names, so they must be defined ahead of it, once for each record.
#define ACIS_ROWS_RECORD ACIS::Vertex
#define ACIS_ROWS_BASE ACIS::ENTITYPatTemplate
#define ACIS_ROWS_TABLE "modeler/acis/records/Vertex.rows.def"
#include "modeler/acis/records/AcisRowsExpand.inc"

#define ACIS_ROWS_RECORD ACIS::Tvertex
#define ACIS_ROWS_BASE ACIS::Vertex
#define ACIS_ROWS_TABLE "modeler/acis/records/Tvertex.rows.def"
#include "modeler/acis/records/AcisRowsExpand.inc"

#define ACIS_ROWS_RECORD ACIS::Point
#define ACIS_ROWS_BASE ACIS::ENTITYPatTemplate
#define ACIS_ROWS_TABLE "modeler/acis/records/Point.rows.def"
#include "modeler/acis/records/AcisRowsExpand.inc"
