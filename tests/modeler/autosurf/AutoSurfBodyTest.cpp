// The AutoSurf surface entity: its module registers it once; a sphere's
// description and a rational NURBS approximation come back from DWG; a kind
// or format version it does not know makes a proxy; DXF carries the
// description and never the approximation; a surface of revolution sizes its
// weights to its points; counts a record cannot hold and zero weights are
// refused.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "database/filing/WzDbProxyData.h"
#include "database/filing/WzDwgStream.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/objectmodel/WzDbObjectLoading.h"
#include "database/proxies/WzDbProxyEntity.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "modeler/autosurf/AutoSurfServicesModule.h"
#include "modeler/autosurf/WzAsSurfBody.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDwgModule.h"
#include "runtime/errors/WzError.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/values/WzResBuf.h"
#include "support/WzTestSupport.h"

namespace autosurf_test
{
using wztest::thrownCode;

// A DWG stream over a byte array, of kind CopyFiler and version 27. It lives on the stack, so
// adding and releasing references do nothing and the count stays 1: no smart pointer may end its
// life.
class SurfStream : public WzDwgStream
{
public:
    explicit SurfStream(WzDbDatabase* pDb) : m_pDb(pDb) {}
    Kind kind() const override { return CopyFiler; }
    int fileVersion(int* pMaint) const override
    {
        if (pMaint) *pMaint = 0;
        return 27;
    }
    WzDbDatabase* database() const override { return m_pDb; }
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }

private:
    WzDbDatabase* m_pDb;
};

class AutoSurfBodyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The current hooks are kept aside; a copy goes through wzDbSetHostAppHooks() and is
        // installed before the engine starts. TearDown() puts the kept ones back.
        m_savedHooks = hostAppHooks();
        WzHostAppHooks hooks = m_savedHooks;
        wzDbSetHostAppHooks(hooks);
        setHostAppHooks(hooks);
        engineInitialize(&m_services);
        m_pModule = static_cast<AutoSurfServicesModule*>(
            wzAutoSurfServicesModuleEntry(WzString(AutoSurfServicesModule::kModuleName)));
        m_pModule->initApp();
    }
    // Undoes SetUp() in reverse order, the module before the engine and the hooks last.
    // uninitApp() throws when the module is not initialized, so a test that calls it must call
    // initApp() again before it ends.
    void TearDown() override
    {
        m_pModule->uninitApp();
        m_pModule->deleteModule();
        engineUninitialize();
        setHostAppHooks(m_savedHooks);
    }
    // The body's own fields of a new entity, then what write() adds.
    template <class Write> WzUInt8Array record(Write write)
    {
        WzUInt8Array bytes;
        SurfStream w(m_pDb.get());
        w.openWrite(bytes);
        const WzRxObjectPtr pNew = WzAsSurfBody::desc()->createObject();
        // The qualified call skips the override in WzAsSurfBody and files the base part alone. The
        // subclass fields then come from write(), which can therefore file values that the class
        // itself would not write.
        static_cast<WzAsSurfBody*>(pNew.get())->WzDbBody::writeDwgFields(&w);
        write(w);
        w.closeWrite();
        return bytes;
    }
    // Puts a new entity in p on every call, so nothing of an earlier record remains. A record to
    // be kept as a proxy is reported by the result; one with bad counts throws instead, which
    // callers catch with thrownCode().
    WzResult readInto(const WzUInt8Array& bytes, WzSmartPtr<WzAsSurfBody>& p)
    {
        p = checkedCast<WzAsSurfBody>(WzAsSurfBody::desc()->createObject().get());
        SurfStream r(m_pDb.get());
        r.openRead(bytes);
        return p->readDwgFields(&r);
    }
    WzStaticRxObject<RxSystemServicesImpl> m_services;
    WzHostAppHooks m_savedHooks;
    AutoSurfServicesModule* m_pModule = nullptr;
    // Not assigned by this fixture, so the streams and DXF filers get a null database; the test
    // that needs one makes its own.
    WzDbDatabasePtr m_pDb;
};

