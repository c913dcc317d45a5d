// Layer records: fields and their defaults, states, viewport overrides, the
// layer's drawing steps and its DWG and DXF filing.

#include "database/symboltables/WzDbLayerTableRecord.h"
#include "database/symboltables/WzDbLayerTableRecordImpl.h"

#include "database/audit/WzAuditInfo.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/entities/WzDbEntity.h"
#include "database/filing/DxfLoadResolver.h"
#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDbFilerController.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbDictionaryWithDefault.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "gi/WzGiLayerTraits.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzGiWorldDraw.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

// Holds a layer's values in memory and carries them between the record, DWG and DXF files, the
// drawing traits and the audit. Getters and setters reach the implementation record through
// readLayer or writeLayer, which check the open state first. The filing hooks wrap the record in a
// LayerFiling and let the row walkers drive the small step structs, which turn file values into
// fields and back. Viewport overrides are not fields: they sit in xrecords under the extension
// dictionary, are looked up on demand, and give way to the layer's own value when absent.
// Linetype, material and plot style have getters that store a default on first use, so even a read
// or a save can fill them in.
WZ_DB_DEFINE_MEMBERS(WzDbLayerTableRecord, WzDbSymbolTableRecord, AcDbLayerTableRecord)
WZ_DB_DEFINE_CREATOR(AcDbLayerTableRecord, &WzDbLayerTableRecord::pseudoConstructor)

