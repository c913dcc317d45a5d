// Dictionaries saved to, or read from, older file versions: keys fitted to
// the old name rules with the full keys kept under "EXTNAMES" in a round-trip
// xrecord, and the hard-owner flag kept as "TREAT_AS_HARD" extended data.
// Nested dictionaries are walked with a work list and a visited set: a deep
// or looping tree from a file never grows the stack.

#include <cstdio>
#include <set>
#include <utility>
#include <vector>

#include "database/audit/WzAuditInfo.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/filing/WzDbFilerController.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

namespace
{
// In the free functions here the bare name kTreatAsHard means this text. The flag bit of the same
// name needs WzDbDictionaryImpl:: in front.
const char16_t* const kRoundTripKey = u"ACAD_XREC_ROUNDTRIP";
const char16_t* const kExtNames = u"EXTNAMES";
const char16_t* const kTreatAsHard = u"TREAT_AS_HARD";

using NamePairs = std::vector<std::pair<WzString, WzString>>;  // short name, full name

// takeExtNames asks this before it reads stringValue() from a buffer other than a 102 group.
bool carriesString(const WzResBuf* p)
{
    const int kind = dxfValueTypeOfGroupCode(p->typeCode());
    return kind == 1 || kind == 2 || kind == 11 || kind == 12;
}

WzDbDictionaryImpl* implOfDict(WzDbObject* p)
{
    return static_cast<WzDbDictionaryImpl*>(WzDbObjectImpl::getImpl(p));
}

// Malformed conversion data stays as read; the load goes on and says so.
void reportMalformed(WzDbObject* pDict)
{
    WzDbDatabase* pDb = pDict->database();
    // A dictionary without a database has nobody to tell, so the problem passes silently. During
    // an audit it counts as one error; otherwise the host gets a warning.
    if (!pDb) return;
    WzDbFilerController* pController = pDb->impl()->m_pFilerController;
    if (WzAuditInfo* pInfo = pController ? pController->auditInfo() : nullptr)
    {
        pInfo->errorsFound(1);
        pInfo->reportError(pDict, formatMessage(eInvalidResBuf), formatMessage(eInvalid), WzString());
        return;
    }
    if (WzDbHostAppServices* pServices = pDb->appServices()) pServices->warning(pDict->id().stub(), eInvalidResBuf);
}

// The candidate short name of a key under the old rules.
WzString fittedName(const WzString& key, const std::vector<WzString>& taken)
{
    // Only keys longer than 31 characters are cut, and then to 26: a key of 31 stays whole, one of
    // 32 loses six characters.
    WzString candidate = key.getLength() > 31 ? key.left(26) : key;
    candidate.makeUpper();
    candidate.replace(u' ', u'_');
    // On a clash the number overwrites the tail, so the length stays the same. With "WALL_TYPE"
    // taken, the next tries are "WALL_TYP0", "WALL_TYP1" and so on; after "WALL_TYP9" comes
    // "WALL_TY10". A name no longer than its number is replaced by it: "A" becomes "0".
    for (unsigned k = 0;; ++k)
    {
        bool clash = false;
        for (const WzString& t : taken) clash = clash || t == candidate;
        if (!clash) return candidate;
        char digits[16];
        const int n = std::snprintf(digits, sizeof digits, "%u", k);
        const int len = candidate.getLength();
        if (n >= len)
        {
            candidate = WzString(digits);
            continue;
        }
        candidate = candidate.left(len - n) + WzString(digits);
    }
}

// Each dictionary once, from the first through every nested dictionary.
template <class TVisit, class TOther>
void walkDictionaries(WzDbObject* pFirst, TVisit&& visit, TOther&& visitOther)
{
    // Keyed by stub, so an object reached through two dictionaries, or a loop leading back to the
    // first, is handled once.
    std::set<WzDbStub*> visited;
    std::vector<WzDbObjectPtr> work;
    work.emplace_back(pFirst);
    if (pFirst->id().stub()) visited.insert(pFirst->id().stub());
    while (!work.empty())
    {
        // The copied pointer keeps the object referenced after pop_back destroys the list's own.
        // The cast below is unchecked: pFirst must be a dictionary, and later ones were tested
        // before they were queued.
        const WzDbObjectPtr pObject = work.back();
        work.pop_back();
        WzDbDictionary* pDict = static_cast<WzDbDictionary*>(pObject.get());
        visit(pDict);
        // A copy taken after the visit: it reflects what the visit changed, and a change to the
        // dictionary while its entries are handled cannot invalidate the loop.
        const std::vector<WzDbDictItem> items = implOfDict(pDict)->m_items;
        for (const WzDbDictItem& item : items)
        {
            // The stub is recorded before the open is tried, so an entry that refuses to open is
            // not tried again from another dictionary.
            if (item.id.isErased() || !visited.insert(item.id.stub()).second) continue;
            WzDbObjectPtr pEntry;
            if (item.id.openObject(pEntry, WzDb::kForWrite, false) != eOk) continue;
            if (hasProtocol<WzDbDictionary>(pEntry.get()))
                work.push_back(pEntry);
            else
                visitOther(pEntry.get());
        }
    }
}

void decomposeOne(WzDbDictionary* pDict, int format, int version)
{
    WzDbDictionaryImpl* pImpl = implOfDict(pDict);
    // Names are collected first and changed last, because a rename moves positions in the sorted
    // index being walked. Key order also decides which of several clashing keys gets the plain
    // short name: the first one.
    if (before(version, WzDwgVersion::R2000))
    {
        NamePairs pairs;
        std::vector<WzString> taken;
        pImpl->sortIfNeeded();
        for (const std::uint32_t index : std::vector<std::uint32_t>(pImpl->m_sortedIndex))
        {
            const WzDbDictItem& item = pImpl->item(index);
            if (item.id.isErased()) continue;
            const WzString candidate = fittedName(item.key, taken);
            if (candidate == item.key) continue;
            taken.push_back(candidate);
            pairs.emplace_back(candidate, item.key);
        }
        WzDbDatabase* pDb = pDict->database();
        WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr;
        // This decides only whether the full names are recorded. The renames below happen either
        // way, so with another format or with SAVEROUNDTRIP off the short names are all that
        // remains. Without host services the names are recorded.
        if (!pairs.empty() && format == 0 && (!pServices || pServices->getSAVEROUNDTRIP()))
        {
            const WzDbXrecordPtr pXrec = getOrCreateXrecord(pDict, WzString(kRoundTripKey), true, 1);
            // The chain is the marker, then a 1 and 2 group for each pair, then the data the
            // xrecord already had. For the key "wall type" it reads 102 "EXTNAMES", 1 "WALL_TYPE",
            // 2 "wall type". takeExtNames relies on this order.
            WzResBufPtr pHead = WzResBuf::newStringBuffer(102, WzString(kExtNames));
            WzResBufPtr pTail = pHead;
            for (const auto& [shortName, fullName] : pairs)
            {
                const WzResBufPtr pShort = WzResBuf::newStringBuffer(1, shortName);
                const WzResBufPtr pFull = WzResBuf::newStringBuffer(2, fullName);
                pTail->setNextBuffer(pShort.get());
                pShort->setNextBuffer(pFull.get());
                pTail = pFull;
            }
            const WzResBufPtr pOld = pXrec->dataChain();
            pTail->setNextBuffer(pOld.get());
            pXrec->setDataChain(pHead.get());
        }
        for (const auto& [shortName, fullName] : pairs) pDict->rename(fullName, shortName);
    }
    // The DWG fields carry the hard-owner byte only from AC1013 on, so for earlier versions the
    // flag travels as extended data. A soft dictionary gets the mark too, with value 0.
    if (before(version, WzDwgVersion::AC1013))
    {
        const WzResBufPtr pAcad = pDict->xData(WzString(u"ACAD"));
        // A mark already present ends the function, so a repeated save does not stack a second
        // one. Any step added below this block would be skipped as well.
        for (WzResBuf* p = pAcad ? pAcad->next().get() : nullptr; p; p = p->next().get())
            if (p->typeCode() == 1000 && p->stringValue() == WzString(kTreatAsHard)) return;
        WzResBufPtr pChain = pAcad ? pAcad : WzResBuf::newStringBuffer(1001, WzString(u"ACAD"));
        const WzResBufPtr pLast = WzResBuf::lastInChain(pChain.get());
        const WzResBufPtr pMark = WzResBuf::newStringBuffer(1000, WzString(kTreatAsHard));
        const WzResBufPtr pFlag = WzResBuf::newInt16Buffer(1070, pImpl->isHard() ? 1 : 0);
        pLast->setNextBuffer(pMark.get());
        pMark->setNextBuffer(pFlag.get());
        pDict->setXData(pChain.get());
    }
}

// Takes the "EXTNAMES" pairs out of the round-trip xrecord; false when the
// data is malformed (left as it was).
bool takeExtNames(WzDbDictionary* pDict, NamePairs& pairs)
{
    const WzDbObjectId extId = pDict->extensionDictionaryId();
    // True means "not malformed", not "pairs found": a missing extension dictionary, or one that
    // cannot be opened, leaves pairs empty and reports nothing.
    if (extId.isNull()) return true;
    WzDbObjectPtr pOpened;
    if (extId.openObject(pOpened, WzDb::kForWrite, false) != eOk) return true;
    const WzDbDictionaryPtr pExt = tryCast<WzDbDictionary>(pOpened.get());
    if (!pExt) return true;
    bool ok = true;
    if (WzDbObjectPtr pEntry = pExt->openAt(WzString(kRoundTripKey), WzDb::kForWrite))
    {
        const WzDbXrecordPtr pXrec = checkedCast<WzDbXrecord>(pEntry.get());
        const WzResBufPtr pData = pXrec->dataChain();
        WzResBufPtr pBefore, pMarker;
        // Looks for the start of the names and remembers the buffer before it for the later cut.
        // String data may stand ahead of the marker; any other kind of value there makes the
        // record malformed.
        for (WzResBufPtr p = pData; p; p = p->next())
        {
            if (p->typeCode() == 102 || (carriesString(p.get()) && p->stringValue() == WzString(kExtNames)))
            {
                pMarker = p;
                break;
            }
            if (!carriesString(p.get()))
            {
                ok = false;
                break;
            }
            pBefore = p;
        }
        if (ok && pMarker)
        {
            WzResBufPtr pRest = pMarker->next();
            // Pairs gather in a local list, so a 1 group without its 2 group leaves both the
            // caller's list and the xrecord untouched.
            NamePairs found;
            while (pRest && pRest->typeCode() == 1)
            {
                const WzResBufPtr pFull = pRest->next();
                if (!pFull || pFull->typeCode() != 2)
                {
                    ok = false;
                    break;
                }
                found.emplace_back(pRest->stringValue(), pFull->stringValue());
                pRest = pFull->next();
            }
            if (ok)
            {
                pairs = std::move(found);
                // Cuts the marker and pairs out and keeps the rest. A chain X, 102, 1, 2, Y
                // becomes X, Y; without X it becomes Y alone. With neither, the xrecord has no
                // content left and is erased.
                if (pBefore)
                {
                    pBefore->setNextBuffer(pRest.get());
                    pXrec->setDataChain(pData.get());
                }
                else if (pRest)
                {
                    pXrec->setDataChain(pRest.get());
                }
                else
                {
                    pXrec->erase(true);
                }
            }
        }
    }
    // By now the first open has gone out of scope. The entry is looked up again because an xrecord
    // just erased no longer opens, and its key must go before the entries are counted.
    WzDbObjectId xrecId;
    if (pExt->getAt(WzString(kRoundTripKey), xrecId))
    {
        WzDbObjectPtr pAgain;
        if (xrecId.openObject(pAgain, WzDb::kForWrite, false) != eOk)
            pExt->removeByKey(WzString(kRoundTripKey));
        else
            checkedCast<WzDbXrecord>(pAgain.get());
    }
    const bool empty = pExt->numEntries() == 0;
    pOpened = nullptr;
    if (empty) pDict->dropEmptyExtensionDictionary();
    return ok;
}

// The "TREAT_AS_HARD" items of the "ACAD" extended data; false when malformed.
bool takeTreatAsHard(WzDbDictionary* pDict)
{
    const WzResBufPtr pChain = pDict->xData(WzString(u"ACAD"));
    if (!pChain) return true;
    // pPrev trails one buffer behind so that the mark can be unlinked; the search therefore starts
    // after the 1001 head.
    for (WzResBufPtr pPrev = pChain; pPrev->next(); pPrev = pPrev->next())
    {
        const WzResBufPtr p = pPrev->next();
        if (p->typeCode() != 1000 || p->stringValue() != WzString(kTreatAsHard)) continue;
        const WzResBufPtr pFlag = p->next();
        // Checked before anything changes, so a mark without its 1070 value stays in the extended
        // data.
        if (!pFlag || pFlag->typeCode() != 1070) return false;
        WzDbDictionaryImpl* pImpl = implOfDict(pDict);
        if (pFlag->int16Value() != 0)
            pImpl->m_dictFlags |= WzDbDictionaryImpl::kTreatAsHard;
        else
            pImpl->m_dictFlags &= std::uint8_t(~WzDbDictionaryImpl::kTreatAsHard);
        // Drops the mark and its value together: 1001, 1000, 1070, Z becomes 1001, Z.
        pPrev->setNextBuffer(pFlag->next().get());
        pDict->setXData(pChain.get());
        return true;
    }
    return true;
}

void restoreOne(WzDbDictionary* pDict, int version)
{
    NamePairs pairs;
    if (!takeExtNames(pDict, pairs)) reportMalformed(pDict);
    // A rename that is refused, for instance because the short key is gone, is passed over and the
    // other pairs still get their names back.
    for (const auto& [shortName, fullName] : pairs) pDict->rename(shortName, fullName);
    if (since(version, WzDwgVersion::R13) && before(version, WzDwgVersion::AC1013) && !takeTreatAsHard(pDict)) reportMalformed(pDict);
    WzDbDictionaryImpl* pImpl = implOfDict(pDict);
    const WzDbObjectId ownerId = pImpl->ownerId();
    // Runs after the extended data is read, so ownership has the last word: an extension
    // dictionary whose mark said 0 still ends up hard. If the owner cannot be opened, the flag
    // stays as read.
    if (pImpl->isHard() || ownerId.isNull() || !ownerId.stub() || ownerId.isErased()) return;
    WzDbObjectPtr pOwner;
    if (ownerId.openObject(pOwner, WzDb::kForRead, false) != eOk) return;
    if (WzDbObjectImpl::getImpl(pOwner.get())->m_extDictId == pImpl->m_id)
        pImpl->m_dictFlags |= WzDbDictionaryImpl::kTreatAsHard;
}
} // namespace

