/*
 * Keeps the sources of connectors and nodes pointed at the right geometry. Both hold a list of
 * outputs that they do not own; adding an output points it at the current target at once, and a
 * changed target is written to each listed output. Primitives then flow straight to that target
 * without passing through this code.
 */
#include "graphics/gi/conveyor/WzGiConveyorNode.h"



WzGiEmptyGeometry& WzGiEmptyGeometry::kVoid() noexcept
{
    // Never destroyed: outputs of objects that outlive static destruction
    // may still point at it.
    static WzGiEmptyGeometry* s_pEmpty = new WzGiEmptyGeometry();
    return *s_pEmpty;
}

namespace
{
// The index of the first entry equal to the source, or the length.
std::uint32_t findConveyorSource(const WzGiConveyorSources& sources, const WzGiConveyorOutput* pSource)
{
    std::uint32_t i = 0;
    while (i < sources.length() && sources[i] != pSource) ++i;
    // The length stands for "not found", so callers must compare before they use the index.
    return i;
}
}  // namespace

void WzGiConveyorConnector::addSource(WzGiConveyorOutput& source)
{
    m_sources.append(&source);
    source.setDestination(*m_pDestination);
}

void WzGiConveyorConnector::removeSource(WzGiConveyorOutput& source)
{
    const std::uint32_t i = findConveyorSource(m_sources, &source);
    if (i < m_sources.length()) m_sources.removeAt(i);
}

void WzGiConveyorConnector::setDestination(WzGiConveyorGeometry& destination)
{
    // Stored as well as handed out, because sources added later take their destination from here.
    m_pDestination = &destination;
    for (std::uint32_t i = 0; i < m_sources.length(); ++i) m_sources[i]->setDestination(destination);
}

WzGiConveyorNodeState::~WzGiConveyorNodeState()
{
    // The sources may outlive this node; without the reset they would keep a dangling destination.
    for (std::uint32_t i = 0; i < m_sources.length(); ++i)
        m_sources[i]->setDestination(WzGiEmptyGeometry::kVoid());
}

void WzGiConveyorNodeState::addSource(WzGiConveyorOutput& source, WzGiConveyorGeometry& target)
{
    m_sources.append(&source);
    source.setDestination(target);
}

void WzGiConveyorNodeState::removeSource(WzGiConveyorOutput& source)
{
    const std::uint32_t i = findConveyorSource(m_sources, &source);
    // An output that is not in the list keeps its destination, as it may be feeding some other
    // node.
    if (i >= m_sources.length()) return;
    m_sources.removeAt(i);
    source.setDestination(WzGiEmptyGeometry::kVoid());
}

void WzGiConveyorNodeState::repointSources(WzGiConveyorGeometry& target)
{
    for (std::uint32_t i = 0; i < m_sources.length(); ++i) m_sources[i]->setDestination(target);
}
