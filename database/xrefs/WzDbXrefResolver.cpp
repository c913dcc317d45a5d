#include "database/xrefs/WzDbXrefResolver.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbBlockTableRecordImpl.h"
#include "database/xrefs/WzDbXrefBinder.h"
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

// The drawing at the top of the chain of drawings attached into one another:
// the one whose limits every external drawing below it counts against.
WzDbDatabase* firstHostOf(WzDbDatabase* pHost)
{
    int depth = 0;
    for (WzDbDatabase* pUp = pHost->impl()->m_xrefBlockId.database(); pUp && depth <= kWzMaxXrefChainDepth;
         pUp = pUp->impl()->m_xrefBlockId.database(), ++depth)
        pHost = pUp;
    return pHost;
}

void warnXref(WzDbHostAppServices* pServices, const WzString& text)
{
    pServices->reportWarning(WzString(u"XREF"), text);
}

// One warning for a drawing not loaded, and why.
void warnNotLoaded(WzDbHostAppServices* pServices, const WzString& path, const char16_t* why)
{
    WzString text(u"External drawing \"");
    text += path;
    text += WzString(u"\" not loaded: ");
    text += WzString(why);
    warnXref(pServices, text);
}
} // namespace

WzResult wzResolveXrefBlock(WzDbBlockTableRecord* pBlock)
{
    if (!pBlock) return eNullObjectPointer;
    // The state bits are the resolver's note, set whatever way the block is
    // open: 0x4 for a drawing not found, 0x1 for one refused or failed.
    auto* pImpl = static_cast<WzDbBlockTableRecordImpl*>(WzDbObjectImpl::getImpl(pBlock));
    auto notFound = [pImpl] {
        pImpl->setState(WzDbBlockTableRecordImpl::kFileNotFound, true);
        return eFileNotFound;
    };
    auto refused = [pImpl](WzResult code) {
        pImpl->setState(WzDbBlockTableRecordImpl::kResolveSuppressed, true);
        return code;
    };
    WzDbDatabase* pHost = pImpl->m_pDatabase;
    WzDbHostAppServices* pServices = pHost ? pHost->appServices() : nullptr;
    const WzString path = pBlock->pathName();
    if (!pServices || path.isEmpty()) return notFound();
    const WzDbHostAppServices::XrefLoadLimits& limits = pServices->xrefLoadLimits();
    if (!limits.m_loading)
    {
        warnNotLoaded(pServices, path, u"loading is off");
        return refused(eFileNotFound);
    }
    const WzString found = pServices->findFile(path, pHost, kXRefDrawing);
    const std::string real = realFileOf(found);
    if (real.empty()) return notFound();
    // The chain of drawings this one is attached into, through the block
    // each is attached to: none may be the drawing asked for.
    int depth = 0;
    for (WzDbDatabase* pLink = pHost; pLink; pLink = pLink->impl()->m_xrefBlockId.database())
    {
        if (++depth >= kWzMaxXrefChainDepth) return notFound();
        if (realFileOf(pLink->getFilename()) == real)
        {
            warnXref(pServices, formatMessageArgs(eBreakingCircularReferenceFromTo, u"current drawing",
                                                  pBlock->getName().chars()));
            return notFound();
        }
    }
    WzDbDatabaseImpl* pFirst = firstHostOf(pHost)->impl();
    std::error_code sizeError;
    const std::uintmax_t bytes = std::filesystem::file_size(real, sizeError);
    if (sizeError || pFirst->m_xrefDrawingsLoaded >= limits.m_maxDrawings ||
        bytes > limits.m_maxBytes - std::min<std::uint64_t>(pFirst->m_xrefBytesLoaded, limits.m_maxBytes))
    {
        warnNotLoaded(pServices, path, u"the drawing's limit of external drawings is reached");
        return refused(eOutOfMemory);
    }
    WzRxObjectPtr pRead;
    try
    {
        pRead = pServices->readFile(found);
    }
    catch (const WzError& e)
    {
        warnNotLoaded(pServices, path, u"it does not read");
        return refused(e.code() == eOk ? eInvalidInput : e.code());
    }
    auto* pDrawing = dynamic_cast<WzDbDatabase*>(pRead.get());
    if (!pDrawing) return refused(eInvalidInput);
    ++pFirst->m_xrefDrawingsLoaded;
    pFirst->m_xrefBytesLoaded += bytes;
    pDrawing->impl()->m_xrefBlockId = pImpl->m_id;
    pBlock->setXrefDatabase(pDrawing);
    pImpl->setState(WzDbBlockTableRecordImpl::kFileNotFound, false);
    // A block outside a drawing (never drawn from a file) has no records to
    // bind into; one in a drawing gets the external records as dependent ones.
    if (pImpl->m_id.isNull()) return eOk;
    const WzResult bound = wzBindXrefRecords(pImpl->m_id, &found);
    if (bound != eOk)
    {
        pBlock->setXrefDatabase(nullptr);
        warnNotLoaded(pServices, path, u"its records could not be bound");
        return refused(bound);
    }
    return eOk;
}
