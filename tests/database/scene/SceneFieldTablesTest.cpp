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
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/proxies/WzDbProxyEntity.h"
#include "database/scene/WzDbGradientBackground.h"
#include "database/scene/WzDbIBLBackground.h"
#include "database/scene/WzDbSkyBackground.h"
#include "database/scene/WzDbLight.h"
#include "database/scene/WzDbSolidBackground.h"
#include "database/scene/WzDbSun.h"
#include "gi/WzGiRenderTraits.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "tests/support/WzTestSupport.h"

namespace scene_field_tables_test
{
using common_data_test::KindDwgFiler;
using wztest::thrownCode;

// The tests share one scheme: a Copy writes a source object, reads the result into a target and
// returns what the read returned, and everyFiler lists the filers to run it through. The base
// fixture's database, m_pDb, is given to the filers on both sides, so that object ids written by
// one can be found again by the other.
class SceneFieldTablesTest : public curve_test::CurveTest
{
protected:
    static void SetUpTestSuite()
    {
        CurveTest::SetUpTestSuite();
        wzDbRegisterClass(WzDbClass::AcDbSun);
        wzDbRegisterClass(WzDbClass::AcDbDimAssoc);
        for (const WzDbClass::Id row : kOwnClasses) wzDbRegisterClass(row);
        // The sun keeps its sky settings in an xrecord.
        ownsXrecordClass() = !wzDbClassDesc(WzDbClass::AcDbXrecord);
        if (ownsXrecordClass()) wzDbRegisterClass(WzDbClass::AcDbXrecord);
    }
    // Remembers between the two suite functions whether this suite registered the xrecord class
    // itself. If the class was there already, the flag is false and the teardown leaves it in
    // place. As a function's static it needs no definition outside the class.
    static bool& ownsXrecordClass()
    {
        static bool owns = false;
        return owns;
    }
    // AcDbBackground stands before the four kinds of background, and the teardown walks the list
    // from its end, so the base is registered before them and leaves after them. A new kind
    // belongs behind its base.
    static constexpr WzDbClass::Id kOwnClasses[] = {WzDbClass::AcDbLight, WzDbClass::AcDbBackground,
                                                   WzDbClass::AcDbSolidBackground, WzDbClass::AcDbGradientBackground,
                                                   WzDbClass::AcDbIBLBackground, WzDbClass::AcDbSkyBackground};
    static void TearDownTestSuite()
    {
        if (ownsXrecordClass()) wzDbUnregisterClass(WzDbClass::AcDbXrecord);
        for (auto it = std::rbegin(kOwnClasses); it != std::rend(kOwnClasses); ++it) wzDbUnregisterClass(*it);
        wzDbUnregisterClass(WzDbClass::AcDbDimAssoc);
        wzDbUnregisterClass(WzDbClass::AcDbSun);
        CurveTest::TearDownTestSuite();
    }
    static WzDbDimAssocImpl* assoc(WzDbDimAssoc* p)
    {
        return static_cast<WzDbDimAssocImpl*>(WzDbObjectImpl::getImpl(p));
    }
    static WzDbSunImpl* sun(WzDbSun* p) { return static_cast<WzDbSunImpl*>(WzDbObjectImpl::getImpl(p)); }
    static WzDbLightImpl* light(WzDbLight* p) { return static_cast<WzDbLightImpl*>(WzDbObjectImpl::getImpl(p)); }
    // Reads the DXF groups given as (code, text) pairs into the object.
    WzResult readGroups(WzDbObject* pObject, const std::vector<std::pair<int, std::string>>& groups)
    {
        // Each pair becomes two lines, so {90, "1"} turns into "90" and "1", and a closing 0 with
        // EOF marks the end of the data. The values are text as a file holds them, which lets a
        // test put a word where a number belongs. A returned error is the result; a thrown one
        // passes through to the caller, which has to catch it with thrownCode.
        std::string text;
        for (const auto& [code, value] : groups) text += std::to_string(code) + "\n" + value + "\n";
        text += "0\nEOF\n";
        WzStaticRxObject<DxfController> controller;
        controller.setStream(streamOf(text).get());
        controller.setVersion(33, 0);
        controller.setDatabase(m_pDb.get());
        WzStaticRxObject<WzDbAsciiDxfFilerImpl> in;
        in.setController(&controller);
        return pObject->readDxfFields(&in);
    }

