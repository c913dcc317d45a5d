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
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/scene/WzDbRenderGlobal.h"
#include "database/scene/WzDbRenderLookups.h"
#include "gi/WzGiRenderTraits.h"
#include "database/scene/WzDbMentalRayRenderSettings.h"
#include "database/scene/WzDbRapidRTRenderSettings.h"
#include "database/scene/SceneDwgFiler.h"
#include "runtime/values/WzResBuf.h"

namespace render_settings_test
{
// Flattens a string to ASCII for use in a std::string: a code unit below 128 is kept, one from 128
// up becomes "?", so that u"é1" gives "?1". Texts that differ only in such characters therefore
// compare equal wherever the tests compare through this function.
std::string rsText(const WzString& s)
{
    std::string out;
    for (int i = 0; i < s.getLength(); ++i) out += s.charAt(i) < 128 ? std::string(1, char(s.charAt(i))) : "?";
    return out;
}

// Turns a settings object into one line of text, so that two objects can be compared with a single
// EXPECT_EQ and a failure prints both. The common part comes first; the dynamic casts then add the
// part of the kind, and an object of neither kind ends after the common part. A field that is not
// printed here, such as m_diagnosticGridSize, takes no part in these comparisons.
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
        // The string that rsText returns is a temporary that lives until the end of this whole
        // statement, so the pointer from c_str() is valid while snprintf runs. Stored in a pointer
        // beforehand, it would dangle.
        std::snprintf(text, sizeof text, " mr v%d %d %d %d %.9g %.9g %.9g %d %.9g %d %s %d %.9g", p->m_mentalRayVersion,
                      p->m_minSamples, p->m_maxSamples, p->m_samplingFilterType, p->m_filterWidth, p->m_contrastRed,
                      p->m_contrastAlpha, p->m_giSampleCount, p->m_lightLuminanceScale, p->m_tileSize,
                      rsText(p->m_miFileName).c_str(), p->m_memoryLimit, p->m_energyMultiplier);
        out += text;
    }
    return out;
}

// Reaches the stored fields by an unchecked cast. The caller must pass an object whose
// implementation derives from WzDbRenderSettingsImpl; settingsOf makes sure of that with its
// dynamic_cast filter.
const WzDbRenderSettingsImpl& implOf(const WzDbObject* p)
{
    return *static_cast<const WzDbRenderSettingsImpl*>(WzDbObjectImpl::getImpl(p));
}

// A group filer that answers a maintenance release as well.
class MaintenanceGroupFiler : public WzDxfGroupFiler
{
public:
    // Stores the maintenance release itself and asks the base for the version with a null pointer,
    // so that the base has nowhere to write a release of its own.
    int fileVersion(int* pMaintenance) const override
    {
        if (pMaintenance) *pMaintenance = m_maintenance;
        return WzDxfGroupFiler::fileVersion(nullptr);
    }
    // The layout depends on this number, so the filer that writes a record and the one that reads
    // it must carry the same value.
    int m_maintenance = 0;
};

class RenderSettingsTest : public DwgLoadFixture
{
protected:
    // Maps the handle of each render settings object to its class name and description, so that
    // two files can be compared as whole maps. A drawing that cannot be read marks the test failed
    // and gives an empty map. EXPECT is used because an ASSERT, which returns without a value,
    // does not compile in a function that returns one.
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
    // The count is checked first because two empty maps would compare equal. The comparison after
    // it needs the same handles and the same text under each of them in the DXF file.
    EXPECT_EQ(dwg.size(), 6u);
    EXPECT_EQ(dwg, settingsOf("2013/gh109_1.dxf"));
    int rapid = 0;
    // rfind from position 0 can match only at the beginning, so this tests for a prefix, and the
    // bool adds 0 or 1. The space at its end keeps out longer class names that begin the same way.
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
    for (const auto& entry : objects)
    {
        // Named, not bound: the lambdas below capture them.
        const auto& handle = entry.first;
        const auto& p = entry.second;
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
            // Two kinds of failure are told apart: thrownCode reports a thrown error, and read
            // holds the returned one. The thrown code has to be checked first, since a throw
            // leaves read at the eOk it started with.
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
                // Once the marker is met, from stays true, so the marker and all that follows it
                // are passed on. Of the groups 330, 100 AcDbRenderSettings, 90, for example, the
                // last two are kept.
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
            // The two versions move in opposite directions: release 57 files 3 for the common part
            // and 2 for the rapid RT part, release 125 files 2 and 3. versions[1], the display
            // index, is passed over.
            EXPECT_EQ(versions[2], maintenance == 57 ? 2 : 3) << handle;
        }
    }
}

