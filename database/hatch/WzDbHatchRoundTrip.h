#pragma once
// The load step that turns a block reference standing for a hatch of an
// older release back into the hatch.

class WzDbBlockReference;

// When the host's "RestoreHatchFromBlkRef" is on and the resident reference
// (open for write) carries a hatch record in its "ACAD" extended data, a
// hatch rebuilt from it takes the reference's place (id, handle, owner) and
// true is answered. A record that cannot be read is reported through the
// host services and the reference stays as read.
bool wzRestoreHatchFromBlockReference(WzDbBlockReference* pReference);