    using Copy = std::function<WzResult(const WzDbObject*, WzDbObject*)>;
    Copy byStream(WzDbFiler::Kind kind, int version)
    {
        // kind and version are captured by value because the lambda is stored and runs after
        // byStream has returned; references to them would dangle.
        return [=, this](const WzDbObject* a, WzDbObject* b) {
            KindDwgFiler w(kind, version, m_pDb.get());
            WzUInt8Array bytes;
            w.openWrite(bytes);
            a->writeDwgFields(&w);
            w.closeWrite();
            KindDwgFiler r(kind, version, m_pDb.get());
            r.openRead(bytes);
            // Fewer than eight bits left over can be the padding of the last byte. A whole byte or
            // more means that the reader stopped short of what the writer produced, so an eOk is
            // turned into eInvalidInput and the test fails although the read itself found nothing
            // wrong.
            const WzResult result = b->readDwgFields(&r);
            // Every bit written is read again.
            return result == eOk && r.bitsLeft() >= 8 ? eInvalidInput : result;
        };
    }
    Copy byCopyFiler()
    {
        return [this](const WzDbObject* a, WzDbObject* b) {
            // One filer does both jobs, so it must be moved back to the start between the writing
            // and the reading.
            WzStaticRxObject<WzDbDwgCopyFiler<WzDbDwgFilerWithStreamBuf>> filer(nullptr, m_pDb.get());
            a->writeDwgFields(&filer);
            filer.seek(0, 0);
            return b->readDwgFields(&filer);
        };
    }
    Copy byDxf(bool binary, int version)
    {
        return [=, this](const WzDbObject* a, WzDbObject* b) {
            // A generic lambda, so that the ASCII and the binary filers, which are different
            // types, go through the same steps: write into an empty stream, copy the stream's
            // bytes to a string, and read them through a second controller over that string.
            auto copy = [&](auto& out, auto& in) {
                WzStaticRxObject<DxfController> controller;
                controller.setStream(streamOf("").get());
                controller.setVersion(version, 0);
                controller.setDatabase(m_pDb.get());
                out.setController(&controller);
                a->writeDxfFields(&out);
                // A group 0 ends the record, as the start of the next object does in a DXF file;
                // the reader can tell by it where the object's groups stop.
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
        // The groups stay in memory as result buffers and are not turned into text. The kind is
        // set before the writing because the outcome can depend on it: the light test expects the
        // photometric part back from the bag kind and not from the file kind.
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
        // More than a label: LightFieldsThroughEveryFilerKind searches the name for words such as
        // "copy", "undo" or "bag" to decide what must come back, so a renamed or added row has to
        // fit that search.
        const char* name;
        Copy copy;
    };
    // The number in a stream or DXF row is the version code of the release: 25 for 2004, 27 for
    // 2007, 31 for 2013 and 33 for 2018. A test that loops over this list runs all fifteen rows,
    // so a field lost by a single release or kind shows up under the name of its row.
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
    // One hour and 7 milliseconds: a time cut to whole seconds on the way would come back as
    // 3600000 and fail the comparison.
    s->m_milliseconds = 3600007;
    s->m_daylightSaving = true;
    s->m_shadow.shadowMode = 1;
    s->m_shadow.shadowMapSize = 1024;
    s->m_shadow.shadowByteValue = 3;
}

// b is the sun that was read and a the one it should match. The doubles are compared without a
// tolerance, so they must come through ASCII DXF unchanged as well. The computed position of the
// sun is left out.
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
    // A record of 10 bytes, for example, is tried at the lengths 1 to 8; the cut that takes away
    // the last byte alone is left out.
    for (std::uint32_t length = 1; length + 1 < whole.length(); ++length)
    {
        SCOPED_TRACE(length);
        WzUInt8Array cut = whole;
        cut.setLogicalLength(length);
        const WzDbSunPtr pTo = resident(WzDbSun::createObject());
        const int code = thrownCode([&] { readDwg(pTo.get(), cut, WzDbFiler::FileFiler, 33); });
        // A cut that throws nothing is passed over. The count is needed for that reason: it shows
        // that at least one length did throw and was compared.
        if (code == 0) continue;
        ++failed;
        // The target must still equal a new sun, so the reader may store its values only after the
        // whole record has been read.
        expectSameSun(sun(pTo.get()), sun(pDefaults.get()));
    }
    EXPECT_GT(failed, 0);
}

// An association with references in the first and last slot, a partner and
// an intersection path.
void setEverything(WzDbDimAssocImpl* a, const WzDbObjectId& id)
{
    // The same id serves the dimension and the paths. What tells the references apart is the mode,
    // the parameter and the point made from it, which is (1.5, -1.5, 0.5) for the first.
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
    // Slots 1 and 2 stay empty, so the copy must also keep which slots are filled. Slot 0 leads a
    // chain of two through partner, and its first reference is the one with an intersection path.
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
        // Walks the two partner chains in step until one of them ends. The check after the loop
        // then needs both to have ended: with a chain of one against a chain of two, p would be
        // null and q not, and the test fails. A slot that is empty on both sides passes at once.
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

namespace scene_field_tables_test
{
// A light with every field away from its default, photometric part too.
void setEverything(WzDbLightImpl* l)
{
    l->m_version = 1;
    l->m_name = WzString(u"Lamp:1");
    l->m_lightType = 2;
    l->m_isOn = false;
    l->m_plotGlyph = true;
    l->m_lightColor.setColorIndex(5);
    l->m_intensity = 5.4;
    l->m_position = WzGePoint3d(1.25, -2.5, 3.75);
    l->m_targetLocation = WzGePoint3d(-4.0, 0.5, 7.0);
    // The braces fill the members by position: attenuation type, use of limits, start limit, end
    // limit. A member moved within the struct would change what is set here without any change to
    // this line, and the same goes for the shadow settings below.
    l->m_attenuation = {2, true, 0.5, 40.0};
    l->m_hotspotAngle = 0.3;
    l->m_falloffAngle = 0.7;
    l->m_shadow = {false, 3, true, 1, 1024, 12, 2, {0.5, 0.25, 0.125}};
    l->m_hasPhotometricData = true;
    l->m_intensityUnitKind = 1;
    l->m_photometricValue = 1200.0;
    l->m_illuminanceDistance = 2.0;
    l->m_colorKind = 0;
    l->m_colorTemperature = 5000.0;
    l->m_colorPreset = 7;
    l->m_customColor[1] = 0.5;
    l->m_webFile = WzString(u"lamp.ies");
    l->m_webRotation[0] = 10.0;
    l->m_webRotation[2] = -30.0;
    l->m_hasTarget = true;
    l->m_glyphDisplay = 2;
    l->m_storedValue49 = 0.125;
    l->m_storedAngle50 = 0.2;
    l->m_storedAngle51 = 0.4;
    l->m_directionY = 0.6;
    l->m_directionNegX = -0.8;
    l->m_storedAngle55 = 0.1;
}

// The fields a drawing file holds, and with photometric the rest.
void expectSameLight(const WzDbLightImpl* b, const WzDbLightImpl* a, bool photometric)
{
    EXPECT_EQ(b->m_name, a->m_name);
    EXPECT_EQ(b->m_lightType, a->m_lightType);
    EXPECT_EQ(b->m_isOn, a->m_isOn);
    EXPECT_EQ(b->m_plotGlyph, a->m_plotGlyph);
    EXPECT_EQ(b->m_lightColor.color(), a->m_lightColor.color());
    EXPECT_EQ(b->m_intensity, a->m_intensity);
    EXPECT_EQ(b->m_position, a->m_position);
    EXPECT_EQ(b->m_targetLocation, a->m_targetLocation);
    EXPECT_EQ(b->m_attenuation.attenuationType, a->m_attenuation.attenuationType);
    EXPECT_EQ(b->m_attenuation.useLimits, a->m_attenuation.useLimits);
    EXPECT_EQ(b->m_attenuation.startLimit, a->m_attenuation.startLimit);
    EXPECT_EQ(b->m_attenuation.endLimit, a->m_attenuation.endLimit);
    // Angles are compared with a tolerance, which leaves room for the rounding of a change of unit
    // on the way, such as the degrees of DXF.
    EXPECT_NEAR(b->m_hotspotAngle, a->m_hotspotAngle, 1e-12);
    EXPECT_NEAR(b->m_falloffAngle, a->m_falloffAngle, 1e-12);
    EXPECT_EQ(b->m_shadow.shadowsOn, a->m_shadow.shadowsOn);
    EXPECT_EQ(b->m_shadow.shadowMode, a->m_shadow.shadowMode);
    EXPECT_EQ(b->m_shadow.shadowMapSize, a->m_shadow.shadowMapSize);
    EXPECT_EQ(b->m_shadow.shadowByteValue, a->m_shadow.shadowByteValue);
    // The flag is compared with the parameter and not with a, whose photometric part is set: from
    // a file the light must come back without it. The return that follows then leaves the
    // photometric fields unchecked in that case.
    EXPECT_EQ(b->m_hasPhotometricData, photometric);
    if (!photometric) return;
    EXPECT_EQ(b->m_webFile, a->m_webFile);
    EXPECT_EQ(b->m_intensityUnitKind, a->m_intensityUnitKind);
    EXPECT_EQ(b->m_photometricValue, a->m_photometricValue);
    EXPECT_EQ(b->m_illuminanceDistance, a->m_illuminanceDistance);
    EXPECT_EQ(b->m_colorKind, a->m_colorKind);
    EXPECT_EQ(b->m_colorTemperature, a->m_colorTemperature);
    EXPECT_EQ(b->m_colorPreset, a->m_colorPreset);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(b->m_webRotation[i], a->m_webRotation[i]);
        EXPECT_EQ(b->m_shadow.shapeSizes[i], a->m_shadow.shapeSizes[i]);
    }
    EXPECT_EQ(b->m_shadow.shapeKind, a->m_shadow.shapeKind);
    EXPECT_EQ(b->m_shadow.shadowShortValue, a->m_shadow.shadowShortValue);
    EXPECT_EQ(b->m_shadow.shadowFlag, a->m_shadow.shadowFlag);
    EXPECT_EQ(b->m_hasTarget, a->m_hasTarget);
    EXPECT_EQ(b->m_glyphDisplay, a->m_glyphDisplay);
    EXPECT_EQ(b->m_storedValue49, a->m_storedValue49);
    EXPECT_NEAR(b->m_storedAngle50, a->m_storedAngle50, 1e-12);
    EXPECT_NEAR(b->m_storedAngle51, a->m_storedAngle51, 1e-12);
    EXPECT_NEAR(b->m_storedAngle55, a->m_storedAngle55, 1e-12);
}

// Drawing files (DWG and DXF file filers) carry no photometric part; the
// records of memory carry all of it.
TEST_F(SceneFieldTablesTest, LightFieldsThroughEveryFilerKind)
{
    const WzDbLightPtr pFrom = resident(WzDbLight::createObject());
    setEverything(light(pFrom.get()));
    for (const Case& c : everyFiler())
    {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        // Seven of the fifteen rows count as memory: the streams of the copy, undo, id, page and
        // deep-clone kinds, the copy filer and the bag filer. The group filer answers the file
        // kind and so counts as a file.
        const bool memory = name.find("copy") != std::string::npos || name.find("undo") != std::string::npos ||
                            name.find("id-kind") != std::string::npos || name.find("page") != std::string::npos ||
                            name.find("deep") != std::string::npos || name.find("bag") != std::string::npos;
        const WzDbLightPtr pTo = resident(WzDbLight::createObject());
        WzResult result = eNotImplemented;
        ASSERT_EQ(thrownCode([&] { result = c.copy(pFrom.get(), pTo.get()); }), 0);
        ASSERT_EQ(result, eOk);
        expectSameLight(light(pTo.get()), light(pFrom.get()), memory);
        // Only the undo and page records hold what no file holds.
        if (name.find("undo") != std::string::npos || name.find("page") != std::string::npos)
        {
            EXPECT_EQ(light(pTo.get())->m_customColor[1], 0.5);
        }
    }
}

// A 2000 DXF gives the colour as a second 90; groups 41 and 42 missing give
// the limits' defaults whatever the light held; a shadow map size is taken
// only as a power of two from 64 to 4096.
TEST_F(SceneFieldTablesTest, LightDxfGroupsAsReleasesWriteThem)
{
    const WzDbLightPtr pLight = resident(WzDbLight::createObject());
    light(pLight.get())->m_attenuation.startLimit = 7.0;
    light(pLight.get())->m_attenuation.endLimit = 70.0;
    // -1023410171 is 0xC3000005 read as a signed number: the high byte C3 marks a colour index,
    // and the low byte gives index 5. The first 90 is the version, so the two are told apart by
    // their order.
    ASSERT_EQ(readGroups(pLight.get(), {{100, "AcDbLight"}, {90, "1"}, {1, "Spotlight1"}, {70, "3"},
                                        {290, "1"}, {90, "-1023410171"}, {40, "5.4"}, {50, "45.0"}, {51, "50.0"},
                                        {91, "512"}}),
              eOk);
    const WzDbLightImpl* p = light(pLight.get());
    EXPECT_EQ(p->m_version, 1);
    EXPECT_TRUE(p->m_lightColor.isByACI());
    EXPECT_EQ(p->m_lightColor.colorIndex(), 5);
    EXPECT_EQ(p->m_attenuation.startLimit, 1.0);
    EXPECT_EQ(p->m_attenuation.endLimit, 10.0);
    EXPECT_EQ(p->m_shadow.shadowMapSize, 512);
    // A second 90 that names no colour keeps the colour; the light is read
    // on.
    for (const char* colour : {"1", "0", "-1"})
    {
        // As 32-bit values the colours tried are 0x00000001, 0x00000000 and 0xFFFFFFFF, none with
        // a high byte like the C3 above. The 40 that follows shows that the reading goes on behind
        // them.
        SCOPED_TRACE(colour);
        WzResult result = eNotImplemented;
        ASSERT_EQ(thrownCode([&] {
                      result = readGroups(pLight.get(), {{100, "AcDbLight"}, {90, "1"}, {90, colour}, {40, "7.5"}});
                  }),
                  0);
        EXPECT_EQ(result, eOk);
        EXPECT_EQ(light(pLight.get())->m_lightColor.colorIndex(), 5);
        EXPECT_EQ(light(pLight.get())->m_intensity, 7.5);
    }
    // The rows share one light and depend on their order. The first four are refused and keep the
    // 512 read above, 64 and 4096 are the two ends of the range and are taken, and -64 then keeps
    // the 4096 of the row before it.
    const struct
    {
        const char* size;
        int kept;
    } sizes[] = {{"0", 512}, {"100", 512}, {"8192", 512}, {"500", 512}, {"64", 64}, {"4096", 4096}, {"-64", 4096}};
    for (const auto& c : sizes)
    {
        SCOPED_TRACE(c.size);
        ASSERT_EQ(readGroups(pLight.get(), {{100, "AcDbLight"}, {91, c.size}}), eOk);
        EXPECT_EQ(light(pLight.get())->m_shadow.shadowMapSize, c.kept);
    }
    // A photometric block cut short by the object's end keeps what came.
    ASSERT_EQ(readGroups(pLight.get(), {{100, "AcDbLight"}, {295, "0"}, {300, "a.ies"}, {70, "2"}, {40, "900.0"}}),
              eOk);
    // The 295 opens the block whatever its value; here it is 0, and the flag is set all the same.
    // Inside the block 70 and 40 are the unit kind and the photometric value, while outside it
    // they are the light's type and intensity, so it matters where the block ends.
    EXPECT_TRUE(light(pLight.get())->m_hasPhotometricData);
    EXPECT_EQ(light(pLight.get())->m_webFile, WzString(u"a.ies"));
    EXPECT_EQ(light(pLight.get())->m_intensityUnitKind, 2);
    EXPECT_EQ(light(pLight.get())->m_photometricValue, 900.0);
    // So does one cut by a text group where it expects a number: the light
    // keeps what came before, and the group is read as the light's own.
    const struct
    {
        const char* name;
        std::vector<std::pair<int, std::string>> groups;
        // What the light holds after the row, which can come from an earlier one: the first row
        // has no 70 and keeps the 2 read before, and the row with the stray 295 keeps the 1 of the
        // row above it. The value stays 900.0 throughout, as no row gives a 40 inside the block.
        int unitKind;
        double value;
    } strays[] = {
        {"text for the unit kind", {{295, "0"}, {300, "b.ies"}, {1, "Lamp"}, {40, "3.5"}}, 2, 900.0},
        {"text for the value", {{295, "1"}, {300, "c.ies"}, {70, "1"}, {1, "Lamp"}, {40, "3.5"}}, 1, 900.0},
        {"a stray 295 among the fields", {{1, "Old"}, {295, "1"}, {1, "Lamp"}, {1, "Lamp"}, {40, "3.5"}}, 1, 900.0},
        // Text under codes that hold no value, or a number the light does not
        // hold, ends the block the same way.
        {"text under a code of no value", {{295, "1"}, {300, "d.ies"}, {70, "4"}, {80, "Lamp"}, {1, "Lamp"}, {40, "3.5"}},
         4, 900.0},
        {"text past the group codes", {{295, "1"}, {300, "d.ies"}, {70, "3"}, {2000, "x"}, {1, "Lamp"}, {40, "3.5"}},
         3, 900.0},
        {"text for a 64-bit number", {{295, "1"}, {300, "d.ies"}, {70, "2"}, {160, "Lamp"}, {1, "Lamp"}, {40, "3.5"}},
         2, 900.0},
        {"text for an extended-data number", {{295, "1"}, {300, "d.ies"}, {70, "5"}, {1071, "Lamp"}, {1, "Lamp"}, {40, "3.5"}},
         5, 900.0},
    };
    for (const auto& c : strays)
    {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<int, std::string>> groups = {{100, "AcDbLight"}};
        groups.insert(groups.end(), c.groups.begin(), c.groups.end());
        WzResult result = eNotImplemented;
        ASSERT_EQ(thrownCode([&] { result = readGroups(pLight.get(), groups); }), eOk);
        EXPECT_EQ(result, eOk);
        const WzDbLightImpl* p = light(pLight.get());
        EXPECT_TRUE(p->m_hasPhotometricData);
        EXPECT_EQ(p->m_intensityUnitKind, c.unitKind);
        EXPECT_EQ(p->m_photometricValue, c.value);
        // The last Lamp and the 40 behind the block must land in the light's own name and
        // intensity. A 3.5 here, with m_photometricValue still at 900, shows that the block was
        // closed.
        EXPECT_EQ(p->m_name, WzString(u"Lamp"));
        EXPECT_EQ(p->m_intensity, 3.5);
    }
}

// Which lights record a highlight: spots always, a point or web light with a
// target, one whose range the lighting units make meaningful; distant lights
// never. Erasing ends a highlight.
TEST_F(SceneFieldTablesTest, LightsRecordTheHighlightsTheyDrawRangesFor)
{
    const struct
    {
        // Type 1 is distant, 2 point, 3 spot and 10 web. For a point or web light without a target
        // the outcome turns on LIGHTINGUNITS: the point light with limits is recorded while the
        // units are 0 and not when they are 1, and the web light with unit kind 2 is recorded at 1
        // and not at 0.
        std::int32_t type;
        bool target, limits;
        std::int32_t unitKind;
        std::int16_t units;
        bool recorded;
    } cases[] = {
        {1, true, true, 2, 1, false},  {3, false, false, 0, 2, true},  {2, true, false, 0, 2, true},
        {10, true, false, 0, 0, true}, {2, false, false, 0, 2, false}, {2, false, true, 0, 0, true},
        {2, false, true, 0, 1, false}, {10, false, false, 2, 1, true}, {10, false, false, 2, 0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.units) + " " + std::to_string(c.unitKind));
        m_pDb->setLIGHTINGUNITS(c.units);
        const WzDbLightPtr pLight = resident(WzDbLight::createObject());
        WzDbLightImpl* p = light(pLight.get());
        p->m_lightType = c.type;
        p->m_hasTarget = c.target;
        p->m_attenuation.useLimits = c.limits;
        p->m_intensityUnitKind = c.unitKind;
        pLight->highlight(true);
        EXPECT_EQ(p->m_highlighted, c.recorded);
        if (!c.recorded) continue;
        pLight->highlight(false);
        EXPECT_FALSE(p->m_highlighted);
        pLight->highlight(true);
        ASSERT_EQ(pLight->erase(true), eOk);
        EXPECT_FALSE(p->m_highlighted);
    }
}

TEST_F(SceneFieldTablesTest, LightSettersKeepTheirRanges)
{
    constexpr double kDegree = 0.017453292519943295;
    // The hotspot is held between 0 and 159 degrees, and the falloff between one degree more than
    // the hotspot and 160. In the first row 0.5 lies below the hotspot 1.0 and becomes 1.0 plus a
    // degree; in the second 3.0 and 3.1 radians, about 172 and 178 degrees, end at 159 and 160.
    const struct
    {
        double hotspot, falloff, storedHotspot, storedFalloff;
    } cones[] = {
        {1.0, 0.5, 1.0, 1.0 + kDegree},
        {3.0, 3.1, 159 * kDegree, 160 * kDegree},
        {-0.5, 0.0, 0.0, kDegree},
        {0.2, 0.9, 0.2, 0.9},
        {2.9, 2.0, 159 * kDegree, 160 * kDegree},
    };
    const WzDbLightPtr pLight = resident(WzDbLight::createObject());
    for (const auto& c : cones)
    {
        SCOPED_TRACE(c.hotspot);
        pLight->setHotspotAndFalloff(c.hotspot, c.falloff);
        EXPECT_NEAR(pLight->hotspotAngle(), c.storedHotspot, 1e-15);
        EXPECT_NEAR(pLight->falloffAngle(), c.storedFalloff, 1e-15);
    }
    // Straight above: the projection is too short to give a direction.
    pLight->setPosition(WzGePoint3d(3.0, -7.0, 1.0));
    pLight->setTargetLocation(WzGePoint3d(3.0, -7.0, -20.0));
    // The two points differ only in z, so dividing by the projected length would be dividing by 0;
    // the pair comes out as 1 and 0 instead.
    EXPECT_EQ(pLight->directionY(), 1.0);
    EXPECT_EQ(pLight->directionNegX(), 0.0);
    // z is dropped and the rest is scaled to length 1: (-3, 4) has length 5, so y becomes 4/5 and
    // the negated x 3/5.
    pLight->setLightDirection(WzGeVector3d(-3.0, 4.0, 9.0));
    EXPECT_NEAR(pLight->directionY(), 0.8, 1e-15);
    EXPECT_NEAR(pLight->directionNegX(), 0.6, 1e-15);
    // Neutral shadow settings leave the photometric flag alone.
    pLight->setShadowSettings(LightShadowSettings{true, 1, false, 0, 256, 16, 4, {0.0, 0.0, 1e-11}});
    EXPECT_FALSE(pLight->hasPhotometricData());
    pLight->setShadowSettings(LightShadowSettings{true, 1, false, 0, 256, 17, 4, {0.0, 0.0, 0.0}});
    EXPECT_TRUE(pLight->hasPhotometricData());
    // A distant light keeps its limits under scaling, a point light's scale.
    for (const int type : {1, 2})
    {
        pLight->setLightType(type);
        pLight->setAttenuation({0, true, 2.0, 8.0});
        ASSERT_EQ(pLight->transformBy(WzGeMatrix3d().setToScaling(3.0)), eOk);
        EXPECT_EQ(pLight->attenuation().endLimit, type == 1 ? 8.0 : 24.0);
    }
}

// Backgrounds read their DXF groups only in their order: another code stops
// with 69, keeping what came before it.
TEST_F(SceneFieldTablesTest, BackgroundDxfGroupsComeInTheirOrder)
{
    const WzSmartPtr<WzDbGradientBackground> pGradient = resident(WzDbGradientBackground::createObject());
    // The three colours are 0xC2000000, 0xC2000001 and 0xC2000002 written as signed numbers. The
    // 141 comes where another code is due, so the read stops before storing its 0.5, and m_value2
    // keeps 0.0.
    EXPECT_EQ(readGroups(pGradient.get(), {{100, "AcDbGradientBackground"}, {90, "-1040187392"},
                                           {91, "-1040187391"}, {92, "-1040187390"}, {141, "0.5"}}),
              eBadDxfSequence);
    const auto* g = static_cast<const WzDbGradientBackgroundImpl*>(WzDbObjectImpl::getImpl(pGradient.get()));
    EXPECT_EQ(g->m_color1.color(), 0xC2000000u);
    EXPECT_EQ(g->m_color2.color(), 0xC2000001u);
    EXPECT_EQ(g->m_color3.color(), 0xC2000002u);
    EXPECT_EQ(g->m_value2, 0.0);
    // Without the class's marker nothing is read.
    const WzSmartPtr<WzDbSolidBackground> pSolid = resident(WzDbSolidBackground::createObject());
    EXPECT_EQ(readGroups(pSolid.get(), {{100, "AcDbGradientBackground"}, {90, "5"}}), eOk);
    EXPECT_EQ(static_cast<const WzDbSolidBackgroundImpl*>(WzDbObjectImpl::getImpl(pSolid.get()))->m_color.color(),
              0xC2000000u);
    // A newer image-based lighting record makes the object a proxy.
    const WzSmartPtr<WzDbIBLBackground> pLighting = resident(WzDbIBLBackground::createObject());
    EXPECT_EQ(readGroups(pLighting.get(), {{100, "AcDbIBLBackground"}, {90, "3"}, {290, "1"}, {1, "sky.hdr"},
                                           {40, "30.0"}, {290, "0"}, {340, "0"}}),
              eMakeMeProxy);
    // Version 2 is read, and the missing 340 at the end is what makes the result eBadDxfSequence;
    // the image name, the rotation and the flag ahead of it are in the object all the same. The
    // 290 before the name and the one after the rotation are two fields, and showImage gives the
    // second.
    EXPECT_EQ(readGroups(pLighting.get(), {{100, "AcDbIBLBackground"}, {90, "2"}, {290, "1"}, {1, "sky.hdr"},
                                           {40, "30.0"}, {290, "0"}}),
              eBadDxfSequence);
    EXPECT_EQ(pLighting->imageFileName(), WzString(u"sky.hdr"));
    EXPECT_EQ(pLighting->rotation(), 30.0);
    EXPECT_FALSE(pLighting->showImage());
}

// A DXF id that names an erased object reads as the null id; one that names
// a live object is kept. The groups come as values, ids included, as a copy
// through DXF hands them over.
TEST_F(SceneFieldTablesTest, BackgroundDxfIdsOfErasedObjectsAreNull)
{
    const WzDbSunPtr pLiveSun = resident(WzDbSun::createObject());
    const WzDbSunPtr pErasedSun = resident(WzDbSun::createObject());
    const WzSmartPtr<WzDbSolidBackground> pLiveBackground = resident(WzDbSolidBackground::createObject());
    const WzSmartPtr<WzDbSolidBackground> pErasedBackground = resident(WzDbSolidBackground::createObject());
    ASSERT_EQ(pErasedSun->erase(true), eOk);
    ASSERT_EQ(pErasedBackground->erase(true), eOk);
    ASSERT_TRUE(pErasedSun->objectId().isErased());
    // Puts a record together and reads it. With lighting set, the five groups that class wants
    // ahead of its id go in first, since it reads by order; the sky background has its 340 right
    // after the marker.
    const auto read = [&](WzDbObject* pObject, const char16_t* marker, bool lighting, const WzDbObjectId& id) {
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        f.append(WzResBuf::newStringBuffer(100, WzString(marker)));
        if (lighting)
        {
            f.append(WzResBuf::newInt32Buffer(90, 2));
            f.append(WzResBuf::newBoolBuffer(290, true));
            f.append(WzResBuf::newStringBuffer(1, WzString(u"sky.hdr")));
            f.append(WzResBuf::newDoubleBuffer(40, 30.0));
            f.append(WzResBuf::newBoolBuffer(290, false));
        }
        // The id is set as a value of the buffer and not as a handle in text, so the reader is
        // handed the id of the erased object itself and must look at its state.
        WzResBufPtr p = WzResBuf::newBuffer(340);
        p->setObjectId(id);
        f.append(p);
        f.rewind();
        return pObject->readDxfFields(&f);
    };
    const WzSmartPtr<WzDbSkyBackground> pSky = resident(WzDbSkyBackground::createObject());
    const WzSmartPtr<WzDbIBLBackground> pLighting = resident(WzDbIBLBackground::createObject());
    // The live round comes first on the same two objects, so in the second round a real id is in
    // place and the null must overwrite it; a reader that left the field alone would fail.
    for (bool erased : {false, true})
    {
        SCOPED_TRACE(erased);
        const WzDbObjectId sun = (erased ? pErasedSun.get() : pLiveSun.get())->objectId();
        const WzDbObjectId background = (erased ? pErasedBackground.get() : pLiveBackground.get())->objectId();
        ASSERT_EQ(read(pSky.get(), u"AcDbSkyBackground", false, sun), eOk);
        EXPECT_EQ(static_cast<const WzDbSkyBackgroundImpl*>(WzDbObjectImpl::getImpl(pSky.get()))->m_sunId,
                  erased ? WzDbObjectId::kNull : sun);
        ASSERT_EQ(read(pLighting.get(), u"AcDbIBLBackground", true, background), eOk);
        EXPECT_EQ(pLighting->secondaryBackground(), erased ? WzDbObjectId::kNull : background);
    }
}

// Saved for a file: DWG from R13 on keeps an image-based lighting background
// as it is; another format keeps it as a proxy holding its identity while
// SAVEROUNDTRIP is on and drops it while it is off; R12 drops it always.
TEST_F(SceneFieldTablesTest, ImageBasedLightingSavedForFilesThatMayNotKnowIt)
{
    WzStaticRxObject<HvHostAppServices> services;
    // services lives on the stack while m_pDb belongs to the fixture, so the former services must
    // be put back before the function ends, or the database would keep a pointer to an object that
    // is gone.
    WzDbHostAppServices* pBefore = m_pDb->appServices();
    m_pDb->setAppServices(&services);
    enum Outcome { kKept, kProxy, kErased };
    const struct
    {
        // Format 0 is DWG and 1 is DXF. The DWG rows at AC1015 and AC1010 have the round trip off
        // and are still kept, so the flag does not matter there; at AC1009 both formats drop the
        // object although the flag is on.
        int format, version;
        bool roundTrip;
        Outcome outcome;
    } saves[] = {
        {0, dwgCode(WzDwgVersion::AC1027), true, kKept},   {0, dwgCode(WzDwgVersion::AC1015), false, kKept},
        {0, dwgCode(WzDwgVersion::AC1010), false, kKept},  {1, dwgCode(WzDwgVersion::AC1024), true, kProxy},
        {1, dwgCode(WzDwgVersion::AC1032), false, kErased}, {0, dwgCode(WzDwgVersion::AC1009), true, kErased},
        {1, dwgCode(WzDwgVersion::AC1009), true, kErased},
    };
    for (const auto& c : saves)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " version " << c.version << " round trip "
                                        << c.roundTrip);
        services.setSAVEROUNDTRIP(c.roundTrip);
        const WzSmartPtr<WzDbIBLBackground> p = resident(WzDbIBLBackground::createObject());
        p->setImageFileName(WzString(u"studio.hdr"));
        const WzDbObjectId id = p->objectId();
        auto* pImpl = static_cast<WzDbIBLBackgroundImpl*>(WzDbObjectImpl::getImpl(p.get()));
        const WzSmartPtr<WzDbProxyObject> pProxy = pImpl->decomposeForSave(p.get(), c.format, c.version);
        EXPECT_EQ(pProxy != nullptr, c.outcome == kProxy);
        EXPECT_EQ(p->isErased(), c.outcome == kErased);
        if (c.outcome == kProxy)
        {
            EXPECT_EQ(pProxy->objectId(), id);
        }
        if (c.outcome == kKept)
        {
            EXPECT_EQ(p->objectId(), id);
        }
    }
    services.setSAVEROUNDTRIP(true);
    m_pDb->setAppServices(pBefore);
}

