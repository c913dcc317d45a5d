#pragma once
// The per-scale data an annotative object draws with in a pass, the scale of
// the pass and the paper-orientation flag: shared by the annotative entities.

#include "database/annotation/WzDbObjectContext.h"
#include "database/annotation/WzDbObjectContextData.h"

class WzDbObject;
class WzGiCommonDraw;

namespace wztext
{
// The annotation scale the pass draws at: the drawing's current scale.
WzDbObjectContextPtr annotationScaleForDraw(WzGiCommonDraw* pDraw, const WzDbObject* pObject);
// The object's data for the pass; without data for its scale the default
// data serve for extents passes, with ANNOALLVISIBLE (model space) or the
// object's annotative-data flag, else false (not drawn). pRatio: the
// default scale over the pass's (1 for default data unless keepDefault).
bool contextDataForDraw(WzGiCommonDraw* pDraw, const WzDbObject* pObject, WzDbObjectContextDataPtr& data,
                        double* pRatio, bool keepDefault);
// Extended data "AcadAnnoPO" whose first item is a 1070 of 1.
bool hasPaperOrientation(const WzDbObject* pObject);
} // namespace wztext
