#pragma once
// The list of objects a drawing view tells of its changes: pairs of an
// object and a number, kept and filed.

#include <cstdint>
#include <vector>

#include "database/objectmodel/WzDbObject.h"

class WzIdObjectToNotify : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzIdObjectToNotify)
    WZ_DB_FILES_OWN_STATE(WzDbObject)

    struct Entry
    {
        WzDbObjectId objectId;
        std::int32_t value = 0;
    };

    static WzSmartPtr<WzIdObjectToNotify> createObject();
    static WzRxObjectPtr pseudoConstructor();

    const std::vector<Entry>& entries() const;
    void appendEntry(const WzDbObjectId& id, std::int32_t value);

    // File, undo and page filers only: a count, then each object (soft
    // pointer) and value.
    // The count is checked against the bits left.
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    void copyContentsFrom(const WzRxObject* pSource) override;

protected:
    explicit WzIdObjectToNotify(WzDbObjectImpl* pImpl) noexcept : WzDbObject(pImpl) {}

private:
    // Its filing struct hands the entries to the rows (WzDbFiledClass.h).
    friend struct WzIdObjectToNotifyFiledClass;
    std::vector<Entry> m_entries;
};
