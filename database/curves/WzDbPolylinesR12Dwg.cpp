// The polylines and vertices of R12 DWG records through
// WzDbPolyline.r12dwg.def and WzDbVertex.r12dwg.def.

#include "database/curves/WzDbPolylinesR12Dwg.h"

#include "database/audit/WzDbAuditInfo.h"
#include "database/curves/WzDbPolylinesImpl.h"
#include "database/curves/WzDbVertex.h"
#include "database/filing/WzDbR12DwgFieldTable.h"
#include "database/meshes/WzDbMeshesImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "runtime/errors/WzError.h"
#include "runtime/versions/WzDwgVersion.h"

namespace
{
// What a POLYLINE record holds, before the class is known.
struct R12PolylineValues
{
    std::uint8_t flags = 0;
    double startWidth = 0.0;
    double endWidth = 0.0;
    // Z is the starting value, so a record whose rows leave the normal alone still yields a 2D
    // polyline lying in a plane parallel to XY.
    WzGeVector3d normal{0.0, 0.0, 1.0};
    // The meaning of m and n depends on the class chosen later: vertex and face counts for a
    // polyface mesh, M and N counts for a polygon mesh. Polylines take neither.
    std::int16_t m = 0, n = 0, mDensity = 0, nDensity = 0, curve = 0;
    double elevation = 0.0;
    double thickness = 0.0;
};

// What a VERTEX record holds, before the class is known.
struct R12VertexValues
{
    WzGePoint3d position;
    double startWidth = 0.0;
    double endWidth = 0.0;
    double bulge = 0.0;
    std::uint8_t flags = 0;
    double tangent = 0.0;
    WzGeVector3d normal;
    // Only a face record takes these; each other vertex class takes the position instead.
    std::int16_t indexes[4] = {0, 0, 0, 0};
};

// The rows of WzDbPolyline.r12dwg.def as one visit.
#define WZ_ROWS PolylineR12DwgRows
#define WZ_ROWS_TABLE "database/curves/WzDbPolyline.r12dwg.def"
#include "database/filing/WzDbFieldRows.inc"
// The rows of WzDbVertex.r12dwg.def as one visit.
#define WZ_ROWS VertexR12DwgRows
#define WZ_ROWS_TABLE "database/curves/WzDbVertex.r12dwg.def"
#include "database/filing/WzDbFieldRows.inc"

// The cast is unchecked, so TImpl must match the class that was just passed to newEntity; a wrong
// pair would write through the wrong layout.
template <class TImpl> TImpl* implOf(WzDbEntity* pEntity)
{
    return static_cast<TImpl*>(WzDbObjectImpl::getImpl(pEntity));
}
} // namespace

WzSmartPtr<WzDbEntity> wzDbReadR12DwgPolyline(WzDbR12DwgRecord& record)
{
    R12PolylineValues l;
    // All values go into the local struct first because the flags that decide the class come from
    // the same record as the fields to be stored.
    wzr12dwg::readR12DwgTable(record, l, PolylineR12DwgRows{});
    WzSmartPtr<WzDbEntity> pEntity;
    // The order of the tests decides records with several type bits: 0x50 becomes a polyface mesh,
    // 0x18 a polygon mesh. With 0x09 only the 0x08 test succeeds, giving a 3D polyline whose
    // closed bit 0x1 is kept in the stored flags.
    if (l.flags & 0x40)
    {
        pEntity = WzDbR12DwgRecord::newEntity(WzDbClass::AcDbPolyFaceMesh);
        auto* p = implOf<WzDbPolyFaceMeshImpl>(pEntity.get());
        p->m_polyFlags = l.flags;
        p->m_numVertices = l.m;
        p->m_numFaces = l.n;
        p->m_curveType = l.curve;
    }
    else if (l.flags & 0x10)
    {
        pEntity = WzDbR12DwgRecord::newEntity(WzDbClass::AcDbPolygonMesh);
        auto* p = implOf<WzDbPolygonMeshImpl>(pEntity.get());
        p->m_polyFlags = l.flags;
        p->m_mCount = l.m;
        p->m_nCount = l.n;
        p->m_mDensity = l.mDensity;
        p->m_nDensity = l.nDensity;
        p->m_curveType = l.curve;
    }
    else if (l.flags & 0x08)
    {
        pEntity = WzDbR12DwgRecord::newEntity(WzDbClass::AcDb3dPolyline);
        auto* p = implOf<WzDb3dPolylineImpl>(pEntity.get());
        p->m_polyFlags = l.flags;
        p->m_curveType = l.curve;
    }
    else
    {
        pEntity = WzDbR12DwgRecord::newEntity(WzDbClass::AcDb2dPolyline);
        auto* p = implOf<WzDb2dPolylineImpl>(pEntity.get());
        p->m_polyFlags = l.flags;
        // These defaults must be in place before the vertices that follow are read, since
        // wzDbReadR12DwgVertex copies them into vertices that hold no width of their own.
        p->m_defaultStartWidth = l.startWidth;
        p->m_defaultEndWidth = l.endWidth;
        p->m_elevation = l.elevation;
        p->m_thickness = l.thickness;
        p->m_normal = l.normal;
        p->m_curveType = l.curve;
    }
    return pEntity;
}

