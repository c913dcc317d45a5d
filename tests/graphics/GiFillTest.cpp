// Fills and hatch patterns: creation by class, copies, tolerant comparison
// and the byte records, including hostile ones.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "GiFixture.h"
#include "gi/WzGiFill.h"
#include "gi/WzGiVariant.h"
#include "runtime/errors/WzError.h"
#include "support/WzTestSupport.h"

namespace gi_fill_test
{
using wztest::thrownCode;

// Checks plain fills and hatch patterns through their class descriptors: byte records, tolerant
// equality, copying and the refusal of bad input. A pattern is also a fill, and its record ends
// with a complete fill record, so several tests play the two classes against each other. Most
// tests start from makePattern, which builds a one-line pattern whose angle and dashes the caller
// can vary while the flag, points and deviation stay fixed.
class GiFillTest : public GiRuntimeTest
{
protected:
    static WzGiHatchPatternPtr makePattern(double angle = 0.5, std::vector<double> dashes = {1.0, -0.5})
    {
        WzGiHatchPatternPtr p = checkedCast<WzGiHatchPattern>(WzGiHatchPattern::desc()->createObject().get());
        WzHatchPatternLine line;
        line.angle = angle;
        line.basePoint = WzGePoint2d(1.0, 2.0);
        line.offset = WzGeVector2d(0.0, 3.0);
        for (const double d : dashes) line.dashes.append(d);
        WzArray<WzHatchPatternLine> lines;
        lines.append(line);
        p->setPatternLines(lines);
        p->setPatternFlag(true);
        p->setDeviation(0.25);
        return p;
    }
};

TEST_F(GiFillTest, RecordsHaveTheirSizesAndReadBack)
{
    WzGiFillPtr fill = checkedCast<WzGiFill>(WzGiFill::desc()->createObject().get());
    ASSERT_TRUE(fill);
    EXPECT_EQ(fill->deviation(), 0.0);
    fill->setDeviation(1.5);
    WzArray<std::uint8_t> bytes;
    fill->saveToBytes(bytes);
    // One tag byte followed by the deviation as an eight-byte double.
    ASSERT_EQ(bytes.length(), 9u);
    EXPECT_EQ(bytes[0], 0);
    double stored = 0.0;
    // The double starts at offset 1, which is not aligned for it, so it is copied out instead of
    // being read through a cast pointer.
    std::memcpy(&stored, bytes.asArrayPtr() + 1, 8);  // little-endian host
    EXPECT_EQ(stored, 1.5);

    const WzGiHatchPatternPtr pattern = makePattern();
    WzArray<std::uint8_t> patternBytes;
    pattern->saveToBytes(patternBytes);
    // The size adds up as 1 tag byte, 4 for the flag, 4 for the line count, 60 for the line and 9
    // for the fill record. The line takes five doubles (40), a dash count (4) and two dashes (16),
    // which puts the closing fill tag at 9 + 60 = 69.
    ASSERT_EQ(patternBytes.length(), 78u);
    EXPECT_EQ(patternBytes[0], 1);
    EXPECT_EQ(patternBytes[1], 1);  // the flag
    EXPECT_EQ(patternBytes[5], 1);  // one line
    EXPECT_EQ(patternBytes[69], 0); // the fill's own tag after the line

    WzGiHatchPatternPtr back = checkedCast<WzGiHatchPattern>(WzGiHatchPattern::desc()->createObject().get());
    // A new pattern has neither flag nor lines, so what is found after loading must have come from
    // the record.
    EXPECT_FALSE(back->patternFlag());
    EXPECT_TRUE(back->patternLines().isEmpty());
    // The return value is the number of bytes consumed, here the whole record.
    EXPECT_EQ(back->loadFromBytes(patternBytes.asArrayPtr(), patternBytes.length()), 78u);
    EXPECT_TRUE(back->isEqualTo(pattern.get()));
    EXPECT_EQ(back->patternLines()[0].dashes[1], -0.5);
    EXPECT_EQ(back->deviation(), 0.25);
}

TEST_F(GiFillTest, TolerantEqualityNeedsTheSameClassFlagAndLines)
{
    const WzGiHatchPatternPtr a = makePattern(0.5);
    // The two angle cases bracket the tolerance: a difference of 1e-11 passes and 1e-9 does not.
    EXPECT_TRUE(a->isEqualTo(makePattern(0.5 + 1e-11).get()));
    EXPECT_FALSE(a->isEqualTo(makePattern(0.5 + 1e-9).get()));
    EXPECT_TRUE(a->isNotEqualTo(makePattern(0.5, {1.0}).get()));
    EXPECT_FALSE(a->isEqualTo(makePattern(0.5, {1.0, -0.6}).get()));
    EXPECT_TRUE(a->isEqualTo(makePattern(std::nan("")).get()));  // a NaN difference fails neither bound
    WzGiHatchPatternPtr flagged = makePattern();
    flagged->setPatternFlag(false);
    EXPECT_FALSE(a->isEqualTo(flagged.get()));
    WzGiFillPtr plain = checkedCast<WzGiFill>(WzGiFill::desc()->createObject().get());
    // The deviation is made equal to the pattern's, so the class is what tells them apart. Both
    // directions are tried because each side runs its own comparison.
    plain->setDeviation(0.25);
    EXPECT_FALSE(a->isEqualTo(plain.get()));
    EXPECT_FALSE(plain->isEqualTo(a.get()));
    EXPECT_FALSE(plain->isEqualTo(nullptr));
}

TEST_F(GiFillTest, CopiesShareLinesAndRefuseOtherKinds)
{
    const WzGiHatchPatternPtr source = makePattern();
    WzGiHatchPatternPtr copy = checkedCast<WzGiHatchPattern>(source->cloneObject().get());
    EXPECT_TRUE(copy->isEqualTo(source.get()));
    EXPECT_EQ(copy->patternLines().asArrayPtr(), source->patternLines().asArrayPtr());  // one shared buffer

    WzGiFillPtr fill = checkedCast<WzGiFill>(WzGiFill::desc()->createObject().get());
    // Copying works from pattern to fill, taking over the deviation, but not back: a plain fill
    // has no lines or flag to give, so the pattern refuses it below.
    fill->copyContentsFrom(source.get());  // a pattern is a fill
    EXPECT_EQ(fill->deviation(), 0.25);
    // An angle other than the default 0.5 lets the later check recognise the target's own line.
    WzGiHatchPatternPtr target = makePattern(2.0);
    EXPECT_EQ(thrownCode([&] { target->copyContentsFrom(fill.get()); }), eNotApplicable);
    EXPECT_EQ(target->patternLines()[0].angle, 2.0);  // unchanged
    const WzRxObjectPtr other = WzGiVariant::desc()->createObject();
    EXPECT_EQ(thrownCode([&] { fill->copyContentsFrom(other.get()); }), eNotApplicable);
    EXPECT_EQ(thrownCode([&] { fill->copyContentsFrom(nullptr); }), eNotApplicable);
}

TEST_F(GiFillTest, HostileRecordsAreRefused)
{
    WzArray<std::uint8_t> good;
    makePattern()->saveToBytes(good);
    const std::vector<std::uint8_t> bytes(good.begin(), good.end());
    WzGiHatchPatternPtr p = checkedCast<WzGiHatchPattern>(WzGiHatchPattern::desc()->createObject().get());
    // Every truncation fails cleanly.
    for (std::size_t n = 0; n < bytes.size(); ++n)
        EXPECT_EQ(thrownCode([&] { p->loadFromBytes(bytes.data(), n); }), eInvalidInput) << n;

    std::vector<std::uint8_t> wrong = bytes;
    // Tag 0 marks a plain fill, which the pattern loader must not accept.
    wrong[0] = 0;
    EXPECT_EQ(thrownCode([&] { p->loadFromBytes(wrong.data(), wrong.size()); }), eInvalidInput);
    // A wrong trailing tag keeps the flag and lines just read.
    WzGiHatchPatternPtr q = checkedCast<WzGiHatchPattern>(WzGiHatchPattern::desc()->createObject().get());
    wrong = bytes;
    wrong[69] = 7;
    wrong[1] = 2;  // not 1: the flag reads false
    EXPECT_EQ(thrownCode([&] { q->loadFromBytes(wrong.data(), wrong.size()); }), eInvalidInput);
    EXPECT_FALSE(q->patternFlag());
    EXPECT_EQ(q->patternLines().length(), 1u);
    // Huge counts never size an array beyond the record.
    wrong = bytes;
    // Sets the four bytes of the line count to 0xFFFFFFFF, far more lines than 78 bytes can hold.
    wrong[5] = wrong[6] = wrong[7] = wrong[8] = 0xFF;
    EXPECT_EQ(thrownCode([&] { q->loadFromBytes(wrong.data(), wrong.size()); }), eInvalidInput);
    wrong = bytes;
    // Does the same to the dash count, which lies at 9 + 40 = 49, after the header and the line's
    // five doubles.
    wrong[49] = wrong[50] = wrong[51] = wrong[52] = 0xFF;
    EXPECT_EQ(thrownCode([&] { q->loadFromBytes(wrong.data(), wrong.size()); }), eInvalidInput);
    WzGiFillPtr fill = checkedCast<WzGiFill>(WzGiFill::desc()->createObject().get());
    EXPECT_EQ(thrownCode([&] { fill->loadFromBytes(bytes.data(), bytes.size()); }), eInvalidInput);  // tag 1
    // The length alone would fit a fill record, so it is the null pointer that must be refused.
    EXPECT_EQ(thrownCode([&] { fill->loadFromBytes(nullptr, 9); }), eInvalidInput);
}
} // namespace gi_fill_test
