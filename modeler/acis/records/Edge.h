#pragma once
// A bounded piece of a curve between two vertices: the vertices with their
// curve parameters (stored from version 500, computed from the vertex
// positions before), a coedge of its partner ring, the curve, the sense
// against the curve and the convexity text.

#include <string>
#include <utility>

#include "modeler/acis/records/ColoredEntity.h"
#include "modeler/acis/records/Vertex.h"
#include "modeler/brep/WzIBrEdge.h"

class WzGeCurve3d;
class WzGeNurbCurve3d;

namespace ACIS
{
class Coedge;
class Curve;
class Vertex;

class Edge : public ColoredEntity, public WzIBrEdge
{
    ACIS_RECORD_ROWS
public:
    static constexpr const char* kRecordName = "edge";

    using ColoredEntity::ColoredEntity;
    // The builder's edge: each given vertex names it; a given curve has its
    // range computed at once. Sense 1 is reversed, any other value forward.
    Edge(Curve* pCurve, Vertex* pStart, Vertex* pEnd, int sense);
    std::string recordName(std::int32_t) const override { return kRecordName; }

    Vertex* startVertex() const override;
    Vertex* endVertex() const override;
    Coedge* coedge() const;
    Curve* curveRecord() const;
    AUXPointer& coedgeRef() noexcept { return m_coedge; }
    bool isReversed() const noexcept { return m_sense.value(); }
    const std::string& convexity() const noexcept { return m_convexity; }
    void setConvexity(const std::string& text) { m_convexity = text; }
    void setCoedge(Coedge* pCoedge) noexcept;

    // The B-rep access of the record.
    bool isEqualTo(const WzIBrEntity* pOther) const override { return pOther == this; }
    bool isNull() const override { return false; }
    WzIBrFile* file() const override;
    bool getSubentId(std::int32_t& type, std::int32_t& index) const override;
    std::uint32_t displayFlags() const override { return 0; }
    void releaseDisplayFlags() override {}
    WzGeEntityKind curveKind() const override;
    // The curve in its own direction over the edge's range.
    WzGeCurve3d* curve() const override;
    bool orientToCurve() const override { return !isReversed(); }
    WzIBrCoedge* firstCoedge() const override;
    bool hasColorAttribute(ColorAttribute kind) const override { return hasColor(std::uint32_t(kind)); }
    bool trueColor(std::uint32_t& color) const override;
    bool colorIndex(std::uint16_t& index) const override { return attachedColorIndex(index); }
    // Without an attribute of its own, the true colour of the face of its
    // coedge's loop.
    bool attachedTrueColor(std::int32_t& color) const override;

    // Adds the coedge to the partner ring (closing it from two coedges on).
    void addCoedge(Coedge* pCoedge);
    // The coedges of the partner ring (a ring that does not come back ends
    // where it met itself).
    int coedgeCount() const;
    bool hasVertex(const Vertex* pVertex) const;
    bool isPointEdge() const;

    // The parameters in the edge's direction: computed once when the file
    // did not hold them.
    void computeParamRange();
    double startParam() const noexcept { return m_startParam; }
    double endParam() const noexcept { return m_endParam; }
    bool paramsValid() const noexcept { return m_paramsValid; }
    // The range in the curve's own parameter.
    std::pair<double, double> curveInterval();
    // Mode 0 along the curve, 1 along the edge; the caller owns the curve.
    WzGeCurve3d* newCurve(int mode);
    bool getCurveAsNurb(WzGeNurbCurve3d& out, int mode);

    std::int32_t subentityIndex() const noexcept { return m_subentityIndex; }
    void setSubentityIndex(std::int32_t index) noexcept { m_subentityIndex = index; }

private:
    struct Params;
    friend struct Params;
    struct CoedgeRef;
    friend struct CoedgeRef;

    AUXPointer m_startVertex;
    double m_startParam = 0.0;
    AUXPointer m_endVertex;
    double m_endParam = 1.0;
    bool m_paramsValid = false;
    AUXPointer m_coedge;
    AUXPointer m_curve;
    AUXLogicalReverse m_sense;
    std::string m_convexity = "unknown";
    std::int32_t m_subentityIndex = 0;
};
} // namespace ACIS