namespace
{
// Lineweights of the layer's indexes 0..31 (hundredths of a millimetre).
constexpr std::int32_t kLineweightOfIndex[32] = {0,   5,   9,   13,  15,  18,  20,  25,  30,  35, 40,
                                                 50,  53,  60,  70,  80,  90,  100, 106, 120, 140, 158,
                                                 200, 211, 0,   0,   0,   0,   -1,  -1,  -2,  -3};

// Application names of the layer's extended data. Under the first, the description is the second
// 1000 string; under the second, the transparency is the first 1071 value.
const char16_t* const kDescriptionApp = u"AcAecLayerStandard";
const char16_t* const kTransparencyApp = u"AcCmTransparency";

// The five kinds of viewport override, always visited in this order.
enum OverrideKind
{
    // The values index kOverrideKeys, so both lists must keep the same order, and kOverrideKinds
    // must stay last because it sizes the table and ends the loops over the kinds.
    kColorOverride,
    kLinetypeOverride,
    kLineweightOverride,
    kPlotStyleOverride,
    kTransparencyOverride,
    kOverrideKinds
};
// Where one kind of override lives: key names the xrecord in the extension dictionary, tag opens
// each viewport's group of items inside that xrecord. The group is closed by a 102 item holding
// "}", which is why the tags start with an opening brace only.
struct OverrideKey
{
    const char16_t* key;
    const char16_t* tag;
};
constexpr OverrideKey kOverrideKeys[kOverrideKinds] = {
    {u"ADSK_XREC_LAYER_COLOR_OVR", u"{ADSK_LYR_COLOR_OVERRIDE"},
    {u"ADSK_XREC_LAYER_LINETYPE_OVR", u"{ADSK_LYR_LINETYPE_OVERRIDE"},
    {u"ADSK_XREC_LAYER_LINEWT_OVR", u"{ADSK_LYR_LINEWT_OVERRIDE"},
    {u"ADSK_XREC_LAYER_PLOTSTYLE_OVR", u"{ADSK_LYR_PLOTSTYLE_OVERRIDE"},
    {u"ADSK_XREC_LAYER_ALPHA_OVR", u"{ADSK_LYR_ALPHA_OVERRIDE"},
};

// The cast is unchecked, so the caller must pass a layer record. The open state is not tested
// either, which suits steps that run while the record is being read or erased.
WzDbLayerTableRecordImpl* layerImplOf(const WzDbObject* pRecord)
{
    return static_cast<WzDbLayerTableRecordImpl*>(WzDbObjectImpl::getImpl(pRecord));
}

// Answers a non-const implementation although the record is const: the defaulting getters and the
// override cache write to it while the layer is open for read only.
WzDbLayerTableRecordImpl* readLayer(const WzDbLayerTableRecord* p)
{
    return static_cast<WzDbLayerTableRecordImpl*>(WzDbObject::requireReadOpen(p));
}

// The write check comes before the implementation is handed out, so a setter built as
// writeLayer(this)->field = value cannot reach the field ahead of it.
WzDbLayerTableRecordImpl* writeLayer(WzDbLayerTableRecord* p)
{
    p->requireWriteOpen(true, true);
    return layerImplOf(p);
}

// An id can be non-null and still name an erased object, so ids kept in the database or in a
// dictionary are tested for both before use.
bool isLiveLayerRef(const WzDbObjectId& id) { return !id.isNull() && !id.isErased(); }

// The database's layer "0" without throwing when the layer table is missing.
WzDbObjectId layerZeroOf(WzDbDatabase* pDb)
{
    // The id kept in the database is taken when live. Otherwise the database is asked, and a
    // failure becomes a null id, which rename() can compare with its own non-null id without a
    // match.
    if (!pDb) return WzDbObjectId();
    if (isLiveLayerRef(pDb->impl()->m_layerZeroId)) return pDb->impl()->m_layerZeroId;
    try
    {
        return pDb->layerZeroId();
    }
    catch (const WzError&)
    {
        return WzDbObjectId();
    }
}

// The audit info of the controller a filer reads for, when it recovers.
WzDbAuditInfo* filerAuditInfo(WzDbFiler* pFiler)
{
    const WzDbFilerController* pController = pFiler ? pFiler->controller() : nullptr;
    return pController ? pController->auditInfo() : nullptr;
}

// --- viewport overrides ---------------------------------------------------------------

// The xrecord of an override kind, opened from the extension dictionary.
WzDbXrecordPtr overrideXrecord(const WzDbObject* pLayer, OverrideKind kind, int mode)
{
    // Each missing link (no extension dictionary, not a dictionary, no entry, an erased entry)
    // answers null, which callers take as "no overrides of this kind". The mode applies to the
    // xrecord alone; the dictionary is opened for read in every case.
    const WzDbObjectId dictId = WzDbObjectImpl::getImpl(pLayer)->m_extDictId;
    if (!isLiveLayerRef(dictId)) return WzDbXrecordPtr();
    const WzDbDictionaryPtr pDict = tryCast<WzDbDictionary>(dictId.open(WzDb::kForRead).get());
    if (!pDict) return WzDbXrecordPtr();
    const WzDbObjectId xrecId = pDict->getAt(WzString(kOverrideKeys[kind].key));
    if (!isLiveLayerRef(xrecId)) return WzDbXrecordPtr();
    return tryCast<WzDbXrecord>(xrecId.open(mode).get());
}

// Walks an override chain: at each 102 item holding the tag, the next item
// must be the 335 of the viewport; answers the value item after it (and,
// through pTag, the tag item), null when the viewport has no entry.
WzResBuf* seekViewportEntry(WzResBuf* pChain, const WzString& tag, const WzDbObjectId& viewportId,
                            WzResBuf** pTag = nullptr)
{
    // The chain names viewports by handle, so the id is compared through its handle. Take the
    // items tag, 335 of 2A, value, "}", tag, 335 of 2B, value, "}" and a search for 2B: the first
    // tag is followed by the wrong handle, the walk goes on past its value and brace, and the
    // second tag gives the value after 2B.
    const std::uint64_t handle = viewportId.handleRef().value();
    for (WzResBuf* p = pChain; p; p = p->next().get())
    {
        if (p->typeCode() != 102 || p->stringValue() != tag) continue;
        WzResBuf* pId = p->next().get();
        // A tag that ends the chain has no viewport item to test, so the search ends without an
        // entry.
        if (!pId) return nullptr;
        if (pId->typeCode() == 335 && pId->handleValue() == handle)
        {
            if (pTag) *pTag = p;
            return pId->next().get();
        }
        // The walk resumes from the viewport item, and the loop's own step then moves to the item
        // after it. The item right after a tag is therefore not tested as a tag itself.
        p = pId;
    }
    return nullptr;
}

// The value item of a viewport's override of a kind, in a copy of the
// xrecord's chain (held by pChain); null when there is none.
WzResBuf* findViewportOverride(const WzDbObject* pLayer, const WzDbObjectId& viewportId, OverrideKind kind,
                               WzResBufPtr& pChain)
{
    // The answer is a bare pointer into the chain that pChain holds, so the caller must keep
    // pChain alive for as long as it uses the value item.
    if (viewportId.isNull()) return nullptr;
    const WzDbXrecordPtr pXrec = overrideXrecord(pLayer, kind, WzDb::kForRead);
    if (!pXrec) return nullptr;
    WzResult status = eOk;
    pChain = pXrec->dataChain(&status);
    return seekViewportEntry(pChain.get(), WzString(kOverrideKeys[kind].tag), viewportId);
}

// A 32-bit override value; false when there is none or it is of another kind.
bool int32Override(const WzDbObject* pLayer, const WzDbObjectId& viewportId, OverrideKind kind, std::int32_t& value)
{
    WzResBufPtr pChain;
    const WzResBuf* pValue = findViewportOverride(pLayer, viewportId, kind, pChain);
    if (!pValue) return false;
    // An item of an unsuitable type makes int32Value() throw. That is answered like a missing
    // override, with value left as the caller set it, so a malformed entry falls back to the
    // layer's own value.
    try
    {
        value = pValue->int32Value();
        return true;
    }
    catch (const WzError&)
    {
        return false;
    }
}

// The counterpart of int32Override for references: the item is turned into an id with the help of
// the layer's own database. When it cannot be, the answer is false and value is left unchanged.
bool idOverride(const WzDbObject* pLayer, const WzDbObjectId& viewportId, OverrideKind kind, WzDbObjectId& value)
{
    WzResBufPtr pChain;
    const WzResBuf* pValue = findViewportOverride(pLayer, viewportId, kind, pChain);
    if (!pValue) return false;
    try
    {
        value = pValue->objectId(pLayer->database());
        return true;
    }
    catch (const WzError&)
    {
        return false;
    }
}

// Callers that do not care whether a value is an override pass no pointer, so null is accepted
// here once for all the viewport getters.
void setIsOverride(bool* pIsOverride, bool value)
{
    if (pIsOverride) *pIsOverride = value;
}

// Removes one viewport's entry of one kind: the items from the tag through
// the closing "}" leave the chain; an xrecord left empty is erased.
void removeViewportOverride(WzDbLayerTableRecord* pLayer, const WzDbObjectId& viewportId, OverrideKind kind)
{
    // Nothing is opened for write until the entry is known to exist, so asking to remove an
    // override that is not there leaves the layer and the xrecord untouched.
    if (viewportId.isNull()) return;
    const WzDbXrecordPtr pXrec = overrideXrecord(pLayer, kind, WzDb::kForRead);
    if (!pXrec) return;
    WzResult status = eOk;
    WzResBufPtr pChain = pXrec->dataChain(&status);
    WzResBuf* pTag = nullptr;
    WzResBuf* pValue = seekViewportEntry(pChain.get(), WzString(kOverrideKeys[kind].tag), viewportId, &pTag);
    if (!pValue) return;
    // The entry ends at the next "}" item. If there is none, pEnd becomes null and everything from
    // the tag to the end of the chain goes.
    WzResBuf* pEnd = pValue;
    while (pEnd && !(pEnd->typeCode() == 102 && pEnd->stringValue() == WzString(u"}"))) pEnd = pEnd->next().get();
    pLayer->requireWriteOpen(true, true);
    pXrec->upgradeOpen();
    // The tail is held by a smart pointer before any relinking and is reused as it is; only the
    // items before the tag are copied.
    WzResBufPtr pAfter = pEnd ? pEnd->next() : WzResBufPtr();
    // The items before the tag, then those after the entry.
    WzResBufPtr pHead;
    WzResBuf* pLast = nullptr;
    // Copies are linked instead of the originals, so joining the last one to the tail does not
    // alter the chain being walked. With entries for viewports A and B of four items each,
    // removing B copies A's four items and has no tail; removing A copies nothing and B's tag
    // becomes the head.
    for (WzResBuf* p = pChain.get(); p && p != pTag; p = p->next().get())
    {
        WzResBufPtr pCopy = WzResBuf::newBuffer(p->typeCode());
        pCopy->copyContentsFrom(p);
        if (pLast)
            pLast->setNextBuffer(pCopy.get());
        else
            pHead = pCopy;
        pLast = pCopy.get();
    }
    if (pLast)
        pLast->setNextBuffer(pAfter.get());
    else
        pHead = pAfter;
    // Erasing the empty xrecord matters to hasAnyOverrides(), which looks only for live dictionary
    // entries and not at what they contain.
    if (pHead)
        pXrec->setDataChain(pHead.get());
    else
        pXrec->erase(true);
}

// The value of a drawn colour handed to layer traits: always a true colour.
WzCmEntityColor trueColorOf(const WzCmColor& color)
{
    // The top byte C2 marks the true-colour form, followed by red, green and blue: 255, 128, 0
    // gives 0xC2FF8000. An indexed layer colour is thus handed on by its components and not by its
    // index.
    WzCmEntityColor out;
    out.setPackedColor(0xC2000000u | (std::uint32_t(color.red()) << 16) | (std::uint32_t(color.green()) << 8) |
                       color.blue());
    return out;
}

// Waits for the linetype table of a DXF file read after its layers.
class LinetypeDxfLoadResolver : public DxfLoadResolver
{
public:
    // The layer is kept by id and the name by value, because resolve() runs later, once the rest
    // of the file has been read, and opens the layer afresh.
    LinetypeDxfLoadResolver(const WzDbObjectId& layerId, const WzString& name) : m_layerId(layerId), m_name(name) {}
    void resolve() override
    {
        // The layer may have been erased between its own reading and this call; there is then
        // nothing to complete.
        if (m_layerId.isNull() || m_layerId.isErased()) return;
        const WzSmartPtr<WzDbLayerTableRecord> pLayer =
            checkedCast<WzDbLayerTableRecord>(m_layerId.openOrThrow(WzDb::kForWrite).get());
        // Stays null when there is no database or the table does not open as a symbol table.
        // Storing null is allowed: linetypeId() then supplies the continuous linetype at its next
        // call.
        WzDbObjectId linetypeId;
        if (WzDbDatabase* pDb = m_layerId.database())
        {
            const WzDbObjectPtr pTable = pDb->linetypeTableId().open(WzDb::kForRead);
            if (const WzSmartPtr<WzDbSymbolTable> pLinetypes = tryCast<WzDbSymbolTable>(pTable.get()))
                linetypeId = pLinetypes->getAt(m_name);
        }
        layerImplOf(pLayer.get())->setLinetypeId(linetypeId, true);
    }

private:
    WzDbObjectId m_layerId;
    WzString m_name;
};
} // namespace

DxfLoadResolverPtr newLinetypeDxfLoadResolver(const WzDbObjectId& layerId, const WzString& name)
{
    return DxfLoadResolverPtr(new WzRxObjectImpl<LinetypeDxfLoadResolver>(layerId, name), kWzAttach);
}

// --- lineweight indexes --------------------------------------------------------------------

std::int32_t layerLineweightOfIndex(std::uint32_t index) noexcept
{
    // Index 7 gives 25, a quarter of a millimetre. An index outside the table, such as the 255
    // kept for an unknown lineweight, gives -1, the same value as the ByLayer index 29.
    return index < 32 ? kLineweightOfIndex[index] : -1;
}

