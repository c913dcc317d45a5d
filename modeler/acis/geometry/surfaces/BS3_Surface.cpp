/*
 * Reads, writes and reparametrises a NURBS surface whose closure and singularity keywords are kept
 * beside the library's data. Reading collects knots and control points from the stream, reorders
 * the points and offers everything to the library. If the library refuses, the values stay in the
 * kept members and m_valid turns false, so writing can still return them. Writing takes its data
 * from the library or from the kept members and then follows one common path. The summary class
 * reads and writes only two lists of knot values.
 */
#include "modeler/acis/geometry/surfaces/BS3_Surface.h"

#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/surfaces/WzGeNurbSurfaceOffset.h"
#include "modeler/acis/ABException.h"
#include "modeler/acis/AcisText.h"
#include "modeler/acis/AcisVersions.h"
#include "modeler/acis/geometry/curves/BS_2_3_Curve.h"
#include "modeler/acis/stream/AUXStreamIn.h"
#include "modeler/acis/stream/AUXStreamOut.h"
#include "runtime/errors/WzError.h"

namespace ACIS
{
namespace
{
// The geometry library's property bits of a stored direction.
std::int32_t propertyBitsOf(std::int32_t form, std::int32_t sing, bool rational)
{
    // The tables are indexed by keyword value, and a value outside 0 to 3 adds no bits. For
    // example, form 1 with singularity 0 on a rational direction gives 2 | 16 | 8 = 26.
    static const std::int32_t kFormBits[] = {1, 2, 6, 0};
    static const std::int32_t kSingBits[] = {16, 32, 64, 128};
    std::int32_t bits = (form >= 0 && form < 4 ? kFormBits[form] : 0) | (sing >= 0 && sing < 4 ? kSingBits[sing] : 0);
    if (rational) bits |= 8;
    return bits;
}

void readSurfaceKeyword(AUXStreamIn& in, Enum::Base& value)
{
    // From kAcisV200 on the keyword goes through the stream's enum reader; older data hold it as a
    // name that is looked up. writeSurfaceKeyword must branch on the same version, or files would
    // not read back.
    if (since(in.version(), kAcisV200))
    {
        in.readEnum(value);
        return;
    }
    std::string word;
    in.readRecordName(word);
    value.setFromName(word.c_str());
}

void writeSurfaceKeyword(AUXStreamOut& out, const Enum::Base& value)
{
    if (since(out.version(), kAcisV200)) out.writeEnum(value);
    else out.writeRecordName(value.nameOf());
}

void writeSurfaceKnots(AUXStreamOut& out, const std::vector<double>& values, const std::vector<std::int32_t>& mults)
{
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        out.writeDouble(values[i]);
        out.writeLong(mults[i]);
        // Breaks the line after every fifth pair and after the last, so seven entries give lines
        // of five and two. Without entries nothing is written, not even a line break.
        if ((i + 1) % 5 == 0 || i + 1 == values.size()) out.writeNewLine();
    }
}
} // namespace

// Written out by hand, so a new member must be added here as well. The kept data have to travel
// with m_valid, or a copy of a refused surface would have nothing to write.
BS3_Surface& BS3_Surface::operator=(const BS3_Surface& source)
{
    if (this == &source) return *this;
    WzGeNurbSurface::operator=(source);
    m_formU = source.m_formU;
    m_formV = source.m_formV;
    m_singU = source.m_singU;
    m_singV = source.m_singV;
    m_valid = source.m_valid;
    for (int d = 0; d < 2; ++d)
    {
        m_keptDegree[d] = source.m_keptDegree[d];
        m_keptKnots[d] = source.m_keptKnots[d];
        m_keptMults[d] = source.m_keptMults[d];
    }
    m_keptRational = source.m_keptRational;
    m_keptNet = source.m_keptNet;
    return *this;
}

void BS3_Surface::reset()
{
    WzGeNurbSurface::operator=(WzGeNurbSurface());
    m_formU.setValue(0);
    m_formV.setValue(0);
    m_singU.setValue(0);
    m_singV.setValue(0);
    // True together with an empty base surface is the null state that isNull recognises; false is
    // reserved for refused data.
    m_valid = true;
    m_keptDegree[0] = m_keptDegree[1] = 0;
    m_keptRational = 0;
    for (int d = 0; d < 2; ++d)
    {
        m_keptKnots[d].clear();
        m_keptMults[d].clear();
    }
    m_keptNet.clear();
}

bool BS3_Surface::offsetSurface(double distance)
{
    // A null or refused surface gives false without calling the library.
    return hasSurface() && offsetNurbSurfaceControlNet(*this, distance);
}

bool BS3_Surface::isNull() const
{
    // Refused data are not null, although the library may hold no points for them. This makes
    // writeTo write the kept values instead of the null name.
    return m_valid && (numControlPointsInU() < 1 || numControlPointsInV() < 1);
}

