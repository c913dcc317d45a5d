#pragma once
// A conveyor sink that draws nothing: every primitive it receives is appended
// as one binary record to its own paged memory stream (pages of 4096 bytes),
// to be replayed later, call for call, into another conveyor geometry. The
// records hold raw addresses (styles, images, metafiles, 2D curves, object-id
// stubs): a recording is replayed only inside the process that made it,
// while those objects live.
//
// Records are written at the stream's position, so after rewind new records
// overwrite old ones; only what lies before the position is played.

#include <cstdint>

#include "graphics/gi/conveyor/WzGiConveyorGeometry.h"
#include "runtime/WzStreamBuf.h"

class WzGiGeometryRecorder : public WzGiConveyorGeometry
{
public:
    static constexpr std::uint32_t kPageSize = 4096;

    // Record kinds of the primitives (trait kinds are the traits recorder's).
    enum RecordKind : std::uint32_t
    {
        kExtents = 0,
        kCircle = 1,
        kCircle3pt = 2,
        kCircArc = 3,
        kCircArc3pt = 4,
        kPolyline = 5,
        kPline = 6,
        kPolygon = 7,
        kMesh = 8,
        kShell = 9,
        kTextBox = 10,
        kText = 11,
        kShape = 12,
        kNurbs = 13,
        kEllipArc = 14,
        kRaster = 15,
        kMetafile = 16,
        kXline = 17,
        kRay = 18,
        kPolypoint = 36,
        kRowOfDots = 37,
        kXlineDir = 38,
        kRayDir = 39,
        kTtfPolyDraw = 40,
        kEdges = 41,
    };

    // Pages of pageSize bytes (small pages make records straddle them).
    explicit WzGiGeometryRecorder(std::uint32_t pageSize = kPageSize);
    ~WzGiGeometryRecorder() override;
    WzGiGeometryRecorder(const WzGiGeometryRecorder&) = delete;
    WzGiGeometryRecorder& operator=(const WzGiGeometryRecorder&) = delete;

    // The stream: the end of what was recorded since the last rewind, and the
    // usual moves and reads.
    std::uint64_t position() { return m_pStream->position(); }
    void rewind() { m_pStream->rewind(); }
    std::uint64_t seek(std::int64_t offset, std::int32_t origin) { return m_pStream->seek(offset, origin); }
    std::uint64_t size() { return m_pStream->size(); }
    void readBytes(void* pDest, std::uint32_t n) { m_pStream->readBytes(pDest, n); }
    WzStreamBuf& stream() const noexcept { return *m_pStream; }

