/*
 * Drives one pass over a W2D stream. Each event first updates the reading's rendition, then the
 * action picked by its opcode measures or makes entities from it, so attribute opcodes need no
 * action of their own. The loop stops early when an action returns false or the nesting is too
 * deep, and the steps after it run either way. Its warnings and the storing of layer and text
 * style are left to the drawing pass.
 */
#include "dwfimport/w2d/W2dStreamImport.h"

#include <string>

#include "dwfimport/DwfImporter.h"
#include "dwfimport/DwfProgressMonitor.h"
#include "dwfimport/toolkit/DwfKitEventStream.h"
#include "dwfimport/w2d/W2dOpcodeActions.h"
#include "dwfimport/w2d/W2dStreamReading.h"

namespace HV_DWF_IMPORT {
namespace {

// Messages here are plain ASCII.
WzString w2dStreamText(const std::string& text)
{
    // Widens each char to one UTF-16 unit, which gives the right letters for ASCII alone.
    const std::u16string wide(text.begin(), text.end());
    return WzString(wide.c_str(), static_cast<int>(wide.size()));
}

} // namespace

W2dOpcodeAction w2dOpcodeAction(const DwfKit::DwfKitEvent& event) noexcept
{
    using DwfKit::DwfOpcode;
    switch (event.opcode)
    {
    case DwfOpcode::kPolyline: return w2dPolylineAction;
    case DwfOpcode::kPolygon: return w2dPolygonAction;
    case DwfOpcode::kPolytriangle: return w2dPolytriangleAction;
    case DwfOpcode::kContourSet: return w2dContourSetAction;
    case DwfOpcode::kOutlineEllipse: return w2dOutlineEllipseAction;
    case DwfOpcode::kFilledEllipse: return w2dFilledEllipseAction;
    case DwfOpcode::kPolymarker: return w2dPolymarkerAction;
    case DwfOpcode::kGouraudPolyline: return w2dGouraudPolylineAction;
    case DwfOpcode::kGouraudPolytriangle: return w2dGouraudPolytriangleAction;
    case DwfOpcode::kText: return w2dTextAction;
    case DwfOpcode::kImage:
    case DwfOpcode::kPngGroup4Image: return w2dImageAction;
    case DwfOpcode::kFont: return w2dFontAction;
    case DwfOpcode::kViewport: return w2dViewportAction;
    case DwfOpcode::kView: return w2dViewAction;
    case DwfOpcode::kNamedView: return w2dNamedViewAction;
    case DwfOpcode::kLayer: return w2dLayerAction;
    case DwfOpcode::kObjectNode: return w2dObjectNodeAction;
    case DwfOpcode::kPlotInfo: return w2dPlotInfoAction;
    case DwfOpcode::kUnits: return w2dUnitsAction;
    case DwfOpcode::kBackground: return w2dBackgroundAction;
    case DwfOpcode::kAuthor:
    case DwfOpcode::kCreator:
    case DwfOpcode::kKeywords:
    case DwfOpcode::kSubject:
    case DwfOpcode::kTitle:
    case DwfOpcode::kComments:
    case DwfOpcode::kModificationTime:
    case DwfOpcode::kDescription:
    case DwfOpcode::kSourceFilename:
    case DwfOpcode::kSourceCreationTime:
    case DwfOpcode::kSourceModificationTime:
    case DwfOpcode::kCopyright:
    // These thirteen opcodes share one action, which gets the event and so can tell them apart by
    // opcode.
    case DwfOpcode::kCreationTime: return w2dMetadataAction;
    // Attributes act through the rendition the geometry reads.
    case DwfOpcode::kColor:
    case DwfOpcode::kColorMap:
    case DwfOpcode::kLineWeight:
    case DwfOpcode::kLinePattern:
    case DwfOpcode::kLineStyle:
    case DwfOpcode::kDashPattern:
    case DwfOpcode::kFill:
    case DwfOpcode::kFillPattern:
    case DwfOpcode::kVisibility:
    case DwfOpcode::kUrl:
    case DwfOpcode::kMergeControl:
    case DwfOpcode::kBlockRef: break;
    }
    // Null is no error: the caller has already applied the event to the rendition and goes on with
    // the next one.
    return nullptr;
}

std::int32_t importW2dStream(DwfImporter& importer, DwfKit::DwfKitEventStream& events, DwfProgressMonitor* pMonitor)
{
    // Both passes meet the same damage: the drawing pass tells of it.
    const bool tell = !importer.extentsPass;
    // Made anew on each call, so the rendition and the previous point of one pass do not carry
    // over into the next.
    W2dStreamReading reading(importer, events.size());
    while (const DwfKit::DwfKitEvent* pEvent = events.next())
    {
        // Set before the action runs, because damaged() reports this position.
        reading.position = events.position();
        if (pMonitor) pMonitor->notify(1);
        // Depth 64 still passes and 65 ends the stream, before the event can touch the rendition.
        if (pEvent->nesting > kW2dMaxNesting)
        {
            if (tell)
                importer.warn(w2dStreamText("the W2D stream nests its opcodes deeper than " +
                                        std::to_string(kW2dMaxNesting) + " at opcode " +
                                        std::to_string(events.position()) + " (" +
                                        DwfKit::dwfOpcodeText(pEvent->opcode) + "); the rest is skipped"));
            break;
        }
        reading.rendition.apply(*pEvent);
        if (W2dOpcodeAction action = w2dOpcodeAction(*pEvent))
            if (!action(importer, *pEvent, reading)) break;
    }
    // A stop before the last event leaves the position below the size, so a cut-off end is not
    // reported on top of that warning.
    if (tell && events.position() == events.size() && events.endsInsideEvent())
        importer.warn(w2dStreamText("the W2D stream ends inside the opcode after opcode " +
                                    std::to_string(events.position()) + "; what came before it is kept"));
    if (!importer.extentsPass)
    {
        importer.entityContext.storeCurrentLayer();
        importer.fontTable.storeCurrentStyle(importer);
    }
    // w2dViewportAction leaves the last viewport's box here when measuring; clearing it after
    // either pass keeps it from reaching the next stream.
    importer.paperMapping.viewportBox = W2dLogicalBox{};
    return 0;
}

} // namespace HV_DWF_IMPORT
