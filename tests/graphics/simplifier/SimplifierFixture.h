/*
 * Lets a test drive the geometry simplifier without a device. A context hands out traits, a view
 * and drawing settings whose public fields the test sets directly, and a simplifier subclass
 * stores copies of what arrives at its outputs. Before geometry is sent, the simplifier needs both
 * its draw context and the pointer to the fake context, which attach() sets together. Each stored
 * output is stamped with the marker, fill type and draw flags that the traits hold at that moment,
 * so a test can check trait changes against the geometry they apply to. Counters and outputs add
 * up over calls, so a test that sends geometry twice clears them in between.
 */
#pragma once
// A conveyor context made of fakes (traits that keep what is set, a view with
// a chosen render mode, a drawing context with chosen modes and text calls)
// and a simplifier that records what reaches its outputs.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

#include "geometry/base/WzGeMatrix3d.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiDummyDraw.h"
#include "gi/WzGiShellData.h"
#include "gi/WzGiSubEntityTraitsData.h"
#include "gi/conveyor/WzGiConveyorContext.h"
#include "gi/simplifier/WzGiGeometrySimplifier.h"
#include "gi/gsinterface/WzGsView.h"
#include "runtime/objects/WzRxObject.h"

namespace simplifier_test
{
// Traits that keep the values the simplifier reads and writes.
class KeepingTraits : public WzGiDummySubEntityTraits
{
public:
    void setTrueColor(const WzCmEntityColor& c) override
    {
        trueColorValue = c;
        // Counts calls, not changes: setting the same colour twice adds two.
        ++colorSets;
    }
    void setColor(std::uint16_t index) override
    {
        // Writes into the value that setTrueColor also sets, so trueColor() reflects both kinds of
        // call and colorSets counts them together.
        trueColorValue.setColorIndex(index);
        ++colorSets;
    }
    void setLayer(WzDbObjectId id) override
    {
        layerValue = id;
        ++layerSets;
    }
    void setLineType(WzDbObjectId id) override { linetypeValue = id; }
    void setMaterial(WzDbObjectId id) override { materialValue = id; }
    void setMapper(const WzGiMapper* p) override
    {
        hasMapper = p != nullptr;
        // The mapper is copied, so the caller's object may go afterwards. A null leaves the old
        // copy in place, but hasMapper then makes mapper() return null.
        if (p) mapperValue = *p;
        ++mapperSets;
    }
    void setSelectionGeom(bool b) override { selectionGeomValue = b; }
    WzDbObjectId layer() const override { return layerValue; }
    WzDbObjectId lineType() const override { return linetypeValue; }
    WzDbObjectId material() const override { return materialValue; }
    const WzGiMapper* mapper() const override { return hasMapper ? &mapperValue : nullptr; }
    bool selectionGeom() const override { return selectionGeomValue; }
    void setSelectionMarker(std::int64_t m) override { marker = m; ++markerSets; }
    void setFillType(std::int32_t f) override { fill = f; }
    void setLineWeight(std::int32_t w) override { weight = w; }
    void setDrawFlags(std::uint32_t f) override { flagsValue = f; }
    void setTransparency(std::uint32_t t) override { transparencyValue = t; }
    void setFillPlane(const WzGeVector3d* p) override
    {
        hasPlane = p != nullptr;
        if (p) plane = *p;
    }
    WzCmEntityColor trueColor() const override { return trueColorValue; }
    WzCmEntityColor secondaryTrueColor() const override { return secondary; }
    std::int32_t fillType() const override { return fill; }
    std::int32_t lineWeight() const override { return weight; }
    std::uint32_t drawFlags() const override { return flagsValue; }
    std::uint32_t transparency() const override { return transparencyValue; }
    bool fillPlane(WzGeVector3d& p) override
    {
        // Without a plane the caller's vector is left untouched, so the return value must be
        // tested before it is used.
        if (hasPlane) p = plane;
        return hasPlane;
    }

