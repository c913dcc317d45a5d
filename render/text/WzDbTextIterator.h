#pragma once
// The characters of a text as the fonts of a drawing text style see them:
// control codes and escapes handled (unless raw), each character with its
// underline, overline, strikethrough, big-font and wide state. Counted; it
// keeps the style's fonts alive, while the caller keeps the text.

#include <cstdint>

#include "runtime/WzRxObject.h"

class WzDbDatabase;
class WzGiTextStyle;
class WzTextIterator;

// The state of the character last read.
struct WzTextCharProperties
{
    bool underline = false;
    bool overline = false;
    bool strikethrough = false;
    bool bigFont = false;
    bool wide = false;
};

class WzDbTextIterator : public WzRxObject
{
public:
    // length -1: up to the terminating 0.
    WzDbTextIterator(const char16_t* pText, std::int32_t length, bool raw, std::int32_t codePage,
                     const WzGiTextStyle& style);
    ~WzDbTextIterator() override;
    WzDbTextIterator(const WzDbTextIterator&) = delete;
    WzDbTextIterator& operator=(const WzDbTextIterator&) = delete;

    // The next character's code; 0 at the end of the text.
    char16_t nextChar();
    WzTextCharProperties properties() const;

private:
    WzRxObjectPtr m_pFont;
    WzRxObjectPtr m_pBigFont;
    WzTextIterator* m_pInner;
};
using WzDbTextIteratorPtr = WzSmartPtr<WzDbTextIterator>;

// An iterator over the text with the style's fonts; the code page is the
// style's, or the drawing's DWGCODEPAGE when the style has none.
WzDbTextIteratorPtr createDbTextIterator(WzDbDatabase* pDb, const char16_t* pText, std::int32_t length, bool raw,
                                         const WzGiTextStyle& style);
