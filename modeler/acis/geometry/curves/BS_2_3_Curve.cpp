/*
 * Streams 2D and 3D B-spline data and keeps them in geometry-library curves. The base class
 * handles the format and reaches the curve through setNurbsData and definitionData, which
 * BS2_Curve and BS3_Curve supply; the 2D class drops z on the way in and sets it to 0 on the way
 * out. Knots travel as value and multiplicity pairs, expanded by appendKnotEntry and gathered
 * again by knotEntriesOf. Data the library refuses stay in m_kept, with m_valid false, so that
 * writeTo can still give them back. Summary_BS3_Curve streams a bare list of values.
 */
#include "modeler/acis/geometry/curves/BS_2_3_Curve.h"

#include "geometry/base/WzGeTolerance.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "modeler/acis/ABException.h"
#include "modeler/acis/AcisText.h"
#include "modeler/acis/AcisVersions.h"
#include "modeler/acis/geometry/curves/BS2_Curve.h"
#include "modeler/acis/geometry/curves/BS3_Curve.h"
#include "modeler/acis/stream/AUXStreamIn.h"
#include "modeler/acis/stream/AUXStreamOut.h"
#include "runtime/errors/WzError.h"

namespace ACIS
{
namespace
{
// From kAcisV200 on the closure is streamed as an enum, before that as a word; writeBsForm makes
// the same split.
void readBsForm(AUXStreamIn& in, Enum::Base& form)
{
    if (since(in.version(), kAcisV200))
    {
        in.readEnum(form);
        return;
    }
    std::string word;
    in.readRecordName(word);
    form.setFromName(word.c_str());
}

void writeBsForm(AUXStreamOut& out, const Enum::Base& form)
{
    if (since(out.version(), kAcisV200)) out.writeEnum(form);
    else out.writeRecordName(form.nameOf());
}

void writeKnotEntries(AUXStreamOut& out, const std::vector<double>& values, const std::vector<std::int32_t>& mults)
{
    out.writeLong(static_cast<std::int32_t>(values.size()));
    out.writeNewLine();
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        out.writeDouble(values[i]);
        out.writeLong(mults[i]);
        // Five pairs to a line; the second test ends a shorter last line without adding an empty
        // one after a full one.
        if ((i + 1) % 5 == 0 || i + 1 == values.size()) out.writeNewLine();
    }
}
} // namespace

// Expands one streamed pair into repeated knots. With degree 3, an end entry of multiplicity 3
// yields four knots and an interior entry of 1 yields one.
void appendKnotEntry(WzGeKnotVector& knots, double value, std::int32_t multiplicity, int degree, bool end)
{
    // The stream keeps the end multiplicities one lower than the clamped
    // vector needs (counted in 64 bits: the file's value may be the largest).
    const std::int64_t count = std::int64_t(multiplicity) + (end ? 1 : 0);
    // More than degree + 1 equal knots are refused, which also bounds the loop below whatever
    // multiplicity the stream claims.
    if (count < 1 || count > degree + 1) throw ABException(kAbBadToken);
    for (std::int64_t m = 0; m < count; ++m) knots.append(value);
}

