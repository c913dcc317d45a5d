/*
 * Declares the drawing interface as one shared base and two extensions, one for world and one for
 * viewport drawing. A drawable calls the primitives and an implementation overrides them;
 * transforms and clip boundaries are pushed before the geometry they apply to and popped after it.
 * Several convenience forms have bodies that forward to a fuller or simpler form of the same
 * operation, and points and dots end up as polylines. Since the forwarding calls are virtual, an
 * implementation that supplies just the final form also receives what was drawn through the
 * others.
 */
#pragma once
// The primitives a drawable draws, in slot order: the geometry shared by world
// and viewport drawing, and what each of the two adds. Operations with a body
// here are defaults every implementation inherits; the others it supplies.

#include <cstdint>

#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/objects/WzArray.h"
#include "runtime/objects/WzRxClass.h"

// Names are enough here because the operations take these types by pointer or reference; code that
// looks inside them includes their own headers.
class WzCmEntityColor;
class WzGeCurve2d;
class WzGeEllipArc3d;
class WzGeExtents3d;
class WzGeNurbCurve3d;
class WzGePoint2d;
class WzGiAbstractClipBoundary;
struct WzGiClipBoundary;
class WzGiDrawable;
class WzGiEdgeData;
class WzGiFaceData;
class WzGiImageBGRA32;
class WzGiMetafile;
class WzGiPolyline;
class WzGiRasterImage;
class WzGiSelfGdiDrawable;
class WzGiTextStyle;
class WzGiVertexData;
class WzString;
class WzGiPathNode;