    void plineProc(const WzGiPolyline& polyline, const WzGeMatrix3d* pXfm, std::uint32_t fromIndex,
                   std::uint32_t endIndex) override;
    void polylineProc(std::uint32_t numPoints, const WzGePoint3d* pPoints, const WzGeVector3d* pNormal,
                      const WzGeVector3d* pExtrusion, std::int64_t baseSubEntMarker) override;
    void polygonProc(std::uint32_t numPoints, const WzGePoint3d* pPoints, const WzGeVector3d* pNormal,
                     const WzGeVector3d* pExtrusion) override;
    void xlineProc(const WzGePoint3d& first, const WzGePoint3d& second) override;
    void rayProc(const WzGePoint3d& base, const WzGePoint3d& through) override;
    void meshProc(std::uint32_t rows, std::uint32_t columns, const WzGePoint3d* pVertices, const WzGiEdgeData* pEdgeData,
                  const WzGiFaceData* pFaceData, const WzGiVertexData* pVertexData) override;
    void shellProc(std::uint32_t numVertices, const WzGePoint3d* pVertices, std::int32_t faceListSize,
                   const std::int32_t* pFaceList, const WzGiEdgeData* pEdgeData, const WzGiFaceData* pFaceData,
                   const WzGiVertexData* pVertexData) override;
    void circle3ptProc(const WzGePoint3d& first, const WzGePoint3d& second, const WzGePoint3d& third,
                       const WzGeVector3d* pExtrusion) override;
    void circleProc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                    const WzGeVector3d* pExtrusion) override;
    void circArc3ptProc(const WzGePoint3d& start, const WzGePoint3d& point, const WzGePoint3d& end,
                        std::int32_t arcType, const WzGeVector3d* pExtrusion) override;
    void circArcProc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                     const WzGeVector3d& startVector, double sweepAngle, std::int32_t arcType,
                     const WzGeVector3d* pExtrusion) override;
    void ellipArcProc(const WzGeEllipArc3d& arc, const WzGePoint3d* pEndPointOverrides, std::uint32_t arcType,
                      const WzGeVector3d* pExtrusion) override;
    void nurbsProc(const WzGeNurbCurve3d& curve) override;
    void textProc(const WzGePoint3d& position, const WzGeVector3d& direction, const WzGeVector3d& upVector,
                  const char16_t* pMsg, std::int32_t length, bool raw, const WzGiTextStyle* pStyle,
                  const WzGeVector3d* pExtrusion) override;
    void textProc2(const WzGePoint3d& position, const WzGeVector3d& direction, const WzGeVector3d& upVector,
                   const char16_t* pMsg, std::int32_t length, bool raw, const WzGiTextStyle* pStyle,
                   const WzGeVector3d* pExtrusion, const WzGePoint3d* pExtentsBox) override;
    void shapeProc(const WzGePoint3d& position, const WzGeVector3d& direction, const WzGeVector3d& upVector,
                   std::int32_t shapeNumber, const WzGiTextStyle* pStyle, const WzGeVector3d* pExtrusion) override;
    void rasterProc(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v,
                    const WzGiRasterImage* pImage, const WzGePoint2d* pBoundary, std::uint32_t numBoundaryPoints,
                    bool transparency, double brightness, double contrast, double fade) override;
    void metafileProc(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v,
                      const WzGiMetafile* pMetafile, bool dcAligned, bool allowClipping) override;
    void xlineDirProc(const WzGePoint3d& base, const WzGeVector3d& direction) override;
    void rayDirProc(const WzGePoint3d& base, const WzGeVector3d& direction) override;
    void extentsProc(const WzGeExtents3d& extents, bool transform) override;
    void ttfPolyDrawProc(std::uint32_t numVertices, const WzGePoint3d* pVertices, std::uint32_t faceListSize,
                         const std::int32_t* pFaceList, const std::uint8_t* pTypes,
                         const WzGiFaceData* pFaceData) override;
    void polypointProc(std::uint32_t numPoints, const WzGePoint3d* pPoints, const WzCmEntityColor* pColors,
                       const std::uint32_t* pTransparency, const WzGeVector3d* pNormals,
                       const WzGeVector3d* pExtrusions, const std::int64_t* pSubEntMarkers,
                       std::int32_t pointSize) override;
    void rowOfDotsProc(std::uint32_t numDots, const WzGePoint3d& start, const WzGeVector3d& step) override;
    void edgeProc(const WzArray<WzGeCurve2d*>& edges, const WzGeMatrix3d* pXform) override;

protected:
    void bytes(const void* p, std::uint32_t n) { m_pStream->writeBytes(p, n); }
    template <class T>
    void put(const T& v)
    {
        bytes(&v, sizeof(T));
    }
    void putKind(std::uint32_t kind) { put(kind); }
    void putPoint(const WzGePoint3d& p) { bytes(&p, 24); }
    void putVector(const WzGeVector3d& v) { bytes(&v, 24); }
    // The vector, or three zeros for none.
    void putOptVector(const WzGeVector3d* p);
    void putPoints(std::uint32_t n, const WzGePoint3d* p);
    void putString(const char16_t* pMsg, std::int32_t length);
    void putPointer(const void* p) { put(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p))); }
    void putEdgeBlock(std::uint32_t count, const WzGiEdgeData* p);
    void putFaceBlock(std::uint32_t count, const WzGiFaceData* p);
    void putVertexBlock(std::uint32_t count, const WzGiVertexData* p);

private:
    WzMemoryStreamPtr m_pStream;
};

// Element counts of a shell face list: entries n > 0 open a face, n <= 0 a
// hole of the face before; every entry adds abs(n) edges. An entry that runs
// past the list ends the walk.
struct WzGiFaceListCounts
{
    std::uint64_t edges = 0;
    std::uint64_t faces = 0;
};
WzGiFaceListCounts wzGiCountFaceList(std::int64_t faceListSize, const std::int32_t* pFaceList) noexcept;
