#pragma once
// An image-based lighting environment (DXF "RAPIDRTRENDERENVIRONMENT"): an
// image turned by a rotation in degrees, shown or replaced by a secondary
// background.

#include "database/objectmodel/WzDbObjectImpl.h"
#include "runtime/values/WzDbObjectId.h"
#include "database/scene/WzDbBackground.h"
#include "runtime/text/WzString.h"

class WzDbProxyObject;

class WzDbIBLBackgroundImpl : public WzDbObjectImpl
{
public:
    // A secondary that is no background, and a rotation outside -180..180.
    void audit(WzDbObject* pObject, WzAuditInfo* pAuditInfo) override;
    // Before a file is written: DWG from R13 on keeps the object as it is;
    // another format keeps it as a proxy (returned, holding the object's
    // identity) while the host's SAVEROUNDTRIP is on and erases it while it
    // is off; releases before R13 erase it.
    WzSmartPtr<WzDbProxyObject> decomposeForSave(WzDbObject* pObject, int format, int version);

    bool m_switch1 = false;
    WzString m_imageFileName;
    double m_rotation = 0.0;
    bool m_showImage = true;
    WzDbObjectId m_secondaryBackground;
    // The class version of the record being read (a DXF read checks it last).
    std::int32_t m_versionRead = 2;
};

class WzDbIBLBackground : public WzDbBackground
{
    WZ_DB_BACKGROUND_MEMBERS(WzDbIBLBackground)

    void setSwitch1(bool on);
    bool switch1() const;
    void setImageFileName(const WzString& name);
    WzString imageFileName() const;
    // Stored within -180..180 degrees.
    void setRotation(double degrees);
    double rotation() const;
    void setShowImage(bool show);
    bool showImage() const;
    void setSecondaryBackground(const WzDbObjectId& id);
    WzDbObjectId secondaryBackground() const;
    // 417 "Null Ptr" for no source; the source must be of this class.
    void copyFrom(const WzRxObject* pSource);

protected:
    explicit WzDbIBLBackground(WzDbIBLBackgroundImpl* pImpl) noexcept;
};

// A rotation within -180..180 degrees: one outside goes round from -180.
double wzNormalizedBackgroundRotation(double degrees) noexcept;
