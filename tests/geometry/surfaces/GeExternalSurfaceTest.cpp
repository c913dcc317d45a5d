#include <gtest/gtest.h>

#include <functional>
#include <type_traits>
#include <vector>

#include "geometry/GeTestSupport.h"
#include "geometry/base/WzGeAngles.h"
#include "geometry/base/WzGeNotImplemented.h"
#include "geometry/surfaces/WzGeCylinder.h"
#include "geometry/surfaces/WzGeExternalBoundedSurface.h"
#include "geometry/surfaces/WzGeExternalBoundedSurfaceImpl.h"
#include "geometry/surfaces/WzGeExternalSurface.h"
#include "geometry/surfaces/WzGeExternalSurfaceImpl.h"
#include "geometry/surfaces/WzGeSphere.h"
#include "geometry/surfaces/WzIGeExternalBoundedSurface.h"
#include "geometry/surfaces/WzIGeExternalSurface.h"
#include "runtime/errors/WzError.h"

namespace ge_external_surface_tests
{
// An outside object answering through a library sphere; counts the live ones.
template <class Interface>
class SphereObject : public Interface
{
public:
    explicit SphereObject(double radius) : m_sphere(radius, WzGePoint3d(1, 2, 3)) { ++live(); }
    // Clones are made through this constructor. It is written out because a generated copy would
    // not raise the count, while the destructor would still lower it.
    SphereObject(const SphereObject& o) : Interface(), m_sphere(o.m_sphere), m_reversed(o.m_reversed) { ++live(); }
    ~SphereObject() override { --live(); }
    // Each Interface gets its own counter, so bounded and unbounded objects are counted apart.
    // Tests compare with a starting value instead of assuming zero.
    static int& live()
    {
        static int s = 0;
        return s;
    }

    // The value differs from the kinds passed to the wrappers, so a 7 can only be the object's own
    // report.
    std::int32_t externalSurfaceKind() const override { return 7; }
    bool isPlane() const override { return false; }
    bool isSphere() const override { return true; }
    bool isCylinder() const override { return false; }
    bool isCone() const override { return false; }
    bool isEllipCylinder() const override { return false; }
    bool isEllipCone() const override { return false; }
    bool isTorus() const override { return false; }
    bool isOwnerOfSurface() const override { return true; }
    void getEnvelope(WzGeInterval& u, WzGeInterval& v) const override { m_sphere.getEnvelope(u, v); }
    bool isClosedInU(const WzGeTolerance& tol) const override { return m_sphere.isClosedInU(tol); }
    bool isClosedInV(const WzGeTolerance& tol) const override { return m_sphere.isClosedInV(tol); }
    WzGePoint3d evalPoint(const WzGePoint2d& p, int n, WzArray<WzGeVector3d>& d, WzGeVector3d& nrm) const override
    {
        return m_sphere.evalPoint(p, n, d, nrm);
    }
    WzGePoint3d evalPoint(const WzGePoint2d& p, int, WzArray<WzGeVector3d>&) const override
    {
        return m_sphere.evalPoint(p);
    }
    WzGePoint3d evalPoint(const WzGePoint2d& p) const override { return m_sphere.evalPoint(p); }
    WzGePoint2d paramOf(const WzGePoint3d& p, const WzGeTolerance& tol) const override
    {
        return m_sphere.paramOf(p, tol);
    }
    bool isNormalReversed() const override { return m_reversed; }
    bool isOn(const WzGePoint3d&, WzGePoint2d& param, const WzGeTolerance&) const override
    {
        param = WzGePoint2d(0.5, 0.5);
        return true;
    }
    WzGePoint3d closestPointTo(const WzGePoint3d&, const WzGeTolerance&) const override { return {9, 9, 9}; }
    // A fixed answer the sphere would not give. For radius 1.5 the real distance from the origin
    // is about 3.74 - 1.5 = 2.24, so reading 4.5 through a wrapper proves that the object was
    // asked.
    double distanceTo(const WzGePoint3d&, const WzGeTolerance&) const override { return 4.5; }
    // The flag belongs to the object and is copied with it, so reversing a clone leaves the
    // original as it was.
    void reverseNormal() override { m_reversed = !m_reversed; }
    void getClosestPointTo(const WzGePoint3d&, WzGePointOnSurface&, const WzGeTolerance&) const override {}
    WzGeEntityKind type() const override { return kKind; }
    bool isKindOf(WzGeEntityKind kind) const override { return kind == kKind; }
    bool project(const WzGePoint3d& p, WzGePoint3d& r, const WzGeTolerance& tol) const override
    {
        return m_sphere.project(p, r, tol);
    }

