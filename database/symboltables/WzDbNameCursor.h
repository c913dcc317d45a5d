#pragma once
// A cursor over the characters of an object name tied to a code page, the
// string operations the name checks use, and the repair of a name into one
// made only of letters, digits and the signs "$", "-", "_" and "|".
//
// Classification and upper-casing use the text layer (ICU), never the
// process locale; representability in the code page uses the code-page
// layer. Lengths and indexes are 32-bit.

#include <cstdint>

#include "runtime/text/WzCodePage.h"
#include "runtime/text/WzString.h"

struct NameCursor
{
    // find and findOneOf when nothing is found.
    static constexpr std::uint32_t kNotFound = 0xFFFFFFFFu;
    // Longest name a cursor takes.
    static constexpr std::int32_t kMaxLength = 0xFFFE;

    const char16_t* text = nullptr;  // the characters of a string that outlives the cursor
    const char16_t* current = nullptr;
    std::int32_t length = 0;  // -1: up to the terminating 0
    WzCodePageId codePage = kCodePageUndefined;
    char16_t currentChar = 0;
    bool started = false;

    // A name longer than kMaxLength characters: WzError 5 "Invalid input".
    static NameCursor init(const WzString& name, WzCodePageId codePage);
    // A cursor over zero-terminated characters (length -1).
    static NameCursor initTerminated(const char16_t* chars, WzCodePageId codePage);

    // The next character (0 at the end); stored as the current one.
    char16_t nextChar();
    // The current character once one was read, else the next one.
    char16_t peekChar();
    void rewind() noexcept;
    // The number of characters (up to the terminator for length -1).
    std::int32_t size() const noexcept;

    std::uint32_t find(char16_t ch) const;
    std::uint32_t findOneOf(const char16_t* set) const;
    WzString left(std::int32_t n) const;
    WzString right(std::int32_t n) const;
    WzString replaceChar(char16_t a, char16_t b) const;
    WzString append(const WzString& tail) const;
    // The first (size - tail length) characters followed by the tail when
    // that count is positive, otherwise the tail.
    WzString withTail(const WzString& tail) const;
    WzString upperCase() const;
    // A leading "*" stays; a character the code page cannot hold, or that is
    // no letter, digit, "$", "-", "_" or "|", becomes "_"; the result is in
    // capitals.
    WzString repaired();

private:
    WzString whole() const;
};
