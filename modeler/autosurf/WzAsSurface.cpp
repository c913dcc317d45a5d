/*
 * Reads, stores and writes the parameters of one surface, in DWG by position and in DXF by group
 * code. For each kind a table of form and group drives the shared loops, which walk it in step
 * with one flat array of doubles, so the table's order fixes both the DWG order and the array
 * offsets. That array must be sized from the table before a loop runs, because the loops index it
 * unchecked. The revolved surface runs the shared loops first and then files its variable-length
 * arrays.
 */
#include "modeler/autosurf/WzAsSurface.h"

#include <algorithm>

#include "database/filing/WzDbFiler.h"
#include "runtime/errors/WzError.h"

namespace
{
using Field = WzAsSurface::Field;

// The kinds with a fixed part only: their fields in file order.
class WzAsFixedSurface : public WzAsSurface
{
public:
    // Sizing happens in this body because the base constructor cannot reach the derived fields();
    // m_layout is already set by then.
    WzAsFixedSurface(int kind, std::vector<Field> layout) : m_kind(kind), m_layout(std::move(layout)) { sizeValues(); }
    int kind() const override { return m_kind; }

protected:
    const std::vector<Field>& fields() const override { return m_layout; }

private:
    int m_kind;
    std::vector<Field> m_layout;
};

std::vector<Field> analyticLayout(std::initializer_list<int> doubles)
{
    // The three leading triples take slots 0 to 8, so the doubles start at slot 9; the four groups
    // of kind 1 make 13 values in all.
    std::vector<Field> out = {{WzAsSurface::kPoint, 10}, {WzAsSurface::kVector, 11}, {WzAsSurface::kVector, 12}};
    for (const int group : doubles) out.push_back({WzAsSurface::kDouble, group});
    return out;
}

// Slots a field takes in m_values. The filing loops step by the same amounts, so a new form needs
// changes here and in each of them.
int width(WzAsSurface::Form form) { return form == WzAsSurface::kPoint || form == WzAsSurface::kVector ? 3 : 1; }

// A count read from DWG: refused when the record cannot hold that many
// values of at least `bitsEach` bits.
std::int16_t checkedCount(WzDbDwgFiler* pFiler, std::uint64_t bitsEach)
{
    const std::int16_t n = pFiler->readInt16();
    // Checked before the caller's loop, so a corrupt count cannot drive thousands of reads. With 6
    // bits each, 100 points need 600 bits left. The product is taken in 64 bits and cannot
    // overflow.
    if (n < 0 || std::uint64_t(n) * bitsEach > pFiler->bitsLeft()) throw WzError(eObjectImproperlyRead);
    return n;
}
} // namespace

std::unique_ptr<WzAsSurface> WzAsSurface::create(int kind)
{
    switch (kind)
    {
    case 0:
        // The shorts share the double array with the rest; a double holds every int16 exactly, so
        // they come back unchanged.
        return std::make_unique<WzAsFixedSurface>(0, std::vector<Field>{{kShort, 74}, {kShort, 75}, {kDouble, 41}});
    case 1: return std::make_unique<WzAsFixedSurface>(1, analyticLayout({50, 51, 42, 44}));
    case 2: return std::make_unique<WzAsFixedSurface>(2, analyticLayout({50, 51, 42, 43, 44}));
    case 3: return std::make_unique<WzAsFixedSurface>(3, analyticLayout({50, 51, 42}));
    case 4: return std::make_unique<WzAsFixedSurface>(4, analyticLayout({50, 51, 42, 43}));
    case 5: return std::make_unique<WzAsRevolve>();
    // Callers must test for null before they read into the result.
    default: return nullptr;
    }
}

void WzAsSurface::sizeValues()
{
    std::size_t n = 0;
    for (const Field& f : fields()) n += std::size_t(width(f.form));
    m_values.assign(n, 0.0);
}

