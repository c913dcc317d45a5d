#include "database/xrefs/WzDbXrefResolver.h"

#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbBlockTableRecordImpl.h"

WzResult wzResolveXrefBlock(WzDbBlockTableRecord* pBlock)
{
    if (!pBlock) return eNullObjectPointer;
    // The state bit is the resolver's note, set whatever way the block is open.
    auto* pImpl = static_cast<WzDbBlockTableRecordImpl*>(WzDbObjectImpl::getImpl(pBlock));
    pImpl->setState(WzDbBlockTableRecordImpl::kFileNotFound, true);
    return eFileNotFound;
}
