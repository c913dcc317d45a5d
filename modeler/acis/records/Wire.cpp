/*
 * Gives typed access to the next wire and first coedge a wire refers to, and binds the wire's row
 * table to its base record.
 */
#include "modeler/acis/records/Wire.h"

#include "modeler/acis/records/AcisRecordCast.h"
#include "modeler/acis/records/Coedge.h"

namespace ACIS
{
Wire* Wire::nextWire() const
{
    return recordAs<Wire>(m_nextWire);
}
Coedge* Wire::coedge() const
{
    return recordAs<Coedge>(m_coedge);
}
} // namespace ACIS

#define ACIS_ROWS_RECORD ACIS::Wire
#define ACIS_ROWS_BASE ACIS::ENTITYPatTemplate
#define ACIS_ROWS_TABLE "modeler/acis/records/Wire.rows.def"
#include "modeler/acis/records/AcisRowsExpand.inc"
