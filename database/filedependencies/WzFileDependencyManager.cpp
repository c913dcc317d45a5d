/*
 * Entries sit in one case-insensitive dictionary under feature plus file name, and the dictionary
 * id of that key doubles as the entry's index. Adding only records a name; the first full lookup,
 * refresh, count or walk searches the file through the host services and drops the entry if
 * nothing is found. Dropping empties the slot but keeps the key, so ids stay stable and loops over
 * them must tell an empty slot from the end. A walk returns one index per call and can descend
 * into referenced drawings, whose entries are copied into this dictionary with indexes raised by
 * 65536.
 */
#include "database/filedependencies/WzFileDependencyManager.h"
#include "database/filedependencies/WzFileDependencyManagerImpl.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "platform/WzFileSystem.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxSystemServices.h"

WZ_RX_DEFINE_MEMBERS(WzFileDependencyManager, WzRxObject)
WZ_DB_DEFINE_MEMBERS(WzFileDependencyInfo, WzRxObject, WzFileDependencyInfo)
WZ_DB_DEFINE_CREATOR(WzFileDependencyInfo, &WzFileDependencyInfo::pseudoConstructor)

namespace
{
// Entries of this feature name drawings: their identity stamps are read on a refresh, and a walk
// can enter them.
const char16_t* const kXRefFeature = u"Acad:XRef";

// The key is compared unit by unit, so two spellings of one path that differ in case count as two
// paths.
std::u16string pathKey(const WzString& path)
{
    return std::u16string(path.chars(), std::size_t(path.getLength()));
}

// A regular file (not a folder, FIFO or device): only those are opened.
bool isRegularFile(const WzString& path)
{
    // With an error code passed in, a missing or unreadable path gives false instead of an
    // exception.
    std::error_code error;
    const std::string utf8 = wz::platform::utf16ToUtf8(pathKey(path));
    return !utf8.empty() && std::filesystem::is_regular_file(std::filesystem::path(utf8), error);
}

// Entries are made through the runtime class, so the class has to be registered first; otherwise
// this throws eNotInitializedYet.
WzFileDependencyInfoPtr newEntry()
{
    WzRxClass* pClass = WzFileDependencyInfo::desc();
    if (!pClass) throw WzError(eNotInitializedYet);
    const WzRxObjectPtr pObject = pClass->createObject();
    WzFileDependencyInfoPtr pEntry = checkedCast<WzFileDependencyInfo>(pObject.get());
    if (!pEntry) throw WzError(eNotInitializedYet);
    return pEntry;
}

// The dictionary id of an index: entries taken over from references sit
// 65536 below their index.
std::uint32_t idOfIndex(std::int32_t index)
{
    // Index 65539 gives id 3, and index 3 gives id 3 as well. The comparison is strict, so 65536
    // itself is left as it is.
    return std::uint32_t(index > WzFileDependencyManager::kImportedIndexBase
                             ? index - WzFileDependencyManager::kImportedIndexBase
                             : index);
}
} // namespace

// --- entries ------------------------------------------------------------------------------

WzRxObjectPtr WzFileDependencyInfo::pseudoConstructor()
{
    return WzRxObjectPtr(WzRxObjectImpl<WzFileDependencyInfo>::createObject().get());
}

// An entry not searched yet, or found exactly under its requested name, has no folder and answers
// with the requested name. A request for "a.shx" found as "/fonts/a.shx" is stored as "/fonts/"
// and "a.shx" and joined again here.
WzString WzFileDependencyInfo::filePath() const
{
    if (foundFolder.isEmpty()) return requestedName;
    // A found path without a folder is kept whole as both parts: the path
    // is that name once, not twice.
    if (foundFolder.findLast(u'/') < 0 && foundFolder.findLast(u'\\') < 0) return foundName;
    return foundFolder + foundName;
}

// A null source, one of another type, or the entry itself leaves the entry unchanged.
void WzFileDependencyInfo::copyContentsFrom(const WzRxObject* pSource)
{
    const auto* pOther = dynamic_cast<const WzFileDependencyInfo*>(pSource);
    if (!pOther || pOther == this) return;
    requestedName = pOther->requestedName;
    foundName = pOther->foundName;
    foundFolder = pOther->foundFolder;
    fingerprint = pOther->fingerprint;
    versionStamp = pOther->versionStamp;
    feature = pOther->feature;
    changed = pOther->changed;
    affectsDrawing = pOther->affectsDrawing;
    // The index belongs to the source's list; whoever stores the copy in another list has to
    // replace it, as nextInWalk does.
    index = pOther->index;
    modifiedTime = pOther->modifiedTime;
    fileSize = pOther->fileSize;
    userCount = pOther->userCount.load();
}

