#include "gi/conveyor/WzGiXformImpl.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "geometry/base/WzGeExtents3d.h"
#include "geometry/curves/WzGeArcStatus.h"
#include "geometry/curves/WzGeBoundBlock3d.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "gi/conveyor/WzGiConveyorContext.h"
#include "gi/raster/WzGiPerspectiveRasterImage.h"
#include "runtime/errors/WzError.h"

namespace
{
constexpr double kXformTol = 1e-25;
constexpr double kXformTolSq = 1e-50;
constexpr double kTwoPi = 6.283185307179586476925286766559;

bool nearXform(double a, double b) noexcept
{
    return std::fabs(a - b) <= kXformTol;
}

bool sameXformAxis(const WzGeVector3d& a, const WzGeVector3d& b) noexcept
{
    return nearXform(a.x, b.x) && nearXform(a.y, b.y) && nearXform(a.z, b.z);
}

// Walks the loops of a face list within its size: calls f(position of the
// count, count) per loop; stops at a loop that runs past the end.
template <class F>
std::int32_t walkXformLoops(std::int32_t size, const std::int32_t* pList, F f)
{
    if (!pList || size <= 0) return 0;
    std::int32_t i = 0;
    while (i < size)
    {
        const std::int64_t n = pList[i];
        const std::int64_t m = n < 0 ? -n : n;
        if (m > std::int64_t(size) - i - 1) break;
        f(i, std::int32_t(n));
        i += std::int32_t(m) + 1;
    }
    return i;
}
}  // namespace

void wzGiCopyNurbsWithoutFit(const WzGeNurbCurve3d& source, WzGeNurbCurve3d& target)
{
    int degree = 0;
    bool rational = false;
    bool periodic = false;
    WzGeKnotVector knots;
    WzArray<WzGePoint3d> points;
    WzArray<double> weights;
    source.getDefinitionData(degree, rational, periodic, knots, points, weights);
    if (!rational) weights.setLogicalLength(0);
    target.set(degree, knots, points, weights, periodic);
}

WzGiXformImpl::WzGiXformImpl() = default;

WzGiXformImpl::~WzGiXformImpl() = default;

WzGeCircArc3d& WzGiXformImpl::scratchCircle()
{
    if (!m_pCircle) m_pCircle = std::make_unique<WzGeCircArc3d>();
    return *m_pCircle;
}

WzGeEllipArc3d& WzGiXformImpl::scratchEllipse()
{
    if (!m_pEllipse) m_pEllipse = std::make_unique<WzGeEllipArc3d>();
    return *m_pEllipse;
}

WzGeNurbCurve3d& WzGiXformImpl::scratchNurbs()
{
    if (!m_pNurbs) m_pNurbs = std::make_unique<WzGeNurbCurve3d>();
    return *m_pNurbs;
}

WzGiConveyorGeometry& WzGiXformImpl::conveyorTarget()
{
    if (m_kind == kWzGiXformIdentity) return destinationGeometry();
    if (m_kind == kWzGiXformTranslation && m_pOptimizer) return m_pOptimizer->optimizedGeometry();
    return *this;
}

void WzGiXformImpl::replaceDestination(WzGiConveyorGeometry& destination)
{
    WzGiConveyorNodeImpl::replaceDestination(destination);
    // The translation node writes into this node's destination.
    if (m_kind == kWzGiXformTranslation && m_pOptimizer) m_pOptimizer->optimizedGeometry();
}

void WzGiXformImpl::setTransform(const WzGeMatrix3d& xfm)
{
    m_xfm = xfm;
    const int oldKind = m_kind;
    classify();
    if ((oldKind == kWzGiXformIdentity) != (m_kind == kWzGiXformIdentity) ||
        (oldKind == kWzGiXformTranslation) != (m_kind == kWzGiXformTranslation))
        updateConveyorTarget();
}

void WzGiXformImpl::linkOptimizer()
{
    if (!m_pOptimizer || m_optimizerKind != kWzGiXformTranslation)
    {
        WzGiTranslationXformPtr pNode = createInstance<WzGiTranslationXform>();
        if (!pNode) throw WzError(eNotInitializedYet);
        m_pOptimizer = checkedCast<WzGiXformOptimizer>(pNode.get());
        m_optimizerKind = kWzGiXformTranslation;
    }
    m_pOptimizer->attachTo(this);
}

void WzGiXformImpl::classify()
{
    const auto& m = m_xfm.entry;
    const double linear[13] = {m[0][0], m[0][1], m[0][2], m[1][0], m[1][1], m[1][2], m[2][0],
                               m[2][1], m[2][2], m[3][0], m[3][1], m[3][2], m[3][3]};
    // Classifying the same entries again (bit for bit) gives what they gave.
    // Compared as bits in place: text sets a transform for every glyph.
    const auto sameAsClassified = [&] {
        for (int i = 0; i < 13; ++i)
            if (std::bit_cast<std::uint64_t>(linear[i]) != std::bit_cast<std::uint64_t>(m_classifiedLinear[i]))
                return false;
        return true;
    };
    if (m_linearClassified && sameAsClassified()) return;
    // A normal maps by the linear part and its kind alone: one kept holds
    // while they stay.
    m_normalKept = false;
    classifyAnew();
    m_linearClassified = m_kind != kWzGiXformIdentity && m_kind != kWzGiXformTranslation;
    if (m_linearClassified) std::memcpy(m_classifiedLinear, linear, sizeof linear);
}