// A DXF common part of class version 3 without its 290 fails with 69 after
// every other field was stored; a record without the kind's marker keeps
// the kind's defaults.
TEST_F(RenderSettingsTest, DxfSequencesOutOfPlace)
{
    // Builds the common part group by group. The reader goes by position, since one code serves
    // several fields: the first group 1 is the name, the second the preview image and the third
    // the description, and the second 90 is the display index.
    WzDxfGroupFiler f;
    f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbRenderSettings")));
    f.append(WzResBuf::newInt32Buffer(90, 3));
    f.append(WzResBuf::newStringBuffer(1, WzString(u"Preset")));
    for (int i = 0; i < 4; ++i) f.append(WzResBuf::newBoolBuffer(290, i % 2 == 0));
    f.append(WzResBuf::newStringBuffer(1, WzString(u"preview.png")));
    f.append(WzResBuf::newStringBuffer(1, WzString(u"Described")));
    f.append(WzResBuf::newInt32Buffer(90, 7));
    // This 90 stands in the place of the trailing 290, and the read stops at it.
    f.append(WzResBuf::newInt32Buffer(90, 1));
    f.rewind();
    const WzSmartPtr<WzDbRenderSettings> p = WzDbRenderSettings::createObject();
    EXPECT_EQ(p->readDxfFields(&f), eBadDxfSequence);
    EXPECT_EQ(describe(implOf(p.get())), "Preset|Described|preview.png v2 i7 1010 t0");

    WzDxfGroupFiler g;
    // A plain WzDbRenderSettings writes the common part alone, so the mental ray object that reads
    // it finds no marker of its own. That is no error: the result is eOk, and the object describes
    // itself like a newly created one.
    WzDbRenderSettings::createObject()->writeDxfFields(&g);
    g.rewind();
    const WzSmartPtr<WzDbMentalRayRenderSettings> pMental = WzDbMentalRayRenderSettings::createObject();
    EXPECT_EQ(pMental->readDxfFields(&g), eOk);
    EXPECT_EQ(describe(implOf(pMental.get())), describe(implOf(WzDbMentalRayRenderSettings::createObject().get())));
}

