#pragma once
// The projector nodes: every point goes onto the target plane along its
// normal. Kinds that survive the projection keep their kind (a circle seen
// along its axis stays a circle); circles and arcs seen at an angle become
// elliptical arcs; transforms carried by a primitive get the projection
// composed in. Normals become the plane normal or its reverse; extrusions
// are flattened and dropped when nothing is left.

#include <cstdint>

#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "gi/WzGiShellData.h"
#include "gi/conveyor/WzGiPlaneProjector.h"
#include "gi/conveyor/WzGiXYProjector.h"

// The plane operations override the plane projector's interface and are
// plain members of the XY projector's.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winconsistent-missing-override"
#endif
template <class TInterface>
class WzGiProjectorImpl : public WzGiConveyorNodeImpl<WzGiProjectorImpl<TInterface>, TInterface>,
                          public WzGiConveyorGeometry
{
    using NodeBase = WzGiConveyorNodeImpl<WzGiProjectorImpl<TInterface>, TInterface>;

public:
    WzGiProjectorImpl();

    WzGiConveyorGeometry& conveyorTarget()
    {
        return m_bEnabled ? static_cast<WzGiConveyorGeometry&>(*this) : this->destinationGeometry();
    }
    void enable() override;
    void disable() override;
    bool isEnabled() const override { return m_bEnabled; }
    void replaceDestination(WzGiConveyorGeometry& destination) override { NodeBase::replaceDestination(destination); }
    void setDrawContext(WzGiConveyorContext* pContext) override { NodeBase::setDrawContext(pContext); }
    bool setPlane(const WzGePoint3d& origin, const WzGeVector3d& normal);
    WzGePoint3d planeOrigin() const { return m_origin; }
    WzGeVector3d planeNormal() const { return m_normal; }

    // The projection operators.
    WzGePoint3d projectPoint(const WzGePoint3d& p) const;
    WzGeVector3d projectVector(const WzGeVector3d& v) const;
    WzGeVector3d projectNormal(const WzGeVector3d& n) const;
    // Null for a null or flattened-away extrusion (the result lives in the node).
    const WzGeVector3d* projectExtrusion(const WzGeVector3d* pExtrusion);
    bool isAlongNormal(const WzGeVector3d& n) const;
    const WzGeMatrix3d& matrix() const noexcept { return m_matrix; }

#define WZ_GI_OVERRIDE_RECORDED
#include "gi/WzGiPrimitives.def"
#undef WZ_GI_OVERRIDE_RECORDED
    std::int32_t queryProc(std::int32_t query, void* pResult) override;
    bool ttfCharProc(char16_t character, const WzGePoint3d& position, const WzGeBoundBlock3d* pBox) override;
    void boundaryInfoProc(const WzGeBoundBlock3d& box, std::uint32_t& flags) override;

private:
    const WzGePoint3d* projectPoints(std::uint32_t count, const WzGePoint3d* pPoints);
    const WzGiFaceData* projectFaceData(const WzGiFaceData* pFaceData, std::uint32_t faces);
    const WzGiVertexData* projectVertexData(const WzGiVertexData* pVertexData, std::uint32_t count);
    WzGeBoundBlock3d projectBlock(const WzGeBoundBlock3d& box) const;

    bool m_bEnabled = false;
    WzGePoint3d m_origin;
    WzGeVector3d m_normal{0.0, 0.0, 1.0};
    WzGeVector3d m_reversed{-0.0, -0.0, -1.0};
    WzGeMatrix3d m_matrix;
    WzArray<WzGePoint3d> m_vertices;
    WzArray<WzGeVector3d> m_faceNormals;
    WzArray<WzGeVector3d> m_vertexNormals;
    WzGeVector3d m_extrusion;
    WzGeCircArc3d m_circle;
    WzGeEllipArc3d m_ellipse;
    WzGeNurbCurve3d m_nurbs;
    WzGiFaceData m_faceData;
    WzGiVertexData m_vertexData;
};
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

using WzGiXYProjectorImpl = WzGiProjectorImpl<WzGiXYProjector>;
using WzGiPlaneProjectorImpl = WzGiProjectorImpl<WzGiPlaneProjector>;
