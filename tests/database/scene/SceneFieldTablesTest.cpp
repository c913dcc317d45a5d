// Objects filed from their field tables, the sun and the dimension
// association: with every field away from its default each comes back field
// by field through every DWG release and filer kind, the copy filer, ASCII
// and binary DXF, and the group and bag filers; a cut record leaves the
// object it was read into as it was.

#include <functional>

#include "../curves/CurveFixture.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/filing/WzFlatFiler.h"
#include "database/leaders/WzDbDimAssoc.h"
#include "database/leaders/WzDbDimAssocImpl.h"
#include "database/scene/WzDbSun.h"
#include "tests/support/WzTestSupport.h"

namespace scene_field_tables_test
{
using common_data_test::KindDwgFiler;
using wztest::thrownCode;

class SceneFieldTablesTest : public curve_test::CurveTest
{
protected:
    static void SetUpTestSuite()
    {
        CurveTest::SetUpTestSuite();
        wzDbRegisterClass(WzDbClass::AcDbSun);
        wzDbRegisterClass(WzDbClass::AcDbDimAssoc);
    }
    static void TearDownTestSuite()
    {
        wzDbUnregisterClass(WzDbClass::AcDbDimAssoc);
        wzDbUnregisterClass(WzDbClass::AcDbSun);
        CurveTest::TearDownTestSuite();
    }
    static WzDbDimAssocImpl* assoc(WzDbDimAssoc* p)
    {
        return static_cast<WzDbDimAssocImpl*>(WzDbObjectImpl::getImpl(p));
    }
    static WzDbSunImpl* sun(WzDbSun* p) { return static_cast<WzDbSunImpl*>(WzDbObjectImpl::getImpl(p)); }

