// Smart pointers, checked and tolerant casts, creation helpers and owners.

#include <gtest/gtest.h>

#include <vector>

#include "runtime/RxTestClasses.h"
#include "runtime/objects/WzArray.h"

namespace
{
using SmartPtrTest = RxRuntimeFixture;

TEST_F(SmartPtrTest, ReleaseAndAssignmentCountExactly)
{
    WzSmartPtr<RxBase> p = createInstance<RxBase>();
    RxBase* raw = p.get();
    {
        WzSmartPtr<RxBase> q = p;
        EXPECT_EQ(raw->referenceCount(), 2u);
        // Assigning the object that is already held must leave the count at 2, whether it comes
        // from a smart pointer or, as on the next line, from a raw one.
        q = p;  // same object: no change
        q = raw;
        EXPECT_EQ(raw->referenceCount(), 2u);
        const WzSmartPtr<RxBase>& alias = q;
        // Here q is assigned to itself. Since assignment releases before it adds, this case must
        // be caught first: with a last reference the object would be gone before it was taken up
        // again.
        q = alias;
        EXPECT_EQ(raw->referenceCount(), 2u);
        // Releasing also clears the pointer, which is why the second call finds nothing to give
        // back and the count stops at 1.
        q.release();
        q.release();  // releasing twice releases once
        EXPECT_EQ(raw->referenceCount(), 1u);
    }
    WzSmartPtr<RxBase> empty;
    empty.release();
    EXPECT_TRUE(empty.isNull());

    // Assignment releases the held object before the new one gains a reference.
    const int before = RxBase::s_destroyed;
    WzSmartPtr<RxBase> other = createInstance<RxBase>();
    // The pointer held the only reference to its object, so the assignment destroys that object
    // and raw gains a second owner.
    other = p;
    EXPECT_EQ(RxBase::s_destroyed, before + 1);
    EXPECT_EQ(raw->referenceCount(), 2u);
}

TEST_F(SmartPtrTest, CheckedAndTolerantCasts)
{
    WzSmartPtr<RxDerived> derived = createInstance<RxDerived>();
    WzSmartPtr<RxBase> base = createInstance<RxBase>();

    // Null converts to null without an error in every form.
    EXPECT_FALSE(checkedCast<RxBase>(nullptr));
    EXPECT_FALSE(tryCast<RxBase>(nullptr));
    EXPECT_FALSE(hasProtocol<RxBase>(nullptr));

    struct Case
    {
        const char* what;
        WzRxObject* pSource;
        bool isBase;
        bool isDerived;
        bool isOther;
    };
    const Case cases[] = {
        {"derived object", derived.get(), true, true, false},
        {"base object", base.get(), true, false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(static_cast<bool>(tryCast<RxBase>(c.pSource)), c.isBase) << c.what;
        EXPECT_EQ(static_cast<bool>(tryCast<RxDerived>(c.pSource)), c.isDerived) << c.what;
        EXPECT_EQ(hasProtocol<RxOther>(c.pSource), c.isOther) << c.what;
        // The casts above returned temporaries, and hasProtocol keeps nothing, so the count is
        // back at 1 whether they succeeded or failed.
        EXPECT_EQ(c.pSource->referenceCount(), 1u) << c.what;
    }

    WzSmartPtr<RxDerived> target;
    try
    {
        // The exception comes before the assignment, so target stays null and base keeps its
        // single reference.
        target = checkedCast<RxDerived>(base.get());
        FAIL();
    }
    catch (const WzError_NotThatKindOfClass& e)
    {
        EXPECT_EQ(e.code(), eNotThatKindOfClass);
    }
    EXPECT_TRUE(target.isNull());
    EXPECT_EQ(base->referenceCount(), 1u);

    WzSmartPtr<RxBase> asBase = checkedCast<RxBase>(derived.get());
    // The cast gives the same object and not a copy, so both pointers share one count.
    EXPECT_EQ(asBase.get(), derived.get());
    EXPECT_EQ(derived->referenceCount(), 2u);
}

TEST_F(SmartPtrTest, CreateInstanceBeforeAndAfterRegistration)
{
    WzSmartPtr<RxBase> p = createInstance<RxBase>();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->referenceCount(), 1u);
    // A class without creation function creates nothing.
    EXPECT_FALSE(createInstance<RxOther>());

    // Without a descriptor there is no class to create from. This is an error, unlike a registered
    // class that merely has no creation function.
    RxOther::rxUninit();
    try
    {
        createInstance<RxOther>();
        FAIL();
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eNotInitializedYet);
    }
    // A creation function that makes another class is caught by the check.
    RxOther::rxInit();
    RxOther::desc()->setConstructorFunction(&rxCreateCounted<RxBase>);
    const int before = RxBase::s_destroyed;
    EXPECT_THROW(createInstance<RxOther>(), WzError_NotThatKindOfClass);
    // The RxBase already existed when the check failed, so it has to be released on the way out of
    // the exception.
    EXPECT_EQ(RxBase::s_destroyed, before + 1);  // nothing leaks
}

TEST_F(SmartPtrTest, MovingSmartPointersInsideOneRangeKeepsCounts)
{
    // Five slots for four objects: the spare one gives the range room to shift by one place.
    std::vector<WzSmartPtr<RxBase>> v(5);
    std::vector<RxBase*> raw;
    for (int i = 0; i < 4; ++i)
    {
        v[i] = createInstance<RxBase>();
        raw.push_back(v[i].get());
    }
    // One place up, overlapping: copies from the back.
    moveSmartPtrs(v.data() + 1, v.data(), 4);
    // The objects now sit in slots 1 to 4. Slot 0 lies outside that target range, so it is cleared
    // to leave raw[0] with one owner.
    v[0] = nullptr;
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(v[i + 1].get(), raw[i]);
        EXPECT_EQ(raw[i]->referenceCount(), 1u);
    }
    // And back down.
    moveSmartPtrs(v.data(), v.data() + 1, 4);
    // The same for slot 4, which the move down to slots 0 to 3 does not overwrite.
    v[4] = nullptr;
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(v[i].get(), raw[i]);
        EXPECT_EQ(raw[i]->referenceCount(), 1u);
    }
}

// Reports its destruction in a counter owned by the caller, which must outlive the object because
// only a reference is kept.
struct Tracked
{
    explicit Tracked(int& rCount) : m_rCount(rCount) {}
    ~Tracked() { ++m_rCount; }
    int& m_rCount;
};

TEST(SharedPtrTest, LastOwnerFreesTheObject)
{
    int destroyed = 0;
    {
        WzSharedPtr<Tracked> a(new Tracked(destroyed));
        {
            WzSharedPtr<Tracked> b = a;
            EXPECT_EQ(a.useCount(), 2);
        }
        EXPECT_EQ(destroyed, 0);
        EXPECT_EQ(a.useCount(), 1);
        WzSharedPtr<Tracked> c;
        c = a;
        // Replacing a with an empty pointer leaves c as the only owner, so the object lives on
        // until the closing brace.
        a = WzSharedPtr<Tracked>();
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1);
    WzSharedPtr<Tracked> none;
    // An empty pointer owns nothing and reports 0 without an object to ask.
    EXPECT_EQ(none.useCount(), 0);
}

TEST(ValueRestorerTest, RestoresTheSavedValue)
{
    unsigned char flag = 3;
    {
        // The guard saves 3, writes 7 and puts 3 back when it goes out of scope, so the variable
        // has to outlive the guard.
        WzValueRestorer<unsigned char> guard(flag, 7);
        EXPECT_EQ(flag, 7);
    }
    EXPECT_EQ(flag, 3);
}

} // namespace
