// Contents as the 8-bit text of older files and read back from it. Writing
// cuts the text into fragments with the contents reader, so that each run of
// text is encoded in the code page of its own font.

#include "database/mtext/WzMTextCodePage.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "database/filing/WzDwgStream.h"
#include "database/mtext/contents/WzMTextContents.h"
#include "database/objectmodel/WzDbObject.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "runtime/text/WzCharMapper.h"
#include "runtime/values/WzDbObjectId.h"
#include "runtime/errors/WzError.h"

namespace
{
WzDbObjectPtr openCodePageStyle(WzDbDatabase* pDb, const WzDbObjectId& textStyleId)
{
    try
    {
        return textStyleId.openOrThrow(WzDb::kForRead);
    }
    catch (const WzError&)
    {
        // The first style of the drawing stands in; its failure passes on.
    }
    const WzDbObjectPtr pTable = pDb->textStyleTableId().openOrThrow(WzDb::kForRead);
    auto* pStyles = dynamic_cast<WzDbSymbolTable*>(pTable.get());
    if (!pStyles) throw WzError(eNotThatKindOfClass);
    WzDbSymbolTableIteratorPtr it = pStyles->newIterator();
    if (!it || it->done()) throw WzError(eNotThatKindOfClass);
    return it->getRecord(WzDb::kForRead);
}
} // namespace

namespace
{
bool isAscii(const char16_t* p, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        if (p[i] >= 0x80) return false;
    return true;
}

// The pieces of the result in their pages, and the page that marks it.
class CodePagePieces
{
public:
    explicit CodePagePieces(WzCodePageId drawingPage) : m_drawingPage(drawingPage) {}

    // Characters that are no ASCII mark the result with their page; without
    // any, the first fragment's characters do.
    void append(const char16_t* p, std::size_t n, WzCodePageId page, bool fragmentChars)
    {
        if (n == 0) return;
        // Neighbouring pieces of one page share a run. A run's offset is where its page begins in
        // the byte text, and it lasts to the next run's offset.
        if (m_runs.empty() || m_runs.back().page != page) m_runs.push_back(WzCodePageRun{m_bytes.size(), page});
        m_bytes += WzDwgStream::eightBitText(WzString(p, int(n)), page);
        // Suppose ASCII characters in page A, then others in B and in C. The mark is A at first, B
        // replaces it as the first page with characters beyond ASCII, and C leaves the mark alone
        // but clears m_onePage.
        if (!isAscii(p, n))
        {
            if (!m_foreignSeen)
                m_mark = page;
            else if (page != m_mark)
                m_onePage = false;
            m_foreignSeen = m_markSet = true;
        }
        else if (fragmentChars && !m_markSet)
        {
            m_mark = page;
            m_markSet = true;
        }
    }

    WzCodePageText result() const
    {
        WzCodePageText out;
        // If no piece set the mark, as with contents made of ASCII codes alone, the drawing's page
        // labels the text.
        out.text = WzAnsiString(m_bytes.data(), int(m_bytes.size()), m_markSet ? m_mark : m_drawingPage);
        out.onePage = m_onePage;
        out.runs = m_runs;
        return out;
    }

private:
    WzCodePageId m_drawingPage;
    std::string m_bytes;
    std::vector<WzCodePageRun> m_runs;
    WzCodePageId m_mark = kCodePageUndefined;
    bool m_markSet = false, m_foreignSeen = false, m_onePage = true;
};

// A fragment's characters with each non-breaking space written "\~".
std::u16string withNonBreakingCodes(const char16_t* p, std::size_t n)
{
    // The code "\~" is ASCII, so a non-breaking space neither depends on the page nor counts as a
    // foreign character in append().
    std::u16string out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
    {
        if (p[i] == 0x00A0)
            out += u"\\~";
        else
            out += p[i];
    }
    return out;
}
} // namespace

