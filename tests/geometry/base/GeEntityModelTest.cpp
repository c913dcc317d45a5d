/*
 * Tests the split between entity handles and the implementation objects they own, including the
 * per-class pool that supplies those objects. Small implementations defined here override some
 * operations and leave the rest to the base, whose fallback goes through the global error handler:
 * it ends in an exception by default, or in a neutral result when the handler returns. The handles
 * are then copied, assigned and destroyed while the pool's counters are watched. Those counters
 * belong to the whole process, so tests compare with a count taken at their start or release the
 * free nodes first.
 */
#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "geometry/GeTestSupport.h"
#include "geometry/base/WzGeEntity2d.h"
#include "geometry/base/WzGeEntity2dImpl.h"
#include "geometry/base/WzGeEntity3d.h"
#include "geometry/base/WzGeEntity3dImpl.h"
#include "geometry/base/WzGeImplPool.h"
#include "geometry/base/WzGeMatrix2d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGeNotImplemented.h"
#include "geometry/base/WzGeStaticImpl.h"
#include "runtime/text/WzString.h"

namespace
{

// Builds the copy from pointer and length, so a zero character inside the text would not cut the
// comparison short.
std::u16string text(const WzString& s)
{
    return std::u16string(s.chars(), static_cast<std::size_t>(s.getLength()));
}

// A pooled 2D point-like entity of kind kLine2d that provides copy, isEqualTo
// and transformBy but leaves isOn to the base.
class Dot2dImpl : public WzGeEntity2dImpl
{
    // Makes new and delete of this class draw on WzGeImplPool::instance<Dot2dImpl>(), whose counts
    // the pool tests read.
    WZ_GE_POOLED_IMPL(Dot2dImpl)
public:
    explicit Dot2dImpl(const WzGePoint2d& p = {}, bool failConstruction = false) : m_p(p)
    {
        // Throws when the storage has already been taken, so the language calls the matching
        // operator delete. FailedConstructionReturnsTheNode relies on this.
        if (failConstruction)
            throw std::runtime_error("construction failed");
    }
    bool isKindOf(WzGeEntityKind kind) const override
    {
        return kind == kLine2d || WzGeEntity2dImpl::isKindOf(kind);
    }
    WzGeEntityKind type() const override { return kLine2d; }
    // The new object comes from the pool and belongs to the caller.
    WzGeEntity2dImpl* copy() const override { return new Dot2dImpl(*this); }
    bool isEqualTo(const WzGeEntity2dImpl& other, const WzGeTolerance& tol) const override
    {
        // The type test has to come first, as it guards the cast. It also means that no other
        // implementation compared here may use kLine2d, or the cast would read a different class
        // as a Dot2dImpl.
        return other.type() == type() && m_p.isEqualTo(static_cast<const Dot2dImpl&>(other).m_p, tol);
    }
    WzGeEntity2dImpl& transformBy(const WzGeMatrix2d& m) override
    {
        m_p.transformBy(m);
        return *this;
    }
    WzGePoint2d m_p;
};

class Dot2d : public WzGeEntity2d
{
public:
    explicit Dot2d(const WzGePoint2d& p = {}, bool failConstruction = false)
    {
        // Hands the new object over to the handle. If its constructor throws, attachImpl is not
        // reached and the handle has nothing to release.
        attachImpl(new Dot2dImpl(p, failConstruction));
    }
    // Wraps an object that exists already, which lets a test put a handle on a static
    // implementation without taking a pool node.
    explicit Dot2d(Dot2dImpl* pStatic) : WzGeEntity2d(pStatic) {}
    // The cast holds while the handle carries a Dot2dImpl, as both constructors ensure; assigning
    // an entity with another implementation through the base class would break it.
    const WzGePoint2d& point() const { return static_cast<Dot2dImpl*>(impl())->m_p; }
};

// Records the matrices it is transformed by; kind kLine3d.
class Recorder3dImpl : public WzGeEntity3dImpl
{
public:
    WzGeEntityKind type() const override { return kLine3d; }
    WzGeEntity3dImpl& transformBy(const WzGeMatrix3d& m) override
    {
        // Stores the matrix without applying it, so the order and content of the calls can be
        // compared afterwards.
        matrices.push_back(m);
        return *this;
    }
    std::vector<WzGeMatrix3d> matrices;
};

// A plain 2D entity that inherits everything, also a kind beyond the names.
class Chain2dImpl : public WzGeEntity2dImpl
{
public:
    // One past 81, the last kind that has a name, so messages about it show the fallback text.
    WzGeEntityKind type() const override { return static_cast<WzGeEntityKind>(82); }
};

// The caller owns the returned handle, and the handle owns the implementation.
WzGeEntity2d* plain2d()
{
    return WzGeEntity2d::fromImpl(new WzGeEntity2dImpl());
}

TEST(GeEntityKind, Names)
{
    // Covers both ends of the named range, 0 and 81, and the values just outside. The -1 would
    // slip through a check of the upper bound alone.
    const struct
    {
        int kind;
        const char16_t* name;
    } cases[] = {{0, u"kEntity2d"}, {18, u"kLine2d"}, {49, u"kNurbSurface"}, {61, u"kBoundBlock2d"},
                 {81, u"kSpunSurface"}, {82, u"???"}, {-1, u"???"}, {0x7fffffff, u"???"}};
    for (const auto& c : cases)
        EXPECT_EQ(text(geEntityKindName(static_cast<WzGeEntityKind>(c.kind))), c.name) << c.kind;
}

TEST(GeNotImplemented, DescriptionNamesOperationAndKind)
{
    Dot2d dot({1, 2});
    try
    {
        // The call is made on the handle, yet the message names the implementation's method, since
        // that is where the fallback sits; the kind comes from the virtual type().
        dot.isOn({1, 2});
        FAIL() << "expected WzError_GeNotImplemted";
    }
    catch (const WzError_GeNotImplemted& e)
    {
        EXPECT_EQ(e.code(), eNotImplementedYet);
        EXPECT_EQ(text(e.description()), u"Not implemented yet method WzGeEntity2dImpl::isOn for Ge type kLine2d");
    }

    const struct
    {
        void (*call)();
        const char16_t* description;
    } cases[] = {
        {[] {
             std::unique_ptr<WzGeEntity2d> p(plain2d());
             // When copy() throws, delete is not reached; it is there so that a copy returned by
             // mistake would not leak.
             delete p->copy();
         },
         u"Not implemented yet method WzGeEntity2dImpl::copy for Ge type kEntity2d"},
        {[] {
             Chain2dImpl c;
             // The message names transformBy because translateBy only builds a matrix and passes
             // it on.
             c.translateBy({1, 0});
         },
         u"Not implemented yet method WzGeEntity2dImpl::transformBy for Ge type ???"},
        {[] {
             WzGeEntity3dImpl e;
             // The 3D base reports a missing isEqualTo, whereas the 2D base quietly answers false,
             // as KindsAndPlainEquality shows.
             e.isEqualTo(e, WzGeSettings::defaultTolerance);
         },
         u"Not implemented yet method WzGeEntity3dImpl::isEqualTo for Ge type kEntity3d"},
        {[] {
             Recorder3dImpl r;
             r.isOn({0, 0, 0}, WzGeSettings::defaultTolerance);
         },
         u"Not implemented yet method WzGeEntity3dImpl::isOn for Ge type kLine3d"},
        {[] {
             Recorder3dImpl r;
             delete r.copy();
         },
         u"Not implemented yet method WzGeEntity3dImpl::copy for Ge type kLine3d"},
    };
    for (const auto& c : cases)
    {
        try
        {
            c.call();
            // Narrows the first 40 characters for the message. Each description in the table is
            // longer than that; a shorter one would be read past its end.
            ADD_FAILURE() << "no error for " << std::string(c.description, c.description + 40);
        }
        catch (const WzError& e) // the specific class is caught as WzError too
        {
            EXPECT_EQ(e.code(), eNotImplementedYet);
            EXPECT_EQ(text(e.description()), c.description);
        }
    }
}

TEST(GeNotImplemented, LeakedHandleFromFailedCopyIsNotAllocated)
{
    // copy() of a class without copy throws before any handle escapes; ASan
    // reports a leak if the handle storage were lost.
    std::unique_ptr<WzGeEntity2d> p(plain2d());
    EXPECT_THROW(p->copy(), WzError_GeNotImplemted);
}

TEST(GeNotImplemented, ReturningHandlerGivesNeutralResults)
{
    ScopedReturningHandler h;
    std::unique_ptr<WzGeEntity2d> p(plain2d());
    EXPECT_EQ(p->copy(), nullptr);
    EXPECT_FALSE(p->isOn({0, 0}));
    // The transforms still return the object they were called on, so a chain of calls keeps
    // working after a report.
    EXPECT_EQ(&p->transformBy(WzGeMatrix2d::kIdentity), p.get());
    EXPECT_EQ(&p->scaleBy(2.0, {0, 0}), p.get());
    WzGeEntity3dImpl e;
    EXPECT_EQ(e.copy(), nullptr);
    EXPECT_FALSE(e.isEqualTo(e, WzGeSettings::defaultTolerance));
    EXPECT_EQ(&e.transformBy(WzGeMatrix3d::kIdentity), &e);
    // Four calls on the 2D handle and three on the 3D implementation, with one code each: scaleBy
    // counts once, through transformBy. The check stands before the assignment below, which asks
    // for another copy.
    EXPECT_EQ(h.codes(), Codes(7, eNotImplementedYet));

    // Assigning from an entity that gives no copy leaves the target as it was.
    Dot2d dot({3, 4});
    // The cast selects the base class assignment, since *p is not a Dot2d.
    static_cast<WzGeEntity2d&>(dot) = *p;
    EXPECT_TRUE(dot.point().isEqualTo({3, 4}));
}

TEST(GeNotImplemented, OtherErrorsFromTheHandlerPassUnchanged)
{
    const auto previous = WzGeSettings::errorHandler;
    // Throws an error other than the one asked for, to show that the base turns only
    // eNotImplementedYet into the specific class.
    WzGeSettings::errorHandler = [](WzResult) { throw WzError(eInvalidInput); };
    WzGeEntity2dImpl e;
    try
    {
        e.isOn({0, 0}, WzGeSettings::defaultTolerance);
        ADD_FAILURE() << "expected WzError";
    }
    catch (const WzError_GeNotImplemted&)
    {
        ADD_FAILURE() << "converted";
    }
    catch (const WzError& err)
    {
        EXPECT_EQ(err.code(), eInvalidInput);
    }
    // No scoped handler is used here, so the old one is put back by hand; otherwise later tests
    // would get eInvalidInput for every error.
    WzGeSettings::errorHandler = previous;
}

TEST(GeEntityModel, KindsAndPlainEquality)
{
    Dot2d dot;
    EXPECT_EQ(dot.type(), kLine2d);
    EXPECT_TRUE(dot.isKindOf(kLine2d));
    EXPECT_TRUE(dot.isKindOf(kEntity2d));
    EXPECT_FALSE(dot.isKindOf(kEntity3d));
    WzGeEntity3dImpl e3;
    EXPECT_TRUE(e3.isKindOf(kEntity3d));
    EXPECT_FALSE(e3.isKindOf(kEntity2d));

    // The 2D base answers false without calling the handler.
    ScopedReturningHandler h;
    WzGeEntity2dImpl e2;
    EXPECT_FALSE(e2.isEqualTo(e2, WzGeSettings::defaultTolerance));
    EXPECT_TRUE(h.codes().empty());
}

TEST(GeEntityModel, DerivedTransformsBuildTheirMatrices)
{
    Recorder3dImpl r;
    r.translateBy({1, 2, 3});
    r.rotateBy(0.5, {0, 1, 0}, {1, 1, 1});
    r.scaleBy(3.0, {1, 0, 0});
    // Only transformBy is overridden, so three records prove that all three operations go through
    // it. A failed count stops the test before the indexing below.
    ASSERT_EQ(r.matrices.size(), 3u);
    EXPECT_TRUE(r.matrices[0].isEqualTo(WzGeMatrix3d::translation(WzGeVector3d(1, 2, 3))));
    EXPECT_TRUE(r.matrices[1].isEqualTo(WzGeMatrix3d::rotation(0.5, {0, 1, 0}, {1, 1, 1})));
    WzGeMatrix3d s;
    s.setToScaling(3.0, {1, 0, 0});
    EXPECT_TRUE(r.matrices[2].isEqualTo(s));

    Dot2d dot({2, 0});
    // Trace: (2, 0) turned 90 degrees about (1, 0) gives (1, 1), moving by (0, 1) gives (1, 2),
    // and doubling about the origin gives (2, 4).
    dot.rotateBy(std::numbers::pi / 2, {1, 0}).translateBy({0, 1}).scaleBy(2.0, {0, 0});
    EXPECT_TRUE(dot.point().isEqualTo({2, 4}));
}

TEST(GeEntityModel, HandleCopiesAndAssignment)
{
    WzGeImplPool& pool = WzGeImplPool::instance<Dot2dImpl>();
    const auto inUse = pool.inUseCount();
    Dot2d a({1, 1});
    Dot2d b(a);
    EXPECT_NE(a.impl(), b.impl());
    EXPECT_TRUE(a.isEqualTo(b));
    b.translateBy({1, 0});
    EXPECT_FALSE(a.isEqualTo(b));

    // Self-assignment replaces the implementation by a fresh copy; the old one
    // goes back to the free list.
    const auto* pOld = a.impl();
    const Dot2d& self = a;
    a = self;
    // Holds only if the copy is made before the old object is released. In the other order the
    // pool would hand the same node straight back, and the source would be gone before it was
    // copied.
    EXPECT_NE(a.impl(), pOld);
    EXPECT_TRUE(a.point().isEqualTo({1, 1}));
    // Two nodes, for a and b; the one that was replaced no longer counts.
    EXPECT_EQ(pool.inUseCount(), inUse + 2);
    {
        const Dot2d next;
        EXPECT_EQ(next.impl(), pOld); // the released node is reused first
    }

    std::unique_ptr<WzGeEntity2d> c(a.copy());
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->isEqualTo(a));
    EXPECT_EQ(WzGeEntity2d::fromImpl(nullptr), nullptr);
}

