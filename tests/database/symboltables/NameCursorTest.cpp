// The name cursor: reading, searching and the string operations, and name
// repair in single- and double-byte code pages without touching the
// process locale.

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "database/symboltables/WzDbNameCursor.h"
#include "runtime/text/WzCharMapper.h"
#include "tests/support/WzTestSupport.h"

namespace name_cursor_test
{
using wztest::thrownCode;

TEST(NameCursorTest, ReadsFindsAndCutsWithinItsLength)
{
    const WzString name(u"abcdefghij");
    NameCursor c = NameCursor::init(name, kCodePageAnsi1252);
    EXPECT_EQ(c.peekChar(), u'a');
    EXPECT_EQ(c.peekChar(), u'a');  // peeking does not move on
    // The first peek has already taken up 'a', so this step moves on to 'b'. On a cursor not yet
    // peeked, such as t below, the first nextChar gives the first character itself.
    EXPECT_EQ(c.nextChar(), u'b');
    // Searches and cuts work on the whole name, not on what is left to read: 'j' is at 9 although
    // the cursor has moved on to 'b'.
    EXPECT_EQ(c.find(u'j'), 9u);
    EXPECT_EQ(c.find(u'z'), NameCursor::kNotFound);
    // The answer is the lowest index in the name that holds one of the characters, here 'd' at 3.
    EXPECT_EQ(c.findOneOf(u"xyzd"), 3u);
    EXPECT_EQ(c.findOneOf(u"xyz"), NameCursor::kNotFound);
    EXPECT_EQ(c.left(3), WzString(u"abc"));
    EXPECT_EQ(c.right(2), WzString(u"ij"));
    EXPECT_EQ(c.left(50), name);
    EXPECT_EQ(c.right(0), WzString());
    // The tail overwrites the end so that the length stays 10: 8 characters kept plus 2. A tail of
    // 10 or more replaces the name entirely and is not cut.
    EXPECT_EQ(c.withTail(WzString(u"$1")), WzString(u"abcdefgh$1"));
    EXPECT_EQ(c.withTail(WzString(u"0123456789")), WzString(u"0123456789"));
    EXPECT_EQ(c.withTail(WzString(u"0123456789AB")), WzString(u"0123456789AB"));
    EXPECT_EQ(c.replaceChar(u'c', u'_'), WzString(u"ab_defghij"));
    EXPECT_EQ(c.append(WzString(u"!")), WzString(u"abcdefghij!"));
    EXPECT_EQ(c.upperCase(), WzString(u"ABCDEFGHIJ"));
    // From 'b' at index 1, eight steps reach 'j' at 9. Each further step gives 0, so reading past
    // the end is repeatable.
    for (int i = 0; i < 8; ++i) c.nextChar();
    EXPECT_EQ(c.nextChar(), 0);
    EXPECT_EQ(c.nextChar(), 0);

    // Up to the terminator: a length of -1.
    NameCursor t = NameCursor::initTerminated(u"xy", kCodePageAnsi1252);
    EXPECT_EQ(t.length, -1);
    EXPECT_EQ(t.nextChar(), u'x');
    EXPECT_EQ(t.nextChar(), u'y');
    EXPECT_EQ(t.nextChar(), 0);
    EXPECT_EQ(t.find(u'q'), NameCursor::kNotFound);
}

TEST(NameCursorTest, LongNamesKeepTheirIndexes)
{
    // Past 32,767 characters an index stays an index (no sign bit to test).
    std::u16string text(40000, u'a');
    text[39999] = u'z';
    const WzString name(text.c_str());
    const NameCursor c = NameCursor::init(name, kCodePageAnsi1252);
    // 39999 held in a signed 16-bit number would be -25537, which a test for negative results
    // would take for a miss.
    EXPECT_EQ(c.find(u'z'), 39999u);
    EXPECT_EQ(c.right(1), WzString(u"z"));
    const WzString longest(std::u16string(0xFFFE, u'b').c_str());
    // 0xFFFE characters is the longest name accepted; one more is refused with eInvalidInput.
    EXPECT_EQ(NameCursor::init(longest, kCodePageAnsi1252).size(), 0xFFFE);
    const WzString tooLong(std::u16string(0xFFFF, u'b').c_str());
    EXPECT_EQ(thrownCode([&] { NameCursor::init(tooLong, kCodePageAnsi1252); }), eInvalidInput);
}

TEST(NameCursorTest, RepairInSeveralCodePagesLeavesTheLocaleAlone)
{
    struct Case
    {
        const char16_t* name;
        WzCodePageId codePage;
        const char16_t* repaired;
    };
    // A '*' survives only as the first character, so "**" gives "*_". Letters the code page holds
    // are upper-cased, and each character it lacks becomes one '_', whatever its byte count
    // elsewhere.
    const Case cases[] = {
        {u"*u2 a.b", kCodePageAscii, u"*U2_A_B"},
        {u"a*b", kCodePageAscii, u"A_B"},
        {u"**", kCodePageAnsi1252, u"*_"},
        {u"$x-y_z|w", kCodePageAnsi1252, u"$X-Y_Z|W"},
        {u"caf\u00e9 1", kCodePageAnsi1252, u"CAF\u00c9_1"},
        {u"\u0436\u0443\u043a", kCodePageAnsi1252, u"___"},
        {u"\u0436\u0443\u043a", kCodePageAnsi1251, u"\u0416\u0423\u041a"},
        {u"caf\u00e9", kCodePageAnsi1251, u"CAF_"},
        {u"\u56f3\u9762 a", kCodePageAnsi932, u"\u56f3\u9762_A"},
        {u"\u56f3\u9762", kCodePageAnsi1252, u"__"},
        {u"\u00bd\u00a7", kCodePageAnsi1252, u"__"},  // held by the code page, yet no letters
        {u"", kCodePageAnsi1252, u""},
    };
    // A null locale only queries. The text is copied because a later setlocale call may overwrite
    // the returned buffer.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    for (const Case& c : cases)
    {
        const WzString name(c.name);
        NameCursor cursor = NameCursor::init(name, c.codePage);
        cursor.nextChar();  // repair starts from the beginning whatever was read
        EXPECT_EQ(wztest::narrow(cursor.repaired()), wztest::narrow(WzString(c.repaired)))
            << wztest::narrow(name) << " in " << c.codePage;
        EXPECT_EQ(std::string(std::setlocale(LC_ALL, nullptr)), before);
    }
}
} // namespace name_cursor_test
