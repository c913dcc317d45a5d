#pragma once
// A line type record's pattern in the form the linetypers take it
// (WzGiLinetype): what the line type lookups of the database extension and of
// the layer extension share.

struct WzGiLinetype;
class WzDbLinetypeTableRecord;

// Pattern length, dash lengths, shape offsets and shape scales divided by the
// divisor, the rest of each dash copied; the pattern-length-valid flag ends
// cleared (the linetypers sum the dashes). Without dashes the pattern is
// emptied. The ByBlock and ByLayer flags are left alone.
void wzFillGiLinetype(const WzDbLinetypeTableRecord& record, double divisor, WzGiLinetype& linetype);
// Pattern length 0, the pattern-length-valid flag cleared, no dashes.
void wzClearGiLinetype(WzGiLinetype& linetype);
