// Suns of views and viewports (read from real drawings, copied, converted
// for older files, given to viewports that lack one), the exposure settings
// of viewports, the model layout's activation and visual styles as shade
// plot objects.

#include "fileio/DwgLoadFixture.h"

#include <vector>

#include "database/layouts/WzDbLayout.h"
#include "database/layouts/WzDbViewport.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/scene/WzDbSun.h"
#include "database/scene/WzDbVisualStyle.h"
#include "database/scene/WzDbVisualStyleImpl.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbViewRecordsImpl.h"
#include "database/symboltables/WzDbViewportTableRecord.h"
#include "gi/WzGiDummyDraw.h"
#include "gi/WzGiToneOperatorParameters.h"
#include "gi/WzGiViewportTraits.h"
#include "ViewportTraitsStub.h"
#include "runtime/values/WzResBuf.h"

namespace viewport_sun_test
{
using wztest::thrownCode;

// The cast is unchecked, so p must be a non-null sun. Tests use it to write stored fields
// directly, which lets them plant values such as a shadow map size of 100 without passing through
// the setters.
WzDbSunImpl* sunImplOf(const WzDbSun* p) { return static_cast<WzDbSunImpl*>(WzDbObjectImpl::getImpl(p)); }
WzDbViewportImpl* vpImplOf(const WzDbViewport* p)
{
    return static_cast<WzDbViewportImpl*>(WzDbObjectImpl::getImpl(p));
}

// What a sun holds that its files keep.
struct SunFields
{
    bool on, shadows, daylight;
    std::uint32_t color;
    double intensity;
    std::int32_t day, mode;
    std::uint32_t ms;
    std::int16_t mapSize;
    std::uint8_t shadowByte;
    // Memberwise, so a field added above joins the comparison by itself, but it also has to be
    // filled in fieldsOf. Intensity is compared exactly, with no tolerance.
    bool operator==(const SunFields&) const = default;
};

SunFields fieldsOf(const WzDbSun* p)
{
    const WzDbSunImpl* s = sunImplOf(p);
    // The values are matched to SunFields by position. The shadow mode therefore stands between
    // day and milliseconds; day and mode share a type, so swapping them would still compile.
    return {s->m_isOn,          s->m_shadow.shadowsOn, s->m_daylightSaving,   s->m_sunColor.color(),
            s->m_intensity,     s->m_julianDay,        s->m_shadow.shadowMode, s->m_milliseconds,
            s->m_shadow.shadowMapSize, s->m_shadow.shadowByteValue};
}

// The sun of the model layout's "*Active" viewport record.
WzDbSunPtr activeRecordSun(WzDbDatabase* pDb)
{
    const WzDbObjectPtr pTable = pDb->viewportTableId().openOrThrow(WzDb::kForRead);
    const WzDbObjectId activeId = checkedCast<WzDbViewportTable>(pTable.get())->activeRecordId();
    const WzDbObjectPtr pRecord = activeId.openOrThrow(WzDb::kForRead);
    const WzDbObjectId sunId = checkedCast<WzDbAbstractViewTableRecord>(pRecord.get())->sunId();
    // A record without a sun gives a null pointer, which callers test for, while a table or active
    // record that cannot be opened throws. The sun comes back open for read, so a caller that
    // changes it must upgrade it first.
    return sunId.isNull() ? WzDbSunPtr() : tryCast<WzDbSun>(sunId.open(WzDb::kForRead).get());
}

TEST_F(DwgLoadFixture, SunsOfRealDrawingsReadAlikeFromDwgAndDxf)
{
    // The DXF twins hold: on, colour 7 with true colour white, intensity 1,
    // shadows on, day 2458383, 15:00, no daylight saving, shadow mode 0, map
    // 256, byte 1.
    int compared = 0;
    for (const char* name : {"example_2007", "example_2010", "example_2013", "example_2018"})
    {
        const WzDbDatabasePtr pDwg = sharedRead(testdata() + "/drawings/" + name + ".dwg");
        const WzDbDatabasePtr pDxf = sharedRead(testdata() + "/drawings/" + name + ".dxf");
        ASSERT_TRUE(pDwg && pDxf) << name;
        const WzDbSunPtr pA = activeRecordSun(pDwg.get()), pB = activeRecordSun(pDxf.get());
        // A drawing without an active sun is accepted only if both forms lack it. Such a pair is
        // not counted as compared.
        if (!pA || !pB)
        {
            EXPECT_EQ(bool(pA), bool(pB)) << name;
            continue;
        }
        EXPECT_EQ(fieldsOf(pA.get()), fieldsOf(pB.get())) << name;
        // Equality of the two forms would also hold if both were read wrong in the same way, so
        // one drawing is checked against fixed values as well.
        if (std::string(name) == "example_2018")
        {
            const SunFields f = fieldsOf(pB.get());
            EXPECT_TRUE(f.on);
            EXPECT_TRUE(f.shadows);
            EXPECT_FALSE(f.daylight);
            EXPECT_EQ(f.intensity, 1.0);
            EXPECT_EQ(f.day, 2458383);
            // 15:00 in milliseconds: 15 * 3600 * 1000 = 54000000.
            EXPECT_EQ(f.ms, 54000000u);
            EXPECT_EQ(f.mode, 0);
            EXPECT_EQ(f.mapSize, 256);
            EXPECT_EQ(f.shadowByte, 1);
            EXPECT_EQ(pB->sunColor().red(), 255);
        }
        ++compared;
    }
    // Without this the test would pass with nothing compared if none of the drawings had a sun.
    EXPECT_GE(compared, 1);
}

TEST_F(DwgLoadFixture, ANewSunHoldsItsDefaultsAndCopiesKeepOnlyWhatFilesCanHold)
{
    const WzDbSunPtr p = WzDbSun::createObject();
    EXPECT_FALSE(p->isOn());
    EXPECT_EQ(p->intensity(), 1.0);
    EXPECT_EQ(p->sunColor().red(), 255);
    EXPECT_EQ(p->sunColor().blue(), 255);
    EXPECT_EQ(p->shadowSettings().shadowMode, 2);
    EXPECT_EQ(p->shadowSettings().shadowMapSize, 256);
    std::int32_t day = 0;
    std::uint32_t ms = 0;
    p->dateTime(day, ms);
    EXPECT_EQ(day, 2455826);
    EXPECT_EQ(ms, 54000000u);

    // Milliseconds past the day and shadow maps that are no power of two
    // from 64 to 4096 do not survive the DWG form.
    struct Case
    {
        std::uint32_t ms;
        std::int16_t mapSize;
        std::uint32_t msAfter;
        std::int16_t mapAfter;
    };
    // A day has 24 * 3600 * 1000 = 86400000 milliseconds, so 86399999 is the last value kept and
    // anything above is cut back to it. A map size of 100 is no power of two, and 32 and 8192 lie
    // outside the range; in these cases the result is 512, the size the target already had.
    const Case cases[] = {
        {86399999u, 4096, 86399999u, 4096}, {86400000u, 64, 86399999u, 64}, {0xFFFFFFFFu, 100, 86399999u, 512},
        {5u, 32, 5u, 512},                  {5u, 8192, 5u, 512},             {5u, -64, 5u, 512},
    };
    for (const Case& c : cases)
    {
        const WzDbSunPtr pFrom = WzDbSun::createObject();
        sunImplOf(pFrom.get())->m_milliseconds = c.ms;
        sunImplOf(pFrom.get())->m_shadow.shadowMapSize = c.mapSize;
        sunImplOf(pFrom.get())->m_intensity = 0.25;
        const WzDbSunPtr pTo = WzDbSun::createObject();
        // Differs from the default of 256, so the checks can tell a target that kept its own size
        // from one that was reset to the default.
        sunImplOf(pTo.get())->m_shadow.shadowMapSize = 512;
        pTo->copyContentsFrom(pFrom.get());
        EXPECT_EQ(sunImplOf(pTo.get())->m_milliseconds, c.msAfter) << c.ms;
        EXPECT_EQ(sunImplOf(pTo.get())->m_shadow.shadowMapSize, c.mapAfter) << c.mapSize;
        // Shows that the rest of the content was copied even in the cases where the map size was
        // refused.
        EXPECT_EQ(pTo->intensity(), 0.25);
    }
}

// Gives each test a new drawing set to its paper layout, with that layout's overall viewport and
// one floating viewport appended to its block. Only ids are kept as members, so the objects are
// closed when SetUp ends and a test can open them in the mode it needs.
class SunDrawingTest : public DwgLoadFixture
{
protected:
    void SetUp() override
    {
        DwgLoadFixture::SetUp();
        m_pDb = newDrawing();
        // Leaves model space before the layout is asked for its overall viewport; the tests rely
        // on that id not being null.
        m_pDb->setTILEMODE(false);
        const WzDbLayoutPtr pLayout = paperLayout();
        m_overall = pLayout->overallViewportId();
        ASSERT_FALSE(m_overall.isNull());
        const WzDbViewportPtr p = WzDbViewport::createObject();
        p->applyDatabaseDefaults(m_pDb.get());
        p->setWidth(4);
        p->setHeight(2);
        const auto pBlock =
            checkedCast<WzDbBlockTableRecord>(m_pDb->paperSpaceBlockId().openOrThrow(WzDb::kForWrite).get());
        m_floating = pBlock->appendEntity(p.get());
    }
    void TearDown() override
    {
        // The drawing is released before the base fixture is torn down.
        m_pDb = nullptr;
        DwgLoadFixture::TearDown();
    }
    WzDbLayoutPtr paperLayout() const
    {
        // Found through the paper space block rather than by layout name. The layout is opened for
        // read, so tests that change it call upgradeOpen first.
        const WzDbObjectPtr pBlock = m_pDb->paperSpaceBlockId().openOrThrow(WzDb::kForRead);
        const WzDbObjectId id = checkedCast<WzDbBlockTableRecord>(pBlock.get())->getLayoutId();
        return checkedCast<WzDbLayout>(id.openOrThrow(WzDb::kForRead).get());
    }
    WzDbViewportPtr open(const WzDbObjectId& id, int mode = WzDb::kForRead) const
    {
        return checkedCast<WzDbViewport>(id.openOrThrow(mode).get());
    }
    WzDbSunPtr sunOf(const WzDbViewport* p) const
    {
        // Null means that the viewport refers to no sun. An id that is set but cannot be opened
        // throws instead, so a dangling reference is not mistaken for a missing sun.
        return p->sunId().isNull() ? WzDbSunPtr() : checkedCast<WzDbSun>(p->sunId().openOrThrow(WzDb::kForRead).get());
    }
    // Drops a viewport's sun (as files without one leave it).
    void dropSun(const WzDbObjectId& id) const
    {
        const WzDbViewportPtr p = open(id, WzDb::kForWrite);
        // Only the viewport's reference is cleared, directly in its stored data; the sun object is
        // not erased here.
        vpImplOf(p.get())->m_sunId = WzDbObjectId();
    }
    WzDbDatabasePtr m_pDb;
    WzDbObjectId m_overall, m_floating;
};
WZTEST_SUITE_SHARES_DRAWINGS(SunDrawingTest);

TEST_F(SunDrawingTest, ViewportsWithoutSunGetOneFittingTheirPlace)
{
    // Model space's current viewport sun, dimmed, is what floating
    // viewports copy.
    const WzDbSunPtr pActive = activeRecordSun(m_pDb.get());
    WzDbObjectId activeSunId;
    // The active record may have no sun yet. It is given one here so that there is a sun to dim
    // below.
    if (!pActive)
    {
        const WzDbObjectPtr pTable = m_pDb->viewportTableId().openOrThrow(WzDb::kForRead);
        const WzDbObjectId activeId = checkedCast<WzDbViewportTable>(pTable.get())->activeRecordId();
        const WzDbObjectPtr pRecord = activeId.openOrThrow(WzDb::kForRead);
        ensureViewportSun(pRecord.get());
        // The record was opened for read, and the call has to leave it that way although it stores
        // a new sun id in it.
        EXPECT_FALSE(pRecord->isWriteEnabled());
    }
    {
        const WzDbSunPtr pSun = activeRecordSun(m_pDb.get());
        ASSERT_TRUE(pSun);
        activeSunId = pSun->objectId();
        pSun->upgradeOpen();
        // 0.5 differs from the default intensity of 1, which is how the checks below tell a copy
        // of this sun from a default one. The sun is closed at the end of this block, before the
        // viewports ask for theirs.
        pSun->setIntensity(0.5);
    }
    dropSun(m_floating);
    dropSun(m_overall);
    {
        const WzDbViewportPtr p = open(m_floating);
        ensureViewportSun(p.get());
        // Back to read access.
        EXPECT_FALSE(p->isWriteEnabled());
        const WzDbSunPtr pSun = sunOf(p.get());
        ASSERT_TRUE(pSun);
        // The floating viewport must own a separate copy. If it shared the active sun, a change to
        // one view's sun would show in the other.
        EXPECT_NE(pSun->objectId(), activeSunId);
        EXPECT_EQ(pSun->intensity(), 0.5);
        EXPECT_EQ(pSun->ownerId(), m_floating);
        // A second call keeps the sun.
        const WzDbObjectId kept = p->sunId();
        ensureViewportSun(p.get());
        EXPECT_EQ(p->sunId(), kept);
    }
    {
        // The overall viewport gets a default sun.
        const WzDbViewportPtr p = open(m_overall);
        ensureViewportSun(p.get());
        ASSERT_TRUE(sunOf(p.get()));
        // The default of 1, not the dimmed 0.5: the overall viewport does not copy the model space
        // sun.
        EXPECT_EQ(sunOf(p.get())->intensity(), 1.0);
    }
    // A loose viewport and a null object are left alone; a loose viewport
    // cannot take a sun.
    const WzDbViewportPtr pLoose = WzDbViewport::createObject();
    ensureViewportSun(pLoose.get());
    ensureViewportSun(static_cast<WzDbViewport*>(nullptr));
    EXPECT_TRUE(pLoose->sunId().isNull());
    const WzDbSunPtr pSun = WzDbSun::createObject();
    EXPECT_EQ(thrownCode([&] { pLoose->setSun(pSun.get()); }), eNoDatabase);
}

TEST_F(SunDrawingTest, ACurrentViewportComesWithASun)
{
    dropSun(m_floating);
    {
        const WzDbLayoutPtr pLayout = paperLayout();
        pLayout->upgradeOpen();
        // Making the viewport current is enough to give it a sun; no other call asks for one here.
        pLayout->setCurrentViewport(m_floating);
    }
    EXPECT_TRUE(sunOf(open(m_floating).get()));
    dropSun(m_floating);
    // The viewport is still the current one from the block above, so the layout's own call must
    // find it and replace the sun just dropped. The layout is open only for read here.
    paperLayout()->ensureCurrentViewportSun();
    EXPECT_TRUE(sunOf(open(m_floating).get()));
}

std::vector<std::string> roundTripNames(const WzDbObject* pObject)
{
    std::vector<std::string> out;
    const WzDbObjectId dictId = pObject->extensionDictionary();
    // A missing dictionary, a missing record or an entry of another class ends in an empty list,
    // so callers can test for an absent record with empty().
    const WzDbDictionaryPtr pDict = dictId.isNull() ? WzDbDictionaryPtr() : tryCast<WzDbDictionary>(dictId.open(WzDb::kForRead).get());
    const WzDbXrecordPtr pXrec =
        pDict ? tryCast<WzDbXrecord>(pDict->getAt(WzString(u"ACAD_XREC_ROUNDTRIP")).open(WzDb::kForRead).get())
              : WzDbXrecordPtr();
    if (!pXrec) return out;
    // Group 102 strings name the entries of the record; the values that follow each name are
    // skipped.
    for (WzResBufPtr p = pXrec->dataChain(); p; p = p->next())
        if (p->typeCode() == 102) out.push_back(wztest::narrow(p->stringValue()));
    return out;
}

bool hasSavedByMarker(const WzDbObject* pObject)
{
    // Looks for the marker string anywhere in the object's ACAD extended data, not at a fixed
    // position.
    for (WzResBufPtr p = pObject->xData(WzString(u"ACAD")); p; p = p->next())
        if (p->typeCode() == 1000 && p->stringValue() == WzString(u"AcDbSavedByObjectVersion")) return true;
    return false;
}

TEST_F(SunDrawingTest, OlderFilesKeepTheSunInTheRoundTripRecordAndTheLoadGivesItBack)
{
    const WzDbViewportPtr p = open(m_floating, WzDb::kForWrite);
    ensureViewportSun(p.get());
    const WzDbObjectId sunId = p->sunId();
    ASSERT_FALSE(sunId.isNull());
    // Runs the conversion for an older file directly, without writing one. It moves the sun id
    // into the round trip record, takes the sun's ownership away from the viewport and marks the
    // sun.
    vpImplOf(p.get())->decomposeForSave(p.get(), 0, 25);
    const std::vector<std::string> names = roundTripNames(p.get());
    EXPECT_NE(std::find(names.begin(), names.end(), "SUNID"), names.end());
    {
        const WzDbSunPtr pSun = checkedCast<WzDbSun>(sunId.openOrThrow(WzDb::kForRead).get());
        EXPECT_NE(pSun->ownerId(), m_floating);
        EXPECT_TRUE(hasSavedByMarker(pSun.get()));
    }
    // With the direct reference gone, the round trip record is the only place the restore can take
    // the sun from.
    vpImplOf(p.get())->m_sunId = WzDbObjectId();
    // As read from a file: the sun's own conversion has not run yet.
    sunId.stub()->clearFlags(WzDbStub::kConverted);
    vpImplOf(p.get())->restoreAfterLoad(p.get(), 0, 25);
    // The same sun object must come back, not a new one made to fill the gap.
    EXPECT_EQ(p->sunId(), sunId);
    const WzDbSunPtr pSun = checkedCast<WzDbSun>(sunId.openOrThrow(WzDb::kForRead).get());
    EXPECT_EQ(pSun->ownerId(), m_floating);
    EXPECT_FALSE(hasSavedByMarker(pSun.get()));
    // The restore also has to use up what the save added, the marker and the record entry, or they
    // would linger in the loaded drawing.
    EXPECT_TRUE(roundTripNames(p.get()).empty());
}

TEST_F(SunDrawingTest, SunsLeaveFilesThatCannotHoldThem)
{
    struct Case
    {
        int format, version;
        bool erased, marked;
    };
    // Format and version decide together: version 25 keeps the sun with a marker in format 0 but
    // erases it in format 1. Format 1 with version 27 keeps it unmarked.
    const Case cases[] = {{0, 16, true, false}, {1, 25, true, false}, {0, 25, false, true}, {1, 27, false, false}};
    for (const Case& c : cases)
    {
        const WzDbSunPtr pSun = WzDbSun::createObject();
        const WzDbObjectId id = m_pDb->addObject(pSun.get(), m_floating);
        sunImplOf(pSun.get())->decomposeForSave(pSun.get(), c.format, c.version);
        EXPECT_EQ(id.isErased(), c.erased) << c.version;
        // The marker is looked up only on suns that survived, since an erased one has no marker to
        // expect.
        if (!c.erased)
        {
            EXPECT_EQ(hasSavedByMarker(pSun.get()), c.marked) << c.version;
        }
    }
}

// --- exposure settings ------------------------------------------------------------------

class ToneTraits : public ViewportTraitsStub
{
public:
    // Counts the calls as well as keeping the value, so a test can see that the settings were
    // handed over exactly once.
    void setToneOperatorParameters(const WzGiToneOperatorParameters& params) override
    {
        ++handed;
        brightness = params.brightness();
    }
    int handed = 0;
    double brightness = -1.0;
};

TEST_F(SunDrawingTest, ExposureSettingsAreKeptAndHandedToTheTraits)
{
    ToneTraits defaults;
    open(m_floating, WzDb::kForWrite)->setAttributes(static_cast<WzGiSubEntityTraits*>(&defaults));
    // A viewport that was never given exposure settings still hands some over, and they are the
    // default ones.
    EXPECT_EQ(defaults.handed, 1);
    const double defaultBrightness = WzGiToneOperatorParameters().brightness();
    EXPECT_EQ(defaults.brightness, defaultBrightness);

    WzGiToneOperatorParameters params;
    // Picks a brightness that is not the default: 60 if the default is 40, otherwise 40. The
    // result is asserted because a refused value would leave the default in place and the later
    // check would prove nothing.
    ASSERT_TRUE(params.setBrightness(defaultBrightness == 40.0 ? 60.0 : 40.0));
    open(m_floating, WzDb::kForWrite)->setToneOperatorParameters(params);
    ToneTraits stored;
    open(m_floating, WzDb::kForWrite)->setAttributes(static_cast<WzGiSubEntityTraits*>(&stored));
    EXPECT_EQ(stored.handed, 1);
    EXPECT_EQ(stored.brightness, params.brightness());
    // The viewport is opened for read here, so the setter must throw.
    EXPECT_EQ(thrownCode([&] { open(m_floating)->setToneOperatorParameters(params); }), eNotOpenedForWrite);
}

// --- activation of the model layout ------------------------------------------------------

TEST_F(SunDrawingTest, ActivatingModelSpaceGivesTheDrawingTheActiveViewportsUcs)
{
    WzDbObjectId activeId;
    {
        const WzDbObjectPtr pTable = m_pDb->viewportTableId().openOrThrow(WzDb::kForRead);
        activeId = checkedCast<WzDbViewportTable>(pTable.get())->activeRecordId();
    }
    {
        const WzDbObjectPtr pRecord = activeId.openOrThrow(WzDb::kForWrite);
        const auto pView = checkedCast<WzDbAbstractViewTableRecord>(pRecord.get());
        // The axes are world X and Y turned a quarter about Z, and the origin is off zero, so the
        // drawing's values cannot match by chance with a world UCS. The record is closed after
        // this block, before the layout is activated.
        pView->setUcs(WzGePoint3d(5, 6, 7), WzGeVector3d(0, 1, 0), WzGeVector3d(-1, 0, 0));
    }
    const WzDbObjectPtr pModelBlock = m_pDb->modelSpaceBlockId().openOrThrow(WzDb::kForRead);
    const WzDbObjectId modelLayoutId = checkedCast<WzDbBlockTableRecord>(pModelBlock.get())->getLayoutId();
    // The fixture left the drawing in its paper layout, so this is a real switch to model space.
    checkedCast<WzDbLayout>(modelLayoutId.openOrThrow(WzDb::kForRead).get())->activate();
    EXPECT_TRUE(m_pDb->getUCSORG().isEqualTo(WzGePoint3d(5, 6, 7)));
    EXPECT_TRUE(m_pDb->getUCSXDIR().isEqualTo(WzGeVector3d(0, 1, 0)));
}

// --- visual styles as shade plot objects ----------------------------------------------------

TEST_F(SunDrawingTest, VisualStylesPlotAsWireframeByTypeOrByUnlitFacesWithIsolines)
{
    struct Case
    {
        std::int32_t type, lighting, edges;
        bool wireframe;
    };
    // Types 4 and 5 are wireframe with lighting and edge models that would not qualify by
    // themselves. Types 0 and 2 qualify by lighting 0 together with edge model 1: {0, 0, 1} does,
    // while {0, 1, 1} fails on lighting and {0, 0, 2} on edges.
    const Case cases[] = {
        {4, 2, 2, true}, {5, 1, 0, true}, {0, 0, 1, true}, {0, 1, 1, false}, {0, 0, 2, false}, {2, 0, 1, true},
    };
    for (const Case& c : cases)
    {
        const WzDbVisualStylePtr pStyle = WzDbVisualStyle::createObject();
        WzDbVisualStyleImpl* s = static_cast<WzDbVisualStyleImpl*>(WzDbObjectImpl::getImpl(pStyle.get()));
        s->m_data.m_type = c.type;
        s->m_data.faceStyle().setLightingModel(c.lighting);
        s->m_data.edgeStyle().setEdgeModel(c.edges);
        const WzDbObjectId styleId = m_pDb->addObject(pStyle.get());
        // The style is still held by pStyle while the viewport and the layout look it up by id, so
        // write access is given up first.
        pStyle->downgradeOpen();
        EXPECT_EQ(visualStylePlotsWireframe(pStyle.get()), c.wireframe) << c.type;
        {
            const WzDbViewportPtr p = open(m_floating, WzDb::kForWrite);
            p->setShadePlotWithId(5, styleId);
            // The viewport, and the layout below, must reach the same answer from the style id as
            // the direct call did from the open style. For a viewport, wireframe and shaded are
            // exact opposites here.
            EXPECT_EQ(p->isWireframePlot(), c.wireframe) << c.type;
            EXPECT_EQ(p->isShadedPlot(), !c.wireframe) << c.type;
        }
        const WzDbLayoutPtr pLayout = paperLayout();
        pLayout->upgradeOpen();
        pLayout->setShadePlot(5, styleId);
        EXPECT_EQ(pLayout->shadePlotIsWireframe(), c.wireframe) << c.type;
    }
}
} // namespace viewport_sun_test
