// The drawing context bound to a database: settings with and without a
// database, the reactor it registers, opening drawables, plot styles through
// a table, and the raster image loader attached to its class.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <limits>
#include <map>
#include <vector>

#include "database/dbcontext/WzDbAbstractPlotData.h"
#include "database/dbcontext/WzDbBaseDatabasePE.h"
#include "database/layouts/WzDbPlotSettings.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbRasterVariables.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbViewportTableRecord.h"
#include "gi/WzGiRasterImageLoaderPE.h"
#include "platform/WzFileSystem.h"
#include "gi/WzGiTextStyle.h"
#include "database/meshes/WzGiSectionGeometryManager.h"
#include "render/dbcontext/WzGiContextForDbDatabase.h"
#include "gi/raster/WzRxRasterServices.h"
#include "render/text/WzGiDefaultContext.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"
#include "runtime/objects/WzRxDynamicLinker.h"
#include "runtime/objects/WzRxSystemServices.h"
#include "support/WzTestSupport.h"
#include "tests/render/dbcontext/DbContextFixture.h"

namespace ctxdb_test
{
using wztest::thrownCode;

// A plot style that fills a given colour and lineweight index.
class FakeStyle : public WzPsPlotStyle
{
public:
    // With fills false the style refuses to fill, which stands for a table entry that exists but
    // has nothing to give.
    FakeStyle(std::uint32_t color, double lineweightIndex, bool fills = true)
        : m_color(color), m_index(lineweightIndex), m_fills(fills)
    {
    }
    bool fillData(WzPsPlotStyleData& data) const override
    {
        // Returns before any write, so the caller's record keeps what it held and the context has
        // to supply the default record itself.
        if (!m_fills) return false;
        data.color = WzCmEntityColor(m_color);
        // A marker value: the colour index test reads 42 back to show that this member passes
        // through as it is while the lineweight is translated.
        data.screen = 42;
        // This is a position in the table's lineweight list, not a width. The context replaces it
        // with the width, so a style that fills 3.0 comes out as 0.13 with the list {0.0, 0.05,
        // 0.13, 0.25}.
        data.lineweight = m_index;
        return true;
    }

private:
    std::uint32_t m_color;
    double m_index;
    bool m_fills;
};

// A table of styles by index and by name, with a lineweight list; it notes
// which indexes it was asked for.
class FakeTable : public WzPsPlotStyleTable
{
public:
    WzPsPlotStylePtr plotStyleAt(std::int32_t index) const override
    {
        // Noted even when no style is found, so a test can check the index the context computed;
        // the list is mutable because the lookup is const.
        asked.push_back(index);
        auto it = byIndex.find(index);
        return it == byIndex.end() ? WzPsPlotStylePtr() : it->second;
    }
    // Compares the names in the order they were added and returns the first match, or null when no
    // name matches.
    WzPsPlotStylePtr plotStyleNamed(const WzString& name) const override
    {
        for (const auto& entry : byName)
            if (name.compare(WzString(entry.first.c_str())) == 0) return entry.second;
        return WzPsPlotStylePtr();
    }
    std::uint32_t lineweightCount() const override { return static_cast<std::uint32_t>(lineweights.size()); }
    // at() throws for a position past the end, so a context that asks too far fails the test
    // instead of reading stray memory.
    double lineweightAt(std::uint32_t i) const override { return lineweights.at(i); }