TEST(GeEntityModel, StaticImplementationsAreNeverFreed)
{
    // Lives in static storage and takes no pool node.
    static WzGeStaticImpl<Dot2dImpl> s_axis(WzGePoint2d(1, 0));
    WzGeImplPool& pool = WzGeImplPool::instance<Dot2dImpl>();
    const auto inUse = pool.inUseCount();
    {
        Dot2d global(&s_axis);
        EXPECT_EQ(global.type(), kLine2d);
        Dot2d copy(global); // a pooled copy
        // The one extra node is the copy's; the handle on the static object adds none.
        EXPECT_EQ(pool.inUseCount(), inUse + 1);
        EXPECT_TRUE(copy.point().isEqualTo({1, 0}));
    }
    // Back at the start value: a handle that passed the static object to the pool on destruction
    // would upset this count.
    EXPECT_EQ(pool.inUseCount(), inUse);
    {
        Dot2d global(&s_axis);
        global = Dot2d({5, 5});
        EXPECT_NE(global.impl(), &s_axis);
        EXPECT_TRUE(global.point().isEqualTo({5, 5}));
    }
    // The static object is untouched and still usable.
    EXPECT_TRUE(s_axis.m_p.isEqualTo({1, 0}));
    EXPECT_EQ(s_axis.type(), kLine2d);
}

