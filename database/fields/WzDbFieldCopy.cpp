#include "database/fields/WzDbFieldCopy.h"

#include "database/objectmodel/WzDbObject.h"
#include "runtime/errors/WzError.h"

void copyFieldInto(const WzDbObject* pField, WzDbObject* pObject)
{
    if (!pField || !pObject) throw WzError(eNullObjectPointer);
    const WzRxObjectPtr pMade = rxCreateObjectOf(pField->dynamicClass());
    const WzDbObjectPtr pCopy(dynamic_cast<WzDbObject*>(pMade.get()));
    if (!pCopy) throw WzError(eNotInitializedYet);
    pCopy->copyContentsFrom(pField);
    pObject->setField(WzString(u"TEXT"), pCopy.get());
}
