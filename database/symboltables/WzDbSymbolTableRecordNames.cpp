// Record names in files of release 14 and older: saved shortened to the old
// rules with the long name kept under "EXTNAMES" in the round-trip xrecord,
// and put back when such a file is loaded.

#include "database/objectmodel/WzDbStub.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbNameCursor.h"
#include "database/symboltables/WzDbRoundTripChain.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableImpl.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxSystemServices.h"

#include <string>
#include <unordered_set>

namespace
{
const char16_t* const kExtNamesEntry = u"EXTNAMES";

// The id-stub mark of an xref block whose dependent records have long names:
// their names take a 4-character prefix when shortened.
bool hasLongDependentNames(const WzDbObjectId& id)
{
    const WzDbStub* pStub = id.stub();
    return pStub && (pStub->flags() & WzDbSymbolTableRecordImpl::kStubLongDependentNames) != 0;
}

// The base-36 suffix of counter value n within its width: "0".."Z", then
// "00".."ZZ", ...; empty past seven digits.
WzString base36Suffix(std::uint64_t n)
{
    static const char16_t kDigits[] = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::uint64_t span = 36;
    int width = 1;
    while (n >= span)
    {
        n -= span;
        if (++width > 7) return WzString();
        span *= 36;
    }
    char16_t text[8] = {};
    for (int i = width - 1; i >= 0; --i)
    {
        text[i] = kDigits[n % 36];
        n /= 36;
    }
    return WzString(text);
}

// A name the table has none of: the name itself, else the name with the
// first free base-36 suffix (appended while the whole stays below 26
// characters, else replacing the last characters). A replacing suffix can
// give a name tried before ("X0" + "5" and "X" + "05"), so only distinct
// taken names count: each is held by a live record, so once more of them
// were met than the table has entries, no candidate is free.
WzString uniqueInTable(const WzDbSymbolTable* pTable, const WzString& name)
{
    if (!pTable->has(name)) return name;
    const std::size_t entries = pTable->entryCount();
    std::unordered_set<std::u16string> taken;
    for (std::uint64_t n = 0; taken.size() <= entries; ++n)
    {
        const WzString suffix = base36Suffix(n);
        if (suffix.isEmpty()) break;
        const int keep = name.getLength() + suffix.getLength() < 26 ? name.getLength()
                                                                    : name.getLength() - suffix.getLength();
        const WzString candidate = (keep > 0 ? name.left(keep) : WzString()) + suffix;
        if (!pTable->has(candidate)) return candidate;
        const WzString folded = NameCursor::init(candidate, kCodePageUndefined).upperCase();
        taken.emplace(folded.chars(), std::size_t(folded.getLength()));
    }
    throw WzError(eOutOfRange);
}

WzSmartPtr<WzDbSymbolTable> owningTable(const WzDbObject* pRecord)
{
    const WzDbObjectPtr pOwner = pRecord->ownerId().open(WzDb::kForRead);
    if (!pOwner) return WzSmartPtr<WzDbSymbolTable>();
    return checkedCast<WzDbSymbolTable>(pOwner.get());
}
} // namespace

WzString WzDbSymbolTableRecordImpl::shortNameForRelease14() const
{
    WzCodePageId codePage = kCodePageUndefined;
    if (m_pDatabase)
        codePage = WzCodePageId(m_pDatabase->impl()->m_DWGCODEPAGE);
    else if (WzRxSystemServices* pSys = rxSystemServices())
        codePage = WzCodePageId(pSys->systemCodePage());
    const int bar = m_name.find(u'|');
    WzString shortName;
    if (bar <= 0)
        shortName = m_name.left(hasLongDependentNames(m_id) ? 4 : 26);
    else if (bar <= 4)
        shortName = m_name.left(31);
    else
    {
        WzString prefix;
        const WzDbObjectPtr pBlock = m_xrefBlockId.open(WzDb::kForRead);
        if (const WzSmartPtr<WzDbBlockTableRecord> pRecord = tryCast<WzDbBlockTableRecord>(pBlock.get()))
            prefix = pRecord->getName().left(hasLongDependentNames(m_xrefBlockId) ? 4 : 26);
        else
            prefix = m_name.left(4);
        const int room = std::min(26, 30 - prefix.getLength());
        shortName = prefix + WzString(u"|") + m_name.mid(bar + 1).left(std::max(room, 0));
    }
    return NameCursor::init(shortName, codePage).repaired();
}

