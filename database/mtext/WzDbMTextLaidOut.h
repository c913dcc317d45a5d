#pragma once
// The layout of a multiline text entity as it draws: its style record's
// drawing style at the text height times a factor (an annotation scale's),
// its location, axes, reference width, line spacing and attachment.

#include <vector>

#include "database/mtext/layout/WzMTextLayoutEngine.h"

class WzDbMText;
class WzDbDatabase;

namespace wzmtext
{
// `pDb` null: the text's own database. `width` below 0: the text's own.
void layoutEntity(const WzDbMText* pText, WzDbDatabase* pDb, double heightFactor, LayoutData& data,
                  std::vector<TextFragment>& fragments, double width = -1.0);
} // namespace wzmtext
