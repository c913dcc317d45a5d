/*
 * Turns the point operands of W2D events into absolute 32-bit points and ends the stream when an
 * event's counts and operands disagree. readCountedPoints and readContours check the counts and
 * pass the points on to readPoints, which adds relative points to the last point read and
 * remembers the new one for later events. Failures in these readers go through damaged(), whose
 * false result the actions hand back to end the stream.
 */
#include "dwfimport/w2d/W2dStreamReading.h"

#include <algorithm>
#include <limits>

#include "dwfimport/DwfImporter.h"

namespace HV_DWF_IMPORT {
namespace {

bool w2dFitsInt32(std::int64_t v)
{
    return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}

} // namespace

bool W2dStreamReading::readPoints(const DwfKit::DwfKitEvent& event, std::size_t index, std::int64_t count,
                                  std::vector<DwfKit::DwfKitPoint>& points)
{
    points.clear();
    const DwfKit::DwfKitValue* pValue = event.operandAt(index);
    const bool isPoints = pValue && (pValue->kind() == DwfKit::DwfKitValue::kPoints ||
                                     pValue->kind() == DwfKit::DwfKitValue::kRelativePoints);
    // An operand that is missing or of another kind holds 0 points: it passes with a count of 0 or
    // below and is damage with a count of 4.
    const std::size_t held = isPoints ? pValue->asPoints().size() : 0;
    // A count the event does not hold points for reads past its end.
    if (count >= 0 && std::uint64_t(count) != held) return damaged("holds fewer or more points than its count");
    if (!isPoints) return true;
    const bool relative = pValue->kind() == DwfKit::DwfKitValue::kRelativePoints;
    points.reserve(held);
    for (const DwfKit::DwfKitPoint& p : pValue->asPoints())
    {
        // Summed in 64 bits, so that leaving the 32-bit range shows up in the check below instead
        // of wrapping. From a last x of 100, relative moves of 5 and -20 give 105 and 85.
        const std::int64_t x = relative ? m_lastX + p.x : p.x;
        const std::int64_t y = relative ? m_lastY + p.y : p.y;
        if (!w2dFitsInt32(x) || !w2dFitsInt32(y)) return damaged("moves a point out of the 32-bit coordinate range");
        // Absolute points set it too, so a relative point may follow an absolute one.
        m_lastX = x;
        m_lastY = y;
        points.push_back(DwfKit::DwfKitPoint{std::int32_t(x), std::int32_t(y)});
    }
    return true;
}

bool W2dStreamReading::readCountedPoints(const DwfKit::DwfKitEvent& event, std::size_t index,
                                         std::vector<DwfKit::DwfKitPoint>& points)
{
    const DwfKit::DwfKitValue* pCount = event.operandAt(index);
    if (!pCount || pCount->kind() != DwfKit::DwfKitValue::kInteger || pCount->asInteger() < 0)
        return damaged("has no point count");
    return readPoints(event, index + 1, pCount->asInteger(), points);
}

bool W2dStreamReading::readContours(const DwfKit::DwfKitEvent& event, std::size_t index,
                                    std::vector<std::int64_t>& counts, std::vector<DwfKit::DwfKitPoint>& points)
{
    counts.clear();
    points.clear();
    // With 5 operands and index 1 there are 3 left after the number, so 3 contours pass and 4 are
    // damage. The min keeps the unsigned subtraction from wrapping when the event is shorter than
    // that.
    const std::int64_t n = event.integerAt(index, -1);
    // Every count is an operand of its own: a number of contours the event
    // has no operands for reads past its end.
    if (n < 0 || std::uint64_t(n) > event.operands.size() - std::min(event.operands.size(), index + 1))
        return damaged("has a contour count it holds no contours for");
    std::int64_t total = 0;
    for (std::int64_t i = 0; i < n; ++i)
    {
        const DwfKit::DwfKitValue* pCount = event.operandAt(index + 1 + std::size_t(i));
        if (!pCount || pCount->kind() != DwfKit::DwfKitValue::kInteger || pCount->asInteger() < 0 ||
            pCount->asInteger() > std::numeric_limits<std::int32_t>::max())
            return damaged("has a contour without a point count");
        counts.push_back(pCount->asInteger());
        // It would take over four billion 32-bit counts to overflow this sum.
        total += pCount->asInteger();
    }
    // Without contours no points operand is asked for, and the last point stays as it was.
    if (n == 0) return true;
    return readPoints(event, index + 1 + std::size_t(n), total, points);
}

bool W2dStreamReading::damaged(const char* what)
{
    if (!m_importer.extentsPass)
        m_importer.warn(WzString().format(u"the W2D stream is damaged at opcode %u of %u: it %hs; what came before it "
                                          u"is kept",
                                          unsigned(position), unsigned(m_eventCount), what));
    return false;
}

W2dLogicalBox W2dStreamReading::boxOf(const std::vector<DwfKit::DwfKitPoint>& points) noexcept
{
    // An empty list gives this box back unchanged.
    W2dLogicalBox box = W2dLogicalBox::empty();
    for (const DwfKit::DwfKitPoint& p : points)
    {
        box.minX = std::min(box.minX, p.x);
        box.minY = std::min(box.minY, p.y);
        box.maxX = std::max(box.maxX, p.x);
        box.maxY = std::max(box.maxY, p.y);
    }
    return box;
}

} // namespace HV_DWF_IMPORT
