// The data every entity files before its own: entity mode and owner, colour,
// transparency, linetype scale, layer, linetype, material, shadows, plot
// style, visual styles, visibility and lineweight, in the DWG file form (by
// version code), the raw form of the in-memory filers and the DXF forms.

#include "database/annotation/WzDbContextDataSet.h"
#include <cmath>

#include "database/audit/WzDbAuditInfo.h"
#include "database/entities/WzDbEntity.h"
#include "database/registry/WzDbClassTable.h"
#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDbFilerController.h"
#include "database/entities/WzDbEntityResolvers.h"
#include "database/filing/WzDwgFileStream.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/objects/WzCmColorFiling.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/registry/WzDwgModule.h"
#include "database/registry/WzRxClassesDictionaryImpl.h"
#include "database/symboltables/WzDbSymbolTableLookup.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

namespace
{
WzDbEntityImpl* implOf(const WzDbEntity* pEntity) noexcept
{
    return static_cast<WzDbEntityImpl*>(WzDbObjectImpl::getImpl(pEntity));
}

// The last DWG object type an R12 file knows.
constexpr int kLastR12EntityType = 37;

WzDbObjectId modelSpaceOf(const WzDbDatabase* pDb) { return pDb ? pDb->impl()->m_modelSpaceId : WzDbObjectId(); }
WzDbObjectId paperSpaceOf(const WzDbDatabase* pDb)
{
    return pDb ? pDb->impl()->m_filedPaperSpaceBlockId : WzDbObjectId();
}

void writePair(WzDbDwgFiler* pFiler, int code)
{
    pFiler->writeBool((code & 2) != 0);
    pFiler->writeBool((code & 1) != 0);
}

int readPair(WzDbDwgFiler* pFiler)
{
    const bool first = pFiler->readBool();
    const bool second = pFiler->readBool();
    return (first ? 2 : 0) | (second ? 1 : 0);
}

WzDbAuditInfo* controllerAudit(const WzDbFiler* pFiler)
{
    const WzDbFilerController* pController = pFiler->controller();
    return pController ? pController->auditInfo() : nullptr;
}

// A missing layer or linetype of a file read: to the audit while a load
// recovers, else a warning of the code to the host.
void reportMissingReference(WzDbFiler* pFiler, const WzDbEntity* pEntity, std::uint32_t valueMessage,
                            std::uint32_t defaultMessage, const char16_t* defaultName, WzResult warning)
{
    WzDbEntityImpl* pImpl = implOf(pEntity);
    if (WzDbAuditInfo* pAudit = controllerAudit(pFiler))
    {
        pAudit->reportError(pEntity, formatMessageArgs(valueMessage, WzDbObjectId::handleText(pImpl->m_id).chars()),
                            WzString(messageText(eInvalid)), formatMessageArgs(defaultMessage, defaultName));
        pAudit->errorsFound(1);
        pAudit->errorsFixed(1);
        return;
    }
    WzDbDatabase* pDb = pImpl->m_pDatabase ? pImpl->m_pDatabase : pFiler->database();
    if (WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr)
        pServices->warning(warning, pImpl->m_id.stub());
}

// The layer filed for an entity: its own, else layer "0" (kept when it is of
// the entity's database).
WzDbObjectId filedLayer(WzDbEntityImpl* pImpl) { return pImpl->layerId(); }

bool isByLayerLinetype(WzDbEntityImpl* pImpl)
{
    if (pImpl->m_linetypeId.isNull()) return true;
    return pImpl->m_pDatabase && pImpl->m_linetypeId == pImpl->m_pDatabase->byLayerLinetypeId();
}

// A DXF record carries proxy graphics for a class that is no proxy, is listed
// among the drawing's classes and is not one of the built-in DWG classes.
bool needsProxyGraphics(const WzDbEntity* pEntity, const WzDbDatabase* pDb)
{
    const WzRxClass* pClass = pEntity->dynamicClass();
    if (!pClass || !pDb) return false;
    const WzRxClass* pProxy = g_wzDbClassSlots[WzDbClass::AcDbProxyEntity];
    if (pProxy && pClass->isDerivedFrom(pProxy)) return false;
    if (const WzDbDwgClassMap* pMap = wzDbDwgClassMap(); pMap && pMap->isBuiltInClass(pClass)) return false;
    return pDb->drawingClasses().has(pClass->className());
}
} // namespace

// --- DWG ------------------------------------------------------------------------------

