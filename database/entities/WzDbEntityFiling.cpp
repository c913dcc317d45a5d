// The data every entity files before its own: entity mode and owner, colour,
// transparency, linetype scale, layer, linetype, material, shadows, plot
// style, visual styles, visibility and lineweight, in the DWG file form (by
// version code), the raw form of the in-memory filers and the DXF forms. The
// order of every form is the one list of WzDbEntity.fields.def.

#include "database/annotation/WzDbContextDataSet.h"
#include <cmath>

#include "database/audit/WzDbAuditInfo.h"
#include "database/entities/WzDbEntity.h"
#include "database/registry/WzDbClassTable.h"
#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDbFilerController.h"
#include "database/entities/WzDbEntityResolvers.h"
#include "database/filing/WzDbFieldTable.h"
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

bool inMemory(WzDbFiler::Kind kind) noexcept { return kind != WzDbFiler::FileFiler; }
bool inFile(WzDbFiler::Kind kind) noexcept { return kind == WzDbFiler::FileFiler; }
// The in-memory kinds that carry the entity's graphics.
bool carriesGraphics(WzDbFiler::Kind kind) noexcept
{
    return kind == WzDbFiler::CopyFiler || kind == WzDbFiler::UndoFiler || kind == WzDbFiler::BagFiler ||
           kind == WzDbFiler::PageFiler || kind == WzDbFiler::DeepCloneFiler || kind == WzDbFiler::WblockCloneFiler;
}

// What the rows and steps of WzDbEntity.fields.def file: the entity's record,
// and what a file's read holds until the references are tested.
struct EntityFiling
{
    // The steps check the numbers they refuse; the rest is taken as it comes.
    static constexpr bool kChecksItsNumbers = true;

    EntityFiling(const WzDbEntity& e, WzDbEntityImpl& i, WzDbDatabase* db)
        : entity(const_cast<WzDbEntity&>(e)), impl(i), pDb(db)
    {
    }
    const WzDbObjectImpl* filedObject() const noexcept { return &impl; }

    WzDbEntity& entity;
    WzDbEntityImpl& impl;
    WzDbDatabase* pDb;
    // The R12 writer's forms.
    bool r12 = false;
    // Where a DXF read collects the 310 data; null where it is passed over.
    WzArray<std::uint8_t>* pGraphics = nullptr;
    // A file's layer and linetype, tested after the read.
    WzDbObjectId layer, linetype;
    // Whether the file names the linetype by handle (ByLayer, ByBlock and
    // Continuous are implied by codes).
    bool linetypeByHandle = false;
    // The values the reads take before storing them through the entity.
    WzDbObjectId visualStyle, previous, next;
    std::int16_t invisible = 0;
    std::int16_t paper = 0;
    std::uint8_t shadows = 0;
    double thickness = 0.0;
};

// Whether the DXF writer names the entity's layer.
bool hasFiledLayer(WzDbEntityImpl& impl)
{
    const WzDbObjectId layer = impl.layerId();
    return !layer.isNull() && !layer.isErased();
}

void setInvisible(WzDbEntityImpl& impl, bool invisible)
{
    if (invisible)
        impl.m_entityFlags |= WzDbEntityImpl::kInvisible;
    else
        impl.m_entityFlags &= std::uint8_t(~WzDbEntityImpl::kInvisible);
}

// --- The in-memory form ---

struct EntityObjectBase
{
    static WzResult readDwg(WzDbDwgFiler* pFiler, EntityFiling& r) { return r.entity.WzDbObject::readDwgFields(pFiler); }
    static void writeDwg(WzDbDwgFiler* pFiler, const EntityFiling& r) { r.entity.WzDbObject::writeDwgFields(pFiler); }
};

// The layer filed: the entity's own, else layer "0".
struct EntityLayerId : wzfields::StoredAsRead
{
    static WzDbObjectId written(WzDbDwgFiler*, const EntityFiling& r) { return filedLayer(&r.impl); }
};

struct EntityLinetypeId : wzfields::StoredAsRead
{
    static WzDbObjectId written(WzDbDwgFiler*, const EntityFiling& r) { return r.impl.linetypeId(); }
};

