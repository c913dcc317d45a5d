#pragma once
// A node with two outputs: every primitive goes to the main destination and
// then to the second one. While only one of the two is a real destination the
// node stands aside and its sources feed that one straight.

#include <cstdint>

#include "gi/conveyor/WzGiConveyorNode.h"
#include "gi/simplifier/WzGiGeometrySimplifier.h"

class WzGiConveyorEmbranchment : public WzGiConveyorNode
{
    WZ_RX_DECLARE_MEMBERS(WzGiConveyorEmbranchment)

    virtual WzGiConveyorOutput& secondOutput() = 0;
    // A context is attached and its flag word has a bit of the mask.
    virtual bool hasContextFlags(std::uint32_t mask) const = 0;
    virtual void setDrawContext(WzGiConveyorContext* pContext) = 0;
    virtual void setDeviationSource(const WzGiDeviation* pDeviation) = 0;
    virtual void setDeviationValues(const WzArray<double>& values) = 0;
    virtual void replaceDestination(WzGiConveyorGeometry& destination) = 0;
};

using WzGiConveyorEmbranchmentPtr = WzSmartPtr<WzGiConveyorEmbranchment>;

class WzGiConveyorEmbranchmentImpl
    : public WzGiConveyorNodeImpl<WzGiConveyorEmbranchmentImpl, WzGiConveyorEmbranchment>,
      public WzGiGeometrySimplifier
{
    using NodeBase = WzGiConveyorNodeImpl<WzGiConveyorEmbranchmentImpl, WzGiConveyorEmbranchment>;

public:
    // Context flags read here: text drawn as geometry, NURBS tessellated.
    enum : std::uint32_t
    {
        kTextAsGeometry = 0x10,
        kTessellateNurbs = 0x20,
    };

    // The second output; a new destination re-points the node's sources.
    class WzGiConveyorSecondOutputImpl : public WzGiConveyorOutput
    {
    public:
        explicit WzGiConveyorSecondOutputImpl(WzGiConveyorEmbranchmentImpl& owner) : m_owner(owner) {}
        void setDestination(WzGiConveyorGeometry& destination) override
        {
            m_pDestination = &destination;
            m_owner.updateConveyorTarget();
        }
        WzGiConveyorGeometry& destination() const override { return *m_pDestination; }

    private:
        WzGiConveyorEmbranchmentImpl& m_owner;
        WzGiConveyorGeometry* m_pDestination = &WzGiEmptyGeometry::kVoid();
    };

    WzGiConveyorEmbranchmentImpl() : m_secondOutput(*this) {}
    ~WzGiConveyorEmbranchmentImpl() override;

    WzGiConveyorOutput& secondOutput() override { return m_secondOutput; }
    bool hasContextFlags(std::uint32_t mask) const override;
    void setDrawContext(WzGiConveyorContext* pContext) override { WzGiGeometrySimplifier::setDrawContext(pContext); }
    void setDeviationSource(const WzGiDeviation* pDeviation) override { setDeviation(pDeviation); }
    void setDeviationValues(const WzArray<double>& values) override { setDeviation(values); }
    void replaceDestination(WzGiConveyorGeometry& destination) override { NodeBase::replaceDestination(destination); }
    using WzGiGeometrySimplifier::drawContext;

    // Only a second destination: that one; only a main one: that one; both:
    // the node itself.
    WzGiConveyorGeometry& conveyorTarget();

    // --- conveyor geometry: each primitive to both destinations -------------------
    // Every primitive and the extents.
#define WZ_GI_OVERRIDE_RECORDED
#include "gi/WzGiPrimitives.def"
    void boundaryInfoProc(const WzGeBoundBlock3d& a, std::uint32_t& b) override;

private:
    WzGiConveyorGeometry& first() const noexcept { return NodeBase::destinationGeometry(); }
    WzGiConveyorGeometry& second() const noexcept { return m_secondOutput.destination(); }

    WzGiConveyorSecondOutputImpl m_secondOutput;
};
