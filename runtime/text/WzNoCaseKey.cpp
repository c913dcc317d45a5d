#include "runtime/text/WzNoCaseKey.h"

#include "platform/WzPlatformText.h"
#include "runtime/text/WzString.h"

WzNoCaseKey::WzNoCaseKey(const WzString& text)
{
    const int n = wz::platform::noCaseRanks(text.chars(), m_ranks, kCapacity);
    m_nRanks = n < 0 ? kUnranked : std::uint8_t(n);
}

int WzNoCaseKey::compareTexts(const WzString& a, const WzString& b)
{
    return a.compareNoCase(b);
}
