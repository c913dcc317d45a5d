// Hostile inputs for DWG text reads and writes: counts at and one past the
// data left (8-bit and UTF-16 forms), zeros splitting double-byte texts of
// big-font code pages, runs whose escapes outgrow the room made for one unit
// per byte, and 8-bit writes in the drawing's code page read back.

#include <gtest/gtest.h>

#include <string>

#include "DwgBitsTestSupport.h"
#include "ObjectModelFixture.h"
#include "database/filing/WzDwgStream.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "runtime/text/WzCharMapper.h"
#include "runtime/errors/WzError.h"
#include "runtime/text/WzString.h"
#include "support/WzTestSupport.h"

namespace dwg_text_review_test
{
using wztest::thrownCode;

// A stream that reads and writes 8-bit text in a database's code page.
class DrawingStream : public WzDwgStream
{
public:
    explicit DrawingStream(WzDbDatabase* pDb) : m_pDb(pDb) {}
    WzDbDatabase* database() const override { return m_pDb; }

private:
    WzDbDatabase* m_pDb;
};

std::u16string wideOfReview(const WzString& s) { return std::u16string(s.chars(), std::size_t(s.getLength())); }

std::u16string plainWide(WzCodePageId id, const std::string& bytes)
{
    std::u16string out;
    if (!bytes.empty()) WzCharMapper::multiByteToWide(id, bytes.data(), int(bytes.size()), out);
    return out;
}

// Bytes of an 8-bit text record: its count, then the bytes, then a flag bit
// that must still read after the text.
WzUInt8Array eightBitRecord(std::uint16_t count, const std::string& bytes)
{
    WzUInt8Array array;
    WzDwgStream w;
    w.openWrite(array);
    w.writeInt16(std::int16_t(count));
    if (!bytes.empty()) w.writeBytes(bytes.data(), std::uint32_t(bytes.size()));
    w.writeBool(true);
    w.closeWrite();
    return array;
}

class DwgTextReview : public ObjectModelTest
{
protected:
    void TearDown() override { m_pDb->impl()->m_DWGCODEPAGE = kCodePageAnsi1252; }
};

// Texts in the double-byte code pages big fonts use, with zeros between a
// lead byte and its trail, a lead byte last, and many codes without a
// character (each two bytes become an eight-unit escape): the read gives the
// runs between zeros converted alone, joined by zero units, and the flag
// after the text still reads.
TEST_F(DwgTextReview, BigFontTextsSplitAtZerosReadRunByRun)
{
    std::string escapes;
    for (int i = 0; i < 600; ++i) escapes += "\x85\x40";
    struct Case
    {
        WzCodePageId codePage;
        std::string bytes;
    };
    const Case cases[] = {
        {kCodePageAnsi932, "\x93\0\xFA", },
        {kCodePageAnsi932, "\x93\xFA\0\x93"},
        {kCodePageAnsi932, escapes + std::string(1, '\0') + escapes + std::string(1, '\0') + "\x85"},
        {kCodePageAnsi932, std::string(1, '\0') + escapes},
        {kCodePageAnsi936, "\xD6\xD0\0\xD6\0\0\xD0"},
        {kCodePageAnsi949, "\xB0\xA1\0\xB0"},
        {kCodePageAnsi950, "\xA4\xA4\0\0"},
        {kCodePageAnsi932, std::string(0xFFFE, '\x93') + std::string(1, '\0')},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.codePage));
        m_pDb->impl()->m_DWGCODEPAGE = c.codePage;
        // What the read must give: one trailing zero dropped, runs alone.
        std::string body = c.bytes;
        if (!body.empty() && body.back() == '\0') body.pop_back();
        std::u16string expected;
        for (std::size_t start = 0; start <= body.size();)
        {
            const std::size_t stop = std::min(body.find('\0', start), body.size());
            expected += plainWide(c.codePage, body.substr(start, stop - start));
            if (stop < body.size()) expected += u'\0';
            start = stop + 1;
        }
        const WzUInt8Array array = eightBitRecord(std::uint16_t(c.bytes.size()), c.bytes);
        DrawingStream r(m_pDb.get());
        r.openRead(array);
        const WzString s = r.readString();
        EXPECT_EQ(wideOfReview(s), expected);
        EXPECT_EQ(s.chars()[s.getLength()], u'\0');
        EXPECT_TRUE(r.readBool());
    }
}

