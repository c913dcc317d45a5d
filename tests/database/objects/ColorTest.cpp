// Colour values: methods, indexes, true colours, names, and their DWG and DXF
// filing with the index check of file reading.

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDbFilerController.h"
#include "database/filing/WzDwgStream.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/objects/WzCmColorFiling.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/values/WzCmColor.h"
#include "runtime/errors/WzError.h"
#include "support/WzTestSupport.h"

// Named, so that its helpers stay apart from those of the files a unity build
// compiles with it.
namespace color_test
{

using wztest::thrownCode;

// Copies each character through a cast to char, which gives UTF-8 only for ASCII text; the names
// filed through it here, such as "UNNAMED$Gold", are ASCII.
std::string utf8(const WzString& s)
{
    std::string out;
    for (int i = 0; i < s.getLength(); ++i) out += char(s.charAt(i));
    return out;
}

// A DWG bit stream that reports the kind, version and controller a test sets.
class TestDwgFiler : public WzDwgStream
{
public:
    Kind kind() const override { return m_kind; }
    int fileVersion(int* pMaint) const override
    {
        if (pMaint) *pMaint = 0;
        return m_version;
    }
    WzDbFilerController* controller() const override { return m_pController; }

    Kind m_kind = FileFiler;
    int m_version = 33;
    WzDbFilerController* m_pController = nullptr;
};

class TestController : public WzDbFilerController
{
public:
    TestController() = default;
};

// Writes with one filer of the given version, then reads back with another.
template <class W, class R>
void roundTrip(int version, W&& write, R&& read, WzDbFilerController* pController = nullptr)
{
    WzUInt8Array bytes;
    TestDwgFiler w;
    w.m_version = version;
    w.openWrite(bytes);
    write(w);
    w.closeWrite();
    TestDwgFiler r;
    r.m_version = version;
    // Only the reader gets the controller, so what an audit counts comes from reading and not from
    // writing.
    r.m_pController = pController;
    r.openRead(bytes);
    read(r);
}

// A DXF filer over a list of (code, text) groups.
class ListDxfFiler : public WzDbDxfFiler
{
public:
    struct Group
    {
        int code;
        std::string value;
    };
    Kind kind() const override { return FileFiler; }
    int fileVersion(int*) const override { return m_version; }
    // Returns the code and steps past the group in one go, so the value that belongs to it then
    // lies at m_pos - 1. At the end it returns -1 and does not move.
    int nextGroupCode() override { return m_pos < m_groups.size() ? m_groups[m_pos++].code : -1; }
    // Makes the next call of nextGroupCode return the same group again. It needs a group to have
    // been taken first, since m_pos is unsigned and cannot go below 0.
    void pushBackGroup() override { --m_pos; }
    // Looks at the next group without taking it. Code 0 starts another object, 100 another
    // subclass and 1001 extended data, so a reader that asks first leaves them in place.
    bool atEndOfSubclass() override
    {
        if (m_pos >= m_groups.size()) return true;
        const int c = m_groups[m_pos].code;
        return c == 0 || c == 100 || c == 101 || c == 1001;
    }
    std::int16_t readInt16() override { return std::int16_t(std::stoi(current())); }
    std::int32_t readInt32() override { return std::int32_t(std::stol(current())); }
    WzString readStringValue() override
    {
        const std::string& s = current();
        return WzString(s.c_str(), kCodePageUndefined);
    }
    void writeInt16(int code, std::int16_t v) override { m_groups.push_back({code, std::to_string(v)}); }
    void writeInt32(int code, std::int32_t v) override { m_groups.push_back({code, std::to_string(v)}); }
    void writeString(int code, const WzString& v) override { m_groups.push_back({code, utf8(v)}); }
    void addReference() override {}
    void releaseReference() override {}

