/*
 * Reads and writes an entity made of three plain values, a surface description and, in DWG only,
 * an optional NURBS form with its trim loops. The description is created from a kind number and
 * then reads and writes its own fields, so both file formats must place that number just before
 * them. Data of an unknown version, kind or group code answers eMakeMeProxy, while impossible
 * counts, orders or weights throw. The block readers and writers come in pairs whose field order
 * must stay the same.
 */
#include "modeler/autosurf/WzAsSurfBody.h"

#include <cmath>

#include "database/filing/WzDbFiler.h"
#include "runtime/errors/WzError.h"
#include "runtime/text/WzString.h"
#include "runtime/versions/WzDwgVersion.h"

WZ_RX_DEFINE_MEMBERS_FULL(WzAsSurfBody, WzDbBody, u"AcAsSurfBody", &WzAsSurfBody::pseudoConstructor, 0, 0, 0,
                          u"ASSURFACE", u"AutoSurfServices", 0x183)

namespace
{
// Opens this class's part of the DXF data; readDxfFields answers eBadDxfSequence when it is not
// found.
const char16_t kAsSurfMarker[] = u"AcAsSurfBody";

// A count of the NURBS or loops block: refused when the record cannot hold
// that many values of at least `bitsEach` bits.
std::int32_t asCount(WzDbDwgFiler* pFiler, std::uint64_t bitsEach, std::uint64_t times = 1)
{
    const std::int16_t n = pFiler->readInt16();
    // The product is taken in 64 bits, so it cannot wrap. A count of 100 curves at 10 bits each
    // needs 1000 bits left in the record; testing this first stops a damaged count from growing
    // the vectors.
    if (n < 0 || std::uint64_t(n) * times * bitsEach > pFiler->bitsLeft()) throw WzError(eObjectImproperlyRead);
    return n;
}

double asWeight(WzDbDwgFiler* pFiler)
{
    // The surface reader divides by this value, so zero must not get through. Negative weights are
    // accepted.
    const double w = pFiler->readDouble();
    // A weight of zero (or one that is not finite) makes no control point.
    if (!std::isfinite(w) || w == 0.0) throw WzError(eObjectImproperlyRead);
    return w;
}

void readNurbsBlock(WzDbDwgFiler* pFiler, WzAsSurfBody::NurbsSurface& s)
{
    // Starting from an empty surface matters because the points, weights and knots are appended
    // below.
    s = WzAsSurfBody::NurbsSurface();
    // Only the lowest bit is looked at, so 1 and 3 both mean rational; the other bits are not
    // kept.
    s.rational = (pFiler->readInt16() & 1) != 0;
    s.extra1 = pFiler->readInt16();
    s.extra2 = pFiler->readInt16();
    s.countU = pFiler->readInt16();
    s.countV = pFiler->readInt16();
    const std::int32_t kU = pFiler->readInt16(), kV = pFiler->readInt16();
    // Each count must give a degree of at least 1, and the control points
    // (products of int16 counts, up to 10^9) must fit in the record.
    if (s.countU < 1 || s.countV < 1 || kU - s.countU - 1 < 1 || kV - s.countV - 1 < 1)
        throw WzError(eObjectImproperlyRead);
    const std::uint64_t points = std::uint64_t(s.countU) * std::uint64_t(s.countV);
    // Each point takes at least 6 bits and each knot at least 2, so 4 by 4 points with 8 knots
    // each way need 128 bits. Weights are not counted, so the test is a lower limit.
    if (points * 6 + std::uint64_t(kU + kV) * 2 > pFiler->bitsLeft()) throw WzError(eObjectImproperlyRead);
    for (std::uint64_t i = 0; i < points; ++i)
    {
        WzGePoint3d p = pFiler->readPoint3d();
        if (s.rational)
        {
            const double w = asWeight(pFiler);
            // The record stores points multiplied by their weight, and memory holds them divided:
            // (4, 6, 8) with weight 2 becomes (2, 3, 4). writeNurbsBlock multiplies them again.
            p = WzGePoint3d(p.x / w, p.y / w, p.z / w);
            s.weights.push_back(w);
        }
        s.points.push_back(p);
    }
    for (std::int32_t i = 0; i < kU; ++i) s.knotsU.push_back(pFiler->readDouble());
    for (std::int32_t i = 0; i < kV; ++i) s.knotsV.push_back(pFiler->readDouble());
}

void writeNurbsBlock(WzDbDwgFiler* pFiler, const WzAsSurfBody::NurbsSurface& s)
{
    // The weights decide, not the rational member, so they must be empty or hold one entry per
    // point. Likewise countU times countV must equal the number of points, since the counts are
    // written apart from them.
    const bool rational = !s.weights.empty();
    pFiler->writeInt16(rational ? 1 : 0);
    pFiler->writeInt16(std::int16_t(s.extra1));
    pFiler->writeInt16(std::int16_t(s.extra2));
    pFiler->writeInt16(std::int16_t(s.countU));
    pFiler->writeInt16(std::int16_t(s.countV));
    pFiler->writeInt16(std::int16_t(s.knotsU.size()));
    pFiler->writeInt16(std::int16_t(s.knotsV.size()));
    for (std::size_t i = 0; i < s.points.size(); ++i)
    {
        const WzGePoint3d& p = s.points[i];
        if (rational)
        {
            const double w = s.weights[i];
            pFiler->writePoint3d(WzGePoint3d(p.x * w, p.y * w, p.z * w));
            pFiler->writeDouble(w);
        }
        else
            pFiler->writePoint3d(p);
    }
    for (const double k : s.knotsU) pFiler->writeDouble(k);
    for (const double k : s.knotsV) pFiler->writeDouble(k);
}

void readLoopsBlock(WzDbDwgFiler* pFiler, std::int16_t& extra1, double& extra2, std::vector<WzAsSurfBody::TrimLoop>& loops)
{
    extra1 = pFiler->readInt16();
    extra2 = pFiler->readDouble();
    // A loop takes at least the 2 bits of its own curve count. The loops are appended to the
    // vector, so the caller must pass an empty one.
    const std::int32_t count = asCount(pFiler, 2);
    for (std::int32_t l = 0; l < count; ++l)
    {
        WzAsSurfBody::TrimLoop loop;
        // The smallest curve is its five int16 fields (tag, order, rational mark and two counts)
        // at 2 bits each.
        const std::int32_t curves = asCount(pFiler, 2 * 5);
        for (std::int32_t c = 0; c < curves; ++c)
        {
            WzAsSurfBody::TrimCurve curve;
            curve.tag = pFiler->readInt16();
            curve.order = pFiler->readInt16();
            curve.rational = pFiler->readInt16() == 1;
            const std::int32_t points = asCount(pFiler, 4);
            const std::int32_t knots = asCount(pFiler, 2);
            // An order of 2 is degree 1, a straight segment, and the lowest one accepted.
            if (curve.order < 2) throw WzError(eObjectImproperlyRead);
            for (std::int32_t i = 0; i < points; ++i)
            {
                WzGePoint2d p = pFiler->readPoint2d();
                if (curve.rational)
                {
                    // Unlike the surface's control points, a trim point is not divided by its
                    // weight. It is kept as read, and writeLoopsBlock puts it back without
                    // multiplying.
                    curve.weights.push_back(asWeight(pFiler));
                }
                curve.points.push_back(p);
            }
            for (std::int32_t i = 0; i < knots; ++i) curve.knots.push_back(pFiler->readDouble());
            loop.push_back(std::move(curve));
        }
        loops.push_back(std::move(loop));
    }
}

void writeLoopsBlock(WzDbDwgFiler* pFiler, std::int16_t extra1, double extra2,
                     const std::vector<WzAsSurfBody::TrimLoop>& loops, bool pointsAsDoubles)
{
    pFiler->writeInt16(extra1);
    pFiler->writeDouble(extra2);
    pFiler->writeInt16(std::int16_t(loops.size()));
    for (const WzAsSurfBody::TrimLoop& loop : loops)
    {
        pFiler->writeInt16(std::int16_t(loop.size()));
        for (const WzAsSurfBody::TrimCurve& c : loop)
        {
            const bool rational = !c.weights.empty();
            pFiler->writeInt16(c.tag);
            pFiler->writeInt16(c.order);
            pFiler->writeInt16(rational ? 1 : 0);
            pFiler->writeInt16(std::int16_t(c.points.size()));
            pFiler->writeInt16(std::int16_t(c.knots.size()));
            for (std::size_t i = 0; i < c.points.size(); ++i)
            {
                // Both forms carry the same two numbers in the same order; only the filer call
                // differs, and the caller chooses it by format version.
                if (pointsAsDoubles)
                {
                    pFiler->writeDouble(c.points[i].x);
                    pFiler->writeDouble(c.points[i].y);
                }
                else
                    pFiler->writePoint2d(c.points[i]);
                if (rational) pFiler->writeDouble(c.weights[i]);
            }
            for (const double k : c.knots) pFiler->writeDouble(k);
        }
    }
}
} // namespace

