/*
 * Implements the state shared by the view styles: filing, a name that lives as a key in the owner
 * dictionary, defaults, and the passage through older formats. On save, decomposeEntryForSave
 * erases the style, replaces it with a proxy, or stores the display name and flags in a round-trip
 * record. On load, restoreAfterLoad takes them back from that record, so both methods have to
 * agree on its layout.
 */
#include "database/objects/WzDbModelDocViewStyle.h"

#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDwgMakeProxy.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/proxies/WzDbProxyEntity.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/scene/WzDbResBufChainBuilder.h"
#include "database/symboltables/WzDbRoundTripChain.h"
#include "database/symboltables/WzDbSymbolNameChars.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"
#include "runtime/text/WzString.h"

WZ_DB_DEFINE_MEMBERS(WzDbModelDocViewStyle, WzDbObject, AcDbModelDocViewStyle)

namespace
{
WzDbModelDocViewStyleImpl* styleImpl(const WzDbModelDocViewStyle* p) noexcept
{
    return static_cast<WzDbModelDocViewStyleImpl*>(WzDbObjectImpl::getImpl(p));
}

// Clears to empty values, not to the "Imperial24" the members are constructed with. An empty
// display name is how restoreAfterLoad knows that none was read, so a default left here would
// block its fallback to the dictionary key.
void clearStyle(WzDbModelDocViewStyleImpl* p)
{
    p->m_description = WzString();
    p->m_switch = false;
    p->m_displayName = WzString();
    p->m_flags = 0;
}

// The class version, 0: another makes the style a proxy. What follows it
// starts cleared.
struct ViewStyleClassVersion
{
    static WzResult readDwg(WzDbDwgFiler* pFiler, WzDbModelDocViewStyleImpl& r)
    {
        // The version is tested before anything is cleared, so a refused style keeps the fields it
        // had.
        if (pFiler->readInt16() != 0) return eMakeMeProxy;
        clearStyle(&r);
        return eOk;
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const WzDbModelDocViewStyleImpl&) { pFiler->writeInt16(0); }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, WzDbModelDocViewStyleImpl& r)
    {
        // The value is read only when the code is 70; a wrong code and a version other than 0 both
        // answer false.
        if (code != 70 || pFiler->readInt16() != 0) return false;
        clearStyle(&r);
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const WzDbModelDocViewStyleImpl&) { pFiler->writeInt16(70, 0); }
};

// The rows of WzDbModelDocViewStyle.fields.def as one visit.
#define WZ_ROWS ViewStyleFieldRows
#define WZ_ROWS_TABLE "database/objects/WzDbModelDocViewStyle.fields.def"
#include "database/filing/WzDbFieldRows.inc"

const char16_t kViewStyleRoundTrip[] = u"ACAD_XREC_ROUNDTRIP";

// The dictionary that owns the style, opened in the mode asked.
WzDbDictionaryPtr viewStyleOwner(const WzDbObject* pStyle, int mode)
{
    const WzDbObjectId ownerId = pStyle->ownerId();
    if (ownerId.isNull()) throw WzError(eOwnerNotSet);
    WzDbDictionaryPtr pDict = tryCast<WzDbDictionary>(ownerId.open(mode).get());
    if (!pDict) throw WzError(eInvalidOwnerObject);
    return pDict;
}
} // namespace

WzDbModelDocViewStyle::WzDbModelDocViewStyle(WzDbModelDocViewStyleImpl* pImpl) noexcept : WzDbObject(pImpl) {}

WzString WzDbModelDocViewStyle::getName() const
{
    requireReadOpen();
    return viewStyleOwner(this, WzDb::kForRead)->nameAt(objectId());
}

void WzDbModelDocViewStyle::setName(const WzString& name)
{
    const WzDbDatabase* pDb = database();
    // Without a database the name is judged by the extended rules.
    const bool extended = !pDb || pDb->getEXTNAMES();
    if (name.getLength() > 254 || validateSymbolName(name, extended) != 0) throw WzError(eInvalidInput);
    requireReadOpen();
    // Only the dictionary is opened for write: the name is its key, not a field of the style, so
    // read access to the style is enough.
    const WzDbDictionaryPtr pDict = viewStyleOwner(this, WzDb::kForWrite);
    if (pDict->has(name)) throw WzError(eInvalidInput);
    if (!pDict->rename(pDict->nameAt(objectId()), name)) throw WzError(eInvalidInput);
}

WzString WzDbModelDocViewStyle::description() const
{
    requireReadOpen();
    return styleImpl(this)->m_description;
}

void WzDbModelDocViewStyle::setDescription(const WzString& text)
{
    requireWriteOpen();
    // 255 characters pass and 256 throw, before the old text is touched.
    if (text.getLength() > 255) throw WzError(eInvalidInput);
    styleImpl(this)->m_description = text;
}

void WzDbModelDocViewStyle::setDatabaseDefaults(WzDbDatabase* pDb)
{
    if (!pDb) pDb = database();
    if (!pDb) throw WzError(eNoDatabase);
    requireWriteOpen();
    // The call is virtual, so a derived style's impl can add its own defaults. Results come back
    // as codes and become exceptions only here.
    const WzResult result = styleImpl(this)->setDatabaseDefaults(this, pDb);
    if (result != eOk) throw WzError(result);
}

