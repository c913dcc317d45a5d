// Runtime dictionaries: slots, the free-slot chain, key orders and iterators.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "runtime/RxTestClasses.h"
#include "runtime/objects/WzRxDictionaryTemplate.h"

namespace
{
class DictionaryTest : public RxRuntimeFixture
{
protected:
    static WzRxObjectPtr obj() { return rxCreateCounted<RxBase>(); }

    // Keys met by an iterator of the given order, in order, with their slots.
    static std::vector<std::pair<std::u16string, std::uint32_t>> walk(WzRxDictionary* pDict, int order)
    {
        std::vector<std::pair<std::u16string, std::uint32_t>> out;
        WzRxDictionaryIteratorPtr it = pDict->newIterator(order);
        for (; !it->done(); it->next())
        {
            EXPECT_TRUE(it->object());
            out.emplace_back(it->key().chars(), it->id());
        }
        return out;
    }
};

TEST_F(DictionaryTest, CaseRulesOfTheTwoKinds)
{
    struct Case
    {
        const char* what;
        WzRxDictionaryPtr dict;
        bool caseSensitive;
    };
    const Case cases[] = {
        {"made by the dictionary class", newRxDictionary(), true},
        {"case-insensitive", newCaseInsensitiveDictionary(), false},
        {"system registry", rxSystemRegistry(), false},
        {"class dictionary", rxClassDictionary(), false},
        {"service dictionary", rxServiceDictionary(), false},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(c.dict) << c.what;
        EXPECT_EQ(c.dict->isCaseSensitive(), c.caseSensitive) << c.what;
    }
    for (int i = 0; i < 2; ++i)
    {
        WzRxDictionary* pDict = cases[i].dict.get();
        WzRxObjectPtr a = obj(), b = obj();
        EXPECT_FALSE(pDict->putAt(u"Name", a.get()));
        WzRxObjectPtr prev = pDict->putAt(u"NAME", b.get());
        EXPECT_EQ(pDict->numEntries(), cases[i].caseSensitive ? 2u : 1u) << cases[i].what;
        EXPECT_EQ(prev.get(), cases[i].caseSensitive ? nullptr : a.get()) << cases[i].what;
        EXPECT_EQ(pDict->getAt(u"name").get(), cases[i].caseSensitive ? nullptr : b.get()) << cases[i].what;
    }
    EXPECT_EQ(rxClassDictionary().get(), m_pClassDict.get());
}

TEST_F(DictionaryTest, DictionaryClassMustBeRegistered)
{
    WzRxDictionary::rxUninit();
    try
    {
        newRxDictionary();
        ADD_FAILURE();
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eNotInitializedYet);
    }
    WzRxDictionary::rxInit();
}

TEST_F(DictionaryTest, RegistryEntriesThatAreNotDictionaries)
{
    rxSetSystemRegistry(nullptr);
    EXPECT_FALSE(rxSystemRegistry());
    EXPECT_FALSE(rxClassDictionary());
    EXPECT_FALSE(rxServiceDictionary());
    WzRxDictionaryPtr registry = newCaseInsensitiveDictionary();
    registry->putAt(u"ClassDictionary", obj().get());
    rxSetSystemRegistry(registry.get());
    EXPECT_FALSE(rxClassDictionary());
    rxSetSystemRegistry(m_pRegistry.get());
}

