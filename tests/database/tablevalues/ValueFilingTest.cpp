// Typed values and their variant: content and flags, copies sharing buffers,
// and the value's DWG, DXF and result-buffer forms in both layouts, read back
// from what was written and from hand-made bodies.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "../CommonDataFixture.h"
#include "database/fields/WzFieldVariant.h"
#include "database/filing/WzDbFilerController.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/filing/dxf/WzDbDxfFileFilers.h"
#include "database/tablevalues/WzValue.h"
#include "database/tablevalues/WzValueImpl.h"
#include "geometry/base/WzGePoint3d.h"
#include "runtime/objects/WzRxObject.h"
#include "runtime/streams/WzStreamBuf.h"
#include "runtime/values/WzResBuf.h"
#include "support/WzTestSupport.h"

namespace value_filing_test
{
using common_data_test::KindDwgFiler;
using wztest::thrownCode;

// Follows one buffer through its holders by the reference count, which includes the array it was
// created in: 1 at first, 2 with a, 3 with b, and back to 1 once both variants hold something
// else.
TEST(FieldVariantTest, BuffersAreSharedAndReleased)
{
    WzBinaryData bytes;
    bytes.append(1);
    bytes.append(2);
    WzFieldVariant a;
    a.setBinaryData(bytes);
    EXPECT_EQ(bytes.bufferReferenceCount(), 2);
    WzFieldVariant b(a);
    EXPECT_EQ(bytes.bufferReferenceCount(), 3);
    // Equal addresses prove that the buffer is shared, where equal bytes would not. as_const picks
    // the const getPtr, so the source is asked for reading and not for writing.
    EXPECT_EQ(b.asBinaryData().getPtr(), std::as_const(bytes).getPtr());
    // Writing through one holder copies first: the others keep the old bytes.
    WzBinaryData changed = a.asBinaryData();
    // This write also takes the array off the shared buffer. Had it stayed a holder, the count
    // after the next step would be 3, not 2.
    changed.setAt(0, 9);
    EXPECT_EQ(b.asBinaryData()[0], 1);
    // A point given to a buffer holder drops its reference.
    a.setPoint2d(WzGePoint2d(3, 4));
    EXPECT_EQ(bytes.bufferReferenceCount(), 2);
    EXPECT_EQ(a.asPoint2d().y, 4);
    // A double drops the last variant's reference just as the point did, which leaves the original
    // array as the single holder.
    b.setDouble(7.5);
    EXPECT_EQ(bytes.bufferReferenceCount(), 1);
    EXPECT_EQ(b.kind(), WzVariant::kDouble);
}

// Checks that a change of kind starts from zero, that a read as another kind throws code 68, and
// that assign replaces whatever the target held.
TEST(FieldVariantTest, KindChangesZeroAndWrongReadsThrow)
{
    WzFieldVariant v;
    v.setPoint2d(WzGePoint2d(1, 2));
    // The new kind starts at zero: the 1 and 2 of the 2D point must not show through as
    // coordinates of the 3D one.
    v.setKind(WzFieldVariant::kPoint3d);
    EXPECT_EQ(v.asPoint3d().x, 0);
    EXPECT_EQ(v.asPoint3d().z, 0);
    EXPECT_EQ(thrownCode([&] { v.asPoint2d(); }), 68);
    EXPECT_EQ(thrownCode([&] { v.asObjectId(); }), 68);
    EXPECT_EQ(thrownCode([&] { v.asBinaryData(); }), 68);
    WzFieldVariant d;
    d.setDouble(2.25);
    WzFieldVariant target;
    // The target first holds a kind of its own, so assign has to replace an object id with a plain
    // double.
    target.setObjectId(WzDbObjectId());
    target.assign(d);
    EXPECT_EQ(target.kind(), WzVariant::kDouble);
    EXPECT_EQ(target.asDouble(), 2.25);
    WzFieldVariant s;
    s.setString(WzString(u"text"));
    s.setBinaryData(WzBinaryData());
    // Source and target are one object here, so releasing the old content before taking over the
    // new would lose it. The kind must still be binary data, not the string set before it.
    s.assign(s);
    EXPECT_EQ(s.kind(), WzFieldVariant::kBinaryData);
}

// Traces the flags through a value's life: 3 when new, 2 once it has content, 6 once a format is
// set. Bit 1 stands for missing content, and bit 4 comes with the format string.
TEST(ValueTest, ContentFlagsAndTypedGetters)
{
    WzValue v;
    EXPECT_FALSE(v.isValid());
    EXPECT_EQ(v.valueFlags(), 3);
    // Copying must not count as setting: the copy stays without content and keeps both starting
    // flags.
    WzValue copyOfNew(v);
    EXPECT_EQ(copyOfNew.valueFlags(), 3);
    EXPECT_EQ(copyOfNew.dataType(), WzValue::kDataUnknown);
    // Zero is content like any other number, so the value becomes valid and bit 1 is cleared, 3
    // becoming 2.
    v.setLong(0);
    EXPECT_TRUE(v.isValid());
    EXPECT_EQ(v.valueFlags(), 2);
    WzString s(u"keep");
    // A getter of another type returns false and leaves its argument alone, so the caller's "keep"
    // survives.
    EXPECT_FALSE(v.getString(s));
    EXPECT_EQ(wztest::narrow(s), "keep");
    // Starting from 5 shows that the getter really wrote the 0.
    std::int32_t n = 5;
    EXPECT_TRUE(v.getLong(n));
    EXPECT_EQ(n, 0);
    // Even an empty format string counts as set: 2 and 4 give 6.
    v.setFormatString(WzString());
    EXPECT_EQ(v.valueFlags(), 6);
    // The type goes back to 0 while the flags stay at 6, so the reset neither marks the value as
    // empty nor forgets that a format was set.
    v.resetDataType();
    EXPECT_EQ(v.dataType(), 0);
    EXPECT_EQ(v.valueFlags(), 6);
    EXPECT_EQ(v.longValue(), 0);
    WzValue p(1, 2, 3);
    WzGePoint3d q;
    EXPECT_TRUE(p.getPoint3d(q));
    EXPECT_EQ(q.z, 3);
    // Unlike the variant's accessors, this one does not throw for another type; a point read as a
    // double gives 0.
    EXPECT_EQ(p.doubleValue(), 0.0);
    WzValue assigned;
    assigned = p;
    EXPECT_EQ(assigned.dataType(), WzValue::kDataPoint3d);
    assigned = 4.5;
    EXPECT_EQ(assigned.doubleValue(), 4.5);
}

// Writes a value, reads it back with the same version and compares the two; the tests below choose
// versions and filer kinds. Versions up to 25 use the older layout, which lacks flags, unit,
// format and formatted text, and later ones use the newer layout. The database comes from the base
// fixture and is given to writer and reader alike.
class ValueFilingTest : public common_data_test::CommonDataTest
{
protected:
    // Writes with one filer and reads back with another of the same kind and version.
    WzValue dwgRoundTrip(const WzValue& source, int version, WzDbFiler::Kind kind)
    {
        WzUInt8Array bytes;
        KindDwgFiler w(kind, version, m_pDb.get());
        w.openWrite(bytes);
        source.writeDwgFields(&w);
        w.closeWrite();
        KindDwgFiler r(kind, version, m_pDb.get());
        r.openRead(bytes);
        WzValue read;
        read.readDwgFields(&r);
        // Fewer than 8 bits may remain, the padding of the last byte. A whole byte left over would
        // mean that the reader stopped before the end of what was written.
        EXPECT_LT(r.bitsLeft(), 8u);
        return read;
    }
    // The filer belongs to the caller, who can set its kind beforehand and look at its groups
    // afterwards. Version and database are set before writing because the layout depends on them,
    // and the rewind lets the same filer read its own groups.
    WzValue dxfRoundTrip(const WzValue& source, int version, WzDxfGroupFiler& f)
    {
        f.setFileVersion(version);
        f.setDatabase(m_pDb.get());
        source.writeDxfFields(&f);
        f.rewind();
        WzValue read;
        EXPECT_EQ(read.readDxfFields(&f), 0);
        return read;
    }
    // One value for each content type, plus one with unit and format. The round-trip tests share
    // this list, so a type added here goes through every layout they cover.
    static std::vector<WzValue> samples(WzDbObjectId id)
    {
        std::vector<WzValue> out;
        out.emplace_back(std::int32_t(-123456));
        // The sum is the double next to -0.1 on the side of zero: doubles are about 1.4e-17 apart
        // there, and 1e-17 is more than half of that. It is therefore not just -0.1 again.
        out.emplace_back(-0.1 + 1e-17);
        out.emplace_back(WzString(u"\u00e9t\u00e9 caf\u00e9"));
        WzValue date;
        date.setDate(1000000000);
        out.push_back(date);
        WzValue flat;
        flat.setPoint2d(1.5, -2.5);
        out.push_back(flat);
        out.emplace_back(1.0, 2.0, -3.0);
        out.emplace_back(id);
        WzValue formatted(2.5);
        formatted.setUnitType(2);
        formatted.setFormatString(WzString(u"%lu2%pr2"));
        // Called for what it leaves behind, not for its result: the last formatted text, which the
        // newer layout carries and the comparisons check.
        formatted.formattedText(nullptr);
        out.push_back(formatted);
        return out;
    }
    static void expectSameContent(const WzValue& a, const WzValue& b, bool newer)
    {
        EXPECT_EQ(a.dataType(), b.dataType());
        // Formatting for editing gives one text for any type, so the content is compared without a
        // branch for each type.
        EXPECT_EQ(wztest::narrow(a.format(WzString(u""), WzValue::kFormatEditing, nullptr)),
                  wztest::narrow(b.format(WzString(u""), WzValue::kFormatEditing, nullptr)));
        // The older layout does not carry what follows, so comparing it would fail on values that
        // were filed correctly.
        if (!newer) return;
        EXPECT_EQ(a.valueFlags(), b.valueFlags());
        EXPECT_EQ(a.unitType(), b.unitType());
        EXPECT_EQ(wztest::narrow(a.formatString()), wztest::narrow(b.formatString()));
        EXPECT_EQ(wztest::narrow(a.lastFormattedText()), wztest::narrow(b.lastFormattedText()));
    }
};

// Runs the samples through the older layout at 25 and the newer one at 27 and 33, with a file
// filer and a copy filer each.
TEST_F(ValueFilingTest, DwgRoundTripsAtEveryLayout)
{
    const WzDbObjectId id = m_layerA;
    for (int version : {25, 27, 33})
        for (WzDbFiler::Kind kind : {WzDbFiler::FileFiler, WzDbFiler::CopyFiler})
        {
            SCOPED_TRACE(testing::Message() << "version " << version << " kind " << int(kind));
            for (const WzValue& v : samples(id))
            {
                const WzValue back = dwgRoundTrip(v, version, kind);
                expectSameContent(v, back, version > 25);
                if (v.dataType() == WzValue::kDataObjectId)
                {
                    // The formatted text may not tell one id from another, so the id itself is
                    // compared, and the date likewise below.
                    EXPECT_EQ(back.objectIdValue(), id);
                }
                if (v.dataType() == WzValue::kDataDate)
                {
                    EXPECT_EQ(back.dateValue(), 1000000000);
                }
                if (version <= 25)
                {
                    // Nothing in the older layout carries flags, so a value read from it has
                    // content and no other mark: a source with 2 or 6 comes back with 0.
                    EXPECT_EQ(back.valueFlags(), 0);
                }
            }
        }
    // The older layout has no flags: an unknown value reads back without content.
    const WzValue none = dwgRoundTrip(WzValue(), 25, WzDbFiler::FileFiler);
    EXPECT_EQ(none.valueFlags(), 3);
}

// Feeds bodies that the writer would not produce. The newer layout has flags, type, byte count,
// bytes, one more integer and two strings; the older one has type, byte count and bytes.
TEST_F(ValueFilingTest, DwgBodiesFromHandMadeRecords)
{
    // Returns the thrown code, 0 if there was none, together with the value. The value lives
    // outside the guarded call, so it can be returned even when the read threw halfway.
    auto readFrom = [&](int version, auto&& write) {
        WzUInt8Array bytes;
        KindDwgFiler w(WzDbFiler::FileFiler, version, m_pDb.get());
        w.openWrite(bytes);
        write(w);
        w.closeWrite();
        KindDwgFiler r(WzDbFiler::FileFiler, version, m_pDb.get());
        r.openRead(bytes);
        WzValue v;
        const int code = thrownCode([&] { v.readDwgFields(&r); });
        return std::make_pair(code, v);
    };
    // Newer layout, no content, data type 2: no body, double 0, flag kept.
    auto [c1, v1] = readFrom(27, [](KindDwgFiler& w) {
        // Flag 1 says there is no content, so no byte count follows the type: the 0 after it is
        // already the trailing integer, followed by the two strings.
        w.writeInt32(1);
        w.writeInt32(2);
        w.writeInt32(0);
        w.writeString(WzString());
        w.writeString(WzString());
    });
    EXPECT_EQ(c1, 0);
    EXPECT_EQ(v1.valueFlags() & 1, 1);
    EXPECT_EQ(v1.impl()->kind(), WzVariant::kDouble);
    // Older string of byte count 1: the empty string.
    auto [c2, v2] = readFrom(23, [](KindDwgFiler& w) {
        // In the older layout the type comes first, here 4 for a string, then the byte count and a
        // single zero byte.
        w.writeInt32(4);
        w.writeInt32(1);
        const std::uint8_t zero = 0;
        w.writeBytes(&zero, 1);
    });
    EXPECT_EQ(c2, 0);
    EXPECT_TRUE(v2.stringValue().isEmpty());
    EXPECT_EQ(v2.dataType(), WzValue::kDataString);
    // A point whose y is an infinity and whose z is a NaN reads them as 0.
    auto [c3, v3] = readFrom(23, [](KindDwgFiler& w) {
        // Type 32 is the 3D point, with 24 bytes for three doubles. Just the first is finite, so x
        // must come back as 1.5 while the other two are replaced.
        w.writeInt32(32);
        w.writeInt32(24);
        const double xyz[3] = {1.5, std::numeric_limits<double>::infinity(), std::nan("")};
        w.writeBytes(xyz, 24);
    });
    EXPECT_EQ(c3, 0);
    // y and z start at 1, so the zeros checked below must come from the value.
    double x = 0, y = 1, z = 1;
    EXPECT_TRUE(v3.getPoint3d(x, y, z));
    EXPECT_EQ(x, 1.5);
    EXPECT_EQ(y, 0.0);
    EXPECT_EQ(z, 0.0);
    // A byte count beyond the data is refused before anything is made.
    auto [c4, v4] = readFrom(27, [](KindDwgFiler& w) {
        // Flags 0 announce a string body of nearly 2 GB, with no byte behind it. The read throws
        // code 83.
        w.writeInt32(0);
        w.writeInt32(4);
        w.writeInt32(0x7FFFFFF0);
    });
    EXPECT_EQ(c4, 83);
    // A date body of another size than the layout's reads as 0.
    auto [c5, v5] = readFrom(27, [](KindDwgFiler& w) {
        // Eight bytes are given for a date where version 27 expects another size. The date becomes
        // 0, yet the read goes on through the trailing integer and strings without throwing.
        w.writeInt32(0);
        w.writeInt32(8);
        w.writeInt32(8);
        const std::int64_t s = 1000000000;
        w.writeBytes(&s, 8);
        w.writeInt32(0);
        w.writeString(WzString());
        w.writeString(WzString());
    });
    EXPECT_EQ(c5, 0);
    EXPECT_EQ(v5.dateValue(), 0);
    // A short point body reads as the zero point.
    auto [c6, v6] = readFrom(23, [](KindDwgFiler& w) {
        // Type 16 is the 2D point, which needs 16 bytes. With 8 given, the 4.0 that is there is
        // not used either, so x is 0 as well.
        w.writeInt32(16);
        w.writeInt32(8);
        const double x0 = 4.0;
        w.writeBytes(&x0, 8);
    });
    EXPECT_EQ(c6, 0);
    EXPECT_EQ(v6.impl()->asPoint2d().x, 0.0);
}

// Sends the samples through DXF groups in the older layout at 25 and the newer one at 27.
TEST_F(ValueFilingTest, DxfRoundTripsInBothLayouts)
{
    for (int version : {25, 27})
    {
        SCOPED_TRACE(version);
        for (const WzValue& v : samples(m_layerA))
        {
            // Each value gets a new filer, so the end-of-file check below concerns the groups of
            // this value alone.
            WzDxfGroupFiler f;
            const WzValue back = dxfRoundTrip(v, version, f);
            expectSameContent(v, back, version > 25);
            if (v.dataType() == WzValue::kDataDate)
            {
                EXPECT_EQ(back.dateValue(), 1000000000);
            }
            if (v.dataType() == WzValue::kDataPoint2d)
            {
                // A 2D point is formatted with a third coordinate of 0 after filing, in both
                // layouts.
                EXPECT_EQ(wztest::narrow(back.format(WzString(u""), 0, nullptr)), "1.500000, -2.500000, 0.000000");
            }
            // The reader must have used up what the writer produced; a leftover group would be
            // taken for the next object's data.
            EXPECT_TRUE(f.atEndOfFile());
        }
    }
}

// A text of 600 characters must come out as three string groups and be joined again when read.
TEST_F(ValueFilingTest, LongDxfStringsAreCutIntoChunks)
{
    std::u16string text;
    // The alphabet repeats, so a lost, doubled or shifted chunk changes the text and does not go
    // unnoticed.
    for (int i = 0; i < 600; ++i) text += static_cast<char16_t>(u'a' + i % 26);
    // An escape straddling the cut stays whole.
    text.replace(247, 7, u"\\U+00E9");
    WzValue v{WzString(text.c_str())};
    WzDxfGroupFiler f;
    const WzValue back = dxfRoundTrip(v, 27, f);
    const WzArray<int> codes = f.codes();
    std::vector<int> strings;
    for (int c : codes)
        if (c == 1 || c == 2) strings.push_back(c);
    // Code 2 marks a chunk with more to come and code 1 the last one. After 254 of 600 characters,
    // 346 remain, which take two more groups.
    EXPECT_EQ(strings, (std::vector<int>{2, 2, 1}));
    // Index 2 is the first chunk; the groups before it hold the flags and the data type.
    EXPECT_EQ(f.groups()[2]->stringValue().getLength(), 254);
    EXPECT_EQ(wztest::narrow(back.stringValue()), wztest::narrow(WzString(text.c_str())));
}

// Shows where reading must stop, since the groups that follow belong to the caller. The older
// layout has no end mark and stops after one value group; the newer one reads up to its end mark.
TEST_F(ValueFilingTest, OlderDxfStopsAfterTheFirstValueGroup)
{
    WzDxfGroupFiler f;
    f.setFileVersion(23);
    f.append(WzResBuf::newInt32Buffer(90, 1));
    f.append(WzResBuf::newInt32Buffer(91, 77));
    // A second group of the same code stands for the caller's data: the value must take 77 and
    // leave 88 waiting.
    f.append(WzResBuf::newInt32Buffer(91, 88));
    WzValue v;
    EXPECT_EQ(v.readDxfFields(&f), 0);
    EXPECT_EQ(v.longValue(), 77);
    EXPECT_EQ(f.nextGroupCode(), 91);
    // A binary chunk on a value that is not a date is reported and kept going.
    WzDxfGroupFiler g;
    g.setFileVersion(27);
    // Flags 0 and type 1 describe an integer with content, so the binary chunk that follows does
    // not fit it.
    g.append(WzResBuf::newInt32Buffer(93, 0));
    g.append(WzResBuf::newInt32Buffer(90, 1));
    WzResBufPtr chunk = WzResBuf::newBuffer(310);
    WzArray<std::uint8_t> bytes;
    bytes.append(1);
    chunk->setBinaryChunkValue(bytes);
    g.append(chunk);
    g.append(WzResBuf::newInt32Buffer(91, 5));
    // The end mark closes the value, and the 6 after it belongs to the caller.
    g.append(WzResBuf::newStringBuffer(304, WzString(u"ACVALUE_END")));
    g.append(WzResBuf::newInt32Buffer(91, 6));
    WzValue w;
    // The misplaced chunk is returned as code 68, not thrown, and the value still gets its 5.
    // Reading stops right behind the end mark, so the caller can continue.
    EXPECT_EQ(w.readDxfFields(&g), 68);
    EXPECT_EQ(w.longValue(), 5);
    EXPECT_EQ(g.nextGroupCode(), 91);
}

// Converts values to result buffers and back where the form changes on the way: an unknown value
// becomes an integer, a 2D point a 3D one. Negative dates and a hand-made angle follow.
TEST_F(ValueFilingTest, ResultBufferChains)
{
    WzValue none;
    // A new value has flags 3, so the field is set directly to get type 0 without the no-content
    // bit.
    none.impl()->m_valueFlags = 0;  // content-free type 0 with a content flag clear
    WzResBufPtr head;
    ASSERT_EQ(none.toResBuf(head), 0);
    WzValue back;
    EXPECT_TRUE(back.fromResBuf(head.get()));
    EXPECT_EQ(back.dataType(), WzValue::kDataLong);
    EXPECT_EQ(back.longValue(), 0);

    WzValue flat;
    flat.setPoint2d(1, 2);
    flat.toResBuf(head);
    WzValue p;
    p.fromResBuf(head.get());
    EXPECT_EQ(p.dataType(), WzValue::kDataPoint3d);
    // z starts at 1, so the 0 checked below shows that the added coordinate was written: (1, 2)
    // comes back as (1, 2, 0).
    double x = 0, y = 0, z = 1;
    EXPECT_TRUE(p.getPoint3d(x, y, z));
    EXPECT_EQ(y, 2);
    EXPECT_EQ(z, 0);

    WzValue date;
    // A negative date checks that the sign survives the chain.
    date.setDate(-5);
    date.toResBuf(head);
    WzValue d;
    d.fromResBuf(head.get());
    EXPECT_EQ(d.dateValue(), -5);

    // A chain marked without content is read back with content.
    WzResBufPtr chain = WzResBuf::newInt32Buffer(93, 3);
    chain->setNextBuffer(WzResBuf::newDoubleBuffer(5004, 1.25).get());
    WzValue angle;
    angle.fromResBuf(chain.get());
    EXPECT_EQ(angle.valueFlags() & 1, 0);
    EXPECT_EQ(angle.unitType(), 2);
    EXPECT_EQ(angle.doubleValue(), 1.25);
}
} // namespace value_filing_test

