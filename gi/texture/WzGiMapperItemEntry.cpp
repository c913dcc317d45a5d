/*
 * Computes texture coordinates for vertices from a mapper record. A set-up call merges the
 * drawable's mapper with the material's, and updateTransforms then derives an input and an output
 * transform from the result and the object transform. When mapping, a vertex passes through the
 * inverse model and the input transform, is projected to (u, v) by the record's projection, and
 * goes through the output transform. The vertex transform and the texture transform are cached
 * behind flag bits that setters clear. A matrix that cannot be inverted does not throw; it makes
 * the mapping calls return an error.
 */
#include "gi/texture/WzGiMapperItemEntry.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "gi/texture/WzGiMappingIterator.h"
#include "runtime/errors/WzError.h"

namespace
{
constexpr double kMapperPi = 3.14159265358979323846;
// Absolute tolerance, used for box sides, distances from the axis and components of normals.
constexpr double kMapperTol = 1e-10;

enum mapperEntryFlags : std::uint32_t
{
    // Set while the entry was built from a drawable mapper and a material mapper; it changes how
    // extents are used and rules out an input origin. The other two bits say that m_vertex and
    // m_texture match the matrices they derive from.
    kMapperSeparateMappers = 0x1,
    kMapperVertexTransformCurrent = 0x2,
    kMapperTextureTransformCurrent = 0x4,
};

// The inverse of an affine matrix, or false (the identity given) for a
// singular or non-finite one, or one whose inverse overflows: mapping stops
// for that call instead of the geometry error handler throwing out of
// drawing, or of coordinates that are no numbers.
bool mapperInvertMapping(const WzGeMatrix3d& m, WzGeMatrix3d& out)
{
    const double d = m.det();
    // The determinant of a uniform scaling is the cube of the factor: 1e-3 gives 1e-9 and passes,
    // 1e-101 gives 1e-303 and is refused.
    if (std::isfinite(d) && std::fabs(d) >= 1e-300 && m.isFinite())
    {
        out = m.inverse();
        // A determinant that passes does not rule out overflow: scalings of 1e-309, 1e10 and 1
        // have the determinant 1e-299, yet the first inverts to 1e309, beyond a double.
        if (out.isFinite()) return true;
    }
    out = WzGeMatrix3d::kIdentity;
    return false;
}

// Writes the diagonal alone and relies on a new matrix being the identity elsewhere.
WzGeMatrix3d mapperScaling(double sx, double sy, double sz) noexcept
{
    WzGeMatrix3d m;
    m.entry[0][0] = sx;
    m.entry[1][1] = sy;
    m.entry[2][2] = sz;
    return m;
}

double mapperColumnLength(const WzGeMatrix3d& m, int c) noexcept
{
    // The length of a column is the scale the matrix applies along that axis, whatever its
    // rotation; a column (3, 4, 0) gives 5.
    return std::sqrt(m.entry[0][c] * m.entry[0][c] + m.entry[1][c] * m.entry[1][c] + m.entry[2][c] * m.entry[2][c]);
}

// Around the z axis from 0 to 1; 0.5 on the axis.
double mapperAngleAround(double x, double y, double tol) noexcept
{
    if (std::fabs(x) <= tol && std::fabs(y) <= tol) return 0.5;
    // Negating both arguments puts the jump on the positive x axis. (1, 0) gives 0, (0, 1) gives
    // 0.25, (-1, 0) gives 0.5 and (0, -1) gives 0.75, with values near 1 just before the turn
    // closes.
    return (std::atan2(-y, -x) + kMapperPi) / (2.0 * kMapperPi);
}

double mapperPolarV(const WzGePoint3d& p) noexcept
{
    // Runs from 0 at the bottom pole to 1 at the top: (0, 0, -1) gives 0, a point with z = 0 off
    // the axis 0.5, and (0, 0, 1) gives 1.
    return (kMapperPi - std::atan2(std::hypot(p.x, p.y), p.z)) / kMapperPi;
}

WzGeVector3d mapperUnitOrZero(const WzGeVector3d& v) noexcept
{
    const double l = v.length();
    // Dividing by a zero or infinite length would spread NaN into the coordinates, so such a
    // vector becomes zero, which callers must expect.
    return l > 0.0 && std::isfinite(l) ? v * (1.0 / l) : WzGeVector3d();
}

WzGeVector3d mapperApplyLinear(const WzGeMatrix3d& m, const WzGeVector3d& n) noexcept
{
    // Leaves the translation out, since a normal is a direction. The result is not brought back to
    // unit length.
    return {m.entry[0][0] * n.x + m.entry[0][1] * n.y + m.entry[0][2] * n.z,
            m.entry[1][0] * n.x + m.entry[1][1] * n.y + m.entry[1][2] * n.z,
            m.entry[2][0] * n.x + m.entry[2][1] * n.y + m.entry[2][2] * n.z};
}

WzGePoint3d mapperApplyAffine(const WzGeMatrix3d& m, const WzGePoint3d& p) noexcept
{
    WzGePoint3d q = p;
    q.transformBy(m);
    return q;
}

void mapperToOutput(const WzGeMatrix3d& out, double u, double v, double* pPair) noexcept
{
    // Treats the pair as the point (u, v, 0), so the third column plays no part. With a scale of 2
    // and a shift of 0.5 along u, 0.25 becomes 1.0.
    pPair[0] = out.entry[0][0] * u + out.entry[0][1] * v + out.entry[0][3];
    pPair[1] = out.entry[1][0] * u + out.entry[1][1] * v + out.entry[1][3];
}

// The row of a projection code: 1 planar, 2 box, ..., any other code box.
int mapperProjectionIndex(std::int32_t code) noexcept
{
    // The result indexes kMapperRows and selects the case in project(), so the three must keep the
    // same order.
    switch (code)
    {
    case WzGiMapperItemEntry::kPlanar: return 0;
    case WzGiMapperItemEntry::kCylinder: return 2;
    case WzGiMapperItemEntry::kSphere: return 3;
    case WzGiMapperItemEntry::kNormalPlanar: return 4;
    case WzGiMapperItemEntry::kNormalPlanarFace: return 5;
    case WzGiMapperItemEntry::kUnrolledCylinder: return 6;
    case WzGiMapperItemEntry::kUnrolledCylinderPlanarCaps: return 7;
    case WzGiMapperItemEntry::kUnrolledSphere: return 8;
    default: return 1;
    }
}

struct mapperProjectionRow
{
    bool needsNormals;
    // True where one normal has to serve the whole face, so that vertex normals do not send its
    // corners to different projections.
    bool faceNormalOnly;
};
// Row 2, the cylinder, uses no normal in its projection; it asks for them because runPass uses
// them to find caps.
constexpr mapperProjectionRow kMapperRows[9] = {
    {false, false}, {true, true}, {true, false}, {false, false}, {true, false},
    {true, true},   {false, false}, {true, false}, {false, false},
};

bool mapperIsSeamAware(int index) noexcept
{
    // Cylinder and sphere, whose u jumps from 1 back to 0. They are mapped face by face where the
    // input allows, so that the jump can be mended within a face.
    return index == 2 || index == 3;
}

// The right-hand normal of a pass's vertices (zero for fewer than three or
// a degenerate fan).
WzGeVector3d mapperPassNormal(WzGiMappingIterator& it)
{
    it.restart();
    if (it.isDone()) return {};
    // Copied, because the iterator moves on while the fan is still measured from this vertex.
    const WzGePoint3d p0 = it.vertex();
    if (!it.next()) return {};
    WzGePoint3d prev = it.vertex();
    WzGeVector3d first, second;
    while (it.next())
    {
        const WzGePoint3d& cur = it.vertex();
        // The factors are in reverse order, hence the -1 at the end. For (0,0,0), (1,0,0), (0,1,0)
        // the product is (0, 0, -1) and the normal returned is (0, 0, 1).
        const WzGeVector3d c = (cur - p0).crossProduct(prev - p0);
        // Fan triangles that turn against the first sum are gathered apart. If the two sums
        // cancel, as in a symmetric figure of eight, the second alone still gives a direction.
        if (c.dotProduct(first) >= 0.0)
            first += c;
        else
            second += c;
        prev = cur;
    }
    const WzGeVector3d total = first + second;
    if (total.length() > 0.0) return mapperUnitOrZero(total) * -1.0;
    return mapperUnitOrZero(second) * -1.0;
}

// Index lists name vertices inside the count; a shell loop longer than the
// list is cut as the shell walk cuts it.
bool mapperListInRange(std::int32_t vertexCount, std::int32_t listSize, const std::int32_t* pList, std::int32_t kind)
{
    auto inRange = [vertexCount](std::int32_t i) { return i >= 0 && i < vertexCount; };
    if (kind != WzGiMapperItemEntry::kShellFaceList)
        return std::all_of(pList, pList + listSize, inRange);
    std::int64_t pos = 0;
    while (pos < listSize)
    {
        // Each loop is a count followed by that many indices, and the sign of the count is
        // ignored. {3,0,1,2,-3,4,5,6} is read as loops at 0 and 4. In {5,0,1} the 5 is cut to the
        // 2 entries left. Widening to 64 bits first keeps the most negative count from
        // overflowing.
        const std::int64_t n = std::min<std::int64_t>(std::llabs(std::int64_t(pList[pos])), listSize - pos - 1);
        for (std::int64_t k = 1; k <= n; ++k)
            if (!inRange(pList[pos + k])) return false;
        pos += n + 1;
    }
    return true;
}

// m_vertex is m_input times the inverse of m_model, rebuilt on demand. m_object is only a source:
// it reaches the mapping when updateTransforms turns it into m_input or m_output. After
// setMappers, m_mapper holds the merged record, whose transform is the material's.
class WzGiMapperItemEntryImpl : public WzGiMapperItemEntry
{
public:
    const WzGiMapperRecord& mapper() const override { return m_mapper; }
    void setMapperAndObject(const WzGiMapperRecord& mapper, const WzGeMatrix3d& object) override
    {
        setMapper(mapper);
        setObjectTransform(object);
        // setMappers raises the flag on every path, so the one-mapper forms have to clear it
        // afterwards.
        m_flags &= ~kMapperSeparateMappers;
    }
    void setMapper(const WzGiMapperRecord& mapper) override
    {
        setMappers(mapper, mapper);
        m_flags &= ~kMapperSeparateMappers;
    }
    void setMappersAndObject(const WzGiMapperRecord& mapper, const WzGiMapperRecord& materialMapper,
                             const WzGeMatrix3d& object) override
    {
        setMappers(mapper, materialMapper);
        setObjectTransform(object);
    }
    void setMappers(const WzGiMapperRecord& mapper, const WzGiMapperRecord& materialMapper) override;
    const WzGeMatrix3d& inputTransform() const override { return m_input; }
    void setInputTransform(const WzGeMatrix3d& m) override
    {
        // The matrix is used as given, not inverted, which is why an earlier failed inversion no
        // longer counts. updateTransforms replaces it when the record follows the object's extents
        // or matrix.
        m_input = m;
        m_inputSingular = false;
        m_flags &= ~kMapperVertexTransformCurrent;
    }
    const WzGeMatrix3d& modelTransform() const override { return m_model; }
    void setModelTransform(const WzGeMatrix3d& m) override
    {
        m_model = m;
        m_flags &= ~kMapperVertexTransformCurrent;
    }
    const WzGeMatrix3d& objectTransform() const override { return m_object; }
    // No flag is cleared, since no cache derives from m_object directly; the change takes effect
    // with the next updateTransforms.
    void setObjectTransform(const WzGeMatrix3d& m) override { m_object = m; }
    void setObjectExtents(const WzGeExtents3d& extents) override;
    void setObjectPoints(std::int32_t count, const WzGePoint3d* pPoints) override;
    const WzGeMatrix3d& outputTransform() const override { return m_output; }
    void setOutputTransform(const WzGeMatrix3d& m) override { m_output = m; }
    void updateTransforms() override;
    WzResult mapCoords(std::int32_t vertexCount, const WzGePoint3d* pVertices, double* pCoords, std::int32_t listSize,
                       const std::int32_t* pList, std::int32_t listKind, const WzGeVector3d* pNormal,
                       const WzGeVector3d* pFaceNormals, const WzGeVector3d* pVertexNormals) override;
    WzResult mapPoints(const WzGePoint3d* pPoints, const WzGeVector3d& normal, double* pCoords) override;
    WzResult mapTriangle(const WzGePoint3d* pPoints, double* pCoords) override;
    WzResult transformTextureCoords(const double* pCoords, double* pOut, std::int32_t count) override;
    bool hasSeparateMappers() const override { return (m_flags & kMapperSeparateMappers) != 0; }
    bool fitsObjectExtents() const override { return m_mapper.m_autoTransform == kObjectExtents; }
    bool fitsObjectMatrix() const override { return m_mapper.m_autoTransform == kObjectMatrix; }
    bool needsVertexData() const override { return fitsObjectExtents() || takesInputOrigin(); }
    bool takesInputOrigin() const override
    {
        // An origin makes sense only where updateTransforms leaves m_input alone and no drawable
        // mapper has supplied it.
        return !hasSeparateMappers() && !fitsObjectExtents() && !fitsObjectMatrix();
    }
    void setInputOrigin(const WzGePoint3d& origin) override
    {
        // Moves the origin to zero: with origin (5, 2, 0), the vertex (6, 2, 0) is projected as
        // (1, 0, 0).
        setInputTransform(WzGeMatrix3d::translation(WzGePoint3d::kOrigin - origin));
    }
    void setInputOriginFromPoints(std::int32_t count, const WzGePoint3d* pPoints) override;