// Only exact values match; nothing is rounded to a neighbour. 25 gives 7, 0 gives 0 because the
// first match wins, -1 gives 29, and 17 is not in the table and gives 255.
std::uint8_t layerLineweightIndexOf(std::int32_t lineweight) noexcept
{
    // The reverse table: index 28 holds 0 so that ByLayer finds 29 and 0 finds 0.
    for (std::uint8_t i = 0; i < 32; ++i)
        if ((i == 28 ? 0 : kLineweightOfIndex[i]) == lineweight) return i;
    // 255 marks "not in the table". It reads back as -1 through layerLineweightOfIndex, and the
    // DWG state word writes it as 29.
    return 255;
}

// --- implementation record ------------------------------------------------------------------

WzDbLayerTableRecordImpl::WzDbLayerTableRecordImpl()
{
    // Index 7 is also what the readers and the audit fall back to when they meet a colour a layer
    // cannot have.
    m_color.setColorIndex(7);
}

WzDbLayerTableRecordImpl::~WzDbLayerTableRecordImpl() = default;

// The caller's flag is set aside and the base check runs with true, so layer names get the wider
// rule whoever asks. isHidden() relies on names that begin with an asterisk.
int WzDbLayerTableRecordImpl::firstInvalidCharacter(const WzString& name, bool) const
{
    return WzDbSymbolTableRecordImpl::firstInvalidCharacter(name, true);
}

void WzDbLayerTableRecordImpl::rename(WzDbObject* pRecord, const WzString& name)
{
    // Layer "0" must keep its name, since other code finds it by that name. An undo being replayed
    // is exempt so that it can restore earlier states, and a record with no id yet may take any
    // name. The test precedes the base call, so a refused rename changes nothing.
    const bool replaying = m_pDatabase && (m_pDatabase->impl()->m_stateFlags & WzDbDatabaseImpl::kUndoReplaying);
    if (!m_id.isNull() && !replaying && name != WzString(u"0") && m_id == layerZeroOf(m_pDatabase))
        throw WzError(eInvalidInput);
    WzDbSymbolTableRecordImpl::rename(pRecord, name);
}

WzDbObjectId WzDbLayerTableRecordImpl::linetypeId()
{
    // The default is looked up only while the field is null: first the continuous linetype the
    // database already knows, if live, then a search, and that only when a linetype table exists.
    if (m_linetypeId.isNull() && m_pDatabase)
    {
        WzDbDatabaseImpl* pDb = m_pDatabase->impl();
        if (isLiveLayerRef(pDb->m_linetypeContinuousId))
            m_linetypeId = pDb->m_linetypeContinuousId;
        else if (!pDb->m_linetypeTableId.isNull())
        {
            // A failed search leaves the field null instead of failing the getter, and the next
            // call tries again.
            try
            {
                m_linetypeId = m_pDatabase->continuousLinetypeId();
            }
            catch (const WzError&)
            {
            }
        }
    }
    return m_linetypeId;
}

void WzDbLayerTableRecordImpl::setLinetypeId(const WzDbObjectId& id, bool)
{
    m_linetypeId = id;
    // A record that belongs to no database yet takes over the linetype's, which gives the other
    // defaulting getters a place to look up their values. A database already set is kept.
    if (!m_pDatabase) m_pDatabase = id.database();
}

WzDbObjectId WzDbLayerTableRecordImpl::materialId()
{
    // The global material is stored in the record at the first request. If the database has none
    // to give, the field stays null and the next call asks again.
    if (m_materialId.isNull() && m_pDatabase) m_materialId = m_pDatabase->globalMaterialId();
    return m_materialId;
}

WzDbObjectId WzDbLayerTableRecordImpl::plotStyleNameId()
{
    // A default from the layer's own database is stored; one from another database, or a null one,
    // is answered but not kept, so that the record does not hold a reference into a foreign
    // drawing.
    if (!m_plotStyleNameId.isNull() || !m_pDatabase) return m_plotStyleNameId;
    const WzDbObjectId defaultId = defaultPlotStyleNameId(m_pDatabase);
    if (!defaultId.isNull() && defaultId.database() == m_pDatabase) m_plotStyleNameId = defaultId;
    return defaultId;
}

bool WzDbLayerTableRecordImpl::isPlottable() const
{
    // A layer of this name, in any letter case, does not plot whatever its setting. m_bPlottable
    // is left as it is, so the setting takes effect again once the layer has another name.
    if (m_name.compareNoCase(WzString(u"Defpoints")) == 0) return false;
    return m_bPlottable;
}

std::int32_t WzDbLayerTableRecordImpl::colorIndex(bool signedForOff) const
{
    // With the sign asked for, an off layer of colour 5 gives -5. DXF group 62 is written this
    // way, and validateDxfLayerColorIndex takes the sign apart again.
    const std::int32_t index = m_color.colorIndex();
    return signedForOff && m_bOff ? -index : index;
}

WzString WzDbLayerTableRecordImpl::plotStyleNameForIndex(std::int32_t colorIndex) const
{
    return plotStyleNameFor(m_pDatabase, m_plotStyleNameId, std::uint16_t(colorIndex));
}

WzString WzDbLayerTableRecordImpl::linetypeName()
{
    return symbolRecordName(linetypeId());
}

std::uint32_t WzDbLayerTableRecordImpl::transparency(const WzDbObject* pRecord)
{
    // The value found, 0 for "none" included, is kept in m_pTransparency, so later calls do not go
    // through the extended data again.
    if (m_pTransparency) return m_pTransparency->m_value;
    std::uint32_t value = 0;
    // The first item of the chain is the application name, so the search starts at the second and
    // stops at the first 1071 item.
    const WzResBufPtr pChain = pRecord->xData(WzString(kTransparencyApp));
    for (const WzResBuf* p = pChain ? pChain->next().get() : nullptr; p; p = p->next().get())
    {
        if (p->typeCode() != 1071) continue;
        value = std::uint32_t(p->int32Value());
        break;
    }
    m_pTransparency = WzSmartPtr<WzDbLayerTableRecordImplTransparencyContainer>(
        new WzRxObjectImpl<WzDbLayerTableRecordImplTransparencyContainer>(value), kWzAttach);
    return value;
}

// --- filing ------------------------------------------------------------------------------------

std::int16_t validateDxfLayerColorIndex(std::int32_t value, WzDbDxfFiler* pFiler, WzDbObject* pLayer)
{
    // The sign is stored as the off state before the index is checked, so a bad index does not
    // lose it: -5 gives an off layer of colour 5, -300 an off layer of colour 7, and 0 a layer
    // that is on with colour 7.
    WzDbLayerTableRecordImpl* pImpl = layerImplOf(pLayer);
    pImpl->m_bOff = value < 0;
    const std::int32_t magnitude = value < 0 ? -value : value;
    if (magnitude >= 1 && magnitude <= 255) return std::int16_t(magnitude);
    const WzString what = formatMessageArgs(eColorIndex, int(value));
    // A bad index is replaced by 7 in either case; what differs is who hears of it. A recovering
    // read counts it as found and fixed, an ordinary one sends a warning to the host if there is
    // one.
    if (WzDbAuditInfo* pAudit = filerAuditInfo(pFiler))
    {
        pAudit->reportError(pLayer, what, WzString(messageText(eNotColorIndex)), formatMessageArgs(eSetToInteger, 7));
        pAudit->errorsFound(1);
        pAudit->errorsFixed(1);
    }
    else if (WzDbDatabase* pDb = pFiler->database())
    {
        if (WzDbHostAppServices* pServices = pDb->appServices())
            pServices->warning(describeObject(pLayer) + WzString(u": ") + what);
    }
    return 7;
}

