#pragma once
// Implementation records of the polylines whose vertices are entities of
// their own (2D and 3D polylines, and the meshes that share the base) and of
// their vertices.

#include <cstdint>

#include "database/curves/WzEntitySeqEndContainer.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "geometry/base/WzGePoint3d.h"
#include "runtime/objects/WzArray.h"

class WzAuditInfo;
class WzDbDxfFiler;
class WzDbDwgFiler;
class WzDb2dPolylineCache;
class WzDb2dPolyline;

// The vertex base: the position, then each vertex class's own data.
class WzDbVertexImpl : public WzDbEntityImpl
{
public:
    // The groups of the vertex class's own DXF subclass, and their writing.
    virtual WzResult readVertexDxfFields(WzDbObject* pVertex, WzDbDxfFiler* pFiler);
    virtual void writeVertexDxfFields(const WzDbObject* pVertex, WzDbDxfFiler* pFiler) const;
    // The DXF group 70 byte.
    virtual std::uint8_t flags() const { return 0; }
    virtual void setFlags(std::uint8_t) {}

    WzGePoint3d m_position;
};

class WzDb2dVertexImpl : public WzDbVertexImpl
{
public:
    // Flag bits.
    static constexpr std::uint8_t kCurveFitExtra = 0x01;
    static constexpr std::uint8_t kTangentUsed = 0x02;
    static constexpr std::uint8_t kSplineFit = 0x08;
    static constexpr std::uint8_t kSplineFrame = 0x10;

    WzResult readVertexDxfFields(WzDbObject* pVertex, WzDbDxfFiler* pFiler) override;
    void writeVertexDxfFields(const WzDbObject* pVertex, WzDbDxfFiler* pFiler) const override;
    std::uint8_t flags() const override { return m_flags; }
    void setFlags(std::uint8_t flags) override { m_flags = flags; }
    void restoreAfterLoad(WzDbObject* pObject, int format, int version) override;

    // 0 simple, 1 spline frame point, 2 spline-fit vertex, 3 curve-fit vertex.
    int vertexType() const noexcept
    {
        if (m_flags & kSplineFrame) return 1;
        if (m_flags & kSplineFit) return 2;
        if (m_flags & kCurveFitExtra) return 3;
        return 0;
    }
    // Position, widths and bulge by T (scale s), bulge sign on a mirror,
    // tangent as a direction.
    void transformData(const class WzGeMatrix3d& xform, double scale, bool mirror);

    double m_startWidth = 0.0;
    double m_endWidth = 0.0;
    double m_bulge = 0.0;
    double m_tangent = 0.0;
    std::int32_t m_vertexIdentifier = 0;
    std::uint8_t m_flags = 0;
};

// Also the record part polyface-mesh and polygon-mesh vertices may share
// through its flag accessors.
class WzDb3dPolylineVertexImpl : public WzDbVertexImpl
{
public:
    static constexpr std::uint8_t kFitVertex = 0x08;
    static constexpr std::uint8_t kControlVertex = 0x10;

    WzResult readVertexDxfFields(WzDbObject* pVertex, WzDbDxfFiler* pFiler) override;
    void writeVertexDxfFields(const WzDbObject* pVertex, WzDbDxfFiler* pFiler) const override;
    std::uint8_t flags() const override { return m_vertexFlags; }
    void setFlags(std::uint8_t flags) override { m_vertexFlags = flags; }
    // The R12 groups of the vertex (also those of the mesh vertices).
    WzResult readVertexDxfR12(WzDbEntity* pVertex, WzDbDxfFiler* pFiler);
    std::uint8_t vertexFlags() const noexcept { return m_vertexFlags; }
    void setVertexFlags(std::uint8_t flags) noexcept { m_vertexFlags = flags; }
    // 1 control, 2 fit, 0 simple.
    int vertexType() const noexcept
    {
        if (m_vertexFlags & kControlVertex) return 1;
        return (m_vertexFlags & kFitVertex) ? 2 : 0;
    }

    std::uint8_t m_vertexFlags = 32;
};

// The DWG fields of a 3D polyline vertex, which the mesh vertices share:
// the flag byte and the position, kept in range when `clamps`.
class WzDbVertex;
WzResult readVertexFieldsDwg(WzDbVertex* pVertex, WzDbDwgFiler* pFiler, bool clamps);
void writeVertexFieldsDwg(const WzDbVertex* pVertex, WzDbDwgFiler* pFiler);
// The R12 DXF write of the 3D polyline's vertex and of the mesh vertices
// (meshVertex), after the entity's R12 groups.
void writeVertexFieldsR12(const WzDbVertex* pVertex, WzDbDxfFiler* pFiler, bool meshVertex);

// A DXF vertex sequence that ends early or holds a record its owner cannot
// take: reported on the owner (audit with the fix text message, else to the
// host).
void reportSequenceCut(WzDbObject* pPolyline, WzDbDxfFiler* pFiler, const WzString& value, std::uint32_t fix);
// An entity in a DXF sequence that its owner cannot take: reported (701) and
// erased.
void rejectSequenceEntity(WzDbObject* pOwner, WzDbDxfFiler* pFiler, WzDbEntity* pEntity);
// The records after a DXF mesh record up to its SEQEND (any case): the
// entities accept takes join the mesh's list, the SEQEND closes it. Another
// record ends the sequence where it stands (reported); an entity accept
// refuses is rejected. False when the filer has no controller to read with.
class WzEntitySeqEndContainer;
bool readMeshSequence(WzDbEntity* pMesh, WzDbDxfFiler* pFiler, WzEntitySeqEndContainer& list,
                      bool (*accept)(const WzDbEntity*));