TEST_F(SceneFieldTablesTest, BackgroundRotationsAreNormalised)
{
    const struct
    {
        // Values within -180 to 180 stay as given, both ends included. Others are brought in by
        // whole turns: 725.5 - 720 gives 5.5 and -190 + 360 gives 170. A value that falls on the
        // end of the range that way is stored as -180, as 540 shows.
        double given, stored;
    } rotations[] = {{540.0, -180.0}, {-190.0, 170.0}, {180.0, 180.0}, {-180.0, -180.0},
                     {725.5, 5.5},    {-900.0, -180.0}, {1e300, 0.0}, {37.25, 37.25},
                     // A rotation that is no number becomes 0.
                     {std::nan(""), 0.0}, {-HUGE_VAL, 0.0}};
    const WzSmartPtr<WzDbIBLBackground> pLighting = resident(WzDbIBLBackground::createObject());
    for (const auto& c : rotations)
    {
        SCOPED_TRACE(c.given);
        pLighting->setRotation(c.given);
        const double stored = pLighting->rotation();
        EXPECT_TRUE(stored >= -180.0 && stored <= 180.0);
        // At 1e300 the gap between neighbouring doubles is far more than a turn, so the remainder
        // has no meaning as an angle and only the range is checked; the 0.0 of that row is not
        // used.
        if (c.given != 1e300)
        {
            EXPECT_NEAR(stored, c.stored, 1e-9);
        }
    }
}

