#pragma once
// The measurer the database's single-line text aligns and bounds itself with:
// string extents from the drawing context bound to the text's database, the
// descent ratio from the style's loaded fonts. Registered by the database
// root module, together with the drawing context that entities' extents by
// drawing measure their text in.

class WzGiTextStyle;

// |below| / above of the style's loaded font (bigFont: of its big font); 0
// without that font or when it has nothing above the baseline.
double fontDescentRatio(const WzGiTextStyle& style, bool bigFont);

// Registers the measurer and the extents context and takes them out again
// (each only when it is still the one registered).
void registerTextExtentsMeasurer();
void unregisterTextExtentsMeasurer();