void WzDbEntity::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    WzDbEntityImpl* pImpl = implOf(this);
    const int version = pFiler->fileVersion();
    if (pFiler->kind() != WzDbFiler::FileFiler)
    {
        WzDbObject::writeDwgFields(pFiler);
        pFiler->writeHardPointerId(pImpl->m_colorBookColorId);
        pFiler->writeInt32(std::int32_t(pImpl->m_entityColor.color()));
        pFiler->writeInt32(std::int32_t(pImpl->m_transparency));
        pFiler->writeDouble(pImpl->m_linetypeScale);
        pFiler->writeHardPointerId(filedLayer(pImpl));
        pFiler->writeHardPointerId(pImpl->linetypeId());
        pFiler->writeUInt8(std::uint8_t(pImpl->m_plotStyleNameType < 0 ? 0 : pImpl->m_plotStyleNameType));
        pFiler->writeHardPointerId(pImpl->m_plotStyleNameId);
        for (const WzDbObjectId& id : pImpl->m_visualStyleIds) pFiler->writeHardPointerId(id);
        pFiler->writeHardPointerId(pImpl->m_materialId);
        pFiler->writeInt16(std::int16_t(pImpl->m_entityFlags & 0x1F));
        pFiler->writeUInt8(pImpl->m_lineWeightIndex);
        pFiler->writeUInt8(pImpl->m_setFlags);
        const int kind = pFiler->kind();
        if (kind == WzDbFiler::PageFiler)
        {
            pFiler->writeSoftPointerId(previousEntityLink());
            pFiler->writeSoftPointerId(nextEntityLink());
        }
        if (kind == WzDbFiler::CopyFiler || kind == WzDbFiler::UndoFiler || kind == WzDbFiler::BagFiler ||
            kind == WzDbFiler::PageFiler || kind == WzDbFiler::DeepCloneFiler || kind == WzDbFiler::WblockCloneFiler)
        {
            const std::uint32_t n = pImpl->m_graphicsData.length();
            pFiler->writeInt32(std::int32_t(n));
            if (n) pFiler->writeBytes(pImpl->m_graphicsData.asArrayPtr(), n);
        }
        // Entities that keep context data write their set after the flag.
        const WzDbContextDataSet* pSet = wzContextDataSet(this);
        pFiler->writeBool(pSet != nullptr);
        if (pSet) pSet->writeToFiler(pFiler);
        return;
    }

    // 1. Entity mode: the space blocks need no owner id.
    requireReadOpen();
    WzDbDatabase* pDb = pFiler->database() ? pFiler->database() : pImpl->m_pDatabase;
    const WzDbObjectId owner = pImpl->ownerId();
    if (!owner.isNull() && owner == modelSpaceOf(pDb))
    {
        writePair(pFiler, 2);
        pImpl->writeReactorsAndExtDict(pFiler);
    }
    else if (!owner.isNull() && owner == paperSpaceOf(pDb))
    {
        writePair(pFiler, 1);
        pImpl->writeReactorsAndExtDict(pFiler);
    }
    else
    {
        writePair(pFiler, 0);
        WzDbObject::writeDwgFields(pFiler);
    }
    // 2. Layer and linetype of the R13 and R14 forms.
    if (before(version, WzDwgVersion::R2000))
    {
        pFiler->writeHardPointerId(filedLayer(pImpl));
        const bool byLayer = isByLayerLinetype(pImpl);
        pFiler->writeBool(byLayer);
        if (!byLayer) pFiler->writeHardPointerId(pImpl->m_linetypeId);
    }
    // 3. Neighbours; the pair is handed over to the file and not kept.
    if (before(version, WzDwgVersion::R2004))
    {
        if (!pImpl->m_id.isNull())
        {
            const WzDbObjectId previous = previousEntityLink();
            const WzDbObjectId next = nextEntityLink();
            const std::uint64_t h = pImpl->m_id.handleRef().value();
            const bool adjacent = !previous.isNull() && !next.isNull() && previous.handleRef().value() == h - 1 &&
                                  next.handleRef().value() == h + 1;
            pFiler->writeBool(adjacent);
            if (!adjacent)
            {
                pFiler->writeSoftPointerId(previous);
                pFiler->writeSoftPointerId(next);
            }
            pImpl->m_pEntityLinks.reset();
        }
        else
        {
            pFiler->writeInt32(0);
            pFiler->writeInt32(0);
        }
    }
    // 4. Colour.
    if (before(version, WzDwgVersion::R2004))
        pFiler->writeInt16(std::int16_t(pImpl->m_entityColor.colorIndex()));
    else
    {
        const std::uint8_t method = pImpl->m_entityColor.colorMethod();
        std::uint16_t flags = std::uint16_t(pImpl->m_entityColor.colorIndex() & 0x1FF);
        const bool book = !pImpl->m_colorBookColorId.isNull() && !pImpl->m_colorBookColorId.isErased();
        if (book)
            flags |= 0xC000;
        else if (method == WzCmEntityColor::kByColor || method == 0xC4)
            flags |= 0x8000;
        if (pImpl->m_transparency >> 24) flags |= 0x2000;
        pFiler->writeInt16(std::int16_t(flags));
        if (book)
            pFiler->writeHardPointerId(pImpl->m_colorBookColorId);
        else if (flags & 0x8000)
            pFiler->writeInt32(std::int32_t(pImpl->m_entityColor.color()));
        if (flags & 0x2000) writeTransparencyDwg(pImpl->m_transparency, pFiler);
    }
    // 5. Linetype scale.
    pFiler->writeDouble(pImpl->m_linetypeScale);
    // 6. The R13 and R14 forms end with the invisibility.
    if (before(version, WzDwgVersion::R2000))
    {
        pFiler->writeInt16(std::int16_t((pImpl->m_entityFlags & WzDbEntityImpl::kInvisible) ? 1 : 0));
        return;
    }
    // 7. Layer and linetype.
    pFiler->writeHardPointerId(filedLayer(pImpl));
    int linetypeCode = 3;
    if (isByLayerLinetype(pImpl))
        linetypeCode = 0;
    else if (pDb && pImpl->m_linetypeId == pDb->impl()->m_linetypeByBlockId)
        linetypeCode = 1;
    else if (pDb && pImpl->m_linetypeId == pDb->impl()->m_linetypeContinuousId)
        linetypeCode = 2;
    writePair(pFiler, linetypeCode);
    if (linetypeCode == 3) pFiler->writeHardPointerId(pImpl->m_linetypeId);
    // 8. Material and shadows.
    if (since(version, WzDwgVersion::R2007))
    {
        int kind = pImpl->materialMode();
        const WzDbObjectId material = pImpl->m_materialId;
        if (!material.isNull() && pDb)
        {
            if (material == pDb->byLayerMaterialId())
                kind = 0;
            else if (material == pDb->byBlockMaterialId())
                kind = 1;
            else if (material == pDb->globalMaterialId())
                kind = 2;
            else
                kind = 3;
        }
        else if (!material.isNull())
            kind = 3;
        writePair(pFiler, kind);
        if (kind == 3) pFiler->writeHardPointerId(material);
        pFiler->writeUInt8(std::uint8_t(pImpl->m_entityFlags & 0x3));
    }
    // 9. Plot style: the type is first + 2 x second.
    const int type = pImpl->m_plotStyleNameType < 0 ? 0 : pImpl->m_plotStyleNameType & 3;
    pFiler->writeBool((type & 1) != 0);
    pFiler->writeBool((type & 2) != 0);
    if (type == 3) pFiler->writeHardPointerId(pImpl->m_plotStyleNameId);
    // 10. Visual styles.
    if (since(version, WzDwgVersion::AC1024))
        for (const WzDbObjectId& id : pImpl->m_visualStyleIds)
        {
            pFiler->writeBool(!id.isNull());
            if (!id.isNull()) pFiler->writeHardPointerId(id);
        }
    // 11. Invisibility, 12. lineweight.
    pFiler->writeInt16(std::int16_t((pImpl->m_entityFlags & WzDbEntityImpl::kInvisible) ? 1 : 0));
    pFiler->writeUInt8(pImpl->m_lineWeightIndex);
}

