/*
 * Keeps a per-thread pointer to the limits in force; a scope points it at its own copy and
 * restores the previous one, so scopes must end in reverse order.
 */
#include "geometry/tess/WzGeHatchWorkLimits.h"

namespace
{
const WzGeHatchWorkLimits kHatchDefaultWorkLimits;
thread_local const WzGeHatchWorkLimits* tHatchWorkLimits = &kHatchDefaultWorkLimits;
} // namespace

const WzGeHatchWorkLimits& wzGeHatchWorkLimits() noexcept { return *tHatchWorkLimits; }

WzGeHatchWorkLimitsScope::WzGeHatchWorkLimitsScope(const WzGeHatchWorkLimits& limits) noexcept
    : m_previous(tHatchWorkLimits), m_limits(limits)
{
    tHatchWorkLimits = &m_limits;
}

WzGeHatchWorkLimitsScope::~WzGeHatchWorkLimitsScope() { tHatchWorkLimits = m_previous; }
