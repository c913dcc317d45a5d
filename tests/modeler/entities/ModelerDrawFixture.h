/*
 * Stands in for the display side of a draw call: an entity given one of the two draw objects sets
 * its traits and issues primitives, and each recorded primitive ends up as one entry in a list
 * tests can inspect. The geometry recorder and the traits are separate members joined by a
 * pointer, which lets an entry pick up the colour, marker and flags in force when it is made. A
 * separate engine class starts the runtime, loads the modeler module and reads a drawing, then
 * undoes this in a fixed order. Entities must be drawn while that engine is alive, but the
 * recorded entries are plain values and can outlive the draw object.
 */
#pragma once
// Draw contexts that record what a modeler-geometry entity draws, each
// primitive in world coordinates (through the model transforms pushed at
// the time) with the colour and marker in force, and a fixture that loads a
// drawing with the modeler module loaded and hands out its solids, regions
// and bodies.

#include <cstdint>
#include <string>
#include <vector>

#include "database/entities/WzDbEntity.h"
#include "database/modelerentities/WzDbModelerGeometryEntities.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDwgModule.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiDummyDraw.h"
#include "gi/WzGiViewport.h"
#include "modeler/acis/AcisTestSupport.h"
#include "modeler/service/ModelerModule.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/objects/WzRxDynamicLinker.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/values/WzCmEntityColor.h"
#include "support/WzTestSupport.h"