void WzAsSurface::dwgIn(WzDbDwgFiler* pFiler)
{
    std::size_t at = 0;
    for (const Field& f : fields())
    {
        // DWG carries no group codes here, so position alone tells the fields apart; reordering a
        // layout would misread existing drawings.
        if (f.form == kShort)
            m_values[at++] = pFiler->readInt16();
        else if (f.form == kDouble)
            m_values[at++] = pFiler->readDouble();
        else
        {
            const WzGePoint3d p = pFiler->readPoint3d();
            m_values[at++] = p.x;
            m_values[at++] = p.y;
            m_values[at++] = p.z;
        }
    }
}

void WzAsSurface::dwgOut(WzDbDwgFiler* pFiler) const
{
    std::size_t at = 0;
    for (const Field& f : fields())
    {
        if (f.form == kShort)
            pFiler->writeInt16(std::int16_t(m_values[at++]));
        else if (f.form == kDouble)
            pFiler->writeDouble(m_values[at++]);
        else
        {
            pFiler->writePoint3d(WzGePoint3d(m_values[at], m_values[at + 1], m_values[at + 2]));
            at += 3;
        }
    }
}

// Returning true means the group's value has been read; on false nothing was read, and the caller
// must consume the group itself. A repeated group overwrites the earlier value, and a field whose
// group never comes keeps what it had.
bool WzAsSurface::takeFixedGroup(WzDbDxfFiler* pFiler, int code)
{
    std::size_t at = 0;
    for (const Field& f : fields())
    {
        if (f.group == code)
        {
            if (f.form == kShort)
                m_values[at] = pFiler->readInt16();
            else if (f.form == kDouble)
                m_values[at] = pFiler->readDouble();
            else
            {
                const WzGePoint3d p = pFiler->readPoint3d();
                m_values[at] = p.x;
                m_values[at + 1] = p.y;
                m_values[at + 2] = p.z;
            }
            return true;
        }
        // Steps over the field's slots to keep the offset right: for kind 1, group 50 is reached
        // after three triples and lands in slot 9.
        at += std::size_t(width(f.form));
    }
    return false;
}

WzResult WzAsSurface::dxfIn(WzDbDxfFiler* pFiler)
{
    while (!pFiler->isAtEndOfData())
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) break;
        // A kind group met here is passed over as well: the kind has to be known earlier, to
        // create the object that reads.
        if (!takeFixedGroup(pFiler, code)) pFiler->passOverGroup();
    }
    return eOk;
}

void WzAsSurface::dxfOut(WzDbDxfFiler* pFiler) const
{
    if (kind() == 0)
        pFiler->writeInt16(73, 0);
    else
        pFiler->writeInt16(72, std::int16_t(kind()));
    std::size_t at = 0;
    for (const Field& f : fields())
    {
        if (f.form == kShort)
            pFiler->writeInt16(f.group, std::int16_t(m_values[at++]));
        else if (f.form == kDouble)
            pFiler->writeDouble(f.group, m_values[at++]);
        else if (f.form == kPoint)
        {
            pFiler->writePoint3d(f.group, WzGePoint3d(m_values[at], m_values[at + 1], m_values[at + 2]));
            at += 3;
        }
        else
        {
            pFiler->writeVector3d(f.group, WzGeVector3d(m_values[at], m_values[at + 1], m_values[at + 2]));
            at += 3;
        }
    }
}

// --- surface of revolution -------------------------------------------------------------------

WzAsRevolve::WzAsRevolve() { sizeValues(); }

const std::vector<Field>& WzAsRevolve::fields() const
{
    // One table serves all revolved surfaces. Its 3 + 3 + 1 + 1 slots make 8 values.
    static const std::vector<Field> s_layout = {{kPoint, 10}, {kVector, 11}, {kDouble, 50}, {kDouble, 51}};
    return s_layout;
}

void WzAsRevolve::dwgIn(WzDbDwgFiler* pFiler)
{
    WzAsSurface::dwgIn(pFiler);
    m_flag = pFiler->readInt16();
    m_hasWeights = pFiler->readBool();
    // Cleared first because the loops below append; reading into a filled object replaces its
    // arrays.
    m_knots.clear();
    m_points.clear();
    m_weights.clear();
    // The minimum sizes passed are 2 bits for a double and 6 for a point, which is three doubles.
    const std::int16_t n = checkedCount(pFiler, 2);
    for (std::int16_t i = 0; i < n; ++i) m_knots.push_back(pFiler->readDouble());
    const std::int16_t m = checkedCount(pFiler, 6);
    for (std::int16_t i = 0; i < m; ++i) m_points.push_back(pFiler->readPoint3d());
    // The weights have no count of their own and use that of the points.
    if (m_hasWeights)
        for (std::int16_t i = 0; i < m; ++i) m_weights.push_back(pFiler->readDouble());
}