TEST_F(DictionaryTest, FreedSlotsAreReusedAndTheLastSlotShortensTheTable)
{
    WzRxDictionaryPtr d = newRxDictionary();
    std::uint32_t id = 99;
    for (const char16_t* key : {u"k0", u"k1", u"k2"}) d->putAt(key, obj().get());
    EXPECT_EQ(d->indexOf(u"k1"), 1u);
    EXPECT_TRUE(d->remove(u"k1"));
    EXPECT_EQ(d->numEntries(), 2u);
    EXPECT_FALSE(d->hasIndex(1));
    EXPECT_EQ(d->keyAt(1), u"k1");  // the key text stays in the freed slot
    EXPECT_EQ(walk(d.get(), kDictBySlot), (std::vector<std::pair<std::u16string, std::uint32_t>>{{u"k0", 0}, {u"k2", 2}}));

    d->putAt(u"new", obj().get(), &id);
    EXPECT_EQ(id, 1u);
    EXPECT_EQ(d->numEntries(), 3u);

    // Removing the last slot drops it from the table: the next key takes slot 2 again.
    EXPECT_TRUE(d->remove(u"k2"));
    EXPECT_THROW(d->keyAt(2), WzError_InvalidIndex);
    d->putAt(u"again", obj().get(), &id);
    EXPECT_EQ(id, 2u);

    // Two freed slots come back most recent first.
    d->remove(u"k0");
    d->remove(u"new");
    d->putAt(u"x", obj().get(), &id);
    EXPECT_EQ(id, 1u);
    d->putAt(u"y", obj().get(), &id);
    EXPECT_EQ(id, 0u);
    d->putAt(u"z", obj().get(), &id);
    EXPECT_EQ(id, 3u);
    EXPECT_EQ(d->numEntries(), 4u);
}

TEST_F(DictionaryTest, SlotOperations)
{
    WzRxDictionaryPtr d = newRxDictionary();
    WzRxObjectPtr a = obj(), b = obj();
    d->putAt(u"a", a.get());
    d->putAt(u"b", b.get());

    EXPECT_EQ(d->indexOf(u"absent"), WzRxDictionary::kNoIndex);
    EXPECT_FALSE(d->getAtIndex(2));
    EXPECT_FALSE(d->removeAtIndex(7));
    EXPECT_FALSE(d->remove(u"absent"));
    EXPECT_FALSE(d->newIterator(3));
    EXPECT_FALSE(d->newIterator(-1));
    EXPECT_FALSE(d->setKeyAt(2, u"c"));
    try
    {
        d->putAtIndex(2, a.get());
        ADD_FAILURE();
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eKeyNotFound);
    }

    EXPECT_EQ(d->putAtIndex(0, b.get()).get(), a.get());
    EXPECT_EQ(d->getAt(u"a").get(), b.get());
    EXPECT_EQ(a->referenceCount(), 1u);

    // Removing by slot takes exactly that slot.
    EXPECT_EQ(d->removeAtIndex(1).get(), b.get());
    EXPECT_FALSE(d->has(u"b"));
    EXPECT_TRUE(d->has(u"a"));
    // A freed slot cannot be filled by number: no key would reach the value.
    d->putAt(u"c", a.get());
    d->remove(u"a");
    EXPECT_FALSE(d->hasIndex(0));
    EXPECT_THROW(d->putAtIndex(0, a.get()), WzError);
}

TEST_F(DictionaryTest, NullValuesCountAsKeysButNotAsEntriesOfIterators)
{
    WzRxDictionaryPtr d = newRxDictionary();
    std::uint32_t id = 0;
    d->putAt(u"empty", nullptr, &id);
    d->putAt(u"full", obj().get());
    EXPECT_TRUE(d->has(u"empty"));
    EXPECT_EQ(d->numEntries(), 2u);
    EXPECT_FALSE(d->hasIndex(id));
    for (int order : {kDictByKey, kDictBySlot, kDictBySlotDescending})
        EXPECT_EQ(walk(d.get(), order).size(), 1u) << order;
}