// The base of the polylines with vertex entities: the owned vertices closed by
// a SEQEND, the flag word and the curve/surface type. It carries the planar
// part too, which only the 2D polyline files and uses.
class WzPolylineBaseImpl : public WzDb2dEntityImpl, public WzEntitySeqEndContainer
{
public:
    // Flag word bits.
    static constexpr std::uint16_t kClosed = 0x1;
    static constexpr std::uint16_t kCurveFit = 0x2;
    static constexpr std::uint16_t kSplineFit = 0x4;
    static constexpr std::uint16_t k3dPolyline = 0x8;
    static constexpr std::uint16_t kPlinegen = 0x80;

    WzPolylineBaseImpl() : WzEntitySeqEndContainer(8) {}

    WzDbObjectImpl* ownerImpl() const override { return const_cast<WzPolylineBaseImpl*>(this); }
    WzEntityContainer* entityContainer() const override { return const_cast<WzPolylineBaseImpl*>(this); }
    // The common audit: entity, owned ids and SEQEND, each vertex's layer,
    // linetype and colour against the polyline's, the curve/surface type.
    void audit(WzDbObject* pObject, WzAuditInfo* pAuditInfo) override;
    // The entity's load-time step, then the SEQEND when missing.
    void restoreAfterLoad(WzDbObject* pObject, int format, int version) override;
    // The records that follow a DXF polyline record: vertices up to the
    // SEQEND (any case). A sequence cut by the end of the section or of the
    // stream is reported and closed with a new SEQEND.
    void readVertexSequence(WzDbObject* pPolyline, WzDbDxfFiler* pFiler);
    // The close step of a changed, resident polyline outside a file read:
    // vertices held before it joined the database join it now, and the
    // SEQEND is made when its class is there. Never throws.
    void finishClose(WzDbEntity* pPolyline);
    // The owned ids and the SEQEND of the DWG record. Undo and page records
    // bring the object itself back, so they carry every owned id, erased ones
    // too (an erased vertex revived by undo must still be in the list); the
    // undo record always has the form of persistent undo. Every other kind
    // files the list as the container does.
    void readOwnedDwg(WzDbDwgFiler* pFiler);
    void writeOwnedDwg(WzDbDwgFiler* pFiler);

    std::uint16_t m_polyFlags = 0;
    std::int16_t m_curveType = 0;
};

class WzDb2dPolylineImpl : public WzPolylineBaseImpl
{
public:
    WzDb2dPolylineImpl();
    ~WzDb2dPolylineImpl() override;

    bool isValidSubentityClass(const WzRxClass* pClass) const override;
    void audit(WzDbObject* pObject, WzAuditInfo* pAuditInfo) override;
    void restoreAfterLoad(WzDbObject* pObject, int format, int version) override;

    // 0 simple, 1 fit curve, 2 quadratic, 3 cubic B-spline.
    int polyType() const noexcept
    {
        if (m_polyFlags & kCurveFit) return 1;
        if (m_polyFlags & kSplineFit) return m_curveType == 5 ? 2 : 3;
        return 0;
    }

    // Simple and fit-curve polylines of R14 and older files become
    // lightweight polylines under the same id; their vertices and SEQEND go.
    bool replaceByLightweightPolyline(WzDb2dPolyline* pPolyline);
    // Copies the vertices into a new cache and releases the vertices it holds
    // completely (those without extended data or extension dictionary); with
    // more than half of them kept the cache is dropped again.
    void buildCache(WzDb2dPolyline* pPolyline);
    // Rebuilds every released vertex and detaches the cache.
    void dropCache(WzDb2dPolyline* pPolyline);
    // The cache entries of one changed vertex.
    void updateCacheEntry(WzDb2dPolyline* pPolyline, const WzDbObject* pVertex);
    // A changed vertex refreshes its cache entries.
    void ownedObjectModified(WzDbObject* pOwned) override;

    double m_defaultStartWidth = 0.0;
    double m_defaultEndWidth = 0.0;
    double m_elevation = 0.0;
    WzDb2dPolylineCache* m_pCache = nullptr;
};

class WzDb3dPolylineCache;
class WzDb3dPolyline;

class WzDb3dPolylineImpl : public WzPolylineBaseImpl
{
public:
    ~WzDb3dPolylineImpl() override;
    bool isValidSubentityClass(const WzRxClass* pClass) const override;
    // The base's load step, then the vertex cache when the host's
    // PLINECACHE is on.
    void restoreAfterLoad(WzDbObject* pObject, int format, int version) override;
    // Keeps positions and flag bytes of the vertices and releases the
    // vertices held completely (no extended data, no extension dictionary);
    // with more than half of them kept the cache is dropped again.
    void buildCache(WzDb3dPolyline* pPolyline);
    // Rebuilds every released vertex and detaches the cache.
    void dropCache(WzDb3dPolyline* pPolyline);
    // A changed vertex refreshes its cache entry.
    void ownedObjectModified(WzDbObject* pOwned) override;
    void audit(WzDbObject* pObject, WzAuditInfo* pAuditInfo) override;
    // A 3D polyline has no thickness.
    double thickness() const override { return 0.0; }
    void setThickness(double) override {}

    // 0 simple, 1 quadratic, 2 cubic spline-fit.
    int polyType() const noexcept
    {
        if (!(m_polyFlags & kSplineFit)) return 0;
        if (m_curveType == 5) return 1;
        return m_curveType == 6 ? 2 : 0;
    }

    WzDb3dPolylineCache* m_pCache = nullptr;
};
