/*
 * Makes single records for the builders: coedges through allocating wrappers that turn an
 * exhausted heap into null, and spline surfaces through a chain of three objects. The given NURBS
 * surface is copied into a BS3_Surface, an Exact_spl_sur takes that copy over, and a Spline record
 * gets the subtype. The entry for a general surface checks the kind and hands on to the NURBS one.
 */
#include "modeler/acis/builders/AcisBuilderRecords.h"

#include <memory>
#include <new>

#include "geometry/base/WzGeEntityKind.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/surfaces/WzGeNurbSurface.h"
#include "modeler/acis/geometry/surfaces/BS3_Surface.h"
#include "modeler/acis/geometry/surfaces/Spl_sur.h"
#include "modeler/acis/geometry/surfaces/Spline.h"
#include "modeler/acis/records/Coedge.h"
#include "modeler/acis/records/Tcoedge.h"

namespace ACIS
{
namespace
{
// The singularity word of a direction's property flags: a pole at the start,
// at the end, at both ends.
std::int32_t builderSingularity(std::int32_t properties) noexcept
{
    // The tests run in order and the first set flag decides, so 0x80 alone gives 3 while 0x20
    // together with 0x80 gives 1.
    if (properties & 0x20) return 1;
    if (properties & 0x40) return 2;
    if (properties & 0x80) return 3;
    return 0;
}
} // namespace

Coedge* makeCoedge(Edge* pEdge, bool reversed) noexcept
{
    try
    {
        return new Coedge(pEdge, reversed ? 1 : 0);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

Tcoedge* makeTcoedge(Edge* pEdge, bool reversed, double startParam, double endParam) noexcept
{
    try
    {
        return new Tcoedge(pEdge, reversed ? 1 : 0, startParam, endParam);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

Spline* makeSplineFromNurbs(File& file, const WzGeNurbSurface& surface)
{
    auto pBs3 = std::make_unique<BS3_Surface>();
    // Assigning through the base reference copies the NURBS data into the new object; the forms
    // and singularities are then set one by one below.
    static_cast<WzGeNurbSurface&>(*pBs3) = surface;
    double period = 0.0;
    if (surface.isClosedInU()) pBs3->setFormU(1);
    if (surface.isClosedInV()) pBs3->setFormV(1);
    // Runs after the closed tests so that 2 overwrites 1 on a surface that is both. The period is
    // an output the call demands; its value is not used.
    if (surface.isPeriodicInU(period)) pBs3->setFormU(2);
    if (surface.isPeriodicInV(period)) pBs3->setFormV(2);
    pBs3->setSingU(builderSingularity(surface.propertiesInU()));
    pBs3->setSingV(builderSingularity(surface.propertiesInV()));
    // Both intervals run from 1 down to 0, so neither holds a parameter value.
    auto* pSubtype = new Exact_spl_sur(&file, WzGeInterval(1.0, 0.0, 1e-12), WzGeInterval(1.0, 0.0, 1e-12));
    pSubtype->setApproximation(pBs3.release(), true);
    auto* pSpline = new Spline(&file);
    pSpline->definition().setSplSur(pSubtype);
    pSpline->definition().setReversed(false);
    return pSpline;
}

Spline* makeSplineFromSurface(File& file, const WzGeSurface& surface)
{
    if (surface.type() != kNurbSurface) return nullptr;
    // The kind test above is what makes this downcast valid.
    return makeSplineFromNurbs(file, static_cast<const WzGeNurbSurface&>(surface));
}
} // namespace ACIS
