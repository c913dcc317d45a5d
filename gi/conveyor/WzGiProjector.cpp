/*
 * Flattens drawing primitives onto a plane along its normal and hands them to the destination
 * geometry. setPlane() prepares the unit normal, its opposite and a projection matrix; points and
 * vectors are then projected one by one, while curves and nested transforms go through the matrix.
 * Circles and arcs keep their kind only when parallel to the plane and otherwise become elliptical
 * arcs. Projected arrays and curves live in member buffers that later primitives overwrite, so
 * their pointers serve only the call they are passed to.
 */
#include "gi/conveyor/WzGiProjectorImpl.h"

#include <cmath>

#include "geometry/base/WzGeExtents3d.h"
#include "geometry/curves/WzGeBoundBlock3d.h"
#include "gi/conveyor/WzGiXformImpl.h"

WzRxObjectPtr wzGiCreateXYProjector()
{
    return rxCreateCounted<WzGiXYProjectorImpl>();
}

WzRxObjectPtr wzGiCreatePlaneProjector()
{
    return rxCreateCounted<WzGiPlaneProjectorImpl>();
}

namespace
{
// Loops with a positive count: a negative count is a hole, skipped.
std::uint32_t projectorFaceCount(std::int32_t faceListSize, const std::int32_t* pFaceList)
{
    // Each loop is a count followed by that many vertex indices. In the list 4, 0, 1, 2, 3, -3, 4,
    // 5, 6 the 4 adds a face and moves i to 5; the -3 is stepped over to 9, the end, so the answer
    // is 1.
    std::uint32_t faces = 0;
    if (!pFaceList) return 0;
    // A 64-bit index, since negating the lowest 32-bit count and adding 1 would overflow 32 bits.
    for (std::int64_t i = 0; i < faceListSize;)
    {
        const std::int64_t n = pFaceList[i];
        if (n > 0) ++faces;
        i += (n < 0 ? -n : n) + 1;
    }
    return faces;
}

bool projectorFinite(const WzGeVector3d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
}  // namespace

template <class TInterface>
WzGiProjectorImpl<TInterface>::WzGiProjectorImpl()
{
    setPlane(WzGePoint3d(), WzGeVector3d(0.0, 0.0, 1.0));
}

// The conveyor target is updated only on a real change of state, so repeated calls cost nothing.
template <class TInterface>
void WzGiProjectorImpl<TInterface>::enable()
{
    if (m_bEnabled) return;
    m_bEnabled = true;
    this->updateConveyorTarget();
}

template <class TInterface>
void WzGiProjectorImpl<TInterface>::disable()
{
    if (!m_bEnabled) return;
    m_bEnabled = false;
    this->updateConveyorTarget();
}

// Checks before it stores, so a refused plane leaves the old one whole. The matrix must agree with
// projectPoint(): origin (0, 0, 5) and normal (0, 0, 2) give the unit normal (0, 0, 1) and offset
// 5, and (2, 3, 9) goes to (2, 3, 5) either way.
template <class TInterface>
bool WzGiProjectorImpl<TInterface>::setPlane(const WzGePoint3d& origin, const WzGeVector3d& normal)
{
    const double len = normal.length();
    // Written as !(len > 0.0) so that a NaN length is refused together with zero.
    if (!(len > 0.0) || !std::isfinite(len) || !projectorFinite(origin - WzGePoint3d())) return false;
    m_origin = origin;
    m_normal = WzGeVector3d(normal.x / len, normal.y / len, normal.z / len);
    // Sign bits flipped: a zero component becomes a negative zero.
    m_reversed = WzGeVector3d(std::copysign(m_normal.x, std::signbit(m_normal.x) ? 1.0 : -1.0),
                              std::copysign(m_normal.y, std::signbit(m_normal.y) ? 1.0 : -1.0),
                              std::copysign(m_normal.z, std::signbit(m_normal.z) ? 1.0 : -1.0));
    // I - n n^T, then the plane's offset along n.
    const WzGeVector3d& n = m_normal;
    // Signed distance of the plane from the coordinate origin along n. It fills only the
    // translation column, so it moves points but not directions.
    const double offset = (origin - WzGePoint3d()).dotProduct(n);
    const double c[3] = {n.x, n.y, n.z};
    for (int r = 0; r < 3; ++r)
    {
        for (int k = 0; k < 3; ++k)
            m_matrix.entry[r][k] = (r == k ? 1.0 : 0.0) - c[r] * c[k];
        m_matrix.entry[r][3] = offset * c[r];
    }
    m_matrix.entry[3][0] = m_matrix.entry[3][1] = m_matrix.entry[3][2] = 0.0;
    m_matrix.entry[3][3] = 1.0;
    return true;
}

// Takes away the part of the offset from m_origin that runs along the normal. The normal must have
// unit length, or the distance would be scaled twice.
template <class TInterface>
WzGePoint3d WzGiProjectorImpl<TInterface>::projectPoint(const WzGePoint3d& p) const
{
    const double dist = (p - m_origin).dotProduct(m_normal);
    return p - m_normal * dist;
}

// A direction has no position, so the plane's origin plays no part. The result is shorter the more
// v leans towards the normal, and zero when v runs along it; it is not made unit again.
template <class TInterface>
WzGeVector3d WzGiProjectorImpl<TInterface>::projectVector(const WzGeVector3d& v) const
{
    return v - m_normal * v.dotProduct(m_normal);
}

// A flat figure can face only two ways, so a normal is not projected but replaced by the plane's
// normal or its opposite. On the XY plane (0.6, 0, -0.8) becomes the reversed normal. One lying in
// the plane has dot product 0 and gets m_normal.
template <class TInterface>
WzGeVector3d WzGiProjectorImpl<TInterface>::projectNormal(const WzGeVector3d& n) const
{
    return n.dotProduct(m_normal) >= 0.0 ? m_normal : m_reversed;
}

// Returns a pointer to m_extrusion, so only one projected extrusion can be in use at a time.
template <class TInterface>
const WzGeVector3d* WzGiProjectorImpl<TInterface>::projectExtrusion(const WzGeVector3d* pExtrusion)
{
    if (!pExtrusion) return nullptr;
    m_extrusion = projectVector(*pExtrusion);
    // An extrusion along the normal adds nothing to the flat picture and is passed on as none. The
    // comparison is exact, so a tiny remainder from rounding still counts as an extrusion.
    if (m_extrusion.length() == 0.0) return nullptr;
    return &m_extrusion;
}

// True when a circle with this normal lies parallel to the plane and so keeps its shape and
// radius.
template <class TInterface>
bool WzGiProjectorImpl<TInterface>::isAlongNormal(const WzGeVector3d& n) const
{
    return n.isParallelTo(m_normal);
}

// The result points into m_vertices and is good only until the next call, which may move or
// overwrite the buffer. A null input empties the buffer and stays null.
template <class TInterface>
const WzGePoint3d* WzGiProjectorImpl<TInterface>::projectPoints(std::uint32_t count, const WzGePoint3d* pPoints)
{
    m_vertices.setLogicalLength(pPoints ? count : 0);
    if (!pPoints) return nullptr;
    WzGePoint3d* pOut = m_vertices.asArrayPtr();
    for (std::uint32_t i = 0; i < count; ++i)
        pOut[i] = projectPoint(pPoints[i]);
    return pOut;
}

// faces must not exceed the number of normals supplied, since that many are read. Data without
// normals is passed through as it came, with no copy.
template <class TInterface>
const WzGiFaceData* WzGiProjectorImpl<TInterface>::projectFaceData(const WzGiFaceData* pFaceData,
                                                                   std::uint32_t faces)
{
    if (!pFaceData || !pFaceData->normals()) return pFaceData;
    m_faceNormals.setLogicalLength(faces);
    for (std::uint32_t i = 0; i < faces; ++i)
        m_faceNormals[i] = projectNormal(pFaceData->normals()[i]);
    // The caller's data is const, so a copy gets the new normals; its other settings are carried
    // over.
    m_faceData = *pFaceData;
    m_faceData.setNormals(m_faceNormals.asArrayPtr());
    return &m_faceData;
}

// Works like projectFaceData() but with buffers of its own, because a mesh or shell passes both
// results in one call.
template <class TInterface>
const WzGiVertexData* WzGiProjectorImpl<TInterface>::projectVertexData(const WzGiVertexData* pVertexData,
                                                                       std::uint32_t count)
{
    if (!pVertexData || !pVertexData->normals()) return pVertexData;
    m_vertexNormals.setLogicalLength(count);
    for (std::uint32_t i = 0; i < count; ++i)
        m_vertexNormals[i] = projectNormal(pVertexData->normals()[i]);
    m_vertexData = *pVertexData;
    m_vertexData.setNormals(m_vertexNormals.asArrayPtr());
    return &m_vertexData;
}

// Projects the base point as a point and the three sides as vectors. All the sides end up in the
// plane, so the block that comes out is flat.
template <class TInterface>
WzGeBoundBlock3d WzGiProjectorImpl<TInterface>::projectBlock(const WzGeBoundBlock3d& box) const
{
    WzGePoint3d base;
    WzGeVector3d s1, s2, s3;
    box.get(base, s1, s2, s3);
    WzGeBoundBlock3d out;
    out.set(projectPoint(base), projectVector(s1), projectVector(s2), projectVector(s3));
    return out;
}

// --- primitives ---------------------------------------------------------------------------

template <class TInterface>
void WzGiProjectorImpl<TInterface>::plineProc(const WzGiPolyline& polyline, const WzGeMatrix3d* pXfm,
                                              std::uint32_t fromIndex, std::uint32_t endIndex)
{
    // The polyline's own transform acts first and the projection last. The polyline itself goes on
    // unchanged, with the combined matrix beside it.
    const WzGeMatrix3d m = pXfm ? m_matrix * *pXfm : m_matrix;
    this->destinationGeometry().plineProc(polyline, &m, fromIndex, endIndex);
}

template <class TInterface>
void WzGiProjectorImpl<TInterface>::polylineProc(std::uint32_t numPoints, const WzGePoint3d* pPoints,
                                                 const WzGeVector3d*, const WzGeVector3d* pExtrusion,
                                                 std::int64_t baseSubEntMarker)
{
    const WzGePoint3d* p = projectPoints(numPoints, pPoints);
    // The caller's normal is dropped and null passed on, as it need not fit the flattened points.
    this->destinationGeometry().polylineProc(numPoints, p, nullptr, projectExtrusion(pExtrusion), baseSubEntMarker);
}

template <class TInterface>
void WzGiProjectorImpl<TInterface>::polygonProc(std::uint32_t numPoints, const WzGePoint3d* pPoints,
                                                const WzGeVector3d*, const WzGeVector3d* pExtrusion)
{
    // Same treatment as in polylineProc(): points projected, normal dropped, extrusion kept only
    // if something of it remains in the plane.
    const WzGePoint3d* p = projectPoints(numPoints, pPoints);
    this->destinationGeometry().polygonProc(numPoints, p, nullptr, projectExtrusion(pExtrusion));
}

template <class TInterface>
void WzGiProjectorImpl<TInterface>::xlineProc(const WzGePoint3d& first, const WzGePoint3d& second)
{
    // Two projected points still fix the line, but a line along the normal arrives as two
    // coinciding points.
    this->destinationGeometry().xlineProc(projectPoint(first), projectPoint(second));
}

template <class TInterface>
void WzGiProjectorImpl<TInterface>::rayProc(const WzGePoint3d& base, const WzGePoint3d& through)
{
    this->destinationGeometry().rayProc(projectPoint(base), projectPoint(through));
}

template <class TInterface>
void WzGiProjectorImpl<TInterface>::meshProc(std::uint32_t rows, std::uint32_t columns, const WzGePoint3d* pVertices,
                                             const WzGiEdgeData* pEdgeData, const WzGiFaceData* pFaceData,
                                             const WzGiVertexData* pVertexData)
{
    // Multiplied in 64 bits: 65536 rows by 65536 columns make 2^32 vertices, one more than a
    // 32-bit count can hold, and such a mesh is dropped.
    const std::uint64_t count = std::uint64_t(rows) * columns;
    if (count > 0xFFFFFFFFu) return;
    // A mesh of 3 rows and 4 columns has 12 vertices and 2 * 3 = 6 faces. The test for zero keeps
    // rows - 1 and columns - 1 from wrapping around.
    const std::uint32_t faces = rows && columns ? std::uint32_t(std::uint64_t(rows - 1) * (columns - 1)) : 0;
    const WzGiFaceData* pF = projectFaceData(pFaceData, faces);
    const WzGiVertexData* pV = projectVertexData(pVertexData, std::uint32_t(count));
    const WzGePoint3d* p = projectPoints(std::uint32_t(count), pVertices);
    this->destinationGeometry().meshProc(rows, columns, p, pEdgeData, pF, pV);
}

template <class TInterface>
void WzGiProjectorImpl<TInterface>::shellProc(std::uint32_t numVertices, const WzGePoint3d* pVertices,
                                              std::int32_t faceListSize, const std::int32_t* pFaceList,
                                              const WzGiEdgeData* pEdgeData, const WzGiFaceData* pFaceData,
                                              const WzGiVertexData* pVertexData)
{
    // Face normals are counted by loops with a positive count, so holes in the list take up no
    // normal.
    const WzGiFaceData* pF = projectFaceData(pFaceData, projectorFaceCount(faceListSize, pFaceList));
    const WzGiVertexData* pV = projectVertexData(pVertexData, numVertices);
    const WzGePoint3d* p = projectPoints(numVertices, pVertices);
    this->destinationGeometry().shellProc(numVertices, p, faceListSize, pFaceList, pEdgeData, pF, pV);
}

template <class TInterface>
void WzGiProjectorImpl<TInterface>::circle3ptProc(const WzGePoint3d& first, const WzGePoint3d& second,
                                                  const WzGePoint3d& third, const WzGeVector3d* pExtrusion)
{
    // Three points that give no circle still leave a trace, as a polyline or a single point.
    WzGeArcStatus status = kStatusOk;
    m_circle.set(first, second, third, status);
    if (status != kStatusOk)
    {
        const WzGePoint3d pts[3] = {first, second, third};
        // Collinear points that do not all coincide are drawn through all three; otherwise the
        // first point alone is sent.
        const std::uint32_t n = status == kStatusCollinear && !(first.isEqualTo(second) && second.isEqualTo(third))
                                    ? 3u
                                    : 1u;
        const WzGePoint3d* p = projectPoints(n, pts);
        this->destinationGeometry().polylineProc(n, p, nullptr, projectExtrusion(pExtrusion), -1);
        return;
    }
    // Forces a full turn, whatever angles the three-point set left in m_circle.
    m_circle.setAngles(0.0, 2.0 * 3.141592653589793);
    // A tilted circle projects to an ellipse, so it is turned into one before the matrix is
    // applied.
    m_ellipse.set(m_circle);
    m_ellipse.transformBy(m_matrix);
    this->destinationGeometry().ellipArcProc(m_ellipse, nullptr, 2, projectExtrusion(pExtrusion));
}

template <class TInterface>
void WzGiProjectorImpl<TInterface>::circleProc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                                               const WzGeVector3d* pExtrusion)
{
    // Parallel to the plane the circle only shifts along the normal, so the radius is passed on as
    // it is. projectNormal() keeps the side it faces.
    if (isAlongNormal(normal))
    {
        this->destinationGeometry().circleProc(projectPoint(center), radius, projectNormal(normal),
                                               projectExtrusion(pExtrusion));
        return;
    }
    if (radius != 0.0)
    {
        m_circle.set(center, normal, radius);
        m_ellipse.set(m_circle);
        m_ellipse.transformBy(m_matrix);
        // The same evaluated point is given for both ends, so the closed outline meets itself
        // exactly.
        const WzGePoint3d start = m_ellipse.evalPoint(m_ellipse.startAng());
        const WzGePoint3d ends[2] = {start, start};
        this->destinationGeometry().ellipArcProc(m_ellipse, ends, 2, projectExtrusion(pExtrusion));
        return;
    }
    // A circle of radius zero has no ellipse to build and is sent as one point.
    const WzGePoint3d c = projectPoint(center);
    this->destinationGeometry().polylineProc(1, &c, nullptr, projectExtrusion(pExtrusion), -1);
}