// The numbers beside the operations count the virtuals in declaration order, overloads one by one.
// Inserting or moving one shifts the slots after it, so everything compiled against this class has
// to be rebuilt together.
class WzGiGeometry : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzGiGeometry)

    // 1-5
    virtual WzGeMatrix3d getModelToWorldTransform() const = 0;
    virtual WzGeMatrix3d getWorldToModelTransform() const = 0;
    // Each push needs its own popModelTransform. WzGiFastExtCalc, for one, gathers the geometry
    // drawn in between in a nested box and maps it to world only at the pop.
    virtual void pushModelTransform(const WzGeMatrix3d& xfm) = 0;
    // The plane-to-world matrix of the normal (arbitrary-axis rule).
    virtual void pushModelTransform(const WzGeVector3d& normal) = 0;
    // Ends the latest push, whether it was made with a matrix or with a normal.
    virtual void popModelTransform() = 0;
    // 6, 7
    virtual void circle(const WzGePoint3d& first, const WzGePoint3d& second, const WzGePoint3d& third) = 0;
    virtual void circle(const WzGePoint3d& center, double radius, const WzGeVector3d& normal) = 0;
    // 8, 9
    virtual void circularArc(const WzGePoint3d& start, const WzGePoint3d& point, const WzGePoint3d& end,
                             std::int32_t arcType = 0) = 0;
    // Default arguments come from the type the call is made through, not from the override.
    // WzGiFastExtCalc declares arcType without a default, so a call on that type must pass it,
    // while a call through this class may leave it out.
    virtual void circularArc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                             const WzGeVector3d& startVector, double sweepAngle, std::int32_t arcType = 0) = 0;
    // 10
    virtual void polyline(std::uint32_t count, const WzGePoint3d* pPoints, const WzGeVector3d* pNormal = nullptr,
                          std::int64_t baseSubEntMarker = -1) = 0;
    // 11: the form with a normal calls the one without.
    virtual void polygon(std::uint32_t count, const WzGePoint3d* pPoints, const WzGeVector3d*)
    {
        // The third parameter has no default, so a call with two arguments can only mean the form
        // below. An override of one form hides the other in the derived class unless a using
        // declaration brings it back, as WzGiFastExtCalc does for polygon.
        polygon(count, pPoints);
    }
    // 12
    virtual void polygon(std::uint32_t count, const WzGePoint3d* pPoints) = 0;
    // 13: segments of a lightweight polyline view (0 segments: through the last).
    virtual void pline(const WzGiPolyline& polyline, std::uint32_t fromIndex = 0, std::uint32_t numSegs = 0) = 0;
    // 14
    virtual void mesh(std::uint32_t rows, std::uint32_t columns, const WzGePoint3d* pVertices,
                      const WzGiEdgeData* pEdgeData = nullptr, const WzGiFaceData* pFaceData = nullptr,
                      const WzGiVertexData* pVertexData = nullptr) = 0;
    // 15: the face list passes on unchanged.
    virtual void shell(std::uint32_t numVertices, const WzGePoint3d* pVertices, std::uint32_t faceListSize,
                       const std::int32_t* pFaceList, const WzGiEdgeData* pEdgeData = nullptr,
                       const WzGiFaceData* pFaceData = nullptr, const WzGiVertexData* pVertexData = nullptr) = 0;
    // 16, 17
    virtual void text(const WzGePoint3d& position, const WzGeVector3d& normal, const WzGeVector3d& direction,
                      const char16_t* pMsg, std::int32_t length, bool raw, const WzGiTextStyle& style) = 0;
    virtual void text(const WzGePoint3d& position, const WzGeVector3d& normal, const WzGeVector3d& direction,
                      double height, double width, double oblique, const WzString& msg) = 0;
    // 18-21
    virtual void xline(const WzGePoint3d& first, const WzGePoint3d& second) = 0;
    virtual void ray(const WzGePoint3d& base, const WzGePoint3d& through) = 0;
    virtual void nurbs(const WzGeNurbCurve3d& curve) = 0;
    // The overrides are null unless the caller passes them, so an implementation has to accept an
    // arc without any.
    virtual void ellipArc(const WzGeEllipArc3d& arc, const WzGePoint3d* pEndPointOverrides = nullptr,
                          std::int32_t arcType = 0) = 0;
    // 22: a nested drawable into the same context.
    virtual void draw(WzGiDrawable* pDrawable) = 0;
    // 23-25: the push with an absolute boundary calls the one without.
    virtual void pushClipBoundary(WzGiClipBoundary* pBoundary, WzGiAbstractClipBoundary*)
    {
        // The second boundary is dropped here; an implementation that needs it must override this
        // form as well.
        pushClipBoundary(pBoundary);
    }
    virtual void pushClipBoundary(WzGiClipBoundary* pBoundary) = 0;
    // One pop answers either form of the push, since by default both arrive at the single-argument
    // one.
    virtual void popClipBoundary() = 0;
    // 26: two points in world coordinates.
    virtual void worldLine(const WzGePoint3d points[2]) = 0;
    // 27
    virtual void image(const WzGiImageBGRA32& img, const WzGePoint3d& origin, const WzGeVector3d& uVec,
                       const WzGeVector3d& vVec, std::int32_t transparencyMode = 0) = 0;
    // 28: 2D boundary curves, passed on unchanged.
    virtual void edge(const WzArray<WzGeCurve2d*>& edges) = 0;
    // 29
    virtual const WzGiPathNode* currentGiPath() const { return nullptr; }
    // 30-32: each form calls the next with nothing for what it lacks; the
    // last draws every point as a two-point polyline of identical points.
    virtual void polypoint(std::uint32_t count, const WzGePoint3d* pPoints, const WzGeVector3d* pNormals = nullptr,
                           const std::int64_t* pSubEntMarkers = nullptr)
    {
        // The five arguments select the next form; the null stands for the colors.
        polypoint(count, pPoints, nullptr, pNormals, pSubEntMarkers);
    }
    virtual void polypoint(std::uint32_t count, const WzGePoint3d* pPoints, const WzCmEntityColor* pColors,
                           const WzGeVector3d* pNormals, const std::int64_t* pSubEntMarkers)
    {
        // Here the null stands for the transparencies and the 0 for the point size.
        // WzGiFastExtCalc overrides the seven-argument form that this reaches.
        polypoint(count, pPoints, pColors, nullptr, pNormals, pSubEntMarkers, 0);
    }
    virtual void polypoint(std::uint32_t count, const WzGePoint3d* pPoints, const WzCmEntityColor*,
                           const std::uint32_t*, const WzGeVector3d* pNormals, const std::int64_t* pSubEntMarkers,
                           std::int32_t)
    {
        // Without points nothing is drawn, whatever the count says; a count of 0 with points draws
        // nothing either.
        if (!pPoints) return;
        for (std::uint32_t i = 0; i < count; ++i)
        {
            const WzGePoint3d pair[2] = {pPoints[i], pPoints[i]};
            // Each point gets its own normal and marker, so both arrays, when given, must hold
            // count entries. A missing marker array gives -1, the same value polyline uses by
            // default.
            polyline(2, pair, pNormals ? pNormals + i : nullptr, pSubEntMarkers ? pSubEntMarkers[i] : -1);
        }
    }
    // 33: dot i at start + i x step.
    virtual void rowOfDots(std::uint32_t count, const WzGePoint3d& start, const WzGeVector3d& step)
    {
        for (std::uint32_t i = 0; i < count; ++i)
        {
            // Each dot is worked out from the start instead of from the dot before, so rounding
            // does not build up along the row. Start x 1 and step x 0.5 with a count of 3 give 1,
            // 1.5 and 2. A double holds every 32-bit index exactly.
            const double k = double(i);
            const WzGePoint3d p(start.x + k * step.x, start.y + k * step.y, start.z + k * step.z);
            const WzGePoint3d pair[2] = {p, p};
            // A dot is a polyline of zero length, so an implementation that handles polylines
            // needs nothing extra for rows of dots.
            polyline(2, pair, nullptr, -1);
        }
    }
};

