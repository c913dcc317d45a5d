#pragma once
// Per-view validity and awareness words, indexed by a view's local index in
// the graphics model. Bit 31 set: not valid for the view; bits 0-30: the view
// properties the content drawn for the view depends on. A view beyond the
// array reads not valid and aware of everything.

#include <cstdint>
#include <vector>

class WzGsAwareFlagsArray
{
public:
    static constexpr std::uint32_t kInvalid = 0x80000000u;
    static constexpr std::uint32_t kUnset = 0xFFFFFFFFu;

    bool isValid(std::uint32_t view) const noexcept { return (word(view) & kInvalid) == 0; }
    bool isUnset(std::uint32_t view) const noexcept { return word(view) == kUnset; }
    std::uint32_t awareFlags(std::uint32_t view) const noexcept { return word(view) & ~kInvalid; }
    void setValid(bool valid, std::uint32_t view);
    // Keeps the validity bit.
    void setAwareFlags(std::uint32_t view, std::uint32_t flags);
    // Every view reads not valid again.
    void clear() noexcept { m_words.clear(); }
    std::size_t size() const noexcept { return m_words.size(); }

private:
    std::uint32_t word(std::uint32_t view) const noexcept { return view < m_words.size() ? m_words[view] : kUnset; }
    std::uint32_t& slot(std::uint32_t view);

    std::vector<std::uint32_t> m_words;
};
