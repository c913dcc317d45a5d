/*
 * Supplies the fallback behaviour of the 2D and 3D implementation bases, used by a derived class
 * for whatever it does not override. Translation, rotation and scaling build a matrix and call the
 * virtual transformBy, so a class that overrides transformBy alone gets all three. Operations with
 * no general answer mostly report themselves as not implemented and then return a neutral result.
 */
#include "geometry/base/WzGeEntity2dImpl.h"
#include "geometry/base/WzGeEntity3dImpl.h"
#include "geometry/base/WzGeMatrix2d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGeNotImplemented.h"

bool WzGeEntity2dImpl::isKindOf(WzGeEntityKind kind) const
{
    // The end of the chain of isKindOf calls: derived classes test their own kind and ask their
    // base, so a kind that no class on the way recognised yields false here.
    return kind == kEntity2d;
}

WzGeEntityKind WzGeEntity2dImpl::type() const
{
    return kEntity2d;
}

WzGeEntity2dImpl* WzGeEntity2dImpl::copy() const
{
    // type() is virtual, so the report carries the kind of the actual class and not kEntity2d. The
    // null that follows makes the handle's copy() return null and its assignment keep the old
    // implementation.
    reportNotImplemented("WzGeEntity2dImpl::copy", type());
    return nullptr;
}

bool WzGeEntity2dImpl::isEqualTo(const WzGeEntity2dImpl&, const WzGeTolerance&) const
{
    // Answers unequal without a report, unlike the 3D base, which reports first.
    return false;
}

WzGeEntity2dImpl& WzGeEntity2dImpl::transformBy(const WzGeMatrix2d&)
{
    reportNotImplemented("WzGeEntity2dImpl::transformBy", type());
    return *this;
}

WzGeEntity2dImpl& WzGeEntity2dImpl::translateBy(const WzGeVector2d& v)
{
    WzGeMatrix2d m;
    // In a class without its own transformBy, this ends in the base version, and the report names
    // transformBy and not translateBy.
    return transformBy(m.setToTranslation(v));
}

WzGeEntity2dImpl& WzGeEntity2dImpl::rotateBy(double angle, const WzGePoint2d& centre)
{
    WzGeMatrix2d m;
    return transformBy(m.setToRotation(angle, centre));
}

WzGeEntity2dImpl& WzGeEntity2dImpl::scaleBy(double factor, const WzGePoint2d& centre)
{
    WzGeMatrix2d m;
    return transformBy(m.setToScaling(factor, centre));
}

bool WzGeEntity2dImpl::isOn(const WzGePoint2d&, const WzGeTolerance&) const
{
    reportNotImplemented("WzGeEntity2dImpl::isOn", type());
    return false;
}

bool WzGeEntity3dImpl::isKindOf(WzGeEntityKind kind) const
{
    return kind == kEntity3d;
}

WzGeEntityKind WzGeEntity3dImpl::type() const
{
    return kEntity3d;
}

WzGeEntity3dImpl* WzGeEntity3dImpl::copy() const
{
    reportNotImplemented("WzGeEntity3dImpl::copy", type());
    return nullptr;
}

bool WzGeEntity3dImpl::isEqualTo(const WzGeEntity3dImpl&, const WzGeTolerance&) const
{
    reportNotImplemented("WzGeEntity3dImpl::isEqualTo", type());
    return false;
}

WzGeEntity3dImpl& WzGeEntity3dImpl::transformBy(const WzGeMatrix3d&)
{
    reportNotImplemented("WzGeEntity3dImpl::transformBy", type());
    return *this;
}

WzGeEntity3dImpl& WzGeEntity3dImpl::translateBy(const WzGeVector3d& v)
{
    // Dispatches virtually like the 2D version; only the way the matrix is built differs.
    return transformBy(WzGeMatrix3d::translation(v));
}

WzGeEntity3dImpl& WzGeEntity3dImpl::rotateBy(double angle, const WzGeVector3d& axis, const WzGePoint3d& centre)
{
    return transformBy(WzGeMatrix3d::rotation(angle, axis, centre));
}

WzGeEntity3dImpl& WzGeEntity3dImpl::scaleBy(double factor, const WzGePoint3d& centre)
{
    WzGeMatrix3d m;
    return transformBy(m.setToScaling(factor, centre));
}

bool WzGeEntity3dImpl::isOn(const WzGePoint3d&, const WzGeTolerance&) const
{
    reportNotImplemented("WzGeEntity3dImpl::isOn", type());
    return false;
}