WzResult WzDbModelDocViewStyleImpl::setDatabaseDefaults(WzDbObject* pObject, WzDbDatabase* pDb)
{
    if (!pObject) return eNotApplicable;
    auto* pStyle = dynamic_cast<WzDbModelDocViewStyle*>(pObject);
    if (!pStyle) throw WzError_NotThatKindOfClass(pObject->dynamicClass(), WzDbModelDocViewStyle::desc());
    // A style without owner has no entry to rename, and setName would throw eOwnerNotSet. The
    // rename comes before the switch is cleared, so when it throws the switch keeps its value.
    if (!pStyle->ownerId().isNull())
        pStyle->setName(WzString(pDb && pDb->getMEASUREMENT() == 1 ? u"Metric50" : u"Imperial24"));
    m_switch = false;
    return eOk;
}

void WzDbModelDocViewStyleImpl::decomposeEntryForSave(WzDbObject* pObject, int format, int version)
{
    WzDbObjectImpl::decomposeEntryForSave(pObject, format, version);
    // Format 1 is DXF. A DWG save for an equally old version passes this branch by and goes on to
    // the round-trip record.
    if (format == 1 && before(version, WzDwgVersion::R2000))
    {
        const WzDbDatabase* pDb = pObject->database();
        const WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr;
        if (!pObject->isWriteEnabled()) pObject->upgradeOpen();
        // Without host services the round trip counts as switched on, so only a target before R13
        // erases the style then.
        if ((pServices && !pServices->getSAVEROUNDTRIP()) || before(version, WzDwgVersion::R13))
        {
            const WzResult erased = pObject->erase(true);
            if (erased != eOk) throw WzError(erased);
            return;
        }
        // A release without view styles keeps the style as a proxy of it.
        const WzDbProxyObjectPtr pProxy = makeProxyObject(pObject, version, 0);
        if (!pProxy) return;
        // Once the proxy has taken over the identity it stands in the style's place, so its own
        // impl has to run the save step for the same target.
        pObject->transferIdentityTo(pProxy.get());
        WzDbObjectImpl::getImpl(pProxy.get())->decomposeEntryForSave(pProxy.get(), format, version);
        return;
    }
    // From R2018 on the fields are filed directly and need no record. An empty display name writes
    // none either, since loading can take the name from the dictionary key.
    if (m_displayName.isEmpty() || pObject->isErased() || !pObject->database() || since(version, WzDwgVersion::R2018))
        return;
    if (!pObject->isWriteEnabled()) pObject->upgradeOpen();
    const WzDbXrecordPtr pRecord = getOrCreateXrecord(pObject, WzString(kViewStyleRoundTrip), true, 1);
    if (!pRecord) return;
    ResBufChainBuilder chain;
    // The chain is made of pairs, a 102 tag and then its value. restoreAfterLoad steps through it
    // two at a time, so an added field has to keep to this pattern.
    chain.add(WzResBuf::newStringBuffer(102, WzString(u"DISPLAYNAME")));
    chain.add(WzResBuf::newStringBuffer(1, m_displayName));
    chain.add(WzResBuf::newStringBuffer(102, WzString(u"FLAGS")));
    chain.add(WzResBuf::newInt32Buffer(90, m_flags));
    pRecord->setDataChain(chain.head().get());
}

void WzDbModelDocViewStyleImpl::restoreAfterLoad(WzDbObject* pObject, int format, int version)
{
    WzDbObjectImpl::restoreAfterLoad(pObject, format, version);
    // Write access is needed whether or not a record is found, as the fields may be set from
    // either source.
    if (!pObject->isWriteEnabled()) pObject->upgradeOpen();
    RoundTripXrecord roundTrip(pObject);
    if (roundTrip.isOpen())
    {
        const WzResBufPtr pChain = roundTrip.chain();
        // Values are told apart by type code, not by the tag's text. For 102, 1, 102, 90 the first
        // round sets the display name and the second the flags; a missing value, or anything but
        // 102 where a tag is due, ends the loop.
        for (const WzResBuf* p = pChain.get(); p && p->typeCode() == 102;)
        {
            const WzResBuf* pValue = p->next().get();
            if (!pValue) break;
            if (pValue->typeCode() == 1) m_displayName = pValue->stringValue();
            else if (pValue->typeCode() == 90) m_flags = pValue->int32Value();
            p = pValue->next().get();
        }
        roundTrip.finish(WzResBufPtr());
    }
    // The record comes first, because the display name saved in it may differ from the key. An
    // owner that is no dictionary leaves the name empty, while one that cannot be opened throws.
    if (!m_displayName.isEmpty() || ownerId().isNull()) return;
    const WzDbObjectPtr pOwner = ownerId().openOrThrow(WzDb::kForRead);
    if (const auto* pDict = dynamic_cast<const WzDbDictionary*>(pOwner.get()))
        if (pDict->hasObject(m_id)) m_displayName = pDict->nameAt(m_id);
}

namespace
{
// The view style's DWG filing (WzDbFiledClass.h); its DXF read takes the
// groups in their order.
struct ViewStyleFiledClass
{
    static constexpr const char16_t* kMarker = u"AcDbModelDocViewStyle";
    // A group missing or out of its place makes the style a proxy.
    static constexpr WzResult kDxfOutOfOrder = eMakeMeProxy;
    static constexpr WzResult kDxfWithoutMarker = eMakeMeProxy;
    using Impl = WzDbModelDocViewStyleImpl;
    using Rows = ViewStyleFieldRows;
    static constexpr bool kLeavesFailedRead = true;
};
} // namespace

WZ_FILED_OBJECT(WzDbModelDocViewStyle, WzDbObject, ViewStyleFiledClass)

