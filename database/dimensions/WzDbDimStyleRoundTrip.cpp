// After a dimension style is read from a file older than the current format:
// the variables older versions cannot hold come back from the round-trip data
// a newer writer left (extended data "ACAD_DSTYLE_..." and blocks of the
// xrecord "ACAD_XREC_ROUNDTRIP"), which is then removed; values the older
// formats derived from others are rebuilt.

#include <cstring>

#include "database/dimensions/WzDbDimStyleTableRecord.h"
#include "database/dimensions/WzDbDimStyleTableRecordImpl.h"
#include "database/dimensions/WzDbDimensionXData.h"
#include "database/filing/helpers/WzDbArrowheadBlocks.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

namespace
{
// The read and save sides share this key: appendRoundTripBlock creates the xrecord under it and
// restoreAfterLoad looks it up there, so a change on one side alone leaves the data unread.
const WzString kRoundTripKey(u"ACAD_XREC_ROUNDTRIP");

// A null item counts as no match, and the type code is tested before the text so that stringValue
// is asked only of an item of the expected type.
bool isString(const WzResBuf* p, int type, const char16_t* pText)
{
    return p && p->typeCode() == type && p->stringValue() == WzString(pText);
}

// One block "102 name, 1000 DSTYLE, 1002 {, (1070 code, value)*, 1002 }",
// the cursor on its 102 item. The pairs go to the store function; the
// cursor ends after the block. False when the 1000 and 1002 items are not
// there (the cursor then stands after the 102 item).
template <class Store>
bool readRoundTripBlock(WzResBufPtr& pCursor, Store store)
{
    // The cursor leaves the 102 item before anything is checked. The loop in restoreAfterLoad
    // depends on that: even a malformed block moves it forward, and the items after the name are
    // then treated like any other data.
    pCursor = pCursor->next();
    // Just the type codes are compared; the texts "DSTYLE" and "{" are not looked at.
    if (!pCursor || pCursor->typeCode() != 1000 || !pCursor->next() || pCursor->next()->typeCode() != 1002)
        return false;
    pCursor = pCursor->next()->next();
    // The loop steps by whole pairs, so a value that itself has type 1070 is not mistaken for a
    // code. The first item of another type in code position, normally the closing 1002, ends it.
    while (pCursor && pCursor->typeCode() == 1070)
    {
        const int code = pCursor->int16Value();
        const WzResBufPtr pValue = pCursor->next();
        if (!pValue) break;
        store(code, pValue.get());
        pCursor = pValue->next();
    }
    // The closing item is optional. Without it the cursor stays on the item that ended the pairs,
    // and the caller goes on from there.
    if (pCursor && pCursor->typeCode() == 1002) pCursor = pCursor->next();
    return true;
}

// The application's (code, value) pairs after its name item, each handed to
// the store function; then the application's data is removed.
template <class Store>
void restoreExtendedVariable(WzDbObject* pRecord, const char16_t* pApp, Store store)
{
    const WzString app(pApp);
    const WzResBufPtr pData = pRecord->xData(app);
    if (!pData) return;
    // The first item holds the application name, so the pairs start at the second. A code without
    // a value after it ends the loop.
    for (WzResBufPtr p = pData->next(); p && p->next(); p = p->next()->next())
    {
        if (p->typeCode() != 1070) break;
        store(int(p->int16Value()), p->next().get());
    }
    // An application name with no data after it clears that application's entry. Were it left, a
    // variable later set back to its default would not be rewritten by decomposeForSave, and the
    // stale value would return at the next load.
    const WzResBufPtr pBare = WzResBuf::newStringBuffer(1001, app);
    pRecord->setXData(pBare.get());
}
} // namespace