// The inverse of appendKnotEntry: runs of equal knots become pairs, with the end multiplicities
// lowered by one. For degree 3, the knots 0, 0, 0, 0, 0.5, 1, 1, 1, 1 give (0, 3), (0.5, 1), (1,
// 3). Multiplicities above the degree are split over several pairs with the same value.
void knotEntriesOf(const WzGeKnotVector& knots, int degree, std::vector<double>& values,
                   std::vector<std::int32_t>& multiplicities)
{
    values.clear();
    multiplicities.clear();
    std::vector<double> distinct;
    std::vector<std::int32_t> mults;
    for (int i = 0; i < knots.length(); ++i)
    {
        const double k = knots[i];
        // The comparison is exact, so knots that differ in the last bit remain separate entries.
        if (!distinct.empty() && distinct.back() == k) ++mults.back();
        else
        {
            distinct.push_back(k);
            mults.push_back(1);
        }
    }
    if (distinct.empty()) return;
    --mults.front();
    --mults.back();
    // At least 1, as subtracting 0 in the loops below would never end.
    const std::int32_t d = degree > 0 ? degree : 1;
    for (std::size_t i = 0; i < distinct.size(); ++i)
    {
        std::int32_t m = mults[i];
        const bool last = i + 1 == distinct.size();
        if (!last)
        {
            // An interior value: the degree first, the rest after.
            while (m > d)
            {
                values.push_back(distinct[i]);
                multiplicities.push_back(d);
                m -= d;
            }
            values.push_back(distinct[i]);
            multiplicities.push_back(m);
        }
        else
        {
            // The last value: the rest first, so that the stream ends on the
            // degree.
            std::vector<std::int32_t> pieces;
            while (m > d)
            {
                pieces.push_back(d);
                m -= d;
            }
            pieces.push_back(m);
            // The pieces were collected degree first, so walking them backwards turns 3, 2 into 2,
            // 3.
            for (auto it = pieces.rbegin(); it != pieces.rend(); ++it)
            {
                values.push_back(distinct[i]);
                multiplicities.push_back(*it);
            }
        }
    }
}

// Takes over the constant's own spelling, whatever the case of the input; an unknown name changes
// nothing.
void BS_2_3_Curve::setFormName(const std::string& name)
{
    for (const char* pszName : {kNullName, kPolynomialName, kRationalName})
        if (equalsNoCase(name.c_str(), pszName)) m_formName = pszName;
}

bool BS_2_3_Curve::isNull() const
{
    return equalsNoCase(m_formName.c_str(), kNullName);
}

AUXStreamIn& BS_2_3_Curve::readFrom(AUXStreamIn& in)
{
    // Leftovers of an earlier read must not mix with the new data.
    m_kept = Kept();
    m_valid = true;
    std::string name;
    in.readRecordName(name);
    if (!equalsNoCase(name.c_str(), kNullName) && !equalsNoCase(name.c_str(), kPolynomialName) &&
        !equalsNoCase(name.c_str(), kRationalName))
        throw ABException(kAbBadToken);
    m_formName = name;
    // Replaces the spelling from the stream by the constant's, on which the exact comparison with
    // kRationalName below relies.
    setFormName(name);
    // A null curve consists of its name alone; nothing more may be read for it.
    if (isNull()) return in;
    const bool rational = m_formName == kRationalName;

    std::int32_t degree = 0;
    in.readLong(degree);
    if (degree < 1 || degree > kMaxDegree) throw ABException(kAbBadToken);
    Enum::Bs_Form form;
    readBsForm(in, form);
    std::int32_t knotCount = 0;
    in.readLong(knotCount);
    // Counts are checked against the data before anything is reserved.
    if (knotCount > 0)
    {
        in.checkCount(knotCount, 2);
        m_kept.knotValues.reserve(std::size_t(knotCount));
        m_kept.multiplicities.reserve(std::size_t(knotCount));
    }
    WzGeKnotVector knots(1e-9);
    for (std::int32_t i = 0; i < knotCount; ++i)
    {
        double value = 0.0;
        std::int32_t multiplicity = 0;
        in.readDouble(value);
        in.readLong(multiplicity);
        // The first and last entries get the extra knot; a single entry is both but gets just one.
        appendKnotEntry(knots, value, multiplicity, degree, i == 0 || i == knotCount - 1);
        m_kept.knotValues.push_back(value);
        m_kept.multiplicities.push_back(multiplicity);
    }
    // The stream holds no point count; it follows from the knots. Nine knots of degree 3 give 9 -
    // 3 - 1 = 5 points. Zero or less means that no points are read.
    const std::int64_t numPoints = std::int64_t(knots.length()) - degree - 1;
    WzArray<WzGePoint3d> points;
    WzArray<double> weights;
    if (numPoints > 0)
    {
        // Each point takes two or three numbers, plus a weight when rational.
        in.checkCount(numPoints, m_dimension + (rational ? 1 : 0));
        points.reserve(static_cast<unsigned>(numPoints));
        m_kept.points.reserve(std::size_t(numPoints));
        if (rational)
        {
            weights.reserve(static_cast<unsigned>(numPoints));
            m_kept.weights.reserve(std::size_t(numPoints));
        }
    }
    for (std::int64_t i = 0; i < numPoints; ++i)
    {
        WzGePoint3d p;
        in.readDouble(p.x);
        in.readDouble(p.y);
        if (m_dimension == 3) in.readDouble(p.z);
        points.append(p);
        m_kept.points.push_back(p);
        if (rational)
        {
            double w = 0.0;
            in.readDouble(w);
            weights.append(w);
            m_kept.weights.push_back(w);
        }
    }
    m_kept.degree = degree;
    // All fields have been consumed by now, so a refusal by the library does not upset the reading
    // of what follows; the curve is marked invalid instead.
    try
    {
        setNurbsData(degree, knots, points, weights, false);
        m_valid = numControlPoints() > 0;
    }
    catch (const WzError&)
    {
        m_valid = false;
    }
    // The stream's closure wins over the recomputed one.
    m_form.setValue(form.value());
    // The library holds accepted data: only refused data are kept.
    if (m_valid) m_kept = Kept{};
    return in;
}

