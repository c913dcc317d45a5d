/*
 * Turns drawing calls into a compact byte stream: each record is a kind code followed by that
 * call's arguments, appended to the one memory stream the recorder owns. The record methods write
 * their fixed fields directly and hand strings, arrays and optional per-edge, per-face and
 * per-vertex data to the put helpers. Those helpers put a count, and often a bit mask, ahead of
 * the data it describes. No total length is written by the record methods, so a reader finds the
 * next record only by consuming the fields in exactly the order written here. Changing an order,
 * width or mask therefore means changing the playback code with it.
 */
#include "gi/recorder/WzGiGeometryRecorder.h"

#include <bit>
#include <cstring>

#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "gi/WzGiPolyline.h"
#include "gi/WzGiShellData.h"
#include "gi/recorder/WzGiRecordLayout.h"
#include "runtime/values/WzCmEntityColor.h"

// Multi-byte values are written without byte swapping, so the layout is tied to the machine's own
// byte order.
static_assert(std::endian::native == std::endian::little, "records are stored as their bytes in memory");
// These sizes are repeated as plain literals (24, 16, 128, 144, 8, 4) in the writeArray and bytes
// calls below. If a type grew, those calls would cut its arrays short, so the build stops here
// instead.
static_assert(sizeof(WzGePoint3d) == 24 && sizeof(WzGeVector3d) == 24 && sizeof(WzGePoint2d) == 16);
static_assert(sizeof(WzGeMatrix3d) == 128 && sizeof(WzGiMapper) == 144 && sizeof(WzDbObjectId) == 8);
static_assert(sizeof(WzCmEntityColor) == 4);

using namespace WzGiRecordBits;

// Walks a face list made of runs, each a signed vertex count followed by that many indices. A
// negative count adds its edges but no face. For {4,0,1,2,3,-3,4,5,6} with size 9, the first run
// gives 4 edges and 1 face, the second 3 more edges, so the result is 7 edges and 1 face.
WzGiFaceListCounts wzGiCountFaceList(std::int64_t size, const std::int32_t* pList) noexcept
{
    WzGiFaceListCounts c;
    if (!pList) return c;
    std::int64_t i = 0;
    while (i < size)
    {
        // Widened to 64 bits before the sign is dropped, because the most negative 32-bit value
        // has no positive 32-bit counterpart.
        const std::int64_t n = pList[i];
        const std::int64_t a = n < 0 ? -n : n;
        // A run that claims more indices than remain ends the walk, keeping the totals so far.
        // With {3,0,1} and size 3, the run needs 3 indices but 2 are left, so nothing is counted.
        if (a > size - i - 1) break;
        c.edges += static_cast<std::uint64_t>(a);
        if (n > 0) ++c.faces;
        // Steps over the count and its indices. A zero count moves on by one entry, so the loop
        // still ends.
        i += 1 + a;
    }
    return c;
}

namespace
{
// Writes n elements of `size` bytes in pieces the stream's 32-bit count can carry.
template <class W>
void writeArray(W&& write, const void* p, std::uint64_t n, std::uint32_t size)
{
    const auto* b = static_cast<const std::uint8_t*>(p);
    // The product is formed in 64 bits, since 200 million points of 24 bytes already exceed what
    // 32 bits can hold.
    std::uint64_t left = n * size;
    while (left)
    {
        // Pieces are at most 1 GiB. 50 million points of 24 bytes are 1,200,000,000 bytes and go
        // out as 1,073,741,824 and then 126,258,176. A piece may end inside an element, which does
        // no harm because the pieces follow each other in the stream.
        const std::uint32_t chunk = static_cast<std::uint32_t>(left < 0x40000000u ? left : 0x40000000u);
        write(b, chunk);
        b += chunk;
        left -= chunk;
    }
}
}  // namespace

WzGiGeometryRecorder::WzGiGeometryRecorder(std::uint32_t pageSize) : m_pStream(newMemoryStream(pageSize)) {}

WzGiGeometryRecorder::~WzGiGeometryRecorder() = default;

// A null vector is stored as (0,0,0), so the field has the same size either way. The record itself
// does not tell an absent vector from a zero one; records that need the difference use a mask bit
// instead.
void WzGiGeometryRecorder::putOptVector(const WzGeVector3d* p)
{
    static const WzGeVector3d kNone(0, 0, 0);
    putVector(p ? *p : kNone);
}