// Traits that keep what they are given and note which setters ran.
#define RS_SET1(T, get, set, def)                                                                                      \
    void set(const T& value) override { m_##get = value, called += #set ";"; }                                         \
    T get() const override { return m_##get; }                                                                         \
    T m_##get = def;
// The variants for two, three and four values serve properties that are set by one call and read
// back through reference parameters. One call adds one entry to called: a setter named setX is
// noted as "setX;". The class that uses the macros must declare called itself; it may stand after
// them, because member function bodies are compiled with the class complete.
#define RS_SET2(get, set, Ta, a, da, Tb, b, db)                                                                        \
    void set(Ta x, Tb y) override { m_##a = x, m_##b = y, called += #set ";"; }                                        \
    void get(Ta& x, Tb& y) const override { x = m_##a, y = m_##b; }                                                    \
    Ta m_##a = da;                                                                                                     \
    Tb m_##b = db;
#define RS_SET3(get, set, Ta, a, da, Tb, b, db, Tc, c, dc)                                                             \
    void set(Ta x, Tb y, Tc z) override { m_##a = x, m_##b = y, m_##c = z, called += #set ";"; }                       \
    void get(Ta& x, Tb& y, Tc& z) const override { x = m_##a, y = m_##b, z = m_##c; }                                  \
    Ta m_##a = da;                                                                                                     \
    Tb m_##b = db;                                                                                                     \
    Tc m_##c = dc;
#define RS_SET4(get, set, Ta, a, da, Tb, b, db, Tc, c, dc, Td, d, dd)                                                  \
    void set(Ta x, Tb y, Tc z, Td w) override { m_##a = x, m_##b = y, m_##c = z, m_##d = w, called += #set ";"; }      \
    void get(Ta& x, Tb& y, Tc& z, Td& w) const override { x = m_##a, y = m_##b, z = m_##c, w = m_##d; }                \
    Ta m_##a = da;                                                                                                     \
    Tb m_##b = db;                                                                                                     \
    Tc m_##c = dc;                                                                                                     \
    Td m_##d = dd;

// The two property lists are expanded with the macros above, which yields setters, getters and
// members for what they name. The tests read members such as m_minSamples directly and search
// called to learn whether a setter ran at all.
class MentalRayTraits : public WzGiMentalRayRenderSettingsTraits
{
public:
    WZ_GI_RENDER_SETTINGS_TRAITS(RS_SET1)
    WZ_GI_MENTAL_RAY_TRAITS(RS_SET1, RS_SET2, RS_SET3, RS_SET4)
    std::string called;
};

class RapidRTTraits : public WzGiRapidRTRenderSettingsTraits
{
public:
    WZ_GI_RENDER_SETTINGS_TRAITS(RS_SET1)
    WZ_GI_RAPID_RT_TRAITS(RS_SET1)
    std::string called;
};
#undef RS_SET1
#undef RS_SET2
#undef RS_SET3
#undef RS_SET4

// Gives the object an xrecord under the key holding the chain.
void putXrecord(WzDbObject* pObject, const char16_t* key, const WzResBuf* pChain)
{
    pObject->ensureExtensionDictionary();
    WzDbObjectPtr pDict;
    // A failed ASSERT leaves this helper only; the test that called it is marked failed and goes
    // on.
    ASSERT_EQ(pObject->extensionDictionary().openObject(pDict, WzDb::kForWrite), eOk);
    const WzSmartPtr<WzDbXrecord> pXrecord = WzDbXrecord::createObject();
    ASSERT_EQ(pXrecord->setDataChain(pChain), eOk);
    static_cast<WzDbDictionary*>(pDict.get())->setAt(WzString(key), pXrecord.get());
}

// Links 16-bit groups into a chain in the order given and returns its head, or null for an empty
// list: {{70, 9}, {71, 3}} gives a 70 whose next buffer is the 71. pLast is a raw pointer used
// after the smart pointer p of its round has gone, so the function relies on pHead holding the
// first buffer and on setNextBuffer holding the later ones.
WzResBufPtr int16Chain(std::initializer_list<std::pair<int, int>> items)
{
    WzResBufPtr pHead;
    WzResBuf* pLast = nullptr;
    for (const auto& [code, value] : items)
    {
        const WzResBufPtr p = WzResBuf::newInt16Buffer(code, std::int16_t(value));
        if (pLast)
            pLast->setNextBuffer(p.get());
        else
            pHead = p;
        pLast = p.get();
    }
    return pHead;
}

// The mental ray traits: the table's values, the sampling multiplier picked
// by the xrecord's group 71 (none outside 0 to 5, 1.0 without an xrecord),
// the render global's own xrecord value, and the model scale by INSUNITS.
TEST_F(RenderSettingsTest, MentalRayTraitsTakeTheXrecordValues)
{
    struct Case
    {
        const char* what;
        int insUnits;         // -1: the object stays outside a database
        int index71;          // -2: no xrecord at all
        bool scaleSet;
        double scale;
        double modelScale;
    };
    // The index picks the multiplier from a table: the rows expect 0.0 for 0, 0.25 for 2, 0.5 for
    // 3 and 2.0 for 5. The model scale is the length of a drawing unit in metres, such as 0.0254
    // for inches, and 1.0 where there is no unit or no database.
    const Case cases[] = {
        {"no xrecord, unitless", 0, -2, true, 1.0, 1.0},
        {"index 3, millimetres", 4, 3, true, 0.5, 0.001},
        {"index 0, inches", 1, 0, true, 0.0, 0.0254},
        {"index 5, metres", 6, 5, true, 2.0, 1.0},
        {"index 2, parsecs", 20, 2, true, 0.25, 3.08567758146719e16},
        {"index 6", 6, 6, false, 0, 1.0},
        {"index -1", 2, -1, false, 0, 0.3048},
        {"outside a database", -1, -2, true, 1.0, 1.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WzDbDatabasePtr pDb = newDrawing();
        const WzSmartPtr<WzDbMentalRayRenderSettings> p = WzDbMentalRayRenderSettings::createObject();
        auto& impl = *static_cast<WzDbMentalRayRenderSettingsImpl*>(WzDbObjectImpl::getImpl(p.get()));
        impl.m_minSamples = -2, impl.m_maxSamples = 3, impl.m_memoryLimit = 777, impl.m_energyMultiplier = 0.75;
        impl.m_diagnosticGridSize = 12.5, impl.m_shadowsEnabled = false;
        if (c.insUnits >= 0)
        {
            pDb->setINSUNITS(std::int16_t(c.insUnits));
            pDb->addObject(p.get());
        }
        if (c.index71 != -2)
        {
            const WzResBufPtr chain = int16Chain({{70, 9}, {71, c.index71}, {72, -4}});
            putXrecord(p.get(), u"ADSK_XREC_MENTALRAYSETTINGSINFO", chain.get());
        }
        WzStaticRxObject<MentalRayTraits> traits;
        EXPECT_EQ(p->setAttributes(&traits), 0u);
        EXPECT_EQ(traits.called.find("setExtensionScale") != std::string::npos, c.scaleSet);
        if (c.scaleSet)
        {
            EXPECT_EQ(traits.m_extensionScale, c.scale);
        }
        EXPECT_DOUBLE_EQ(traits.m_modelScaleFactor, c.modelScale);
        EXPECT_EQ(traits.m_firstExtensionValue, c.index71 == -2 ? 2 : 9);
        EXPECT_EQ(traits.m_secondExtensionValue, c.index71 == -2 ? 0 : -4);
        EXPECT_EQ(traits.m_globalExtensionValue, 0);
        EXPECT_EQ(traits.called.find("setEightByteValue"), std::string::npos);
        EXPECT_FALSE(traits.m_shadowsEnabled);
        EXPECT_EQ(traits.m_minSamples, -2);
        EXPECT_EQ(traits.m_maxSamples, 3);
        EXPECT_EQ(traits.m_memoryLimit, 777);
        // 0.75 and 12.5 have exact float values, so the double in the object and the float in the
        // traits can be compared for equality.
        EXPECT_EQ(traits.m_energyMultiplier, 0.75f);
        EXPECT_EQ(traits.m_gridSpacing, 12.5f);
    }

    // The render global's xrecord value reaches the mental ray traits.
    WzDbDatabasePtr pDb = newDrawing();
    const WzSmartPtr<WzDbRenderGlobal> pGlobal = openRenderGlobal(pDb.get(), WzDb::kForWrite, true);
    ASSERT_TRUE(pGlobal);
    const WzResBufPtr chain = int16Chain({{70, 41}});
    putXrecord(pGlobal.get(), u"ADSK_XREC_RENDERGLOBALINFO", chain.get());
    const WzSmartPtr<WzDbMentalRayRenderSettings> p = WzDbMentalRayRenderSettings::createObject();
    pDb->addObject(p.get());
    WzStaticRxObject<MentalRayTraits> traits;
    p->setAttributes(&traits);
    EXPECT_EQ(traits.m_globalExtensionValue, 41);
}

// Render target 2 passes zeros for target, level and time; the rest as
// stored; a traits object of another kind is left alone.
TEST_F(RenderSettingsTest, RapidRTTraitsByRenderTarget)
{
    for (const int target : {2, 1})
    {
        const WzSmartPtr<WzDbRapidRTRenderSettings> p = WzDbRapidRTRenderSettings::createObject();
        auto& impl = *static_cast<WzDbRapidRTRenderSettingsImpl*>(WzDbObjectImpl::getImpl(p.get()));
        impl.m_renderTarget = target, impl.m_renderLevel = 7, impl.m_renderTime = 9, impl.m_lightingModel = 2;
        impl.m_filterType = 3, impl.m_filterWidth = 1.5, impl.m_filterHeight = 2.25;
        WzStaticRxObject<RapidRTTraits> traits;
        EXPECT_EQ(p->setAttributes(&traits), 0u);
        EXPECT_EQ(traits.m_renderTarget, target == 2 ? 0 : 1);
        EXPECT_EQ(traits.m_renderLevel, target == 2 ? 0 : 7);
        EXPECT_EQ(traits.m_renderTime, target == 2 ? 0 : 9);
        EXPECT_EQ(traits.m_lightingModel, 2);
        EXPECT_EQ(traits.m_filterType, 3);
        EXPECT_EQ(traits.m_filterHeight, 2.25f);
        // The rapid RT object now gets traits of the mental ray kind. The six setters listed still
        // run, but none that carries a rapid RT value. Comparing the whole string fixes their
        // order too.
        WzStaticRxObject<MentalRayTraits> other;
        p->setAttributes(&other);
        EXPECT_EQ(other.called, "setMaterialEnabled;setTextureSampling;setBackFacesEnabled;setShadowsEnabled;"
                                "setDiagnosticBackgroundEnabled;setModelScaleFactor;");
    }
}

// Two mental ray objects differing only in their xrecord group 72 differ;
// differing only in their class versions they are equal.
TEST_F(RenderSettingsTest, MentalRayEqualityTakesTheXrecordValues)
{
    WzDbDatabasePtr pDb = newDrawing();
    const WzSmartPtr<WzDbMentalRayRenderSettings> a = WzDbMentalRayRenderSettings::createObject();
    const WzSmartPtr<WzDbMentalRayRenderSettings> b = WzDbMentalRayRenderSettings::createObject();
    pDb->addObject(a.get());
    pDb->addObject(b.get());
    static_cast<WzDbMentalRayRenderSettingsImpl*>(WzDbObjectImpl::getImpl(b.get()))->m_mentalRayVersion = 7;
    EXPECT_TRUE(a->equals(b.get()));
    // The defaults written out equal the values read without an xrecord.
    const WzResBufPtr defaults =
        static_cast<WzDbMentalRayRenderSettingsImpl*>(WzDbObjectImpl::getImpl(a.get()))->defaultXrecordData();
    putXrecord(a.get(), u"ADSK_XREC_MENTALRAYSETTINGSINFO", defaults.get());
    EXPECT_TRUE(a->equals(b.get()));
    // Group 70 keeps the default 2, while 72 changes from 0 to 1. Equality is then asked from both
    // sides, because the xrecord of b must count whether b is the object asked or the argument.
    const WzResBufPtr changed = int16Chain({{70, 2}, {71, 4}, {72, 1}});
    putXrecord(b.get(), u"ADSK_XREC_MENTALRAYSETTINGSINFO", changed.get());
    EXPECT_FALSE(a->equals(b.get()));
    EXPECT_FALSE(b->equals(a.get()));
}
} // namespace render_settings_test
