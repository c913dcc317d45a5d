#pragma once
// The fast extents calculator: a drawing context that only grows a box with
// what is drawn into it. Made on the stack (as WzStaticRxObject) for one
// call. So far it takes polylines, polygons, circles by centre, meshes,
// shells, world lines and nested drawables; the other primitives join it
// with the graphics conveyor.

#include <cmath>
#include <cstdint>

#include "geometry/base/WzGeExtents3d.h"
#include "graphics/gi/WzGiDrawable.h"
#include "graphics/gi/WzGiDummyDraw.h"

// Traits keep nothing (nothing of them changes a box); primitives without a
// box rule are ignored.
class WzGiFastExtCalc : public WzGiDummySubEntityTraits,
                        public WzGiDummyCommonDraw<WzGiWorldDraw>,
                        public WzGiDummyGeometry<WzGiWorldGeometry>
{
public:
    // Nested drawables deeper than this are not drawn (drawing data may nest
    // without end).
    static constexpr int kMaxNesting = 64;

    // Draws the drawable, its attribute step first.
    void drawDrawable(WzGiDrawable* pDrawable)
    {
        if (!pDrawable || m_depth >= kMaxNesting) return;
        ++m_depth;
        try
        {
            pDrawable->setAttributes(this);
            pDrawable->worldDraw(this);
        }
        catch (...)
        {
            --m_depth;
            throw;
        }
        --m_depth;
    }
    const WzGeExtents3d& extents() const noexcept { return m_extents; }
    void getExtents(WzGeExtents3d& extents) const noexcept { extents = m_extents; }
    void resetExtents() noexcept { m_extents = WzGeExtents3d(); }

    // One object answers for all three of its runtime-object bases.
    using WzGiSubEntityTraits::addReference;
    using WzGiSubEntityTraits::releaseReference;
    using WzGiSubEntityTraits::referenceCount;

    // --- world draw ---------------------------------------------------------------
    WzGiRegenType regenType() const override { return kWzGiForExtents; }
    WzGiSubEntityTraits& subEntityTraits() const override { return *const_cast<WzGiFastExtCalc*>(this); }
    WzGiGeometry* rawGeometry() const override { return const_cast<WzGiFastExtCalc*>(this); }
    WzGiWorldGeometry& geometry() const override { return *const_cast<WzGiFastExtCalc*>(this); }

    // --- geometry -------------------------------------------------------------------
    void polyline(std::uint32_t count, const WzGePoint3d* pPoints, const WzGeVector3d* = nullptr,
                  std::int64_t = -1) override
    {
        addPoints(count, pPoints);
    }
    using WzGiDummyGeometry<WzGiWorldGeometry>::polygon;
    void polygon(std::uint32_t count, const WzGePoint3d* pPoints) override { addPoints(count, pPoints); }
    using WzGiDummyGeometry<WzGiWorldGeometry>::circle;
    void circle(const WzGePoint3d& center, double radius, const WzGeVector3d& normal) override
    {
        const double len = normal.length();
        if (!isFinite(center) || !std::isfinite(radius) || !std::isfinite(len) || len <= 0.0) return;
        // Along each axis the circle reaches r times the sine of the angle
        // between the axis and the normal.
        const double r = std::fabs(radius);
        const double n[3] = {normal.x / len, normal.y / len, normal.z / len};
        double reach[3];
        for (int i = 0; i < 3; ++i) reach[i] = r * std::sqrt(std::fmax(0.0, 1.0 - n[i] * n[i]));
        m_extents.addPoint(WzGePoint3d(center.x - reach[0], center.y - reach[1], center.z - reach[2]));
        m_extents.addPoint(WzGePoint3d(center.x + reach[0], center.y + reach[1], center.z + reach[2]));
    }
    void mesh(std::uint32_t rows, std::uint32_t columns, const WzGePoint3d* pVertices, const WzGiEdgeData*,
              const WzGiFaceData*, const WzGiVertexData*) override
    {
        const std::uint64_t n = std::uint64_t(rows) * columns;
        if (n <= 0xFFFFFFFFu) addPoints(std::uint32_t(n), pVertices);
    }
    void shell(std::uint32_t numVertices, const WzGePoint3d* pVertices, std::uint32_t, const std::int32_t*,
               const WzGiEdgeData*, const WzGiFaceData*, const WzGiVertexData*) override
    {
        addPoints(numVertices, pVertices);
    }
    void draw(WzGiDrawable* pDrawable) override { drawDrawable(pDrawable); }
    void worldLine(const WzGePoint3d points[2]) override { addPoints(2, points); }
    void setExtents(const WzGeExtents3d&) override {}

private:
    static bool isFinite(const WzGePoint3d& p) noexcept
    {
        return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    }
    void addPoints(std::uint32_t count, const WzGePoint3d* pPoints)
    {
        if (!pPoints) return;
        for (std::uint32_t i = 0; i < count; ++i)
            if (isFinite(pPoints[i])) m_extents.addPoint(pPoints[i]);
    }

    WzGeExtents3d m_extents;
    int m_depth = 0;
};