    // One template serves both interfaces, so the kind it reports has to follow the interface it
    // was built for.
    static constexpr WzGeEntityKind kKind =
        std::is_same_v<Interface, WzIGeExternalBoundedSurface> ? kExternalBoundedSurface : kExternalSurface;

protected:
    WzGeSphere m_sphere;
    bool m_reversed = false;
};

class UnboundedObject : public SphereObject<WzIGeExternalSurface>
{
public:
    using SphereObject::SphereObject;
    bool isNurbs() const override { return false; }
    bool isDefined() const override { return true; }
    // Returning false without touching the pointer says there is no base surface. The bounded
    // wrapper then has to build one itself, which ForwardsByTheObjectsKind checks.
    bool getBaseSurface(WzGeSurface*&) const override { return false; }
    // The caller owns the new object. Copying the concrete type keeps the radius and the reversed
    // flag, and adds one to the count.
    WzIGeExternalSurface* clone() const override { return new UnboundedObject(*this); }
};

class BoundedObject : public SphereObject<WzIGeExternalBoundedSurface>
{
public:
    using SphereObject::SphereObject;
    bool isDefined() const override { return true; }
    void getBaseSurface(WzGeExternalSurface&) const override {}
    bool getBaseSurface(WzGeSurface*& s) const override
    {
        s = nullptr;
        return false;
    }
    bool isNurbs() const override { return false; }
    bool isExternalSurface() const override { return false; }
    std::int32_t numContours() const override { return 3; }
    void getContours(std::int32_t& count, WzGeCurveBoundary*& contours) const override
    {
        // Only the count carries meaning here. The array is null, so a caller must not read
        // contours from it.
        count = 3;
        contours = nullptr;
    }
    WzIGeExternalBoundedSurface* clone() const override { return new BoundedObject(*this); }
};

// The pointer form the external surfaces take for kind 0.
void* asExternal(WzIGeExtSurface* object)
{
    // The argument has already become a WzIGeExtSurface pointer at the call, so the untyped
    // pointer holds the address of that base. Passing a derived pointer straight to void could
    // give another address, and casting back would then go wrong.
    return object;
}

bool throwsCode3(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const WzError& e)
    {
        // A WzError with another code gives false, as does a call that returns normally.
        // Exceptions of other types pass through to the test.
        return e.code() == eNotImplementedYet;
    }
    return false;
}

TEST(GeExternalSurface, WrapsNothing)
{
    WzGeExternalSurface s(nullptr, 3, true);
    EXPECT_EQ(s.type(), kExternalSurface);
    // Ownership was asked for, but with a null pointer there is nothing to own, so the flag reads
    // false.
    EXPECT_FALSE(s.isOwnerOfSurface());
    EXPECT_FALSE(s.isDefined());
    EXPECT_TRUE(throwsCode3([&] { s.evalPoint(WzGePoint2d(0, 0)); }));
    EXPECT_TRUE(throwsCode3([&] { s.isClosedInU(); }));
    EXPECT_EQ(s.externalSurfaceKind(), 3);
    // Null objects are refused and change nothing.
    ScopedReturningHandler handler;
    // While the handler is in place, errors are collected and the call returns, so both refusals
    // can be checked together. The kind still being 3 afterwards shows that neither call got as
    // far as storing its arguments.
    s.set(nullptr, 0, true);
    s.set(nullptr, 2, false);
    EXPECT_EQ(ScopedReturningHandler::codes(), (Codes{eInvalidInput, eInvalidInput}));
    EXPECT_EQ(s.externalSurfaceKind(), 3);
}

