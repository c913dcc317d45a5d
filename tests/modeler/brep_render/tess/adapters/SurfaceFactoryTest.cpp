// The adapter a face gets from the kind of its surface, and whether its
// loops run the other way in that parameter plane (kind x orientation x
// outer normal x reversed v or negative scale).

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <typeinfo>

#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/surfaces/WzGeExternalSurface.h"
#include "geometry/surfaces/WzGeNurbSurface.h"
#include "modeler/brep/BrepMockBody.h"
#include "modeler/brep/WzBrFace.h"
#include "modeler/brep_render/tess/adapters/AdapterTestSupport.h"
#include "modeler/brep_render/tess/adapters/wrConeImpl.h"
#include "modeler/brep_render/tess/adapters/wrCylinderImpl.h"
#include "modeler/brep_render/tess/adapters/wrEllipConeImpl.h"
#include "modeler/brep_render/tess/adapters/wrEllipCylinderImpl.h"
#include "modeler/brep_render/tess/adapters/wrPlaneImpl.h"
#include "modeler/brep_render/tess/adapters/wrSphereImpl.h"
#include "modeler/brep_render/tess/adapters/wrSurfaceFactoryImpl.h"
#include "modeler/brep_render/tess/adapters/wrTorusImpl.h"
#include "modeler/brep_render/tess/adapters/wrUnkSurfaceImpl.h"

