// What a table template takes from a table and gives to one.

#include "database/tablevalues/tabledata/WzDbTableTemplate.h"

#include "database/table/WzDbTable.h"
#include "database/table/WzDbTableImpl.h"
#include "runtime/errors/WzError.h"

WzResult WzDbTableTemplate::captureTable(const WzDbTable* pTable, std::uint32_t options)
{
    if (!pTable) return eInvalidInput;
    requireWriteOpen(true, true);
    const auto* pTableImpl = static_cast<const WzDbTableImpl*>(WzDbObject::requireReadOpen(pTable));
    if (!pTableImpl->content)
    {
        setSize(pTable->numRows(), pTable->numColumns());
        return eOk;
    }
    const WzDbTableContent* pContent = pTableImpl->content.get();
    setSize(pContent->numRows(), pContent->numColumns());
    copyFrom(pContent, options);
    return eOk;
}

WzResult WzDbTableTemplate::applyToTable(WzDbTable* pTable, std::uint32_t options) const
{
    requireReadOpen();
    if (!pTable) return eInvalidInput;
    WzDbObject::requireWriteOpen(pTable);
    auto* pTableImpl = static_cast<WzDbTableImpl*>(WzDbObjectImpl::getImpl(pTable));
    if (!pTableImpl->content) pTableImpl->content = WzDbTableContent::createObject();
    WzDbTableContent* pContent = pTableImpl->content.get();
    pContent->setSize(numRows(), numColumns());
    pContent->copyFrom(this, options);
    return eOk;
}