    std::map<std::int32_t, WzPsPlotStylePtr> byIndex;
    std::vector<std::pair<std::u16string, WzPsPlotStylePtr>> byName;
    std::vector<double> lineweights;
    mutable std::vector<std::int32_t> asked;
};

WzPsPlotStylePtr fakeStyle(std::uint32_t color, double index, bool fills = true)
{
    return WzRxObjectImpl<FakeStyle, WzPsPlotStyle>::createObject(color, index, fills);
}

WzSmartPtr<FakeTable> fakeTable()
{
    return WzRxObjectImpl<FakeTable>::createObject();
}

bool sameRecord(const WzPsPlotStyleData& a, const WzPsPlotStyleData& b)
{
    return a == b;
}

// A plot style services module handing out the table it was given.
WzSmartPtr<WzPsPlotStyleTable> g_tableToLoad;
// Raised by every load, so a test can tell "no load was tried" from "a load gave no table". The
// tests reset it before they count. It is global, like the table, because the module is created by
// a factory that takes no arguments.
int g_loads = 0;
class FakePlotStyleServices : public WzPsPlotStyleServices
{
public:
    void initApp() override {}
    void uninitApp() override {}
    // The stream is ignored, which lets the tests pass a null one. An empty g_tableToLoad makes
    // the module answer null, as if it had read nothing.
    WzPsPlotStyleTablePtr loadPlotStyleTable(WzStreamBuf*) override
    {
        ++g_loads;
        return g_tableToLoad;
    }
};

// A module of the right name and the wrong class.
class PlainModule : public WzRxModule
{
public:
    void initApp() override {}
    void uninitApp() override {}
};

// Raster services that note the path they were asked to load.
WzString g_lastImagePath;
class FakeRasterServices : public WzRxRasterServices
{
public:
    void initApp() override {}
    void uninitApp() override {}
    // The result only has to be a non-null object, so the class descriptor serves. The path noted
    // here is what shows whether the module was reached at all.
    WzRxObjectPtr loadRasterImage(const WzString& path) override
    {
        g_lastImagePath = path;
        return WzRxObjectPtr(WzRxObject::desc());
    }
};

// The modules are looked up by these names, and the null pair ends the list.
const WzStaticModuleEntry kFakeServices[] = {
    {u"PlotStyleServices", &wzCreateStaticModule<FakePlotStyleServices>},
    {u"RxRasterServices", &wzCreateStaticModule<FakeRasterServices>},
    {nullptr, nullptr}};
// The names are the same as above, so the lookup succeeds and it is the class of the module that
// has to be refused.
const WzStaticModuleEntry kWrongServices[] = {{u"PlotStyleServices", &wzCreateStaticModule<PlainModule>},
                                              {u"RxRasterServices", &wzCreateStaticModule<PlainModule>},
                                              {nullptr, nullptr}};

class ContextForDbDatabaseTest : public DbContextEngineTest
{
protected:
    // The order matters: the table is released while the engine still runs, and the module map
    // stays in place until the engine has shut down. Clearing the map last keeps the fake modules
    // out of the next test.
    void TearDown() override
    {
        g_tableToLoad = nullptr;
        DbContextEngineTest::TearDown();
        setStaticModuleMap(nullptr);
    }
    // Creates the context through its class descriptor, as a caller without the concrete type
    // would. The returned pointer takes its own reference before p lets go, so the caller ends up
    // with a count of one; a failed cast gives null.
    WzGiContextForDbDatabasePtr newContext()
    {
        const WzRxObjectPtr p = WzGiContextForDbDatabase::desc()->createObject();
        return WzGiContextForDbDatabasePtr(dynamic_cast<WzGiContextForDbDatabase*>(p.get()));
    }
    // Reads the reactor list in the implementation object, since the tests need its length and not
    // only the effect of a reactor.
    static std::uint32_t reactorCount(const WzDbDatabase* pDb)
    {
        return WzDbDatabaseImpl::getImpl(pDb)->m_reactors.length();
    }
};

// Pins down the fallback of each setting. The same values must come back after a bound database
// has gone away, so the reactor test relies on them too.
TEST_F(ContextForDbDatabaseTest, WithoutADatabaseEveryQueryAnswersItsDefault)
{
    const WzGiContextForDbDatabasePtr ctx = newContext();
    ASSERT_TRUE(ctx);
    EXPECT_EQ(ctx->referenceCount(), 1u);
    EXPECT_EQ(ctx->database(), nullptr);
    EXPECT_EQ(ctx->isolineCount(), 4);
    EXPECT_EQ(ctx->linetypeScale(), 1.0);
    EXPECT_EQ(ctx->textQuality(), 50u);
    EXPECT_TRUE(ctx->fillMode());
    EXPECT_FALSE(ctx->quickTextMode());
    EXPECT_TRUE(ctx->ttfFillMode());
    EXPECT_EQ(ctx->defaultLineweight(), 0);
    // Kinds 1 and 2 report host settings once a database is bound; 0, 3 and -1 stand for kinds
    // that have no setting.
    for (int kind : {0, 1, 2, 3, -1}) EXPECT_EQ(ctx->fadingPercent(kind), 0) << kind;
    EXPECT_EQ(ctx->imageQuality(), 1);
    EXPECT_EQ(ctx->silhouetteDisplayFlags(), 0u);
    EXPECT_FALSE(ctx->lineSmoothing());
    EXPECT_FALSE(ctx->xrefOverride());
    EXPECT_EQ(ctx->plotStyleType(), 0u);
    EXPECT_FALSE(ctx->openDrawableById(WzDbObjectId()));
    EXPECT_TRUE(ctx->stubForHandle(1).isNull());
    EXPECT_TRUE(ctx->materialIdByName(WzString(u"Global")).isNull());
    EXPECT_EQ(ctx->viewportCircleZoomPercent(WzDbObjectId()), 100);
    EXPECT_EQ(ctx->viewportFilterId(WzDbObjectId()), 0);
    EXPECT_EQ(ctx->paletteBackground(), 0x00FFFFFFu);
    // A table without a database counts as colour-dependent.
    ctx->setPlotStyleTable(fakeTable().get());
    // The answer is 0 with no table, 1 for colour-dependent styles and 2 for named ones. With a
    // database bound, PSTYLEMODE decides between 1 and 2.
    EXPECT_EQ(ctx->plotStyleType(), 1u);
    // The graphics interface's slots read the same answers.
    const WzGiContext* gi = ctx.get();
    EXPECT_EQ(gi->numberOfIsolines(), 4u);
    EXPECT_EQ(gi->commonLinetypeScale(), 1.0);
    EXPECT_EQ(gi->plotStyleMode(), 1u);
}

TEST_F(ContextForDbDatabaseTest, EveryContextHandsOutTheOneSectionGeometryManager)
{
    const WzGiContextForDbDatabasePtr a = newContext(), b = newContext();
    const WzRxObjectPtr pManager = a->sectionGeometryManager();
    ASSERT_TRUE(pManager);
    // Compares addresses, so an equal but separate manager for each context would fail.
    EXPECT_EQ(pManager.get(), b->sectionGeometryManager().get());
    EXPECT_EQ(pManager.get(), static_cast<WzRxObject*>(WzGiSectionGeometryManager::instance()));
    // Counting does nothing: the manager lives as long as the program.
    EXPECT_EQ(pManager->referenceCount(), 1u);
}

// The values differ from the answers given without a database (17 against 4 isolines, 2.5 against
// 1.0, 30 against 50), so a getter that falls back to its default is caught.
TEST_F(ContextForDbDatabaseTest, SettingsComeFromTheHeaderAndTheHostServices)
{
    const WzDbDatabasePtr db = newDatabase();
    ASSERT_TRUE(db);
    db->setISOLINES(17);
    db->setLTSCALE(2.5);
    db->setFILLMODE(false);
    db->setQTEXTMODE(true);
    db->setTEXTQLTY(30);
    db->setXREFOVERRIDE(1);
    // From here on the values belong to the host services and not to the drawing. The services
    // object is a member of the fixture, which gtest builds anew for each test.
    m_services.setLWDEFAULT(35);
    m_services.setTEXTFILL(false);
    // None of the kinds asked below may report this value: kind 1 gives XDWGFADECTL (70), kind 2
    // gives XFADECTL (40), and the others give 0.
    m_services.setLAYLOCKFADECTL(-20);
    m_services.setXDWGFADECTL(70);
    m_services.setXFADECTL(40);
    m_services.setLINESMOOTHING(1);

    const WzGiContextForDbDatabasePtr ctx = newContext();
    ctx->setDatabase(db.get());
    EXPECT_EQ(ctx->database(), db.get());
    EXPECT_EQ(ctx->isolineCount(), 17);
    EXPECT_EQ(ctx->linetypeScale(), 2.5);
    EXPECT_FALSE(ctx->fillMode());
    EXPECT_TRUE(ctx->quickTextMode());
    EXPECT_EQ(ctx->textQuality(), 30u);
    EXPECT_TRUE(ctx->xrefOverride());
    EXPECT_EQ(ctx->defaultLineweight(), 35);
    EXPECT_FALSE(ctx->ttfFillMode());
    const int fading[][2] = {{0, 0}, {1, 70}, {2, 40}, {3, 0}, {-7, 0}};
    for (const auto& f : fading) EXPECT_EQ(ctx->fadingPercent(f[0]), f[1]) << f[0];
    EXPECT_TRUE(ctx->lineSmoothing());
    // Binding a database is not enough for a plot style type; without a table it stays 0.
    EXPECT_EQ(ctx->plotStyleType(), 0u);

    // Silhouettes follow DISPSILH; plotting adds bit 0x1.
    EXPECT_EQ(ctx->silhouetteDisplayFlags(), 0u);
    db->setDISPSILH(true);
    EXPECT_EQ(ctx->silhouetteDisplayFlags(), 0x2u);
    ctx->setPlotGeneration(true);
    EXPECT_EQ(ctx->silhouetteDisplayFlags(), 0x3u);
    EXPECT_TRUE(ctx->firstFlag());
    ctx->setPlotGeneration(false);
    EXPECT_EQ(ctx->silhouetteDisplayFlags(), 0x2u);
    // Unbinds while the database is still alive, so the context can take its reactor off the list.
    ctx->setDatabase(nullptr);
}

// Several settings share one option word: plot generation is 0x1, the graphics model 0x2 and the
// registered reactor 0x20. Changing one must leave the others as they were.
TEST_F(ContextForDbDatabaseTest, OptionWordAndStateOption)
{
    const WzGiContextForDbDatabasePtr ctx = newContext();
    EXPECT_EQ(ctx->options(), 0u);
    ctx->enableGsModel(true);
    ctx->setPlotGeneration(true);
    EXPECT_EQ(ctx->options(), 0x3u);
    ctx->enableGsModel(false);
    EXPECT_EQ(ctx->options(), 0x1u);
    // Only 1 and 2 are kept. The order of the cases matters: 3 follows 2 and must give 0, so an
    // unknown value clears the option instead of leaving the old one, and the final 1 shows that
    // the option can be set again afterwards.
    const int cases[][2] = {{1, 1}, {2, 2}, {3, 0}, {0, 0}, {-1, 0}, {1, 1}};
    for (const auto& c : cases)
    {
        ctx->setStateOption(c[0]);
        EXPECT_EQ(ctx->stateOption(), c[1]) << c[0];
    }
    // Other bits are left alone.
    EXPECT_TRUE(ctx->isPlotGeneration());
    ctx->setAuxiliaryValue(-9);
    EXPECT_EQ(ctx->auxiliaryValue(), -9);
}

TEST_F(ContextForDbDatabaseTest, ReactorFollowsTheBindingAndTheDatabaseGoingAwayUnbinds)
{
    // Not const, because the test later drops this pointer to make the database go away.
    WzDbDatabasePtr db = newDatabase();
    // The counts are compared with this starting value, since a new database may already have
    // reactors of its own.
    const std::uint32_t before = reactorCount(db.get());
    {
        const WzGiContextForDbDatabasePtr quiet = newContext();
        // The second argument turns the reactor off: the list does not grow and bit 0x20 stays
        // clear. The caller must then keep the database alive for as long as the context is bound
        // to it, as nothing tells the context when it goes.
        quiet->setDatabase(db.get(), false);
        EXPECT_EQ(reactorCount(db.get()), before);
        EXPECT_EQ(quiet->options() & 0x20u, 0u);
        // Destruction never touches the reactor list of a database bound
        // without reactor.
    }
    EXPECT_EQ(reactorCount(db.get()), before);

    const WzGiContextForDbDatabasePtr ctx = newContext();
    ctx->setDatabase(db.get());
    EXPECT_EQ(reactorCount(db.get()), before + 1);
    EXPECT_NE(ctx->options() & 0x20u, 0u);
    // Binding another database moves the reactor.
    WzDbDatabasePtr other = newDatabase();
    ctx->setDatabase(other.get());
    EXPECT_EQ(reactorCount(db.get()), before);
    // A second new database starts with as many reactors as the first, so the same base count
    // applies.
    EXPECT_EQ(reactorCount(other.get()), 1u + before);
    // Binds the first database again, so that it is the bound one when its pointer is dropped
    // below.
    ctx->setDatabase(db.get());
    EXPECT_EQ(reactorCount(other.get()), before);

    // The database goes while bound: the context is left unbound and keeps
    // answering defaults (no use of freed memory).
    db = nullptr;
    // The context does not keep the database alive. It learns of the end through its reactor and
    // clears its pointer, after which the queries take the path for no database.
    EXPECT_EQ(ctx->database(), nullptr);
    EXPECT_EQ(ctx->isolineCount(), 4);
    EXPECT_FALSE(ctx->openDrawableById(WzDbObjectId()));
    // An unbound context can be bound again. At the end of the test other is destroyed before ctx,
    // so this database also goes away while it is bound.
    ctx->setDatabase(other.get());
    EXPECT_EQ(ctx->database(), other.get());
}

TEST_F(ContextForDbDatabaseTest, OpensDrawablesHandlesAndMaterials)
{
    const WzDbDatabasePtr db = newDatabase();
    const WzGiContextForDbDatabasePtr ctx = newContext();
    ctx->setDatabase(db.get());

    // A layer record is used on purpose: table records open as drawables too, not only entities.
    const WzDbObjectId layer0 = db->layerZeroId();
    const WzGiDrawablePtr p = ctx->openDrawableById(layer0);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->id(), layer0);

