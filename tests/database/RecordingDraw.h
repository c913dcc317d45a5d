/*
 * Lets a test draw an entity and then read back what it sent. The entity gets a world or viewport
 * draw, which hands out references to its own traits, geometry and context. Geometry calls are
 * appended to lists in call order, while traits keep the last value set, fill planes excepted.
 * Where pushed transforms are applied, that happens as the call arrives, so a later pop does not
 * alter what is stored. Nothing is cleared between drawings: starting over takes a fresh draw
 * object or emptying the lists by hand.
 */
#pragma once
// Draw contexts for entity tests whose geometry records every primitive it
// receives in world coordinates, traits that keep what the entity sets, and a
// context bound to a chosen database.

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiDummyDraw.h"
#include "gi/WzGiPolyline.h"
#include "gi/WzGiTextStyle.h"
#include "runtime/objects/WzRxObject.h"
#include "runtime/text/WzString.h"

namespace draw_test
{
// One primitive as the geometry received it, points and vectors taken to
// world coordinates through the model transforms pushed at the time.
struct Primitive
{
    // Says which of the fields below were filled; the others keep their defaults. text() stores
    // "text" here.
    std::string kind;  // "polyline", "circle", "arc", "ellipArc", "nurbs", "pline"
    std::vector<WzGePoint3d> points;
    WzGeVector3d normal;
    // Set by polyline alone, whose normal is optional. Circles, arcs and text fill normal and
    // leave this false.
    bool hasNormal = false;
    double radius = 0.0;
    WzGeVector3d startVector;
    double sweep = 0.0;
    std::int32_t arcType = -1;
    WzGeEllipArc3d ellipse;
    int controlPoints = 0;
    std::uint32_t plineVertices = 0;
    // The base selection marker of a polyline.
    std::int64_t marker = -1;
    // Text primitives: the direction, the string and the drawing style.
    WzGeVector3d direction;
    WzString text;
    WzGiTextStyle style;
};

template <class TBase>
class RecordingGeometry : public TBase
{
public:
    std::vector<Primitive> prims;
    std::vector<WzGeMatrix3d> stack;
    // Kept apart from the stack, which is empty again after balanced calls, so a test can still
    // compare the two counts.
    int pushes = 0, pops = 0;

    // Multiplies in push order, so the latest push acts on a point first. With a translation of 10
    // along x pushed, then a scale of 2, a point at x = 1 goes to 2 and then to 12. An empty stack
    // gives the identity.
    WzGeMatrix3d current() const
    {
        WzGeMatrix3d m;
        for (const WzGeMatrix3d& t : stack) m = m * t;
        return m;
    }
    WzGeMatrix3d getModelToWorldTransform() const override { return current(); }
    void pushModelTransform(const WzGeMatrix3d& xfm) override
    {
        stack.push_back(xfm);
        ++pushes;
    }
    void pushModelTransform(const WzGeVector3d& normal) override
    {
        // Goes through the matrix overload, so the push is counted once and one pop undoes it.
        pushModelTransform(WzGeMatrix3d::planeToWorld(normal));
    }
    void popModelTransform() override
    {
        // Needs an earlier push: pop_back on an empty vector is undefined.
        stack.pop_back();
        ++pops;
    }
    void polyline(std::uint32_t count, const WzGePoint3d* pPoints, const WzGeVector3d* pNormal,
                  std::int64_t baseMarker) override
    {
        Primitive p;
        p.kind = "polyline";
        p.marker = baseMarker;
        for (std::uint32_t i = 0; i < count; ++i) p.points.push_back(WzGePoint3d(pPoints[i]).transformBy(current()));
        // A null normal leaves hasNormal false; a given one is stored as passed, not transformed.
        if (pNormal)
        {
            p.normal = *pNormal;
            p.hasNormal = true;
        }
        prims.push_back(p);
    }
    // Polygons are kept apart from the other primitives, in world coordinates.
    std::vector<std::vector<WzGePoint3d>> polygons;
    void polygon(std::uint32_t count, const WzGePoint3d* pPoints) override
    {
        std::vector<WzGePoint3d> points;
        for (std::uint32_t i = 0; i < count; ++i) points.push_back(WzGePoint3d(pPoints[i]).transformBy(current()));
        polygons.push_back(points);
    }
    void circle(const WzGePoint3d& center, double radius, const WzGeVector3d& normal) override
    {
        Primitive p;
        p.kind = "circle";
        p.points.push_back(WzGePoint3d(center).transformBy(current()));
        // Takes the length of the transformed x axis as the scale: 1 under a translation, 2 under
        // a uniform scale of 2, which turns a radius of 3 into 6. One length can stand for all
        // directions only while the scale is uniform.
        p.radius = radius * current().getCsXAxis().length();
        p.normal = normal;
        prims.push_back(p);
    }
    void circularArc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                     const WzGeVector3d& startVector, double sweep, std::int32_t arcType) override
    {
        Primitive p;
        p.kind = "arc";
        // Centre, radius and vectors are stored as passed; the pushed transforms are not applied
        // here.
        p.points.push_back(center);
        p.radius = radius;
        p.normal = normal;
        p.startVector = startVector;
        p.sweep = sweep;
        p.arcType = arcType;
        prims.push_back(p);
    }
    void ellipArc(const WzGeEllipArc3d& arc, const WzGePoint3d*, std::int32_t arcType) override
    {
        Primitive p;
        p.kind = "ellipArc";
        p.ellipse = arc;
        p.arcType = arcType;
        prims.push_back(p);
    }
    void nurbs(const WzGeNurbCurve3d& curve) override
    {
        Primitive p;
        p.kind = "nurbs";
        p.controlPoints = curve.numControlPoints();
        prims.push_back(p);
    }
    void text(const WzGePoint3d& position, const WzGeVector3d& normal, const WzGeVector3d& direction,
              const char16_t* pMsg, std::int32_t length, bool, const WzGiTextStyle& style) override
    {
        Primitive p;
        p.kind = "text";
        p.points.push_back(position);
        p.normal = normal;
        p.direction = direction;
        p.text = WzString(pMsg, length < 0 ? 0 : int(length));
        p.style = style;
        prims.push_back(p);
    }
    void pline(const WzGiPolyline& pl, std::uint32_t, std::uint32_t) override
    {
        Primitive p;
        p.kind = "pline";
        p.plineVertices = pl.numVerts();
        prims.push_back(p);
    }
};