TEST(GeImplPool, NodesAreRecycled)
{
    WzGeImplPool& pool = WzGeImplPool::instance<Dot2dImpl>();
    EXPECT_EQ(&pool, &WzGeImplPool::instance<Dot2dImpl>());
    WzGeImplPool::releaseFreeNodes();
    EXPECT_EQ(pool.freeCount(), 0);
    const auto inUse = pool.inUseCount();

    std::set<const void*> first;
    {
        std::vector<Dot2d> dots;
        // Without room set aside, a growing vector could copy its handles, take extra nodes and
        // push the free count over the 1000 expected below.
        dots.reserve(1000);
        for (int i = 0; i < 1000; ++i)
        {
            dots.emplace_back(WzGePoint2d(i, 0));
            first.insert(dots.back().impl());
        }
        EXPECT_EQ(pool.inUseCount(), inUse + 1000);
    }
    EXPECT_EQ(pool.freeCount(), 1000);
    EXPECT_EQ(pool.inUseCount(), inUse);
    {
        std::vector<Dot2d> dots;
        dots.reserve(1000);
        for (int i = 0; i < 1000; ++i)
        {
            dots.emplace_back(WzGePoint2d(0, i));
            // The second round must live entirely in addresses seen in the first.
            EXPECT_TRUE(first.count(dots.back().impl())) << "new storage at " << i;
        }
        EXPECT_EQ(pool.freeCount(), 0);
    }
    WzGeImplPool::releaseFreeNodes();
    EXPECT_EQ(pool.freeCount(), 0);
    EXPECT_EQ(pool.inUseCount(), inUse);
}