// --- the list ------------------------------------------------------------------------------

WzFileDependencyManagerImpl::WzFileDependencyManagerImpl() : m_pEntries(newCaseInsensitiveDictionary())
{
    // Id 0 is taken: real entries have indexes from 1.
    m_pEntries->putAt(WzString(), nullptr);
    // These numbers go to the host's findFile as the search hint; a feature without an entry here
    // passes 0.
    m_searchHints[u"Acad:XRef"] = 5;
    m_searchHints[u"Acad:Text"] = 1;
    m_searchHints[u"Acad:Image"] = 4;
}

WzFileDependencyManagerImpl::~WzFileDependencyManagerImpl()
{
    // The nested list belongs to a drawing held in the map, so it is let go before the map is
    // taken apart.
    m_pNested = nullptr;
    // A drawing read during a walk holds a list that shares the map holding
    // that drawing: each such list gets a map of its own, which cuts the
    // links back, and the drawings go with the map.
    const std::shared_ptr<LoadedDrawings> pLoaded = std::move(m_pLoadedDrawings);
    if (!pLoaded) return;
    for (auto& [path, pObject] : *pLoaded)
    {
        // A path that gave no drawing is stored as null, which the cast passes on as null.
        auto* pDb = dynamic_cast<WzDbDatabase*>(pObject.get());
        if (!pDb || pDb == m_pDatabase) continue;
        if (auto* pList = dynamic_cast<WzFileDependencyManagerImpl*>(pDb->fileDependencyManager()))
            if (pList != this && pList->m_pLoadedDrawings == pLoaded)
                pList->m_pLoadedDrawings = std::make_shared<LoadedDrawings>();
    }
}

WzFileDependencyInfoPtr WzFileDependencyManagerImpl::entryAt(std::uint32_t id) const
{
    const WzRxObjectPtr pObject = m_pEntries->getAtIndex(id);
    if (!pObject) return nullptr;
    return checkedCast<WzFileDependencyInfo>(pObject.get());
}

// A new entry starts with one user even when keepCount is set; that flag matters only for a pair
// already listed. A known pair keeps the affectsDrawing value of its first add.
std::int32_t WzFileDependencyManagerImpl::addDependency(const WzString& feature, const WzString& fileName,
                                                        bool affectsDrawing, bool keepCount)
{
    // Lookups by name and imports during a walk join the two parts in this same order; a different
    // order would miss existing entries.
    const WzString key = feature + fileName;
    auto known = [&](const WzRxObjectPtr& pObject)
    {
        const WzFileDependencyInfoPtr pEntry = checkedCast<WzFileDependencyInfo>(pObject.get());
        if (!keepCount) ++pEntry->userCount;
        return pEntry->index;
    };
    if (const WzRxObjectPtr pObject = m_pEntries->getAt(key)) return known(pObject);
    // Another thread may make the same entry meanwhile: with more than one
    // thread working, the entry is made under the lock and looked up again.
    const WzMutexGuard guard(m_addLock);
    if (guard.isEntered())
        if (const WzRxObjectPtr pObject = m_pEntries->getAt(key)) return known(pObject);
    WzFileDependencyInfoPtr pEntry = newEntry();
    pEntry->requestedName = fileName;
    pEntry->feature = feature;
    pEntry->affectsDrawing = affectsDrawing;
    pEntry->userCount = 1;
    // A new entry counts as changed until a refresh clears the flag, so a walk over changed
    // entries reports it.
    pEntry->changed = true;
    // The entry knows its index before other threads can find it: the key
    // is taken first (holding nothing, it keeps its id), then given the entry.
    std::uint32_t id = 0;
    m_pEntries->putAt(key, nullptr, &id);
    pEntry->index = std::int32_t(id);
    m_pEntries->putAtIndex(id, pEntry.get());
    // While this is not zero, dependencyCount has to try a search for its entries.
    ++m_unresolvedCount;
    return pEntry->index;
}

