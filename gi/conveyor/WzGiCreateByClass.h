#pragma once
// Nodes and helpers made through their registered classes.

#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxClass.h"

// A new object of the class registered for T: WzError 255 when the class is
// not registered or makes nothing, the not-that-kind-of-class error when it
// makes an object of another kind.
template <class T>
WzSmartPtr<T> wzGiCreateByClass()
{
    WzRxClass* pClass = T::desc();
    if (!pClass) throw WzError(eNotInitializedYet);
    WzRxObjectPtr pObject = pClass->createObject();
    if (!pObject) throw WzError(eNotInitializedYet);
    T* p = dynamic_cast<T*>(pObject.get());
    if (!p) throw WzError_NotThatKindOfClass(pObject->dynamicClass(), T::desc());
    return WzSmartPtr<T>(p);
}
