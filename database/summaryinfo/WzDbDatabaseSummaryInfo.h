#pragma once
// The drawing's document properties as the database reads them: eight texts
// and the user-defined key/value pairs in insertion order. The object that
// holds and files them implements this interface.

#include <cstdint>

#include "runtime/WzRxObject.h"
#include "runtime/WzString.h"

class WzDbDatabaseSummaryInfo : public WzRxObject
{
public:
    virtual WzString title() const = 0;
    virtual WzString subject() const = 0;
    virtual WzString author() const = 0;
    virtual WzString keywords() const = 0;
    virtual WzString comments() const = 0;
    virtual WzString lastSavedBy() const = 0;
    virtual WzString revisionNumber() const = 0;
    virtual WzString hyperlinkBase() const = 0;
    virtual std::int32_t customCount() const = 0;
    // An index outside 0 to customCount() - 1 throws WzError_InvalidIndex.
    virtual void customAt(std::int32_t index, WzString& key, WzString& value) const = 0;
};
