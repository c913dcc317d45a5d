/*
 * Makes an entity from a class table row through its runtime class; a missing class and an object
 * that is not an entity throw the same error.
 */
#include "database/filing/WzDbR12DwgRecord.h"

#include "database/entities/WzDbEntity.h"
#include "database/registry/WzDbClassTable.h"
#include "runtime/errors/WzError.h"

WzSmartPtr<WzDbEntity> WzDbR12DwgRecord::newEntity(WzDbClass::Id row)
{
    WzRxClass* pClass = wzDbClassDesc(row);
    if (!pClass) throw WzError(eNotInitializedYet);
    WzRxObjectPtr pObject = pClass->createObject();
    auto* pEntity = dynamic_cast<WzDbEntity*>(pObject.get());
    if (!pEntity) throw WzError(eNotInitializedYet);
    return WzSmartPtr<WzDbEntity>(pEntity);
}
