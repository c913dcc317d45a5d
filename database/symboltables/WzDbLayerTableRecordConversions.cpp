// Layer conversions for older file versions: special layer names, and the
// round-trip xrecord that keeps what older versions cannot hold (lineweight,
// plot style, true colour, material) for the next load.

#include "database/symboltables/WzDbLayerTableRecordImpl.h"

#include "database/objectmodel/WzDbIdMapping.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "runtime/values/WzCmEntityColor.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

namespace
{
// Saving a layer for an older format changes its name and lays aside the values that format cannot
// hold; loading puts them back. The two directions meet in one xrecord of the layer's extension
// dictionary, a chain of pairs made of a 102 key and one value item, so a key and the group code
// of its value must agree in decomposeForSave and restoreRoundTripData. On load the inherited
// restore runs first, then the special names, then the pairs, and last the check for a layer made
// for one annotation scale. Cloning stands apart and only chooses how a clash of names is settled.
const char16_t* const kRoundTripKey = u"ACAD_XREC_ROUNDTRIP";
const char16_t* const kSystemLights = u"ADSK_SYSTEM_LIGHTS";
const char16_t* const kConstraints = u"ADSK_CONSTRAINTS";
const char16_t* const kLightsDescription = u"Special layer for Autodesk lights, do not use";

// An 8-bit value of group 280.
WzResBufPtr newByteBuffer(std::uint8_t value)
{
    WzResBufPtr p = WzResBuf::newBuffer(280);
    // The value passes through the signed type and comes back by the reverse cast: index 200 is
    // held as -56 and reads as 200 again.
    p->setInt8Value(std::int8_t(value));
    return p;
}

WzDbLayerTableRecord* asLayer(WzDbObject* pRecord)
{
    return static_cast<WzDbLayerTableRecord*>(pRecord);
}

// Needed before m_flags and the other fields are written directly, since such writes go around the
// record's setters. A record open for reading is raised to writing first.
void writeOpenLayer(WzDbObject* pRecord)
{
    if (!pRecord->isWriteEnabled()) pRecord->upgradeOpen();
    pRecord->requireWriteOpen(true, true);
}

// Appends a pair (102 key, value) to a chain being built.
void appendPair(WzResBufPtr& head, WzResBuf*& pLast, const char16_t* key, const WzResBufPtr& value)
{
    const WzResBufPtr pKey = WzResBuf::newStringBuffer(102, WzString(key));
    pKey->setNextBuffer(value.get());
    // pLast points at the last value item, so the next key is linked behind it; while the chain is
    // empty the key becomes its head. Two calls give 102 key, value, 102 key, value.
    if (pLast)
        pLast->setNextBuffer(pKey.get());
    else
        head = pKey;
    pLast = value.get();
}

// Renames through the table; a name another record holds leaves the layer as it is.
void renameKeepingOnConflict(WzDbLayerTableRecordImpl* pImpl, WzDbObject* pRecord, const WzString& name)
{
    try
    {
        pImpl->rename(pRecord, name);
    }
    catch (const WzError& e)
    {
        if (e.code() != eDuplicateRecordName) throw;
    }
}

// Finds the pair of a key in the chain and unlinks it; answers its value
// item (null when the key is absent).
WzResBufPtr takePair(WzResBufPtr& head, const char16_t* key)
{
    // Items are looked at singly, with pBefore one behind, so the pair can be cut out wherever it
    // stands; at the front the head itself moves on.
    WzResBuf* pBefore = nullptr;
    for (WzResBufPtr p = head; p; pBefore = p.get(), p = p->next())
    {
        if (p->typeCode() != 102 || p->stringValue() != WzString(key)) continue;
        WzResBufPtr pValue = p->next();
        const WzResBufPtr pAfter = pValue ? pValue->next() : WzResBufPtr();
        if (pBefore)
            pBefore->setNextBuffer(pAfter.get());
        else
            head = pAfter;
        if (pValue) pValue->setNextBuffer(nullptr);
        return pValue;
    }
    return WzResBufPtr();
}
} // namespace

