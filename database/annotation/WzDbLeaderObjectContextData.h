#pragma once
// The per-scale data of annotative leaders: the vertex path and the offsets
// and direction that tie the leader to its annotation at one scale.

#include "database/annotation/WzDbObjectContextData.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/objects/WzArray.h"

struct WzDbLeaderGeometry;

class WzDbLeaderObjectContextDataImpl : public WzDbObjectContextDataImpl
{
public:
    WzArray<WzGePoint3d> m_vertices;       // DXF 10 each, count in 70
    WzGeVector3d m_annotationOffset;       // DXF 13
    WzGeVector3d m_blockOffset;            // DXF 12
    WzGeVector3d m_horizontalDirection;    // DXF 11
    bool m_hookLineSameDirection = false;  // DXF 290

    void takeFrom(const WzDbLeaderGeometry& geometry);
    void giveTo(WzDbLeaderGeometry& geometry) const;
};

class WzDbLeaderObjectContextData : public WzDbAnnotScaleObjectContextData
{
    WZ_RX_DECLARE_MEMBERS(WzDbLeaderObjectContextData)
    WZ_DB_FILES_OWN_STATE(WzDbAnnotScaleObjectContextData)

    static WzSmartPtr<WzDbLeaderObjectContextData> createObject();
    static WzRxObjectPtr pseudoConstructor();
    // Through the class descriptor: 255 "Not initialized yet" while the
    // class is not registered.
    static WzSmartPtr<WzDbLeaderObjectContextData> createInstance();

    // Getters need read access (61), modifiers run the write-open step (62).
    virtual bool appendVertex(const WzGePoint3d& point);
    virtual WzGeVector3d annotationOffset() const;
    virtual WzGeVector3d blockOffset() const;
    virtual void clearVertices();
    // 5 "Invalid input" (point unchanged) without vertices.
    virtual WzResult lastVertex(WzGePoint3d& point) const;
    virtual const WzArray<WzGePoint3d>& vertices() const;
    // 5 for an index outside the path.
    virtual WzGePoint3d vertexAt(int index) const;
    virtual bool hookLineSameDirection() const;
    virtual WzGeVector3d horizontalDirection() const;
    virtual int numVertices() const;
    // 28 "Invalid index" on an empty path.
    virtual void removeLastVertex();
    virtual WzResult setAnnotationOffset(const WzGeVector3d& offset);
    virtual WzResult setBlockOffset(const WzGeVector3d& offset);
    // Shares the array's buffer until either side writes.
    virtual WzResult setVertices(const WzArray<WzGePoint3d>& vertices);
    virtual WzResult setHookLineSameDirection(bool on);
    virtual WzResult setHorizontalDirection(const WzGeVector3d& direction);
    // 5 for an index outside the path.
    virtual void setVertexAt(int index, const WzGePoint3d& point);

    // Same class: every field. A leader: its geometry record. Any other
    // object changes nothing.
    void copyContentsFrom(const WzRxObject* pSource) override;

    // After the base: BS count, 3BD per vertex, 3BD horizontal direction, B
    // hook line, 3BD block offset, 3BD annotation offset.
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    // After the base: 70 count, 10 per vertex, 11, 290, 12, 13; read in any
    // order, each 10 appending a vertex.
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;

protected:
    explicit WzDbLeaderObjectContextData(WzDbLeaderObjectContextDataImpl* pImpl) noexcept;
};

using WzDbLeaderObjectContextDataPtr = WzSmartPtr<WzDbLeaderObjectContextData>;
