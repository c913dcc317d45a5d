// Reading and writing the layer filter tree of a drawing's layer table.

#include "database/layerfilters/WzLyLayerFilterManagerImpl.h"

#include <string>
#include <unordered_set>

#include "database/filing/WzDbXrecDxfFiler.h"
#include "database/layerfilters/WzLyInUseFilter.h"
#include "database/layerfilters/WzLyRootFilter.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/objects/WzRxDictionary.h"

WZ_DB_DEFINE_MEMBERS(WzLyLayerFilterManager, WzRxObject, WzLyLayerFilterManager)
WZ_DB_DEFINE_MEMBERS(WzLyLayerFilterManagerImpl, WzLyLayerFilterManager, WzLyLayerFilterManagerImpl)
WZ_DB_DEFINE_CREATOR(WzLyLayerFilterManagerImpl, &WzLyLayerFilterManagerImpl::pseudoConstructor)

namespace
{
// Loading reads this key first and then the older one. Saving removes both and writes under this
// one alone.
const WzString kLyCurrentDictionary(u"ACLYDICTIONARY");
const WzString kLyOldDictionary(u"ACAD_LAYERFILTERS");

// Callers go on after the warning by skipping the filter concerned, so a missing database or host
// service costs the message and nothing else.
void warnLayerFilters(WzDbDatabase* pDb, const char16_t* text)
{
    if (WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr) pServices->warning(WzString(text));
}

// A null instance becomes an exception here, so callers use the result without a test.
template <class T>
WzSmartPtr<T> newFilterOf()
{
    WzSmartPtr<T> p = createInstance<T>();
    if (!p) throw WzError(eNotInitializedYet);
    return p;
}

// The owner's dictionary under the key, opened for read; null when the owner
// has no extension dictionary or the key is missing.
WzSmartPtr<WzDbDictionary> storedFilterDictionary(const WzDbObject* pOwner, const WzString& key)
{
    // A missing or unopenable extension dictionary counts as having no stored filters. Once the
    // key gives a real id, though, failing to open it throws and ends the load.
    const WzDbObjectId extId = pOwner->extensionDictionary();
    if (extId.isNull()) return nullptr;
    WzDbObjectPtr pExt;
    if (extId.openObject(pExt, WzDb::kForRead, false) != eOk || !pExt) return nullptr;
    const auto pExtDict = checkedCast<WzDbDictionary>(pExt.get());
    WzDbObjectId id;
    if (!pExtDict->getAt(key, id) || id.isNull()) return nullptr;
    return checkedCast<WzDbDictionary>(id.openOrThrow(WzDb::kForRead).get());
}

// One walk is shared by all levels of the recursion. pCurrent starts as the root and is replaced
// by a filter whose record carries the current mark, so with several marked records the last one
// read wins.
struct FilterReadWalk
{
    WzDbDatabase* pDb;
    std::unordered_set<const void*> visited;  // xrecords already read
    WzLyLayerFilterPtr pCurrent;
};

// Goes depth first. The owner is the layer table at depth 0 and, below that, the xrecord of the
// parent filter. A record that is skipped takes the filters nested under it along, because the
// recursion is reached only at the end of the loop body.
void readStoredFilters(const WzDbObject* pOwner, WzLyLayerFilter* pParent, FilterReadWalk& walk, int depth)
{
    const WzSmartPtr<WzDbDictionary> pDict = storedFilterDictionary(pOwner, kLyCurrentDictionary);
    if (!pDict) return;
    for (WzDbDictionaryIteratorPtr it = pDict->newIterator(1); !it->done(); it->next())
    {
        const WzDbObjectPtr pEntry = it->getObject(WzDb::kForRead);
        if (!pEntry) continue;
        const auto pRecord = checkedCast<WzDbXrecord>(pEntry.get());
        // The record is marked before it is read, so an extension dictionary leading back to one
        // of its ancestors ends here instead of recursing for good. Marks are not removed, so a
        // record reachable from two parents is loaded under the first one met.
        if (!walk.visited.insert(pRecord->objectId().stub()).second)
        {
            warnLayerFilters(walk.pDb, u"Layer filters: a nested filter names one already read and is left out");
            continue;
        }
        WzLyLayerFilterPtr pFilter;
        bool current = false;
        {
            WzStaticRxObject<WzDbXrecDxfFiler> filer(pRecord.get(), walk.pDb);
            if (filer.atEndOfSubclass()) continue;
            // The current mark, group 290, is optional and comes before the class name. Any other
            // group is pushed back so that the next test still sees it. A record of 290 true, 1
            // "X" gives current = true and class name "X"; a record starting with 1 "X" leaves
            // current false.
            if (filer.nextGroupCode() == 290)
                current = filer.readBool();
            else
                filer.pushBackGroup();
            if (filer.atEndOfSubclass() || filer.nextGroupCode() != 1) continue;
            const WzString className = filer.readStringValue();
            WzRxDictionary* pClasses = rxClassDictionaryPointer();
            const WzRxObjectPtr pEntryOfClass = pClasses ? pClasses->getAt(className) : WzRxObjectPtr();
            // A class name that is not registered skips the record quietly, while an entry that
            // exists but is not a class throws and ends the whole load.
            if (!pEntryOfClass) continue;
            const auto* pClass = dynamic_cast<const WzRxClass*>(pEntryOfClass.get());
            if (!pClass) throw WzError_NotThatKindOfClass(pEntryOfClass->dynamicClass(), WzLyLayerFilter::desc());
            const WzRxObjectPtr pMade = pClass->createObject();
            if (!pMade) continue;
            pFilter = checkedCast<WzLyLayerFilter>(pMade.get());
            if (pFilter->readFromXrecord(&filer) != eOk) continue;
        }
        // The filter joins its parent after its data was read, so a failed read leaves no empty
        // filter in the tree. From here on the parent's list keeps it alive.
        pParent->addNestedFilter(pFilter.get());
        if (current) walk.pCurrent = pFilter;
        // Filters at depth 0 to 63 are loaded. One at depth 63 is kept, but its own dictionary is
        // not followed, since 63 + 1 reaches the limit of 64.
        if (depth + 1 >= kWzLyMaxStoredFilterDepth)
        {
            warnLayerFilters(walk.pDb, u"Layer filters: filters nested too deep are left out");
            continue;
        }
        readStoredFilters(pRecord.get(), pFilter.get(), walk, depth + 1);
    }
}

// "prefix item OR prefix item ...", items quoted unless they are, in
// parentheses when there are two or more; nothing for "" and "*".
std::u16string oldFilterListPart(const std::u16string& text, const char16_t* prefix)
{
    // With the prefix NAME== the text A,B becomes (NAME=="A" OR NAME=="B"), and the text A alone
    // becomes NAME=="A" without parentheses.
    if (text.empty() || text == u"*") return {};
    std::u16string joined;
    int count = 0;
    std::size_t start = 0;
    // The comparison includes the text's size so that a trailing comma still ends the loop. For
    // "A," the second round starts at 2, finds an empty item, skips it and moves start to 3.
    while (start <= text.size())
    {
        std::size_t comma = text.find(u',', start);
        if (comma == std::u16string::npos) comma = text.size();
        std::u16string item = text.substr(start, comma - start);
        start = comma + 1;
        if (item.empty()) continue;
        if (item[0] != u'"' && item[0] != u'\'')
        {
            // Once the opening quote is in, a closing quote is added only where the item does not
            // already end in one. Items that begin with a single or double quote are taken as they
            // are.
            item.insert(item.begin(), u'"');
            if (item.back() != u'"' || item.size() == 1) item.push_back(u'"');
        }
        if (count++) joined += u" OR ";
        joined += prefix;
        joined += item;
    }
    // The parentheses keep the alternatives together as one operand when the caller joins this
    // part to others with AND.
    if (count >= 2) joined = u"(" + joined + u")";
    return joined;
}

// Each property has two bits: the first says whether it is tested at all, the second which value
// is wanted. Flags 0x5 give OFF=="False" AND FROZEN=="True", because 0x1 and 0x4 are present and
// neither 0x2 nor 0x8 is set.
std::u16string oldFilterFlagsPart(int flags)
{
    struct FlagRelation
    {
        int presence;
        int value;
        const char16_t* whenSet;
        const char16_t* whenClear;
    };
    // The OFF row runs opposite to the rest: its value bit asks for "True", while in the other
    // rows the value bit asks for "False".
    static const FlagRelation kRelations[] = {
        {0x1, 0x2, u"OFF==\"True\"", u"OFF==\"False\""},
        {0x4, 0x8, u"FROZEN==\"False\"", u"FROZEN==\"True\""},
        {0x10, 0x20, u"VPFROZEN==\"False\"", u"VPFROZEN==\"True\""},
        {0x40, 0x80, u"NEWVPFROZEN==\"False\"", u"NEWVPFROZEN==\"True\""},
        {0x100, 0x200, u"LOCKED==\"False\"", u"LOCKED==\"True\""},
        {0x400, 0x800, u"PLOTTABLE==\"False\"", u"PLOTTABLE==\"True\""},
    };
    std::u16string part;
    for (const FlagRelation& r : kRelations)
    {
        if (!(flags & r.presence)) continue;
        if (!part.empty()) part += u" AND ";
        part += (flags & r.value) ? r.whenSet : r.whenClear;
    }
    return part;
}

std::u16string storedFilterTextOf(const WzString& s) { return std::u16string(s.chars(), std::size_t(s.getLength())); }

void eraseStoredTree(const WzDbObjectId& id, std::unordered_set<const void*>& seen, int depth);

void eraseExtensionEntry(WzDbDictionary* pExt, const WzString& key)
{
    WzDbObjectId id;
    if (!pExt->getAt(key, id)) return;
    // The key goes first, so the extension dictionary no longer names the tree while its objects
    // are being erased.
    pExt->removeByKey(key);
    std::unordered_set<const void*> seen;
    eraseStoredTree(id, seen, 0);
}

// Erases a removed filter dictionary with its xrecords and their own
// extension dictionaries, which nothing else reaches any more.
void eraseStoredTree(const WzDbObjectId& id, std::unordered_set<const void*>& seen, int depth)
{
    // The seen set lets an object be handled once, which ends the recursion on dictionaries that
    // refer back to each other. A null id, such as that of an object without an extension
    // dictionary, ends it too.
    if (id.isNull() || depth > 2 * kWzLyMaxStoredFilterDepth || !seen.insert(id.stub()).second) return;
    WzDbObjectPtr pObject;
    if (id.openObject(pObject, WzDb::kForWrite, false) != eOk || !pObject) return;
    if (const auto pDict = tryCast<WzDbDictionary>(pObject.get()))
    {
        // The ids are collected before anything is erased, so no iterator is standing on the
        // dictionary while its entries go away.
        std::vector<WzDbObjectId> entries;
        for (WzDbDictionaryIteratorPtr it = pDict->newIterator(1); !it->done(); it->next())
            entries.push_back(it->objectId());
        for (const WzDbObjectId& entry : entries) eraseStoredTree(entry, seen, depth + 1);
    }
    // The extension dictionary is reached through the object, so it is dealt with while the object
    // is still open and not yet erased.
    eraseStoredTree(pObject->extensionDictionary(), seen, depth + 1);
    pObject->erase();
}

// Rebuilds the owner's stored filters from scratch: both dictionaries are erased, then the nested
// filters of pParent are written and the function calls itself with each new record as owner. A
// null pParent therefore clears what was stored and writes nothing.
void writeStoredFilters(WzDbObject* pOwner, const WzLyLayerFilter* pParent, const WzLyLayerFilter* pCurrent,
                        std::unordered_set<const WzLyLayerFilter*>& path, int depth)
{
    WzDbDatabase* pDb = pOwner->database();
    if (!pOwner->extensionDictionary().isNull())
    {
        const auto pExt = checkedCast<WzDbDictionary>(pOwner->extensionDictionary().openOrThrow(WzDb::kForWrite).get());
        eraseExtensionEntry(pExt.get(), kLyCurrentDictionary);
        eraseExtensionEntry(pExt.get(), kLyOldDictionary);
    }
    WzSmartPtr<WzDbDictionary> pDict;
    if (pParent)
        for (const WzLyLayerFilterPtr& pFilter : pParent->nestedFilters())
        {
            // A built-in filter is passed over together with whatever is nested in it, as the
            // recursion comes later in the loop body.
            if (!pFilter || pFilter->isBuiltIn()) continue;
            // The path holds the ancestors of the filter being written, not all filters written so
            // far. A filter listed under two parents is stored twice, while one nested in itself
            // is refused. Depths 0 to 63 are saved, the same range the reader accepts.
            if (path.count(pFilter.get()) || depth >= kWzLyMaxStoredFilterDepth)
            {
                warnLayerFilters(pDb, u"Layer filters: a filter nested in itself or too deep is not saved");
                continue;
            }
            // The dictionary is made when the first filter needs it, so an owner with nothing to
            // store is not given an extension dictionary.
            if (!pDict)
            {
                pDict = WzDbDictionary::createObject();
                pOwner->ensureExtensionDictionary();
                const auto pExt =
                    checkedCast<WzDbDictionary>(pOwner->extensionDictionary().openOrThrow(WzDb::kForWrite).get());
                pExt->setAt(kLyCurrentDictionary, pDict.get());
            }
            const WzSmartPtr<WzDbXrecord> pRecord = WzDbXrecord::createObject();
            // The key "*A" asks the dictionary for a new anonymous name, so filters of the same
            // name get separate entries. The record must join the dictionary before the recursion,
            // which takes the database from the record.
            pDict->setAt(WzString(u"*A"), pRecord.get());
            {
                WzStaticRxObject<WzDbXrecDxfFiler> filer(pRecord.get(), pDb);
                // The order of groups is what readStoredFilters expects: the optional 290, then
                // the class name in group 1, then the filter's own data up to the end.
                if (pFilter.get() == pCurrent) filer.writeBool(290, true);
                filer.writeString(1, pFilter->dynamicClass()->className());
                pFilter->writeToXrecord(&filer);
            }
            path.insert(pFilter.get());
            writeStoredFilters(pRecord.get(), pFilter.get(), pCurrent, path, depth + 1);
            // Taking the filter off again leaves the path with ancestors only, so its siblings are
            // not mistaken for cycles.
            path.erase(pFilter.get());
        }
    // This comes last because the erasing above may have emptied the extension dictionary and the
    // loop may have filled it again.
    if (!pOwner->extensionDictionary().isNull()) (void)pOwner->dropEmptyExtensionDictionary();
}
} // namespace

