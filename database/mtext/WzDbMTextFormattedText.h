#pragma once
// Formatted text of other entities: contents in multiline-text format laid
// out from a renderer data block and a text style, and drawn into a drawing
// context as multiline text draws.

#include <vector>

#include "database/mtext/layout/WzMTextLayoutEngine.h"

class WzDbObjectId;
class WzGiCommonDraw;
struct WzMTextRendererData;

// Lays the data's contents out when `pFragments` is empty (none: a private
// array released at the end), in the style's drawing style at the data's
// text height (vertical by the flow direction and the style), with the grey
// boxes of field text for horizontal text; with `draw` the fragments are
// drawn: field boxes while FIELDDISPLAY is on (not for extents), text in
// the fragments' colours, and their lines. The data receives the measures.
void drawFormattedText(WzGiCommonDraw* pDraw, WzMTextRendererData& data, const WzDbObjectId& textStyleId,
                       std::vector<wzmtext::TextFragment>* pFragments, bool draw);
