// Creation functions of core database classes: one block holding the
// interface object and its implementation record. Also the members of the
// modeler-geometry entities (WzDbModelerGeometryEntities.h) and the part of
// their records that carries the held model.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "database/entities/WzDbCoreClassesImpl.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/entities/WzDbModelerGeometryEntities.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbClassTree.h"
#include "database/registry/WzDbClassTreeImpl.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzStreamBuf.h"

#define WZ_DB_CORE_CREATOR(Row, Class, Impl) \
    WZ_DB_DEFINE_CREATOR(Row, (&wzCreateObjectWithImpl<Class, Impl>))

WZ_DB_CORE_CREATOR(AcDbRegion, WzDbRegion, WzDbRegionImpl)
WZ_DB_CORE_CREATOR(AcDbBody, WzDbBody, WzDbBodyImpl)
WZ_DB_CORE_CREATOR(AcDb3dSolid, WzDb3dSolid, WzDb3dSolidImpl)
WZ_DB_CORE_CREATOR(AcDbDimStyleTable, WzDbDimStyleTable, WzDbDimStyleTableImpl)
WZ_DB_CORE_CREATOR(AcDbDimStyleTableRecord, WzDbDimStyleTableRecord, WzDbDimStyleTableRecordImpl)

// --- the modeler-geometry entities ---------------------------------------------

WZ_DB_DEFINE_MEMBERS(WzDbRegion, WzDbEntity, AcDbRegion)
WZ_DB_DEFINE_MEMBERS(WzDb3dSolid, WzDbEntity, AcDb3dSolid)
WZ_DB_DEFINE_MEMBERS(WzDbBody, WzDbEntity, AcDbBody)

WzDbRegion::WzDbRegion(WzDbModelerGeometryImpl* pImpl) noexcept : WzDbEntity(pImpl) {}
WzDb3dSolid::WzDb3dSolid(WzDbModelerGeometryImpl* pImpl) noexcept : WzDbEntity(pImpl) {}
WzDbBody::WzDbBody(WzDbModelerGeometryImpl* pImpl) noexcept : WzDbEntity(pImpl) {}
WzDbBody::WzDbBody() : WzDbBody(new WzDbBodyImpl()) {}

namespace
{
// The model's part of the in-memory records: every kind that carries the
// entity into a copy, an undo record, a page or a clone files it; a file
// record stays as it is, and the filers that only follow references (id
// translation, id, purge) see none of it.
bool filesHeldModel(WzDbFiler::Kind kind) noexcept
{
    return kind != WzDbFiler::FileFiler && kind != WzDbFiler::IdTranslationFiler && kind != WzDbFiler::IdFiler &&
           kind != WzDbFiler::PurgeFiler;
}

WzDbModelerGeometryImpl& modelerImplOf(const WzDbObject* pObject)
{
    return *static_cast<WzDbModelerGeometryImpl*>(WzDbObjectImpl::getImpl(pObject));
}

// Bytes move between the model and a record in steps of this size.
constexpr std::uint32_t kHeldModelStep = 65536;

template <class Take, class Give>
void moveInSteps(std::uint64_t size, Take take, Give give)
{
    std::vector<std::uint8_t> chunk(std::size_t(std::min<std::uint64_t>(size, kHeldModelStep)));
    for (std::uint64_t done = 0; done < size;)
    {
        const std::uint32_t step = std::uint32_t(std::min<std::uint64_t>(size - done, kHeldModelStep));
        take(chunk.data(), step);
        give(chunk.data(), step);
        done += step;
    }
}

// Whether a model is held, then its size (64-bit) and its bytes.
struct HeldModelStep
{
    // The model grows while its bytes are read, so a record cut short ends
    // the read with the filer's error and nothing is reserved from its size;
    // the entity keeps the model it held until the whole model is read.
    static void readDwg(WzDbDwgFiler* pFiler, WzDbModelerGeometryImpl& r)
    {
        if (!pFiler->readBool())
        {
            r.m_pModelData = WzStreamBufPtr();
            return;
        }
        const std::int64_t size = pFiler->readInt64();
        if (size < 0) throw WzError(eObjectImproperlyRead);
        WzMemoryStreamPtr pModel =
            newMemoryStream(std::uint32_t(std::clamp<std::int64_t>(size, 1, std::int64_t(kHeldModelStep))));
        moveInSteps(std::uint64_t(size), [&](std::uint8_t* p, std::uint32_t n) { pFiler->readBytes(p, n); },
                    [&](const std::uint8_t* p, std::uint32_t n) { pModel->writeBytes(p, n); });
        pModel->rewind();
        r.m_pModelData = WzStreamBufPtr(pModel.get());
    }
    // The model stays where it is; only its bytes are copied into the record.
    static void writeDwg(WzDbDwgFiler* pFiler, const WzDbModelerGeometryImpl& r)
    {
        WzStreamBuf* pModel = r.m_pModelData.get();
        pFiler->writeBool(pModel != nullptr);
        if (!pModel) return;
        const std::uint64_t size = pModel->size();
        pFiler->writeInt64(std::int64_t(size));
        pModel->rewind();
        moveInSteps(size, [&](std::uint8_t* p, std::uint32_t n) { pModel->readBytes(p, n); },
                    [&](const std::uint8_t* p, std::uint32_t n) { pFiler->writeBytes(p, n); });
        pModel->rewind();
    }
};

// The rows of WzDbModelerGeometryEntities.fields.def as visits.
#define WZ_ROWS ModelerGeometryFieldRows
#define WZ_ROWS_TABLE "database/entities/WzDbModelerGeometryEntities.fields.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace

#define WZ_DB_MODELER_GEOMETRY_FILING(Class)                                                   \
    WzResult Class::readDwgFields(WzDbDwgFiler* pFiler)                                        \
    {                                                                                          \
        const WzResult result = WzDbEntity::readDwgFields(pFiler);                             \
        if (result != eOk) return result;                                                      \
        return wzfields::readDwgTable(pFiler, modelerImplOf(this), ModelerGeometryFieldRows{}); \
    }                                                                                          \
    void Class::writeDwgFields(WzDbDwgFiler* pFiler) const                                     \
    {                                                                                          \
        WzDbEntity::writeDwgFields(pFiler);                                                    \
        wzfields::writeDwgTable(pFiler, modelerImplOf(this), ModelerGeometryFieldRows{});       \
    }

WZ_DB_MODELER_GEOMETRY_FILING(WzDbRegion)
WZ_DB_MODELER_GEOMETRY_FILING(WzDb3dSolid)
WZ_DB_MODELER_GEOMETRY_FILING(WzDbBody)
#undef WZ_DB_MODELER_GEOMETRY_FILING