double BS3_Surface::knotU(int i) const
{
    if (i < 0 || i >= numKnotsInU()) return 0.0;
    // The whole knot vector is fetched for a single value, so a loop over all knots through this
    // method costs quadratic time.
    WzGeKnotVector k(1e-9);
    return getUKnots(k)[i];
}

double BS3_Surface::knotV(int i) const
{
    if (i < 0 || i >= numKnotsInV()) return 0.0;
    WzGeKnotVector k(1e-9);
    return getVKnots(k)[i];
}

WzGeInterval BS3_Surface::vKnotRange() const
{
    // Without knots both calls return 0, so the result is the interval from 0 to 0 and not an
    // unbounded one.
    return WzGeInterval(knotV(0), knotV(numKnotsInV() - 1), 1e-12);
}

void BS3_Surface::setUKnotRange(double a, double b)
{
    setKnotRange(true, a, b);
}
void BS3_Surface::setVKnotRange(double a, double b)
{
    setKnotRange(false, a, b);
}

// Changes only the parametrisation: the definition is fetched, one knot vector is rescaled and
// everything is set again with the same points and weights, so the shape stays the same.
void BS3_Surface::setKnotRange(bool inU, double a, double b)
{
    // Written as a negation so that a NaN bound is turned away too.
    if (!(a < b) || !hasSurface()) return;
    int degU = 0, degV = 0, numU = 0, numV = 0;
    std::int32_t propU = 0, propV = 0;
    WzArray<WzGePoint3d> points;
    WzArray<double> weights;
    WzGeKnotVector knotsU, knotsV;
    getDefinition(degU, degV, propU, propV, numU, numV, points, weights, knotsU, knotsV);
    WzGeKnotVector& k = inU ? knotsU : knotsV;
    const int n = k.length();
    if (n < 2) return;
    // Both ends are saved first because the loop overwrites k[0] at its first step.
    const double lo = k[0], hi = k[n - 1];
    // Excludes a zero span, which would divide by zero below.
    if (!(hi > lo)) return;
    // With knots from 0 to 4 mapped onto [10, 12], knot 1 becomes 10 + 1 * 2 / 4 = 10.5. Equal
    // knots map to equal values, so multiplicities survive.
    for (int i = 0; i < n; ++i) k.at(i) = a + (k[i] - lo) * (b - a) / (hi - lo);
    set(degU, degV, propU, propV, numU, numV, points, weights, knotsU, knotsV);
}

