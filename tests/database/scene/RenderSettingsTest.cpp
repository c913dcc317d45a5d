// The render settings: the rapid RT settings of a 2013 drawing agree with
// their DXF twin field by field and come back unchanged through the two
// layouts of the trailing flag; the mental ray settings of a 2007 drawing
// load as their class; hand-made records of each layout and of DXF
// sequences out of place.

#include "fileio/DwgLoadFixture.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "database/filing/WzDxfGroupFiler.h"
#include "database/scene/WzDbMentalRayRenderSettings.h"
#include "database/scene/WzDbRapidRTRenderSettings.h"
#include "database/scene/SceneDwgFiler.h"
#include "runtime/values/WzResBuf.h"

namespace render_settings_test
{
std::string rsText(const WzString& s)
{
    std::string out;
    for (int i = 0; i < s.getLength(); ++i) out += s.charAt(i) < 128 ? std::string(1, char(s.charAt(i))) : "?";
    return out;
}

std::string describe(const WzDbRenderSettingsImpl& r)
{
    std::string out = rsText(r.m_name) + "|" + rsText(r.m_description) + "|" + rsText(r.m_previewImageFileName);
    char text[160];
    std::snprintf(text, sizeof text, " v%d i%d %d%d%d%d t%d", r.m_classVersion, r.m_displayIndex, r.m_materialsEnabled,
                  r.m_textureSampling, r.m_backFacesEnabled, r.m_shadowsEnabled, r.m_trailingFlag);
    out += text;
    if (const auto* p = dynamic_cast<const WzDbRapidRTRenderSettingsImpl*>(&r))
    {
        std::snprintf(text, sizeof text, " rt v%d %d %d %d %d %d %.9g %.9g", p->m_rapidRTVersion, p->m_renderTarget,
                      p->m_renderLevel, p->m_renderTime, p->m_lightingModel, p->m_filterType, p->m_filterWidth,
                      p->m_filterHeight);
        out += text;
    }
    if (const auto* p = dynamic_cast<const WzDbMentalRayRenderSettingsImpl*>(&r))
    {
        std::snprintf(text, sizeof text, " mr v%d %d %d %d %.9g %.9g %.9g %d %.9g %d %s %d %.9g", p->m_mentalRayVersion,
                      p->m_minSamples, p->m_maxSamples, p->m_samplingFilterType, p->m_filterWidth, p->m_contrastRed,
                      p->m_contrastAlpha, p->m_giSampleCount, p->m_lightLuminanceScale, p->m_tileSize,
                      rsText(p->m_miFileName).c_str(), p->m_memoryLimit, p->m_energyMultiplier);
        out += text;
    }
    return out;
}

const WzDbRenderSettingsImpl& implOf(const WzDbObject* p)
{
    return *static_cast<const WzDbRenderSettingsImpl*>(WzDbObjectImpl::getImpl(p));
}

// A group filer that answers a maintenance release as well.
class MaintenanceGroupFiler : public WzDxfGroupFiler
{
public:
    int fileVersion(int* pMaintenance) const override
    {
        if (pMaintenance) *pMaintenance = m_maintenance;
        return WzDxfGroupFiler::fileVersion(nullptr);
    }
    int m_maintenance = 0;
};

class RenderSettingsTest : public DwgLoadFixture
{
protected:
    std::map<std::uint64_t, std::string> settingsOf(const std::string& name)
    {
        std::map<std::uint64_t, std::string> out;
        const WzDbDatabasePtr pDb = sharedRead(testdata() + "/drawings/" + name);
        EXPECT_TRUE(pDb) << name;
        if (!pDb) return out;
        for (const auto& [handle, p] : objectsByHandle(pDb.get(), [](const WzDbObject* p) {
                 return dynamic_cast<const WzDbRenderSettings*>(p) != nullptr;
             }))
            out[handle] = rsText(p->dynamicClass()->className()) + " " + describe(implOf(p.get()));
        return out;
    }
};

TEST_F(RenderSettingsTest, DrawingsReadTheirSettingsWhole)
{
    const auto dwg = settingsOf("2013/gh109_1.dwg");
    EXPECT_EQ(dwg.size(), 6u);
    EXPECT_EQ(dwg, settingsOf("2013/gh109_1.dxf"));
    int rapid = 0;
    for (const auto& [handle, text] : dwg) rapid += text.rfind("AcDbRapidRTRenderSettings ", 0) == 0;
    EXPECT_EQ(rapid, 6);
    const auto mental = settingsOf("2007/ATMOS-DC22S.dwg");
    int mentalRay = 0;
    for (const auto& [handle, text] : mental) mentalRay += text.rfind("AcDbMentalRayRenderSettings ", 0) == 0;
    EXPECT_EQ(mentalRay, 6);
}

// Each rapid RT object of the drawing written for AC1027 with maintenance
// 57 (the old layout) and 125, in DWG and DXF, reads back unchanged; the old
// layout files class versions 3 and 2.
TEST_F(RenderSettingsTest, RapidRTSettingsComeBackThroughBothLayouts)
{
    const WzDbDatabasePtr pDb = sharedRead(testdata() + "/drawings/2013/gh109_1.dwg");
    ASSERT_TRUE(pDb);
    const auto objects = objectsByHandle(pDb.get(), [](const WzDbObject* p) {
        return dynamic_cast<const WzDbRapidRTRenderSettings*>(p) != nullptr;
    });
    ASSERT_FALSE(objects.empty());
    for (const auto& [handle, p] : objects)
    {
        const std::string want = describe(implOf(p.get()));
        for (const int maintenance : {57, 125})
        {
            // The resident object's references in one stream: a copy filer.
            SceneDwgFiler w(31, maintenance, pDb.get());
            w.m_kind = WzDbFiler::CopyFiler;
            WzUInt8Array bytes;
            w.openWrite(bytes);
            ASSERT_EQ(wztest::thrownCode([&] { p->writeDwgFields(&w); }), eOk) << handle;
            w.closeWrite();
            SceneDwgFiler r(31, maintenance, pDb.get());
            r.m_kind = WzDbFiler::CopyFiler;
            r.openRead(bytes);
            const WzSmartPtr<WzDbRapidRTRenderSettings> pBack = WzDbRapidRTRenderSettings::createObject();
            WzResult read = eOk;
            ASSERT_EQ(wztest::thrownCode([&] { read = pBack->readDwgFields(&r); }), eOk) << handle;
            EXPECT_EQ(read, eOk) << handle << ' ' << maintenance;
            EXPECT_EQ(describe(implOf(pBack.get())), want) << handle << ' ' << maintenance;

            MaintenanceGroupFiler f;
            f.setDatabase(pDb.get());
            f.setFileVersion(31);
            f.m_maintenance = maintenance;
            ASSERT_EQ(wztest::thrownCode([&] { p->writeDxfFields(&f); }), eOk) << handle;
            std::vector<int> versions;
            for (const WzResBufPtr& g : f.groups())
                if (g->typeCode() == 90) versions.push_back(g->int32Value());
            // The object base's groups name the drawing's objects: a new
            // object takes the groups from the common part on.
            MaintenanceGroupFiler own;
            own.setFileVersion(31);
            own.m_maintenance = maintenance;
            bool from = false;
            for (const WzResBufPtr& g : f.groups())
            {
                from = from || (g->typeCode() == 100 && rsText(g->stringValue()) == "AcDbRenderSettings");
                if (from) own.append(g);
            }
            const WzSmartPtr<WzDbRapidRTRenderSettings> pDxf = WzDbRapidRTRenderSettings::createObject();
            WzResult read2 = eOk;
            ASSERT_EQ(wztest::thrownCode([&] { read2 = pDxf->readDxfFields(&own); }), eOk) << handle;
            EXPECT_EQ(read2, eOk) << handle << ' ' << maintenance;
            EXPECT_EQ(describe(implOf(pDxf.get())), want) << handle << ' ' << maintenance;
            ASSERT_GE(versions.size(), 3u);
            // The common version, the display index, then the rapid RT version.
            EXPECT_EQ(versions[0], maintenance == 57 ? 3 : 2) << handle;
            EXPECT_EQ(versions[2], maintenance == 57 ? 2 : 3) << handle;
        }
    }
}

// A DXF common part of class version 3 without its 290 fails with 69 after
// every other field was stored; a record without the kind's marker keeps
// the kind's defaults.
TEST_F(RenderSettingsTest, DxfSequencesOutOfPlace)
{
    WzDxfGroupFiler f;
    f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbRenderSettings")));
    f.append(WzResBuf::newInt32Buffer(90, 3));
    f.append(WzResBuf::newStringBuffer(1, WzString(u"Preset")));
    for (int i = 0; i < 4; ++i) f.append(WzResBuf::newBoolBuffer(290, i % 2 == 0));
    f.append(WzResBuf::newStringBuffer(1, WzString(u"preview.png")));
    f.append(WzResBuf::newStringBuffer(1, WzString(u"Described")));
    f.append(WzResBuf::newInt32Buffer(90, 7));
    f.append(WzResBuf::newInt32Buffer(90, 1));
    f.rewind();
    const WzSmartPtr<WzDbRenderSettings> p = WzDbRenderSettings::createObject();
    EXPECT_EQ(p->readDxfFields(&f), eBadDxfSequence);
    EXPECT_EQ(describe(implOf(p.get())), "Preset|Described|preview.png v2 i7 1010 t0");

    WzDxfGroupFiler g;
    WzDbRenderSettings::createObject()->writeDxfFields(&g);
    g.rewind();
    const WzSmartPtr<WzDbMentalRayRenderSettings> pMental = WzDbMentalRayRenderSettings::createObject();
    EXPECT_EQ(pMental->readDxfFields(&g), eOk);
    EXPECT_EQ(describe(implOf(pMental.get())), describe(implOf(WzDbMentalRayRenderSettings::createObject().get())));
}
} // namespace render_settings_test