void WzGiXformImpl::classifyAnew()
{
    const auto& m = m_xfm.entry;
    m_bAxisAligned = false;
    m_bPerspective = !(nearXform(m[3][0], 0.0) && nearXform(m[3][1], 0.0) && nearXform(m[3][2], 0.0) &&
                       nearXform(m[3][3], 1.0));
    bool linearIdentity = true;
    for (int r = 0; r < 3 && linearIdentity; ++r)
        for (int c = 0; c < 3; ++c)
            if (!nearXform(m[r][c], r == c ? 1.0 : 0.0))
            {
                linearIdentity = false;
                break;
            }
    if (linearIdentity && !m_bPerspective)
    {
        m_bMirrored = false;
        m_scale = 1.0;
        if (nearXform(m[0][3], 0.0) && nearXform(m[1][3], 0.0) && nearXform(m[2][3], 0.0))
        {
            m_kind = kWzGiXformIdentity;
            m_bAxisAligned = true;
            return;
        }
        m_kind = kWzGiXformTranslation;
        linkOptimizer();
        return;
    }
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    m_bMirrored = det < 0.0;
    WzGeVector3d axes[3] = {m_xfm.getCsXAxis(), m_xfm.getCsYAxis(), m_xfm.getCsZAxis()};
    double lengths[3];
    bool allUnit = true;
    for (int i = 0; i < 3; ++i)
    {
        const double sq = axes[i].lengthSqrd();
        // Non-finite entries make a matrix that maps nothing anywhere useful.
        if (!(sq > kXformTolSq) || !std::isfinite(sq))
        {
            m_kind = kWzGiXformDegenerate;
            return;
        }
        lengths[i] = 1.0;
        if (sq != 1.0)
        {
            lengths[i] = std::sqrt(sq);
            axes[i] = WzGeVector3d(axes[i].x / lengths[i], axes[i].y / lengths[i], axes[i].z / lengths[i]);
            allUnit = false;
        }
    }
    const WzGeVector3d& X = axes[0];
    const WzGeVector3d& Y = axes[1];
    const WzGeVector3d& Z = axes[2];
    if (sameXformAxis(X, Y) || sameXformAxis(X, -Y) || sameXformAxis(Y, Z) || sameXformAxis(Y, -Z) ||
        sameXformAxis(Z, X) || sameXformAxis(Z, -X))
    {
        m_kind = kWzGiXformDegenerate;
        return;
    }
    constexpr double H = 1e-14;
    const double xy = std::fabs(X.dotProduct(Y));
    const double zy = std::fabs(Z.dotProduct(Y));
    const double zx = std::fabs(Z.dotProduct(X));
    // The X/Z pair counts as well: unit axes skewed only in that pair would
    // otherwise keep circles round.
    if (xy > H || zy > H || zx > H)
    {
        m_kind = kWzGiXformSkewed;
        return;
    }
    if (allUnit)
    {
        m_kind = kWzGiXformShapePreserving;
        m_scale = 1.0;
    }
    else
    {
        const double u = lengths[0], v = lengths[1], w = lengths[2];
        m_scale = std::fmax(u, std::fmax(v, w));
        constexpr double T = 1e-10;
        // Below unit scale the lengths compare relative to the scale: axes of
        // 1e-11 and 3e-11 are not equal.
        const double tol = T * std::fmin(1.0, m_scale);
        if (std::fabs(u - v) > tol || std::fabs(u - w) > tol || (m_scale < 1.0 && (xy > T || zy > T || zx > T)))
        {
            m_kind = kWzGiXformScaledOrtho;
            return;
        }
        m_kind = kWzGiXformShapePreserving;
    }
    constexpr double T = 1e-10;
    m_bAxisAligned = !m_bPerspective && std::fabs(m[0][1]) <= T && std::fabs(m[0][2]) <= T &&
                     std::fabs(m[1][2]) <= T && std::fabs(m[1][0]) <= T && std::fabs(m[2][0]) <= T &&
                     std::fabs(m[2][1]) <= T;
}

// --- transforms ----------------------------------------------------------------------

WzGePoint3d WzGiXformImpl::transformPoint(const WzGePoint3d& p) const noexcept
{
    const auto& m = m_xfm.entry;
    if (m_bPerspective) return m_xfm.multiplyPoint(p);
    if (m_bAxisAligned) return {m[0][0] * p.x + m[0][3], m[1][1] * p.y + m[1][3], m[2][2] * p.z + m[2][3]};
    return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
            m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
            m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
}

