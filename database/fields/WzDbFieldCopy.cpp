#include "database/fields/WzDbFieldCopy.h"

#include "database/fields/WzDbField.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "runtime/errors/WzError.h"

namespace
{
// A new object of the field's class with its contents.
WzDbObjectPtr contentsCopyOf(const WzDbObject* pField)
{
    const WzRxObjectPtr pMade = rxCreateObjectOf(pField->dynamicClass());
    const WzDbObjectPtr pCopy(dynamic_cast<WzDbObject*>(pMade.get()));
    if (!pCopy) throw WzError(eNotInitializedYet);
    pCopy->copyContentsFrom(pField);
    return pCopy;
}
} // namespace

void copyFieldInto(const WzDbObject* pField, WzDbObject* pObject)
{
    if (!pField || !pObject) throw WzError(eNullObjectPointer);
    pObject->setField(WzString(u"TEXT"), contentsCopyOf(pField).get());
}

WzDbObjectPtr fieldCopyWithoutChildren(const WzDbObject* pField)
{
    if (!pField) throw WzError(eNullObjectPointer);
    const WzDbObjectPtr pCopy = contentsCopyOf(pField);
    if (auto* pImpl = dynamic_cast<WzDbFieldImpl*>(WzDbObjectImpl::getImpl(pCopy.get())))
        pImpl->m_childIds.setLogicalLength(0);
    return pCopy;
}

void copyFieldChildren(const WzDbObject* pField, WzDbObject* pCopy)
{
    const auto* pSource = dynamic_cast<const WzDbField*>(pField);
    if (!pSource || !pCopy) return;
    for (std::uint32_t i = 0; i < pSource->childCount(); ++i)
    {
        const WzDbObjectPtr pChild = pSource->getChild(i, WzDb::kForRead);
        if (!pChild) continue;
        // A child stored on a field joins the database, owned by that field.
        pCopy->setField(WzString(), fieldCopyWithoutChildren(pChild.get()).get());
    }
}
