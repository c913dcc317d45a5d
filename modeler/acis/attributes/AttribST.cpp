/*
 * Expands a row table for the name, id and display attributes, with AttribST as the base of each.
 * The three macros are the input of the include, so they are set anew before every expansion.
 */
#include "modeler/acis/attributes/AttribST.h"

#define ACIS_ROWS_RECORD ACIS::AttribST_named_attribute
#define ACIS_ROWS_BASE ACIS::AttribST
#define ACIS_ROWS_TABLE "modeler/acis/attributes/AttribST_named_attribute.rows.def"
#include "modeler/acis/records/AcisRowsExpand.inc"

#define ACIS_ROWS_RECORD ACIS::AttribST_attached_id
#define ACIS_ROWS_BASE ACIS::AttribST
#define ACIS_ROWS_TABLE "modeler/acis/attributes/AttribST_attached_id.rows.def"
#include "modeler/acis/records/AcisRowsExpand.inc"

#define ACIS_ROWS_RECORD ACIS::AttribST_attached_display
#define ACIS_ROWS_BASE ACIS::AttribST
#define ACIS_ROWS_TABLE "modeler/acis/attributes/AttribST_attached_display.rows.def"
#include "modeler/acis/records/AcisRowsExpand.inc"
