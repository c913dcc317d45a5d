#pragma once
// What a text's case-insensitive comparison needs, worked out once for a text
// that is compared with many others (a dictionary's keys, a lookup's probe).

#include <cstdint>

class WzString;

class WzNoCaseKey
{
public:
    // Knows nothing of its text: comparisons go through the collation.
    WzNoCaseKey() = default;
    explicit WzNoCaseKey(const WzString& text);

    // a.compareNoCase(b), where ka is the key of a and kb that of b.
    static int compare(const WzString& a, const WzNoCaseKey& ka, const WzString& b, const WzNoCaseKey& kb)
    {
        if (ka.m_bRanked && kb.m_bRanked) return compareRanked(a, b);
        return compareTexts(a, b);
    }

private:
    static int compareRanked(const WzString& a, const WzString& b);
    static int compareTexts(const WzString& a, const WzString& b);

    // Whether every character of the text has a collation rank, so that two
    // such texts compare by their ranks. One byte: a dictionary keeps a key
    // beside each entry, and a drawing can make hundreds of thousands.
    bool m_bRanked = false;
};
