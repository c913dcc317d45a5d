#pragma once
// The conveyor's geometry sink: one operation per primitive, in slot order.
// Every node of the chain implements it and forwards to its destination; the
// empty geometry stands at the end of every unconnected output, so no
// forwarding path ever tests for null. Optional arguments are pointers
// (null: absent); points, vectors and matrices are only read.

#include <cstdint>

#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/WzArray.h"

class WzCmEntityColor;
class WzGeBoundBlock3d;
class WzGeCurve2d;
class WzGeEllipArc3d;
class WzGeExtents3d;
class WzGeMatrix3d;
class WzGeNurbCurve3d;
class WzGePoint2d;
class WzGiEdgeData;
class WzGiFaceData;
class WzGiMetafile;
class WzGiPolyline;
class WzGiRasterImage;
class WzGiTextStyle;
class WzGiVertexData;

class WzGiConveyorGeometry
{
public:
    virtual ~WzGiConveyorGeometry() = default;

    // Segments [fromIndex, endIndex) of a lightweight polyline; endIndex 0
    // runs through the last segment.
    virtual void plineProc(const WzGiPolyline& polyline, const WzGeMatrix3d* pXfm = nullptr,
                           std::uint32_t fromIndex = 0, std::uint32_t endIndex = 0) = 0;
    // Kept for its slot: nothing calls it.
    virtual void placeholderProc() {}
    virtual void polylineProc(std::uint32_t numPoints, const WzGePoint3d* pPoints,
                              const WzGeVector3d* pNormal = nullptr, const WzGeVector3d* pExtrusion = nullptr,
                              std::int64_t baseSubEntMarker = -1) = 0;
    virtual void polygonProc(std::uint32_t numPoints, const WzGePoint3d* pPoints, const WzGeVector3d* pNormal = nullptr,
                             const WzGeVector3d* pExtrusion = nullptr) = 0;
    virtual void xlineProc(const WzGePoint3d& first, const WzGePoint3d& second) = 0;
    virtual void rayProc(const WzGePoint3d& base, const WzGePoint3d& through) = 0;
    // rows x columns vertices in row order.
    virtual void meshProc(std::uint32_t rows, std::uint32_t columns, const WzGePoint3d* pVertices,
                          const WzGiEdgeData* pEdgeData = nullptr, const WzGiFaceData* pFaceData = nullptr,
                          const WzGiVertexData* pVertexData = nullptr) = 0;
    // Face list: a count n and n indices per face; -n starts a hole of the
    // preceding face.
    virtual void shellProc(std::uint32_t numVertices, const WzGePoint3d* pVertices, std::int32_t faceListSize,
                           const std::int32_t* pFaceList, const WzGiEdgeData* pEdgeData = nullptr,
                           const WzGiFaceData* pFaceData = nullptr, const WzGiVertexData* pVertexData = nullptr) = 0;
    virtual void circle3ptProc(const WzGePoint3d& first, const WzGePoint3d& second, const WzGePoint3d& third,
                               const WzGeVector3d* pExtrusion = nullptr) = 0;
    virtual void circleProc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                            const WzGeVector3d* pExtrusion = nullptr) = 0;
    virtual void circArc3ptProc(const WzGePoint3d& start, const WzGePoint3d& point, const WzGePoint3d& end,
                                std::int32_t arcType = 0, const WzGeVector3d* pExtrusion = nullptr) = 0;
    virtual void circArcProc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                             const WzGeVector3d& startVector, double sweepAngle, std::int32_t arcType = 0,
                             const WzGeVector3d* pExtrusion = nullptr) = 0;
    // Optional end points replace the computed ends.
    virtual void ellipArcProc(const WzGeEllipArc3d& arc, const WzGePoint3d* pEndPointOverrides = nullptr,
                              std::uint32_t arcType = 0, const WzGeVector3d* pExtrusion = nullptr) = 0;
    virtual void nurbsProc(const WzGeNurbCurve3d& curve) = 0;
    // length -1: zero-terminated.
    virtual void textProc(const WzGePoint3d& position, const WzGeVector3d& direction, const WzGeVector3d& upVector,
                          const char16_t* pMsg, std::int32_t length, bool raw, const WzGiTextStyle* pStyle,
                          const WzGeVector3d* pExtrusion = nullptr) = 0;
    // With a precomputed text box (minimum, maximum in text space).
    virtual void textProc2(const WzGePoint3d& position, const WzGeVector3d& direction, const WzGeVector3d& upVector,
                           const char16_t* pMsg, std::int32_t length, bool raw, const WzGiTextStyle* pStyle,
                           const WzGeVector3d* pExtrusion, const WzGePoint3d*)
    {
        textProc(position, direction, upVector, pMsg, length, raw, pStyle, pExtrusion);
    }
    virtual void shapeProc(const WzGePoint3d& position, const WzGeVector3d& direction, const WzGeVector3d& upVector,
                           std::int32_t shapeNumber, const WzGiTextStyle* pStyle,
                           const WzGeVector3d* pExtrusion = nullptr) = 0;
    virtual void rasterProc(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v,
                            const WzGiRasterImage* pImage, const WzGePoint2d* pBoundary, std::uint32_t numBoundaryPoints,
                            bool transparency = false, double brightness = 50.0, double contrast = 50.0,
                            double fade = 0.0) = 0;
    virtual void metafileProc(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v,
                              const WzGiMetafile* pMetafile, bool dcAligned = true, bool allowClipping = false) = 0;
    virtual void xlineDirProc(const WzGePoint3d& base, const WzGeVector3d& direction)
    {
        xlineProc(base, WzGePoint3d(base.x + direction.x, base.y + direction.y, base.z + direction.z));
    }
    virtual void rayDirProc(const WzGePoint3d& base, const WzGeVector3d& direction)
    {
        rayProc(base, WzGePoint3d(base.x + direction.x, base.y + direction.y, base.z + direction.z));
    }
    // transform: transform nodes transform the box with their matrix.
    virtual void extentsProc(const WzGeExtents3d&, bool = true) {}
    // Answered by the end of a chain; nodes pass it on unchanged.
    virtual std::int32_t queryProc(std::int32_t, void*) { return 0; }
    virtual bool ttfCharProc(char16_t, const WzGePoint3d&, const WzGeBoundBlock3d*) { return false; }
    // Arrives as a shell without edge and vertex data (the point types drop).
    virtual void ttfPolyDrawProc(std::uint32_t numVertices, const WzGePoint3d* pVertices, std::uint32_t faceListSize,
                                 const std::int32_t* pFaceList, const std::uint8_t*, const WzGiFaceData* pFaceData = nullptr)
    {
        // A size the shell's signed count cannot carry describes no list.
        if (faceListSize > 0x7FFFFFFFu) return;
        shellProc(numVertices, pVertices, std::int32_t(faceListSize), pFaceList, nullptr, pFaceData, nullptr);
    }
    // Flags travel down the chain and are only added to.
    virtual void boundaryInfoProc(const WzGeBoundBlock3d&, std::uint32_t&) {}
    virtual void polypointProc(std::uint32_t numPoints, const WzGePoint3d* pPoints, const WzCmEntityColor* pColors,
                               const std::uint32_t* pTransparency, const WzGeVector3d* pNormals,
                               const WzGeVector3d* pExtrusions, const std::int64_t* pSubEntMarkers,
                               std::int32_t pointSize) = 0;
    virtual void rowOfDotsProc(std::uint32_t numDots, const WzGePoint3d& start, const WzGeVector3d& step) = 0;
    // Boundary edges of a filled area.
    virtual void edgeProc(const WzArray<WzGeCurve2d*>& edges, const WzGeMatrix3d* pXform = nullptr) = 0;
};