WzCodePageText toCodePageTextPieces(const WzString& text, WzDbDatabase* pDb, const WzDbObjectId& textStyleId)
{
    // Tested before the database, so empty contents give an empty result even when pDb is null.
    if (text.isEmpty()) return WzCodePageText();
    if (!pDb) throw WzError(eNullObjectPointer);
    const auto drawingPage = static_cast<WzCodePageId>(pDb->getDWGCODEPAGE());
    const WzDbObjectPtr pStyleObject = openCodePageStyle(pDb, textStyleId);
    const auto* pStyle = dynamic_cast<const WzDbTextStyleTableRecord*>(pStyleObject.get());
    if (!pStyle) throw WzError(eNotThatKindOfClass);

    // Only fonts and character sets matter here: no fonts are loaded and no
    // breaks are marked.
    wzmtext::TextProps base;
    const WzString bigFont = pStyle->bigFontFileName();
    if (!bigFont.isEmpty()) base.style.setBigFontFileName(bigFont);
    base.style.setCodePage(std::int32_t(drawingPage));
    wzmtext::ReadOptions options;
    options.markBreaks = false;
    // Fragments refer to this copy by offset and s points into it, so it has to live until the
    // last append.
    const std::u16string contents(text.chars(), std::size_t(text.getLength()));
    const wzmtext::ContentsReading reading = wzmtext::readContents(contents, base, options);

    CodePagePieces out(drawingPage);
    const char16_t* s = contents.data();
    for (const wzmtext::TextProps& fragment : reading.fragments)
    {
        // A fragment is two stretches: formatting codes from rawStart to rawTextStart, then
        // characters up to rawEnd. They are appended apart because ASCII codes must not set the
        // mark, while ASCII characters may.
        const std::size_t codes = fragment.rawTextStart - fragment.rawStart;
        const std::size_t chars = fragment.rawEnd - fragment.rawTextStart;
        const auto page = static_cast<WzCodePageId>(fragment.style.codePage());
        const WzString& fragmentBigFont = fragment.style.bigFontFileName();
        if (chars == 0)
        {
            out.append(s + fragment.rawStart, codes, drawingPage, false);
            continue;
        }
        const std::u16string own = withNonBreakingCodes(s + fragment.rawTextStart, chars);
        if (!fragmentBigFont.isEmpty())
        {
            // A page of the fragment's own that differs from the drawing's wins over the big font.
            // Otherwise the big font's page applies, or the drawing's if none is known for that
            // font.
            WzCodePageId textPage = page;
            if (page == drawingPage)
            {
                const WzCodePageId bigFontPage = WzCharMapper::bigFontCodePage(fragmentBigFont);
                textPage = bigFontPage != kCodePageUndefined ? bigFontPage : drawingPage;
            }
            out.append(s + fragment.rawStart, codes, drawingPage, false);
            out.append(own.data(), own.size(), textPage, true);
        }
        else
        {
            out.append(s + fragment.rawStart, codes, kCodePageUndefined, false);
            const bool ownPage = page != kCodePageUndefined && page != drawingPage;
            out.append(own.data(), own.size(), ownPage ? page : drawingPage, true);
        }
    }
    return out.result();
}

WzAnsiString toCodePageText(const WzString& text, WzDbDatabase* pDb, const WzDbObjectId& textStyleId)
{
    return toCodePageTextPieces(text, pDb, textStyleId).text;
}

// Takes what follows "\f" and stops at the first semicolon, which lets convertLegacyContents pass
// a whole piece with its text. For "Arial,big|b0|c204;" the font is Arial, the big font is big and
// the character set 204. The character set decides first, then the font's name, then the big
// font's.
WzCodePageId codePageOfFontCode(const std::string& code)
{
    std::string font, bigFont;
    std::size_t i = 0;
    auto name = [&](std::string& out) {
        for (; i < code.size() && code[i] != ';' && code[i] != '|' && code[i] != ','; ++i)
            if (code[i] != '\n' && code[i] != '\r') out.push_back(code[i]);
    };
    name(font);
    if (i < code.size() && code[i] == ',')
    {
        ++i;
        name(bigFont);
    }
    if (font.empty() && bigFont.empty()) return kCodePageUndefined;
    int charset = 0;
    while (i < code.size() && code[i] == '|')
    {
        // A bar at the very end gives '\0' and no digits, so the loop ends without reading past
        // the string.
        const char letter = ++i < code.size() ? code[i++] : '\0';
        std::string digits;
        for (; i < code.size() && code[i] != '|' && code[i] != ';'; ++i) digits.push_back(code[i]);
        if (letter == 'c') charset = std::atoi(digits.c_str());
    }
    // Here 0 covers both a missing c field and one without a number, and leaves the choice to the
    // names.
    if (charset != 0)
    {
        const WzCodePageId page = WzCharMapper::charsetToCodePage(charset);
        if (page != kCodePageUndefined) return page;
    }
    for (const std::string* n : {&font, &bigFont})
        if (!n->empty())
        {
            const WzCodePageId page = WzCharMapper::bigFontCodePage(WzString(n->c_str()));
            if (page != kCodePageUndefined) return page;
        }
    return kCodePageUndefined;
}