struct EntityPlotStyleTypeRead
{
    static void after(WzDbDwgFiler*, EntityFiling& r) { r.impl.m_setFlags |= WzDbEntityImpl::kPlotStyleSet; }
    static void after(WzDbDxfFiler*, EntityFiling&) {}
};

// A DXF 390 names the plot style, so the type is by name.
struct EntityPlotStyleIdRead
{
    static void after(WzDbDwgFiler*, EntityFiling&) {}
    static void after(WzDbDxfFiler*, EntityFiling& r)
    {
        r.impl.m_plotStyleNameType = 3;
        r.impl.m_setFlags |= WzDbEntityImpl::kPlotStyleSet;
    }
};

// The three visual styles; DXF 348 names the first (read only: the writer
// files none).
template <int Index> struct EntityVisualStyle
{
    template <class F> static void after(F*, EntityFiling& r) { r.impl.setVisualStyleId(Index, r.visualStyle); }
    static WzDbObjectId written(WzDbDwgFiler*, const EntityFiling& r) { return r.impl.visualStyleId(Index); }
};
using EntityVisualStyleDxf = EntityVisualStyle<0>;

// The entity's neighbours in its block, as a page filer holds them.
struct EntityPreviousLink : wzfields::StoredAsRead
{
    static WzDbObjectId written(WzDbDwgFiler*, const EntityFiling& r) { return r.entity.previousEntityLink(); }
};
struct EntityPageLinks
{
    template <class F> static void after(F*, EntityFiling& r) { r.impl.setEntityLinks(r.previous, r.next); }
    static WzDbObjectId written(WzDbDwgFiler*, const EntityFiling& r) { return r.entity.nextEntityLink(); }
};

struct EntityGraphics
{
    static void readDwg(WzDbDwgFiler* pFiler, EntityFiling& r)
    {
        // The count is trusted only as far as the bytes are there: the
        // filer's read of the bytes fails first on a short stream.
        const std::uint32_t n = std::uint32_t(pFiler->readInt32());
        r.impl.setGraphicsBytes(readBytesInSteps(pFiler, n));
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const EntityFiling& r)
    {
        const WzArray<std::uint8_t>& bytes = r.impl.graphicsBytes();
        const std::uint32_t n = bytes.length();
        pFiler->writeInt32(std::int32_t(n));
        if (n) pFiler->writeBytes(bytes.asArrayPtr(), n);
    }
};

// Entities that keep context data file their set after the flag.
struct EntityContextData
{
    static void readDwg(WzDbDwgFiler* pFiler, EntityFiling& r)
    {
        if (!pFiler->readBool()) return;
        // Context data of unknown length cannot be passed over.
        WzDbContextDataSet* pSet = r.impl.contextDataSet();
        if (!pSet) throw WzError(eObjectImproperlyRead);
        pSet->readFromFiler(&r.entity, pFiler);
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const EntityFiling& r)
    {
        const WzDbContextDataSet* pSet = wzContextDataSet(&r.entity);
        pFiler->writeBool(pSet != nullptr);
        if (pSet) pSet->writeToFiler(pFiler);
    }
};

// --- The file form ---

// The entity mode: the space blocks need no owner id.
struct EntityMode
{
    static WzResult readDwg(WzDbDwgFiler* pFiler, EntityFiling& r)
    {
        r.impl.m_setFlags = WzDbEntityImpl::kAllFileSet;
        const int mode = readPair(pFiler);
        if (mode == 0) return r.entity.WzDbObject::readDwgFields(pFiler);
        r.impl.setOwnerIdRaw(mode == 2 ? modelSpaceOf(r.pDb) : paperSpaceOf(r.pDb));
        r.impl.readReactorsAndExtDict(pFiler);
        return eOk;
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const EntityFiling& r)
    {
        r.entity.requireReadOpen();
        const WzDbObjectId owner = r.impl.ownerId();
        if (!owner.isNull() && owner == modelSpaceOf(r.pDb))
        {
            writePair(pFiler, 2);
            r.impl.writeReactorsAndExtDict(pFiler);
        }
        else if (!owner.isNull() && owner == paperSpaceOf(r.pDb))
        {
            writePair(pFiler, 1);
            r.impl.writeReactorsAndExtDict(pFiler);
        }
        else
        {
            writePair(pFiler, 0);
            r.entity.WzDbObject::writeDwgFields(pFiler);
        }
    }
};

