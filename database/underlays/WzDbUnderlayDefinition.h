#pragma once
// The definition of one underlay: the file (DWF, DGN or PDF) the drawing
// names and the item inside it (sheet, model or page). References point to
// it. It loads the file lazily, on the first question whether it is loaded,
// through the underlay module of its kind; a module is asked for at most
// once per kind and run, and without one the load fails and stays failed
// until an explicit load. The "NOLOAD" marker of its "ACAD" extended data
// suppresses the implicit load.

#include <cstdint>

#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/objects/WzDbUnderlayItem.h"
#include "runtime/errors/WzError.h"
#include "runtime/text/WzString.h"

class WzDbDatabase;

class WzDbUnderlayDefinitionImpl : public WzDbObjectImpl
{
public:
    enum class Kind : std::uint8_t
    {
        kDwf,
        kDgn,
        kPdf,
    };

    WzString m_sourceFileName;
    WzString m_itemName{u"1"};
    bool m_loadPending = true;
    bool m_loaded = false;
    bool m_loadFailed = false;
    bool m_noLoad = false;
    WzString m_resolvedFileName;
    WzSmartPtr<WzDbUnderlayItem> m_item;
    Kind m_kind = Kind::kPdf;

    // Asks for the module of the kind once per run: true when this call asked.
    virtual bool loadUnderlayModule(const WzDbObject* pObject);
    // Takes the "NOLOAD" marker from the first "ACAD" 1000 string.
    void restoreAfterLoad(WzDbObject* pObject, int format, int version) override;
};

class WzDbUnderlayDefinition : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbUnderlayDefinition)

    WzString sourceFileName() const;
    WzString itemName() const;
    void setSourceFileName(const WzString& name);
    void setItemName(const WzString& name);
    // The first call tries the load once (unless "NOLOAD"); then the state.
    bool isLoaded() const;
    bool loadFailed() const;
    bool isLoadSuppressed() const;
    // 0 with an item; 303 without a module of the kind, 307 for a password
    // the host did not give, 26 for a file without the item, 122 without a
    // database where a password is wanted, else the module's code.
    WzResult load(const WzString& password);
    // Null unless loaded.
    WzSmartPtr<WzDbUnderlayItem> underlayItem() const;
    // The path the confined search finds for the stored name (kept once
    // found); 122 without a database.
    WzString resolvedFileName() const;
    // Adds the definition under the key of "ACAD_" + DXF name + "S" in the
    // named-object dictionary (created when missing) and answers its id; an
    // object already in a database keeps its id. 5 for an empty key, 27 for a
    // key in use.
    virtual WzDbObjectId addToDefinitionDictionary(WzDbDatabase* pDb, const WzString& key);

    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    WZ_DB_FILES_OWN_STATE(WzDbObject)

protected:
    explicit WzDbUnderlayDefinition(WzDbUnderlayDefinitionImpl* pImpl) noexcept;
};

using WzDbUnderlayDefinitionPtr = WzSmartPtr<WzDbUnderlayDefinition>;

// How many times a kind's module was asked for in this run (tests).
int underlayModuleRequests(WzDbUnderlayDefinitionImpl::Kind kind) noexcept;