WzRxObjectPtr WzLyLayerFilterManagerImpl::pseudoConstructor()
{
    return WzRxObjectPtr(WzRxObjectImpl<WzLyLayerFilterManagerImpl>::createObject());
}

// The groups must come in fixed order: the filter's name, then name, color and linetype lists,
// flags, lineweight and plot style lists. The outputs are assigned at the end, so a false answer
// leaves both untouched.
bool WzLyLayerFilterManagerImpl::oldFilterExpression(WzDbDxfFiler* pFiler, WzString& name, WzString& text)
{
    static const int kCodes[] = {1, 1, 1, 1, 70, 1, 1};
    std::u16string parts[7];
    int flags = 0;
    for (int i = 0; i < 7; ++i)
    {
        if (pFiler->atEndOfSubclass() || pFiler->nextGroupCode() != kCodes[i]) return false;
        if (kCodes[i] == 70)
            flags = std::uint16_t(pFiler->readInt16());
        else
            parts[i] = storedFilterTextOf(pFiler->readStringValue());
    }
    std::u16string lineweights = oldFilterListPart(parts[5], u"LINEWEIGHT==");
    // The unit is cut from each item, so 0.25 mm,0.30 mm ends as (LINEWEIGHT=="0.25" OR
    // LINEWEIGHT=="0.30").
    for (std::size_t at; (at = lineweights.find(u" mm")) != std::u16string::npos;) lineweights.erase(at, 3);
    const std::u16string pieces[] = {oldFilterListPart(parts[1], u"NAME=="), oldFilterListPart(parts[2], u"COLOR=="),
                                     oldFilterListPart(parts[3], u"LINETYPE=="), oldFilterFlagsPart(flags),
                                     lineweights, oldFilterListPart(parts[6], u"PLOTSTYLENAME==")};
    // Parts without a condition drop out. A name list A*, colors 1,2 and flags 0x3 give NAME=="A*"
    // AND (COLOR=="1" OR COLOR=="2") AND OFF=="True". With no condition at all the text is empty,
    // which setExpressionText takes as having no expression.
    std::u16string joined;
    for (const std::u16string& piece : pieces)
    {
        if (piece.empty()) continue;
        if (!joined.empty()) joined += u" AND ";
        joined += piece;
    }
    name = WzString(parts[0].c_str());
    text = WzString(joined.c_str());
    return true;
}