    // Handles and stubs both ways.
    const std::uint64_t h = WzGiContextForDbDatabase::handleOfStub(layer0);
    EXPECT_NE(h, 0u);
    EXPECT_EQ(ctx->stubForHandle(h), layer0);
    // A handle far above those a new database has given out must give the null id and not an
    // error.
    EXPECT_TRUE(ctx->stubForHandle(0xFFFFFFF0ull).isNull());
    EXPECT_EQ(WzGiContextForDbDatabase::handleOfStub(WzDbObjectId()), 0u);
    EXPECT_EQ(WzGiContextForDbDatabase::databaseOfStub(layer0), db.get());
    EXPECT_EQ(WzGiContextForDbDatabase::databaseOfStub(WzDbObjectId()), nullptr);
    EXPECT_EQ(WzGiContextForDbDatabase::ownerOfStub(layer0), db->layerTableId());
    EXPECT_TRUE(WzGiContextForDbDatabase::ownerOfStub(WzDbObjectId()).isNull());

    // An erased object does not open.
    WzDbObjectId erased;
    {
        // The block drops the record and table pointers before the context opens the new id.
        WzSmartPtr<WzDbLayerTableRecord> pLayer = WzDbLayerTableRecord::createObject();
        pLayer->setName(WzString(u"Gone"));
        WzDbObjectPtr pTable = db->layerTableId().openOrThrow(WzDb::kForWrite);
        erased = static_cast<WzDbSymbolTable*>(pTable.get())->add(pLayer.get());
    }
    // Opening must work before the erase, or the null result after it would prove nothing about
    // erasing.
    EXPECT_TRUE(ctx->openDrawableById(erased));
    erased.openOrThrow(WzDb::kForWrite)->erase();
    EXPECT_FALSE(ctx->openDrawableById(erased));

