// What a region, 3D solid or body does beside filing its record: the audit
// erases only an entity without model data, a boolean changes nothing the
// modeler did not combine, a file refuses an empty model unless the host
// allows it (207), the change GUID goes to xdata for releases before 2013
// and comes back from it, a 2013 save hands the model to the data store,
// and the in-memory DXF form carries the cached edge model.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#include "fileio/DwgLoadFixture.h"
#include "database/audit/WzAuditInfo.h"
#include "database/filing/WzDwgStream.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/filing/datastorage/WzDsDataStore.h"
#include "database/modelerentities/WzDbModelerGeometryEntities.h"
#include "database/modelerentities/WzDbModelerGeometryImpl.h"
#include "database/modelerentities/WzEmptyAcisError.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/registry/WzDbDatabaseFiledData.h"
#include "database/symboltables/WzDbViewportTableRecord.h"
#include "database/undo/WzDbUndoFiler.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxClass.h"
#include "database/modelerapi/WzModelerGeometry.h"
#include "database/modelerapi/WzModelerServices.h"
#include "runtime/objects/WzRxDictionary.h"
#include "runtime/values/WzResBuf.h"

namespace modeler_entity_ops_test
{
constexpr int kR2000 = 23, kR2004 = 25, kR2010 = 29, kR2013 = 31;

// A DWG bit stream of a chosen kind and release.
class OpsRecordStream : public WzDwgStream
{
public:
    OpsRecordStream(Kind kind, int version, WzDbDatabase* pDb = nullptr)
        : m_kind(kind), m_version(version), m_pDb(pDb) {}
    Kind kind() const override { return m_kind; }
    WzDbDatabase* database() const override { return m_pDb; }
    int fileVersion(int* pMaint) const override
    {
        if (pMaint) *pMaint = 0;
        return m_version;
    }

private:
    Kind m_kind;
    int m_version;
    WzDbDatabase* m_pDb;
};

std::string opsBytesOf(WzStreamBuf* p)
{
    if (!p) return "<none>";
    p->rewind();
    std::string s(std::size_t(p->size()), '\0');
    if (!s.empty()) p->readBytes(s.data(), std::uint32_t(s.size()));
    p->rewind();
    return s;
}
WzStreamBufPtr opsModelOf(const std::string& bytes)
{
    if (bytes.empty()) return WzStreamBufPtr();
    WzMemoryStreamPtr p = newMemoryStream();
    p->writeBytes(bytes.data(), std::uint32_t(bytes.size()));
    p->rewind();
    return WzStreamBufPtr(p.get());
}
WzDbModelerGeometryImpl& implOf(const WzDbObject* p)
{
    return *static_cast<WzDbModelerGeometryImpl*>(WzDbObjectImpl::getImpl(p));
}
std::string modelOfEntity(const WzDbObject* p) { return opsBytesOf(implOf(p).m_pModelData.get()); }

const char* const kSatModel = "400 0 1 0\n@4 ACIS @4 4.00 @24 Wed May 02 09:40:07 2007\n"
                              "25.4 1e-06 1e-10\nbody $-1 $-1 $-1 $-1 #\nEnd-of-ACIS-data\n";

class ModelerEntityOpsTest : public DwgLoadFixture
{
protected:
    void SetUp() override
    {
        DwgLoadFixture::SetUp();
        m_pDb = WzDbDatabasePtr(dynamic_cast<WzDbDatabase*>(m_services.createDatabase(true).get()));
        ASSERT_TRUE(m_pDb);
        m_pDb->createDefaultObjects(0);
    }
    void TearDown() override
    {
        m_pDb = WzDbDatabasePtr();
        DwgLoadFixture::TearDown();
    }
    // A new entity of the class in model space, holding these model bytes
    // (none for ""), open for write.
    WzDbEntityPtr added(const char16_t* className, const std::string& model)
    {
        WzDbEntityPtr p(dynamic_cast<WzDbEntity*>(createObjectOfClass(WzString(className)).get()));
        EXPECT_TRUE(p);
        if (!p) return p;
        WzDbObjectPtr pSpace;
        EXPECT_EQ(m_pDb->modelSpaceBlockId().openObject(pSpace, WzDb::kForWrite, false), eOk);
        if (!pSpace) return WzDbEntityPtr();
        static_cast<WzDbBlockTableRecord*>(pSpace.get())->appendEntity(p.get());
        implOf(p.get()).m_pModelData = opsModelOf(model);
        return p;
    }

