// The text and the attributes read from R12 DWG entity records through their
// R12 DWG tables (WzDbText.r12dwg.def, WzDbAttribute.r12dwg.def,
// WzDbAttributeDefinition.r12dwg.def).

#include "database/filing/WzDbR12DwgFieldTable.h"
#include "database/text/WzDbAttribute.h"
#include "database/text/WzDbText.h"
#include "database/text/WzDbTextImpl.h"
#include "runtime/versions/WzDwgVersion.h"

namespace
{
// The rows of WzDbText.r12dwg.def as one visit.
#define WZ_ROWS TextR12DwgRows
#define WZ_ROWS_TABLE "database/text/WzDbText.r12dwg.def"
#include "database/filing/WzDbFieldRows.inc"
// The rows of WzDbAttribute.r12dwg.def as one visit.
#define WZ_ROWS AttributeR12DwgRows
#define WZ_ROWS_TABLE "database/text/WzDbAttribute.r12dwg.def"
#include "database/filing/WzDbFieldRows.inc"
// The rows of WzDbAttributeDefinition.r12dwg.def as one visit.
#define WZ_ROWS AttributeDefinitionR12DwgRows
#define WZ_ROWS_TABLE "database/text/WzDbAttributeDefinition.r12dwg.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace

WZ_FILED_R12DWG(WzDbText, WzDbTextImpl, TextR12DwgRows)

WZ_FILED_R12DWG(WzDbAttribute, WzDbAttributeImpl, AttributeR12DwgRows)

WZ_FILED_R12DWG(WzDbAttributeDefinition, WzDbAttributeDefinitionImpl, AttributeDefinitionR12DwgRows)