namespace value_filing_test
{
// Adds nothing to its base. It carries the stream, the version and the database that the ASCII and
// binary DXF filers work with in the test below.
class StreamDxfController : public WzDbFilerController
{
};

// What a value holds in the layout of the version, as text: its type and
// content, and from 2007 on its flags, unit, format and formatted text.
std::string valueState(const WzValue& v, bool newer)
{
    std::string text = std::to_string(v.dataType()) + "|" +
                       wztest::narrow(v.format(WzString(u""), WzValue::kFormatEditing, nullptr));
    // Dates and ids are added in exact form, the date as a number and the id as its handle, since
    // their formatted text need not tell two of them apart.
    if (v.dataType() == WzValue::kDataDate) text += "|" + std::to_string(v.dateValue());
    if (v.dataType() == WzValue::kDataObjectId) text += "|" + std::to_string(v.objectIdValue().handleRef().value());
    if (newer)
        text += "|" + std::to_string(v.valueFlags()) + "|" + std::to_string(v.unitType()) + "|" +
                wztest::narrow(v.formatString()) + "|" + wztest::narrow(v.lastFormattedText());
    return text;
}

// Every sample value through DWG streams of every layout and filer kind,
// DXF group filers (file and bag kind), ASCII and binary DXF: what the
// layout carries comes back, field by field.
TEST_F(ValueFilingTest, ValuesThroughEveryFilerKind)
{
    struct Case
    {
        const char* name;
        int form;  // 0 DWG stream, 1 DXF groups, 2 ASCII DXF, 3 binary DXF
        WzDbFiler::Kind kind;
        // Decides the layout: 21, 23 and 25 take the older one, 27 and 33 the newer.
        int version;
    };
    const Case cases[] = {
        {"R14 file stream", 0, WzDbFiler::FileFiler, 21},  {"2004 file stream", 0, WzDbFiler::FileFiler, 25},
        {"2007 file stream", 0, WzDbFiler::FileFiler, 27}, {"2018 file stream", 0, WzDbFiler::FileFiler, 33},
        {"copy-kind stream", 0, WzDbFiler::CopyFiler, 23}, {"undo-kind stream", 0, WzDbFiler::UndoFiler, 33},
        {"page-kind stream", 0, WzDbFiler::PageFiler, 25}, {"id-kind stream", 0, WzDbFiler::IdFiler, 33},
        {"2000 DXF groups", 1, WzDbFiler::FileFiler, 23},  {"2018 DXF groups", 1, WzDbFiler::FileFiler, 33},
        {"bag groups", 1, WzDbFiler::BagFiler, 33},        {"2000 ASCII DXF", 2, WzDbFiler::FileFiler, 23},
        {"2018 ASCII DXF", 2, WzDbFiler::FileFiler, 33},   {"2018 binary DXF", 3, WzDbFiler::FileFiler, 33},
    };
    // Makes a memory stream holding the given bytes and set back to its start, ready to be read.
    // An empty text gives an empty stream, which the writer fills.
    const auto stream = [](const std::string& text) {
        WzStreamBufPtr s(static_cast<WzStreamBuf*>(newMemoryStream().get()));
        if (!text.empty()) s->writeBytes(text.data(), std::uint32_t(text.size()));
        s->rewind();
        return s;
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const bool newer = c.version > 25;
        for (const WzValue& v : samples(m_layerA))
        {
            // The full state is traced even for the older layout, so a failure message also shows
            // what that layout drops.
            SCOPED_TRACE(valueState(v, true));
            WzValue back;
            if (c.form == 0)
                back = dwgRoundTrip(v, c.version, c.kind);
            else if (c.form == 1)
            {
                WzDxfGroupFiler f;
                // Set before the round trip, so that writing and reading both happen under the
                // case's kind.
                f.setKind(c.kind);
                back = dxfRoundTrip(v, c.version, f);
            }
            else
            {
                // One body serves the ASCII and the binary filers, which are different types; the
                // result goes into back through the capture.
                const auto run = [&](auto* pWriter, auto* pReader) {
                    WzStaticRxObject<StreamDxfController> out;
                    out.setStream(stream("").get());
                    out.setVersion(c.version, 0);
                    out.setDatabase(m_pDb.get());
                    pWriter->setController(&out);
                    v.writeDxfFields(pWriter);
                    // A closing group 0 after the value gives the reader a following group to
                    // meet, as in a real file.
                    pWriter->writeInt16(0, 0);
                    WzStreamBuf* s = out.stream();
                    // The written bytes are copied out and put into a new stream, so the reader
                    // shares neither position nor controller with the writer.
                    std::string text(std::size_t(s->size()), '\0');
                    s->rewind();
                    if (!text.empty()) s->readBytes(text.data(), std::uint32_t(text.size()));
                    WzStaticRxObject<StreamDxfController> in;
                    // ASCII text gets the usual end-of-file pair appended. The binary form is
                    // passed on as written, since text lines would not be valid groups there.
                    in.setStream(stream(text + (c.form == 2 ? "0\nEOF\n" : "")).get());
                    in.setVersion(c.version, 0);
                    in.setDatabase(m_pDb.get());
                    pReader->setController(&in);
                    EXPECT_EQ(back.readDxfFields(pReader), eOk);
                };
                if (c.form == 2)
                {
                    WzStaticRxObject<WzDbAsciiDxfFilerImpl> w, r;
                    run(&w, &r);
                }
                else
                {
                    WzStaticRxObject<WzDbBinaryDxfFilerImpl> w, r;
                    run(&w, &r);
                }
            }
            // ASCII DXF writes doubles with 16 digits: a value at the 17th
            // comes back within them.
            if (c.form == 2 && v.dataType() == WzValue::kDataDouble && v.doubleValue() != std::round(v.doubleValue() * 8) / 8)
            {
                EXPECT_NEAR(back.doubleValue(), v.doubleValue(), 1e-15);
                continue;
            }
            // Both sides are described for the case's layout, so flags, unit, format and formatted
            // text count from the newer one on.
            EXPECT_EQ(valueState(back, newer), valueState(v, newer));
        }
    }
}
} // namespace value_filing_test