// The order of the steps matters: arrowhead names are resolved first, the round-trip blocks may
// then overwrite those ids, and the values derived for old versions come after both because they
// depend on the arrowheads and on whether an R14 block was found.
void WzDbDimStyleTableRecordImpl::restoreAfterLoad(WzDbObject* pObject, int format, int version)
{
    WzDbSymbolTableRecordImpl::restoreAfterLoad(pObject, format, version);
    WzDbDatabase* pDb = m_pDatabase;

    // Arrowheads an R13/R14 DWG record named, now that the blocks are read.
    if (pDb)
        for (int i = 0; i < 3; ++i)
        {
            if (m_dxfArrowNames[i].isEmpty()) continue;
            WzDbObjectId& slot = i == 0 ? m_DIMBLK : i == 1 ? m_DIMBLK1 : m_DIMBLK2;
            slot = getOrCreateArrowheadBlock(m_dxfArrowNames[i], pDb);
            // Clearing the name marks it as used, so another call does not replace the arrowhead
            // again.
            m_dxfArrowNames[i] = WzString();
        }

    // r14Block tells the later step that the R14 variables were stored explicitly. dropDictionary
    // postpones the dictionary cleanup until the smart pointers opened below have gone out of
    // scope.
    bool r14Block = false, dropDictionary = false;
    if (!pObject->extensionDictionary().isNull())
    {
        WzDbObjectPtr pDictObject;
        if (pObject->extensionDictionary().openObject(pDictObject, WzDb::kForWrite, false) == eOk)
            if (const WzDbDictionaryPtr pDict = tryCast<WzDbDictionary>(pDictObject.get()))
                if (const WzSmartPtr<WzDbXrecord> pXrec = tryCast<WzDbXrecord>(pDict->openAt(kRoundTripKey, WzDb::kForWrite).get()))
                {
                    WzResBufPtr pKeptHead, pKeptTail;
                    // Items outside the known blocks are copied into a new chain rather than
                    // relinked, because the walk still needs the next links of the original. The
                    // copy's own link is cleared so that it does not drag the old successors
                    // along.
                    auto keep = [&](const WzResBufPtr& p) {
                        WzResBufPtr pCopy = WzResBuf::newBuffer(p->typeCode());
                        pCopy->copyContentsFrom(p.get());
                        pCopy->setNextBuffer(nullptr);
                        if (pKeptTail)
                            pKeptTail->setNextBuffer(pCopy.get());
                        else
                            pKeptHead = pCopy;
                        pKeptTail = pCopy;
                    };
                    bool changed = false;
                    WzResBufPtr p = pXrec->dataChain();
                    while (p)
                    {
                        if (isString(p.get(), 102, u"ACADR14ROUNDTRIP"))
                        {
                            changed = true;
                            // The call stands left of the || on purpose. The other way round, a
                            // second R14 block would be short-circuited once the flag is true, the
                            // cursor would not advance and the loop would not end.
                            r14Block = readRoundTripBlock(p, [&](int code, const WzResBuf* v) {
                                storeR14RoundTripPair(code, v);
                            }) || r14Block;
                        }
                        else if (isString(p.get(), 102, u"ACADR2010ROUNDTRIP"))
                        {
                            changed = true;
                            // The result is not needed here, since no derived value depends on
                            // whether this block was present.
                            readRoundTripBlock(p, [&](int code, const WzResBuf* v) { storeR2010RoundTripPair(code, v); });
                        }
                        else
                        {
                            keep(p);
                            p = p->next();
                        }
                    }
                    // An xrecord with neither block is left untouched. Otherwise it keeps the
                    // foreign items, or is erased when there are none.
                    if (changed)
                    {
                        if (pKeptHead)
                            pXrec->setDataChain(pKeptHead.get());
                        else
                            pXrec->erase();
                        dropDictionary = true;
                    }
                }
    }
    // With the dictionary and the xrecord closed again.
    if (dropDictionary) pObject->dropEmptyExtensionDictionary();

    // Without an R14 block the leader arrowhead has no stored value of its own, so it follows
    // DIMBLK, or DIMBLK1 when DIMBLK is null. Running this after a block was read would overwrite
    // the restored 341 id.
    if (!r14Block && before(version, WzDwgVersion::R2000))
    {
        m_DIMLDRBLK = !m_DIMBLK.isNull() ? m_DIMBLK : m_DIMBLK1;
        // Before R13 the unit format comes from the drawing's LUNITS; R13 and R14 styles keep the
        // one they have.
        if (before(version, WzDwgVersion::R13) && pDb) setDimunit(pDb->impl()->m_LUNITS);
    }

    // This covers versions before R2000 too, although decomposeForSave writes this data just from
    // R2000 up to R2007. Where an application has no data, the call returns without touching the
    // field.
    if (before(version, WzDwgVersion::R2007))
    {
        restoreExtendedVariable(pObject, u"ACAD_DSTYLE_DIMTEXT_FILL", [&](int code, const WzResBuf* v) {
            if (code == 376 && v->typeCode() == 1070) m_DIMTFILL = v->int16Value();
            if (code == 377 && v->typeCode() == 1004)
            {
                // Six little-endian 32-bit values; the third is the colour.
                const WzArray<std::uint8_t>& bytes = v->binaryChunkValue();
                if (bytes.length() < 12) return;
                std::uint32_t raw = 0;
                // The bytes are taken from the highest down: bytes 8 to 11 holding 04 03 02 01
                // give 01, 0102, 010203 and finally 0x01020304. A chunk shorter than 12 bytes
                // leaves the colour as it was.
                for (int k = 3; k >= 0; --k) raw = (raw << 8) | bytes[8 + k];
                m_DIMTFILLCLR.setColor(raw);
            }
        });
        restoreExtendedVariable(pObject, u"ACAD_DSTYLE_DIMEXT_ENABLED", [&](int code, const WzResBuf* v) {
            if (code == 383 && v->typeCode() == 1070) m_DIMFXLON = v->int16Value() != 0;
        });
        restoreExtendedVariable(pObject, u"ACAD_DSTYLE_DIMEXT_LENGTH", [&](int code, const WzResBuf* v) {
            if (code == 378 && v->typeCode() == 1040) m_DIMFXL = v->doubleValue();
        });
        restoreExtendedVariable(pObject, u"ACAD_DSTYLE_DIMJOGGED_JOGANGLE_SYMBOL", [&](int code, const WzResBuf* v) {
            if (code == 384 && v->typeCode() == 1040) m_DIMJOGANG = v->doubleValue();
        });
        restoreExtendedVariable(pObject, u"ACAD_DSTYLE_DIMARC_LENGTH_SYMBOL", [&](int code, const WzResBuf* v) {
            if (code == 379 && v->typeCode() == 1070) m_DIMARCSYM = v->int16Value();
        });
        // Each row ties an application name and its code to the field to fill, so one lambda
        // serves all three linetypes.
        const struct
        {
            const char16_t* app;
            int code;
            WzDbObjectId* pId;
        } linetypes[] = {{u"ACAD_DSTYLE_DIM_LINETYPE", 380, &m_DIMLTYPE},
                         {u"ACAD_DSTYLE_DIM_EXT1_LINETYPE", 381, &m_DIMLTEX1},
                         {u"ACAD_DSTYLE_DIM_EXT2_LINETYPE", 382, &m_DIMLTEX2}};
        for (const auto& lt : linetypes)
            restoreExtendedVariable(pObject, lt.app, [&](int code, const WzResBuf* v) {
                // The value is a handle, which can be turned into an id only against a database;
                // with none, the field stays unchanged.
                if (code == lt.code && v->typeCode() == 1005 && pDb) *lt.pId = v->objectId(pDb);
            });
    }
}

