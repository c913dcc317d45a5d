#pragma once
// The viewport-entity header table of DWG files up to release 2000 (version
// code 23): rebuilt from the paper-space layout's viewports before a save to
// those versions, removed before a DWG save to newer ones.

class WzDbDatabase;

// Rebuilds the table from the viewports of the paper-space layout, in the
// layout's order: a header record first (empty name, no viewport), then one
// record per viewport (the first named "1"), chained by their next ids, each
// viewport naming its record. Records of an earlier run are reused, those
// left over erased. Runs in a transaction that is aborted when anything
// fails (the error is passed on); a paper-space block or layout of another
// class, or a table entry that is no header record, throws
// WzError_NotThatKindOfClass.
void updateVxTable(WzDbDatabase* pDb);

// The save-time conversion of the table: for DWG (format 0) above version
// code 23 every record and the table erase themselves; otherwise nothing.
void decomposeVxTableForSave(WzDbDatabase* pDb, int format, int version);