    WzDbDatabasePtr m_pDb;
};

// The audit reports an entity without model data and erases it only when it
// fixes; an entity holding a model is sound (without the modeler its bytes
// are all there is).
TEST_F(ModelerEntityOpsTest, TheAuditErasesOnlyAnEntityWithoutModelData)
{
    struct Case
    {
        const char16_t* className;
        const char* model;
        bool fix;
        int found, fixed;
        bool erased;
    };
    for (const Case& c : {Case{u"AcDb3dSolid", "", false, 1, 0, false}, Case{u"AcDb3dSolid", "", true, 1, 1, true},
                          Case{u"AcDbRegion", "", true, 1, 1, true}, Case{u"AcDbBody", "", false, 1, 0, false},
                          Case{u"AcDb3dSolid", kSatModel, true, 0, 0, false},
                          Case{u"AcDbBody", kSatModel, true, 0, 0, false}})
    {
        SCOPED_TRACE(std::string(c.className, c.className + std::char_traits<char16_t>::length(c.className)) +
                     (c.fix ? " fixing" : ""));
        const WzDbEntityPtr p = added(c.className, c.model);
        ASSERT_TRUE(p);
        WzAuditInfo info;
        info.setFixErrors(c.fix);
        p->audit(&info);
        EXPECT_EQ(info.errorCount(), c.found);
        EXPECT_EQ(info.fixCount(), c.fixed);
        EXPECT_EQ(p->isErased(), c.erased);
        if (c.found == 0) continue;
        ASSERT_EQ(info.reportLines().size(), 1u);
        EXPECT_EQ(info.reportLines()[0].value, WzString(u"Modeling operation error:\nData stream is empty"));
        EXPECT_EQ(info.reportLines()[0].defaultValue, WzString(u"Removed"));
    }
}

// A boolean with an empty side moves or drops models as the kind says; one
// the modeler does not combine (here none is loaded) leaves both entities,
// their models and colours as they were.
TEST_F(ModelerEntityOpsTest, BooleansChangeOnlyWhatTheyCombine)
{
    const std::string a = std::string(kSatModel) + "a", b = std::string(kSatModel) + "b";
    struct Case
    {
        int kind;
        std::string self, other;
        WzResult result;
        std::string selfAfter, otherAfter;
    };
    for (const Case& c : {Case{3, a, b, eInvalidInput, a, b}, Case{-1, a, "", eInvalidInput, a, "<none>"},
                          Case{0, "", b, eOk, b, "<none>"}, Case{1, "", b, eOk, "<none>", "<none>"},
                          Case{2, "", b, eOk, "<none>", "<none>"}, Case{0, a, "", eOk, a, "<none>"},
                          Case{1, a, "", eOk, "<none>", "<none>"}, Case{2, a, "", eOk, a, "<none>"},
                          Case{0, a, b, eNotImplementedYet, a, b}, Case{2, a, b, eNotImplementedYet, a, b}})
    {
        SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.self.size()) + "/" +
                     std::to_string(c.other.size()));
        const WzDbEntityPtr pSelf = added(u"AcDb3dSolid", c.self);
        const WzDbEntityPtr pOther = added(u"AcDb3dSolid", c.other);
        ASSERT_TRUE(pSelf && pOther);
        ASSERT_EQ(pSelf->setColorIndex(3), eOk);
        ASSERT_EQ(pOther->setColorIndex(5), eOk);
        implOf(pSelf.get()).m_record.m_isolineCount = 4;
        const std::string selfBefore = modelOfEntity(pSelf.get());
        EXPECT_EQ(static_cast<WzDb3dSolid*>(pSelf.get())->booleanOper(c.kind, static_cast<WzDb3dSolid*>(pOther.get())),
                  c.result);
        EXPECT_EQ(modelOfEntity(pSelf.get()), c.selfAfter);
        EXPECT_EQ(modelOfEntity(pOther.get()), c.otherAfter);
        EXPECT_EQ(pSelf->colorIndex(), 3);
        EXPECT_EQ(pOther->colorIndex(), 5);
        // The caches go with a model that changed.
        EXPECT_EQ(implOf(pSelf.get()).m_record.m_isolineCount, c.selfAfter == selfBefore ? 4 : -1);
    }
}