WzSmartPtr<WzDbEntity> wzDbReadR12DwgVertex(WzDbR12DwgRecord& record, WzDbEntity* pPolyline)
{
    R12VertexValues x;
    // The record is read in full before the owner is checked, so a rejected vertex has had its
    // fields consumed as well.
    wzr12dwg::readR12DwgTable(record, x, VertexR12DwgRows{});
    WzDbObjectImpl* pParent = pPolyline ? WzDbObjectImpl::getImpl(pPolyline) : nullptr;
    // Besides rejecting a missing or foreign owner, this test narrows the owner to four classes.
    // The last branch below relies on that when it casts to the 2D polyline without a check.
    if (!pParent || (!dynamic_cast<WzDb2dPolylineImpl*>(pParent) && !dynamic_cast<WzDb3dPolylineImpl*>(pParent) &&
                     !dynamic_cast<WzDbPolygonMeshImpl*>(pParent) && !dynamic_cast<WzDbPolyFaceMeshImpl*>(pParent)))
    {
        // The audit is optional; the caller gets a null pointer with or without it and must test
        // for that.
        if (WzDbAuditInfo* pAudit = record.auditInfo())
        {
            pAudit->errorsFound(1);
            pAudit->errorsFixed(1);
            pAudit->reportError(WzString(u"AcDb2dVertex"), WzString(messageText(eShouldMatchToOwner)),
                                WzString(messageText(eInvalid)), WzString(messageText(eIgnored)));
        }
        return WzSmartPtr<WzDbEntity>();
    }
    WzSmartPtr<WzDbEntity> pEntity;
    if (dynamic_cast<WzDbPolyFaceMeshImpl*>(pParent))
    {
        // Under a polyface mesh the record's options, not its flags, separate a face from a vertex
        // position.
        if (record.options & 0x4000)
        {
            pEntity = WzDbR12DwgRecord::newEntity(WzDbClass::AcDbFaceRecord);
            auto* p = implOf<WzDbFaceRecordImpl>(pEntity.get());
            for (int i = 0; i < 4; ++i) p->m_vertexIndices[i] = x.indexes[i];
            // The class bit is added by OR, so bits already in the record survive: flags 0x00
            // become 0x80 here, while a mesh vertex gets 0xC0.
            p->m_vertexFlags = std::uint8_t(x.flags | 0x80);
        }
        else
        {
            pEntity = WzDbR12DwgRecord::newEntity(WzDbClass::AcDbPolyFaceMeshVertex);
            auto* p = implOf<WzDbPolyFaceMeshVertexImpl>(pEntity.get());
            p->m_position = x.position;
            p->m_vertexFlags = std::uint8_t(x.flags | 0xC0);
        }
    }
    else if (dynamic_cast<WzDbPolygonMeshImpl*>(pParent))
    {
        pEntity = WzDbR12DwgRecord::newEntity(WzDbClass::AcDbPolygonMeshVertex);
        auto* p = implOf<WzDbPolygonMeshVertexImpl>(pEntity.get());
        p->m_position = x.position;
        p->m_vertexFlags = std::uint8_t(x.flags | 0x40);
    }
    else if (dynamic_cast<WzDb3dPolylineImpl*>(pParent))
    {
        pEntity = WzDbR12DwgRecord::newEntity(WzDbClass::AcDb3dPolylineVertex);
        auto* p = implOf<WzDb3dPolylineVertexImpl>(pEntity.get());
        p->m_position = x.position;
        // The spline bits stay readable after the OR: flags 0x10 become 0x30, which vertexType
        // still reports as a control vertex.
        p->m_vertexFlags = std::uint8_t(x.flags | 0x20);
    }
    else
    {
        // A width the vertex does not hold is the polyline's default.
        auto* pLine = static_cast<WzDb2dPolylineImpl*>(pParent);
        pEntity = WzDbR12DwgRecord::newEntity(WzDbClass::AcDb2dVertex);
        auto* p = implOf<WzDb2dVertexImpl>(pEntity.get());
        p->m_position = x.position;
        // Each width has its own option bit. With options 0x01, a record start width of 0.5 and
        // polyline defaults of 0.2 and 0.3, the vertex gets 0.5 and 0.3.
        p->m_startWidth = (record.options & 0x01) ? x.startWidth : pLine->m_defaultStartWidth;
        p->m_endWidth = (record.options & 0x02) ? x.endWidth : pLine->m_defaultEndWidth;
        p->m_bulge = x.bulge;
        p->m_tangent = x.tangent;
        p->m_flags = x.flags;
    }
    return pEntity;
}