// A second initApp() or uninitApp() in a row throws. The last call registers the entity again
// because TearDown() needs an initialized module.
TEST_F(AutoSurfBodyTest, ModuleRegistersTheEntityOnce)
{
    ASSERT_TRUE(WzAsSurfBody::desc());
    EXPECT_EQ(wztest::narrow(WzAsSurfBody::desc()->className()), "AcAsSurfBody");
    EXPECT_EQ(thrownCode([&] { m_pModule->initApp(); }), eExtendedError);
    m_pModule->uninitApp();
    EXPECT_EQ(thrownCode([&] { m_pModule->uninitApp(); }), eNotInitializedYet);
    m_pModule->initApp();
}

// A sphere without the approximation; the same record with kind 6 or a
// format version of 1 makes a proxy.
TEST_F(AutoSurfBodyTest, SphereAndUnknownKinds)
{
    // Returns a writer for record(), holding format and kind by value since it runs after this
    // call is over. The order of the writes is the record layout, with the kind three fields after
    // the format.
    const auto sphere = [](std::int16_t format, std::int16_t kind) {
        return [format, kind](WzDwgStream& w) {
            w.writeInt16(format);
            w.writeDouble(2.5);
            w.writeInt16(7);
            w.writeInt16(9);
            w.writeInt16(kind);
            w.writePoint3d(WzGePoint3d(1, 2, 3));
            w.writePoint3d(WzGePoint3d(0, 0, 1));
            w.writePoint3d(WzGePoint3d(1, 0, 0));
            w.writeDouble(0.5);
            w.writeDouble(1.5);
            w.writeDouble(4.0);
            w.writeBool(false);
        };
    };
    WzSmartPtr<WzAsSurfBody> p;
    ASSERT_EQ(readInto(record(sphere(2, 3)), p), eOk);
    ASSERT_TRUE(p->surfaceDescription());
    EXPECT_EQ(p->surfaceDescription()->kind(), 3);
    EXPECT_EQ(p->surfaceDescription()->m_values.back(), 4.0);
    EXPECT_EQ(p->value40(), 2.5);
    WzAsSurfBody::NurbsSurface nurbs;
    EXPECT_FALSE(p->nurbsSurface(nurbs));
    EXPECT_EQ(readInto(record(sphere(2, 6)), p), eMakeMeProxy);
    EXPECT_EQ(readInto(record(sphere(1, 3)), p), eMakeMeProxy);
}

