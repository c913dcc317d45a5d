// Legacy render lights: finding their references and reading each one's
// "AVE_RENDER" record. The layout set-up reads them for every conversion, so
// no record, however made, may fail it: a record cut short or with wrong
// items keeps what was read, and a sun date part out of range is reported
// and keeps its default.

#include "database/scene/ave/WzAveLight.h"

#include "database/blockref/WzDbBlockReference.h"
#include "database/registry/WzDbDatabase.h"
#include "database/scene/ave/WzAveRecordCursor.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "runtime/errors/WzError.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/objects/WzRxDictionary.h"

// Turns block references into transient light objects. collectAveLights gathers the references of
// the three light blocks, hands each id to readAveLight and keeps the results that are not null.
// readAveLight checks the object, its xdata and its block's name before it makes a light, then
// fills the light's WzAveLightImpl item by item from the record. rxInit has to run before the
// first light is made, because createObject goes through g_pDesc.
WzRxClass* WzAveLight::g_pDesc = nullptr;
WzRxClass* WzAveLight::desc() { return g_pDesc; }
WzRxClass* WzAveLight::dynamicClass() const { return g_pDesc; }
void WzAveLight::rxInit()
{
    // The graphics system's light interface is a named class of the runtime.
    WzRxDictionary* pClasses = rxClassDictionaryPointer();
    const WzRxObjectPtr pParent = pClasses ? pClasses->getAt(WzString(u"WzGsLight")) : WzRxObjectPtr();
    auto* pParentClass = dynamic_cast<WzRxClass*>(pParent.get());
    // WzRxObject becomes the parent when WzGsLight is not registered yet, so the graphics class
    // must be registered first for the light to descend from it.
    rxInitClass(g_pDesc, u"WzAveLight", pParentClass ? pParentClass : WzRxObject::desc(),
                &rxCreateCounted<WzAveLight>, 0, 0, 0, u"", u"", 0);
}
void WzAveLight::rxUninit() { rxUninitClass(g_pDesc); }
WzRxObject* WzAveLight::queryProtocol(const WzRxClass* pClass) const
{
    if (WzRxObject* p = rxQueryLevel(this, g_pDesc, pClass)) return p;
    return WzRxObject::queryProtocol(pClass);
}

WzAveLightPtr WzAveLight::createObject()
{
    const WzRxObjectPtr pNew = g_pDesc ? g_pDesc->createObject() : WzRxObjectPtr();
    if (!pNew) throw WzError(eNotInitializedYet);
    return checkedCast<WzAveLight>(pNew.get());
}

namespace
{
// The first test is a negated comparison so that NaN, which fails any comparison, returns 0 and
// never reaches the cast, where converting it would be undefined. 0.5 gives 127 (127.5 truncated)
// and infinity gives 255.
std::uint32_t aveLightByte(double component)
{
    // Truncated toward zero; components outside 0..1 (or not numbers) are
    // held to the byte's range.
    if (!(component > 0.0)) return 0;
    if (component >= 1.0) return 255;
    return static_cast<std::uint32_t>(component * 255.0);
}

// The index is the light kind stored in m_kind and also the position of the output array in
// collectAveLightReferences, so reordering the names changes both.
const char16_t* const kAveLightBlocks[3] = {u"overhead", u"direct", u"sh_spot"};

int aveLightKindOf(const WzString& blockName)
{
    for (int kind = 0; kind < 3; ++kind)
        if (blockName.compareNoCase(WzString(kAveLightBlocks[kind])) == 0) return kind;
    return -1;
}

// One part of the sun date: out of its range it keeps the default and the
// host hears of it.
void aveLightDatePart(const WzResBuf* pItem, int low, int high, std::int32_t& part, const WzDbObject* pReference)
{
    const std::int32_t value = pItem->int16Value();
    if (value >= low && value <= high)
    {
        part = value;
        return;
    }
    WzDbDatabase* pDb = pReference->database();
    // A reference outside a database, or a database without host services, drops the warning
    // silently; the default stays in either case.
    if (WzDbHostAppServices* pHost = pDb ? pDb->appServices() : nullptr)
        pHost->warning(pReference, WzString(u"A legacy render light's sun date is out of range; its default is used"));
}

// Each expect call consumes one item, so the order of these lines is the record's layout. Values
// are stored as soon as they are read; when an item is missing or of the wrong type, the fields
// above it are already set and the ones below keep their defaults.
void readAveLightRecord(WzAveLightImpl& light, const WzResBufPtr& pChain, const WzDbObject* pReference)
{
    WzAveRecordCursor rec(pChain);
    rec.expect(1002);
    rec.expect(1070);
    light.m_name = rec.expect(1000)->stringValue();
    light.m_target = rec.expect(1011)->point3dValue<WzGePoint3d>();
    light.m_intensity = rec.expect(1041)->doubleValue();
    rec.expect(1010)->point3dValue(light.m_red, light.m_green, light.m_blue);
    rec.expect(1002);
    light.m_flags = static_cast<std::uint16_t>(rec.expect(1070)->int16Value());
    // One signed number carries two values: the sign is the flag and the magnitude the size. 512
    // gives flag 1 and size 512, -256 gives flag 0 and size 256. Held in 32 bits, even -32768 can
    // be negated, and 32768 still fits the unsigned field.
    const std::int32_t mapSize = rec.expect(1070)->int16Value();
    light.m_shadowMapFlag = mapSize > 0 ? 1 : 0;
    light.m_shadowMapSize = static_cast<std::uint16_t>(mapSize > 0 ? mapSize : -mapSize);
    light.m_falloff = rec.expect(1040)->doubleValue();
    // The record stores the falloff and then its difference from the hotspot, so the falloff must
    // be read first: 45 followed by 10 gives a hotspot of 35.
    light.m_hotspot = light.m_falloff - rec.expect(1040)->doubleValue();
    light.m_shadowSoftness = rec.expect(1040)->doubleValue();
    rec.expect(1002);
    rec.expect(1002);
    aveLightDatePart(rec.expect(1070), 1, 12, light.m_sunMonth, pReference);
    aveLightDatePart(rec.expect(1070), 1, 31, light.m_sunDay, pReference);
    aveLightDatePart(rec.expect(1070), 0, 23, light.m_sunHour, pReference);
    aveLightDatePart(rec.expect(1070), 0, 59, light.m_sunMinute, pReference);
    light.m_latitude = rec.expect(1040)->doubleValue();
    light.m_longitude = rec.expect(1040)->doubleValue();
    rec.expect(1002);
    rec.expect(1002);
    // The rest of the record is a run of handles of any length, resolved to ids in the reference's
    // own database.
    WzDbDatabase* pDb = pReference->database();
    while (!rec.atEnd()) light.m_ids.append(rec.expect(1005)->objectId(pDb));
}
} // namespace

