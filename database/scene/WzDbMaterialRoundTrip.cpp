// What a material's file form cannot hold for a version travels in records
// of its extension dictionary: the round-trip record (rendering values and
// map sources before 2007), "ADVMATERIAL" (the advanced values), a "TILE"
// record per channel (a v tiling other than u) and a record per channel
// holding its procedural texture ("Container"). Loading takes them back and
// removes them; saving makes them anew.

#include "database/filing/WzDxfGroupFiler.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbDatabase.h"
#include "database/scene/WzDbMaterial.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

namespace
{
using MatImpl = WzDbMaterialImpl;
using MatMapRecord = WzGiMaterialMapRecord;

const char16_t kMatRoundTripKey[] = u"ACAD_XREC_ROUNDTRIP";
const char16_t kMatRoundTripMarker[] = u"MATERIAL";
const char16_t kMatAdvancedKey[] = u"ADVMATERIAL";
const char16_t kMatContainerTag[] = u"Container";
// The source codes of the channels, in channel order.
const int kMatSourceCodes[MatImpl::kChannelCount] = {72, 77, 171, 175, 179, 273};

WzString matTileKey(int channel)
{
    return WzString(MatImpl::channelName(channel)) + WzString(u"TILE");
}

// Integer and double values of a buffer whatever width its code gives;
// false for a buffer holding something else.
bool matIntOf(const WzResBuf* p, std::int32_t& value)
{
    if (!p) return false;
    try
    {
        value = p->int32Value();
        return true;
    }
    catch (const WzError&)
    {
    }
    try
    {
        value = p->boolValue() ? 1 : 0;
        return true;
    }
    catch (const WzError&)
    {
        return false;
    }
}

bool matDoubleOf(const WzResBuf* p, double& value)
{
    if (!p) return false;
    try
    {
        value = p->doubleValue();
        return true;
    }
    catch (const WzError&)
    {
        return false;
    }
}

// The extension dictionary opened for write; null without one.
WzDbDictionaryPtr matExtensionDictionary(const MatImpl* pImpl)
{
    if (pImpl->m_extDictId.isNull()) return nullptr;
    WzDbObjectPtr p;
    if (pImpl->m_extDictId.openObject(p, WzDb::kForWrite, false) != eOk) return nullptr;
    return tryCast<WzDbDictionary>(p.get());
}

WzDbXrecordPtr matRecordAt(const WzDbDictionaryPtr& pDict, const WzString& key)
{
    if (!pDict || !pDict->has(key)) return nullptr;
    return tryCast<WzDbXrecord>(pDict->openAt(key, WzDb::kForWrite).get());
}

// Removes the entry and erases its record, then drops the extension
// dictionary when nothing is left in it.
void matRemoveRecord(WzDbObject* pObject, WzDbDictionaryPtr& pDict, const WzString& key)
{
    if (!pDict || !pDict->has(key)) return;
    const WzDbObjectId id = pDict->removeByKey(key);
    WzDbObjectPtr pRecord;
    if (!id.isNull() && id.openObject(pRecord, WzDb::kForWrite) == eOk) pRecord->erase(true);
    pRecord = WzDbObjectPtr();
    if (pDict->numEntries() == 0)
    {
        pDict = WzDbDictionaryPtr();
        pObject->dropEmptyExtensionDictionary();
    }
}

// --- the round-trip form of a texture ---------------------------------------------------

// Reads the texture items that follow a source buffer; answers the first
// buffer that is not one of them.
WzResBufPtr matReadRoundTripTexture(WzResBufPtr p, MatMapRecord& map)
{
    WzGiWoodTexturePtr pWood;
    WzGiMarbleTexturePtr pMarble;
    for (; p; p = p->next())
    {
        const int code = p->typeCode();
        std::int32_t n = 0;
        double d = 0.0;
        if (code == 277)
        {
            if (!matIntOf(p.get(), n)) break;
            if (n == 0 && !pWood && !pMarble) pWood = createInstance<WzGiWoodTexture>();
            if (n == 1 && !pWood && !pMarble) pMarble = createInstance<WzGiMarbleTexture>();
            continue;
        }
        const bool woodItem = code == 95 || code == 96 || code == 278 || code == 279 || (code >= 140 && code <= 144);
        const bool marbleItem = code == 97 || code == 98 || code == 280 || code == 281 || (code >= 145 && code <= 148);
        if (!woodItem && !marbleItem) break;
        // An item of another kind than the texture made (or before any) is
        // passed over.
        if (woodItem ? !pWood : !pMarble) continue;
        const bool second = code == 96 || code == 98 || code == 279 || code == 281 || code == 141 || code == 146;
        WzGiTextureColor color =
            pWood ? (second ? pWood->color2() : pWood->color1()) : (second ? pMarble->color2() : pMarble->color1());
        if (code >= 278 && code <= 281)
        {
            if (matIntOf(p.get(), n)) color.m_method = n;
        }
        else if (code >= 95 && code <= 98)
        {
            if (matIntOf(p.get(), n)) color.m_color = WzCmEntityColor(std::uint32_t(n));
        }
        else if (code == 140 || code == 141 || code == 145 || code == 146)
        {
            if (matDoubleOf(p.get(), d)) color.m_factor = d;
        }
        else if (matDoubleOf(p.get(), d))
        {
            if (code == 142) pWood->setWoodParam1(d);
            if (code == 143) pWood->setWoodParam2(d);
            if (code == 144) pWood->setWoodParam3(d);
            if (code == 147) pMarble->setMarbleParam1(d);
            if (code == 148) pMarble->setMarbleParam2(d);
            continue;
        }
        if (pWood)
            second ? pWood->setColor2(color) : pWood->setColor1(color);
        else
            second ? pMarble->setColor2(color) : pMarble->setColor1(color);
    }
    if (pWood) map.m_pTexture = WzGiMaterialTexturePtr(pWood.get());
    else if (pMarble) map.m_pTexture = WzGiMaterialTexturePtr(pMarble.get());
    else map.m_pTexture = WzGiMaterialTexturePtr();
    return p;
}

void matAppendBuffer(WzResBufPtr& pHead, WzResBufPtr& pLast, const WzResBufPtr& p)
{
    if (!pHead)
        pHead = p;
    else
        pLast->setNextBuffer(p.get());
    pLast = p;
}

void matAppendRoundTripTexture(WzResBufPtr& pHead, WzResBufPtr& pLast, const WzGiMaterialTexture* pTexture)
{
    const auto* pProcedural = dynamic_cast<const WzGiProceduralTexture*>(pTexture);
    if (!pProcedural) return;
    matAppendBuffer(pHead, pLast, WzResBuf::newInt16Buffer(277, std::int16_t(pProcedural->proceduralType())));
    auto colorItems = [&](const WzGiTextureColor& c, int methodCode, int factorCode, int valueCode, bool eightBit) {
        WzResBufPtr pMethod = WzResBuf::newBuffer(methodCode);
        if (eightBit)
            pMethod->setInt8Value(std::int8_t(c.m_method));
        else
            pMethod->setInt16Value(std::int16_t(c.m_method));
        matAppendBuffer(pHead, pLast, pMethod);
        matAppendBuffer(pHead, pLast, WzResBuf::newDoubleBuffer(factorCode, c.m_factor));
        matAppendBuffer(pHead, pLast, WzResBuf::newInt32Buffer(valueCode, std::int32_t(c.m_color.color())));
    };
    if (const auto* pWood = dynamic_cast<const WzGiWoodTexture*>(pProcedural))
    {
        colorItems(pWood->color1(), 278, 140, 95, false);
        colorItems(pWood->color2(), 279, 141, 96, false);
        matAppendBuffer(pHead, pLast, WzResBuf::newDoubleBuffer(142, pWood->woodParam1()));
        matAppendBuffer(pHead, pLast, WzResBuf::newDoubleBuffer(143, pWood->woodParam2()));
        matAppendBuffer(pHead, pLast, WzResBuf::newDoubleBuffer(144, pWood->woodParam3()));
    }
    else if (const auto* pMarble = dynamic_cast<const WzGiMarbleTexture*>(pProcedural))
    {
        colorItems(pMarble->color1(), 280, 145, 97, true);
        colorItems(pMarble->color2(), 281, 146, 98, true);
        matAppendBuffer(pHead, pLast, WzResBuf::newDoubleBuffer(147, pMarble->marbleParam1()));
        matAppendBuffer(pHead, pLast, WzResBuf::newDoubleBuffer(148, pMarble->marbleParam2()));
    }
}

// --- load ---------------------------------------------------------------------------------

enum class MaterialChainRead
{
    kNoMarker,
    kApplied,
    kDamaged,
};

// The round-trip chain after its marker; a buffer missing or of another
// code than expected ends it (what was stored before it stays).
MaterialChainRead matApplyRoundTripChain(MatImpl* pImpl, const WzResBufPtr& pHead)
{
    WzResBufPtr p = pHead;
    while (p && !(p->typeCode() == 102 && [&] {
               try
               {
                   return p->stringValue() == WzString(kMatRoundTripMarker);
               }
               catch (const WzError&)
               {
                   return false;
               }
           }()))
        p = p->next();
    if (!p) return MaterialChainRead::kNoMarker;
    p = p->next();
    auto take = [&](int code) -> const WzResBuf* {
        if (!p || p->typeCode() != code) return nullptr;
        const WzResBuf* pTaken = p.get();
        p = p->next();
        return pTaken;
    };
    const int doubleCodes[3] = {148, 149, 149};
    double* const doubles[3] = {&pImpl->m_translucence, &pImpl->m_selfIllumination, &pImpl->m_reflectivity};
    for (int i = 0; i < 3; ++i)
        if (!matDoubleOf(take(doubleCodes[i]), *doubles[i])) return MaterialChainRead::kDamaged;
    if (!matIntOf(take(93), pImpl->m_illuminationModel)) return MaterialChainRead::kDamaged;
    if (!matIntOf(take(94), pImpl->m_channelFlags)) return MaterialChainRead::kDamaged;
    std::int32_t mode = 0;
    if (!matIntOf(take(282), mode)) return MaterialChainRead::kDamaged;
    pImpl->m_mode = std::int8_t(mode);
    for (int channel = 0; channel < MatImpl::kChannelCount; ++channel)
    {
        std::int32_t source = 0;
        if (!matIntOf(take(kMatSourceCodes[channel]), source)) return MaterialChainRead::kDamaged;
        pImpl->m_stored[channel].m_source = source;
        if (source == MatMapRecord::kProcedural) p = matReadRoundTripTexture(p, pImpl->m_stored[channel]);
    }
    return MaterialChainRead::kApplied;
}

// Reads a container record's texture after its 300 "Container"; false
// without that group.
bool matReadContainer(const WzDbXrecord* pRecord, WzDbDatabase* pDb, MatMapRecord& map)
{
    WzResult status = eOk;
    const WzResBufPtr pHead = pRecord->dataChain(&status);
    if (status != eOk) return false;
    WzResBufPtr p = pHead;
    for (; p; p = p->next())
    {
        if (p->typeCode() != 300) continue;
        try
        {
            if (p->stringValue() == WzString(kMatContainerTag)) break;
        }
        catch (const WzError&)
        {
        }
    }
    if (!p) return false;
    p = p->next();
    bool sourceCode = false;
    for (int code : kMatSourceCodes) sourceCode = sourceCode || (p && p->typeCode() == code);
    if (sourceCode)
    {
        matReadRoundTripTexture(p->next(), map);
        return true;
    }
    // A value tree: read through a group filer over the rest of the record.
    WzDxfGroupFiler filer;
    filer.setKind(WzDbFiler::BagFiler);
    filer.setDatabase(pDb);
    for (; p; p = p->next()) filer.append(p);
    WzStaticRxObject<WzGiVariant> definition;
    WzMaterialTextureFiling::readVariantDxf(&filer, definition);
    const WzGiGenericTexturePtr pGeneric = createInstance<WzGiGenericTexture>();
    pGeneric->setDefinition(definition);
    map.m_pTexture = WzGiMaterialTexturePtr(pGeneric.get());
    return true;
}
} // namespace

