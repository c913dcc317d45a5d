/*
 * Answers polyline queries from a vertex list and public fields that a test fills in directly.
 * Segment i runs from vertex i to the next, wrapping at the end, and segType tells a caller which
 * segment getter suits an index, since the getters do no checking themselves. The 2D getters stay
 * in the polyline's own plane, while the 3D ones send the same points through lift to reach world
 * space.
 */
#pragma once
// A lightweight polyline held in plain vectors, answering the polyline view's
// questions the way the entity's view does (segment kinds, 2D and world arcs).

#include <cmath>
#include <vector>

#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/curves/WzGeCircArc2d.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeLineSeg2d.h"
#include "geometry/curves/WzGeLineSeg3d.h"
#include "gi/WzGiPolyline.h"

namespace simplifier_test
{
class FakePolyline : public WzGiPolyline
{
public:
    struct Vertex
    {
        WzGePoint2d p;
        double bulge = 0;
        double w0 = 0, w1 = 0;
    };

    // Counting does nothing and release never deletes, so the creator governs the lifetime and
    // must keep the object alive while smart pointers refer to it.
    void addReference() override {}
    void releaseReference() override {}

    std::uint32_t numVerts() const override { return std::uint32_t(verts.size()); }
    bool isClosed() const override { return closed; }
    WzGeVector3d normal() const override { return normalValue; }
    double thickness() const override { return thicknessValue; }
    double constantWidth() const override { return constant; }
    bool hasWidth() const override
    {
        for (const Vertex& v : verts)
            if (v.w0 != 0 || v.w1 != 0) return true;
        return false;
    }
    double elevation() const override { return elevationValue; }
    SegType segType(std::uint32_t i) const override
    {
        const std::uint32_t n = numVerts();
        // Also covers an empty list, before n - 1 could wrap around. With three vertices, index 3
        // is empty; index 2 is a point when open and the segment back to vertex 0 when closed.
        if (i >= n) return kEmpty;
        if (i == n - 1 && !closed) return kPoint;
        const Vertex& a = verts[i];
        const Vertex& b = verts[(i + 1) % n];
        // Tested before the bulge, so equal end points count as coincident even when a bulge is
        // set.
        if (a.p.isEqualTo(b.p)) return kCoincident;
        return a.bulge != 0 ? kArc : kLine;
    }
    void getLineSegAt(std::uint32_t i, WzGeLineSeg3d& seg) const override
    {
        seg.set(lift(start(i)), lift(end(i)));
    }
    void getLineSegAt(std::uint32_t i, WzGeLineSeg2d& seg) const override { seg.set(start(i), end(i)); }
    void getArcSegAt(std::uint32_t i, WzGeCircArc3d& arc) const override
    {
        WzGeCircArc2d a2;
        getArcSegAt(i, a2);
        WzGeInterval interval;
        a2.getInterval(interval);
        // End points alone do not fix an arc, so the point at the middle parameter is the third
        // one that carries the bulge into 3D.
        const WzGePoint2d mid = a2.evalPoint((interval.lowerBound() + interval.upperBound()) / 2);
        arc.set(lift(start(i)), lift(mid), lift(end(i)));
    }
    void getArcSegAt(std::uint32_t i, WzGeCircArc2d& arc) const override
    {
        arc.set(start(i), end(i), verts[i].bulge, false);
    }
    void getPointAt(std::uint32_t i, WzGePoint2d& p) const override { p = verts[i].p; }
    double getBulgeAt(std::uint32_t i) const override { return verts[i].bulge; }
    void getWidthsAt(std::uint32_t i, double& w0, double& w1) const override
    {
        w0 = verts[i].w0;
        w1 = verts[i].w1;
    }

    WzGePoint2d start(std::uint32_t i) const { return verts[i].p; }
    WzGePoint2d end(std::uint32_t i) const { return verts[(i + 1) % verts.size()].p; }
    WzGePoint3d lift(const WzGePoint2d& p) const
    {
        // Elevation becomes z before the rotation, so it measures distance along the normal: with
        // the default normal and elevation 5, (1, 2) lifts to (1, 2, 5).
        WzGePoint3d q(p.x, p.y, elevationValue);
        return q.transformBy(WzGeMatrix3d::planeToWorld(normalValue));
    }

    bool hasPlinegen() const override { return plinegen; }

    std::vector<Vertex> verts;
    bool closed = false;
    bool plinegen = false;
    WzGeVector3d normalValue = WzGeVector3d::kZAxis;
    double thicknessValue = 0;
    double constant = 0;
    double elevationValue = 0;
};
}  // namespace simplifier_test