// setExtents must be supplied, while startAttributesSegment does nothing unless overridden.
// Geometry drawn after setExtents may be disregarded: WzGiFastExtCalc has a flag for explicitly
// set extents that makes it ignore what follows.
class WzGiWorldGeometry : public WzGiGeometry
{
    WZ_RX_DECLARE_MEMBERS(WzGiWorldGeometry)

    // The extents the drawable already knows.
    virtual void setExtents(const WzGeExtents3d& extents) = 0;
    // Starts the part of a block reference that draws its attributes.
    virtual void startAttributesSegment() {}
};

// Nothing added here has a default body, so a concrete viewport geometry supplies all of these
// besides the pure operations of the shared base.
class WzGiViewportGeometry : public WzGiGeometry
{
    WZ_RX_DECLARE_MEMBERS(WzGiViewportGeometry)

    virtual void polylineEye(std::uint32_t count, const WzGePoint3d* pPoints) = 0;
    // Unlike the shared polyline, these four point-list forms carry neither a normal nor a
    // sub-entity marker.
    virtual void polygonEye(std::uint32_t count, const WzGePoint3d* pPoints) = 0;
    virtual void polylineDc(std::uint32_t count, const WzGePoint3d* pPoints) = 0;
    virtual void polygonDc(std::uint32_t count, const WzGePoint3d* pPoints) = 0;
    // The boundary is a bare pointer, so numBoundaryPoints has to match the array it points to.
    virtual void rasterImageDc(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v,
                               const WzGiRasterImage* pImage, const WzGePoint2d* pBoundary,
                               std::uint32_t numBoundaryPoints, bool transparency = false,
                               double brightness = 50.0, double contrast = 50.0, double fade = 0.0) = 0;
    virtual void metafileDc(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v,
                            const WzGiMetafile* pMetafile, bool dcAligned = true, bool allowClipping = false) = 0;
    virtual void ownerDrawDc(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v,
                             const WzGiSelfGdiDrawable* pDrawable) = 0;
};
