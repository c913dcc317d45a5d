#pragma once
// The fast extents calculator: a world draw context that measures a drawable
// without a conveyor. Every primitive widens an axis-aligned box with the box
// of the exact curve (no tessellation), the thickness in the traits sweeps
// each contribution along its normal, and pushed model transforms collect
// into nested boxes that are mapped to world when popped. Made on the stack
// (as WzStaticRxObject) for one measurement.

#include <cstdint>
#include <vector>

#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "gi/WzGiDrawable.h"
#include "gi/WzGiDummyDraw.h"

class WzGiFastExtCalc : public WzGiDummySubEntityTraits,
                        public WzGiDummyCommonDraw<WzGiWorldDraw>,
                        public WzGiDummyGeometry<WzGiWorldGeometry>
{
public:
    // Nested drawables deeper than this are not drawn (drawing data may nest
    // without end).
    static constexpr int kMaxNesting = 64;
    // Flags.
    enum : std::uint8_t
    {
        kExtentsSet = 0x01,          // set explicitly: further geometry is ignored
        kIncludeFlaggedTop = 0x02,   // drawables flagged 0x10 count at the top level
        kIncludeFlaggedNested = 0x04, // ... and inside a nested drawable
        kNestedDrawn = 0x08,
        kViewportDependent = 0x10,
    };

    WzGiFastExtCalc() = default;

    // Draws the drawable into the calculator (as a nested drawable).
    void drawDrawable(WzGiDrawable* pDrawable);
    const WzGeExtents3d& extents() const noexcept { return m_base; }
    void getExtents(WzGeExtents3d& extents) const noexcept { extents = m_base; }
    void resetExtents() noexcept;
    std::uint8_t flags() const noexcept { return m_flags; }
    void setFlags(std::uint8_t flags) noexcept { m_flags = flags; }
    // The drawing context that measures text (the static default one unless set).
    void setContext(WzGiContext* pContext) noexcept { m_pContext = pContext; }

    // One object answers for all three of its runtime-object bases.
    using WzGiSubEntityTraits::addReference;
    using WzGiSubEntityTraits::releaseReference;
    using WzGiSubEntityTraits::referenceCount;

    // --- traits: the thickness is kept ------------------------------------------------
    void setThickness(double thickness) override { m_thickness = thickness; }
    double thickness() const override { return m_thickness; }

    // --- world draw ---------------------------------------------------------------
    WzGiRegenType regenType() const override { return kWzGiForExtents; }
    // A drawable stops once its extents are set explicitly.
    bool regenAbort() const override { return (m_flags & kExtentsSet) != 0; }
    WzGiContext* context() override;
    WzGiSubEntityTraits& subEntityTraits() const override { return *const_cast<WzGiFastExtCalc*>(this); }
    WzGiGeometry* rawGeometry() const override { return const_cast<WzGiFastExtCalc*>(this); }
    WzGiWorldGeometry& geometry() const override { return *const_cast<WzGiFastExtCalc*>(this); }

    // --- geometry -------------------------------------------------------------------
    WzGeMatrix3d getModelToWorldTransform() const override;
    WzGeMatrix3d getWorldToModelTransform() const override;
    void pushModelTransform(const WzGeMatrix3d& xfm) override;
    void pushModelTransform(const WzGeVector3d& normal) override;
    void popModelTransform() override;
    void circle(const WzGePoint3d& first, const WzGePoint3d& second, const WzGePoint3d& third) override;
    void circle(const WzGePoint3d& center, double radius, const WzGeVector3d& normal) override;
    void circularArc(const WzGePoint3d& start, const WzGePoint3d& point, const WzGePoint3d& end,
                     std::int32_t arcType) override;
    void circularArc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                     const WzGeVector3d& startVector, double sweepAngle, std::int32_t arcType) override;
    void polyline(std::uint32_t count, const WzGePoint3d* pPoints, const WzGeVector3d* pNormal = nullptr,
                  std::int64_t = -1) override;
    using WzGiDummyGeometry<WzGiWorldGeometry>::polygon;
    void polygon(std::uint32_t count, const WzGePoint3d* pPoints) override;
    void pline(const WzGiPolyline& polyline, std::uint32_t fromIndex, std::uint32_t numSegs) override;
    void mesh(std::uint32_t rows, std::uint32_t columns, const WzGePoint3d* pVertices, const WzGiEdgeData*,
              const WzGiFaceData*, const WzGiVertexData*) override;
    void shell(std::uint32_t numVertices, const WzGePoint3d* pVertices, std::uint32_t faceListSize,
               const std::int32_t* pFaceList, const WzGiEdgeData*, const WzGiFaceData*,
               const WzGiVertexData*) override;
    void text(const WzGePoint3d& position, const WzGeVector3d& normal, const WzGeVector3d& direction,
              const char16_t* pMsg, std::int32_t length, bool raw, const WzGiTextStyle& style) override;
    void text(const WzGePoint3d& position, const WzGeVector3d& normal, const WzGeVector3d& direction,
              double height, double width, double oblique, const WzString& msg) override;
    void nurbs(const WzGeNurbCurve3d& curve) override;
    void ellipArc(const WzGeEllipArc3d& arc, const WzGePoint3d* pEndPointOverrides, std::int32_t arcType) override;
    void draw(WzGiDrawable* pDrawable) override { drawDrawable(pDrawable); }
    void worldLine(const WzGePoint3d points[2]) override;
    void image(const WzGiImageBGRA32& img, const WzGePoint3d& origin, const WzGeVector3d& uVec,
               const WzGeVector3d& vVec, std::int32_t transparencyMode) override;
    void edge(const WzArray<WzGeCurve2d*>& edges) override;
    void polypoint(std::uint32_t count, const WzGePoint3d* pPoints, const WzCmEntityColor* pColors,
                   const std::uint32_t* pTransparency, const WzGeVector3d* pNormals,
                   const std::int64_t* pSubEntMarkers, std::int32_t pointSize) override;
    void rowOfDots(std::uint32_t count, const WzGePoint3d& start, const WzGeVector3d& step) override;
    void setExtents(const WzGeExtents3d& extents) override;

    // --- placed boxes ----------------------------------------------------------------
    // True when a box drawn as two-point polylines counts as those points
    // alone: geometry is not ignored and no thickness sweeps it. A
    // calculator that watches its transforms answers false.
    virtual bool gathersPointsOnly() const noexcept;
    // What pushing the transform, drawing the local box's polylines and
    // popping the transform gathers, without the push and pop: a glyph
    // measured by its box adds it here, placed as it would be.
    void addPlacedBox(const WzGeMatrix3d& xfm, const WzGeExtents3d& local);

private:
    bool ignoring() const noexcept { return (m_flags & kExtentsSet) != 0; }
    WzGeExtents3d& current() noexcept { return m_nested.empty() ? m_base : m_nested.back(); }
    // The thickness along the normal, or null when there is none to sweep.
    const WzGeVector3d* thicknessSweep(const WzGeVector3d& normal, WzGeVector3d& out) const;
    void addLocal(const WzGeExtents3d& local);
    // The box gathered under a transform, mapped to world and added.
    void addMapped(WzGeExtents3d box, const WzGeMatrix3d& transform);

    WzGeExtents3d m_base;
    std::vector<WzGeExtents3d> m_nested;
    std::vector<WzGeMatrix3d> m_transforms;
    std::uint8_t m_flags = kIncludeFlaggedTop | kIncludeFlaggedNested;
    double m_thickness = 0.0;
    WzGiContext* m_pContext = nullptr;
    int m_depth = 0;
    // Ids of the drawables being drawn: one never draws itself again.
    std::vector<WzDbObjectId> m_drawing;
};