// Both index ranges lead to the same slot, so 3 and 65539 find the same entry. Zero, negative
// indexes and emptied slots give eInvalidIndex.
WzResult WzFileDependencyManagerImpl::lookUp(std::int32_t index, WzFileDependencyInfoPtr& pEntry) const
{
    pEntry = nullptr;
    if (index <= 0) return eInvalidIndex;
    pEntry = entryAt(idOfIndex(index));
    return pEntry ? eOk : eInvalidIndex;
}

// A key whose entry was dropped still exists but holds nothing, and is reported as not found like
// an unknown key.
WzResult WzFileDependencyManagerImpl::lookUp(const WzString& feature, const WzString& fileName,
                                             WzFileDependencyInfoPtr& pEntry) const
{
    pEntry = nullptr;
    if (const WzRxObjectPtr pObject = m_pEntries->getAt(feature + fileName))
        pEntry = checkedCast<WzFileDependencyInfo>(pObject.get());
    return pEntry ? eOk : eKeyNotFound;
}

// A non-empty foundName marks an entry as already searched, so a file is searched once per entry.
// On failure the caller's pointer is set to null together with the slot, and must not be used
// afterwards.
bool WzFileDependencyManagerImpl::resolveDependency(WzFileDependencyInfoPtr& pEntry)
{
    if (!pEntry) return false;
    if (!pEntry->foundName.isEmpty()) return true;
    // Counted down before the outcome is known, because a failed search also ends the entry's
    // waiting state.
    if (m_unresolvedCount > 0) --m_unresolvedCount;
    WzString path;
    if (WzDbHostAppServices* pServices = m_pDatabase ? m_pDatabase->appServices() : nullptr)
    {
        const auto hint = m_searchHints.find(pathKey(pEntry->feature));
        path = pServices->findFile(pEntry->requestedName, m_pDatabase, hint == m_searchHints.end() ? 0 : hint->second);
    }
    if (path.isEmpty())
    {
        // Not found: the key keeps its index for a later add.
        m_pEntries->putAtIndex(idOfIndex(pEntry->index), nullptr);
        pEntry = nullptr;
        return false;
    }
    // The later of the two separators wins, and -1 means there is none: "C:\fonts/a.shx" splits
    // into "C:\fonts/" and "a.shx".
    const int slash = std::max(path.findLast(u'/'), path.findLast(u'\\'));
    pEntry->foundName = slash >= 0 ? path.mid(slash + 1) : path;
    // The folder stays empty when the file was found under the requested name, which makes
    // filePath return that name. A different path without a separator is stored whole in both
    // parts, a case filePath recognises.
    if (path != pEntry->requestedName) pEntry->foundFolder = slash >= 0 ? path.left(slash + 1) : path;
    return true;
}

// Stores what the file looks like now and tells whether anything differs from before. The entry's
// changed flag is left to the callers: find sets it, refresh clears it.
bool WzFileDependencyManagerImpl::refreshFileInfo(WzFileDependencyInfo* pEntry)
{
    const WzString path = pEntry->filePath();
    bool changed = false;
    if (WzRxSystemServices* pSystem = rxSystemServices())
    {
        std::int32_t time = 0, size = 0;
        // Both values are read before either is stored, so if the size call throws after the time
        // was read, the stored pair stays together.
        try
        {
            // Only the low 32 bits are kept: a size of 4294967301 becomes 5, and one of 3221225472
            // becomes negative. The values are compared only for equality here.
            time = std::int32_t(std::uint32_t(std::uint64_t(pSystem->getFileMTime(path))));
            size = std::int32_t(std::uint32_t(std::uint64_t(pSystem->getFileSize(path))));
        }
        catch (const WzError&)
        {
            // A file the system cannot describe keeps what was stored.
            time = pEntry->modifiedTime;
            size = pEntry->fileSize;
        }
        changed = time != pEntry->modifiedTime || size != pEntry->fileSize;
        pEntry->modifiedTime = time;
        pEntry->fileSize = size;
    }
    // For other features, time and size are the whole comparison; only an existing referenced
    // drawing goes on to its stamps.
    if (pEntry->feature != WzString(kXRefFeature) || !isRegularFile(path)) return changed;
    WzDbHostAppServices* pServices = m_pDatabase ? m_pDatabase->appServices() : nullptr;
    if (!pServices) return changed;
    try
    {
        // The referenced drawing's identity stamps; its objects stay unread.
        const WzRxObjectPtr pObject = pServices->readFile(path, 1);
        auto* pDb = dynamic_cast<WzDbDatabase*>(pObject.get());
        const int version = pDb ? pDb->sourceFileVersion() : 0;
        // Outside this version range, or when no drawing came back, the stored stamps stay and do
        // not count as a change.
        if (pDb && since(version, WzDwgVersion::AC1014) && version <= dwgCode(WzDwgVersion::Current))
        {
            const WzString fingerprint = pDb->getFINGERPRINTGUID(), stamp = pDb->getVERSIONGUID();
            if (fingerprint != pEntry->fingerprint || stamp != pEntry->versionStamp)
            {
                pEntry->fingerprint = fingerprint;
                pEntry->versionStamp = stamp;
                changed = true;
            }
        }
    }
    catch (const WzError&)
    {
        // A drawing that does not read keeps the stamps stored.
    }
    return changed;
}