// Refuses versions before kAcisV103. Otherwise the data come from the library curve, or from
// m_kept when the library refused them.
AUXStreamOut& BS_2_3_Curve::writeTo(AUXStreamOut& out)
{
    if (before(out.version(), kAcisV103)) throw ABException(kAbUnresolved);
    out.writeRecordName(m_formName);
    if (isNull()) return out;
    const bool rational = m_formName == kRationalName;
    if (!m_valid)
    {
        out.writeLong(m_kept.degree);
        writeBsForm(out, m_form);
        // The kept multiplicities are those of the stream, with the ends already one lower, so
        // they bypass knotEntriesOf.
        writeKnotEntries(out, m_kept.knotValues, m_kept.multiplicities);
        for (std::size_t i = 0; i < m_kept.points.size(); ++i)
        {
            const WzGePoint3d& p = m_kept.points[i];
            out.writeDouble(p.x);
            out.writeDouble(p.y);
            if (m_dimension == 3) out.writeDouble(p.z);
            if (rational) out.writeDouble(i < m_kept.weights.size() ? m_kept.weights[i] : 1.0);
            out.writeNewLine();
        }
        return out;
    }
    WzGeKnotVector knotVector(0.0);
    WzArray<WzGePoint3d> points;
    WzArray<double> weights;
    definitionData(knotVector, points, weights);
    out.writeLong(degree());
    writeBsForm(out, m_form);
    // Distinct values compared exactly.
    knotVector.setTolerance(0.0);
    std::vector<double> values;
    std::vector<std::int32_t> mults;
    knotEntriesOf(knotVector, degree(), values, mults);
    writeKnotEntries(out, values, mults);
    for (unsigned i = 0; i < points.length(); ++i)
    {
        const WzGePoint3d& p = points[i];
        out.writeDouble(p.x);
        out.writeDouble(p.y);
        if (m_dimension == 3) out.writeDouble(p.z);
        // A rational curve needs a weight per point in the stream; a missing one counts as 1.
        if (rational) out.writeDouble(i < weights.length() ? weights[i] : 1.0);
        out.writeNewLine();
    }
    return out;
}

void BS2_Curve::setNurbsData(int degree, const WzGeKnotVector& knots, const WzArray<WzGePoint3d>& points,
                             const WzArray<double>& weights, bool periodic)
{
    WzArray<WzGePoint2d> flat;
    for (unsigned i = 0; i < points.length(); ++i) flat.append(WzGePoint2d(points[i].x, points[i].y));
    m_curve.set(degree, knots, flat, weights, periodic);
    m_formName = m_curve.isRational() ? kRationalName : kPolynomialName;
    // Closure 2 is periodic, 1 closed, 0 open. The point count is tested first so that an empty
    // curve is not asked whether it is closed.
    if (periodic) m_form.setValue(2);
    else m_form.setValue(m_curve.numControlPoints() > 0 && m_curve.isClosed() ? 1 : 0);
}

