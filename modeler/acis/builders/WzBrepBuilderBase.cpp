#include "modeler/acis/builders/WzBrepBuilderBase.h"

#include <limits>

#include "runtime/errors/WzError.h"
#include "runtime/errors/WzResultCodes.h"

namespace
{
// The next id of a list, which ids must stay within.
std::int32_t builderNextId(std::size_t count)
{
    if (count >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) throw WzError(eOutOfMemory);
    return static_cast<std::int32_t>(count);
}

bool builderIdIn(std::int32_t id, std::size_t count) noexcept
{
    return id >= 0 && static_cast<std::size_t>(id) < count;
}
} // namespace

std::int32_t WzBrepBuilderBase::appendCoedge(const std::int32_t& loopId, const std::int32_t& edgeId, bool reversed,
                                             const WzGeCurve2d* pParamCurve)
{
    if (!builderIdIn(edgeId, m_edges.size()) || !builderIdIn(loopId, m_loops.size())) throw WzError(eInvalidInput);
    if (m_coedgeCount == std::numeric_limits<std::int32_t>::max()) throw WzError(eOutOfMemory);
    m_loops[std::size_t(loopId)].coedges.push_back({edgeId, reversed, pParamCurve});
    return m_coedgeCount++;
}

std::int32_t WzBrepBuilderBase::appendEdge(const WzGeCurve3d* pCurve)
{
    if (!pCurve) throw WzError(eInvalidInput);
    const std::int32_t id = builderNextId(m_edges.size());
    m_edges.push_back({pCurve});
    return id;
}

std::int32_t WzBrepBuilderBase::appendFace(const WzGeSurface* pSurface, bool reversed)
{
    if (!pSurface) throw WzError(eInvalidInput);
    const std::int32_t id = builderNextId(m_faces.size());
    m_faces.push_back({pSurface, {}, reversed});
    return id;
}

std::int32_t WzBrepBuilderBase::appendLoop(const std::int32_t& faceId)
{
    if (!builderIdIn(faceId, m_faces.size())) throw WzError(eInvalidInput);
    const std::int32_t id = builderNextId(m_loops.size());
    m_loops.push_back({faceId, {}});
    m_faces[std::size_t(faceId)].loopIds.push_back(id);
    return id;
}

void WzBrepBuilderBase::setClientData(void*, void*) { throw WzError(eNotImplementedYet); }

WzModelerGeometryPtr WzBrepBuilderBase::finishBody() { throw WzError(eNotImplementedYet); }