namespace
{
// What the layer's steps file: the record and the object reports name.
struct LayerFiling
{
    // What one walk over the rows works on. The row reads its raw value into one of the scratch
    // members, and the step's after() then moves it into the record. The reference is not const
    // because written() may call getters that store defaults.
    WzDbLayerTableRecordImpl& self;
    WzDbObject* pRecord;
    const WzDbObjectImpl* filedObject() const noexcept { return &self; }
    // What the reads take before storing it in the record.
    bool bit = false;
    // Signed, as the file's 16-bit value is read; LayerStateWord makes it unsigned before taking
    // its bits.
    std::int16_t word = 0;
    std::int16_t lineweight = 0;
    WzDbObjectId linetype{};
    WzString linetypeName{};
};

// The state before 2000: a bit of the flags each.
template <std::uint8_t Bit> struct LayerStateBit
{
    static void after(WzDbDxfFiler*, LayerFiling&) {}
    static void after(WzDbDwgFiler*, LayerFiling& r)
    {
        WzDbLayerTableRecordImpl& m = r.self;
        // Changes its own bit alone, so the rows for the other states can run in any order without
        // undoing one another.
        m.m_flags = std::uint8_t(r.bit ? (m.m_flags | Bit) : (m.m_flags & ~Bit));
    }
    static bool written(WzDbDwgFiler*, const LayerFiling& r) { return (r.self.m_flags & Bit) != 0; }
};

// The state from 2000 on: a word with the lineweight's index, the plot,
// lock, new-viewport freeze, off and freeze bits.
struct LayerStateWord
{
    static void after(WzDbDxfFiler*, LayerFiling&) {}
    static void after(WzDbDwgFiler*, LayerFiling& r)
    {
        WzDbLayerTableRecordImpl& m = r.self;
        auto setFlag = [&m](std::uint8_t bit, bool on) {
            m.m_flags = std::uint8_t(on ? (m.m_flags | bit) : (m.m_flags & ~bit));
        };
        // Going through an unsigned 16-bit value keeps a set top bit from spreading. For 0x00F9,
        // the shift by 5 gives lineweight index 7 (25), and the low bits 0x10, 0x08 and 0x01 make
        // the layer plottable, locked and frozen; it is on, and not frozen in new viewports.
        const std::uint32_t word = std::uint16_t(r.word);
        m.m_lineweightIndex = std::uint8_t((word >> 5) & 0x1F);
        m.m_bPlottable = (word & 0x10) != 0;
        setFlag(WzDbLayerTableRecordImpl::kLocked, (word & 0x08) != 0);
        setFlag(WzDbLayerTableRecordImpl::kFrozenInNewViewports, (word & 0x04) != 0);
        setFlag(WzDbLayerTableRecordImpl::kFrozen, (word & 0x01) != 0);
        // The off state is a field of its own and not a bit of m_flags, unlike the three states
        // set just before it.
        m.m_bOff = (word & 0x02) != 0;
    }
    static std::int16_t written(WzDbDwgFiler*, const LayerFiling& r)
    {
        const WzDbLayerTableRecordImpl& m = r.self;
        // An index outside the table (255) is written as ByLayer; the word
        // keeps five bits for it.
        const std::uint32_t index = m.m_lineweightIndex > 31 ? 29u : m.m_lineweightIndex;
        // A plottable ByLayer layer with no other state gives 29 << 5, or 0x3A0, plus 0x10: 0x3B0.
        // The largest word possible is 0x3FF, so the cast to a signed 16-bit value loses nothing.
        std::uint32_t word = (index & 0x1F) << 5;
        // Asked through isPlottable() and not the field, so a "Defpoints" layer is filed as not
        // plotting.
        if (m.isPlottable()) word |= 0x10;
        if (m.m_flags & WzDbLayerTableRecordImpl::kLocked) word |= 0x08;
        if (m.m_flags & WzDbLayerTableRecordImpl::kFrozenInNewViewports) word |= 0x04;
        if (m.m_bOff) word |= 0x02;
        if (m.m_flags & WzDbLayerTableRecordImpl::kFrozen) word |= 0x01;
        return std::int16_t(word);
    }
};

// DXF 290: the plot state, written where it is off (or to a bag filer, or
// with the defaults).
struct LayerPlottable : wzfields::StoredAsRead
{
    static bool written(WzDbDxfFiler*, const LayerFiling& r) { return r.self.isPlottable(); }
};

// DXF 370: the lineweight.
struct LayerLineweight
{
    static void after(WzDbDwgFiler*, LayerFiling&) {}
    // A lineweight that is not in the table becomes index 255 here and goes out again as -1, so an
    // unknown value is not kept through a read and a save.
    static void after(WzDbDxfFiler*, LayerFiling& r) { r.self.m_lineweightIndex = layerLineweightIndexOf(r.lineweight); }
    static std::int16_t written(WzDbDxfFiler*, const LayerFiling& r)
    {
        return std::int16_t(layerLineweightOfIndex(r.self.m_lineweightIndex));
    }
};

// The plot style name's pointer, written through its defaulting getter.
struct LayerPlotStyle : wzfields::StoredAsRead
{
    // A template because the pointer is filed the same way to either kind of filer. Since the
    // getter answers a default for a null field, a save can write a plot style nobody has set.
    template <class F> static WzDbObjectId written(F*, const LayerFiling& r) { return r.self.plotStyleNameId(); }
};

// The colour: an index before 2004 (negated for an off layer), the colour's
// own form after; ByBlock and index 0 become 7.
struct LayerColourStep
{
    static void readDwg(WzDbDwgFiler* pFiler, LayerFiling& r)
    {
        WzCmColor& color = r.self.m_color;
        if (before(pFiler->fileVersion(), WzDwgVersion::R2004))
        {
            // The off state itself is read with the state.
            std::int16_t index = pFiler->readInt16();
            // -5 becomes 5, while 0, 300 and -256 end as 7. The lower bound also keeps -32768 from
            // being negated, which would not fit in 16 bits.
            if (index < 0 && index > -256) index = std::int16_t(-index);
            if (index < 1 || index > 255) index = 7;
            color = WzCmColor();
            color.setColorIndex(std::uint16_t(index));
        }
        else
            color.readDwg(pFiler);
        // Applied to both file forms: a layer is itself what entities take their ByLayer colour
        // from, so it needs a colour of its own and cannot defer to a block.
        if (color.colorMethod() == WzCmEntityColor::kByBlock || (color.isByACI() && color.colorIndex() == 0))
        {
            color = WzCmColor();
            color.setColorIndex(7);
        }
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const LayerFiling& r) { r.self.m_color.writeDwg(pFiler); }
    // The answer says whether the group belongs to the colour. A 420 that follows a 62 replaces
    // the colour but leaves the off state, which the sign of the 62 has already put in m_bOff.
    static bool readDxf(WzDbDxfFiler* pFiler, int code, LayerFiling& r)
    {
        if (code == 62)
        {
            const std::int16_t index = validateDxfLayerColorIndex(pFiler->readInt16(), pFiler, r.pRecord);
            r.self.m_color = WzCmColor();
            r.self.m_color.setColorIndex(std::uint16_t(index));
            return true;
        }
        if (code != 420) return false;
        // The colour's reader takes the true colour and an optional book name.
        pFiler->pushBackGroup();
        // This reader fetches its groups from the filer itself, so without the push back it would
        // start one group too late and miss the 420.
        r.self.m_color.readDxf(pFiler, 0);
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const LayerFiling& r)
    {
        const WzCmColor& color = r.self.m_color;
        // The index is written for each layer, signed for the off state, so a reader that knows no
        // true colours still has a usable colour and the state.
        pFiler->writeInt16(62, std::int16_t(r.self.colorIndex(true)));
        if (since(pFiler->fileVersion(), WzDwgVersion::R2004) && color.isByColor())
        {
            // The mask drops the method byte: 0xC2FF8000 is written as 0x00FF8000, or 16744448.
            pFiler->writeInt32(420, std::int32_t(color.color() & 0x00FFFFFFu));
            if (!color.colorName().isEmpty()) pFiler->writeString(430, color.dxfBookColorName());
        }
    }
};

// The material: written through its defaulting getter.
struct LayerMaterial : wzfields::StoredAsRead
{
    template <class F> static WzDbObjectId written(F*, const LayerFiling& r) { return r.self.materialId(); }
};

// The linetype: a pointer in DWG (a null one is reported and becomes
// ByLayer), a name in DXF (resolved once the linetypes are read when they
// come later in the file).
struct LayerLinetypeId
{
    // In DXF the linetype arrives as a name, which LayerLinetypeStep handles, so there is no
    // pointer to store from such a filer.
    static void after(WzDbDxfFiler*, LayerFiling&) {}
    static void after(WzDbDwgFiler* pFiler, LayerFiling& r)
    {
        WzDbLayerTableRecordImpl& m = r.self;
        WzDbObjectId linetype = r.linetype;
        if (linetype.isNull())
        {
            if (WzDbAuditInfo* pAudit = filerAuditInfo(pFiler))
            {
                pAudit->reportError(r.pRecord,
                                    formatMessageArgs(eLineTypeId, WzDbObjectId::handleText(linetype).chars()),
                                    WzString(messageText(eInvalid)), formatMessageArgs(eSetToDefaultLineType, u"ByLayer"));
                pAudit->errorsFound(1);
                pAudit->errorsFixed(1);
            }
            else if (WzDbDatabase* pDb = pFiler->database())
            {
                if (WzDbHostAppServices* pServices = pDb->appServices())
                    pServices->warning(eUndefinedLineType, m.m_id.stub());
            }
            // The record's own database is preferred and the filer's serves a record that has none
            // yet. With neither, a null id is stored and linetypeId() can fill it in later.
            if (WzDbDatabase* pDb = m.m_pDatabase ? m.m_pDatabase : pFiler->database())
                linetype = pDb->impl()->m_linetypeByLayerId;
        }
        m.setLinetypeId(linetype, true);
    }
    static WzDbObjectId written(WzDbDwgFiler*, const LayerFiling& r) { return r.self.linetypeId(); }
};
struct LayerLinetypeStep
{
    static void after(WzDbDwgFiler*, LayerFiling&) {}
    static void after(WzDbDxfFiler* pFiler, LayerFiling& r)
    {
        WzDbLayerTableRecordImpl& m = r.self;
        const WzString& name = r.linetypeName;
        WzDbDatabase* pDb = pFiler->database();
        // In an R12 read the name is looked up at once and no resolver is queued. A missing table
        // gives a null id, which linetypeId() later turns into the continuous linetype.
        if (m.m_bR12Read)
        {
            WzDbObjectId id;
            if (pDb)
            {
                const WzDbObjectPtr pTable = pDb->linetypeTableId().open(WzDb::kForRead);
                if (const WzSmartPtr<WzDbSymbolTable> pLinetypes = tryCast<WzDbSymbolTable>(pTable.get()))
                    id = pLinetypes->getAt(name);
            }
            m.setLinetypeId(id, true);
            return;
        }
        const WzDbObjectPtr pTable = pDb ? pDb->linetypeTableId().open(WzDb::kForRead) : WzDbObjectPtr();
        // When the table is there the name is settled now, even if it is unknown to the table;
        // only a missing table postpones the lookup.
        if (const WzSmartPtr<WzDbSymbolTable> pLinetypes = tryCast<WzDbSymbolTable>(pTable.get()))
        {
            m.setLinetypeId(pLinetypes->getAt(name), true);
            return;
        }
        // The linetypes come later in the file: the loader resolves the name
        // once everything is read.
        WzDbFilerController* pController = pFiler->controller();
        // Needs a controller that runs resolvers at the end of the load. Without one the linetype
        // stays unset and the getter's default applies.
        if (pController && pController->dxfResolverChain())
            newLinetypeDxfLoadResolver(m.m_id, name)->apply(pFiler);
    }
    static WzString written(WzDbDxfFiler*, const LayerFiling& r) { return r.self.linetypeName(); }
};

// The rows of WzDbLayerTableRecord.fields.def as visits.
#define WZ_ROWS LayerFieldRows
// The included rows refer to the step structs by name, so the structs must be declared above this
// point, and the include yields the LayerFieldRows type that the filing methods below pass to the
// walkers.
#define WZ_ROWS_TABLE "database/symboltables/WzDbLayerTableRecord.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// The members are set by position: the record, the object, then five empty scratch values. A
// member added to LayerFiling or moved within it has to be matched here.
LayerFiling layerFiling(const WzDbLayerTableRecordImpl* pSelf, const WzDbObject* pRecord)
{
    // The getters the writers call store their defaults, as they always did.
    return LayerFiling{*const_cast<WzDbLayerTableRecordImpl*>(pSelf), const_cast<WzDbObject*>(pRecord), {}, {}, {}, {}, {}};
}
} // namespace