void WzAsRevolve::dwgOut(WzDbDwgFiler* pFiler) const
{
    WzAsSurface::dwgOut(pFiler);
    pFiler->writeInt16(m_flag);
    pFiler->writeBool(m_hasWeights);
    pFiler->writeInt16(std::int16_t(m_knots.size()));
    for (const double k : m_knots) pFiler->writeDouble(k);
    pFiler->writeInt16(std::int16_t(m_points.size()));
    for (const WzGePoint3d& p : m_points) pFiler->writePoint3d(p);
    // Exactly one weight per point must go out, since the reader takes that many; a short array is
    // filled up with the neutral weight 1.0, and surplus weights are dropped.
    if (m_hasWeights)
        for (std::size_t i = 0; i < m_points.size(); ++i) pFiler->writeDouble(i < m_weights.size() ? m_weights[i] : 1.0);
}

WzResult WzAsRevolve::dxfIn(WzDbDxfFiler* pFiler)
{
    m_knots.clear();
    m_points.clear();
    m_weights.clear();
    std::size_t knots = 0, points = 0, weights = 0;
    while (!pFiler->isAtEndOfData())
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) break;
        // The fixed fields get the first look, so a group added to the layout would hide a case of
        // the same number below.
        if (takeFixedGroup(pFiler, code)) continue;
        switch (code)
        {
        case 75: m_flag = pFiler->readInt16(); break;
        // Read only to consume it; the arrival of a group 46 is what turns the weights on.
        case 76: pFiler->readInt16(); break;
        // A count sizes its array (an int16 bounds it); the values fill it in
        // order and are passed over beyond it.
        case 77: m_knots.assign(std::size_t(std::max<std::int16_t>(pFiler->readInt16(), 0)), 0.0); break;
        case 78: m_points.assign(std::size_t(std::max<std::int16_t>(pFiler->readInt16(), 0)), WzGePoint3d()); break;
        case 45:
        {
            const double k = pFiler->readDouble();
            // The value is read before this test, so a surplus one is still consumed. After a
            // count of 3, a fourth knot is dropped; knots ahead of their count find an empty array
            // and are lost.
            if (knots < m_knots.size()) m_knots[knots++] = k;
            break;
        }
        case 13:
        {
            const WzGePoint3d p = pFiler->readPoint3d();
            if (points < m_points.size()) m_points[points++] = p;
            break;
        }
        case 46:
        {
            const double w = pFiler->readDouble();
            // The first weight sizes the array from the points, so group 78 has to come before any
            // 46.
            if (weights == 0) m_weights.assign(m_points.size(), 0.0);
            if (weights < m_weights.size()) m_weights[weights] = w;
            // Counts surplus weights too, so the sizing above runs once only.
            ++weights;
            m_hasWeights = true;
            break;
        }
        default: pFiler->passOverGroup(); break;
        }
    }
    return eOk;
}

void WzAsRevolve::dxfOut(WzDbDxfFiler* pFiler) const
{
    WzAsSurface::dxfOut(pFiler);
    pFiler->writeInt16(75, m_flag);
    pFiler->writeInt16(76, m_hasWeights ? 1 : 0);
    // Each count goes out ahead of its values, and the points ahead of the weights, the order
    // dxfIn relies on to size its arrays.
    pFiler->writeInt16(77, std::int16_t(m_knots.size()));
    for (const double k : m_knots) pFiler->writeDouble(45, k);
    pFiler->writeInt16(78, std::int16_t(m_points.size()));
    for (const WzGePoint3d& p : m_points) pFiler->writePoint3d(13, p);
    if (m_hasWeights)
        for (std::size_t i = 0; i < m_points.size(); ++i) pFiler->writeDouble(46, i < m_weights.size() ? m_weights[i] : 1.0);
}