// Counts the data cannot hold: one byte past what is left fails the read,
// exactly what is left reads; for UTF-16 texts one unit past, and a count
// whose last unit would be only half there.
TEST_F(DwgTextReview, CountsPastTheDataFailTheRead)
{
    for (std::uint16_t n : {std::uint16_t(1), std::uint16_t(7), std::uint16_t(513), std::uint16_t(0xFFFF)})
    {
        SCOPED_TRACE(n);
        const std::string bytes(n, 'k');
        {
            WzUInt8Array array;
            WzDwgStream w;
            w.openWrite(array);
            w.writeInt16(std::int16_t(n));
            w.writeBytes(bytes.data(), std::uint32_t(n - 1));
            w.closeWrite();
            WzDwgStream r;
            r.openRead(array);
            EXPECT_EQ(thrownCode([&] { r.readString(); }), eObjectImproperlyRead);
        }
        {
            WzUInt8Array array;
            WzDwgStream w;
            w.openWrite(array);
            w.writeInt16(std::int16_t(n));
            w.writeBytes(bytes.data(), std::uint32_t(n));
            w.closeWrite();
            WzDwgStream r;
            r.openRead(array);
            EXPECT_EQ(r.readString().getLength(), int(n));
        }
        for (int missingBytes : {1, 2})
        {
            WzUInt8Array array;
            WzDwgR21Stream w;
            w.openWrite(array);
            w.writeInt16(std::int16_t(n));
            const std::string units(std::size_t(n) * 2 - std::size_t(missingBytes), 'u');
            if (!units.empty()) w.writeBytes(units.data(), std::uint32_t(units.size()));
            w.closeWrite();
            WzDwgR21Stream r;
            r.openRead(array);
            // The written stream may round up to a whole byte only.
            EXPECT_EQ(thrownCode([&] { r.readString(); }), eObjectImproperlyRead) << missingBytes;
        }
    }
}

// 8-bit writes read back in the drawing's code page as the same text: double
// byte characters of the page and characters outside it; a text whose 8-bit form passes the count's limit is refused before
// anything is written, and the stream goes on.
TEST_F(DwgTextReview, EightBitWritesInTheDrawingCodePageReadBack)
{
    struct Case
    {
        WzCodePageId codePage;
        const char16_t* text;
        int length;
    };
    const Case cases[] = {
        {kCodePageAnsi932, u"\u65E5\u672C", 2}, {kCodePageAnsi932, u"a\u4E2D", 2},
        {kCodePageAnsi936, u"\u4E2D\u6587x", 3}, {kCodePageAnsi949, u"\uAC00z", 2},
        {kCodePageAnsi950, u"\u4E2D", 1},       {kCodePageAnsi1251, u"\u0414", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.codePage));
        m_pDb->impl()->m_DWGCODEPAGE = c.codePage;
        const WzString text(c.text, c.length);
        std::u16string tooLong;
        for (int i = 0; i < 0x2000; ++i) tooLong += u"\U0001F600";
        WzUInt8Array array;
        DrawingStream w(m_pDb.get());
        w.openWrite(array);
        w.writeString(text);
        EXPECT_EQ(thrownCode([&] { w.writeString(WzString(tooLong.data(), int(tooLong.size()))); }), eInvalidInput);
        w.writeString(WzString(u"after"));
        w.closeWrite();
        DrawingStream r(m_pDb.get());
        r.openRead(array);
        EXPECT_EQ(wideOfReview(r.readString()), std::u16string(c.text, std::size_t(c.length)));
        EXPECT_EQ(wideOfReview(r.readString()), u"after");
        EXPECT_LT(r.bitsLeft(), 8u);
    }
}

// What a text record holds after its count.
std::string writtenBytesOfReview(WzDbDatabase* pDb, const WzString& text)
{
    WzUInt8Array array;
    DrawingStream w(pDb);
    w.openWrite(array);
    w.writeString(text);
    w.closeWrite();
    WzDwgStream r;
    r.openRead(array);
    const std::uint16_t n = std::uint16_t(r.readInt16());
    std::string bytes(n, '\0');
    if (n) r.readBytes(bytes.data(), n);
    return bytes;
}

