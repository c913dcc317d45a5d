#pragma once
// Colours given to a whole model: by the body when its entity's colour
// changes, and by the creator before it writes entities' models.

class WzCmColor;
class WzDbEntity;

namespace ACIS
{
class File;
}

// Every coloured record takes the colour: a true colour as index and true
// colour, by layer as index 256, by block as index 0, an index colour as
// itself; other colour methods change nothing. keepOwnColors leaves the
// records that carry a colour of their own.
void applyModelColor(ACIS::File& model, const WzCmColor& color, bool keepOwnColors);

// Index and by-layer colours of the model's records become RGB colour
// attributes (by layer: the colour of the entity's layer), so that the model
// keeps its look away from the drawing. A layer that cannot be opened ends
// the walk (WzError).
void normalizeModelColors(ACIS::File& model, const WzDbEntity* pEntity);