void WzDbMaterialImpl::restoreAfterLoad(WzDbObject* pObject, int format, int version)
{
    WzDbObjectImpl::restoreAfterLoad(pObject, format, version);
    restoreRoundTripData(pObject, version);
}

void WzDbMaterialImpl::restoreRoundTripData(WzDbObject* pObject, int version)
{
    WzDbObject::requireWriteOpen(pObject, true, true);
    WzDbDictionaryPtr pDict = matExtensionDictionary(this);
    // A damaged chain ends only the chain: the other records and the
    // working maps are still taken.
    if (before(version, WzDwgVersion::R2007))
        if (const WzDbXrecordPtr pRecord = matRecordAt(pDict, WzString(kMatRoundTripKey)))
        {
            WzResult status = eOk;
            const WzResBufPtr pChain = pRecord->dataChain(&status);
            if (status == eOk && matApplyRoundTripChain(this, pChain) == MaterialChainRead::kApplied) matRemoveRecord(pObject, pDict, WzString(kMatRoundTripKey));
        }
    if (const WzDbXrecordPtr pRecord = matRecordAt(pDict, WzString(kMatAdvancedKey)))
    {
        WzResult status = eOk;
        for (WzResBufPtr p = pRecord->dataChain(&status); p; p = p->next())
        {
            std::int32_t n = 0;
            switch (p->typeCode())
            {
            case 460: matDoubleOf(p.get(), m_colorBleedScale); break;
            case 461: matDoubleOf(p.get(), m_indirectBumpScale); break;
            case 462: matDoubleOf(p.get(), m_reflectanceScale); break;
            case 463: matDoubleOf(p.get(), m_transmittanceScale); break;
            case 464: matDoubleOf(p.get(), m_luminance); break;
            case 290: if (matIntOf(p.get(), n)) m_twoSided = n != 0; break;
            case 293: if (matIntOf(p.get(), n)) m_anonymous = n != 0; break;
            case 270: matIntOf(p.get(), m_luminanceMode); break;
            case 272: matIntOf(p.get(), m_globalIllumination); break;
            case 273: matIntOf(p.get(), m_finalGather); break;
            default: break;
            }
        }
        matRemoveRecord(pObject, pDict, WzString(kMatAdvancedKey));
        m_hasAdvancedData = true;
    }
    for (int channel = 0; channel < kChannelCount; ++channel)
    {
        const WzDbXrecordPtr pRecord = matRecordAt(pDict, matTileKey(channel));
        if (!pRecord) continue;
        WzResult status = eOk;
        for (WzResBufPtr p = pRecord->dataChain(&status); p; p = p->next())
        {
            if (p->typeCode() == 270) matIntOf(p.get(), m_stored[channel].m_mapper.m_uTiling);
            if (p->typeCode() == 271) matIntOf(p.get(), m_stored[channel].m_mapper.m_vTiling);
        }
        matRemoveRecord(pObject, pDict, matTileKey(channel));
    }
    for (int channel = 0; channel < kChannelCount; ++channel)
    {
        m_working[channel] = m_stored[channel];
        const WzString key(channelName(channel));
        const WzDbXrecordPtr pRecord = matRecordAt(pDict, key);
        if (!pRecord || !matReadContainer(pRecord.get(), m_pDatabase, m_working[channel])) continue;
        m_working[channel].m_source = WzGiMaterialMapRecord::kProcedural;
        matRemoveRecord(pObject, pDict, key);
    }
}

