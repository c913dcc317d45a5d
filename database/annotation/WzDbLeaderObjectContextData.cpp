/*
 * Holds a leader's vertices, offsets and directions for one annotation scale and moves them
 * between the leader, other context data and DWG or DXF files. takeFrom brings a leader's geometry
 * into the record, and giveTo carries it back when applyContextData makes a scale's data current.
 * Accessors go through leaderDataRead or leaderDataWrite, so the access step precedes any use of
 * the record. Filing runs through a field table, with LeaderDataVertices handling the vertex list.
 */
#include "database/annotation/WzDbLeaderObjectContextData.h"

#include "database/leaders/WzDbLeader.h"
#include "database/leaders/WzDbLeaderImpl.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbLeaderObjectContextData, WzDbAnnotScaleObjectContextData, AcDbLeaderObjectContextData)
WZ_DB_DEFINE_CREATOR(AcDbLeaderObjectContextData, &WzDbLeaderObjectContextData::pseudoConstructor)

namespace
{
WzDbLeaderObjectContextDataImpl* leaderDataRead(const WzDbLeaderObjectContextData* p)
{
    return static_cast<WzDbLeaderObjectContextDataImpl*>(WzDbObject::requireReadOpen(p));
}

// Accepts a const object yet returns a writable record; the write-open step before it is what
// entitles the caller to change fields.
WzDbLeaderObjectContextDataImpl* leaderDataWrite(const WzDbLeaderObjectContextData* p)
{
    WzDbObject::requireWriteOpen(p, true, true);
    return static_cast<WzDbLeaderObjectContextDataImpl*>(WzDbObjectImpl::getImpl(p));
}

// With 3 vertices, indexes 0 to 2 pass and -1 or 3 throw. The negative test comes before the cast
// to unsigned, so the comparison with the length sees only real positions.
void checkVertexIndex(const WzDbLeaderObjectContextDataImpl* p, int index)
{
    if (index < 0 || std::uint32_t(index) >= p->m_vertices.length()) throw WzError(eInvalidInput);
}

// The vertices: a 16-bit count and the points in DWG (grown while reading: a
// read past the record throws; a negative count holds none); in DXF 70 and
// one 10 each, where a read takes the 10s it meets (the count reserves
// nothing).
struct LeaderDataVertices
{
    static void readDwg(WzDbDwgFiler* pFiler, WzDbLeaderObjectContextDataImpl& r)
    {
        const std::int16_t count = pFiler->readInt16();
        // Emptied only after the count was read, so a failure on the count itself leaves the old
        // vertices in place.
        r.m_vertices.setLogicalLength(0);
        for (std::int16_t i = 0; i < count; ++i) r.m_vertices.append(pFiler->readPoint3d());
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const WzDbLeaderObjectContextDataImpl& r)
    {
        pFiler->writeInt16(std::int16_t(r.m_vertices.length()));
        for (const WzGePoint3d& v : r.m_vertices) pFiler->writePoint3d(v);
    }
    // The 10s alone decide the result: a 70 of 5 followed by three 10s gives three vertices, in
    // file order. The 70 is read just to consume the group.
    static bool readDxf(WzDbDxfFiler* pFiler, int code, WzDbLeaderObjectContextDataImpl& r)
    {
        if (code == 70)
            pFiler->readInt16();
        else if (code == 10)
            r.m_vertices.append(pFiler->readPoint3d());
        else
            return false;
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const WzDbLeaderObjectContextDataImpl& r)
    {
        pFiler->writeInt16(70, std::int16_t(r.m_vertices.length()));
        for (const WzGePoint3d& v : r.m_vertices) pFiler->writePoint3d(10, v);
    }
};

// The rows of WzDbLeaderObjectContextData.fields.def as one visit.
#define WZ_ROWS LeaderDataFieldRows
#define WZ_ROWS_TABLE "database/annotation/WzDbLeaderObjectContextData.fields.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace

// Copies the same five fields as giveTo, in the other direction. A new geometry field has to go
// into both, and into copyContentsFrom, or it is lost when scales are switched.
void WzDbLeaderObjectContextDataImpl::takeFrom(const WzDbLeaderGeometry& g)
{
    m_vertices = g.m_vertices;
    m_annotationOffset = g.m_annotationOffset;
    m_blockOffset = g.m_blockOffset;
    m_horizontalDirection = g.m_horizontalDirection;
    m_hookLineSameDirection = g.m_hookLineSameDirection;
}

// Overwrites all five fields, so an empty vertex list here empties the leader's as well.
void WzDbLeaderObjectContextDataImpl::giveTo(WzDbLeaderGeometry& g) const
{
    g.m_vertices = m_vertices;
    g.m_annotationOffset = m_annotationOffset;
    g.m_blockOffset = m_blockOffset;
    g.m_horizontalDirection = m_horizontalDirection;
    g.m_hookLineSameDirection = m_hookLineSameDirection;
}

WzDbLeaderObjectContextData::WzDbLeaderObjectContextData(WzDbLeaderObjectContextDataImpl* pImpl) noexcept
    : WzDbAnnotScaleObjectContextData(pImpl)
{
}

// The record type chosen here is the one the static casts in this file depend on.
WzSmartPtr<WzDbLeaderObjectContextData> WzDbLeaderObjectContextData::createObject()
{
    return wzCreateObjectWithImpl<WzDbLeaderObjectContextData, WzDbLeaderObjectContextDataImpl>();
}

WzRxObjectPtr WzDbLeaderObjectContextData::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

WzSmartPtr<WzDbLeaderObjectContextData> WzDbLeaderObjectContextData::createInstance()
{
    WzRxClass* pClass = desc();
    if (!pClass) throw WzError(eNotInitializedYet);
    return checkedCast<WzDbLeaderObjectContextData>(pClass->createObject().get());
}

// The result is true for any point; one equal to the previous vertex is added too.
bool WzDbLeaderObjectContextData::appendVertex(const WzGePoint3d& point)
{
    leaderDataWrite(this)->m_vertices.append(point);
    return true;
}

WzGeVector3d WzDbLeaderObjectContextData::annotationOffset() const { return leaderDataRead(this)->m_annotationOffset; }
WzGeVector3d WzDbLeaderObjectContextData::blockOffset() const { return leaderDataRead(this)->m_blockOffset; }
void WzDbLeaderObjectContextData::clearVertices() { leaderDataWrite(this)->m_vertices.setLogicalLength(0); }

// An empty list is reported by the result, not by an exception, and point is then left unchanged.
// removeLastVertex throws in the same case.
WzResult WzDbLeaderObjectContextData::lastVertex(WzGePoint3d& point) const
{
    const WzDbLeaderObjectContextDataImpl* p = leaderDataRead(this);
    if (p->m_vertices.isEmpty()) return eInvalidInput;
    point = p->m_vertices.last();
    return eOk;
}

// A reference into the record: later vertex edits show through it, and it must not be kept beyond
// the object's life.
const WzArray<WzGePoint3d>& WzDbLeaderObjectContextData::vertices() const { return leaderDataRead(this)->m_vertices; }

WzGePoint3d WzDbLeaderObjectContextData::vertexAt(int index) const
{
    const WzDbLeaderObjectContextDataImpl* p = leaderDataRead(this);
    checkVertexIndex(p, index);
    return p->m_vertices[std::uint32_t(index)];
}

bool WzDbLeaderObjectContextData::hookLineSameDirection() const { return leaderDataRead(this)->m_hookLineSameDirection; }
WzGeVector3d WzDbLeaderObjectContextData::horizontalDirection() const
{
    return leaderDataRead(this)->m_horizontalDirection;
}
int WzDbLeaderObjectContextData::numVertices() const { return int(leaderDataRead(this)->m_vertices.length()); }

void WzDbLeaderObjectContextData::removeLastVertex()
{
    WzDbLeaderObjectContextDataImpl* p = leaderDataWrite(this);
    // Tested before removal because an empty list has no last element. The error is eInvalidIndex,
    // while checkVertexIndex throws eInvalidInput.
    if (p->m_vertices.isEmpty()) throw WzError(eInvalidIndex);
    p->m_vertices.removeLast();
}

WzResult WzDbLeaderObjectContextData::setAnnotationOffset(const WzGeVector3d& offset)
{
    // Taken as given, so eOk is the only value returned; the other setters with a WzResult work
    // the same way.
    leaderDataWrite(this)->m_annotationOffset = offset;
    return eOk;
}

WzResult WzDbLeaderObjectContextData::setBlockOffset(const WzGeVector3d& offset)
{
    leaderDataWrite(this)->m_blockOffset = offset;
    return eOk;
}

WzResult WzDbLeaderObjectContextData::setVertices(const WzArray<WzGePoint3d>& vertices)
{
    // Replaces the whole list, and an empty array is accepted.
    leaderDataWrite(this)->m_vertices = vertices;
    return eOk;
}

WzResult WzDbLeaderObjectContextData::setHookLineSameDirection(bool on)
{
    leaderDataWrite(this)->m_hookLineSameDirection = on;
    return eOk;
}

WzResult WzDbLeaderObjectContextData::setHorizontalDirection(const WzGeVector3d& direction)
{
    // Not brought to unit length; a reader of the direction gets exactly the vector passed in.
    leaderDataWrite(this)->m_horizontalDirection = direction;
    return eOk;
}

// Replaces an existing vertex and can't extend the list: with 3 vertices, index 3 throws, and
// appendVertex is the way to add one. The index is checked after the write-open step, which has
// therefore run even when the index is refused.
void WzDbLeaderObjectContextData::setVertexAt(int index, const WzGePoint3d& point)
{
    WzDbLeaderObjectContextDataImpl* p = leaderDataWrite(this);
    checkVertexIndex(p, index);
    p->m_vertices[std::uint32_t(index)] = point;
}

void WzDbLeaderObjectContextData::copyContentsFrom(const WzRxObject* pSource)
{
    if (const auto* pLeader = dynamic_cast<const WzDbLeader*>(pSource))
    {
        const auto* s = static_cast<const WzDbLeaderImpl*>(WzDbObject::requireReadOpen(pLeader));
        // Only the geometry is taken from a leader. The base copy is not called, so what the base
        // class holds for this data stays.
        leaderDataWrite(this)->takeFrom(s->m_geometry);
        return;
    }
    const auto* pData = dynamic_cast<const WzDbLeaderObjectContextData*>(pSource);
    // Covers a null source as well, since the cast of null gives null.
    if (!pData) return;
    WzDbAnnotScaleObjectContextData::copyContentsFrom(pSource);
    const WzDbLeaderObjectContextDataImpl* s = leaderDataRead(pData);
    auto* p = static_cast<WzDbLeaderObjectContextDataImpl*>(m_pImpl);
    // Copied one by one because takeFrom expects a leader's geometry, not another context record.
    p->m_vertices = s->m_vertices;
    p->m_annotationOffset = s->m_annotationOffset;
    p->m_blockOffset = s->m_blockOffset;
    p->m_horizontalDirection = s->m_horizontalDirection;
    p->m_hookLineSameDirection = s->m_hookLineSameDirection;
}

namespace
{
// The leader's context data's DWG filing (WzDbFiledClass.h).
struct LeaderDataFiledClass
{
    using Impl = WzDbLeaderObjectContextDataImpl;
    using Rows = LeaderDataFieldRows;
    static constexpr bool kLeavesFailedRead = true;
    // No marker of its own: its groups follow the base's to the end of the
    // object.
    static constexpr bool kDxfReadsToObjectEnd = true;
    // The DXF row appends each 10 it meets, so vertices from before the read would otherwise stay
    // in front of the new ones. The DWG row empties the list itself.
    static void startDxf(Impl& r) { r.m_vertices.setLogicalLength(0); }
};
} // namespace

// Supplies the DWG pair of field methods, and the macro after it the DXF pair, both from
// LeaderDataFiledClass.
WZ_FILED_OBJECT_DWG(WzDbLeaderObjectContextData, WzDbAnnotScaleObjectContextData, LeaderDataFiledClass)

WZ_FILED_OBJECT_DXF(WzDbLeaderObjectContextData, WzDbAnnotScaleObjectContextData, LeaderDataFiledClass)

// --- the leader's side ----------------------------------------------------------------------

void WzDbLeaderImpl::applyContextData(WzDbObject*, const WzDbObjectContextData* pData, const WzDbObjectContextData*)
{
    const auto* pLeader = dynamic_cast<const WzDbLeaderObjectContextData*>(pData);
    // Null data or data of another kind leaves the leader's geometry as it is.
    if (!pLeader) return;
    // Writes m_geometry directly and runs no write-open step for the leader here; only the context
    // data gets an access check.
    static_cast<const WzDbLeaderObjectContextDataImpl*>(WzDbObject::requireReadOpen(pLeader))->giveTo(m_geometry);
}