    // Materials by name, without making the dictionary.
    const WzDbObjectId global = ctx->materialIdByName(WzString(u"Global"));
    // Passing false asks for the dictionary without creating it, so the check does not bring about
    // what it tests for. The names are only checked when the drawing has such a dictionary.
    if (!db->materialDictionaryId(false).isNull())
    {
        EXPECT_FALSE(global.isNull());
        EXPECT_TRUE(ctx->materialIdByName(WzString(u"NoSuchMaterial")).isNull());
    }
    ctx->setDatabase(nullptr);
}

TEST_F(ContextForDbDatabaseTest, ViewportQueriesAndImageQuality)
{
    const WzDbDatabasePtr db = newDatabase();
    const WzGiContextForDbDatabasePtr ctx = newContext();
    ctx->setDatabase(db.get());

    // The id of the first record in the viewport table; the queries below all work on it.
    WzDbObjectId active;
    {
        WzDbObjectPtr pTable = db->viewportTableId().openOrThrow();
        const WzDbSymbolTableIteratorPtr it = static_cast<WzDbSymbolTable*>(pTable.get())->newIterator();
        ASSERT_FALSE(it->done());
        active = it->getRecordId();
    }
    {
        WzDbObjectPtr p = active.openOrThrow(WzDb::kForWrite);
        // The context reports the circle sides as its zoom percent. 731 cannot be mistaken for
        // 100, the answer for a null id.
        static_cast<WzDbViewportTableRecord*>(p.get())->setCircleSides(731);
    }
    EXPECT_EQ(ctx->viewportCircleZoomPercent(active), 731);
    // An object without viewport data is refused by its class.
    EXPECT_EQ(thrownCode([&] { ctx->viewportCircleZoomPercent(db->layerZeroId()); }), eNotThatKindOfClass);

    // The "AcSynergy" extended data marks a filtered viewport.
    EXPECT_EQ(ctx->viewportFilterId(active), 0);
    // Extended data belongs to a registered application, so the name is registered before data
    // that carries it is attached.
    db->registerAppName(WzString(u"AcSynergy"));
    {
        WzDbObjectPtr p = active.openOrThrow(WzDb::kForWrite);
        // Group 1001 names the application and opens its section; the 16-bit integer in group 1070
        // follows as its content.
        WzResBufPtr pData = WzResBuf::newStringBuffer(1001, WzString(u"AcSynergy"));
        pData->setNextBuffer(WzResBuf::newInt16Buffer(1070, 1).get());
        p->setXData(pData.get());
    }
    EXPECT_EQ(ctx->viewportFilterId(active), 1);

    // Image quality: high without the raster variables, draft when they say so.
    EXPECT_EQ(ctx->imageQuality(), 1);
    {
        const WzDbRasterVariablesPtr pVars = WzDbRasterVariables::openRasterVariables(db.get(), WzDb::kForWrite);
        ASSERT_TRUE(pVars);
        pVars->setImageQuality(1);
    }
    // 1 is also the answer without raster variables, so it is the change to 0 below that shows the
    // stored value is read.
    EXPECT_EQ(ctx->imageQuality(), 1);
    {
        const WzDbRasterVariablesPtr pVars = WzDbRasterVariables::openRasterVariables(db.get(), WzDb::kForWrite);
        pVars->setImageQuality(0);
    }
    EXPECT_EQ(ctx->imageQuality(), 0);
    ctx->setDatabase(nullptr);
}