TEST(GeExternalSurface, WrapsALibrarySurface)
{
    const WzGeSphere sphere(2.0, WzGePoint3d(-1, 0, 4));
    WzGeExternalSurface owned(const_cast<WzGeSphere*>(&sphere), 2, true);
    EXPECT_TRUE(owned.isOwnerOfSurface());
    const WzGePoint2d uv(0.3, -1.2);
    EXPECT_TRUE(owned.evalPoint(uv).isEqualTo(sphere.evalPoint(uv), WzGeTolerance(0, 0)));
    EXPECT_FALSE(owned.isPlane());
    EXPECT_EQ(owned.externalSurfaceKind(), 2);
    WzGePoint2d param;
    // This calls the implementation object directly. For a wrapped library surface its isOn
    // throws, although evaluating the same point works.
    EXPECT_THROW(static_cast<WzGeExternalSurfaceImpl*>(owned.impl())->isOn(sphere.evalPoint(uv), param,
                                                                              WzGeSettings::defaultTolerance),
                 WzError_GeNotImplemted);
    WzGeSurface* base = nullptr;
    ASSERT_TRUE(owned.getBaseSurface(base));
    EXPECT_NE(base, &sphere);
    EXPECT_TRUE(base->isEqualTo(sphere));
    // A closed library surface is closed through the wrapper too.
    const WzGeCylinder cyl;
    // Without ownership the wrapper keeps the very pointer it was given, so cyl must outlive it or
    // be replaced by a copy first.
    WzGeExternalSurface byRef(const_cast<WzGeCylinder*>(&cyl), 2, false);
    EXPECT_TRUE(byRef.isClosedInV());
    void* held = nullptr;
    byRef.getExternalSurface(held);
    EXPECT_EQ(held, &cyl);
    // Owning it afterwards replaces the reference by a copy.
    byRef.setToOwnSurface();
    byRef.getExternalSurface(held);
    EXPECT_NE(held, &cyl);
    EXPECT_TRUE(byRef.isOwnerOfSurface());
    EXPECT_TRUE(byRef.isClosedInV());
    // Owning an unsupported kind throws 3.
    EXPECT_TRUE(throwsCode3([&] { byRef.set(&held, 5, true); }));
}

TEST(GeExternalSurface, OwnedObjectsAreCopiedAndReleased)
{
    const int before = UnboundedObject::live();
    UnboundedObject object(1.5);
    {
        WzGeExternalSurface a(asExternal(&object), 0, true);
        // The count covers the local object and the clone inside the wrapper. The flag decides
        // this: passing false would leave it at before + 1.
        EXPECT_EQ(UnboundedObject::live(), before + 2); // its own clone
        EXPECT_EQ(a.externalSurfaceKind(), 7);           // the object's report
        EXPECT_TRUE(a.isSphere());
        {
            // Copying an owning wrapper clones the object again, giving before + 3. Leaving the
            // inner scope releases that clone and no other.
            const WzGeExternalSurface b(a);
            EXPECT_EQ(UnboundedObject::live(), before + 3);
        }
        EXPECT_EQ(UnboundedObject::live(), before + 2);
        const WzGePoint2d uv(0.2, 0.7);
        EXPECT_TRUE(a.evalPoint(uv).isEqualTo(object.evalPoint(uv)));
        EXPECT_EQ(a.distanceTo(WzGePoint3d()), 4.5);
        EXPECT_FALSE(a.isNormalReversed());
        a.reverseNormal(); // forwarded, not the wrapper's flag
        EXPECT_TRUE(a.isNormalReversed());
        EXPECT_FALSE(object.isNormalReversed());
        // Setting its own object again copies before it releases.
        void* held = nullptr;
        a.getExternalSurface(held);
        // held points at the clone that the wrapper itself owns. Releasing it first would leave
        // the copy reading a destroyed object. The count rises by one and falls back, and held
        // must not be used after this call.
        a.set(held, 0, true);
        EXPECT_EQ(UnboundedObject::live(), before + 2);
        EXPECT_TRUE(a.evalPoint(uv).isEqualTo(object.evalPoint(uv)));
        EXPECT_TRUE(a.isDefined());
    }
    // Destroying the wrapper released its clone, so only the local object is left.
    EXPECT_EQ(UnboundedObject::live(), before + 1);
}

