// The view opcodes: the layout's view, named views, and W2D viewports as
// blocks referenced through a clip.

#include <vector>

#include "dwfimport/DwfImporter.h"
#include "dwfimport/toolkit/DwfKitEvent.h"
#include "dwfimport/w2d/W2dOpcodeActions.h"
#include "dwfimport/w2d/W2dStreamReading.h"

namespace HV_DWF_IMPORT {

bool w2dViewportAction(DwfImporter& importer, const DwfKit::DwfKitEvent& event, W2dStreamReading& reading)
{
    std::vector<std::int64_t> counts;
    std::vector<DwfKit::DwfKitPoint> points;
    const bool hasContour = event.integerAt(1, 0) > 0;
    if (hasContour && !reading.readContours(event, 1, counts, points)) return false;
    if (importer.extentsPass && hasContour)
    {
        const W2dLogicalBox box = W2dStreamReading::boxOf(points);
        importer.paperMapping.growExtents(box, true);
        importer.paperMapping.viewportBox = box;
        return true;
    }
    importer.entityContext.selectLayoutBlock();
    return true;
}

bool w2dViewAction(DwfImporter&, const DwfKit::DwfKitEvent&, W2dStreamReading&) { return true; }

bool w2dNamedViewAction(DwfImporter&, const DwfKit::DwfKitEvent&, W2dStreamReading&) { return true; }

} // namespace HV_DWF_IMPORT
