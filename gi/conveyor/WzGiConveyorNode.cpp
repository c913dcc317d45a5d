#include "gi/conveyor/WzGiConveyorNode.h"

// --- defaults of the conveyor geometry -------------------------------------------------

void WzGiConveyorGeometry::textProc2(const WzGePoint3d& position, const WzGeVector3d& direction,
                                     const WzGeVector3d& upVector, const char16_t* pMsg, std::int32_t length,
                                     bool raw, const WzGiTextStyle* pStyle, const WzGeVector3d* pExtrusion,
                                     const WzGePoint3d*)
{
    textProc(position, direction, upVector, pMsg, length, raw, pStyle, pExtrusion);
}

void WzGiConveyorGeometry::xlineDirProc(const WzGePoint3d& base, const WzGeVector3d& direction)
{
    xlineProc(base, WzGePoint3d(base.x + direction.x, base.y + direction.y, base.z + direction.z));
}

void WzGiConveyorGeometry::rayDirProc(const WzGePoint3d& base, const WzGeVector3d& direction)
{
    rayProc(base, WzGePoint3d(base.x + direction.x, base.y + direction.y, base.z + direction.z));
}

void WzGiConveyorGeometry::ttfPolyDrawProc(std::uint32_t numVertices, const WzGePoint3d* pVertices,
                                           std::uint32_t faceListSize, const std::int32_t* pFaceList,
                                           const std::uint8_t*, const WzGiFaceData* pFaceData)
{
    // A size the shell's signed count cannot carry describes no list.
    if (faceListSize > 0x7FFFFFFFu) return;
    shellProc(numVertices, pVertices, std::int32_t(faceListSize), pFaceList, nullptr, pFaceData, nullptr);
}

void WzGiConveyorGeometry::placeholderProc() {}

void WzGiConveyorGeometry::extentsProc(const WzGeExtents3d&, bool) {}

std::int32_t WzGiConveyorGeometry::queryProc(std::int32_t, void*) { return 0; }

bool WzGiConveyorGeometry::ttfCharProc(char16_t, const WzGePoint3d&, const WzGeBoundBlock3d*) { return false; }

void WzGiConveyorGeometry::boundaryInfoProc(const WzGeBoundBlock3d&, std::uint32_t&) {}

// --- the empty geometry ----------------------------------------------------------------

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
    m_pDestination = &destination;
    for (std::uint32_t i = 0; i < m_sources.length(); ++i) m_sources[i]->setDestination(destination);
}

WzGiConveyorNodeState::~WzGiConveyorNodeState()
{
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
    if (i >= m_sources.length()) return;
    m_sources.removeAt(i);
    source.setDestination(WzGiEmptyGeometry::kVoid());
}

void WzGiConveyorNodeState::repointSources(WzGiConveyorGeometry& target)
{
    for (std::uint32_t i = 0; i < m_sources.length(); ++i) m_sources[i]->setDestination(target);
}
