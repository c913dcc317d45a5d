#include "modeler/acis/geometry/curves/Curve.h"

namespace ACIS
{
// A long that only a stream not in compact form carries.
struct Curve::ExtraLong
{
    static void read(AUXStreamIn& in, Curve& r)
    {
        if (!in.compactForm()) in.readLong(r.m_extraLong);
    }
    static void write(AUXStreamOut& out, Curve& r)
    {
        if (!out.compactForm()) out.writeLong(r.m_extraLong);
    }
};

std::string Curve::composedName(const char* pszWord)
{
    return std::string(pszWord) + "-" + kRecordName;
}
} // namespace ACIS

#define ACIS_ROWS_RECORD ACIS::Curve
#define ACIS_ROWS_BASE ACIS::ENTITYPatTemplate
#define ACIS_ROWS_TABLE "modeler/acis/geometry/curves/Curve.rows.def"
#include "modeler/acis/records/AcisRowsExpand.inc"