const WzGePoint3d* WzGiXformImpl::transformPoints(std::uint32_t count, const WzGePoint3d* pPoints)
{
    if (!pPoints || !count) return pPoints;
    if (m_points.size() < count)
    {
        // Room for a glyph's strokes at once: a text's transform is made
        // anew for every text.
        constexpr std::size_t kFirstRoom = 32;
        if (m_points.capacity() < kFirstRoom) m_points.reserve(std::max<std::size_t>(count, kFirstRoom));
        m_points.resize(count);
    }
    WzGePoint3d* pOut = m_points.data();
    const auto& m = m_xfm.entry;
    // One loop per form, so the branch is taken once per call.
    if (m_bPerspective)
        for (std::uint32_t i = 0; i < count; ++i) pOut[i] = m_xfm.multiplyPoint(pPoints[i]);
    else if (m_bAxisAligned)
        for (std::uint32_t i = 0; i < count; ++i)
        {
            const WzGePoint3d& p = pPoints[i];
            pOut[i] = WzGePoint3d(m[0][0] * p.x + m[0][3], m[1][1] * p.y + m[1][3], m[2][2] * p.z + m[2][3]);
        }
    else
        for (std::uint32_t i = 0; i < count; ++i)
        {
            const WzGePoint3d& p = pPoints[i];
            pOut[i] = WzGePoint3d(m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
                                  m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
                                  m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]);
        }
    return pOut;
}

const WzGePoint3d* WzGiXformImpl::transformPointsToXY(std::uint32_t count, const WzGePoint3d* pPoints)
{
    const WzGePoint3d* pOut = transformPoints(count, pPoints);
    if (pOut && !m_bPerspective)
        for (std::uint32_t i = 0; i < count; ++i) m_points[i].z = 0.0;
    return pOut;
}

const WzGeVector3d* WzGiXformImpl::transformExtrusion(const WzGeVector3d* pExtrusion)
{
    if (!pExtrusion) return nullptr;
    m_extrusion = m_xfm.multiplyVector(*pExtrusion);
    if (m_extrusion.x == 0.0 && m_extrusion.y == 0.0 && m_extrusion.z == 0.0) return nullptr;
    return &m_extrusion;
}

WzGeVector3d WzGiXformImpl::transformNormalVector(const WzGeVector3d& n) const noexcept
{
    const bool sheared = !m_bPerspective && m_kind >= kWzGiXformScaledOrtho && m_kind <= kWzGiXformDegenerate;
    if (!sheared) return m_xfm.multiplyVector(n);
    // Unequal scales, skews and projections turn a surface's normal by the
    // cofactor matrix (det M times M^-T, columns Y x Z, Z x X, X x Y), not by
    // M itself; the determinant's sign keeps mirrored normals as M gives them.
    const WzGeVector3d x = m_xfm.getCsXAxis(), y = m_xfm.getCsYAxis(), z = m_xfm.getCsZAxis();
    WzGeVector3d r = y.crossProduct(z) * n.x + z.crossProduct(x) * n.y + x.crossProduct(y) * n.z;
    if (m_bMirrored) r = -r;
    const double len = r.length();
    if (!(len > 0.0) || !std::isfinite(len)) return WzGeVector3d(0.0, 0.0, 0.0);
    return WzGeVector3d(r.x / len, r.y / len, r.z / len);
}

const WzGeVector3d* WzGiXformImpl::transformNormal(const WzGeVector3d* pNormal)
{
    if (!pNormal) return nullptr;
    // The same normal, bit for bit, under the same linear part maps as it did.
    const auto bits = [](double d) { return std::bit_cast<std::uint64_t>(d); };
    if (m_normalKept && bits(m_normalGiven.x) == bits(pNormal->x) && bits(m_normalGiven.y) == bits(pNormal->y) &&
        bits(m_normalGiven.z) == bits(pNormal->z))
        return m_normalNone ? nullptr : &m_normal;
    m_normalGiven = *pNormal;
    m_normalKept = true;
    m_normalNone = true;
    m_normal = transformNormalVector(*pNormal);
    const double sq = m_normal.lengthSqrd();
    if (sq == 0.0) return nullptr;
    if (sq != 1.0)
    {
        const double len = std::sqrt(sq);
        m_normal = WzGeVector3d(m_normal.x / len, m_normal.y / len, m_normal.z / len);
    }
    m_normalNone = false;
    return &m_normal;
}

void WzGiXformImpl::reverseFaceLoops(std::int32_t faceListSize, const std::int32_t* pFaceList,
                                     std::vector<std::int32_t>& out)
{
    const std::int32_t size = pFaceList && faceListSize > 0 ? faceListSize : 0;
    out.resize(std::size_t(size));
    const std::int32_t done = walkXformLoops(size, pFaceList, [&](std::int32_t at, std::int32_t n) {
        const std::int32_t m = n < 0 ? -n : n;
        out[std::size_t(at)] = n;
        if (m == 0) return;
        out[std::size_t(at) + 1] = pFaceList[at + 1];
        for (std::int32_t j = 1; j < m; ++j) out[std::size_t(at + 1 + j)] = pFaceList[at + 1 + m - j];
    });
    for (std::int32_t i = done; i < size; ++i) out[std::size_t(i)] = pFaceList[i];
}

template <class T>
void WzGiXformImpl::reverseEdgeData(std::int32_t faceListSize, const std::int32_t* pFaceList, const T* pIn,
                                    std::vector<T>& out)
{
    out.clear();
    walkXformLoops(faceListSize, pFaceList, [&](std::int32_t, std::int32_t n) {
        const std::int32_t m = n < 0 ? -n : n;
        const std::size_t base = out.size();
        for (std::int32_t j = 0; j < m; ++j) out.push_back(pIn[base + std::size_t(m - 1 - j)]);
    });
}