WzAsSurfBody::WzAsSurfBody() = default;

WzAsSurfBody::~WzAsSurfBody() = default;

WzRxObjectPtr WzAsSurfBody::pseudoConstructor() { return WzRxObjectPtr(new WzAsSurfBody(), kWzAttach); }

const WzAsSurface* WzAsSurfBody::surfaceDescription() const
{
    requireReadOpen();
    // The body keeps ownership, and the next read of its fields replaces the object, so the
    // pointer must not be held across one. It is null when there is no description.
    return m_pSurface.get();
}

double WzAsSurfBody::value40() const
{
    requireReadOpen();
    return m_value40;
}

std::int16_t WzAsSurfBody::value71() const
{
    requireReadOpen();
    return m_value71;
}

std::int16_t WzAsSurfBody::value72() const
{
    requireReadOpen();
    return m_value72;
}

bool WzAsSurfBody::nurbsSurface(NurbsSurface& out) const
{
    requireReadOpen();
    // When there is no NURBS form, out is left as it was; otherwise it receives a copy that the
    // caller may change freely.
    if (!m_hasNurbs) return false;
    out = m_nurbs;
    return true;
}

bool WzAsSurfBody::trimLoops(std::vector<TrimLoop>& out) const
{
    requireReadOpen();
    if (!m_hasNurbs) return false;
    out = m_loops;
    return true;
}