TEST_F(SceneFieldTablesTest, BackgroundsThroughEveryFilerKind)
{
    const WzSmartPtr<WzDbGradientBackground> pFrom = resident(WzDbGradientBackground::createObject());
    auto* f = static_cast<WzDbGradientBackgroundImpl*>(WzDbObjectImpl::getImpl(pFrom.get()));
    // The high byte tells the kind of colour, C2 for an RGB value and C3 for an index, and the
    // three colours mix both. The whole 32-bit code is compared, so a colour turned into the other
    // kind would fail even if it looked the same.
    f->m_color1 = WzCmEntityColor(0xC2102030u);
    f->m_color2 = WzCmEntityColor(0xC3000005u);
    f->m_color3 = WzCmEntityColor(0xC2FFFFFFu);
    f->m_value1 = 0.25;
    f->m_value2 = 0.5;
    f->m_value3 = -33.0;
    for (const Case& c : everyFiler())
    {
        SCOPED_TRACE(c.name);
        const WzSmartPtr<WzDbGradientBackground> pTo = resident(WzDbGradientBackground::createObject());
        WzResult result = eNotImplemented;
        ASSERT_EQ(thrownCode([&] { result = c.copy(pFrom.get(), pTo.get()); }), 0);
        ASSERT_EQ(result, eOk);
        const auto* t = static_cast<const WzDbGradientBackgroundImpl*>(WzDbObjectImpl::getImpl(pTo.get()));
        EXPECT_EQ(t->m_color1.color(), f->m_color1.color());
        EXPECT_EQ(t->m_color2.color(), f->m_color2.color());
        EXPECT_EQ(t->m_color3.color(), f->m_color3.color());
        EXPECT_EQ(t->m_value1, f->m_value1);
        EXPECT_EQ(t->m_value2, f->m_value2);
        EXPECT_EQ(t->m_value3, f->m_value3);
    }
}
} // namespace scene_field_tables_test