// Wrappers that would reach themselves through library surfaces are refused
// (a query would recurse without end) and keep what they held.
TEST(GeExternalSurface, WrapsThatLeadBackAreRefused)
{
    const WzGeCylinder cyl(1.5, WzGePoint3d(1, -2, 3), WzGeVector3d(1, 2, 2), WzGeVector3d(2, -1, 0), WzGeInterval(),
                           -kWzGePi, kWzGePi);
    auto* held = const_cast<WzGeCylinder*>(&cyl);
    const WzGePoint2d uv(0.7, -2.1);
    const WzGePoint3d expected = cyl.evalPoint(uv);
    WzGeExternalSurface a(held, 2, false), b(held, 2, false);
    WzGeExternalBoundedSurface bounded(held, 2, false);
    // In the entries with two steps the first call is allowed, and only the second closes the
    // loop. Owning does not help in the third: the copy of b still refers to a. The last entry
    // runs the loop through both wrapper types.
    const std::vector<std::function<void()>> cycles = {
        [&] { a.set(&a, 2, false); }, // itself
        [&] { b.set(&a, 2, false); a.set(&b, 2, false); }, // each other
        [&] { b.set(&a, 2, false); a.set(&b, 2, true); },  // a copy that references back
        [&] { bounded.set(&bounded, 2, false); },
        [&] { a.set(&bounded, 2, false); bounded.set(&a, 2, false); },
    };
    for (size_t i = 0; i < cycles.size(); ++i)
    {
        SCOPED_TRACE(i);
        // Each round starts again from the cylinder, since the one before may have left b or
        // bounded pointing at a. This happens before the handler is set up, so the collected codes
        // belong to the cycle alone.
        a.set(held, 2, false);
        b.set(held, 2, false);
        bounded.set(held, 2, false);
        {
            ScopedReturningHandler handler;
            cycles[i]();
            // Exactly one code means that the harmless first step raised nothing and the closing
            // step was refused once.
            EXPECT_EQ(ScopedReturningHandler::codes(), (Codes{eInvalidInput}));
        }
        // The refused wrapper still holds the cylinder. One that was pointed at it reaches the
        // cylinder in two hops, so all three must give the same point.
        EXPECT_TRUE(a.evalPoint(uv).isEqualTo(expected));
        EXPECT_TRUE(b.evalPoint(uv).isEqualTo(expected));
        EXPECT_TRUE(bounded.evalPoint(uv).isEqualTo(expected));
    }
    // Owning a copy of itself holds no cycle.
    a.set(held, 2, false);
    // The copy is taken while a still refers to the cylinder, so the chain runs from a to its copy
    // to the cylinder and ends there.
    a.set(&a, 2, true);
    EXPECT_TRUE(a.isOwnerOfSurface());
    EXPECT_TRUE(a.evalPoint(uv).isEqualTo(expected));
}

