#pragma once
// Implementation record of the colour object.

#include "database/objectmodel/WzDbObjectImpl.h"
#include "runtime/values/WzCmColor.h"

class WzDbColorImpl : public WzDbObjectImpl
{
public:
    WzCmColor m_color;  // by layer, no names

    // Release 2000 and older DWG files keep the full colour only as "ACAD"
    // extended data: 1000 "DBColXD", 1070 nearest colour index, 1071 packed
    // value, 1000 names key, right after the 1001 item. Saving adds them;
    // loading takes them back out into the colour (68 when the three items
    // after the marker are missing or of other kinds).
    void decomposeForSave(WzDbObject* pObject, int format, int version);
    void restoreAfterLoad(WzDbObject* pObject, int format, int version) override;
};
