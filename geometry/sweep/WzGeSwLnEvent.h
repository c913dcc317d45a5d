#pragma once
// One stop of the sweep line: the segment starts, ends and crossings that fall
// on one event point.

#include <cstdint>
#include <vector>

class WzGeSwLnEvent
{
public:
    enum Kind : std::int32_t
    {
        kSegmentStart = 0,
        kSegmentEnd = 1,
        kCrossing = 2
    };

    struct Entry
    {
        Kind kind;
        std::int32_t segment;
        bool operator==(const Entry&) const = default;
    };

    // A single event: one entry kept inline; a crossing names the segment below
    // and its partner above as they were ordered when the crossing was found.
    WzGeSwLnEvent(Kind kind, std::int32_t segment, std::int32_t partner = -1) noexcept
        : m_single{kind, segment}, m_partner(kind == kCrossing ? partner : -1)
    {
    }

    // The single form holds one entry (two for a crossing); the set form holds
    // at most one entry per segment, by ascending segment index.
    bool isSingle() const noexcept { return m_isSingle; }
    int numEntries() const noexcept;
    // Entry i of numEntries(): the single crossing gives (kCrossing, segment)
    // and then (kCrossing, partner). Out of range: std::out_of_range.
    Entry entryAt(int i) const;
    // The stored entry of the single form (partner -1 unless a crossing).
    Kind kind() const noexcept { return m_single.kind; }
    std::int32_t segment() const noexcept { return m_single.segment; }
    std::int32_t partner() const noexcept { return m_partner; }

    // Adds an entry (a crossing adds both of its segments). A single event that
    // already names every segment added stays as it is; anything else turns it
    // into the set form, where a segment held already keeps its first kind.
    void add(Kind kind, std::int32_t segment, std::int32_t partner = -1);
    // Removes the start entry of a segment; true when there was one.
    bool removeStart(std::int32_t segment);

private:
    bool names(std::int32_t segment) const noexcept
    {
        return m_single.segment == segment || (m_single.kind == kCrossing && m_partner == segment);
    }
    void insertIntoSet(Kind kind, std::int32_t segment);
    void toSet();

    Entry m_single;
    std::int32_t m_partner = -1;
    bool m_isSingle = true;
    std::vector<Entry> m_set;
};
