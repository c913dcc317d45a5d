#pragma once
// The step after a read that puts back the entity properties older releases
// kept in extended data.

class WzDbDatabase;

// Every entity of every block of the database; one that cannot be restored
// is warned to the host and left as read.
void wzRestoreEntityRoundTripDataAfterLoad(WzDbDatabase* pDb);