// World and viewport geometry have different interfaces; the template base gives both the same
// recording.
class RecordingWorldGeometry : public RecordingGeometry<WzGiDummyWorldGeometry>
{
};
class RecordingViewportGeometry : public RecordingGeometry<WzGiDummyViewportGeometry>
{
};

// Traits that keep what the entity sets.
class RecordingTraits : public WzGiDummySubEntityTraits
{
public:
    // layerSets counts each call, even one that sets the same layer again.
    void setLayer(WzDbObjectId id) override { layer = id; ++layerSets; }
    void setLineType(WzDbObjectId id) override { linetype = id; linetypeSet = true; }
    void setFillType(std::int32_t type) override { fill = type; }
    void setFillPlane(const WzGeVector3d* pNormal) override
    {
        // A zero vector marks a null normal, which keeps one entry per call; a real normal cannot
        // be zero.
        fillPlanes.push_back(pNormal ? *pNormal : WzGeVector3d(0.0, 0.0, 0.0));
    }
    void setLineWeight(std::int32_t weight) override { lineweight = weight; }
    WzDbObjectId layer, linetype;
    int layerSets = 0;
    // Tells a linetype set to a null id from one never set.
    bool linetypeSet = false;
    std::int32_t fill = -1, lineweight = -99;
    std::vector<WzGeVector3d> fillPlanes;
};

class TestContext : public WzGiContext
{
public:
    WzDbDatabase* database() const override { return pDb; }
    bool isPlotGeneration() const override { return plotting; }
    std::int32_t hatchPolygonMode() const override { return polygonMode; }
    // The context lives as a member of a draw object, so counting does nothing and a release
    // cannot destroy it.
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }
    WzDbDatabase* pDb = nullptr;
    bool plotting = false;
    std::int32_t polygonMode = 0;
};

// A world draw over the traits and geometry a test records with.
template <class Traits, class Geometry>
class WorldDrawOf : public WzGiDummyCommonDraw<WzGiWorldDraw>
{
public:
    WzGiRegenType regenType() const override { return regen; }
    WzGiSubEntityTraits& subEntityTraits() const override { return traits; }
    WzGiGeometry* rawGeometry() const override { return &geometry_; }
    WzGiWorldGeometry& geometry() const override { return geometry_; }
    WzGiContext* context() override { return &ctx; }
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }

    WzGiRegenType regen = kWzGiStandardDisplay;
    // Mutable because the const accessors above return non-const references. A test reads its
    // results straight from these members after drawing.
    mutable WzStaticRxObject<Traits> traits;
    mutable WzStaticRxObject<Geometry> geometry_;
    TestContext ctx;
};

class RecordingWorldDraw : public WorldDrawOf<RecordingTraits, RecordingWorldGeometry>
{
};

// A viewport of a chosen view height (the eye-to-model transform is the identity).
class TestViewport : public WzGiDummyViewport
{
public:
    void viewCorners(WzGePoint2d& lowerLeft, WzGePoint2d& upperRight) const override
    {
        // The width stays 100 and the height is centred on zero: 40 gives (-50, -20) to (50, 20).
        lowerLeft = WzGePoint2d(-50.0, -height / 2.0);
        upperRight = WzGePoint2d(50.0, height / 2.0);
    }
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }
    double height = 100.0;
};

// A viewport draw over the traits, geometry and viewport a test records with.
template <class Traits, class Geometry, class View>
class ViewportDrawOf : public WzGiDummyCommonDraw<WzGiViewportDraw>
{
public:
    WzGiSubEntityTraits& subEntityTraits() const override { return traits; }
    WzGiGeometry* rawGeometry() const override { return &geometry_; }
    WzGiViewportGeometry& geometry() const override { return geometry_; }
    WzGiViewport& viewport() const override { return view; }
    std::uint32_t sequenceNumber() const override { return 0; }
    bool isValidId(std::uint32_t) const override { return false; }
    WzDbObjectId viewportObjectId() const override { return WzDbObjectId(); }
    WzGiContext* context() override { return &ctx; }
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }

    mutable WzStaticRxObject<Traits> traits;
    mutable WzStaticRxObject<Geometry> geometry_;
    // Held without the WzStaticRxObject wrapper of its neighbours, so a View type must supply the
    // reference-counting functions itself, as TestViewport does.
    mutable View view;
    TestContext ctx;
};

using RecordingViewportDraw = ViewportDrawOf<RecordingTraits, RecordingViewportGeometry, TestViewport>;

} // namespace draw_test