void WzDbLayerTableRecordImpl::decomposeForSave(WzDbObject* pRecord, int format, int version)
{
    // Names beginning with "*" cannot be read by version code 25 and older.
    if (before(version, WzDwgVersion::R2007) && !m_name.isEmpty() && m_name.chars()[0] == u'*')
    {
        // Only the first character goes: "*ADSK_CONSTRAINTS" is saved as "ADSK_CONSTRAINTS", the
        // form restoreAfterLoad looks for.
        const WzString stripped = m_name.mid(1);
        if (stripped.isEmpty())
        {
            // A name of "*" alone leaves nothing to save under, so the layer is erased and the
            // other steps are skipped.
            pRecord->erase(true);
            return;
        }
        const WzSmartPtr<WzDbSymbolTable> pTable =
            tryCast<WzDbSymbolTable>(pRecord->ownerId().open(WzDb::kForRead).get());
        // restoreAfterLoad undoes these three changes: it empties the description and clears both
        // flags when it gives the star back.
        if (stripped == WzString(kSystemLights))
        {
            asLayer(pRecord)->setDescription(WzString(kLightsDescription));
            writeOpenLayer(pRecord);
            m_flags = std::uint8_t(m_flags | kFrozen);
            writeOpenLayer(pRecord);
            m_flags = std::uint8_t(m_flags | kLocked);
        }
        WzString name = stripped;
        // A taken name gets a number after the stripped base, not after the last try: Walls,
        // Walls1, Walls2.
        for (int counter = 1; pTable && pTable->has(name) && counter < 0x7FFFFFFF; ++counter)
            name.format(u"%ls%d", stripped.chars(), counter);
        writeOpenLayer(pRecord);
        rename(pRecord, name);
    }

    WzDbHostAppServices* pServices = m_pDatabase ? m_pDatabase->appServices() : nullptr;
    // Without host services the round trip is kept (as dictionaries keep theirs).
    if (format == 0 && (!pServices || pServices->getSAVEROUNDTRIP()))
    {
        WzResBufPtr head;
        WzResBuf* pLast = nullptr;
        if (before(version, WzDwgVersion::R2000))
        {
            // Pairs are written just for values that differ from the defaults, so a layer with
            // lineweight index 31, style Normal and plotting on adds none here.
            if (m_lineweightIndex != kDefaultLineweightIndex)
                appendPair(head, pLast, u"LINEWEIGHT", newByteBuffer(m_lineweightIndex));
            const WzString plotStyle = plotStyleNameForIndex(m_color.colorIndex());
            if (plotStyle.compareNoCase(WzString(u"Normal")) != 0)
                appendPair(head, pLast, u"PLOTSTYLENAMESTR", WzResBuf::newStringBuffer(1, plotStyle));
            if (!isPlottable()) appendPair(head, pLast, u"PLOTBIT", newByteBuffer(0));
        }
        if (before(version, WzDwgVersion::R2004) && m_color.isByColor())
        {
            // The nearest index is kept beside the true colour as a witness: for pure red it is 1,
            // and if the loaded layer then has index 3, the colour was changed and the stored one
            // is dropped.
            const std::uint16_t nearest =
                WzCmEntityColor::nearestColorIndex(m_color.red(), m_color.green(), m_color.blue());
            appendPair(head, pLast, u"COLORACI", WzResBuf::newInt16Buffer(70, std::int16_t(nearest)));
            appendPair(head, pLast, u"COLORTRUE", WzResBuf::newInt32Buffer(90, std::int32_t(m_color.color())));
            if (!m_color.colorName().isEmpty())
                appendPair(head, pLast, u"COLORNAME", WzResBuf::newStringBuffer(1, m_color.colorName()));
        }
        if (before(version, WzDwgVersion::R2007) && !m_materialId.isNull())
        {
            WzResBufPtr pMaterial = WzResBuf::newBuffer(340);
            pMaterial->setObjectId(m_materialId);
            appendPair(head, pLast, u"MATERIAL", pMaterial);
        }
        if (head)
        {
            writeOpenLayer(pRecord);
            const WzDbXrecordPtr pXrec = getOrCreateXrecord(pRecord, WzString(kRoundTripKey), true, 1);
            pXrec->appendDataChain(head.get());
        }
    }

    WzDbSymbolTableRecordImpl::decomposeForSave(pRecord, format, version);
    if (format != 0 && before(version, WzDwgVersion::R2000))
    {
        const WzString exempt(u"ACAD_EXEMPT_FROM_CAD_STANDARDS");
        if (pRecord->xData(exempt))
        {
            writeOpenLayer(pRecord);
            // A 1001 item with no data after it removes that application's extended data from the
            // object.
            pRecord->setXData(WzResBuf::newStringBuffer(1001, exempt).get());
        }
    }
}

