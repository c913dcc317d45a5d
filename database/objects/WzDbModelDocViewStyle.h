#pragma once
// The common base of the detail and section view styles: two texts, a flag
// and an integer that every derived style files before its own fields.

#include <cstdint>

#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "runtime/WzString.h"

class WzDbModelDocViewStyleImpl;

class WzDbModelDocViewStyle : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbModelDocViewStyle)

    // 1 "Make me proxy" for a class version other than 0 (DWG), or a
    // missing marker, class version or group (DXF): the reader keeps a proxy.
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbModelDocViewStyle(WzDbModelDocViewStyleImpl* pImpl) noexcept;
};

class WzDbModelDocViewStyleImpl : public WzDbObjectImpl
{
public:
    WzString m_firstText;
    bool m_flag = false;
    // Files of version code 32 and later only.
    WzString m_secondText;
    std::int32_t m_value = 0;
};