    void copyContentsFrom(const WzRxObject* pSource) override;

private:
    // The vertex transform made current; false while it cannot be made.
    bool refreshVertexTransform();
    // One pass of the projection over the iterator's vertices.
    void runPass(int index, WzGiMappingIterator& it);
    void genericPass(int index, WzGiMappingIterator& it);
    void seamPass(int index, WzGiMappingIterator& it);
    void project(int index, const WzGePoint3d& p, const WzGeVector3d& n, double& u, double& v) const;
    // Hands the pass its normals (computing a face normal when none is
    // given) and runs it.
    void normalsAndRun(int index, WzGiMappingIterator& it, const WzGeVector3d* pNormal,
                       const WzGeVector3d* pFaceNormal, const WzGeVector3d* pFaceNormals,
                       const WzGeVector3d* pVertexNormals, std::int32_t firstIndex);

    WzGiMapperRecord m_mapper;
    // m_savedMapper keeps the drawable mapper's transform uninverted, because m_mapper.m_transform
    // is overwritten with the material's and updateTransforms needs the former again.
    WzGeMatrix3d m_input, m_model, m_object, m_output, m_savedMapper, m_vertex, m_texture;
    std::uint32_t m_flags = 0;
    // The last inversion of the input chain failed (the input transform
    // holds the identity in its place).
    bool m_inputSingular = false;
    // Kept apart from the input's flag because the two inverses are refreshed at different times.
    bool m_modelSingular = false;
    // Scratch of a seam-aware pass (per call, not kept for the renderer).
    std::vector<WzGePoint3d> m_points;
    std::vector<double> m_us, m_vs;
};

void WzGiMapperItemEntryImpl::setMappers(const WzGiMapperRecord& mapper, const WzGiMapperRecord& materialMapper)
{
    m_flags |= kMapperSeparateMappers;
    // The argument may be the entry's own record: copy before writing.
    const WzGiMapperRecord given = mapper;
    const WzGiMapperRecord material = materialMapper;
    m_mapper = given;
    // Only a drawable mapper set to inherit takes the material's mode. If the material inherits as
    // well, the value stays and updateTransforms uses the object transform as output.
    if (m_mapper.m_autoTransform == kInheritAutoTransform) m_mapper.m_autoTransform = material.m_autoTransform;
    // The drawable mapper's transform acts inverted on the vertices, while the material's, stored
    // below, acts on the projected result.
    m_inputSingular = !mapperInvertMapping(given.m_transform, m_input);
    m_flags &= ~kMapperVertexTransformCurrent;
    m_savedMapper = given.m_transform;
    m_mapper.m_transform = material.m_transform;
    m_flags &= ~kMapperTextureTransformCurrent;
    // Zero means "not given" in these three fields: projection 0 over a material's 3 gives 3,
    // while a nonzero value wins.
    if (m_mapper.m_projection == 0) m_mapper.m_projection = material.m_projection;
    if (m_mapper.m_uTiling == 0) m_mapper.m_uTiling = material.m_uTiling;
    if (m_mapper.m_vTiling == 0) m_mapper.m_vTiling = material.m_vTiling;
    // A set-up drops the model transform, so setModelTransform has to be repeated after it. The
    // object transform is kept.
    m_model = WzGeMatrix3d::kIdentity;
}

void WzGiMapperItemEntryImpl::updateTransforms()
{
    m_output = m_mapper.m_transform;
    switch (m_mapper.m_autoTransform)
    {
    case kInheritAutoTransform: m_output = m_object; break;
    case kObjectExtents:
        if (m_flags & kMapperSeparateMappers)
        {
            const WzGeMatrix3d s =
                mapperScaling(mapperColumnLength(m_object, 0), mapperColumnLength(m_object, 1), mapperColumnLength(m_object, 2));
            // With a drawable mapper only the object's size counts, not its position or rotation.
            // If the mapper is the identity and the object 2 wide, x = 1 becomes 0.5. Without one,
            // the branch below inverts the whole object matrix, translation included.
            m_inputSingular = !mapperInvertMapping(m_savedMapper * s, m_input);
        }
        else
            m_inputSingular = !mapperInvertMapping(m_object, m_input);
        break;
    case kObjectMatrix: m_inputSingular = !mapperInvertMapping(m_object, m_input); break;
    // Other modes keep the input transform left by setMappers or setInputTransform.
    default: break;
    }
    // m_input may just have changed, so the cache is dropped before the refresh. A failure is not
    // reported here; the mapping calls ask again and return it.
    m_flags &= ~kMapperVertexTransformCurrent;
    refreshVertexTransform();
}

bool WzGiMapperItemEntryImpl::refreshVertexTransform()
{
    if (!(m_flags & kMapperVertexTransformCurrent))
    {
        WzGeMatrix3d inverseModel;
        m_modelSingular = !mapperInvertMapping(m_model, inverseModel);
        // Read from the right: the model transform is undone first, then the input transform
        // applies.
        m_vertex = m_input * inverseModel;
        // Set even after a failed inversion. The two singular flags remember the failure, so later
        // calls return false without inverting again.
        m_flags |= kMapperVertexTransformCurrent;
    }
    return !m_inputSingular && !m_modelSingular;
}

void WzGiMapperItemEntryImpl::setObjectExtents(const WzGeExtents3d& extents)
{
    const WzGePoint3d& lo = extents.minPoint();
    const WzGePoint3d& hi = extents.maxPoint();
    auto size = [](double a, double b) {
        const double s = b - a;
        return std::fabs(s) <= kMapperTol ? 1.0 : s;
    };
    // Takes the unit cube onto the box, so its inverse brings the box to 0..1. From (2, 0, 0) to
    // (6, 3, 0) the scales are 4, 3 and 1, and (4, 1.5, 0) comes back as (0.5, 0.5, 0). The flat
    // side counts as 1, which keeps the matrix invertible.
    m_object = WzGeMatrix3d::translation(lo - WzGePoint3d::kOrigin) *
               mapperScaling(size(lo.x, hi.x), size(lo.y, hi.y), size(lo.z, hi.z));
}

void WzGiMapperItemEntryImpl::setObjectPoints(std::int32_t count, const WzGePoint3d* pPoints)
{
    WzGePoint3d lo(1e20, 1e20, 1e20), hi(-1e20, -1e20, -1e20);
    for (std::int32_t i = 0; pPoints && i < count; ++i)
    {
        const WzGePoint3d& p = pPoints[i];
        if (i == 0)
        {
            // The first point seeds both corners, so coordinates beyond the 1e20 start values are
            // still bounded correctly.
            lo = hi = p;
            continue;
        }
        lo = WzGePoint3d(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = WzGePoint3d(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
    setObjectExtents(WzGeExtents3d(lo, hi));
}

void WzGiMapperItemEntryImpl::setInputOriginFromPoints(std::int32_t count, const WzGePoint3d* pPoints)
{
    if (count <= 0 || !pPoints)
    {
        setInputTransform(WzGeMatrix3d::kIdentity);
        return;
    }
    WzGePoint3d lo = pPoints[0];
    for (std::int32_t i = 1; i < count; ++i)
        lo = WzGePoint3d(std::min(lo.x, pPoints[i].x), std::min(lo.y, pPoints[i].y), std::min(lo.z, pPoints[i].z));
    // The lowest corner becomes the origin, so no given point has a negative coordinate
    // afterwards: (5, 2, 0) and (3, 4, 0) give (3, 2, 0).
    setInputOrigin(lo);
}

void WzGiMapperItemEntryImpl::project(int index, const WzGePoint3d& p, const WzGeVector3d& n, double& u,
                                      double& v) const
{
    switch (index)
    {
    case 0:
        u = p.x, v = p.y;
        return;
    case 1:
    {
        const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
        // The largest component picks the side. The comparisons are strict, so ties go to x before
        // y before z: (1, 1, 0) takes x, and so does a zero normal. Opposite sides mirror u, so
        // that the image reads the same way round from outside.
        const int axis = ay > ax ? (az > ay ? 2 : 1) : (az > ax ? 2 : 0);
        if (axis == 0)
            u = n.x >= 0.0 ? p.y : 1.0 - p.y, v = p.z;
        else if (axis == 1)
            u = n.y >= 0.0 ? 1.0 - p.x : p.x, v = p.z;
        else
            u = n.z >= 0.0 ? p.x : 1.0 - p.x, v = p.y;
        return;
    }
    case 2:
        u = mapperAngleAround(p.x, p.y, kMapperTol), v = p.z;
        return;
    case 3:
        u = mapperAngleAround(p.x, p.y, kMapperTol), v = mapperPolarV(p);
        return;
    case 4:
    case 5:
    {
        // Without a usable normal the z axis is taken, which leaves the point unrotated.
        WzGeVector3d m = n.length() > kMapperTol ? mapperUnitOrZero(n) : WzGeVector3d::kZAxis;
        WzGeVector3d q(m.x, m.y, 0.0);
        double a = 0.0;
        if (q.length() > kMapperTol)
        {
            q = mapperUnitOrZero(q);
            // First a turn about z brings the normal's flat part to -y, then a tilt about x brings
            // it to +z, and the point follows both. For the normal (1, 0, 0) this ends in u = y
            // and v = z.
            a = q.angleTo(-WzGeVector3d::kYAxis, WzGeVector3d::kZAxis);
            m.transformBy(WzGeMatrix3d::rotation(a, WzGeVector3d::kZAxis));
        }
        const double t = m.angleTo(WzGeVector3d::kZAxis, WzGeVector3d::kXAxis);
        const WzGeMatrix3d r =
            WzGeMatrix3d::rotation(t, WzGeVector3d::kXAxis) * WzGeMatrix3d::rotation(a, WzGeVector3d::kZAxis);
        const WzGePoint3d q2 = mapperApplyAffine(r, p);
        u = q2.x, v = q2.y;
        return;
    }
    case 7:
        // A face across the axis maps flat; the others fall through to the unrolled wall.
        if (n.isParallelTo(WzGeVector3d::kZAxis))
        {
            u = p.x, v = p.y;
            return;
        }
        [[fallthrough]];
    case 6:
    {
        const double r = std::hypot(p.x, p.y);
        // Arc length instead of a fraction: (0, 2) lies a quarter turn round at radius 2, so u is
        // 2 * pi / 2, about 3.14. The absolute value makes both halves run from 0 to pi * r.
        u = r <= kMapperTol ? 0.0 : r * std::atan2(std::fabs(p.y), p.x);
        v = p.z;
        return;
    }
    default:
    {
        const double s = mapperAngleAround(p.x, p.y, kMapperTol);
        const double r = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        // Both values grow with the distance from the centre. (0, 2, 0) has s = 0.25 and r = 2, so
        // u is about 1.57 and v about 3.14.
        u = r * s * kMapperPi;
        v = r * (kMapperPi - std::atan2(std::hypot(p.x, p.y), p.z));
        return;
    }
    }
}

void WzGiMapperItemEntryImpl::genericPass(int index, WzGiMappingIterator& it)
{
    for (it.restart(); !it.isDone(); it.next())
    {
        const WzGePoint3d p = mapperApplyAffine(m_vertex, it.vertex());
        const WzGeVector3d* pN = it.normal();
        // A missing normal becomes the zero vector, for which project() has a fixed choice in the
        // box and normal cases.
        const WzGeVector3d n = pN ? mapperApplyLinear(m_vertex, *pN) : WzGeVector3d();
        double u = 0.0, v = 0.0;
        project(index, p, n, u, v);
        mapperToOutput(m_output, u, v, it.texCoord());
    }
}

void WzGiMapperItemEntryImpl::seamPass(int index, WzGiMappingIterator& it)
{
    m_points.clear();
    WzGeExtents3d box;
    bool any = false;
    for (it.restart(); !it.isDone(); it.next())
    {
        const WzGePoint3d p = mapperApplyAffine(m_vertex, it.vertex());
        m_points.push_back(p);
        if (!any)
            box.set(p, p), any = true;
        else
            box.addPoint(p);
    }
    const double diagonal = any ? (box.maxPoint() - box.minPoint()).length() : 0.0;
    // The tolerance grows with the pass, so a pole slightly off the axis through rounding is still
    // recognised: a diagonal of 100 gives 1e-4.
    const double tol = std::isfinite(diagonal) ? std::max(1e-6 * diagonal, kMapperTol) : kMapperTol;
    // Marks vertices on the axis, which have no angle; it cannot clash with a real u, which lies
    // between 0 and 1 here.
    constexpr double kOnAxis = -10.0;
    m_us.assign(m_points.size(), 0.0);
    double sum = 0.0, maxU = 0.0, minU = 1.0;
    std::size_t count = 0;
    std::vector<double>& vs = m_vs;
    vs.assign(m_points.size(), 0.0);
    for (std::size_t k = 0; k < m_points.size(); ++k)
    {
        const WzGePoint3d& p = m_points[k];
        vs[k] = index == 2 ? p.z : mapperPolarV(p);
        if (std::fabs(p.x) <= tol && std::fabs(p.y) <= tol)
        {
            m_us[k] = kOnAxis;
            continue;
        }
        const double u = mapperAngleAround(p.x, p.y, tol);
        m_us[k] = u;
        sum += u;
        ++count;
        maxU = std::max(maxU, u);
        minU = std::min(minU, u);
    }
    // A spread over half a turn is taken as a face crossing the jump. With 0.95 and 0.05 the
    // latter becomes 1.05, so the face spans 0.1 instead of running backwards across the texture.
    // The sum is corrected too, for the average below.
    if (count > 0 && maxU - minU > 0.5)
        for (double& u : m_us)
            if (u != kOnAxis && u < 0.5)
            {
                u += 1.0;
                sum += 1.0;
            }
    // Vertices on the axis take the mean u of the others, which centres the tip of a triangle at a
    // pole. 0.5 serves when no vertex has an angle.
    const double onAxis = count ? sum / double(count) : 0.5;
    std::size_t k = 0;
    // The second walk must visit the vertices in the order of the first, as k pairs them with the
    // stored values.
    for (it.restart(); !it.isDone() && k < m_points.size(); it.next(), ++k)
        mapperToOutput(m_output, m_us[k] == kOnAxis ? onAxis : m_us[k], vs[k], it.texCoord());
}

void WzGiMapperItemEntryImpl::runPass(int index, WzGiMappingIterator& it)
{
    if (index == 2)
    {
        // A cap facing along the axis maps flat.
        bool cap = true;
        for (it.restart(); cap && !it.isDone(); it.next())
        {
            const WzGeVector3d* pN = it.normal();
            const WzGeVector3d n = pN ? mapperApplyLinear(m_vertex, *pN) : WzGeVector3d();
            // One normal leaning off the axis makes the pass a wall. A missing normal is zero and
            // counts as pointing along the axis.
            cap = std::fabs(n.x) <= kMapperTol && std::fabs(n.y) <= kMapperTol;
        }
        if (cap)
        {
            genericPass(0, it);
            return;
        }
    }
    if (mapperIsSeamAware(index))
        seamPass(index, it);
    else
        genericPass(index, it);
}

void WzGiMapperItemEntryImpl::normalsAndRun(int index, WzGiMappingIterator& it, const WzGeVector3d* pNormal,
                                            const WzGeVector3d* pFaceNormal, const WzGeVector3d* pFaceNormals,
                                            const WzGeVector3d* pVertexNormals, std::int32_t firstIndex)
{
    const mapperProjectionRow& row = kMapperRows[index];
    if (!row.needsNormals)
    {
        // Clears normals left from an earlier face, as one iterator serves several passes.
        it.setNormals(nullptr, nullptr, nullptr);
        runPass(index, it);
        return;
    }
    // Order of preference: the normal for the whole call, the face's own, the vertex normal at the
    // first index, the array walked by the iterator, and last one computed from the vertices. A
    // firstIndex of -1 means there is no first vertex.
    const WzGeVector3d* pFace = pNormal ? pNormal : pFaceNormal;
    if (!pFace && pVertexNormals && firstIndex >= 0) pFace = pVertexNormals + firstIndex;
    const WzGeVector3d* pVertex = row.faceNormalOnly ? nullptr : pVertexNormals;
    // A face normal array walked by the iterator itself serves as well.
    const bool iteratorFaces = !pFace && pFaceNormals && it.hasFaceNormals();
    // Declared out here because the iterator is given its address and reads it during runPass.
    WzGeVector3d computed;
    if (!pFace && !iteratorFaces)
    {
        it.setNormals(nullptr, nullptr, nullptr);
        computed = mapperPassNormal(it);
        pFace = &computed;
    }
    it.setNormals(pFace, iteratorFaces ? pFaceNormals : nullptr, pVertex);
    runPass(index, it);
}

WzResult WzGiMapperItemEntryImpl::mapCoords(std::int32_t vertexCount, const WzGePoint3d* pVertices, double* pCoords,
                                            std::int32_t listSize, const std::int32_t* pList, std::int32_t listKind,
                                            const WzGeVector3d* pNormal, const WzGeVector3d* pFaceNormals,
                                            const WzGeVector3d* pVertexNormals)
{
    if (vertexCount < 0 || listSize < 0) return eInvalidInput;
    // Nothing to map or nowhere to write counts as success, and pCoords stays untouched.
    if (vertexCount == 0 || !pVertices || !pCoords) return eOk;
    if (pList && listSize > 0)
    {
        if (listKind < kShellFaceList || listKind > kPolygonList) return eInvalidInput;
        // Checked before any pass, so a bad index is refused with no coordinates written, and the
        // iterators below can follow the list without testing.
        if (!mapperListInRange(vertexCount, listSize, pList, listKind)) return eInvalidIndex;
    }
    else
        pList = nullptr;
    if (!refreshVertexTransform()) return eDegenerateGeometry;
    const int index = mapperProjectionIndex(m_mapper.m_projection);
    const bool faceByFace = mapperIsSeamAware(index);
    std::int32_t face = 0;
    // Captures face by reference, so it follows the counter as the loops advance.
    auto faceNormal = [&]() -> const WzGeVector3d* { return pFaceNormals ? pFaceNormals + face : nullptr; };
    if (!pList)
    {
        WzGiMappingIteratorSimple it;
        if (listKind == kTriangleList && faceByFace)
        {
            // One or two vertices left over after the last whole triangle get no coordinates. The
            // pair offset is 2 * k, computed in 64 bits since it can exceed the range of k.
            for (std::int32_t k = 0; k + 3 <= vertexCount; k += 3, ++face)
            {
                it.set(3, pVertices + k, pCoords + 2 * std::int64_t(k));
                normalsAndRun(index, it, pNormal, faceNormal(), nullptr,
                              pVertexNormals ? pVertexNormals + k : nullptr, 0);
            }
            return eOk;
        }
        it.set(vertexCount, pVertices, pCoords);
        normalsAndRun(index, it, pNormal, pFaceNormals, nullptr, pVertexNormals, 0);
        return eOk;
    }
    switch (listKind)
    {
    case kShellFaceList:
        if (faceByFace)
        {
            WzGiMappingIteratorPoly it;
            std::int64_t pos = 0;
            while (pos < listSize)
            {
                const std::int32_t n = std::int32_t(
                    std::min<std::int64_t>(std::llabs(std::int64_t(pList[pos])), listSize - pos - 1));
                if (n > 0)
                {
                    it.set(pVertices, pCoords, n, pList + pos + 1);
                    normalsAndRun(index, it, pNormal, faceNormal(), nullptr, pVertexNormals, pList[pos + 1]);
                }
                // Empty loops are counted too, which keeps the face normals in step with the list.
                ++face;
                pos += n + 1;
            }
        }
        else
        {
            WzGiMappingIteratorShell it;
            it.set(pVertices, pCoords, listSize, pList);
            // The first vertex is at pList[1], as pList[0] is a count; an empty first loop gives
            // -1.
            normalsAndRun(index, it, pNormal, nullptr, pFaceNormals, pVertexNormals,
                          listSize > 1 && pList[0] != 0 ? pList[1] : -1);
        }
        return eOk;
    case kTriangleList:
        if (faceByFace)
        {
            WzGiMappingIteratorPoly it;
            for (std::int32_t k = 0; k + 3 <= listSize; k += 3, ++face)
            {
                it.set(pVertices, pCoords, 3, pList + k);
                normalsAndRun(index, it, pNormal, faceNormal(), nullptr, pVertexNormals, pList[k]);
            }
        }
        else
        {
            WzGiMappingIteratorTri it;
            it.set(pVertices, pCoords, listSize, pList);
            normalsAndRun(index, it, pNormal, nullptr, pFaceNormals, pVertexNormals, pList[0]);
        }
        return eOk;
    default:
    {
        // What remains is a polygon: the whole list is one face, so a single pass also serves the
        // projections with a seam.
        WzGiMappingIteratorPoly it;
        it.set(pVertices, pCoords, listSize, pList);
        normalsAndRun(index, it, pNormal, pFaceNormals, nullptr, pVertexNormals, pList[0]);
        return eOk;
    }
    }
}

WzResult WzGiMapperItemEntryImpl::mapPoints(const WzGePoint3d* pPoints, const WzGeVector3d& normal, double* pCoords)
{
    if (!pPoints || !pCoords) return eInvalidInput;
    if (!refreshVertexTransform()) return eDegenerateGeometry;
    WzGiMappingIteratorSimple it;
    // Always three points, so pCoords must have room for six doubles.
    it.set(3, pPoints, pCoords);
    it.setNormals(&normal, nullptr, nullptr);
    runPass(mapperProjectionIndex(m_mapper.m_projection), it);
    return eOk;
}

WzResult WzGiMapperItemEntryImpl::mapTriangle(const WzGePoint3d* pPoints, double* pCoords)
{
    if (!pPoints || !pCoords) return eInvalidInput;
    // The caller gets zeros if mapPoints then fails on a transform that cannot be inverted.
    std::fill(pCoords, pCoords + 6, 0.0);
    WzGiMappingIteratorSimple it;
    it.set(3, pPoints, pCoords);
    const WzGeVector3d n = mapperPassNormal(it);
    return mapPoints(pPoints, n, pCoords);
}

WzResult WzGiMapperItemEntryImpl::transformTextureCoords(const double* pCoords, double* pOut, std::int32_t count)
{
    if (count < 0) return eInvalidInput;
    if (count == 0 || !pCoords || !pOut) return eOk;
    if (!(m_flags & kMapperTextureTransformCurrent))
    {
        const WzGeMatrix3d& t = m_mapper.m_transform;
        WzGeMatrix3d inverse;
        // Returns before the flag is set, so a later call tries again.
        if (!mapperInvertMapping(t, inverse)) return eDegenerateGeometry;
        WzGeMatrix3d axes = t;
        axes.setTranslation(WzGeVector3d());
        const WzGeVector3d shift(mapperColumnLength(inverse, 0) * t.entry[0][3], mapperColumnLength(inverse, 1) * t.entry[1][3],
                                 mapperColumnLength(inverse, 2) * t.entry[2][3]);
        // (u, v, w) to (u, 1 - v, w).
        WzGeMatrix3d flip = mapperScaling(1.0, -1.0, 1.0);
        flip.entry[1][3] = 1.0;
        // Read from the right: flip v, shift, then scale and rotate. The shift is divided by the
        // scale beforehand: with scale 2 and translation 3 along u it is 1.5, so u = 0.25 becomes
        // 1.75 and then 3.5.
        m_texture = axes * WzGeMatrix3d::translation(shift) * flip;
        m_flags |= kMapperTextureTransformCurrent;
    }
    // Each pair is passed by value before it is written, so pOut may be the same array as pCoords.
    for (std::int32_t i = 0; i < count; ++i)
        mapperToOutput(m_texture, pCoords[2 * std::int64_t(i)], pCoords[2 * std::int64_t(i) + 1], pOut + 2 * std::int64_t(i));
    return eOk;
}

void WzGiMapperItemEntryImpl::copyContentsFrom(const WzRxObject* pSource)
{
    const auto* p = dynamic_cast<const WzGiMapperItemEntryImpl*>(pSource);
    if (!p) throw WzError(eNotApplicable);
    if (p == this) return;
    m_mapper = p->m_mapper;
    m_input = p->m_input;
    m_model = p->m_model;
    m_object = p->m_object;
    m_output = p->m_output;
    m_savedMapper = p->m_savedMapper;
    m_vertex = p->m_vertex;
    m_texture = p->m_texture;
    // The flags go with the cached matrices copied above, so caches that were current stay so. The
    // scratch vectors are left out because a seam pass refills them.
    m_flags = p->m_flags;
    m_inputSingular = p->m_inputSingular;
    m_modelSingular = p->m_modelSingular;
}
}  // namespace

WzRxObjectPtr wzGiCreateMapperItemEntry()
{
    return rxCreateCounted<WzGiMapperItemEntryImpl>();
}