struct EntityLayerAndLinetypeR14
{
    static void readDwg(WzDbDwgFiler* pFiler, EntityFiling& r)
    {
        r.layer = pFiler->readHardPointerId();
        r.linetypeByHandle = !pFiler->readBool();
        r.linetype = r.linetypeByHandle ? pFiler->readHardPointerId()
                                        : (r.pDb ? r.pDb->byLayerLinetypeId() : WzDbObjectId());
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const EntityFiling& r)
    {
        pFiler->writeHardPointerId(filedLayer(&r.impl));
        const bool byLayer = isByLayerLinetype(&r.impl);
        pFiler->writeBool(byLayer);
        if (!byLayer) pFiler->writeHardPointerId(r.impl.m_linetypeId);
    }
};

// The previous and next entity; the pair is handed over to the file and not
// kept.
struct EntityNeighbours
{
    static void readDwg(WzDbDwgFiler* pFiler, EntityFiling& r)
    {
        WzDbEntityImpl& impl = r.impl;
        if (impl.m_id.isNull())
        {
            pFiler->readInt32();
            pFiler->readInt32();
            return;
        }
        WzDbObjectId previous, next;
        if (pFiler->readBool())
        {
            const std::uint64_t h = impl.m_id.handleRef().value();
            if (r.pDb)
            {
                if (h > 1) previous = r.pDb->objectIdForHandle(WzDbHandle(h - 1), false);
                if (h + 1 != 0) next = r.pDb->objectIdForHandle(WzDbHandle(h + 1), false);
            }
        }
        else
        {
            previous = pFiler->readSoftPointerId();
            next = pFiler->readSoftPointerId();
        }
        if (!previous.isNull() || !next.isNull()) impl.setEntityLinks(previous, next);
        if (!next.isNull()) pFiler->addReference(next, WzDb::kSoftOwnershipRef);
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const EntityFiling& r)
    {
        WzDbEntityImpl& impl = r.impl;
        if (impl.m_id.isNull())
        {
            pFiler->writeInt32(0);
            pFiler->writeInt32(0);
            return;
        }
        const WzDbObjectId previous = r.entity.previousEntityLink();
        const WzDbObjectId next = r.entity.nextEntityLink();
        const std::uint64_t h = impl.m_id.handleRef().value();
        const bool adjacent = !previous.isNull() && !next.isNull() && previous.handleRef().value() == h - 1 &&
                              next.handleRef().value() == h + 1;
        pFiler->writeBool(adjacent);
        if (!adjacent)
        {
            pFiler->writeSoftPointerId(previous);
            pFiler->writeSoftPointerId(next);
        }
        impl.shareEntityLinks(nullptr);
    }
};