// Takes one pair from an ACADR14ROUNDTRIP block. The code picks the variable and the value's own
// type must fit it, so code 277 with a type 70 value of 4 sets DIMLUNIT to 4, while 277 with a
// type 40 value is ignored. Codes and types must match those written in decomposeForSave.
void WzDbDimStyleTableRecordImpl::storeR14RoundTripPair(int code, const WzResBuf* v)
{
    const int type = v->typeCode();
    if (type == 70)
    {
        const std::int16_t value = v->int16Value();
        switch (code)
        {
        case 79: m_DIMAZIN = value; break;
        case 179: m_DIMADEC = value; break;
        case 276: m_DIMFRAC = value; break;
        case 277: m_DIMLUNIT = value; break;
        case 278: m_DIMDSEP = value; break;
        case 279: m_DIMTMOVE = value; break;
        case 289: m_DIMATFIT = value; break;
        case 371: m_DIMLWD = value; break;
        case 372: m_DIMLWE = value; break;
        default: break;
        }
    }
    else if (type == 40 && code == 148)
        m_DIMALTRND = v->doubleValue();
    else if (type == 340)
    {
        const WzDbObjectId id = v->objectId(m_pDatabase);
        // These ids replace arrowheads resolved earlier by name. A null arrowhead is not saved, so
        // its code is absent and the field keeps its value.
        if (code == 341) m_DIMLDRBLK = id;
        if (code == 342) m_DIMBLK = id;
        if (code == 343) m_DIMBLK1 = id;
        if (code == 344) m_DIMBLK2 = id;
    }
}

