/*
 * Exercises a tagged value holder through its setters, getters, copies and kind changes. The kind
 * code decides which getter may read the value and how the storage is copied and destroyed, so
 * most tests set a kind and then try matching and mismatched reads. A refused read shows as error
 * 68, an accepted one as 0. Ownership is checked by counting references on a shared object or
 * array buffer before and after each step. The last test looks directly at the table that maps
 * codes to storage operations.
 */
#include "runtime/values/WzVariant.h"

#include <gtest/gtest.h>

#include <utility>
#include "support/WzTestSupport.h"

namespace variant_test {
using wztest::thrownCode;

// A counted object that tells when it goes.
class Probe : public WzRxObject
{
public:
    explicit Probe(int* pDestroyed) : m_pDestroyed(pDestroyed) {}
    // The counter belongs to the test and is written here, so it must still exist when the last
    // reference is released.
    ~Probe() override { ++*m_pDestroyed; }
private:
    int* m_pDestroyed;
};

TEST(WzVariant, NewVariantIsEmptyAndRefusesReads)
{
    WzVariant v;
    EXPECT_EQ(v.kind(), 0u);
    EXPECT_EQ(thrownCode([&] { v.asBool(); }), 68);
    EXPECT_EQ(thrownCode([&] { v.asString(); }), 68);
    EXPECT_EQ(thrownCode([&] { v.asInt64(); }), 68);
}

TEST(WzVariant, GettersAcceptNarrowerKindsOnly)
{
    // The flags say which getters accept the value. A bool reads like an 8-bit integer, each
    // integer reads through its own width or a wider one, and double mixes with none of them.
    struct Case { void (*set)(WzVariant&); bool i8, i16, i32, i64, dbl; };
    const Case cases[] = {
        {[](WzVariant& v) { v.setBool(true); }, true, true, true, true, false},
        {[](WzVariant& v) { v.setInt8(5); }, true, true, true, true, false},
        {[](WzVariant& v) { v.setInt16(5); }, false, true, true, true, false},
        {[](WzVariant& v) { v.setInt32(5); }, false, false, true, true, false},
        {[](WzVariant& v) { v.setInt64(5); }, false, false, false, true, false},
        {[](WzVariant& v) { v.setDouble(5); }, false, false, false, false, true},
    };
    for (const Case& c : cases)
    {
        WzVariant v;
        c.set(v);
        EXPECT_EQ(thrownCode([&] { v.asInt8(); }), c.i8 ? 0 : 68) << v.kind();
        EXPECT_EQ(thrownCode([&] { v.asInt16(); }), c.i16 ? 0 : 68) << v.kind();
        EXPECT_EQ(thrownCode([&] { v.asInt32(); }), c.i32 ? 0 : 68) << v.kind();
        EXPECT_EQ(thrownCode([&] { v.asInt64(); }), c.i64 ? 0 : 68) << v.kind();
        EXPECT_EQ(thrownCode([&] { v.asDouble(); }), c.dbl ? 0 : 68) << v.kind();
    }
    WzVariant v;
    v.setBool(true);
    EXPECT_EQ(v.asInt32(), 1);
    // Wider getters return the stored bits: no sign extension.
    v.setInt8(-1);
    EXPECT_EQ(v.asInt8(), -1);
    // The other bytes of the storage are zero, so the stored 0xFF reads as 255 and not as -1.
    EXPECT_EQ(v.asInt64(), 0xFF);
    // A narrower value replaces the whole storage.
    v.setInt32(-1);
    v.setInt16(2);
    // Had the upper half of the earlier -1 survived, this would read 0xFFFF0002, which is -65534.
    EXPECT_EQ(v.asInt32(), 2);
}

TEST(WzVariant, ChangingKindDestroysOldValue)
{
    WzVariant v;
    v.setString(WzString(u"text"));
    EXPECT_TRUE(v.asString() == u"text");
    v.setKind(WzVariant::kInt32);
    // Leaving the string kind also clears the storage; remains of the string would show here as a
    // non-zero number.
    EXPECT_EQ(v.asInt32(), 0);

    int destroyed = 0;
    {
        WzSmartPtr<WzRxObject> probe = WzRxObjectImpl<Probe>::createObject(&destroyed);
        v.setObject(probe);
        // One reference is held by the local pointer and one by the variant.
        EXPECT_EQ(probe->referenceCount(), 2u);
        v.setObject(probe);  // the same object: no count change
        EXPECT_EQ(probe->referenceCount(), 2u);
        WzVariant copy(v);
        EXPECT_EQ(probe->referenceCount(), 3u);
        v.setDouble(1.5);
        // Switching to double gives up the variant's reference, leaving the local pointer and the
        // copy.
        EXPECT_EQ(probe->referenceCount(), 2u);
    }
    // The variant outlives the block but no longer holds the probe, so the two releases at the
    // block's end destroy it exactly once.
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(v.asDouble(), 1.5);
}

TEST(WzVariant, AssignedArraysShareTheirBuffer)
{
    WzArray<double> values;
    values.append(1.0);
    values.append(2.0);
    WzVariant a;
    a.setArray(values);
    // The array bit 0x80 plus 7, the code for double elements.
    EXPECT_EQ(a.kind(), 0x87u);
    WzVariant b;
    b = a;
    EXPECT_EQ(b.asArray<double>().asArrayPtr(), std::as_const(values).asArrayPtr());
    // The holders are the local array, a and b. Two of them let go below, and b must still read
    // both elements.
    EXPECT_EQ(values.bufferReferenceCount(), 3);
    a.setKind(WzVariant::kVoid);
    values = WzArray<double>();
    EXPECT_EQ(b.asArray<double>().length(), 2u);
    EXPECT_EQ(b.asArray<double>()[1], 2.0);
    EXPECT_EQ(thrownCode([&] { b.asArray<std::int32_t>(); }), 68);
}

TEST(WzVariant, PointerKindsDoNotOwn)
{
    WzString held(u"held");
    WzArray<std::int32_t> ints;
    ints.append(7);
    {
        WzVariant v;
        v.setValuePointer(&held);
        // The by-reference bit 0x40 plus 1, the string code. An array pointer carries both bits:
        // 0x80 + 0x40 + 5 gives 0xC5 for 32-bit integers.
        EXPECT_EQ(v.kind(), 0x41u);
        EXPECT_EQ(v.valuePointer<WzString>(), &held);
        EXPECT_EQ(thrownCode([&] { v.valuePointer<double>(); }), 68);
        WzVariant copy(v);
        EXPECT_EQ(copy.valuePointer<WzString>(), &held);
        v.setArrayPointer(&ints);
        EXPECT_EQ(v.kind(), 0xC5u);
        EXPECT_EQ(v.arrayPointer<std::int32_t>(), &ints);
    }
    EXPECT_TRUE(held == u"held");
    // A count of 1 after both variants are gone shows that pointing at the array neither shared
    // nor released its buffer.
    EXPECT_EQ(ints.bufferReferenceCount(), 1);
}

TEST(WzVariant, UnknownKindsHaveNoFactoryAndCannotBeAssigned)
{
    EXPECT_EQ(WzVariant::typeFactory(10), nullptr);
    EXPECT_EQ(WzVariant::typeFactory(0x80), nullptr);
    EXPECT_EQ(WzVariant::typeFactory(0x8A), nullptr);
    EXPECT_EQ(WzVariant::typeFactory(0x46), WzVariant::typeFactory(6));
    WzVariant odd;
    // Setting an unknown kind raises no error; the refusal comes when the variant is assigned, and
    // before the target loses its old value.
    odd.setKind(12);
    WzVariant target;
    target.setInt16(3);
    EXPECT_EQ(thrownCode([&] { target = odd; }), 68);
    EXPECT_EQ(target.asInt16(), 3);
}

TEST(WzVariant, RxVariantIsCountedAndAnswersAsRoot)
{
    WzRxVariantPtr v = WzRxVariant::createObject();
    EXPECT_EQ(v->referenceCount(), 1u);
    v->setAnsiString(WzAnsiString("abc"));
    EXPECT_STREQ(v->asAnsiString().chars(), "abc");
    WzRxObjectPtr same(v->queryProtocol(WzRxObject::desc()), kWzAttach);
    EXPECT_EQ(same.get(), static_cast<WzRxObject*>(v.get()));
}

} // namespace variant_test

