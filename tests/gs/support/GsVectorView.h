#pragma once
// A vectorizing view for the graphics-system suites: what its vectorizer
// sends to the device is written down primitive by primitive, in device
// coordinates, with the pen (plot-style colour, lineweights, fill), the
// lineweight override in force and the selection marker. On request it makes
// display lists as the raster device does: a geometry metafile filled by the
// metafiler at the device output, played back into the device. Hand-made
// drawables whose world draw runs a function go with it.

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "geometry/curves/WzGeEllipArc3d.h"
#include "gi/WzGiDrawable.h"
#include "gi/WzGiPolyline.h"
#include "gi/WzGiRenderTraits.h"
#include "gi/WzGiShellData.h"
#include "gi/WzGiWorldDraw.h"
#include "gi/conveyor/WzGiConveyorGeometry.h"
#include "gi/simplifier/WzGiGeometrySimplifier.h"
#include "graphics/vectorizer/metafile/WzGiMetafiler.h"
#include "graphics/gs/vectorizer/WzGsBaseVectorizeView.h"

namespace gstest
{
struct GsCallLog;

// One primitive as it reached the device.
struct GsPrimitive
{
    std::string kind;  // "polyline", "polygon", "xline", "ray", "circle", "mesh", "shell", ...
    std::vector<WzGePoint3d> points;
    std::uint32_t rgb = 0;           // pen colour 0xRRGGBB
    std::uint16_t colorPolicy = 0;   // of the pen
    std::int32_t lineweight = 0;     // effective traits
    double penLineweight = 0.0;      // of the pen (millimetres)
    std::uint16_t fillStyle = 0;     // of the pen
    bool hasOverride = false;
    WzGiLineweightOverrideEntry lineweightOverride;
    std::int64_t marker = 0;
    // Every effective trait the primitive was drawn with.
    WzGiSubEntityTraitsData traits;
    // What the kind carries beside its points (counts, text, radii).
    std::string detail;
    // Circles and arcs given by centre: radius, start vector and sweep.
    double radius = 0.0;
    WzGeVector3d startVector;
    WzGeVector3d normal;
    double sweep = 0.0;
    // Shells: the vertex true colours when given. Raster images: the image
    // and its pixel vectors.
    std::vector<std::uint32_t> vertexColors;
    const WzGiRasterImage* image = nullptr;
    WzGeVector3d u, v;
};

// The end of the view's conveyor. Like every device's end it is a geometry
// simplifier: lightweight polylines, NURBS curves, text and shapes arrive
// reduced (text and shapes through the drawing context's fonts), as a
// metafiler reduces them when it records, and so does the device on replay.
class GsPrimitiveRecorder : public WzGiGeometrySimplifier
{
public:
    explicit GsPrimitiveRecorder(WzGiBaseVectorizerImpl& vectorizer) : m_v(vectorizer) {}
    std::vector<GsPrimitive> primitives;