namespace surface_factory_test
{
using namespace adapter_test;
using namespace brep_mock;

// A bilinear patch over the unit square at height 0.5.
bool unitSquare(WzGeNurbSurface& n)
{
    WzArray<WzGePoint3d> p;
    // The high bit of i gives x and the low bit y, so the points run (0,0), (0,1), (1,0), (1,1):
    // the second direction varies fastest, as the control points of a NURBS surface are laid out
    // in these tests.
    for (int i = 0; i < 4; ++i) p.append(WzGePoint3d(i >> 1, i & 1, 0.5));
    const double k[] = {0, 0, 1, 1};
    n.set(1, 1, 0, 0, 2, 2, p, WzArray<double>(), WzGeKnotVector(4, k), WzGeKnotVector(4, k));
    return true;
}

// Builds a one-face mock body around the given makers and runs the factory on it. Body and face
// are gone when this returns, so the adapter's later answers must not depend on them. Without the
// second argument the face has no maker for a NURBS form.
std::unique_ptr<wrSurface> adapterOf(std::function<WzGeSurface*()> make,
                                     std::function<bool(WzGeNurbSurface&)> nurbs = nullptr)
{
    MockBody body;
    const int f = body.addFace();
    body.faceList[std::size_t(f)]->makeSurface = std::move(make);
    body.faceList[std::size_t(f)]->makeNurbs = std::move(nurbs);
    WzBrFace face;
    face.setImplementation(body.faceList[std::size_t(f)]);
    std::unique_ptr<wrSurface> a(createWrSurface(face));
    // The adapter is null when the face has no surface, a case one of the tests asks for.
    if (a) a->orientToSurface = face.getOrientToSurface();
    return a;
}

TEST(SurfaceFactoryTest, EachKindGetsItsAdapter)
{
    struct Case
    {
        const char* name;
        std::function<WzGeSurface*()> make;
        // A reference because type_info cannot be copied; the objects behind it last for the whole
        // program.
        const std::type_info& adapter;
    };
    const Case cases[] = {
        {"plane", [] { return plane(); }, typeid(wrPlane)},
        {"sphere", [] { return sphere(2); }, typeid(wrSphere)},
        {"cylinder", [] { return cylinder(2); }, typeid(wrCylinder)},
        {"cone", [] { return cone(2, 0, 1); }, typeid(wrCone)},
        {"torus", [] { return torus(4, 1); }, typeid(wrTorus)},
        {"elliptical cylinder", [] { return ellipCylinder(); }, typeid(wrEllipCylinder)},
        {"elliptical cone", [] { return ellipCone(); }, typeid(wrEllipCone)},
        {"nurbs", [] { return new WzGeNurbSurface(); }, typeid(wrNurbSurface)},
        {"external", [] { return new WzGeExternalSurface(nullptr, 3, false); }, typeid(wrUnkSurface)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<wrSurface> a = adapterOf(c.make);
        ASSERT_NE(a, nullptr);
        const wrSurface& adapter = *a;
        EXPECT_EQ(typeid(adapter), c.adapter);
    }
    // Passing nullptr gives an empty function, so the face has no surface to report and no adapter
    // may come back.
    EXPECT_EQ(adapterOf(nullptr), nullptr);
}

TEST(SurfaceFactoryTest, AFaceWithoutANurbsFormIsCounted)
{
    // The counter is shared by the whole process and other tests raise it too, so only the
    // difference is compared.
    const std::uint64_t before = wrSurfaceFactory::unusableNurbsForms.load();
    auto a = adapterOf([] { return new WzGeExternalSurface(nullptr, 3, false); });
    EXPECT_EQ(wrSurfaceFactory::unusableNurbsForms.load(), before + 1);
    // Its NURBS form is neutral and its own surface is the one it reports.
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->geSurface().type(), kExternalSurface);
    // 15 joins the bits 1, 2, 4 and 8, so one call asks about all four sides.
    EXPECT_FALSE(a->isDegenerateSide(15));
    auto b = adapterOf([] { return new WzGeExternalSurface(nullptr, 3, false); }, unitSquare);
    // Still one above the start: a face that supplies a usable form, here the unit square, must
    // not be counted.
    EXPECT_EQ(wrSurfaceFactory::unusableNurbsForms.load(), before + 1);
    ASSERT_NE(b, nullptr);
    // The cast is unchecked and relies on external surfaces getting a wrUnkSurface, which
    // EachKindGetsItsAdapter verifies.
    EXPECT_FALSE(static_cast<wrUnkSurface&>(*b).isEmptyDefinition());
}

TEST(SurfaceFactoryTest, ParameterOrientationByKind)
{
    // The helpers change the surface in place and return the same pointer, so that a case can
    // build and alter its surface in one expression.
    auto flipped = [](WzGeSurface* s) {
        s->reverseNormal();
        return s;
    };
    auto reversedV = [](WzGeSphere* s) {
        s->setReverseV(true);
        return s;
    };
    auto scaled = [](WzGeSurface* s, double k) {
        s->setReparameterization(false, k, 1.0, 0.0, 0.0);
        return s;
    };
    struct Case
    {
        const char* name;
        std::function<WzGeSurface*()> make;
        bool reversedWithSense, reversedAgainst;
    };
    // Curved analytic kinds with an outer normal are reversed only against the sense; an inner
    // normal, reversed v or negative scale swaps the two answers. The plane expects no reversal
    // either way, while NURBS and external surfaces start from the opposite pair. A scale of
    // -1e-11 behaves like the plain cylinder, so a value that close to zero does not count as
    // negative.
    const Case cases[] = {
        {"plane", [] { return plane(); }, false, false},
        {"sphere", [] { return sphere(2); }, false, true},
        {"sphere, inner normal", [=] { return flipped(sphere(2)); }, true, false},
        {"sphere, reversed v", [=] { return reversedV(sphere(2)); }, true, false},
        {"torus", [] { return torus(4, 1); }, false, true},
        {"torus, inner normal", [=] { return flipped(torus(4, 1)); }, true, false},
        {"cylinder", [] { return cylinder(2); }, false, true},
        {"cylinder, inner normal", [=] { return flipped(cylinder(2)); }, true, false},
        {"cylinder, scale -1", [=] { return scaled(cylinder(2), -1.0); }, true, false},
        {"cylinder, scale -1e-11", [=] { return scaled(cylinder(2), -1e-11); }, false, true},
        {"cone", [] { return cone(2, 0, 1); }, false, true},
        {"elliptical cone", [] { return ellipCone(); }, false, true},
        {"elliptical cylinder", [] { return ellipCylinder(); }, false, true},
        {"nurbs", [] { return new WzGeNurbSurface(); }, true, false},
        {"external", [] { return new WzGeExternalSurface(nullptr, 3, false); }, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (const bool sense : {true, false})
        {
            // Each sense gets a fresh surface and adapter, so nothing left from the first answer
            // can influence the second.
            const std::unique_ptr<wrSurface> a = adapterOf(c.make);
            ASSERT_NE(a, nullptr);
            a->orientToSurface = sense;
            EXPECT_EQ(a->isParamReversed(), sense ? c.reversedWithSense : c.reversedAgainst) << sense;
        }
    }
}
} // namespace surface_factory_test
