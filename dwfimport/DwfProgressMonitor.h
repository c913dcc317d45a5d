#pragma once
// Progress of the drawing pass of one W2D resource: told how much of the
// stream each read took, it advances the sheet's progress record by the
// share of the stream read, scaled to the sheet's part of the meter.

#include <cstdint>

namespace HV_DWF_IMPORT {

struct DwfProgress;

class DwfProgressMonitor
{
public:
    // length: what the stream holds when the read begins; sheets: how many
    // sheets share the meter (at least 1).
    DwfProgressMonitor(std::uint64_t length, std::int32_t sheets, DwfProgress& progress);

    // Called with the size of every chunk read.
    void notify(std::uint64_t count);

    std::uint64_t bytesRead() const noexcept { return m_read; }

private:
    std::uint64_t m_length;
    std::uint64_t m_read = 0;
    double m_stepScale;
    DwfProgress& m_progress;
    std::int32_t m_startSteps;
};

} // namespace HV_DWF_IMPORT
