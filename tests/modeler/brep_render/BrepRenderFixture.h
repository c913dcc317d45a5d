/*
 * Records drawing calls so that tests can compare them afterwards. LogDraw owns the geometry and
 * the traits and links them, and each primitive copies the marker and colour then in force into a
 * new Call. Traits therefore have to be set before the primitive, and later changes leave earlier
 * entries as they were. Calls pile up for the life of the LogDraw, while the separate shell fields
 * describe the latest shell only.
 */
#pragma once
// A world draw context that logs what the renderer draws: each primitive as
// one line with the selection marker and true colour in force, the model
// transforms pushed and popped, and traits that keep what is set.

#include <cstdio>
#include <string>
#include <vector>

#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "gi/WzGiDummyDraw.h"
#include "gi/WzGiShellData.h"
#include "gi/WzMaterialMapping.h"

namespace brep_render_test
{
class LogTraits : public WzGiDummySubEntityTraitsBase<WzGiSubEntityTraits>
{
public:
    void setTrueColor(const WzCmEntityColor& c) override { color = c; }
    WzCmEntityColor trueColor() const override { return color; }
    void setSelectionMarker(std::int64_t m) override { marker = m; }
    void setMaterial(WzDbObjectId id) override { materialId = id; }
    WzDbObjectId material() const override { return materialId; }
    // Copies the value, so the caller's mapper may be a short-lived local. Null only clears the
    // flag and leaves the old value behind, which is why mapper() asks the flag first.
    void setMapper(const WzGiMapper* p) override
    {
        hasMapper = p != nullptr;
        if (p) mapperValue = *p;
    }
    const WzGiMapper* mapper() const override { return hasMapper ? &mapperValue : nullptr; }

    // The colour method sits in the top byte, hence the shift by 24.
    WzCmEntityColor color{std::uint32_t(WzCmEntityColor::kByLayer) << 24};
    std::int64_t marker = -1;
    WzDbObjectId materialId;
    WzGiMapper mapperValue;
    bool hasMapper = false;
};

class LogGeometry : public WzGiDummyWorldGeometry
{
public:
    // Points are stored as passed, without the pushed transforms. Radius and sweep stay 0 unless
    // the primitive fills them in.
    struct Call
    {
        std::string what;
        std::int64_t marker;
        std::uint32_t color;
        std::vector<WzGePoint3d> points;
        double radius = 0;
        double sweep = 0;
    };

