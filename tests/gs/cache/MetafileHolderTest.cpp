// The holder an entity node keeps its records in: one record or an array of
// them, the array's growth and copy-on-write, the kind-tagged store, and the
// references every form holds.

#include <algorithm>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/gs/cache/WzGsEntityNode.h"
#include "runtime/errors/WzError.h"
#include "support/WzTestSupport.h"

namespace gstest
{
namespace
{
using Holder = WzGsEntityNode::MetafileHolder;
using MetafilePtr = WzGsEntityNode::MetafilePtr;

MetafilePtr mhRecord(std::uint32_t aware = WzGsEntityNode::kAwareRecorded)
{
    MetafilePtr m = WzGsEntityNode::createMetafile();
    m->aware = aware;
    return m;
}

std::uint32_t refs(const MetafilePtr& m) { return m->referenceCount(); }

// The holder's array as a list of pointers.
std::vector<const WzGsEntityNode::Metafile*> mhSlots(const Holder& h)
{
    std::vector<const WzGsEntityNode::Metafile*> out;
    for (std::uint32_t k = 0; k < h.length(); ++k) out.push_back(h.at(k));
    return out;
}
}  // namespace

TEST(MetafileHolderTest, ARecordAtAnIndexGrowsTheArrayWithNullsAndHoldsOneReferencePerSlot)
{
    const MetafilePtr m = mhRecord();
    {
        Holder h;
        h.setMetafileAt(3, m.get());
        EXPECT_TRUE(h.isArray());
        EXPECT_EQ(mhSlots(h), (std::vector<const WzGsEntityNode::Metafile*>{nullptr, nullptr, nullptr, m.get()}));
        EXPECT_EQ(refs(m), 2u);
        // The same record again at the same index: no count changes.
        h.setMetafileAt(3, m.get());
        EXPECT_EQ(refs(m), 2u);
        // Stored twice, counted twice; a slot cleared gives its count back.
        h.setMetafileAt(0, m.get());
        EXPECT_EQ(refs(m), 3u);
        h.setMetafileAt(3, nullptr);
        EXPECT_EQ(refs(m), 2u);
        h.setMetafileAt(3, m.get());
        EXPECT_EQ(refs(m), 3u);
    }
    // The holder gone, every slot's reference with it.
    EXPECT_EQ(refs(m), 1u);
}

TEST(MetafileHolderTest, AppendingGrowsTheCapacityByTwoHundredPercent)
{
    // Capacity follows the length plus twice the length, or the length asked
    // for when that is more.
    Holder h;
    std::vector<std::uint32_t> capacities;
    std::vector<MetafilePtr> records;
    for (int i = 0; i < 5; ++i)
    {
        records.push_back(mhRecord());
        h.insertAt(h.length(), records.back().get());
        capacities.push_back(h.capacity());
    }
    EXPECT_EQ(capacities, (std::vector<std::uint32_t>{1, 3, 3, 9, 9}));
    for (const MetafilePtr& m : records) EXPECT_EQ(refs(m), 2u);
    // A resize with a value copies it with a reference per new slot, the
    // value being one of the elements.
    h.resize(8, h.at(1));
    EXPECT_EQ(refs(records[1]), 5u);
    EXPECT_EQ(h.length(), 8u);
    // Shrinking a private buffer releases what it cuts, last to first.
    h.resize(2);
    EXPECT_EQ(refs(records[1]), 2u);
    EXPECT_EQ(refs(records[4]), 1u);
    EXPECT_EQ(h.capacity(), 9u);
}

TEST(MetafileHolderTest, InsertingMovesTheLaterElementsUpAndRefusesAnIndexPastTheEnd)
{
    const MetafilePtr a = mhRecord(), b = mhRecord(), c = mhRecord();
    Holder h;
    h.insertAt(0, a.get());
    h.insertAt(1, c.get());  // at the length: appended
    h.insertAt(1, b.get());
    h.insertAt(0, nullptr);
    EXPECT_EQ(mhSlots(h), (std::vector<const WzGsEntityNode::Metafile*>{nullptr, a.get(), b.get(), c.get()}));
    EXPECT_EQ(wztest::thrownCode([&] { h.insertAt(5, a.get()); }), eInvalidIndex);
    EXPECT_EQ(wztest::thrownCode([&] { h.writableAt(4); }), eInvalidIndex);
    EXPECT_EQ(h.length(), 4u);
    EXPECT_EQ(refs(a), 2u);
}

TEST(MetafileHolderTest, ASharedArrayIsCopiedBeforeAnyWriteAndTheOtherHolderKeepsItsOwn)
{
    const MetafilePtr a = mhRecord(), b = mhRecord(), c = mhRecord();
    Holder first;
    first.setMetafileAt(0, a.get());
    first.setMetafileAt(1, b.get());
    struct Row
    {
        const char* what;
        void (*write)(Holder&, WzGsEntityNode::Metafile*);
        bool copyHasA, copyHasB;
    };
    const Row rows[] = {
        {"set", [](Holder& h, WzGsEntityNode::Metafile* m) { h.setMetafileAt(1, m); }, true, false},
        {"grow", [](Holder& h, WzGsEntityNode::Metafile* m) { h.resize(4, m); }, true, true},
        {"shrink", [](Holder& h, WzGsEntityNode::Metafile*) { h.resize(1); }, true, false},
        {"insert", [](Holder& h, WzGsEntityNode::Metafile* m) { h.insertAt(0, m); }, true, true},
    };
    for (const Row& r : rows)
    {
        Holder copy = first;
        EXPECT_EQ(first.arrayReferenceCount(), 2) << r.what;
        // Sharing holds no extra reference to the records.
        EXPECT_EQ(refs(a), 2u) << r.what;
        r.write(copy, c.get());
        EXPECT_EQ(first.arrayReferenceCount(), 1) << r.what;
        EXPECT_EQ(copy.arrayReferenceCount(), 1) << r.what;
        EXPECT_EQ(mhSlots(first), (std::vector<const WzGsEntityNode::Metafile*>{a.get(), b.get()})) << r.what;
        const std::vector<const WzGsEntityNode::Metafile*> slots = mhSlots(copy);
        EXPECT_EQ(std::find(slots.begin(), slots.end(), a.get()) != slots.end(), r.copyHasA) << r.what;
        EXPECT_EQ(std::find(slots.begin(), slots.end(), b.get()) != slots.end(), r.copyHasB) << r.what;
        EXPECT_EQ(refs(a), r.copyHasA ? 3u : 2u) << r.what;
    }
    // Every copy gone: the first holder's references only.
    EXPECT_EQ(refs(a), 2u);
    EXPECT_EQ(refs(b), 2u);
    EXPECT_EQ(refs(c), 1u);
}

TEST(MetafileHolderTest, AnArrayWhoseSizeCannotBeHeldIsOutOfMemory)
{
    Holder h;
    h.setMetafileAt(0, mhRecord().get());
    EXPECT_EQ(wztest::thrownCode([&] { h.resize(0xFFFFFFFFu); }), eOutOfMemory);
    EXPECT_EQ(wztest::thrownCode([&] { h.setMetafileAt(0xFFFFFFF0u, nullptr); }), eOutOfMemory);
    EXPECT_EQ(h.length(), 1u);
}

TEST(MetafileHolderTest, MakingAnArrayKeepsATaggedRecordAtItsKindAndDropsAnUntaggedOne)
{
    const MetafilePtr m = mhRecord();
    struct Row
    {
        std::uint8_t bitsBefore;
        bool withRecord;
        std::uint8_t bitsAfter;
        std::uint32_t length;
        std::int32_t indexOfRecord;  // -1: released
    };
    for (const Row& r : {Row{0x20 | 0x04 | 0x40, true, 0x01, 3, 2}, Row{0x10, true, 0x01, 2, 1},
                         Row{0x08, true, 0x01, 1, 0}, Row{0x40 | 0x80, true, 0x01, 0, -1},
                         Row{0x40, false, 0x41, 0, -1}})
    {
        Holder h;
        if (r.withRecord) h.setSingle(m.get());
        h.bits = r.bitsBefore;
        h.makeArray();
        EXPECT_EQ(h.bits, r.bitsAfter) << int(r.bitsBefore);
        EXPECT_EQ(h.length(), r.length) << int(r.bitsBefore);
        if (r.indexOfRecord >= 0)
        {
            EXPECT_EQ(h.at(std::uint32_t(r.indexOfRecord)), m.get()) << int(r.bitsBefore);
        }
        EXPECT_EQ(refs(m), r.indexOfRecord >= 0 ? 2u : 1u) << int(r.bitsBefore);
    }
    // Emptying a holder that holds nothing leaves its bits.
    Holder empty;
    empty.bits = 0x40;
    empty.release();
    EXPECT_EQ(empty.bits, 0x40);
}

TEST(MetafileHolderTest, KindTaggedStoresInSequence)
{
    const MetafilePtr first = mhRecord(), second = mhRecord();
    const MetafilePtr regenDependent = mhRecord(WzGsEntityNode::kAwareRecorded | WzGsEntityNode::kAwareRegenType);
    {
        // Kind 1 on an empty holder: the tagged single.
        Holder h;
        h.storeKindTagged(first.get(), 3);
        EXPECT_FALSE(h.isArray());
        EXPECT_EQ(h.single(), first.get());
        EXPECT_EQ(h.bits, 0x10);
        // Kind 0 next: an array by kind, the first at 1, the new one at 0.
        h.storeKindTagged(second.get(), 2);
        EXPECT_TRUE(h.isPerRegenType());
        EXPECT_EQ(mhSlots(h), (std::vector<const WzGsEntityNode::Metafile*>{second.get(), first.get()}));
        EXPECT_EQ(h.bits, 0x01 | 0x08);
        // Kind 2 on the array: its slot; a record of the type marks the holder.
        h.storeKindTagged(regenDependent.get(), 4);
        EXPECT_EQ(h.at(2), regenDependent.get());
        EXPECT_EQ(h.bits, 0x01 | 0x08 | 0x20 | 0x04);
        EXPECT_EQ(refs(first), 2u);
    }
    EXPECT_EQ(refs(first), 1u);
    {
        // The same kind again replaces the record under its tag; a null one
        // empties the holder and clears the type mark, the tag staying.
        Holder h;
        h.storeKindTagged(regenDependent.get(), 4);
        EXPECT_EQ(h.bits, 0x20 | 0x04);
        h.bits |= Holder::kOption;
        h.storeKindTagged(first.get(), 4);
        EXPECT_EQ(h.single(), first.get());
        EXPECT_EQ(refs(regenDependent), 1u);
        EXPECT_EQ(h.bits, 0x20 | Holder::kOption);
        h.storeKindTagged(regenDependent.get(), 4);
        h.storeKindTagged(nullptr, 4);
        EXPECT_FALSE(h.holdsSomething());
        EXPECT_EQ(h.bits, 0x20 | Holder::kOption);
        EXPECT_EQ(refs(regenDependent), 1u);
    }
    {
        // An untagged single is replaced; a null record on an empty holder
        // stores nothing and tags nothing.
        Holder h;
        h.setSingle(first.get());
        h.bits = Holder::kOption;
        h.storeKindTagged(second.get(), 2);
        EXPECT_EQ(h.single(), second.get());
        EXPECT_EQ(h.bits, 0x08);
        EXPECT_EQ(refs(first), 1u);
        Holder none;
        none.storeKindTagged(nullptr, 3);
        EXPECT_FALSE(none.holdsSomething());
        EXPECT_EQ(none.bits, 0);
    }
    // Only kinds 0 to 2 exist.
    Holder h;
    for (const std::int32_t n : {1, 5, -1})
        EXPECT_EQ(wztest::thrownCode([&] { h.storeKindTagged(first.get(), n); }), eInvalidInput) << n;
    EXPECT_FALSE(h.holdsSomething());
}

TEST(MetafileHolderTest, AHolderIsOneByteOfBitsAndOnePointer)
{
    EXPECT_LE(sizeof(Holder), 2 * sizeof(void*));
    // Moving leaves the source empty, its references moved along.
    const MetafilePtr m = mhRecord();
    Holder a;
    a.setMetafileAt(1, m.get());
    Holder b = std::move(a);
    EXPECT_FALSE(a.holdsSomething());
    EXPECT_EQ(a.bits, 0);
    EXPECT_EQ(b.at(1), m.get());
    EXPECT_EQ(refs(m), 2u);
}
}  // namespace gstest

