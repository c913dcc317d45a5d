// The layer and object-node opcodes: the layer and the group that the
// entities after them get.

#include "dwfimport/DwfImporter.h"
#include "dwfimport/toolkit/DwfKitEvent.h"
#include "dwfimport/w2d/W2dOpcodeActions.h"
#include "dwfimport/w2d/W2dStreamReading.h"

namespace HV_DWF_IMPORT {

bool w2dLayerAction(DwfImporter& importer, const DwfKit::DwfKitEvent& event, W2dStreamReading& reading)
{
    if (importer.extentsPass) return true;
    importer.entityContext.selectW2dLayer(reading.rendition.layer, event.textAt(1));
    return true;
}

bool w2dObjectNodeAction(DwfImporter& importer, const DwfKit::DwfKitEvent& event, W2dStreamReading&)
{
    if (importer.extentsPass) return true;
    const std::int64_t number = event.integerAt(0, -1);
    // A number past 32 bits names no node the stream could have meant.
    if (number < std::int64_t(INT32_MIN) || number > std::int64_t(INT32_MAX)) return true;
    importer.entityContext.selectObjectNodeGroup(static_cast<std::int32_t>(number), event.textAt(1));
    return true;
}

} // namespace HV_DWF_IMPORT
