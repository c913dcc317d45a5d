/*
 * Turns bytes read into meter steps, starting from the steps the record already had.
 */
#include "dwfimport/DwfProgressMonitor.h"

#include "dwfimport/DwfProgress.h"

namespace HV_DWF_IMPORT {

DwfProgressMonitor::DwfProgressMonitor(std::uint64_t length, std::int32_t sheets, DwfProgress& progress)
    : m_length(length), m_stepScale(100.0 / double(sheets > 0 ? sheets : 1)), m_progress(progress),
      m_startSteps(progress.steps)
{
}

void DwfProgressMonitor::notify(std::uint64_t count)
{
    m_read += count;
    if (m_read > m_length) m_read = m_length;
    if (m_length == 0) return;
    // With 4 sheets the scale is 25, so half the stream read gives 12.5, cut to 12 steps.
    const auto share = static_cast<std::int64_t>(double(m_read) * m_stepScale / double(m_length));
    m_progress.advanceTo(share + m_startSteps);
}

} // namespace HV_DWF_IMPORT
