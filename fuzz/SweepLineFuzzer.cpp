// Decodes bytes into segment records and a tolerance, runs the sweep line with a
// recording receiver and checks what it is told. Layout of an input:
//   byte 0  tolerance: bits 0-2 the point value, bits 3-5 the vector value (from
//           the tables below); bit 6 set: 16 raw bytes follow with both values
//   byte 1  flags: bit 0 raw records (5 raw doubles each) instead of compact
//           ones; bit 1 ends kept as given (not smaller x first); bit 2 the
//           slope taken from the record's last byte (compact) instead of
//           computed
//   then records until the bytes run out: compact records are 5 bytes, four
//   coordinates on a grid of quarters with small offsets near the tolerances
//   (so that ends coincide, snap and touch) and one slope byte.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "geometry/sweep/WzGeSwLnEventCatcher.h"
#include "geometry/sweep/WzGeSweepLine.h"

namespace
{
[[noreturn]] void fail() { std::abort(); }

class Bytes
{
public:
    Bytes(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    std::size_t left() const { return m_size - m_pos; }
    std::uint8_t byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    double raw()
    {
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i)
            bits |= std::uint64_t(byte()) << (8 * i);
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

constexpr double kPointValues[8] = {1e-10, 1e-10, 1e-6, 1e-3, 0.0, 0.3, 1e-15, 1e-10};
constexpr double kVectorValues[8] = {1e-10, 1e-10, 1e-6, 0.0, 0.1, 1e-15, 1e-10, 2.0};
constexpr double kOffsets[8] = {0.0, 0.0, 0.0, 0.0, 3e-12, -3e-12, 6e-11, 2e-10};

double gridValue(std::uint8_t b) { return (b & 0x1f) * 0.25 - 3.0 + kOffsets[b >> 5]; }

// Checks every stop against what the stops before it said: a segment is in the
// status only between its reported start and its reported end, at most once.
class CheckingRecorder : public WzGeSwLnEventCatcher
{
public:
    explicit CheckingRecorder(std::size_t count) : m_started(count, 0), m_ended(count, 0), m_seen(count, 0) {}

    void processEvent(const WzGePoint2d& point, const WzGeSwLnStatus& status, const WzGeSwLnEvent& event) override
    {
        if (!std::isfinite(point.x) || !std::isfinite(point.y))
            fail();
        ++m_stop;
        for (const std::int32_t s : status)
        {
            if (s < 0 || static_cast<std::size_t>(s) >= m_started.size())
                fail();
            const auto i = static_cast<std::size_t>(s);
            if (m_seen[i] == m_stop || !m_started[i] || m_ended[i])
                fail();
            m_seen[i] = m_stop;
        }
        if (event.numEntries() < 1)
            fail();
        for (int k = 0; k < event.numEntries(); ++k)
        {
            const WzGeSwLnEvent::Entry e = event.entryAt(k);
            if (e.segment < 0 || static_cast<std::size_t>(e.segment) >= m_started.size())
                fail();
            const auto i = static_cast<std::size_t>(e.segment);
            if (e.kind == WzGeSwLnEvent::kSegmentStart)
            {
                if (m_started[i] || m_ended[i])
                    fail();
                m_started[i] = 1;
            }
            else if (e.kind == WzGeSwLnEvent::kSegmentEnd)
            {
                if (m_ended[i])
                    fail();
                m_ended[i] = 1;
            }
        }
    }

    // After a complete run every segment that started has ended.
    void checkComplete() const
    {
        for (std::size_t i = 0; i < m_started.size(); ++i)
            if (m_started[i] && !m_ended[i])
                fail();
    }

private:
    std::vector<char> m_started;
    std::vector<char> m_ended;
    std::vector<std::uint32_t> m_seen;
    std::uint32_t m_stop = 0;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2 || size > 4096)
        return 0;
    Bytes in(data, size);
    const std::uint8_t tolByte = in.byte();
    const std::uint8_t flags = in.byte();
    WzGeTolerance tol(kVectorValues[(tolByte >> 3) & 7], kPointValues[tolByte & 7]);
    if (tolByte & 0x40)
    {
        tol.vectorValue = in.raw();
        tol.pointValue = in.raw();
    }

    WzArray<WzGeSwLnSegment> segments;
    while (in.left() && segments.length() < 400)
    {
        WzGeSwLnSegment s{};
        std::uint8_t slopeByte = 0;
        if (flags & 1)
        {
            s = WzGeSwLnSegment{in.raw(), in.raw(), in.raw(), in.raw(), in.raw()};
        }
        else
        {
            s.x0 = gridValue(in.byte());
            s.y0 = gridValue(in.byte());
            s.x1 = gridValue(in.byte());
            s.y1 = gridValue(in.byte());
            slopeByte = in.byte();
        }
        if (!(flags & 2) && s.x1 < s.x0)
        {
            std::swap(s.x0, s.x1);
            std::swap(s.y0, s.y1);
        }
        if (!(flags & 1))
        {
            if (flags & 4)
                s.slope = slopeByte == 0xff ? kWzGeSwLnVerticalSlope : (slopeByte - 128) / 16.0;
            else
                s.slope = s.x0 == s.x1 ? kWzGeSwLnVerticalSlope : (s.y1 - s.y0) / (s.x1 - s.x0);
        }
        segments.append(s);
    }

    CheckingRecorder recorder(segments.length());
    const bool complete = runSweepLine(recorder, segments, tol);
    const bool tolOk = std::isfinite(tol.vectorValue) && std::isfinite(tol.pointValue) && tol.vectorValue >= 0 &&
                       tol.pointValue >= 0;
    if (complete && !tolOk)
        fail();
    if (complete)
        recorder.checkComplete();
    return 0;
}