void WzDbLayerTableRecordImpl::restoreAfterLoad(WzDbObject* pRecord, int format, int version)
{
    WzDbSymbolTableRecordImpl::restoreAfterLoad(pRecord, format, version);

    // Special layer names take their current form.
    if (m_name == WzString(u"*LayerNameForDynamicConstraint"))
    {
        writeOpenLayer(pRecord);
        renameKeepingOnConflict(this, pRecord, WzString(u"*ADSK_CONSTRAINTS"));
    }
    else if (m_name == WzString(kSystemLights) || m_name == WzString(kConstraints))
    {
        const WzString starred = WzString(u"*") + m_name;
        if (m_pDatabase) asLayer(pRecord)->setDescription(WzString());
        writeOpenLayer(pRecord);
        m_flags = std::uint8_t(m_flags & ~kLocked);
        writeOpenLayer(pRecord);
        m_flags = std::uint8_t(m_flags & ~kFrozen);
        // The flags and description are already reset here, so they stay reset even if the starred
        // name is taken and the layer keeps its old one.
        renameKeepingOnConflict(this, pRecord, starred);
    }

    restoreRoundTripData(pRecord);
    restoreAnnotationScaleLayer();
}

void WzDbLayerTableRecordImpl::restoreAnnotationScaleLayer()
{
    // A layer made for one annotation scale when annotative objects were
    // saved for an older version: it goes, and the current layer returns to
    // the layer it was copied from.
    if (m_extDictId.isNull() || m_id.isNull() || !m_pDatabase) return;
    const WzDbDictionaryPtr pDict = tryCast<WzDbDictionary>(m_extDictId.open(WzDb::kForRead).get());
    if (!pDict) return;
    const WzDbXrecordPtr pInfo =
        tryCast<WzDbXrecord>(pDict->getAt(WzString(u"ASDK_XREC_ANNO_SCALE_INFO")).open(WzDb::kForRead).get());
    if (!pInfo) return;
    WzResult status = eOk;
    const WzResBufPtr pChain = pInfo->dataChain(&status);
    if (status != eOk) return;
    // The first id must be present for the record to count; the second names the layer this one
    // was copied from. Items of other group codes are passed over.
    WzDbObjectId ids[2];
    int found = 0;
    for (WzResBufPtr p = pChain; p && found < 2; p = p->next())
        if (p->typeCode() == 340) ids[found++] = p->objectId(m_pDatabase);
    if (ids[0].isNull()) return;
    WzDbDatabaseImpl* pDbImpl = m_pDatabase->impl();
    // The erased flag is set directly below, so the current-layer test of subErase does not help
    // here: CLAYER has to move off this layer first or it would name an erased one.
    if (pDbImpl->m_CLAYER == m_id)
    {
        // The source must be another live layer: this one goes, and damaged
        // data may name anything.
        bool sourceUsable = ids[1].isValid() && !ids[1].isErased() && ids[1] != m_id;
        if (sourceUsable)
        {
            const WzDbObjectPtr pSource = ids[1].open(WzDb::kForRead, false);
            sourceUsable = tryCast<WzDbLayerTableRecord>(pSource.get()).get() != nullptr;
        }
        pDbImpl->m_CLAYER = sourceUsable ? ids[1] : m_pDatabase->layerZeroId();
    }
    setErasedFlag(true);
}

