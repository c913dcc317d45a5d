#pragma once
// A point used as an edge end: one edge that ends there, which end of it
// (from version 21200; 2 when not known) and the point record.

#include "modeler/acis/records/ENTITYPatTemplate.h"
#include "modeler/brep/WzIBrVertex.h"

class WzGePoint3d;

namespace ACIS
{
class Edge;
class Point;

class Vertex : public ENTITYPatTemplate, public WzIBrVertex
{
    ACIS_RECORD_ROWS
public:
    static constexpr const char* kRecordName = "vertex";

    using ENTITYPatTemplate::ENTITYPatTemplate;
    explicit Vertex(Point* pPoint);
    std::string recordName(std::int32_t) const override { return kRecordName; }

    Edge* edge() const;
    Point* pointRecord() const;
    AUXPointer& edgeRef() noexcept { return m_edge; }
    std::int32_t whichEnd() const noexcept { return m_whichEnd; }
    // The B-rep access of the record.
    bool isEqualTo(const WzIBrEntity* pOther) const override { return pOther == this; }
    bool isNull() const override { return false; }
    WzIBrFile* file() const override;
    bool getSubentId(std::int32_t& type, std::int32_t& index) const override;
    std::uint32_t displayFlags() const override { return 0; }
    void releaseDisplayFlags() override {}
    WzGePoint3d point() const override { return position(); }
    // The edges and loops at the vertex in record order.
    WzIBrEdge* nextEdge(WzIBrEdge* pFirst, WzIBrEdge* pCurrent) const override;
    WzIBrLoop* nextLoop(WzIBrLoop* pFirst, WzIBrLoop* pCurrent) const override;

    void setEdge(Edge* pEdge) noexcept;
    // ABException 2 without point.
    const WzGePoint3d& position() const;

    std::int32_t subentityIndex() const noexcept { return m_subentityIndex; }
    void setSubentityIndex(std::int32_t index) noexcept { m_subentityIndex = index; }

private:
    struct EdgeRef;
    friend struct EdgeRef;
    struct WhichEnd;
    friend struct WhichEnd;

    AUXPointer m_edge;
    std::int32_t m_whichEnd = 2;
    AUXPointer m_point;
    std::int32_t m_subentityIndex = 0;
};

// A new point record at the position and a vertex on it.
Vertex* makeVertexAt(File* pFile, const WzGePoint3d& position);
} // namespace ACIS
