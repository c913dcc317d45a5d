// The run-time dictionary with case-insensitive keys: the case rules of
// lookups, the key order, kept spellings, slots and the lock its iterators hold.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxDictionary.h"
#include "platform/WzPlatformText.h"
#include "runtime/text/WzString.h"
#include "support/WzTestSupport.h"

namespace
{
// Checks how the run-time dictionary treats case, order, slots and locking, using small counted
// objects as values. Each test builds its own dictionary, fills it through putAt and looks entries
// up again by key and by slot. Order is read through an iterator, which also holds the
// dictionary's lock for as long as it lives.
class Value : public WzRxObject
{
public:
    void addReference() override { ++m_nRefs; }
    void releaseReference() override
    {
        if (--m_nRefs == 0) delete this;
    }
    std::atomic<int> m_nRefs{1};
};

WzRxObjectPtr value()
{
    // A new Value already counts one reference, which the smart pointer takes over; adding another
    // would keep the count from reaching zero.
    return WzRxObjectPtr(new Value(), kWzAttach);
}

// The keys are copied out, and the iterator ends with the loop, so the dictionary is unlocked
// again on return.
std::vector<std::u16string> keysInOrder(WzRxDictionary* pDict, int order)
{
    std::vector<std::u16string> keys;
    for (WzRxDictionaryIteratorPtr it = pDict->newIterator(order); !it->done(); it->next())
        keys.emplace_back(it->key().chars());
    return keys;
}

TEST(CaseInsensitiveDictionaryTest, KeysEqualApartFromCaseAreOneEntry)
{
    struct Case
    {
        const char16_t* stored;
        const char16_t* asked;
        bool same;
    };
    const Case cases[] = {
        {u"Foo", u"FOO", true},
        {u"layer0", u"LAYER0", true},
        {u"\u00c4rger", u"\u00e4RGER", true},        // letters beyond ASCII
        {u"\u041c\u043e\u0441\u043a\u0432\u0430", u"\u041c\u041e\u0421\u041a\u0412\u0410", true},
        {u"Foo", u"Foo ", false},
        {u"cafe", u"caf\u00e9", false},              // an accent is not a case
        {u"A", u"", false},
    };
    for (const Case& c : cases)
    {
        WzRxDictionaryPtr d = createRuntimeDictionary();
        ASSERT_FALSE(d->isCaseSensitive());
        WzRxObjectPtr first = value(), second = value();
        // Both ids start equal, so for differing keys the id comparison below also fails if putAt
        // leaves them unwritten.
        std::uint32_t id1 = 99, id2 = 99;
        d->putAt(c.stored, first.get(), &id1);
        const WzRxObjectPtr previous = d->putAt(c.asked, second.get(), &id2);
        const std::string what = wztest::narrow(WzString(c.stored)) + " / " + wztest::narrow(WzString(c.asked));
        EXPECT_EQ(d->numEntries(), c.same ? 1u : 2u) << what;
        EXPECT_EQ(previous.get(), c.same ? first.get() : nullptr) << what;
        EXPECT_EQ(id1 == id2, c.same) << what;
        // Storing "Foo" and then "FOO" leaves one entry that holds the second value under the
        // spelling "Foo". Storing "Foo" and then "Foo " leaves two, and "Foo" still gives the
        // first value.
        EXPECT_EQ(d->getAt(c.stored).get(), c.same ? second.get() : first.get()) << what;
        EXPECT_EQ(d->indexOf(c.asked), id2) << what;
        // The entry keeps the spelling it was made with.
        EXPECT_EQ(d->keyAt(id1), WzString(c.stored)) << what;
        if (c.same)
        {
            EXPECT_EQ(d->remove(c.asked).get(), second.get()) << what;
            EXPECT_FALSE(d->has(c.stored)) << what;
        }
    }
}

TEST(CaseInsensitiveDictionaryTest, KeyOrderIgnoresCase)
{
    WzRxDictionaryPtr d = createRuntimeDictionary();
    for (const char16_t* key : {u"cherry", u"Banana", u"apple", u"Apricot", u"banana split"})
        d->putAt(key, value().get());
    // A plain comparison of character codes would put "Apricot" and "Banana" ahead of "apple", as
    // capitals have lower codes.
    EXPECT_EQ(keysInOrder(d.get(), kDictByKey),
              (std::vector<std::u16string>{u"apple", u"Apricot", u"Banana", u"banana split", u"cherry"}));
    EXPECT_EQ(keysInOrder(d.get(), kDictBySlot),
              (std::vector<std::u16string>{u"cherry", u"Banana", u"apple", u"Apricot", u"banana split"}));

    // A renamed slot is found under its new name in any case after resorting.
    ASSERT_TRUE(d->setKeyAt(0, u"Aardvark"));
    // Slot 0 held "cherry", the last key in order; the new name moves it to the front by key while
    // its slot number stays 0.
    EXPECT_EQ(d->indexOf(u"AARDVARK"), 0u);
    EXPECT_EQ(keysInOrder(d.get(), kDictByKey).front(), u"Aardvark");
}

TEST(CaseInsensitiveDictionaryTest, FreedSlotsKeepTheirKeyUntilReused)
{
    WzRxDictionaryPtr d = createRuntimeDictionary();
    for (const char16_t* key : {u"Zero", u"One", u"Two"}) d->putAt(key, value().get());
    EXPECT_TRUE(d->remove(u"ONE"));
    EXPECT_FALSE(d->hasIndex(1));
    // Removing "One" does not shift "Two" down: slot 1 stays empty, its old key readable by slot
    // but no longer found by name.
    EXPECT_EQ(d->keyAt(1), u"One");
    EXPECT_EQ(d->indexOf(u"one"), WzRxDictionary::kNoIndex);
    EXPECT_EQ(keysInOrder(d.get(), kDictBySlotDescending), (std::vector<std::u16string>{u"Two", u"Zero"}));
    std::uint32_t id = 0;
    d->putAt(u"uno", value().get(), &id);
    // The new key takes the freed slot 1 instead of opening slot 3, which brings the count back to
    // three.
    EXPECT_EQ(id, 1u);
    EXPECT_EQ(d->numEntries(), 3u);
}

TEST(CaseInsensitiveDictionaryTest, AnIteratorKeepsOtherThreadsOut)
{
    WzRxDictionaryPtr d = createRuntimeDictionary();
    d->putAt(u"Key", value().get());
    std::atomic<bool> done{false};
    // Created before the other thread starts, so the lock is already held when that thread calls
    // getAt.
    WzRxDictionaryIteratorPtr it = d->newIterator(kDictByKey);
    // The owning thread may still use the dictionary.
    EXPECT_TRUE(d->has(u"KEY"));
    std::thread other([&] {
        d->getAt(u"key");
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(done.load());
    // The iterator must go before join(): the other thread waits in getAt for its lock, and
    // joining first would never return.
    it = nullptr;
    other.join();
    EXPECT_TRUE(done.load());
}

} // namespace