void WzDbLayerTableRecordImpl::readDwgKindFields(WzDbObject* pRecord, WzDbDwgFiler* pFiler)
{
    LayerFiling filing = layerFiling(this, pRecord);
    wzfields::readDwgRows(pFiler, filing, LayerFieldRows{});
}

void WzDbLayerTableRecordImpl::writeDwgKindFields(const WzDbObject* pRecord, WzDbDwgFiler* pFiler) const
{
    wzfields::writeDwgTable(pFiler, layerFiling(this, pRecord), LayerFieldRows{});
}

void WzDbLayerTableRecordImpl::readDxfKindGroup(WzDbObject* pRecord, WzDbDxfFiler* pFiler, int code)
{
    // An R12 layer has its colour and its linetype only.
    if (m_bR12Read && code != 6 && code != 62) return;
    // Each group gets a fresh LayerFiling, so a scratch value does not last from one group to the
    // next and a step has to store its result while handling its own group.
    LayerFiling filing = layerFiling(this, pRecord);
    wzfields::readDxfGroupRows(pFiler, code, filing, LayerFieldRows{});
}

void WzDbLayerTableRecordImpl::writeDxfKindFields(const WzDbObject* pRecord, WzDbDxfFiler* pFiler) const
{
    wzfields::writeDxfTable(pFiler, layerFiling(this, pRecord), LayerFieldRows{});
}

void WzDbLayerTableRecordImpl::writeDxfKindFieldsR12(const WzDbObject* pRecord, WzDbDxfFiler* pFiler) const
{
    // R12 DXF has the colour and the linetype.
    static constexpr const char* kR12Order[] = {"LayerColourStep", "LayerLinetypeStep"};
    // The order is worked out at compile time from the steps' names given as strings, so renaming
    // one of these two structs means changing its string in kR12Order as well.
    static constexpr auto kRanks = wzfields::r12Ranks(LayerFieldRows::kDxfPlaces, LayerFieldRows::kDxfRank, kR12Order);
    wzfields::writeR12DxfTable(pFiler, layerFiling(this, pRecord), LayerFieldRows{}, kRanks);
}

// --- audit ---------------------------------------------------------------------------------------