AUXStreamIn& BS3_Surface::readFrom(AUXStreamIn& in)
{
    // Clears everything first, so the early return for the null name leaves a null surface and no
    // data from an earlier read.
    reset();
    std::string name;
    in.readRecordName(name);
    if (equalsNoCase(name.c_str(), BS_2_3_Curve::kNullName)) return in;
    const bool rationalForm = equalsNoCase(name.c_str(), BS_2_3_Curve::kRationalName);
    if (!rationalForm && !equalsNoCase(name.c_str(), BS_2_3_Curve::kPolynomialName)) throw ABException(kAbBadToken);
    std::int32_t degree[2] = {0, 0};
    in.readLong(degree[0]);
    in.readLong(degree[1]);
    for (std::int32_t d : degree)
        if (d < 1 || d > BS_2_3_Curve::kMaxDegree) throw ABException(kAbBadToken);
    bool rational[2] = {false, false};
    if (rationalForm)
    {
        std::string direction;
        in.readRecordName(direction);
        // Each direction is rational unless the word names the other one: "u" gives true and
        // false, "v" the reverse, and "both" passes both tests.
        rational[0] = !equalsNoCase(direction.c_str(), "v");
        rational[1] = !equalsNoCase(direction.c_str(), "u");
    }
    readSurfaceKeyword(in, m_formU);
    readSurfaceKeyword(in, m_formV);
    readSurfaceKeyword(in, m_singU);
    readSurfaceKeyword(in, m_singV);
    std::int32_t entries[2] = {0, 0};
    in.readLong(entries[0]);
    in.readLong(entries[1]);
    WzGeKnotVector knots[2] = {WzGeKnotVector(1e-9), WzGeKnotVector(1e-9)};
    // Counts are checked against the data before anything is reserved.
    for (int d = 0; d < 2; ++d)
        if (entries[d] > 0)
        {
            // Each entry holds two values, a knot and its multiplicity. A count of zero or less
            // skips this block and the reading loop.
            in.checkCount(entries[d], 2);
            m_keptKnots[d].reserve(std::size_t(entries[d]));
            m_keptMults[d].reserve(std::size_t(entries[d]));
        }
    for (int d = 0; d < 2; ++d)
        for (std::int32_t i = 0; i < entries[d]; ++i)
        {
            double value = 0.0;
            std::int32_t multiplicity = 0;
            in.readDouble(value);
            in.readLong(multiplicity);
            appendKnotEntry(knots[d], value, multiplicity, degree[d], i == 0 || i == entries[d] - 1);
            // The value and multiplicity are kept as read, apart from the expanded vector, so
            // refused data can be written back unchanged.
            m_keptKnots[d].push_back(value);
            m_keptMults[d].push_back(multiplicity);
        }
    // A direction has as many control points as knots less the degree less one: 8 knots of degree
    // 3 give 4. The 64-bit type keeps the product of both counts from overflowing.
    const std::int64_t numU = std::int64_t(knots[0].length()) - degree[0] - 1;
    const std::int64_t numV = std::int64_t(knots[1].length()) - degree[1] - 1;
    // If either direction comes out without points, the total is zero and no coordinates are read.
    const std::int64_t total = numU > 0 && numV > 0 ? numU * numV : 0;
    const bool anyRational = rational[0] || rational[1];
    // The stream runs v outer, u inner; the geometry library keeps u major.
    WzArray<WzGePoint3d> points;
    WzArray<double> weights;
    if (total > 0)
    {
        in.checkCount(total, anyRational ? 4 : 3);
        m_keptNet.reserve(static_cast<std::size_t>(total) * (anyRational ? 4 : 3));
    }
    for (std::int64_t k = 0; k < total; ++k)
    {
        double x = 0.0, y = 0.0, z = 0.0, w = 1.0;
        in.readDouble(x).readDouble(y).readDouble(z);
        m_keptNet.insert(m_keptNet.end(), {x, y, z});
        // One rational direction is enough for each point to carry a weight, so the net has four
        // values per point instead of three.
        if (anyRational)
        {
            in.readDouble(w);
            m_keptNet.push_back(w);
        }
    }
    m_keptDegree[0] = degree[0];
    m_keptDegree[1] = degree[1];
    m_keptRational = (rational[0] ? 1 : 0) | (rational[1] ? 2 : 0);
    if (total > 0)
    {
        const std::size_t stride = anyRational ? 4 : 3;
        points.setLogicalLength(static_cast<unsigned>(total));
        if (anyRational) weights.setLogicalLength(static_cast<unsigned>(total));
        for (std::int64_t iv = 0; iv < numV; ++iv)
            for (std::int64_t iu = 0; iu < numU; ++iu)
            {
                // Converts between the two orders. With 3 points in u and 2 in v, the point iu =
                // 2, iv = 0 is number 0 * 3 + 2 = 2 in the stream and 2 * 2 + 0 = 4 in the
                // library.
                const double* p = &m_keptNet[static_cast<std::size_t>(iv * numU + iu) * stride];
                const unsigned k = static_cast<unsigned>(iu * numV + iv);
                points[k] = WzGePoint3d(p[0], p[1], p[2]);
                if (anyRational) weights[k] = p[3];
            }
    }
    // By now the surface has been read to its end, so a refusal by the library doesn't disturb the
    // stream position and only marks the surface invalid.
    try
    {
        set(degree[0], degree[1], propertyBitsOf(m_formU.value(), m_singU.value(), rational[0]),
            propertyBitsOf(m_formV.value(), m_singV.value(), rational[1]), static_cast<int>(numU),
            static_cast<int>(numV), points, weights, knots[0], knots[1]);
        // A definition accepted without control points counts as refused as well, so its kept
        // values are retained.
        m_valid = numControlPointsInU() > 0 && numControlPointsInV() > 0;
    }
    catch (const WzError&)
    {
        m_valid = false;
    }
    if (m_valid)
    {
        // The library holds the data: only refused data are kept.
        m_keptNet.clear();
        for (int d = 0; d < 2; ++d)
        {
            m_keptKnots[d].clear();
            m_keptMults[d].clear();
        }
    }
    return in;
}