// Follows a colour index through the context: one less than the index goes to the table, the style
// fills the record, and the filled lineweight is turned into a width from the table's list. Where
// there is no table, no style or no filled data, the default record comes out.
TEST_F(ContextForDbDatabaseTest, PlotStylesByColourIndex)
{
    const WzGiContextForDbDatabasePtr ctx = newContext();
    const WzPsPlotStyleData& def = WzPsPlotStyleData::defaultRecord();
    EXPECT_EQ(def.color.color(), 0xC2FFFFFFu);
    EXPECT_EQ(def.lineweight, -1.0);

    // Without a table every index gives the default record.
    WzPsPlotStyleData data;
    // A value the default record does not have, so a context that leaves the record alone is
    // caught.
    data.lineweight = 99;
    ctx->plotStyleByColorIndex(5, data);
    EXPECT_TRUE(sameRecord(data, def));

    const WzSmartPtr<FakeTable> table = fakeTable();
    // Position n, cut to a whole number, reads entry n - 1: 3.9 becomes 3 and gives 0.13, and 4.0
    // gives the last entry, 0.25. With four entries, 5.0 is already too far and takes the default
    // of -1.
    table->lineweights = {0.0, 0.05, 0.13, 0.25};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double index;  // what the style fills in
        double expected;
    };
    const Case cases[] = {
        {0.0, -1.0},    // index 0: minus one, kept as the lineweight
        {1.0, 0.0},     {3.0, 0.13},  {3.9, 0.13},  // truncated
        {4.0, 0.25},    // the last of the list
        {5.0, -1.0},    // past the list: the default record's
        {1e30, -1.0},   {nan, -1.0},  {inf, -1.0},  {-inf, -1.0},
        {-2.0, -3.0},   // a negative index stays negative
    };
    ctx->setPlotStyleTable(table.get());
    // Goes up by one per case, so each case has a style of its own and cannot be answered by an
    // earlier one.
    std::int32_t colorIndex = 10;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        // The table counts from zero, so the style for colour 10 is stored under 9. The colour
        // index also goes into the colour value, which makes a style taken from the wrong place
        // show up as a wrong colour.
        table->byIndex[colorIndex - 1] = fakeStyle(0xC3000000u | static_cast<std::uint32_t>(colorIndex), c.index);
        WzPsPlotStyleData out;
        ctx->plotStyleByColorIndex(colorIndex, out);
        EXPECT_EQ(out.color.color(), 0xC3000000u | static_cast<std::uint32_t>(colorIndex));
        EXPECT_EQ(out.screen, 42);
        // Exact comparison works here because the widths are copied from the list and not
        // calculated.
        EXPECT_EQ(out.lineweight, c.expected);
        ++colorIndex;
    }
    // Colour index 0 asks the table for index -1; a missing style and a
    // style that cannot fill give the default record.
    table->asked.clear();
    WzPsPlotStyleData out;
    ctx->plotStyleByColorIndex(0, out);
    EXPECT_EQ(table->asked, std::vector<std::int32_t>{-1});
    EXPECT_TRUE(sameRecord(out, def));
    // Colour 201 finds this style under 200, but the style refuses to fill, so the lookup succeeds
    // and the record must still be the default.
    table->byIndex[200] = fakeStyle(0xC3000001u, 1.0, false);
    ctx->plotStyleByColorIndex(201, out);
    EXPECT_TRUE(sameRecord(out, def));
}