// With cachedOnly the entry is returned as it stands, perhaps never searched. Otherwise a
// difference only sets the changed flag; finding no difference does not clear one set earlier.
WzResult WzFileDependencyManagerImpl::find(WzResult status, WzFileDependencyInfoPtr& pEntry, bool cachedOnly)
{
    if (status != eOk || cachedOnly) return status;
    if (!resolveDependency(pEntry)) return eKeyNotFound;
    if (refreshFileInfo(pEntry.get())) pEntry->changed = true;
    return eOk;
}

WzResult WzFileDependencyManagerImpl::findDependency(std::int32_t index, WzFileDependencyInfoPtr& pEntry,
                                                     bool cachedOnly)
{
    // The entry is passed by reference, so find sees what lookUp stored in it. The other wrappers
    // around refresh and release rely on the same.
    return find(lookUp(index, pEntry), pEntry, cachedOnly);
}

WzResult WzFileDependencyManagerImpl::findDependency(const WzString& feature, const WzString& fileName,
                                                     WzFileDependencyInfoPtr& pEntry, bool cachedOnly)
{
    return find(lookUp(feature, fileName, pEntry), pEntry, cachedOnly);
}

// What the file looks like now becomes the new basis for comparison, so the result of
// refreshFileInfo is not needed.
WzResult WzFileDependencyManagerImpl::refresh(WzResult status, WzFileDependencyInfoPtr& pEntry)
{
    if (status != eOk) return status;
    if (!resolveDependency(pEntry)) return eKeyNotFound;
    refreshFileInfo(pEntry.get());
    pEntry->changed = false;
    return eOk;
}

WzResult WzFileDependencyManagerImpl::refreshDependency(std::int32_t index)
{
    WzFileDependencyInfoPtr pEntry;
    return refresh(lookUp(index, pEntry), pEntry);
}

WzResult WzFileDependencyManagerImpl::refreshDependency(const WzString& feature, const WzString& fileName)
{
    WzFileDependencyInfoPtr pEntry;
    return refresh(lookUp(feature, fileName, pEntry), pEntry);
}

// A pair added twice has two users: the first release leaves one and keeps the entry, the second
// reaches 0 and empties the slot. No file is searched here.
WzResult WzFileDependencyManagerImpl::release(WzResult status, const WzFileDependencyInfoPtr& pEntry, bool force)
{
    if (status != eOk || !pEntry) return status;
    // The test uses the value this decrement returned, not a second read that another thread could
    // have altered in between.
    const std::int32_t users = --pEntry->userCount;
    if (users < 1 || force) m_pEntries->putAtIndex(idOfIndex(pEntry->index), nullptr);
    return status;
}

WzResult WzFileDependencyManagerImpl::releaseDependency(std::int32_t index, bool force)
{
    WzFileDependencyInfoPtr pEntry;
    return release(lookUp(index, pEntry), pEntry, force);
}

WzResult WzFileDependencyManagerImpl::releaseDependency(const WzString& feature, const WzString& fileName,
                                                        bool force)
{
    WzFileDependencyInfoPtr pEntry;
    return release(lookUp(feature, fileName, pEntry), pEntry, force);
}

