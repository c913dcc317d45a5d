#pragma once
// What the styles of a drawing need once it has been read: each visual and
// multileader style takes back the data older files keep for it, and the
// drawing ends with the preset visual styles.

class WzDbDatabase;

// Nothing here fails the load: a style that does not open or convert is
// reported to the host and left as read.
void wzRestoreStylesAfterLoad(WzDbDatabase* pDb);