// A named style takes a longer way than a coloured one: the id is looked up in the drawing's
// dictionary for its name, the name is looked up in the table, and the style found there fills the
// record.
TEST_F(ContextForDbDatabaseTest, PlotStylesByNameIdAndTableLoading)
{
    // Has to come before the first load, since the plot style services are found through this map.
    setStaticModuleMap(kFakeServices);
    const WzDbDatabasePtr db = newDatabase();
    const WzGiContextForDbDatabasePtr ctx = newContext();
    ctx->setDatabase(db.get());

    // A named style "Thin" in the drawing's plot style names.
    WzDbObjectId thinId;
    {
        WzDbObjectPtr pDict = db->plotStyleNameDictionaryId(true).openOrThrow(WzDb::kForWrite);
        // An empty dictionary is enough as the entry's object, because only the name stored with
        // its id is used.
        thinId = static_cast<WzDbDictionary*>(pDict.get())->setAt(WzString(u"Thin"),
                                                                   WzDbDictionary::createObject().get());
    }
    const WzSmartPtr<FakeTable> table = fakeTable();
    // The style below fills 2.0, so it takes the second width, 0.5.
    table->lineweights = {0.3, 0.5};
    table->byName.push_back({u"Thin", fakeStyle(0xC3000003u, 2.0)});
    WzPsPlotStyleData out;
    // No table yet: the default record.
    ctx->plotStyleByNameId(thinId, out);
    EXPECT_TRUE(sameRecord(out, WzPsPlotStyleData::defaultRecord()));

    // The table comes through the plot style services module.
    g_tableToLoad = WzPsPlotStyleTablePtr(table.get());
    g_loads = 0;
    ctx->loadPlotStyleTable(nullptr);
    EXPECT_EQ(g_loads, 1);
    EXPECT_EQ(ctx->plotStyleTableObject(), table.get());
    // The type follows the drawing's PSTYLEMODE and not the table: set means colour-dependent (1),
    // clear means named (2).
    EXPECT_EQ(ctx->plotStyleType(), db->getPSTYLEMODE() ? 1u : 2u);
    ctx->plotStyleByNameId(thinId, out);
    EXPECT_EQ(out.color.color(), 0xC3000003u);
    EXPECT_EQ(out.lineweight, 0.5);
    // An id that is not in the dictionary, and the null id.
    ctx->plotStyleByNameId(db->layerZeroId(), out);
    // The record still holds the data of "Thin" from the call before, so this also shows that a
    // failed lookup overwrites it.
    EXPECT_TRUE(sameRecord(out, WzPsPlotStyleData::defaultRecord()));
    ctx->plotStyleByNameId(WzDbObjectId(), out);
    EXPECT_TRUE(sameRecord(out, WzPsPlotStyleData::defaultRecord()));

    // A module that reads nothing keeps the held table.
    g_tableToLoad = nullptr;
    // The module is reached and answers null; the context must not take that as a request to drop
    // its table.
    ctx->loadPlotStyleTable(nullptr);
    EXPECT_EQ(ctx->plotStyleTableObject(), table.get());
    ctx->setDatabase(nullptr);
}

