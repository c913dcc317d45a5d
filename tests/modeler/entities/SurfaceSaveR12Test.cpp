// Saving for release 12, which knows no modeler entity: the surfaces of
// Surface.dwg and an AutoSurf body give way to what they draw, appended to
// model space; those pieces go out as an R12 DXF file and read back as the
// same entities. A later release keeps every surface as it is.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "database/filing/WzDbFilerController.h"
#include "database/filing/dxf/WzDbDxfFileFilers.h"
#include "database/modelerentities/WzDbModelerGeometryImpl.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/surfaces/WzDbSurface.h"
#include "geometry/base/WzGeExtents3d.h"
#include "modeler/autosurf/AutoSurfServicesModule.h"
#include "modeler/autosurf/WzAsSurfBody.h"
#include "modeler/entities/ModelerDrawFixture.h"
#include "render/explode/WzGiExplodeCollector.h"
#include "runtime/streams/WzStreamBuf.h"

using namespace modeler_draw_test;

namespace surface_save_r12_test
{
// Drives decomposeForSave over the modeler entities of a drawing and follows what it leaves in
// model space. Lists of ids and class names taken before and after the call tell the new pieces
// from the old entities. The pieces are then written as DXF text, read into a second database and
// compared one by one by position, so the order of model space has to survive each stage. The
// fixture loads the drawing anew for each test, because the test erases from it.
struct SpaceEntity
{
    // Holding the id and not an open object lets a list outlast the opening and erasing of its
    // entities.
    WzDbObjectId id;
    std::string className;
};

// The list follows the block iterator's order, which the comparison by index at the end of the
// test relies on. An entry that does not open is skipped, and a space that is no block table
// record gives an empty list.
std::vector<SpaceEntity> modelSpaceOf(WzDbDatabase* pDb)
{
    std::vector<SpaceEntity> out;
    const WzDbObjectPtr pSpace = pDb->modelSpaceBlockId().open(WzDb::kForRead);
    auto* pBlock = dynamic_cast<WzDbBlockTableRecord*>(pSpace.get());
    if (!pBlock) return out;
    for (WzDbObjectIteratorPtr e = pBlock->newIterator(); !e->done(); e->step())
        if (const WzDbObjectPtr p = e->objectId().open(WzDb::kForRead))
            out.push_back({e->objectId(), wztest::narrow(p->dynamicClass()->className())});
    return out;
}

// The surface kinds match by the word "Surface" in their names. "AcAsSurfBody" does not contain
// that word, so it is named on its own.
bool isModelerClass(const std::string& name)
{
    return name.find("Surface") != std::string::npos || name == "AcAsSurfBody" || name == "AcDb3dSolid" ||
           name == "AcDbBody" || name == "AcDbRegion";
}

// Adds nothing to the base: r12DxfOf needs just its stream, version and database.
struct DxfText : WzDbFilerController
{
};

// The entities as the ENTITIES section of an R12 DXF file.
std::string r12DxfOf(WzDbDatabase* pDb, const std::vector<SpaceEntity>& entities)
{
    WzStaticRxObject<DxfText> controller;
    WzStreamBufPtr pStream(static_cast<WzStreamBuf*>(newMemoryStream().get()));
    controller.setStream(pStream.get());
    // 16 is the same version number that the test hands to decomposeForSave for release 12. It is
    // set before the first entity is written.
    controller.setVersion(16, 0);
    controller.setDatabase(pDb);
    WzStaticRxObject<WzDbAsciiDxfFilerImpl> filer;
    filer.setController(&controller);
    for (const SpaceEntity& e : entities)
        if (const WzDbObjectPtr p = e.id.open(WzDb::kForRead)) p->writeDxf(&filer);
    // The text is sized by what was written. Writing leaves the stream at its end, so it is
    // rewound before the read.
    std::string body(std::size_t(pStream->size()), '\0');
    pStream->rewind();
    if (!body.empty()) pStream->readBytes(body.data(), std::uint32_t(body.size()));
    // The filer wrote bare entities, so the header and the section's frame are put around them
    // here. AC1009 is the version mark of a release 12 drawing.
    return wztest::dxfGroups("0 SECTION|2 HEADER|9 $ACADVER|1 AC1009|0 ENDSEC|0 SECTION|2 ENTITIES|") + body +
           wztest::dxfGroups("0 ENDSEC|0 EOF|");
}

// The box stays as constructed when the id does not open to an entity.
WzGeExtents3d extentsOf(const WzDbObjectId& id)
{
    WzGeExtents3d box;
    const WzDbObjectPtr p = id.open(WzDb::kForRead);
    if (auto* pEntity = dynamic_cast<WzDbEntity*>(p.get())) pEntity->getGeomExtents(box);
    return box;
}

class SurfaceSaveR12Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pEngine = std::make_unique<ModelerEngine>("2004/Surface.dwg");
        m_pAutoSurf = static_cast<AutoSurfServicesModule*>(
            wzAutoSurfServicesModuleEntry(WzString(AutoSurfServicesModule::kModuleName)));
        m_pAutoSurf->initApp();
        registerExplodeCollectors();
        // Asserted last: a fatal failure here skips the test body, but TearDown still runs and
        // finds the module and the collectors in place to undo.
        ASSERT_TRUE(m_pEngine->db());
    }
    void TearDown() override
    {
        // Set-up may have ended before the module was loaded (a skip).
        if (!m_pAutoSurf) return;
        // Undone in the reverse order of SetUp, with the engine and its database going last.
        unregisterExplodeCollectors();
        m_pAutoSurf->uninitApp();
        m_pAutoSurf->deleteModule();
        m_pEngine.reset();
    }
    WzDbDatabase* db() const { return m_pEngine->db(); }

    // An AutoSurf body holding the model of the drawing's first surface, in
    // model space.
    WzDbObjectId addAutoSurfBody()
    {
        WzStreamBufPtr pModel;
        for (const SpaceEntity& e : modelSpaceOf(db()))
            if (e.className == "AcDbExtrudedSurface")
            {
                const WzDbObjectPtr p = e.id.open(WzDb::kForRead);
                pModel = static_cast<WzDbModelerGeometryImpl*>(WzDbObjectImpl::getImpl(p.get()))->m_pModelData;
            }
        // Without a model to copy, the null id makes the caller's assertion fail.
        if (!pModel) return WzDbObjectId();
        // The body gets a stream of its own, so that it and the surface do not share one read
        // position. Both streams are set back to their start after the copy.
        const WzMemoryStreamPtr pCopy = newMemoryStream(2048);
        pModel->copyRangeTo(pCopy.get(), 0, pModel->size());
        pModel->rewind();
        pCopy->rewind();
        const WzSmartPtr<WzAsSurfBody> pBody = checkedCast<WzAsSurfBody>(WzAsSurfBody::desc()->createObject().get());
        static_cast<WzDbModelerGeometryImpl*>(WzDbObjectImpl::getImpl(pBody.get()))->m_pModelData =
            WzStreamBufPtr(pCopy.get());
        const WzSmartPtr<WzDbBlockTableRecord> pSpace =
            checkedCast<WzDbBlockTableRecord>(db()->modelSpaceBlockId().openOrThrow(WzDb::kForWrite).get());
        return pSpace->appendEntity(pBody.get());
    }

    std::unique_ptr<ModelerEngine> m_pEngine;
    // Stays null until the module is loaded, which TearDown uses to see how far SetUp came.
    AutoSurfServicesModule* m_pAutoSurf = nullptr;
};