// Writes only the points, not their count. With a null pointer nothing is written, so callers that
// store a count must set it to zero first, or the count would promise bytes that do not follow.
void WzGiGeometryRecorder::putPoints(std::uint32_t n, const WzGePoint3d* p)
{
    if (n && p) writeArray([this](const void* b, std::uint32_t k) { bytes(b, k); }, p, n, 24);
}

// The sign of the stored length keeps the caller's convention: a negative length means the text
// was null-terminated and was measured here. u"ab" with length -1 stores -2 and two characters;
// with length 2 it stores 2 and the same characters. A null pointer, or an empty terminated
// string, stores 0 and no characters.
void WzGiGeometryRecorder::putString(const char16_t* pMsg, std::int32_t length)
{
    std::int32_t stored = length;
    std::uint32_t n = 0;
    if (!pMsg) stored = 0;
    else if (length < 0)
    {
        while (pMsg[n] && n < 0x7FFFFFFFu) ++n;
        // The scan stops at 0x7FFFFFFF at the latest, so the count fits a signed 32-bit value and
        // can be negated.
        stored = -static_cast<std::int32_t>(n);
    }
    else n = static_cast<std::uint32_t>(length);
    // The terminator is not written, so a reader has to take the extent from the magnitude of this
    // value.
    put(stored);
    if (n) writeArray([this](const void* b, std::uint32_t k) { bytes(b, k); }, pMsg, n, 2);
}

// Stores count, mask and then the arrays whose bits are set, in the order of the tests below. The
// caller's count must be covered by each array present, as the arrays carry no length of their
// own. For 4 edges with colors and visibility only, the arrays take 4*2 + 4*1 = 12 bytes.
void WzGiGeometryRecorder::putEdgeBlock(std::uint32_t count, const WzGiEdgeData* p)
{
    if (!p) count = 0;
    put(count);
    // With no edges or no data the block is the zero count alone, without a mask; a reader must
    // stop there too.
    if (!count) return;
    const std::uint16_t mask = (p->colors() ? kEdgeColors : 0) | (p->trueColors() ? kEdgeTrueColors : 0) |
                               (p->layerIds() ? kEdgeLayers : 0) | (p->linetypeIds() ? kEdgeLinetypes : 0) |
                               (p->selectionMarkers() ? kEdgeMarkers : 0) | (p->visibility() ? kEdgeVisibility : 0);
    put(mask);
    auto w = [this](const void* b, std::uint32_t k) { bytes(b, k); };
    if (mask & kEdgeColors) writeArray(w, p->colors(), count, 2);
    if (mask & kEdgeTrueColors) writeArray(w, p->trueColors(), count, 4);
    if (mask & kEdgeLayers) writeArray(w, p->layerIds(), count, 8);
    if (mask & kEdgeLinetypes) writeArray(w, p->linetypeIds(), count, 8);
    if (mask & kEdgeMarkers) writeArray(w, p->selectionMarkers(), count, 8);
    if (mask & kEdgeVisibility) writeArray(w, p->visibility(), count, 1);
}

// Same scheme as the edge block, with face attributes. The markers come before the normals, and
// the mappers are copied as whole 144-byte objects.
void WzGiGeometryRecorder::putFaceBlock(std::uint32_t count, const WzGiFaceData* p)
{
    if (!p) count = 0;
    put(count);
    if (!count) return;
    const std::uint16_t mask = (p->colors() ? kFaceColors : 0) | (p->trueColors() ? kFaceTrueColors : 0) |
                               (p->layerIds() ? kFaceLayers : 0) | (p->selectionMarkers() ? kFaceMarkers : 0) |
                               (p->normals() ? kFaceNormals : 0) | (p->visibility() ? kFaceVisibility : 0) |
                               (p->materials() ? kFaceMaterials : 0) | (p->mappers() ? kFaceMappers : 0) |
                               (p->transparency() ? kFaceTransparency : 0);
    put(mask);
    auto w = [this](const void* b, std::uint32_t k) { bytes(b, k); };
    if (mask & kFaceColors) writeArray(w, p->colors(), count, 2);
    if (mask & kFaceTrueColors) writeArray(w, p->trueColors(), count, 4);
    if (mask & kFaceLayers) writeArray(w, p->layerIds(), count, 8);
    if (mask & kFaceMarkers) writeArray(w, p->selectionMarkers(), count, 8);
    if (mask & kFaceNormals) writeArray(w, p->normals(), count, 24);
    if (mask & kFaceVisibility) writeArray(w, p->visibility(), count, 1);
    if (mask & kFaceMaterials) writeArray(w, p->materials(), count, 8);
    if (mask & kFaceMappers) writeArray(w, p->mappers(), count, 144);
    if (mask & kFaceTransparency) writeArray(w, p->transparency(), count, 4);
}

