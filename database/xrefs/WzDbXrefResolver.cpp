#include "database/xrefs/WzDbXrefResolver.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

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

// The folders of a path up to its last separator, "\\" and "/" alike, with
// "." dropped and ".." taking the folder before it; false when ".." climbs
// past the first.
bool normalisedFolders(const std::u16string& path, std::vector<std::u16string>& folders)
{
    folders.clear();
    const std::size_t last = path.find_last_of(u"\\/");
    if (last == std::u16string::npos) return false;
    std::size_t start = 0;
    while (start <= last)
    {
        const std::size_t end = path.find_first_of(u"\\/", start);
        const std::u16string part = path.substr(start, end - start);
        start = end + 1;
        if (part == u".") continue;
        if (part == u"..")
        {
            if (folders.size() < 2) return false;
            folders.pop_back();
            continue;
        }
        // An empty first part is the root of an absolute path; later empty
        // parts are doubled separators.
        if (part.empty() && !folders.empty()) continue;
        folders.push_back(part);
    }
    return !folders.empty();
}

std::u16string fileNameOf(const std::u16string& path)
{
    const std::size_t last = path.find_last_of(u"\\/");
    return last == std::u16string::npos ? path : path.substr(last + 1);
}

// The host-folder-relative folder of the found file, ending in "\\"; false
// when the two do not share a root.
bool relativeFolder(const std::u16string& hostFile, const std::u16string& foundFile, std::u16string& relative)
{
    std::vector<std::u16string> from;
    std::vector<std::u16string> to;
    if (!normalisedFolders(hostFile, from) || !normalisedFolders(foundFile, to) || from[0] != to[0]) return false;
    std::size_t common = 0;
    while (common < from.size() && common < to.size() && from[common] == to[common]) ++common;
    relative.clear();
    if (common == from.size())
        relative = u".\\";
    else
        for (std::size_t i = common; i < from.size(); ++i) relative += u"..\\";
    for (std::size_t i = common; i < to.size(); ++i) relative += to[i] + u"\\";
    return true;
}

bool keepsItsPath(const std::u16string& path)
{
    if (path.empty() || path.find(u':') != std::u16string::npos) return true;
    return path.size() > 3 && path[0] == u'\\' && path[1] == u'\\' && path[2] != u'\\';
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
    // each is attached to: none may be the drawing asked for. A block a bind
    // made for a nested reference counts the references above it.
    int depth = pImpl->m_xrefNestingDepth;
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

void wzResolveNestedXrefPath(WzString& path, WzString& found, WzDbDatabase* pXref, WzDbDatabase* pHost)
{
    found = WzString();
    WzDbHostAppServices* pServices = pHost ? pHost->appServices() : nullptr;
    if (!pServices) return;
    found = pServices->findFile(path, pXref, kXRefDrawing);
    const std::u16string stored(path.chars(), path.getLength());
    if (found.isEmpty())
    {
        found = pServices->findFile(path, pHost, kXRefDrawing);
        return;
    }
    if (keepsItsPath(stored)) return;
    const std::u16string foundFile(found.chars(), found.getLength());
    const WzString hostName = pHost->getFilename();
    std::u16string relative;
    if (relativeFolder(std::u16string(hostName.chars(), hostName.getLength()), foundFile, relative))
        path = WzString((relative + fileNameOf(foundFile)).c_str());
    else
        path = found;
}
