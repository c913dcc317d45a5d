#pragma once
// The one place where a dimension rebuild measures a multiline text: its own
// geometric extents, else the box of its laid-out lines placed by its
// attachment around its location.

#include "geometry/base/WzGeExtents3d.h"

class WzDbMText;
class WzDbDatabase;

namespace wzdimtext
{
// False (and the extents left alone) when the text cannot be laid out; an
// empty text gives the single point of its location.
bool measureMText(const WzDbMText* pText, WzDbDatabase* pDb, WzGeExtents3d& extents);
} // namespace wzdimtext
