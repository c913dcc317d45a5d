// The text and font opcodes: fonts become text styles, texts multiline
// texts placed on the paper like the rest of the stream.

#include <vector>

#include "dwfimport/DwfImporter.h"
#include "dwfimport/toolkit/DwfKitEvent.h"
#include "dwfimport/w2d/W2dOpcodeActions.h"
#include "dwfimport/w2d/W2dStreamReading.h"

namespace HV_DWF_IMPORT {

bool w2dTextAction(DwfImporter& importer, const DwfKit::DwfKitEvent& event, W2dStreamReading& reading)
{
    std::vector<DwfKit::DwfKitPoint> position;
    if (!reading.readPoints(event, 0, 1, position)) return false;
    std::vector<DwfKit::DwfKitPoint> bounds;
    const DwfKit::DwfKitValue* pBounds = event.operandAt(2);
    if (pBounds && !reading.readPoints(event, 2, 4, bounds)) return false;
    if (importer.extentsPass)
    {
        W2dLogicalBox box = W2dStreamReading::boxOf(bounds.empty() ? position : bounds);
        importer.paperMapping.growExtents(box, reading.rendition.visible);
        return true;
    }
    return true;
}

bool w2dFontAction(DwfImporter&, const DwfKit::DwfKitEvent&, W2dStreamReading&) { return true; }

} // namespace HV_DWF_IMPORT