// The counterpart of the r2010 chain in decomposeForSave. The two strings carry type 0 there,
// hence the test for 0 here; a pair with another type is ignored.
void WzDbDimStyleTableRecordImpl::storeR2010RoundTripPair(int code, const WzResBuf* v)
{
    const int type = v->typeCode();
    if (code == 294 && type == 70) m_DIMTXTDIRECTION = v->int16Value() == 1;
    if (code == 295 && type == 40) m_DIMALTMZF = v->doubleValue();
    if (code == 297 && type == 40) m_DIMMZF = v->doubleValue();
    if (code == 296 && type == 0) m_DIMALTMZS = v->stringValue();
    if (code == 298 && type == 0) m_DIMMZS = v->stringValue();
}

// Visits the records of the dimension style table and lets each restore itself. It has to run once
// the other tables are loaded, since restoring resolves block and linetype references.
void restoreDimStylesAfterLoad(WzDbDatabase* pDb)
{
    if (!pDb) return;
    const int format = pDb->sourceFileType() == 1 ? 1 : 0;
    const int version = pDb->version();
    const WzDbObjectPtr pTableObject = pDb->dimStyleTableId().open(WzDb::kForRead);
    const WzSmartPtr<WzDbSymbolTable> pTable = tryCast<WzDbSymbolTable>(pTableObject.get());
    if (!pTable) return;
    for (WzDbSymbolTableIteratorPtr it = pTable->newIterator(true, true); !it->done(); it->step(true, true))
    {
        // One record that cannot be restored keeps what it read.
        try
        {
            // Opened for write because restoring changes the fields, the extended data and the
            // extension dictionary.
            const WzDbObjectPtr pObject = it->getRecordId().open(WzDb::kForWrite);
            if (pObject) WzDbObjectImpl::getImpl(pObject.get())->restoreAfterLoad(pObject.get(), format, version);
        }
        catch (const WzError&)
        {
        }
    }
}

// --- save side ------------------------------------------------------------------------------

