/*
 * Checks the text classes through their public calls: WzString with its copy-on-write blocks and
 * lazily built 8-bit form, WzConstString, which starts out on a caller's literal, and the 8-bit
 * WzAnsiString with its code page. Many tests follow one path: build a string, copy it, change one
 * of the two, then compare text with str() and block addresses with sharesBlock(). The system ANSI
 * code page is state shared by all tests in the process. Expectations such as "caf\xE9" need it to
 * read 0xE9 as U+00E9, so the test that switches it to 1251 sets 1252 before it ends. Two tests
 * run several threads over the same strings to check that copying and lazy conversion do not
 * disturb other readers.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "runtime/text/WzCharMapper.h"
#include "runtime/errors/WzError.h"
#include "runtime/text/WzString.h"

namespace wzstringtest {

// Copies exactly getLength() units instead of stopping at a NUL, so a wrong length or a stray
// embedded NUL makes a comparison fail rather than go unseen.
std::u16string str(const WzString& s)
{
    return std::u16string(s.chars(), static_cast<std::size_t>(s.getLength()));
}

// Whether two strings use one block: writing through a raw buffer of one shows in the other.
bool sharesBlock(const WzString& a, const WzString& b)
{
    // Equal addresses prove sharing only while both strings are alive. A temporary such as
    // s.mid(-3, 99) lives to the end of the full expression, so it can be passed here directly.
    return a.chars() == b.chars();
}

TEST(WzString, EmptyStringsShareOneBlockAndAllocateNothing)
{
    const WzString a;
    // The cast selects the 16-bit constructor; a null text must give the same result as no text.
    const WzString b(static_cast<const char16_t*>(nullptr));
    const WzString c(u"");
    const WzString d(u'x', 0);
    EXPECT_EQ(a.getLength(), 0);
    EXPECT_TRUE(a.isEmpty());
    EXPECT_STREQ(a.ansiChars(), "");
    // ASSERT rather than EXPECT, because the next line dereferences the pointer.
    ASSERT_NE(a.chars(), nullptr);
    EXPECT_EQ(a.chars()[0], 0);
    EXPECT_TRUE(sharesBlock(a, b));
    EXPECT_TRUE(sharesBlock(a, c));
    EXPECT_TRUE(sharesBlock(a, d));
}

TEST(WzString, CopiesShareUntilOneIsWritten)
{
    WzString a(u"hello");
    WzString b(a);
    EXPECT_TRUE(sharesBlock(a, b));
    // The block is shared at this point, so setAt must give b a block of its own before writing;
    // otherwise a would read "jello" too.
    b.setAt(0, u'j');
    EXPECT_EQ(str(a), u"hello");
    EXPECT_EQ(str(b), u"jello");
    EXPECT_FALSE(sharesBlock(a, b));

    WzString c;
    c = a;
    EXPECT_TRUE(sharesBlock(a, c));
    // Appending is a write as well: c has to leave the block it shares with a before the text
    // grows.
    c += u"!";
    EXPECT_EQ(str(a), u"hello");
    EXPECT_EQ(str(c), u"hello!");

    WzString d(a);
    d.makeUpper();
    EXPECT_EQ(str(a), u"hello");
    EXPECT_EQ(str(d), u"HELLO");
}

TEST(WzString, LockedStringsAreCopiedNotShared)
{
    WzString a(u"abc");
    // From here the caller may write through p at any time, unseen by the string. A copy made
    // while the lock is held therefore needs its own block, or the write to p[0] below would also
    // change b.
    char16_t* p = a.lockBuffer();
    WzString b(a);
    EXPECT_FALSE(sharesBlock(a, b));
    p[0] = u'x';
    EXPECT_EQ(str(a), u"xbc");
    EXPECT_EQ(str(b), u"abc");
    WzString c;
    c = a;
    EXPECT_FALSE(sharesBlock(a, c));
    // Unlocking makes the block shareable again, which the copy d shows. Writing through p after
    // this would reach d as well.
    a.unlockBuffer();
    WzString d(a);
    EXPECT_TRUE(sharesBlock(a, d));

    // Clearing a locked string keeps its buffer.
    WzString e(u"text");
    char16_t* q = e.lockBuffer();
    e.clear();
    EXPECT_EQ(e.getLength(), 0);
    EXPECT_EQ(e.chars(), q);
    e.unlockBuffer();
}

TEST(WzString, ConstStringMovesToTheHeapWhenWritten)
{
    static const char16_t kText[] = u"Standard";
    WzConstString k(kText);
    // The constant string uses the array itself, so kText must outlive it; static storage ensures
    // that here.
    EXPECT_EQ(k.chars(), kText);
    EXPECT_EQ(k.getLength(), 8);
    const WzString copy(k);
    EXPECT_EQ(str(copy), u"Standard");
    // A plain copy holds its own characters, so it does not depend on how long the literal's
    // storage lasts.
    EXPECT_NE(copy.chars(), kText);
    // kText is a const array, so changing it in place would be undefined behaviour. The string has
    // to move its text to a block of its own first, and the checks below confirm that the array
    // still reads "Standard".
    k.makeUpper();
    EXPECT_EQ(str(k), u"STANDARD");
    EXPECT_NE(k.chars(), kText);
    EXPECT_EQ(std::u16string(kText), u"Standard");
    EXPECT_EQ(str(copy), u"Standard");

    // Assigned text is copied: the constant string never points at a caller's buffer.
    WzConstString k2(u"ByLayer");
    {
        const WzString temp(u"temporary");
        k2 = temp.chars();
    }
    // temp was destroyed at the closing brace, so this reads k2's own copy of the text.
    EXPECT_EQ(str(k2), u"temporary");
    k2.clear();
    EXPECT_TRUE(k2.isEmpty());
}

TEST(WzString, MoveLeavesTheSourceEmptyButNeverStealsAConstantBlock)
{
    WzString a(u"abc");
    WzString b(std::move(a));
    EXPECT_EQ(str(b), u"abc");
    // Reading a after the move is deliberate: the class promises an empty source, not merely a
    // valid one.
    EXPECT_TRUE(a.isEmpty());  // NOLINT(bugprone-use-after-move)
    WzString c;
    {
        WzConstString k(u"ACAD");
        // The cast makes the argument a WzString rvalue, so the ordinary move assignment receives
        // a string that sits on a literal. k is gone by the time c is read, and c must still hold
        // "ACAD".
        c = std::move(static_cast<WzString&>(k));
    }
    EXPECT_EQ(str(c), u"ACAD");
}

TEST(WzString, SearchMidLeftRight)
{
    const WzString s(u"hello");
    EXPECT_EQ(str(s.mid(1, 3)), u"ell");
    EXPECT_EQ(str(s.mid(5)), u"");
    EXPECT_EQ(str(s.mid(7, 1)), u"");
    // A negative start becomes 0 and the count is not reduced by it: mid(-2, 2) yields two units,
    // "he", not an empty string.
    EXPECT_EQ(str(s.mid(-2, 2)), u"he");
    EXPECT_EQ(str(s.mid(2, 100)), u"llo");
    // Start plus count does not fit in an int here. The range must be limited without forming that
    // sum, and a start beyond the end gives an empty result.
    EXPECT_EQ(str(s.mid(0x7FFFFFF0, 0x7FFFFFF0)), u"");
    // Same overflow with a valid start: only 5 - 3 = 2 units remain, so the huge count is cut to
    // 2.
    EXPECT_EQ(str(s.mid(3, 0x7FFFFFFF)), u"lo");
    EXPECT_EQ(str(s.left(-1)), u"");
    EXPECT_EQ(str(s.left(2)), u"he");
    EXPECT_EQ(str(s.right(10)), u"hello");
    EXPECT_EQ(str(s.right(2)), u"lo");
    // When the clamped range covers the whole text, no new block is made. The same holds for
    // left(5) on five units.
    EXPECT_TRUE(sharesBlock(s.mid(-3, 99), s));
    EXPECT_TRUE(sharesBlock(s.left(5), s));

    EXPECT_EQ(s.find(u'l'), 2);
    EXPECT_EQ(s.findLast(u'l'), 3);
    // The start index is itself searched, so starting on the second 'l' finds it at 3. A negative
    // start counts as 0, as the -4 case below shows.
    EXPECT_EQ(s.find(u'l', 3), 3);
    EXPECT_EQ(s.find(u'l', 5), -1);
    EXPECT_EQ(s.find(u'l', -4), 2);
    EXPECT_EQ(s.find(u'z'), -1);
    EXPECT_EQ(s.find(u""), 0);
    EXPECT_EQ(s.find(u"lo"), 3);
    EXPECT_EQ(s.find(u"l", 4), -1);
    // An empty pattern matches at the start index as long as that is not past the length: 5 is the
    // end of "hello" and is accepted, 6 is not.
    EXPECT_EQ(s.find(u"", 5), 5);
    EXPECT_EQ(s.find(u"", 6), -1);
    // The argument is a set, not a sequence: the answer is the lowest position holding one of its
    // characters, here 'l' at 2 before 'o' at 4.
    EXPECT_EQ(s.findOneOf(u"ol"), 2);
    EXPECT_EQ(s.findOneOf(u"xyz"), -1);
    EXPECT_EQ(str(s.spanExcluding(u"lo")), u"he");
    EXPECT_EQ(str(s.spanExcluding(u"xyz")), u"hello");
    EXPECT_EQ(WzString().find(u'a'), -1);
}

// One row of the edit table; each edit is run on a fresh "hello".
struct EditCase
{
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    int (*edit)(WzString&);
    // The meaning depends on the call: replace and remove return how many matches they handled,
    // while insert and removeChars return the new length. So removing 2 of 5 characters gives 3.
    int result;
    const char16_t* text;
};

TEST(WzString, ReplaceInsertRemove)
{
    const EditCase cases[] = {
        {"replace text", [](WzString& s) { return s.replace(u"l", u"LL"); }, 2, u"heLLLLo"},
        {"replace by empty", [](WzString& s) { return s.replace(u"l", nullptr); }, 2, u"heo"},
        {"replace shrinks", [](WzString& s) { return s.replace(u"hello", u"x"); }, 1, u"x"},
        {"replace to nothing", [](WzString& s) { return s.replace(u"hello", u""); }, 1, u""},
        {"replace absent", [](WzString& s) { return s.replace(u"z", u"y"); }, 0, u"hello"},
        {"replace empty pattern", [](WzString& s) { return s.replace(u"", u"y"); }, 0, u"hello"},
        {"replace char", [](WzString& s) { return s.replace(u'l', u'L'); }, 2, u"heLLo"},
        {"replace same char", [](WzString& s) { return s.replace(u'l', u'l'); }, 0, u"hello"},
        {"remove char", [](WzString& s) { return s.remove(u'l'); }, 2, u"heo"},
        {"removeChars past end", [](WzString& s) { return s.removeChars(1, 100); }, 1, u"h"},
        {"removeChars middle", [](WzString& s) { return s.removeChars(1, 2); }, 3, u"hlo"},
        {"removeChars negative index", [](WzString& s) { return s.removeChars(-5, 1); }, 4, u"ello"},
        {"removeChars nothing", [](WzString& s) { return s.removeChars(5, 1); }, 5, u"hello"},
        {"insert past end", [](WzString& s) { return s.insert(99, u"x"); }, 6, u"hellox"},
        {"insert before start", [](WzString& s) { return s.insert(-3, u"ab"); }, 7, u"abhello"},
        {"insert char", [](WzString& s) { return s.insert(2, u'-'); }, 6, u"he-llo"},
        {"insert empty", [](WzString& s) { return s.insert(2, u""); }, 5, u"hello"},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        const WzString original(u"hello");
        // s starts out sharing original's block, so each row also checks that the edit does not
        // leak into another holder.
        WzString s(original);
        EXPECT_EQ(c.edit(s), c.result);
        EXPECT_EQ(str(s), c.text);
        EXPECT_EQ(str(original), u"hello");
    }
}

TEST(WzString, ReplacementContainingThePatternIsNotReplacedAgain)
{
    WzString s(u"aaa");
    // Scanning has to continue behind the inserted text. Three matches of one unit each become two
    // units, giving six; rescanning the replacement would keep finding new matches.
    EXPECT_EQ(s.replace(u"a", u"aa"), 3);
    EXPECT_EQ(str(s), u"aaaaaa");
}

TEST(WzString, EditsWithTheirOwnText)
{
    WzString s(u"ab");
    // The argument points into the string being edited, so its characters must be used before that
    // block is shifted or released. "ab" put into "ab" at index 1 gives a + ab + b = "aabb".
    s.insert(1, s.chars());
    EXPECT_EQ(str(s), u"aabb");
    s += s;
    EXPECT_EQ(str(s), u"aabbaabb");
    // The source is the tail of the string's own block: skipping two units of "aabbaabb" leaves
    // "bbaabb". Releasing the old block before copying would read freed memory.
    s = s.chars() + 2;
    EXPECT_EQ(str(s), u"bbaabb");
    // The pattern is the string's whole text, so there is one match and the result is just "z".
    // The pattern must stay readable while the result is built.
    s.replace(s.chars(), u"z");
    EXPECT_EQ(str(s), u"z");
}

TEST(WzString, Concatenation)
{
    WzString s(u"ab");
    // Appending a NUL with += adds nothing, and the length stays 2.
    s += u'\0';
    EXPECT_EQ(s.getLength(), 2);
    s += static_cast<const char16_t*>(nullptr);
    EXPECT_EQ(str(s), u"ab");
    s += "cd";
    EXPECT_EQ(str(s), u"abcd");

    // Unlike +=, operator+ keeps the NUL as a real character: 4 + 1 gives length 5, with the NUL
    // at index 4.
    const WzString joined = s + u'\0';
    EXPECT_EQ(joined.getLength(), 5);
    EXPECT_EQ(joined.chars()[4], 0);
    EXPECT_EQ(str(u'>' + s + u"<"), u">abcd<");
    EXPECT_EQ(str(u"[" + s + WzString(u"]")), u"[abcd]");
}

TEST(WzString, Trimming)
{
    WzString a(u"ab \t\n");
    a.trimRight();
    EXPECT_EQ(str(a), u"ab");
    // Blanks are not limited to ASCII: the ideographic space U+3000 and the no-break space U+00A0
    // are trimmed too.
    WzString b(u"\u3000 \u00A0ab");
    b.trimLeft();
    EXPECT_EQ(str(b), u"ab");
    WzString c(u"xxabxx");
    // The trim calls return the string itself, so they can be chained and both act on c.
    c.trimLeft(u'x').trimRight(u'x');
    EXPECT_EQ(str(c), u"ab");
    WzString d(u"-+ab+-");
    d.trimRight(u"+-").trimLeft(u"+-");
    EXPECT_EQ(str(d), u"ab");
    WzString e(u"  ");
    e.trimRight();
    EXPECT_TRUE(e.isEmpty());
    WzString f(u"ab");
    f.trimLeft(static_cast<const char16_t*>(nullptr));
    EXPECT_EQ(str(f), u"ab");
}

// Reading and writing have different limits. For "abc" charAt accepts 0 to 3, while setAt accepts
// 0 to 2, since overwriting the terminator would leave the text without an end.
TEST(WzString, IndexErrors)
{
    WzString s(u"abc");
    EXPECT_EQ(s.charAt(2), u'c');
    EXPECT_EQ(s.charAt(3), 0);  // the terminator
    for (int index : {-1, 4, 0x7FFFFFFF}) {
        SCOPED_TRACE(index);
        try {
            (void)s.charAt(index);
            // Reached only if charAt did not throw; FAIL records the failure and returns from the
            // test.
            FAIL() << "no error";
        } catch (const WzError_InvalidIndex& e) {
            EXPECT_EQ(e.code(), eInvalidIndex);
        }
    }
    for (int index : {-1, 3, 100}) {
        SCOPED_TRACE(index);
        EXPECT_THROW(s.setAt(index, u'x'), WzError_InvalidIndex);
    }
    // An empty string has no writable index. Its block is shared with other empty strings, so a
    // write there would show in all of them.
    EXPECT_THROW(WzString().setAt(0, u'x'), WzError_InvalidIndex);
    EXPECT_EQ(str(s), u"abc");
    EXPECT_THROW(WzAnsiString("ab").charAt(3), WzError_InvalidIndex);
}

TEST(WzString, Comparison)
{
    const WzString abc(u"abc");
    EXPECT_EQ(abc.compare(WzString(u"abc")), 0);
    // Results are exactly -1, 0 or 1, not merely negative or positive.
    EXPECT_EQ(abc.compare(WzString(u"abd")), -1);
    EXPECT_EQ(abc.compare(WzString(u"ab")), 1);
    EXPECT_EQ(WzString(u"\uFFFF").compare(WzString(u"a")), 1);  // unsigned units
    EXPECT_TRUE(abc.equalsText(u"abc"));
    EXPECT_TRUE(abc.differsFromText(u"ABC"));
    EXPECT_TRUE(abc == u"abc");
    EXPECT_EQ(abc.compare("abd"), -1);
    EXPECT_EQ(WzString("\xE9", kCodePageAnsi1252).compare("\xE9"), 0);
}

TEST(WzString, CompareNoCaseHandlesNonAsciiLetters)
{
    struct Case
    {
        const char16_t* a;
        const char16_t* b;
        int result;
    } cases[] = {
        {u"Layer", u"LAYER", 0},
        {u"\u00E9t\u00E9", u"\u00C9T\u00C9", 0},        // accented Latin
        {u"\u0434\u043E\u043C", u"\u0414\u041E\u041C", 0},  // Cyrillic
        {u"\u03C3", u"\u03A3", 0},                        // Greek
        {u"a", u"B", -1},
        {u"B", u"a", 1},
        {u"e", u"\u00E9", -1},  // accents still count
        {u"", u"a", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(reinterpret_cast<const char*>(c.a)));
        EXPECT_EQ(WzString(c.a).compareNoCase(WzString(c.b)), c.result);
    }
}

TEST(WzString, CaseMappingIsNotLimitedToAscii)
{
    WzString s(u"stra\u00DFe \u00E9t\u00E9 \u0434\u043E\u043C");
    s.makeUpper();
    // Sharp s has no one-to-one capital and stays.
    EXPECT_EQ(str(s), u"STRA\u00DFE \u00C9T\u00C9 \u0414\u041E\u041C");
    s.makeLower();
    EXPECT_EQ(str(s), u"stra\u00DFe \u00E9t\u00E9 \u0434\u043E\u043C");
    WzString pair(u"\U00010428");  // Deseret small letter, a surrogate pair
    // The two surrogates have to be mapped together as one code point, U+10428 to U+10400; neither
    // half has a capital of its own.
    pair.makeUpper();
    EXPECT_EQ(str(pair), u"\U00010400");
}

TEST(WzString, EightBitFormKeepsItsCodePage)
{
    const WzString s("abc", kCodePageAnsi1252);
    EXPECT_EQ(s.getLength(), 3);
    EXPECT_EQ(str(s), u"abc");
    const WzAnsiString a(s, kCodePageAnsi1252);
    // The requested code page matches the one the 8-bit text already has, so the same bytes are
    // handed over; equal addresses prove it.
    EXPECT_EQ(a.chars(), s.ansiChars());  // shared, not converted
    EXPECT_EQ(a.codePage(), kCodePageAnsi1252);

    const WzString cyr("\xC4\xEE\xEC", kCodePageAnsi1251);
    EXPECT_EQ(str(cyr), u"\u0414\u043E\u043C");
    EXPECT_STREQ(cyr.ansiChars(), "\xC4\xEE\xEC");  // the cached form, whatever its code page
    // A different code page forces a conversion by way of the characters: the bytes C4 EE EC in
    // 1251 become 84 AE AC in 866.
    const WzAnsiString koi(cyr, kCodePageDos866);
    EXPECT_STREQ(koi.chars(), "\x84\xAE\xAC");
    EXPECT_EQ(koi.codePage(), kCodePageDos866);

    const WzString jp("\x93\xFA\x96\x7B", kCodePageAnsi932);
    EXPECT_EQ(str(jp), u"\u65E5\u672C");
    const WzString utf8("\xE6\x97\xA5", kCodePageUtf8);
    EXPECT_EQ(str(utf8), u"\u65E5");
    EXPECT_STREQ(WzAnsiString(jp, kCodePageUtf8).chars(), "\xE6\x97\xA5\xE6\x9C\xAC");
}

TEST(WzString, AnsiCacheIsBuiltInTheSystemCodePageAndDroppedOnChange)
{
    WzString s(u"caf\u00E9");
    EXPECT_STREQ(s.ansiChars(), "caf\xE9");
    EXPECT_EQ(s.ansiLength(), 4);
    const WzString shared(s);
    // The 8-bit form was already built for the old text, so the append must drop it; otherwise
    // ansiChars() would still answer "caf\xE9". The other holder of the old text keeps its own
    // form.
    s += u"\u4E2D";
    // A character the code page cannot hold is written as an escape.
    EXPECT_STREQ(s.ansiChars(), "caf\xE9\\U+4E2D");
    EXPECT_STREQ(shared.ansiChars(), "caf\xE9");
    // ... and the escape reads back as the character.
    EXPECT_EQ(str(WzString(s.ansiChars(), kCodePageSystem)), u"caf\u00E9\u4E2D");

    WzString t(u"x");
    t = "\xFC";  // 8-bit text in the system code page
    EXPECT_EQ(str(t), u"\u00FC");
}

TEST(WzString, Format)
{
    WzString s;
    s.format(u"%d-%ls", 7, u"x");
    EXPECT_EQ(str(s), u"7-x");
    // In a 16-bit format string %s takes 16-bit text, while %hs and %S take 8-bit text. Passing
    // the other width would misread the argument.
    s.format(u"%s|%hs|%S", u"wide", "narrow", "narrow2");
    EXPECT_EQ(str(s), u"wide|narrow|narrow2");
    s.format(u"[%ls]", static_cast<const char16_t*>(nullptr));
    EXPECT_EQ(str(s), u"[(null)]");
}

TEST(WzString, RawBufferWrites)
{
    WzString s(u"ab");
    const WzString shared(s);
    // Asking for a writable buffer keeps the present text and leaves the shared block, so the
    // writes through p do not reach shared.
    char16_t* p = s.writableBuffer(10);
    EXPECT_EQ(p[0], u'a');
    p[2] = u'c';
    p[3] = 0;
    // Without a length, the text ends at the first NUL, the one just written at index 3, so the
    // length becomes 3.
    s.commitBuffer();
    EXPECT_EQ(str(s), u"abc");
    EXPECT_EQ(str(shared), u"ab");
    // This call sets the length to 4 at once and keeps "abc" in front. The new unit at index 3
    // must be filled in by the caller.
    char16_t* q = s.getBufferSetLength(4);
    q[3] = u'd';
    EXPECT_EQ(str(s), u"abcd");
    s.commitBuffer(1);
    EXPECT_EQ(str(s), u"a");
    // A length beyond the buffer is refused instead of writing past it.
    EXPECT_THROW(s.commitBuffer(1000), WzError_InvalidIndex);
    WzString e;
    EXPECT_THROW(e.commitBuffer(1), WzError_InvalidIndex);
}

// 0x7FFFFFFF units plus a terminator exceed the range of int. The size must be refused with an
// error, as a wrapped value could lead to a block far too small for the fill.
TEST(WzString, LengthOverflowIsOutOfMemory)
{
    WzString s(u"abc");
    try {
        (void)WzString(u'x', 0x7FFFFFFF);
        FAIL() << "no error";
    } catch (const WzError& e) {
        EXPECT_EQ(e.code(), eOutOfMemory);
    }
}

// Copies of one block are made, read and dropped on several threads; readers
// asking for the 8-bit form must not write into the shared block.
TEST(WzString, SharedBlocksAcrossThreads)
{
    const WzString shared(u"caf\u00E9 shared text");
    std::vector<std::thread> threads;
    // Each thread counts in its own element, so the counters need no lock; they are read after the
    // joins.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&shared, &failures, t] {
            for (int i = 0; i < 2000; ++i) {
                WzString copy(shared);
                if (std::strcmp(copy.ansiChars(), "caf\xE9 shared text") != 0) ++failures[t];
                WzString other;
                other = copy;
                if (other.getLength() != 16) ++failures[t];
            }
        });
    }
    for (std::thread& th : threads) th.join();
    for (int f : failures) EXPECT_EQ(f, 0);
    EXPECT_EQ(std::u16string(shared.chars()), u"caf\u00E9 shared text");
}

// The system code page is read when the wide form is built, so a string
// widened early keeps the old page's reading: copies must stay 8-bit until a
// caller asks for wide characters.
TEST(WzString, EightBitTextIsWidenedOnlyWhenAsked)
{
    // The byte 0xC4 is U+00C4 in page 1252 but U+0414 in 1251, so the resulting character tells
    // which page was active when the text was widened.
    const WzString original("\xC4", kCodePageSystem);
    const WzString copy(original);
    WzString assigned;
    assigned = original;
    WzString appended(u"x");
    WzCharMapper::setSystemAnsiCodePage(1251);
    // The str() calls and the append below must run while 1251 is set, because they are what
    // triggers the widening. Results are kept in locals and compared after 1252 is back, so the
    // checks do not depend on the page.
    const std::u16string copyText = str(copy);
    const std::u16string originalText = str(original);
    const std::u16string assignedText = str(assigned);
    appended += original;
    WzCharMapper::setSystemAnsiCodePage(1252);
    EXPECT_EQ(copyText, u"\u0414");
    EXPECT_EQ(originalText, u"\u0414");
    EXPECT_EQ(assignedText, u"\u0414");
    EXPECT_EQ(str(appended), u"x\u0414");
    // Widening one holder must not move it to another block, so the two still share.
    EXPECT_TRUE(sharesBlock(original, copy));
}

// A text's length and characters are the same whichever is asked first,
// for every form it can start in, and the characters stay where they are.
TEST(WzString, LengthAndCharactersWhicheverIsAskedFirst)
{
    // Static storage lets the captureless lambda in the table use it.
    static const WzConstString constant(u"Tr\u00E8s");
    struct Case
    {
        const char* what;
        // Builds a new string on each call, because asking for the length or the characters may
        // already create a form that the opposite order would then find ready.
        WzString (*make)();
        std::u16string text;
    };
    const Case cases[] = {
        {"wide", [] { return WzString(u"wide \u0416"); }, u"wide \u0416"},
        {"8-bit", [] { return WzString("\xE0 8-bit", kCodePageAnsi1252); }, u"\u00E0 8-bit"},
        {"8-bit empty", [] { return WzString("", kCodePageAnsi1252); }, u""},
        {"empty", [] { return WzString(); }, u""},
        {"constant", [] { return WzString(constant); }, u"Tr\u00E8s"},
        {"copy of 8-bit", [] {
             const WzString eightBit("x\xE9", kCodePageAnsi1252);
             return WzString(eightBit);
         }, u"x\u00E9"},
    };
    for (const Case& c : cases) {
        const WzString lengthFirst = c.make(), charsFirst = c.make();
        const int length = lengthFirst.getLength();
        const char16_t* pChars = charsFirst.chars();
        ASSERT_NE(pChars, nullptr) << c.what;
        EXPECT_EQ(length, int(c.text.size())) << c.what;
        EXPECT_EQ(charsFirst.getLength(), length) << c.what;
        EXPECT_EQ(str(lengthFirst), c.text) << c.what;
        EXPECT_EQ(std::u16string(pChars, std::size_t(length)), c.text) << c.what;
        EXPECT_EQ(pChars[length], u'\0') << c.what;
        // Asking for the length in between must not move the text, since a caller may still hold
        // pChars.
        EXPECT_EQ(charsFirst.chars(), pChars) << c.what;
        EXPECT_EQ(lengthFirst.chars(), lengthFirst.chars()) << c.what;
    }
}

// Several threads read one constant string (shared, private, constant or
// 8-bit only) at once: building its wide or 8-bit form must neither race nor
// move the string to another block under the other readers.
TEST(WzStringThreadSafetyTest, ConcurrentReadersOfOneConstantString)
{
    static const WzConstString constant(u"Standard \u00E9");
    // A missing form is built once and then kept, so a string gives the threads just one chance to
    // collide. New strings in each round repeat that chance.
    for (int round = 0; round < 50; ++round) {
        const WzString alone(u"caf\u00E9 text");
        const WzString shared(u"na\u00EFve text");
        const WzString sharer(shared);
        const WzString eightBit("\xE0 la carte", kCodePageAnsi1252);
        const WzString eightBitCopy(eightBit);
        std::vector<std::thread> threads;
        std::vector<int> failures(4, 0);
        // A starting gate: each thread adds itself and then waits until all four have arrived, so
        // that their first reads overlap.
        std::atomic<int> ready{0};
        for (int t = 0; t < 4; ++t) {
            // t is captured by value because the loop changes it while threads are running; the
            // rest is captured by reference and outlives them thanks to the joins below.
            threads.emplace_back([&, t] {
                ready.fetch_add(1);
                while (ready.load() < 4) std::this_thread::yield();
                if (std::strcmp(alone.ansiChars(), "caf\xE9 text") != 0) ++failures[t];
                if (std::strcmp(shared.ansiChars(), "na\xEFve text") != 0) ++failures[t];
                if (shared.ansiLength() != 10) ++failures[t];
                if (std::strcmp(constant.ansiChars(), "Standard \xE9") != 0) ++failures[t];
                if (str(eightBit) != u"\u00E0 la carte") ++failures[t];
                if (eightBitCopy.getLength() != 10) ++failures[t];
            });
        }
        for (std::thread& th : threads) th.join();
        for (int t = 0; t < 4; ++t) EXPECT_EQ(failures[t], 0) << "round " << round;
        // Readers did not move the strings: copies still share one block.
        EXPECT_TRUE(sharesBlock(shared, sharer));
        EXPECT_TRUE(sharesBlock(eightBit, eightBitCopy));
        EXPECT_STREQ(sharer.ansiChars(), "na\xEFve text");
        if (HasFailure()) break;
    }
}

// Appending grows the block with room to spare; what the string holds is the
// same as if every append had been exact.
TEST(WzString, ManySmallAppends)
{
    WzString text;
    std::u16string expected;
    WzAnsiString bytes;
    std::string expectedBytes;
    for (int i = 0; i < 5000; ++i) {
        const char16_t c = static_cast<char16_t>(u'a' + i % 26);
        text += c;
        expected += c;
        bytes += static_cast<char>('A' + i % 26);
        expectedBytes += static_cast<char>('A' + i % 26);
        // Indexes 0 to 1000 have been appended by now, hence the snapshot length of 1001.
        if (i == 1000) {
            // A copy taken midway is not changed by later appends.
            const WzString snapshot(text);
            const WzAnsiString byteSnapshot(bytes);
            // The block may have spare room, but it is now shared with the snapshot. Appending in
            // place would overwrite the snapshot's terminator, so text must take a new block
            // first.
            text += u'!';
            bytes += '!';
            EXPECT_EQ(snapshot.getLength(), 1001);
            EXPECT_EQ(byteSnapshot.getLength(), 1001);
            expected += u'!';
            expectedBytes += '!';
        }
    }
    EXPECT_EQ(str(text), expected);
    EXPECT_EQ(std::string(bytes.chars(), static_cast<std::size_t>(bytes.getLength())), expectedBytes);
    EXPECT_EQ(text.chars()[text.getLength()], 0);
    EXPECT_EQ(bytes.chars()[bytes.getLength()], 0);
}

TEST(WzAnsiString, BasicsAndCodePage)
{
    WzAnsiString a("hello", kCodePageAnsi1252);
    EXPECT_EQ(a.getLength(), 5);
    EXPECT_EQ(a.codePage(), kCodePageAnsi1252);
    EXPECT_EQ(a.find('l'), 2);
    EXPECT_EQ(a.find("lo"), 3);
    EXPECT_EQ(a.find('l', 4), -1);
    EXPECT_EQ(a.findLast('l'), 3);
    EXPECT_STREQ(a.mid(1, 3).chars(), "ell");
    EXPECT_EQ(a.mid(1, 3).codePage(), kCodePageAnsi1252);
    EXPECT_STREQ(a.left(2).chars(), "he");
    EXPECT_STREQ(a.right(2).chars(), "lo");

    WzAnsiString b(a);
    EXPECT_EQ(b.chars(), a.chars());
    EXPECT_EQ(b.replace("l", "LL"), 2);
    EXPECT_STREQ(b.chars(), "heLLLLo");
    EXPECT_EQ(b.codePage(), kCodePageAnsi1252);
    EXPECT_STREQ(a.chars(), "hello");
    b.makeLower();
    EXPECT_STREQ(b.chars(), "hellllo");
    // "heLLLLo" in lower case has four 'l', and all of them go in one call.
    EXPECT_EQ(b.remove('l'), 4);
    EXPECT_STREQ(b.chars(), "heo");

    // Appending keeps this string's code page.
    b += "!";
    EXPECT_STREQ(b.chars(), "heo!");
    EXPECT_EQ(b.codePage(), kCodePageAnsi1252);
    // The sum takes the code page of its left operand.
    EXPECT_EQ((b + "?").codePage(), kCodePageAnsi1252);

    WzAnsiString empty("", kCodePageAnsi1251);
    // The page passed along with empty text is not kept; it has to be set explicitly, as the next
    // step does.
    EXPECT_EQ(empty.codePage(), kCodePageUndefined);
    empty.setCodePage(kCodePageAnsi1251);
    EXPECT_EQ(empty.codePage(), kCodePageAnsi1251);
    EXPECT_TRUE(empty.isEmpty());

    WzAnsiString f;
    // In an 8-bit format %s takes 8-bit text and %ls takes 16-bit text, which is converted on the
    // way in.
    f.format("%s=%d %ls %.2f", "n", 5, u"w", 1.5);
    EXPECT_STREQ(f.chars(), "n=5 w 1.50");
}

} // namespace wzstringtest
