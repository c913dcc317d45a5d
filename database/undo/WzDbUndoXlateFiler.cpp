#include "database/undo/WzDbUndoXlateFiler.h"

#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "runtime/errors/WzError.h"

void wzRefileWithoutUndo(WzDbDwgFilerWithStreamBuf& filer, WzDbObject* pObject)
{
    if (!pObject) throw WzError(eNullObjectPointer);
    WzDbObjectImpl* pImpl = WzDbObjectImpl::getImpl(pObject);
    const bool graphicsChanged = pImpl->isSet(WzDbObjectImpl::kGraphicsChanged);
    filer.seek(0, 0);
    pObject->writeDwg(&filer);
    filer.seek(0, 0);
    pObject->suspendUndoRecording(true);
    WzResult result = eOk;
    try
    {
        result = pObject->readDwg(&filer);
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

// The translation records its own redo: the object's read-back is not copied
// whole into undo a second time.
void WzDbUndoXlateFiler::translateObject(WzDbObject* pObject) { wzRefileWithoutUndo(*this, pObject); }