namespace scene_field_tables_test
{
// The sun's place by the short almanac formulas, worked out apart from the
// sun's own: altitude and azimuth (from north, clockwise, 0..360) in degrees
// for a universal Julian date.
void almanacSun(double jd, double latitude, double longitude, double& altitude, double& azimuth)
{
    const double rad = 3.14159265358979323846 / 180.0;
    // Days from the epoch J2000.0, noon on 1 January 2000, whose Julian date is 2451545.0. The
    // linear terms below count from there.
    const double n = jd - 2451545.0;
    const double l = 280.460 + 0.9856474 * n, g = (357.528 + 0.9856003 * n) * rad;
    // l is the mean longitude in degrees and g the mean anomaly in radians; the two sine terms
    // correct for the elliptical orbit and give the ecliptic longitude.
    const double lambda = (l + 1.915 * std::sin(g) + 0.020 * std::sin(2 * g)) * rad;
    const double eps = (23.439 - 0.0000004 * n) * rad;
    const double ra = std::atan2(std::cos(eps) * std::sin(lambda), std::cos(lambda));
    const double delta = std::asin(std::sin(eps) * std::sin(lambda));
    // The sidereal time comes out in hours, and 15 degrees to the hour turn it into an angle.
    // Together with the longitude, east positive, and the right ascension it gives the hour angle
    // h, which is 0 when the sun crosses the meridian.
    const double gmst = std::fmod(18.697374558 + 24.06570982441908 * n, 24.0) * 15.0 * rad;
    const double h = gmst + longitude * rad - ra, phi = latitude * rad;
    altitude = std::asin(std::sin(phi) * std::sin(delta) + std::cos(phi) * std::cos(delta) * std::cos(h)) / rad;
    azimuth = std::atan2(-std::sin(h), std::tan(delta) * std::cos(phi) - std::sin(phi) * std::cos(h)) / rad;
    if (azimuth < 0) azimuth += 360.0;
}

TEST_F(SceneFieldTablesTest, SunStandsWhereTheAlmanacPutsIt)
{
    const WzDbSunPtr pSun = resident(WzDbSun::createObject());
    const struct
    {
        const char* what;
        std::int32_t day;
        std::uint32_t ms;
        double latitude, longitude;
        // Hours times 1000 plus minutes times 10: -8000 is eight hours behind universal time and
        // 5300 five and a half hours ahead. With saving the clock stands one hour further on, so
        // 17:00 in New York is 17 + 4 = 21 hours, and 10:00 in Sydney is 10 - 11 = -1, an hour
        // before the day begins in universal time.
        std::int32_t zone;
        bool saving;
        double utcHours;  // universal time of the day's start
    } places[] = {
        {"the default date in San Francisco", 2455826, 54000000, 37.795, -122.394, -8000, false, 15.0 + 8.0},
        {"a winter morning in Rome", 2459946, 32400000, 41.9, 12.5, 1000, false, 9.0 - 1.0},
        {"Mumbai at half past five zone", 2458000, 43200000, 19.07, 72.88, 5300, false, 12.0 - 5.5},
        {"summer time in Sydney", 2459580, 36000000, -33.87, 151.2, 10000, true, 10.0 - 11.0},
        {"summer time in New York", 2459750, 61200000, 40.71, -74.0, -5000, true, 17.0 + 4.0},
        {"summer time in London", 2459776, 43200000, 51.5, -0.13, 0, true, 12.0 - 1.0},
    };
    for (const auto& c : places)
    {
        SCOPED_TRACE(c.what);
        m_pDb->setLATITUDE(c.latitude);
        m_pDb->setLONGITUDE(c.longitude);
        m_pDb->setTIMEZONE(c.zone);
        m_pDb->setNORTHDIRECTION(0.0);
        pSun->setDateTime(c.day, c.ms);
        pSun->setDaylightSaving(c.saving);
        double altitude = 0, azimuth = 0;
        // A Julian day number begins at noon, so its midnight lies half a day earlier. San
        // Francisco at 23 hours gives 2455826 - 0.5 + 23 / 24, about 2455826.458.
        almanacSun(c.day - 0.5 + c.utcHours / 24.0, c.latitude, c.longitude, altitude, azimuth);
        // Refraction lifts the sun a little near the horizon.
        EXPECT_NEAR(pSun->altitude(), altitude, altitude > 10 ? 0.2 : 0.8);
        const double own = pSun->azimuth() < 0 ? pSun->azimuth() + 360.0 : pSun->azimuth();
        // remainder brings the difference into -180 to 180, so 359.9 against 0.1 counts as 0.2 and
        // not as 359.8.
        EXPECT_NEAR(std::remainder(own - azimuth, 360.0), 0.0, 0.3);
        const WzGeVector3d d = pSun->sunDirection();
        EXPECT_NEAR(d.length(), 1.0, 1e-12);
        EXPECT_NEAR(std::asin(d.z) * 57.29577951308232, pSun->altitude(), 1e-9);
    }
}

TEST_F(SceneFieldTablesTest, SunZonesDatesAndBounds)
{
    const WzDbSunPtr pSun = resident(WzDbSun::createObject());
    // The equinox at noon on the equator at Greenwich: the sun stands high.
    m_pDb->setLATITUDE(0.0);
    m_pDb->setLONGITUDE(0.0);
    m_pDb->setTIMEZONE(0);
    m_pDb->setNORTHDIRECTION(0.0);
    pSun->setDateTime(2459659, 43200000);  // 20 March 2022
    pSun->setDaylightSaving(false);
    // Three degrees of room, because the sun is not exactly overhead at clock noon: near this date
    // true noon comes about seven minutes late, almost two degrees.
    EXPECT_NEAR(pSun->altitude(), 90.0, 3.0);
    // A zone code of no zone (5030) leaves the local time as universal; 5300
    // moves it by five and a half hours.
    m_pDb->setTIMEZONE(5030);
    const double unmoved = pSun->altitude();
    EXPECT_NEAR(unmoved, 90.0, 3.0);
    m_pDb->setTIMEZONE(5300);
    // Noon in a zone 5.5 hours ahead is 06:30 in universal time. The sun is then about 5.5 * 15 =
    // 82.5 degrees short of the meridian, which leaves it less than 10 degrees above the horizon.
    EXPECT_LT(pSun->altitude(), 20.0);
    // At the pole the sun's altitude is its declination, near 0 at the equinox.
    m_pDb->setTIMEZONE(0);
    m_pDb->setLATITUDE(90.0);
    EXPECT_NEAR(pSun->altitude(), 0.5, 1.0);
    EXPECT_TRUE(std::isfinite(pSun->azimuth()));
    // The north direction turns the direction about z.
    m_pDb->setLATITUDE(45.0);
    const WzGeVector3d before = pSun->sunDirection();
    m_pDb->setNORTHDIRECTION(0.5);
    const WzGeVector3d after = pSun->sunDirection();
    EXPECT_NEAR(after.z, before.z, 1e-12);
    EXPECT_NEAR(std::hypot(after.x, after.y), std::hypot(before.x, before.y), 1e-12);
    EXPECT_GT((after - before).length(), 0.1);
    // A date the zone moves before the calendar's start: the default date
    // stands in, the values stay finite.
    m_pDb->setTIMEZONE(-12000);
    pSun->setDateTime(0, 0);
    m_pDb->setTIMEZONE(13000);
    EXPECT_TRUE(std::isfinite(pSun->altitude()));
    pSun->setDateTime(std::int32_t(0x7FFFFFFF), 86399999u);
    EXPECT_TRUE(std::isfinite(pSun->altitude()));
    EXPECT_TRUE(std::isfinite(pSun->azimuth()));
    // Setters check their ranges and keep the value as given.
    EXPECT_EQ(pSun->setAzimuth(4.0), eInvalidInput);
    // The setters take radians, the azimuth within pi and the altitude within pi / 2: 4.0 and -1.6
    // lie outside, 1.0 and 0.5 inside. altitude() and azimuth(), by contrast, give degrees.
    EXPECT_EQ(pSun->setAltitude(-1.6), eInvalidInput);
    EXPECT_EQ(pSun->setAzimuth(1.0), eOk);
    EXPECT_EQ(pSun->setAltitude(0.5), eOk);
    // Without a drawing there is no place: 122.
    const WzDbSunPtr pLoose = WzDbSun::createObject();
    EXPECT_EQ(thrownCode([&] { (void)pLoose->altitude(); }), eNoDatabase);
}

TEST_F(SceneFieldTablesTest, SunDirectionGivesBackItsAngles)
{
    const WzDbSunPtr pSun = resident(WzDbSun::createObject());
    // The north direction turns the vector, so the same 0.3 has to go into the drawing and into
    // wzSunDirectionOf for the angles to come back as -120 and 35.
    m_pDb->setNORTHDIRECTION(0.3);
    const WzGeVector3d direction = wzSunDirectionOf(-120.0, 35.0, 0.3);
    pSun->setSunDirection(direction);
    EXPECT_NEAR(pSun->sunDirection().x, direction.x, 1e-15);
    // The getters work the position out again only when an input changed.
    const auto* p = static_cast<const WzDbSunImpl*>(WzDbObjectImpl::getImpl(pSun.get()));
    EXPECT_NEAR(p->m_position.azimuth, -120.0, 1e-9);
    EXPECT_NEAR(p->m_position.altitude, 35.0, 1e-9);
}

// The sky settings travel through the sun's xrecord: every filed field comes
// back, the record is written anew each time, groups before the first 70 are
// passed over and a record that breaks off or goes astray after it leaves
// the caller's record as it was.
TEST_F(SceneFieldTablesTest, SkySettingsTravelThroughTheSunsXrecord)
{
    const WzDbSunPtr pSun = resident(WzDbSun::createObject());
    m_pDb->setNORTHDIRECTION(0.3);
    WzGiSkyParameters fresh;
    pSun->skyParameters(fresh);
    WzGiSkyParameters expected = wzDefaultSkyParameters();
    expected.m_sunDirection = pSun->sunDirection();
    EXPECT_EQ(fresh, expected);

    WzGiSkyParameters given;
    // The values are chosen so that damage would show: 1e-9 would be lost by rounding to a few
    // decimals, and the two colours are of different kinds. The settings 120 and 128 get 9.0
    // although they are not filed, so that their return to the defaults can be seen.
    given.m_setting70 = true;
    given.m_setting40 = 2.5;
    given.m_setting41 = -0.75;
    given.m_setting42 = 1e-9;
    given.m_setting43 = 0.3;
    given.m_color62 = WzCmEntityColor(0xC2123456u);
    given.m_color63 = WzCmEntityColor(0xC3000003u);
    given.m_setting71 = true;
    given.m_setting44 = 123.0;
    given.m_setting45 = -4.0;
    given.m_setting46 = 0.5;
    given.m_setting47 = 7.0;
    given.m_setting72 = -3;
    given.m_sunDirection = wzSunDirectionOf(-120.0, 35.0, 0.3);
    given.m_setting120 = 9.0;
    given.m_setting128 = 9.0;
    pSun->setSkyParameters(given);
    // The second call is needed: the checks further down for one entry and for the exact list of
    // codes fail if it adds a record, or adds groups to those of the first call.
    pSun->setSkyParameters(given);
    const auto* pImpl = static_cast<const WzDbSunImpl*>(WzDbObjectImpl::getImpl(pSun.get()));
    // Setting the sky also moves the sun: the direction is turned back into azimuth and altitude
    // in degrees, with the drawing's north of 0.3 taken out.
    EXPECT_NEAR(pImpl->m_position.azimuth, -120.0, 1e-9);
    EXPECT_NEAR(pImpl->m_position.altitude, 35.0, 1e-9);

    WzGiSkyParameters want = given;
    want.m_sunDirection = pSun->sunDirection();
    want.m_setting120 = 0.0;  // never filed: the defaults
    want.m_setting128 = 1.0;
    WzGiSkyParameters back;
    pSun->skyParameters(back);
    EXPECT_EQ(back, want);

    // One entry, the groups in their order (an index colour has no 421). A
    // dictionary left empty on the way is erased and made again.
    const auto dictionary = [&] {
        WzDbObjectPtr pOpened;
        EXPECT_EQ(pSun->extensionDictionary().openObject(pOpened, WzDb::kForRead), eOk);
        return tryCast<WzDbDictionary>(pOpened.get());
    };
    ASSERT_TRUE(dictionary());
    EXPECT_EQ(dictionary()->numEntries(), 1u);
    const auto record = [&] {
        WzDbObjectPtr pEntry;
        EXPECT_EQ(dictionary()->getAt(WzString(u"ADSK_XREC_SKYINFO")).openObject(pEntry, WzDb::kForWrite), eOk);
        return tryCast<WzDbXrecord>(pEntry.get());
    };
    std::vector<int> codes;
    for (WzResBufPtr p = record()->dataChain(); p; p = p->next()) codes.push_back(p->typeCode());
    // The RGB colour takes two groups, 62 and 420, the indexed one 63 alone; 291 and 293 stand
    // behind the colours as separators. The reader depends on this order, as the broken records
    // further down show.
    EXPECT_EQ(codes, (std::vector<int>{70, 40, 41, 42, 43, 62, 420, 291, 63, 293, 71, 44, 45, 46, 47, 72}));

    // Groups before the first 70 are passed over.
    {
        const WzSmartPtr<WzDbXrecord> pRecord = record();
        const WzResBufPtr pLead = WzResBuf::newDoubleBuffer(40, 5.0);
        pLead->setNextBuffer(pRecord->dataChain().get());
        pRecord->setDataChain(pLead.get());
    }
    WzGiSkyParameters led;
    pSun->skyParameters(led);
    EXPECT_EQ(led, want);

    // Cut after a group, or a group of another code in the place of the next.
    const struct
    {
        const char* what;
        int after;  // groups kept before the change
        int replacement;  // 0: the data ends there
    } broken[] = {
        {"ends after 43", 5, 0},
        {"ends after the second colour", 9, 0},
        {"ends before 72", 15, 0},
        {"another code for 41", 2, 42},
        {"no separator after the first colour", 7, 40},
        {"another code for 72", 15, 47},
    };
    for (const auto& c : broken)
    {
        SCOPED_TRACE(c.what);
        pSun->setSkyParameters(given);
        const WzSmartPtr<WzDbXrecord> pRecord = record();
        const WzResBufPtr pHead = pRecord->dataChain();
        WzResBufPtr p = pHead;
        // after counts groups from 1, so after - 1 steps lead to the last one kept. With 2 that is
        // the 40, the group replaced is the 41, and pRest starts at the 42. pRest has to be taken
        // before a link is changed, since the way to those groups goes through p.
        for (int i = 1; i < c.after; ++i) p = p->next();
        const WzResBufPtr pRest = p->next() ? p->next()->next() : WzResBufPtr();
        if (c.replacement == 0)
            p->setNextBuffer(nullptr);
        else
        {
            const WzResBufPtr pOther = WzResBuf::newDoubleBuffer(c.replacement, 1.0);
            pOther->setNextBuffer(pRest.get());
            p->setNextBuffer(pOther.get());
        }
        pRecord->setDataChain(pHead.get());
        WzGiSkyParameters kept;
        // -99.0 marks the caller's record. The comparison with before then shows that nothing was
        // stored, not even the fields read ahead of the break, such as the 2.5 of group 40.
        kept.m_setting40 = -99.0;
        const WzGiSkyParameters before = kept;
        pSun->skyParameters(kept);
        EXPECT_EQ(kept, before);
    }
}

// A DXF time of day past the day's end is the day's last millisecond, as in
// DWG.
TEST_F(SceneFieldTablesTest, SunDxfTimeOfDayIsClamped)
{
    const WzDbSunPtr pSun = resident(WzDbSun::createObject());
    // 90000000 ms are 25 hours, while the last millisecond of a day is 24 * 3600 * 1000 - 1 =
    // 86399999. The hour too many is dropped and not carried into the next day.
    ASSERT_EQ(readGroups(pSun.get(), {{100, "AcDbSun"}, {90, "1"}, {91, "2456039"}, {92, "90000000"}}), eOk);
    std::int32_t day = 0;
    std::uint32_t ms = 0;
    pSun->dateTime(day, ms);
    EXPECT_EQ(day, 2456039);
    EXPECT_EQ(ms, 86399999u);
}
} // namespace scene_field_tables_test