TEST_F(DictionaryTest, IteratorOrders)
{
    WzRxDictionaryPtr d = newRxDictionary();
    for (const char16_t* key : {u"delta", u"alpha", u"charlie", u"bravo"}) d->putAt(key, obj().get());
    d->remove(u"charlie");
    using Walk = std::vector<std::pair<std::u16string, std::uint32_t>>;
    EXPECT_EQ(walk(d.get(), kDictByKey), (Walk{{u"alpha", 1}, {u"bravo", 3}, {u"delta", 0}}));
    EXPECT_EQ(walk(d.get(), kDictBySlot), (Walk{{u"delta", 0}, {u"alpha", 1}, {u"bravo", 3}}));
    EXPECT_EQ(walk(d.get(), kDictBySlotDescending), (Walk{{u"bravo", 3}, {u"alpha", 1}, {u"delta", 0}}));

    WzRxDictionaryPtr empty = newRxDictionary();
    for (int order : {kDictByKey, kDictBySlot, kDictBySlotDescending})
    {
        WzRxDictionaryIteratorPtr it = empty->newIterator(order);
        EXPECT_TRUE(it->done());
        EXPECT_FALSE(it->next());
        EXPECT_THROW(it->key(), WzError_InvalidIndex);
        EXPECT_THROW(it->id(), WzError_InvalidIndex);
    }

    // The iterator keeps its dictionary alive.
    WzRxDictionaryIteratorPtr it = d->newIterator(kDictBySlot);
    WzRxDictionary* raw = d.get();
    d = nullptr;
    EXPECT_EQ(raw->numEntries(), 3u);
    EXPECT_EQ(it->key(), u"delta");
}

TEST_F(DictionaryTest, RenamedKeysAreSortedOnTheNextLookup)
{
    WzRxDictionaryPtr d = newRxDictionary();
    for (const char16_t* key : {u"a", u"b", u"c"}) d->putAt(key, obj().get());
    EXPECT_TRUE(d->setKeyAt(0, u"z"));
    EXPECT_FALSE(d->has(u"a"));
    EXPECT_EQ(d->indexOf(u"z"), 0u);
    using Walk = std::vector<std::pair<std::u16string, std::uint32_t>>;
    EXPECT_EQ(walk(d.get(), kDictByKey), (Walk{{u"b", 1}, {u"c", 2}, {u"z", 0}}));

    // Two slots under one key: a lookup finds one of them.
    EXPECT_TRUE(d->setKeyAt(1, u"c"));
    const std::uint32_t found = d->indexOf(u"c");
    EXPECT_TRUE(found == 1u || found == 2u);
    EXPECT_EQ(d->numEntries(), 3u);
}

// Keys close together in the case-insensitive order: case variants, common
// starts, prefixes, punctuation and spaces, control characters, letters past
// ASCII and combining marks, the empty key.
const char16_t* const kCloseKeys[] = {
    u"", u"a", u"A", u"b", u"AcDbEntity", u"ACDBENTITY", u"acdbentity", u"AcDbEntityX", u"AcDbEnt", u"AcDb_Entity",
    u"AcDb-Entity", u"AcDb Entity", u"AcDb.Entity", u"AcDb~", u"AcDb`", u"AcDb\x01Entity", u"AcDb\tEntity",
    u"AcDb\x7f", u"AcDb\u00e4", u"AcDb\u00c4", u"AcDba\u0301", u"AcDb\u00e1", u"AcDb\u00ad", u"Layer0", u"Layer00",
    u"LAYER0", u"Layer 0", u"layer", u"LAYER", u"Lay", u"~", u"_", u" ", u"\u0130", u"i", u"I", u"\u00df", u"ss",
    u"SS", u"\U00010400", u"\U00010428"};