// The storage-operations table by type code: which codes share an object,
// which have none.
TEST(WzVariant, TypeOperationsTableByCode)
{
    const WzVariantTypeFactory* plain = WzVariant::typeOperations(WzVariant::kInt64);
    ASSERT_NE(plain, nullptr);
    struct Row
    {
        std::uint32_t code;
        const char* expect;  // "plain", "none" or "own"
    };
    // Value codes run from 1 to 9; adding 64 makes a pointer, 128 an array and 192 a pointer to an
    // array. Pointers to strings and arrays are plain because the variant does not own what they
    // point at. The last row shows that a code above one byte is not cut down to 6.
    const Row rows[] = {
        {0, "none"},   {1, "own"},    {2, "plain"},  {5, "plain"},  {7, "plain"},  {8, "own"},
        {9, "own"},    {10, "none"},  {11, "none"},  {64, "none"},  {65, "plain"}, {73, "plain"},
        {74, "none"},  {128, "none"}, {129, "own"},  {137, "own"},  {138, "none"}, {192, "none"},
        {193, "plain"}, {201, "plain"}, {202, "none"}, {255, "none"}, {0x100 | 6, "none"},
    };
    for (const Row& r : rows)
    {
        const WzVariantTypeFactory* ops = WzVariant::typeOperations(r.code);
        const std::string expect = r.expect;
        if (expect == "none")
        {
            EXPECT_EQ(ops, nullptr) << r.code;
        }
        else if (expect == "plain")
        {
            EXPECT_EQ(ops, plain) << r.code;
        }
        else
        {
            EXPECT_NE(ops, nullptr) << r.code;
            EXPECT_NE(ops, plain) << r.code;
        }
    }
    // Arrays of different element types have operations of their own.
    EXPECT_NE(WzVariant::typeOperations(129), WzVariant::typeOperations(130));
    // A kind change between codes sharing operations keeps the stored bits.
    WzVariant v;
    v.setInt64(0x1122334455667788);
    // Both codes use the plain operations, so nothing is destroyed or cleared on the way there and
    // back, unlike the change from string to integer.
    v.setKind(WzVariant::kByRef | WzVariant::kInt64);
    v.setKind(WzVariant::kInt64);
    EXPECT_EQ(v.asInt64(), 0x1122334455667788);
    // The mismatch error is "Invalid ResBuf".
    EXPECT_EQ(WzError_InvalidVariantType().code(), eInvalidResBuf);
}