const WzGiEdgeData* WzGiXformImpl::reverseEdges(std::int32_t faceListSize, const std::int32_t* pFaceList,
                                                const WzGiEdgeData* pEdgeData)
{
    if (!pEdgeData) return nullptr;
    m_edgeData = WzGiEdgeData();
    auto rev = [&](auto* pIn, auto& buffer) -> decltype(pIn) {
        if (!pIn) return nullptr;
        reverseEdgeData(faceListSize, pFaceList, pIn, buffer);
        return buffer.data();
    };
    m_edgeData.setColors(rev(pEdgeData->colors(), m_edgeColors));
    m_edgeData.setTrueColors(rev(pEdgeData->trueColors(), m_edgeTrueColors));
    m_edgeData.setLayers(rev(pEdgeData->layerIds(), m_edgeLayers));
    m_edgeData.setLinetypes(rev(pEdgeData->linetypeIds(), m_edgeLinetypes));
    m_edgeData.setSelectionMarkers(rev(pEdgeData->selectionMarkers(), m_edgeMarkers));
    m_edgeData.setVisibility(rev(pEdgeData->visibility(), m_edgeVisibility));
    return &m_edgeData;
}

const WzGiFaceData* WzGiXformImpl::transformFaceNormals(std::int32_t faceListSize, const std::int32_t* pFaceList,
                                                        const WzGiFaceData* pFaceData)
{
    if (!pFaceData || !pFaceData->normals()) return pFaceData;
    std::uint32_t faces = 0;
    walkXformLoops(faceListSize, pFaceList, [&](std::int32_t, std::int32_t n) { faces += n > 0 ? 1u : 0u; });
    m_faceNormals.resize(faces);
    const WzGeVector3d* pIn = pFaceData->normals();
    for (std::uint32_t i = 0; i < faces; ++i) m_faceNormals[i] = transformNormalVector(pIn[i]);
    m_faceData = *pFaceData;
    m_faceData.setNormals(m_faceNormals.data());
    return &m_faceData;
}

const WzGiVertexData* WzGiXformImpl::transformVertexNormals(std::uint32_t count, const WzGiVertexData* pVertexData)
{
    if (!pVertexData || !pVertexData->normals()) return pVertexData;
    m_vertexNormals.resize(count);
    const WzGeVector3d* pIn = pVertexData->normals();
    for (std::uint32_t i = 0; i < count; ++i) m_vertexNormals[i] = transformNormalVector(pIn[i]);
    m_vertexData = *pVertexData;
    m_vertexData.setNormals(m_vertexNormals.data());
    return &m_vertexData;
}

void WzGiXformImpl::transformBlock(const WzGeBoundBlock3d& in, WzGeBoundBlock3d& out) const
{
    WzGePoint3d base;
    WzGeVector3d s[3];
    in.get(base, s[0], s[1], s[2]);
    const WzGePoint3d b = transformPoint(base);
    for (auto& side : s) side = m_xfm.multiplyVector(side);
    out.set(b, s[0], s[1], s[2]);
    bool boxy = true;
    for (const auto& side : s)
    {
        if (side.isZeroLength()) continue;
        if (!side.isParallelTo(WzGeVector3d::kXAxis) && !side.isParallelTo(WzGeVector3d::kYAxis) &&
            !side.isParallelTo(WzGeVector3d::kZAxis))
            boxy = false;
    }
    if (boxy) out.setToBox(true);
}

double WzGiXformImpl::eyeDeviationAt(const WzGePoint3d& p) const
{
    const WzGiConveyorContext* pContext = drawContext();
    if (!pContext) return 0.0;
    const double d = pContext->eyeDeviation().deviation(kWzGiMaxDevForCircle, p);
    return std::isfinite(d) && d > 0.0 ? d : 0.0;
}

void WzGiXformImpl::sendSampledCurve(const WzGeCurve3d& curve, double from, double to, const WzGeVector3d* pNormal,
                                     const WzGeVector3d* pExtrusion, bool bClose)
{
    m_samples.setLogicalLength(0);
    WzGePoint3d mid = curve.evalPoint(from + (to - from) * 0.5);
    curve.getSamplePoints(from, to, eyeDeviationAt(transformPoint(mid)), m_samples);
    const std::uint32_t n = m_samples.length();
    if (!n) return;
    if (bClose && n > 1) m_samples.setAt(n - 1, m_samples[0]);
    polylineProc(n, m_samples.asArrayPtr(), pNormal, pExtrusion, -1);
}

// --- primitives ----------------------------------------------------------------------

void WzGiXformImpl::plineProc(const WzGiPolyline& polyline, const WzGeMatrix3d* pXfm, std::uint32_t fromIndex,
                              std::uint32_t endIndex)
{
    const WzGeMatrix3d m = pXfm ? m_xfm * *pXfm : m_xfm;
    destinationGeometry().plineProc(polyline, &m, fromIndex, endIndex);
}