// Unlike the edge and face blocks, this one has a fixed field between the mask and the arrays: the
// orientation flag, present whenever the count is not zero, even if the mask is empty.
void WzGiGeometryRecorder::putVertexBlock(std::uint32_t count, const WzGiVertexData* p)
{
    if (!p) count = 0;
    put(count);
    if (!count) return;
    const std::uint16_t mask = (p->normals() ? kVertexNormals : 0) | (p->trueColors() ? kVertexTrueColors : 0) |
                               (p->mappingCoords() ? kVertexMappingCoords : 0);
    put(mask);
    put(static_cast<std::uint16_t>(p->orientationFlag()));
    auto w = [this](const void* b, std::uint32_t k) { bytes(b, k); };
    if (mask & kVertexNormals) writeArray(w, p->normals(), count, 24);
    if (mask & kVertexTrueColors) writeArray(w, p->trueColors(), count, 4);
    if (mask & kVertexMappingCoords) writeArray(w, p->mappingCoords(), count, 24);
}

// ------------------------------------------------------------------ records

void WzGiGeometryRecorder::extentsProc(const WzGeExtents3d& extents, bool transform)
{
    putKind(kExtents);
    putPoint(extents.minPoint());
    putPoint(extents.maxPoint());
    put<std::uint8_t>(transform ? 1 : 0);
}

void WzGiGeometryRecorder::circleProc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                                      const WzGeVector3d* pExtrusion)
{
    putKind(kCircle);
    putPoint(center);
    put(radius);
    putVector(normal);
    putOptVector(pExtrusion);
}

void WzGiGeometryRecorder::circle3ptProc(const WzGePoint3d& first, const WzGePoint3d& second,
                                         const WzGePoint3d& third, const WzGeVector3d* pExtrusion)
{
    putKind(kCircle3pt);
    putPoint(first);
    putPoint(second);
    putPoint(third);
    putOptVector(pExtrusion);
}

void WzGiGeometryRecorder::circArcProc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                                       const WzGeVector3d& startVector, double sweepAngle, std::int32_t arcType,
                                       const WzGeVector3d* pExtrusion)
{
    putKind(kCircArc);
    putPoint(center);
    put(radius);
    putVector(normal);
    putVector(startVector);
    put(sweepAngle);
    // The arc type is narrowed to 16 bits here and in the other arc records; only its low 16 bits
    // survive.
    put(static_cast<std::uint16_t>(arcType));
    putOptVector(pExtrusion);
}

void WzGiGeometryRecorder::circArc3ptProc(const WzGePoint3d& start, const WzGePoint3d& point, const WzGePoint3d& end,
                                          std::int32_t arcType, const WzGeVector3d* pExtrusion)
{
    putKind(kCircArc3pt);
    putPoint(start);
    putPoint(point);
    putPoint(end);
    put(static_cast<std::uint16_t>(arcType));
    putOptVector(pExtrusion);
}

void WzGiGeometryRecorder::polylineProc(std::uint32_t numPoints, const WzGePoint3d* pPoints,
                                        const WzGeVector3d* pNormal, const WzGeVector3d* pExtrusion,
                                        std::int64_t baseSubEntMarker)
{
    // A null array counts as no points, which keeps the stored count in step with what putPoints
    // writes.
    if (!pPoints) numPoints = 0;
    putKind(kPolyline);
    put(numPoints);
    putPoints(numPoints, pPoints);
    // Absent vectors take no space here, unlike in the circle and arc records. A marker of -1
    // means none and is left out; any other value, 0 included, sets its bit and follows the
    // vectors.
    const std::uint16_t mask = (pNormal ? kPolyNormal : 0) | (pExtrusion ? kPolyExtrusion : 0) |
                               (baseSubEntMarker != -1 ? kPolyMarker : 0);
    put(mask);
    if (pNormal) putVector(*pNormal);
    if (pExtrusion) putVector(*pExtrusion);
    if (mask & kPolyMarker) put(baseSubEntMarker);
}