    using Copy = std::function<WzResult(const WzDbObject*, WzDbObject*)>;
    Copy byStream(WzDbFiler::Kind kind, int version)
    {
        return [=, this](const WzDbObject* a, WzDbObject* b) {
            KindDwgFiler w(kind, version, m_pDb.get());
            WzUInt8Array bytes;
            w.openWrite(bytes);
            a->writeDwgFields(&w);
            w.closeWrite();
            KindDwgFiler r(kind, version, m_pDb.get());
            r.openRead(bytes);
            const WzResult result = b->readDwgFields(&r);
            // Every bit written is read again.
            return result == eOk && r.bitsLeft() >= 8 ? eInvalidInput : result;
        };
    }
    Copy byCopyFiler()
    {
        return [this](const WzDbObject* a, WzDbObject* b) {
            WzStaticRxObject<WzDbDwgCopyFiler<WzDbDwgFilerWithStreamBuf>> filer(nullptr, m_pDb.get());
            a->writeDwgFields(&filer);
            filer.seek(0, 0);
            return b->readDwgFields(&filer);
        };
    }
    Copy byDxf(bool binary, int version)
    {
        return [=, this](const WzDbObject* a, WzDbObject* b) {
            auto copy = [&](auto& out, auto& in) {
                WzStaticRxObject<DxfController> controller;
                controller.setStream(streamOf("").get());
                controller.setVersion(version, 0);
                controller.setDatabase(m_pDb.get());
                out.setController(&controller);
                a->writeDxfFields(&out);
                out.writeInt16(0, 0);
                WzStreamBuf* s = controller.stream();
                std::string text(std::size_t(s->size()), '\0');
                s->rewind();
                if (!text.empty()) s->readBytes(text.data(), std::uint32_t(text.size()));
                WzStaticRxObject<DxfController> back;
                back.setStream(streamOf(text).get());
                back.setVersion(version, 0);
                back.setDatabase(m_pDb.get());
                in.setController(&back);
                return b->readDxf(&in);
            };
            if (binary)
            {
                WzStaticRxObject<WzDbBinaryDxfFilerImpl> out, in;
                return copy(out, in);
            }
            WzStaticRxObject<WzDbAsciiDxfFilerImpl> out, in;
            return copy(out, in);
        };
    }
    Copy byGroups(WzDbFiler::Kind kind, int version)
    {
        return [=, this](const WzDbObject* a, WzDbObject* b) {
            WzDxfGroupFiler f;
            f.setDatabase(m_pDb.get());
            f.setFileVersion(version);
            f.setKind(kind);
            a->writeDxfFields(&f);
            f.seek(0, 0);
            return b->readDxfFields(&f);
        };
    }
    struct Case
    {
        const char* name;
        Copy copy;
    };
    std::vector<Case> everyFiler()
    {
        return {
            {"2004 file stream", byStream(WzDbFiler::FileFiler, 25)},
            {"2007 file stream", byStream(WzDbFiler::FileFiler, 27)},
            {"2013 file stream", byStream(WzDbFiler::FileFiler, 31)},
            {"2018 file stream", byStream(WzDbFiler::FileFiler, 33)},
            {"copy-kind stream", byStream(WzDbFiler::CopyFiler, 33)},
            {"undo-kind stream", byStream(WzDbFiler::UndoFiler, 27)},
            {"id-kind stream", byStream(WzDbFiler::IdFiler, 33)},
            {"page-kind stream", byStream(WzDbFiler::PageFiler, 25)},
            {"deep-clone stream", byStream(WzDbFiler::DeepCloneFiler, 33)},
            {"copy filer", byCopyFiler()},
            {"ASCII DXF 2007", byDxf(false, 27)},
            {"ASCII DXF 2018", byDxf(false, 33)},
            {"binary DXF 2018", byDxf(true, 33)},
            {"group filer", byGroups(WzDbFiler::FileFiler, 33)},
            {"bag filer", byGroups(WzDbFiler::BagFiler, 33)},
        };
    }
};

// A sun with every field away from its default.
void setEverything(WzDbSunImpl* s)
{
    s->m_isOn = true;
    s->m_sunColor.setRGB(10, 20, 30);
    s->m_intensity = 0.375;
    s->m_shadow.shadowsOn = false;
    s->m_julianDay = 2460000;
    s->m_milliseconds = 3600007;
    s->m_daylightSaving = true;
    s->m_shadow.shadowMode = 1;
    s->m_shadow.shadowMapSize = 1024;
    s->m_shadow.shadowByteValue = 3;
}

void expectSameSun(const WzDbSunImpl* b, const WzDbSunImpl* a)
{
    EXPECT_EQ(b->m_isOn, a->m_isOn);
    EXPECT_EQ(b->m_sunColor.color(), a->m_sunColor.color());
    EXPECT_EQ(b->m_intensity, a->m_intensity);
    EXPECT_EQ(b->m_shadow.shadowsOn, a->m_shadow.shadowsOn);
    EXPECT_EQ(b->m_julianDay, a->m_julianDay);
    EXPECT_EQ(b->m_milliseconds, a->m_milliseconds);
    EXPECT_EQ(b->m_daylightSaving, a->m_daylightSaving);
    EXPECT_EQ(b->m_shadow.shadowMode, a->m_shadow.shadowMode);
    EXPECT_EQ(b->m_shadow.shadowMapSize, a->m_shadow.shadowMapSize);
    EXPECT_EQ(b->m_shadow.shadowByteValue, a->m_shadow.shadowByteValue);
}

TEST_F(SceneFieldTablesTest, SceneFieldsThroughEveryFilerKind)
{
    const WzDbSunPtr pFrom = resident(WzDbSun::createObject());
    setEverything(sun(pFrom.get()));
    for (const Case& c : everyFiler())
    {
        SCOPED_TRACE(c.name);
        const WzDbSunPtr pTo = resident(WzDbSun::createObject());
        WzResult result = eNotImplemented;
        ASSERT_EQ(thrownCode([&] { result = c.copy(pFrom.get(), pTo.get()); }), 0);
        ASSERT_EQ(result, eOk);
        expectSameSun(sun(pTo.get()), sun(pFrom.get()));
    }
}

// A DWG record cut anywhere fails in the filer and changes nothing of the
// sun it was read into.
TEST_F(SceneFieldTablesTest, ACutSunRecordChangesNothing)
{
    const WzDbSunPtr pFrom = resident(WzDbSun::createObject());
    setEverything(sun(pFrom.get()));
    const WzUInt8Array whole = dwgBytes(pFrom.get(), WzDbFiler::FileFiler, 33);
    const WzDbSunPtr pDefaults = WzDbSun::createObject();
    int failed = 0;
    for (std::uint32_t length = 1; length + 1 < whole.length(); ++length)
    {
        SCOPED_TRACE(length);
        WzUInt8Array cut = whole;
        cut.setLogicalLength(length);
        const WzDbSunPtr pTo = resident(WzDbSun::createObject());
        const int code = thrownCode([&] { readDwg(pTo.get(), cut, WzDbFiler::FileFiler, 33); });
        if (code == 0) continue;
        ++failed;
        expectSameSun(sun(pTo.get()), sun(pDefaults.get()));
    }
    EXPECT_GT(failed, 0);
}

// An association with references in the first and last slot, a partner and
// an intersection path.
void setEverything(WzDbDimAssocImpl* a, const WzDbObjectId& id)
{
    a->m_dimensionId = id;
    a->m_transSpaceFlag = true;
    a->m_rotatedDimType = 3;
    auto ref = [&](std::int32_t mode, double param) {
        auto p = std::make_shared<WzDbOsnapPointRef>();
        p->osnapMode = mode;
        p->geomParam = param;
        p->point = WzGePoint3d(param, -param, 0.5);
        p->mainPath.ids.append(id);
        p->mainPath.subentType = 2;
        p->mainPath.gsMarker = -7;
        p->mainPath.xrefHandles.append(WzDbHandle(0x1A2B));
        return p;
    };
    a->m_pointRefs[0] = ref(WzDbOsnapPointRef::kInt, 1.5);
    a->m_pointRefs[0]->intersectPath.ids.append(id);
    a->m_pointRefs[0]->intersectPath.gsMarker = 9;
    a->m_pointRefs[0]->partner = ref(WzDbOsnapPointRef::kMid, 2.5);
    a->m_pointRefs[3] = ref(WzDbOsnapPointRef::kStart, -4.0);
}

void expectSameAssoc(const WzDbDimAssocImpl* b, const WzDbDimAssocImpl* a)
{
    EXPECT_EQ(b->m_dimensionId, a->m_dimensionId);
    EXPECT_EQ(b->m_transSpaceFlag, a->m_transSpaceFlag);
    EXPECT_EQ(b->m_rotatedDimType, a->m_rotatedDimType);
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const WzDbOsnapPointRef* p = b->m_pointRefs[i].get();
        const WzDbOsnapPointRef* q = a->m_pointRefs[i].get();
        for (; p && q; p = p->partner.get(), q = q->partner.get())
        {
            EXPECT_EQ(p->osnapMode, q->osnapMode);
            EXPECT_EQ(p->geomParam, q->geomParam);
            EXPECT_TRUE(p->point.isEqualTo(q->point));
            EXPECT_EQ(p->mainPath.ids, q->mainPath.ids);
            EXPECT_EQ(p->mainPath.subentType, q->mainPath.subentType);
            EXPECT_EQ(p->mainPath.gsMarker, q->mainPath.gsMarker);
            EXPECT_EQ(p->mainPath.xrefHandles.length(), q->mainPath.xrefHandles.length());
            EXPECT_EQ(p->intersectPath.ids, q->intersectPath.ids);
            EXPECT_EQ(p->intersectPath.gsMarker, q->intersectPath.gsMarker);
        }
        EXPECT_EQ(p == nullptr, q == nullptr);
    }
}