// A rational approximation: stored points are the control points times
// their weights; reading gives the control points back. A net of 32767 x
// 32767 in a short record and a zero weight are refused.
TEST_F(AutoSurfBodyTest, NurbsBlockAndHostileCounts)
{
    const auto withNurbs = [](std::int16_t nU, std::int16_t nV, double weight) {
        return [=](WzDwgStream& w) {
            w.writeInt16(2);
            w.writeDouble(0.0);
            w.writeInt16(0);
            w.writeInt16(0);
            w.writeInt16(0);  // undefined kind
            w.writeInt16(1);
            w.writeInt16(2);
            w.writeDouble(3.0);
            w.writeBool(true);
            w.writeInt16(1);  // rational
            w.writeInt16(11);
            w.writeInt16(12);
            w.writeInt16(nU);
            w.writeInt16(nV);
            // Each direction has two knots more than points, as degree 1 needs (points + degree +
            // 1): 2 points give the 4 knots 0 0 1 1. For 32767 the sum does not fit in 16 bits and
            // goes out as -32767.
            w.writeInt16(std::int16_t(nU + 2));
            w.writeInt16(std::int16_t(nV + 2));
            // The huge net stops after its counts. It promises 32767 * 32767 = 1073676289 points
            // that the record does not hold, which the reader must refuse with
            // eObjectImproperlyRead.
            if (nU > 4) return;
            for (int i = 0; i < nU * nV; ++i)
            {
                const WzGePoint3d p(i, 2.0 * i, 1.0);
                w.writePoint3d(WzGePoint3d(p.x * weight, p.y * weight, p.z * weight));
                w.writeDouble(weight);
            }
            for (int i = 0; i < nU + 2; ++i) w.writeDouble(i < 2 ? 0.0 : 1.0);
            for (int i = 0; i < nV + 2; ++i) w.writeDouble(i < 2 ? 0.0 : 1.0);
            w.writeInt16(5);
            w.writeDouble(0.25);
            w.writeInt16(1);  // one loop
            w.writeInt16(1);  // one curve
            // This 3 comes back as the tag of the curve. The 2 and the 4 just before the points
            // match the two points and four knots that follow.
            w.writeInt16(3);
            w.writeInt16(2);
            w.writeInt16(0);
            w.writeInt16(2);
            w.writeInt16(4);
            w.writePoint2d(WzGePoint2d(0, 0));
            w.writePoint2d(WzGePoint2d(1, 1));
            for (int i = 0; i < 4; ++i) w.writeDouble(i < 2 ? 0.0 : 1.0);
        };
    };
    WzSmartPtr<WzAsSurfBody> p;
    ASSERT_EQ(readInto(record(withNurbs(2, 2, 0.5)), p), eOk);
    WzAsSurfBody::NurbsSurface nurbs;
    ASSERT_TRUE(p->nurbsSurface(nurbs));
    ASSERT_EQ(nurbs.points.size(), 4u);
    // Point 3 was filed as (1.5, 3, 0.5) with weight 0.5; reading divides by the weight and gets
    // (3, 6, 1).
    EXPECT_TRUE(nurbs.points[3].isEqualTo(WzGePoint3d(3, 6, 1)));
    EXPECT_EQ(nurbs.weights[3], 0.5);
    std::vector<WzAsSurfBody::TrimLoop> loops;
    ASSERT_TRUE(p->trimLoops(loops));
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_EQ(loops[0][0].tag, 3);

    // Written and read again, the block comes back the same.
    WzUInt8Array again;
    {
        SurfStream w(m_pDb.get());
        w.openWrite(again);
        // The full write this time, base part and own fields. The entity has to multiply the
        // points by their weights again, or q would divide once too often and get (6, 12, 2).
        p->writeDwgFields(&w);
        w.closeWrite();
    }
    WzSmartPtr<WzAsSurfBody> q;
    ASSERT_EQ(readInto(again, q), eOk);
    WzAsSurfBody::NurbsSurface back;
    ASSERT_TRUE(q->nurbsSurface(back));
    EXPECT_TRUE(back.points[3].isEqualTo(WzGePoint3d(3, 6, 1)));

    EXPECT_EQ(thrownCode([&] { readInto(record(withNurbs(32767, 32767, 1.0)), p); }), eObjectImproperlyRead);
    // With weight 0 the filed point is 0 as well, and no division can give the control point back.
    EXPECT_EQ(thrownCode([&] { readInto(record(withNurbs(2, 2, 0.0)), p); }), eObjectImproperlyRead);
}

