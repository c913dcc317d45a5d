#pragma once
// Routes everything it receives to the next node, to a live section's
// geometry output, or nowhere, by two switches and by whether a section
// output and a draw context are set.

#include <cstdint>

#include "gi/conveyor/WzGiConveyorNode.h"
#include "gi/conveyor/WzGiConveyorPassing.h"
#include "gi/conveyor/WzGiSectionGeometryOutput.h"

class WzGiConveyorContext;

class WzGiSectionGeometryClipConnector : public WzGiConveyorNode
{
    WZ_RX_DECLARE_MEMBERS(WzGiSectionGeometryClipConnector)

    virtual void setSectionGeometryOutput(WzGiSectionGeometryOutput* pOutput) = 0;
    virtual WzGiSectionGeometryOutput* sectionGeometryOutput() const = 0;
    virtual bool hasSectionGeometryOutput() const = 0;
    virtual void setDrawContext(WzGiConveyorContext* pContext) = 0;
    virtual void setPassToOutput(bool bPass) = 0;
    virtual bool passToOutput() const = 0;
    virtual void setPassToNothing(bool bPass) = 0;
    virtual bool passToNothing() const = 0;
    virtual bool sectionOutputFlag1() const = 0;
    virtual bool sectionOutputFlag2() const = 0;
    virtual void replaceDestination(WzGiConveyorGeometry& destination) = 0;
};

class WzGiSectionGeometryClipConnectorImpl
    : public WzGiConveyorNodeImpl<WzGiSectionGeometryClipConnectorImpl, WzGiSectionGeometryClipConnector>,
      public WzGiSectionGeometryOutput::SectionGeometryOutputInterface
{
    using NodeBase = WzGiConveyorNodeImpl<WzGiSectionGeometryClipConnectorImpl, WzGiSectionGeometryClipConnector>;

public:
    enum Pass : int
    {
        kPassToNothing = 0,
        kPassToOutput = 1,
        kPassToSection = 2,
    };
    enum : std::uint32_t
    {
        kSwitchPassToOutput = 1,
        kSwitchPassToNothing = 2,
    };

    WzGiSectionGeometryClipConnectorImpl() : m_passing(*this) {}
    ~WzGiSectionGeometryClipConnectorImpl() override;

    void setSectionGeometryOutput(WzGiSectionGeometryOutput* pOutput) override;
    WzGiSectionGeometryOutput* sectionGeometryOutput() const override { return m_pSectionOutput.get(); }
    bool hasSectionGeometryOutput() const override { return static_cast<bool>(m_pSectionOutput); }
    // Kept by the connector itself: section routing needs one.
    void setDrawContext(WzGiConveyorContext* pContext) override;
    void setPassToOutput(bool bPass) override;
    bool passToOutput() const override { return (m_switches & kSwitchPassToOutput) != 0; }
    void setPassToNothing(bool bPass) override;
    bool passToNothing() const override { return (m_switches & kSwitchPassToNothing) != 0; }
    bool sectionOutputFlag1() const override { return m_pSectionOutput && (m_pSectionOutput->flags() & 1u); }
    bool sectionOutputFlag2() const override { return m_pSectionOutput && (m_pSectionOutput->flags() & 2u); }

    WzGiConveyorGeometry& destinationGeometry() override { return NodeBase::destinationGeometry(); }
    Pass currentPass() const noexcept { return m_pass; }
    // The geometry the current pass forwards to.
    WzGiConveyorGeometry& passGeometry();
    // Every source sends to the passing geometry.
    WzGiConveyorGeometry& conveyorTarget() { return m_passing; }

private:
    void selectPass();

    WzGiConveyorPassingImpl<WzGiSectionGeometryClipConnectorImpl> m_passing;
    WzGiSectionGeometryOutputPtr m_pSectionOutput;
    WzGiConveyorContext* m_pContext = nullptr;
    std::uint32_t m_switches = 0;
    Pass m_pass = kPassToOutput;
};
