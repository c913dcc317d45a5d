#pragma once
// The makers of layouts: a layout object entered into the layout dictionary
// and bound to a block, the model-space layout "Model" and the default paper
// layouts "Layout<n>". Each raises the created event.

#include <cstdint>

#include "database/layouts/WzDbLayout.h"

// A new layout (open for write) named and bound to the block: 255 when the
// layout class is not registered, 236 for an invalid name.
WzDbLayoutPtr createLayoutObject(WzDbDatabase* pDb, const WzString& name, const WzDbObjectId& blockId);
// "Model", tab order 0, model type, with LIMMAX, INSBASE, EXTMIN, EXTMAX and
// LIMCHECK of the header in its own fields.
WzDbLayoutPtr createModelLayout(WzDbDatabase* pDb, const WzDbObjectId& modelBlockId);
// "Layout<n>" with tab order n; the first one takes PLIMMAX, PINSBASE,
// PEXTMIN, PEXTMAX, PSLTSCALE and PLIMCHECK of the header.
WzDbLayoutPtr createDefaultPaperLayout(WzDbDatabase* pDb, const WzDbObjectId& blockId, std::int32_t tabOrder);

// The makers' copies of the header: LIMMAX, INSBASE, EXTMIN, EXTMAX and
// LIMCHECK into the model layout; PLIMMAX, PINSBASE, PEXTMIN, PEXTMAX,
// PSLTSCALE and PLIMCHECK into the first paper layout. Straight into the
// fields: no undo, no modification.
void copyModelHeaderIntoLayout(WzDbDatabase* pDb, WzDbLayout* pLayout);
void copyPaperHeaderIntoLayout(WzDbDatabase* pDb, WzDbLayout* pLayout);
// A drawing read from a file without layouts got its standard layouts before
// its header was read: the copies again, from the header as read.
void refreshStandardLayoutsFromHeader(WzDbDatabase* pDb);

// Whether a paper layout may own "*Paper_Space" through that block: a
// paper-space block of the database's block table whose link names the
// layout. An ordinary block, one claimed by another layout or one of another
// drawing never becomes "*Paper_Space".
bool isPaperBlockOfLayout(WzDbDatabase* pDb, const WzDbObjectId& blockId, const WzDbObjectId& layoutId);
