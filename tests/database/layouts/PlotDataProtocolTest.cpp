// The plot data protocol of viewports and plot settings (scale numberings
// both ways, custom scales, shade plot, hidden-line and transparency
// settings, copies between kinds) and the raw plot settings setters.

#include "fileio/DwgLoadFixture.h"

#include <cmath>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "database/curves/WzDbLine.h"
#include "database/dbcontext/WzDbAbstractPlotData.h"
#include "database/layouts/WzDbLayout.h"
#include "database/layouts/WzDbPlotSettings.h"
#include "database/layouts/WzDbViewport.h"
#include "database/symboltables/WzDbBlockTableRecord.h"

namespace plot_data_test
{
using wztest::thrownCode;

// NaN compares unequal to everything, itself included, so a stored kNaN has to be checked with
// std::isnan and not with EXPECT_EQ.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Gives each test a fresh database with two viewports in paper space and the layout of that block.
// Only ids are kept, not open objects, so every test picks its own open mode and can close and
// reopen as it needs.
class PlotDataFixture : public DwgLoadFixture
{
protected:
    void SetUp() override
    {
        DwgLoadFixture::SetUp();
        // The pointer returned by createDatabase lives until the end of the statement, so the
        // database is still held when m_pDb is built from the raw pointer.
        m_pDb = WzDbDatabasePtr(dynamic_cast<WzDbDatabase*>(m_services.createDatabase(true, 0).get()));
        m_pDb->createDefaultObjects(0);
        // Both viewports are centred on (5, 4). The 10 by 8 one spans 0 to 10 and 0 to 8, and the
        // 4 by 3 one lies inside it, from 3 to 7 and from 2.5 to 5.5.
        m_overall = addViewport(10.0, 8.0);
        m_floating = addViewport(4.0, 3.0);
        const auto pBlock = checkedCast<WzDbBlockTableRecord>(m_pDb->paperSpaceBlockId().openOrThrow().get());
        m_layout = pBlock->getLayoutId();
    }
    void TearDown() override
    {
        // The database goes before the base fixture is torn down, because it was created through
        // the services that the base class provides.
        m_pDb = nullptr;
        DwgLoadFixture::TearDown();
    }
    WzDbObjectId addViewport(double width, double height)
    {
        const WzDbViewportPtr pViewport = WzDbViewport::createObject();
        pViewport->applyDatabaseDefaults(m_pDb.get());
        pViewport->setCenterPoint(WzGePoint3d(5.0, 4.0, 0.0));
        pViewport->setWidth(width);
        pViewport->setHeight(height);
        // Appending changes the block, hence the write mode. The block and the viewport both close
        // when the function returns, which lets SetUp open the same block again right after the
        // second call, and the returned id is how the tests reach the viewport.
        const auto pBlock =
            checkedCast<WzDbBlockTableRecord>(m_pDb->paperSpaceBlockId().openOrThrow(WzDb::kForWrite).get());
        return pBlock->appendEntity(pViewport.get());
    }
    // The three accessors return shared protocol objects. The viewport or page setup to work on is
    // the first argument of every call, so one protocol object serves all of them.
    static const WzDbAbstractPlotData* viewportData()
    {
        return static_cast<const WzDbAbstractPlotData*>(wzViewportPlotData());
    }
    static const WzDbAbstractPlotData* settingsData()
    {
        return static_cast<const WzDbAbstractPlotData*>(wzPlotSettingsPlotData());
    }
    static const WzDbSetPlotSettingsPE* rawSetters()
    {
        return static_cast<const WzDbSetPlotSettingsPE*>(wzSetPlotSettingsPE());
    }
    WzDbDatabasePtr m_pDb;
    WzDbObjectId m_overall, m_floating, m_layout;
};

TEST_F(PlotDataFixture, ViewportsAndLayoutsCarryTheirProtocolOthersAreRefused)
{
    const WzDbObjectPtr pViewport = m_floating.openOrThrow();
    const WzDbObjectPtr pLayout = m_layout.openOrThrow();
    // The cast does not yield the viewport itself but the protocol object registered for its
    // class, so the result is compared with the global accessor.
    EXPECT_EQ(tryCast<WzDbAbstractPlotData>(pViewport.get()).get(), wzViewportPlotData());
    EXPECT_EQ(tryCast<WzDbAbstractPlotData>(pLayout.get()).get(), wzPlotSettingsPlotData());
    EXPECT_EQ(tryCast<WzDbSetPlotSettingsPE>(pLayout.get()).get(), wzSetPlotSettingsPE());
    // The pointers returned by the casts above were temporaries and are gone by now. A count of 1
    // shows that handing out the protocol object leaves no reference behind.
    EXPECT_EQ(wzViewportPlotData()->referenceCount(), 1u);

    const WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
    EXPECT_FALSE(tryCast<WzDbAbstractPlotData>(pLine.get()));
    // Each protocol object checks the kind of its argument itself: a line, a page setup given to
    // the viewport protocol, a viewport given to the page setup protocol, and null all end in the
    // same exception.
    EXPECT_EQ(thrownCode([&] { viewportData()->customScale(pLine.get()); }), eNotThatKindOfClass);
    EXPECT_EQ(thrownCode([&] { settingsData()->shadePlot(pViewport.get()); }), eNotThatKindOfClass);
    EXPECT_EQ(thrownCode([&] { viewportData()->plotHidden(pLayout.get()); }), eNotThatKindOfClass);
    EXPECT_EQ(thrownCode([&] { viewportData()->modelType(nullptr); }), eNotThatKindOfClass);
    EXPECT_EQ(thrownCode([&] { rawSetters()->setStdScale(pLine.get(), 2.0); }), eNotThatKindOfClass);
    // The target is a proper viewport here, so the refusal must come from the check of the source.
    EXPECT_EQ(thrownCode([&] { viewportData()->copyFrom(pViewport.get(), pLine.get()); }), eNotThatKindOfClass);
}

// A viewport or page setup handed over closed (the caller kept a pointer
// past its close) is refused as not open; the call neither reopens nor
// closes it again, and its count stays the stub's.
TEST_F(PlotDataFixture, ClosedObjectsAreRefusedAsNotOpenAndStayClosed)
{
    // Plain pointers, declared outside the block so that they outlive the smart pointers that open
    // the objects. The test relies on a closed object staying in memory, held by its database.
    WzDbObject* pViewport = nullptr;
    WzDbObject* pLayout = nullptr;
    {
        const WzDbObjectPtr pOpenViewport = m_floating.openOrThrow();
        const WzDbObjectPtr pOpenLayout = m_layout.openOrThrow();
        pViewport = pOpenViewport.get();
        pLayout = pOpenLayout.get();
    }
    ASSERT_FALSE(pViewport->isReadEnabled());
    ASSERT_FALSE(pLayout->isReadEnabled());
    // The counts are taken after the close, so they are those of the closed state and can be
    // compared after every call.
    const std::uint32_t viewportCount = pViewport->referenceCount();
    const std::uint32_t layoutCount = pLayout->referenceCount();

    // code is the exception expected from the call, and eOk stands for no exception. The two eOk
    // rows need nothing from the object: the model type of a viewport is fixed, and the custom
    // scale setter of a page setup does nothing. "vp setPlotTransparency" asks for read although
    // it is a setter, because the value it changes belongs to the layout and the viewport is only
    // read to find it.
    const struct
    {
        const char* name;
        WzDbObject* pObject;
        std::function<void(WzDbObject*)> call;
        WzResult code;
    } cases[] = {
        {"vp customScale", pViewport, [](WzDbObject* o) { viewportData()->customScale(o); }, eNotOpenedForRead},
        {"vp standardScaleType", pViewport, [](WzDbObject* o) { viewportData()->standardScaleType(o); }, eNotOpenedForRead},
        {"vp plotHidden", pViewport, [](WzDbObject* o) { viewportData()->plotHidden(o); }, eNotOpenedForRead},
        {"vp plotTransparency", pViewport, [](WzDbObject* o) { viewportData()->plotTransparency(o); }, eNotOpenedForRead},
        {"vp setPlotTransparency", pViewport, [](WzDbObject* o) { viewportData()->setPlotTransparency(o, true); }, eNotOpenedForRead},
        {"vp setStandardScaleType", pViewport, [](WzDbObject* o) { viewportData()->setStandardScaleType(o, 17); }, eNotOpenedForWrite},
        {"vp setShadePlot", pViewport, [](WzDbObject* o) { viewportData()->setShadePlot(o, 2); }, eNotOpenedForWrite},
        {"vp modelType", pViewport, [](WzDbObject* o) { viewportData()->modelType(o); }, eOk},
        {"ps shadePlot", pLayout, [](WzDbObject* o) { settingsData()->shadePlot(o); }, eNotOpenedForRead},
        {"ps customScale", pLayout, [](WzDbObject* o) { settingsData()->customScale(o); }, eNotOpenedForRead},
        {"ps setPlotHidden", pLayout, [](WzDbObject* o) { settingsData()->setPlotHidden(o, true); }, eNotOpenedForWrite},
        {"ps setCustomScale", pLayout, [](WzDbObject* o) { settingsData()->setCustomScale(o, 2.0); }, eOk},
        {"ps raw setStdScale", pLayout, [](WzDbObject* o) { rawSetters()->setStdScale(o, 2.0); }, eNotOpenedForWrite},
        {"copy from closed", pLayout,
         [this](WzDbObject* o) {
             // The target is the other viewport, properly open for write, so that only the closed
             // source can cause the refusal. It closes again when the lambda ends, by the
             // exception too.
             const WzDbObjectPtr pTarget = m_overall.openOrThrow(WzDb::kForWrite);
             viewportData()->copyFrom(pTarget.get(), o);
         },
         eNotOpenedForRead},
    };
    // Both counts are checked after every row, not just that of the object used, so a reference
    // leaked by one call is reported under that row's name.
    for (const auto& c : cases)
    {
        EXPECT_EQ(thrownCode([&] { c.call(c.pObject); }), c.code) << c.name;
        EXPECT_FALSE(c.pObject->isReadEnabled()) << c.name;
        EXPECT_EQ(pViewport->referenceCount(), viewportCount) << c.name;
        EXPECT_EQ(pLayout->referenceCount(), layoutCount) << c.name;
    }
    // Looking up the protocol needs no open object: it works on the closed pointers and leaves
    // their counts as they were.
    EXPECT_EQ(plotDataOf(pViewport).get(), wzViewportPlotData());
    EXPECT_EQ(plotDataOf(pLayout).get(), wzPlotSettingsPlotData());
    EXPECT_EQ(pViewport->referenceCount(), viewportCount);
    EXPECT_EQ(pLayout->referenceCount(), layoutCount);

    // Opened again, the viewport reads through the protocol.
    const WzDbObjectPtr pAgain = m_floating.openOrThrow();
    // Opening the id again gives the same object in memory, so the calls refused above and the one
    // accepted below differ only in the open state.
    EXPECT_EQ(pAgain.get(), pViewport);
    EXPECT_EQ(thrownCode([&] { viewportData()->plotHidden(pAgain.get()); }), eOk);
}

// Viewport standard scales and the plot numbering, written out scale by
// scale: {viewport value, plot value}.
const std::vector<std::pair<int, int>> kScalePairs = {
    {0, 0},   {2, 16},  {3, 17},  {4, 18},  {5, 19},  {6, 20},  {7, 21},  {8, 22},  {9, 23},
    {10, 24}, {11, 25}, {12, 26}, {13, 27}, {14, 28}, {15, 29}, {16, 30}, {17, 31}, {18, 32},
    {19, 1},  {20, 2},  {21, 3},  {22, 4},  {23, 5},  {24, 6},  {25, 7},  {26, 8},  {27, 9},
    {28, 10}, {29, 11}, {30, 12}, {31, 34}, {32, 13}, {33, 14}, {34, 15},
};

TEST_F(PlotDataFixture, StandardScaleNumberingsMapBothWays)
{
    using Vp = WzDbAbstractPlotDataForDbViewport;
    // The table has 34 rows and is one to one. Viewport value 1 (custom) and plot value 33 have no
    // row. Viewport values 2 to 18 map to the value plus 14, 19 to 30 to the value minus 18, 32 to
    // 34 to the value minus 19, while 0 stays 0 and 31 becomes 34.
    for (const auto& [v, p] : kScalePairs)
    {
        EXPECT_EQ(Vp::plotScaleTypeOfViewport(v), p) << v;
        EXPECT_EQ(Vp::viewportScaleTypeOfPlot(p), v) << p;
    }
    // Custom reads as 1:1; values outside either numbering are 1:1 too.
    for (const int v : {1, -1, 35, 1000, std::numeric_limits<int>::min()}) EXPECT_EQ(Vp::plotScaleTypeOfViewport(v), 16) << v;
    // 33 is the one plot value between 0 and 34 without a viewport partner. It falls back to 2,
    // which maps on to 16, so 33 does not survive a round trip.
    for (const int p : {33, -1, 35, std::numeric_limits<int>::max()}) EXPECT_EQ(Vp::viewportScaleTypeOfPlot(p), 2) << p;

    // Through a viewport: the plot value set is the one read back (types
    // whose factors repeat earlier ones read as the earlier).
    const WzDbObjectPtr pObject = m_floating.openOrThrow(WzDb::kForWrite);
    // Each pair is {value set, value read back}. 33 and 99 have no viewport partner, are stored as
    // 1:1 and read back as 16, and the viewport still counts as using a standard scale afterwards.
    for (const auto& [p, expected] : std::vector<std::pair<int, int>>{{17, 17}, {1, 1}, {32, 32}, {33, 16}, {99, 16}, {12, 12}})
    {
        viewportData()->setStandardScaleType(pObject.get(), p);
        EXPECT_EQ(viewportData()->standardScaleType(pObject.get()), expected) << p;
        EXPECT_TRUE(viewportData()->useStandardScale(pObject.get()));
    }
}

TEST_F(PlotDataFixture, CustomScalesOfViewportsAndPlotSettings)
{
    const WzDbObjectPtr pViewport = m_floating.openOrThrow(WzDb::kForWrite);
    viewportData()->setCustomScale(pViewport.get(), 0.37);
    EXPECT_NEAR(viewportData()->customScale(pViewport.get()), 0.37, 1e-12);
    EXPECT_FALSE(viewportData()->useStandardScale(pViewport.get()));
    // A custom scale also reads as type 16, just like a true 1:1. The type alone can't tell them
    // apart, so callers have to ask useStandardScale first.
    EXPECT_EQ(viewportData()->standardScaleType(pViewport.get()), 16);
    // 1e-10 is positive and still refused, so the lower limit lies above zero. After each refusal
    // the scale must still be 0.37, which shows that the value is checked before anything is
    // stored.
    for (const double bad : {1e-10, 0.0, -2.0, kNaN, kInf, -kInf})
    {
        EXPECT_EQ(thrownCode([&] { viewportData()->setCustomScale(pViewport.get(), bad); }), eInvalidInput) << bad;
        EXPECT_NEAR(viewportData()->customScale(pViewport.get()), 0.37, 1e-12) << bad;
    }

    // Plot settings: numerator over denominator, 0 where that has no value;
    // the setter leaves the page setup alone.
    const WzDbObjectPtr pLayout = m_layout.openOrThrow(WzDb::kForWrite);
    // scale is the expected quotient. 3 / 4 gives 0.75; division by zero, an infinite or NaN
    // numerator, and 1e300 / 1e-300, which overflows to infinity, all give 0.
    const struct
    {
        double numerator, denominator, scale;
    } cases[] = {{3.0, 4.0, 0.75}, {1.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, {kInf, 1.0, 0.0}, {kNaN, 2.0, 0.0}, {1e300, 1e-300, 0.0}};
    for (const auto& c : cases)
    {
        ASSERT_EQ(rawSetters()->setCustomPrintScale(pLayout.get(), c.numerator, c.denominator), eOk);
        // No case expects 5, so a setter that did store its argument would show up in the next
        // line.
        settingsData()->setCustomScale(pLayout.get(), 5.0);
        EXPECT_EQ(settingsData()->customScale(pLayout.get()), c.scale) << c.numerator << "/" << c.denominator;
    }
    // The raw setter replaces the whole flag word. With 0 and then with the single bit
    // kUseStandardScale, the answer is seen to depend on that bit.
    ASSERT_EQ(rawSetters()->setPlotLayoutFlags(pLayout.get(), 0), eOk);
    EXPECT_FALSE(settingsData()->useStandardScale(pLayout.get()));
    ASSERT_EQ(rawSetters()->setPlotLayoutFlags(pLayout.get(), WzDbPlotSettingsImpl::kUseStandardScale), eOk);
    EXPECT_TRUE(settingsData()->useStandardScale(pLayout.get()));
    // The raw setter stores 21, and the protocol's own setter then ignores the 3. A page setup's
    // scale is changed through the raw setters, not through this protocol.
    ASSERT_EQ(rawSetters()->setStdScaleType(pLayout.get(), 21), eOk);
    settingsData()->setStandardScaleType(pLayout.get(), 3);
    EXPECT_EQ(settingsData()->standardScaleType(pLayout.get()), 21);
}

TEST_F(PlotDataFixture, ShadePlotAndHiddenLinesOfAViewport)
{
    const WzDbObjectPtr pObject = m_floating.openOrThrow(WzDb::kForWrite);
    const WzDbAbstractPlotData* pe = viewportData();
    // On a viewport, choosing a mode also writes the hidden flag: mode 2 sets it and mode 3,
    // further down, clears it. Code that wants another combination must set the flag after the
    // mode.
    pe->setShadePlot(pObject.get(), 2);
    EXPECT_EQ(pe->shadePlot(pObject.get()), 2);
    EXPECT_TRUE(pe->plotHidden(pObject.get()));
    // The id form stores any id; the mode form keeps it.
    pe->setShadePlot(pObject.get(), 3, m_layout);
    EXPECT_FALSE(pe->plotHidden(pObject.get()));
    EXPECT_EQ(pe->shadePlotId(pObject.get()), m_layout);
    pe->setShadePlot(pObject.get(), 1);
    EXPECT_EQ(pe->shadePlotId(pObject.get()), m_layout);
    EXPECT_EQ(pe->shadePlot(pObject.get()), 1);
    // The hidden flag alone, not the mode.
    pe->setPlotHidden(pObject.get(), true);
    EXPECT_TRUE(pe->plotHidden(pObject.get()));
    EXPECT_EQ(pe->shadePlot(pObject.get()), 1);
    EXPECT_TRUE(pe->modelType(pObject.get()));
    // The setter is accepted without an error but has no effect, since a viewport reads as model
    // type either way.
    pe->setModelType(pObject.get(), false);
    EXPECT_TRUE(pe->modelType(pObject.get()));
    // A viewport stores the name given here, whereas the same call on a page setup is ignored.
    pe->setPlotStyleSheet(pObject.get(), WzString(u"mono.ctb"));
    EXPECT_EQ(pe->plotStyleSheet(pObject.get()), WzString(u"mono.ctb"));

    // Without a shade plot object: render mode 0 or 1 plots as wireframe.
    pe->setShadePlot(pObject.get(), 0, WzDbObjectId());
    // The null id had to be passed explicitly just above: the earlier calls left m_layout as the
    // shade plot id, and the form without an id would have kept it. Only then does the render mode
    // decide between wireframe and shaded.
    const auto pViewport = checkedCast<WzDbViewport>(pObject.get());
    for (const std::uint8_t mode : {0, 1, 2, 4})
    {
        pViewport->setRenderMode(mode);
        EXPECT_EQ(pe->isWireframePlot(pObject.get()), mode <= 1) << int(mode);
        EXPECT_EQ(pe->isShadedPlot(pObject.get()), mode > 1) << int(mode);
    }

    // The other viewport is used because m_floating is still open for write here. The last check
    // shows that the refused setters left its hidden flag off.
    const WzDbObjectPtr pRead = m_overall.openOrThrow(WzDb::kForRead);
    EXPECT_EQ(thrownCode([&] { pe->setShadePlot(pRead.get(), 2); }), eNotOpenedForWrite);
    EXPECT_EQ(thrownCode([&] { pe->setPlotHidden(pRead.get(), true); }), eNotOpenedForWrite);
    EXPECT_FALSE(pe->plotHidden(pRead.get()));
}

TEST_F(PlotDataFixture, ShadePlotAndHiddenLinesOfPlotSettings)
{
    const WzDbObjectPtr pObject = m_layout.openOrThrow(WzDb::kForWrite);
    const WzDbAbstractPlotData* pe = settingsData();
    // The object is kept for modes 4 and 5 only.
    for (const int mode : {4, 5, 3, 0})
    {
        // The order of the modes matters. 3 and 0 come after 4 and 5, so the id stored by then has
        // to be cleared, even though m_overall is passed each time.
        pe->setShadePlot(pObject.get(), mode, m_overall);
        EXPECT_EQ(pe->shadePlot(pObject.get()), mode);
        EXPECT_EQ(pe->shadePlotId(pObject.get()), (mode == 4 || mode == 5) ? m_overall : WzDbObjectId()) << mode;
    }
    pe->setShadePlot(pObject.get(), 5, m_overall);
    for (const int mode : {4, 5})
    {
        // Modes 4 and 5 need an object, so the form without an id refuses them, even mode 5, which
        // is already set. Both the mode and the id stay as they were.
        EXPECT_EQ(thrownCode([&] { pe->setShadePlot(pObject.get(), mode); }), eInvalidInput);
        EXPECT_EQ(pe->shadePlot(pObject.get()), 5);
        EXPECT_EQ(pe->shadePlotId(pObject.get()), m_overall);
    }
    pe->setShadePlot(pObject.get(), 2);
    // Unlike a viewport, which keeps its id when only the mode is given, a page setup drops it for
    // a mode that takes no object.
    EXPECT_EQ(pe->shadePlotId(pObject.get()), WzDbObjectId());
    EXPECT_TRUE(pe->isWireframePlot(pObject.get()));

    // Hidden lines are never plotted for a model-type page setup.
    pe->setPlotHidden(pObject.get(), true);
    EXPECT_TRUE(pe->plotHidden(pObject.get()));
    // The model type only masks the hidden flag when it is read. The stored flag is untouched, so
    // it shows again as soon as the type goes back to paper.
    pe->setModelType(pObject.get(), true);
    EXPECT_TRUE(pe->modelType(pObject.get()));
    EXPECT_FALSE(pe->plotHidden(pObject.get()));
    pe->setModelType(pObject.get(), false);
    EXPECT_TRUE(pe->plotHidden(pObject.get()));
    pe->setPlotStyleSheet(pObject.get(), WzString(u"other.ctb"));
    // The protocol's setter leaves the style table of a page setup alone, so the name is still
    // empty. The raw setter setCurrentStyleSheet is the one that stores it.
    EXPECT_EQ(pe->plotStyleSheet(pObject.get()), WzString());
}

TEST_F(PlotDataFixture, ViewportTransparencyIsItsLayouts)
{
    {
        const WzDbObjectPtr pViewport = m_floating.openOrThrow(WzDb::kForRead);
        EXPECT_FALSE(viewportData()->plotTransparency(pViewport.get()));
        // This works on a viewport open for read, because the value is written to the layout and
        // the viewport itself does not change.
        viewportData()->setPlotTransparency(pViewport.get(), true);
        EXPECT_TRUE(viewportData()->plotTransparency(pViewport.get()));
    }
    {
        const WzDbObjectPtr pLayout = m_layout.openOrThrow(WzDb::kForWrite);
        EXPECT_TRUE(settingsData()->plotTransparency(pLayout.get()));
        // The layout closes at the end of the block, so the check below reads the value afresh. It
        // does so through the other viewport, which shows that all viewports of a layout share one
        // value.
        settingsData()->setPlotTransparency(pLayout.get(), false);
    }
    const WzDbObjectPtr pViewport = m_overall.openOrThrow(WzDb::kForRead);
    EXPECT_FALSE(viewportData()->plotTransparency(pViewport.get()));

    // A viewport on no layout: off, and setting it does nothing.
    const WzDbViewportPtr pLoose = WzDbViewport::createObject();
    EXPECT_FALSE(viewportData()->plotTransparency(pLoose.get()));
    viewportData()->setPlotTransparency(pLoose.get(), true);
    EXPECT_FALSE(viewportData()->plotTransparency(pLoose.get()));
}

TEST_F(PlotDataFixture, CopiesBetweenViewportsAndLayouts)
{
    {
        const WzDbObjectPtr pLayout = m_layout.openOrThrow(WzDb::kForWrite);
        // The whole flag word is replaced, which also turns the standard scale off. The copy below
        // therefore has to take the custom scale, 1 / 8 = 0.125.
        ASSERT_EQ(rawSetters()->setPlotLayoutFlags(pLayout.get(), WzDbPlotSettingsImpl::kPlotHidden), eOk);
        ASSERT_EQ(rawSetters()->setCustomPrintScale(pLayout.get(), 1.0, 8.0), eOk);
        ASSERT_EQ(rawSetters()->setCurrentStyleSheet(pLayout.get(), WzString(u"a.ctb")), eOk);
        settingsData()->setShadePlot(pLayout.get(), 3, WzDbObjectId());
        settingsData()->setPlotTransparency(pLayout.get(), true);
    }
    {
        // Layout into viewport: the custom scale, style table and hidden flag
        // (after the mode, which clears it for mode 3).
        const WzDbObjectPtr pLayout = m_layout.openOrThrow(WzDb::kForRead);
        const WzDbObjectPtr pViewport = m_floating.openOrThrow(WzDb::kForWrite);
        viewportData()->copyFrom(pViewport.get(), pLayout.get());
        EXPECT_NEAR(viewportData()->customScale(pViewport.get()), 0.125, 1e-12);
        EXPECT_EQ(viewportData()->plotStyleSheet(pViewport.get()), WzString(u"a.ctb"));
        EXPECT_EQ(viewportData()->shadePlot(pViewport.get()), 3);
        EXPECT_TRUE(viewportData()->plotHidden(pViewport.get()));
        // The viewport now differs from the layout in mode (2 against 3) and in scale, so the copy
        // back can show which of the two travels.
        viewportData()->setShadePlot(pViewport.get(), 2);
        viewportData()->setStandardScaleType(pViewport.get(), 18);
    }
    // Viewport into layout: its scale and style table stay the page setup's.
    const WzDbObjectPtr pViewport = m_floating.openOrThrow(WzDb::kForRead);
    const WzDbObjectPtr pLayout = m_layout.openOrThrow(WzDb::kForWrite);
    // Only the mode arrives: 3 becomes 2. The scale stays 0.125 and the style table "a.ctb", in
    // line with the page setup ignoring both protocol setters.
    settingsData()->copyFrom(pLayout.get(), pViewport.get());
    EXPECT_EQ(settingsData()->shadePlot(pLayout.get()), 2);
    EXPECT_EQ(settingsData()->plotStyleSheet(pLayout.get()), WzString(u"a.ctb"));
    EXPECT_EQ(settingsData()->customScale(pLayout.get()), 0.125);
    EXPECT_TRUE(settingsData()->plotTransparency(pLayout.get()));
}

TEST_F(PlotDataFixture, RawSettersStoreAsGiven)
{
    const WzDbSetPlotSettingsPE* pe = rawSetters();
    // The lambdas capture nothing and so convert to plain function pointers, which lets one table
    // drive every setter in both passes. Many values are far out of range on purpose, such as a
    // NaN margin, a negative paper width and a zero denominator, because these setters check no
    // values.
    const std::vector<std::pair<const char*, WzResult (*)(const WzDbSetPlotSettingsPE*, WzRxObject*)>> setters = {
        {"cfg", [](const WzDbSetPlotSettingsPE* p, WzRxObject* o) { return p->setPlotCfgName(o, WzString(u"Dev.PC3")); }},
        {"flags", [](const WzDbSetPlotSettingsPE* p, WzRxObject* o) { return p->setPlotLayoutFlags(o, -1); }},
        {"margins", [](const WzDbSetPlotSettingsPE* p, WzRxObject* o) { return p->setPlotPaperMargins(o, -1, 2, kNaN, 4); }},
        {"size", [](const WzDbSetPlotSettingsPE* p, WzRxObject* o) { return p->setPlotPaperSize(o, -5.0, 0.0); }},
        {"media", [](const WzDbSetPlotSettingsPE* p, WzRxObject* o) { return p->setCanonicalMediaName(o, WzString(u"M")); }},
        {"origin", [](const WzDbSetPlotSettingsPE* p, WzRxObject* o) { return p->setPlotOrigin(o, WzGePoint2d(7, -8)); }},
        {"units", [](const WzDbSetPlotSettingsPE* p, WzRxObject* o) { return p->setPlotPaperUnits(o, 9); }},
        {"rotation", [](const WzDbSetPlotSettingsPE* p, WzRxObject* o) { return p->setPlotRotation(o, 7); }},
        {"type", [](const WzDbSetPlotSettingsPE* p, WzRxObject* o) { return p->setPlotType(o, 12); }},
        {"window", [](const WzDbSetPlotSettingsPE* p, WzRxObject* o) { return p->setPlotWindowArea(o, 5, 6, 1, 2); }},
        {"view", [](const WzDbSetPlotSettingsPE* p, WzRxObject* o) { return p->setPlotViewId(o, WzDbObjectId()); }},
        {"custom", [](const WzDbSetPlotSettingsPE* p, WzRxObject* o) { return p->setCustomPrintScale(o, 2, 0); }},
        {"style", [](const WzDbSetPlotSettingsPE* p, WzRxObject* o) { return p->setCurrentStyleSheet(o, WzString(u"s.stb")); }},
        {"stdType", [](const WzDbSetPlotSettingsPE* p, WzRxObject* o) { return p->setStdScaleType(o, 99); }},
        {"stdScale", [](const WzDbSetPlotSettingsPE* p, WzRxObject* o) { return p->setStdScale(o, kInf); }},
    };
    {
        // The refusals are tried first, in a block of their own, so that the layout is closed
        // again before it is opened for write below.
        const WzDbObjectPtr pRead = m_layout.openOrThrow(WzDb::kForRead);
        for (const auto& row : setters)
        {
            // A null object is answered through the return value, while an object open for read
            // ends in an exception. Callers have to handle both ways.
            EXPECT_EQ(row.second(pe, nullptr), 417) << row.first;
            EXPECT_EQ(thrownCode([&] { row.second(pe, pRead.get()); }), eNotOpenedForWrite) << row.first;
        }
    }
    const WzDbObjectPtr pObject = m_layout.openOrThrow(WzDb::kForWrite);
    for (const auto& [name, set] : setters) EXPECT_EQ(set(pe, pObject.get()), eOk) << name;

    // The fields are read straight from the implementation object, with no getter in between that
    // could adjust them. The pointer is good only while pObject is held.
    const auto* p = static_cast<const WzDbPlotSettingsImpl*>(WzDbObjectImpl::getImpl(pObject.get()));
    EXPECT_EQ(p->m_deviceName, WzString(u"Dev.PC3"));
    EXPECT_EQ(p->m_deviceTracking.fileName(), WzString(u"Dev.PC3"));
    EXPECT_EQ(p->m_plotFlags, -1);
    // The setter takes the margins in the order left, bottom, right, top, so (-1, 2, NaN, 4) puts
    // the NaN on the right.
    EXPECT_EQ(p->m_leftMargin, -1.0);
    EXPECT_EQ(p->m_bottomMargin, 2.0);
    EXPECT_TRUE(std::isnan(p->m_rightMargin));
    EXPECT_EQ(p->m_topMargin, 4.0);
    EXPECT_EQ(p->m_paperWidth, -5.0);
    EXPECT_EQ(p->m_paperHeight, 0.0);
    EXPECT_EQ(p->m_mediaName, WzString(u"M"));
    EXPECT_EQ(p->m_plotOffset.x, 7.0);
    EXPECT_EQ(p->m_plotOffset.y, -8.0);
    EXPECT_EQ(p->m_paperUnits, 9);
    EXPECT_EQ(p->m_rotation, 7);
    EXPECT_EQ(p->m_plotAreaType, 12);
    // The corners are stored in the order given and are not sorted, so the minimum (5, 6) ends up
    // above the maximum (1, 2).
    EXPECT_EQ(p->m_windowMin.x, 5.0);
    EXPECT_EQ(p->m_windowMin.y, 6.0);
    EXPECT_EQ(p->m_windowMax.x, 1.0);
    EXPECT_EQ(p->m_windowMax.y, 2.0);
    EXPECT_EQ(p->m_customNumerator, 2.0);
    EXPECT_EQ(p->m_customDenominator, 0.0);
    EXPECT_EQ(p->m_styleSheet, WzString(u"s.stb"));
    EXPECT_EQ(p->m_styleTracking.fileName(), WzString(u"s.stb"));
    EXPECT_EQ(p->m_standardScaleType, 99);
    EXPECT_EQ(p->m_standardScaleFactor, kInf);

    // Only a name ending in ".pc3" is tracked as the configuration file.
    ASSERT_EQ(pe->setPlotCfgName(pObject.get(), WzString(u"pc3")), eOk);
    ASSERT_EQ(pe->setPlotCfgName(pObject.get(), WzString(u"printer.pc3x")), eOk);
    // The device name follows the last call, but the tracked file stays "Dev.PC3": "pc3" has no
    // dot and "printer.pc3x" goes on after the ending. That "Dev.PC3" was tracked at all shows
    // that case is ignored.
    EXPECT_EQ(p->m_deviceName, WzString(u"printer.pc3x"));
    EXPECT_EQ(p->m_deviceTracking.fileName(), WzString(u"Dev.PC3"));
}
} // namespace plot_data_test