namespace modeler_draw_test
{
struct Drawn
{
    std::string kind;  // polyline, circle, arc, ellipArc, nurbs, shell
    std::vector<WzGePoint3d> points;
    // Packed form as WzCmEntityColor::color() returns it, not a bare colour index; compare it with
    // the color() of another WzCmEntityColor.
    std::uint32_t color = 0;
    std::int64_t marker = 0;
    // A shell's face list: a count, then that many indices into points.
    std::vector<std::int32_t> faces;
    std::uint32_t drawFlags = 0;
};

// Holds the last value set. Nothing here resets between primitives or draws, so a test can preset
// flags, draw, and then check that the entity put them back.
class DrawTraits : public WzGiDummySubEntityTraitsBase<WzGiSubEntityTraits>
{
public:
    void setTrueColor(const WzCmEntityColor& c) override { color = c; }
    WzCmEntityColor trueColor() const override { return color; }
    void setSelectionMarker(std::int64_t m) override { marker = m; }
    void setDrawFlags(std::uint32_t f) override { flags = f; }
    std::uint32_t drawFlags() const override { return flags; }
    void setSectionable(bool s) override { sectionable = s; }
    // The colour method sits in the top byte, so this is by-layer with the lower 24 bits zero. The
    // cast comes before the shift to keep the arithmetic unsigned.
    WzCmEntityColor color{std::uint32_t(WzCmEntityColor::kByLayer) << 24};
    std::int64_t marker = 0;
    std::uint32_t flags = 0;
    bool sectionable = false;
};

// The base is a parameter so that world and viewport geometry share one recorder.
template <class TBase>
class DrawGeometry : public TBase
{
public:
    WzGeMatrix3d getModelToWorldTransform() const override
    {
        // The transform pushed last acts on a point first. With an identity base, a translation by
        // (10, 0, 0) and then a scaling by 2 pushed, the point (1, 0, 0) becomes (2, 0, 0) and
        // then (12, 0, 0).
        WzGeMatrix3d m = base;
        for (const WzGeMatrix3d& x : stack) m.postMultBy(x);
        return m;
    }
    WzGeMatrix3d getWorldToModelTransform() const override { return getModelToWorldTransform().inverse(); }
    void pushModelTransform(const WzGeMatrix3d& xfm) override { stack.push_back(xfm); }
    void pushModelTransform(const WzGeVector3d& normal) override
    {
        // Adds exactly one entry, so a single pop undoes either form of push.
        stack.push_back(WzGeMatrix3d::planeToWorld(normal));
    }
    void popModelTransform() override
    {
        // An unmatched pop is ignored, since pop_back on an empty vector is undefined; base is
        // never removed.
        if (!stack.empty()) stack.pop_back();
    }
    // Curves come as points along them (33 for a closed one, ends
    // included for an open one).
    void circle(const WzGePoint3d& a, const WzGePoint3d& b, const WzGePoint3d& c) override
    {
        // The arc through three points ends at c, so only its centre, normal and radius are used,
        // to build the full circle.
        const WzGeCircArc3d arc(a, b, c);
        add("circle", sampled(WzGeCircArc3d(arc.center(), arc.normal(), arc.radius())));
    }
    void circle(const WzGePoint3d& center, double radius, const WzGeVector3d& normal) override
    {
        add("circle", sampled(WzGeCircArc3d(center, normal, radius)));
    }
    void circularArc(const WzGePoint3d& start, const WzGePoint3d& point, const WzGePoint3d& end, std::int32_t) override
    {
        add("arc", sampled(WzGeCircArc3d(start, point, end)));
    }
    void circularArc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                     const WzGeVector3d& startVector, double sweep, std::int32_t) override
    {
        // Angles count from startVector, so the samples run from 0 to sweep and the first lies in
        // that direction from the centre.
        add("arc", sampled(WzGeCircArc3d(center, normal, startVector, radius, 0.0, sweep)));
    }
    void polyline(std::uint32_t count, const WzGePoint3d* pPoints, const WzGeVector3d*, std::int64_t) override
    {
        // A null array still records an entry, without points, so count() sees the call. The
        // marker argument is ignored; the entry takes the one in the traits.
        add("polyline", pPoints ? std::vector<WzGePoint3d>(pPoints, pPoints + count) : std::vector<WzGePoint3d>());
    }
    void ellipArc(const WzGeEllipArc3d& arc, const WzGePoint3d*, std::int32_t) override
    {
        // Sixteen steps give 17 points, both ends included: for an arc from 0 to pi, i = 8 gives
        // pi / 2.
        std::vector<WzGePoint3d> points;
        for (int i = 0; i <= 16; ++i)
            points.push_back(arc.evalPoint(arc.startAng() + (arc.endAng() - arc.startAng()) * i / 16.0));
        add("ellipArc", points);
    }
    void nurbs(const WzGeNurbCurve3d& curve) override
    {
        // The 33 points are evenly spaced in the parameter, which need not mean evenly along the
        // curve.
        std::vector<WzGePoint3d> points;
        const double a = curve.startParam(), b = curve.endParam();
        for (int i = 0; i <= 32; ++i) points.push_back(curve.evalPoint(a + (b - a) * i / 32.0));
        add("nurbs", points);
    }
    void shell(std::uint32_t n, const WzGePoint3d* p, std::uint32_t faceListSize, const std::int32_t* pFaces,
               const WzGiEdgeData*, const WzGiFaceData*, const WzGiVertexData*) override
    {
        add("shell", p ? std::vector<WzGePoint3d>(p, p + n) : std::vector<WzGePoint3d>());
        // Must follow add(), because back() is then the entry of this shell. The indices need no
        // transform.
        if (pFaces) drawn.back().faces.assign(pFaces, pFaces + faceListSize);
    }
    std::size_t count(const std::string& kind) const
    {
        std::size_t n = 0;
        for (const Drawn& d : drawn) n += d.kind == kind;
        return n;
    }

