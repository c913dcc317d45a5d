// Copy-on-write arrays: growth, sharing, index checks and element lifetimes.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "runtime/objects/WzArray.h"
#include "runtime/errors/WzError.h"
#include "runtime/text/WzString.h"
#include "support/WzTestSupport.h"

namespace
{
using wztest::thrownCode;
using IntArray = WzArray<int>;
using StrArray = WzArray<WzString>;

// Appends one value at a time, so growBy decides the spare room: with 0 the array ends exactly
// full, which the tests below use to force a reallocation.
IntArray makeInts(std::initializer_list<int> values, int growBy = -200)
{
    IntArray a(0, growBy);
    for (int v : values) a.append(v);
    return a;
}

std::vector<int> toVector(const IntArray& a)
{
    return std::vector<int>(a.begin(), a.end());
}

TEST(ArrayTest, GrowthRule)
{
    struct Case
    {
        const char* what;
        std::function<IntArray()> make;
        std::uint32_t capacity;
    };
    // A negative grow-by is a percentage added to the capacity: -200 takes 5 to 15, -100 takes 4
    // to 8. A positive one rounds the needed length up to a multiple, so 9 with 8 gives 16.
    // reserve skips the rule and takes the number as given.
    const Case cases[] = {
        {"default array first resize to 5", [] { IntArray a; a.resize(5, 1); return a; }, 5},
        {"then a sixth element triples", [] { IntArray a; a.resize(5, 1); a.append(6); return a; }, 15},
        {"grow-by 8 rounds up to a multiple", [] { IntArray a(0, 8); a.setLogicalLength(9); return a; }, 16},
        {"grow-by -100 doubles", [] { IntArray a(4, -100); a.resize(4, 0); a.resize(5, 0); return a; }, 8},
        {"grow-by 0 gives what is asked", [] { IntArray a(2, 0); a.resize(2, 0); a.append(1); return a; }, 3},
        {"reserve above gives exactly n", [] { IntArray a(4, 8); a.reserve(13); return a; }, 13},
        {"reserve below changes nothing", [] { IntArray a(10, 8); a.reserve(3); return a; }, 10},
    };
    for (const Case& c : cases) EXPECT_EQ(c.make().physicalLength(), c.capacity) << c.what;

    IntArray a;
    EXPECT_EQ(a.length(), 0u);
    EXPECT_EQ(a.physicalLength(), 0u);
    a.resize(5, 7);
    // A count of 1 shows that the resize moved the array off the common empty buffer onto its own.
    EXPECT_EQ(a.bufferReferenceCount(), 1);
    EXPECT_EQ(a.growLength(), -200);
}

TEST(ArrayTest, CopiesShareUntilOneWrites)
{
    IntArray a = makeInts({1, 2, 3});
    IntArray b = a;
    // begin() does not detach, so equal pointers prove that both arrays use one buffer.
    EXPECT_EQ(a.begin(), b.begin());
    EXPECT_EQ(a.bufferReferenceCount(), 2);
    // The writable index detaches b first, which leaves a as the only owner of the old buffer.
    b[1] = 20;
    EXPECT_EQ(toVector(a), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(toVector(b), (std::vector<int>{1, 20, 3}));
    EXPECT_EQ(a.bufferReferenceCount(), 1);

    // Unshared writes stay in place while the capacity suffices.
    a.reserve(10);
    // The length goes from 3 to 4, 5 and back to 4, within the reserved 10, so the address must
    // hold.
    const int* before = a.begin();
    a.append(4);
    a.insertAt(0, 0);
    a.removeAt(2);
    EXPECT_EQ(a.begin(), before);

    // Self-assignment is harmless; reserve within capacity does not unshare.
    const IntArray& alias = a;
    // a is the sole owner here, so an assignment that let go of the old buffer before taking the
    // new one would free the elements it is about to keep.
    a = alias;
    IntArray c = a;
    c.reserve(2);
    EXPECT_EQ(c.begin(), a.begin());
    // An empty range inserts nothing and does not unshare either.
    c.insertRange(c.begin(), a.begin(), a.begin());
    EXPECT_EQ(c.begin(), a.begin());
    // Nor does reading through a const view.
    const IntArray& cc = c;
    EXPECT_EQ(cc[0], 0);
    EXPECT_EQ(c.begin(), a.begin());
}

TEST(ArrayTest, DetachKeepsAtLeastTheCapacity)
{
    IntArray a(6, 4);
    for (int i = 0; i < 5; ++i) a.append(i);
    IntArray b = a;
    b.setAt(0, 9);
    EXPECT_EQ(b.physicalLength(), 8u);  // 6 rounded up to a multiple of 4
    // The detached copy takes over the grow-by too, so its later growth follows the same rule.
    EXPECT_EQ(b.growLength(), 4);
}

TEST(ArrayTest, EmptyArraysDoNotCopyTheSharedEmptyBuffer)
{
    IntArray a;
    EXPECT_EQ(a.beginWritable(), nullptr);
    EXPECT_EQ(a.endWritable(), nullptr);
    // The count covers all holders of the common empty buffer; more than 1 shows that asking for
    // writable pointers gave this array no buffer of its own.
    EXPECT_GT(a.bufferReferenceCount(), 1);
    EXPECT_EQ(a.asArrayPtr(), nullptr);
    a.clear();
    EXPECT_GT(a.bufferReferenceCount(), 1);
}

TEST(ArrayTest, IndexErrorsLeaveTheArrayUnchanged)
{
    struct Case
    {
        const char* what;
        std::function<void(IntArray&)> op;
        WzResult code;
    };
    // Each case runs on {1, 2, 3}. insertAt accepts 0 to 3, the other index calls 0 to 2. The end
    // of removeRange is inclusive, so (1, 3) goes one too far where (1, 2) would fit. Bad pointers
    // given to insertRange answer with eInvalidInput, those given to erase with eInvalidIndex.
    const Case cases[] = {
        {"getAt at length", [](IntArray& a) { static_cast<const IntArray&>(a).getAt(3); }, eInvalidIndex},
        {"writable at length", [](IntArray& a) { a[3] = 1; }, eInvalidIndex},
        {"setAt far out", [](IntArray& a) { a.setAt(0xFFFFFFFFu, 1); }, eInvalidIndex},
        {"removeAt at length", [](IntArray& a) { a.removeAt(3); }, eInvalidIndex},
        {"insertAt past length", [](IntArray& a) { a.insertAt(4, 1); }, eInvalidIndex},
        {"removeRange reversed", [](IntArray& a) { a.removeRange(2, 1); }, eInvalidIndex},
        {"removeRange at length", [](IntArray& a) { a.removeRange(3, 3); }, eInvalidIndex},
        {"removeRange past end", [](IntArray& a) { a.removeRange(1, 3); }, eInvalidIndex},
        {"erase outside", [](IntArray& a) { a.erase(a.begin() + 2, a.begin() + 5); }, eInvalidIndex},
        {"insertRange past end", [](IntArray& a) { int v = 0; a.insertRange(a.begin() + 4, &v, &v + 1); }, eInvalidInput},
        {"insertRange reversed", [](IntArray& a) { int v[2] = {}; a.insertRange(a.begin(), v + 1, v); }, eInvalidInput},
    };
    for (const Case& c : cases)
    {
        IntArray a = makeInts({1, 2, 3});
        // The second owner makes an early detach visible: a call that detached before checking its
        // arguments would change the address compared below.
        IntArray shared = a;
        EXPECT_EQ(thrownCode([&] { c.op(a); }), c.code) << c.what;
        EXPECT_EQ(toVector(a), (std::vector<int>{1, 2, 3})) << c.what;
        EXPECT_EQ(a.begin(), shared.begin()) << c.what << ": detached before the check";
    }
    IntArray empty;
    EXPECT_EQ(thrownCode([&] { empty.first(); }), eInvalidIndex);
    EXPECT_EQ(thrownCode([&] { empty.last(); }), eInvalidIndex);
    EXPECT_EQ(thrownCode([&] { empty.removeLast(); }), eInvalidIndex);
    // The index error is the specific class.
    EXPECT_THROW(empty.getAt(0), WzError_InvalidIndex);
}

TEST(ArrayTest, InsertAndRemove)
{
    IntArray a = makeInts({1, 2, 3});
    a.insertAt(3, 4);  // at the length: append
    a.insertAt(0, 0);
    EXPECT_EQ(toVector(a), (std::vector<int>{0, 1, 2, 3, 4}));
    a.removeRange(1, 2);
    EXPECT_EQ(toVector(a), (std::vector<int>{0, 3, 4}));
    // erase takes a half-open range, unlike removeRange, so this drops just the 0 and returns the
    // place where 3 now stands.
    int* next = a.erase(a.begin(), a.begin() + 1);
    EXPECT_EQ(next, a.begin());
    EXPECT_EQ(*next, 3);
    const int more[] = {7, 8};
    a.insertRange(a.begin() + 1, more, more + 2);
    EXPECT_EQ(toVector(a), (std::vector<int>{3, 7, 8, 4}));
    const std::uint32_t cap = a.physicalLength();
    // Removing everything from an unshared array keeps its buffer, so the capacity is there for
    // the next append.
    a.removeRange(0, a.length() - 1);
    EXPECT_TRUE(a.isEmpty());
    EXPECT_EQ(a.physicalLength(), cap);
    // An empty array gives null here even though it still holds capacity.
    EXPECT_EQ(a.erase(a.begin(), a.begin()), nullptr);
}

TEST(ArrayTest, ArgumentsTakenFromTheArrayItself)
{
    // Inserting element 3 at index 1 inserts its old value, with and without
    // reallocation; the same for a fill value and a range from the array.
    for (bool roomy : {false, true})
    {
        IntArray a = makeInts({10, 11, 12, 13}, 0);
        if (roomy) a.reserve(16);
        const std::uint32_t cap = a.physicalLength();
        // The argument refers to a slot of the array itself. Shifting in place leaves 12 at index
        // 3, so the 13 has to be taken before the move; when reallocating, it has to be taken
        // before the old buffer goes.
        a.insertAt(1, a.begin()[3]);
        EXPECT_EQ(toVector(a), (std::vector<int>{10, 13, 11, 12, 13})) << roomy;
        // Confirms that the two rounds took different paths: full at 4 it reallocates, with 16
        // reserved it stays.
        EXPECT_EQ(a.physicalLength() > cap, !roomy);

        IntArray b = makeInts({5, 6}, 0);
        if (roomy) b.reserve(16);
        b.resize(5, b.begin()[1]);
        EXPECT_EQ(toVector(b), (std::vector<int>{5, 6, 6, 6, 6})) << roomy;

        // Byte and wider elements of plain memory fill every new slot.
        WzArray<std::uint8_t> bytes;
        for (std::uint8_t v : {std::uint8_t(0x00), std::uint8_t(0xA5), std::uint8_t(0x7F)}) bytes.append(v);
        if (roomy) bytes.reserve(300);
        // Fills 258 new slots, not a multiple of 4, so a fill that works in wider blocks must also
        // get its tail right.
        bytes.resize(261, bytes.begin()[1]);
        ASSERT_EQ(bytes.length(), 261u);
        EXPECT_EQ(bytes[0], 0x00);
        EXPECT_EQ(bytes[2], 0x7F);
        for (std::uint32_t i = 3; i < 261; ++i) EXPECT_EQ(bytes[i], 0xA5) << i;
        EXPECT_EQ(bytes[1], 0xA5);
        WzArray<double> wide;
        wide.append(-1.5);
        wide.append(2.25);
        if (roomy) wide.reserve(64);
        wide.resize(37, wide.begin()[0]);
        ASSERT_EQ(wide.length(), 37u);
        EXPECT_EQ(wide[1], 2.25);
        for (std::uint32_t i = 2; i < 37; ++i) EXPECT_EQ(wide[i], -1.5) << i;

        IntArray c = makeInts({1, 2, 3}, 0);
        if (roomy) c.reserve(16);
        // Shifting up by two moves the source values 2 and 3 to indices 3 and 4. Reading through
        // the old pointers after that would give 2 and 1.
        c.insertRange(c.begin(), c.begin() + 1, c.begin() + 3);
        EXPECT_EQ(toVector(c), (std::vector<int>{2, 3, 1, 2, 3})) << roomy;
    }
    StrArray s;
    s.append(u"a");
    s.append(u"b");
    // Strings own memory, so a late read could meet a moved or destroyed object. {a, b} becomes
    // {b, a, b} here and {b, b, a, b} with the next call.
    s.insertAt(0, s.begin()[1]);
    s.insertAt(1, s.begin()[2]);
    ASSERT_EQ(s.length(), 4u);
    EXPECT_EQ(s[0], u"b");
    EXPECT_EQ(s[1], u"b");
    EXPECT_EQ(s[2], u"a");
    EXPECT_EQ(s[3], u"b");
}

// Records destruction order.
struct Noisy
{
    Noisy() = default;
    explicit Noisy(int id) : m_id(id) {}
    Noisy(const Noisy&) = default;
    Noisy& operator=(const Noisy&) = default;
    ~Noisy()
    {
        // Id 0 is not logged, which keeps default-constructed elements out of the expected order.
        if (s_log && m_id) s_log->push_back(m_id);
    }
    int m_id = 0;
    // Null turns logging off. It is set only after the arrays are filled, because the temporaries
    // given to append carry ids as well.
    static std::vector<int>* s_log;
};
std::vector<int>* Noisy::s_log = nullptr;

TEST(ArrayTest, ObjectElementsLiveAsLongAsTheirLastBuffer)
{
    std::vector<int> log;
    {
        WzArray<Noisy> a;
        a.append(Noisy(1));
        a.append(Noisy(2));
        a.append(Noisy(3));
        WzArray<Noisy> b = a;
        Noisy::s_log = &log;
        // b still holds the buffer, so dropping a's reference destroys no element.
        a = WzArray<Noisy>();
        EXPECT_TRUE(log.empty());
        b.removeAt(0);  // last slot destroyed after the move down
        // 2 and 3 are assigned one slot down over 1 and 2, so the object destroyed is the leftover
        // 3 in the last slot, not 1.
        EXPECT_EQ(log, (std::vector<int>{3}));
        b.setLogicalLength(4);  // default-constructed elements
        EXPECT_EQ(b[3].m_id, 0);
        // Growing from 2 to 4 may move the elements to a larger buffer and log the old slots, so
        // the log starts afresh before the scope ends.
        log.clear();
    }
    // Destroyed from the last to the first.
    EXPECT_EQ(log, (std::vector<int>{3, 2}));
    // The log is local to this test, so the static pointer must not outlive it.
    Noisy::s_log = nullptr;

    StrArray s;
    s.setLogicalLength(2);
    EXPECT_TRUE(s[1].isEmpty());
}

TEST(ArrayTest, SizesBeyondThirtyTwoBitsAreRefused)
{
    WzArray<double> a;
    a.append(1.0);
    struct Case
    {
        const char* what;
        std::function<void()> op;
    };
    // With 8-byte doubles, 0x20000000 elements need 2^32 bytes, one more than 32 bits can hold. A
    // product cut to 32 bits would be 0 and pass for a tiny request, so the size must be checked
    // before anything is allocated.
    const Case cases[] = {
        {"reserve past the 32-bit block", [&] { a.reserve(0x20000000u); }},
        {"logical length past it", [&] { a.setLogicalLength(0xFFFFFFFFu); }},
        {"resize past it", [&] { a.resize(0x7FFFFFFFu, 0.0); }},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(thrownCode(c.op), eOutOfMemory) << c.what;
        EXPECT_EQ(a.length(), 1u) << c.what;
        EXPECT_EQ(a[0], 1.0) << c.what;
    }
}

// Setting the length an array already has writes nothing: the buffer may be
// the empty one every empty array shares, or one shared with copies other
// threads read.
TEST(ArrayThreadSafetyTest, SameLengthLeavesSharedBuffersAlone)
{
    const IntArray shared = makeInts({4, 5, 6});
    // Each thread writes its own slot, and the slots are read after the joins, so the counts need
    // no lock.
    std::vector<int> failures(4, 0);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back([&, t] {
            // The threads wait for one another here so that their rounds overlap.
            ready.fetch_add(1);
            while (ready.load() < 4) std::this_thread::yield();
            for (int round = 0; round < 200; ++round)
            {
                IntArray empty;
                empty.setLogicalLength(0);
                empty.resize(0, 7);
                IntArray copy = shared;
                copy.setLogicalLength(3);
                copy.resize(3, 9);
                if (!empty.isEmpty() || IntArray().length() != 0) ++failures[t];
                // An equal address shows that neither call detached the copy, and the values show
                // that the fill value 9 was not written.
                if (copy.begin() != shared.begin() || toVector(copy) != std::vector<int>{4, 5, 6}) ++failures[t];
            }
        });
    }
    for (std::thread& th : threads) th.join();
    for (int t = 0; t < 4; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
    // With all copies gone the count must be back at exactly 1; a lost update between threads
    // would leave it off.
    EXPECT_EQ(shared.bufferReferenceCount(), 1);
}

TEST(ArrayTest, SmartPointerElementsKeepTheirCounts)
{
    // Counted objects stored and shuffled through arrays.
    struct Obj : WzRxObject
    {
    };
    WzRxObjectPtr p = WzRxObjectImpl<Obj, WzRxObject>::createObject();
    {
        WzArray<WzRxObjectPtr> a;
        for (int i = 0; i < 4; ++i) a.append(p);
        // p itself plus four elements make 5. Copying the array next adds nothing, since both
        // arrays share one buffer.
        EXPECT_EQ(p->referenceCount(), 5u);
        WzArray<WzRxObjectPtr> b = a;
        b.insertAt(1, WzRxObjectPtr());
        // The insert detaches b, which copies the four pointers and takes 5 to 9; the null pointer
        // counts for nothing.
        EXPECT_EQ(p->referenceCount(), 9u);
        b.removeRange(0, 2);
        // Slots 0 to 2 hold p, null and p, so removing them gives back two references, not three.
        EXPECT_EQ(p->referenceCount(), 7u);
    }
    EXPECT_EQ(p->referenceCount(), 1u);
}

} // namespace