namespace
{
WzString decodeIn(WzCodePageId page, const char* p, std::size_t n)
{
    if (n == 0) return WzString();
    std::u16string wide;
    WzCharMapper::multiByteToWide(page, p, int(n), wide);
    return WzString(wide.data(), int(wide.size()));
}

// Where the font codes start: "\f" or "\F" not after an escaped backslash.
// A double-byte character of the current piece's page is stepped over whole:
// its second byte may be a backslash.
std::vector<std::size_t> fontCodeStarts(const std::string& s, WzCodePageId drawingPage)
{
    std::vector<std::size_t> starts;
    WzCodePageId page = drawingPage;
    // The limit keeps s[i + 1] readable; a lone backslash at the end starts no code.
    for (std::size_t i = 0; i + 1 < s.size(); ++i)
    {
        const auto byte = std::uint8_t(s[i]);
        if (byte >= 0x80 && WzCharMapper::isLeadByte(byte, page))
        {
            ++i;
            continue;
        }
        if (s[i] != '\\') continue;
        if (s[i + 1] == 'f' || s[i + 1] == 'F')
        {
            starts.push_back(i);
            // The code's own name is not text of any page.
            const std::size_t end = std::min(s.find(';', i + 2), s.size());
            // A code without its semicolon runs to the end of the text.
            const WzCodePageId named = codePageOfFontCode(s.substr(i + 2, end - i - 2));
            // This page decides which bytes count as lead bytes up to the next font code. It has
            // to follow the same rule as the decoding in convertLegacyContents, or pieces could be
            // cut inside a character. A font without a known page returns to the drawing's page,
            // not to the preceding font's.
            page = named != kCodePageUndefined ? named : drawingPage;
            i = end;
            continue;
        }
        // Steps over the character after the backslash. In "\\f" that is the second backslash, so
        // the f is read as plain text.
        ++i;
    }
    return starts;
}
} // namespace

WzString convertLegacyContents(const std::string& contents, WzDbDatabase* pDb, const WzDbObjectId& textStyleId)
{
    const WzCodePageId drawingPage = pDb ? static_cast<WzCodePageId>(pDb->getDWGCODEPAGE()) : kCodePageUndefined;
    const std::vector<std::size_t> starts = fontCodeStarts(contents, drawingPage);
    if (starts.empty())
    {
        // Contents with these escapes stay in the drawing's page; the style is not asked.
        const bool escapes = contents.find("\\U+") != std::string::npos || contents.find("\\M+") != std::string::npos;
        WzCodePageId page = drawingPage;
        if (!escapes && pDb)
        {
            try
            {
                const WzDbObjectPtr pObject = openCodePageStyle(pDb, textStyleId);
                if (const auto* pStyle = dynamic_cast<const WzDbTextStyleTableRecord*>(pObject.get()))
                {
                    WzString face;
                    bool bold = false, italic = false;
                    int charset = 0, pitch = 0;
                    pStyle->font(face, bold, italic, charset, pitch);
                    const WzString file = pStyle->fileName();
                    // The font file speaks for a page only where the style names no typeface. A
                    // page found that way takes over the whole text, as there is no font code to
                    // limit it.
                    const WzCodePageId filePage =
                        !file.isEmpty() && face.isEmpty() ? WzCharMapper::bigFontCodePage(file) : kCodePageUndefined;
                    if (filePage != kCodePageUndefined && filePage != drawingPage) page = filePage;
                }
            }
            catch (const WzError&)
            {
                // Without a style the drawing's code page decodes.
            }
        }
        return decodeIn(page, contents.data(), contents.size());
    }
    // Text before the first font code has no named font and is read in the drawing's page.
    WzString out = decodeIn(drawingPage, contents.data(), starts.front());
    for (std::size_t k = 0; k < starts.size(); ++k)
    {
        // Each piece runs from its own code up to the next. In 20 bytes with codes at 4 and 12 the
        // pieces are 4 to 11 and 12 to 19, after the 0 to 3 decoded above.
        const std::size_t from = starts[k], to = k + 1 < starts.size() ? starts[k + 1] : contents.size();
        const WzCodePageId named = codePageOfFontCode(contents.substr(from + 2, to - from - 2));
        out += decodeIn(named != kCodePageUndefined ? named : drawingPage, contents.data() + from, to - from);
    }
    return out;
}

WzString decodeEightBitTextAgain(const WzString& text, WzDbDatabase* pDb, const WzDbObjectId& textStyleId)
{
    // Only text that 8-bit reading gave in the drawing's page is read again:
    // its bytes are then exactly those of the file.
    const char16_t* s = text.chars();
    // Pure ASCII gives an empty string, which here means that there is nothing to read again.
    bool ascii = true;
    for (int i = 0; i < text.getLength() && ascii; ++i) ascii = s[i] < 0x80;
    if (ascii) return WzString();
    const WzCodePageId page = pDb ? WzCodePageId(pDb->getDWGCODEPAGE()) : WzCodePageId(0);
    const std::string bytes = WzDwgStream::eightBitText(text, page);
    // Encoding and reading back must give the same text. A character the page cannot hold would
    // come back changed; the bytes are then not those of the file, and the answer is empty as
    // well.
    if (WzDwgStream::eightBitTextRead(bytes.data(), bytes.size(), page) != text) return WzString();
    return convertLegacyContents(bytes, pDb, textStyleId);
}