namespace gstest
{
// Three holders sharing one buffer, each written in its own way, one of them
// with an element of the shared buffer as the value: every holder ends with
// its own contents and every record with one reference per slot holding it.
TEST(MetafileHolderTest, ThreeHoldersOfOneBufferWrittenEachTheirWayKeepTheirOwnContents)
{
    using Slots = std::vector<const WzGsEntityNode::Metafile*>;
    const MetafilePtr a = mhRecord(), b = mhRecord(), c = mhRecord();
    {
        Holder first;
        first.setMetafileAt(0, a.get());
        first.setMetafileAt(1, b.get());
        Holder second = first;
        Holder third = second;
        EXPECT_EQ(first.arrayReferenceCount(), 3);
        third.setMetafileAt(0, c.get());
        second.resize(4, second.at(1));
        first.insertAt(0, first.at(1));
        EXPECT_EQ(mhSlots(first), (Slots{b.get(), a.get(), b.get()}));
        EXPECT_EQ(mhSlots(second), (Slots{a.get(), b.get(), b.get(), b.get()}));
        EXPECT_EQ(mhSlots(third), (Slots{c.get(), b.get()}));
        EXPECT_EQ(refs(a), 1u + 2u);
        EXPECT_EQ(refs(b), 1u + 2u + 3u + 1u);
        EXPECT_EQ(refs(c), 1u + 1u);
        for (const Holder* h : {&first, &second, &third}) EXPECT_EQ(h->arrayReferenceCount(), 1);
        // A copy of a copy shares again; emptying one leaves the other whole.
        Holder fourth = third;
        third.release();
        EXPECT_EQ(mhSlots(fourth), (Slots{c.get(), b.get()}));
        EXPECT_EQ(fourth.arrayReferenceCount(), 1);
        // Shrinking a shared buffer to nothing, then writing past the end.
        Holder fifth = second;
        fifth.resize(0);
        EXPECT_EQ(mhSlots(second).size(), 4u);
        EXPECT_EQ(wztest::thrownCode([&] { fifth.writableAt(0); }), eInvalidIndex);
    }
    for (const MetafilePtr* m : {&a, &b, &c}) EXPECT_EQ(refs(*m), 1u);
}
}  // namespace gstest
