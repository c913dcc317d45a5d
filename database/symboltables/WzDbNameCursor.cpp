#include "database/symboltables/WzDbNameCursor.h"

#include "platform/WzPlatformText.h"
#include "runtime/text/WzCharMapper.h"
#include "runtime/errors/WzError.h"

namespace
{
bool representableIn(char16_t ch, WzCodePageId codePage)
{
    if (ch < 0x80) return true;
    std::uint16_t code = 0;
    char16_t back = 0;
    return WzCharMapper::unicodeToCodePage(ch, codePage, code) == eOk &&
           WzCharMapper::codePageToUnicode(code, codePage, back) == eOk && back == ch;
}

bool keptInNames(char16_t ch)
{
    return ch == u'$' || ch == u'-' || ch == u'_' || ch == u'|' || wz::platform::isLetterOrDigit(ch);
}
} // namespace

NameCursor NameCursor::init(const WzString& name, WzCodePageId codePage)
{
    if (name.getLength() > kMaxLength) throw WzError(eInvalidInput);
    NameCursor c;
    c.text = c.current = name.chars();
    c.length = name.getLength();
    c.codePage = codePage;
    return c;
}

NameCursor NameCursor::initTerminated(const char16_t* chars, WzCodePageId codePage)
{
    NameCursor c;
    c.text = c.current = chars ? chars : u"";
    c.length = -1;
    c.codePage = codePage;
    if (c.size() > kMaxLength) throw WzError(eInvalidInput);
    return c;
}

std::int32_t NameCursor::size() const noexcept
{
    if (length >= 0) return length;
    std::int32_t n = 0;
    while (text[n]) ++n;
    return n;
}

char16_t NameCursor::nextChar()
{
    if ((length >= 0 && current >= text + length) || *current == 0)
    {
        currentChar = 0;
        return 0;
    }
    currentChar = *current++;
    started = true;
    return currentChar;
}

char16_t NameCursor::peekChar()
{
    return started ? currentChar : nextChar();
}

void NameCursor::rewind() noexcept
{
    current = text;
    currentChar = 0;
    started = false;
}

std::uint32_t NameCursor::find(char16_t ch) const
{
    const std::int32_t n = size();
    for (std::int32_t i = 0; i < n; ++i)
        if (text[i] == ch) return std::uint32_t(i);
    return kNotFound;
}

std::uint32_t NameCursor::findOneOf(const char16_t* set) const
{
    const std::int32_t n = size();
    for (std::int32_t i = 0; i < n; ++i)
        for (const char16_t* s = set; s && *s; ++s)
            if (text[i] == *s) return std::uint32_t(i);
    return kNotFound;
}

WzString NameCursor::whole() const
{
    const std::int32_t n = size();
    return n ? WzString(text, n) : WzString();
}

WzString NameCursor::left(std::int32_t n) const
{
    const std::int32_t all = size();
    if (n >= all) return whole();
    return n > 0 ? WzString(text, n) : WzString();
}

WzString NameCursor::right(std::int32_t n) const
{
    const std::int32_t all = size();
    if (n >= all) return whole();
    return n > 0 ? WzString(text + (all - n), n) : WzString();
}

WzString NameCursor::replaceChar(char16_t a, char16_t b) const
{
    std::u16string out(text, text + size());
    for (char16_t& ch : out)
        if (ch == a) ch = b;
    return WzString(out.c_str());
}

WzString NameCursor::append(const WzString& tail) const
{
    return whole() + tail;
}

WzString NameCursor::withTail(const WzString& tail) const
{
    const std::int32_t keep = size() - tail.getLength();
    return keep > 0 ? WzString(text, keep) + tail : tail;
}

WzString NameCursor::upperCase() const
{
    WzString out = whole();
    out.makeUpper();
    return out;
}

WzString NameCursor::repaired()
{
    rewind();
    std::u16string out;
    char16_t ch = nextChar();
    if (ch == u'*')
    {
        out += u'*';
        ch = nextChar();
    }
    for (; ch; ch = nextChar())
        out += representableIn(ch, codePage) && keptInNames(ch) ? ch : u'_';
    WzString result(out.c_str());
    result.makeUpper();
    return result;
}
