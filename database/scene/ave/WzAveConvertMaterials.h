#pragma once
// The command "CONVERTOLDMATERIALS" (group "Convert"): every plain legacy
// render material of the command's drawing becomes a material object, the
// entities and layers it was assigned to take the new material, and its
// record keeps the new material's handle.

#include "gi/WzGiMaterialTraits.h"

class WzDbDatabase;
class WzEdCommandContext;
struct WzAveBitmap;

// The context must be a drawing's command context (WzError_NotThatKindOfClass
// otherwise). Granite, marble and wood materials and names holding a
// backquote are left as they are.
void wzConvertOldMaterials(WzEdCommandContext* pContext);
// The map record of a legacy map (null for none): invert swaps the sense of
// the map flags, keepProjection leaves the planar projection.
WzGiMaterialMapRecord wzAveMapToMaterialMap(const WzAveBitmap* pBitmap, bool invert, bool keepProjection);
// The material name a legacy name becomes ("" when it cannot become one).
WzString wzAveCleanMaterialName(const WzString& name);
// Moves the "AVE_FINISH" assignments naming the reference to the material.
void wzMoveAveMaterialAssignments(WzDbDatabase* pDb, const WzDbObjectId& referenceId, const WzDbObjectId& materialId);