template <class TInterface>
void WzGiProjectorImpl<TInterface>::circArc3ptProc(const WzGePoint3d& start, const WzGePoint3d& point,
                                                   const WzGePoint3d& end, std::int32_t arcType,
                                                   const WzGeVector3d* pExtrusion)
{
    WzGeArcStatus status = kStatusOk;
    m_circle.set(start, point, end, status);
    if (status != kStatusOk)
    {
        // With no circle through the points, the three points themselves are sent: as a polygon
        // for a non-zero arcType, otherwise as an open polyline.
        const WzGePoint3d pts[3] = {start, point, end};
        const WzGePoint3d* p = projectPoints(3, pts);
        if (arcType != 0)
            this->destinationGeometry().polygonProc(3, p, nullptr, projectExtrusion(pExtrusion));
        else
            this->destinationGeometry().polylineProc(3, p, nullptr, projectExtrusion(pExtrusion), -1);
        return;
    }
    m_ellipse.set(m_circle);
    m_ellipse.transformBy(m_matrix);
    // The ends are projected from the given points rather than evaluated on the ellipse, so the
    // arc meets neighbours that share those points without a rounding gap.
    const WzGePoint3d ends[2] = {projectPoint(start), projectPoint(end)};
    this->destinationGeometry().ellipArcProc(m_ellipse, ends, std::uint32_t(arcType), projectExtrusion(pExtrusion));
}

