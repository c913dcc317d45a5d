#pragma once
// Dictionaries: named entries of object ids. So far what extension
// dictionaries need of them: the entries, their name index, the hard-owner
// flag and emptying in place.

#include <cstdint>
#include <utility>
#include <vector>

#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "runtime/WzString.h"

class WzDbDictionaryImpl : public WzDbObjectImpl
{
public:
    std::vector<std::pair<WzString, WzDbObjectId>> m_entries;
    // Positions of the entries in name order; valid while m_bIndexValid.
    std::vector<std::uint32_t> m_sortedIndex;
    bool m_bIndexValid = true;
    // Whether the dictionary owns its entries hard (DXF 280).
    bool m_bHardOwner = false;
};

class WzDbDictionary : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbDictionary)

    // A new empty dictionary, one reference owned by the result.
    static WzSmartPtr<WzDbDictionary> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // Number of entries; 61 unless open.
    std::uint32_t numEntries() const;
    bool isTreatElementsAsHard() const;
    // The write-open step first (62 unless open for write).
    void setTreatElementsAsHard(bool hard);
    // Empties the entries and the name index in place (the index is then
    // valid); no write-open step: callers have run it.
    void resetEntries();
    // The id of an entry by its key (keys compared without regard to case);
    // false with the null id when there is none. 61 unless open.
    bool getAt(const WzString& key, WzDbObjectId& id) const;
    // The key of the first entry holding the id; empty when none does.
    WzString nameAt(const WzDbObjectId& id) const;

protected:
    explicit WzDbDictionary(WzDbDictionaryImpl* pImpl) noexcept;
};

using WzDbDictionaryPtr = WzSmartPtr<WzDbDictionary>;
