#pragma once
// The curve entities' step after a drawing is loaded: round-trip data of the
// lightweight polylines and splines taken back, and the 2D polylines of R14
// and older files replaced by lightweight polylines (host setting PLINETYPE).

class WzDbDatabase;

void wzRestoreCurvesAfterLoad(WzDbDatabase* pDb);