template <class TInterface>
void WzGiProjectorImpl<TInterface>::circArcProc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                                                const WzGeVector3d& startVector, double sweepAngle,
                                                std::int32_t arcType, const WzGeVector3d* pExtrusion)
{
    // An arc parallel to the plane stays circular with the same radius and sweep. A normal on the
    // far side gets the reversed one, which keeps the sense in which the sweep turns.
    if (isAlongNormal(normal))
    {
        this->destinationGeometry().circArcProc(projectPoint(center), radius, projectNormal(normal),
                                                projectVector(startVector), sweepAngle, arcType,
                                                projectExtrusion(pExtrusion));
        return;
    }
    // Angles count from startVector, so the arc runs from 0 to sweepAngle; the ellipse built from
    // it takes the projection.
    m_circle.set(center, normal, startVector, radius, 0.0, sweepAngle);
    m_ellipse.set(m_circle);
    m_ellipse.transformBy(m_matrix);
    this->destinationGeometry().ellipArcProc(m_ellipse, nullptr, std::uint32_t(arcType),
                                             projectExtrusion(pExtrusion));
}

template <class TInterface>
void WzGiProjectorImpl<TInterface>::ellipArcProc(const WzGeEllipArc3d& arc, const WzGePoint3d* pEndPointOverrides,
                                                 std::uint32_t arcType, const WzGeVector3d* pExtrusion)
{
    // Works on a copy because transformBy() changes the curve in place and the caller's arc is
    // const.
    m_ellipse = arc;
    m_ellipse.transformBy(m_matrix);
    // The overrides are projected like other points, so they stay on the flattened arc. The array
    // is local and lasts just for the call below.
    WzGePoint3d ends[2];
    if (pEndPointOverrides)
    {
        ends[0] = projectPoint(pEndPointOverrides[0]);
        ends[1] = projectPoint(pEndPointOverrides[1]);
    }
    this->destinationGeometry().ellipArcProc(m_ellipse, pEndPointOverrides ? ends : nullptr, arcType,
                                             projectExtrusion(pExtrusion));
}