TEST_F(ContextForDbDatabaseTest, ServiceModulesOfAnotherClassAreRefused)
{
    setStaticModuleMap(kWrongServices);
    const WzGiContextForDbDatabasePtr ctx = newContext();
    EXPECT_EQ(thrownCode([&] { ctx->loadPlotStyleTable(nullptr); }), eNotThatKindOfClass);
    const WzRxObjectPtr pLoader = WzGiContextForDbDatabase::desc()->protocolExtension(WzGiRasterImageLoaderPE::desc());
    ASSERT_TRUE(pLoader);
    const auto* loader = static_cast<const WzGiRasterImageLoaderPE*>(pLoader.get());
    // The module is asked only for a file the search finds.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("wz_wrongraster_" + std::to_string(reinterpret_cast<std::uintptr_t>(ctx.get())));
    std::filesystem::create_directories(folder);
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // search runs.
    std::ofstream(folder / "a.png") << "png";
    m_services.setSupportFolders({folder.string()});
    const WzDbDatabasePtr db = newDatabase();
    // The file is found, so the loader goes on to ask for the module and meets the class check.
    // With a name that cannot be found it would return empty before that.
    EXPECT_EQ(thrownCode([&] { loader->loadImageFile(WzString(u"a.png"), db.get(), 0); }), eNotThatKindOfClass);
    m_services.setSupportFolders({});
    std::filesystem::remove_all(folder);
}

TEST_F(ContextForDbDatabaseTest, RasterImageLoaderOfTheClass)
{
    // The context finds the loader through its class query.
    const WzGiContextForDbDatabasePtr ctx = newContext();
    // The context does not have to derive from the loader class: the cast also finds an extension
    // attached to its class, and gives null when there is none.
    const WzSmartPtr<WzGiRasterImageLoaderPE> loader = tryCast<WzGiRasterImageLoaderPE>(ctx.get());
    ASSERT_TRUE(loader);
    EXPECT_EQ(loader.get(), wzRasterImageLoaderForDbDatabase());

    // Only the host's confined search turns a name into a path: without a
    // database nothing is asked, not even for a name that exists as given;
    // with one, a file the search cannot find asks nothing, and an absolute
    // name is looked for by its bare name inside the confined folders.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("wz_rasterload_" + std::to_string(reinterpret_cast<std::uintptr_t>(ctx.get())));
    std::filesystem::create_directories(folder / "inner");
    // Two files, one in the folder that later becomes a support folder and one just above it, to
    // tell the confined search from plain file access.
    std::ofstream(folder / "inner" / "picture.png") << "png";
    std::ofstream(folder / "outside.png") << "png";
    setStaticModuleMap(kFakeServices);
    const std::string outsidePath = (folder / "outside.png").string();
    const std::u16string outsideWide = wz::platform::utf8ToUtf16(outsidePath);
    const WzString absoluteOutside(outsideWide.c_str());
    // The path is global and may still hold a value from an earlier test.
    g_lastImagePath = WzString();
    EXPECT_FALSE(loader->loadImageFile(absoluteOutside, nullptr, 0));
    EXPECT_FALSE(loader->loadImageFile(WzString(u"picture.png"), nullptr, 0));
    // An empty result alone could also come from a module that failed to load; the untouched path
    // shows that it was never asked.
    EXPECT_TRUE(g_lastImagePath.isEmpty());
    const WzDbDatabasePtr db = newDatabase();
    EXPECT_FALSE(loader->loadImageFile(WzString(u"no-such-picture-anywhere.png"), db.get(), 0));
    EXPECT_FALSE(loader->loadImageFile(WzString(), db.get(), 0));
    // The file exists at this very path, yet no support folder holds its bare name, so the
    // absolute path must not be used as it stands.
    EXPECT_FALSE(loader->loadImageFile(absoluteOutside, db.get(), 0));
    EXPECT_TRUE(g_lastImagePath.isEmpty());
    // With the inner folder set, the same bare name that failed without a database is now found
    // and handed to the module.
    m_services.setSupportFolders({(folder / "inner").string()});
    EXPECT_TRUE(loader->loadImageFile(WzString(u"picture.png"), db.get(), 0));
    EXPECT_FALSE(g_lastImagePath.isEmpty());
    m_services.setSupportFolders({});
    std::filesystem::remove_all(folder);
}