void WzGiXformImpl::polylineProc(std::uint32_t numPoints, const WzGePoint3d* pPoints, const WzGeVector3d* pNormal,
                                 const WzGeVector3d* pExtrusion, std::int64_t baseSubEntMarker)
{
    const WzGePoint3d* p = m_bFlattenToXY ? transformPointsToXY(numPoints, pPoints) : transformPoints(numPoints, pPoints);
    destinationGeometry().polylineProc(numPoints, p, transformNormal(pNormal), transformExtrusion(pExtrusion),
                                       baseSubEntMarker);
}

void WzGiXformImpl::polygonProc(std::uint32_t numPoints, const WzGePoint3d* pPoints, const WzGeVector3d* pNormal,
                                const WzGeVector3d* pExtrusion)
{
    const WzGePoint3d* p = m_bFlattenToXY ? transformPointsToXY(numPoints, pPoints) : transformPoints(numPoints, pPoints);
    destinationGeometry().polygonProc(numPoints, p, transformNormal(pNormal), transformExtrusion(pExtrusion));
}

void WzGiXformImpl::xlineProc(const WzGePoint3d& first, const WzGePoint3d& second)
{
    destinationGeometry().xlineProc(transformPoint(first), transformPoint(second));
}

void WzGiXformImpl::rayProc(const WzGePoint3d& base, const WzGePoint3d& through)
{
    destinationGeometry().rayProc(transformPoint(base), transformPoint(through));
}

void WzGiXformImpl::xlineDirProc(const WzGePoint3d& base, const WzGeVector3d& direction)
{
    destinationGeometry().xlineDirProc(transformPoint(base), m_xfm.multiplyVector(direction));
}

void WzGiXformImpl::rayDirProc(const WzGePoint3d& base, const WzGeVector3d& direction)
{
    destinationGeometry().rayDirProc(transformPoint(base), m_xfm.multiplyVector(direction));
}

void WzGiXformImpl::meshProc(std::uint32_t rows, std::uint32_t columns, const WzGePoint3d* pVertices,
                             const WzGiEdgeData* pEdgeData, const WzGiFaceData* pFaceData,
                             const WzGiVertexData* pVertexData)
{
    const std::uint64_t n = std::uint64_t(rows) * columns;
    if (n > 0xFFFFFFFFu) return; // no vertex array can hold that many
    const WzGePoint3d* p = transformPoints(std::uint32_t(n), pVertices);
    const WzGiVertexData* pV = transformVertexNormals(std::uint32_t(n), pVertexData);
    const WzGiFaceData* pF = pFaceData;
    if (pFaceData && pFaceData->normals() && rows > 1 && columns > 1)
    {
        const std::uint64_t faces = std::uint64_t(rows - 1) * (columns - 1);
        m_faceNormals.resize(std::size_t(faces));
        for (std::uint64_t i = 0; i < faces; ++i)
            m_faceNormals[std::size_t(i)] = transformNormalVector(pFaceData->normals()[i]);
        m_faceData = *pFaceData;
        m_faceData.setNormals(m_faceNormals.data());
        pF = &m_faceData;
    }
    destinationGeometry().meshProc(rows, columns, p, pEdgeData, pF, pV);
}

void WzGiXformImpl::shellProc(std::uint32_t numVertices, const WzGePoint3d* pVertices, std::int32_t faceListSize,
                              const std::int32_t* pFaceList, const WzGiEdgeData* pEdgeData,
                              const WzGiFaceData* pFaceData, const WzGiVertexData* pVertexData)
{
    const WzGePoint3d* p = transformPoints(numVertices, pVertices);
    const WzGiVertexData* pV = transformVertexNormals(numVertices, pVertexData);
    const WzGiFaceData* pF = transformFaceNormals(faceListSize, pFaceList, pFaceData);
    const std::int32_t* pList = pFaceList;
    const WzGiEdgeData* pE = pEdgeData;
    if (m_bMirrored && pFaceList && faceListSize > 0)
    {
        pE = reverseEdges(faceListSize, pFaceList, pEdgeData);
        reverseFaceLoops(faceListSize, pFaceList, m_faceList);
        pList = m_faceList.data();
    }
    destinationGeometry().shellProc(numVertices, p, faceListSize, pList, pE, pF, pV);
}

void WzGiXformImpl::ttfPolyDrawProc(std::uint32_t numVertices, const WzGePoint3d* pVertices,
                                    std::uint32_t faceListSize, const std::int32_t* pFaceList,
                                    const std::uint8_t* pPointTypes, const WzGiFaceData* pFaceData)
{
    if (faceListSize > 0x7FFFFFFFu) return;
    const std::int32_t size = std::int32_t(faceListSize);
    const WzGePoint3d* p = transformPoints(numVertices, pVertices);
    const WzGiFaceData* pF = transformFaceNormals(size, pFaceList, pFaceData);
    const std::int32_t* pList = pFaceList;
    if (m_bMirrored && pFaceList && size > 0)
    {
        reverseFaceLoops(size, pFaceList, m_faceList);
        pList = m_faceList.data();
    }
    destinationGeometry().ttfPolyDrawProc(numVertices, p, faceListSize, pList, pPointTypes, pF);
}

