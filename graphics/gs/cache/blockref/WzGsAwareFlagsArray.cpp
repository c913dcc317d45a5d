/*
 * Writes one half of a view's word at a time; slots added on growth are all ones, so views skipped
 * over still read not valid.
 */
#include "graphics/gs/cache/blockref/WzGsAwareFlagsArray.h"

std::uint32_t& WzGsAwareFlagsArray::slot(std::uint32_t view)
{
    if (view >= m_words.size()) m_words.resize(std::size_t(view) + 1, kUnset);
    return m_words[view];
}

void WzGsAwareFlagsArray::setValid(bool valid, std::uint32_t view)
{
    std::uint32_t& w = slot(view);
    w = valid ? (w & ~kInvalid) : (w | kInvalid);
}

void WzGsAwareFlagsArray::setAwareFlags(std::uint32_t view, std::uint32_t flags)
{
    std::uint32_t& w = slot(view);
    w = (w & kInvalid) | (flags & ~kInvalid);
}