WzResult WzDbEntity::readDwgFields(WzDbDwgFiler* pFiler)
{
    requireWriteOpen(true, true);
    WzDbEntityImpl* pImpl = implOf(this);
    const int version = pFiler->fileVersion();
    if (pFiler->kind() != WzDbFiler::FileFiler)
    {
        const WzResult result = WzDbObject::readDwgFields(pFiler);
        if (result != eOk) return result;
        pImpl->m_colorBookColorId = pFiler->readHardPointerId();
        pImpl->m_entityColor = WzCmEntityColor(std::uint32_t(pFiler->readInt32()));
        pImpl->m_transparency = std::uint32_t(pFiler->readInt32());
        pImpl->m_linetypeScale = pFiler->readDouble();
        pImpl->m_layerId = pFiler->readHardPointerId();
        pImpl->m_linetypeId = pFiler->readHardPointerId();
        pImpl->m_plotStyleNameType = std::int8_t(pFiler->readUInt8());
        pImpl->m_setFlags |= WzDbEntityImpl::kPlotStyleSet;
        pImpl->m_plotStyleNameId = pFiler->readHardPointerId();
        for (WzDbObjectId& id : pImpl->m_visualStyleIds) id = pFiler->readHardPointerId();
        pImpl->m_materialId = pFiler->readHardPointerId();
        pImpl->m_entityFlags = std::uint8_t(std::uint16_t(pFiler->readInt16()) & 0x1F);
        pImpl->m_lineWeightIndex = pFiler->readUInt8();
        pImpl->m_setFlags = pFiler->readUInt8();
        const int kind = pFiler->kind();
        if (kind == WzDbFiler::PageFiler)
        {
            const WzDbObjectId previous = pFiler->readSoftPointerId();
            const WzDbObjectId next = pFiler->readSoftPointerId();
            pImpl->setEntityLinks(previous, next);
        }
        if (kind == WzDbFiler::CopyFiler || kind == WzDbFiler::UndoFiler || kind == WzDbFiler::BagFiler ||
            kind == WzDbFiler::PageFiler || kind == WzDbFiler::DeepCloneFiler || kind == WzDbFiler::WblockCloneFiler)
        {
            // The count is trusted only as far as the bytes are there: the
            // filer's read of the bytes fails first on a short stream.
            const std::uint32_t n = std::uint32_t(pFiler->readInt32());
            WzArray<std::uint8_t> bytes;
            std::uint8_t chunk[4096];
            for (std::uint32_t done = 0; done < n;)
            {
                const std::uint32_t step = n - done < sizeof(chunk) ? n - done : std::uint32_t(sizeof(chunk));
                pFiler->readBytes(chunk, step);
                bytes.insertRange(bytes.end(), chunk, chunk + step);
                done += step;
            }
            pImpl->m_graphicsData = bytes;
        }
        if (pFiler->readBool())
        {
            // Context data of unknown length cannot be passed over.
            WzDbContextDataSet* pSet = pImpl->contextDataSet();
            if (!pSet) throw WzError(eObjectImproperlyRead);
            pSet->readFromFiler(this, pFiler);
        }
        return eOk;
    }

    pImpl->m_setFlags = WzDbEntityImpl::kAllFileSet;
    WzDbDatabase* pDb = pFiler->database() ? pFiler->database() : pImpl->m_pDatabase;
    // 1. Entity mode.
    const int mode = readPair(pFiler);
    if (mode == 0)
    {
        const WzResult result = WzDbObject::readDwgFields(pFiler);
        if (result != eOk) return result;
    }
    else
    {
        pImpl->setOwnerIdRaw(mode == 2 ? modelSpaceOf(pDb) : paperSpaceOf(pDb));
        pImpl->readReactorsAndExtDict(pFiler);
    }
    WzDbObjectId layer, linetype;
    // Whether the file names the linetype by handle (ByLayer, ByBlock and
    // Continuous are implied by codes).
    bool linetypeByHandle = false;
    // 2. Layer and linetype of the R13 and R14 forms.
    if (before(version, WzDwgVersion::R2000))
    {
        layer = pFiler->readHardPointerId();
        linetypeByHandle = !pFiler->readBool();
        linetype = linetypeByHandle ? pFiler->readHardPointerId() : (pDb ? pDb->byLayerLinetypeId() : WzDbObjectId());
    }
    // 3. Neighbours.
    if (before(version, WzDwgVersion::R2004))
    {
        if (!pImpl->m_id.isNull())
        {
            WzDbObjectId previous, next;
            if (pFiler->readBool())
            {
                const std::uint64_t h = pImpl->m_id.handleRef().value();
                if (pDb)
                {
                    if (h > 1) previous = pDb->objectIdForHandle(WzDbHandle(h - 1), false);
                    if (h + 1 != 0) next = pDb->objectIdForHandle(WzDbHandle(h + 1), false);
                }
            }
            else
            {
                previous = pFiler->readSoftPointerId();
                next = pFiler->readSoftPointerId();
            }
            if (!previous.isNull() || !next.isNull()) pImpl->setEntityLinks(previous, next);
            if (!next.isNull()) pFiler->addReference(next, WzDb::kSoftOwnershipRef);
        }
        else
        {
            pFiler->readInt32();
            pFiler->readInt32();
        }
    }
    // 4. Colour.
    {
        const std::uint16_t word = std::uint16_t(pFiler->readInt16());
        std::int16_t index = std::int16_t(before(version, WzDwgVersion::R2004) ? word : (word & 0x1FF));
        checkColorIndexOnRead(index, pFiler, this);
        pImpl->m_entityColor.setColorIndex(std::uint16_t(index));
        if (since(version, WzDwgVersion::R2004))
        {
            if (word & 0x8000)
            {
                if (word & 0x4000)
                    pImpl->m_colorBookColorId = pFiler->readHardPointerId();
                else
                    pImpl->m_entityColor = WzCmEntityColor(std::uint32_t(pFiler->readInt32()));
            }
            if (word & 0x2000) pImpl->m_transparency = readTransparencyDwg(pFiler);
        }
    }
    // 5. Linetype scale; a non-finite scale from a file is no scale.
    pImpl->m_linetypeScale = pFiler->readDouble();
    if (!std::isfinite(pImpl->m_linetypeScale))
    {
        pImpl->m_linetypeScale = 1.0;
        if (WzDbAuditInfo* pAudit = controllerAudit(pFiler))
        {
            pAudit->errorsFound(1);
            pAudit->errorsFixed(1);
        }
        else if (WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr)
            pServices->warning(eInvalidInput, pImpl->m_id.stub());
    }
    if (before(version, WzDwgVersion::R2000))
    {
        // 6. Invisibility ends the R13 and R14 forms.
        if (std::uint16_t(pFiler->readInt16()) & 1)
            pImpl->m_entityFlags |= WzDbEntityImpl::kInvisible;
        else
            pImpl->m_entityFlags &= std::uint8_t(~WzDbEntityImpl::kInvisible);
    }
    else
    {
        // 7. Layer and linetype.
        layer = pFiler->readHardPointerId();
        switch (readPair(pFiler))
        {
        case 0: linetype = pDb ? pDb->byLayerLinetypeId() : WzDbObjectId(); break;
        case 1: linetype = pDb ? pDb->impl()->m_linetypeByBlockId : WzDbObjectId(); break;
        case 2: linetype = pDb ? pDb->impl()->m_linetypeContinuousId : WzDbObjectId(); break;
        default:
            linetype = pFiler->readHardPointerId();
            linetypeByHandle = true;
            break;
        }
        // 8. Material and shadows.
        if (since(version, WzDwgVersion::R2007))
        {
            const int kind = readPair(pFiler);
            pImpl->setMaterialMode(WzDbEntityImpl::MaterialMode(kind));
            pImpl->m_materialId = kind == 3 ? pFiler->readHardPointerId() : WzDbObjectId();
            const std::uint8_t shadows = pFiler->readUInt8();
            pImpl->m_entityFlags = std::uint8_t((pImpl->m_entityFlags & ~0x3u) | (shadows & 0x3u));
        }
        // 9. Plot style.
        const bool first = pFiler->readBool();
        const bool second = pFiler->readBool();
        const int type = (first ? 1 : 0) + (second ? 2 : 0);
        pImpl->m_plotStyleNameType = std::int8_t(type);
        pImpl->m_plotStyleNameId = type == 3 ? pFiler->readHardPointerId() : WzDbObjectId();
        pImpl->m_setFlags |= WzDbEntityImpl::kPlotStyleSet;
        // 10. Visual styles.
        if (since(version, WzDwgVersion::AC1024))
            for (WzDbObjectId& id : pImpl->m_visualStyleIds)
                if (pFiler->readBool()) id = pFiler->readHardPointerId();
        // 11. Invisibility, 12. lineweight.
        if (std::uint16_t(pFiler->readInt16()) & 1)
            pImpl->m_entityFlags |= WzDbEntityImpl::kInvisible;
        else
            pImpl->m_entityFlags &= std::uint8_t(~WzDbEntityImpl::kInvisible);
        pImpl->m_lineWeightIndex = pFiler->readUInt8();
    }

    // The references are tested after the read: a missing layer leaves the
    // entity on layer "0", a missing linetype makes it ByLayer.
    const bool resident = !pImpl->m_id.isNull();
    if (!layer.isNull() && layer.isValid())
        pImpl->setLayerId(layer);
    else if (resident)
    {
        pImpl->m_layerId.setNull();
        reportMissingReference(pFiler, this, eLayerId, eSetToDefaultLayer, u"0", eInvalidLayer);
    }
    if (!linetype.isNull() && linetype.isValid() && !linetype.isErased())
        pImpl->setLinetypeId(linetype);
    else
    {
        if (resident && linetypeByHandle)
            reportMissingReference(pFiler, this, eLineTypeId, eSetToDefaultLineType, u"ByLayer",
                                   eUndefinedLineType);
        pImpl->m_linetypeId = pDb ? pDb->byLayerLinetypeId() : WzDbObjectId();
    }
    return eOk;
}

