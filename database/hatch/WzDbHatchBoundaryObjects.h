#pragma once
// Hatch loops made from boundary entities, and the per-scale loops of
// annotative hatches made again from them.

#include <cstdint>

#include "database/hatch/WzDbHatchLoop.h"
#include "runtime/values/WzDbObjectId.h"

class WzDbHatch;
class WzDbHatchImpl;

// One loop from the entities in order, projected into the hatch's plane:
// the record starts with startFlags (kPolyline there refuses with 5); a
// loop without edges is 5, and a solid hatch's loop is closed into a chain
// (5 when it cannot be). The loop gets loopType without kPolyline, plus
// kTextbox when the first entity is a text, multiline text or tolerance
// frame. The entities are opened for write when asked; an id that does not
// open throws its open error, an object that is no entity
// WzError_NotThatKindOfClass, a polyline without vertices 147. Block
// references in blocks they insert give nothing, and explodes stop 32 deep.
WzDbHatchLoop wzHatchLoopFromObjects(const WzDbHatchImpl& hatch, std::int32_t startFlags, std::int32_t loopType,
                                     const WzArray<WzDbObjectId>& ids, bool openForWrite);

// Removes the block references from the list, but for one in the first
// place.
void dropBlockReferenceIds(WzArray<WzDbObjectId>& ids);

// The per-scale data of the hatch (open for write) get one loop per hatch
// loop after loops were appended from objects; loops flagged kAnnotative
// are made again from their boundary objects under each scale.
void wzUpdateHatchScaleLoops(WzDbHatch* pHatch);