WzResult WzAsSurfBody::readDwgFields(WzDbDwgFiler* pFiler)
{
    requireWriteOpen(true, true);
    // Tested before anything is read, so for files older than R2004 the filer has not moved when
    // the proxy answer is given.
    if (before(pFiler->fileVersion(), WzDwgVersion::R2004)) return eMakeMeProxy;
    const WzResult result = WzDbBody::readDwgFields(pFiler);
    if (result != eOk) return result;
    // An object can be read more than once, so the old state is dropped first; otherwise the new
    // loops would be added to the old ones.
    m_pSurface.reset();
    m_loops.clear();
    m_nurbs = NurbsSurface();
    m_hasNurbs = false;
    m_formatVersion = 2;
    if (pFiler->readInt16() != 2) return eMakeMeProxy;
    m_value40 = pFiler->readDouble();
    m_value71 = pFiler->readInt16();
    m_value72 = pFiler->readInt16();
    m_pSurface = WzAsSurface::create(pFiler->readInt16());
    // The length of an unknown kind's fields cannot be told, so reading stops here and the object
    // becomes a proxy.
    if (!m_pSurface) return eMakeMeProxy;
    m_pSurface->dwgIn(pFiler);
    if (!pFiler->readBool()) return eOk;
    readNurbsBlock(pFiler, m_nurbs);
    readLoopsBlock(pFiler, m_loopsExtra1, m_loopsExtra2, m_loops);
    // Set only after both blocks are read. If one of them throws, the flag stays false and
    // nurbsSurface and trimLoops do not hand out half-read data.
    m_hasNurbs = true;
    return eOk;
}

