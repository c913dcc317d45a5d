/*
 * Reads and writes two loft surfaces whose layouts differ in where the base's data stands: last in
 * the one, first in the other. Each writer mirrors its reader field by field, with version tests
 * deciding which fields are on the stream, so a change to one side needs the same change on the
 * other. Below a class's first version the writer hands over to the exact surface, and subtypeName
 * switches its name at that same version.
 */
#include "modeler/acis/geometry/splines/LoftSurfaces.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/stream/AUXStreamIn.h"
#include "modeler/acis/stream/AUXStreamOut.h"

namespace ACIS
{
Loft_spl_sur::Loft_spl_sur(File* pFile) : Spl_sur(pFile) {}
Loft_spl_sur::~Loft_spl_sur() = default;

std::string Loft_spl_sur::subtypeName(std::int32_t version) const
{
    return since(version, kAcisV21200) ? "loft_spl_sur" : "exactsur";
}

AUXStreamIn& Loft_spl_sur::readFrom(AUXStreamIn& in)
{
    // Only streams from 21600 on carry this value, so it is cleared first; otherwise reading an
    // older stream into a used object would keep the value from before.
    m_loftLong1 = 0;
    for (int f = 0; f < 2; ++f)
    {
        m_params[f].clear();
        m_curves[f].clear();
    }
    for (int f = 0; f < 2; ++f)
    {
        std::int32_t n = 0;
        in.readLong(n);
        // A parameter and a curve per section; the arrays grow as read.
        in.checkCount(n, 2);
        for (std::int32_t i = 0; i < n; ++i)
        {
            double p = 0.0;
            in.readDouble(p);
            m_params[f].push_back(p);
            m_curves[f].push_back(std::make_unique<NetSkinBaseCurve>());
            m_curves[f].back()->readCurve(file(), in);
        }
    }
    in.readInterval(m_loftRange0).readInterval(m_loftRange1);
    for (AUXLogicalTF& flag : m_loftFlags) in.readLogical(flag);
    in.readLong(m_loftLong0);
    if (since(in.version(), kAcisV21600)) in.readLong(m_loftLong1);
    return Spl_sur::readFrom(in);
}

AUXStreamOut& Loft_spl_sur::writeTo(AUXStreamOut& out)
{
    if (before(out.version(), kAcisV21200))
    {
        writeAsExact(out);
        return out;
    }
    for (int f = 0; f < 2; ++f)
    {
        out.writeLong(static_cast<std::int32_t>(m_curves[f].size()));
        // Parameters and curves are parallel lists, filled in pairs by readFrom; the curve count
        // serves for both, and entry i of one belongs to entry i of the other.
        for (std::size_t i = 0; i < m_curves[f].size(); ++i)
        {
            out.writeDouble(m_params[f][i]);
            m_curves[f][i]->writeCurve(file(), out);
        }
    }
    out.writeInterval(m_loftRange0).writeInterval(m_loftRange1);
    for (const AUXLogicalTF& flag : m_loftFlags) out.writeLogical(flag);
    out.writeLong(m_loftLong0);
    if (since(out.version(), kAcisV21600)) out.writeLong(m_loftLong1);
    return Spl_sur::writeTo(out);
}

Cl_loft_spl_sur::Cl_loft_spl_sur(File* pFile) : Spl_sur(pFile) {}
Cl_loft_spl_sur::~Cl_loft_spl_sur() = default;

std::string Cl_loft_spl_sur::subtypeName(std::int32_t version) const
{
    return since(version, kAcisV21500) ? "cl_loft_spl_sur" : "exactsur";
}

AUXStreamIn& Cl_loft_spl_sur::readFrom(AUXStreamIn& in)
{
    m_tailVector = WzGeVector3d(0.0, 0.0, 0.0);
    // Flags 0 to 2 are read only from 21500 on, yet flags 1 and 2 are tested for every version.
    // Cleared here, they leave the choice to flags 3 and 4 in older streams.
    for (AUXLogicalTF& flag : m_clFlags) flag.setValue(false);
    m_clLong = 0;
    m_sections.clear();
    m_sectionParams.clear();
    Spl_sur::readFrom(in);
    if (since(in.version(), kAcisV21500)) in.readLogical(m_clFlags[0]);
    m_pathCurve.readCurve(file(), in);
    std::int32_t n = 0;
    in.readLong(n);
    in.checkCount(n, 2);
    for (std::int32_t i = 0; i < n; ++i)
    {
        m_sections.push_back(std::make_unique<NetSkinBaseCurve>());
        m_sections.back()->readCurve(file(), in);
        double p = 0.0;
        in.readDouble(p);
        m_sectionParams.push_back(p);
    }
    if (since(in.version(), kAcisV21500)) in.readLogical(m_clFlags[1]).readLogical(m_clFlags[2]).readLong(m_clLong);
    in.readLogical(m_clFlags[3]);
    // Either flag announces the curve and its parameter. With flag 1 set and flag 3 clear they are
    // still on the stream, and skipping them would shift every later field.
    if (m_clFlags[1].value() || m_clFlags[3].value())
    {
        m_condCurve0.readCurve(file(), in);
        in.readDouble(m_condParam0);
    }
    in.readLogical(m_clFlags[4]);
    if (m_clFlags[2].value() || m_clFlags[4].value())
    {
        m_condCurve1.readCurve(file(), in);
        in.readDouble(m_condParam1);
    }
    in.readLong(m_tailKind);
    // The kind chooses what follows: 0 a vector, 1 a spline. Any other value throws, since nothing
    // here tells how to read past it and stay in step with the stream.
    if (m_tailKind == 0) in.readVector(m_tailVector);
    else if (m_tailKind == 1) m_tailBspline.readFrom(in);
    else throw ABException(kAbUnresolved);
    in.readInterval(m_clRange);
    if (m_clRange.isBounded()) m_tailBspline.readFrom(in);
    return in;
}

AUXStreamOut& Cl_loft_spl_sur::writeTo(AUXStreamOut& out)
{
    if (before(out.version(), kAcisV21500))
    {
        writeAsExact(out);
        return out;
    }
    Spl_sur::writeTo(out);
    // No version tests are needed from here on: anything below 21500 has already returned, so the
    // fields that readFrom takes by version are written without a test.
    out.writeLogical(m_clFlags[0]);
    m_pathCurve.writeCurve(file(), out);
    out.writeLong(static_cast<std::int32_t>(m_sections.size()));
    out.writeNewLine();
    for (std::size_t i = 0; i < m_sections.size(); ++i)
    {
        m_sections[i]->writeCurve(file(), out);
        out.writeDouble(m_sectionParams[i]);
        out.writeNewLine();
    }
    out.writeLogical(m_clFlags[1]).writeLogical(m_clFlags[2]).writeLong(m_clLong);
    out.writeLogical(m_clFlags[3]);
    if (m_clFlags[1].value() || m_clFlags[3].value())
    {
        m_condCurve0.writeCurve(file(), out);
        out.writeDouble(m_condParam0);
        out.writeNewLine();
    }
    out.writeLogical(m_clFlags[4]);
    if (m_clFlags[2].value() || m_clFlags[4].value())
    {
        m_condCurve1.writeCurve(file(), out);
        out.writeDouble(m_condParam1);
        out.writeNewLine();
    }
    out.writeLong(m_tailKind);
    if (m_tailKind == 1) m_tailBspline.writeTo(out);
    else out.writeVector(m_tailVector);
    out.writeInterval(m_clRange);
    if (m_clRange.isBounded()) m_tailBspline.writeTo(out);
    return out;
}
} // namespace ACIS