template <class TInterface>
void WzGiProjectorImpl<TInterface>::nurbsProc(const WzGeNurbCurve3d& curve)
{
    // The curve is copied without its fit data, and the matrix is applied to that copy.
    wzGiCopyNurbsWithoutFit(curve, m_nurbs);
    m_nurbs.transformBy(m_matrix);
    this->destinationGeometry().nurbsProc(m_nurbs);
}

// Direction and up vector are projected without being made unit again, so text on a tilted plane
// is foreshortened as its outlines would be. For text seen edge-on one of them can shrink to zero.
template <class TInterface>
void WzGiProjectorImpl<TInterface>::textProc(const WzGePoint3d& position, const WzGeVector3d& direction,
                                             const WzGeVector3d& upVector, const char16_t* pMsg, std::int32_t length,
                                             bool raw, const WzGiTextStyle* pStyle, const WzGeVector3d* pExtrusion)
{
    this->destinationGeometry().textProc(projectPoint(position), projectVector(direction), projectVector(upVector),
                                         pMsg, length, raw, pStyle, projectExtrusion(pExtrusion));
}

// As textProc(), with the extents box handed on untouched.
template <class TInterface>
void WzGiProjectorImpl<TInterface>::textProc2(const WzGePoint3d& position, const WzGeVector3d& direction,
                                              const WzGeVector3d& upVector, const char16_t* pMsg, std::int32_t length,
                                              bool raw, const WzGiTextStyle* pStyle, const WzGeVector3d* pExtrusion,
                                              const WzGePoint3d* pExtentsBox)
{
    this->destinationGeometry().textProc2(projectPoint(position), projectVector(direction), projectVector(upVector),
                                          pMsg, length, raw, pStyle, projectExtrusion(pExtrusion), pExtentsBox);
}

