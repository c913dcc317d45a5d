#pragma once
// What the choice of a block reference's implementation asks of the pass it
// runs in: whether sharing may be tried at all (the vectorizer accepts shared
// references, the update state allows them, no highlighted sub-entities are
// in play or the context ignores them, no extra model-to-view transform) and,
// for a shared reference, the block transform and the parts of its key.

#include <cstdint>
#include <vector>

#include "geometry/base/WzGeMatrix3d.h"
#include "runtime/values/WzDbObjectId.h"

class WzGiSubEntityTraitsData;
class WzGsBaseModel;
class WzGsCacheVectorizer;
class WzGsCullingVolume;

struct WzGsSharedRefRequest
{
    bool vectorizerAcceptsShared = true;
    // The current update state's flag 0x1: this pass draws plain lists.
    bool stateForbidsSharing = false;
    // The update context's flag 2: highlighting does not hold sharing back.
    bool contextIgnoresHighlight = false;
    // The vectorizer has a highlight branch in effect.
    bool vectorizerHasBranch = false;
    // The model-to-view stage holds an additional transform.
    bool additionalTransform = false;
    WzGeMatrix3d modelToWorld;
    WzDbObjectId containerId;
    const WzGiSubEntityTraitsData* pTraits = nullptr;
    bool plotGeneration = false;
    // Filled only while nested clips are followed.
    std::vector<std::uint64_t> path;
    // The vectorizer's culling object (null: nothing culls) and the view
    // the pass is for, by its index in the model.
    const WzGsCullingVolume* pCullingObject = nullptr;
    // Measures a shared reference's extents for the culling test when it
    // measures by drawing (null: the turned box is taken).
    WzGsCacheVectorizer* pVectorizer = nullptr;
    const WzGsBaseModel* pModel = nullptr;
    std::uint32_t viewIndex = 0;
};
