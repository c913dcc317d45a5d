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

// eOk; eInvalidInput when the block holds no external drawing; the error of
// a failed step (the host unchanged).
WzResult wzBindXrefRecords(const WzDbObjectId& xrefBlockId);


// Releases the binding of an attached external drawing: its records' ids
// stand for themselves again, the drawing stays attached to its block.
// false when it was not bound.
bool wzUnbindXref(WzDbDatabase* pXref);

// The binding released by wzUnbindXref taken again as it was (undo and redo
// of an edit of the drawing, whose records the host keeps); false when the
// drawing was never bound.
bool wzRebindXref(WzDbDatabase* pXref);

// Binds an attached external drawing again through the block it was bound
// by (wzBindXrefRecords); eInvalidInput when it names no block.
WzResult wzBindXrefDatabase(WzDbDatabase* pXref);