    const std::string& current() const { return m_groups[m_pos - 1].value; }
    std::vector<Group> m_groups;
    std::size_t m_pos = 0;
    int m_version = 33;
};

TEST(WzCmColor, IndexesMapToMethods)
{
    struct Case
    {
        std::uint16_t index;
        std::uint32_t packed;
        bool byBlock, byLayer, none;
    };
    // The top byte of the packed value is the method and the low bits carry the index: 5 gives
    // 0xC3000005, while 0, 256 and 257 turn into methods of their own with the low bits zero.
    const Case cases[] = {{0, 0xC1000000u, true, false, false},
                          {256, 0xC0000000u, false, true, false},
                          {257, 0xC8000000u, false, false, true},
                          {5, 0xC3000005u, false, false, false}};
    for (const Case& c : cases)
    {
        WzCmColor color;
        color.setColorIndex(c.index);
        EXPECT_EQ(color.color(), c.packed) << c.index;
        EXPECT_EQ(color.colorIndex(), c.index);
        EXPECT_EQ(color.isByBlock(), c.byBlock);
        EXPECT_EQ(color.isByLayer(), c.byLayer);
        EXPECT_EQ(color.isNone(), c.none);
    }
    WzCmColor color;
    color.setColorIndex(3);
    // 257 is the highest index taken, so 258 is the first one refused, and the refusal must leave
    // the earlier index 3 in place.
    EXPECT_EQ(thrownCode([&] { color.setColorIndex(258); }), eInvalidInput);
    EXPECT_EQ(color.colorIndex(), 3);
}

TEST(WzCmColor, MethodsAndPackedValues)
{
    WzCmColor c;
    c.setColorMethod(WzCmEntityColor::kForeground);
    EXPECT_EQ(c.color(), 0xC3000007u);
    EXPECT_TRUE(c.isForeground());
    EXPECT_TRUE(c.displayName() == u"white");

    const WzCmColor aci = WzCmColor::constructFromMethod(WzCmEntityColor::kByACI);
    EXPECT_TRUE(aci.isByBlock());
    EXPECT_EQ(aci.colorIndex(), 0);

    c.setColor(0xC7000005u);  // layer frozen number 5 becomes index 5
    EXPECT_EQ(c.color(), 0xC3000005u);
    EXPECT_EQ(thrownCode([&] { c.setColor(0xC6000001u); }), eInvalidInput);
    EXPECT_EQ(thrownCode([&] { c.setColor(0x12000001u); }), eInvalidInput);
    EXPECT_EQ(c.color(), 0xC3000005u);
    c.setColor(0xC4001234u);
    EXPECT_EQ(c.color(), 0xC4001234u);
    // The low bits 0x1234 are kept in the packed value but are not taken as an index: this method
    // answers 7.
    EXPECT_EQ(c.colorIndex(), 7);
    EXPECT_EQ(thrownCode([&] { c.setRed(1); }), eNotApplicable);
    EXPECT_EQ(thrownCode([&] { c.setColorMethod(WzCmEntityColor::kLayerOff); }), eInvalidInput);
}

TEST(WzCmColor, TrueColoursAndDisplayNames)
{
    WzCmColor c;
    c.setRGB(10, 20, 30);
    EXPECT_TRUE(c.isByColor());
    EXPECT_EQ(c.color(), 0xC20A141Eu);
    EXPECT_TRUE(c.displayName() == u"10,20,30");
    c.setGreen(200);
    EXPECT_EQ(c.green(), 200);
    c.setRGB(255, 0, 0);
    EXPECT_EQ(c.colorIndex(), 1);  // nearest palette entry

    struct Case
    {
        std::uint16_t index;
        const char16_t* name;
    };
    const Case names[] = {{1, u"red"}, {2, u"yellow"}, {6, u"magenta"}, {8, u"8"}, {0, u"BYBLOCK"},
                          {256, u"BYLAYER"}, {257, u"None"}};
    for (const Case& n : names)
    {
        WzCmColor x;
        x.setColorIndex(n.index);
        EXPECT_TRUE(x.displayName() == n.name) << n.index;
    }
    WzCmColor aci;
    aci.setColorIndex(11);
    EXPECT_EQ(aci.red(), 255);
    EXPECT_EQ(aci.green(), 127);
    EXPECT_EQ(aci.blue(), 127);
    // An index beyond the palette from raw file data reads as black, not past the table.
    aci.setRawColor(0xC3000101u);
    EXPECT_EQ(aci.red(), 0);
}

TEST(WzCmColor, NamesAndDxfKeys)
{
    WzCmColor c;
    EXPECT_FALSE(c.setNames(WzString(), u"Book"));
    EXPECT_TRUE(c.bookName().isEmpty());
    EXPECT_TRUE(c.setNames(u"Gold"));
    EXPECT_TRUE(c.dxfBookColorName() == u"UNNAMED$Gold");
    EXPECT_TRUE(c.displayName() == u"Gold");

    WzCmColor r;
    // UNNAMED marks a missing book in the key, so reading it back gives an empty book name rather
    // than that word.
    EXPECT_TRUE(r.setNamesFromDxf(u"UNNAMED$Gold"));
    EXPECT_TRUE(r.bookName().isEmpty());
    EXPECT_TRUE(r.colorName() == u"Gold");
    // The key is split at its first $, so "A$B$C" gives book "A" and colour "B$C"; the later $
    // belongs to the name.
    EXPECT_TRUE(r.setNamesFromDxf(u"A$B$C"));
    EXPECT_TRUE(r.bookName() == u"A");
    EXPECT_TRUE(r.colorName() == u"B$C");
    EXPECT_FALSE(r.setNamesFromDxf(u"plain"));
    EXPECT_TRUE(r.colorName() == u"B$C");

    WzCmColor a, b;
    a.setNames(u"x");
    b.setNames(u"X");
    EXPECT_TRUE(a != b);
}

TEST(WzCmColor, DwgRecordRoundTrip)
{
    WzCmColor c;
    c.setRGB(1, 2, 3);
    c.setNames(u"Teal", u"Book");
    WzCmColor back;
    roundTrip(33, [&](WzDbDwgFiler& f) { c.writeDwg(&f); }, [&](WzDbDwgFiler& f) { back.readDwg(&f); });
    EXPECT_TRUE(back == c);

    // Flags 0 leave the names as they were.
    WzCmColor idx;
    idx.setColorIndex(4);
    // back still holds the name "Teal" from the first trip; a new colour would have no name to
    // show as kept.
    roundTrip(33, [&](WzDbDwgFiler& f) { idx.writeDwg(&f); }, [&](WzDbDwgFiler& f) { back.readDwg(&f); });
    EXPECT_EQ(back.color(), 0xC3000004u);
    EXPECT_TRUE(back.colorName() == u"Teal");

    // Old versions file the bare index.
    WzCmColor r;
    roundTrip(23,
              [&](WzDbDwgFiler& f)
              {
                  idx.writeDwg(&f);
                  // The -5 behind the colour checks the length of the record: it comes back only
                  // if readDwg took just the bits that writeDwg filed.
                  f.writeInt16(-5);
              },
              [&](WzDbDwgFiler& f)
              {
                  r.readDwg(&f);
                  EXPECT_EQ(f.readInt16(), -5);
              });
    EXPECT_EQ(r.colorIndex(), 4);
}

TEST(WzCmColor, HostileDwgValuesBecomeDefinedColours)
{
    struct Case
    {
        std::uint32_t raw;
        std::uint32_t expected;
    };
    // 0xC3000300 holds index 768, which is out of range and becomes by layer, as do the methods
    // 0x17 and 0xC6; 0xC3000101 holds 257 and becomes None; a true colour passes unchanged.
    const Case cases[] = {{0xC3000300u, 0xC0000000u}, {0x17000005u, 0xC0000000u}, {0xC6000001u, 0xC0000000u},
                          {0xC3000101u, 0xC8000000u}, {0xC2123456u, 0xC2123456u}};
    for (const Case& c : cases)
    {
        WzCmColor color;
        roundTrip(
            33,
            [&](WzDbDwgFiler& f)
            {
                // The record is filed by hand as a 16-bit value, the packed colour and a byte of
                // flags, since setColor would refuse some of these values. Flags of 0 mean that no
                // names follow.
                f.writeInt16(0);
                f.writeInt32(std::int32_t(c.raw));
                f.writeUInt8(0);
            },
            [&](WzDbDwgFiler& f) { color.readDwg(&f); });
        EXPECT_EQ(color.color(), c.expected) << std::hex << c.raw;
    }
}

TEST(WzCmColor, BadIndexIsReportedToTheAudit)
{
    WzDbAuditInfo audit;
    WzStaticRxObject<TestController> controller;
    controller.setAuditInfo(&audit);
    WzCmColor color;
    // Version 20 files the bare index; 300 is beyond 257, so it is replaced by 256 and counted
    // once as an error and once as fixed.
    roundTrip(20, [&](WzDbDwgFiler& f) { f.writeInt16(300); }, [&](WzDbDwgFiler& f) { color.readDwg(&f); },
              &controller);
    EXPECT_TRUE(color.isByLayer());
    EXPECT_EQ(audit.errorCount(), 1);
    EXPECT_EQ(audit.fixCount(), 1);

    std::int16_t index = -1;
    // Without a controller there is no audit to report to, but the index is still corrected in
    // place: -1 becomes 256, while 257 is valid and stays.
    checkColorIndexOnRead(index, nullptr);
    EXPECT_EQ(index, 256);
    index = 257;
    checkColorIndexOnRead(index, nullptr);
    EXPECT_EQ(index, 257);
}

TEST(WzCmColor, DxfWritingByVersion)
{
    WzCmColor c;
    c.setRGB(10, 20, 30);
    c.setNames(u"Gold");
    ListDxfFiler old;
    old.m_version = 23;
    c.writeDxf(&old);
    ASSERT_EQ(old.m_groups.size(), 1u);
    EXPECT_EQ(old.m_groups[0].code, 62);

    ListDxfFiler f;
    // The second argument is added to the group codes, so the true colour goes out as 520 in place
    // of 420. readDxf below needs the same 100 to find it.
    c.writeDxf(&f, 100);
    ASSERT_EQ(f.m_groups.size(), 3u);
    EXPECT_EQ(f.m_groups[1].code, 520);
    EXPECT_EQ(f.m_groups[1].value, std::to_string(0x0A141E));
    EXPECT_EQ(f.m_groups[2].value, "UNNAMED$Gold");

    f.m_pos = 0;
    WzCmColor back;
    back.readDxf(&f, 100);
    EXPECT_TRUE(back == c);
}

TEST(WzCmColor, DxfReadingStopsAndClearsAsGroupsSay)
{
    // An ordinary group after 62 clears the names and stays for the next reader.
    ListDxfFiler f;
    f.m_groups = {{62, "3"}, {40, "1.0"}};
    WzCmColor c;
    c.setNames(u"Old");
    c.readDxf(&f);
    EXPECT_EQ(c.colorIndex(), 3);
    EXPECT_TRUE(c.colorName().isEmpty());
    EXPECT_EQ(f.nextGroupCode(), 40);

    // The end of the subclass data stops the reader: the names stay.
    ListDxfFiler g;
    // Index 300 is out of range and becomes by layer. Group 100 makes atEndOfSubclass true, which
    // ends the reading before any group is taken that would clear the names.
    g.m_groups = {{62, "300"}, {100, "AcDbThing"}};
    WzCmColor d;
    d.setNames(u"Keep");
    d.readDxf(&g);
    EXPECT_TRUE(d.isByLayer());
    EXPECT_TRUE(d.colorName() == u"Keep");

    // 420 with stray top bits stays a true colour.
    ListDxfFiler h;
    h.m_groups = {{420, std::to_string(0x7F0A141E)}, {0, "END"}};
    WzCmColor e;
    e.readDxf(&h);
    // Only the low 24 bits of 0x7F0A141E count: the top byte 0x7F gives way to the method byte
    // 0xC2.
    EXPECT_EQ(e.color(), 0xC20A141Eu);
}

TEST(WzCmColor, TransparencyIsOneInt32)
{
    std::uint32_t back = 0;
    roundTrip(33, [](WzDbDwgFiler& f) { writeTransparencyDwg(0x020000FFu, &f); },
              [&](WzDbDwgFiler& f) { back = readTransparencyDwg(&f); });
    EXPECT_EQ(back, 0x020000FFu);
}

} // namespace color_test