TEST(GeImplPool, FailedConstructionReturnsTheNode)
{
    WzGeImplPool& pool = WzGeImplPool::instance<Dot2dImpl>();
    // Earlier tests in the process may have left free nodes; start with none so
    // the node taken is a new one.
    WzGeImplPool::releaseFreeNodes();
    const auto inUse = pool.inUseCount();
    EXPECT_THROW(Dot2d({0, 0}, true), std::runtime_error);
    EXPECT_EQ(pool.inUseCount(), inUse);
    // The list was empty, so the single free node is the one the failed construction took and gave
    // back.
    EXPECT_EQ(pool.freeCount(), 1);
}
}

namespace
{
TEST(GeImplPool, ConcurrentUseKeepsCountsConsistent)
{
    WzGeImplPool& pool = WzGeImplPool::instance<Dot2dImpl>();
    const auto inUse = pool.inUseCount();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            std::vector<Dot2d> dots;
            for (int round = 0; round < 20; ++round)
            {
                for (int i = 0; i < 100; ++i)
                    dots.emplace_back(WzGePoint2d(t, i));
                // Each round adds 100 dots and cuts back to the first 10, so the survivors come
                // from the first round and still hold (t, 0) to (t, 9), as the check below
                // expects. Damage from a node handed to two threads would show there.
                dots.erase(dots.begin() + 10, dots.end());
            }
            for (int i = 0; i < 10; ++i)
                EXPECT_TRUE(dots[static_cast<std::size_t>(i)].point().isEqualTo({double(t), double(i)}));
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(pool.inUseCount(), inUse);
    // From the second round on a thread holds up to 110 dots at once, and released nodes stay in
    // the pool, so 40 is a low limit that holds however the threads are scheduled.
    EXPECT_GE(pool.freeCount(), 40);
}
}
