#pragma once
// The text style the single-line texts of an exploded multiline text take
// when only geometry of the drawing's own styles may result.

class WzDbDatabase;
class WzDbObjectId;
class WzGiTextStyle;

// A record of the drawing's text styles with the drawing style's font,
// big font and typeface and its vertical, backward and upside-down flags:
// the one of the style's name, else the first in table order; without one,
// a new record "EXPLODEDn" (n the first number from 0 not taken) made from
// the drawing style (only when create is set). Null without a database or a
// text style table.
WzDbObjectId explodedTextStyleFor(WzDbDatabase* pDb, const WzGiTextStyle& style, bool create = true);