template <class TInterface>
void WzGiProjectorImpl<TInterface>::shapeProc(const WzGePoint3d& position, const WzGeVector3d& direction,
                                              const WzGeVector3d& upVector, std::int32_t shapeNumber,
                                              const WzGiTextStyle* pStyle, const WzGeVector3d* pExtrusion)
{
    this->destinationGeometry().shapeProc(projectPoint(position), projectVector(direction), projectVector(upVector),
                                          shapeNumber, pStyle, projectExtrusion(pExtrusion));
}

// Projecting the origin and the two side vectors flattens the whole image. The 2D boundary is
// passed on unprojected.
template <class TInterface>
void WzGiProjectorImpl<TInterface>::rasterProc(const WzGePoint3d& origin, const WzGeVector3d& u,
                                               const WzGeVector3d& v, const WzGiRasterImage* pImage,
                                               const WzGePoint2d* pBoundary, std::uint32_t numBoundaryPoints,
                                               bool transparency, double brightness, double contrast, double fade)
{
    this->destinationGeometry().rasterProc(projectPoint(origin), projectVector(u), projectVector(v), pImage,
                                           pBoundary, numBoundaryPoints, transparency, brightness, contrast, fade);
}

template <class TInterface>
void WzGiProjectorImpl<TInterface>::metafileProc(const WzGePoint3d& origin, const WzGeVector3d& u,
                                                 const WzGeVector3d& v, const WzGiMetafile* pMetafile, bool dcAligned,
                                                 bool allowClipping)
{
    this->destinationGeometry().metafileProc(projectPoint(origin), projectVector(u), projectVector(v), pMetafile,
                                             dcAligned, allowClipping);
}

