#pragma once
// The characters of a text as the fonts of a drawing text style see them:
// control codes and escapes handled (unless raw), each character with its
// underline, overline, strikethrough, big-font and wide state. Counted; it
// keeps the style's fonts alive, while the caller keeps the text.

#include <cstdint>

#include "database/text/WzDbTextCharIterator.h"

class WzDbDatabase;
class WzGiTextStyle;
class WzTextIterator;

class WzDbTextIterator : public WzDbTextCharIterator
{
public:
    // length -1: up to the terminating 0.
    WzDbTextIterator(const char16_t* pText, std::int32_t length, bool raw, std::int32_t codePage,
                     const WzGiTextStyle& style);
    ~WzDbTextIterator() override;
    WzDbTextIterator(const WzDbTextIterator&) = delete;
    WzDbTextIterator& operator=(const WzDbTextIterator&) = delete;

    char16_t nextChar() override;
    WzTextCharProperties properties() const override;
    std::int32_t position() const override;
    int copyUpTo(std::int32_t maxLength, WzString& out) override;

private:
    WzRxObjectPtr m_pFont;
    WzRxObjectPtr m_pBigFont;
    WzTextIterator* m_pInner;
    const char16_t* m_pText;
};
using WzDbTextIteratorPtr = WzSmartPtr<WzDbTextIterator>;

// An iterator over the text with the style's fonts; the code page is the
// style's, or the drawing's DWGCODEPAGE when the style has none.
WzDbTextIteratorPtr createDbTextIterator(WzDbDatabase* pDb, const char16_t* pText, std::int32_t length, bool raw,
                                         const WzGiTextStyle& style);
