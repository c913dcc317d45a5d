#include "database/xrefs/WzDbXrefResolver.h"

#include <string>

#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbBlockTableRecordImpl.h"
#include "platform/WzFileSystem.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/streams/WzFileSearch.h"

namespace
{
std::string realFileOf(const WzString& path)
{
    if (path.isEmpty()) return {};
    return wz::platform::realPath(wz::platform::utf16ToUtf8(std::u16string(path.chars(), path.getLength())));
}
} // namespace

WzResult wzResolveXrefBlock(WzDbBlockTableRecord* pBlock)
{
    if (!pBlock) return eNullObjectPointer;
    // The state bit is the resolver's note, set whatever way the block is open.
    auto* pImpl = static_cast<WzDbBlockTableRecordImpl*>(WzDbObjectImpl::getImpl(pBlock));
    auto notFound = [pImpl] {
        pImpl->setState(WzDbBlockTableRecordImpl::kFileNotFound, true);
        return eFileNotFound;
    };
    WzDbDatabase* pHost = pImpl->m_pDatabase;
    WzDbHostAppServices* pServices = pHost ? pHost->appServices() : nullptr;
    const WzString path = pBlock->pathName();
    if (!pServices || path.isEmpty()) return notFound();
    const WzString found = pServices->findFile(path, pHost, kXRefDrawing);
    const std::string real = realFileOf(found);
    if (real.empty()) return notFound();
    // The chain of drawings this one is attached into, through the block
    // each is attached to: none may be the drawing asked for.
    int depth = 0;
    for (WzDbDatabase* pLink = pHost; pLink; pLink = pLink->impl()->m_xrefBlockId.database())
    {
        if (++depth >= kWzMaxXrefChainDepth) return notFound();
        if (realFileOf(pLink->getFilename()) == real) return notFound();
    }
    WzRxObjectPtr pRead;
    try
    {
        pRead = pServices->readFile(found);
    }
    catch (const WzError&)
    {
        return notFound();
    }
    auto* pDrawing = dynamic_cast<WzDbDatabase*>(pRead.get());
    if (!pDrawing) return notFound();
    pDrawing->impl()->m_xrefBlockId = pImpl->m_id;
    pBlock->setXrefDatabase(pDrawing);
    pImpl->setState(WzDbBlockTableRecordImpl::kFileNotFound, false);
    return eOk;
}
