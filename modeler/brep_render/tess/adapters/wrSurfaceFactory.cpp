/*
 * Picks the adapter for a face by trying three sources in turn: the base of an external bounded
 * surface, the face's own surface, and last the face's NURBS form, which takes whatever kind the
 * switch does not know. Ownership moves through a unique_ptr passed by reference. A kind without
 * an adapter leaves that pointer filled, which is what lets the last step still hand the face's
 * own surface to the adapter it builds.
 */
#include "modeler/brep_render/tess/adapters/wrSurfaceFactoryImpl.h"

#include <memory>

#include "geometry/surfaces/WzGeCone.h"
#include "geometry/surfaces/WzGeCylinder.h"
#include "geometry/surfaces/WzGeEllipCone.h"
#include "geometry/surfaces/WzGeEllipCylinder.h"
#include "geometry/surfaces/WzGeExternalBoundedSurface.h"
#include "geometry/surfaces/WzGeNurbSurface.h"
#include "geometry/surfaces/WzGePlane.h"
#include "geometry/surfaces/WzGeSphere.h"
#include "geometry/surfaces/WzGeTorus.h"
#include "modeler/brep/WzBrFace.h"
#include "modeler/brep_render/tess/adapters/wrConeImpl.h"
#include "modeler/brep_render/tess/adapters/wrCylinderImpl.h"
#include "modeler/brep_render/tess/adapters/wrEllipConeImpl.h"
#include "modeler/brep_render/tess/adapters/wrEllipCylinderImpl.h"
#include "modeler/brep_render/tess/adapters/wrPlaneImpl.h"
#include "modeler/brep_render/tess/adapters/wrSphereImpl.h"
#include "modeler/brep_render/tess/adapters/wrTorusImpl.h"
#include "modeler/brep_render/tess/adapters/wrUnkSurfaceImpl.h"

namespace wrSurfaceFactory
{
std::atomic<std::uint64_t> unusableNurbsForms{0};

namespace
{
// The surface's kind names its class. The adapter takes the surface before
// it is built: a failing construction deletes the surface it was given.
template <class S, class A>
wrSurface* adapterFor(std::unique_ptr<WzGeSurface>& pSurface)
{
    S* p = static_cast<S*>(pSurface.release());
    return new A(p);
}
} // namespace

wrSurface* adapterOfKind(std::unique_ptr<WzGeSurface>& pSurface)
{
    if (!pSurface) return nullptr;
    // Each label must stand beside its own class, because adapterFor casts without a check: a
    // wrong pair would still compile and treat the object as another type.
    switch (pSurface->type())
    {
    case kPlane: return adapterFor<WzGePlane, wrPlane>(pSurface);
    case kSphere: return adapterFor<WzGeSphere, wrSphere>(pSurface);
    case kCylinder: return adapterFor<WzGeCylinder, wrCylinder>(pSurface);
    case kTorus: return adapterFor<WzGeTorus, wrTorus>(pSurface);
    case kCone: return adapterFor<WzGeCone, wrCone>(pSurface);
    case kNurbSurface: return adapterFor<WzGeNurbSurface, wrNurbSurface>(pSurface);
    case kEllipCone: return adapterFor<WzGeEllipCone, wrEllipCone>(pSurface);
    case kEllipCylinder: return adapterFor<WzGeEllipCylinder, wrEllipCylinder>(pSurface);
    default: return nullptr;
    }
}
} // namespace wrSurfaceFactory

wrSurface* createWrSurface(const WzBrFace& face)
{
    std::unique_ptr<WzGeSurface> pSurface(face.getSurface());
    if (!pSurface) return nullptr;
    if (pSurface->type() == kExternalBoundedSurface)
    {
        WzGeSurface* pBase = nullptr;
        try
        {
            static_cast<const WzGeExternalBoundedSurface&>(*pSurface).getBaseSurface(pBase);
        }
        catch (...)
        {
            // A wrapped surface that cannot give its base is drawn through its
            // NURBS form below; nothing is lost.
            pBase = nullptr;
        }
        std::unique_ptr<WzGeSurface> base(pBase);
        // The adapter takes the base alone, so the wrapper in pSurface is deleted on return. A
        // base without an adapter kind is deleted at the end of this block.
        if (wrSurface* pAdapter = wrSurfaceFactory::adapterOfKind(base)) return pAdapter;
    }
    // A wrapper gets null here, its kind not being in the switch, and goes on to the NURBS form
    // with pSurface still filled.
    if (wrSurface* pAdapter = wrSurfaceFactory::adapterOfKind(pSurface)) return pAdapter;
    WzGeNurbSurface nurbs;
    face.getSurfaceAsNurb(nurbs);
    auto copy = std::make_unique<WzGeNurbSurface>(nurbs);
    // An empty form is only counted; the adapter is built around it all the same, so the caller
    // still gets a non-null result.
    if (copy->numControlPointsInU() == 0) ++wrSurfaceFactory::unusableNurbsForms;
    WzGeNurbSurface* pCopy = copy.release();
    return new wrUnkSurface(pSurface.release(), pCopy);
}
