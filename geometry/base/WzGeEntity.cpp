/*
 * Implements the 2D and 3D geometry handles, which add ownership and copying around an
 * implementation object and leave the geometry to it. One macro generates the part both handles
 * share: construction by copy, destruction, assignment, attaching and the kind queries. The
 * operations whose argument types differ between 2D and 3D are written out below it. A call goes
 * from the handle through m_pImpl to a virtual method, so an implementation has to be attached
 * before any geometric operation or kind query is made.
 */
#include <memory>

#include "geometry/base/WzGeEntity2d.h"
#include "geometry/base/WzGeEntity2dImpl.h"
#include "geometry/base/WzGeEntity3d.h"
#include "geometry/base/WzGeEntity3dImpl.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"

namespace
{
// Lets an empty handle be copied: null stays null. A null result can also come from an
// implementation that gives no copy, so callers have to handle it in both cases.
template <class Impl>
Impl* copyOf(const Impl* pImpl)
{
    return pImpl ? pImpl->copy() : nullptr;
}
}

// Destruction goes through destroy() and not delete, because pooled and static implementations end
// differently. Assignment makes the copy before attachImpl destroys the old object, which is what
// keeps self-assignment valid: the source is still alive while it is copied. When no copy results,
// assignment keeps the old implementation, whereas the copy constructor leaves the new handle
// empty. attachImpl compares pointers first, so attaching the object already held does not destroy
// it. In copy(), the unique_ptr frees the new handle if copying throws or yields null. isKindOf,
// type and isEqualTo dereference m_pImpl directly, and isEqualTo also that of the other handle.
#define WZ_GE_DEFINE_HANDLE_BASICS(Handle)                                                            \
    Handle::Handle(const Handle& source) : m_pImpl(copyOf(source.m_pImpl)) {}                          \
                                                                                                       \
    Handle::~Handle()                                                                                  \
    {                                                                                                  \
        if (m_pImpl)                                                                                   \
            m_pImpl->destroy();                                                                        \
    }                                                                                                  \
                                                                                                       \
    Handle& Handle::operator=(const Handle& source)                                                    \
    {                                                                                                  \
        /* No self-assignment test: the handle gets a fresh copy either way. A class */               \
        /* that gives no copy leaves this handle as it was. */                                         \
        if (auto* pCopy = copyOf(source.m_pImpl))                                                      \
            attachImpl(pCopy);                                                                         \
        return *this;                                                                                  \
    }                                                                                                  \
                                                                                                       \
    void Handle::attachImpl(Handle##Impl* pImpl) noexcept                                              \
    {                                                                                                  \
        if (m_pImpl && m_pImpl != pImpl)                                                               \
            m_pImpl->destroy();                                                                        \
        m_pImpl = pImpl;                                                                               \
    }                                                                                                  \
                                                                                                       \
    Handle* Handle::copy() const                                                                       \
    {                                                                                                  \
        auto pHandle = std::unique_ptr<Handle>(new Handle());                                          \
        pHandle->m_pImpl = copyOf(m_pImpl);                                                            \
        return pHandle->m_pImpl ? pHandle.release() : nullptr;                                         \
    }                                                                                                  \
                                                                                                       \
    Handle* Handle::fromImpl(Handle##Impl* pImpl)                                                      \
    {                                                                                                  \
        return pImpl ? new Handle(pImpl) : nullptr;                                                    \
    }                                                                                                  \
                                                                                                       \
    bool Handle::isKindOf(WzGeEntityKind kind) const { return m_pImpl->isKindOf(kind); }               \
    WzGeEntityKind Handle::type() const { return m_pImpl->type(); }                                    \
    bool Handle::isEqualTo(const Handle& other, const WzGeTolerance& tol) const                        \
    {                                                                                                  \
        return m_pImpl->isEqualTo(*other.m_pImpl, tol);                                                \
    }

// The macro pastes Impl onto the handle's name, so each handle needs a class of that name, and its
// full definition must be included above because the bodies call its members.
WZ_GE_DEFINE_HANDLE_BASICS(WzGeEntity2d)
WZ_GE_DEFINE_HANDLE_BASICS(WzGeEntity3d)

WzGeEntity2d& WzGeEntity2d::transformBy(const WzGeMatrix2d& m)
{
    // The implementation is changed in place. Its own return value is an implementation reference
    // and is dropped; the handle is returned instead, so that calls can be chained on it.
    m_pImpl->transformBy(m);
    return *this;
}

WzGeEntity2d& WzGeEntity2d::translateBy(const WzGeVector2d& v)
{
    // Forwarded as a translation and not turned into a matrix here, which leaves a class free to
    // override translateBy with something more direct than the transformBy default.
    m_pImpl->translateBy(v);
    return *this;
}

WzGeEntity2d& WzGeEntity2d::rotateBy(double angle, const WzGePoint2d& centre)
{
    m_pImpl->rotateBy(angle, centre);
    return *this;
}

WzGeEntity2d& WzGeEntity2d::scaleBy(double factor, const WzGePoint2d& centre)
{
    m_pImpl->scaleBy(factor, centre);
    return *this;
}

bool WzGeEntity2d::isOn(const WzGePoint2d& p, const WzGeTolerance& tol) const
{
    // The tolerance default belongs to the handle's declaration; the implementation takes no
    // default, so the value has to be passed on explicitly.
    return m_pImpl->isOn(p, tol);
}

WzGeEntity3d& WzGeEntity3d::transformBy(const WzGeMatrix3d& m)
{
    // As in 2D, the change stays within this handle's own implementation; copies of the handle
    // made earlier hold their own.
    m_pImpl->transformBy(m);
    return *this;
}

WzGeEntity3d& WzGeEntity3d::translateBy(const WzGeVector3d& v)
{
    m_pImpl->translateBy(v);
    return *this;
}

WzGeEntity3d& WzGeEntity3d::rotateBy(double angle, const WzGeVector3d& axis, const WzGePoint3d& centre)
{
    // Unlike the 2D rotation, this one needs an axis; the angle's sense follows from the axis
    // direction, so reversing the axis reverses the turn.
    m_pImpl->rotateBy(angle, axis, centre);
    return *this;
}

WzGeEntity3d& WzGeEntity3d::scaleBy(double factor, const WzGePoint3d& centre)
{
    m_pImpl->scaleBy(factor, centre);
    return *this;
}

bool WzGeEntity3d::isOn(const WzGePoint3d& p, const WzGeTolerance& tol) const
{
    return m_pImpl->isOn(p, tol);
}