TEST_F(AutoSurfBodyTest, DxfCarriesTheDescriptionOnly)
{
    WzDxfGroupFiler f;
    f.setDatabase(m_pDb.get());
    f.append(WzResBuf::newStringBuffer(100, WzString(u"AcAsSurfBody")));
    f.append(WzResBuf::newInt16Buffer(70, 0));
    f.append(WzResBuf::newDoubleBuffer(40, 1.5));
    f.append(WzResBuf::newInt16Buffer(71, 3));
    f.append(WzResBuf::newInt16Buffer(72, 4));
    f.append(WzResBuf::newInt16Buffer(72, 5));
    f.append(WzResBuf::newInt16Buffer(78, 3));
    for (int i = 0; i < 3; ++i)
    {
        WzResBufPtr g = WzResBuf::newBuffer(13);
        g->setPoint3dValue(WzGePoint3d(i, 0, 0));
        f.append(g);
    }
    // One weight for three points. The array still gets three entries, sized by the points and not
    // by the 46 groups, and the first is this value.
    f.append(WzResBuf::newDoubleBuffer(46, 0.75));
    f.rewind();
    const WzSmartPtr<WzAsSurfBody> p = checkedCast<WzAsSurfBody>(WzAsSurfBody::desc()->createObject().get());
    const WzAsSurfBody* pConst = p.get();
    // The body's part came first in a real record; here the groups start at
    // the subclass.
    ASSERT_EQ(p->readDxfFields(&f), eOk);
    {
        const auto* pRevolve = dynamic_cast<const WzAsRevolve*>(pConst->surfaceDescription());
        ASSERT_TRUE(pRevolve);
        EXPECT_EQ(pRevolve->m_points.size(), 3u);
        ASSERT_EQ(pRevolve->m_weights.size(), 3u);
        EXPECT_EQ(pRevolve->m_weights[0], 0.75);
        EXPECT_EQ(pConst->value71(), 3);
    }
    WzDxfGroupFiler out;
    out.setDatabase(m_pDb.get());
    p->writeDxfFields(&out);
    for (const WzResBufPtr& g : out.groups()) EXPECT_NE(g->typeCode(), 310);
}
// Saved for a release after R12 the body goes as a proxy: made for the
// release itself from 2000 to 2007, as a 2007 record (maintenance 25) for R13
// and R14 and after 2007; R12 keeps the entity.
TEST_F(AutoSurfBodyTest, ASavedBodyBecomesAProxyOfItsRelease)
{
    // Declared before the database so that it is destroyed after it.
    WzStaticRxObject<HvHostAppServices> host;
    const WzDbDatabasePtr pDb(dynamic_cast<WzDbDatabase*>(host.createDatabase(true).get()));
    ASSERT_TRUE(pDb);
    pDb->createDefaultObjects(0);
    struct Case
    {
        // The release saved for, whether a proxy is expected, and the version and maintenance its
        // data must record. Row 21 must give 27 and 25, row 23 its own number and 0; the last two
        // numbers of row 16 are not compared.
        int version;
        bool proxy;
        int proxyVersion, maintenance;
    };
    for (const Case c : {Case{16, false, 0, 0}, Case{21, true, 27, 25}, Case{23, true, 23, 0}, Case{27, true, 27, 0},
                         Case{29, true, 27, 25}, Case{33, true, 27, 25}})
    {
        SCOPED_TRACE(c.version);
        WzDbObjectId id;
        {
            const WzSmartPtr<WzAsSurfBody> pNew = checkedCast<WzAsSurfBody>(WzAsSurfBody::desc()->createObject().get());
            // A file record refuses an empty model.
            const std::string sat = "400 0 1 0\n@4 ACIS @4 4.00 @24 Wed May 02 09:40:07 2007\n"
                                    "25.4 1e-06 1e-10\nbody $-1 $-1 $-1 $-1 #\nEnd-of-ACIS-data\n";
            const WzMemoryStreamPtr pModel = newMemoryStream();
            pModel->writeBytes(sat.data(), std::uint32_t(sat.size()));
            pModel->rewind();
            WzDbObjectLoading::setModelData(pNew.get(), WzStreamBufPtr(pModel.get()));
            WzDbObjectPtr pSpace;
            ASSERT_EQ(pDb->modelSpaceBlockId().openObject(pSpace, WzDb::kForWrite, false), eOk);
            id = static_cast<WzDbBlockTableRecord*>(pSpace.get())->appendEntity(pNew.get());
        }
        WzDbObjectPtr pBody = id.openOrThrow(WzDb::kForWrite);
        static_cast<WzDbEntityImpl*>(WzDbObjectImpl::getImpl(pBody.get()))->decomposeForSave(pBody.get(), 0, c.version);
        // Where a proxy took over, the id leads to the proxy and the old body is out of the
        // database; for R12 the body stays resident.
        EXPECT_EQ(pBody->isDatabaseResident(), !c.proxy);
        // Lets go of the object opened for writing, so that the open for reading below can succeed
        // in the row where the body was kept.
        pBody = nullptr;
        const WzDbObjectPtr pNow = id.openOrThrow(WzDb::kForRead);
        auto* pProxy = dynamic_cast<WzDbProxyEntity*>(pNow.get());
        EXPECT_EQ(pProxy != nullptr, c.proxy);
        if (!pProxy) continue;
        EXPECT_EQ(pProxy->proxyData().m_fileVersion, c.proxyVersion);
        EXPECT_EQ(pProxy->proxyData().m_maintenance, c.maintenance);
    }
}
} // namespace autosurf_test