// Texts that do not come from 8-bit bytes go out in the drawing's code page,
// whatever the system's page would make of them (also once the system form has
// been asked for), and zeros inside a text survive: the bytes are the runs
// between zeros, a zero at the end doubled (the read drops one); each reads
// back as it was, and the next field still reads.
TEST_F(DwgTextReview, PlainTextsGoOutInTheDrawingsCodePageWithTheirZeros)
{
    using namespace std::string_literals;
    struct Case
    {
        WzCodePageId codePage;
        std::u16string text;
        std::string bytes;
    };
    const Case cases[] = {
        {kCodePageAnsi1251, u"\u0414\u00E9", "\xC4\\U+00E9"},
        {kCodePageAnsi932, u"a\u00E9\u4E2D", "a\\U+00E9\x92\x86"},
        {kCodePageAnsi1253, u"\u03A9\u00E9", "\xD9\\U+00E9"},
        {kCodePageAnsi1252, u"\u00E9\u0414", "\xE9\\U+0414"},
        {kCodePageAnsi1252, u"x\0y"s, "x\0y"s},
        {kCodePageAnsi1252, u"\0y"s, "\0y"s},
        {kCodePageAnsi1252, u"x\0"s, "x\0\0"s},
        {kCodePageAnsi1252, u"\0"s, "\0\0"s},
        {kCodePageAnsi1252, u"\0\0"s, "\0\0\0"s},
        {kCodePageAnsi1251, u"\0\u0414\0\0z\0"s, "\0\xC4\0\0z\0\0"s},
        {kCodePageAnsi932, u"\u4E2D\0\u00E9"s, "\x92\x86\0\\U+00E9"s},
    };
    for (const bool systemFormAsked : {false, true})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::to_string(int(c.codePage)) + " text of " + std::to_string(c.text.size()) + " units");
            m_pDb->impl()->m_DWGCODEPAGE = c.codePage;
            const WzString text(c.text.data(), int(c.text.size()));
            ASSERT_EQ(text.getLength(), int(c.text.size()));
            if (systemFormAsked) (void)text.ansiChars();
            EXPECT_EQ(writtenBytesOfReview(m_pDb.get(), text), c.bytes);
            WzUInt8Array array;
            DrawingStream w(m_pDb.get());
            w.openWrite(array);
            w.writeString(text);
            w.writeString(WzString(u"after"));
            w.closeWrite();
            DrawingStream r(m_pDb.get());
            r.openRead(array);
            EXPECT_EQ(wideOfReview(r.readString()), c.text);
            EXPECT_EQ(wideOfReview(r.readString()), u"after");
        }
}

// A text made from 8-bit bytes of a code page of its own (a text filed in its
// big font's page) goes out byte for byte, zeros and all; one made from bytes
// of the system's page goes out in the drawing's.
TEST_F(DwgTextReview, TextsMadeFromBytesOfTheirOwnCodePageGoOutAsTheyAre)
{
    m_pDb->impl()->m_DWGCODEPAGE = kCodePageAnsi1251;
    for (const std::string& bytes : {std::string("\x93\xFA"), std::string("\x92\x86\0\x92\x86", 5)})
    {
        const WzString text(WzAnsiString(bytes.data(), int(bytes.size()), kCodePageAnsi932));
        EXPECT_EQ(writtenBytesOfReview(m_pDb.get(), text), bytes);
        (void)text.chars();
        EXPECT_EQ(writtenBytesOfReview(m_pDb.get(), text), bytes);
    }
    const WzString system("caf\xE9", kCodePageSystem);
    const std::u16string wide = wideOfReview(system);
    ASSERT_EQ(wide, u"caf\u00E9");
    EXPECT_EQ(writtenBytesOfReview(m_pDb.get(), system), "caf\\U+00E9");
}

// The pair the text writers use: the bytes of any text in a code page read
// back as that text, for texts of every length with zeros anywhere.
TEST(DwgTextReviewForms, EightBitBytesOfATextReadBackAsTheText)
{
    const char16_t units[] = {u'a', u'\0', u'\u0414', u'\u00E9', u'\u4E2D', u'\\'};
    for (const WzCodePageId codePage : {kCodePageAnsi1251, kCodePageAnsi932, kCodePageAnsi1252})
        for (int length = 0; length <= 5; ++length)
        {
            // Every text of this length over the units, counted in base 6.
            int count = 1;
            for (int i = 0; i < length; ++i) count *= 6;
            for (int k = 0; k < count; ++k)
            {
                std::u16string text;
                for (int i = 0, v = k; i < length; ++i, v /= 6) text += units[v % 6];
                const WzString s(text.data(), int(text.size()));
                const std::string bytes = WzDwgStream::eightBitText(s, codePage);
                const WzString back = WzDwgStream::eightBitTextRead(bytes.data(), bytes.size(), codePage);
                // A backslash before an escape's "U+" is read as the escape
                // only when one follows; these units never spell one.
                ASSERT_EQ(wideOfReview(back), text) << int(codePage) << " " << k << " of length " << length;
            }
        }
}

// Appending runs into one string sized for the bytes, as the reader does,
// where the escapes of earlier runs have already used the room of later ones.
TEST(DwgTextReviewMapper, RunsAppendedPastTheRoomMadeForThem)
{
    std::string run;
    for (int i = 0; i < 50; ++i) run += "\x85\x40";
    WzString text;
    text.writableBuffer(int(run.size()) * 3 + 8);
    std::u16string expected;
    for (int k = 0; k < 3; ++k)
    {
        WzCharMapper::appendMultiByteToWide(kCodePageAnsi932, run.data(), int(run.size()), text);
        expected += plainWide(kCodePageAnsi932, run);
        const int at = text.getLength();
        text.getBufferSetLength(at + 1)[at] = u'\0';
        expected += u'\0';
    }
    EXPECT_EQ(wideOfReview(text), expected);
    EXPECT_EQ(expected.size(), std::size_t(3 * (50 * 8 + 1)));
}
} // namespace dwg_text_review_test