// Flattens the polyline into its global properties, its vertex count and one fixed-size segment
// record per vertex, followed by the optional transform and the index range as given. The polyline
// object itself is not needed to read the record.
void WzGiGeometryRecorder::plineProc(const WzGiPolyline& pl, const WzGeMatrix3d* pXfm, std::uint32_t fromIndex,
                                     std::uint32_t endIndex)
{
    putKind(kPline);
    const bool bClosed = pl.isClosed();
    put<std::uint8_t>(bClosed ? 1 : 0);
    putVector(pl.normal());
    put(pl.thickness());
    put(pl.constantWidth());
    put<std::uint8_t>(pl.hasPlinegen() ? 1 : 0);
    put(pl.elevation());
    const std::uint32_t n = pl.numVerts();
    put(n);
    // Record i starts at vertex i; an open polyline ends with the closing
    // segment back to its first vertex, bulge and widths zero.
    WzGiRecordedSegment prev;
    // Together with the closing record below, this gives exactly n segment records whether or not
    // the polyline is closed. For 4 vertices, a closed one writes 4 here; an open one writes 3
    // here and 1 after the loop. The test for zero keeps n - 1 from wrapping around.
    const std::uint32_t nOwn = bClosed ? n : (n ? n - 1 : 0);
    for (std::uint32_t i = 0; i < nOwn; ++i)
    {
        // Starting from the previous segment matters for a type that none of the branches below
        // handles: it keeps that segment's end points and bulge, while its own type and widths are
        // still set.
        WzGiRecordedSegment s = prev;
        s.type = pl.segType(i);
        s.reserved = 0;
        if (s.type == WzGiPolyline::kLine || s.type == WzGiPolyline::kArc)
        {
            pl.getPointAt(i, s.start);
            // The last segment of a closed polyline wraps to vertex 0: with 4 vertices, segment 3
            // runs from vertex 3 to vertex 0.
            pl.getPointAt(i + 1 < n ? i + 1 : 0, s.end);
            s.bulge = s.type == WzGiPolyline::kArc ? pl.getBulgeAt(i) : 0.0;
        }
        else if (s.type == WzGiPolyline::kCoincident || s.type == WzGiPolyline::kPoint)
        {
            pl.getPointAt(i, s.start);
            // A segment without length is stored with both ends at its vertex, so stale
            // coordinates from the previous segment are not carried on.
            s.end = s.start;
            s.bulge = 0.0;
        }
        pl.getWidthsAt(i, s.startWidth, s.endWidth);
        bytes(&s, sizeof s);
        prev = s;
    }
    // An open polyline of a single vertex gets just this record, running from vertex 0 back to
    // itself; one without vertices gets none.
    if (!bClosed && n)
    {
        WzGiRecordedSegment s;
        pl.getPointAt(n - 1, s.start);
        pl.getPointAt(0, s.end);
        bytes(&s, sizeof s);
    }
    // The flag byte tells whether the 128 matrix bytes follow.
    put<std::uint8_t>(pXfm ? 1 : 0);
    if (pXfm) bytes(pXfm, 128);
    put(fromIndex);
    put(endIndex);
}

void WzGiGeometryRecorder::polygonProc(std::uint32_t numPoints, const WzGePoint3d* pPoints,
                                       const WzGeVector3d* pNormal, const WzGeVector3d* pExtrusion)
{
    if (!pPoints) numPoints = 0;
    putKind(kPolygon);
    put(numPoints);
    putPoints(numPoints, pPoints);
    // The mask is one byte wide here, against 16 bits in the polyline record, although the bits
    // for the normal and the extrusion are the same.
    put<std::uint8_t>(static_cast<std::uint8_t>((pNormal ? kPolyNormal : 0) | (pExtrusion ? kPolyExtrusion : 0)));
    if (pNormal) putVector(*pNormal);
    if (pExtrusion) putVector(*pExtrusion);
}

