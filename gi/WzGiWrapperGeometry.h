/*
 * Passes geometry calls through to another geometry held by reference, with arguments and results
 * unchanged. The template covers the calls common to world and viewport geometry, and two concrete
 * classes add those of one kind. The wrapper keeps no transform or clip stack of its own: pushes
 * and pops act on the wrapped geometry, so they have to balance there. A subclass that overrides a
 * call decides whether the wrapped geometry still gets it, by calling the base version or leaving
 * it out.
 */
#pragma once
// Geometry that hands every primitive and transform on to the geometry it
// wraps; a class that watches what a drawable draws overrides what it
// watches and forwards the rest through this.

#include "gi/WzGiGeometry.h"

// TBase: WzGiWorldGeometry or WzGiViewportGeometry.
template <class TBase>
class WzGiWrapperGeometryT : public TBase
{
public:
    using Wrapped = TBase;
    explicit WzGiWrapperGeometryT(TBase& wrapped) noexcept : m_wrapped(wrapped) {}

    // Lets a subclass reach the wrapped geometry directly, past its own overrides. It is const yet
    // returns a mutable reference, because the constness of the wrapper does not extend to what
    // its reference member refers to.
    TBase& wrappedGeometry() const noexcept { return m_wrapped; }

    // Read from the wrapped geometry at each call, so the result also reflects transforms that
    // were pushed there without going through this wrapper.
    WzGeMatrix3d getModelToWorldTransform() const override { return m_wrapped.getModelToWorldTransform(); }
    WzGeMatrix3d getWorldToModelTransform() const override { return m_wrapped.getWorldToModelTransform(); }
    // Both push overloads are undone by the same popModelTransform. A subclass that swallows a
    // push must swallow the matching pop too, or the wrapped geometry loses a transform that
    // belongs to an outer caller.
    void pushModelTransform(const WzGeMatrix3d& xfm) override { m_wrapped.pushModelTransform(xfm); }
    void pushModelTransform(const WzGeVector3d& normal) override { m_wrapped.pushModelTransform(normal); }
    void popModelTransform() override { m_wrapped.popModelTransform(); }
    // Each overload goes directly to the same overload of the wrapped geometry, not through its
    // sibling here. A subclass that watches circles therefore has to override both forms, and the
    // same holds for arcs, polygons, texts and polypoints.
    void circle(const WzGePoint3d& first, const WzGePoint3d& second, const WzGePoint3d& third) override
    {
        m_wrapped.circle(first, second, third);
    }
    void circle(const WzGePoint3d& center, double radius, const WzGeVector3d& normal) override
    {
        m_wrapped.circle(center, radius, normal);
    }
    void circularArc(const WzGePoint3d& start, const WzGePoint3d& point, const WzGePoint3d& end,
                     std::int32_t arcType) override
    {
        m_wrapped.circularArc(start, point, end, arcType);
    }
    void circularArc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                     const WzGeVector3d& startVector, double sweepAngle, std::int32_t arcType) override
    {
        m_wrapped.circularArc(center, radius, normal, startVector, sweepAngle, arcType);
    }
    // Count, points, normal and marker are handed on unread. A null pointer or a zero count
    // reaches the wrapped geometry as it came, and a subclass that reads the arrays has to check
    // them itself.
    void polyline(std::uint32_t count, const WzGePoint3d* pPoints, const WzGeVector3d* pNormal,
                  std::int64_t baseSubEntMarker) override
    {
        m_wrapped.polyline(count, pPoints, pNormal, baseSubEntMarker);
    }
    void polygon(std::uint32_t count, const WzGePoint3d* pPoints, const WzGeVector3d* pNormal) override
    {
        m_wrapped.polygon(count, pPoints, pNormal);
    }
    void polygon(std::uint32_t count, const WzGePoint3d* pPoints) override { m_wrapped.polygon(count, pPoints); }
    void pline(const WzGiPolyline& polyline, std::uint32_t fromIndex, std::uint32_t numSegs) override
    {
        m_wrapped.pline(polyline, fromIndex, numSegs);
    }
    void mesh(std::uint32_t rows, std::uint32_t columns, const WzGePoint3d* pVertices, const WzGiEdgeData* pEdgeData,
              const WzGiFaceData* pFaceData, const WzGiVertexData* pVertexData) override
    {
        m_wrapped.mesh(rows, columns, pVertices, pEdgeData, pFaceData, pVertexData);
    }
    // The arrays stay the property of the caller and are not copied here. A subclass that records
    // a shell for use after the call has to copy what the pointers refer to.
    void shell(std::uint32_t numVertices, const WzGePoint3d* pVertices, std::uint32_t faceListSize,
               const std::int32_t* pFaceList, const WzGiEdgeData* pEdgeData, const WzGiFaceData* pFaceData,
               const WzGiVertexData* pVertexData) override
    {
        m_wrapped.shell(numVertices, pVertices, faceListSize, pFaceList, pEdgeData, pFaceData, pVertexData);
    }
    void text(const WzGePoint3d& position, const WzGeVector3d& normal, const WzGeVector3d& direction,
              const char16_t* pMsg, std::int32_t length, bool raw, const WzGiTextStyle& style) override
    {
        m_wrapped.text(position, normal, direction, pMsg, length, raw, style);
    }
    void text(const WzGePoint3d& position, const WzGeVector3d& normal, const WzGeVector3d& direction, double height,
              double width, double oblique, const WzString& msg) override
    {
        m_wrapped.text(position, normal, direction, height, width, oblique, msg);
    }
    void xline(const WzGePoint3d& first, const WzGePoint3d& second) override { m_wrapped.xline(first, second); }
    void ray(const WzGePoint3d& base, const WzGePoint3d& through) override { m_wrapped.ray(base, through); }
    void nurbs(const WzGeNurbCurve3d& curve) override { m_wrapped.nurbs(curve); }
    void ellipArc(const WzGeEllipArc3d& arc, const WzGePoint3d* pEndPointOverrides, std::int32_t arcType) override
    {
        m_wrapped.ellipArc(arc, pEndPointOverrides, arcType);
    }
    // The wrapped geometry receives the drawable without being told of this wrapper. A subclass
    // that has to see the primitives of nested drawables must override this call and arrange for
    // them to be drawn through itself.
    void draw(WzGiDrawable* pDrawable) override { m_wrapped.draw(pDrawable); }
    // As with transforms, either push is matched by the one popClipBoundary. Ownership of the
    // boundary objects is not touched here; the pointers are just passed along.
    void pushClipBoundary(WzGiClipBoundary* pBoundary, WzGiAbstractClipBoundary* pAbsolute) override
    {
        m_wrapped.pushClipBoundary(pBoundary, pAbsolute);
    }
    void pushClipBoundary(WzGiClipBoundary* pBoundary) override { m_wrapped.pushClipBoundary(pBoundary); }
    void popClipBoundary() override { m_wrapped.popClipBoundary(); }
    // The array parameter is a plain pointer in C++, so the 2 is not enforced: the caller must
    // supply two points.
    void worldLine(const WzGePoint3d points[2]) override { m_wrapped.worldLine(points); }
    void image(const WzGiImageBGRA32& img, const WzGePoint3d& origin, const WzGeVector3d& uVec,
               const WzGeVector3d& vVec, std::int32_t transparencyMode) override
    {
        m_wrapped.image(img, origin, uVec, vVec, transparencyMode);
    }
    void edge(const WzArray<WzGeCurve2d*>& edges) override { m_wrapped.edge(edges); }
    const WzGiPathNode* currentGiPath() const override { return m_wrapped.currentGiPath(); }
    // The three polypoint overloads differ in which attribute arrays they carry. They are not
    // reduced to one common form, so the wrapped geometry can tell which one the drawable used.
    void polypoint(std::uint32_t count, const WzGePoint3d* pPoints, const WzGeVector3d* pNormals,
                   const std::int64_t* pSubEntMarkers) override
    {
        m_wrapped.polypoint(count, pPoints, pNormals, pSubEntMarkers);
    }
    void polypoint(std::uint32_t count, const WzGePoint3d* pPoints, const WzCmEntityColor* pColors,
                   const WzGeVector3d* pNormals, const std::int64_t* pSubEntMarkers) override
    {
        m_wrapped.polypoint(count, pPoints, pColors, pNormals, pSubEntMarkers);
    }
    void polypoint(std::uint32_t count, const WzGePoint3d* pPoints, const WzCmEntityColor* pColors,
                   const std::uint32_t* pTransparency, const WzGeVector3d* pNormals,
                   const std::int64_t* pSubEntMarkers, std::int32_t pointSize) override
    {
        m_wrapped.polypoint(count, pPoints, pColors, pTransparency, pNormals, pSubEntMarkers, pointSize);
    }
    void rowOfDots(std::uint32_t count, const WzGePoint3d& start, const WzGeVector3d& step) override
    {
        m_wrapped.rowOfDots(count, start, step);
    }