TEST_F(SurfaceSaveR12Test, ModelerEntitiesGiveWayToWhatTheyDrawAndReadBackFromR12Dxf)
{
    // Added before the ids are collected, so that the body is among them.
    ASSERT_FALSE(addAutoSurfBody().isNull());
    std::vector<WzDbObjectId> modelerIds;
    for (const SpaceEntity& e : modelSpaceOf(db()))
        if (isModelerClass(e.className)) modelerIds.push_back(e.id);
    // Five surface kinds and the AutoSurf body.
    ASSERT_EQ(modelerIds.size(), 6u);

    // Release 13 and later keep them: no replacement of any kind.
    for (const int version : {17, 23, 33})
        for (const WzDbObjectId& id : modelerIds)
        {
            SCOPED_TRACE(version);
            const WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
            // Both outputs start with values the test does not expect, a valid id and true. The
            // null id and the false checked below can therefore only come from the call.
            WzDbObjectId replacementId = db()->modelSpaceBlockId();
            bool exchangeXData = true;
            EXPECT_FALSE(p->decomposeForSave(0, version, replacementId, exchangeXData));
            EXPECT_TRUE(replacementId.isNull());
            EXPECT_FALSE(exchangeXData);
            EXPECT_FALSE(p->isErased());
        }

    // Taken while the modeler entities are still there, so whatever is not in this set afterwards
    // was appended by the decomposition.
    std::set<WzDbObjectId> kept;
    for (const SpaceEntity& e : modelSpaceOf(db())) kept.insert(e.id);
    for (const WzDbObjectId& id : modelerIds)
    {
        const WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
        SCOPED_TRACE(wztest::narrow(p->dynamicClass()->className()));
        WzDbObjectId replacementId = db()->modelSpaceBlockId();
        bool exchangeXData = true;
        // The result, the null id and the flag are the same as for the later releases; what
        // differs is that the entity is now erased.
        EXPECT_FALSE(p->decomposeForSave(0, 16, replacementId, exchangeXData));
        EXPECT_TRUE(replacementId.isNull());
        EXPECT_FALSE(exchangeXData);
        EXPECT_TRUE(p->isErased());
    }
    std::vector<SpaceEntity> after;
    for (const SpaceEntity& e : modelSpaceOf(db()))
    {
        // Holds because the erased entities no longer turn up in the listing.
        EXPECT_FALSE(isModelerClass(e.className)) << e.className;
        if (!kept.count(e.id)) after.push_back(e);
    }
    // Each entity drew several isolines and edges.
    EXPECT_GT(after.size(), 2 * modelerIds.size());
    // Only what a release 12 drawing holds came.
    const std::set<std::string> r12Classes = {"AcDbLine", "AcDbArc", "AcDbCircle", "AcDb2dPolyline",
                                              "AcDb3dPolyline", "AcDbPoint", "AcDbPolyFaceMesh", "AcDbFace"};
    for (const SpaceEntity& e : after) EXPECT_TRUE(r12Classes.count(e.className)) << e.className;

    // The pieces through an R12 DXF file and back: the same entities in the
    // same places.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("wz-surface-r12-" + std::to_string(::getpid()) + ".dxf");
    {
        // The inner block closes the file, so all of the text is on disk before it is read back.
        std::ofstream out(path, std::ios::binary);
        out << r12DxfOf(db(), after);
    }
    const std::string wide = path.string();
    // Each byte of the path becomes one UTF-16 unit, which is right for ASCII paths.
    const WzDbDatabasePtr pBack(dynamic_cast<WzDbDatabase*>(
        m_pEngine->services().readFile(WzString(std::u16string(wide.begin(), wide.end()).c_str())).get()));
    // Removed before the assertions, so that a failed read leaves no file behind.
    std::filesystem::remove(path);
    ASSERT_TRUE(pBack);
    const std::vector<SpaceEntity> back = modelSpaceOf(pBack.get());
    // Equal sizes are required first, since the loop indexes both lists with the same i.
    ASSERT_EQ(back.size(), after.size());
    for (std::size_t i = 0; i < back.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(back[i].className, after[i].className);
        // The two ids belong to different databases, so the places are compared by their boxes:
        // both corners must agree within 1e-6, which leaves room for the rounding of numbers
        // written as text.
        const WzGeExtents3d a = extentsOf(after[i].id), b = extentsOf(back[i].id);
        EXPECT_LT(a.minPoint().distanceTo(b.minPoint()), 1e-6);
        EXPECT_LT(a.maxPoint().distanceTo(b.maxPoint()), 1e-6);
    }
}
} // namespace surface_save_r12_test