void WzDbSymbolTableRecordImpl::decomposeForSave(WzDbObject* pRecord, int format, int version)
{
    if (since(version, WzDwgVersion::R2000)) return;
    const WzString longName = m_name;
    WzString newName = shortNameForRelease14();
    if (newName != NameCursor::init(longName, kCodePageUndefined).upperCase())
    {
        const WzSmartPtr<WzDbSymbolTable> pTable = owningTable(pRecord);
        if (pTable) newName = uniqueInTable(pTable.get(), newName);
    }
    if (newName == longName) return;
    auto* pSymbol = static_cast<WzDbSymbolTableRecord*>(pRecord);
    try
    {
        pSymbol->setName(newName);
    }
    catch (const WzError& error)
    {
        if (error.code() != eDuplicateRecordName) throw;
        const WzSmartPtr<WzDbSymbolTable> pTable = owningTable(pRecord);
        if (!pTable) throw;
        pSymbol->setName(uniqueInTable(pTable.get(), newName));
    }
    WzDbHostAppServices* pServices = m_pDatabase ? m_pDatabase->appServices() : nullptr;
    if (format != 0 || before(version, WzDwgVersion::R13) || (pServices && !pServices->getSAVEROUNDTRIP())) return;
    const WzDbXrecordPtr pXrec = getOrCreateXrecord(pRecord, WzString(u"ACAD_XREC_ROUNDTRIP"), true, 1);
    const WzResBufPtr pHead = WzResBuf::newStringBuffer(102, WzString(kExtNamesEntry));
    const WzResBufPtr pShort = WzResBuf::newStringBuffer(1, m_name);
    const WzResBufPtr pLong = WzResBuf::newStringBuffer(2, longName);
    pHead->setNextBuffer(pShort.get());
    pShort->setNextBuffer(pLong.get());
    const WzResBufPtr pOld = pXrec->dataChain();
    pLong->setNextBuffer(pOld.get());
    pXrec->setDataChain(pHead.get());
}

void WzDbSymbolTableRecordImpl::restoreAfterLoad(WzDbObject* pRecord, int format, int version)
{
    WzDbObjectImpl::restoreAfterLoad(pRecord, format, version);
    RoundTripXrecord roundTrip(pRecord);
    if (!roundTrip.isOpen()) return;
    WzResBufPtr head = roundTrip.chain();
    WzResBufPtr pBefore;
    const WzResBufPtr pMarker = findRoundTripEntry(head, WzString(kExtNamesEntry), pBefore);
    if (!pMarker) return;
    const WzResBufPtr pShort = pMarker->next();
    const WzResBufPtr pLong = pShort ? pShort->next() : WzResBufPtr();
    auto cutFromMarker = [&](const WzResBufPtr& rest) {
        if (pBefore)
            pBefore->setNextBuffer(rest.get());
        else
            head = rest;
    };
    if (!pShort || pShort->typeCode() != 1 || !pLong || pLong->typeCode() != 2)
    {
        // A malformed entry: it and everything after it go, the name stays.
        cutFromMarker(WzResBufPtr());
        reportRoundTripCut(pRecord, WzString(kExtNamesEntry));
        roundTrip.finish(head);
        return;
    }
    cutFromMarker(pLong->next());
    // A long name another live record of the table bears by now stays with
    // it: two live records of one name would leave the look-ups to chance.
    // (The first record a look-up finds may be this one, when the names
    // differ only by case.)
    const WzDbObjectPtr pOwner = pRecord->ownerId().open(WzDb::kForRead);
    const WzSmartPtr<WzDbSymbolTable> pTable = tryCast<WzDbSymbolTable>(pOwner.get());
    auto* pTableImpl = pTable ? dynamic_cast<WzDbSymbolTableImpl*>(WzDbObjectImpl::getImpl(pTable.get())) : nullptr;
    const bool taken = pTableImpl && pTableImpl->hasOtherLiveRecordOfName(pLong->stringValue(), m_id);
    if (pShort->stringValue() == m_name && !taken)
    {
        try
        {
            if (auto* pBlock = dynamic_cast<WzDbBlockTableRecord*>(pRecord))
                pBlock->setFullName(pLong->stringValue());
            else
                assignName(pLong->stringValue());
            markOwnerIndexUnsorted();
        }
        catch (const WzError& error)
        {
            if (error.code() != eDuplicateRecordName) throw;
        }
    }
    roundTrip.finish(head);
}

void WzDbSymbolTableRecordImpl::flagLongDependentNames(WzDbObjectIdArray& flaggedBlocks) const
{
    if (!isXrefDependent() || m_name.getLength() <= 31) return;
    WzDbStub* pStub = m_xrefBlockId.stub();
    if (!pStub || (pStub->flags() & kStubLongDependentNames)) return;
    pStub->setFlags(kStubLongDependentNames);
    flaggedBlocks.append(m_xrefBlockId);
}