// A direction along the normal becomes the zero vector, which the destination then receives.
template <class TInterface>
void WzGiProjectorImpl<TInterface>::xlineDirProc(const WzGePoint3d& base, const WzGeVector3d& direction)
{
    this->destinationGeometry().xlineDirProc(projectPoint(base), projectVector(direction));
}

template <class TInterface>
void WzGiProjectorImpl<TInterface>::rayDirProc(const WzGePoint3d& base, const WzGeVector3d& direction)
{
    this->destinationGeometry().rayDirProc(projectPoint(base), projectVector(direction));
}

template <class TInterface>
void WzGiProjectorImpl<TInterface>::extentsProc(const WzGeExtents3d& extents, bool transform)
{
    // Without the transform flag the extents are passed on exactly as given.
    if (!transform)
    {
        this->destinationGeometry().extentsProc(extents, transform);
        return;
    }
    // The corners are sorted by axis before the matrix is applied: (4, 0, 0) and (1, 2, 3) become
    // minimum (1, 0, 0) and maximum (4, 2, 3). fmin and fmax also prefer a number to a NaN.
    const WzGePoint3d& a = extents.minPoint();
    const WzGePoint3d& b = extents.maxPoint();
    WzGeExtents3d box(WzGePoint3d(std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)),
                      WzGePoint3d(std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)));
    box.transformBy(m_matrix);
    this->destinationGeometry().extentsProc(box, transform);
}

// Queries have no geometry to flatten, so the destination answers directly.
template <class TInterface>
std::int32_t WzGiProjectorImpl<TInterface>::queryProc(std::int32_t query, void* pResult)
{
    return this->destinationGeometry().queryProc(query, pResult);
}

template <class TInterface>
bool WzGiProjectorImpl<TInterface>::ttfCharProc(char16_t character, const WzGePoint3d& position,
                                                const WzGeBoundBlock3d* pBox)
{
    // A missing box stays missing; only the position is projected.
    if (!pBox) return this->destinationGeometry().ttfCharProc(character, projectPoint(position), nullptr);
    // Held in a local so that its address stays good during the call.
    const WzGeBoundBlock3d box = projectBlock(*pBox);
    return this->destinationGeometry().ttfCharProc(character, projectPoint(position), &box);
}