// The colour: an index word before 2004; from 2004 on flags over the index
// tell whether a colour-book id or a colour word and a transparency follow.
// DXF: 62, 420 and 430 through the colour's reader and writer; the R12
// writer files the index unless ByLayer.
struct EntityColor
{
    static void readDwg(WzDbDwgFiler* pFiler, EntityFiling& r)
    {
        WzDbEntityImpl& impl = r.impl;
        const int version = pFiler->fileVersion();
        const std::uint16_t word = std::uint16_t(pFiler->readInt16());
        std::int16_t index = std::int16_t(before(version, WzDwgVersion::R2004) ? word : (word & 0x1FF));
        checkColorIndexOnRead(index, pFiler, &r.entity);
        impl.m_entityColor.setColorIndex(std::uint16_t(index));
        if (before(version, WzDwgVersion::R2004)) return;
        if (word & 0x8000)
        {
            if (word & 0x4000)
                impl.m_colorBookColorId = pFiler->readHardPointerId();
            else
                impl.m_entityColor = WzCmEntityColor(std::uint32_t(pFiler->readInt32()));
        }
        if (word & 0x2000) impl.m_transparency = readTransparencyDwg(pFiler);
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const EntityFiling& r)
    {
        const WzDbEntityImpl& impl = r.impl;
        if (before(pFiler->fileVersion(), WzDwgVersion::R2004))
        {
            pFiler->writeInt16(std::int16_t(impl.m_entityColor.colorIndex()));
            return;
        }
        const std::uint8_t method = impl.m_entityColor.colorMethod();
        std::uint16_t flags = std::uint16_t(impl.m_entityColor.colorIndex() & 0x1FF);
        const bool book = !impl.m_colorBookColorId.isNull() && !impl.m_colorBookColorId.isErased();
        if (book)
            flags |= 0xC000;
        else if (method == WzCmEntityColor::kByColor || method == 0xC4)
            flags |= 0x8000;
        if (impl.m_transparency >> 24) flags |= 0x2000;
        pFiler->writeInt16(std::int16_t(flags));
        if (book)
            pFiler->writeHardPointerId(impl.m_colorBookColorId);
        else if (flags & 0x8000)
            pFiler->writeInt32(std::int32_t(impl.m_entityColor.color()));
        if (flags & 0x2000) writeTransparencyDwg(impl.m_transparency, pFiler);
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, EntityFiling& r)
    {
        if (code != 62 && code != 420 && code != 430) return false;
        pFiler->pushBackGroup();
        WzCmColor color;
        color.readDxf(pFiler);
        if (color.colorMethod() > WzCmEntityColor::kByColor && color.colorIndex() == 257) color.setColorIndex(256);
        r.impl.m_entityColor = WzCmEntityColor(color.color());
        if (!color.colorName().isEmpty())
            applyDxfLoadResolver(newColorNameResolver(r.impl.m_id, color.dxfBookColorName()), pFiler);
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const EntityFiling& r)
    {
        if (r.r12)
        {
            if (r.impl.m_entityColor.colorMethod() != WzCmEntityColor::kByLayer)
                pFiler->writeInt16(62, std::int16_t(r.impl.m_entityColor.colorIndex()));
            return;
        }
        WzCmColor color = r.entity.colorWithColorBook();
        if (color.colorMethod() > WzCmEntityColor::kByColor && color.colorIndex() == 257) color.setColorIndex(256);
        const bool byLayer = color.colorMethod() == WzCmEntityColor::kByLayer ||
                             (color.colorMethod() == WzCmEntityColor::kByACI && color.colorIndex() == 256);
        if (!byLayer || pFiler->wantsDefaultValues()) color.writeDxf(pFiler);
    }
};

// A non-finite scale from a file is no scale: reported on a DWG read, put
// back to 1 on a DXF read.
struct EntityLinetypeScaleCheck
{
    static void after(WzDbDwgFiler* pFiler, EntityFiling& r)
    {
        if (std::isfinite(r.impl.m_linetypeScale)) return;
        r.impl.m_linetypeScale = 1.0;
        if (WzDbAuditInfo* pAudit = controllerAudit(pFiler))
        {
            pAudit->errorsFound(1);
            pAudit->errorsFixed(1);
        }
        else if (WzDbHostAppServices* pServices = r.pDb ? r.pDb->appServices() : nullptr)
            pServices->warning(eInvalidInput, r.impl.m_id.stub());
    }
    static void after(WzDbDxfFiler*, EntityFiling& r)
    {
        if (!std::isfinite(r.impl.m_linetypeScale)) r.impl.m_linetypeScale = 1.0;
    }
};