void WzGiXformImpl::circleProc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                               const WzGeVector3d* pExtrusion)
{
    if (m_bPerspective)
    {
        WzGeCircArc3d& c = scratchCircle();
        c.set(center, normal, radius);
        sendSampledCurve(c, 0.0, kTwoPi, &normal, pExtrusion, true);
        return;
    }
    if (m_kind == kWzGiXformShapePreserving || m_kind == kWzGiXformTranslation || m_kind == kWzGiXformIdentity)
    {
        WzGeVector3d n = m_xfm.multiplyVector(normal);
        // Divided by its length: a tiny scale leaves a normal shorter than
        // the default tolerance, which normalize() would refuse.
        const double len = n.length();
        if (len > 0.0 && std::isfinite(len)) n = WzGeVector3d(n.x / len, n.y / len, n.z / len);
        destinationGeometry().circleProc(transformPoint(center), radius * m_scale, n, transformExtrusion(pExtrusion));
        return;
    }
    if (radius == 0.0)
    {
        const WzGePoint3d c = transformPoint(center);
        destinationGeometry().polylineProc(1, &c, nullptr, transformExtrusion(pExtrusion), -1);
        return;
    }
    WzGeCircArc3d& c = scratchCircle();
    c.set(center, normal, radius);
    WzGeEllipArc3d& e = scratchEllipse();
    e.set(c);
    e.transformBy(m_xfm);
    const WzGePoint3d ends[2] = {e.startPoint(), e.startPoint()};
    destinationGeometry().ellipArcProc(e, ends, 2, transformExtrusion(pExtrusion));
}

void WzGiXformImpl::circle3ptProc(const WzGePoint3d& first, const WzGePoint3d& second, const WzGePoint3d& third,
                                  const WzGeVector3d* pExtrusion)
{
    if (m_kind == kWzGiXformShapePreserving && !m_bPerspective)
    {
        destinationGeometry().circle3ptProc(transformPoint(first), transformPoint(second), transformPoint(third),
                                            transformExtrusion(pExtrusion));
        return;
    }
    WzGeCircArc3d& c = scratchCircle();
    WzGeArcStatus status = kStatusOk;
    c.set(first, second, third, status);
    if (status == kStatusOk)
    {
        if (m_bPerspective)
        {
            const WzGeVector3d n = c.normal();
            c.setAngles(0.0, kTwoPi);
            sendSampledCurve(c, 0.0, kTwoPi, &n, pExtrusion, true);
            return;
        }
        c.setAngles(0.0, kTwoPi);
        WzGeEllipArc3d& e = scratchEllipse();
        e.set(c);
        e.transformBy(m_xfm);
        destinationGeometry().ellipArcProc(e, nullptr, 2, transformExtrusion(pExtrusion));
        return;
    }
    const WzGePoint3d pts[3] = {first, second, third};
    if (status == kStatusCollinear)
        destinationGeometry().polylineProc(3, transformPoints(3, pts), nullptr, transformExtrusion(pExtrusion), -1);
    else
        destinationGeometry().polylineProc(1, transformPoints(1, pts), nullptr, transformExtrusion(pExtrusion), -1);
}

void WzGiXformImpl::circArc3ptProc(const WzGePoint3d& start, const WzGePoint3d& point, const WzGePoint3d& end,
                                   std::int32_t arcType, const WzGeVector3d* pExtrusion)
{
    if (m_kind == kWzGiXformShapePreserving && !m_bPerspective)
    {
        destinationGeometry().circArc3ptProc(transformPoint(start), transformPoint(point), transformPoint(end),
                                             arcType, transformExtrusion(pExtrusion));
        return;
    }
    WzGeCircArc3d& c = scratchCircle();
    WzGeArcStatus status = kStatusOk;
    c.set(start, point, end, status);
    if (status != kStatusOk)
    {
        const WzGePoint3d pts[3] = {start, point, end};
        if (arcType != 0 && !m_bPerspective)
            destinationGeometry().polygonProc(3, transformPoints(3, pts), nullptr, transformExtrusion(pExtrusion));
        else if (m_bPerspective)
            polylineProc(3, pts, nullptr, pExtrusion, -1);
        else
            destinationGeometry().polylineProc(3, transformPoints(3, pts), nullptr, transformExtrusion(pExtrusion), -1);
        return;
    }
    if (m_bPerspective)
    {
        const WzGeVector3d n = c.normal();
        sendSampledCurve(c, c.startAng(), c.endAng(), &n, pExtrusion, false);
        return;
    }
    WzGeEllipArc3d& e = scratchEllipse();
    e.set(c);
    e.transformBy(m_xfm);
    const WzGePoint3d ends[2] = {transformPoint(start), transformPoint(end)};
    destinationGeometry().ellipArcProc(e, ends, std::uint32_t(arcType), transformExtrusion(pExtrusion));
}