TEST_F(ContextForDbDatabaseTest, RealDrawingsAnswerTheirHeaders)
{
    const char* const drawings[] = {"drawings/example_2000.dwg", "drawings/example_2013.dwg"};
    for (const char* path : drawings)
    {
        SCOPED_TRACE(path);
        const WzDbDatabasePtr db = readDrawing(path);
        ASSERT_TRUE(db);
        const WzGiContextForDbDatabasePtr ctx = newContext();
        ctx->setDatabase(db.get());
        // The expected values are read from the same drawing, so the test does not depend on what
        // a particular drawing holds.
        EXPECT_EQ(ctx->linetypeScale(), db->getLTSCALE());
        EXPECT_EQ(ctx->isolineCount(), db->getISOLINES());
        EXPECT_EQ(ctx->fillMode(), db->getFILLMODE());
        // The first text style fills the default style.
        WzGiTextStyle style;
        ctx->getDefaultTextStyle(style);
        // Every entity of model space opens as a drawable with its own id.
        int opened = 0;
        // Walks the handles from 1 to 0x1FF and stops after 50 opened objects, which keeps the
        // test short for large drawings.
        for (std::uint64_t h = 1; h < 0x200 && opened < 50; ++h)
        {
            const WzDbObjectId id = ctx->stubForHandle(h);
            // Handles have gaps, which give null ids, and erased objects do not open; neither
            // counts as a failure.
            if (id.isNull() || id.isErased()) continue;
            const WzGiDrawablePtr p = ctx->openDrawableById(id);
            ASSERT_TRUE(p) << h;
            EXPECT_EQ(p->id(), id);
            ++opened;
        }
        // Without this the loop could skip every handle and the test would still pass.
        EXPECT_GT(opened, 10);
        ctx->setDatabase(nullptr);
    }
}

TEST_F(ContextForDbDatabaseTest, TheActiveLayoutsStyleSheetIsLoadedFromTheSupportFoldersWhenPlotting)
{
    setStaticModuleMap(kFakeServices);
    const WzDbDatabasePtr db = newDatabase();
    // With TILEMODE on, the model layout is the active one, and that is the layout the cases below
    // change.
    ASSERT_TRUE(db->getTILEMODE());
    const WzGiContextForDbDatabasePtr ctx = newContext();
    ctx->setDatabase(db.get(), false);
    const WzSmartPtr<WzDbBaseDatabasePE> pe = tryCast<WzDbBaseDatabasePE>(db.get());
    ASSERT_TRUE(pe);

    // A support folder holding the sheet; the drawing has no folder of its own.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("wz_sheet_" + std::to_string(reinterpret_cast<std::uintptr_t>(ctx.get())));
    std::filesystem::create_directories(folder / "inner");
    std::ofstream(folder / "inner" / "mono62.ctb") << "sheet";
    std::ofstream(folder / "outside62.ctb") << "sheet";
    m_services.setSupportFolders({(folder / "inner").string()});

    const WzDbObjectId layoutId = pe->modelLayoutId(db.get());
    // Sets the sheet and flags on the layout directly. The write access ends when the lambda
    // returns, before the sheet is applied. The assertions inside leave only the lambda, not the
    // test.
    const auto setLayout = [&](const char16_t* sheet, std::int16_t flags) {
        const WzDbObjectPtr pLayout = layoutId.openOrThrow(WzDb::kForWrite);
        const WzSmartPtr<WzDbSetPlotSettingsPE> pRaw = tryCast<WzDbSetPlotSettingsPE>(pLayout.get());
        ASSERT_TRUE(pRaw);
        ASSERT_EQ(pRaw->setCurrentStyleSheet(pLayout.get(), WzString(sheet)), eOk);
        ASSERT_EQ(pRaw->setPlotLayoutFlags(pLayout.get(), flags), eOk);
    };
    const std::int16_t kPlotStyles = WzDbPlotSettingsImpl::kPlotPlotStyles;
    // A load needs four things: plotting, the plot styles flag, a sheet name, and a file within
    // the support folders. Each case that expects 0 loads lacks one of them. "../outside62.ctb"
    // names a file that exists, but the path leads out of the folder.
    const struct
    {
        const char* what;
        bool plotting;
        const char16_t* sheet;
        std::int16_t flags;
        int loads;
    } cases[] = {
        {"not plotting", false, u"mono62.ctb", kPlotStyles, 0},
        {"plot styles off", true, u"mono62.ctb", 0, 0},
        {"no sheet", true, u"", kPlotStyles, 0},
        {"missing sheet", true, u"none62.ctb", kPlotStyles, 0},
        {"outside the folders", true, u"../outside62.ctb", kPlotStyles, 0},
        {"found", true, u"mono62.ctb", kPlotStyles, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        setLayout(c.sheet, c.flags);
        ctx->setPlotGeneration(c.plotting);
        // Drops the table of the case before, so the last check speaks for this case alone.
        ctx->setPlotStyleTable(nullptr);
        g_tableToLoad = WzPsPlotStyleTablePtr(fakeTable().get());
        g_loads = 0;
        pe->applyPlotStyleTable(ctx.get(), db.get());
        EXPECT_EQ(g_loads, c.loads);
        // The context must hold a table exactly when a load took place.
        EXPECT_EQ(ctx->plotStyleTableObject() != nullptr, c.loads > 0);
    }
    // Only a drawing context of a database takes a table.
    WzStaticRxObject<WzGiDefaultContext> other;
    EXPECT_EQ(thrownCode([&] { pe->applyPlotStyleTable(&other, db.get()); }), eNotThatKindOfClass);
    ctx->setDatabase(nullptr);
    std::filesystem::remove_all(folder);
}
} // namespace ctxdb_test