// The linetype: ByLayer, ByBlock and Continuous by code, another by handle.
// DXF 6 by name (one the table does not hold is ByLayer); R14 and older
// files and the R12 writer name the two built-in ones in capitals.
struct EntityLinetype
{
    static void readDwg(WzDbDwgFiler* pFiler, EntityFiling& r)
    {
        WzDbDatabase* pDb = r.pDb;
        switch (readPair(pFiler))
        {
        case 0: r.linetype = pDb ? pDb->byLayerLinetypeId() : WzDbObjectId(); break;
        case 1: r.linetype = pDb ? pDb->impl()->m_linetypeByBlockId : WzDbObjectId(); break;
        case 2: r.linetype = pDb ? pDb->impl()->m_linetypeContinuousId : WzDbObjectId(); break;
        default:
            r.linetype = pFiler->readHardPointerId();
            r.linetypeByHandle = true;
            break;
        }
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const EntityFiling& r)
    {
        WzDbDatabase* pDb = r.pDb;
        int code = 3;
        if (isByLayerLinetype(&r.impl))
            code = 0;
        else if (pDb && r.impl.m_linetypeId == pDb->impl()->m_linetypeByBlockId)
            code = 1;
        else if (pDb && r.impl.m_linetypeId == pDb->impl()->m_linetypeContinuousId)
            code = 2;
        writePair(pFiler, code);
        if (code == 3) pFiler->writeHardPointerId(r.impl.m_linetypeId);
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, EntityFiling& r)
    {
        if (code != 6) return false;
        WzDbDatabase* pDb = r.pDb;
        const WzString name = pFiler->readStringValue();
        WzDbObjectId id;
        // ByLayer and ByBlock lie outside the table's name index, and files
        // of any release may name them in any case.
        if (pDb && name.compareNoCase(WzString(u"ByLayer")) == 0)
            id = pDb->byLayerLinetypeId();
        else if (pDb && name.compareNoCase(WzString(u"ByBlock")) == 0)
            id = pDb->impl()->m_linetypeByBlockId;
        else if (pDb)
            id = findSymbolRecord(pDb->linetypeTableId(), name);
        if (id.isNull())
        {
            id = pDb ? pDb->byLayerLinetypeId() : WzDbObjectId();
            if (WzDbAuditInfo* pAudit = controllerAudit(pFiler))
            {
                pAudit->reportError(&r.entity, formatMessageArgs(eLineTypeName, name.chars()),
                                    WzString(messageText(eInvalid)), formatMessageArgs(eSetToDefaultLineType, u"ByLayer"));
                pAudit->errorsFound(1);
                pAudit->errorsFixed(1);
            }
        }
        r.impl.setLinetypeId(id);
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const EntityFiling& r)
    {
        const WzDbEntityImpl& impl = r.impl;
        if (impl.m_linetypeId.isNull() || isByLayerLinetype(&r.impl)) return;
        WzDbDatabase* pDb = r.pDb;
        const bool upper = r.r12 || before(pFiler->fileVersion(), WzDwgVersion::R2000);
        if (pDb && impl.m_linetypeId == pDb->impl()->m_linetypeContinuousId)
            pFiler->writeString(6, WzString(upper ? u"CONTINUOUS" : u"Continuous"));
        else if (pDb && impl.m_linetypeId == pDb->impl()->m_linetypeByBlockId)
            pFiler->writeString(6, WzString(upper ? u"BYBLOCK" : u"ByBlock"));
        else
            pFiler->writeString(6, symbolRecordName(impl.m_linetypeId));
    }
};

// The invisibility: bit 0 of a DWG word; DXF 60 only when invisible.
struct EntityInvisibility
{
    static void after(WzDbDwgFiler*, EntityFiling& r) { setInvisible(r.impl, (std::uint16_t(r.invisible) & 1) != 0); }
    static void after(WzDbDxfFiler*, EntityFiling& r) { setInvisible(r.impl, r.invisible != 0); }
    template <class F> static std::int16_t written(F*, const EntityFiling& r)
    {
        return std::int16_t((r.impl.m_entityFlags & WzDbEntityImpl::kInvisible) ? 1 : 0);
    }
};
using EntityInvisibilityR14 = EntityInvisibility;

// The layer by name in DXF: an empty name is layer "0", one the table does
// not hold goes to the missing-layer resolver. (A step: the group's name is
// read only where it comes.)
struct EntityLayer
{
    static bool readDxf(WzDbDxfFiler* pFiler, int code, EntityFiling& r)
    {
        if (code != 8) return false;
        WzDbDatabase* pDb = r.pDb;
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
            r.impl.setLayerId(id);
        else
            applyDxfLoadResolver(newMissingLayerResolver(name, r.impl.m_id), pFiler);
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const EntityFiling& r)
    {
        if (r.r12 || hasFiledLayer(r.impl)) pFiler->writeString(8, symbolRecordName(r.impl.layerId()));
    }
};

