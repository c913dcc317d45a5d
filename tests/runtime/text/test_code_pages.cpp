#include "runtime/text/WzCharMapper.h"
#include "runtime/errors/WzResultCodes.h"
#include "runtime/text/WzString.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
std::u16string cpToWide(WzCodePageId id, const std::string& bytes)
{
    std::u16string out;
    WzCharMapper::multiByteToWide(id, bytes.data(), static_cast<int>(bytes.size()), out);
    return out;
}

std::string cpToBytes(WzCodePageId id, const std::u16string& text)
{
    std::string out;
    WzCharMapper::wideToMultiByte(id, text.data(), static_cast<int>(text.size()), out);
    return out;
}

std::u16string cpWide(const WzString& s)
{
    return std::u16string(s.chars(), s.chars() + s.getLength());
}

std::vector<std::string> cpReadLines(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::string cpTrimmed(const std::string& s)
{
    const auto b = s.find_first_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b);
}

// The code-page id a DXF file names in $DWGCODEPAGE, by the mapper's entry names.
WzCodePageId cpDwgCodePage(const std::vector<std::string>& lines)
{
    for (std::size_t i = 0; i + 2 < lines.size(); ++i)
    {
        if (lines[i] != "$DWGCODEPAGE")
            continue;
        const std::string name = cpTrimmed(lines[i + 2]);
        const std::u16string name16(name.begin(), name.end());
        for (int id = 1; id < kCodePageCount; ++id)
        {
            const char16_t* entry = WzCharMapper::codePageName(static_cast<WzCodePageId>(id));
            if (WzString(entry).compareNoCase(WzString(name16.c_str())) == 0)
                return static_cast<WzCodePageId>(id);
        }
    }
    return kCodePageUndefined;
}

std::string cpFindLine(const std::vector<std::string>& lines, const std::string& part)
{
    for (const std::string& l : lines)
        if (l.find(part) != std::string::npos)
            return l;
    return std::string();
}
} // namespace

TEST(WzCodePages, RoundTripsOfDrawingText)
{
    struct Case { WzCodePageId id; const char16_t* text; const char* someBytes; };
    const Case cases[] = {
        {kCodePageAnsi1252, u"Stra\u00DFe \u00E4\u00F6\u00FC caf\u00E9 \u00D8 25\u00B0 \u00B1 \u20AC", "\xDF"},
        {kCodePageAnsi1250, u"P\u0159\u00EDli\u0161 \u017Elu\u0165ou\u010Dk\u00FD k\u016F\u0148", "\xF8"},
        {kCodePageAnsi1251, u"\u0410\u043D\u043D\u043E\u0442\u0430\u0442\u0438\u0432\u043D\u044B\u0439", "\xC0\xED"},
        {kCodePageAnsi1253, u"\u0394\u03B9\u03AC\u03C3\u03C4\u03B1\u03C3\u03B7", "\xC4"},
        {kCodePageAnsi932, u"\u65E5\u672C\u8A9E\u306E\u6587\u5B57 \uFF76\uFF80\uFF76\uFF85", "\x93\xFA\x96\x7B"},
        {kCodePageAnsi936, u"\u4E2D\u6587\u5B57\u4F53", "\xD6\xD0"},
        {kCodePageAnsi950, u"\u7E41\u9AD4\u4E2D\u6587", "\xA4\xA4"},
        {kCodePageAnsi949, u"\uD55C\uAD6D\uC5B4 \uD14D\uC2A4\uD2B8", "\xC7\xD1"},
        {kCodePageDos866, u"\u0422\u0435\u043A\u0441\u0442", "\x92"},
        {kCodePageIso8859_2, u"\u0141\u00F3d\u017A", "\xA3"},
        {kCodePageMacRoman, u"\u00C5ngstr\u00F6m", "\x81"},
        {kCodePageUtf8, u"mix \u00E9 \u4E2D \U0001F600", "\xC3\xA9"},
    };
    for (const Case& c : cases)
    {
        const std::string bytes = cpToBytes(c.id, c.text);
        EXPECT_EQ(bytes.find('\\'), std::string::npos) << "escape written for id " << c.id;
        EXPECT_NE(bytes.find(c.someBytes), std::string::npos) << "id " << c.id;
        EXPECT_EQ(cpToWide(c.id, bytes), c.text) << "id " << c.id;
        // Through the strings as well.
        WzString s(bytes.c_str(), c.id);
        EXPECT_EQ(cpWide(s), c.text) << "id " << c.id;
    }
    // The legacy ids convert exactly as their twins; id 46 as id 0.
    EXPECT_EQ(cpToBytes(kCodePageDos932, u"\u65E5\uFF76"), cpToBytes(kCodePageAnsi932, u"\u65E5\uFF76"));
    EXPECT_EQ(cpToWide(kCodePageBig5, "\xA4\xA4"), u"\u4E2D");
    EXPECT_EQ(cpToWide(kCodePageKsc5601, "\xC7\xD1"), u"\uD55C");
    EXPECT_EQ(cpToWide(kCodePageGb2312, "\xD6\xD0"), u"\u4E2D");
    EXPECT_EQ(cpToWide(kCodePageSystem, "\xE9\x80"), cpToWide(kCodePageUndefined, "\xE9\x80"));
}

