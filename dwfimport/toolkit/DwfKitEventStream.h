#pragma once
// A W2D stream as the sequence of its opcode events, in stream order, read
// once from the front. A stream whose bytes end inside an opcode says so: the
// events before it are whole, the cut one is not handed out. Copies share
// the events (each has its own position), so a stream read twice is held once.

#include <cstddef>
#include <memory>
#include <vector>

#include "dwfimport/toolkit/DwfKitEvent.h"

namespace DwfKit {

class DwfKitEventStream
{
public:
    DwfKitEventStream() = default;
    DwfKitEventStream(std::vector<DwfKitEvent> events, bool endsInsideEvent)
        : m_events(std::make_shared<const std::vector<DwfKitEvent>>(std::move(events))),
          m_endsInsideEvent(endsInsideEvent)
    {
    }

    // The next whole event, or null at the end.
    const DwfKitEvent* next() noexcept { return m_next < size() ? &(*m_events)[m_next++] : nullptr; }
    // Events handed out so far.
    std::size_t position() const noexcept { return m_next; }
    std::size_t size() const noexcept { return m_events ? m_events->size() : 0; }
    // Starts again at the first event (the importer reads a stream twice).
    void rewind() noexcept { m_next = 0; }
    // The bytes ended inside the event after the last whole one.
    bool endsInsideEvent() const noexcept { return m_endsInsideEvent; }

private:
    std::shared_ptr<const std::vector<DwfKitEvent>> m_events;
    std::size_t m_next = 0;
    bool m_endsInsideEvent = false;
};

} // namespace DwfKit