// A file takes no entity without a model unless the host allows it; the
// error names the entity. Copies carry the entity as it is.
TEST_F(ModelerEntityOpsTest, AnEmptyModelIsRefusedByAFile)
{
    const WzDbEntityPtr p = added(u"AcDbRegion", "");
    ASSERT_TRUE(p && m_pDb->appServices());
    auto dwgWrite = [&](WzDbFiler::Kind kind, int version) {
        WzUInt8Array bytes;
        OpsRecordStream w(kind, version);
        w.openWrite(bytes);
        p->writeDwgFields(&w);
        w.closeWrite();
    };
    auto dxfWrite = [&](WzDbFiler::Kind kind, int version) {
        WzDxfGroupFiler f;
        f.setKind(kind);
        f.setFileVersion(version);
        f.setDatabase(m_pDb.get());
        p->writeDxfFields(&f);
    };
    for (const bool allowed : {false, true})
    {
        m_pDb->appServices()->setAllowSavingEmptyAcisObjects(allowed);
        for (const int version : {kR2000, kR2010})
        {
            SCOPED_TRACE(std::to_string(version) + (allowed ? " allowed" : ""));
            for (const auto& write : {std::function<void(WzDbFiler::Kind, int)>(dwgWrite),
                                      std::function<void(WzDbFiler::Kind, int)>(dxfWrite)})
            {
                WzDbObjectId named;
                int code = 0;
                try
                {
                    write(WzDbFiler::FileFiler, version);
                }
                catch (const WzEmptyAcisError& e)
                {
                    code = int(e.code());
                    named = e.entityId();
                }
                EXPECT_EQ(code, allowed ? 0 : int(eEmptyACISNotAllowed));
                EXPECT_EQ(named, allowed ? WzDbObjectId() : p->objectId());
                EXPECT_NO_THROW(write(WzDbFiler::CopyFiler, version));
            }
        }
    }
    m_pDb->appServices()->setAllowSavingEmptyAcisObjects(false);
}

// Where empty models are allowed a DXF file gets the SAT text of an empty
// body at version 400 instead of no text; a copy keeps the model empty.
TEST_F(ModelerEntityOpsTest, AnAllowedEmptyModelGoesToADxfFileAsAnEmptyBody)
{
    const std::string emptyBody = "400 1 1 0\n15 Wz ACIS Builder 12 ACIS 4.00 NT 24 Wed May 02 09:40:07 2007\n"
                                  "25.399999999999999 9.9999999999999995e-007 1e-010\n"
                                  "body $-1 $-1 $-1 $-1 #\n"
                                  "End-of-ACIS-data";
    ASSERT_TRUE(m_pDb->appServices());
    m_pDb->appServices()->setAllowSavingEmptyAcisObjects(true);
    for (const WzDbFiler::Kind kind : {WzDbFiler::FileFiler, WzDbFiler::CopyFiler})
    {
        SCOPED_TRACE(int(kind));
        const WzDbEntityPtr pFrom = added(u"AcDbRegion", "");
        WzDxfGroupFiler f;
        f.setKind(kind);
        f.setFileVersion(kR2010);
        f.setDatabase(m_pDb.get());
        pFrom->writeDxfFields(&f);
        const WzDbEntityPtr pTo = added(u"AcDbRegion", "");
        f.seek(0, 0);
        EXPECT_EQ(pTo->readDxfFields(&f), eOk);
        std::string read = modelOfEntity(pTo.get());
        while (!read.empty() && (read.back() == '\n' || read.back() == '\r')) read.pop_back();
        EXPECT_EQ(read, kind == WzDbFiler::FileFiler ? emptyBody : std::string("<none>"));
    }
    m_pDb->appServices()->setAllowSavingEmptyAcisObjects(false);
}