template <class TInterface>
void WzGiProjectorImpl<TInterface>::ttfPolyDrawProc(std::uint32_t numVertices, const WzGePoint3d* pVertices,
                                                    std::uint32_t faceListSize, const std::int32_t* pFaceList,
                                                    const std::uint8_t* pPointKinds, const WzGiFaceData* pFaceData)
{
    // The face counter takes a signed size, so a larger one is capped for counting only; the
    // destination still gets the size as given.
    const std::int32_t size = faceListSize > 0x7FFFFFFFu ? 0x7FFFFFFF : std::int32_t(faceListSize);
    const WzGiFaceData* pF = projectFaceData(pFaceData, projectorFaceCount(size, pFaceList));
    const WzGePoint3d* p = projectPoints(numVertices, pVertices);
    this->destinationGeometry().ttfPolyDrawProc(numVertices, p, faceListSize, pFaceList, pPointKinds, pF);
}

template <class TInterface>
void WzGiProjectorImpl<TInterface>::boundaryInfoProc(const WzGeBoundBlock3d& box, std::uint32_t& flags)
{
    const WzGeBoundBlock3d projected = projectBlock(box);
    // The bits are merged in before the call, so the destination sees them along with those the
    // caller had set.
    flags |= 7u;
    this->destinationGeometry().boundaryInfoProc(projected, flags);
}

template <class TInterface>
void WzGiProjectorImpl<TInterface>::polypointProc(std::uint32_t numPoints, const WzGePoint3d* pPoints,
                                                  const WzCmEntityColor* pColors, const std::uint32_t* pTransparency,
                                                  const WzGeVector3d* pNormals, const WzGeVector3d* pExtrusions,
                                                  const std::int64_t* pSubEntMarkers, std::int32_t pointSize)
{
    const WzGePoint3d* p = projectPoints(numPoints, pPoints);
    // These stay null when the caller gave no array, so the destination can tell a missing array
    // from one of projected vectors.
    const WzGeVector3d* pN = nullptr;
    const WzGeVector3d* pE = nullptr;
    if (pNormals)
    {
        // Borrows the face normal buffer; this primitive has no face data, so nothing else needs
        // it during the call.
        m_faceNormals.setLogicalLength(numPoints);
        for (std::uint32_t i = 0; i < numPoints; ++i)
            m_faceNormals[i] = projectNormal(pNormals[i]);
        pN = m_faceNormals.asArrayPtr();
    }
    if (pExtrusions)
    {
        // Borrows the vertex normal buffer, a different one since both arrays are passed together.
        // Unlike projectExtrusion(), an extrusion along the normal stays in the array as a zero
        // vector, which keeps the entries in step with the points.
        m_vertexNormals.setLogicalLength(numPoints);
        for (std::uint32_t i = 0; i < numPoints; ++i)
            m_vertexNormals[i] = projectVector(pExtrusions[i]);
        pE = m_vertexNormals.asArrayPtr();
    }
    this->destinationGeometry().polypointProc(numPoints, p, pColors, pTransparency, pN, pE, pSubEntMarkers,
                                              pointSize);
}

// Projection is linear, so projecting the start and the step puts each dot where projecting it
// singly would, apart from rounding.
template <class TInterface>
void WzGiProjectorImpl<TInterface>::rowOfDotsProc(std::uint32_t numDots, const WzGePoint3d& start,
                                                  const WzGeVector3d& step)
{
    this->destinationGeometry().rowOfDotsProc(numDots, projectPoint(start), projectVector(step));
}

template <class TInterface>
void WzGiProjectorImpl<TInterface>::edgeProc(const WzArray<WzGeCurve2d*>& edges, const WzGeMatrix3d* pXform)
{
    // The edges are 2D curves and stay as they are. The matrix that places them gets the
    // projection multiplied on the left, so it acts last.
    const WzGeMatrix3d m = pXform ? m_matrix * *pXform : m_matrix;
    this->destinationGeometry().edgeProc(edges, &m);
}

// The template's members are defined only in this source, so each interface needs its
// instantiation here, after the definitions. Using the template with another interface without
// such a line would fail to link.
template class WzGiProjectorImpl<WzGiXYProjector>;
template class WzGiProjectorImpl<WzGiPlaneProjector>;