    // Multiplies in push order, modelToWorld * stack[0] * stack[1] and so on, so the transform
    // pushed last acts on a point first.
    WzGeMatrix3d getModelToWorldTransform() const override
    {
        WzGeMatrix3d m = modelToWorld;
        for (const WzGeMatrix3d& x : stack) m.postMultBy(x);
        return m;
    }
    void pushModelTransform(const WzGeMatrix3d& xfm) override
    {
        stack.push_back(xfm);
        log("push");
    }
    void popModelTransform() override
    {
        // A pop without a push is still logged, but the empty stack is left alone, since pop_back
        // on an empty vector is undefined.
        if (!stack.empty()) stack.pop_back();
        log("pop");
    }
    void circle(const WzGePoint3d& center, double radius, const WzGeVector3d&) override
    {
        // Completes the entry through the reference that log() returns, which holds only until the
        // next call is logged.
        log("circle", {center}).radius = radius;
    }
    void circle(const WzGePoint3d& first, const WzGePoint3d& second, const WzGePoint3d& third) override
    {
        log("circle3", {first, second, third});
    }
    void circularArc(const WzGePoint3d& start, const WzGePoint3d& point, const WzGePoint3d& end,
                     std::int32_t) override
    {
        log("arc", {start, point, end});
    }
    // The centre, then centre + start vector; radius and sweep kept.
    void circularArc(const WzGePoint3d& center, double radius, const WzGeVector3d&, const WzGeVector3d& startVector,
                     double sweepAngle, std::int32_t) override
    {
        Call& c = log("arcByCenter", {center, center + startVector});
        c.radius = radius;
        c.sweep = sweepAngle;
    }
    void polyline(std::uint32_t count, const WzGePoint3d* pPoints, const WzGeVector3d*, std::int64_t) override
    {
        // A null pointer gives an entry without points, whatever the count.
        log("polyline", pPoints ? std::vector<WzGePoint3d>(pPoints, pPoints + count) : std::vector<WzGePoint3d>());
    }
    void nurbs(const WzGeNurbCurve3d&) override { log("nurbs"); }
    void ellipArc(const WzGeEllipArc3d& arc, const WzGePoint3d* pEnds, std::int32_t) override
    {
        // When ends are given, exactly two points are read; otherwise the centre is logged.
        log(pEnds ? "ellipArc-ends" : "ellipArc", pEnds ? std::vector<WzGePoint3d>{pEnds[0], pEnds[1]}
                                                          : std::vector<WzGePoint3d>{arc.center()});
    }
    void shell(std::uint32_t numVertices, const WzGePoint3d* pVertices, std::uint32_t faceListSize,
               const std::int32_t* pFaceList, const WzGiEdgeData* pEdgeData, const WzGiFaceData* pFaceData,
               const WzGiVertexData* pVertexData) override
    {
        // A consumer reads one visibility code per side of every face.
        shellVisibility.clear();
        // Each face is a corner count followed by its corners, so the walk steps by 1 + count: in
        // {3, 0, 1, 2, 3, 2, 1, 3} it stops at 0 and 4. The number of codes read so far is the
        // next index, so the array must hold one code per side, and counts must not be negative.
        if (pEdgeData && pEdgeData->visibility())
            for (std::uint32_t i = 0; i < faceListSize; i += 1 + std::uint32_t(pFaceList[i]))
                for (std::int32_t k = 0; k < pFaceList[i]; ++k)
                    shellVisibility.push_back(pEdgeData->visibility()[shellVisibility.size()]);
        Call& c = log("shell", pVertices ? std::vector<WzGePoint3d>(pVertices, pVertices + numVertices)
                                         : std::vector<WzGePoint3d>());
        // For a shell, radius carries the length of the face list.
        c.radius = faceListSize;
        shellFaces.assign(pFaceList, pFaceList + faceListSize);
        shellHadFaceData = pFaceData != nullptr;
        shellHadVertexData = pVertexData != nullptr;
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const Call& c : calls) out.push_back(c.what);
        return out;
    }
    // Keeps drawing order and repeated markers, so the size is also the number of such calls.
    std::vector<std::int64_t> markers(const std::string& what) const
    {
        std::vector<std::int64_t> out;
        for (const Call& c : calls)
            if (c.what == what) out.push_back(c.marker);
        return out;
    }

    // Not owned. While it is null, calls are logged with marker -1 and colour 0.
    LogTraits* pTraits = nullptr;
    WzGeMatrix3d modelToWorld;
    std::vector<WzGeMatrix3d> stack;
    std::vector<Call> calls;
    std::vector<std::int32_t> shellFaces;
    bool shellHadFaceData = false, shellHadVertexData = false;
    std::vector<std::uint8_t> shellVisibility;

private:
    Call& log(const char* what, std::vector<WzGePoint3d> points = {})
    {
        calls.push_back({what, pTraits ? pTraits->marker : -1, pTraits ? pTraits->color.color() : 0,
                         std::move(points)});
        return calls.back();
    }
};

class LogDraw : public WzGiDummyCommonDraw<WzGiWorldDraw>
{
public:
    // Without this link the log would miss the marker and colour that the drawing code sets.
    LogDraw() { geometry_.pTraits = &traits; }
    WzGiSubEntityTraits& subEntityTraits() const override { return traits; }
    WzGiGeometry* rawGeometry() const override { return &geometry_; }
    WzGiWorldGeometry& geometry() const override { return geometry_; }
    // The same value for each type and point, so tessellation in a test depends on this one field.
    double deviation(std::int32_t, const WzGePoint3d&) const override { return deviationValue; }
    std::uint32_t numberOfIsolines() const override { return isolines; }
    // Tests create the context as a local variable, so reference counting must never delete it;
    // the count stays at 1.
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }

    // Mutable, because the const accessors above hand out references that can be modified.
    mutable WzStaticRxObject<LogGeometry> geometry_;
    mutable WzStaticRxObject<LogTraits> traits;
    double deviationValue = 0.01;
    std::uint32_t isolines = 4;
};
} // namespace brep_render_test
