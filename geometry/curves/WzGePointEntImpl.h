/*
 * Declares the implementation objects behind point entities in 3D and 2D. The two base classes
 * expose a position through a virtual function; derived classes take it either from a curve and a
 * parameter or, in 3D only, from stored coordinates. Curve points store just a curve pointer and a
 * parameter. Each class supplies its own isKindOf, type and copy, because callers hold these
 * objects through base pointers and need the real class identified and duplicated in full. A new
 * subclass has to do the same.
 */
#pragma once
// Implementations of the point entities: abstract 3D and 2D points, points
// given by a curve and a parameter on it, and free-standing 3D positions.

#include "geometry/base/WzGeEntity2dImpl.h"
#include "geometry/base/WzGeEntity3dImpl.h"
#include "geometry/base/WzGeImplPool.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "runtime/objects/WzArray.h"

// Curves are used here only through pointers and references, so these declarations are enough and
// the curve headers stay out of this one.
class WzGeCurve3d;
class WzGeCurve2d;

class WzGePointEnt3dImpl : public WzGeEntity3dImpl
{
    WZ_GE_POOLED_IMPL(WzGePointEnt3dImpl)

public:
    bool isKindOf(WzGeEntityKind kind) const override;
    WzGeEntityKind type() const override;
    WzGeEntity3dImpl* copy() const override;
    virtual WzGePoint3d point3d() const;
    // Goes through the virtual point3d, so converting a reference to the base gives the position
    // of the actual derived entity.
    operator WzGePoint3d() const { return point3d(); }
};

// Refers to a curve it does not own, which must outlive it; nothing is cached.
class WzGePointOnCurve3dImpl : public WzGePointEnt3dImpl
{
    WZ_GE_POOLED_IMPL(WzGePointOnCurve3dImpl)

public:
    WzGePointOnCurve3dImpl() = default;
    // The pointer is stored as given, without a check. A null curve is accepted here and shows up
    // only when the point is asked for.
    WzGePointOnCurve3dImpl(const WzGeCurve3d* pCurve, double param) : m_pCurve(pCurve), m_param(param) {}
    WzGePointOnCurve3dImpl(const WzGePointOnCurve3dImpl&) = default;
    // Copies the pointer, not the curve: both points then refer to the same curve, while each has
    // its own parameter.
    WzGePointOnCurve3dImpl& operator=(const WzGePointOnCurve3dImpl&) = default;

    bool isKindOf(WzGeEntityKind kind) const override;
    WzGeEntityKind type() const override;
    WzGeEntity3dImpl* copy() const override;
    bool isEqualTo(const WzGeEntity3dImpl& other, const WzGeTolerance& tol) const override;
    WzGePoint3d point3d() const override;

    const WzGeCurve3d* curve() const noexcept { return m_pCurve; }
    double parameter() const noexcept { return m_param; }
    // The curve's point at the parameter; no curve reports 255.
    virtual WzGePoint3d point() const;
    // The overloads that take a parameter or a curve are not const, unlike those that work from
    // the stored pair. Through a const reference only point(), deriv(order), isSingular and
    // curvature() can be called.
    virtual WzGePoint3d point(double param);
    virtual WzGePoint3d point(const WzGeCurve3d& curve, double param);
    virtual WzGeVector3d deriv(int order) const;
    virtual WzGeVector3d deriv(int order, double param);
    virtual WzGeVector3d deriv(int order, const WzGeCurve3d& curve, double param);
    virtual bool isSingular(const WzGeTolerance& tol) const;
    virtual double curvature() const;
    virtual double curvature(double param);
    // A plain pointer is all there is to hold the curve, so a temporary must not be passed.
    virtual WzGePointOnCurve3dImpl& setCurve(const WzGeCurve3d& curve);
    virtual WzGePointOnCurve3dImpl& setParameter(double param);

private:
    // Null after default construction.
    const WzGeCurve3d* m_pCurve = nullptr;
    double m_param = 0.0;
};

class WzGePosition3dImpl : public WzGePointEnt3dImpl
{
    WZ_GE_POOLED_IMPL(WzGePosition3dImpl)

public:
    WzGePosition3dImpl() = default;
    // Explicit, so that a bare coordinate triple does not turn into an entity unnoticed.
    explicit WzGePosition3dImpl(const WzGePoint3d& point) : m_point(point) {}
    WzGePosition3dImpl(const WzGePosition3dImpl&) = default;
    WzGePosition3dImpl& operator=(const WzGePosition3dImpl&) = default;

    bool isKindOf(WzGeEntityKind kind) const override;
    WzGeEntityKind type() const override;
    WzGeEntity3dImpl* copy() const override;
    bool isEqualTo(const WzGeEntity3dImpl& other, const WzGeTolerance& tol) const override;
    WzGePoint3d point3d() const override;

    WzGePosition3dImpl& set(double x, double y, double z);
    WzGePosition3dImpl& set(const WzGePoint3d& point);

private:
    // Held by value, so a position depends on the lifetime of no other object.
    WzGePoint3d m_point;
};

class WzGePointEnt2dImpl : public WzGeEntity2dImpl
{
    WZ_GE_POOLED_IMPL(WzGePointEnt2dImpl)

public:
    bool isKindOf(WzGeEntityKind kind) const override;
    WzGeEntityKind type() const override;
    WzGeEntity2dImpl* copy() const override;
    bool isEqualTo(const WzGeEntity2dImpl& other, const WzGeTolerance& tol) const override;
    virtual WzGePoint2d point2d() const;
};

class WzGePointOnCurve2dImpl : public WzGePointEnt2dImpl
{
    WZ_GE_POOLED_IMPL(WzGePointOnCurve2dImpl)

public:
    WzGePointOnCurve2dImpl() = default;
    WzGePointOnCurve2dImpl(const WzGeCurve2d* pCurve, double param) : m_pCurve(pCurve), m_param(param) {}
    WzGePointOnCurve2dImpl(const WzGePointOnCurve2dImpl&) = default;
    WzGePointOnCurve2dImpl& operator=(const WzGePointOnCurve2dImpl&) = default;

    bool isKindOf(WzGeEntityKind kind) const override;
    WzGeEntityKind type() const override;
    WzGeEntity2dImpl* copy() const override;
    bool isEqualTo(const WzGeEntity2dImpl& other, const WzGeTolerance& tol) const override;

    const WzGeCurve2d* curve() const noexcept { return m_pCurve; }
    double parameter() const noexcept { return m_param; }
    virtual WzGePoint2d point() const;
    virtual WzGePoint2d point(double param);
    virtual WzGePoint2d point(const WzGeCurve2d& curve, double param);
    virtual WzGeVector2d deriv(int order) const;
    virtual WzGeVector2d deriv(int order, double param);
    virtual WzGeVector2d deriv(int order, const WzGeCurve2d& curve, double param);
    virtual bool isSingular(const WzGeTolerance& tol) const;
    virtual double curvature() const;
    virtual double curvature(double param);
    virtual WzGePointOnCurve2dImpl& setCurve(const WzGeCurve2d& curve);
    virtual WzGePointOnCurve2dImpl& setParameter(double param);

private:
    // Not owned, as in the 3D class: copies share the curve, which must outlive them all.
    const WzGeCurve2d* m_pCurve = nullptr;
    double m_param = 0.0;
};
