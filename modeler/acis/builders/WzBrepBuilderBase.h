#pragma once
// The recording half of a B-rep builder: faces, loops, coedges and edges,
// with every id a client passes checked against what was recorded so far
// (WzError 5 before anything changes). Building a body is the derived
// builder's.

#include <vector>

#include "modeler/acis/builders/BrepBuilderRecords.h"
#include "modeler/acis/builders/WzIBrepBuilder.h"

class WzBrepBuilderBase : public WzIBrepBuilder
{
public:
    explicit WzBrepBuilderBase(std::int32_t kind) noexcept : m_kind(kind) {}

    std::int32_t builderKind() const override { return m_kind; }
    // WzError 5 for a loop or edge id not yet recorded.
    std::int32_t appendCoedge(const std::int32_t& loopId, const std::int32_t& edgeId, bool reversed,
                              const WzGeCurve2d* pParamCurve) override;
    // WzError 5 for a null curve.
    std::int32_t appendEdge(const WzGeCurve3d* pCurve) override;
    // WzError 5 for a null surface.
    std::int32_t appendFace(const WzGeSurface* pSurface, bool reversed) override;
    // WzError 5 for a face id not yet recorded.
    std::int32_t appendLoop(const std::int32_t& faceId) override;
    // WzError 3 here.
    void setClientData(void* pFirst, void* pSecond) override;
    WzModelerGeometryPtr finishBody() override;
    void setBuildFlag(bool flag) override { m_buildFlag = flag; }

    const std::vector<BuilderFace>& faces() const noexcept { return m_faces; }
    const std::vector<BuilderEdge>& edges() const noexcept { return m_edges; }
    const std::vector<BuilderLoop>& loops() const noexcept { return m_loops; }

protected:
    void* m_pClientData = nullptr;

private:
    std::int32_t m_kind;
    bool m_buildFlag = false;
    std::int32_t m_coedgeCount = 0;
    std::vector<BuilderFace> m_faces;
    std::vector<BuilderEdge> m_edges;
    std::vector<BuilderLoop> m_loops;
};