// --- save -----------------------------------------------------------------------------------

void WzDbMaterialImpl::writeRoundTripData(WzDbObject* pObject, int version)
{
    WzDbObject::requireWriteOpen(pObject, true, true);
    for (int channel = 0; channel < kChannelCount; ++channel)
    {
        MatMapRecord& stored = m_stored[channel];
        stored = m_working[channel];
        const bool procedural = stored.m_source == MatMapRecord::kProcedural && stored.m_pTexture;
        if (before(version, WzDwgVersion::R13))
        {
            if (procedural)
            {
                stored.m_source = MatMapRecord::kFile;
                stored.m_pTexture = WzGiMaterialTexturePtr();
            }
            continue;
        }
        const WzString key(channelName(channel));
        WzDbDictionaryPtr pDict = matExtensionDictionary(this);
        matRemoveRecord(pObject, pDict, key);
        pDict = WzDbDictionaryPtr();
        if (!procedural) continue;
        const auto* pTexture = dynamic_cast<const WzGiProceduralTexture*>(stored.m_pTexture.get());
        const bool generic = pTexture && pTexture->proceduralType() == WzGiProceduralTexture::kGeneric;
        if (!pTexture || (!generic && channel == kDiffuse)) continue;
        WzResBufPtr pHead, pLast;
        matAppendBuffer(pHead, pLast, WzResBuf::newStringBuffer(300, WzString(kMatContainerTag)));
        if (generic)
        {
            WzDxfGroupFiler filer;
            filer.setKind(WzDbFiler::BagFiler);
            const WzGiVariantPtr pDefinition = static_cast<const WzGiGenericTexture*>(pTexture)->definitionRef();
            if (pDefinition)
                WzMaterialTextureFiling::writeVariantDxf(&filer, *pDefinition);
            else
                WzMaterialTextureFiling::writeVariantDxf(&filer, WzStaticRxObject<WzGiVariant>());
            for (std::uint32_t i = 0; i < filer.groups().length(); ++i) matAppendBuffer(pHead, pLast, filer.groups()[i]);
        }
        else
        {
            matAppendBuffer(pHead, pLast, WzResBuf::newInt16Buffer(kMatSourceCodes[channel], 2));
            matAppendRoundTripTexture(pHead, pLast, pTexture);
        }
        if (const WzDbXrecordPtr pRecord = getOrCreateXrecord(pObject, key, true, 1)) pRecord->setDataChain(pHead.get());
        stored.m_source = MatMapRecord::kFile;
        stored.m_pTexture = WzGiMaterialTexturePtr();
    }
    if (before(version, WzDwgVersion::R13)) return;
    for (int channel = 0; channel < kChannelCount; ++channel)
    {
        WzDbDictionaryPtr pDict = matExtensionDictionary(this);
        matRemoveRecord(pObject, pDict, matTileKey(channel));
        pDict = WzDbDictionaryPtr();
        const WzGiMapperRecord& mapper = m_stored[channel].m_mapper;
        if (mapper.m_uTiling == mapper.m_vTiling) continue;
        const WzResBufPtr pHead = WzResBuf::newInt16Buffer(270, std::int16_t(mapper.m_uTiling));
        pHead->setNextBuffer(WzResBuf::newInt16Buffer(271, std::int16_t(mapper.m_vTiling)).get());
        if (const WzDbXrecordPtr pRecord = getOrCreateXrecord(pObject, matTileKey(channel), true, 1))
            pRecord->setDataChain(pHead.get());
    }
    {
        WzDbDictionaryPtr pDict = matExtensionDictionary(this);
        matRemoveRecord(pObject, pDict, WzString(kMatAdvancedKey));
    }
    if (m_hasAdvancedData)
    {
        WzResBufPtr pHead, pLast;
        matAppendBuffer(pHead, pLast, WzResBuf::newDoubleBuffer(460, m_colorBleedScale));
        matAppendBuffer(pHead, pLast, WzResBuf::newDoubleBuffer(461, m_indirectBumpScale));
        matAppendBuffer(pHead, pLast, WzResBuf::newDoubleBuffer(462, m_reflectanceScale));
        matAppendBuffer(pHead, pLast, WzResBuf::newDoubleBuffer(463, m_transmittanceScale));
        matAppendBuffer(pHead, pLast, WzResBuf::newBoolBuffer(290, m_twoSided));
        matAppendBuffer(pHead, pLast, WzResBuf::newInt16Buffer(270, std::int16_t(m_luminanceMode)));
        matAppendBuffer(pHead, pLast, WzResBuf::newDoubleBuffer(464, m_luminance));
        matAppendBuffer(pHead, pLast, WzResBuf::newBoolBuffer(293, m_anonymous));
        matAppendBuffer(pHead, pLast, WzResBuf::newInt16Buffer(272, std::int16_t(m_globalIllumination)));
        matAppendBuffer(pHead, pLast, WzResBuf::newInt16Buffer(273, std::int16_t(m_finalGather)));
        if (const WzDbXrecordPtr pRecord = getOrCreateXrecord(pObject, WzString(kMatAdvancedKey), true, 1))
            pRecord->setDataChain(pHead.get());
    }
    const WzDbHostAppServices* pServices = m_pDatabase ? m_pDatabase->appServices() : nullptr;
    const bool saveRoundTrip = !pServices || pServices->getSAVEROUNDTRIP();
    if (since(version, WzDwgVersion::R13) && before(version, WzDwgVersion::R2007) && saveRoundTrip)
    {
        WzResBufPtr pHead, pLast;
        matAppendBuffer(pHead, pLast, WzResBuf::newStringBuffer(102, WzString(kMatRoundTripMarker)));
        matAppendBuffer(pHead, pLast, WzResBuf::newDoubleBuffer(148, m_translucence));
        matAppendBuffer(pHead, pLast, WzResBuf::newDoubleBuffer(149, m_selfIllumination));
        matAppendBuffer(pHead, pLast, WzResBuf::newDoubleBuffer(149, m_reflectivity));
        matAppendBuffer(pHead, pLast, WzResBuf::newInt32Buffer(93, m_illuminationModel));
        matAppendBuffer(pHead, pLast, WzResBuf::newInt32Buffer(94, m_channelFlags));
        WzResBufPtr pMode = WzResBuf::newBuffer(282);
        pMode->setInt8Value(std::int8_t(m_mode));
        matAppendBuffer(pHead, pLast, pMode);
        for (int channel = 0; channel < kChannelCount; ++channel)
        {
            matAppendBuffer(pHead, pLast,
                         WzResBuf::newInt16Buffer(kMatSourceCodes[channel], std::int16_t(m_stored[channel].m_source)));
            if (m_stored[channel].m_source == MatMapRecord::kProcedural)
                matAppendRoundTripTexture(pHead, pLast, m_stored[channel].m_pTexture.get());
        }
        if (const WzDbXrecordPtr pRecord = getOrCreateXrecord(pObject, WzString(kMatRoundTripKey), true, 1))
            pRecord->setDataChain(pHead.get());
    }
    // The diffuse texture went into the round-trip record only.
    if (before(version, WzDwgVersion::R2007) && m_stored[kDiffuse].m_source == MatMapRecord::kProcedural) m_stored[kDiffuse].m_source = MatMapRecord::kFile;
}
