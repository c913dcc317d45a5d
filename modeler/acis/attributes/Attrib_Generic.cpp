/*
 * Expands the row table of Attrib_Gen_Name; the value classes file theirs in code.
 */
#include "modeler/acis/attributes/Attrib_Generic.h"

#define ACIS_ROWS_RECORD ACIS::Attrib_Gen_Name
#define ACIS_ROWS_BASE ACIS::Attrib_Generic
#define ACIS_ROWS_TABLE "modeler/acis/attributes/Attrib_Gen_Name.rows.def"
#include "modeler/acis/records/AcisRowsExpand.inc"