    WzCmEntityColor trueColorValue{std::uint32_t(0xC2000001)};
    WzCmEntityColor secondary{std::uint32_t(0xC2000005)};
    int colorSets = 0;
    WzDbObjectId layerValue, linetypeValue, materialValue;
    int layerSets = 0;
    bool hasMapper = false;
    WzGiMapper mapperValue;
    int mapperSets = 0;
    bool selectionGeomValue = false;
    // Starts at -1; markerSets tells whether a -1 was really set or is still the starting value.
    std::int64_t marker = -1;
    int markerSets = 0;
    std::int32_t fill = 2;
    std::int32_t weight = 0;
    std::uint32_t flagsValue = 0;
    std::uint32_t transparencyValue = 0;
    bool hasPlane = false;
    WzGeVector3d plane;
};

class FakeView : public WzGsView
{
public:
    RenderMode renderMode() const override { return mode; }
    // The view is a plain member of the context and lives as long as it does, so counting
    // references would have no effect on its lifetime.
    void addReference() override {}
    void releaseReference() override {}
    RenderMode mode = k2DOptimized;
};

class FakeGiContext : public DummyContext
{
public:
    bool fillMode() const override { return fill; }
    bool quickTextMode() const override { return quickText; }
    bool textFillMode() const override { return textFill; }
    std::uint32_t silhouetteFlags() const override { return silhouette; }
    void drawText(WzGiConveyorGeometry* pDest, const WzGePoint3d& pos, const WzGeVector3d& dir,
                  const WzGeVector3d& up, const char16_t* msg, std::int32_t len, bool raw, const WzGiTextStyle* pStyle,
                  const WzGeVector3d* pExtrusion) const override
    {
        ++textCalls;
        // The call is counted even without a callback. The test for one is needed because calling
        // an empty std::function throws std::bad_function_call.
        if (onText) onText(pDest, pos, dir, up, msg, len, raw, pStyle, pExtrusion);
    }
    void drawShape(WzGiConveyorGeometry* pDest, const WzGePoint3d& pos, const WzGeVector3d& dir,
                   const WzGeVector3d& up, std::int32_t, const WzGiTextStyle*, const WzGeVector3d*) const override
    {
        ++shapeCalls;
        if (onShape) onShape(pDest, pos, dir, up);
    }
    void textExtentsBox(const WzGiTextStyle&, const char16_t*, std::int32_t, std::uint32_t flags, WzGePoint3d& lo,
                        WzGePoint3d& hi, WzGePoint3d*) const override
    {
        // The box does not depend on the text; the flags are kept so that a test can see how the
        // measuring was asked for.
        lastExtentsFlags = flags;
        lo = boxMin;
        hi = boxMax;
    }
    WzResult checkedTextExtentsBox(const WzGiTextStyle& style, const char16_t* pText, std::int32_t length,
                                   std::uint32_t flags, WzGePoint3d& lo, WzGePoint3d& hi,
                                   WzGePoint3d* pEnd) const override
    {
        // The box is filled in even when measureStatus is a failure, so a caller can be tested
        // with a failed status and usable extents together.
        textExtentsBox(style, pText, length, flags, lo, hi, pEnd);
        return measureStatus;
    }
    WzResult checkedShapeExtentsBox(const WzGiTextStyle&, std::int32_t, WzGePoint3d& lo,
                                    WzGePoint3d& hi) const override
    {
        lo = boxMin;
        hi = boxMax;
        return measureStatus;
    }

