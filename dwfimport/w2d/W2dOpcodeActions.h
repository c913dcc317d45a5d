#pragma once
// The importer's actions for W2D opcodes, one per opcode it acts on. Each
// runs after the reading library's own action has brought the rendition up
// to date, in either pass (every one tests the pass itself), and answers
// false when the event damages the stream (it has warned).

namespace DwfKit {
struct DwfKitEvent;
} // namespace DwfKit

namespace HV_DWF_IMPORT {

class DwfImporter;
class W2dStreamReading;

#define W2D_OPCODE_ACTION(name) bool name(DwfImporter& importer, const DwfKit::DwfKitEvent& event, W2dStreamReading& reading)

// The sheet: plot information, units, background, document information.
W2D_OPCODE_ACTION(w2dPlotInfoAction);
W2D_OPCODE_ACTION(w2dUnitsAction);
W2D_OPCODE_ACTION(w2dBackgroundAction);
W2D_OPCODE_ACTION(w2dMetadataAction);
// Layers, object nodes.
W2D_OPCODE_ACTION(w2dLayerAction);
W2D_OPCODE_ACTION(w2dObjectNodeAction);
// Geometry and fills.
W2D_OPCODE_ACTION(w2dPolylineAction);
W2D_OPCODE_ACTION(w2dPolygonAction);
W2D_OPCODE_ACTION(w2dPolytriangleAction);
W2D_OPCODE_ACTION(w2dContourSetAction);
W2D_OPCODE_ACTION(w2dOutlineEllipseAction);
W2D_OPCODE_ACTION(w2dFilledEllipseAction);
W2D_OPCODE_ACTION(w2dPolymarkerAction);
W2D_OPCODE_ACTION(w2dGouraudPolylineAction);
W2D_OPCODE_ACTION(w2dGouraudPolytriangleAction);
W2D_OPCODE_ACTION(w2dImageAction);
// Text, fonts, views and viewports.
W2D_OPCODE_ACTION(w2dTextAction);
W2D_OPCODE_ACTION(w2dFontAction);
W2D_OPCODE_ACTION(w2dViewportAction);
W2D_OPCODE_ACTION(w2dViewAction);
W2D_OPCODE_ACTION(w2dNamedViewAction);

#undef W2D_OPCODE_ACTION

} // namespace HV_DWF_IMPORT
