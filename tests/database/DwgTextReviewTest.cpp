// Hostile inputs for DWG text reads and writes: counts at and one past the
// data left (8-bit and UTF-16 forms), zeros splitting double-byte texts of
// big-font code pages, runs whose escapes outgrow the room made for one unit
// per byte, and 8-bit writes in the drawing's code page read back.

#include <gtest/gtest.h>

#include <string>

#include "DwgBitsTestSupport.h"
#include "ObjectModelFixture.h"
#include "database/fileio/WzDwgStream.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "runtime/WzCharMapper.h"
#include "runtime/WzError.h"
#include "runtime/WzString.h"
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