void WzDbLayerTableRecordImpl::audit(WzDbObject* pRecord, WzAuditInfo* pAudit)
{
    // The base checks run even without an audit info; the layer's own need one to report to.
    WzDbSymbolTableRecordImpl::audit(pRecord, pAudit);
    if (!pAudit) return;
    const bool fix = pAudit->fixErrors();
    std::int32_t errors = 0;
    // Called only where a fix is about to be stored, so an audit that merely reports leaves the
    // layer open as it was.
    auto openForFix = [pRecord]() {
        if (!pRecord->isWriteEnabled()) pRecord->upgradeOpen();
        pRecord->requireWriteOpen(true, true);
    };

    // Colour, by method.
    const std::uint8_t method = m_color.colorMethod();
    WzString value, validation, defaultText;
    // An indexed colour must lie in 1 to 255, a foreground colour must have index 7, a true colour
    // passes as it is, and other methods, such as ByBlock, are errors. The value text doubles as
    // the mark that something was wrong.
    if (method == WzCmEntityColor::kByACI)
    {
        const int index = m_color.colorIndex();
        if (index < 1 || index > 255)
        {
            value = formatMessageArgs(eColorIndex, index);
            validation = WzString(messageText(eNotColorIndex));
            defaultText = formatMessageArgs(eSetToInteger, 7);
        }
    }
    else if (method == WzCmEntityColor::kForeground)
    {
        const int index = m_color.colorIndex();
        if (index != 7)
        {
            value = formatMessageArgs(eColorIndex, index);
            validation = WzString(u"kACIforeground");
            defaultText = formatMessageArgs(eSetToInteger, 7);
        }
    }
    else if (method != WzCmEntityColor::kByColor)
    {
        value = formatMessageArgs(eColorMethod, int(method));
        validation = WzString(messageText(eNotColorMethod));
        defaultText = WzString(messageText(eSetToByACI));
    }
    if (!value.isEmpty())
    {
        pAudit->reportError(pRecord, value, validation, defaultText);
        ++errors;
        if (fix)
        {
            openForFix();
            // The whole colour is replaced and not just its index, so the method of the rejected
            // colour does not survive.
            m_color = WzCmColor();
            m_color.setColorIndex(7);
        }
    }

    // Linetype.
    WzDbDatabase* pDb = m_pDatabase;
    // The defaulting getter runs first, so a layer that merely has no linetype yet takes the
    // continuous one here and is not reported.
    const WzDbObjectId linetype = linetypeId();
    bool badLinetype = false;
    try
    {
        const WzDbDatabaseImpl* pDbImpl = pDb ? pDb->impl() : nullptr;
        // ByLayer and ByBlock mean "take it from elsewhere", and a layer has nowhere to take it
        // from, so both are invalid although they are real linetype records.
        if (pDbImpl && !linetype.isNull() &&
            (linetype == pDbImpl->m_linetypeByLayerId || linetype == pDbImpl->m_linetypeByBlockId))
            badLinetype = true;
        else
        {
            const WzDbObjectPtr pObject = linetype.open(WzDb::kForRead);
            const WzSmartPtr<WzDbLinetypeTableRecord> pLinetype = tryCast<WzDbLinetypeTableRecord>(pObject.get());
            if (!pLinetype)
                badLinetype = true;
            else if (!isXrefDependent() && pLinetype->isXrefDependent())
                badLinetype = true;
        }
    }
    catch (const WzError& e)
    {
        // Only an invalid index counts as a broken reference; other errors go on to the caller, so
        // an unrelated failure does not get the linetype replaced.
        if (e.code() != eInvalidIndex) throw;
        badLinetype = true;
    }
    if (badLinetype)
    {
        pAudit->reportError(pRecord, formatMessageArgs(eLineTypeId, WzDbObjectId::handleText(linetype).chars()),
                            WzString(messageText(eInvalid)), formatMessageArgs(eSetToDefaultLineType, u"Continuous"));
        ++errors;
        if (fix && pDb)
        {
            openForFix();
            WzDbObjectId continuous;
            try
            {
                continuous = pDb->continuousLinetypeId();
            }
            catch (const WzError&)
            {
            }
            // If even the continuous linetype cannot be found, null is stored, which the getter
            // tries to resolve again when next asked.
            setLinetypeId(continuous, true);
        }
    }

    // Plot style name.
    const WzDbObjectId plotStyle = plotStyleNameId();
    // Null means there is neither a style of the layer's own nor a default, so there is nothing to
    // check.
    if (!plotStyle.isNull())
    {
        bool valid = false;
        if (pDb)
        {
            const WzDbObjectPtr pDictObject = pDb->plotStyleNameDictionaryId(true).open(WzDb::kForRead);
            const WzDbDictionaryPtr pDict = pDictObject ? checkedCast<WzDbDictionary>(pDictObject.get()) : nullptr;
            const WzDbObjectPtr pEntry = plotStyle.open(WzDb::kForRead);
            // Being able to open the style is not enough; this drawing's plot style dictionary
            // must list it. A layer without a database cannot pass.
            valid = pDict && pEntry && pDict->hasObject(plotStyle);
        }
        if (!valid)
        {
            pAudit->reportError(pRecord,
                                formatMessageArgs(ePlotStyleNameId, WzDbObjectId::handleText(plotStyle).chars()),
                                WzString(messageText(eInvalid)), WzString(messageText(eSetToNull)));
            ++errors;
            if (fix)
            {
                openForFix();
                // Null is a working state here: the next call of plotStyleNameId() answers the
                // drawing's default.
                m_plotStyleNameId = WzDbObjectId();
            }
        }
    }

    // Material.
    const WzDbObjectId material = materialId();
    if (!material.isNull())
    {
        bool valid = false;
        WzDbObjectPtr pMaterial;
        const WzRxClass* pMaterialClass = wzDbClassDesc(WzDbClass::AcDbMaterial);
        // Erased objects may be opened here, so that an erased material can be told apart from one
        // that is missing or is not a material at all.
        if (material.openObject(pMaterial, WzDb::kForRead, true) == eOk && pMaterial && pMaterialClass &&
            pMaterial->dynamicClass()->isDerivedFrom(pMaterialClass))
        {
            // An erased material is accepted without the dictionary test; a live one must be
            // listed in the drawing's material dictionary.
            if (pMaterial->isErased())
                valid = true;
            else if (pDb)
            {
                const WzDbDictionaryPtr pDict =
                    tryCast<WzDbDictionary>(pDb->materialDictionaryId(false).open(WzDb::kForRead).get());
                valid = pDict && pDict->hasObject(material);
            }
        }
        if (!valid)
        {
            const WzDbObjectId global = pDb ? pDb->impl()->m_materialGlobalId : WzDbObjectId();
            pAudit->reportError(pRecord, formatMessageArgs(eMaterialId, WzDbObjectId::handleText(material).chars()),
                                WzString(messageText(eInvalid)),
                                WzString(messageText(isLiveLayerRef(global) ? eSetToGlobal : eSetToNull)));
            ++errors;
            if (fix)
            {
                openForFix();
                m_materialId = global;
            }
        }
    }

    if (errors)
    {
        // Found and fixed are reported once, as totals over the four checks. A layer with a bad
        // colour and a bad material adds 2 to each when fixing, and 2 to found alone when only
        // reporting.
        pAudit->errorsFound(errors);
        if (fix) pAudit->errorsFixed(errors);
    }
}

// --- interface -----------------------------------------------------------------------------------

WzDbLayerTableRecord::WzDbLayerTableRecord(WzDbLayerTableRecordImpl* pImpl) noexcept : WzDbSymbolTableRecord(pImpl) {}

WzSmartPtr<WzDbLayerTableRecord> WzDbLayerTableRecord::createObject()
{
    return wzCreateObjectWithImpl<WzDbLayerTableRecord, WzDbLayerTableRecordImpl>();
}

WzRxObjectPtr WzDbLayerTableRecord::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

namespace
{
// Frozen, locked and frozen in new viewports share one byte of flags. The rest of the byte is
// written back unchanged, so setting one state leaves the others as they were.
void setLayerFlag(WzDbLayerTableRecord* p, std::uint8_t bit, bool on)
{
    WzDbLayerTableRecordImpl* pImpl = writeLayer(p);
    pImpl->setFlags(std::uint8_t(on ? (pImpl->flags() | bit) : (pImpl->flags() & ~bit)));
}
} // namespace

