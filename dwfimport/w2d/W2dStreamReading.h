#pragma once
// What one read of a W2D stream carries from event to event: the rendition,
// the previous point (relative points count from it, across opcodes), and
// where the read is. Points are taken only as far as the event holds them
// and its count agrees; a point leaving the 32-bit range damages the stream.

#include <cstdint>
#include <string>
#include <vector>

#include "dwfimport/toolkit/DwfKitRendition.h"
#include "dwfimport/w2d/W2dLogicalBox.h"

namespace HV_DWF_IMPORT {

class DwfImporter;

class W2dStreamReading
{
public:
    W2dStreamReading(DwfImporter& importer, std::size_t eventCount) : m_importer(importer), m_eventCount(eventCount)
    {
    }

    DwfKit::DwfKitRendition rendition;
    // 1 for the first event.
    std::size_t position = 0;

    // The points operand at `index` made absolute into `points`. With a
    // count of 0 or more, the operand must hold exactly that many. False
    // when the event is damaged (the stream ends there, with one warning).
    bool readPoints(const DwfKit::DwfKitEvent& event, std::size_t index, std::int64_t count,
                    std::vector<DwfKit::DwfKitPoint>& points);
    // The count operand at `index`, then the points after it.
    bool readCountedPoints(const DwfKit::DwfKitEvent& event, std::size_t index,
                           std::vector<DwfKit::DwfKitPoint>& points);
    // Contours from `index` on: their number, one point count each, then
    // the points of all of them; the counts must add up to the points held.
    bool readContours(const DwfKit::DwfKitEvent& event, std::size_t index, std::vector<std::int64_t>& counts,
                      std::vector<DwfKit::DwfKitPoint>& points);
    // Ends the stream at the current event: one warning (in the drawing
    // pass, which meets the same damage as the measuring one) saying where.
    bool damaged(const char* what);

    static W2dLogicalBox boxOf(const std::vector<DwfKit::DwfKitPoint>& points) noexcept;

    DwfImporter& importer() const noexcept { return m_importer; }

private:
    DwfImporter& m_importer;
    std::size_t m_eventCount;
    std::int64_t m_lastX = 0;
    std::int64_t m_lastY = 0;
};

} // namespace HV_DWF_IMPORT