void WzGiXformImpl::circArcProc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                                const WzGeVector3d& startVector, double sweepAngle, std::int32_t arcType,
                                const WzGeVector3d* pExtrusion)
{
    if (m_kind == kWzGiXformShapePreserving && !m_bPerspective)
    {
        // The normal counts by its direction only: a normal that already
        // carries a scale (an arc recorded at the output and played again
        // under a placement) would otherwise be scaled once more by every
        // transform it passes and at last overflow.
        const double normalLength = normal.length();
        const WzGeVector3d unit = normalLength > 0.0 && std::isfinite(normalLength) ? normal / normalLength : normal;
        const WzGeVector3d v = m_xfm.multiplyVector(startVector);
        const WzGeVector3d w = m_xfm.multiplyVector(unit.crossProduct(startVector));
        // (M V) x (M (N x V)) keeps the sweep's sense under mirroring.
        destinationGeometry().circArcProc(transformPoint(center), radius * m_scale, v.crossProduct(w), v, sweepAngle,
                                          arcType, transformExtrusion(pExtrusion));
        return;
    }
    if (!std::isfinite(sweepAngle)) return;
    WzGeCircArc3d& c = scratchCircle();
    // A negative sweep runs the other way round the normal.
    const WzGeVector3d n = sweepAngle < 0.0 ? -normal : normal;
    const double sweep = std::fabs(sweepAngle);
    c.set(center, n, startVector, radius, 0.0, sweep);
    if (m_bPerspective)
    {
        sendSampledCurve(c, 0.0, sweep, &normal, pExtrusion, false);
        return;
    }
    WzGeEllipArc3d& e = scratchEllipse();
    e.set(c);
    e.transformBy(m_xfm);
    destinationGeometry().ellipArcProc(e, nullptr, std::uint32_t(arcType), transformExtrusion(pExtrusion));
}

void WzGiXformImpl::ellipArcProc(const WzGeEllipArc3d& arc, const WzGePoint3d* pEndPointOverrides,
                                 std::uint32_t arcType, const WzGeVector3d* pExtrusion)
{
    if (m_bPerspective)
    {
        const WzGeVector3d n = arc.normal();
        sendSampledCurve(arc, arc.startAng(), arc.endAng(), &n, pExtrusion, false);
        return;
    }
    WzGeEllipArc3d& e = scratchEllipse();
    e = arc;
    e.transformBy(m_xfm);
    WzGePoint3d ends[2];
    if (pEndPointOverrides)
    {
        ends[0] = transformPoint(pEndPointOverrides[0]);
        ends[1] = transformPoint(pEndPointOverrides[1]);
    }
    destinationGeometry().ellipArcProc(e, pEndPointOverrides ? ends : nullptr, arcType, transformExtrusion(pExtrusion));
}

void WzGiXformImpl::nurbsProc(const WzGeNurbCurve3d& curve)
{
    WzGeNurbCurve3d& c = scratchNurbs();
    wzGiCopyNurbsWithoutFit(curve, c);
    c.transformBy(m_xfm);
    destinationGeometry().nurbsProc(c);
}

void WzGiXformImpl::textProc(const WzGePoint3d& position, const WzGeVector3d& direction,
                             const WzGeVector3d& upVector, const char16_t* pMsg, std::int32_t length, bool raw,
                             const WzGiTextStyle* pStyle, const WzGeVector3d* pExtrusion)
{
    destinationGeometry().textProc(transformPoint(position), m_xfm.multiplyVector(direction),
                                   m_xfm.multiplyVector(upVector), pMsg, length, raw, pStyle,
                                   transformExtrusion(pExtrusion));
}

void WzGiXformImpl::textProc2(const WzGePoint3d& position, const WzGeVector3d& direction,
                              const WzGeVector3d& upVector, const char16_t* pMsg, std::int32_t length, bool raw,
                              const WzGiTextStyle* pStyle, const WzGeVector3d* pExtrusion,
                              const WzGePoint3d* pTextBox)
{
    destinationGeometry().textProc2(transformPoint(position), m_xfm.multiplyVector(direction),
                                    m_xfm.multiplyVector(upVector), pMsg, length, raw, pStyle,
                                    transformExtrusion(pExtrusion), pTextBox);
}

void WzGiXformImpl::shapeProc(const WzGePoint3d& position, const WzGeVector3d& direction,
                              const WzGeVector3d& upVector, std::int32_t shapeNumber, const WzGiTextStyle* pStyle,
                              const WzGeVector3d* pExtrusion)
{
    destinationGeometry().shapeProc(transformPoint(position), m_xfm.multiplyVector(direction),
                                    m_xfm.multiplyVector(upVector), shapeNumber, pStyle,
                                    transformExtrusion(pExtrusion));
}