    void polylineProc(std::uint32_t n, const WzGePoint3d* p, const WzGeVector3d*, const WzGeVector3d*,
                      std::int64_t) override
    {
        record("polyline", n, p);
    }
    void polygonProc(std::uint32_t n, const WzGePoint3d* p, const WzGeVector3d*, const WzGeVector3d*) override
    {
        record("polygon", n, p);
    }
    void xlineProc(const WzGePoint3d& a, const WzGePoint3d& b) override
    {
        const WzGePoint3d p[2] = {a, b};
        record("xline", 2, p);
    }
    void rayProc(const WzGePoint3d& a, const WzGePoint3d& b) override
    {
        const WzGePoint3d p[2] = {a, b};
        record("ray", 2, p);
    }
    void meshProc(std::uint32_t rows, std::uint32_t columns, const WzGePoint3d* p, const WzGiEdgeData*,
                  const WzGiFaceData*, const WzGiVertexData*) override
    {
        record("mesh", rows * columns, p);
        primitives.back().detail = std::to_string(rows) + "x" + std::to_string(columns);
    }
    void shellProc(std::uint32_t n, const WzGePoint3d* p, std::int32_t faceListSize, const std::int32_t* pFaces,
                   const WzGiEdgeData*, const WzGiFaceData*, const WzGiVertexData* pVertexData) override
    {
        record("shell", n, p);
        if (pVertexData && pVertexData->trueColors())
            for (std::uint32_t k = 0; k < n; ++k)
                primitives.back().vertexColors.push_back(pVertexData->trueColors()[k].color());
        std::string& d = primitives.back().detail;
        for (std::int32_t k = 0; pFaces && k < faceListSize; ++k) d += std::to_string(pFaces[k]) + " ";
    }
    void circle3ptProc(const WzGePoint3d& a, const WzGePoint3d& b, const WzGePoint3d& c, const WzGeVector3d*) override
    {
        const WzGePoint3d p[3] = {a, b, c};
        record("circle", 3, p);
    }
    void circleProc(const WzGePoint3d& c, double r, const WzGeVector3d& normal, const WzGeVector3d*) override
    {
        record("circle", 1, &c);
        primitives.back().radius = r;
        primitives.back().normal = normal;
    }
    void circArc3ptProc(const WzGePoint3d& a, const WzGePoint3d& b, const WzGePoint3d& c, std::int32_t,
                        const WzGeVector3d*) override
    {
        const WzGePoint3d p[3] = {a, b, c};
        record("arc", 3, p);
    }
    void circArcProc(const WzGePoint3d& c, double r, const WzGeVector3d& normal, const WzGeVector3d& start,
                     double sweep, std::int32_t, const WzGeVector3d*) override
    {
        record("arc", 1, &c);
        primitives.back().radius = r;
        primitives.back().normal = normal;
        primitives.back().startVector = start;
        primitives.back().sweep = sweep;
    }
    void ellipArcProc(const WzGeEllipArc3d& arc, const WzGePoint3d*, std::uint32_t, const WzGeVector3d*) override
    {
        const WzGePoint3d c = arc.center();
        record("ellipse", 1, &c);
        primitives.back().radius = arc.majorRadius();
        primitives.back().sweep = arc.minorRadius();
    }
    void rasterProc(const WzGePoint3d& p, const WzGeVector3d& u, const WzGeVector3d& v, const WzGiRasterImage* pImage,
                    const WzGePoint2d*, std::uint32_t, bool, double, double, double) override
    {
        record("raster", 1, &p);
        primitives.back().image = pImage;
        primitives.back().u = u;
        primitives.back().v = v;
        // Read now: a directly drawn image lives only for the call.
        primitives.back().detail = imagePixels(pImage);
    }
    void metafileProc(const WzGePoint3d& p, const WzGeVector3d&, const WzGeVector3d&, const WzGiMetafile*, bool,
                      bool) override
    {
        record("metafile", 1, &p);
    }
    void polypointProc(std::uint32_t n, const WzGePoint3d* p, const WzCmEntityColor*, const std::uint32_t*,
                       const WzGeVector3d*, const WzGeVector3d*, const std::int64_t*, std::int32_t) override
    {
        record("points", n, p);
    }
    void rowOfDotsProc(std::uint32_t count, const WzGePoint3d& p, const WzGeVector3d& step) override
    {
        record("dots", 1, &p);
        primitives.back().detail = std::to_string(count);
        primitives.back().u = step;
    }
    // The points are the ends of each curve in order (z 0).
    void edgeProc(const WzArray<WzGeCurve2d*>& edges, const WzGeMatrix3d*) override;

private:
    void record(const char* kind, std::uint32_t n, const WzGePoint3d* p);
    // "w x h" and the colour of every pixel (0xAARRGGBB by the pixel format).
    static std::string imagePixels(const WzGiRasterImage* pImage);
    WzGiBaseVectorizerImpl& m_v;
};

class GsVectorView : public WzGsBaseViewVectorizer
{
public:
    explicit GsVectorView(GsCallLog* pLog);
    ~GsVectorView() override;

