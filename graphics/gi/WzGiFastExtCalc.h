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
#include "graphics/gi/WzGiSubEntityTraits.h"
#include "graphics/gi/WzGiWorldDraw.h"

class WzGiFastExtCalc : public WzGiSubEntityTraits, public WzGiWorldDraw, public WzGiWorldGeometry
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
    bool regenAbort() const override { return false; }
    WzGiSubEntityTraits& subEntityTraits() const override { return *const_cast<WzGiFastExtCalc*>(this); }
    WzGiGeometry* rawGeometry() const override { return const_cast<WzGiFastExtCalc*>(this); }
    bool isDragging() const override { return false; }
    double deviation(std::int32_t, const WzGePoint3d&) const override { return 0.0; }
    std::uint32_t numberOfIsolines() const override { return 4; }
    WzGiContext* context() override { return nullptr; }
    const WzGiPathNode* currentGiPath() const override { return nullptr; }
    bool displayModelerSilhouettes() const override { return false; }
    WzGiWorldGeometry& geometry() const override { return *const_cast<WzGiFastExtCalc*>(this); }

    // --- geometry -------------------------------------------------------------------
    // Model transforms and the primitives without a box rule yet change
    // nothing; they join the calculator with the graphics conveyor.
    WzGeMatrix3d getModelToWorldTransform() const override { return WzGeMatrix3d(); }
    WzGeMatrix3d getWorldToModelTransform() const override { return WzGeMatrix3d(); }
    void pushModelTransform(const WzGeMatrix3d&) override {}
    void pushModelTransform(const WzGeVector3d&) override {}
    void popModelTransform() override {}
    void polyline(std::uint32_t count, const WzGePoint3d* pPoints, const WzGeVector3d* = nullptr,
                  std::int64_t = -1) override
    {
        addPoints(count, pPoints);
    }
    void polygon(std::uint32_t count, const WzGePoint3d* pPoints) override { addPoints(count, pPoints); }
    using WzGiGeometry::polygon;
    void circle(const WzGePoint3d&, const WzGePoint3d&, const WzGePoint3d&) override {}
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
    void circularArc(const WzGePoint3d&, const WzGePoint3d&, const WzGePoint3d&, std::int32_t) override {}
    void circularArc(const WzGePoint3d&, double, const WzGeVector3d&, const WzGeVector3d&, double,
                     std::int32_t) override {}
    void pline(const WzGiPolyline&, std::uint32_t, std::uint32_t) override {}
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
    void text(const WzGePoint3d&, const WzGeVector3d&, const WzGeVector3d&, const char16_t*, std::int32_t, bool,
              const WzGiTextStyle&) override {}
    void text(const WzGePoint3d&, const WzGeVector3d&, const WzGeVector3d&, double, double, double,
              const WzString&) override {}
    void xline(const WzGePoint3d&, const WzGePoint3d&) override {}
    void ray(const WzGePoint3d&, const WzGePoint3d&) override {}
    void nurbs(const WzGeNurbCurve3d&) override {}
    void ellipArc(const WzGeEllipArc3d&, const WzGePoint3d*, std::int32_t) override {}
    void draw(WzGiDrawable* pDrawable) override { drawDrawable(pDrawable); }
    void pushClipBoundary(WzGiClipBoundary*) override {}
    using WzGiGeometry::pushClipBoundary;
    void popClipBoundary() override {}
    void worldLine(const WzGePoint3d points[2]) override { addPoints(2, points); }
    void image(const WzGiImageBGRA32&, const WzGePoint3d&, const WzGeVector3d&, const WzGeVector3d&,
               std::int32_t) override {}
    void edge(const WzArray<WzGeCurve2d*>&) override {}
    void setExtents(const WzGeExtents3d&) override {}

    // --- traits: nothing of them changes a box ----------------------------------------
    void setColor(std::uint16_t) override {}
    void setTrueColor(const WzCmEntityColor&) override {}
    void setLayer(WzDbObjectId) override {}
    void setLineType(WzDbObjectId) override {}
    void setSelectionMarker(std::int64_t) override {}
    void setFillType(std::int32_t) override {}
    void setLineWeight(std::int32_t) override {}
    void setLineTypeScale(double) override {}
    void setThickness(double) override {}
    void setPlotStyleName(std::int32_t, WzDbObjectId) override {}
    void setMaterial(WzDbObjectId) override {}
    void setMapper(const WzGiMapper*) override {}
    std::uint16_t color() const override { return 256; }
    WzCmEntityColor trueColor() const override { return WzCmEntityColor(std::uint32_t(WzCmEntityColor::kByLayer) << 24); }
    WzDbObjectId layer() const override { return WzDbObjectId(); }
    WzDbObjectId lineType() const override { return WzDbObjectId(); }
    std::int32_t fillType() const override { return kFillNever; }
    std::int32_t lineWeight() const override { return -1; }
    double lineTypeScale() const override { return 1.0; }
    double thickness() const override { return 0.0; }
    std::int32_t plotStyleNameType() const override { return 0; }
    WzDbObjectId plotStyleNameId() const override { return WzDbObjectId(); }
    WzDbObjectId material() const override { return WzDbObjectId(); }
    const WzGiMapper* mapper() const override { return nullptr; }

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