namespace
{
// A chain built item by item.
class ChainBuilder
{
public:
    // The tail is moved to the item itself, so an item is expected to come without successors;
    // later additions would cut them off.
    void add(const WzResBufPtr& p)
    {
        if (m_pTail)
            m_pTail->setNextBuffer(p.get());
        else
            m_pHead = p;
        m_pTail = p;
    }
    // Counting pairs lets appendRoundTripBlock recognise an empty chain and skip it.
    void pair(int code, const WzResBufPtr& value)
    {
        add(WzResBuf::newInt16Buffer(1070, std::int16_t(code)));
        add(value);
        ++m_pairs;
    }
    WzResBufPtr m_pHead, m_pTail;
    int m_pairs = 0;
};

WzResBufPtr int16Item(int type, int value) { return WzResBuf::newInt16Buffer(type, std::int16_t(value)); }

// The type is 340 for any id; which variable it belongs to is told by the 1070 code in front of
// it.
WzResBufPtr idItem(const WzDbObjectId& id)
{
    WzResBufPtr p = WzResBuf::newBuffer(340);
    p->setObjectId(id);
    return p;
}

// Appends one block (102 name, 1000 DSTYLE, 1002 {, pairs, 1002 }) to the
// round-trip xrecord when it has a pair.
void appendRoundTripBlock(WzDbObject* pObject, const char16_t* pName, const ChainBuilder& pairs)
{
    // Returning before getOrCreateXrecord keeps a style with default values from gaining an
    // xrecord. It also guarantees that the tail used below is not null.
    if (pairs.m_pairs == 0) return;
    const WzDbXrecordPtr pXrec = getOrCreateXrecord(pObject, kRoundTripKey, true, 1);
    if (!pXrec) return;
    ChainBuilder block;
    block.add(WzResBuf::newStringBuffer(102, WzString(pName)));
    block.add(WzResBuf::newStringBuffer(1000, WzString(u"DSTYLE")));
    block.add(WzResBuf::newStringBuffer(1002, WzString(u"{")));
    // The pairs are spliced in, not copied: their last item gets linked to the closing brace, so
    // the builder passed in should not be extended or reused afterwards.
    block.m_pTail->setNextBuffer(pairs.m_pHead.get());
    block.m_pTail = pairs.m_pTail;
    block.add(WzResBuf::newStringBuffer(1002, WzString(u"}")));
    pXrec->appendDataChain(block.m_pHead.get());
}
} // namespace

