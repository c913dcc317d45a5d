// The classic xdata item walk over well-formed, truncated and hostile blocks.

#include "database/objectmodel/WzXDataIterator.h"
#include "runtime/errors/WzError.h"
#include "runtime/errors/WzResultCodes.h"
#include "support/WzTestSupport.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace xdata_iterator_test
{
using wztest::thrownCode;
using Bytes = WzArray<std::uint8_t>;

// Takes ints so that values such as 0xFF can be listed without a narrowing error; each is cut to
// its low byte.
Bytes bytesOf(std::initializer_list<int> values)
{
    Bytes bytes;
    for (int v : values) bytes.append(static_cast<std::uint8_t>(v));
    return bytes;
}

// An item starts with one byte holding the code minus 1000, so 1071 is written as 71. Any length
// fields are part of data and are not worked out here.
void appendItem(Bytes& bytes, int code, std::initializer_list<int> data)
{
    bytes.append(static_cast<std::uint8_t>(code - 1000));
    for (int v : data) bytes.append(static_cast<std::uint8_t>(v));
}

// For items of a fixed size, where only the number of data bytes matters to the walk.
void appendZeros(Bytes& bytes, int code, int n)
{
    bytes.append(static_cast<std::uint8_t>(code - 1000));
    for (int i = 0; i < n; ++i) bytes.append(0);
}

// The codes an iterator visits until next answers false.
std::vector<int> walk(WzXDataIterator& it)
{
    std::vector<int> codes;
    if (it.done()) return codes;
    // The code is recorded before moving on, so a damaged item at which next gives up is still
    // listed. The cap of 1000 ends a walk that would not stop.
    do
        codes.push_back(it.groupCode());
    while (it.next() && codes.size() < 1000);
    return codes;
}

// The range runs from start up to but not including end. The array is passed by address, so the
// tests declare it before the iterator and it outlives it.
WzXDataIteratorPtr iteratorOver(Bytes& bytes, std::uint32_t start, std::uint32_t end)
{
    return WzXDataIteratorPtr(new WzRxObjectImpl<WzXDataIterator>(new WzXDataIteratorImpl(&bytes, start, end)),
                              kWzAttach);
}

TEST(XDataIterator, WalksEveryClassicItemKind)
{
    Bytes bytes;
    // The length takes two bytes, low byte first: 3, 0 means three characters, which follow after
    // one more byte.
    appendItem(bytes, 1000, {3, 0, 30, 'a', 'b', 'c'});  // string of three bytes
    appendItem(bytes, 1002, {1});
    appendZeros(bytes, 1003, 8);
    appendItem(bytes, 1004, {2, 0xAA, 0xBB});
    appendZeros(bytes, 1005, 8);
    // These four carry 24 bytes each, the next three 8 bytes.
    for (int code : {1010, 1011, 1012, 1013}) appendZeros(bytes, code, 24);
    for (int code : {1040, 1041, 1042}) appendZeros(bytes, code, 8);
    appendItem(bytes, 1070, {5, 0});
    appendItem(bytes, 1071, {1, 2, 3, 4});

    WzXDataIteratorPtr it = iteratorOver(bytes, 0, bytes.length());
    EXPECT_EQ(walk(*it), (std::vector<int>{1000, 1002, 1003, 1004, 1005, 1010, 1011, 1012, 1013, 1040, 1041,
                                           1042, 1070, 1071}));
    // The last step answers false and leaves the position at the end.
    EXPECT_EQ(it->position(), bytes.length());
    EXPECT_TRUE(it->done());
    EXPECT_FALSE(it->next());
    // A further next at the end neither succeeds nor moves the position.
    EXPECT_EQ(it->position(), bytes.length());
}

TEST(XDataIterator, DataSizesOfTheClassicLayout)
{
    struct Case
    {
        Bytes bytes;
        std::uint32_t dataSize;
    };
    // The length fields count as data, the code byte does not. The first string has 2 length
    // bytes, 1 more byte and 2 characters, so 5; an empty string still has 3, and an empty binary
    // chunk has its 1 length byte.
    const Case cases[] = {
        {bytesOf({0, 2, 0, 30, 'x', 'y'}), 5},
        {bytesOf({0, 0, 0, 30}), 3},
        {bytesOf({4, 0}), 1},
        {bytesOf({70, 1, 0}), 2},
    };
    for (const Case& c : cases)
    {
        // A copy, because the iterator takes a pointer to a non-const array and the cases are
        // const.
        Bytes bytes = c.bytes;
        WzXDataIteratorImpl impl(&bytes, 0, bytes.length());
        EXPECT_EQ(impl.headerSize(), 1u);
        EXPECT_EQ(impl.dataSize(), c.dataSize) << impl.groupCode();
        // Each case is a single item, so the first step already reaches the end.
        EXPECT_FALSE(impl.next());
        EXPECT_EQ(impl.position(), bytes.length());
    }
}

TEST(XDataIterator, NoDataOrEmptyRange)
{
    // An iterator without an implementation object has to answer as finished rather than fail.
    WzRxObjectImpl<WzXDataIterator> none(nullptr);
    EXPECT_TRUE(none.done());
    EXPECT_FALSE(none.next());

    WzXDataIteratorImpl nullBytes(nullptr, 0, 0);
    EXPECT_FALSE(nullBytes.hasData());
    EXPECT_FALSE(nullBytes.next());

    Bytes bytes = bytesOf({70, 1, 0});
    // Start and end may both equal the array length; that is an empty range, not an error.
    WzXDataIteratorImpl empty(&bytes, 3, 3);
    EXPECT_TRUE(empty.done());
    EXPECT_FALSE(empty.next());
    // Reading a code with no item under the position throws, unlike next, which just answers
    // false.
    EXPECT_EQ(thrownCode([&] { empty.groupCode(); }), eInvalidIndex);

    // A range outside the array is refused.
    EXPECT_EQ(thrownCode([&] { WzXDataIteratorImpl bad(&bytes, 0, 4); }), eInvalidIndex);
    // Here both ends lie inside the three bytes, but the start comes after the end.
    EXPECT_EQ(thrownCode([&] { WzXDataIteratorImpl bad(&bytes, 2, 1); }), eInvalidIndex);
}

// Each block holds one good 1070 item followed by a damaged one; the walk
// must stop at the damaged item without reading past the range, which ends
// before further bytes of the array that the item would claim.
TEST(XDataIterator, DamagedItemsEndTheWalkInsideTheBlock)
{
    struct Case
    {
        const char* what;
        std::initializer_list<int> damaged;
        // The error dataSize throws: one code for an item that runs over the range, another for a
        // group code the walk doesn't accept.
        WzResult sizeError;
    };
    const Case cases[] = {
        {"string longer than the block", {0, 0xFF, 0xFF, 30, 'a'}, eInvalidIndex},
        {"string length cut", {0, 5}, eInvalidIndex},
        {"string header only", {0}, eInvalidIndex},
        {"binary chunk longer than the block", {4, 200, 1, 2}, eInvalidIndex},
        {"binary chunk without length", {4}, eInvalidIndex},
        {"point cut short", {10, 0, 0, 0, 0}, eInvalidIndex},
        {"32-bit integer cut short", {71, 1, 2}, eInvalidIndex},
        {"handle cut short", {5, 1, 2, 3}, eInvalidIndex},
        {"code without a value", {50, 1, 2, 3}, eInvalidGroupCode},
        {"application name is no item", {1, 0, 0, 30}, eInvalidGroupCode},
        {"code above 1071", {200, 0, 0}, eInvalidGroupCode},
    };
    for (const Case& c : cases)
    {
        Bytes bytes;
        // Three bytes long, so the damaged item starts at position 3.
        appendItem(bytes, 1070, {7, 0});
        for (int v : c.damaged) bytes.append(static_cast<std::uint8_t>(v));
        const std::uint32_t end = bytes.length();
        // Bytes after the block that a lying length would reach.
        for (int i = 0; i < 300; ++i) bytes.append(0x11);

        WzXDataIteratorPtr it = iteratorOver(bytes, 0, end);
        // The damaged item's code is still readable and so appears in the walk; a first byte of
        // 200 gives 1200.
        EXPECT_EQ(walk(*it), (std::vector<int>{1070, 1000 + *c.damaged.begin()})) << c.what;
        EXPECT_EQ(it->position(), end) << c.what;
        // A second iterator from the start, since the first one has already run to its end.
        WzXDataIteratorImpl impl(&bytes, 0, end);
        ASSERT_TRUE(impl.next()) << c.what;
        EXPECT_EQ(impl.position(), 3u) << c.what;
        EXPECT_EQ(thrownCode([&] { impl.dataSize(); }), c.sizeError) << c.what;
        // dataSize reports the damage by throwing, while next turns it into a plain false and
        // jumps to the end, so the caller's loop finishes normally.
        EXPECT_FALSE(impl.next()) << c.what;
        EXPECT_EQ(impl.position(), end) << c.what;
        EXPECT_TRUE(impl.done()) << c.what;
        EXPECT_FALSE(impl.next()) << c.what;
    }
}

TEST(XDataIterator, WalksOnlyItsOwnGroup)
{
    // Two groups' data back to back; the iterator of the first stops at its end.
    Bytes bytes;
    appendItem(bytes, 1070, {1, 0});
    appendItem(bytes, 1071, {1, 0, 0, 0});
    // The two items take 3 and 5 bytes, so the first group is bytes 0 to 7 and the second starts
    // at 8.
    const std::uint32_t firstEnd = bytes.length();
    appendItem(bytes, 1040, {0, 0, 0, 0, 0, 0, 0, 0});
    WzXDataIteratorPtr first = iteratorOver(bytes, 0, firstEnd);
    EXPECT_EQ(walk(*first), (std::vector<int>{1070, 1071}));
    EXPECT_EQ(first->position(), firstEnd);
    WzXDataIteratorPtr second = iteratorOver(bytes, firstEnd, bytes.length());
    EXPECT_EQ(walk(*second), (std::vector<int>{1040}));
}

TEST(XDataIterator, LongHostileBlockIsWalkedInBoundedSteps)
{
    // 60000 bytes of two-byte-length strings that each claim the maximum.
    Bytes bytes;
    // Each item claims 65535 characters, more than the whole 60000-byte block, so the first step
    // must end the walk instead of trying the next item.
    for (int i = 0; i < 20000; ++i) appendItem(bytes, 1000, {0xFF, 0xFF});
    WzXDataIteratorImpl impl(&bytes, 0, bytes.length());
    EXPECT_FALSE(impl.next());
    EXPECT_EQ(impl.position(), bytes.length());

    // Many small valid items: one step each.
    Bytes many;
    for (int i = 0; i < 20000; ++i) appendItem(many, 1002, {0});
    WzXDataIteratorImpl walker(&many, 0, many.length());
    // The count starts at 1 for the item the iterator stands on before any step; 19999 successful
    // steps make 20000.
    int steps = 1;
    while (walker.next()) ++steps;
    EXPECT_EQ(steps, 20000);
}
} // namespace xdata_iterator_test
