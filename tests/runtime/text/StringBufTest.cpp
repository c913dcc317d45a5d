// The text line reader: the encoding told by the byte-order mark (or the
// bytes there are), each kind's decoding (surrogate pairs, code points past
// the last plane, invalid UTF-8), the line ends, the cap on a line's length,
// and the pattern files of the test data read line by line.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/text/WzCharMapper.h"
#include "runtime/streams/WzStreamBuf.h"
#include "runtime/text/WzStringBuf.h"
#include "runtime/text/WzString.h"

namespace string_buf_test
{
struct Reader
{
    explicit Reader(const std::string& bytes, int kind = WzStringBuf::kDetect) : m_bytes(bytes)
    {
        m_pStream = newFlatMemStream(m_bytes.data(), m_bytes.size());
        m_pText = WzStringBuf::createObject();
        m_pText->setStream(m_pStream.get(), kind);
    }
    // Every line up to the end of the stream; a bound keeps a faulty reader
    // from looping.
    std::vector<std::u16string> lines(std::size_t bound = 100)
    {
        std::vector<std::u16string> out;
        while (!m_pText->atEnd() && out.size() < bound)
        {
            const WzString line = m_pText->readLine();
            out.emplace_back(line.chars(), std::size_t(line.getLength()));
        }
        return out;
    }
    std::string m_bytes;
    WzFlatMemStreamPtr m_pStream;
    WzStringBufPtr m_pText;
};

std::string bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values) out.push_back(char(v));
    return out;
}

TEST(StringBufTest, KindsFollowTheMarkOrTheBytesThereAre)
{
    struct Case
    {
        const char* name;
        std::string text;
        int kind;
        std::vector<std::u16string> lines;
    } cases[] = {
        {"utf-8 mark", "\xEF\xBB\xBF" "*A\xC3\xA9\n", 2, {u"*A\u00E9"}},
        {"utf-16 le", bytes({0xFF, 0xFE, '*', 0, 'B', 0, '\r', 0, '\n', 0, 'C', 0}), 3, {u"*B", u"C"}},
        {"utf-16 be", bytes({0xFE, 0xFF, 0, 'D', 0, '\n'}), 4, {u"D"}},
        {"utf-32 le", bytes({0xFF, 0xFE, 0, 0, 'E', 0, 0, 0, '\n', 0, 0, 0}), 5, {u"E"}},
        {"utf-32 be", bytes({0, 0, 0xFE, 0xFF, 0, 0, 0, 'F'}), 6, {u"F"}},
        {"no mark", "plain\n", 1, {u"plain"}},
        {"bytes preset value", bytes({1, 0, 0, 0, 'x'}), 0, {std::u16string(u"\x01\0\0\0x", 5)}},
        // Only the bytes present count: two bytes FF FE are a UTF-16 mark.
        {"two-byte mark", bytes({0xFF, 0xFE}), 3, {u""}},
        {"one byte", "Q", 1, {u"Q"}},
        {"empty", "", 0, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Reader r(c.text);
        EXPECT_EQ(r.m_pText->kind(), c.kind);
        EXPECT_EQ(r.m_pStream->position(), 0u);
        EXPECT_EQ(r.lines(), c.lines);
    }
}

TEST(StringBufTest, CharactersDecodeByKind)
{
    struct Case
    {
        const char* name;
        std::string text;
        int kind;
        std::u16string line;
    } cases[] = {
        // U+1F600 as a UTF-16 pair and as a UTF-32 code point.
        {"utf-16 pair", bytes({0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE, 'a', 0}), 3, u"\U0001F600a"},
        {"utf-32 pair", bytes({0xFF, 0xFE, 0, 0, 0x00, 0xF6, 0x01, 0x00}), 5, u"\U0001F600"},
        {"utf-32 past the last plane", bytes({0, 0, 0xFE, 0xFF, 0x00, 0x11, 0x00, 0x00}), 6, u"?"},
        {"utf-32 FFFF", bytes({0xFF, 0xFE, 0, 0, 0xFF, 0xFF, 0, 0, 'z', 0, 0, 0}), 5, u"?z"},
        {"utf-32 last code point", bytes({0, 0, 0xFE, 0xFF, 0x00, 0x10, 0xFF, 0xFF}), 6, u"\U0010FFFF"},
        {"invalid utf-8", "\xEF\xBB\xBF" "a\xC3(", 2, u"a\uFFFD("},
        {"utf-16 cut unit", bytes({0xFF, 0xFE, 'k', 0, 'l'}), 3, u"k"},
        {"bytes as they are", "\xE9\xFF", 0, u"\u00E9\u00FF"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Reader r(c.text, c.kind);
        const std::vector<std::u16string> lines = r.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], c.line);
    }
    if (WzCharMapper::systemAnsiCodePage() == 1252)
    {
        Reader r("caf\xE9\n");
        EXPECT_EQ(r.lines(), std::vector<std::u16string>{u"caf\u00E9"});
    }
}

