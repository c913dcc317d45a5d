/*
 * Reads and writes a surface record as two consecutive parts, its own fields and then those of the
 * embedded definition, and builds its name from the definition's word.
 */
#include "modeler/acis/geometry/surfaces/Surface.h"

#include "modeler/acis/geometry/surfaces/SurfaceDef.h"

namespace ACIS
{
// A long that only a stream not in compact form carries.
struct Surface::ExtraLong
{
    static void read(AUXStreamIn& in, Surface& r)
    {
        if (!in.compactForm()) in.readLong(r.m_extraLong);
    }
    static void write(AUXStreamOut& out, Surface& r)
    {
        if (!out.compactForm()) out.writeLong(r.m_extraLong);
    }
};

// kRecordName is Surface's own here, whatever a derived record declares: "plane" gives
// "plane-surface".
std::string Surface::composedName(const char* pszWord)
{
    return std::string(pszWord) + "-" + kRecordName;
}

AUXStreamIn& Surface::readWithDefinition(AUXStreamIn& in)
{
    // The qualified call is needed: a virtual readFrom would land in SurfaceOf::readFrom, which
    // calls this method again without end.
    Surface::readFrom(in);
    return definition().readFrom(in);
}

AUXStreamOut& Surface::writeWithDefinition(AUXStreamOut& out)
{
    Surface::writeTo(out);
    return definition().writeTo(out);
}
} // namespace ACIS

#define ACIS_ROWS_RECORD ACIS::Surface
#define ACIS_ROWS_BASE ACIS::ENTITYPatTemplate
#define ACIS_ROWS_TABLE "modeler/acis/geometry/surfaces/Surface.rows.def"
#include "modeler/acis/records/AcisRowsExpand.inc"