std::uint32_t WzAveLight::color() const
{
    // Components 1.0, 0.5 and 0.0 give 255, 127 and 0, packed as 0x007FFF.
    return aveLightByte(m_impl.m_red) | (aveLightByte(m_impl.m_green) << 8) | (aveLightByte(m_impl.m_blue) << 16);
}

std::int32_t WzAveLight::attenuation() const
{
    // Bit 0x80 wins when both attenuation bits are set. The default flags 0x2A0 contain 0x80, so a
    // light whose record ends before the flags reports 1.
    if (m_impl.m_flags & 0x80) return 1;
    return (m_impl.m_flags & 0x100) ? 2 : 0;
}

WzAveLightPtr readAveLight(const WzDbObjectId& referenceId)
{
    WzDbObjectPtr pObject;
    if (referenceId.isNull() || referenceId.openObject(pObject, WzDb::kForRead) != eOk || !pObject) return nullptr;
    const WzSmartPtr<WzDbBlockReference> pReference = tryCast<WzDbBlockReference>(pObject.get());
    if (!pReference) return nullptr;
    const WzResBufPtr pChain = pReference->xData(WzString(u"AVE_RENDER"));
    if (!pChain) return nullptr;
    // A reference whose block does not open is no light: the set-up of a
    // layout must not fail on it.
    WzDbObjectPtr pBlockObject;
    if (pReference->blockTableRecord().openObject(pBlockObject, WzDb::kForRead) != eOk || !pBlockObject)
        return nullptr;
    const WzSmartPtr<WzDbBlockTableRecord> pBlock = tryCast<WzDbBlockTableRecord>(pBlockObject.get());
    const int kind = pBlock ? aveLightKindOf(pBlock->getName()) : -1;
    if (kind < 0) return nullptr;
    WzAveLightPtr pLight = WzAveLight::createObject();
    WzAveLightImpl& light = pLight->record();
    // Id, kind and position come from the reference and not from the record, so they are set
    // before the read and hold even for a record that breaks at its first item.
    light.m_sourceId = referenceId;
    light.m_kind = kind;
    light.m_position = pReference->position();
    try
    {
        readAveLightRecord(light, pChain, pReference.get());
    }
    catch (const WzError_InvalidResBuf&)
    {
        // The record ends here: the light keeps what was read before.
    }
    return pLight;
}

void collectAveLightReferences(WzDbDatabase* pDb, WzDbObjectIdArray& pointIds, WzDbObjectIdArray& distantIds,
                               WzDbObjectIdArray& spotIds)
{
    if (!pDb) throw WzError(eNoDatabase);
    const WzSmartPtr<WzDbSymbolTable> pBlocks =
        checkedCast<WzDbSymbolTable>(pDb->blockTableId().openOrThrow(WzDb::kForRead).get());
    WzDbObjectIdArray* const arrays[3] = {&pointIds, &distantIds, &spotIds};
    for (int kind = 0; kind < 3; ++kind)
    {
        // A block that is missing or does not open is skipped, and its array stays as the caller
        // passed it.
        const WzDbObjectId blockId = pBlocks->getAt(WzString(kAveLightBlocks[kind]));
        if (blockId.isNull()) continue;
        WzDbObjectPtr pObject;
        if (blockId.openObject(pObject, WzDb::kForRead) != eOk || !pObject) continue;
        if (const WzSmartPtr<WzDbBlockTableRecord> pBlock = tryCast<WzDbBlockTableRecord>(pObject.get()))
            pBlock->getBlockReferenceIds(*arrays[kind], true, false);
    }
}

void collectAveLights(WzDbDatabase* pDb, std::vector<WzRxObjectPtr>& lights)
{
    lights.clear();
    WzDbObjectIdArray ids[3];
    collectAveLightReferences(pDb, ids[0], ids[1], ids[2]);
    for (const WzDbObjectIdArray& group : ids)
        for (const WzDbObjectId& id : group)
            if (const WzAveLightPtr pLight = readAveLight(id)) lights.push_back(WzRxObjectPtr(pLight));
}