TEST(WzCodePages, EscapesForWhatACodePageCannotHold)
{
    EXPECT_EQ(cpToBytes(kCodePageAnsi1252, u"\u4E2D\u0416"), "\\U+4E2D\\U+0416");
    EXPECT_EQ(cpToBytes(kCodePageAnsi1251, u"caf\u00E9"), "caf\\U+00E9");
    EXPECT_EQ(cpToBytes(kCodePageAnsi932, u"\uD55C"), "\\U+D55C");
    EXPECT_EQ(cpToWide(kCodePageAnsi1251, "caf\\U+00E9"), u"caf\u00E9");

    struct Case { const char* bytes; std::u16string text; };
    const Case cases[] = {
        {"\\M+193FA", u"\u65E5"},         // digit 1: 932
        {"\\M+2A4A4", u"\u4E2D"},         // digit 2: 950
        {"\\m+3C7D1", u"\uD55C"},         // digit 3: 949, lower-case letter
        {"\\M+5D6D0", u"\u4E2D"},         // digit 5: 936
        {"\\M+6D6D0", u"\\M+6D6D0"},      // no such digit: plain text
        {"\\M+0D6D0", u"\\M+0D6D0"},
        {"\\M+1FFFF", u"\\M+1FFFF"},      // no character: the eight bytes stay
        // Escapes cut by the end of the text are read as plain text.
        {"ab\\U+00E", u"ab\\U+00E"},
        {"ab\\U+", u"ab\\U+"},
        {"ab\\M+193F", u"ab\\M+193F"},
        {"\\U+00e9\\U+00E9", u"\u00E9\u00E9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cpToWide(kCodePageAnsi1252, c.bytes), c.text) << c.bytes;

    // A double-byte code without a character is kept as an escape that reads back.
    const std::u16string kept = cpToWide(kCodePageAnsi936, "\x81\x7Fx");
    EXPECT_EQ(kept, u"\\M+5817Fx");
    // A length that ends inside an escape stops it being read.
    std::u16string out;
    WzCharMapper::multiByteToWide(kCodePageAnsi1252, "\\U+00E9", 6, out);
    EXPECT_EQ(out, u"\\U+00E");
}

TEST(WzCodePages, DrawingsDeclareTheirCodePageAndEscapes)
{
    const std::string root = std::string(WZ_TESTDATA) + "/drawings/";

    // A Cyrillic layer name written with escapes in an ANSI_1251 drawing.
    std::vector<std::string> lines = cpReadLines(root + "2000/PolyLine2D.dxf");
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(cpDwgCodePage(lines), kCodePageAnsi1251);
    std::string line = cpFindLine(lines, "\\U+0410");
    ASSERT_FALSE(line.empty());
    const std::u16string name = cpToWide(kCodePageAnsi1251, line);
    EXPECT_EQ(name, u"\u0410\u043D\u043D\u043E\u0442\u0430\u0442\u0438\u0432\u043D\u044B\u0439");
    // Written back in the drawing's own code page the letters need no escape.
    EXPECT_EQ(cpToBytes(kCodePageAnsi1251, name), "\xC0\xED\xED\xEE\xF2\xE0\xF2\xE8\xE2\xED\xFB\xE9");
    // In a Western code page they are escaped again exactly as the file has them.
    EXPECT_EQ(cpToBytes(kCodePageAnsi1252, name), line);

    // A diameter sign that ANSI_1252 cannot hold, inside text formatting codes.
    lines = cpReadLines(root + "2000/TS1.dxf");
    ASSERT_EQ(cpDwgCodePage(lines), kCodePageAnsi1252);
    line = cpFindLine(lines, "\\U+2205");
    ASSERT_FALSE(line.empty());
    const std::u16string text = cpToWide(kCodePageAnsi1252, line);
    EXPECT_NE(text.find(u"\u22052.3794"), std::u16string::npos);
    EXPECT_EQ(cpToBytes(kCodePageAnsi1252, text), line);
    EXPECT_EQ(cpWide(WzCharMapper::decodeUnicodeEscapes(WzString(std::u16string(line.begin(), line.end()).c_str()))),
              text);

    // A degree sign that ANSI_1252 holds: written back as its byte.
    lines = cpReadLines(root + "example_2007.dxf");
    ASSERT_EQ(cpDwgCodePage(lines), kCodePageAnsi1252);
    line = cpFindLine(lines, "108\\U+00B0");
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(cpToWide(kCodePageAnsi1252, line), u"108\u00B0");
    EXPECT_EQ(cpToBytes(kCodePageAnsi1252, u"108\u00B0"), "108\xB0");

    lines = cpReadLines(root + "2000/entities-2d.dxf");
    EXPECT_EQ(cpDwgCodePage(lines), kCodePageAnsi1250);
}

TEST(WzCodePages, SingleCharactersAndTheMappersOwnTables)
{
    char16_t ch = 0;
    std::uint16_t code = 0;
    for (int id = 0; id <= kCodePageSystem; ++id)
    {
        ASSERT_EQ(WzCharMapper::codePageToUnicode(0x41, static_cast<WzCodePageId>(id), ch), eOk);
        EXPECT_EQ(ch, u'A');
    }
    // A byte the platform leaves unassigned gives the table's 0, and the text
    // conversion then keeps the byte's own value.
    EXPECT_EQ(WzCharMapper::codePageToUnicode(0xD2, kCodePageAnsi1253, ch), eOk);
    EXPECT_EQ(ch, 0);
    EXPECT_EQ(cpToWide(kCodePageAnsi1253, "\xD2\xC4"), u"\u00D2\u0394");
    // Characters the platform cannot convert are found in the tables.
    struct Back { char16_t ch; WzCodePageId id; std::uint16_t code; };
    const Back backs[] = {
        {u'\u0164', kCodePageAnsi1252, 0x8D},   // 1252 table difference
        {u'\u02BD', kCodePageIso8859_7, 0xA1},  // older Greek edition
        {u'\u203E', kCodePageIso8859_8, 0xAF},
        {u'\u2126', kCodePageMacRoman, 0xBD},
        {u'\uFF61', kCodePageAnsi932, 0xA1},
    };
    for (const Back& b : backs)
    {
        EXPECT_EQ(WzCharMapper::unicodeToCodePage(b.ch, b.id, code), eOk) << int(b.ch);
        EXPECT_EQ(code, b.code) << int(b.ch);
    }
    // Entries that are not complete and have no table report 298.
    EXPECT_EQ(WzCharMapper::codePageToUnicode(0x817F, kCodePageAnsi936, ch), eCodepageNotFound);
    EXPECT_EQ(WzCharMapper::codePageToUnicode(0xC3, kCodePageUtf8, ch), eCodepageNotFound);
    EXPECT_EQ(WzCharMapper::unicodeToCodePage(u'\u0416', kCodePageAnsi936, code), eOk);
    EXPECT_EQ(WzCharMapper::unicodeToCodePage(u'\u0E01', kCodePageAnsi936, code), eCodepageNotFound);
    // Linking has no service here: the system code pages are tried too.
    EXPECT_EQ(WzCharMapper::unicodeToCodePage(u'\u00E9', kCodePageAnsi1251, code), eCodepageNotFound);
    EXPECT_EQ(WzCharMapper::unicodeToCodePageLinked(u'\u00E9', kCodePageAnsi1251, code), eOk);
    EXPECT_EQ(code, 0xE9);

    EXPECT_TRUE(WzCharMapper::isCodePageAvailable(kCodePageAscii));
    EXPECT_TRUE(WzCharMapper::isCodePageAvailable(kCodePageJohab));   // complete entry
    EXPECT_TRUE(WzCharMapper::isCodePageAvailable(kCodePageAnsi949));
    EXPECT_EQ(std::u16string(WzCharMapper::codePageName(kCodePageUtf8)), u"utf_8");
    EXPECT_EQ(std::u16string(WzCharMapper::codePageName(kCodePageUndefinedAlias)), u"undefined");

    // The table is rebuilt after a shut-down.
    WzCharMapper::uninitialize();
    EXPECT_EQ(WzCharMapper::unicodeToCodePage(u'\u0164', kCodePageAnsi1252, code), eOk);
    EXPECT_EQ(code, 0x8D);
    WzCharMapper::initialize();
}

TEST(WzCodePages, InvalidUtf8BecomesReplacementCharacters)
{
    struct Case { const char* bytes; std::u16string text; };
    const std::u16string r(1, u'\uFFFD');
    const Case cases[] = {
        {"a\xC0\xAF" "b", u"a" + r + r + u"b"},          // overlong slash
        {"\xE0\x80\xAF", r + r + r},                      // overlong three-byte form
        {"\xF0\x80\x80\xAF", r + r + r + r},              // overlong four-byte form
        {"\xED\xA0\x80", r + r + r},                      // surrogate
        {"\xF4\x90\x80\x80", r + r + r + r},              // above U+10FFFF
        {"\xF0\x9F\x98", r},                              // cut short
        {"x\xE4\xB8" "y", u"x" + r + u"y"},               // cut short inside the text
        {"\x80\xBF", r + r},                              // stray continuation bytes
        {"\xFE\xFF", r + r},
        {"\xEF\xBF\xBD", r},
        {"\xE2\x82\xAC\xF4\x8F\xBF\xBF", u"\u20AC\U0010FFFF"},
    };
    for (const Case& c : cases)
    {
        std::u16string out;
        WzCharMapper::utf8ToWide(c.bytes, 0, out);
        EXPECT_EQ(out, c.text) << c.bytes;
    }
    // Whatever the bytes, no NUL appears and nothing is read past the length.
    std::string noise;
    for (int i = 1; i < 256; ++i)
        noise.push_back(static_cast<char>(i * 37 % 255 + 1));
    for (std::size_t len = 1; len <= noise.size(); len += 7)
    {
        std::u16string out;
        WzCharMapper::utf8ToWide(noise.data(), static_cast<int>(len), out);
        EXPECT_EQ(out.find(u'\0'), std::u16string::npos);
        EXPECT_LE(out.size(), len);
    }
}

TEST(WzCodePages, FontAndScriptQuestions)
{
    struct Font { const char16_t* path; WzCodePageId id; };
    const Font fonts[] = {
        {u"C:\\fonts\\GBCBIG", kCodePageAnsi936}, {u"whgtxt.shx", kCodePageAnsi949},
        {u"/opt/fonts/@EXTFONT2.SHX", kCodePageAnsi932}, {u"chineset.shx", kCodePageAnsi950},
        {u"txt.shx", kCodePageUndefined}, {u"bigfont.shp", kCodePageUndefined}, {u"", kCodePageUndefined},
    };
    for (const Font& f : fonts)
        EXPECT_EQ(WzCharMapper::bigFontCodePage(WzString(f.path)), f.id);

    EXPECT_EQ(WzCharMapper::charsetToCodePage(238), kCodePageAnsi1250);
    EXPECT_EQ(WzCharMapper::charsetToCodePage(0), kCodePageAnsi1252);
    EXPECT_EQ(WzCharMapper::charsetToCodePage(204), kCodePageAnsi1251);
    EXPECT_EQ(WzCharMapper::charsetToCodePage(130), kCodePageUndefined);
    EXPECT_EQ(WzCharMapper::rightToLeftCharset(u'\u05D0'), 177);
    EXPECT_EQ(WzCharMapper::rightToLeftCharset(u'\u0627'), 178);
    EXPECT_EQ(WzCharMapper::rightToLeftCharset(u'A'), 0);
}

TEST(WzCodePages, EscapeDecodingAndChecksums)
{
    const WzString plain(u"no escapes here");
    EXPECT_EQ(cpWide(WzCharMapper::decodeUnicodeEscapes(plain)), u"no escapes here");
    EXPECT_EQ(cpWide(WzCharMapper::decodeUnicodeEscapes(WzString(u"a\\U+00e9b\\U+00G9\\U+12"))),
              u"a\u00E9b\\U+00G9\\U+12");

    EXPECT_EQ(textChecksum(WzAnsiString("ab")), 97.0 + 2 * 98.0);
    EXPECT_EQ(textChecksum(WzAnsiString("a\xE9")), 97.0 + 2 * -23.0);
    EXPECT_EQ(textChecksumWide(WzString(u"a\u00E9")), 97.0 + 2 * 233.0);
    EXPECT_EQ(textChecksumWide(WzString()), 0.0);
}