    bool fill = true;
    bool quickText = false;
    bool textFill = true;
    std::uint32_t silhouette = 0;
    mutable int textCalls = 0;
    mutable int shapeCalls = 0;
    mutable std::uint32_t lastExtentsFlags = 0;
    WzGePoint3d boxMin{0, 0, 0};
    WzGePoint3d boxMax{1, 1, 0};
    // What measuring says of the glyphs (a failure: some could not be built).
    WzResult measureStatus = eOk;
    std::function<void(WzGiConveyorGeometry*, const WzGePoint3d&, const WzGeVector3d&, const WzGeVector3d&,
                       const char16_t*, std::int32_t, bool, const WzGiTextStyle*, const WzGeVector3d*)>
        onText;
    std::function<void(WzGiConveyorGeometry*, const WzGePoint3d&, const WzGeVector3d&, const WzGeVector3d&)> onShape;
};

class FakeDeviation : public WzGiDeviation
{
public:
    // The result names the kind that was asked for: kind 0 gives 10.0 and kind 3 gives 13.0. The
    // point plays no part.
    double deviation(std::int32_t kind, const WzGePoint3d&) const override { return 10.0 + kind; }
};

class FakeConveyorContext : public WzGiConveyorContext
{
public:
    // One reference is held from the start and not given back here, so balanced add and release
    // pairs by users of the context cannot bring the count to zero.
    FakeConveyorContext() { giContextObject.addReference(); }
    WzGiContext& giContext() const override { return giContextObject; }
    WzGiSubEntityTraits& subEntityTraits() const override { return traitsObject; }
    const WzGiSubEntityTraitsData& effectiveTraits() const override
    {
        // The effective traits follow the traits at once.
        effective.setFillType(traitsObject.fill);
        // Three values are copied afresh on each call and the rest of the data stays as it was.
        // The returned reference is to one shared object, so a reference from an earlier call
        // shows the new values too.
        effective.setDrawFlags(traitsObject.flagsValue);
        effective.setLineWeight(traitsObject.weight);
        return effective;
    }
    // Ignored on purpose of the design above: effectiveTraits() derives its values from the
    // traits, so nothing set here would be read.
    void setEffectiveTraits(const WzGiSubEntityTraitsData&, const WzGeVector3d*) override {}
    bool effectivelyVisible() const override { return visible; }
    const WzGiDrawableDesc* currentDrawableDesc() const override { return nullptr; }
    const WzGiDrawable* currentDrawable() const override { return nullptr; }
    const WzGiViewport* giViewport() const override { return nullptr; }
    const WzGsView* gsView() const override { return hasView ? &view : nullptr; }
    void onTraitsModified() override
    {
        ++traitsModified;
        // Zero switches this off. With 3, the first two calls pass and the third and all later
        // ones throw; the counter has already been raised when the exception leaves.
        if (throwOnModified && traitsModified >= throwOnModified) throw std::runtime_error("device failed");
    }
    void onTextProcessing(const WzGePoint3d& p, const WzGeVector3d&, const WzGeVector3d&) override
    {
        ++textPlacements;
        lastTextPosition = p;
    }
    // With abortAfter at 2, the first two queries return false and the third returns true; 0
    // aborts at the first. A negative value stops at the first test, so abortQueries is not even
    // raised.
    bool regenAbort() const override { return abortAfter >= 0 && ++abortQueries > abortAfter; }
    const WzGiPathNode* currentGiPath() const override { return nullptr; }
    const WzGiDeviation& eyeDeviation() const override { return eye; }
    const WzGeMatrix3d& modelToWorldForNode() const override { return identity; }
    const WzGeMatrix3d& worldToModelForNode() const override { return identity; }
    std::uint32_t contextFlags() const override { return flags; }

