#pragma once
// What a text's case-insensitive comparison needs, worked out once for a text
// that is compared with many others (a dictionary's keys, a lookup's probe).

#include <cstdint>
#include <cstring>

class WzString;

class WzNoCaseKey
{
public:
    // Knows nothing of its text: comparisons go through the texts.
    WzNoCaseKey() = default;
    explicit WzNoCaseKey(const WzString& text);

    // a.compareNoCase(b), where ka is the key of a and kb that of b.
    static int compare(const WzString& a, const WzNoCaseKey& ka, const WzString& b, const WzNoCaseKey& kb)
    {
        if (ka.m_nRanks == kUnranked || kb.m_nRanks == kUnranked) return compareTexts(a, b);
        const int r = std::memcmp(ka.m_ranks, kb.m_ranks, ka.m_nRanks < kb.m_nRanks ? ka.m_nRanks : kb.m_nRanks);
        if (r != 0) return r < 0 ? -1 : 1;
        return ka.m_nRanks < kb.m_nRanks ? -1 : (ka.m_nRanks > kb.m_nRanks ? 1 : 0);
    }

private:
    static int compareTexts(const WzString& a, const WzString& b);

    // Names are short: a longer text is compared through its text, and the
    // key stays a plain block of bytes that is copied without the heap.
    static constexpr int kCapacity = 62;
    static constexpr std::uint8_t kUnranked = 0xFF;
    // The collation ranks of the text's characters, when every one has one.
    std::uint8_t m_nRanks = kUnranked;
    unsigned char m_ranks[kCapacity] = {};
};
