/*
 * Defines how the exchange-id label and the spline points pass to and from a stream, then expands
 * the row tables of four attribute classes. A read and its write must handle the same values in
 * the same order, or the fields after them would shift. Each expansion is set up by three macros:
 * the record, its direct base and its table.
 */
#include "modeler/acis/attributes/AcisApplicationAttributes.h"

namespace ACIS
{
struct Attrib_DXID::Label
{
    static void read(AUXStreamIn& in, Attrib_DXID&)
    {
        // The string is read only to move the stream past it; writing puts out kLabel, whatever
        // stood here.
        std::string label;
        in.readString(label);
    }
    static void write(AUXStreamOut& out, Attrib_DXID&) { out.writeString(kLabel); }
};

// The count, then the points; they grow while read: the count reserves nothing.
struct Adesk_spline_data::Points
{
    static void read(AUXStreamIn& in, Adesk_spline_data& r)
    {
        std::int32_t n = 0;
        in.readLong(n);
        // Reading again replaces the old points; a zero or negative count leaves the list empty.
        r.m_points.clear();
        for (std::int32_t i = 0; i < n; ++i)
        {
            WzGePoint3d p;
            in.readPosition(p);
            r.m_points.push_back(p);
        }
    }
    static void write(AUXStreamOut& out, Adesk_spline_data& r)
    {
        out.writeLong(static_cast<std::int32_t>(r.m_points.size()));
        for (const WzGePoint3d& p : r.m_points) out.writePosition(p);
    }
};
} // namespace ACIS

#define ACIS_ROWS_RECORD ACIS::AttribSG_pid_name
#define ACIS_ROWS_BASE ACIS::AttribSG
#define ACIS_ROWS_TABLE "modeler/acis/attributes/AttribSG_pid_name.rows.def"
#include "modeler/acis/records/AcisRowsExpand.inc"

#define ACIS_ROWS_RECORD ACIS::BSI_attached_entityid
#define ACIS_ROWS_BASE ACIS::BSI
#define ACIS_ROWS_TABLE "modeler/acis/attributes/BSI_attached_entityid.rows.def"
#include "modeler/acis/records/AcisRowsExpand.inc"

#define ACIS_ROWS_RECORD ACIS::Attrib_DXID
#define ACIS_ROWS_BASE ACIS::Attrib
#define ACIS_ROWS_TABLE "modeler/acis/attributes/Attrib_DXID.rows.def"
#include "modeler/acis/records/AcisRowsExpand.inc"

#define ACIS_ROWS_RECORD ACIS::Adesk_spline_data
#define ACIS_ROWS_BASE ACIS::Adesk
#define ACIS_ROWS_TABLE "modeler/acis/attributes/Adesk_spline_data.rows.def"
#include "modeler/acis/records/AcisRowsExpand.inc"