TEST_F(DictionaryTest, CaseInsensitiveKeysKeepTheCollationOrderWhateverTheFillOrder)
{
    auto less = [](const WzString& x, const WzString& y) { return x.compareNoCase(y) < 0; };
    std::mt19937 random(7u);
    for (int round = 0; round < 4; ++round)
    {
        std::vector<WzString> keys(std::begin(kCloseKeys), std::end(kCloseKeys));
        std::shuffle(keys.begin(), keys.end(), random);
        WzRxDictionaryPtr d = newCaseInsensitiveDictionary();
        // The first key of each class of equal keys names its entry; the
        // last value put under the class is its value.
        std::vector<WzString> named;
        std::vector<WzRxObjectPtr> values;
        for (const WzString& k : keys)
        {
            WzRxObjectPtr v = obj();
            d->putAt(k, v.get());
            const auto it = std::find_if(named.begin(), named.end(), [&](const WzString& n) { return n.compareNoCase(k) == 0; });
            if (it == named.end())
            {
                named.push_back(k);
                values.push_back(v);
            }
            else
                values[std::size_t(it - named.begin())] = v;
        }
        for (std::size_t i = 0; i < named.size(); ++i)
            for (const WzString& k : keys)
            {
                if (k.compareNoCase(named[i]) == 0)
                {
                    ASSERT_EQ(d->getAt(k).get(), values[i].get()) << round;
                }
            }

        // Half the keys go and come back in another order: freed slots are
        // reused under new keys.
        std::vector<WzString> gone(named.begin(), named.begin() + std::ptrdiff_t(named.size() / 2));
        for (const WzString& k : gone) ASSERT_TRUE(d->remove(k)) << round;
        for (const WzString& k : gone) ASSERT_FALSE(d->has(k)) << round;
        std::shuffle(gone.begin(), gone.end(), random);
        for (const WzString& k : gone) d->putAt(k, obj().get());

        std::vector<WzString> expected = named;
        std::sort(expected.begin(), expected.end(), less);
        auto keysByKey = [&] {
            std::vector<std::u16string> out;
            for (const auto& [key, id] : walk(d.get(), kDictByKey)) out.push_back(key);
            return out;
        };
        std::vector<std::u16string> expectedText;
        for (const WzString& k : expected) expectedText.emplace_back(k.chars());
        ASSERT_EQ(keysByKey(), expectedText) << round;

        // A slot renamed to a key past ASCII and one renamed to a plain name
        // are placed anew, and found under their new keys in any case.
        const std::uint32_t first = d->indexOf(expected.front()), last = d->indexOf(expected.back());
        ASSERT_TRUE(d->setKeyAt(first, u"AcDb\u00c4ntity"));
        ASSERT_TRUE(d->setKeyAt(last, u"ACDBENTITYY"));
        EXPECT_EQ(d->indexOf(u"acdb\u00e4NTITY"), first) << round;
        EXPECT_EQ(d->indexOf(u"AcDbEntityy"), last) << round;
        expectedText.front() = u"AcDb\u00c4ntity";
        expectedText.back() = u"ACDBENTITYY";
        std::vector<WzString> renamed;
        for (const std::u16string& t : expectedText) renamed.emplace_back(t.c_str());
        std::sort(renamed.begin(), renamed.end(), less);
        expectedText.clear();
        for (const WzString& k : renamed) expectedText.emplace_back(k.chars());
        EXPECT_EQ(keysByKey(), expectedText) << round;
    }
}

// A case-insensitive dictionary holds an entry per file a drawing depends on,
// which a drawing can name by the hundred thousand: what speeds up its
// lookups must not make its entries larger than those of an ordinal one.
TEST(DictionaryItem, CaseInsensitiveEntriesAreNoLargerThanOrdinalOnes)
{
    EXPECT_LE(sizeof(WzBaseDictionaryImpl<lessnocase<WzString>>::Item), sizeof(WzRxDictionaryItemImpl));
}

TEST_F(DictionaryTest, LazyMutexOfACaseSensitiveDictionaryIsNeverMadeOnOneThread)
{
    WzRxObjectImpl<WzRxCaseSensitiveDictionaryImpl> dict;
    dict.addReference();  // lives on the stack
    dict.putAt(u"a", obj().get());
    dict.getAt(u"a");
    { WzRxDictionaryIteratorPtr it = dict.newIterator(kDictByKey); }
    EXPECT_FALSE(dict.mutex().isCreated());

    globalThreadCounter().increase();
    dict.getAt(u"a");
    EXPECT_TRUE(dict.mutex().isCreated());
    globalThreadCounter().decrease();
    dict.remove(u"a");
}

} // namespace