    // Not owned; the draw object's constructor points it at its own traits. While it is null,
    // entries record 0 for colour, marker and flags.
    DrawTraits* pTraits = nullptr;
    WzGeMatrix3d base;
    std::vector<WzGeMatrix3d> stack;
    // Grows over successive draws until the test clears it.
    std::vector<Drawn> drawn;

private:
    static std::vector<WzGePoint3d> sampled(const WzGeCircArc3d& arc)
    {
        std::vector<WzGePoint3d> points;
        const double a = arc.startAng(), b = arc.endAng();
        for (int i = 0; i <= 32; ++i) points.push_back(arc.evalPoint(a + (b - a) * i / 32.0));
        return points;
    }
    void add(const char* kind, std::vector<WzGePoint3d> points)
    {
        // Points are converted now, so later pushes and pops cannot move what is already recorded.
        // The vector is a copy, which leaves the caller's points alone.
        const WzGeMatrix3d m = getModelToWorldTransform();
        for (WzGePoint3d& p : points) p.transformBy(m);
        drawn.push_back({kind, std::move(points), pTraits ? pTraits->color.color() : 0, pTraits ? pTraits->marker : 0,
                         {}, pTraits ? pTraits->flags : 0});
    }
};

class DrawContext : public WzGiContext
{
public:
    WzDbDatabase* database() const override { return pDb; }
    std::uint32_t silhouetteFlags() const override { return silhouettes; }
    std::uint32_t numberOfIsolines() const override { return isolines; }
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }
    WzDbDatabase* pDb = nullptr;
    std::uint32_t silhouettes = 0;
    // Independent of the world draw's own isolines; setting one leaves the other unchanged.
    std::uint32_t isolines = 4;
};

class RecordingModelerWorldDraw : public WzGiDummyCommonDraw<WzGiWorldDraw>
{
public:
    // The pointer leads to a member of this same object, so the object has to stay where it was
    // built.
    RecordingModelerWorldDraw() { geometry_.pTraits = &traits; }
    WzGiRegenType regenType() const override { return regen; }
    std::uint32_t numberOfIsolines() const override { return isolines; }
    double deviation(std::int32_t, const WzGePoint3d&) const override { return deviationValue; }
    WzGiSubEntityTraits& subEntityTraits() const override { return traits; }
    WzGiGeometry* rawGeometry() const override { return &geometry_; }
    WzGiWorldGeometry& geometry() const override { return geometry_; }
    WzGiContext* context() override { return &ctx; }
    // Counting does nothing: the object belongs to the test's scope, and a release by the drawn
    // entity must not end its life.
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }

    WzGiRegenType regen = kWzGiStandardDisplay;
    std::uint32_t isolines = 4;
    double deviationValue = 0.01;
    // Mutable because the const accessors hand out non-const references to it.
    mutable WzStaticRxObject<DrawTraits> traits;
    mutable WzStaticRxObject<DrawGeometry<WzGiDummyWorldGeometry>> geometry_;
    DrawContext ctx;
};

class DrawViewport : public WzGiDummyViewport
{
public:
    WzGeVector3d viewDirection() const override { return direction; }
    WzGeVector3d cameraUpVector() const override { return up; }
    bool isPerspectiveView() const override { return perspective; }
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }
    WzGeVector3d direction{0.0, 0.0, 1.0}, up{0.0, 1.0, 0.0};
    bool perspective = false;
};

