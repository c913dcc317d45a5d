#pragma once
// The segments the sweep line cuts, bottom to top, as indices into the caller's
// segment array. Receivers read it; only the sweep changes it.

#include <cstdint>
#include <stdexcept>
#include <vector>

class WzGeSwLnStatus
{
public:
    int length() const noexcept { return static_cast<int>(m_entries.size()); }
    bool isEmpty() const noexcept { return m_entries.empty(); }
    // Segment index of entry i (0 is the lowest). Out of range: std::out_of_range.
    std::int32_t at(int i) const
    {
        if (i < 0 || i >= length())
            throw std::out_of_range("WzGeSwLnStatus::at");
        return m_entries[static_cast<std::size_t>(i)];
    }
    std::int32_t operator[](int i) const { return at(i); }
    const std::int32_t* begin() const noexcept { return m_entries.data(); }
    const std::int32_t* end() const noexcept { return m_entries.data() + m_entries.size(); }

    // The sweep's own access; placement is the sweep's business, not the
    // sequence's.
    std::vector<std::int32_t>& entries() noexcept { return m_entries; }

private:
    std::vector<std::int32_t> m_entries;
};
