#pragma once
// What the simple curves share in answering the box of their own drawing
// (WzGiDrawable::drawnBox): the linetype lays nothing beside the curve, and
// the box is swept by the thickness and widened against rounding.

#include <memory>

class WzDbDatabase;
class WzDbEntity;
class WzDbObjectId;
class WzGeExtents3d;
class WzGiTextStyle;
class WzGeVector3d;
struct WzGiDrawnBoxQuery;

// True when what the entity's linetype lays (its layer's for ByLayer) stays
// on the curve: no shapes or texts, no line style modifiers, no linetype a
// module draws itself, no layer whose viewport overrides could change it.
// Inside a block (the query names what the reference passes on) an entity
// on layer 0 takes the inherited layer, its ByLayer linetype that layer's,
// and a ByBlock linetype is the inherited one (through the inherited layer
// for ByLayer). ByBlock at the top level or under a ByBlock reference there,
// and any record that cannot be read: false.
bool wzDbDrawsOnCurveOnly(const WzDbEntity* pEntity, const WzGiDrawnBoxQuery& query);

// The layer is the one a drawing names "0": inside a block, what is on it
// takes the layer of the reference.
bool wzDbIsLayerZero(const WzDbObjectId& layerId);

// While a WzDbDrawnBoxMemo lives on the thread, block references remember
// the box of each block's content (by what they pass on to it) there too;
// the last memo to end forgets them.
bool wzDbDrawnBoxMemoLives() noexcept;
void wzDbForgetBlockDrawnBoxes() noexcept;

// True when the entity's layer (inside a block, for an entity on layer 0,
// the layer the reference passes on) is neither off nor frozen: an entity on
// a hidden layer draws nothing, and its box would be worked out for nothing.
// A record that cannot be read: false. Remembered per layer while a memo
// lives.
bool wzDbLayerShown(const WzDbEntity* pEntity, const WzGiDrawnBoxQuery& query);

// While one lives on a thread, the linetype answer above is worked out once
// per linetype (and layer, for ByLayer) and then remembered, and so is the
// drawing style of a text style (wzDbDrawnBoxTextStyle). A caller that asks
// many times while the drawing does not change (a conversion drawing one
// image) holds one across its questions; nothing may change a linetype, a
// layer or a text style while one lives.
class WzDbDrawnBoxMemo
{
public:
    WzDbDrawnBoxMemo();
    ~WzDbDrawnBoxMemo();
    WzDbDrawnBoxMemo(const WzDbDrawnBoxMemo&) = delete;
    WzDbDrawnBoxMemo& operator=(const WzDbDrawnBoxMemo&) = delete;
};

// Sweeps the box by the thickness along the normal (the stored one and the
// unit one) and widens each axis by a margin relative to the magnitudes the
// drawing computes that axis from: the box's own coordinates and `reach`
// (what else enters the axis, such as a radius), and by a larger one
// relative to `curve`: the radius of circles whose reach along the axis is
// measured from a normal close to it. False when anything is not finite, the
// normal is zero or a magnitude is too large to measure without overflow.
bool wzDbFinishDrawnBox(WzGeExtents3d& box, const WzGeVector3d& normal, double thickness,
                        const WzGeVector3d& reach, const WzGeVector3d& curve);

// Per axis: the radius where the unit normal is close to the axis without
// lying along it, its other components not both exact zeros (the reach
// measured there is sensitive to its last bits), else 0.
WzGeVector3d wzDbNearAxisRadius(const WzGeVector3d& unitNormal, double radius);

// While a memo lives on the thread: where the drawing style that texts of the
// style record take in the drawing's database is kept (empty until the caller
// keeps it there); null while none lives.
std::unique_ptr<WzGiTextStyle>* wzDbDrawnBoxTextStyle(const WzDbObjectId& styleId, const WzDbDatabase* pDb);
