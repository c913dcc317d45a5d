#pragma once
// A sky computed from a sun (DXF "SKYLIGHT_BACKGROUND"): the sun keeps the
// sky settings, the background names the sun.

#include "database/objectmodel/WzDbObjectImpl.h"
#include "runtime/values/WzDbObjectId.h"
#include "database/scene/WzDbBackground.h"

class WzDbSkyBackgroundImpl : public WzDbObjectImpl
{
public:
    // A sky without a sun is removed by a fixing audit.
    void audit(WzDbObject* pObject, WzAuditInfo* pAuditInfo) override;

    WzDbObjectId m_sunId;
};

class WzDbSkyBackground : public WzDbBackground
{
    WZ_DB_BACKGROUND_MEMBERS(WzDbSkyBackground)

    WzDbObjectId sunId() const;
    void setSunId(const WzDbObjectId& id);

protected:
    explicit WzDbSkyBackground(WzDbSkyBackgroundImpl* pImpl) noexcept;
};

struct WzGiSkyParameters;

// The sky settings a sky background starts from before its sun fills them.
WzGiSkyParameters wzDefaultSkyParameters();