void WzDbDictionaryImpl::decomposeForSave(WzDbObject* pObject, int format, int version)
{
    if (before(version, WzDwgVersion::R13)) return;
    // The walk includes pObject itself. Entries that are not dictionaries get their own save
    // conversion, once each.
    walkDictionaries(
        pObject, [&](WzDbDictionary* pDict) { decomposeOne(pDict, format, version); },
        [&](WzDbObject* pEntry) { WzDbObjectImpl::getImpl(pEntry)->decomposeEntryForSave(pEntry, format, version); });
}

void WzDbDictionaryImpl::restoreAfterLoad(WzDbObject* pObject, int format, int version)
{
    WzDbObjectImpl::restoreAfterLoad(pObject, format, version);
    WzDbDatabase* pDb = pObject->database();
    // With a filer controller attached, only this dictionary is converted and nothing below it is
    // walked. Errors then reach the caller instead of becoming warnings.
    const bool loaderAttached = pDb && pDb->impl()->m_pFilerController;
    if (loaderAttached)
    {
        restoreOne(static_cast<WzDbDictionary*>(pObject), version);
        return;
    }
    // One dictionary or entry that cannot convert costs only itself: the
    // walk goes on below and beside it.
    auto warn = [pDb](WzDbObject* pFailed, const WzError& error)
    {
        if (WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr)
            pServices->warning(pFailed->id().stub(), error.code());
    };
    walkDictionaries(
        pObject,
        [&](WzDbDictionary* pDict)
        {
            try
            {
                // Each nested dictionary converts once, here or on its own.
                if (pDict != pObject)
                {
                    // The return leaves only this visit. The walk still goes through the entries
                    // of a dictionary that was converted earlier.
                    if (!pDict->markComposedForLoad()) return;
                    // The qualified name calls the base version directly. A virtual call would
                    // come back to this override and start another walk from every nested
                    // dictionary.
                    WzDbObjectImpl::getImpl(pDict)->WzDbObjectImpl::restoreAfterLoad(pDict, format, version);
                }
                restoreOne(pDict, version);
            }
            catch (const WzError& error)
            {
                warn(pDict, error);
            }
        },
        [&](WzDbObject* pEntry)
        {
            try
            {
                pEntry->composeForLoad(format, version);
            }
            catch (const WzError& error)
            {
                warn(pEntry, error);
            }
        });
}