WzResult WzLyLayerFilterManagerImpl::loadFilters(WzLyLayerFilterPtr& pRoot, WzLyLayerFilterPtr& pCurrent)
{
    // The answer is the cached tree itself, not a copy, so changes a caller makes to it are seen
    // by later loads.
    if (m_pCachedRoot)
    {
        pRoot = m_pCachedRoot;
        pCurrent = m_pCachedCurrent;
        return eOk;
    }
    if (!m_pManagerDatabase) throw WzError(eNoDatabase);
    const WzLyLayerFilterPtr pNewRoot = newFilterOf<WzLyRootFilter>();
    m_pCachedRoot = pNewRoot;
    // The built-in child is added by hand on each load because built-in filters are not stored.
    pNewRoot->addNestedFilter(newFilterOf<WzLyInUseFilter>().get());
    pRoot = pNewRoot;
    pCurrent = pNewRoot;
    // Stored filters that throw (in either form) leave no half-read tree, and
    // no null current filter, for the next load to answer.
    struct DropUnlessKept
    {
        // The guard refers to the cached root member itself and resets it when an exception leaves
        // the function before kept is set.
        WzLyLayerFilterPtr& root;
        bool kept = false;
        ~DropUnlessKept()
        {
            if (!kept) root = nullptr;
        }
    } cache{m_pCachedRoot};

    const WzDbObjectPtr pTable = m_pManagerDatabase->layerTableId().openOrThrow(WzDb::kForRead);
    if (pTable->extensionDictionary().isNull())
    {
        m_pCachedCurrent = pNewRoot;
        cache.kept = true;
        return eOk;
    }
    FilterReadWalk walk{m_pManagerDatabase, {}, pNewRoot};
    readStoredFilters(pTable.get(), pNewRoot.get(), walk, 0);
    pCurrent = walk.pCurrent;

    if (const WzSmartPtr<WzDbDictionary> pOld = storedFilterDictionary(pTable.get(), kLyOldDictionary))
    {
        // The converted filters are gathered under a root of their own first, so the merge below
        // can search and extend the real root's list without walking the list it is changing.
        const WzLyLayerFilterPtr pConverted = newFilterOf<WzLyRootFilter>();
        for (WzDbDictionaryIteratorPtr it = pOld->newIterator(1); !it->done(); it->next())
        {
            const WzDbObjectPtr pEntry = it->getObject(WzDb::kForRead);
            if (!pEntry) continue;
            const auto pRecord = checkedCast<WzDbXrecord>(pEntry.get());
            WzString name, text;
            {
                WzStaticRxObject<WzDbXrecDxfFiler> filer(pRecord.get(), m_pManagerDatabase);
                if (!oldFilterExpression(&filer, name, text)) continue;
            }
            // A refused name does not drop the record: the filter is still added, without that
            // name. A text that does not parse does drop it.
            const WzLyLayerFilterPtr pFilter = newFilterOf<WzLyLayerFilter>();
            (void)pFilter->setFilterName(name);
            if (pFilter->setExpressionText(text) == eOk) pConverted->addNestedFilter(pFilter.get());
        }
        // Names are compared without case against the top level only, including filters added
        // earlier in this loop. Old records Walls and WALLS with no stored match end as one
        // filter: the first is added, the second replaces its expression. Adding a filter to the
        // real root also moves its uncounted parent link there before the temporary root goes
        // away.
        for (const WzLyLayerFilterPtr& pFilter : pConverted->nestedFilters())
        {
            WzLyLayerFilter* pSame = nullptr;
            for (const WzLyLayerFilterPtr& pLoaded : pNewRoot->nestedFilters())
                if (pLoaded->filterName().compareNoCase(pFilter->filterName()) == 0)
                {
                    pSame = pLoaded.get();
                    break;
                }
            if (pSame)
                (void)pSame->setExpressionText(pFilter->expressionText());
            else
                pNewRoot->addNestedFilter(pFilter.get());
        }
    }
    m_pCachedCurrent = pCurrent;
    cache.kept = true;
    return eOk;
}

void WzLyLayerFilterManagerImpl::saveFilters(WzLyLayerFilter* pRoot, WzLyLayerFilter* pCurrent)
{
    // Both are cached before writing, so later loads answer these pointers without reading the
    // database. A null root empties the cache, erases the stored filters and makes the next load
    // read again.
    m_pCachedRoot = pRoot;
    m_pCachedCurrent = pCurrent;
    if (!m_pManagerDatabase) throw WzError(eNoDatabase);
    const WzDbObjectPtr pTable = m_pManagerDatabase->layerTableId().openOrThrow(WzDb::kForWrite);
    std::unordered_set<const WzLyLayerFilter*> path;
    writeStoredFilters(pTable.get(), pRoot, pCurrent, path, 0);
}