// The dictionary throws for an id it has not handed out, while an emptied slot still has its key.
// That difference lets loops pass over gaps and stop at the real end.
bool WzFileDependencyManagerImpl::slotExists(std::uint32_t id) const
{
    try
    {
        m_pEntries->keyAt(id);
        return true;
    }
    catch (const WzError&)
    {
        return false;
    }
}

void WzFileDependencyManagerImpl::walkInto(WzFileDependencyInfo* pEntry)
{
    // The starting list has depth 0 and the deepest nested one 15, so a chain covers at most 16
    // lists.
    if (m_walkDepth + 1 >= kMaxWalkDepth) return;
    const WzString path = pEntry->filePath();
    const std::u16string key = pathKey(path);
    LoadedDrawings& loaded = *m_pLoadedDrawings;
    // A path that failed to give a drawing is also in the map and is not tried again.
    if (loaded.count(key)) return;
    WzRxObjectPtr pObject;
    WzDbHostAppServices* pServices = m_pDatabase ? m_pDatabase->appServices() : nullptr;
    // Each path is read once; only a regular file is opened.
    loaded[key] = nullptr;
    // Read whole: a partial read would leave the styles and images that name
    // its files unread, and the walk would find nothing there.
    if (pServices && isRegularFile(path)) pObject = pServices->readFile(path, 0);
    // The map holds the drawing, and with it the list being walked, after this function returns.
    loaded[key] = pObject;
    auto* pDb = dynamic_cast<WzDbDatabase*>(pObject.get());
    auto* pList = pDb ? dynamic_cast<WzFileDependencyManagerImpl*>(pDb->fileDependencyManager()) : nullptr;
    // A reference that leads back to this very list would restart the walk already running on it.
    if (!pList || pList == this) return;
    m_pNested = WzSmartPtr<WzFileDependencyManagerImpl>(pList);
    beginNestedWalk(pList);
}

// Entries imported by earlier walks are counted too, as long as they have not been dropped.
std::int32_t WzFileDependencyManagerImpl::dependencyCount()
{
    std::int32_t count = 0;
    for (std::uint32_t id = 1; slotExists(id); ++id)
    {
        WzFileDependencyInfoPtr pEntry = entryAt(id);
        if (!pEntry) continue;
        // With the counter at zero the search is skipped for the whole pass; otherwise entries
        // already found return at once, and a failed search drops the entry uncounted.
        if (m_unresolvedCount != 0 && !resolveDependency(pEntry)) continue;
        if (pEntry) ++count;
    }
    // The counter may still include entries released before they were searched; this pass has
    // dealt with those that remain.
    m_unresolvedCount = 0;
    return count;
}

// Starting again abandons a walk in progress, including a nested one. The record of imported
// indexes is cleared, but the imported entries themselves stay until dropImportedDependencies.
void WzFileDependencyManagerImpl::beginWalk(const WzString& feature, bool changedOnly, bool affectsDrawingOnly,
                                            bool intoReferences)
{
    m_bWalking = true;
    m_walkPosition = 1;
    m_walkFeature = feature;
    m_bChangedOnly = changedOnly;
    m_bAffectsDrawingOnly = affectsDrawingOnly;
    m_bIntoReferences = intoReferences;
    m_pNested = nullptr;
    m_importedIndexes.clear();
}

void WzFileDependencyManagerImpl::beginNestedWalk(WzFileDependencyManagerImpl* pNested)
{
    // The nested walk takes over the same filters and may itself go into references.
    pNested->beginWalk(m_walkFeature, m_bChangedOnly, m_bAffectsDrawingOnly, true);
    pNested->m_walkDepth = m_walkDepth + 1;
    // Sharing the map lets the nested list see which paths have been read already, so references
    // that point at each other come to an end.
    if (pNested != this) pNested->m_pLoadedDrawings = m_pLoadedDrawings;
}

