/*
 * Names the record, its base and its row table for the shared expansion.
 */
#include "modeler/acis/records/ENTITYPatTemplate.h"

#define ACIS_ROWS_RECORD ACIS::ENTITYPatTemplate
#define ACIS_ROWS_BASE ACIS::ENTITY
#define ACIS_ROWS_TABLE "modeler/acis/records/ENTITYPatTemplate.rows.def"
#include "modeler/acis/records/AcisRowsExpand.inc"