bool WzDbLayerTableRecord::isFrozen() const { return (readLayer(this)->flags() & WzDbLayerTableRecordImpl::kFrozen) != 0; }
void WzDbLayerTableRecord::setIsFrozen(bool frozen) { setLayerFlag(this, WzDbLayerTableRecordImpl::kFrozen, frozen); }
bool WzDbLayerTableRecord::isOff() const { return readLayer(this)->m_bOff; }
void WzDbLayerTableRecord::setIsOff(bool off) { writeLayer(this)->m_bOff = off; }
bool WzDbLayerTableRecord::isFrozenInNewViewports() const
{
    return (readLayer(this)->flags() & WzDbLayerTableRecordImpl::kFrozenInNewViewports) != 0;
}
void WzDbLayerTableRecord::setVPDFLT(bool frozen)
{
    setLayerFlag(this, WzDbLayerTableRecordImpl::kFrozenInNewViewports, frozen);
}
bool WzDbLayerTableRecord::isLocked() const { return (readLayer(this)->flags() & WzDbLayerTableRecordImpl::kLocked) != 0; }
void WzDbLayerTableRecord::setIsLocked(bool locked) { setLayerFlag(this, WzDbLayerTableRecordImpl::kLocked, locked); }
bool WzDbLayerTableRecord::isPlottable() const { return readLayer(this)->isPlottable(); }
void WzDbLayerTableRecord::setIsPlottable(bool plottable) { writeLayer(this)->m_bPlottable = plottable; }
bool WzDbLayerTableRecord::isInUse() const { return readLayer(this)->m_bInUse; }
bool WzDbLayerTableRecord::isHidden() const
{
    // Derived from the name, not stored, so a rename can hide or show a layer. The test for an
    // empty name guards the access to the first character.
    const WzString& name = readLayer(this)->m_name;
    return !name.isEmpty() && name.chars()[0] == u'*';
}

WzCmColor WzDbLayerTableRecord::color() const { return readLayer(this)->m_color; }
void WzDbLayerTableRecord::setColor(const WzCmColor& color) { writeLayer(this)->m_color = color; }
WzDbObjectId WzDbLayerTableRecord::linetypeObjectId() const { return readLayer(this)->linetypeId(); }
void WzDbLayerTableRecord::setLinetypeObjectId(const WzDbObjectId& id) { writeLayer(this)->setLinetypeId(id, true); }
std::int32_t WzDbLayerTableRecord::lineWeight() const
{
    return layerLineweightOfIndex(readLayer(this)->m_lineweightIndex);
}
void WzDbLayerTableRecord::setLineWeight(std::int32_t lineweight)
{
    // A value missing from the table is not refused: 17 is stored as index 255, and lineWeight()
    // then answers -1.
    writeLayer(this)->m_lineweightIndex = layerLineweightIndexOf(lineweight);
}
WzString WzDbLayerTableRecord::plotStyleName() const
{
    const WzDbLayerTableRecordImpl* pImpl = readLayer(this);
    return pImpl->plotStyleNameForIndex(pImpl->m_color.colorIndex());
}
WzResult WzDbLayerTableRecord::setPlotStyleName(const WzString& name)
{
    WzDbLayerTableRecordImpl* pImpl = writeLayer(this);
    WzDbObjectId id;
    // The id is stored only on success, so a name that cannot be found or added leaves the layer
    // with its former plot style.
    const WzResult result = getOrAddPlotStyleName(pImpl->m_pDatabase, name, id);
    if (result == eOk) pImpl->m_plotStyleNameId = id;
    return result;
}
WzDbObjectId WzDbLayerTableRecord::plotStyleNameId() const { return readLayer(this)->plotStyleNameId(); }
void WzDbLayerTableRecord::setPlotStyleNameId(const WzDbObjectId& id) { writeLayer(this)->m_plotStyleNameId = id; }
WzDbObjectId WzDbLayerTableRecord::materialId() const { return readLayer(this)->materialId(); }
void WzDbLayerTableRecord::setMaterialId(const WzDbObjectId& id) { writeLayer(this)->m_materialId = id; }
std::uint32_t WzDbLayerTableRecord::transparency() const { return readLayer(this)->transparency(this); }

WzString WzDbLayerTableRecord::description() const
{
    // Called for its open check alone; the text comes from the extended data. For 1001
    // application, 1000 "", 1000 "Walls" the answer is "Walls"; with a single 1000 string it is
    // empty.
    readLayer(this);
    const WzResBufPtr pChain = xData(WzString(kDescriptionApp));
    int strings = 0;
    for (const WzResBuf* p = pChain ? pChain->next().get() : nullptr; p; p = p->next().get())
        if (p->typeCode() == 1000 && ++strings == 2) return p->stringValue();
    return WzString();
}

void WzDbLayerTableRecord::setDescription(const WzString& text)
{
    WzDbLayerTableRecordImpl* pImpl = writeLayer(this);
    WzResBufPtr pChain = xData(WzString(kDescriptionApp));
    if (pChain)
    {
        int strings = 0;
        WzResBuf* pLast = pChain.get();
        bool stored = false;
        // Replaces the second string in place if there is one and leaves the other items of the
        // application's data alone.
        for (WzResBuf* p = pChain->next().get(); p && !stored; p = p->next().get())
        {
            pLast = p;
            if (p->typeCode() == 1000 && ++strings == 2)
            {
                p->setStringValue(text);
                stored = true;
            }
        }
        if (!stored)
        {
            pLast = WzResBuf::lastInChain(pChain.get()).get();
            // The text must end up as the second string or description() would not find it. With
            // one string present it is simply appended; with none, an empty first string goes in
            // ahead of it.
            if (strings == 0)
            {
                pLast->setNextBuffer(WzResBuf::newStringBuffer(1000, WzString()).get());
                pLast = pLast->next().get();
            }
            pLast->setNextBuffer(WzResBuf::newStringBuffer(1000, text).get());
        }
    }
    else
    {
        // With no data yet, the application name has to be registered in the drawing before data
        // under it is attached, which needs a database. The exception comes before any data is
        // changed.
        if (!pImpl->m_pDatabase) throw WzError(eNoDatabase);
        pImpl->m_pDatabase->registerAppName(WzString(kDescriptionApp));
        pChain = WzResBuf::newStringBuffer(1001, WzString(kDescriptionApp));
        pChain->setNextBuffer(WzResBuf::newStringBuffer(1000, WzString()).get());
        pChain->next()->setNextBuffer(WzResBuf::newStringBuffer(1000, text).get());
    }
    setXData(pChain.get());
}

// --- viewport overrides -------------------------------------------------------------------------

WzCmColor WzDbLayerTableRecord::viewportColor(const WzDbObjectId& viewportId, bool* pIsOverride) const
{
    const WzDbLayerTableRecordImpl* pImpl = readLayer(this);
    std::int32_t packed = 0;
    if (int32Override(this, viewportId, kColorOverride, packed))
    {
        WzCmColor color;
        try
        {
            // setColor() can reject the packed value. The override flag is therefore set only
            // after it succeeds, and a rejected value ends in the fallback below with the flag
            // false.
            color.setColor(std::uint32_t(packed));
            setIsOverride(pIsOverride, true);
            return color;
        }
        catch (const WzError&)
        {
        }
    }
    setIsOverride(pIsOverride, false);
    return pImpl->m_color;
}

WzDbObjectId WzDbLayerTableRecord::viewportLinetypeObjectId(const WzDbObjectId& viewportId, bool* pIsOverride) const
{
    WzDbLayerTableRecordImpl* pImpl = readLayer(this);
    WzDbObjectId id;
    const bool found = idOverride(this, viewportId, kLinetypeOverride, id);
    setIsOverride(pIsOverride, found);
    // The fallback goes through the defaulting getter, so without an override the caller gets the
    // layer's effective linetype and not a null field.
    return found ? id : pImpl->linetypeId();
}

std::int32_t WzDbLayerTableRecord::viewportLineWeight(const WzDbObjectId& viewportId, bool* pIsOverride) const
{
    const WzDbLayerTableRecordImpl* pImpl = readLayer(this);
    std::int32_t value = 0;
    const bool found = int32Override(this, viewportId, kLineweightOverride, value);
    setIsOverride(pIsOverride, found);
    return found ? value : layerLineweightOfIndex(pImpl->m_lineweightIndex);
}