TEST_F(SceneFieldTablesTest, DimensionAssociationFieldsThroughEveryFilerKind)
{
    const WzDbDimAssocPtr pFrom = resident(WzDbDimAssoc::createObject());
    setEverything(assoc(pFrom.get()), m_otherOwner);
    for (const Case& c : everyFiler())
    {
        SCOPED_TRACE(c.name);
        const WzDbDimAssocPtr pTo = resident(WzDbDimAssoc::createObject());
        WzResult result = eNotImplemented;
        ASSERT_EQ(thrownCode([&] { result = c.copy(pFrom.get(), pTo.get()); }), 0);
        ASSERT_EQ(result, eOk);
        expectSameAssoc(assoc(pTo.get()), assoc(pFrom.get()));
    }
    // A cut DWG record fails in the filer and changes nothing.
    const WzUInt8Array whole = dwgBytes(pFrom.get(), WzDbFiler::FileFiler, 33);
    const WzDbDimAssocPtr pDefaults = WzDbDimAssoc::createObject();
    int failed = 0;
    for (std::uint32_t length = 1; length + 1 < whole.length(); ++length)
    {
        WzUInt8Array cut = whole;
        cut.setLogicalLength(length);
        const WzDbDimAssocPtr pTo = resident(WzDbDimAssoc::createObject());
        if (thrownCode([&] { readDwg(pTo.get(), cut, WzDbFiler::FileFiler, 33); }) == 0) continue;
        ++failed;
        SCOPED_TRACE(length);
        expectSameAssoc(assoc(pTo.get()), assoc(pDefaults.get()));
    }
    EXPECT_GT(failed, 0);
}
} // namespace scene_field_tables_test