private:
    // Not owned; the wrapped geometry must stay alive as long as the wrapper is in use.
    TBase& m_wrapped;
};

// Adds the calls that only world geometry has. A subclass overriding setExtents alone sees the
// extents a drawable states, not those of the primitives it draws.
class WzGiWrapperWorldGeometry : public WzGiWrapperGeometryT<WzGiWorldGeometry>
{
public:
    using WzGiWrapperGeometryT<WzGiWorldGeometry>::WzGiWrapperGeometryT;
    void setExtents(const WzGeExtents3d& extents) override { wrappedGeometry().setExtents(extents); }
    void startAttributesSegment() override { wrappedGeometry().startAttributesSegment(); }
};

// Adds the calls in eye and device coordinates. They take their points as given, so a subclass
// that gathers points from here as well as from polyline or polygon must not mix the two without
// converting them.
class WzGiWrapperViewportGeometry : public WzGiWrapperGeometryT<WzGiViewportGeometry>
{
public:
    using WzGiWrapperGeometryT<WzGiViewportGeometry>::WzGiWrapperGeometryT;
    void polylineEye(std::uint32_t count, const WzGePoint3d* pPoints) override
    {
        wrappedGeometry().polylineEye(count, pPoints);
    }
    void polygonEye(std::uint32_t count, const WzGePoint3d* pPoints) override
    {
        wrappedGeometry().polygonEye(count, pPoints);
    }
    void polylineDc(std::uint32_t count, const WzGePoint3d* pPoints) override
    {
        wrappedGeometry().polylineDc(count, pPoints);
    }
    void polygonDc(std::uint32_t count, const WzGePoint3d* pPoints) override
    {
        wrappedGeometry().polygonDc(count, pPoints);
    }
    void rasterImageDc(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v,
                       const WzGiRasterImage* pImage, const WzGePoint2d* pBoundary, std::uint32_t numBoundaryPoints,
                       bool transparency, double brightness, double contrast, double fade) override
    {
        wrappedGeometry().rasterImageDc(origin, u, v, pImage, pBoundary, numBoundaryPoints, transparency, brightness,
                                        contrast, fade);
    }
    void metafileDc(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v,
                    const WzGiMetafile* pMetafile, bool dcAligned, bool allowClipping) override
    {
        wrappedGeometry().metafileDc(origin, u, v, pMetafile, dcAligned, allowClipping);
    }
    void ownerDrawDc(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v,
                     const WzGiSelfGdiDrawable* pDrawable) override
    {
        wrappedGeometry().ownerDrawDc(origin, u, v, pDrawable);
    }
};