// The attribute arrays come without lengths, so their sizes are derived from the grid. A mesh of 3
// rows and 4 columns has 12 vertices, 3*3 + 4*2 = 17 edges and 2*3 = 6 faces.
void WzGiGeometryRecorder::meshProc(std::uint32_t rows, std::uint32_t columns, const WzGePoint3d* pVertices,
                                    const WzGiEdgeData* pEdgeData, const WzGiFaceData* pFaceData,
                                    const WzGiVertexData* pVertexData)
{
    putKind(kMesh);
    put(rows);
    put(columns);
    // Widened so that the products below are not computed in 32 bits.
    const std::uint64_t r = rows, c = columns;
    const std::uint64_t nVerts = pVertices ? r * c : 0;
    if (nVerts) writeArray([this](const void* b, std::uint32_t k) { bytes(b, k); }, pVertices, nVerts, 24);
    // The test for zero rows or columns keeps the unsigned subtractions from wrapping to huge
    // counts.
    const std::uint64_t nEdges = r && c ? r * (c - 1) + c * (r - 1) : 0;
    const std::uint64_t nFaces = r && c ? (r - 1) * (c - 1) : 0;
    putEdgeBlock(static_cast<std::uint32_t>(nEdges), pEdgeData);
    putFaceBlock(static_cast<std::uint32_t>(nFaces), pFaceData);
    putVertexBlock(static_cast<std::uint32_t>(nVerts), pVertexData);
}

// Stores the vertices and the raw face list, then the attribute blocks. The face list is written
// unchanged, even if the counting stops early at a run that does not fit.
void WzGiGeometryRecorder::shellProc(std::uint32_t numVertices, const WzGePoint3d* pVertices, std::int32_t faceListSize,
                                     const std::int32_t* pFaceList, const WzGiEdgeData* pEdgeData,
                                     const WzGiFaceData* pFaceData, const WzGiVertexData* pVertexData)
{
    if (!pVertices) numVertices = 0;
    if (!pFaceList || faceListSize < 0) faceListSize = 0;
    putKind(kShell);
    put(numVertices);
    putPoints(numVertices, pVertices);
    put(static_cast<std::uint32_t>(faceListSize));
    if (faceListSize)
        writeArray([this](const void* b, std::uint32_t k) { bytes(b, k); }, pFaceList, std::uint32_t(faceListSize), 4);
    // Edge and face data must be laid out by these counts: one edge entry per index in the list,
    // and one face entry per positive run, with none for the negative ones.
    const WzGiFaceListCounts counts = wzGiCountFaceList(faceListSize, pFaceList);
    putEdgeBlock(static_cast<std::uint32_t>(counts.edges), pEdgeData);
    putFaceBlock(static_cast<std::uint32_t>(counts.faces), pFaceData);
    putVertexBlock(numVertices, pVertexData);
}

// Differs from the plain text record in ending with a mask, so that the extrusion and the box take
// space only when given. The box, when present, must point to two points.
void WzGiGeometryRecorder::textProc2(const WzGePoint3d& position, const WzGeVector3d& direction,
                                     const WzGeVector3d& upVector, const char16_t* pMsg, std::int32_t length, bool raw,
                                     const WzGiTextStyle* pStyle, const WzGeVector3d* pExtrusion,
                                     const WzGePoint3d* pExtentsBox)
{
    putKind(kTextBox);
    putPoint(position);
    putVector(direction);
    putVector(upVector);
    putString(pMsg, length);
    put<std::uint8_t>(raw ? 1 : 0);
    // None of the style's own fields are written, here or in the other text and shape records; the
    // record depends on the pointer.
    putPointer(pStyle);
    put(static_cast<std::uint16_t>((pExtrusion ? kTextExtrusion : 0) | (pExtentsBox ? kTextExtentsBox : 0)));
    if (pExtrusion) putVector(*pExtrusion);
    if (pExtentsBox) putPoints(2, pExtentsBox);
}

// Ends with an extrusion field of fixed size instead of a mask, which is why it needs a kind
// separate from the text record with a box.
void WzGiGeometryRecorder::textProc(const WzGePoint3d& position, const WzGeVector3d& direction,
                                    const WzGeVector3d& upVector, const char16_t* pMsg, std::int32_t length, bool raw,
                                    const WzGiTextStyle* pStyle, const WzGeVector3d* pExtrusion)
{
    putKind(kText);
    putPoint(position);
    putVector(direction);
    putVector(upVector);
    putString(pMsg, length);
    put<std::uint8_t>(raw ? 1 : 0);
    putPointer(pStyle);
    putOptVector(pExtrusion);
}

