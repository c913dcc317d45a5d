#pragma once
// The drawing's document properties: eight texts and the user-defined
// key/value pairs in insertion order. The database holds one such object;
// callers copy it out (databaseSummaryInfo) and back (putSummaryInfo).

#include <cstdint>

#include "runtime/objects/WzRxClass.h"
#include "runtime/text/WzString.h"

class WzDbDatabase;

class WzDbDatabaseSummaryInfo : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbDatabaseSummaryInfo)

    virtual WzString title() const = 0;
    virtual void setTitle(const WzString& text) = 0;
    virtual WzString subject() const = 0;
    virtual void setSubject(const WzString& text) = 0;
    virtual WzString author() const = 0;
    virtual void setAuthor(const WzString& text) = 0;
    virtual WzString keywords() const = 0;
    virtual void setKeywords(const WzString& text) = 0;
    virtual WzString comments() const = 0;
    virtual void setComments(const WzString& text) = 0;
    virtual WzString lastSavedBy() const = 0;
    virtual void setLastSavedBy(const WzString& text) = 0;
    virtual WzString revisionNumber() const = 0;
    virtual void setRevisionNumber(const WzString& text) = 0;
    virtual WzString hyperlinkBase() const = 0;
    virtual void setHyperlinkBase(const WzString& text) = 0;
    virtual std::int32_t customCount() const = 0;
    // Appends the pair, also when the key is present already.
    virtual void addCustom(const WzString& key, const WzString& value) = 0;
    // Removes the first pair whose key is equal code unit by code unit.
    virtual bool removeCustom(const WzString& key) = 0;
    // An index outside 0 to customCount() - 1 throws WzError_InvalidIndex.
    virtual void removeCustomAt(std::int32_t index) = 0;
    // The value of the first pair whose key is equal without regard to case;
    // false (and an empty value) when there is none.
    virtual bool customValue(const WzString& key, WzString& value) const = 0;
    // An index outside the list throws WzError_InvalidIndex.
    virtual void customAt(std::int32_t index, WzString& key, WzString& value) const = 0;
    // Replaces the value of the first pair whose key is equal code unit by
    // code unit, else appends the pair.
    virtual void setCustomValue(const WzString& key, const WzString& value) = 0;
    // A negative index throws WzError_InvalidIndex; one at or past the end
    // first grows the list with empty pairs.
    virtual void setCustomAt(std::int32_t index, const WzString& key, const WzString& value) = 0;
    virtual WzDbDatabase* database() const = 0;
    virtual void setDatabase(WzDbDatabase* pDb) = 0;

protected:
    WzDbDatabaseSummaryInfo() = default;
};

using WzDbDatabaseSummaryInfoPtr = WzSmartPtr<WzDbDatabaseSummaryInfo>;

// A new summary object bound to the database, filled from the database's
// own when it has one. 20 for no database, 255 while the class is not
// registered.
WzDbDatabaseSummaryInfoPtr databaseSummaryInfo(WzDbDatabase* pDb);
// Stores the information into its database (recorded for undo first): 20
// for null, 122 for information without database.
void putSummaryInfo(const WzDbDatabaseSummaryInfo* pInfo);
// The summary object the database holds itself (made on first need), which
// the readers of drawing files fill in place: no copy, no undo record. 20
// for no database.
WzDbDatabaseSummaryInfo* heldDatabaseSummaryInfo(WzDbDatabase* pDb);
