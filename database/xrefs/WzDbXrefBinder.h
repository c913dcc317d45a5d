#pragma once
// Binding an external drawing's named records into its host: each layer,
// linetype and text style of the drawing attached to an xref block arrives
// in the host as a record that depends on that block, named with the block's
// name in front ("A|WALL"), its references translated to the host's records
// (a dependent layer's linetype is the dependent linetype). The standard
// records ("0", "Continuous", ByLayer, ByBlock) map onto the host's own.
//
// The layer states arrive as "A__STATE". After the bind every external id of
// a record with a copy in the host opens that copy, so the external drawing's
// entities draw in the dependent layers. With VISRETAIN on, dependent records
// of an earlier load that this one did not bring again are erased.
//
// The whole bind runs in a transaction of the host: a failure aborts it and
// leaves the host as it was. The mapping of the bind stays with the external
// drawing (its undo record names it).

#include "runtime/errors/WzError.h"

class WzDbDatabase;
class WzDbObjectId;
class WzString;

// eOk; eInvalidInput when the block holds no external drawing; the error of
// a failed step (the host unchanged). Given the path the drawing was read
// from, the bind is an attach the event reactors hear of: attach and clone
// started, translating, then ended, or aborted on failure.
WzResult wzBindXrefRecords(const WzDbObjectId& xrefBlockId, const WzString* pAttachedPath = nullptr);


// Binds an external drawing already read to the host block it names as its
// own (the block takes the drawing when it holds none), as a bind without
// events. The mapping it replaces is recorded for undo first. eInvalidInput
// when the drawing names no block, or the block holds another drawing.
WzResult wzBindXrefDatabase(WzDbDatabase* pXref);

// Ends the binding of an external drawing: the mapping it replaced is
// recorded for undo, every external id stands for itself again and the
// host's block, linetype and dimension style tables let go of entries that
// are the drawing's. The drawing stays attached to its block. eOk also when
// it was not bound.
WzResult wzUnbindXref(WzDbDatabase* pXref);

// Erases from the host the layer states a binding of the external drawing
// brought ("A__STATE"); with forgetPairs the binding's mapping forgets the
// external states too. A state the host made itself under such a name stays.
void wzRemoveXrefLayerStates(WzDbDatabase* pHost, WzDbDatabase* pXref, bool forgetPairs);

// Releases the binding of an attached external drawing for an edit of its
// records (a long transaction): its ids stand for themselves again, the
// mapping is kept for wzRebindXref; false when it was not bound.
bool wzReleaseXrefBinding(WzDbDatabase* pXref);

// The binding released by wzReleaseXrefBinding taken again as it was (undo
// and redo of an edit of the drawing, whose records the host keeps); false
// when the drawing was never bound.
bool wzRebindXref(WzDbDatabase* pXref);
