/*
 * Expands the row table of Attrib, with ENTITY as its base.
 */
#include "modeler/acis/attributes/Attrib.h"

#define ACIS_ROWS_RECORD ACIS::Attrib
#define ACIS_ROWS_BASE ACIS::ENTITY
#define ACIS_ROWS_TABLE "modeler/acis/attributes/Attrib.rows.def"
#include "modeler/acis/records/AcisRowsExpand.inc"
