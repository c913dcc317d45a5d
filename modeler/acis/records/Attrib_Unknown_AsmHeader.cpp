/*
 * Expands the record's field table into its read, write and resolve methods over ENTITY.
 */
#include "modeler/acis/records/Attrib_Unknown_AsmHeader.h"

#define ACIS_ROWS_RECORD ACIS::Attrib_Unknown_AsmHeader
#define ACIS_ROWS_BASE ACIS::ENTITY
#define ACIS_ROWS_TABLE "modeler/acis/records/Attrib_Unknown_AsmHeader.rows.def"
#include "modeler/acis/records/AcisRowsExpand.inc"