// Saved for a release before 2013 the change GUID goes into the xdata of
// "ACAD_OBJECT_CHANGE_GUID"; loaded from such a release it comes back from
// there and the xdata goes. From 2013 the model goes to the data store (an
// empty one is refused).
TEST_F(ModelerEntityOpsTest, TheChangeGuidAndTheModelFollowTheRelease)
{
    const WzDbModelerGuid guids[] = {
        WzDbModelerGuid{0x7cf5f000u, 0x46fc, 0x4a48, {0xbe, 0xef, 0x14, 0xb4, 0x7a, 0x01, 0xfb, 0x47}},
        WzDbModelerGuid{0xFFFFFFFFu, 0xFFFF, 0x8000, {0xFF, 0x80, 0x7F, 0, 1, 2, 3, 0xFE}}, WzDbModelerGuid{}};
    for (const WzDbModelerGuid& guid : guids)
    {
        SCOPED_TRACE(guid.m_data1);
        const WzDbEntityPtr p = added(u"AcDb3dSolid", kSatModel);
        auto& impl = implOf(p.get());
        impl.m_record.m_changeGuidFlag = guid.m_data1 != 0;
        impl.m_record.m_changeGuid = guid;
        impl.decomposeForSave(p.get(), 0, kR2004);
        const WzResBufPtr pGroup = p->xData(WzString(u"ACAD_OBJECT_CHANGE_GUID"));
        ASSERT_TRUE(pGroup);
        int items = 0;
        for (WzResBufPtr q = pGroup->next(); q; q = q->next()) ++items;
        EXPECT_EQ(items, 12);
        impl.m_record.m_changeGuidFlag = !impl.m_record.m_changeGuidFlag;
        impl.m_record.m_changeGuid = WzDbModelerGuid{1, 2, 3, {4}};
        impl.restoreAfterLoad(p.get(), 0, kR2004);
        EXPECT_TRUE(impl.m_record.m_changeGuid == guid);
        EXPECT_EQ(impl.m_record.m_changeGuidFlag, guid.m_data1 != 0);
        EXPECT_FALSE(p->xData(WzString(u"ACAD_OBJECT_CHANGE_GUID")));
    }
    // Without the xdata an older file has no GUID.
    const WzDbEntityPtr pPlain = added(u"AcDbRegion", kSatModel);
    implOf(pPlain.get()).m_record.m_changeGuid = guids[0];
    implOf(pPlain.get()).restoreAfterLoad(pPlain.get(), 0, kR2000);
    EXPECT_TRUE(implOf(pPlain.get()).m_record.m_changeGuid == WzDbModelerGuid());

    WzDsDataStore& store = m_pDb->filedData()->m_dataStore;
    const WzDbEntityPtr pSolid = added(u"AcDb3dSolid", kSatModel);
    const std::uint64_t handle = pSolid->objectId().handleRef().value();
    implOf(pSolid.get()).decomposeForSave(pSolid.get(), 0, kR2013);
    ASSERT_TRUE(store.hasData(WzDs::kModelData, handle));
    EXPECT_EQ(opsBytesOf(store.getData(WzDs::kModelData, handle).get()), kSatModel);
    EXPECT_FALSE(pSolid->xData(WzString(u"ACAD_OBJECT_CHANGE_GUID")));
    const WzDbEntityPtr pEmpty = added(u"AcDb3dSolid", "");
    int code = 0;
    try
    {
        implOf(pEmpty.get()).decomposeForSave(pEmpty.get(), 0, kR2013);
    }
    catch (const WzError& e)
    {
        code = int(e.code());
    }
    EXPECT_EQ(code, int(eEmptyACISNotAllowed));
}

// The in-memory DXF form carries the cached edge model after its marker
// group, which also ends the model's text where no GUID groups part them
// (before 2013); a file does not.
TEST_F(ModelerEntityOpsTest, TheEdgeModelTravelsInMemoryDxf)
{
    const std::string edges = std::string(300, 'e') + "\nEnd-of-ACIS-data\n";
    for (const WzDbFiler::Kind kind : {WzDbFiler::CopyFiler, WzDbFiler::BagFiler, WzDbFiler::FileFiler})
    {
        SCOPED_TRACE(int(kind));
        const WzDbEntityPtr pFrom = added(u"AcDb3dSolid", kSatModel);
        implOf(pFrom.get()).m_record.m_pEdgeModel = opsModelOf(edges);
        WzDxfGroupFiler f;
        f.setKind(kind);
        f.setFileVersion(kR2010);
        f.setDatabase(m_pDb.get());
        pFrom->writeDxfFields(&f);
        const WzDbEntityPtr pTo = added(u"AcDb3dSolid", "");
        f.seek(0, 0);
        EXPECT_EQ(pTo->readDxfFields(&f), eOk);
        EXPECT_EQ(modelOfEntity(pTo.get()), kSatModel);
        EXPECT_EQ(opsBytesOf(implOf(pTo.get()).m_record.m_pEdgeModel.get()),
                  kind == WzDbFiler::FileFiler ? std::string("<none>") : edges);
    }
}

