// What attributes and attribute definitions change of the text's record
// operations.

#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/text/WzDbText.h"
#include "database/text/WzDbTextImpl.h"

bool WzDbAttributeImpl::drawsPerViewport(const WzDbObject* pObject) const
{
    // An attribute follows its annotative block reference.
    if (!ownerId().isNull())
    {
        WzDbObjectPtr pOwner;
        if (ownerId().openObject(pOwner, WzDb::kForRead, false) == eOk)
            if (const auto* pEntity = dynamic_cast<const WzDbEntity*>(pOwner.get()))
                if (isAnnotative(static_cast<const WzDbEntityImpl*>(WzDbObjectImpl::getImpl(pEntity)))) return true;
    }
    return WzDbTextImpl::drawsPerViewport(pObject);
}

WzString WzDbAttributeDefinitionImpl::displayString(const WzDbText* pText) const
{
    // Inside a block definition the default value is measured; in a space or
    // outside a database, the tag.
    WzDbDatabase* pDb = m_pDatabase;
    const WzDbObjectId owner = ownerId();
    if (pText && !m_id.isNull() && pDb && !owner.isNull() && owner != pDb->modelSpaceBlockId() &&
        owner != pDb->paperSpaceBlockId())
        return m_textString;
    return m_tag;
}