// The material by code (ByLayer, ByBlock, Global) or handle, and the shadow
// flags; DXF 347 when set and not ByLayer.
struct EntityMaterialAndShadows
{
    static void readDwg(WzDbDwgFiler* pFiler, EntityFiling& r)
    {
        WzDbEntityImpl& impl = r.impl;
        const int kind = readPair(pFiler);
        impl.setMaterialMode(WzDbEntityImpl::MaterialMode(kind));
        impl.m_materialId = kind == 3 ? pFiler->readHardPointerId() : WzDbObjectId();
        const std::uint8_t shadows = pFiler->readUInt8();
        impl.m_entityFlags = std::uint8_t((impl.m_entityFlags & ~0x3u) | (shadows & 0x3u));
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const EntityFiling& r)
    {
        const WzDbEntityImpl& impl = r.impl;
        WzDbDatabase* pDb = r.pDb;
        int kind = impl.materialMode();
        const WzDbObjectId material = impl.m_materialId;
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
        pFiler->writeUInt8(std::uint8_t(impl.m_entityFlags & 0x3));
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, EntityFiling& r)
    {
        if (code != 347) return false;
        const WzDbObjectId id = pFiler->readObjectId();
        r.impl.m_materialId = id;
        r.impl.setMaterialMode(id.isNull() ? WzDbEntityImpl::kMaterialByLayer : WzDbEntityImpl::kMaterialNone);
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const EntityFiling& r)
    {
        if (r.r12 || !since(pFiler->fileVersion(), WzDwgVersion::R2007)) return;
        const bool set = !r.impl.m_materialId.isNull() || r.impl.materialMode() != 0;
        const WzDbObjectId material = r.impl.materialId();
        if (pFiler->wantsDefaultValues() || (set && (!r.pDb || material != r.pDb->byLayerMaterialId())))
            pFiler->writeObjectId(347, material);
    }
};

// The plot style: the type is first + 2 x second; by name (3) with its id.
// DXF 380 for the types 1 and 2 (the id row files 390).
struct EntityPlotStyle
{
    static void readDwg(WzDbDwgFiler* pFiler, EntityFiling& r)
    {
        const bool first = pFiler->readBool();
        const bool second = pFiler->readBool();
        const int type = (first ? 1 : 0) + (second ? 2 : 0);
        r.impl.m_plotStyleNameType = std::int8_t(type);
        r.impl.m_plotStyleNameId = type == 3 ? pFiler->readHardPointerId() : WzDbObjectId();
        r.impl.m_setFlags |= WzDbEntityImpl::kPlotStyleSet;
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const EntityFiling& r)
    {
        const int type = r.impl.m_plotStyleNameType < 0 ? 0 : r.impl.m_plotStyleNameType & 3;
        pFiler->writeBool((type & 1) != 0);
        pFiler->writeBool((type & 2) != 0);
        if (type == 3) pFiler->writeHardPointerId(r.impl.m_plotStyleNameId);
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, EntityFiling& r)
    {
        if (code != 380) return false;
        r.impl.m_plotStyleNameType = std::int8_t(pFiler->readInt16() & 0xFF);
        r.impl.m_setFlags |= WzDbEntityImpl::kPlotStyleSet;
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const EntityFiling& r)
    {
        if (r.r12 || !since(pFiler->fileVersion(), WzDwgVersion::R2000)) return;
        if (r.impl.m_plotStyleNameType == 1 || r.impl.m_plotStyleNameType == 2)
            pFiler->writeInt16(380, r.impl.m_plotStyleNameType);
    }
};

// The three visual styles, each behind a bit telling whether it is there.
struct EntityVisualStyles
{
    static void readDwg(WzDbDwgFiler* pFiler, EntityFiling& r)
    {
        for (int i = 0; i < 3; ++i)
            if (pFiler->readBool()) r.impl.setVisualStyleId(i, pFiler->readHardPointerId());
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const EntityFiling& r)
    {
        for (const WzDbObjectId& id : r.impl.rare().m_visualStyleIds)
        {
            pFiler->writeBool(!id.isNull());
            if (!id.isNull()) pFiler->writeHardPointerId(id);
        }
    }
};

