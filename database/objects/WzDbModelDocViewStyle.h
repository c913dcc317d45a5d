#pragma once
// The common base of the detail and section view styles: a description, a
// switch, a display name and flags that every derived style files before its
// own fields, its name through the dictionary that owns it, and the
// round-trip record that keeps the newer fields in older files.

#include <cstdint>

#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "runtime/text/WzString.h"

class WzDbDatabase;
class WzDbModelDocViewStyleImpl;

class WzDbModelDocViewStyle : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbModelDocViewStyle)
    WZ_DB_FILES_OWN_STATE(WzDbObject)

    // The key under which the owner dictionary holds the style: 188 "Owner
    // not set" without owner, 187 "Invalid owner Object" when the owner does
    // not open as a dictionary.
    WzString getName() const;
    // Renames the style's entry: 5 "Invalid input" for a name longer than
    // 254 characters, not a valid symbol name, already in the dictionary
    // (the present name included) or refused by it; 188 and 187 as above.
    void setName(const WzString& name);
    WzString description() const;
    // At most 255 characters, else 5 "Invalid input".
    void setDescription(const WzString& text);
    // The defaults of the style's database (pDb, or its own when null; 122
    // "No Database" when neither): an owned style is renamed "Metric50" in a
    // metric drawing (MEASUREMENT 1), else "Imperial24", and the switch is
    // cleared.
    void setDatabaseDefaults(WzDbDatabase* pDb = nullptr);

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
    WzString m_description{u"Imperial24"};
    bool m_switch = false;
    // Files of version code 32 and later only; older ones keep them in the
    // round-trip record.
    WzString m_displayName{u"Imperial24"};
    std::int32_t m_flags = 0;

    // The derived styles' defaults run this step first: 4 "Not applicable"
    // without object; WzError_NotThatKindOfClass for another class.
    virtual WzResult setDatabaseDefaults(WzDbObject* pObject, WzDbDatabase* pDb);
    // A DXF save for version code 21 or lower erases the style (SAVEROUNDTRIP
    // off, or code 16 and lower) or puts a proxy in its place; targets below
    // code 32 get the display name and flags in the round-trip record.
    void decomposeEntryForSave(WzDbObject* pObject, int format, int version) override;
    // The round-trip record's display name and flags come back (the record
    // goes); a style still without display name takes its dictionary key.
    void restoreAfterLoad(WzDbObject* pObject, int format, int version) override;
};
