#pragma once
// The look-ups every overrulable entity operation shares: the first
// applicable overrule of a kind, the next one after an overrule, and a
// protocol extension of the entity's class.

#include "database/entities/WzDbEntity.h"
#include "runtime/objects/WzRxOverrule.h"

template <class T>
T* firstEntityOverrule(const WzDbEntity* pEntity, unsigned kind)
{
    return static_cast<T*>(pEntity->applicableOverrule(kind));
}

template <class T>
T* nextEntityOverrule(const T* pThis, const WzDbEntity* pSubject)
{
    return static_cast<T*>(pThis->nextApplicable(pSubject));
}

// The extension (a new reference) when it is of the C++ class T; a
// placeholder registered in its place counts as none.
template <class T>
WzSmartPtr<T> entityExtension(const WzDbEntity* pEntity)
{
    const WzRxClass* pClass = T::desc();
    if (!pClass) return WzSmartPtr<T>();
    const WzRxObjectPtr pExt(pEntity->queryProtocol(pClass), kWzAttach);
    return WzSmartPtr<T>(dynamic_cast<T*>(pExt.get()));
}