// A pending nested walk is drained before this list's own position moves on. The nested list does
// the same with its own nested list, so the deepest one yields its entries first.
std::int32_t WzFileDependencyManagerImpl::nextInWalk()
{
    while (m_pNested)
    {
        const std::int32_t nestedIndex = m_pNested->nextInWalk();
        if (nestedIndex == 0)
        {
            m_pNested = nullptr;
            break;
        }
        WzFileDependencyInfoPtr pTheirs;
        if (m_pNested->lookUp(nestedIndex, pTheirs) != eOk) continue;
        const WzString key = pTheirs->feature + pTheirs->requestedName;
        // A pair already in this list, whether its own or imported earlier, is not reported a
        // second time.
        if (m_pEntries->getAt(key)) continue;
        WzFileDependencyInfoPtr pCopy = newEntry();
        pCopy->copyContentsFrom(pTheirs.get());
        std::uint32_t id = 0;
        // The id is known only after the copy is stored, so its index is set afterwards: id 3
        // becomes index 65539, replacing the index copied from the other list.
        m_pEntries->putAt(key, pCopy.get(), &id);
        pCopy->index = std::int32_t(id) + kImportedIndexBase;
        // The copy lands in the same dictionary that the loop below runs through; this record
        // keeps it from being returned twice.
        m_importedIndexes.insert(pCopy->index);
        return pCopy->index;
    }
    if (!m_bWalking) return 0;
    // Every id the dictionary has handed out, in order; empty ones skipped.
    for (; slotExists(m_walkPosition); ++m_walkPosition)
    {
        WzFileDependencyInfoPtr pEntry = entryAt(m_walkPosition);
        if (!pEntry) continue;
        if (m_importedIndexes.count(pEntry->index)) continue;
        // A failed search empties the slot but keeps its id, so the position stays valid.
        if (!resolveDependency(pEntry)) continue;
        if (m_bChangedOnly && !pEntry->changed) continue;
        if (m_bAffectsDrawingOnly && !pEntry->affectsDrawing) continue;
        // Entries turned away by a filter do not reach walkInto, so a reference is entered only
        // when it passes the filters itself.
        if (!m_walkFeature.isEmpty() && m_walkFeature != pEntry->feature) continue;
        if (!m_bIntoReferences)
        {
            // Copies left by an earlier walk are passed over when references are not wanted.
            if (pEntry->index > kImportedIndexBase) continue;
            ++m_walkPosition;
            return pEntry->index;
        }
        // Returning skips the loop's own increment, so the position moves on here and the next
        // call resumes behind this entry.
        ++m_walkPosition;
        // The reference is returned now; its contents follow from the next call on, through
        // m_pNested.
        if (pEntry->feature == WzString(kXRefFeature)) walkInto(pEntry.get());
        return pEntry->index;
    }
    // Further calls return 0 until beginWalk is called again.
    m_bWalking = false;
    return 0;
}

// Emptied slots are skipped and no file is searched, so features of files not looked for yet
// appear as well. Spellings that differ only in case share one key.
WzSmartPtr<WzRxDictionary> WzFileDependencyManagerImpl::featureNames()
{
    WzRxDictionaryPtr pNames = newCaseInsensitiveDictionary();
    for (WzRxDictionaryIteratorPtr it = m_pEntries->newIterator(); it && !it->done(); it->next())
    {
        const WzRxObjectPtr pObject = it->object();
        if (!pObject) continue;
        pNames->putAt(checkedCast<WzFileDependencyInfo>(pObject.get())->feature, nullptr);
    }
    return pNames;
}

void WzFileDependencyManagerImpl::dropImportedDependencies()
{
    for (WzRxDictionaryIteratorPtr it = m_pEntries->newIterator(); it && !it->done(); it->next())
    {
        const WzRxObjectPtr pObject = it->object();
        if (!pObject) continue;
        const WzFileDependencyInfoPtr pEntry = checkedCast<WzFileDependencyInfo>(pObject.get());
        // Only the slot is emptied; its key and id remain, so the same pair gets the same slot if
        // a later walk imports it again.
        if (pEntry->index > kImportedIndexBase) m_pEntries->putAtIndex(idOfIndex(pEntry->index), nullptr);
    }
}

// The database is kept as a plain pointer and not owned. It has to be set before files are
// searched: without it there are no host services, and each entry looked up would be dropped as
// not found.
WzFileDependencyManagerPtr makeFileDependencyManager(WzDbDatabase* pDb)
{
    WzSmartPtr<WzFileDependencyManagerImpl> pList = WzRxObjectImpl<WzFileDependencyManagerImpl>::createObject();
    pList->setDatabase(pDb);
    return WzFileDependencyManagerPtr(pList.get());
}
