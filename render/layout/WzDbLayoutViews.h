#pragma once
// The views of a layout on a device: a model layout gets one view per
// "*Active" viewport record, a paper layout the view of its sheet and one
// view per viewport entity up to MAXACTVP. The result is the layout helper
// through which the caller then sets the palette, zooms and updates.

#include <cstdint>

#include "runtime/values/WzDbObjectId.h"
#include "render/layout/WzGsLayoutHelper.h"
#include "runtime/objects/WzRxArrayIterator.h"

class WzDbDatabase;
class WzGiContext;
class WzGsDevice;

// The views of the current layout of the context's database (a database
// context: class mismatch otherwise). Null when the paper-space block of a
// paper layout does not open.
WzGsLayoutHelperPtr buildActiveLayoutViews(WzGsDevice* pDevice, WzGiContext* pContext);
// The views of a layout (it need not be current); the open error when it
// does not open.
WzGsLayoutHelperPtr buildLayoutViews(const WzDbObjectId& layoutId, WzGsDevice* pDevice, WzGiContext* pContext);
// Palette and background of the device for the layout: paper on white (grey
// around the sheet), model space on black, unless the background's top byte
// is set, when its colour serves both.
void applyLayoutPalette(WzGsDevice* pDevice, WzGiContext* pContext, const WzDbObjectId& layoutId,
                        std::uint32_t background);
// The database's legacy lights from the legacy render module; null when the
// module is not there or knows no lights (a module of another class: class
// mismatch).
WzRxArrayIteratorPtr legacyLightsIterator(WzDbDatabase* pDb);
