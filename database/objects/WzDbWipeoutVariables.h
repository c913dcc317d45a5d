#pragma once
// Whether wipeout frames are shown (DXF "WIPEOUTVARIABLES", kept under
// "ACAD_WIPEOUT_VARS" in the named-objects dictionary); mirrors the header
// variable WIPEOUTFRAME.

#include <cstdint>

#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbObjectImpl.h"

class WzDbDatabase;

class WzDbWipeoutVariablesImpl : public WzDbObjectImpl
{
public:
    std::int16_t m_displayFrame = 1;
};

class WzDbWipeoutVariables : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbWipeoutVariables)

    static WzSmartPtr<WzDbWipeoutVariables> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // True exactly when the stored value is 1 (61 unless open).
    bool displayFrame() const;
    // Stores 1 or 0 (write-open step first); with alsoHeader the database's
    // WIPEOUTFRAME follows.
    void setDisplayFrame(bool on, bool alsoHeader);

    // The object under "ACAD_WIPEOUT_VARS" opened in the mode; made only for
    // write. Null for no database, an entry of another class or one that does
    // not open.
    static WzSmartPtr<WzDbWipeoutVariables> openWipeoutVariables(WzDbDatabase* pDb, int mode);

    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    const WzRxClass* filedStateClass() const override;

protected:
    explicit WzDbWipeoutVariables(WzDbWipeoutVariablesImpl* pImpl) noexcept;
};

using WzDbWipeoutVariablesPtr = WzSmartPtr<WzDbWipeoutVariables>;