// --- DXF ------------------------------------------------------------------------------

void WzDbEntityImpl::readDxfGroup(WzDbObject* pObject, WzDbDxfFiler* pFiler, int groupCode,
                                  WzArray<std::uint8_t>* pGraphics)
{
    auto* pEntity = static_cast<WzDbEntity*>(pObject);
    WzDbDatabase* pDb = m_pDatabase ? m_pDatabase : pFiler->database();
    switch (groupCode)
    {
    case 6:
    {
        // A name the table does not hold becomes ByLayer.
        const WzString name = pFiler->readStringValue();
        WzDbObjectId id = pDb ? findSymbolRecord(pDb->linetypeTableId(), name) : WzDbObjectId();
        if (id.isNull())
        {
            id = pDb ? pDb->byLayerLinetypeId() : WzDbObjectId();
            if (WzDbAuditInfo* pAudit = controllerAudit(pFiler))
            {
                pAudit->reportError(pEntity, formatMessageArgs(eLineTypeName, name.chars()),
                                    WzString(messageText(eInvalid)),
                                    formatMessageArgs(eSetToDefaultLineType, u"ByLayer"));
                pAudit->errorsFound(1);
                pAudit->errorsFixed(1);
            }
        }
        setLinetypeId(id);
        break;
    }
    case 8:
    {
        WzString name = pFiler->readStringValue();
        WzDbObjectId id;
        if (name.isEmpty())
            id = pDb ? pDb->impl()->m_layerZeroId : WzDbObjectId();
        else if (pDb)
        {
            id = findSymbolRecord(pDb->layerTableId(), name);
            if (id.isNull())
            {
                name.trimLeft();
                name.trimRight();
                id = findSymbolRecord(pDb->layerTableId(), name);
            }
        }
        if (!id.isNull())
            setLayerId(id);
        else
            applyDxfLoadResolver(newMissingLayerResolver(name, m_id), pFiler);
        break;
    }
    case 39: setThickness(pFiler->readDouble()); break;
    case 48:
    {
        const double scale = pFiler->readDouble();
        m_linetypeScale = std::isfinite(scale) ? scale : 1.0;
        break;
    }
    case 60:
        if (pFiler->readInt16())
            m_entityFlags |= kInvisible;
        else
            m_entityFlags &= std::uint8_t(~kInvisible);
        break;
    case 62:
    case 420:
    case 430:
    {
        pFiler->pushBackGroup();
        WzCmColor color;
        color.readDxf(pFiler);
        if (color.colorMethod() > WzCmEntityColor::kByColor && color.colorIndex() == 257) color.setColorIndex(256);
        m_entityColor = WzCmEntityColor(color.color());
        if (!color.colorName().isEmpty()) applyDxfLoadResolver(newColorNameResolver(m_id, color.dxfBookColorName()), pFiler);
        break;
    }
    case 67:
    {
        const WzDbObjectId owner = ownerId();
        const std::int16_t paper = pFiler->readInt16();
        if (paper && owner == modelSpaceOf(pDb) && !paperSpaceOf(pDb).isNull())
            setOwnerIdRaw(paperSpaceOf(pDb));
        else if (!paper && owner == paperSpaceOf(pDb) && !modelSpaceOf(pDb).isNull())
            setOwnerIdRaw(modelSpaceOf(pDb));
        break;
    }
    case 284: m_entityFlags = std::uint8_t((m_entityFlags & ~0x3u) | (std::uint8_t(pFiler->readInt8()) & 0x3u)); break;
    case 310:
    {
        const WzArray<std::uint8_t> chunk = pFiler->readBinaryChunk();
        if (pGraphics) pGraphics->append(chunk);
        break;
    }
    case 347:
    {
        const WzDbObjectId id = pFiler->readObjectId();
        m_materialId = id;
        setMaterialMode(id.isNull() ? kMaterialByLayer : kMaterialNone);
        break;
    }
    case 348: m_visualStyleIds[0] = pFiler->readObjectId(); break;
    case 370: m_lineWeightIndex = std::uint8_t(indexFromLineweight(pFiler->readInt16())); break;
    case 380:
        m_plotStyleNameType = std::int8_t(pFiler->readInt16() & 0xFF);
        m_setFlags |= kPlotStyleSet;
        break;
    case 390:
        m_plotStyleNameId = pFiler->readObjectId();
        m_plotStyleNameType = 3;
        m_setFlags |= kPlotStyleSet;
        break;
    case 440: m_transparency = std::uint32_t(pFiler->readInt32()); break;
    default: break;
    }
}