void WzGiGeometryRecorder::shapeProc(const WzGePoint3d& position, const WzGeVector3d& direction,
                                     const WzGeVector3d& upVector, std::int32_t shapeNumber,
                                     const WzGiTextStyle* pStyle, const WzGeVector3d* pExtrusion)
{
    putKind(kShape);
    putPoint(position);
    putVector(direction);
    putVector(upVector);
    put(shapeNumber);
    putPointer(pStyle);
    putOptVector(pExtrusion);
}

// Writes the degree and then three lists, each preceded by its own count: knots, control points,
// weights. The elements go out one at a time because they are fetched through accessors. A curve
// that reports no weights ends with a zero count.
void WzGiGeometryRecorder::nurbsProc(const WzGeNurbCurve3d& curve)
{
    putKind(kNurbs);
    put(static_cast<std::int32_t>(curve.degree()));
    const WzGeKnotVector& knots = curve.knots();
    put(static_cast<std::int32_t>(knots.length()));
    for (int i = 0; i < knots.length(); ++i) put(knots[i]);
    const int nCtrl = curve.numControlPoints();
    put(static_cast<std::int32_t>(nCtrl));
    for (int i = 0; i < nCtrl; ++i) putPoint(curve.controlPointAt(i));
    const int nWeights = curve.numWeights();
    put(static_cast<std::int32_t>(nWeights));
    for (int i = 0; i < nWeights; ++i) put(curve.weightAt(i));
}

void WzGiGeometryRecorder::ellipArcProc(const WzGeEllipArc3d& arc, const WzGePoint3d* pEndPointOverrides,
                                        std::uint32_t arcType, const WzGeVector3d* pExtrusion)
{
    putKind(kEllipArc);
    putPoint(arc.center());
    // Axis and radius are merged into one vector, and no separate radius is stored. A major axis
    // of (1,0,0) with radius 5 becomes (5,0,0), so a reader has to recover the radius from the
    // vector's length.
    putVector(arc.majorAxis() * arc.majorRadius());
    putVector(arc.minorAxis() * arc.minorRadius());
    put(arc.startAng());
    put(arc.endAng());
    put(static_cast<std::uint16_t>(arcType));
    // The extrusion precedes the two overriding end points when both bits are set.
    put(static_cast<std::uint16_t>((pExtrusion ? kEllipExtrusion : 0) | (pEndPointOverrides ? kEllipEndPoints : 0)));
    if (pExtrusion) putVector(*pExtrusion);
    if (pEndPointOverrides) putPoints(2, pEndPointOverrides);
}

// The boundary is a counted array of 2D points, 16 bytes each. Of the image only the pointer is
// recorded, not its pixels.
void WzGiGeometryRecorder::rasterProc(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v,
                                      const WzGiRasterImage* pImage, const WzGePoint2d* pBoundary,
                                      std::uint32_t numBoundaryPoints, bool transparency, double brightness,
                                      double contrast, double fade)
{
    if (!pBoundary) numBoundaryPoints = 0;
    putKind(kRaster);
    putPoint(origin);
    putVector(u);
    putVector(v);
    putPointer(pImage);
    put(numBoundaryPoints);
    if (numBoundaryPoints)
        writeArray([this](const void* b, std::uint32_t k) { bytes(b, k); }, pBoundary, numBoundaryPoints, 16);
    put<std::uint8_t>(transparency ? 1 : 0);
    put(brightness);
    put(contrast);
    put(fade);
}

void WzGiGeometryRecorder::metafileProc(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v,
                                        const WzGiMetafile* pMetafile, bool dcAligned, bool allowClipping)
{
    putKind(kMetafile);
    putPoint(origin);
    putVector(u);
    putVector(v);
    putPointer(pMetafile);
    put<std::uint8_t>(dcAligned ? 1 : 0);
    put<std::uint8_t>(allowClipping ? 1 : 0);
}

void WzGiGeometryRecorder::xlineProc(const WzGePoint3d& first, const WzGePoint3d& second)
{
    putKind(kXline);
    putPoint(first);
    putPoint(second);
}

void WzGiGeometryRecorder::rayProc(const WzGePoint3d& base, const WzGePoint3d& through)
{
    putKind(kRay);
    putPoint(base);
    putPoint(through);
}

// This record has the same size as the one given by two points, 24 + 24 bytes after the kind. Only
// the kind tells whether the second triple is a point or a direction; the two ray records differ
// in the same way.
void WzGiGeometryRecorder::xlineDirProc(const WzGePoint3d& base, const WzGeVector3d& direction)
{
    putKind(kXlineDir);
    putPoint(base);
    putVector(direction);
}

