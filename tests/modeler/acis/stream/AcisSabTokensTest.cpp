// SAB binary tokens: string tags by length, 64-bit integers by version,
// record names in parts, non-finite doubles, text sections written as one
// literal and read back with the text rules, and the kept tokens of records
// of unknown layout (subtype braces kept, nesting through the guard).

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "modeler/acis/AcisStreamFixtures.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "modeler/acis/records/AUXLogical.h"
#include "modeler/acis/records/AcisEnum.h"
#include "modeler/acis/stream/AUXPointer.h"
#include "modeler/acis/stream/AcisTransformData.h"

namespace acis_sab_tokens_test
{
using namespace acistest;

// Writes SAB tokens through a BinaryWriter, compares them with bytes spelled out by hand, and
// reads them back through a BinaryReader. Both ends are given a format version, which decides the
// tags of some values, so a round trip needs the same number on both sides. Malformed input must
// end in an ABException of code 2. Text sections switch the stream's mode until their record or
// block ends. le32 spells the 32-bit fields with the low byte first, so 300 becomes 2c 01 00 00;
// its cast to unsigned makes -1 four ff bytes.
Bytes le32(std::int32_t v)
{
    Bytes b(4, '\0');
    for (int i = 0; i < 4; ++i) b[std::size_t(i)] = char(std::uint32_t(v) >> (8 * i));
    return b;
}

TEST(AcisSabTokensTest, StringsTakeTheShortestLengthTag)
{
    struct Case
    {
        std::size_t length;
        Bytes head;
    };
    // Tags 7, 8 and 9 carry lengths of one, two and four bytes. 255 is the largest that fits in
    // one, 300 is hex 012c and is stored as 2c 01, and 70000 exceeds the 65535 of two bytes.
    const Case kCases[] = {{255, Bytes("\x07\xff", 2)},
                           {300, Bytes("\x08\x2c\x01", 3)},
                           {70000, Bytes("\x09", 1) + le32(70000)}};
    for (const Case& c : kCases)
    {
        BinaryWriter w(21800);
        const std::string text(c.length, 's');
        w.stream.writeString(text);
        const Bytes bytes = w.bytes();
        EXPECT_EQ(bytes.substr(0, c.head.size()), c.head) << c.length;
        EXPECT_EQ(bytes.size(), c.head.size() + c.length);
        BinaryReader r(bytes, 21800);
        std::string back;
        r.stream.readString(back);
        EXPECT_EQ(back, text);
    }
}

TEST(AcisSabTokensTest, LengthsBelowZeroOrBeyondTheDataFailBeforeAllocating)
{
    // Each length is followed by just three bytes of data. The negative ones would turn into about
    // four billion if taken as unsigned, and ff ff under tag 8 claims 65535 bytes.
    const Bytes kCases[] = {
        Bytes("\x09", 1) + le32(-1) + "abc",
        Bytes("\x09", 1) + le32(std::numeric_limits<std::int32_t>::max()) + "abc",
        Bytes("\x12", 1) + le32(-1) + "abc",
        Bytes("\x12", 1) + le32(std::numeric_limits<std::int32_t>::max()) + "abc",
        Bytes("\x08\xff\xff", 3) + "abc",
    };
    for (const Bytes& bytes : kCases)
    {
        BinaryReader r(bytes, 21800);
        std::string back;
        EXPECT_EQ(abCode([&] { r.stream.readString(back); }), 2);
        EXPECT_TRUE(back.empty());
    }
    // readWord must apply the same length check to a literal under tag 18 as readString does.
    BinaryReader word(Bytes("\x12", 1) + le32(-5), 21800);
    std::string back;
    EXPECT_EQ(abCode([&] { word.stream.readWord(back); }), 2);
}

TEST(AcisSabTokensTest, SixtyFourBitIntegersByVersion)
{
    // 2^40 has a low half of 0 and a high half of 256, so the two halves cannot be mistaken for
    // each other in the bytes.
    const std::int64_t value = std::int64_t(1) << 40;
    BinaryWriter w21500(21500), w21400(21400);
    w21500.stream.writeInt64(value);
    w21400.stream.writeInt64(value);
    // From 21500 on this side, one tag 23 covers all eight bytes; at 21400 each half is a long
    // with its own tag 4, low half first.
    EXPECT_EQ(w21500.bytes(), Bytes("\x17", 1) + le32(0) + le32(256));
    EXPECT_EQ(w21400.bytes(), Bytes("\x04", 1) + le32(0) + Bytes("\x04", 1) + le32(256));
    std::int64_t back = -1;
    BinaryReader r21500(w21500.bytes(), 21500);
    r21500.stream.readInt64(back);
    EXPECT_EQ(back, value);
    // The older pair keeps the low half alone.
    BinaryReader r21400(w21400.bytes(), 21400);
    // back still holds 2^40 from the read above, so the 0 below must come from this call.
    r21400.stream.readInt64(back);
    EXPECT_EQ(back, 0);
}

TEST(AcisSabTokensTest, RecordNamesGoInPartsAndReadBackWhole)
{
    // The name is split at the hyphen, which is not stored: leading parts carry tag 14, the last
    // one tag 13, and the reader joins them with a hyphen again. The literal is broken before
    // "body" because the b would otherwise be taken as another digit of the hex escape.
    const std::pair<const char*, Bytes> kCases[] = {
        {"body", Bytes("\x0d\x04" "body", 6)},
        {"tvertex-vertex", Bytes("\x0e\x07" "tvertex" "\x0d\x06" "vertex", 17)},
        {"spline-surface", Bytes("\x0e\x06" "spline" "\x0d\x07" "surface", 17)},
    };
    for (const auto& [name, bytes] : kCases)
    {
        BinaryWriter w(21800);
        w.stream.writeRecordName(name);
        EXPECT_EQ(w.bytes(), bytes) << name;
        BinaryReader r(bytes, 21800);
        std::string back;
        r.stream.readRecordName(back);
        EXPECT_EQ(back, name);
    }
    // A whole name is at most 255 bytes.
    Bytes tooLong;
    // Each part of 100 bytes is valid alone. It is the joined name that grows too long: 300
    // letters, three hyphens and the final x make 304.
    for (int i = 0; i < 3; ++i) tooLong += Bytes("\x0e\x64", 2) + std::string(100, 'n');
    tooLong += Bytes("\x0d\x01" "x", 3);
    BinaryReader r(tooLong, 21800);
    std::string back;
    EXPECT_EQ(abCode([&] { r.stream.readRecordName(back); }), 2);
}

TEST(AcisSabTokensTest, ValuesAndTheTagsTheyAccept)
{
    Bytes nan(8, '\0'), inf(8, '\0');
    const double qnan = std::numeric_limits<double>::quiet_NaN(), pinf = std::numeric_limits<double>::infinity();
    std::memcpy(nan.data(), &qnan, 8);
    std::memcpy(inf.data(), &pinf, 8);
    BinaryReader doubles(Bytes("\x06", 1) + nan + Bytes("\x06", 1) + inf, 21800);
    // Set to 1 before each read, so that the 0.0 expected below cannot be a leftover.
    double d = 1;
    doubles.stream.readDouble(d);
    EXPECT_EQ(d, 0.0);
    d = 1;
    doubles.stream.readDouble(d);
    EXPECT_EQ(d, 0.0);

    // -0.0 comes back with its sign and writes the same bytes again.
    BinaryWriter negativeZero(21800);
    negativeZero.stream.writeDouble(-0.0);
    BinaryReader zeroBack(negativeZero.bytes(), 21800);
    d = 1;
    zeroBack.stream.readDouble(d);
    EXPECT_EQ(d, 0.0);
    // The comparison above holds for both zeros, so the sign needs its own check.
    EXPECT_TRUE(std::signbit(d));
    BinaryWriter again(21800);
    again.stream.writeDouble(d);
    EXPECT_EQ(again.bytes(), negativeZero.bytes());

    // A logical is also a long: anything but 0 is true.
    BinaryReader logical(Bytes("\x04", 1) + le32(7) + Bytes("\x0b\x0c", 2), 21800);
    ACIS::AUXLogicalReverse flag;
    logical.stream.readLogical(flag);
    EXPECT_TRUE(flag.value());
    // Tag 11 is false by itself, with no value after it. The byte left over, 12, is the tag of a
    // pointer, and the third read must refuse it.
    logical.stream.readLogical(flag);
    EXPECT_FALSE(flag.value());
    EXPECT_EQ(abCode([&] { logical.stream.readLogical(flag); }), 2);

    // Enumerations carry tag 21 from version 200, tag 4 before.
    ACIS::Enum::Bs_Form form;
    form.setValue(1);
    BinaryWriter w200(200), w106(106);
    w200.stream.writeEnum(form);
    w106.stream.writeEnum(form);
    EXPECT_EQ(w200.bytes(), Bytes("\x15", 1) + le32(1));
    EXPECT_EQ(w106.bytes(), Bytes("\x04", 1) + le32(1));
    // Bytes of version 106 read as version 200: tag 4 is refused for an enumeration there,
    // although a logical accepts it.
    BinaryReader wrongTag(w106.bytes(), 200);
    EXPECT_EQ(abCode([&] { wrongTag.stream.readEnum(form); }), 2);
}

TEST(AcisSabTokensTest, ATextSectionIsOneLiteralReadWithTheTextRules)
{
    ACIS::AcisTransformData t;
    t.matrix.setCoordSystem(WzGePoint3d(1, 2, 3), WzGeVector3d(0, 1, 0), WzGeVector3d(-1, 0, 0),
                            WzGeVector3d(0, 0, 1));
    t.scale = 0.5;
    t.shear.setValue(true);
    BinaryWriter w(21800);
    w.stream.writePointer(ACIS::AUXPointer()).writeLong(-1);
    // From here to the record end, values are collected as text instead of being written with
    // tags. The literal's length goes before its text, so it can be written only when the section
    // is finished.
    w.stream.beginTextSection();
    EXPECT_TRUE(w.stream.isTextMode());
    w.stream.writeTransform(t);
    w.stream.writeRecordEnd();
    // The three axes come first, then the origin, the scale and the three flags. The blank after
    // the last word belongs to the section and is counted in its 56 bytes.
    const Bytes text = "0 1 0 -1 0 0 0 0 1 1 2 3 0.5 no_rotate no_reflect shear ";
    EXPECT_EQ(w.bytes(), Bytes("\x0c", 1) + le32(-1) + Bytes("\x04", 1) + le32(-1) + Bytes("\x12", 1) +
                             le32(std::int32_t(text.size())) + text + Bytes("\x11", 1));
    BinaryReader r(w.bytes(), 21800);
    ACIS::AUXPointer p;
    std::int32_t id = 0;
    ACIS::AcisTransformData back;
    // The reader is not told that a text section begins; readTransform meets tag 18 and changes to
    // the text rules by itself.
    r.stream.readPointer(p).readLong(id).readTransform(back);
    EXPECT_TRUE(back.matrix == t.matrix);
    EXPECT_EQ(back.scale, 0.5);
    EXPECT_TRUE(back.shear.value());
    EXPECT_FALSE(back.rotate.value());
    // The block is used up: binary tags follow.
    EXPECT_EQ(r.buffer.mode(), ACIS::AUXStreamBufWZIn::kBinary);
    // Consumes the record end tag, the one byte that remains after the literal.
    r.stream.skipToRecordEnd();
    EXPECT_EQ(r.buffer.remaining(), 0u);
}

TEST(AcisSabTokensTest, UnknownTokensKeepSubtypeBracesAndTheNamesInside)
{
    BinaryWriter w(21800);
    w.stream.writeLong(3).writeDouble(0.25).writeSubtypeStart().writeRecordName("exact_int_cur");
    w.stream.writePosition(WzGePoint3d(1, -2, 0.5)).writeSubtypeEnd();
    w.stream.writeInt64(std::int64_t(1) << 33).writeString("id").writeLogical(ACIS::AUXLogicalSided(true));
    w.stream.writeRecordEnd();
    BinaryReader r(w.bytes(), 21800);
    ACIS::AcisTokenList tokens;
    r.stream.readUnknownTokens(tokens);
    // Kinds are the decimal tag numbers. A position stays one token with its three coordinates in
    // one text, and the name is kept as a token because it stands inside the braces.
    const ACIS::AcisTokenList expected = {{4, "3"},  {6, "0.25"}, {15, "{"}, {13, "exact_int_cur"},
                                          {19, "1 -2 0.5"}, {16, "}"}, {23, "8589934592"}, {7, "id"},
                                          {10, "True"}};
    ASSERT_EQ(tokens.size(), expected.size());
    for (std::size_t i = 0; i < tokens.size(); ++i)
    {
        EXPECT_EQ(tokens[i].kind, expected[i].kind) << i;
        EXPECT_EQ(tokens[i].text, expected[i].text) << i;
    }
    // The record end, tag 17, is left unread for the caller. That is why the copy below has to
    // write its own.
    EXPECT_EQ(r.buffer.peekByte(), 17);
    // Written back, the same bytes.
    BinaryWriter again(21800);
    again.stream.writeUnknownTokens(tokens);
    again.stream.writeRecordEnd();
    EXPECT_EQ(again.bytes(), w.bytes());
    // A kept 64-bit integer keeps its tag also where the version writes
    // integers of 64 bits as two longs.
    for (const std::int32_t version : {21200, 21800})
    {
        BinaryWriter kept(version);
        // 8589934597 is 2 * 2^32 + 5, which gives a low half of 5 and a high half of 2.
        kept.stream.writeUnknownTokens({{23, "8589934597"}});
        EXPECT_EQ(kept.bytes(), Bytes("\x17", 1) + le32(5) + le32(2)) << version;
    }
    // A name outside braces ends the tokens; an unknown tag fails.
    BinaryReader named(Bytes("\x04", 1) + le32(1) + Bytes("\x0d\x04" "body", 6), 21800);
    ACIS::AcisTokenList before;
    named.stream.readUnknownTokens(before);
    EXPECT_EQ(before.size(), 1u);
    BinaryReader bad(Bytes("\x04", 1) + le32(1) + Bytes("\x03", 1), 21800);
    EXPECT_EQ(abCode([&] { bad.stream.readUnknownTokens(before); }), 2);
}

TEST(AcisSabTokensTest, BracesOfUnknownRecordsNestAtMost64Deep)
{
    for (const int depth : {64, 65, 10000})
    {
        Bytes bytes(std::size_t(depth), '\x0f');
        // The braces balance at each depth and a record end follows, so the depth is the sole
        // reason for 65 to fail where 64 passes.
        bytes += Bytes(std::size_t(depth), '\x10') + "\x11";
        BinaryReader r(bytes, 21800);
        ACIS::AcisTokenList tokens;
        EXPECT_EQ(abCode([&] { r.stream.readUnknownTokens(tokens); }), depth <= 64 ? 0 : 2) << depth;
        // The count must be back at 0 after a throw as well; otherwise levels left over from a
        // failed record would use up the limit for the next one on this stream.
        EXPECT_EQ(r.stream.nesting(), 0);
    }
}
} // namespace acis_sab_tokens_test