WzResult WzDbEntity::readDxf(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    // Entities of a file belong to model space unless their data says otherwise.
    if (pFiler->kind() == WzDbFiler::FileFiler && isDatabaseResident())
    {
        const WzDbObjectId modelSpace = modelSpaceOf(pFiler->database());
        if (!modelSpace.isNull()) implOf(this)->setOwnerIdRaw(modelSpace);
    }
    return WzDbObject::readDxf(pFiler);
}

WzResult WzDbEntity::readDxfFields(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbObject::readDxfFields(pFiler);
    if (result != eOk) return result;
    if (pFiler->nextGroupCode() != 100) 
    {
        pFiler->pushBackGroup();
        return eOk;
    }
    if (!pFiler->valueIsText(u"AcDbEntity"))
    {
        pFiler->pushBackGroup();
        return eOk;
    }
    WzDbEntityImpl* pImpl = implOf(this);
    if (pFiler->kind() == WzDbFiler::FileFiler)
    {
        pImpl->m_setFlags = WzDbEntityImpl::kAllFileSet;
        WzDbDatabase* pDb = pFiler->database();
        if (isDatabaseResident() && !modelSpaceOf(pDb).isNull() && pImpl->ownerId() == paperSpaceOf(pDb))
            pImpl->setOwnerIdRaw(modelSpaceOf(pDb));
    }
    WzArray<std::uint8_t> graphics;
    while (!pFiler->isAtEndOfData())
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) break;
        pImpl->readDxfGroup(this, pFiler, code, &graphics);
    }
    if (!graphics.isEmpty()) pImpl->m_graphicsData = graphics;
    return eOk;
}