    // The accessors are const but hand out non-const references, hence mutable here and on the
    // traits.
    mutable WzStaticRxObject<FakeGiContext> giContextObject;
    mutable WzStaticRxObject<KeepingTraits> traitsObject;
    mutable WzGiSubEntityTraitsData effective;
    FakeView view;
    bool hasView = true;
    bool visible = true;
    int traitsModified = 0;
    int throwOnModified = 0;
    int textPlacements = 0;
    WzGePoint3d lastTextPosition;
    int abortAfter = -1;
    mutable int abortQueries = 0;
    FakeDeviation eye;
    WzGeMatrix3d identity;
    std::uint32_t flags = 0;
};

// What reached an output, with the traits at that moment.
struct Output
{
    enum Kind
    {
        kPolyline,
        kTriangle,
        kShell,
        kMesh,
    };
    Output(Kind k, std::vector<WzGePoint3d> p) : kind(k), points(std::move(p)) {}
    Kind kind;
    std::vector<WzGePoint3d> points;
    std::int64_t baseMarker = -1;
    std::int64_t traitsMarker = -1;
    std::int32_t fillType = 0;
    std::uint32_t drawFlags = 0;
    std::vector<std::int32_t> faceList;
    std::vector<std::int64_t> faceMarkers;
    std::uint32_t rows = 0;
    std::uint32_t columns = 0;
    bool hasNormal = false;
    WzGeVector3d normal;
};

// Records polylines, and shells and meshes when asked (else they go on to
// the simplifier's own handling); triangles are recorded after reduction.
class RecordingSimplifier : public WzGiGeometrySimplifier
{
public:
    using WzGiGeometrySimplifier::faceNormal;
    void polylineOut(std::uint32_t n, const WzGePoint3d* p) override
    {
        Output o{Output::kPolyline, std::vector<WzGePoint3d>(p, p + n)};
        stamp(o);
        outputs.push_back(o);
    }
    void triangleOut(const std::int32_t idx[3], const WzGeVector3d* pNormal) override
    {
        // Indices are looked up in the current vertex list with no range check, so setVertexData
        // must have supplied the vertices and the indices must be valid. The points are copied,
        // which keeps the record usable after the list changes.
        Output o{Output::kTriangle, {vertexList()[idx[0]], vertexList()[idx[1]], vertexList()[idx[2]]}};
        o.faceList = {idx[0], idx[1], idx[2]};
        o.hasNormal = pNormal != nullptr;
        if (pNormal) o.normal = *pNormal;
        stamp(o);
        outputs.push_back(o);
    }
    void shellProc(std::uint32_t nv, const WzGePoint3d* pv, std::int32_t fls, const std::int32_t* pfl,
                   const WzGiEdgeData* pe, const WzGiFaceData* pf, const WzGiVertexData* pvd) override
    {
        if (!recordShells)
        {
            // The base class breaks the shell down and calls back into the outputs above.
            // Returning afterwards keeps a shell from being recorded both whole and in pieces.
            WzGiGeometrySimplifier::shellProc(nv, pv, fls, pfl, pe, pf, pvd);
            return;
        }
        Output o{Output::kShell, std::vector<WzGePoint3d>(pv, pv + nv)};
        // fls counts list entries, not faces: a single triangle {3, 0, 1, 2} has 4.
        o.faceList.assign(pfl, pfl + fls);
        o.hasNormal = pf && pf->normals();
        // Only the first face's normal is kept, which is enough for shells of one face.
        if (o.hasNormal) o.normal = pf->normals()[0];
        stamp(o);
        outputs.push_back(o);
    }
    void meshProc(std::uint32_t rows, std::uint32_t cols, const WzGePoint3d* pv, const WzGiEdgeData* pe,
                  const WzGiFaceData* pf, const WzGiVertexData* pvd) override
    {
        if (!recordShells)
        {
            WzGiGeometrySimplifier::meshProc(rows, cols, pv, pe, pf, pvd);
            return;
        }
        // Widening rows before the multiplication keeps the product from wrapping in 32 bits.
        Output o{Output::kMesh, std::vector<WzGePoint3d>(pv, pv + std::size_t(rows) * cols)};
        o.rows = rows;
        o.columns = cols;
        // Takes rows - 1 markers, the full face count of a mesh two columns wide: 4 rows have 3
        // faces. A wider mesh has more faces than are recorded here.
        if (pf && pf->selectionMarkers()) o.faceMarkers.assign(pf->selectionMarkers(), pf->selectionMarkers() + (rows - 1));
        stamp(o);
        outputs.push_back(o);
    }
    void stamp(Output& o) const
    {
        // The simplifier's own marker and the one that reached the traits are stored apart, so a
        // test can tell whether they agree. Without a context the traits' part keeps its defaults.
        o.baseMarker = selectionMarker();
        if (pContext)
        {
            o.traitsMarker = pContext->traitsObject.marker;
            o.fillType = pContext->traitsObject.fill;
            o.drawFlags = pContext->traitsObject.flagsValue;
        }
    }
    std::vector<Output> outputs;
    bool recordShells = false;
    FakeConveyorContext* pContext = nullptr;
};

class SimplifierTest : public ::testing::Test
{
protected:
    void attach()
    {
        simplifier.pContext = &context;
        simplifier.setDrawContext(&context);
    }
    void setDeviationAll(double d)
    {
        WzArray<double> values;
        // Five equal entries, so the tolerance is the same whichever of them is read.
        for (int i = 0; i < 5; ++i)
            values.append(d);
        simplifier.setDeviation(values);
    }
    std::vector<Output> of(Output::Kind kind) const
    {
        // Returns copies in order of arrival, so the result stays valid after outputs is cleared.
        std::vector<Output> r;
        for (const Output& o : simplifier.outputs)
            if (o.kind == kind) r.push_back(o);
        return r;
    }
    // Declared before the simplifier so that it is destroyed after it: the simplifier is given a
    // pointer to this context.
    FakeConveyorContext context;
    RecordingSimplifier simplifier;
};
}  // namespace simplifier_test