void WzAsSurfBody::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    WzDbBody::writeDwgFields(pFiler);
    pFiler->writeInt16(std::int16_t(m_formatVersion));
    pFiler->writeDouble(m_value40);
    pFiler->writeInt16(m_value71);
    pFiler->writeInt16(m_value72);
    if (m_pSurface)
    {
        pFiler->writeInt16(std::int16_t(m_pSurface->kind()));
        m_pSurface->dwgOut(pFiler);
    }
    pFiler->writeBool(m_hasNurbs);
    if (!m_hasNurbs) return;
    writeNurbsBlock(pFiler, m_nurbs);
    // Format version 1 stores trim points as single doubles; any other value uses the 2D point
    // form.
    writeLoopsBlock(pFiler, m_loopsExtra1, m_loopsExtra2, m_loops, m_formatVersion == 1);
}

WzResult WzAsSurfBody::readDxfFields(WzDbDxfFiler* pFiler)
{
    const WzResult result = WzDbBody::readDxfFields(pFiler);
    if (result != eOk) return result;
    if (!pFiler->atSubclassData(WzString(kAsSurfMarker))) return eBadDxfSequence;
    m_pSurface.reset();
    m_loops.clear();
    m_nurbs = NurbsSurface();
    m_hasNurbs = false;
    m_formatVersion = 2;
    bool kindNext = false;
    while (!kindNext && !pFiler->isAtEndOfData())
    {
        const int code = pFiler->nextGroupCode();
        switch (code)
        {
        case 40: m_value40 = pFiler->readDouble(); break;
        case 70:
            // The version in DXF is 0, where the DWG fields carry 2.
            if (pFiler->readInt16() != 0) return eMakeMeProxy;
            break;
        case 71: m_value71 = pFiler->readInt16(); break;
        case 72:
            m_value72 = pFiler->readInt16();
            // Groups 40, 70 and 71 may come in any order or be absent, but 72 ends the loop. The
            // kind number after it may use code 72 as well, and going on would take it for
            // m_value72.
            kindNext = true;
            break;
        default: return eMakeMeProxy;
        }
    }
    if (pFiler->isAtEndOfData()) return eMakeMeProxy;
    const int code = pFiler->nextGroupCode();
    // The kind number is accepted under either code. With the data ended or another code here
    // there is no surface to create.
    if (code != 72 && code != 73) return eMakeMeProxy;
    m_pSurface = WzAsSurface::create(pFiler->readInt16());
    if (!m_pSurface) return eMakeMeProxy;
    return m_pSurface->dxfIn(pFiler);
}

void WzAsSurfBody::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    WzDbBody::writeDxfFields(pFiler);
    pFiler->writeSubclassMarker(WzString(kAsSurfMarker));
    pFiler->writeInt16(70, 0);
    pFiler->writeDouble(40, m_value40);
    pFiler->writeInt16(71, m_value71);
    pFiler->writeInt16(72, m_value72);
    // The NURBS form and the loops are not written here, and readDxfFields leaves m_hasNurbs
    // false, so a body read from DXF has only its surface description.
    if (m_pSurface) m_pSurface->dxfOut(pFiler);
}

WzDbObjectPtr WzAsSurfBody::subDecomposeForSave(int version, WzDbObjectId& replacementId, bool& exchangeXData)
{
    replacementId = WzDbObjectId();
    exchangeXData = false;
    // The result is dropped on purpose of the signature: the caller gets a null object, a null id
    // and no exchange of extended data, whatever the call does.
    static_cast<void>(replaceModelerEntityForR12(this, version));
    return WzDbObjectPtr();
}