// Stores what the target version cannot hold, in the form restoreAfterLoad reads back. Values
// equal to the defaults tested here are left out. Nothing is written without a database, or when
// the host services have SAVEROUNDTRIP off.
void WzDbDimStyleTableRecordImpl::decomposeForSave(WzDbObject* pObject, int format, int version)
{
    WzDbSymbolTableRecordImpl::decomposeForSave(pObject, format, version);
    WzDbDatabase* pDb = m_pDatabase;
    if (!pDb) return;
    const WzDbHostAppServices* pServices = pDb->appServices();
    if (pServices && !pServices->getSAVEROUNDTRIP()) return;
    if (since(version, WzDwgVersion::R2000) && before(version, WzDwgVersion::R2007))
    {
        if (m_DIMTFILL != 0 || !m_DIMTFILLCLR.isByBlock())
        {
            // The colour chunk goes along just with the value 2; otherwise the 376 pair stands
            // alone.
            if (m_DIMTFILL == 2)
                storeExtendedVariable(pObject, pDb, u"ACAD_DSTYLE_DIMTEXT_FILL",
                                      {{376, int16Item(1070, m_DIMTFILL)}, {377, textFillColourChunk(m_DIMTFILLCLR.color())}});
            else
                storeExtendedVariable(pObject, pDb, u"ACAD_DSTYLE_DIMTEXT_FILL", {{376, int16Item(1070, m_DIMTFILL)}});
        }
        // Flag and length are stored together, and neither is written while the fixed length is
        // off.
        if (m_DIMFXLON)
        {
            storeExtendedVariable(pObject, pDb, u"ACAD_DSTYLE_DIMEXT_ENABLED", {{383, int16Item(1070, 1)}});
            storeExtendedVariable(pObject, pDb, u"ACAD_DSTYLE_DIMEXT_LENGTH",
                                  {{378, WzResBuf::newDoubleBuffer(1040, m_DIMFXL)}});
        }
        // The comparison is exact, so an angle differing in the last digit is already written.
        if (m_DIMJOGANG != 0.7853981633974483)
            storeExtendedVariable(pObject, pDb, u"ACAD_DSTYLE_DIMJOGGED_JOGANGLE_SYMBOL",
                                  {{384, WzResBuf::newDoubleBuffer(1040, m_DIMJOGANG)}});
        if (m_DIMARCSYM != 0)
            storeExtendedVariable(pObject, pDb, u"ACAD_DSTYLE_DIMARC_LENGTH_SYMBOL", {{379, int16Item(1070, m_DIMARCSYM)}});
        const struct
        {
            const char16_t* app;
            int code;
            const WzDbObjectId& id;
        } linetypes[] = {{u"ACAD_DSTYLE_DIM_LINETYPE", 380, m_DIMLTYPE},
                         {u"ACAD_DSTYLE_DIM_EXT1_LINETYPE", 381, m_DIMLTEX1},
                         {u"ACAD_DSTYLE_DIM_EXT2_LINETYPE", 382, m_DIMLTEX2}};
        for (const auto& lt : linetypes)
            if (!lt.id.isNull())
                storeExtendedVariable(pObject, pDb, lt.app,
                                      {{lt.code, WzResBuf::newStringBuffer(1005, handleToHexText(lt.id.handleRef().value()))}});
    }
    // The xrecord blocks below are for format 0; any other format gets no more than the extended
    // data above.
    if (format != 0) return;
    if (before(version, WzDwgVersion::R2000))
    {
        ChainBuilder r14;
        // The skip argument is the value that needs no pair: DIMLUNIT 2 adds nothing, while 4 adds
        // the items 1070 with 277 and 70 with 4.
        auto int16Pair = [&](int code, int value, int skip) {
            if (value != skip) r14.pair(code, int16Item(70, value));
        };
        int16Pair(79, m_DIMAZIN, 0);
        if (m_DIMALTRND != 0.0) r14.pair(148, WzResBuf::newDoubleBuffer(40, m_DIMALTRND));
        int16Pair(179, m_DIMADEC, 0);
        int16Pair(276, m_DIMFRAC, 0);
        int16Pair(277, m_DIMLUNIT, 2);
        int16Pair(278, m_DIMDSEP, 46);
        int16Pair(279, m_DIMTMOVE, 0);
        int16Pair(289, m_DIMATFIT, 3);
        const std::pair<int, const WzDbObjectId*> blocks[] = {
            {341, &m_DIMLDRBLK}, {342, &m_DIMBLK}, {343, &m_DIMBLK1}, {344, &m_DIMBLK2}};
        for (const auto& [code, pId] : blocks)
            if (!pId->isNull() && pId->handleRef().value() != 0) r14.pair(code, idItem(*pId));
        int16Pair(371, m_DIMLWD, -2);
        int16Pair(372, m_DIMLWE, -2);
        appendRoundTripBlock(pObject, u"ACADR14ROUNDTRIP", r14);
    }
    // This is not an alternative to the R14 branch. A save before R2000 writes both blocks, R14
    // first, into the same xrecord; one from R2000 up to R2010 writes this block alone.
    if (before(version, WzDwgVersion::R2010))
    {
        ChainBuilder r2010;
        if (m_DIMTXTDIRECTION) r2010.pair(294, int16Item(70, 1));
        if (m_DIMALTMZF != 100.0) r2010.pair(295, WzResBuf::newDoubleBuffer(40, m_DIMALTMZF));
        if (!m_DIMALTMZS.isEmpty()) r2010.pair(296, WzResBuf::newStringBuffer(0, m_DIMALTMZS));
        if (m_DIMMZF != 100.0) r2010.pair(297, WzResBuf::newDoubleBuffer(40, m_DIMMZF));
        if (!m_DIMMZS.isEmpty()) r2010.pair(298, WzResBuf::newStringBuffer(0, m_DIMMZS));
        appendRoundTripBlock(pObject, u"ACADR2010ROUNDTRIP", r2010);
    }
}
