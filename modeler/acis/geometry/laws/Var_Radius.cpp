/*
 * Reads and writes the radius functions of a blend and its cross section. readVarRadius finds the
 * name in a table, creates the matching class and calls its readFrom; writeVarRadius puts the name
 * out and then calls writeTo. The derived kinds put the shared base fields ahead of their own,
 * except the elliptical one in old versions. A cross section may own a radius, which passes
 * through the same two functions.
 */
#include "modeler/acis/geometry/laws/Var_Radius.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/AcisText.h"
#include "modeler/acis/AcisVersions.h"
#include "modeler/acis/stream/AUXStreamIn.h"
#include "modeler/acis/stream/AUXStreamOut.h"

namespace ACIS
{
AUXStreamIn& Var_Radius::readBase(AUXStreamIn& in)
{
    return in.readLogical(m_calibrated).readDouble(m_startParam).readDouble(m_endParam);
}
AUXStreamOut& Var_Radius::writeBase(AUXStreamOut& out)
{
    return out.writeLogical(m_calibrated).writeDouble(m_startParam).writeDouble(m_endParam);
}
AUXStreamIn& Var_Radius::readFrom(AUXStreamIn& in)
{
    return readBase(in);
}
AUXStreamOut& Var_Radius::writeTo(AUXStreamOut& out)
{
    return writeBase(out);
}

AUXStreamIn& Var_rad_two_ends::readFrom(AUXStreamIn& in)
{
    readBase(in);
    return in.readDouble(m_startRadius).readDouble(m_endRadius);
}
AUXStreamOut& Var_rad_two_ends::writeTo(AUXStreamOut& out)
{
    writeBase(out);
    return out.writeDouble(m_startRadius).writeDouble(m_endRadius);
}

AUXStreamIn& Var_rad_rot_ellipse::readFrom(AUXStreamIn& in)
{
    // Must test the same version limit as writeTo; reading base fields that are not there would
    // take the first ellipse values for them.
    if (since(in.version(), kAcisV200)) readBase(in);
    for (double& v : m_ellipse) in.readDouble(v);
    return in.readLogical(m_side);
}
AUXStreamOut& Var_rad_rot_ellipse::writeTo(AUXStreamOut& out)
{
    if (since(out.version(), kAcisV200)) writeBase(out);
    for (double v : m_ellipse) out.writeDouble(v);
    return out.writeLogical(m_side);
}

AUXStreamIn& Var_rad_fixed_width::readFrom(AUXStreamIn& in)
{
    readBase(in);
    return in.readDouble(m_width);
}
AUXStreamOut& Var_rad_fixed_width::writeTo(AUXStreamOut& out)
{
    writeBase(out);
    return out.writeDouble(m_width);
}

AUXStreamIn& Var_rad_functional::readFrom(AUXStreamIn& in)
{
    readBase(in);
    return m_radiusCurve.readFrom(in);
}
AUXStreamOut& Var_rad_functional::writeTo(AUXStreamOut& out)
{
    writeBase(out);
    return m_radiusCurve.writeTo(out);
}

AUXStreamIn& Var_rad_edge_offset::readFrom(AUXStreamIn& in)
{
    readBase(in);
    return in.readDouble(m_offset);
}
AUXStreamOut& Var_rad_edge_offset::writeTo(AUXStreamOut& out)
{
    // Checked before any field is written, so the exception leaves only the kind name that
    // writeVarRadius has already put out.
    if (before(out.version(), kAcisV20800)) throw ABException(kAbRadiusVersion);
    writeBase(out);
    return out.writeDouble(m_offset);
}

namespace
{
// Gives every class a creator of one signature, returning the base pointer, so that the table can
// hold plain function pointers.
template <class T>
std::unique_ptr<Var_Radius> makeRadiusOf(File* pFile)
{
    return std::make_unique<T>(pFile);
}
struct RadiusKind
{
    const char* name;
    std::unique_ptr<Var_Radius> (*create)(File*);
};
// In the order of look-up.
const RadiusKind kRadiusKinds[] = {
    {Var_Radius::kName, makeRadiusOf<Var_Radius>},      {"two_ends", makeRadiusOf<Var_rad_two_ends>},
    {"elliptical", makeRadiusOf<Var_rad_rot_ellipse>},  {"fixed_width", makeRadiusOf<Var_rad_fixed_width>},
    {"functional", makeRadiusOf<Var_rad_functional>},   {"edge_offset", makeRadiusOf<Var_rad_edge_offset>},
};
} // namespace

std::unique_ptr<Var_Radius> readVarRadius(File* pFile, AUXStreamIn& in)
{
    AcisNestingGuard nesting(in);
    std::string name;
    in.readRecordName(name);
    // Names are compared without case, yet writeVarRadius puts out the spelling of entityName;
    // each table name has to match that of its class.
    for (const RadiusKind& kind : kRadiusKinds)
        if (equalsNoCase(kind.name, name.c_str()))
        {
            std::unique_ptr<Var_Radius> pRadius = kind.create(pFile);
            pRadius->readFrom(in);
            return pRadius;
        }
    throw ABException(kAbUnresolved);
}

void writeVarRadius(Var_Radius& radius, AUXStreamOut& out)
{
    out.writeRecordName(radius.entityName(out.version()));
    radius.writeTo(out);
}

Var_Cross_Section::Var_Cross_Section(File* pFile) : BASE_OBJECT(pFile) {}
Var_Cross_Section::~Var_Cross_Section() = default;

AUXStreamIn& Var_Cross_Section::readFrom(AUXStreamIn& in)
{
    in.readEnum(m_form);
    // Form 1 has two weights, form 3 a flag and perhaps a radius. For any other value the read
    // ends after the form.
    switch (m_form.value())
    {
    case 1:
        return in.readDouble(m_thumbweight0).readDouble(m_thumbweight1);
    case 3:
        in.readLogical(m_hasRadius);
        if (m_hasRadius.value())
        {
            // Dropping the old radius first leaves null if the read throws, which writeTo then
            // reports instead of writing a stale radius.
            m_pRadius.reset();
            m_pRadius = readVarRadius(file(), in);
        }
        return in;
    default:
        return in;
    }
}

AUXStreamOut& Var_Cross_Section::writeTo(AUXStreamOut& out)
{
    out.writeEnum(m_form);
    const std::int32_t form = m_form.value();
    // Form 2 is complete without fields from kAcisV200 on; for an older version it passes the
    // tests below and reaches the final throw.
    if (form == 0 || (form == 2 && since(out.version(), kAcisV200))) return out;
    if (form == 1) return out.writeDouble(m_thumbweight0).writeDouble(m_thumbweight1);
    if (form == 3)
    {
        out.writeLogical(m_hasRadius);
        if (m_hasRadius.value())
        {
            if (!m_pRadius) throw ABException(kAbUnresolved);
            writeVarRadius(*m_pRadius, out);
        }
        return out;
    }
    throw ABException(kAbBadToken);
}
} // namespace ACIS