void WzGiXformImpl::rasterProc(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v,
                               const WzGiRasterImage* pImage, const WzGePoint2d* pBoundary,
                               std::uint32_t numBoundaryPoints, bool transparency, double brightness,
                               double contrast, double fade)
{
    if (m_bPerspective && pImage)
    {
        WzGePoint3d o = origin;
        WzGeVector3d tu = u, tv = v;
        std::vector<WzGePoint2d> boundary(pBoundary, pBoundary + (pBoundary ? numBoundaryPoints : 0u));
        WzGiPerspectiveImagePlacement placement = WzGiPerspectiveImagePlacement::kEdgeOn;
        const WzGiRasterImagePtr pPlaced =
            makePerspectiveRasterImage(pImage, o, tu, tv, boundary, m_xfm, false, &placement);
        if (placement == WzGiPerspectiveImagePlacement::kEdgeOn)
        {
            // Seen edge-on there is nothing to show, and the resampled
            // picture would have no bound.
            ++m_droppedImages;
            return;
        }
        if (placement == WzGiPerspectiveImagePlacement::kUnchanged)
        {
            destinationGeometry().rasterProc(o, tu, tv, pImage, pBoundary, numBoundaryPoints, transparency,
                                             brightness, contrast, fade);
            return;
        }
        destinationGeometry().rasterProc(o, tu, tv, pPlaced.get(), boundary.data(),
                                         static_cast<std::uint32_t>(boundary.size()), transparency, brightness,
                                         contrast, fade);
        return;
    }
    const WzGePoint3d o = transformPoint(origin);
    WzGeVector3d tu = m_xfm.multiplyVector(u);
    WzGeVector3d tv = m_xfm.multiplyVector(v);
    if (m_bPerspective)
    {
        tu = transformPoint(origin + u) - o;
        tv = transformPoint(origin + v) - o;
    }
    destinationGeometry().rasterProc(o, tu, tv, pImage, pBoundary, numBoundaryPoints, transparency, brightness,
                                     contrast, fade);
}

void WzGiXformImpl::metafileProc(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v,
                                 const WzGiMetafile* pMetafile, bool dcAligned, bool allowClipping)
{
    destinationGeometry().metafileProc(transformPoint(origin), m_xfm.multiplyVector(u), m_xfm.multiplyVector(v),
                                       pMetafile, dcAligned, allowClipping);
}

void WzGiXformImpl::extentsProc(const WzGeExtents3d& extents, bool bTransform)
{
    if (!bTransform || !extents.isValidExtents())
    {
        // An empty box would turn into the whole space once its corners
        // were ordered.
        destinationGeometry().extentsProc(extents, bTransform);
        return;
    }
    WzGeExtents3d box = extents;
    box.transformBy(m_xfm);
    destinationGeometry().extentsProc(box, bTransform);
}

std::int32_t WzGiXformImpl::queryProc(std::int32_t query, void* pData)
{
    return destinationGeometry().queryProc(query, pData);
}

bool WzGiXformImpl::ttfCharProc(char16_t ch, const WzGePoint3d& position, const WzGeBoundBlock3d* pBlock)
{
    if (!pBlock) return destinationGeometry().ttfCharProc(ch, transformPoint(position), nullptr);
    WzGeBoundBlock3d block;
    transformBlock(*pBlock, block);
    return destinationGeometry().ttfCharProc(ch, transformPoint(position), &block);
}

void WzGiXformImpl::boundaryInfoProc(const WzGeBoundBlock3d& block, std::uint32_t& flags)
{
    if (m_kind == kWzGiXformIdentity)
    {
        destinationGeometry().boundaryInfoProc(block, flags);
        return;
    }
    WzGeBoundBlock3d out;
    transformBlock(block, out);
    flags |= 1u;
    const bool kindTwoUp = m_kind >= kWzGiXformScaledOrtho && m_kind <= kWzGiXformDegenerate;
    if (kindTwoUp) flags |= 2u;
    if (m_kind == kWzGiXformDegenerate || (m_bPerspective && kindTwoUp)) flags |= 4u;
    destinationGeometry().boundaryInfoProc(out, flags);
}

void WzGiXformImpl::polypointProc(std::uint32_t numPoints, const WzGePoint3d* pPoints,
                                  const WzCmEntityColor* pColors, const std::uint32_t* pTransparency,
                                  const WzGeVector3d* pNormals, const WzGeVector3d* pExtrusions,
                                  const std::int64_t* pSubEntMarkers, std::int32_t pointSize)
{
    const WzGePoint3d* p = transformPoints(numPoints, pPoints);
    const WzGeVector3d* pN = nullptr;
    const WzGeVector3d* pE = nullptr;
    if (pNormals && numPoints)
    {
        m_vertexNormals.resize(numPoints);
        for (std::uint32_t i = 0; i < numPoints; ++i) m_vertexNormals[i] = transformNormalVector(pNormals[i]);
        pN = m_vertexNormals.data();
    }
    if (pExtrusions && numPoints)
    {
        m_faceNormals.resize(numPoints);
        for (std::uint32_t i = 0; i < numPoints; ++i) m_faceNormals[i] = m_xfm.multiplyVector(pExtrusions[i]);
        pE = m_faceNormals.data();
    }
    destinationGeometry().polypointProc(numPoints, p, pColors, pTransparency, pN, pE, pSubEntMarkers, pointSize);
}

void WzGiXformImpl::rowOfDotsProc(std::uint32_t numDots, const WzGePoint3d& start, const WzGeVector3d& step)
{
    destinationGeometry().rowOfDotsProc(numDots, transformPoint(start), m_xfm.multiplyVector(step));
}

void WzGiXformImpl::edgeProc(const WzArray<WzGeCurve2d*>& edges, const WzGeMatrix3d* pXform)
{
    const WzGeMatrix3d m = pXform ? m_xfm * *pXform : m_xfm;
    destinationGeometry().edgeProc(edges, &m);
}
