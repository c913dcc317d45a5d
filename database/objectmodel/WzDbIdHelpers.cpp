/*
 * Tells whether an object or something that owns it is gone, by opening its way up the owner
 * links, and takes back one undo suppression.
 */
#include "database/objectmodel/WzDbIdHelpers.h"

#include <unordered_set>

#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbStub.h"

bool isIdOrOwnerErased(const WzDbObjectId& id)
{
    // Owner links come from files: remember where the walk has been.
    std::unordered_set<const WzDbStub*> seen;
    WzDbObjectId current = id;
    for (;;)
    {
        if (!current.isValid() || current.stub()->isSet(WzDbStub::kErasedMask))
            return true;
        if (!seen.insert(current.stub()).second)
            return false;
        const WzDbObjectPtr pObject = current.open(WzDb::kForRead);
        if (!pObject)
            return true;
        const WzDbObjectId ownerId = pObject->ownerId();
        if (ownerId.isNull())
            return false;
        current = ownerId;
    }
}

void endUndoSuppression(const WzDbObjectPtr& pObject)
{
    // Lowers the suppression count by one, so nested suppressions hold until each is ended.
    if (pObject)
        pObject->suspendUndoRecording(false);
}
