/*
 * Files the transform of a render attribute only when its flag is above 0, and expands the row
 * tables of RH_Entity and RBase_attached_render.
 */
#include "modeler/acis/attributes/AcisRenderRecords.h"

namespace ACIS
{
struct RBase_attached_render::Transform
{
    static void read(AUXStreamIn& in, RBase_attached_render& r)
    {
        if (r.m_transformFlag > 0) in.readTransform(r.m_transform);
    }
    static void write(AUXStreamOut& out, RBase_attached_render& r)
    {
        // Mirrors the test in read: a flag of 0 or -1 puts out no transform.
        if (r.m_transformFlag <= 0) return;
        if (out.isBinary()) out.beginTextSection();
        out.writeTransform(r.m_transform);
    }
};
} // namespace ACIS

#define ACIS_ROWS_RECORD ACIS::RH_Entity
#define ACIS_ROWS_BASE ACIS::ENTITY
#define ACIS_ROWS_TABLE "modeler/acis/attributes/RH_Entity.rows.def"
#include "modeler/acis/records/AcisRowsExpand.inc"

#define ACIS_ROWS_RECORD ACIS::RBase_attached_render
#define ACIS_ROWS_BASE ACIS::RBase
#define ACIS_ROWS_TABLE "modeler/acis/attributes/RBase_attached_render.rows.def"
#include "modeler/acis/records/AcisRowsExpand.inc"