// The references of a file are tested after the read: a missing layer
// leaves the entity on layer "0", a missing linetype makes it ByLayer.
struct EntityReferenceChecks
{
    static void readDwg(WzDbDwgFiler* pFiler, EntityFiling& r)
    {
        WzDbEntityImpl& impl = r.impl;
        const bool resident = !impl.m_id.isNull();
        if (!r.layer.isNull() && r.layer.isValid())
            impl.setLayerId(r.layer);
        else if (resident)
        {
            impl.m_layerId.setNull();
            reportMissingReference(pFiler, &r.entity, eLayerId, eSetToDefaultLayer, u"0", eInvalidLayer);
        }
        if (!r.linetype.isNull() && r.linetype.isValid() && !r.linetype.isErased())
            impl.setLinetypeId(r.linetype);
        else
        {
            if (resident && r.linetypeByHandle)
                reportMissingReference(pFiler, &r.entity, eLineTypeId, eSetToDefaultLineType, u"ByLayer",
                                       eUndefinedLineType);
            impl.m_linetypeId = r.pDb ? r.pDb->byLayerLinetypeId() : WzDbObjectId();
        }
    }
};

// --- Groups of DXF and R12 files only ---

// The R12 writer's handle, from AC1005 on (not for the single-write records
// of AC1005 and AC1006); the full writer's comes with the object base.
struct EntityHandleR12
{
    static void writeDxf(WzDbDxfFiler* pFiler, const EntityFiling& r)
    {
        const int version = pFiler->fileVersion();
        if (!r.r12 || !since(version, WzDwgVersion::AC1005) || r.impl.m_id.isNull()) return;
        if ((version == WzDwgVersion::AC1005 || version == WzDwgVersion::AC1006) && r.entity.isSingleWriteRecord())
            return;
        pFiler->writeHandle(5, r.impl.m_id.handleRef().value());
    }
};

// 67: paper space. A file's read moves the entity between the two space
// blocks; a bag filer hears 1 for any owner but model space; the R12 writer
// walks the owner chain (ending at an id seen before). 0 is written only to
// a bag filer.
struct EntitySpace
{
    static void after(WzDbDwgFiler*, EntityFiling&) {}
    static void after(WzDbDxfFiler*, EntityFiling& r)
    {
        WzDbDatabase* pDb = r.pDb;
        const WzDbObjectId owner = r.impl.ownerId();
        if (r.paper && owner == modelSpaceOf(pDb) && !paperSpaceOf(pDb).isNull())
            r.impl.setOwnerIdRaw(paperSpaceOf(pDb));
        else if (!r.paper && owner == paperSpaceOf(pDb) && !modelSpaceOf(pDb).isNull())
            r.impl.setOwnerIdRaw(modelSpaceOf(pDb));
    }
    static std::int16_t written(WzDbDxfFiler* pFiler, const EntityFiling& r)
    {
        WzDbDatabase* pDb = r.pDb;
        const WzDbObjectId owner = r.impl.ownerId();
        if (r.r12)
        {
            const WzDbObjectId modelSpace = modelSpaceOf(pDb), paperSpace = paperSpaceOf(pDb);
            WzDbObjectIdArray seen;
            for (WzDbObjectId id = owner; !id.isNull() && !seen.contains(id);)
            {
                if (id == paperSpace) return 1;
                if (id == modelSpace) break;
                seen.append(id);
                const WzDbObjectPtr pOwner = id.open(WzDb::kForRead, true);
                if (!pOwner) break;
                id = pOwner->ownerId();
            }
            return 0;
        }
        if (pFiler->kind() == WzDbFiler::BagFiler)
            return std::int16_t(!owner.isNull() && owner != modelSpaceOf(pDb) ? 1 : 0);
        return std::int16_t(!owner.isNull() && owner == paperSpaceOf(pDb) ? 1 : 0);
    }
};

