#include "gi/conveyor/WzGiSectionGeometryClipConnector.h"

WzRxObjectPtr wzGiCreateSectionGeometryClipConnector()
{
    return rxCreateCounted<WzGiSectionGeometryClipConnectorImpl>();
}

WzGiSectionGeometryClipConnectorImpl::~WzGiSectionGeometryClipConnectorImpl()
{
    if (m_pSectionOutput && m_pSectionOutput->outputInterface() == this) m_pSectionOutput->setOutputInterface(nullptr);
}

WzGiConveyorGeometry& WzGiSectionGeometryClipConnectorImpl::passGeometry()
{
    switch (m_pass)
    {
    case kPassToNothing:
        return WzGiEmptyGeometry::kVoid();
    case kPassToSection:
        // The pass is chosen only while an output is held.
        return m_pSectionOutput ? m_pSectionOutput->geometry() : WzGiEmptyGeometry::kVoid();
    case kPassToOutput:
    default:
        return NodeBase::destinationGeometry();
    }
}

void WzGiSectionGeometryClipConnectorImpl::selectPass()
{
    Pass pass = kPassToOutput;
    if (m_switches & kSwitchPassToNothing) pass = kPassToNothing;
    else if (m_switches & kSwitchPassToOutput) pass = kPassToOutput;
    else if (m_pSectionOutput && m_pContext) pass = kPassToSection;
    m_pass = pass;
}

void WzGiSectionGeometryClipConnectorImpl::setSectionGeometryOutput(WzGiSectionGeometryOutput* pOutput)
{
    if (m_pSectionOutput && m_pSectionOutput.get() != pOutput && m_pSectionOutput->outputInterface() == this)
        m_pSectionOutput->setOutputInterface(nullptr);
    m_pSectionOutput = pOutput;
    if (pOutput) pOutput->setOutputInterface(this);
    selectPass();
}

void WzGiSectionGeometryClipConnectorImpl::setDrawContext(WzGiConveyorContext* pContext)
{
    m_pContext = pContext;
    selectPass();
}

void WzGiSectionGeometryClipConnectorImpl::setPassToOutput(bool bPass)
{
    if (bPass) m_switches |= kSwitchPassToOutput;
    else m_switches &= ~kSwitchPassToOutput;
    selectPass();
}

void WzGiSectionGeometryClipConnectorImpl::setPassToNothing(bool bPass)
{
    if (bPass) m_switches |= kSwitchPassToNothing;
    else m_switches &= ~kSwitchPassToNothing;
    selectPass();
}