    std::vector<GsPrimitive>& primitives() noexcept { return m_recorder.primitives; }
    // Kinds that no world draw call makes, sent where world primitives enter
    // the conveyor (the test drawables' way to reach them).
    void shape(const WzGePoint3d& position, const WzGeVector3d& direction, const WzGeVector3d& upVector,
               std::int32_t shapeNumber, const WzGiTextStyle& style);
    void boxedText(const WzGePoint3d& position, const WzGeVector3d& direction, const WzGeVector3d& upVector,
                   const char16_t* pMsg, const WzGiTextStyle& style, const WzGePoint3d box[2]);
    // Display lists are made only while this is set.
    bool displayLists = false;
    // While set the view lends one vectorizer per regeneration worker: its
    // own, then those of clones of itself that make display lists as it does.
    std::uint32_t lentVectorizers = 1;
    std::uint32_t vectorizerCount() const override { return lentVectorizers; }
    // View passes begun by the vectorizers it lent (each counts its own here).
    std::atomic<int> lentPassesBegun{0};
    WzGsBaseVectorizer* obtainVectorizer(bool forScreen) override;
    void releaseVectorizer(WzGsBaseVectorizer* pVectorizer) override;
    // Cleared: block references record their block themselves instead of
    // playing one shared recording under their placement.
    bool sharedReferences = true;
    bool acceptsSharedReferences() const override
    {
        return sharedReferences && WzGsBaseViewVectorizer::acceptsSharedReferences();
    }
    // Answers that the view keeps the geometry of nodes itself.
    bool nodeExtents = false;
    bool usesNodeExtents() const override { return nodeExtents; }
    int listsMade = 0;
    int listsPlayed = 0;
    // The play mode and the display state in force at each play.
    std::vector<std::int32_t> playModes;
    std::vector<std::uint32_t> playStates;
    // Stands for the vectorizer's own drawing noting what it found.
    using WzGsBaseViewVectorizer::setDrawingState;
    // Passes run, in order ("geometry", "screen", "update").
    std::vector<std::string> passes;
    // The lights handed over for a shaded display: the kind (1 distant, 2
    // point, 3 spot), the position (the direction of a distant light) and
    // the intensity.
    struct LightCall
    {
        int kind;
        WzGePoint3d at;
        double intensity;
    };
    std::vector<LightCall> lightCalls;
    void addDistantLight(const WzGiDistantLightTraitsData& light) override
    {
        lightCalls.push_back({1, WzGePoint3d::kOrigin + light.m_lightDirection, light.m_intensity});
    }
    void addPointLight(const WzGiPointLightTraitsData& light) override
    {
        lightCalls.push_back({2, light.m_position, light.m_intensity});
    }
    void addSpotLight(const WzGiSpotLightTraitsData& light) override
    {
        lightCalls.push_back({3, light.m_position, light.m_intensity});
    }

    WzRxObjectPtr metafileCreate() override;
    void metafileBegin(WzRxObject* pList) override;
    void metafileEnd(WzRxObject* pList) override;
    void metafilePlay(WzRxObject* pList) override;
    void onTraitsApplied() override;
    void beginViewPass() override;
    void geometryPass() override;
    void screenPass() override;
    void updateView() override;
    // Which drawables the extents query leaves out as standing for another
    // layout object (the view's own test without one).
    std::function<bool(const DrawableHolder&)> layoutTest;
    bool isLayoutDrawable(const DrawableHolder& holder) const override
    {
        return layoutTest ? layoutTest(holder) : WzGsBaseViewVectorizer::isLayoutDrawable(holder);
    }

private:
    GsPrimitiveRecorder m_recorder;
    WzGiMetafilerPtr m_pMetafiler;
    bool m_recording = false;
    WzGsVectorizerPool m_pool;
    // The view that lent this clone to a worker.
    GsVectorView* m_pLender = nullptr;
};

// A drawable whose world draw runs a function; persistent when given an id.
class GsTestDrawable : public WzGiDrawable
{
public:
    using DrawFn = std::function<void(WzGiWorldDraw*)>;
    explicit GsTestDrawable(DrawFn fn, WzDbObjectId id = WzDbObjectId()) : m_fn(std::move(fn)), m_id(id) {}
    ~GsTestDrawable() override;
    bool isPersistent() const override { return !m_id.isNull(); }
    WzDbObjectId id() const override { return m_id; }
    void setGsNode(WzGsCache* pNode) override { m_pNode = pNode; }
    WzGsCache* gsNode() const override { return m_pNode; }
    bool subWorldDraw(WzGiWorldDraw* pWd) override
    {
        ++draws;
        if (m_fn) m_fn(pWd);
        return true;
    }
    int draws = 0;

private:
    DrawFn m_fn;
    WzDbObjectId m_id;
    WzGsCache* m_pNode = nullptr;
};

using GsTestDrawablePtr = WzSmartPtr<GsTestDrawable>;
GsTestDrawablePtr makeTestDrawable(GsTestDrawable::DrawFn fn, WzDbObjectId id = WzDbObjectId());
}  // namespace gstest
