/*
 * Turns each primitive it overrides into a ConveyorCall and appends it to one list, so that a test
 * can run a conveyor and then examine what came out, in order. Most overrides build the record
 * through a shared helper that copies the points and the optional vectors, then fill in what is
 * particular to the primitive. Arrays are copied because the caller's pointers need not outlive
 * the call. Primitives without an override get the base class's handling, so a ray, for example,
 * leaves no record unless a derived sink adds one.
 */
#pragma once
// A sink for conveyor tests: records every primitive it gets, in order.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "geometry/base/WzGeExtents3d.h"
#include "geometry/curves/WzGeBoundBlock3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "gi/WzGiShellData.h"
#include "gi/conveyor/WzGiConveyorGeometry.h"

// One flat record serves every primitive. Fields that an operation does not use keep their
// defaults, so op has to be checked before the others are read.
struct ConveyorCall
{
    std::string op;
    std::vector<WzGePoint3d> points;
    // Empty when the caller passed a null pointer, which keeps "no normal" apart from a zero
    // vector. The extrusion works the same way.
    std::optional<WzGeVector3d> normal;
    std::optional<WzGeVector3d> extrusion;
    // The meaning depends on op: the start vector of an arc, the direction of a text or the step
    // of a row of dots.
    WzGeVector3d vector1;
    WzGeVector3d vector2;
    double value = 0.0;
    double sweep = 0.0;
    // Also holds a polyline's marker, which is why it is 64 bits wide.
    std::int64_t arcType = 0;
    std::optional<WzGeEllipArc3d> ellipse;
    std::vector<std::int32_t> faces;
    std::vector<std::uint8_t> edgeVisibility;
    std::vector<WzGeVector3d> faceNormals;
    WzGeExtents3d box;
    bool flag = false;
    std::uint32_t flags = 0;
};

class RecordingSink : public WzGiEmptyGeometry
{
public:
    std::vector<ConveyorCall> calls;

    // Needs at least one recorded call. The reference may dangle once another call is recorded or
    // the list is cleared.
    const ConveyorCall& last() const { return calls.back(); }
    void clear() { calls.clear(); }

