#pragma once
// Formatted text of other entities: contents in multiline-text format laid
// out from a renderer data block and a text style, and drawn into a drawing
// context as multiline text draws.

#include <cstdint>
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
// A reader flag other than 0 reads the contents plainly: codes stay text,
// only blanks, line ends and fields split it.
void drawFormattedText(WzGiCommonDraw* pDraw, WzMTextRendererData& data, const WzDbObjectId& textStyleId,
                       std::uint8_t readerFlag, std::vector<wzmtext::TextFragment>* pFragments, bool draw);