TEST(StringBufTest, EachLineEndCountsOnceAndLongLinesAreCut)
{
    Reader ends("a\r\nb\nc\n\rd\n\ne\r\rf\n\n\ng\r");
    EXPECT_EQ(ends.lines(), (std::vector<std::u16string>{u"a", u"b", u"c", u"d", u"e", u"f", u"", u"g"}));
    EXPECT_TRUE(ends.m_pText->readLine().isEmpty());
    EXPECT_TRUE(ends.m_pText->atEnd());

    // The same ends in UTF-16 step back by a whole unit.
    Reader wide(bytes({0xFE, 0xFF, 0, 'a', 0, '\n', 0, 'b', 0, '\n', 0, '\n', 0, 'c'}));
    EXPECT_EQ(wide.lines(), (std::vector<std::u16string>{u"a", u"b", u"c"}));

    const std::uint32_t cap = WzStringBuf::kMaxLineLength;
    Reader longLine(std::string(3 * std::size_t(cap), 'x') + "\nend\n");
    for (int piece = 0; piece < 3; ++piece)
    {
        SCOPED_TRACE(piece);
        EXPECT_EQ(longLine.m_pText->readLine().getLength(), int(cap));
        // The third piece ends at the line end that follows it.
        EXPECT_EQ(longLine.m_pText->lastLineWasCut(), piece < 2);
    }
    EXPECT_EQ(longLine.m_pText->readLine(), WzString(u"end"));
    EXPECT_FALSE(longLine.m_pText->lastLineWasCut());
    EXPECT_TRUE(longLine.m_pText->atEnd());
}

// The lines of a text split independently: CR or LF ends a line, and one CR
// or LF right after it belongs to that end.
std::vector<std::u16string> splitLines(const std::string& text)
{
    std::vector<std::u16string> out;
    std::u16string line;
    std::size_t i = 0;
    while (i < text.size())
    {
        const char c = text[i++];
        if (c != '\n' && c != '\r')
        {
            line.push_back(char16_t(static_cast<unsigned char>(c)));
            continue;
        }
        if (i < text.size() && (text[i] == '\n' || text[i] == '\r')) ++i;
        out.push_back(line);
        line.clear();
    }
    if (!line.empty()) out.push_back(line);
    return out;
}

TEST(StringBufTest, PatternFilesReadLineByLine)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(WZ_TESTDATA_DIR) / "patterns";
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(dir))
    {
        if (entry.path().extension() != ".pat") continue;
        SCOPED_TRACE(entry.path().filename().string());
        const std::string text = wztest::readTestFileString(entry.path());
        Reader r(text);
        EXPECT_EQ(r.m_pText->kind(), WzStringBuf::kSystemCodePage);
        const std::vector<std::u16string> lines = r.lines(100000);
        EXPECT_EQ(lines, splitLines(text));
        if (entry.path().filename() == "HSBDR3E0.pat")
        {
            EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 80);
            EXPECT_EQ(lines.size(), 79u);
        }
        ++files;
    }
    EXPECT_EQ(files, 5u);
}
} // namespace string_buf_test