// 284: the shadow flags, from 2007 on when set.
struct EntityShadows
{
    static void after(WzDbDwgFiler*, EntityFiling&) {}
    static void after(WzDbDxfFiler*, EntityFiling& r)
    {
        r.impl.m_entityFlags = std::uint8_t((r.impl.m_entityFlags & ~0x3u) | (r.shadows & 0x3u));
    }
    static std::uint8_t written(WzDbDxfFiler*, const EntityFiling& r) { return std::uint8_t(r.impl.m_entityFlags & 3); }
};

// 39: the thickness, for the entities that have one.
struct EntityThickness
{
    static void after(WzDbDwgFiler*, EntityFiling&) {}
    static void after(WzDbDxfFiler*, EntityFiling& r) { r.impl.setThickness(r.thickness); }
};

// A class other programs may not know carries a picture of itself (92 or
// 160 and 310); a read collects the 310 data where it is wanted.
struct EntityProxyGraphics
{
    static bool readDxf(WzDbDxfFiler* pFiler, int code, EntityFiling& r)
    {
        if (code != 310) return false;
        const WzArray<std::uint8_t> chunk = pFiler->readBinaryChunk();
        if (r.pGraphics) r.pGraphics->append(chunk);
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const EntityFiling& r)
    {
        if (r.r12 || !needsProxyGraphics(&r.entity, r.pDb)) return;
        const int version = pFiler->fileVersion();
        WzArray<std::uint8_t> graphics;
        r.impl.makeProxyGraphics(&r.entity, graphics, version);
        if (graphics.isEmpty()) return;
        if (before(version, WzDwgVersion::R2010))
            pFiler->writeInt32(92, std::int32_t(graphics.length()));
        else
            pFiler->writeInt64(160, std::int64_t(graphics.length()));
        pFiler->writeBinaryChunk(310, graphics);
    }
};

// The rows of WzDbEntity.fields.def as visits.
#define WZ_ROWS EntityFieldRows
#define WZ_ROWS_TABLE "database/entities/WzDbEntity.fields.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace

// --- DWG ------------------------------------------------------------------------------

void WzDbEntity::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    WzDbEntityImpl* pImpl = implOf(this);
    const EntityFiling filing(*this, *pImpl, pFiler->database() ? pFiler->database() : pImpl->m_pDatabase);
    wzfields::writeDwgTable(pFiler, filing, EntityFieldRows{});
}

WzResult WzDbEntity::readDwgFields(WzDbDwgFiler* pFiler)
{
    requireWriteOpen(true, true);
    WzDbEntityImpl* pImpl = implOf(this);
    // What a failed read set stays, as with the object base.
    EntityFiling filing(*this, *pImpl, pFiler->database() ? pFiler->database() : pImpl->m_pDatabase);
    return wzfields::readDwgRows(pFiler, filing, EntityFieldRows{});
}

// --- DXF ------------------------------------------------------------------------------

void WzDbEntityImpl::readDxfGroup(WzDbObject* pObject, WzDbDxfFiler* pFiler, int groupCode,
                                  WzArray<std::uint8_t>* pGraphics)
{
    EntityFiling filing(*static_cast<WzDbEntity*>(pObject), *this, m_pDatabase ? m_pDatabase : pFiler->database());
    filing.pGraphics = pGraphics;
    wzfields::readDxfGroupRows(pFiler, groupCode, filing, EntityFieldRows{});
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
    if (!graphics.isEmpty()) pImpl->setGraphicsBytes(graphics);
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
    pFiler->writeString(100, WzString(u"AcDbEntity"));
    const EntityFiling filing(*this, *pImpl, pImpl->m_pDatabase ? pImpl->m_pDatabase : pFiler->database());
    wzfields::writeDxfTable(pFiler, filing, EntityFieldRows{});
}

void WzDbEntity::writeDxfFieldsR12(WzDbDxfFiler* pFiler) const
{
    WzDbEntityImpl* pImpl = static_cast<WzDbEntityImpl*>(requireReadOpen());
    EntityFiling filing(*this, *pImpl, pImpl->m_pDatabase ? pImpl->m_pDatabase : pFiler->database());
    filing.r12 = true;
    wzfields::writeDxfTable(pFiler, filing, EntityFieldRows{});
}