TEST(GeExternalBoundedSurface, WrapsNothingOrALibrarySurface)
{
    WzGeExternalBoundedSurface none(nullptr, 3, true);
    EXPECT_EQ(none.type(), kExternalBoundedSurface);
    EXPECT_FALSE(none.isOwnerOfSurface());
    EXPECT_FALSE(none.isDefined());
    EXPECT_TRUE(throwsCode3([&] { none.evalPoint(WzGePoint2d()); }));

    const WzGeSphere sphere(1.0, WzGePoint3d(0, 1, 0));
    WzGeExternalBoundedSurface lib(const_cast<WzGeSphere*>(&sphere), 2, false);
    const WzGePoint2d uv(-0.4, 2.0);
    EXPECT_TRUE(lib.evalPoint(uv).isEqualTo(sphere.evalPoint(uv), WzGeTolerance(0, 0)));
    // For a library surface the bounded wrapper evaluates and projects, but these two queries
    // throw. WzGeExternalSurface does answer isClosedInV for the same kind.
    EXPECT_THROW(lib.paramOf(WzGePoint3d()), WzError_GeNotImplemted);
    EXPECT_THROW(lib.isClosedInU(), WzError_GeNotImplemted);
    EXPECT_FALSE(lib.isPlane());
    EXPECT_EQ(lib.numContours(), 0);
    WzGePoint3d foot;
    EXPECT_TRUE(lib.project(WzGePoint3d(3, 1, 0), foot));
    // The sphere has radius 1 around (0, 1, 0), so a point 3 units out along x lands at x = 1.
    EXPECT_TRUE(foot.isEqualTo(WzGePoint3d(1, 1, 0)));
    // Only a kind-0 object can be owned.
    EXPECT_THROW(lib.setToOwnSurface(), WzError_GeNotImplemted);
}

TEST(GeExternalBoundedSurface, ForwardsByTheObjectsKind)
{
    const int boundedBefore = BoundedObject::live();
    const int unboundedBefore = UnboundedObject::live();
    BoundedObject boundedObject(2.0);
    UnboundedObject unboundedObject(3.0);
    {
        WzGeExternalBoundedSurface b(asExternal(&boundedObject), 0, true);
        EXPECT_EQ(BoundedObject::live(), boundedBefore + 2);
        EXPECT_EQ(b.numContours(), 3);
        std::int32_t count = 0;
        WzGeCurveBoundary* contours = nullptr;
        b.getContours(count, contours);
        EXPECT_EQ(count, 3);
        EXPECT_EQ(b.externalSurfaceKind(), 7);
        {
            const WzGeExternalBoundedSurface copied(b);
            EXPECT_EQ(BoundedObject::live(), boundedBefore + 3);
        }
        EXPECT_EQ(BoundedObject::live(), boundedBefore + 2);

        // This wrapper only refers to its object, so the unbounded count stays at one above its
        // starting value.
        WzGeExternalBoundedSurface u(asExternal(&unboundedObject), 0, false);
        // Contours belong to the bounded interface. The wrapped object lacks it, so both calls
        // throw instead of reporting zero, as they do not for a library surface.
        EXPECT_THROW(u.numContours(), WzError_GeNotImplemted);
        EXPECT_THROW(u.getContours(count, contours), WzError_GeNotImplemted);
        EXPECT_TRUE(u.isSphere());
        EXPECT_FALSE(u.isExternalSurface()); // it says it is a sphere
        EXPECT_TRUE(u.isClosedInV() == unboundedObject.isClosedInV(WzGeSettings::defaultTolerance));
        // An unbounded object without a base surface hands out an external
        // surface owning a copy of it.
        WzGeSurface* base = nullptr;
        u.getBaseSurface(base);
        ASSERT_NE(base, nullptr);
        EXPECT_EQ(base->type(), kExternalSurface);
        // The two are the local object and the copy inside the new surface; u itself still adds
        // none.
        EXPECT_EQ(UnboundedObject::live(), unboundedBefore + 2);
        EXPECT_TRUE(base->evalPoint(WzGePoint2d(0.1, 0.2)).isEqualTo(unboundedObject.evalPoint(WzGePoint2d(0.1, 0.2))));
        // The caller owns the surface handed out. The type check above is what makes this cast
        // valid, and deleting it releases the inner copy too.
        delete static_cast<WzGeExternalSurface*>(base);
        EXPECT_EQ(UnboundedObject::live(), unboundedBefore + 1);
    }
    EXPECT_EQ(BoundedObject::live(), boundedBefore + 1);
}
} // namespace ge_external_surface_tests