// An undo record names the model the entity holds instead of copying its
// bytes: write-opens of an unchanged model add nothing, and undo gives back
// the very model. A record naming no shared model is refused (83).
TEST_F(ModelerEntityOpsTest, UndoRecordsShareTheModel)
{
    const std::string big(300000, 'm');
    const WzDbEntityPtr p = added(u"AcDbBody", big);
    ASSERT_TRUE(p);
    WzStreamBuf* pHeld = implOf(p.get()).m_pModelData.get();
    std::vector<std::uint64_t> sizes;
    for (int i = 0; i < 2; ++i)
    {
        const WzSmartPtr<WzDbUndoFiler> pUndo = WzDbUndoFiler::createObject(m_pDb.get());
        p->writeDwg(pUndo.get());
        sizes.push_back(std::uint64_t(pUndo->size()));
        implOf(p.get()).m_pModelData = opsModelOf("another");
        pUndo->seek(0, 0);
        ASSERT_EQ(p->readDwg(pUndo.get()), eOk);
        EXPECT_EQ(implOf(p.get()).m_pModelData.get(), pHeld);
    }
    EXPECT_EQ(sizes[0], sizes[1]);
    EXPECT_LT(sizes[0], 10000u);
    EXPECT_EQ(m_pDb->filedData()->m_undoModels.size(), 1u);
    // A copy of the same bytes is named as the model it equals.
    implOf(p.get()).m_pModelData = opsModelOf(big);
    {
        const WzSmartPtr<WzDbUndoFiler> pUndo = WzDbUndoFiler::createObject(m_pDb.get());
        p->writeDwg(pUndo.get());
    }
    EXPECT_EQ(m_pDb->filedData()->m_undoModels.size(), 1u);
    // The list lost: the record names nothing and is refused.
    const WzSmartPtr<WzDbUndoFiler> pUndo = WzDbUndoFiler::createObject(m_pDb.get());
    p->writeDwg(pUndo.get());
    m_pDb->filedData()->m_undoModels.clear();
    pUndo->seek(0, 0);
    EXPECT_EQ(wztest::thrownCode([&] { (void)p->readDwg(pUndo.get()); }), eObjectImproperlyRead);
}

// A silhouette fits a view by its normalised direction and up vector
// (within 1e-7) and its perspective flag; one whose direction has no length
// fits none.
TEST(ModelerSilhouetteCacheTest, ASilhouetteMatchesItsViewOnly)
{
    WzDbModelerSilhouette s;
    s.m_viewDirection = WzGePoint3d(1, 2, 5);
    s.m_directionBase = WzGePoint3d(1, 2, 3);
    s.m_upVector = WzGeVector3d(0, 3, 0);
    const WzGeVector3d z(0, 0, 1), y(0, 1, 0);
    struct Case
    {
        WzGeVector3d direction, up;
        bool perspective, matches;
    };
    for (const Case& c : {Case{z, y, false, true}, Case{z, y, true, false}, Case{WzGeVector3d(0, 2e-7, 1), y, false, false},
                          Case{WzGeVector3d(0, 5e-8, 1), y, false, true}, Case{y, z, false, false},
                          Case{z, WzGeVector3d(0, 1, 2e-7), false, false}})
        EXPECT_EQ(WzDbModelerSilhouetteCache::matchesView(s, c.direction, c.up, c.perspective), c.matches)
            << c.direction.y << " " << c.up.z << " " << c.perspective;
    s.m_directionBase = s.m_viewDirection;
    EXPECT_FALSE(WzDbModelerSilhouetteCache::matchesView(s, WzGeVector3d(0, 0, 0), y, false));
}