// Does nothing with anything; one process-wide instance ends every output
// without a destination.
class WzGiEmptyGeometry : public WzGiConveyorGeometry
{
public:
    static WzGiEmptyGeometry& kVoid() noexcept;

    void plineProc(const WzGiPolyline&, const WzGeMatrix3d*, std::uint32_t, std::uint32_t) override {}
    void polylineProc(std::uint32_t, const WzGePoint3d*, const WzGeVector3d*, const WzGeVector3d*,
                      std::int64_t) override {}
    void polygonProc(std::uint32_t, const WzGePoint3d*, const WzGeVector3d*, const WzGeVector3d*) override {}
    void xlineProc(const WzGePoint3d&, const WzGePoint3d&) override {}
    void rayProc(const WzGePoint3d&, const WzGePoint3d&) override {}
    void meshProc(std::uint32_t, std::uint32_t, const WzGePoint3d*, const WzGiEdgeData*, const WzGiFaceData*,
                  const WzGiVertexData*) override {}
    void shellProc(std::uint32_t, const WzGePoint3d*, std::int32_t, const std::int32_t*, const WzGiEdgeData*,
                   const WzGiFaceData*, const WzGiVertexData*) override {}
    void circle3ptProc(const WzGePoint3d&, const WzGePoint3d&, const WzGePoint3d&, const WzGeVector3d*) override {}
    void circleProc(const WzGePoint3d&, double, const WzGeVector3d&, const WzGeVector3d*) override {}
    void circArc3ptProc(const WzGePoint3d&, const WzGePoint3d&, const WzGePoint3d&, std::int32_t,
                        const WzGeVector3d*) override {}
    void circArcProc(const WzGePoint3d&, double, const WzGeVector3d&, const WzGeVector3d&, double, std::int32_t,
                     const WzGeVector3d*) override {}
    void ellipArcProc(const WzGeEllipArc3d&, const WzGePoint3d*, std::uint32_t, const WzGeVector3d*) override {}
    void nurbsProc(const WzGeNurbCurve3d&) override {}
    void textProc(const WzGePoint3d&, const WzGeVector3d&, const WzGeVector3d&, const char16_t*, std::int32_t, bool,
                  const WzGiTextStyle*, const WzGeVector3d*) override {}
    void shapeProc(const WzGePoint3d&, const WzGeVector3d&, const WzGeVector3d&, std::int32_t, const WzGiTextStyle*,
                   const WzGeVector3d*) override {}
    void rasterProc(const WzGePoint3d&, const WzGeVector3d&, const WzGeVector3d&, const WzGiRasterImage*,
                    const WzGePoint2d*, std::uint32_t, bool, double, double, double) override {}
    void metafileProc(const WzGePoint3d&, const WzGeVector3d&, const WzGeVector3d&, const WzGiMetafile*, bool,
                      bool) override {}
    void polypointProc(std::uint32_t, const WzGePoint3d*, const WzCmEntityColor*, const std::uint32_t*,
                       const WzGeVector3d*, const WzGeVector3d*, const std::int64_t*, std::int32_t) override {}
    void rowOfDotsProc(std::uint32_t, const WzGePoint3d&, const WzGeVector3d&) override {}
    void edgeProc(const WzArray<WzGeCurve2d*>&, const WzGeMatrix3d*) override {}
};