WzDbObjectId WzDbLayerTableRecord::viewportPlotStyleNameId(const WzDbObjectId& viewportId, bool* pIsOverride) const
{
    WzDbLayerTableRecordImpl* pImpl = readLayer(this);
    WzDbObjectId id;
    const bool found = idOverride(this, viewportId, kPlotStyleOverride, id);
    setIsOverride(pIsOverride, found);
    return found ? id : pImpl->plotStyleNameId();
}

WzString WzDbLayerTableRecord::viewportPlotStyleName(const WzDbObjectId& viewportId, bool* pIsOverride) const
{
    const WzDbLayerTableRecordImpl* pImpl = readLayer(this);
    const WzDbObjectId id = viewportPlotStyleNameId(viewportId, pIsOverride);
    return plotStyleNameFor(pImpl->m_pDatabase, id, pImpl->m_color.colorIndex());
}

std::uint32_t WzDbLayerTableRecord::viewportTransparency(const WzDbObjectId& viewportId, bool* pIsOverride) const
{
    WzDbLayerTableRecordImpl* pImpl = readLayer(this);
    std::int32_t value = 0;
    const bool found = int32Override(this, viewportId, kTransparencyOverride, value);
    setIsOverride(pIsOverride, found);
    return found ? std::uint32_t(value) : pImpl->transparency(this);
}

bool WzDbLayerTableRecord::hasViewportOverrides(const WzDbObjectId& viewportId) const
{
    readLayer(this);
    for (int kind = 0; kind < kOverrideKinds; ++kind)
    {
        // An entry counts even if its value cannot be read, so this can answer true where a single
        // getter, such as viewportColor(), reports no override.
        WzResBufPtr pChain;
        if (findViewportOverride(this, viewportId, OverrideKind(kind), pChain)) return true;
    }
    return false;
}

void WzDbLayerTableRecord::removeViewportOverrides(const WzDbObjectId& viewportId)
{
    // Read access is enough here, since removeViewportOverride() asks for write access itself once
    // it has found an entry.
    WzDbLayerTableRecordImpl* pImpl = readLayer(this);
    for (int kind = 0; kind < kOverrideKinds; ++kind)
    {
        removeViewportOverride(this, viewportId, OverrideKind(kind));
        // Forgets whether overrides exist, because the last xrecord may just have gone;
        // subWorldDraw() then tests afresh.
        pImpl->m_overrideCache = 0;
    }
}

bool WzDbLayerTableRecord::hasAnyOverrides() const
{
    readLayer(this);
    const WzDbObjectId dictId = WzDbObjectImpl::getImpl(this)->m_extDictId;
    const WzDbDictionaryPtr pDict = tryCast<WzDbDictionary>(dictId.open(WzDb::kForRead).get());
    if (!pDict) return false;
    // Looks for live xrecords of the five kinds without reading them, so it says that some
    // viewport may have overrides and not which one.
    for (const OverrideKey& key : kOverrideKeys)
        if (isLiveLayerRef(pDict->getAt(WzString(key.key)))) return true;
    return false;
}

// --- drawing -------------------------------------------------------------------------------------

std::uint32_t WzDbLayerTableRecord::subSetAttributes(WzGiDrawableTraits* pTraits)
{
    std::uint32_t result = 0;
    auto* pLayerTraits = dynamic_cast<WzGiLayerTraits*>(pTraits);
    // Traits of another kind receive nothing and the answer is 0.
    if (!pLayerTraits) return result;
    WzDbLayerTableRecordImpl* pImpl = readLayer(this);
    // The states go back as bits of the answer, the values through the traits. A layer "0" that is
    // plottable and locked gives 0x8000, 0x40000 and 0x80000 together, 0xC8000.
    if (pImpl->m_name.compareNoCase(WzString(u"0")) == 0) result |= 0x8000;
    if (pImpl->flags() & WzDbLayerTableRecordImpl::kFrozen) result |= 0x10000;
    if (pImpl->m_bOff) result |= 0x20000;
    if (pImpl->isPlottable()) result |= 0x40000;
    if (pImpl->flags() & WzDbLayerTableRecordImpl::kLocked) result |= 0x80000;
    pLayerTraits->setColor(trueColorOf(pImpl->m_color));
    pLayerTraits->setPlotStyleName(3, pImpl->plotStyleNameId());
    pLayerTraits->setLineType(pImpl->linetypeId());
    pLayerTraits->setLineWeight(layerLineweightOfIndex(pImpl->m_lineweightIndex));
    pLayerTraits->setMaterial(pImpl->materialId());
    pLayerTraits->setTransparency(pImpl->transparency(this));
    return result;
}

bool WzDbLayerTableRecord::subWorldDraw(WzGiWorldDraw*)
{
    WzDbLayerTableRecordImpl* pImpl = readLayer(this);
    // The extension dictionary is searched only while the tested bit is clear; later draws use the
    // cached answer until something sets the cache back to 0.
    if (!(pImpl->m_overrideCache & WzDbLayerTableRecordImpl::kOverridesTested))
    {
        pImpl->m_overrideCache = WzDbLayerTableRecordImpl::kOverridesTested;
        if (hasAnyOverrides()) pImpl->m_overrideCache |= WzDbLayerTableRecordImpl::kOverridesExist;
    }
    // True says that the layer looks the same in all viewports and is finished; false asks for
    // subViewportDraw() to be called for each viewport.
    return !(pImpl->m_overrideCache & WzDbLayerTableRecordImpl::kOverridesExist);
}

void WzDbLayerTableRecord::subViewportDraw(WzGiViewportDraw* pVd)
{
    if (!pVd) return;
    WzGiSubEntityTraits& traits = pVd->subEntityTraits();
    const WzDbObjectId viewportId = pVd->viewportObjectId();
    // Each getter answers the override or else the layer's own value, so the traits are set
    // completely whichever kinds are overridden. The material is absent because there is no
    // override kind for it.
    traits.setTrueColor(viewportColor(viewportId).entityColor());
    traits.setPlotStyleName(3, viewportPlotStyleNameId(viewportId));
    traits.setLineType(viewportLinetypeObjectId(viewportId));
    traits.setLineWeight(viewportLineWeight(viewportId));
    traits.setTransparency(viewportTransparency(viewportId));
}

WzResult WzDbLayerTableRecord::subErase(bool erasing)
{
    // Only erasing is refused, for layer "0" and for the drawing's current layer; bringing a layer
    // back goes straight to the base class. The refusal is a returned status, not an exception.
    if (erasing)
    {
        const WzDbLayerTableRecordImpl* pImpl = layerImplOf(this);
        if (pImpl->m_name == WzString(u"0")) return eObjectCantBeErased;
        if (pImpl->m_pDatabase && !pImpl->m_id.isNull() && pImpl->m_id == pImpl->m_pDatabase->impl()->m_CLAYER)
            return eObjectCantBeErased;
    }
    return WzDbSymbolTableRecord::subErase(erasing);
}

WzResult WzDbLayerTableRecord::readDxfFieldsR12(WzDbDxfFiler* pFiler)
{
    WzDbLayerTableRecordImpl* pImpl = layerImplOf(this);
    // Clears the flag on each way out, exceptions included. Left set, it would make a later read
    // of this record drop every DXF group but 6 and 62.
    struct R12Scope
    {
        WzDbLayerTableRecordImpl* p;
        ~R12Scope() { p->m_bR12Read = false; }
    } scope{pImpl};
    // Must be set before the base reader starts: readDxfKindGroup() uses it to filter the groups,
    // and LayerLinetypeStep to look the linetype up at once.
    pImpl->m_bR12Read = true;
    return WzDbSymbolTableRecord::readDxfFieldsR12(pFiler);
}