// The file indexes are the viewports' places in model space's viewport
// table: read indexes stay as they were until a silhouette is made; then a
// save renumbers them and drops those of viewports gone. Only saveable ones
// reach a file, their wires where their transform puts them; the in-memory
// records keep every silhouette whole.
TEST_F(ModelerEntityOpsTest, SilhouettesFollowTheirViewports)
{
    ASSERT_TRUE(m_pDb->getTILEMODE());
    std::vector<WzDbObjectId> viewports;
    {
        const WzDbObjectPtr pTable = m_pDb->viewportTableId().openOrThrow(WzDb::kForWrite);
        auto* pViewports = static_cast<WzDbSymbolTable*>(pTable.get());
        for (WzDbSymbolTableIteratorPtr it = pViewports->newIterator(); !it->done(); it->step())
            viewports.push_back(it->getRecordId());
        for (const char16_t* name : {u"A", u"B", u"C"})
        {
            WzDbViewportTableRecordPtr pRecord(
                dynamic_cast<WzDbViewportTableRecord*>(createObjectOfClass(WzString(u"AcDbViewportTableRecord")).get()));
            ASSERT_TRUE(pRecord);
            pRecord->setName(WzString(name));
            viewports.push_back(pViewports->add(pRecord.get()));
        }
    }
    ASSERT_GE(viewports.size(), 4u);
    const std::int64_t n = std::int64_t(viewports.size());
    WzDbModelerSilhouetteCache cache;
    for (const std::int64_t index : {n - 1, n - 3, n - 2, std::int64_t(40)})
    {
        WzDbModelerSilhouette& s = cache.emplace_back();
        s.m_viewportIndex = index;
        WzDbModelerWire w;
        w.m_type = WzDbModelerWire::kPolyline;
        w.m_points = {WzGePoint3d(1, 2, 3), WzGePoint3d(-1, 0, 0.5)};
        s.m_wires.push_back(w);
    }
    // Read and never drawn: the indexes go out as read.
    const WzDbModelerSilhouetteCache asRead = cache;
    cache.prepareForSave(m_pDb.get());
    ASSERT_EQ(cache.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(cache[i].m_viewportIndex, asRead[i].m_viewportIndex);

    cache.resolveIndexes(m_pDb.get());
    EXPECT_FALSE(cache.m_indexesPending);
    EXPECT_EQ(cache[0].m_viewportId, viewports[std::size_t(n - 1)]);
    EXPECT_EQ(cache[1].m_viewportId, viewports[std::size_t(n - 3)]);
    EXPECT_TRUE(cache[3].m_viewportId.isNull());
    // B goes; C, A, and the one never resolved are renumbered or dropped.
    ASSERT_EQ(viewports[std::size_t(n - 2)].openOrThrow(WzDb::kForWrite)->erase(true), eOk);
    cache.m_unchanged = false;
    cache.prepareForSave(m_pDb.get());
    ASSERT_EQ(cache.size(), 2u);
    EXPECT_EQ(cache[0].m_viewportIndex, n - 2);
    EXPECT_EQ(cache[1].m_viewportIndex, n - 3);
    EXPECT_EQ(cache.findByViewport(viewports[std::size_t(n - 3)]), &cache[1]);
    EXPECT_EQ(cache.findByIndex(n - 2), &cache[0]);
    EXPECT_EQ(cache.findByViewport(WzDbObjectId()), nullptr);

    cache[1].m_saveable = false;
    EXPECT_EQ(cache.countSaveable(), 1);
    cache.transformAll(WzGeMatrix3d::translation(WzGeVector3d(10, 0, 0)));
    cache.setColorAll(0xC3000007u);
    EXPECT_TRUE(cache[0].m_coloursChecked);
    EXPECT_EQ(cache[1].m_wires[0].m_color, 0xC3000007u);

    WzDbModelerRecord record;
    record.m_silhouettes = cache;
    for (const WzDbFiler::Kind kind : {WzDbFiler::FileFiler, WzDbFiler::UndoFiler})
    {
        SCOPED_TRACE(int(kind));
        WzUInt8Array bytes;
        OpsRecordStream w(kind, kR2010, m_pDb.get());
        w.openWrite(bytes);
        wzmodeler::writeRecordFields(&w, record);
        if (kind != WzDbFiler::FileFiler) wzmodeler::writeHeldSilhouettes(&w, record.m_silhouettes);
        w.closeWrite();
        WzDbModelerRecord back;
        OpsRecordStream r(kind, kR2010, m_pDb.get());
        r.openRead(bytes);
        wzmodeler::readRecordFields(&r, back);
        if (kind != WzDbFiler::FileFiler) wzmodeler::readHeldSilhouettes(&r, back.m_silhouettes);
        if (kind == WzDbFiler::FileFiler)
        {
            ASSERT_EQ(back.m_silhouettes.size(), 1u);
            EXPECT_EQ(back.m_silhouettes[0].m_wires[0].m_points[0].x, 11.0);
            EXPECT_TRUE(back.m_silhouettes[0].m_transform.isEqualTo(WzGeMatrix3d::kIdentity));
            continue;
        }
        ASSERT_EQ(back.m_silhouettes.size(), 2u);
        EXPECT_FALSE(back.m_silhouettes.m_unchanged);
        for (std::size_t i = 0; i < 2; ++i)
        {
            EXPECT_EQ(back.m_silhouettes[i].m_viewportId, cache[i].m_viewportId);
            EXPECT_EQ(back.m_silhouettes[i].m_transform(0, 3), 10.0);
            EXPECT_EQ(back.m_silhouettes[i].m_saveable, cache[i].m_saveable);
            EXPECT_EQ(back.m_silhouettes[i].m_wires[0].m_points[0].x, 1.0);
        }
    }
    cache.clearSilhouettes();
    EXPECT_TRUE(cache.empty() && cache.m_unchanged && cache.m_indexesPending);
}

// A modeler stand-in: a model is "fake" and a line per face with the hex
// key of its material (0: none); a boolean appends the other's faces.
class FakeModelerBody : public WzModelerGeometry
{
    WZ_RX_DECLARE_MEMBERS(FakeModelerBody)

public:
    std::vector<std::uint64_t> faces;
    WzResult writeModel(WzStreamBuf* pStream, std::uint32_t, bool) override
    {
        std::string text = "fake\n";
        for (const std::uint64_t key : faces)
        {
            char line[32];
            std::snprintf(line, sizeof line, "face %llx\n", static_cast<unsigned long long>(key));
            text += line;
        }
        pStream->writeBytes(text.data(), std::uint32_t(text.size()));
        return eOk;
    }
    WzResult setColor(const WzCmColor&) override { return eOk; }
    WzResult setMaterial(const WzDbObjectId&) override { return eOk; }
    WzResult setMaterialMapper(const WzMaterialMapping&) override { return eOk; }
    WzResult booleanOper(int, WzModelerGeometry* pOther) override
    {
        auto* pFake = dynamic_cast<FakeModelerBody*>(pOther);
        if (!pFake) return eInvalidInput;
        faces.insert(faces.end(), pFake->faces.begin(), pFake->faces.end());
        return eOk;
    }
    std::int32_t hasMaterials() override
    {
        return std::any_of(faces.begin(), faces.end(), [](std::uint64_t k) { return k != 0; }) ? 1 : 0;
    }
    WzResult getSubentMaterial(const WzDbSubentityId& id, std::uint64_t& key) override
    {
        const auto face = std::uint64_t(id.index());
        if (id.type() != WzDbSubentityId::kFace || face == 0 || face > faces.size()) return eOutOfRange;
        key = faces[face - 1];
        return key ? eOk : eKeyNotFound;
    }
    WzResult setSubentMaterial(const WzDbSubentityId& subent, const WzDbObjectId& id) override
    {
        const auto face = std::uint64_t(subent.index());
        if (subent.type() != WzDbSubentityId::kFace || face == 0 || face > faces.size()) return eOutOfRange;
        faces[face - 1] = id.handleRef().value();
        return eOk;
    }
};
WzRxObjectPtr newFakeModelerBody() { return WzRxObjectImpl<FakeModelerBody>::createObject(); }
WZ_RX_DEFINE_MEMBERS_CONS(FakeModelerBody, WzModelerGeometry, &newFakeModelerBody)

class FakeModelerCreator : public WzModelerGeometryCreator
{
    WZ_RX_DECLARE_MEMBERS(FakeModelerCreator)

public:
    WzResult readBodiesFromStream(std::vector<WzModelerGeometryPtr>& bodies, WzStreamBuf* pStream, bool) override
    {
        const std::string text = opsBytesOf(pStream);
        if (text.rfind("fake\n", 0) != 0) return eGeneralModelingFailure;
        WzSmartPtr<FakeModelerBody> pBody = WzRxObjectImpl<FakeModelerBody>::createObject();
        for (std::size_t at = text.find("face "); at != std::string::npos; at = text.find("face ", at + 1))
            pBody->faces.push_back(std::stoull(text.substr(at + 5), nullptr, 16));
        bodies.push_back(WzModelerGeometryPtr(pBody.get()));
        return eOk;
    }
    WzResult writeBodiesToStream(const std::vector<WzModelerGeometryPtr>& bodies, WzStreamBuf* pStream,
                                 std::uint32_t format, bool standard) override
    {
        for (const WzModelerGeometryPtr& p : bodies) p->writeModel(pStream, format, standard);
        return eOk;
    }
    WzModelerGeometryPtr newModelerBody() override
    {
        return WzModelerGeometryPtr(WzRxObjectImpl<FakeModelerBody>::createObject().get());
    }
};
WzRxObjectPtr newFakeModelerCreator() { return WzRxObjectImpl<FakeModelerCreator>::createObject(); }
WZ_RX_DEFINE_MEMBERS_CONS(FakeModelerCreator, WzModelerGeometryCreator, &newFakeModelerCreator)

class ModelerEntityFakeBodyTest : public ModelerEntityOpsTest
{
protected:
    void SetUp() override
    {
        ModelerEntityOpsTest::SetUp();
        FakeModelerBody::rxInit();
        FakeModelerCreator::rxInit();
        rxServiceDictionary()->putAt(WzString(wz::modelerapi::kCreatorServiceName), FakeModelerCreator::desc());
    }
    void TearDown() override
    {
        rxServiceDictionary()->remove(WzString(wz::modelerapi::kCreatorServiceName));
        FakeModelerCreator::rxUninit();
        FakeModelerBody::rxUninit();
        ModelerEntityOpsTest::TearDown();
    }
    WzDbObjectId newMaterial(const char16_t* name)
    {
        const WzDbObjectPtr p(dynamic_cast<WzDbObject*>(createObjectOfClass(WzString(u"AcDbMaterial")).get()));
        EXPECT_TRUE(p);
        (void)name;
        return p ? m_pDb->addObject(p.get()) : WzDbObjectId();
    }
};

// A copy takes the faces' materials as entries once after a read (each
// key once, handles the drawing does not know left out); a file of 2004
// gets the entries back into the faces.
TEST_F(ModelerEntityFakeBodyTest, MaterialEntriesComeFromTheFacesAndGoBack)
{
    const WzDbObjectId steel = newMaterial(u"steel");
    const WzDbObjectId glass = newMaterial(u"glass");
    const std::uint64_t s = steel.handleRef().value(), g = glass.handleRef().value();
    char model[96];
    // The word of a material attribute tells that the model may carry one.
    std::snprintf(model, sizeof model, "fake\nmaterial\nface %llx\nface 0\nface %llx\nface %llx\nface fffff00\n",
                  static_cast<unsigned long long>(s), static_cast<unsigned long long>(g),
                  static_cast<unsigned long long>(s));
    const WzDbEntityPtr p = added(u"AcDb3dSolid", model);
    auto& impl = implOf(p.get());
    impl.m_materialEntriesCollected = false;
    auto copyRecord = [&] {
        WzUInt8Array bytes;
        OpsRecordStream w(WzDbFiler::CopyFiler, kR2010, m_pDb.get());
        w.openWrite(bytes);
        p->writeDwgFields(&w);
        w.closeWrite();
    };
    copyRecord();
    ASSERT_EQ(impl.m_record.m_materials.size(), 2u);
    EXPECT_EQ(impl.m_record.m_materials[0].m_materialId, steel);
    EXPECT_EQ(impl.m_record.m_materials[1].m_materialId, glass);
    EXPECT_EQ(std::uint32_t(impl.m_record.m_materials[1].m_keyLow), std::uint32_t(g));
    EXPECT_TRUE(impl.m_materialEntriesCollected);
    // Collected once: an entry the record holds stays as it is.
    impl.m_record.m_materials[1].m_materialId = steel;
    copyRecord();
    EXPECT_EQ(impl.m_record.m_materials[1].m_materialId, steel);

    // Before a 2004 file the faces take the entries' materials: glass's
    // face now names steel.
    WzUInt8Array bytes;
    OpsRecordStream w(WzDbFiler::FileFiler, kR2004, m_pDb.get());
    w.openWrite(bytes);
    p->writeDwgFields(&w);
    w.closeWrite();
    char expected[96];
    std::snprintf(expected, sizeof expected, "fake\nface %llx\nface 0\nface %llx\nface %llx\nface fffff00\n",
                  static_cast<unsigned long long>(s), static_cast<unsigned long long>(s),
                  static_cast<unsigned long long>(s));
    EXPECT_EQ(modelOfEntity(p.get()), expected);
}

// A boolean the modeler does combine: the result's model is this entity's,
// its colour goes to by-layer (the faces carry it), the other loses its
// model; an entity and itself are refused.
TEST_F(ModelerEntityFakeBodyTest, ACombinedBooleanMovesTheColourIntoTheFaces)
{
    const WzDbEntityPtr pSelf = added(u"AcDb3dSolid", "fake\nface 0\n");
    const WzDbEntityPtr pOther = added(u"AcDb3dSolid", "fake\nface 0\nface 0\n");
    ASSERT_EQ(pSelf->setColorIndex(3), eOk);
    // An entity does not combine with itself: it would lose its model as
    // the other side.
    for (const int kind : {0, 1, 2})
    {
        EXPECT_EQ(static_cast<WzDb3dSolid*>(pSelf.get())->booleanOper(kind, static_cast<WzDb3dSolid*>(pSelf.get())),
                  eInvalidInput);
        EXPECT_EQ(modelOfEntity(pSelf.get()), "fake\nface 0\n");
        EXPECT_EQ(pSelf->colorIndex(), 3);
    }
    EXPECT_EQ(static_cast<WzDb3dSolid*>(pSelf.get())->booleanOper(0, static_cast<WzDb3dSolid*>(pOther.get())), eOk);
    EXPECT_EQ(modelOfEntity(pSelf.get()), "fake\nface 0\nface 0\nface 0\n");
    EXPECT_EQ(modelOfEntity(pOther.get()), "<none>");
    EXPECT_EQ(pSelf->colorIndex(), 256);
}
} // namespace modeler_entity_ops_test