void WzDbEntity::writeDxf(WzDbDxfFiler* pFiler) const
{
    if (before(pFiler->fileVersion(), WzDwgVersion::R13))
    {
        const WzRxClass* pClass = dynamicClass();
        const WzDbClass::Id id = pClass ? wzDbClassIdOf(pClass->className()) : WzDbClass::kCount;
        const int type = id == WzDbClass::kCount ? -1 : wzDbClassDwgType(id);
        if (type <= 0 || type > kLastR12EntityType) return;
    }
    WzDbObject::writeDxf(pFiler);
}

WzResult WzDbEntity::readDxfFieldsR12(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    WzDbEntityImpl* pImpl = implOf(this);
    WzArray<std::uint8_t> graphics;
    for (;;)
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) break;
        if (code == 0 || code == 1001)
        {
            pFiler->pushBackGroup();
            break;
        }
        pImpl->readDxfGroup(this, pFiler, code, &graphics);
    }
    return eOk;
}

void WzDbEntity::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    WzDbObject::writeDxfFields(pFiler);
    WzDbEntityImpl* pImpl = implOf(this);
    WzDbDatabase* pDb = pImpl->m_pDatabase ? pImpl->m_pDatabase : pFiler->database();
    const int version = pFiler->fileVersion();
    pFiler->writeString(100, WzString(u"AcDbEntity"));
    const WzDbObjectId owner = pImpl->ownerId();
    if (pFiler->kind() == WzDbFiler::BagFiler)
        pFiler->writeInt16(67, std::int16_t(!owner.isNull() && owner != modelSpaceOf(pDb) ? 1 : 0));
    else if (!owner.isNull() && owner == paperSpaceOf(pDb))
        pFiler->writeInt16(67, 1);
    const WzDbObjectId layer = pImpl->layerId();
    if (!layer.isNull() && !layer.isErased()) pFiler->writeString(8, symbolRecordName(layer));
    if (!pImpl->m_linetypeId.isNull() && !isByLayerLinetype(pImpl))
    {
        const bool upper = before(version, WzDwgVersion::R2000);
        if (pDb && pImpl->m_linetypeId == pDb->impl()->m_linetypeContinuousId)
            pFiler->writeString(6, WzString(upper ? u"CONTINUOUS" : u"Continuous"));
        else if (pDb && pImpl->m_linetypeId == pDb->impl()->m_linetypeByBlockId)
            pFiler->writeString(6, WzString(upper ? u"BYBLOCK" : u"ByBlock"));
        else
            pFiler->writeString(6, symbolRecordName(pImpl->m_linetypeId));
    }
    if (since(version, WzDwgVersion::R2007))
    {
        const bool set = !pImpl->m_materialId.isNull() || pImpl->materialMode() != 0;
        const WzDbObjectId material = pImpl->materialId();
        if (pFiler->wantsDefaultValues() || (set && (!pDb || material != pDb->byLayerMaterialId())))
            pFiler->writeObjectId(347, material);
    }
    WzCmColor color = colorWithColorBook();
    if (color.colorMethod() > WzCmEntityColor::kByColor && color.colorIndex() == 257) color.setColorIndex(256);
    const bool byLayer = color.colorMethod() == WzCmEntityColor::kByLayer ||
                         (color.colorMethod() == WzCmEntityColor::kByACI && color.colorIndex() == 256);
    if (!byLayer || pFiler->wantsDefaultValues()) color.writeDxf(pFiler);
    if (since(version, WzDwgVersion::R2004) && pImpl->m_transparency > 0xFFFFFF)
        pFiler->writeInt32(440, std::int32_t(pImpl->m_transparency));
    if (pImpl->m_entityFlags & WzDbEntityImpl::kInvisible) pFiler->writeInt16(60, 1);
    if (pImpl->m_linetypeScale != 1.0 || pFiler->wantsDefaultValues()) pFiler->writeDouble(48, pImpl->m_linetypeScale);
    if (since(version, WzDwgVersion::R2000))
    {
        if (pImpl->m_lineWeightIndex != 29 || pFiler->wantsDefaultValues())
            pFiler->writeInt16(370, std::int16_t(lineweightFromIndex(pImpl->m_lineWeightIndex)));
        if (pImpl->m_plotStyleNameType == 1 || pImpl->m_plotStyleNameType == 2)
            pFiler->writeInt16(380, pImpl->m_plotStyleNameType);
        if (pImpl->m_plotStyleNameType == 3) pFiler->writeObjectId(390, pImpl->m_plotStyleNameId);
        if (since(version, WzDwgVersion::R2007) && ((pImpl->m_entityFlags & 3) || pFiler->wantsDefaultValues()))
            pFiler->writeInt8(284, std::int8_t(pImpl->m_entityFlags & 3));
    }
    // A class other programs may not know carries a picture of itself.
    if (needsProxyGraphics(this, pDb))
    {
        WzArray<std::uint8_t> graphics;
        pImpl->makeProxyGraphics(const_cast<WzDbEntity*>(this), graphics, version);
        if (!graphics.isEmpty())
        {
            if (before(version, WzDwgVersion::R2010))
                pFiler->writeInt32(92, std::int32_t(graphics.length()));
            else
                pFiler->writeInt64(160, std::int64_t(graphics.length()));
            pFiler->writeBinaryChunk(310, graphics);
        }
    }
}

