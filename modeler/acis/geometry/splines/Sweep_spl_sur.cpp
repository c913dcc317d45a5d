/*
 * Carries the older sweep surface between streams, with its two curves, frame, ranges and laws
 * held unchanged and the base fields last. Layouts differ by version: the u range is stored only
 * before kAcisV500, so for newer streams it is derived from the base data once that has been read.
 * Below kAcisV400 the surface is written in the exact form, and subtypeName gives the matching
 * name.
 */
#include "modeler/acis/geometry/splines/Sweep_spl_sur.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/geometry/curves/CurveDef.h"
#include "modeler/acis/geometry/splines/AcisDefinitionLookups.h"
#include "modeler/acis/stream/AUXStreamIn.h"
#include "modeler/acis/stream/AUXStreamOut.h"

namespace ACIS
{
Sweep_spl_sur::Sweep_spl_sur(File* pFile)
    : Spl_sur(pFile), m_normalFlag(false), m_secondNormalFlag(false), m_firstLaw(pFile), m_secondLaw(pFile),
      m_thirdLaw(pFile)
{
}

Sweep_spl_sur::~Sweep_spl_sur() = default;

std::string Sweep_spl_sur::subtypeName(std::int32_t version) const
{
    if (since(version, kAcisV21200)) return "sweep_spl_sur";
    if (since(version, kAcisV400)) return "sweepsur";
    return "exactsur";
}

AUXStreamIn& Sweep_spl_sur::readFrom(AUXStreamIn& in)
{
    m_pProfile.reset();
    m_pPath.reset();
    // Fields that some versions leave out are zeroed first, so nothing of an earlier read survives
    // in them.
    m_uParamRange[0] = m_uParamRange[1] = 0.0;
    m_secondRange[0] = m_secondRange[1] = 0.0;
    m_direction2 = WzGeVector3d(0.0, 0.0, 0.0);
    in.readLogical(m_normalFlag);
    m_pProfile = readCurveDef(file(), in);
    m_pPath = readCurveDef(file(), in);
    in.readLogical(m_secondNormalFlag);
    in.readVector(m_direction1);
    if (since(in.version(), kAcisV21200)) in.readVector(m_direction2);
    in.readPosition(m_point1).readVector(m_axis1).readVector(m_axis2).readVector(m_axis3);
    if (before(in.version(), kAcisV500)) in.readDouble(m_uParamRange[0]).readDouble(m_uParamRange[1]);
    in.readDouble(m_secondRange[0]).readDouble(m_secondRange[1]);
    in.readDouble(m_thirdRange[0]).readDouble(m_thirdRange[1]);
    if (before(in.version(), kAcisV202))
    {
        // Streams this old hold no laws, so constants stand in: a zero vector, 0 and (1, 1, 1).
        // They are then written like laws that were read.
        m_firstLaw.setVector(WzGeVector3d(0.0, 0.0, 0.0));
        m_secondLaw.setConstant(0.0);
        m_thirdLaw.setVector(WzGeVector3d(1.0, 1.0, 1.0));
    }
    else
    {
        m_firstLaw.readFrom(in);
        m_secondLaw.readFrom(in);
        m_thirdLaw.readFrom(in);
    }
    Spl_sur::readFrom(in);
    if (since(in.version(), kAcisV500))
    {
        // This has to follow Spl_sur::readFrom, which supplies the approximation and ranges used
        // here. A full approximation is preferred, then the summary, then the range of the base.
        WzGeInterval u = uRange();
        if (approxLevel().value() == kFull && approximation() && approximation()->hasSurface())
        {
            const BS3_Surface& s = *approximation();
            // The range runs from the first knot to the last: knots 0, 0, 1, 3, 3 give 0 to 3.
            u = WzGeInterval(s.knotU(0), s.knotU(s.numKnotsU() - 1), 1e-12);
        }
        else if (approxLevel().value() == kSummary) u = summary().range(true);
        // An unbounded range has no two end values to store, so the read fails rather than keep
        // the zeros set above.
        if (!u.isBounded()) throw ABException(kAbUnresolved);
        m_uParamRange[0] = u.lowerBound();
        m_uParamRange[1] = u.upperBound();
    }
    return in;
}

AUXStreamOut& Sweep_spl_sur::writeTo(AUXStreamOut& out)
{
    // The exact form replaces the whole record, base fields included, hence the return before
    // anything else is written.
    if (before(out.version(), kAcisV400))
    {
        writeAsExact(out);
        return out;
    }
    out.writeLogical(m_normalFlag);
    out.writeNewLine();
    writeNamedDef(m_pProfile.get(), out);
    out.writeNewLine();
    writeNamedDef(m_pPath.get(), out);
    out.writeNewLine();
    out.writeLogical(m_secondNormalFlag);
    out.writeNewLine();
    out.writeVector(m_direction1);
    out.writeNewLine();
    if (since(out.version(), kAcisV21200))
    {
        out.writeVector(m_direction2);
        out.writeNewLine();
    }
    out.writePosition(m_point1);
    out.writeNewLine();
    out.writeVector(m_axis1).writeNewLine();
    out.writeVector(m_axis2).writeNewLine();
    out.writeVector(m_axis3).writeNewLine();
    // For a surface read at kAcisV500 or later these are the derived values, which lets it be
    // written in the older layout.
    if (before(out.version(), kAcisV500)) out.writeDouble(m_uParamRange[0]).writeDouble(m_uParamRange[1]);
    out.writeDouble(m_secondRange[0]).writeDouble(m_secondRange[1]);
    out.writeNewLine();
    out.writeDouble(m_thirdRange[0]).writeDouble(m_thirdRange[1]);
    if (since(out.version(), kAcisV202))
    {
        m_firstLaw.writeTo(out);
        m_secondLaw.writeTo(out);
        m_thirdLaw.writeTo(out);
    }
    return Spl_sur::writeTo(out);
}
} // namespace ACIS