AUXStreamOut& BS3_Surface::writeTo(AUXStreamOut& out)
{
    if (before(out.version(), kAcisV103)) throw ABException(kAbUnsupported);
    if (isNull())
    {
        out.writeRecordName(BS_2_3_Curve::kNullName);
        return out;
    }
    std::int32_t degree[2] = {0, 0};
    std::int32_t rationalBits = 0;
    std::vector<double> values[2];
    std::vector<std::int32_t> mults[2];
    std::vector<double> net;
    if (m_valid)
    {
        int degU = 0, degV = 0, numU = 0, numV = 0;
        std::int32_t propU = 0, propV = 0;
        WzArray<WzGePoint3d> points;
        WzArray<double> weights;
        WzGeKnotVector knotsU, knotsV;
        getDefinition(degU, degV, propU, propV, numU, numV, points, weights, knotsU, knotsV);
        degree[0] = degU;
        degree[1] = degV;
        rationalBits = (isRationalInU() ? 1 : 0) | (isRationalInV() ? 2 : 0);
        // Without weights the rational form could not be written, so the surface goes out as
        // polynomial.
        if (rationalBits && weights.isEmpty()) rationalBits = 0;
        // The tolerance is cleared before the knots are grouped into values with multiplicities,
        // so the grouping doesn't run with the vectors' default tolerance.
        knotsU.setTolerance(0.0);
        knotsV.setTolerance(0.0);
        knotEntriesOf(knotsU, degU, values[0], mults[0]);
        knotEntriesOf(knotsV, degV, values[1], mults[1]);
        net.reserve(static_cast<std::size_t>(numU) * numV * (rationalBits ? 4 : 3));
        for (int iv = 0; iv < numV; ++iv)
            for (int iu = 0; iu < numU; ++iu)
            {
                // The inverse of the reordering in readFrom: the loops run in stream order, v
                // outer and u inner, while k addresses the library's u-major array.
                const unsigned k = static_cast<unsigned>(iu) * numV + iv;
                net.insert(net.end(), {points[k].x, points[k].y, points[k].z});
                if (rationalBits) net.push_back(weights[k]);
            }
    }
    else
    {
        // Refused data are written from the kept members, whose net is already in stream order and
        // needs no conversion.
        degree[0] = m_keptDegree[0];
        degree[1] = m_keptDegree[1];
        rationalBits = m_keptRational;
        for (int d = 0; d < 2; ++d)
        {
            values[d] = m_keptKnots[d];
            mults[d] = m_keptMults[d];
        }
        net = m_keptNet;
    }
    out.writeRecordName(rationalBits ? BS_2_3_Curve::kRationalName : BS_2_3_Curve::kPolynomialName);
    out.writeLong(degree[0]);
    out.writeLong(degree[1]);
    // Bit 1 stands for u and bit 2 for v, so 3 is "both". The polynomial form has no such word,
    // and readFrom expects none there.
    if (rationalBits) out.writeRecordName(rationalBits == 3 ? "both" : (rationalBits == 1 ? "u" : "v"));
    // The keywords come from this object's members and not from the library's property bits, so
    // they are written the same way for accepted and refused data.
    writeSurfaceKeyword(out, m_formU);
    writeSurfaceKeyword(out, m_formV);
    writeSurfaceKeyword(out, m_singU);
    writeSurfaceKeyword(out, m_singV);
    out.writeLong(static_cast<std::int32_t>(values[0].size()));
    out.writeLong(static_cast<std::int32_t>(values[1].size()));
    out.writeNewLine();
    writeSurfaceKnots(out, values[0], mults[0]);
    writeSurfaceKnots(out, values[1], mults[1]);
    // The stride must match how the net was filled: both sources append a weight exactly when
    // rationalBits is nonzero.
    const std::size_t stride = rationalBits ? 4 : 3;
    for (std::size_t i = 0; i + stride <= net.size(); i += stride)
    {
        for (std::size_t c = 0; c < stride; ++c) out.writeDouble(net[i + c]);
        out.writeNewLine();
    }
    return out;
}

AUXStreamIn& Summary_BS3_Surface::readFrom(AUXStreamIn& in)
{
    // The u list comes first and then v, each with its own count, in the same order as writeTo.
    for (std::vector<double>* pList : {&m_knotsU, &m_knotsV})
    {
        std::int32_t n = 0;
        in.readLong(n);
        // The count is checked against one value per entry before memory is reserved, so a damaged
        // count can't ask for an arbitrary amount.
        in.checkCount(n, 1);
        pList->clear();
        pList->reserve(std::size_t(n));
        for (std::int32_t i = 0; i < n; ++i)
        {
            double v = 0.0;
            in.readDouble(v);
            pList->push_back(v);
        }
    }
    return in;
}

AUXStreamOut& Summary_BS3_Surface::writeTo(AUXStreamOut& out) const
{
    for (const std::vector<double>* pList : {&m_knotsU, &m_knotsV})
    {
        out.writeLong(static_cast<std::int32_t>(pList->size()));
        for (double v : *pList) out.writeDouble(v);
    }
    return out;
}

WzGeInterval Summary_BS3_Surface::range(bool inU) const
{
    const std::vector<double>& list = inU ? m_knotsU : m_knotsV;
    if (list.empty()) return WzGeInterval(1e-12);
    // Takes the first and last entries without searching for extremes, so the list is expected in
    // ascending order. Values 0, 1, 5 give the interval from 0 to 5.
    return WzGeInterval(list.front(), list.back(), 1e-12);
}
} // namespace ACIS
