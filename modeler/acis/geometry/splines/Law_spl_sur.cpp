/*
 * Streams a law surface in the layout of the stream's version, reading and writing in the same
 * order: the ranges at the front below 500, then the main law, the counted further laws, and the
 * base's data last. Below 400 writing takes the exact surface instead, and the name follows the
 * same limit, so the two must change together.
 */
#include "modeler/acis/geometry/splines/Law_spl_sur.h"

#include "modeler/acis/stream/AUXStreamIn.h"
#include "modeler/acis/stream/AUXStreamOut.h"

namespace ACIS
{
Law_spl_sur::Law_spl_sur(File* pFile) : Spl_sur(pFile), m_mainLaw(pFile) {}
Law_spl_sur::~Law_spl_sur() = default;

std::string Law_spl_sur::subtypeName(std::int32_t version) const
{
    return since(version, kAcisV400) ? "lawsur" : "exactsur";
}

AUXStreamIn& Law_spl_sur::readFrom(AUXStreamIn& in)
{
    m_laws.clear();
    WzGeInterval u(1e-12), v(1e-12);
    // Below 500 the bounds stand ahead of the laws, u's pair before v's: 0, 1, 2, 5 gives u 0 to 1
    // and v 2 to 5.
    if (before(in.version(), kAcisV500))
    {
        double r[4] = {0.0, 0.0, 0.0, 0.0};
        for (double& x : r) in.readDouble(x);
        u = WzGeInterval(r[0], r[1], 1e-12);
        v = WzGeInterval(r[2], r[3], 1e-12);
    }
    m_mainLaw.readFrom(in);
    std::int32_t n = 0;
    in.readLong(n);
    in.checkCount(n, 1);
    for (std::int32_t i = 0; i < n; ++i) m_laws.push_back(readLawDef(file(), in));
    Spl_sur::readFrom(in);
    // The base's read starts afresh; the older ranges come back after it.
    if (before(in.version(), kAcisV500))
    {
        setURange(u);
        setVRange(v);
    }
    return in;
}

AUXStreamOut& Law_spl_sur::writeTo(AUXStreamOut& out)
{
    if (before(out.version(), kAcisV400))
    {
        writeAsExact(out);
        return out;
    }
    if (before(out.version(), kAcisV500))
    {
        out.writeDouble(uRange().lowerBound()).writeDouble(uRange().upperBound());
        out.writeDouble(vRange().lowerBound()).writeDouble(vRange().upperBound());
        out.writeNewLine();
    }
    m_mainLaw.writeTo(out);
    out.writeLong(static_cast<std::int32_t>(m_laws.size()));
    for (const std::unique_ptr<LawDef>& p : m_laws) p->writeTo(out);
    return Spl_sur::writeTo(out);
}
} // namespace ACIS