class RecordingModelerViewportDraw : public WzGiDummyCommonDraw<WzGiViewportDraw>
{
public:
    RecordingModelerViewportDraw() { geometry_.pTraits = &traits; }
    WzGiRegenType regenType() const override { return regen; }
    WzGiSubEntityTraits& subEntityTraits() const override { return traits; }
    WzGiGeometry* rawGeometry() const override { return &geometry_; }
    WzGiViewportGeometry& geometry() const override { return geometry_; }
    WzGiViewport& viewport() const override { return view; }
    std::uint32_t sequenceNumber() const override { return 0; }
    bool isValidId(std::uint32_t) const override { return true; }
    WzDbObjectId viewportObjectId() const override { return viewportId; }
    WzGiContext* context() override { return &ctx; }
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }

    WzGiRegenType regen = kWzGiStandardDisplay;
    // Null until a test sets it; silhouettes are kept only for a viewport with an id.
    WzDbObjectId viewportId;
    mutable WzStaticRxObject<DrawTraits> traits;
    mutable WzStaticRxObject<DrawGeometry<WzGiDummyViewportGeometry>> geometry_;
    mutable DrawViewport view;
    DrawContext ctx;
};
// The engine with the modeler module loaded and, when given, one drawing
// read (a path below the shared drawings).
class ModelerEngine
{
public:
    // withModeler false: the engine alone, no modeler to be found.
    explicit ModelerEngine(const char* relative = nullptr, bool withModeler = true)
    {
        // Taken before anything is installed, so that shutDown() can put the earlier hooks back.
        m_savedHooks = hostAppHooks();
        WzHostAppHooks hooks = m_savedHooks;
        wzDbSetHostAppHooks(hooks);
        setHostAppHooks(hooks);
        engineInitialize(&m_system);
        m_services.setMeterQuiet(true);
        if (withModeler)
        {
            m_pModule = static_cast<ModelerModule*>(wzModelerModuleEntry(WzString(ModelerModule::kModuleName)));
            m_pModule->initApp();
        }
        // A read that throws (the test drawings missing, a skip) leaves no
        // engine up for the next test to find initialised.
        try
        {
            if (relative) read(relative);
        }
        catch (...)
        {
            // A destructor does not run for an object whose constructor threw, so the clean-up has
            // to be called here.
            shutDown();
            throw;
        }
    }
    ~ModelerEngine() { shutDown(); }
    ModelerEngine(const ModelerEngine&) = delete;
    ModelerEngine& operator=(const ModelerEngine&) = delete;

    void read(const std::string& relative)
    {
        const std::string path = std::string(WZ_TESTDATA) + "/drawings/" + relative;
        // Widens char by char, which is right for ASCII paths only.
        const std::u16string wide(path.begin(), path.end());
        // The cast gives null if the result is no database, so callers check db(). The temporary
        // pointer lives to the end of the statement, holding the object while m_pDb is built from
        // it.
        m_pDb = WzDbDatabasePtr(dynamic_cast<WzDbDatabase*>(m_services.readFile(WzString(wide.c_str())).get()));
    }
    // The model space's regions, solids and bodies, open for read.
    std::vector<WzDbEntityPtr> modelerEntities() const
    {
        std::vector<WzDbEntityPtr> out;
        if (!m_pDb) return out;
        const WzDbObjectPtr pSpace = m_pDb->modelSpaceBlockId().open(WzDb::kForRead);
        auto* pBlock = dynamic_cast<WzDbBlockTableRecord*>(pSpace.get());
        if (!pBlock) return out;
        for (WzDbObjectIteratorPtr e = pBlock->newIterator(); !e->done(); e->step())
        {
            // An object that is no entity gives null here; the casts below then give null too, and
            // it is skipped.
            WzDbEntityPtr p(dynamic_cast<WzDbEntity*>(e->objectId().open(WzDb::kForRead).get()));
            if (dynamic_cast<WzDb3dSolid*>(p.get()) || dynamic_cast<WzDbRegion*>(p.get()) ||
                dynamic_cast<WzDbBody*>(p.get()))
                out.push_back(p);
        }
        return out;
    }
    // Borrowed: valid until another read() replaces the drawing or the engine shuts down.
    WzDbDatabase* db() const { return m_pDb.get(); }
    HvHostAppServices& services() { return m_services; }

private:
    void shutDown()
    {
        // Released by hand because member destructors run only after this function, when the
        // engine would already be down. The drawing goes while module and engine are still up.
        m_pDb = nullptr;
        if (m_pModule)
        {
            // Null when the engine was started without the modeler. The module is uninitialised
            // before it is deleted, and both happen before the engine goes down.
            m_pModule->uninitApp();
            m_pModule->deleteModule();
            m_pModule = nullptr;
        }
        engineUninitialize();
        setHostAppHooks(m_savedHooks);
    }

    WzStaticRxObject<RxSystemServicesImpl> m_system;
    WzStaticRxObject<HvHostAppServices> m_services;
    WzHostAppHooks m_savedHooks;
    ModelerModule* m_pModule = nullptr;
    WzDbDatabasePtr m_pDb;
};
} // namespace modeler_draw_test
