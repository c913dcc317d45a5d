#pragma once
// Whether wipeout frames are shown (DXF "WIPEOUTVARIABLES", kept under
// "ACAD_WIPEOUT_VARS" in the named-objects dictionary); mirrors the header
// variable WIPEOUTFRAME.

#include <cstdint>

#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbObjectImpl.h"

class WzDbDatabase;
class WzResBuf;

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

// WIPEOUTFRAME by name: the header's value as a 16-bit buffer (null for no
// database); the setter stores it in the header (whose range check refuses
// before anything changes) and shows frames in the wipeout variables object,
// made when missing, exactly when the value is above 0 (a drawing without
// named objects has only the header).
WzSmartPtr<WzResBuf> getWipeoutFrameSysVar(WzDbDatabase* pDb);
void setWipeoutFrameSysVar(WzDbDatabase* pDb, const WzResBuf* pValue);
