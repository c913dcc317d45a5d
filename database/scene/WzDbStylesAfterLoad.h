#pragma once
// What the styles of a drawing need once it has been read: each visual,
// multileader and table style takes back the data older files keep for it,
// the drawing ends with the preset visual styles, and CTABLESTYLE and
// CMLEADERSTYLE name styles of their classes.

class WzDbDatabase;

// Nothing here fails the load: a style that does not open or convert is
// reported to the host and left as read.
void wzRestoreStylesAfterLoad(WzDbDatabase* pDb);
