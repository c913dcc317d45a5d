#pragma once
// One cached glyph of a TrueType font: its exact outline (lines, quadratic
// and cubic segments) read once, the closed contours drawn from it at a
// deviation, and the shell face list that nests holes in their outer
// contours. Coordinates are font units with z 0.

#include <cstdint>
#include <vector>

#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector2d.h"
#include "render/text/WzFont.h"

class WzGiConveyorGeometry;
class WzGiCommonDraw;

// Contours with curve segments: each entry of curveStarts is the index of
// the start point of a quadratic segment (control and end point follow),
// each entry of cubicStarts the start of a cubic one (two controls and the
// end follow). Both ascend.
class WzPolyCurve3d : public WzPolyPolygon3d
{
public:
    std::vector<std::int32_t> curveStarts;
    std::vector<std::int32_t> cubicStarts;
    void clear()
    {
        WzPolyPolygon3d::clear();
        curveStarts.clear();
        cubicStarts.clear();
    }
};

// Caps on what one glyph may hold; past them the glyph fails as
// "Character not found".
constexpr std::size_t kMaxGlyphContours = 1024;
constexpr std::size_t kMaxGlyphOutlinePoints = 32768;
constexpr std::size_t kMaxGlyphFlatPoints = 100000;

// Builds an outline contour by contour; the outline is checked against the
// caps as it grows.
class WzGlyphOutlineBuilder
{
public:
    explicit WzGlyphOutlineBuilder(WzPolyCurve3d& outline) : m_outline(outline) {}
    void moveTo(const WzGePoint3d& p);
    void lineTo(const WzGePoint3d& p);
    void quadTo(const WzGePoint3d& c, const WzGePoint3d& p);
    void cubicTo(const WzGePoint3d& c1, const WzGePoint3d& c2, const WzGePoint3d& p);
    // Closes the open contour: one with fewer than 3 points is dropped, the
    // others repeat their start point.
    void close();
    // False once a cap was passed (the outline is then unusable).
    bool ok() const noexcept { return m_ok; }

private:
    bool room(std::size_t points);
    WzPolyCurve3d& m_outline;
    std::int32_t m_start = -1;  // first point of the open contour
    bool m_ok = true;
};

struct WzTrueTypeGlyph
{
    double deviation = 0.0;
    WzPolyCurve3d outline;
    WzPolyPolygon3d polygons;
    std::vector<std::int32_t> faceList;
    std::uint32_t vertexCount = 0;
    // Path form: one type per point (6 move to, 2 line to, 4 cubic control
    // or end point, 3 close).
    std::vector<std::uint8_t> pointTypes;
    WzGePoint3d extentsMin;
    WzGePoint3d extentsMax;
    WzGeVector2d advance;
    // The glyph could not be read (it draws nothing).
    bool failed = false;

    bool hasContours() const noexcept { return !polygons.counts.empty(); }
};

// Rebuilds polygons from the outline with every chord within d of its
// curve; false (polygons empty) when the result would pass kMaxGlyphFlatPoints.
bool tessellateCurves(WzTrueTypeGlyph& glyph, double d);
// Coarse form: a quadratic segment gives the midpoints of its two legs and
// its end, a cubic its points at 1/3, 2/3 and its end.
void coarsePolygons(WzTrueTypeGlyph& glyph);
// Path form: lines and cubics (quadratics raised) with their point types.
void pathPolygons(WzTrueTypeGlyph& glyph);
// Samples of one quadratic segment, both ends included, appended to `out`.
void flattenQuadratic(const WzGePoint3d& p0, const WzGePoint3d& p1, const WzGePoint3d& p2, double d,
                      std::vector<WzGePoint3d>& out);
void flattenCubic(const WzGePoint3d& p0, const WzGePoint3d& p1, const WzGePoint3d& p2, const WzGePoint3d& p3,
                  double d, std::vector<WzGePoint3d>& out);

// Builds the face list (outer contours, each followed by its holes as
// negative counts) and the vertex count, when there are contours and no
// face list yet.
void nestContours(WzTrueTypeGlyph& glyph);
// Even-odd test; a point on an edge counts as inside.
bool pointInContour(const WzGePoint3d& p, const WzGePoint3d* pPoints, std::int32_t count);

// Sends the glyph as a shell (the path form through ttfPolyDrawProc). With a
// previous zero-advance glyph and a zero advance of its own (stacked Thai
// marks) it is raised by the earlier mark's height plus a quarter of the
// leading.
void renderGlyph(const WzTrueTypeGlyph& glyph, WzGiConveyorGeometry& geometry, std::uint16_t flags,
                 const WzTrueTypeGlyph* pPrevious, double internalLeading);
// The same through a draw context's raw geometry, filled.
void drawGlyphShell(const WzTrueTypeGlyph& glyph, WzGiCommonDraw& draw);
