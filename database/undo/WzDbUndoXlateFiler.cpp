#include "database/undo/WzDbUndoXlateFiler.h"

#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "runtime/errors/WzError.h"

void WzDbUndoXlateFiler::translateObject(WzDbObject* pObject)
{
    if (!pObject) throw WzError(eNullObjectPointer);
    WzDbObjectImpl* pImpl = WzDbObjectImpl::getImpl(pObject);
    const bool graphicsChanged = pImpl->isSet(WzDbObjectImpl::kGraphicsChanged);
    seek(0, 0);
    pObject->writeDwg(this);
    seek(0, 0);
    // The translation records its own redo: the object's read-back is not
    // copied whole into undo a second time.
    pObject->suspendUndoRecording(true);
    WzResult result = eOk;
    try
    {
        result = pObject->readDwg(this);
    }
    catch (...)
    {
        pObject->suspendUndoRecording(false);
        throw;
    }
    pObject->suspendUndoRecording(false);
    if (result != eOk) throw WzError(result);
    if (graphicsChanged)
        pImpl->setFlags(WzDbObjectImpl::kGraphicsChanged);
    else
        pImpl->clearFlags(WzDbObjectImpl::kGraphicsChanged);
}