void BS2_Curve::definitionData(WzGeKnotVector& knots, WzArray<WzGePoint3d>& points, WzArray<double>& weights) const
{
    int degree = 0;
    bool rational = false, periodic = false;
    WzArray<WzGePoint2d> flat;
    m_curve.getDefinitionData(degree, rational, periodic, knots, flat, weights);
    points.setLogicalLength(flat.length());
    for (unsigned i = 0; i < flat.length(); ++i) points[i] = WzGePoint3d(flat[i].x, flat[i].y, 0.0);
}

// Fetches the whole definition on each call, so a loop over many weights is better served by
// definitionData. An index without a weight gives 1.
double BS2_Curve::weightAt(int index) const
{
    WzGeKnotVector knots;
    WzArray<WzGePoint3d> points;
    WzArray<double> weights;
    definitionData(knots, points, weights);
    return index >= 0 && static_cast<unsigned>(index) < weights.length() ? weights[index] : 1.0;
}

// Bounds the control points, not the curve, which may reach less far. min and max are left
// untouched when the answer is false.
bool BS2_Curve::controlBox(WzGePoint2d& min, WzGePoint2d& max) const
{
    const int n = m_curve.numControlPoints();
    if (n < 1) return false;
    min = max = m_curve.controlPointAt(0);
    for (int i = 1; i < n; ++i)
    {
        const WzGePoint2d p = m_curve.controlPointAt(i);
        min.x = std::min(min.x, p.x);
        min.y = std::min(min.y, p.y);
        max.x = std::max(max.x, p.x);
        max.y = std::max(max.y, p.y);
    }
    return true;
}

BS3_Curve::BS3_Curve(const WzGeNurbCurve3d& curve) : BS_2_3_Curve(3), m_curve(curve)
{
    m_formName = m_curve.isRational() ? kRationalName : kPolynomialName;
    double period = 0.0;
    if (m_curve.isPeriodic(period)) m_form.setValue(2);
    else m_form.setValue(m_curve.numControlPoints() > 0 && m_curve.isClosed() ? 1 : 0);
}

// Leaves the form name and closure alone, unlike the 2D version; readFrom sets both itself.
void BS3_Curve::setNurbsData(int degree, const WzGeKnotVector& knots, const WzArray<WzGePoint3d>& points,
                             const WzArray<double>& weights, bool periodic)
{
    m_curve.set(degree, knots, points, weights, periodic);
}

void BS3_Curve::definitionData(WzGeKnotVector& knots, WzArray<WzGePoint3d>& points, WzArray<double>& weights) const
{
    int degree = 0;
    bool rational = false, periodic = false;
    m_curve.getDefinitionData(degree, rational, periodic, knots, points, weights);
}

double BS3_Curve::paramOf(const WzGePoint3d& point) const
{
    return m_curve.paramOf(point, WzGeTolerance(1e-8, 1e-8));
}

void Summary_BS3_Curve::resize(std::int32_t n)
{
    if (n < 0) return;
    m_values.resize(static_cast<std::size_t>(n));
}

AUXStreamIn& Summary_BS3_Curve::readFrom(AUXStreamIn& in)
{
    std::int32_t n = 0;
    in.readLong(n);
    // A negative count leaves the earlier values in place, whereas a count of 0 clears them.
    if (n < 0) return in;
    // The count is checked against the data before memory is reserved for it.
    in.checkCount(n, 1);
    m_values.clear();
    m_values.reserve(std::size_t(n));
    for (std::int32_t i = 0; i < n; ++i)
    {
        double v = 0.0;
        in.readDouble(v);
        m_values.push_back(v);
    }
    return in;
}

AUXStreamOut& Summary_BS3_Curve::writeTo(AUXStreamOut& out) const
{
    out.writeLong(count());
    out.writeNewLine();
    for (double v : m_values) out.writeDouble(v);
    out.writeNewLine();
    return out;
}
} // namespace ACIS
