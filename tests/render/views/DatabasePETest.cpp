// The database's extension for code that does not know the database classes:
// found on the database class, named views of a layout against the DXF twin,
// the layout of a viewport, line types under an annotation scale, ids and
// handles, layers and the unload reactor.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "database/blockref/WzDbBlockReference.h"
#include "database/curves/WzDbLine.h"
#include "database/dbcontext/WzDbBaseDatabasePE.h"
#include "database/dbcontext/WzDbBaseProtocolExtensions.h"
#include "database/layouts/WzDbLayout.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbObjectClasses.h"
#include "database/objects/WzDbObjectClassesImpl.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbViewportTableRecord.h"
#include "database/sysvars/WzSysVarRegistry.h"
#include "database/text/WzDbAttribute.h"
#include "database/units/WzDbUnitsFormatter.h"
#include "gi/linetype/WzGiLinetypeApplier.h"
#include "render/dbcontext/WzGiContextForDbDatabase.h"
#include "render/views/WzDbDatabasePE.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"
#include "runtime/objects/WzRxDictionary.h"
#include "support/WzTestSupport.h"
#include "tests/render/dbcontext/DbContextFixture.h"

namespace dbpe_test
{
using wztest::narrow;
using wztest::thrownCode;

// Calls the extension found on the database class and compares its answers with the database's own
// accessors, with a drawing's DXF twin or with numbers worked out by hand. The tests share one
// path: make or read a database, fetch the extension through peOf, then check good answers beside
// empty and refused ones. Refusals are compared by error code: an object of the wrong class gives
// eNotThatKindOfClass, while a null id tends to give an empty result. The reactor and walk tests
// drop the last reference to the database on purpose and look at what remains.
class DatabasePETest : public DbContextEngineTest
{
protected:
    // The result is null when the class carries no extension. The first test asserts that it is
    // not, and the others rely on that.
    static const WzDbBaseDatabasePE* peOf(const WzDbDatabase* pDb)
    {
        // The extension objects are static: no reference needs keeping.
        return tryCast<WzDbBaseDatabasePE>(pDb).get();
    }
};

// Keeps the address of the database only for comparison: by the time a test reads it, the database
// is gone and the pointer must not be followed.
struct CountingNotifier : WzDbBaseDatabasePE::DatabaseUnloadReactor
{
    void databaseGoingAway(const WzDbDatabase* pDb) override
    {
        last = pDb;
        ++count;
    }
    const WzDbDatabase* last = nullptr;
    int count = 0;
};

TEST_F(DatabasePETest, TheDatabaseClassCarriesTheStaticExtension)
{
    const WzDbDatabasePtr db = newDatabase();
    const WzDbBaseDatabasePE* pe = peOf(db.get());
    ASSERT_NE(pe, nullptr);
    // The smart pointer made inside peOf is already destroyed here, so a count of 1 shows that a
    // lookup leaves no extra reference behind.
    EXPECT_EQ(pe->referenceCount(), 1u);
    EXPECT_EQ(pe->hostAppServices(db.get()), db->appServices());
    // A null database is answered with null here, whereas an object of another class is refused
    // with an error further down.
    EXPECT_EQ(pe->hostAppServices(nullptr), nullptr);
    EXPECT_TRUE(pe->fileName(db.get()).isEmpty());
    EXPECT_EQ(pe->measurement(db.get()), db->getMEASUREMENT());
    EXPECT_EQ(pe->insertionUnits(db.get()), db->getINSUNITS());
    EXPECT_EQ(pe->codePage(db.get()), db->getDWGCODEPAGE());
    EXPECT_EQ(pe->modelSpaceBlockId(db.get()), db->modelSpaceBlockId());
    EXPECT_EQ(pe->paperSpaceBlockId(db.get()), db->paperSpaceBlockId());
    // Another object in place of the database is refused by its class.
    WzDbObjectPtr layer = db->layerZeroId().openOrThrow();
    EXPECT_EQ(thrownCode([&] { pe->fileName(layer.get()); }), eNotThatKindOfClass);
    // The layout set-up needs a drawing context bound to a database.
    EXPECT_EQ(thrownCode([&] { pe->setupActiveLayoutViews(nullptr, nullptr); }), eNotThatKindOfClass);
    // A null context gives a different code here than in the layout set-up above: a null pointer
    // error instead of a wrong class.
    EXPECT_EQ(thrownCode([&] { pe->setupPalette(nullptr, nullptr, WzDbObjectId(), 0); }), eNullObjectPointer);
    EXPECT_EQ(thrownCode([&] { pe->unimplementedOperation(); }), eNotImplementedYet);

    // A drawing context bound with its reactor.
    const WzRxObjectPtr pContext = pe->createGiContext(db.get());
    auto* ctx = dynamic_cast<WzGiContextForDbDatabase*>(pContext.get());
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(ctx->database(), db.get());
    EXPECT_NE(ctx->options() & 0x20u, 0u);
    // Unbinds the context before the database goes at the end of the test.
    ctx->setDatabase(nullptr);
}

// Ids and handles must convert both ways: the handle of layer zero leads back to the same id. Null
// ids are passed to the same calls to show that they yield zero, null or an empty pointer and no
// error.
TEST_F(DatabasePETest, IdsHandlesAndObjects)
{
    const WzDbDatabasePtr db = newDatabase();
    const WzDbBaseDatabasePE* pe = peOf(db.get());
    const WzDbObjectId layer0 = db->layerZeroId();
    const std::uint64_t h = pe->handleOfId(layer0);
    EXPECT_NE(h, 0u);
    EXPECT_EQ(pe->idForHandle(db.get(), h), layer0);
    // A handle that no object of a new database uses gives a null id, not an error.
    EXPECT_TRUE(pe->idForHandle(db.get(), 0xFFFFFF01ull).isNull());
    EXPECT_EQ(pe->databaseOfId(layer0), db.get());
    EXPECT_EQ(pe->ownerOfId(layer0), db->layerTableId());
    EXPECT_EQ(pe->handleOfId(WzDbObjectId()), 0u);
    EXPECT_EQ(pe->databaseOfId(WzDbObjectId()), nullptr);
    EXPECT_TRUE(pe->ownerOfId(WzDbObjectId()).isNull());
    const WzRxObjectPtr opened = pe->openObject(layer0);
    ASSERT_TRUE(opened);
    EXPECT_EQ(pe->idOfObject(opened.get()), layer0);
    // The host services are an object but not one that lives in a database, so they have no id.
    // This is answered with null and not refused.
    EXPECT_TRUE(pe->idOfObject(db->appServices()).isNull());
    EXPECT_FALSE(pe->openObject(WzDbObjectId()));

    // Layers walk as opened records.
    int layers = 0;
    for (WzSmartPtr<WzRxIterator> it = pe->layers(db.get()); !it->done(); it->next())
    {
        ASSERT_TRUE(it->object());
        ++layers;
    }
    // Layer zero is there even in a new database, so the walk cannot be empty.
    EXPECT_GE(layers, 1);
    EXPECT_TRUE(pe->visualStyleId(db.get(), WzString(u"NoSuchStyle")).isNull());
}

// The notifier is called while the database is being destroyed, so its count can be read right
// after the last reference is dropped.
TEST_F(DatabasePETest, UnloadReactorTellsTheNotifierOnce)
{
    WzDbDatabasePtr db = newDatabase();
    const WzDbBaseDatabasePE* pe = peOf(db.get());
    CountingNotifier notifier;
    const WzSmartPtr<WzDbDatabaseReactor> reactor = pe->addDatabaseUnloadReactor(db.get(), nullptr, &notifier);
    ASSERT_TRUE(reactor);
    // Remembers the address before the reference goes, to compare with what the notifier received.
    const WzDbDatabase* raw = db.get();
    db = nullptr;
    EXPECT_EQ(notifier.count, 1);
    EXPECT_EQ(notifier.last, raw);

    // Removed before the database goes: nothing is told.
    db = newDatabase();
    CountingNotifier quiet;
    const WzSmartPtr<WzDbDatabaseReactor> second = pe->addDatabaseUnloadReactor(db.get(), nullptr, &quiet);
    // Removal goes by the reactor that the registration returned, so a caller has to keep it, and
    // it has to happen while the database is still alive.
    pe->removeDatabaseUnloadReactor(db.get(), second.get());
    db = nullptr;
    EXPECT_EQ(quiet.count, 0);
}

// Goes through the kinds of id that can be passed: the active viewport record, objects that are no
// viewport, a null id, and the viewports of paper layouts.
TEST_F(DatabasePETest, LayoutOfViewportAndModelLayout)
{
    const WzDbDatabasePtr db = readDrawing("drawings/example_2000.dwg");
    ASSERT_TRUE(db);
    const WzDbBaseDatabasePE* pe = peOf(db.get());
    const WzDbObjectId model = pe->modelLayoutId(db.get());
    ASSERT_FALSE(model.isNull());
    EXPECT_EQ(pe->findLayoutNamed(db.get(), WzString(u"Model")), model);
    EXPECT_TRUE(pe->findLayoutNamed(db.get(), WzString(u"No such layout")).isNull());
    WzDbObjectPtr table = db->viewportTableId().openOrThrow();
    const WzDbObjectId active = checkedCast<WzDbViewportTable>(table.get())->activeRecordId();
    EXPECT_EQ(pe->layoutOfViewport(db.get(), active), model);
    // Neither viewport nor record, and nothing at all: none.
    EXPECT_TRUE(pe->layoutOfViewport(db.get(), db->layerZeroId()).isNull());
    EXPECT_TRUE(pe->layoutOfViewport(db.get(), WzDbObjectId()).isNull());
    // An entity that is no viewport (the first of model space): none.
    {
        WzDbObjectPtr block = db->modelSpaceBlockId().openOrThrow();
        const WzDbObjectIteratorPtr it = static_cast<WzDbBlockTableRecord*>(block.get())->newIterator();
        ASSERT_FALSE(it->done());
        EXPECT_TRUE(pe->layoutOfViewport(db.get(), it->objectId()).isNull());
        // A line of paper space, whose owner is a layout block: none either.
        const WzDbObjectId lineId = [&] {
            // The block stays open for write only inside this lambda. It is closed again before
            // the layout of the line is asked for.
            WzDbObjectPtr paperBlock = db->paperSpaceBlockId().openOrThrow(WzDb::kForWrite);
            const WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
            return static_cast<WzDbBlockTableRecord*>(paperBlock.get())->appendEntity(pLine.get());
        }();
        ASSERT_FALSE(lineId.isNull());
        EXPECT_TRUE(pe->layoutOfViewport(db.get(), lineId).isNull());
    }
    // Paper layouts: the overall viewport shows its layout, the others model
    // space.
    const WzDbDatabasePtr paper = readDrawing("drawings/2004/material.dwg");
    ASSERT_TRUE(paper);
    // The extension was fetched through the other database, but it belongs to the class and takes
    // the database as an argument, so it answers for this one too.
    const WzDbObjectId paperModel = pe->modelLayoutId(paper.get());
    // The two counters keep the loop from passing without having checked anything: the drawing
    // must supply at least one viewport of each sort.
    int overall = 0, floating = 0;
    WzDbObjectPtr dictObject = paper->layoutDictionaryId(false).openOrThrow();
    for (WzDbDictionaryIteratorPtr it = static_cast<WzDbDictionary*>(dictObject.get())->newIterator(); !it->done();
         it->next())
    {
        WzDbObjectPtr layoutObject = it->objectId().openOrThrow();
        const WzSmartPtr<WzDbLayout> layout = tryCast<WzDbLayout>(layoutObject.get());
        // Skips dictionary entries that are not layouts, and the model layout, since the rule
        // checked below is about paper layouts.
        if (!layout || layout->objectId() == paperModel) continue;
        const WzDbObjectIdArray ids = layout->viewportIds();
        for (std::uint32_t i = 0; i < ids.length(); ++i)
        {
            const bool isOverall = ids[i] == layout->overallViewportId();
            EXPECT_EQ(pe->layoutOfViewport(paper.get(), ids[i]), isOverall ? layout->objectId() : paperModel);
            (isOverall ? overall : floating) += 1;
        }
    }
    EXPECT_GT(overall, 0);
    EXPECT_GT(floating, 0);
}

// The groups of the named view of a name in an ASCII DXF.
std::multimap<int, std::string> viewGroups(const std::string& relativePath, const std::string& name)
{
    // Group 2 holds the name of a VIEW record. The first record with that name is returned, and if
    // there is none the map comes back empty, which the caller has to test for.
    for (const auto& item : dxfItemsOf(relativePath, "VIEW"))
    {
        auto it = item.find(2);
        if (it != item.end() && it->second == name) return item;
    }
    return {};
}

TEST_F(DatabasePETest, NamedViewsOfTheModelLayoutMatchTheTwin)
{
    const WzDbDatabasePtr db = readDrawing("drawings/example_2000.dwg");
    ASSERT_TRUE(db);
    const auto g = viewGroups("drawings/example_2000.dxf", "TEST");
    ASSERT_FALSE(g.empty());
    // Works only for a group the record contains, since the result of the search is used directly.
    const auto num = [&g](int code) { return std::stod(g.find(code)->second); };
    // A view straight down without twist: the visible centre is the target
    // moved by the view centre.
    ASSERT_EQ(num(11), 0.0);
    ASSERT_EQ(num(21), 0.0);
    ASSERT_EQ(num(50), 0.0);
    // Groups 12 and 22 are the target, 10 and 20 the view centre, 41 the width and 40 the height.
    // For example, a target x of 5, a centre x of 2 and a width of 4 give cx 7 and corners at x 9
    // and 5.
    const double cx = num(12) + num(10), cy = num(22) + num(20), w = num(41), h = num(40);

    const WzDbBaseDatabasePE* pe = peOf(db.get());
    std::vector<WzString> names;
    std::vector<WzGePoint3d> corners;
    pe->namedViewsOfLayout(db.get(), pe->modelLayoutId(db.get()), names, corners);
    // The lists run in step, with two corners for each name. The upper right corner of view i is
    // at 2i and the lower left at 2i + 1, so the view at index 3 has corners 6 and 7.
    ASSERT_EQ(corners.size(), 2 * names.size());
    // The size of the list means not found, as no valid index can equal it.
    std::size_t found = names.size();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (narrow(names[i]) == "TEST") found = i;
    ASSERT_LT(found, names.size());
    const WzGePoint3d upperRight = corners[2 * found], lowerLeft = corners[2 * found + 1];
    EXPECT_NEAR(upperRight.x, cx + w / 2, 1e-6);
    EXPECT_NEAR(upperRight.y, cy + h / 2, 1e-6);
    EXPECT_NEAR(lowerLeft.x, cx - w / 2, 1e-6);
    EXPECT_NEAR(lowerLeft.y, cy - h / 2, 1e-6);
    EXPECT_EQ(upperRight.z, 0.0);
    // Another layout holds none of the model views; the lists only grow.
    pe->namedViewsOfLayout(db.get(), WzDbObjectId(), names, corners);
    // The lists still hold the entries of the first call, so this shows that a second call keeps
    // names and corners in step.
    EXPECT_EQ(corners.size(), 2 * names.size());
}

TEST_F(DatabasePETest, LinetypePatternFollowsTheAnnotationScale)
{
    const WzDbDatabasePtr db = newDatabase();
    const WzDbBaseDatabasePE* pe = peOf(db.get());
    // A dashed line type: 0.5 drawn, 0.25 gap.
    const WzDbObjectId dashedId = addLinetype(db.get(), u"DASHED62", {0.5, -0.25}, 0.75);
    // The tilemode field is the value the loop stores in MSLTSCALE. The factor is the number by
    // which the lengths of the pattern should be multiplied.
    struct Case
    {
        const char16_t* scale;
        bool tilemode;
        double factor;
    };
    // MSLTSCALE off: patterns keep their size.
    const Case cases[] = {{u"1:1", true, 1.0}, {u"1:2", true, 2.0}, {u"1:2", false, 1.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(narrow(WzString(c.scale)));
        // Both variables have to be set before the line type is asked for, since the pattern is
        // scaled for the settings in force at that moment.
        setSysVarByName(db.get(), WzString(u"CANNOSCALE"), WzResBuf::newStringBuffer(1, WzString(c.scale)).get());
        db->setMSLTSCALE(c.tilemode);
        WzGiLinetype lt;
        ASSERT_TRUE(pe->linetypeById(dashedId, lt));
        // At 1:2 with MSLTSCALE on, the length 0.75 becomes 1.5 and the dashes 0.5 and -0.25
        // become 1.0 and -0.5. The gap keeps its negative sign. With MSLTSCALE off, the same scale
        // changes nothing.
        EXPECT_DOUBLE_EQ(lt.m_patternLength, 0.75 * c.factor);
        ASSERT_EQ(lt.m_dashes.length(), 2u);
        EXPECT_DOUBLE_EQ(lt.m_dashes[0].m_length, 0.5 * c.factor);
        EXPECT_DOUBLE_EQ(lt.m_dashes[1].m_length, -0.25 * c.factor);
        // An ordinary line type has both low flag bits clear, unlike ByLayer below, which has 0x2.
        EXPECT_EQ(lt.m_flags & 0x3u, 0u);
    }
    // ByLayer: its flag; an id that opens nothing: an empty pattern.
    WzGiLinetype byLayer;
    ASSERT_TRUE(pe->linetypeById(db->byLayerLinetypeId(), byLayer));
    EXPECT_EQ(byLayer.m_flags & 0x3u, 0x2u);
    WzGiLinetype none;
    // Starts from a length other than zero, so that the check after the failed call proves the
    // output was reset and not merely left alone.
    none.m_patternLength = 3;
    EXPECT_FALSE(pe->linetypeById(WzDbObjectId(), none));
    EXPECT_EQ(none.m_patternLength, 0.0);
    EXPECT_EQ(none.m_dashes.length(), 0u);
    // A record of another class is refused.
    EXPECT_EQ(thrownCode([&] {
                  WzGiLinetype other;
                  pe->linetypeById(db->layerZeroId(), other);
              }),
              eNotThatKindOfClass);
}
TEST_F(DatabasePETest, LayoutsByNameAndTheDictionariesEntries)
{
    const WzDbDatabasePtr db = readDrawing("drawings/2004/material.dwg");
    ASSERT_TRUE(db);
    const WzDbBaseDatabasePE* pe = peOf(db.get());
    // Every layout the iterator gives opens by its name and becomes current
    // by it, in any order.
    std::vector<std::pair<WzString, WzDbObjectId>> seen;
    for (const WzSmartPtr<WzRxIterator> it = pe->layouts(db.get()); !it->done(); it->next())
    {
        const WzRxObjectPtr pObject = it->object();
        const WzSmartPtr<WzDbLayout> pLayout = tryCast<WzDbLayout>(pObject.get());
        ASSERT_TRUE(pLayout);
        // Copies the name and id, because the opened layout is released at the end of each round.
        seen.emplace_back(pLayout->layoutName(), pLayout->objectId());
    }
    // With at least two layouts, the loop below has to change the current one at least once.
    ASSERT_GE(seen.size(), 2u);
    // Runs backwards, so that a result depending on the order of the iterator would show up.
    for (auto it = seen.rbegin(); it != seen.rend(); ++it)
    {
        SCOPED_TRACE(narrow(it->first));
        // The layout is still held open while it is made current by name, so the two must work
        // together.
        const WzRxObjectPtr pOpened = pe->openLayout(db.get(), it->first);
        ASSERT_TRUE(pOpened);
        EXPECT_EQ(checkedCast<WzDbLayout>(pOpened.get())->objectId(), it->second);
        pe->setCurrentLayout(db.get(), it->first);
        EXPECT_EQ(pe->currentLayoutId(db.get()), it->second);
    }
    // Remembered to show that a refused change leaves the current layout as it was.
    const WzDbObjectId current = pe->currentLayoutId(db.get());
    EXPECT_EQ(thrownCode([&] { pe->setCurrentLayout(db.get(), WzString(u"No such layout")); }),
              eSettingActiveLayoutFailed);
    EXPECT_EQ(pe->currentLayoutId(db.get()), current);
    // Opening an unknown layout gives an empty pointer, while making it current raises an error.
    EXPECT_FALSE(pe->openLayout(db.get(), WzString(u"No such layout")));

    // The visual styles: every entry of the dictionary, in its order.
    WzDbObjectPtr dictObject = db->visualStyleDictionaryId(false).openOrThrow();
    const std::uint32_t entries = checkedCast<WzDbDictionary>(dictObject.get())->numEntries();
    // Closes the dictionary before the walk, which has to open it for itself.
    dictObject = nullptr;
    std::uint32_t count = 0;
    for (const WzSmartPtr<WzRxIterator> it = pe->visualStyles(db.get()); !it->done(); it->next())
    {
        EXPECT_TRUE(it->object());
        ++count;
    }
    EXPECT_GT(count, 0u);
    // Comparing with the number of entries catches a walk that skips an entry or gives one twice.
    EXPECT_EQ(count, entries);
    // Not a database: refused.
    const WzDbObjectPtr pLayer = db->layerZeroId().openOrThrow();
    EXPECT_EQ(thrownCode([&] { pe->layouts(pLayer.get()); }), eNotThatKindOfClass);
}

TEST_F(DatabasePETest, CreationAndUpdateTimesAreLocalAndTheUnitsFormatterTheDatabases)
{
    const WzDbDatabasePtr db = readDrawing("drawings/example_2000.dwg");
    ASSERT_TRUE(db);
    const WzDbBaseDatabasePE* pe = peOf(db.get());
    // Back in universal time they are the twin's TDUCREATE and TDUUPDATE
    // (to the millisecond).
    WzDateTime created = pe->creationTime(db.get()), updated = pe->updateTime(db.get());
    created.convertLocalToUniversal();
    updated.convertLocalToUniversal();
    // The tolerance is in days: 2e-8 of a day is about 1.7 milliseconds, just enough for a time
    // stored to the millisecond.
    EXPECT_NEAR(created.asDouble(), 2454762.816090672, 2e-8);
    // (The twin was saved later: its update time is past the drawing's.)
    EXPECT_GT(updated.asDouble(), created.asDouble());
    EXPECT_LT(updated.asDouble(), 2459037.402361111);
    // A stored time that does not convert (a millisecond count past the
    // day's) is answered as stored.
    db->impl()->m_TDUCREATE.setDayAndMillisecond(2454762u, 86400005u);
    WzDateTime stored;
    // Code 0 means that nothing was thrown. A day has 86400000 milliseconds, so 86400005 lies 5
    // past its end, and it must come back unchanged instead of being carried over into the next
    // day.
    ASSERT_EQ(thrownCode([&] { stored = pe->creationTime(db.get()); }), 0);
    EXPECT_EQ(stored.dayNumber(), 2454762u);
    EXPECT_EQ(stored.millisecondOfDay(), 86400005u);

    // The formatter is cast to the base type the extension returns, so that both sides are
    // compared as the same kind of pointer.
    EXPECT_EQ(pe->unitsFormatter(db.get()), static_cast<WzDbBaseUnitsFormatter*>(db->unitsFormatter()));
    EXPECT_NE(pe->unitsFormatter(db.get()), nullptr);
    const WzDbObjectPtr pLayer = db->layerZeroId().openOrThrow();
    EXPECT_EQ(thrownCode([&] { pe->unitsFormatter(pLayer.get()); }), eNotThatKindOfClass);
    EXPECT_EQ(thrownCode([&] { pe->updateTime(pLayer.get()); }), eNotThatKindOfClass);
}

// Follows the answer through a null database, a new one, one with a transaction set, a registry
// without the manager, and finally undo and redo.
TEST_F(DatabasePETest, TheCurrentLongTransactionComesFromTheManager)
{
    const WzDbDatabasePtr db = newDatabase();
    ASSERT_TRUE(db);
    const WzDbBaseDatabasePE* pe = peOf(db.get());
    EXPECT_TRUE(pe->currentLongTransaction(nullptr).isNull());
    EXPECT_TRUE(pe->currentLongTransaction(db.get()).isNull());
    // The id of layer zero serves as the transaction, because this test only stores and compares
    // the id.
    const WzDbObjectId transaction = db->layerZeroId();
    db->setLongTransactionId(transaction);
    EXPECT_EQ(pe->currentLongTransaction(db.get()), transaction);
    const WzDbObjectPtr pLayer = db->layerZeroId().openOrThrow();
    EXPECT_EQ(thrownCode([&] { pe->currentLongTransaction(pLayer.get()); }), eNotThatKindOfClass);

    // Without the manager in the registry: none.
    const WzRxDictionaryPtr pRegistry = rxSystemRegistry();
    ASSERT_TRUE(pRegistry);
    // This reference keeps the manager alive while it is out of the registry, so that the same
    // object can be put back.
    const WzRxObjectPtr pManager = pRegistry->getAt(WzString(u"WzApLongTransactionManager"));
    ASSERT_TRUE(pManager);
    // The registry is shared by the whole process, so the manager must be restored before the test
    // can end. Only an EXPECT stands in between, because a failed ASSERT would leave the function
    // before the restoring line.
    pRegistry->remove(WzString(u"WzApLongTransactionManager"));
    EXPECT_TRUE(pe->currentLongTransaction(db.get()).isNull());
    pRegistry->putAt(WzString(u"WzApLongTransactionManager"), pManager);
    EXPECT_EQ(pe->currentLongTransaction(db.get()), transaction);

    // Undone, the database is back outside the transaction; redone, inside.
    db->setLongTransactionId(WzDbObjectId());
    db->suspendUndoRecording(false);
    ASSERT_TRUE(db->undoFiler(true));
    // The record starts after the id was reset to null, so undo takes back just the one change
    // that follows and ends at null.
    db->startUndoRecord();
    db->setLongTransactionId(transaction);
    db->undo();
    EXPECT_TRUE(pe->currentLongTransaction(db.get()).isNull());
    db->redo();
    EXPECT_EQ(pe->currentLongTransaction(db.get()), transaction);
}

// Every walk the extensions hand out over a database's objects ends when the
// database goes before it: nothing of the database is reached afterwards.
TEST_F(DatabasePETest, WalksEndWithTheirDatabase)
{
    using Walk = std::function<WzSmartPtr<WzRxIterator>(WzDbDatabase*)>;
    // The block is open for write only during the call, so whatever walks or reads it later does
    // not meet an open block.
    const auto appendToModel = [](WzDbDatabase* pDb, WzDbEntity* pEntity) {
        WzDbObjectPtr pBlock = pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
        return static_cast<WzDbBlockTableRecord*>(pBlock.get())->appendEntity(pEntity);
    };
    // Each entry builds a walk over the given database. It must hold at least one object, because
    // the loop below asserts that the walk is not done before the database goes. The last two
    // entries therefore create their own contents first.
    const std::pair<const char*, Walk> walks[] = {
        {"layers", [](WzDbDatabase* pDb) { return peOf(pDb)->layers(pDb); }},
        {"layouts", [](WzDbDatabase* pDb) { return peOf(pDb)->layouts(pDb); }},
        {"visual styles", [](WzDbDatabase* pDb) { return peOf(pDb)->visualStyles(pDb); }},
        {"attributes",
         [&](WzDbDatabase* pDb) {
             const WzSmartPtr<WzDbBlockReference> pNew = WzDbBlockReference::createObject();
             pNew->setBlockTableRecord(pDb->paperSpaceBlockId());
             const WzDbObjectId id = appendToModel(pDb, pNew.get());
             WzDbObjectPtr pRef = id.openOrThrow(WzDb::kForWrite);
             for (int i = 0; i < 2; ++i)
                 static_cast<WzDbBlockReference*>(pRef.get())->appendAttribute(WzDbAttribute::createObject().get());
             // Closes the write opening before the read one. The assignment alone would not do it,
             // since its right side opens the object before the old pointer is released.
             pRef = nullptr;
             pRef = id.openOrThrow();
             return tryCast<WzDbBaseBlockRefPE>(pRef.get())->attributeIterator(pRef.get(), false);
         }},
        {"work set",
         [&](WzDbDatabase* pDb) {
             const WzSmartPtr<WzDbLongTransaction> pNew = WzDbLongTransaction::createObject();
             // The pointer to the implementation is borrowed from pNew, which stays in scope while
             // the work set is filled.
             auto* pImpl = static_cast<WzDbLongTransactionImpl*>(WzDbObjectImpl::getImpl(pNew.get()));
             for (int i = 0; i < 2; ++i)
                 pImpl->m_workSet[appendToModel(pDb, WzDbLine::createObject().get())] = WzDbLongTransactionImpl::kPrimary;
             // The transaction joins the database only after its work set is filled, and is then
             // opened again by its id for the walk.
             const WzDbObjectPtr pTransaction = pDb->addObject(pNew.get()).openOrThrow();
             return tryCast<WzDbBaseLongTransactionPE>(pTransaction.get())->workSetIterator(pTransaction.get(), false,
                                                                                             true);
         }},
    };
    for (const auto& [what, walk] : walks)
    {
        SCOPED_TRACE(what);
        WzDbDatabasePtr db = newDatabase();
        ASSERT_TRUE(db);
        // The iterator outlives the database on purpose, so it must not keep it alive or reach
        // into it later.
        const WzSmartPtr<WzRxIterator> it = walk(db.get());
        ASSERT_TRUE(it);
        ASSERT_FALSE(it->done());
        EXPECT_TRUE(it->object());
        // Drops the last reference while the walk still stands on an object. From here on it has
        // to report its end, give no object and refuse to advance.
        db = nullptr;
        EXPECT_TRUE(it->done());
        EXPECT_FALSE(it->object());
        EXPECT_FALSE(it->next());
    }
    // A walk dropped first leaves its database's reactors as they were.
    const WzDbDatabasePtr db = newDatabase();
    // Counted before any walk exists, as the number to return to.
    const std::uint32_t reactors = WzDbDatabaseImpl::getImpl(db.get())->m_reactors.length();
    // Each iterator is a temporary that is destroyed at the end of its statement. All the walks
    // use one database, so a reactor left behind by any of them would raise the final count.
    for (const auto& [what, walk] : walks) walk(db.get());
    EXPECT_EQ(WzDbDatabaseImpl::getImpl(db.get())->m_reactors.length(), reactors);
}
} // namespace dbpe_test
