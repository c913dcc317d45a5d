// The attachment of a multiline attribute's embedded text from the
// single-line modes and back, and the underline and overline codes between
// the single-line and the multiline rendering of the value.

#include <string>

#include "database/text/WzDbAttributeCodes.h"

namespace wzattribute
{
int mtextAttachmentForModes(int horizontalMode, int verticalMode)
{
    // Rows top (1..3), middle (4..6), bottom (7..9); baseline counts as top.
    int column = 0;
    switch (horizontalMode)
    {
    case 0: column = 1; break;
    case 1: column = 2; break;
    case 2: column = 3; break;
    default: return 1;
    }
    switch (verticalMode)
    {
    case 1: return 6 + column;
    case 2: return 3 + column;
    case 3: return column;
    default: return 1;
    }
}

void textModesForAttachment(int attachment, int& horizontalMode, int& verticalMode)
{
    const int column = (attachment - 1) % 3;
    horizontalMode = attachment >= 1 && attachment <= 9 ? column : 0;
    if (attachment >= 4 && attachment <= 6)
        verticalMode = 2;
    else if (attachment >= 7 && attachment <= 9)
        verticalMode = 1;
    else
        verticalMode = 3;
}

WzString singleLineToMTextCodes(const WzString& text)
{
    const char16_t* s = text.chars();
    const int n = text.getLength();
    std::u16string out;
    out.reserve(std::size_t(n));
    bool on = false;
    for (int i = 0; i < n; ++i)
    {
        if (s[i] == u'%' && i + 2 < n && s[i + 1] == u'%' && (s[i + 2] == u'U' || s[i + 2] == u'O'))
        {
            out += on ? u"}" : (s[i + 2] == u'U' ? u"{\\L" : u"{\\O");
            on = !on;
            i += 2;
            continue;
        }
        out += s[i];
    }
    return WzString(out.data(), int(out.size()));
}

namespace
{
bool isDroppedCode(char16_t c)
{
    switch (c)
    {
    case u'A': case u'a': case u'C': case u'c': case u'H': case u'h':
    case u'Q': case u'q': case u'T': case u't': case u'W': case u'w': return true;
    default: return false;
    }
}

// The single-line writer: the underline and overline states and their toggles.
struct SingleLineWriter
{
    std::u16string out;
    bool underline = false, overline = false;

    void ordinary(char16_t c)
    {
        if (c == u'%')
            out += u"%%%";
        else
            out += c;
    }
    void setUnderline(bool on)
    {
        if (on == underline) return;
        out += u"%%U";
        underline = on;
    }
    void setOverline(bool on)
    {
        if (on == overline) return;
        out += u"%%O";
        overline = on;
    }
    // A single-line text holds one line: open toggles close at its end and
    // open again on the next line.
    void lineBreak()
    {
        const bool u = underline, o = overline;
        setUnderline(false);
        setOverline(false);
        out += u"\\P";
        setUnderline(u);
        setOverline(o);
    }
    void closeAll()
    {
        setUnderline(false);
        setOverline(false);
    }
};
} // namespace

WzString mtextToSingleLine(const WzString& contents)
{
    const char16_t* s = contents.chars();
    const int n = contents.getLength();
    SingleLineWriter w;
    w.out.reserve(std::size_t(n));
    bool inStack = false;
    for (int i = 0; i < n; ++i)
    {
        const char16_t c = s[i];
        if (inStack)
        {
            if (c == u'^' || c == u'/' || c == u'#' || c == u'~')
            {
                w.out += u"\\P";
                continue;
            }
            if (c == u';')
            {
                inStack = false;
                continue;
            }
            if (c == u'}')
            {
                inStack = false;
                w.closeAll();
                if (i + 1 < n) w.out += u"\\P";
                continue;
            }
            w.ordinary(c);
            continue;
        }
        if (c == u'{') continue;
        if (c == u'}')
        {
            // The group's underline and overline end with it.
            w.closeAll();
            continue;
        }
        if (c != u'\\' || i + 1 >= n)
        {
            w.ordinary(c);
            continue;
        }
        const char16_t code = s[i + 1];
        if (code == u'P')
        {
            w.lineBreak();
            ++i;
        }
        else if (code == u'S')
        {
            w.out += u"\\P";
            inStack = true;
            ++i;
        }
        else if (isDroppedCode(code))
        {
            // The argument goes up to ";", or to a "}" that ends the group first.
            int j = i + 2;
            while (j < n && s[j] != u';' && s[j] != u'}') ++j;
            i = j < n && s[j] == u'}' ? j - 1 : j;
        }
        else if (code == u'L' || code == u'l')
        {
            w.setUnderline(code == u'L');
            ++i;
        }
        else if (code == u'O' || code == u'o')
        {
            w.setOverline(code == u'O');
            ++i;
        }
        else
        {
            w.out += u'\\';
            w.ordinary(code);
            ++i;
        }
    }
    w.closeAll();
    return WzString(w.out.data(), int(w.out.size()));
}
} // namespace wzattribute
