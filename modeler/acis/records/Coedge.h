#pragma once
// One use of an edge by a loop or a wire: the ring's next and previous
// coedges, the partner (the next coedge on the same edge), the edge, the
// sense against it, the owner (a loop or a wire, one pointer on the
// stream), from version 21800 a long, and the parameter-space curve.

#include "modeler/acis/records/Edge.h"
#include "modeler/acis/records/ENTITYPatTemplate.h"
#include "modeler/acis/records/Loop.h"
#include "modeler/brep/WzIBrCoedge.h"

class WzGeCurve3d;
class WzGeNurbCurve2d;
class WzGeNurbCurve3d;

namespace ACIS
{
class Edge;
class Loop;
class Intcurve;
class PCurve;
class Vertex;
class Wire;

class Coedge : public ENTITYPatTemplate, public WzIBrCoedge
{
    ACIS_RECORD_ROWS
public:
    static constexpr const char* kRecordName = "coedge";

    using ENTITYPatTemplate::ENTITYPatTemplate;
    // The builder's coedge: a ring of one, added to the edge's partner ring;
    // sense 1 is reversed, any other value forward.
    Coedge(Edge* pEdge, int sense);
    std::string recordName(std::int32_t) const override { return kRecordName; }

    Coedge* next() const;
    Coedge* previous() const;
    Coedge* partner() const;
    Edge* edge() const override;
    Loop* loop() const override;
    Wire* wire() const;
    PCurve* pcurve() const;
    void setPcurve(PCurve* pPcurve) noexcept;
    AUXPointer& nextRef() noexcept { return m_next; }
    AUXPointer& previousRef() noexcept { return m_previous; }
    AUXPointer& partnerRef() noexcept { return m_partner; }
    bool isReversed() const noexcept { return m_sense.value(); }
    std::int32_t auxValue() const noexcept { return m_auxValue; }

    // The B-rep access of the record.
    bool isEqualTo(const WzIBrEntity* pOther) const override { return pOther == this; }
    bool isNull() const override { return false; }
    WzIBrFile* file() const override;
    bool getSubentId(std::int32_t& type, std::int32_t& index) const override;
    std::uint32_t displayFlags() const override { return 0; }
    void releaseDisplayFlags() override {}
    // The partner, or the edge's first coedge again after the last.
    WzIBrCoedge* nextPartner() const override;

    // Sets the loop; answers the one before.
    Loop* setLoop(Loop* pLoop);
    // Links the other coedge right after this one, in this coedge's loop.
    void insertAfter(Coedge* pOther);
    // The edge's end vertex for a reversed coedge, else its start
    // (ABException 2 without edge).
    Vertex* startVertex() const;

    bool getParamCurve(WzGeNurbCurve2d& out) const;
    // A new pcurve record naming the intcurve's parameter curve, negated for
    // a reversed coedge; it becomes this coedge's pcurve.
    PCurve* makePCurve(Intcurve* pIntcurve);
    // Modes 0 and 1 are the edge's (along the curve, along the edge); 2
    // runs along the coedge.
    WzGeCurve3d* newCurve(int mode) const;
    bool getCurveAsNurb(WzGeNurbCurve3d& out, int mode) const;

private:
    struct Sense;
    struct Owner;
    struct Partner;
    friend struct Sense;
    friend struct Owner;
    friend struct Partner;

    AUXPointer m_next;
    AUXPointer m_previous;
    AUXPointer m_partner;
    AUXPointer m_edge;
    AUXLogicalReverse m_sense;
    AUXPointer m_loop;
    AUXPointer m_wire;
    std::int32_t m_auxValue = 0;
    AUXPointer m_pcurve;
};
} // namespace ACIS