void WzGiGeometryRecorder::rayDirProc(const WzGePoint3d& base, const WzGeVector3d& direction)
{
    putKind(kRayDir);
    putPoint(base);
    putVector(direction);
}

void WzGiGeometryRecorder::polypointProc(std::uint32_t numPoints, const WzGePoint3d* pPoints,
                                         const WzCmEntityColor* pColors, const std::uint32_t* pTransparency,
                                         const WzGeVector3d* pNormals, const WzGeVector3d* pExtrusions,
                                         const std::int64_t* pSubEntMarkers, std::int32_t pointSize)
{
    if (!pPoints) numPoints = 0;
    putKind(kPolypoint);
    put(numPoints);
    put(pointSize);
    putPoints(numPoints, pPoints);
    // This mask is 32 bits wide, where the other masks in these records take 16 or 8.
    const std::uint32_t mask = (pColors ? kPointColors : 0) | (pTransparency ? kPointTransparency : 0) |
                               (pNormals ? kPointNormals : 0) | (pExtrusions ? kPointExtrusions : 0) |
                               (pSubEntMarkers ? kPointMarkers : 0);
    put(mask);
    // The mask is already written at this point, so a record without points still ends with it.
    // Its bits may be set although no arrays follow, so a reader must test the count as well as
    // the mask.
    if (!numPoints) return;
    auto w = [this](const void* b, std::uint32_t k) { bytes(b, k); };
    if (pColors) writeArray(w, pColors, numPoints, 4);
    if (pTransparency) writeArray(w, pTransparency, numPoints, 4);
    if (pNormals) writeArray(w, pNormals, numPoints, 24);
    if (pExtrusions) writeArray(w, pExtrusions, numPoints, 24);
    if (pSubEntMarkers) writeArray(w, pSubEntMarkers, numPoints, 8);
}

// The dots are not expanded into points: count, start and step describe the row, so the record
// stays the same size however many dots there are.
void WzGiGeometryRecorder::rowOfDotsProc(std::uint32_t numDots, const WzGePoint3d& start, const WzGeVector3d& step)
{
    putKind(kRowOfDots);
    put(static_cast<std::int32_t>(numDots));
    putPoint(start);
    putVector(step);
}

void WzGiGeometryRecorder::ttfPolyDrawProc(std::uint32_t numVertices, const WzGePoint3d* pVertices,
                                           std::uint32_t faceListSize, const std::int32_t* pFaceList,
                                           const std::uint8_t* pTypes, const WzGiFaceData* pFaceData)
{
    if (!pVertices) numVertices = 0;
    // A list size beyond the signed 32-bit range drops the whole list, leaving a record with
    // vertices and types but no faces.
    if (!pFaceList || faceListSize > 0x7FFFFFFFu) faceListSize = 0;
    putKind(kTtfPolyDraw);
    put(numVertices);
    putPoints(numVertices, pVertices);
    put(faceListSize);
    auto w = [this](const void* b, std::uint32_t k) { bytes(b, k); };
    if (faceListSize) writeArray(w, pFaceList, faceListSize, 4);
    // One code per vertex; none given reads as zeros.
    if (pTypes) writeArray(w, pTypes, numVertices, 1);
    else
        for (std::uint32_t i = 0; i < numVertices; ++i) put<std::uint8_t>(0);
    // Only face data is stored; this record has no edge or vertex block. Runs with a negative
    // count get no entry, so a list with one outer loop of 4 and one hole of -4 expects data for 1
    // face.
    putFaceBlock(static_cast<std::uint32_t>(wzGiCountFaceList(faceListSize, pFaceList).faces), pFaceData);
}

// Records the curve pointers rather than the curves' geometry, in array order, followed by a flag
// byte and the transform if there is one.
void WzGiGeometryRecorder::edgeProc(const WzArray<WzGeCurve2d*>& edges, const WzGeMatrix3d* pXform)
{
    putKind(kEdges);
    const std::uint32_t n = static_cast<std::uint32_t>(edges.length());
    put(n);
    for (std::uint32_t i = 0; i < n; ++i) putPointer(edges[i]);
    put<std::uint8_t>(pXform ? 1 : 0);
    if (pXform) bytes(pXform, 128);
}
