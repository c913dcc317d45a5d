/*
 * Wraps the platform's collation calls: the constructor records whether a text can be compared by
 * ranks, and the private helpers compare either way.
 */
#include "runtime/text/WzNoCaseKey.h"

#include "platform/WzPlatformText.h"
#include "runtime/text/WzString.h"

WzNoCaseKey::WzNoCaseKey(const WzString& text) : m_bRanked(wz::platform::hasNoCaseRanks(text.chars())) {}

int WzNoCaseKey::compareRanked(const WzString& a, const WzString& b)
{
    return wz::platform::compareNoCaseRanked(a.chars(), b.chars());
}

int WzNoCaseKey::compareTexts(const WzString& a, const WzString& b)
{
    return a.compareNoCase(b);
}
