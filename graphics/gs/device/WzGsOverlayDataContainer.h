#pragma once
// Per-overlay records of a device or a view: up to thirteen overlays (layers of
// output repainted separately), each in use while some (view, model) pair
// draws into it, with a mask of the overlays in use and a mask of those wholly
// out of date. Records are made and destroyed only through the allocator.

#include <cstdint>
#include <vector>

template <class TRecord>
class WzGsOverlayDataContainer
{
public:
    class Allocator
    {
    public:
        virtual ~Allocator() = default;
        virtual TRecord* createRecord() { return new TRecord(); }
        virtual void deleteRecord(TRecord* pRecord) { delete pRecord; }
    };
    struct Entry
    {
        TRecord* record = nullptr;
        std::uint32_t useCount = 0;
    };

    // Overlay 0 is in use from the start.
    WzGsOverlayDataContainer() : m_pAllocator(&m_allocator)
    {
        m_entries.resize(1);
        m_entries[0].record = m_pAllocator->createRecord();
        m_entries[0].useCount = 1;
        m_allocatedMask = 1;
    }
    ~WzGsOverlayDataContainer()
    {
        for (Entry& e : m_entries)
            if (e.record) m_pAllocator->deleteRecord(e.record);
    }
    WzGsOverlayDataContainer(const WzGsOverlayDataContainer&) = delete;
    WzGsOverlayDataContainer& operator=(const WzGsOverlayDataContainer&) = delete;

    // True when the overlay was not in use before.
    bool useOverlay(std::uint32_t i)
    {
        if (i >= m_entries.size()) m_entries.resize(i + 1);
        Entry& e = m_entries[i];
        const bool bNew = e.useCount == 0;
        if (bNew && !e.record) e.record = m_pAllocator->createRecord();
        ++e.useCount;
        if (i < 32) m_allocatedMask |= 1u << i;
        return bNew;
    }
    // True when the overlay went out of use; nothing for an overlay not in use.
    bool releaseOverlay(std::uint32_t i)
    {
        if (i >= m_entries.size() || m_entries[i].useCount == 0) return false;
        Entry& e = m_entries[i];
        if (--e.useCount != 0) return false;
        m_pAllocator->deleteRecord(e.record);
        e.record = nullptr;
        if (i < 32)
        {
            m_allocatedMask &= ~(1u << i);
            m_invalidMask &= ~(1u << i);
        }
        return true;
    }

    // The overlay's record, null when it is not in use.
    TRecord* record(std::uint32_t i) const noexcept { return i < m_entries.size() ? m_entries[i].record : nullptr; }
    std::uint32_t useCount(std::uint32_t i) const noexcept { return i < m_entries.size() ? m_entries[i].useCount : 0; }
    std::uint32_t numEntries() const noexcept { return static_cast<std::uint32_t>(m_entries.size()); }
    std::uint32_t allocatedMask() const noexcept { return m_allocatedMask; }
    std::uint32_t invalidMask() const noexcept { return m_invalidMask; }
    // Only overlays in use can be wholly out of date.
    void setInvalidMask(std::uint32_t mask) noexcept { m_invalidMask = mask & m_allocatedMask; }

    // Calls f(index, record) for every overlay of the mask in use, lowest first.
    template <class F>
    void forEach(std::uint32_t mask, F&& f) const
    {
        mask &= m_allocatedMask;
        for (std::uint32_t i = 0; mask != 0 && i < 32; ++i, mask >>= 1)
            if ((mask & 1u) && i < m_entries.size() && m_entries[i].record) f(i, *m_entries[i].record);
    }

private:
    std::vector<Entry> m_entries;
    Allocator m_allocator;
    Allocator* m_pAllocator;
    std::uint32_t m_allocatedMask = 0;
    std::uint32_t m_invalidMask = 0;
};