    void polylineProc(std::uint32_t n, const WzGePoint3d* p, const WzGeVector3d* pN, const WzGeVector3d* pE,
                      std::int64_t marker) override
    {
        ConveyorCall c = pointsCall("polyline", n, p, pN, pE);
        c.arcType = marker;
        calls.push_back(std::move(c));
    }
    void polygonProc(std::uint32_t n, const WzGePoint3d* p, const WzGeVector3d* pN, const WzGeVector3d* pE) override
    {
        calls.push_back(pointsCall("polygon", n, p, pN, pE));
    }
    void circleProc(const WzGePoint3d& c, double r, const WzGeVector3d& n, const WzGeVector3d* pE) override
    {
        ConveyorCall call = pointsCall("circle", 1, &c, &n, pE);
        call.value = r;
        calls.push_back(std::move(call));
    }
    void circle3ptProc(const WzGePoint3d& a, const WzGePoint3d& b, const WzGePoint3d& c, const WzGeVector3d* pE) override
    {
        const WzGePoint3d p[3] = {a, b, c};
        calls.push_back(pointsCall("circle3pt", 3, p, nullptr, pE));
    }
    void circArcProc(const WzGePoint3d& c, double r, const WzGeVector3d& n, const WzGeVector3d& v, double sweep,
                     std::int32_t type, const WzGeVector3d* pE) override
    {
        ConveyorCall call = pointsCall("circArc", 1, &c, &n, pE);
        call.value = r;
        call.vector1 = v;
        call.sweep = sweep;
        call.arcType = type;
        calls.push_back(std::move(call));
    }
    void circArc3ptProc(const WzGePoint3d& a, const WzGePoint3d& b, const WzGePoint3d& c, std::int32_t type,
                        const WzGeVector3d* pE) override
    {
        const WzGePoint3d p[3] = {a, b, c};
        ConveyorCall call = pointsCall("circArc3pt", 3, p, nullptr, pE);
        call.arcType = type;
        calls.push_back(std::move(call));
    }
    void ellipArcProc(const WzGeEllipArc3d& arc, const WzGePoint3d* pEnds, std::uint32_t type,
                      const WzGeVector3d* pE) override
    {
        // Null end points give an empty point list; otherwise exactly two points are read.
        ConveyorCall call = pointsCall("ellipArc", pEnds ? 2 : 0, pEnds, nullptr, pE);
        call.ellipse = arc;
        call.arcType = type;
        calls.push_back(std::move(call));
    }
    void nurbsProc(const WzGeNurbCurve3d&) override { calls.push_back(named("nurbs")); }
    void shellProc(std::uint32_t nv, const WzGePoint3d* pv, std::int32_t size, const std::int32_t* pFaces,
                   const WzGiEdgeData* pEdges, const WzGiFaceData* pFaceData, const WzGiVertexData*) override
    {
        ConveyorCall call = pointsCall("shell", nv, pv, nullptr, nullptr);
        if (pFaces) call.faces.assign(pFaces, pFaces + size);
        if (pEdges && pEdges->visibility())
        {
            std::size_t edges = 0;
            // Each face entry is a count followed by its indices, so the step is the count plus
            // one. A negative count marks a hole, whose edges count too: {4,0,1,2,3,-3,4,5,6}
            // gives 4 + 3 = 7 edges.
            for (std::int32_t i = 0; i < size; i += std::abs(pFaces[i]) + 1) edges += std::size_t(std::abs(pFaces[i]));
            call.edgeVisibility.assign(pEdges->visibility(), pEdges->visibility() + edges);
        }
        if (pFaceData && pFaceData->normals())
        {
            std::size_t faces = 0;
            // Normals are stored per face and holes have none, so only positive counts add up. The
            // list {4,0,1,2,3,-3,4,5,6} gives one normal.
            for (std::int32_t i = 0; i < size; i += std::abs(pFaces[i]) + 1) faces += pFaces[i] > 0 ? 1 : 0;
            call.faceNormals.assign(pFaceData->normals(), pFaceData->normals() + faces);
        }
        calls.push_back(std::move(call));
    }
    void meshProc(std::uint32_t rows, std::uint32_t columns, const WzGePoint3d* pv, const WzGiEdgeData*,
                  const WzGiFaceData*, const WzGiVertexData*) override
    {
        calls.push_back(pointsCall("mesh", rows * columns, pv, nullptr, nullptr));
    }
    void textProc(const WzGePoint3d& pos, const WzGeVector3d& dir, const WzGeVector3d& up, const char16_t*,
                  std::int32_t, bool, const WzGiTextStyle*, const WzGeVector3d* pE) override
    {
        ConveyorCall call = pointsCall("text", 1, &pos, nullptr, pE);
        call.vector1 = dir;
        call.vector2 = up;
        calls.push_back(std::move(call));
    }
    void xlineProc(const WzGePoint3d& a, const WzGePoint3d& b) override
    {
        const WzGePoint3d p[2] = {a, b};
        calls.push_back(pointsCall("xline", 2, p, nullptr, nullptr));
    }
    void extentsProc(const WzGeExtents3d& box, bool flag) override
    {
        ConveyorCall call = named("extents");
        call.box = box;
        call.flag = flag;
        calls.push_back(std::move(call));
    }
    void boundaryInfoProc(const WzGeBoundBlock3d& block, std::uint32_t& flags) override
    {
        ConveyorCall call = named("boundary");
        WzGePoint3d a, b;
        block.getMinMaxPoints(a, b);
        call.points = {a, b};
        // The flags come in by reference. The value on entry is recorded and the caller's variable
        // is left unchanged.
        call.flags = flags;
        calls.push_back(std::move(call));
    }
    void rowOfDotsProc(std::uint32_t n, const WzGePoint3d& start, const WzGeVector3d& step) override
    {
        ConveyorCall call = pointsCall("dots", 1, &start, nullptr, nullptr);
        call.vector1 = step;
        // Only the start point is stored, so the number of dots is found here and not in the size
        // of points.
        call.value = n;
        calls.push_back(std::move(call));
    }

private:
    static ConveyorCall named(const char* op)
    {
        ConveyorCall c;
        c.op = op;
        return c;
    }
    static ConveyorCall pointsCall(const char* op, std::uint32_t n, const WzGePoint3d* p, const WzGeVector3d* pN,
                                   const WzGeVector3d* pE)
    {
        ConveyorCall c = named(op);
        // A null array leaves points empty, whatever n says.
        if (p) c.points.assign(p, p + n);
        if (pN) c.normal = *pN;
        if (pE) c.extrusion = *pE;
        return c;
    }
};