namespace scene_field_tables_test
{
// Saved for a file, the photometric data go to the round-trip xrecord (made
// anew each time, the glyph display only when set); loaded back, they return
// and the record and the emptied dictionary go. A light without the data
// leaves no record of an earlier save.
TEST_F(SceneFieldTablesTest, LightPhotometricDataSurviveAFileThroughTheirRecord)
{
    // pWant is not saved or loaded; it holds the expected state, so a value that a case varies has
    // to be set on both lights.
    const WzDbLightPtr pWant = resident(WzDbLight::createObject());
    setEverything(light(pWant.get()));
    // Lists the group codes of the photometric record, or nothing if the extension dictionary or
    // the entry is missing or cannot be opened. An empty list therefore stands for no record.
    const auto recordCodes = [](WzDbLight* p) {
        std::vector<int> codes;
        WzDbObjectPtr pOpened;
        if (p->extensionDictionary().isNull() || p->extensionDictionary().openObject(pOpened, WzDb::kForRead) != eOk)
            return codes;
        const WzSmartPtr<WzDbDictionary> pDict = tryCast<WzDbDictionary>(pOpened.get());
        WzDbObjectPtr pEntry;
        if (!pDict || pDict->getAt(WzString(u"ADSK_XREC_PHOTOMETRICLIGHTINFO")).openObject(pEntry, WzDb::kForRead) != eOk)
            return codes;
        for (WzResBufPtr q = tryCast<WzDbXrecord>(pEntry.get())->dataChain(); q; q = q->next()) codes.push_back(q->typeCode());
        return codes;
    };
    // 77 has to stay last: the case without a glyph display is made by dropping the last element.
    const std::vector<int> all = {300, 70, 40, 41, 71, 42, 72, 43, 44, 45, 73, 46, 47, 48,
                                  74,  75, 76, 49, 50, 51, 53, 54, 55, 77};
    const struct
    {
        const char* what;
        int format, version;
        std::int32_t glyphDisplay;
    } saves[] = {
        {"DWG 2004", 0, dwgCode(WzDwgVersion::AC1018), 2},
        {"DWG 2018, no glyph display", 0, dwgCode(WzDwgVersion::AC1032), 0},
        {"DXF 2010", 1, dwgCode(WzDwgVersion::AC1024), 1},
    };
    for (const auto& c : saves)
    {
        SCOPED_TRACE(c.what);
        light(pWant.get())->m_glyphDisplay = c.glyphDisplay;
        const WzDbLightPtr p = resident(WzDbLight::createObject());
        setEverything(light(p.get()));
        light(p.get())->m_glyphDisplay = c.glyphDisplay;
        light(p.get())->m_storedAngle50 = 2.5;  // radians, kept as they are
        light(pWant.get())->m_storedAngle50 = 2.5;
        WzDbLightImpl* r = light(p.get());
        r->savePhotometricRecord(p.get());
        // The record is asked for twice, by this call and the one before it, yet the list of codes
        // must hold each group once: a later write has to replace the earlier one.
        r->decomposeForSave(p.get(), c.format, c.version);
        std::vector<int> want = all;
        if (c.glyphDisplay == 0) want.pop_back();
        EXPECT_EQ(recordCodes(p.get()), want);
        // What a file loses.
        const WzDbLightImpl fresh;
        // No file is written here, so the fields a file does not carry are put back to those of a
        // new light by hand. Otherwise the comparison after restoreAfterLoad would pass on the old
        // values without the record being read. A photometric field added to the light has to be
        // reset here too.
        r->m_hasPhotometricData = false;
        r->m_webFile = fresh.m_webFile;
        r->m_intensityUnitKind = fresh.m_intensityUnitKind;
        r->m_photometricValue = fresh.m_photometricValue;
        r->m_illuminanceDistance = fresh.m_illuminanceDistance;
        r->m_colorKind = fresh.m_colorKind;
        r->m_colorTemperature = fresh.m_colorTemperature;
        r->m_colorPreset = fresh.m_colorPreset;
        for (int i = 0; i < 3; ++i)
        {
            r->m_webRotation[i] = fresh.m_webRotation[i];
            r->m_shadow.shapeSizes[i] = fresh.m_shadow.shapeSizes[i];
        }
        r->m_shadow.shapeKind = fresh.m_shadow.shapeKind;
        r->m_shadow.shadowShortValue = fresh.m_shadow.shadowShortValue;
        r->m_shadow.shadowFlag = fresh.m_shadow.shadowFlag;
        r->m_hasTarget = fresh.m_hasTarget;
        r->m_glyphDisplay = fresh.m_glyphDisplay;
        r->m_storedValue49 = fresh.m_storedValue49;
        r->m_storedAngle50 = fresh.m_storedAngle50;
        r->m_storedAngle51 = fresh.m_storedAngle51;
        r->m_storedAngle55 = fresh.m_storedAngle55;
        r->restoreAfterLoad(p.get(), c.format, c.version);
        expectSameLight(r, light(pWant.get()), true);
        EXPECT_TRUE(p->extensionDictionary().isNull());
        EXPECT_FALSE(p->xData(WzString(u"ACAD")) && p->xData(WzString(u"ACAD"))->next());
    }
    // Without the data a save leaves no record behind.
    const WzDbLightPtr p = resident(WzDbLight::createObject());
    setEverything(light(p.get()));
    light(p.get())->decomposeForSave(p.get(), 0, dwgCode(WzDwgVersion::AC1032));
    // Shows that the first save did leave a record; only then does the missing dictionary after
    // the second save prove a removal.
    ASSERT_FALSE(recordCodes(p.get()).empty());
    light(p.get())->m_hasPhotometricData = false;
    light(p.get())->decomposeForSave(p.get(), 0, dwgCode(WzDwgVersion::AC1032));
    EXPECT_TRUE(p->extensionDictionary().isNull());
}

// Which files keep a light: R13 and R14 DWG hold it (example_r13.dwg has
// one), their DXF and every R12 file do not; kept before R2007 it carries
// the saved-by-version marker, which the load takes off again.
TEST_F(SceneFieldTablesTest, LightsStayInTheFilesThatHoldThem)
{
    const struct
    {
        const char* what;
        int format;
        WzDwgVersion version;
        bool kept, marked;
    } saves[] = {
        {"DWG R12", 0, WzDwgVersion::AC1009, false, false},
        {"DXF R12", 1, WzDwgVersion::AC1009, false, false},
        {"DWG R13", 0, WzDwgVersion::AC1012, true, true},
        {"DWG R14", 0, WzDwgVersion::AC1014, true, true},
        {"DXF R14", 1, WzDwgVersion::AC1014, false, false},
        {"DXF 2000", 1, WzDwgVersion::AC1015, true, true},
        {"DWG 2004", 0, WzDwgVersion::AC1018, true, true},
        {"DXF 2004", 1, WzDwgVersion::AC1018, true, true},
        {"DWG 2007", 0, WzDwgVersion::AC1021, true, false},
        {"DXF 2018", 1, WzDwgVersion::AC1032, true, false},
    };
    // Looks for the marker among the ACAD extended data as a string under code 1000. Without such
    // data the loop does not run and the answer is false.
    const auto marked = [](const WzDbLight* p) {
        for (WzResBufPtr q = p->xData(WzString(u"ACAD")); q; q = q->next())
            if (q->typeCode() == 1000 && q->stringValue() == WzString(u"AcDbSavedByObjectVersion")) return true;
        return false;
    };
    for (const auto& c : saves)
    {
        SCOPED_TRACE(c.what);
        const WzDbLightPtr p = resident(WzDbLight::createObject());
        setEverything(light(p.get()));
        light(p.get())->decomposeForSave(p.get(), c.format, dwgCode(c.version));
        EXPECT_EQ(p->isErased(), !c.kept);
        EXPECT_EQ(marked(p.get()), c.marked);
        if (!c.kept) continue;
        light(p.get())->restoreAfterLoad(p.get(), c.format, dwgCode(c.version));
        EXPECT_FALSE(marked(p.get()));
        EXPECT_TRUE(light(p.get())->m_hasPhotometricData);
    }
}

TEST_F(SceneFieldTablesTest, LightPhotometricIntensityAndColour)
{
    double rgb[3];
    wzKelvinToColor(1000.0, rgb);
    EXPECT_NEAR(rgb[0], 1.0, 1e-6);
    EXPECT_NEAR(rgb[1], 0.75231, 1e-5);
    EXPECT_NEAR(rgb[2], 0.7467105, 1e-6);
    wzKelvinToColor(20000.0, rgb);
    EXPECT_NEAR(rgb[0], 0.853613, 1e-12);
    wzKelvinToColor(1e12, rgb);
    EXPECT_NEAR(rgb[2], 1.0, 1e-12);
    // The extremes must not upset the table lookup: 1e12 still gives a full blue of 1.0, and a
    // temperature that is no number gives finite parts.
    wzKelvinToColor(std::nan(""), rgb);
    EXPECT_TRUE(std::isfinite(rgb[0]) && std::isfinite(rgb[1]) && std::isfinite(rgb[2]));
    // Between rows the spline passes near the table.
    wzKelvinToColor(6500.0, rgb);
    EXPECT_NEAR(rgb[1], 0.976421, 0.01);
    const double custom[3] = {0.25, 0.5, 0.75};
    // 14 takes the custom colour, whose middle value is 0.5. 99 is no preset: rgb[0] becomes 0.0
    // and does not keep what the call before left in it.
    wzPresetLightColor(14, custom, rgb);
    EXPECT_EQ(rgb[1], 0.5);
    wzPresetLightColor(99, custom, rgb);
    EXPECT_EQ(rgb[0], 0.0);

    const WzDbLightPtr pLight = resident(WzDbLight::createObject());
    WzDbLightImpl* p = light(pLight.get());
    p->m_photometricValue = 1500.0;
    const double pi = 3.14159265358979323846;
    const struct
    {
        int type, unit;
        // With unit 1 the value is spread over a solid angle: 4 pi for a point light, 1500 /
        // 12.566 = 119.4, and 2 pi for a distant one. The spot uses half the mean of its two
        // angles, (0.4 + 0.8) / 2 / 2 = 0.3, which gives about 5345. Unit 2 multiplies by the
        // squared distance and divides by a million, 9 * 1500 / 1000000 = 0.0135; unit 0 passes
        // the value through.
        double hotspot, falloff, distance, candela;
    } cases[] = {
        {2, 1, 0.0, 0.0, 1.0, 1500.0 / (2 * 2 * pi)},
        {1, 1, 0.0, 0.0, 1.0, 1500.0 / ((1 - std::cos(pi / 2)) * 2 * pi)},
        {3, 1, 0.4, 0.8, 1.0, 1500.0 / ((1 - std::cos(0.3)) * 2 * pi)},
        // A cone of angle 0 holds no solid angle: the value stays.
        {3, 1, 0.0, 0.0, 1.0, 1500.0},
        {2, 2, 0.0, 0.0, 3.0, 9.0 * 1500.0 / 1000000.0},
        {2, 0, 0.0, 0.0, 3.0, 1500.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type * 10 + c.unit);
        p->m_lightType = c.type;
        p->m_intensityUnitKind = c.unit;
        p->m_hotspotAngle = c.hotspot;
        p->m_falloffAngle = c.falloff;
        p->m_illuminanceDistance = c.distance;
        EXPECT_NEAR(p->candelaIntensity(), c.candela, 1e-9);
    }
}
} // namespace scene_field_tables_test
