#include "dwfimport/w2d/W2dStreamImport.h"

#include <string>

#include "dwfimport/DwfImporter.h"
#include "dwfimport/DwfProgressMonitor.h"
#include "dwfimport/toolkit/DwfKitEventStream.h"

namespace HV_DWF_IMPORT {
namespace {

// Messages here are plain ASCII.
WzString w2dStreamText(const std::string& text)
{
    const std::u16string wide(text.begin(), text.end());
    return WzString(wide.c_str(), static_cast<int>(wide.size()));
}

} // namespace

W2dOpcodeAction w2dOpcodeAction(const DwfKit::DwfKitEvent&) noexcept
{
    // The geometry, attribute, text and sheet actions join here.
    return nullptr;
}

std::int32_t importW2dStream(DwfImporter& importer, DwfKit::DwfKitEventStream& events, DwfProgressMonitor* pMonitor)
{
    // Both passes meet the same damage: the drawing pass tells of it.
    const bool tell = !importer.extentsPass;
    while (const DwfKit::DwfKitEvent* pEvent = events.next())
    {
        if (pMonitor) pMonitor->notify(1);
        if (pEvent->nesting > kW2dMaxNesting)
        {
            if (tell)
                importer.warn(w2dStreamText("the W2D stream nests its opcodes deeper than " +
                                        std::to_string(kW2dMaxNesting) + " at opcode " +
                                        std::to_string(events.position()) + " (" +
                                        DwfKit::dwfOpcodeText(pEvent->opcode) + "); the rest is skipped"));
            break;
        }
        if (W2dOpcodeAction action = w2dOpcodeAction(*pEvent))
            if (!action(importer, *pEvent)) break;
    }
    if (tell && events.position() == events.size() && events.endsInsideEvent())
        importer.warn(w2dStreamText("the W2D stream ends inside the opcode after opcode " +
                                    std::to_string(events.position()) + "; what came before it is kept"));
    importer.paperMapping.viewportBox = W2dLogicalBox{};
    return 0;
}

} // namespace HV_DWF_IMPORT