void WzDbLayerTableRecordImpl::restoreRoundTripData(WzDbObject* pRecord)
{
    // What an earlier save kept for this version.
    if (m_extDictId.isNull()) return;
    // Both are opened for writing because the pairs are taken out as they are applied and an
    // emptied xrecord is erased.
    const WzDbDictionaryPtr pDict = tryCast<WzDbDictionary>(m_extDictId.open(WzDb::kForWrite).get());
    if (!pDict) return;
    const WzDbXrecordPtr pXrec = tryCast<WzDbXrecord>(pDict->getAt(WzString(kRoundTripKey)).open(WzDb::kForWrite).get());
    if (!pXrec) return;
    WzResult status = eOk;
    WzResBufPtr head = pXrec->dataChain(&status);
    if (status != eOk) return;
    writeOpenLayer(pRecord);
    try
    {
        if (const WzResBufPtr pValue = takePair(head, u"LINEWEIGHT"))
        {
            if (pValue->typeCode() == 280) m_lineweightIndex = std::uint8_t(pValue->int8Value());
            pXrec->setDataChain(head.get());
        }
        if (const WzResBufPtr pValue = takePair(head, u"PLOTSTYLENAMESTR"))
        {
            if (pValue->typeCode() == 1) asLayer(pRecord)->setPlotStyleName(pValue->stringValue());
            pXrec->setDataChain(head.get());
        }
        if (const WzResBufPtr pValue = takePair(head, u"PLOTBIT"))
        {
            if (pValue->typeCode() == 280) m_bPlottable = pValue->int8Value() != 0;
            pXrec->setDataChain(head.get());
        }
    }
    catch (const WzError_InvalidResBuf&)
    {
    }
    // The true colour comes back only while the index colour is the one the
    // save wrote, that is when nobody changed the colour since.
    std::int32_t rememberedIndex = m_color.colorIndex();
    auto readPair = [&](const char16_t* key, auto apply) {
        const WzResBufPtr pValue = takePair(head, key);
        if (!pValue) return;
        try
        {
            apply(pValue.get());
        }
        // A value of the wrong kind (or a colour no colour can hold) leaves
        // this key unapplied; the other keys still come back.
        catch (const WzError&)
        {
        }
    };
    // Taken before COLORTRUE replaces m_color: COLORNAME must be judged by the index that was
    // loaded, not by that of the restored colour. The order of the three keys matters, because the
    // index decides about the other two and assigning the colour would discard a name set earlier.
    const std::int32_t currentIndex = m_color.colorIndex();
    // Without this pair rememberedIndex still equals the loaded index, so the colour is applied.
    readPair(u"COLORACI", [&](const WzResBuf* p) { rememberedIndex = p->int16Value(); });
    readPair(u"COLORTRUE", [&](const WzResBuf* p) {
        if (rememberedIndex != currentIndex) return;
        WzCmColor color;
        color.setColor(std::uint32_t(p->int32Value()));
        m_color = color;
    });
    readPair(u"COLORNAME", [&](const WzResBuf* p) {
        if (rememberedIndex == currentIndex) m_color.setNames(p->stringValue(), WzString());
    });
    readPair(u"MATERIAL", [&](const WzResBuf* p) { m_materialId = p->objectId(m_pDatabase); });
    // Keys not known here stay in the xrecord; with none left it goes, and then the dictionary if
    // that emptied it.
    if (head)
        pXrec->setDataChain(head.get());
    else
        pXrec->erase(true);
    pRecord->dropEmptyExtensionDictionary();
}

void WzDbLayerTableRecord::appendToOwner(WzDbIdPair& pair, WzDbObject* pOwner, WzDbIdMapping& mapping)
{
    auto* pMapping = dynamic_cast<WzDbIdMappingImpl*>(&mapping);
    if (!pMapping) throw WzError(eNotThatKindOfClass);
    const WzDbDatabase* pDest = mapping.destinationDatabase();
    // The mapping is the caller's, so its mode is put back on both ways out, by return and by
    // exception. A missing destination database counts as VISRETAIN off.
    const int before = pMapping->duplicateRecordMode();
    const bool retain = pDest && pDest->impl()->m_VISRETAIN;
    pMapping->setDuplicateRecordMode(retain ? WzDbIdMapping::kDrcIgnore : WzDbIdMapping::kDrcReplace);
    try
    {
        WzDbSymbolTableRecord::appendToOwner(pair, pOwner, mapping);
    }
    catch (...)
    {
        pMapping->setDuplicateRecordMode(before);
        throw;
    }
    pMapping->setDuplicateRecordMode(before);
}