void WzDbEntity::writeDxfFieldsR12(WzDbDxfFiler* pFiler) const
{
    WzDbEntityImpl* pImpl = static_cast<WzDbEntityImpl*>(requireReadOpen());
    WzDbDatabase* pDb = pImpl->m_pDatabase ? pImpl->m_pDatabase : pFiler->database();
    const int version = pFiler->fileVersion();
    if (since(version, WzDwgVersion::AC1005) && !((version == WzDwgVersion::AC1005 || version == WzDwgVersion::AC1006) && isSingleWriteRecord()) && !pImpl->m_id.isNull())
        pFiler->writeHandle(5, pImpl->m_id.handleRef().value());
    // The owner chain decides the space; the walk ends at an id seen before.
    const WzDbObjectId modelSpace = modelSpaceOf(pDb), paperSpace = paperSpaceOf(pDb);
    WzDbObjectIdArray seen;
    for (WzDbObjectId id = pImpl->ownerId(); !id.isNull() && !seen.contains(id);)
    {
        if (id == paperSpace)
        {
            pFiler->writeInt16(67, 1);
            break;
        }
        if (id == modelSpace) break;
        seen.append(id);
        const WzDbObjectPtr pOwner = id.open(WzDb::kForRead, true);
        if (!pOwner) break;
        id = pOwner->ownerId();
    }
    pFiler->writeString(8, symbolRecordName(pImpl->layerId()));
    if (!pImpl->m_linetypeId.isNull() && !isByLayerLinetype(pImpl))
    {
        if (pDb && pImpl->m_linetypeId == pDb->impl()->m_linetypeContinuousId)
            pFiler->writeString(6, WzString(u"CONTINUOUS"));
        else if (pDb && pImpl->m_linetypeId == pDb->impl()->m_linetypeByBlockId)
            pFiler->writeString(6, WzString(u"BYBLOCK"));
        else
            pFiler->writeString(6, symbolRecordName(pImpl->m_linetypeId));
    }
    if (pImpl->m_entityColor.colorMethod() != WzCmEntityColor::kByLayer)
        pFiler->writeInt16(62, std::int16_t(pImpl->m_entityColor.colorIndex()));
}
