/*
 * Builds the isoline counts for one draw, from a caller's pair or from the draw context, each
 * clamped on the way in.
 */
#include "modeler/brep_render/wrIsolineRequestImpl.h"

#include "gi/WzGiWorldDraw.h"
#include "modeler/brep_render/wrRenderSettings.h"

// Takes 64 bits so that the limits apply before narrowing: -5 gives 0 and 5000 gives 2047.
std::int32_t wrIsolineRequest::clampCount(std::int64_t count)
{
    return count < 0 ? 0 : count > kMaxCount ? kMaxCount : static_cast<std::int32_t>(count);
}

wrIsolineRequest wrIsolineRequest::make(const WzGiCommonDraw& draw, bool perDirection, const std::int32_t* pCounts,
                                        const wrRenderSettings* pSettings)
{
    wrIsolineRequest request;
    const std::int32_t contextCount = clampCount(draw.numberOfIsolines());
    // The pair counts only in per-direction mode; without one, both directions take the context's
    // count.
    if (perDirection && pCounts)
    {
        request.countU = clampCount(pCounts[0]);
        request.count = clampCount(pCounts[1]);
    }
    else
        request.countU = request.count = contextCount;
    request.perDirection = perDirection;
    request.paramOfSwitch = pSettings ? pSettings->paramOfSwitch : 0;
    return request;
}
