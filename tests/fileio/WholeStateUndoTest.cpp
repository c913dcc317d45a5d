// Undo, an aborted transaction and paging bring real objects of a read
// drawing back field for field: an object of each kind is changed to another
// object's state (its file record read over it) and given extended data, and
// what the copy filer and the DXF writer file of it must equal what they
// filed before. Classes not filed whole refuse, naming the object.

#include "WholeStateFixture.h"

#include "PartlyFiledSolid.h"

namespace whole_state_undo
{
class WholeStateUndoTest : public WholeStateTest
{
};

const WholeStateUndoTest::Kind kUndoKinds[] = {
    {"a curve", "example_2018.dwg", "AcDbLine", true},
    {"a text", "example_2018.dwg", "AcDbText", true},
    {"an attribute", "example_2018.dwg", "AcDbAttribute", true},
    {"a dimension", "example_2018.dwg", "AcDbRotatedDimension", true},
    {"a symbol table record", "example_2018.dwg", "AcDbLayerTableRecord", true},
    {"a dictionary", "example_2018.dwg", "AcDbDictionary", true},
    {"an xrecord", "example_2018.dwg", "AcDbXrecord", true},
    {"a layout", "example_2018.dwg", "AcDbLayout", true},
    {"a table style", "example_2018.dwg", "AcDbTableStyle", true},
    // Owners of vertices and a sequence end.
    {"a 2D polyline", "2000/PolyLine2D.dwg", "AcDb2dPolyline", true},
    {"a 3D polyline", "example_r12.dxf", "AcDb3dPolyline", true},
    {"a polyface mesh", "example_2018.dwg", "AcDbPolyFaceMesh", true},
    {"a polygon mesh", "2000/TS1.dwg", "AcDbPolygonMesh", true},
    {"a viewport", "2000/PolyLine2D.dwg", "AcDbViewport", true},
    {"a hatch", "2013/gh44-error.dwg", "AcDbHatch", true},
    {"a hatch of another drawing", "example_2018.dwg", "AcDbHatch", true},
    {"a leader's scale data", "2000/Leader.dwg", "AcDbLeaderObjectContextData", true},
    {"a leader's scale data of another", "2013/gh44-error.dwg", "AcDbLeaderObjectContextData", true},
    // Its one ellipse is one whose arc a rebuild from the file values alone
    // would not give back to the last bit.
    {"an ellipse", "2018/Ellipse.dwg", "AcDbEllipse", true},
    {"an ellipse changed to another", "2013/gh109_1.dwg", "AcDbEllipse", true},
    {"a block reference with attributes", "example_2018.dwg", "AcDbBlockReference", true, "AcDbAttribute"},
    {"a block reference", "2000/entities-2d.dwg", "AcDbBlockReference", true},
    {"a block record", "example_2018.dwg", "AcDbBlockTableRecord", true},
    {"a multiline text", "example_2018.dwg", "AcDbMText", true},
    {"an annotative multiline text", "2013/gh44-error.dwg", "AcDbMText", true},
    {"a solid", "example_2018.dwg", "AcDbSolid", true},
    // A test entity that keeps a value no filer writes (PartlyFiledSolids).
    {"an entity filed only as far as its parent", "example_2018.dwg", "PartlyFiledSolid", false},
};

TEST_F(WholeStateUndoTest, UndoAndRedoRestoreEveryField)
{
    const PartlyFiledSolids solids(drawing("example_2018.dwg"));
    undoAndRedoRestoreEveryField(kUndoKinds);
}

// The margin pair the table style's DXF record carries is not in its newer
// DWG record: undo and redo of a margin change still bring it back.
TEST_F(WholeStateUndoTest, UndoAndRedoRestoreTheTableStyleMargins)
{
    WzDbDatabase* pDb = drawing("example_2018.dwg");
    ASSERT_TRUE(pDb);
    const std::vector<WzDbObjectId> ids = objectsOf(pDb, {"", "", "AcDbTableStyle", true});
    ASSERT_FALSE(ids.empty());
    const std::string before = settledStateOf(pDb, ids[0]);
    pDb->startUndoRecord();
    {
        WzDbObjectPtr p = ids[0].openOrThrow(WzDb::kForWrite);
        auto* pStyle = static_cast<WzDbTableStyle*>(p.get());
        pStyle->setHorizontalMargin(pStyle->horizontalMargin() + 1.0);
        pStyle->setVerticalMargin(pStyle->verticalMargin() + 2.0);
    }
    const std::string changed = settledStateOf(pDb, ids[0]);
    ASSERT_NE(changed, before);
    pDb->undo();
    EXPECT_EQ(stateOf(pDb, ids[0]), before);
    pDb->redo();
    EXPECT_EQ(stateOf(pDb, ids[0]), changed);
}

TEST_F(WholeStateUndoTest, AbortedTransactionRestoresEveryField)
{
    const PartlyFiledSolids solids(drawing("example_2018.dwg"));
    abortedTransactionRestoresEveryField(kUndoKinds);
}

// Linetypes with dashes: each dash of a file keeps its style and numbers
// (a plain dash too), and undo, redo, abort and paging give them back.
TEST_F(WholeStateUndoTest, LinetypeRecordsWithDashesComeBackWhole)
{
    // The drawing's linetype with dashes, and another linetype whose record
    // is read over it.
    WzDbDatabase* pDb = drawing("2000/Arc.dwg");
    ASSERT_TRUE(pDb);
    std::vector<WzDbObjectId> ids(2);
    for (const auto& entry : objectsByHandle(pDb, [](const WzDbObject* p) {
             return dynamic_cast<const WzDbLinetypeTableRecord*>(p) != nullptr;
         }))
    {
        const bool dashes = static_cast<const WzDbLinetypeTableRecord*>(entry.second.get())->dashCount() > 0;
        WzDbObjectId& slot = ids[dashes ? 0 : 1];
        if (slot.isNull()) slot = entry.second->objectId();
    }
    ASSERT_FALSE(ids[0].isNull() || ids[1].isNull());
    EXPECT_TRUE(ids[0].openOrThrow(WzDb::kForRead)->filesWholeState());
    // The filed state, and each dash as the file form files it (style, shape
    // number, scale, rotation and offset for every dash).
    auto linetypeState = [&](const WzDbObjectId& id) {
        std::string s = stateOf(pDb, id);
        const WzDbObjectPtr p = id.openOrThrow(WzDb::kForRead, true);
        const auto* pLinetype = static_cast<const WzDbLinetypeTableRecord*>(p.get());
        for (std::uint32_t i = 0; i < pLinetype->dashCount(); ++i)
        {
            const WzDbObjectId style = pLinetype->dashStyleIdAt(i);
            double x = 0.0, y = 0.0;
            pLinetype->dashOffsetAt(i, x, y);
            char text[128];
            std::snprintf(text, sizeof text, ";%llu,%d,%.17g,%.17g,%.17g,%.17g",
                          static_cast<unsigned long long>(style.isNull() ? 0 : style.handleRef().value()),
                          pLinetype->dashShapeNumberAt(i), pLinetype->dashScaleAt(i), pLinetype->dashRotationAt(i), x, y);
            s += text;
        }
        return s;
    };
    settledStateOf(pDb, ids[0]);
    const std::string before = linetypeState(ids[0]);

    pDb->startUndoRecord();
    change(pDb, ids);
    settledStateOf(pDb, ids[0]);
    const std::string changed = linetypeState(ids[0]);
    ASSERT_NE(changed, before);
    EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
    EXPECT_EQ(linetypeState(ids[0]), before);
    EXPECT_EQ(unrestored([&] { pDb->redo(); }).first, eOk);
    EXPECT_EQ(linetypeState(ids[0]), changed);
    EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
    EXPECT_EQ(linetypeState(ids[0]), before);

    pDb->startTransaction();
    change(pDb, ids);
    ASSERT_NE(linetypeState(ids[0]), before);
    EXPECT_EQ(unrestored([&] { pDb->abortTransaction(); }).first, eOk);
    EXPECT_EQ(linetypeState(ids[0]), before);

    WzStaticRxObject<MemoryPageController> controller(pDb);
    const auto pPager = WzDbPager::create(&controller);
    ASSERT_TRUE(pPager);
    pPager->pageOut(ids[0]);
    EXPECT_EQ(ids[0].stub()->realObject(), nullptr);
    EXPECT_EQ(linetypeState(ids[0]), before);
}

TEST_F(WholeStateUndoTest, PagedOutObjectsComeBackWhole)
{
    const PartlyFiledSolids solids(drawing("example_2018.dwg"));
    pagedOutObjectsComeBackWhole(kUndoKinds);
}
} // namespace whole_state_undo

namespace whole_state_undo
{
// Every ellipse of drawings that hold many, read back from its copy record
// into a new ellipse, has the same arc to the last bit and files the same
// record again (for some, a rebuild from the file values alone moves an axis
// or the end angle by a bit).
TEST_F(WholeStateUndoTest, EveryEllipseComesBackBitForBitThroughACopyRecord)
{
    std::size_t ellipses = 0;
    for (const char* name : {"2018/Ellipse.dwg", "2013/gh44-error.dwg", "2013/gh109_1.dwg", "2018/Dynblocks.dwg"})
    {
        SCOPED_TRACE(name);
        const WzDbDatabasePtr pDb = sharedRead(testdata() + "/drawings/" + name);
        ASSERT_TRUE(pDb);
        const auto objects = objectsByHandle(pDb.get(), [](const WzDbObject* p) {
            return wztest::narrow(p->dynamicClass()->className()) == "AcDbEllipse";
        });
        ASSERT_FALSE(objects.empty());
        for (const auto& [handle, pObject] : objects)
        {
            SCOPED_TRACE(handle);
            ++ellipses;
            const auto* pEllipse = static_cast<const WzDbEllipse*>(pObject.get());
            WzStaticRxObject<WzDbDwgCopyFiler<WzDbDwgFilerWithStreamBuf>> copy(nullptr, pDb.get());
            pEllipse->writeDwgFields(&copy);
            const std::string record = streamBytes(copy.stream());
            copy.seek(0, 0);
            const WzDbEllipsePtr pBack = WzDbEllipse::createObject();
            ASSERT_EQ(pBack->readDwgFields(&copy), eOk);

            WzGeCurve3d* pBefore = nullptr;
            WzGeCurve3d* pAfter = nullptr;
            ASSERT_EQ(pEllipse->getGeCurve(pBefore), eOk);
            ASSERT_EQ(pBack->getGeCurve(pAfter), eOk);
            const std::unique_ptr<WzGeCurve3d> before(pBefore), after(pAfter);
            const auto values = [](const WzGeCurve3d& curve) {
                const auto& arc = static_cast<const WzGeEllipArc3d&>(curve);
                const WzGePoint3d c = arc.center();
                const WzGeVector3d x = arc.majorAxis(), y = arc.minorAxis();
                const std::vector<double> all = {c.x, c.y, c.z, x.x, x.y, x.z, y.x, y.y, y.z,
                    arc.majorRadius(), arc.minorRadius(), arc.startAng(), arc.sweepAng()};
                return std::string(reinterpret_cast<const char*>(all.data()), all.size() * sizeof(double));
            };
            EXPECT_EQ(values(*after), values(*before));

            WzStaticRxObject<WzDbDwgCopyFiler<WzDbDwgFilerWithStreamBuf>> again(nullptr, pDb.get());
            pBack->writeDwgFields(&again);
            EXPECT_EQ(streamBytes(again.stream()), record);
        }
    }
    EXPECT_GE(ellipses, 260u);
}

const WholeStateUndoTest::Kind kLine = {"a curve", "example_2018.dwg", "AcDbLine", true};
const WholeStateUndoTest::Kind kText = {"a text", "example_2018.dwg", "AcDbText", true};
// A class that does not file its whole state (a test entity added to the
// drawing by PartlyFiledSolids): undo, abort and paging refuse it.
const WholeStateUndoTest::Kind kRefusing = {"an entity filed only as far as its parent", "example_2018.dwg",
                                            "PartlyFiledSolid", false};

bool isErased(const WzDbObjectId& id)
{
    return id.openOrThrow(WzDb::kForRead, true)->isErased();
}

// A change, an erase and an un-erase in one undo group: undo gives the
// object back as it was and not erased; an erase alone is undone too.
TEST_F(WholeStateUndoTest, UndoOfAnObjectErasedAndRevivedInTheGroup)
{
    WzDbDatabase* pDb = drawing(kLine.drawing);
    ASSERT_TRUE(pDb);
    const std::vector<WzDbObjectId> ids = objectsOf(pDb, kLine);
    ASSERT_EQ(ids.size(), 2u);
    const std::string before = settledStateOf(pDb, ids[0]);
    for (const bool revive : {true, false})
    {
        SCOPED_TRACE(revive ? "erased and revived" : "erased");
        pDb->startUndoRecord();
        change(pDb, ids);
        {
            WzDbObjectPtr p = ids[0].openOrThrow(WzDb::kForWrite);
            ASSERT_EQ(p->erase(), eOk);
        }
        if (revive)
        {
            WzDbObjectPtr p = ids[0].openOrThrow(WzDb::kForWrite, true);
            ASSERT_EQ(p->erase(false), eOk);
        }
        ASSERT_EQ(isErased(ids[0]), !revive);
        pDb->undo();
        EXPECT_FALSE(isErased(ids[0]));
        EXPECT_EQ(stateOf(pDb, ids[0]), before);
    }
}

// Nested transactions aborted one level at a time: each abort takes back
// only what its own level changed.
TEST_F(WholeStateUndoTest, NestedTransactionsAbortLevelByLevel)
{
    WzDbDatabase* pDb = drawing(kLine.drawing);
    ASSERT_TRUE(pDb);
    const std::vector<WzDbObjectId> ids = objectsOf(pDb, kLine);
    ASSERT_EQ(ids.size(), 2u);
    const std::string before = settledStateOf(pDb, ids[0]);

    pDb->startTransaction();
    {
        WzDbObjectPtr p = ids[0].openOrThrow(WzDb::kForWrite);
        takeStateOf(pDb, p.get(), ids[1].openOrThrow(WzDb::kForRead).get());
    }
    const std::string outer = settledStateOf(pDb, ids[0]);
    ASSERT_NE(outer, before);

    pDb->startTransaction();
    {
        WzDbObjectPtr p = ids[0].openOrThrow(WzDb::kForWrite);
        WzResBufPtr pApp = WzResBuf::newStringBuffer(1001, WzString(u"ACAD"));
        pApp->setNextBuffer(WzResBuf::newStringBuffer(1000, WzString(u"inner")).get());
        p->setXData(pApp.get());
    }
    pDb->startTransaction();
    {
        WzDbObjectPtr p = ids[0].openOrThrow(WzDb::kForWrite);
        ASSERT_EQ(p->erase(), eOk);
    }
    ASSERT_TRUE(isErased(ids[0]));
    const std::string inner = [&] {
        pDb->abortTransaction();
        return settledStateOf(pDb, ids[0]);
    }();
    EXPECT_EQ(pDb->numActiveTransactions(), 2);
    EXPECT_FALSE(isErased(ids[0]));
    EXPECT_NE(inner, outer);

    pDb->abortTransaction();
    EXPECT_EQ(pDb->numActiveTransactions(), 1);
    EXPECT_EQ(stateOf(pDb, ids[0]), outer);

    pDb->abortTransaction();
    EXPECT_EQ(pDb->numActiveTransactions(), 0);
    EXPECT_EQ(stateOf(pDb, ids[0]), before);
}

// A change recorded for undo, then the object paged out: undo pages it back
// in and restores it, and redo brings the change back.
TEST_F(WholeStateUndoTest, UndoReachesAnObjectPagedOutSinceTheChange)
{
    WzDbDatabase* pDb = drawing(kText.drawing);
    ASSERT_TRUE(pDb);
    const std::vector<WzDbObjectId> ids = objectsOf(pDb, kText);
    ASSERT_EQ(ids.size(), 2u);
    const std::string before = settledStateOf(pDb, ids[0]);
    pDb->startUndoRecord();
    change(pDb, ids);
    const std::string changed = settledStateOf(pDb, ids[0]);

    WzStaticRxObject<MemoryPageController> controller(pDb);
    const auto pPager = WzDbPager::create(&controller);
    ASSERT_TRUE(pPager);
    pPager->pageOut(ids[0]);
    ASSERT_EQ(ids[0].stub()->realObject(), nullptr);
    pDb->undo();
    EXPECT_EQ(stateOf(pDb, ids[0]), before);

    pPager->pageOut(ids[0]);
    ASSERT_EQ(ids[0].stub()->realObject(), nullptr);
    pDb->redo();
    EXPECT_EQ(stateOf(pDb, ids[0]), changed);
}

// An extended-data change alone is restored by its own record, also for a
// class whose whole state is not filed, and redone.
TEST_F(WholeStateUndoTest, ExtendedDataAloneIsUndoneAndRedoneForEveryClass)
{
    WzDbDatabase* pDb = drawing(kRefusing.drawing);
    ASSERT_TRUE(pDb);
    const PartlyFiledSolids solids(pDb);
    for (const Kind& kind : {kText, kRefusing})
    {
        SCOPED_TRACE(kind.what);
        const std::vector<WzDbObjectId> ids = objectsOf(pDb, kind);
        ASSERT_FALSE(ids.empty());
        const std::string before = settledStateOf(pDb, ids[0]);
        pDb->startUndoRecord();
        change(pDb, {ids[0]});
        const std::string changed = settledStateOf(pDb, ids[0]);
        ASSERT_NE(changed, before);
        EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
        EXPECT_EQ(stateOf(pDb, ids[0]), before);
        EXPECT_EQ(unrestored([&] { pDb->redo(); }).first, eOk);
        EXPECT_EQ(stateOf(pDb, ids[0]), changed);
    }
}

// A refusing class in one undo group with classes that restore, for undo
// and for an aborted transaction: everything else comes back and the error
// names the refusing object.
TEST_F(WholeStateUndoTest, ARefusingObjectInAGroupLeavesTheOthersRestored)
{
    WzDbDatabase* pDb = drawing(kLine.drawing);
    ASSERT_TRUE(pDb);
    const PartlyFiledSolids solids(pDb);
    const std::vector<WzDbObjectId> lines = objectsOf(pDb, kLine);
    const std::vector<WzDbObjectId> refusing = objectsOf(pDb, kRefusing);
    const std::vector<WzDbObjectId> texts = objectsOf(pDb, kText);
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(refusing.size(), 2u);
    ASSERT_EQ(texts.size(), 2u);
    for (const bool abort : {false, true})
    {
        SCOPED_TRACE(abort ? "aborted transaction" : "undo");
        const std::string lineBefore = settledStateOf(pDb, lines[0]);
        const std::string textBefore = settledStateOf(pDb, texts[0]);
        const std::string refusingBefore = settledStateOf(pDb, refusing[0]);
        if (abort)
            pDb->startTransaction();
        else
            pDb->startUndoRecord();
        change(pDb, lines);
        change(pDb, refusing);
        change(pDb, texts);
        const auto [code, named] = unrestored([&] {
            if (abort)
                pDb->abortTransaction();
            else
                pDb->undo();
        });
        EXPECT_EQ(code, eNotImplementedYet);
        EXPECT_EQ(named, refusing[0]);
        EXPECT_EQ(pDb->numActiveTransactions(), 0);
        EXPECT_EQ(stateOf(pDb, lines[0]), lineBefore);
        EXPECT_EQ(stateOf(pDb, texts[0]), textBefore);
        EXPECT_NE(stateOf(pDb, refusing[0]), refusingBefore);
    }
}
} // namespace whole_state_undo

namespace whole_state_undo
{
// Each length of an object's page that the step picks (the next length from
// the last one and the whole size) fails the open and leaves the id paged;
// the page is whole again afterwards.
template <class Step> void expectCutPagesRefused(const WzDbObjectId& id, std::string& page, Step step)
{
    const std::string whole = page;
    for (std::size_t cut = 0; cut < whole.size(); cut += step(cut, whole.size()))
    {
        page = whole.substr(0, cut);
        WzDbObjectPtr p;
        bool threw = false;
        try
        {
            threw = id.openObject(p, WzDb::kForRead) != 0;
        }
        catch (const WzError&)
        {
            threw = true;
        }
        EXPECT_TRUE(threw) << "cut at " << cut << " of " << whole.size();
        p.release();
        ASSERT_EQ(id.stub()->realObject(), nullptr) << "cut at " << cut;
    }
    page = whole;
}

// A page cut short or damaged fails the open with a clear error and leaves
// the id paged: no object comes back half read, and the whole page still
// brings it back as it was, extension dictionary and reactors included.
TEST_F(WholeStateUndoTest, CutPagesFailAndLeaveTheObjectPaged)
{
    const Kind kinds[] = {
        {"a dimension", "example_2018.dwg", "AcDbRotatedDimension", true},
        {"a symbol table record", "example_2018.dwg", "AcDbLayerTableRecord", true},
        {"a dictionary", "example_2018.dwg", "AcDbDictionary", true},
        {"a layout", "example_2018.dwg", "AcDbLayout", true},
        {"a table style", "example_2018.dwg", "AcDbTableStyle", true},
        {"a visual style", "example_2018.dwg", "AcDbVisualStyle", true},
        {"a material", "example_2018.dwg", "AcDbMaterial", true},
    };
    for (const Kind& kind : kinds)
    {
        SCOPED_TRACE(kind.what);
        WzDbDatabase* pDb = drawing(kind.drawing);
        ASSERT_TRUE(pDb);
        const std::vector<WzDbObjectId> ids = objectsOf(pDb, kind);
        ASSERT_FALSE(ids.empty());
        {
            WzDbObjectPtr p = ids[0].openOrThrow(WzDb::kForWrite);
            p->ensureExtensionDictionary();
            if (ids.size() > 1) p->addPersistentReactor(ids[1]);
        }
        const WzDbObjectId extDict = ids[0].openOrThrow(WzDb::kForRead)->extensionDictionary();
        ASSERT_FALSE(extDict.isNull());
        const std::string before = settledStateOf(pDb, ids[0]);
        WzStaticRxObject<MemoryPageController> controller(pDb);
        const auto pPager = WzDbPager::create(&controller);
        ASSERT_TRUE(pPager);
        // Paged out and in twice: the second page is the same as the first.
        std::string whole;
        for (int round = 0; round < 2; ++round)
        {
            pPager->pageOut(ids[0]);
            ASSERT_EQ(ids[0].stub()->realObject(), nullptr);
            ASSERT_EQ(controller.m_pages.size(), 1u);
            std::string& page = controller.m_pages.begin()->second;
            if (round == 0) whole = page;
            EXPECT_EQ(page, whole);
            expectCutPagesRefused(ids[0], page, [](std::size_t, std::size_t size) {
                return std::max<std::size_t>(1, size / 97);
            });
            EXPECT_EQ(stateOf(pDb, ids[0]), before);
            EXPECT_EQ(ids[0].openOrThrow(WzDb::kForRead)->extensionDictionary(), extDict);
            if (ids.size() > 1)
            {
                EXPECT_TRUE(ids[0].openOrThrow(WzDb::kForRead)->hasPersistentReactor(ids[1]));
            }
            controller.m_pages.clear();
        }
    }
}
} // namespace whole_state_undo

namespace whole_state_undo
{
// Counts what the database says of opened and changed objects.
class ChangeWatcher : public WzDbDatabaseReactor
{
public:
    void objectOpenedForWrite(const WzDbDatabase*, const WzDbObject*) override { ++m_opened; }
    void objectChanged(const WzDbDatabase*, const WzDbObject*) override { ++m_changed; }
    int m_opened = 0;
    int m_changed = 0;
};

// Paging an object in is no change of it: inside a transaction that then
// aborts, and with undo recording on, the object comes back as it was
// paged out, not modified, nothing is told of a change, and the abort leaves
// it so.
TEST_F(WholeStateUndoTest, PagingInInsideAnAbortedTransactionChangesNothing)
{
    const Kind kinds[] = {
        {"a symbol table record", "example_2018.dwg", "AcDbLayerTableRecord", true},
        {"a layout", "example_2018.dwg", "AcDbLayout", true},
        {"a material", "example_2018.dwg", "AcDbMaterial", true},
    };
    for (const Kind& kind : kinds)
    {
        SCOPED_TRACE(kind.what);
        WzDbDatabase* pDb = drawing(kind.drawing);
        ASSERT_TRUE(pDb);
        const std::vector<WzDbObjectId> ids = objectsOf(pDb, kind);
        ASSERT_FALSE(ids.empty());
        const std::string before = settledStateOf(pDb, ids[0]);
        WzStaticRxObject<MemoryPageController> controller(pDb);
        const auto pPager = WzDbPager::create(&controller);
        ASSERT_TRUE(pPager);
        pPager->pageOut(ids[0]);
        ASSERT_EQ(ids[0].stub()->realObject(), nullptr);

        WzStaticRxObject<ChangeWatcher> watcher;
        pDb->addReactor(&watcher);
        pDb->startUndoRecord();
        pDb->startTransaction();
        {
            const WzDbObjectPtr p = ids[0].openOrThrow(WzDb::kForRead);
            EXPECT_FALSE(p->isModified());
        }
        pDb->removeReactor(&watcher);
        EXPECT_EQ(watcher.m_opened, 0);
        EXPECT_EQ(watcher.m_changed, 0);
        EXPECT_EQ(stateOf(pDb, ids[0]), before);
        EXPECT_EQ(unrestored([&] { pDb->abortTransaction(); }).first, eOk);
        EXPECT_EQ(stateOf(pDb, ids[0]), before);
        // Nothing was recorded for undo either.
        EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
        EXPECT_EQ(stateOf(pDb, ids[0]), before);
    }
}
} // namespace whole_state_undo

namespace whole_state_undo
{
// An erased object pages out and back erased, with its fields, and an undo
// of the erase recorded before the page-out still brings it back.
TEST_F(WholeStateUndoTest, ErasedObjectsPageOutAndBackErased)
{
    const Kind kind = {"a layout", "example_2018.dwg", "AcDbLayout", true};
    WzDbDatabase* pDb = drawing(kind.drawing);
    ASSERT_TRUE(pDb);
    const std::vector<WzDbObjectId> ids = objectsOf(pDb, kind);
    ASSERT_FALSE(ids.empty());
    const std::string before = settledStateOf(pDb, ids[0]);
    pDb->startUndoRecord();
    ASSERT_EQ(ids[0].openOrThrow(WzDb::kForWrite)->erase(true), eOk);
    WzStaticRxObject<MemoryPageController> controller(pDb);
    const auto pPager = WzDbPager::create(&controller);
    ASSERT_TRUE(pPager);
    pPager->pageOut(ids[0]);
    ASSERT_EQ(ids[0].stub()->realObject(), nullptr);
    EXPECT_TRUE(ids[0].isErased());
    EXPECT_TRUE(ids[0].openOrThrow(WzDb::kForRead, true)->isErased());
    EXPECT_EQ(stateOf(pDb, ids[0]), before);
    pPager->pageOut(ids[0]);
    EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
    EXPECT_FALSE(ids[0].isErased());
    EXPECT_EQ(stateOf(pDb, ids[0]), before);
}
} // namespace whole_state_undo

namespace whole_state_undo
{

// Every object of the classes in drawings that hold them, changed to another
// object's state (or to a new object's), comes back from its undo record
// and from its page record as it was: owned vertices and sequence end, and
// what the file form of the class does not hold.
TEST_F(WholeStateUndoTest, EveryObjectComesBackFromItsUndoAndPageRecords)
{
    everyObjectComesBackFromItsUndoAndPageRecords(
        {"AcDb2dPolyline", "AcDb3dPolyline", "AcDbPolyFaceMesh", "AcDbPolygonMesh", "AcDbViewport", "AcDbHatch"},
        {"example_r12.dxf", "2000/PolyLine2D.dwg", "2000/TS1.dwg", "example_2018.dwg", "2013/gh44-error.dwg"});
}

// A 3D polyline's flag word and curve type as a DXF record gives them (bits
// and a type its file form has no room for) come back from undo and paging.
TEST_F(WholeStateUndoTest, A3dPolylineKeepsItsFlagWordAndCurveType)
{
    WzDbDatabase* pDb = drawing("example_r12.dxf");
    ASSERT_TRUE(pDb);
    const std::vector<WzDbObjectId> ids = objectsOf(pDb, {"", "", "AcDb3dPolyline", true});
    ASSERT_EQ(ids.size(), 2u);
    {
        WzDbObjectPtr p = ids[0].openOrThrow(WzDb::kForWrite);
        auto* pImpl = static_cast<WzDb3dPolylineImpl*>(WzDbObjectImpl::getImpl(p.get()));
        pImpl->m_polyFlags = 0x8C;
        pImpl->m_curveType = 8;
    }
    const std::string before = settledStateOf(pDb, ids[0]);
    pDb->startUndoRecord();
    change(pDb, ids);
    ASSERT_NE(stateOf(pDb, ids[0]), before);
    EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
    EXPECT_EQ(stateOf(pDb, ids[0]), before);

    WzStaticRxObject<MemoryPageController> controller(pDb);
    const auto pPager = WzDbPager::create(&controller);
    ASSERT_TRUE(pPager);
    pPager->pageOut(ids[0]);
    ASSERT_EQ(ids[0].stub()->realObject(), nullptr);
    EXPECT_EQ(stateOf(pDb, ids[0]), before);
    const WzDbObjectPtr p = ids[0].openOrThrow(WzDb::kForRead);
    EXPECT_EQ(static_cast<WzDb3dPolylineImpl*>(WzDbObjectImpl::getImpl(p.get()))->m_curveType, 8);
}

class LinkedView : public WzGsView
{
};

// A viewport paged out and in is still linked to the graphics view that
// presents it (the link is no filed state: undo leaves it as it is).
TEST_F(WholeStateUndoTest, APagedViewportKeepsItsViewLink)
{
    WzDbDatabase* pDb = drawing("2004/material.dwg");
    ASSERT_TRUE(pDb);
    const std::vector<WzDbObjectId> ids = objectsOf(pDb, {"", "", "AcDbViewport", true});
    ASSERT_EQ(ids.size(), 2u);
    const WzSmartPtr<LinkedView> pView(new WzRxObjectImpl<LinkedView>(), kWzAttach);
    checkedCast<WzDbViewport>(ids[0].openOrThrow(WzDb::kForRead).get())->setGsView(pView.get());
    const auto linked = [&] {
        return checkedCast<WzDbViewport>(ids[0].openOrThrow(WzDb::kForRead).get())->gsView();
    };
    const std::string before = settledStateOf(pDb, ids[0]);
    pDb->startUndoRecord();
    change(pDb, ids);
    EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
    EXPECT_EQ(stateOf(pDb, ids[0]), before);
    EXPECT_EQ(linked(), pView.get());

    WzStaticRxObject<MemoryPageController> controller(pDb);
    const auto pPager = WzDbPager::create(&controller);
    ASSERT_TRUE(pPager);
    pPager->pageOut(ids[0]);
    ASSERT_EQ(ids[0].stub()->realObject(), nullptr);
    EXPECT_EQ(linked(), pView.get());
    EXPECT_EQ(stateOf(pDb, ids[0]), before);
    checkedCast<WzDbViewport>(ids[0].openOrThrow(WzDb::kForRead).get())->setGsView(nullptr);
}

// A vertex erased with undo recording on is still in its polyline's list
// after the polyline was paged out and in, so the undo that revives it gives
// the polyline its vertex back.
TEST_F(WholeStateUndoTest, AnErasedVertexStaysOwnedThroughPaging)
{
    WzDbDatabase* pDb = drawing("2000/PolyLine2D.dwg");
    ASSERT_TRUE(pDb);
    const std::vector<WzDbObjectId> ids = objectsOf(pDb, {"", "", "AcDb2dPolyline", true});
    ASSERT_FALSE(ids.empty());
    const auto vertices = [&] {
        std::vector<WzDbObjectId> out;
        const WzDbObjectPtr p = ids[0].openOrThrow(WzDb::kForRead);
        for (WzDbObjectIteratorPtr it = static_cast<const WzDb2dPolyline*>(p.get())->vertexIterator(); !it->done();
             it->step())
            out.push_back(it->objectId());
        return out;
    };
    const std::vector<WzDbObjectId> before = vertices();
    ASSERT_GE(before.size(), 2u);
    const std::string state = settledStateOf(pDb, ids[0]);
    pDb->startUndoRecord();
    ASSERT_EQ(before[0].openOrThrow(WzDb::kForWrite)->erase(), eOk);
    EXPECT_EQ(vertices().size(), before.size() - 1);

    WzStaticRxObject<MemoryPageController> controller(pDb);
    const auto pPager = WzDbPager::create(&controller);
    ASSERT_TRUE(pPager);
    pPager->pageOut(ids[0]);
    ASSERT_EQ(ids[0].stub()->realObject(), nullptr);
    EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
    EXPECT_EQ(vertices(), before);
    EXPECT_EQ(stateOf(pDb, ids[0]), state);
}
} // namespace whole_state_undo

namespace whole_state_undo
{
// Every multiline text of two drawings with many (annotative ones with
// their scale data among them), changed at once in one undo group: undo,
// redo and an aborted transaction give each its filed state back, and each
// pages out and comes back with it, extended data included.
TEST_F(WholeStateUndoTest, EveryMultilineTextComesBackThroughUndoAbortAndPaging)
{
    std::size_t annotative = 0;
    for (const char* name : {"2013/gh44-error.dwg", "2018/Dynblocks.dwg"})
    {
        SCOPED_TRACE(name);
        WzDbDatabase* pDb = drawing(name);
        ASSERT_TRUE(pDb);
        std::vector<WzDbObjectId> ids;
        for (const auto& entry : objectsByHandle(pDb, [](const WzDbObject* p) {
                 return wztest::narrow(p->dynamicClass()->className()) == "AcDbMText";
             }))
        {
            ids.push_back(entry.second->objectId());
            if (static_cast<const WzDbEntity*>(entry.second.get())->isAnnotative()) ++annotative;
        }
        ASSERT_GE(ids.size(), 30u);
        // What the copy filer files of each text.
        const auto statesOf = [&] {
            std::vector<std::string> out;
            for (const WzDbObjectId& id : ids)
            {
                WzStaticRxObject<WzDbDwgCopyFiler<WzDbDwgFilerWithStreamBuf>> copy(nullptr, pDb);
                id.openOrThrow(WzDb::kForRead)->writeDwg(&copy);
                out.push_back(streamBytes(copy.stream()));
            }
            return out;
        };
        // Each text moved, its height doubled (an annotative text's scale
        // data with it), its contents and width changed, and extended data
        // given.
        const auto changeAll = [&] {
            for (const WzDbObjectId& id : ids)
            {
                {
                    const WzDbMTextPtr p = WzDbMText::tryCast(id.openOrThrow(WzDb::kForWrite).get());
                    ASSERT_TRUE(p);
                    p->setLocation(p->location() + WzGeVector3d(1.0, 2.0, 0.0));
                    p->setTextHeight(p->textHeight() * 2.0);
                    p->setWidth(p->width() + 3.0);
                    p->setContents(p->contents() + WzString(u"\\Pchanged"));
                }
                change(pDb, {id});
            }
        };
        const auto expectStates = [&](const std::vector<std::string>& expected, const char* after) {
            SCOPED_TRACE(after);
            const std::vector<std::string> now = statesOf();
            for (std::size_t i = 0; i < ids.size(); ++i)
                EXPECT_EQ(now[i], expected[i]) << "handle " << std::hex << ids[i].handleRef().value();
        };
        const std::vector<std::string> before = statesOf();

        pDb->startUndoRecord();
        changeAll();
        const std::vector<std::string> changed = statesOf();
        for (std::size_t i = 0; i < ids.size(); ++i) ASSERT_NE(changed[i], before[i]);
        EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
        expectStates(before, "undo");
        EXPECT_EQ(unrestored([&] { pDb->redo(); }).first, eOk);
        expectStates(changed, "redo");
        EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
        expectStates(before, "undo after redo");

        pDb->startTransaction();
        changeAll();
        EXPECT_EQ(unrestored([&] { pDb->abortTransaction(); }).first, eOk);
        expectStates(before, "abort");

        // Every other text with extended data of its own.
        for (std::size_t i = 0; i < ids.size(); i += 2) change(pDb, {ids[i]});
        const std::vector<std::string> paged = statesOf();
        WzStaticRxObject<MemoryPageController> controller(pDb);
        const auto pPager = WzDbPager::create(&controller);
        ASSERT_TRUE(pPager);
        for (const WzDbObjectId& id : ids)
        {
            pPager->pageOut(id);
            EXPECT_EQ(id.stub()->realObject(), nullptr);
        }
        EXPECT_EQ(controller.m_pages.size(), ids.size());
        expectStates(paged, "paging");
    }
    EXPECT_GE(annotative, 100u);
}
} // namespace whole_state_undo

namespace whole_state_undo
{
// A multiline attribute or definition rebuilds its embedded text when it
// closes. That rebuild must not enrol the object again in the transaction
// that is closing it, or the end of the transaction never comes.
TEST_F(WholeStateUndoTest, MultilineAttributesCloseOnceAtTheEndOfATransactionAndComeBackThroughUndo)
{
    WzDbDatabase* pDb = drawing("example_2018.dwg");
    ASSERT_NE(pDb, nullptr);
    std::vector<WzDbObjectId> ids;
    bool haveAttribute = false, haveDefinition = false;
    for (const auto& [h, p] : objectsByHandle(pDb, [](const WzDbObject* p) { return dynamic_cast<const WzDbText*>(p) != nullptr; }))
    {
        const bool isDefinition = dynamic_cast<const WzDbAttributeDefinition*>(p.get()) != nullptr;
        const bool isAttribute = dynamic_cast<const WzDbAttribute*>(p.get()) != nullptr;
        if ((isDefinition && !haveDefinition) || (isAttribute && !haveAttribute)) ids.push_back(p->objectId());
        haveDefinition = haveDefinition || isDefinition;
        haveAttribute = haveAttribute || isAttribute;
    }
    ASSERT_TRUE(haveAttribute && haveDefinition);
    auto build = [](WzDbObject* p) {
        if (auto* a = dynamic_cast<WzDbAttribute*>(p)) a->buildMTextAttribute();
        if (auto* d = dynamic_cast<WzDbAttributeDefinition*>(p)) d->buildMTextAttribute();
    };
    auto isMultiline = [](const WzDbObject* p) {
        if (auto* a = dynamic_cast<const WzDbAttribute*>(p)) return a->isMTextAttribute();
        if (auto* d = dynamic_cast<const WzDbAttributeDefinition*>(p)) return d->isMTextAttribute();
        return false;
    };
    auto alter = [&](const WzDbObjectId& id, const char16_t* text) {
        WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
        auto* pText = dynamic_cast<WzDbText*>(p.get());
        pText->setHeight(pText->height() * 2.0);
        pText->setTextString(WzString(text));
        build(p.get());
    };
    for (const WzDbObjectId& id : ids)
    {
        SCOPED_TRACE(wztest::narrow(id.openOrThrow(WzDb::kForRead)->dynamicClass()->className()));
        build(id.openOrThrow(WzDb::kForWrite).get());
        ASSERT_TRUE(isMultiline(id.openOrThrow(WzDb::kForRead).get()));
        const std::string before = settledStateOf(pDb, id);

        // A change inside a transaction: ending it closes the object once.
        pDb->startTransaction();
        alter(id, u"in a transaction");
        pDb->endTransaction();
        EXPECT_EQ(pDb->numActiveTransactions(), 0);
        const std::string inTransaction = settledStateOf(pDb, id);
        EXPECT_NE(inTransaction, before);

        pDb->startUndoRecord();
        alter(id, u"changed");
        change(pDb, {id});
        const std::string changed = settledStateOf(pDb, id);
        EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
        EXPECT_EQ(stateOf(pDb, id), inTransaction);
        // Redo replays inside a transaction of its own.
        EXPECT_EQ(unrestored([&] { pDb->redo(); }).first, eOk);
        EXPECT_EQ(stateOf(pDb, id), changed);
        EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
        EXPECT_EQ(stateOf(pDb, id), inTransaction);
        EXPECT_TRUE(isMultiline(id.openOrThrow(WzDb::kForRead).get()));

        pDb->startTransaction();
        alter(id, u"aborted");
        EXPECT_EQ(unrestored([&] { pDb->abortTransaction(); }).first, eOk);
        EXPECT_EQ(stateOf(pDb, id), inTransaction);
    }
}
} // namespace whole_state_undo

namespace whole_state_undo
{
// A flat filer of the undo kind, as undo records of objects are written.
class UndoKindFiler : public WzDbDwgFilerWithStreamBuf
{
public:
    using WzDbDwgFilerWithStreamBuf::WzDbDwgFilerWithStreamBuf;
    Kind kind() const override { return UndoFiler; }
};

std::string bitsOf(const void* p, std::size_t n)
{
    return std::string(static_cast<const char*>(p), n);
}

// What a block reference holds, bit for bit: the placement as held, the
// block, the registration, every attribute of the list (erased ones too)
// and the sequence end; an array insert's grid.
std::string heldReferenceState(const WzDbObject* pObject)
{
    const auto* p = static_cast<const WzDbBlockReferenceImpl*>(WzDbObjectImpl::getImpl(pObject));
    auto* pList = const_cast<WzDbBlockReferenceImpl*>(p);
    std::string s;
    const double values[] = {p->m_position.x, p->m_position.y, p->m_position.z, p->m_normal.x, p->m_normal.y,
                             p->m_normal.z, p->m_rotation, p->m_scale[0], p->m_scale[1], p->m_scale[2]};
    s += bitsOf(values, sizeof values);
    const auto stubOf = [](const WzDbObjectId& id) { return reinterpret_cast<std::uintptr_t>(id.stub()); };
    const std::uintptr_t block = stubOf(p->m_blockRecordId), end = stubOf(p->sequenceEndId());
    s += bitsOf(&block, sizeof block) + bitsOf(&end, sizeof end) + (p->m_registered ? "R" : "-");
    const WzDbObjectIdArray attributes = pList->ids();
    for (std::uint32_t i = 0; i < attributes.length(); ++i)
    {
        const std::uintptr_t a = stubOf(attributes[i]);
        s += bitsOf(&a, sizeof a);
    }
    if (const auto* pArray = dynamic_cast<const WzDbMInsertBlockImpl*>(p))
    {
        const double grid[] = {double(pArray->m_columns), double(pArray->m_rows), pArray->m_columnSpacing,
                               pArray->m_rowSpacing};
        s += bitsOf(grid, sizeof grid);
    }
    return s;
}

std::string copyRecordOf(WzDbDatabase* pDb, const WzDbObject* pObject)
{
    WzStaticRxObject<WzDbDwgCopyFiler<WzDbDwgFilerWithStreamBuf>> copy(nullptr, pDb);
    pObject->writeDwgFields(&copy);
    return streamBytes(copy.stream());
}

// What a block record holds beside its filed fields: the entity list
// (erased entities too) and the references to it.
std::string heldBlockState(const WzDbObject* pObject)
{
    auto* p = static_cast<WzDbBlockTableRecordImpl*>(WzDbObjectImpl::getImpl(pObject));
    std::string s;
    const auto add = [&](const WzDbObjectId& id) {
        const std::uintptr_t stub = reinterpret_cast<std::uintptr_t>(id.stub());
        s += bitsOf(&stub, sizeof stub);
    };
    const WzDbObjectIdArray entities = p->ids();
    for (std::uint32_t i = 0; i < entities.length(); ++i) add(entities[i]);
    s += '|';
    for (std::uint32_t i = 0; i < p->m_blockRefIds.length(); ++i) add(p->m_blockRefIds[i]);
    s += '|';
    add(p->m_blockBeginId);
    add(p->m_blockEndId);
    // The state bits, but the mark an undo read sets.
    const std::uint16_t state = p->m_blockState & ~WzDbBlockTableRecordImpl::kEntitiesChanged;
    return s + bitsOf(&state, sizeof state);
}

// Every block reference and block record of drawings that hold many
// (references placed on all sides, with and without attributes; blocks of
// many entities and references), written to an undo record and to a page and
// read back into a new object of its class, holds the same to the last bit
// and files the same copy record.
TEST_F(WholeStateUndoTest, EveryBlockAndReferenceComesBackWholeThroughItsUndoAndPageRecords)
{
    std::size_t references = 0, withAttributes = 0, blocks = 0;
    for (const char* name : {"example_2018.dwg", "2000/entities-2d.dwg", "2013/gh44-error.dwg", "2018/Dynblocks.dwg"})
    {
        SCOPED_TRACE(name);
        const WzDbDatabasePtr pDb = sharedRead(testdata() + "/drawings/" + name);
        ASSERT_TRUE(pDb);
        const auto objects = objectsByHandle(pDb.get(), [](const WzDbObject* p) {
            return p->dynamicClass() == WzDbBlockReference::desc() || p->dynamicClass() == WzDbMInsertBlock::desc() ||
                   p->dynamicClass() == WzDbBlockTableRecord::desc();
        });
        ASSERT_FALSE(objects.empty());
        for (const auto& [handle, pObject] : objects)
        {
            SCOPED_TRACE(handle);
            const bool block = pObject->dynamicClass() == WzDbBlockTableRecord::desc();
            const auto heldState = block ? heldBlockState : heldReferenceState;
            if (block)
                ++blocks;
            else
            {
                ++references;
                const auto* pImpl = static_cast<const WzDbBlockReferenceImpl*>(WzDbObjectImpl::getImpl(pObject.get()));
                if (!pImpl->sequenceEndId().isNull()) ++withAttributes;
            }
            EXPECT_TRUE(pObject->filesWholeState());
            const std::string held = heldState(pObject.get());
            for (const bool page : {false, true})
            {
                SCOPED_TRACE(page ? "page" : "undo");
                WzStaticRxObject<UndoKindFiler> undo(nullptr, pDb.get());
                WzStaticRxObject<WzDbPageFiler<WzDbDwgFilerWithStreamBuf>> pager(nullptr, pDb.get());
                WzDbDwgFilerWithStreamBuf& filer = page ? static_cast<WzDbDwgFilerWithStreamBuf&>(pager) : undo;
                pObject->writeDwgFields(&filer);
                filer.seek(0, 0);
                const WzRxObjectPtr pMade = pObject->dynamicClass()->createObject();
                auto* pBack = static_cast<WzDbObject*>(pMade.get());
                ASSERT_EQ(pBack->readDwgFields(&filer), eOk);
                EXPECT_EQ(heldState(pBack), held);
                // And what a copy of it files: the owner is no part of it;
                // an object outside the database takes no extension
                // dictionary from a record, so those that have one are
                // compared by their held state only.
                // An undo marks a block's entities changed, which the copy
                // of an external reference's record files with its state.
                const bool marked = !page && block &&
                                    static_cast<const WzDbBlockTableRecord*>(pObject.get())->isFromExternalReference();
                if (pObject->extensionDictionary().isNull() && !marked)
                {
                    EXPECT_EQ(copyRecordOf(pDb.get(), pBack), copyRecordOf(pDb.get(), pObject.get()));
                }
            }
        }
    }
    EXPECT_GE(references, 100u);
    EXPECT_GE(withAttributes, 4u);
    EXPECT_GE(blocks, 20u);
}

// An array insert placed on a tilted plane, and a reference whose attribute
// was erased: undo, an aborted transaction and paging give each back as it
// was, to the last bit, the erased attribute still in the list.
TEST_F(WholeStateUndoTest, ArrayInsertsAndErasedAttributesComeBackWhole)
{
    WzDbDatabase* pDb = drawing("example_2018.dwg");
    ASSERT_TRUE(pDb);
    const Kind withAttributes = {"", "", "AcDbBlockReference", true, "AcDbAttribute"};
    const std::vector<WzDbObjectId> references = objectsOf(pDb, withAttributes);
    ASSERT_FALSE(references.empty());
    WzDbObjectId arrayId;
    {
        const auto pReference = checkedCast<WzDbBlockReference>(references[0].openOrThrow(WzDb::kForRead).get());
        const WzDbMInsertBlockPtr pArray = WzDbMInsertBlock::createObject();
        ASSERT_EQ(pArray->setBlockTableRecord(pReference->blockTableRecord()), eOk);
        ASSERT_EQ(pArray->setNormal(WzGeVector3d(0.3, -0.4, 0.7)), eOk);
        ASSERT_EQ(pArray->setPosition(WzGePoint3d(10.1, -7.3, 2.9)), eOk);
        ASSERT_EQ(pArray->setRotation(2.1), eOk);
        pArray->setColumns(3);
        pArray->setRows(2);
        pArray->setColumnSpacing(1.7);
        pArray->setRowSpacing(-2.3);
        const auto pModel = checkedCast<WzDbBlockTableRecord>(pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite).get());
        arrayId = pModel->appendEntity(pArray.get());
    }
    const auto held = [&](const WzDbObjectId& id) {
        return heldReferenceState(id.openOrThrow(WzDb::kForRead, true).get()) + stateOf(pDb, id);
    };
    const WzDbObjectId attributeId = [&] {
        const auto pReference = checkedCast<WzDbBlockReference>(references[0].openOrThrow(WzDb::kForRead).get());
        return pReference->attributeIterator()->objectId();
    }();
    const auto changeBoth = [&] {
        {
            const auto pArray = checkedCast<WzDbMInsertBlock>(arrayId.openOrThrow(WzDb::kForWrite).get());
            pArray->setColumns(5);
            pArray->setRowSpacing(4.25);
            ASSERT_EQ(pArray->setPosition(WzGePoint3d(-3.0, 1.0, 0.5)), eOk);
        }
        ASSERT_EQ(attributeId.openOrThrow(WzDb::kForWrite)->erase(), eOk);
        change(pDb, {references[0]});
    };
    settledStateOf(pDb, arrayId);
    settledStateOf(pDb, references[0]);
    const std::string arrayBefore = held(arrayId), referenceBefore = held(references[0]);

    pDb->startUndoRecord();
    changeBoth();
    const std::string arrayChanged = held(arrayId), referenceChanged = held(references[0]);
    ASSERT_NE(arrayChanged, arrayBefore);
    ASSERT_TRUE(isErased(attributeId));
    EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
    EXPECT_EQ(held(arrayId), arrayBefore);
    EXPECT_EQ(held(references[0]), referenceBefore);
    EXPECT_FALSE(isErased(attributeId));
    EXPECT_EQ(unrestored([&] { pDb->redo(); }).first, eOk);
    EXPECT_EQ(held(arrayId), arrayChanged);
    EXPECT_EQ(held(references[0]), referenceChanged);
    EXPECT_TRUE(isErased(attributeId));

    // Paged out with its attribute erased, the reference keeps it listed.
    WzStaticRxObject<MemoryPageController> controller(pDb);
    const auto pPager = WzDbPager::create(&controller);
    ASSERT_TRUE(pPager);
    for (const WzDbObjectId& id : {arrayId, references[0]})
    {
        pPager->pageOut(id);
        EXPECT_EQ(id.stub()->realObject(), nullptr);
    }
    EXPECT_EQ(held(arrayId), arrayChanged);
    EXPECT_EQ(held(references[0]), referenceChanged);
    EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
    EXPECT_EQ(held(arrayId), arrayBefore);
    EXPECT_EQ(held(references[0]), referenceBefore);

    pDb->startTransaction();
    changeBoth();
    EXPECT_EQ(unrestored([&] { pDb->abortTransaction(); }).first, eOk);
    EXPECT_EQ(held(arrayId), arrayBefore);
    EXPECT_EQ(held(references[0]), referenceBefore);
    EXPECT_FALSE(isErased(attributeId));
}
} // namespace whole_state_undo

namespace whole_state_undo
{
// The table style's values of the older layout that its newer records have
// no place for (flags word, suppression switches, margins): undo, redo, an
// aborted transaction and paging give each back; a style made for a drawing
// of a release before table styles holds margins apart from its cell styles.
TEST_F(WholeStateUndoTest, TableStyleSwitchesComeBackWhole)
{
    for (const char* name : {"example_2018.dwg", "example_r14.dxf"})
    {
        SCOPED_TRACE(name);
        WzDbDatabase* pDb = drawing(name);
        ASSERT_TRUE(pDb);
        const std::vector<WzDbObjectId> ids = objectsOf(pDb, {"", "", "AcDbTableStyle", true});
        ASSERT_FALSE(ids.empty());
        const auto state = [&] {
            const WzDbObjectPtr p = ids[0].openOrThrow(WzDb::kForRead);
            const auto* pStyle = static_cast<const WzDbTableStyle*>(p.get());
            char text[160];
            std::snprintf(text, sizeof text, ";%u,%d,%d,%d,%.17g,%.17g", pStyle->flags(), pStyle->flowDirection(),
                          int(pStyle->isTitleSuppressed()), int(pStyle->isHeaderSuppressed()),
                          pStyle->horizontalMargin(), pStyle->verticalMargin());
            return stateOf(pDb, ids[0]) + text;
        };
        const auto changeStyle = [&] {
            WzDbObjectPtr p = ids[0].openOrThrow(WzDb::kForWrite);
            auto* pStyle = static_cast<WzDbTableStyle*>(p.get());
            pStyle->setFlags(pStyle->flags() ^ 5u);
            pStyle->setTitleSuppressed(!pStyle->isTitleSuppressed());
            pStyle->setHeaderSuppressed(!pStyle->isHeaderSuppressed());
            pStyle->setFlowDirection(1 - pStyle->flowDirection());
        };
        settledStateOf(pDb, ids[0]);
        const std::string before = state();
        // A page of the unchanged style gives it back as it was.
        WzStaticRxObject<MemoryPageController> controller(pDb);
        const auto pPager = WzDbPager::create(&controller);
        ASSERT_TRUE(pPager);
        pPager->pageOut(ids[0]);
        ASSERT_EQ(ids[0].stub()->realObject(), nullptr);
        EXPECT_EQ(state(), before);

        pDb->startUndoRecord();
        changeStyle();
        const std::string changed = state();
        ASSERT_NE(changed, before);
        pPager->pageOut(ids[0]);
        EXPECT_EQ(state(), changed);
        EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
        EXPECT_EQ(state(), before);
        EXPECT_EQ(unrestored([&] { pDb->redo(); }).first, eOk);
        EXPECT_EQ(state(), changed);
        EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
        EXPECT_EQ(state(), before);

        pDb->startTransaction();
        changeStyle();
        EXPECT_EQ(unrestored([&] { pDb->abortTransaction(); }).first, eOk);
        EXPECT_EQ(state(), before);
    }
}
} // namespace whole_state_undo

namespace whole_state_undo
{
// Vertex edits of a 2D polyline undone and redone, with the polyline and its
// vertices paged out between the steps or not: the polyline has the vertices
// it had before (undo) and after (redo) the edit, in order.
TEST_F(WholeStateUndoTest, VertexEditsComeBackThroughUndoRedoAndPaging)
{
    struct Edit
    {
        const char* what;
        std::function<void(const WzDbObjectId& polyline, const std::vector<WzDbObjectId>& vertices)> apply;
    };
    const auto newVertex = [] {
        WzSmartPtr<WzDb2dVertex> v = WzDb2dVertex::createObject();
        v->setPosition(WzGePoint3d(123.0, 45.0, 0.0));
        return v;
    };
    const Edit edits[] = {
        {"append",
         [&](const WzDbObjectId& pl, const std::vector<WzDbObjectId>&) {
             const WzDbObjectPtr p = pl.openOrThrow(WzDb::kForWrite);
             static_cast<WzDb2dPolyline*>(p.get())->appendVertex(newVertex().get());
         }},
        {"insert after the first",
         [&](const WzDbObjectId& pl, const std::vector<WzDbObjectId>& vs) {
             const WzDbObjectPtr p = pl.openOrThrow(WzDb::kForWrite);
             const WzDbObjectPtr first = vs[0].openOrThrow(WzDb::kForRead);
             static_cast<WzDb2dPolyline*>(p.get())->insertVertexAt(static_cast<const WzDb2dVertex*>(first.get()),
                                                                   newVertex().get());
         }},
        {"erase the last", [](const WzDbObjectId&, const std::vector<WzDbObjectId>& vs) {
             ASSERT_EQ(vs.back().openOrThrow(WzDb::kForWrite)->erase(), eOk);
         }},
        {"erase and revive the first", [](const WzDbObjectId&, const std::vector<WzDbObjectId>& vs) {
             ASSERT_EQ(vs[0].openOrThrow(WzDb::kForWrite)->erase(), eOk);
             ASSERT_EQ(vs[0].openOrThrow(WzDb::kForWrite, true)->erase(false), eOk);
         }},
    };
    for (const bool paged : {false, true})
        for (const Edit& edit : edits)
        {
            SCOPED_TRACE(std::string(edit.what) + (paged ? ", paged" : ""));
            WzDbDatabase* pDb = drawing("2000/PolyLine2D.dwg");
            ASSERT_TRUE(pDb);
            const std::vector<WzDbObjectId> ids = objectsOf(pDb, {"", "", "AcDb2dPolyline", true});
            ASSERT_FALSE(ids.empty());
            const auto vertices = [&] {
                std::vector<WzDbObjectId> out;
                const WzDbObjectPtr p = ids[0].openOrThrow(WzDb::kForRead);
                for (WzDbObjectIteratorPtr it = static_cast<const WzDb2dPolyline*>(p.get())->vertexIterator();
                     !it->done(); it->step())
                    out.push_back(it->objectId());
                return out;
            };
            WzStaticRxObject<MemoryPageController> controller(pDb);
            const auto pPager = WzDbPager::create(&controller);
            ASSERT_TRUE(pPager);
            const auto page = [&](const std::vector<WzDbObjectId>& vs) {
                if (!paged) return;
                pPager->pageOut(ids[0]);
                EXPECT_EQ(ids[0].stub()->realObject(), nullptr);
                for (const WzDbObjectId& v : vs) pPager->pageOut(v);
            };
            const std::vector<WzDbObjectId> before = vertices();
            ASSERT_GE(before.size(), 2u);
            const std::string state = settledStateOf(pDb, ids[0]);
            pDb->startUndoRecord();
            edit.apply(ids[0], before);
            const std::vector<WzDbObjectId> after = vertices();
            page(after);
            EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
            EXPECT_EQ(vertices(), before);
            EXPECT_EQ(stateOf(pDb, ids[0]), state);
            page(before);
            EXPECT_EQ(unrestored([&] { pDb->redo(); }).first, eOk);
            EXPECT_EQ(vertices(), after);
            page(after);
            EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
            EXPECT_EQ(vertices(), before);
            EXPECT_EQ(stateOf(pDb, ids[0]), state);
            m_drawings.clear();
        }
}
} // namespace whole_state_undo

namespace whole_state_undo
{
// A page record cut short is refused: the id stays paged and the object
// comes back whole from the page once it is complete again.
TEST_F(WholeStateUndoTest, APageCutShortIsRefusedAndLeavesTheObjectPaged)
{
    const struct
    {
        const char* drawing;
        const char* className;
    } kinds[] = {
        {"2000/PolyLine2D.dwg", "AcDb2dPolyline"},
        {"2004/HatchG.dwg", "AcDbHatch"},
        {"2004/material.dwg", "AcDbViewport"},
    };
    for (const auto& kind : kinds)
    {
        SCOPED_TRACE(kind.className);
        WzDbDatabase* pDb = drawing(kind.drawing);
        ASSERT_TRUE(pDb);
        const std::vector<WzDbObjectId> ids = objectsOf(pDb, {"", "", kind.className, true});
        ASSERT_FALSE(ids.empty());
        const std::string state = settledStateOf(pDb, ids[0]);
        WzStaticRxObject<MemoryPageController> controller(pDb);
        const auto pPager = WzDbPager::create(&controller);
        ASSERT_TRUE(pPager);
        pPager->pageOut(ids[0]);
        ASSERT_EQ(ids[0].stub()->realObject(), nullptr);
        ASSERT_EQ(controller.m_pages.size(), 1u);
        std::string& page = controller.m_pages.begin()->second;
        // Every length over the record's tail (where the owned ids, the held
        // values and the view link lie), every 32nd before it.
        expectCutPagesRefused(ids[0], page, [](std::size_t cut, std::size_t size) {
            return cut + 64 < size ? std::size_t(32) : std::size_t(1);
        });
        EXPECT_EQ(stateOf(pDb, ids[0]), state);
    }
}
} // namespace whole_state_undo

namespace whole_state_undo
{
// Nested transactions over one polyline: aborting the inner one gives back
// the vertices the outer one had made, aborting the outer one the first.
TEST_F(WholeStateUndoTest, NestedAbortsGiveEachLevelsVerticesBack)
{
    WzDbDatabase* pDb = drawing("2000/PolyLine2D.dwg");
    ASSERT_TRUE(pDb);
    const std::vector<WzDbObjectId> ids = objectsOf(pDb, {"", "", "AcDb2dPolyline", true});
    ASSERT_FALSE(ids.empty());
    const auto vertices = [&] {
        std::vector<WzDbObjectId> out;
        const WzDbObjectPtr p = ids[0].openOrThrow(WzDb::kForRead);
        for (WzDbObjectIteratorPtr it = static_cast<const WzDb2dPolyline*>(p.get())->vertexIterator(); !it->done();
             it->step())
            out.push_back(it->objectId());
        return out;
    };
    const auto append = [&] {
        WzSmartPtr<WzDb2dVertex> v = WzDb2dVertex::createObject();
        v->setPosition(WzGePoint3d(7.0, 8.0, 0.0));
        const WzDbObjectPtr p = ids[0].openOrThrow(WzDb::kForWrite);
        static_cast<WzDb2dPolyline*>(p.get())->appendVertex(v.get());
    };
    const std::vector<WzDbObjectId> first = vertices();
    ASSERT_GE(first.size(), 2u);
    const std::string state = settledStateOf(pDb, ids[0]);
    pDb->startTransaction();
    append();
    const std::vector<WzDbObjectId> outer = vertices();
    ASSERT_EQ(outer.size(), first.size() + 1);
    pDb->startTransaction();
    ASSERT_EQ(outer[0].openOrThrow(WzDb::kForWrite)->erase(), eOk);
    append();
    EXPECT_EQ(vertices().size(), outer.size());
    EXPECT_EQ(unrestored([&] { pDb->abortTransaction(); }).first, eOk);
    EXPECT_EQ(vertices(), outer);
    EXPECT_EQ(unrestored([&] { pDb->abortTransaction(); }).first, eOk);
    EXPECT_EQ(vertices(), first);
    EXPECT_EQ(stateOf(pDb, ids[0]), state);
}
} // namespace whole_state_undo

namespace whole_state_undo
{
// Hatch edits that change what its record holds (no loops, many loops, a
// gradient, a solid fill, associativity off) come back through paging,
// undo and redo.
TEST_F(WholeStateUndoTest, HatchEditsComeBackThroughPagingUndoAndRedo)
{
    struct Edit
    {
        const char* what;
        std::function<void(WzDbHatch*)> apply;
    };
    const Edit edits[] = {
        {"no loops",
         [](WzDbHatch* h) {
             while (h->numLoops() > 0) h->removeLoopAt(0);
         }},
        {"many loops",
         [](WzDbHatch* h) {
             WzArray<WzGePoint2d> points;
             points.append(WzGePoint2d(0, 0));
             points.append(WzGePoint2d(1, 0));
             points.append(WzGePoint2d(1, 1));
             WzArray<double> bulges;
             for (int i = 0; i < 60; ++i) h->appendLoop(WzDbHatchLoop::kPolyline, points, bulges);
         }},
        {"gradient", [](WzDbHatch* h) { h->setHatchObjectType(1); }},
        {"solid", [](WzDbHatch* h) { h->setPattern(WzDbHatch::kPreDefined, WzString(u"SOLID")); }},
        {"not associative", [](WzDbHatch* h) { h->setAssociative(false); }},
    };
    int tried = 0;
    for (const char* name : {"2004/HatchG.dwg"})
    {
        WzDbDatabase* pDb = drawing(name);
        ASSERT_TRUE(pDb);
        const std::vector<WzDbObjectId> ids = objectsOf(pDb, {"", "", "AcDbHatch", true});
        ASSERT_FALSE(ids.empty());
        WzStaticRxObject<MemoryPageController> controller(pDb);
        const auto pPager = WzDbPager::create(&controller);
        ASSERT_TRUE(pPager);
        for (std::size_t i = 0; i < ids.size() && i < 2; ++i)
            for (const Edit& edit : edits)
            {
                SCOPED_TRACE(std::string(name) + " " + edit.what + " #" + std::to_string(i));
                const std::string before = settledStateOf(pDb, ids[i]);
                pDb->startUndoRecord();
                const WzResult code = wztest::thrownCode([&] {
                    const WzDbObjectPtr p = ids[i].openOrThrow(WzDb::kForWrite);
                    edit.apply(checkedCast<WzDbHatch>(p.get()));
                });
                const std::string after = stateOf(pDb, ids[i]);
                if (code == 0 && after != before) ++tried;
                pPager->pageOut(ids[i]);
                EXPECT_EQ(ids[i].stub()->realObject(), nullptr);
                EXPECT_EQ(stateOf(pDb, ids[i]), after);
                EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
                EXPECT_EQ(stateOf(pDb, ids[i]), before);
                pPager->pageOut(ids[i]);
                EXPECT_EQ(unrestored([&] { pDb->redo(); }).first, eOk);
                EXPECT_EQ(stateOf(pDb, ids[i]), after);
                EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
                EXPECT_EQ(stateOf(pDb, ids[i]), before);
            }
    }
    EXPECT_GE(tried, 8);
}
} // namespace whole_state_undo

namespace whole_state_undo
{
// The object opened as the class it is.
template <class T>
WzSmartPtr<T> openAs(const WzDbObjectId& id, WzDb::OpenMode mode, bool openErased = false)
{
    const WzDbObjectPtr p = id.openOrThrow(mode, openErased);
    WzSmartPtr<T> out = tryCast<T>(p.get());
    if (!out) throw WzError(eNotThatKindOfClass);
    return out;
}

// How often the block lists each live reference: once, and no other.
std::string referenceListOf(const WzDbObjectId& blockId)
{
    const WzSmartPtr<WzDbBlockTableRecord> pBlock = openAs<WzDbBlockTableRecord>(blockId, WzDb::kForRead);
    const WzDbObjectIdArray refs = pBlock->blockReferenceIds();
    std::map<const WzDbStub*, int> counts;
    for (std::uint32_t i = 0; i < refs.length(); ++i)
        if (!refs[i].isNull() && !refs[i].isErased()) ++counts[refs[i].stub()];
    std::string out;
    for (const auto& [stub, count] : counts) out += std::to_string(reinterpret_cast<std::uintptr_t>(stub)) + 'x' + std::to_string(count) + ' ';
    return out;
}

// A reference added, moved to another block and erased, in an undo group and
// in an aborted transaction: each block lists the live references once,
// before, after the undo and after the redo.
TEST_F(WholeStateUndoTest, BlocksListTheirReferencesOnceThroughUndoRedoAndAbort)
{
    WzDbDatabase* pDb = drawing("example_2018.dwg");
    ASSERT_TRUE(pDb);
    const Kind kind = {"", "", "AcDbBlockReference", true};
    const std::vector<WzDbObjectId> references = objectsOf(pDb, kind);
    ASSERT_EQ(references.size(), 2u);
    WzDbObjectId first, second, space;
    {
        const WzSmartPtr<WzDbBlockReference> p = openAs<WzDbBlockReference>(references[0], WzDb::kForRead);
        first = p->blockTableRecord();
        space = p->ownerId();
    }
    second = openAs<WzDbBlockReference>(references[1], WzDb::kForRead)->blockTableRecord();
    ASSERT_NE(first, second);
    const auto lists = [&] { return referenceListOf(first) + '|' + referenceListOf(second); };
    for (const bool abort : {false, true})
    {
        SCOPED_TRACE(abort ? "aborted transaction" : "undo");
        const std::string before = lists();
        if (abort)
            pDb->startTransaction();
        else
            pDb->startUndoRecord();
        WzDbObjectId added;
        {
            const WzSmartPtr<WzDbBlockReference> pNew = WzDbBlockReference::createObject();
            pNew->setBlockTableRecord(first);
            added = openAs<WzDbBlockTableRecord>(space, WzDb::kForWrite)->appendEntity(pNew.get());
        }
        openAs<WzDbBlockReference>(references[0], WzDb::kForWrite)->setBlockTableRecord(second);
        ASSERT_EQ(added.openOrThrow(WzDb::kForWrite)->erase(true), eOk);
        ASSERT_EQ(added.openOrThrow(WzDb::kForWrite, true)->erase(false), eOk);
        const std::string changed = lists();
        EXPECT_NE(changed, before);
        if (abort)
        {
            EXPECT_EQ(unrestored([&] { pDb->abortTransaction(); }).first, eOk);
            EXPECT_EQ(lists(), before);
            continue;
        }
        EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
        EXPECT_EQ(lists(), before);
        EXPECT_EQ(openAs<WzDbBlockReference>(references[0], WzDb::kForRead)->blockTableRecord(), first);
        EXPECT_EQ(unrestored([&] { pDb->redo(); }).first, eOk);
        EXPECT_EQ(lists(), changed);
        EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
        EXPECT_EQ(lists(), before);
    }
}

// A block reference's, a block's and a table's page cut at every byte fails
// the open and leaves the id paged; the whole page brings it back as it was.
TEST_F(WholeStateUndoTest, CutBlockAndReferencePagesFailAtEveryByte)
{
    const Kind kinds[] = {
        {"a block reference with attributes", "example_2018.dwg", "AcDbBlockReference", true, "AcDbAttribute"},
        {"a block record", "example_2018.dwg", "AcDbBlockTableRecord", true},
        {"a table", "2000/TS1.dwg", "AcDbTable", true},
    };
    for (const Kind& kind : kinds)
    {
        SCOPED_TRACE(kind.what);
        WzDbDatabase* pDb = drawing(kind.drawing);
        ASSERT_TRUE(pDb);
        const std::vector<WzDbObjectId> ids = objectsOf(pDb, kind);
        ASSERT_FALSE(ids.empty());
        const std::string before = settledStateOf(pDb, ids[0]);
        WzStaticRxObject<MemoryPageController> controller(pDb);
        const auto pPager = WzDbPager::create(&controller);
        ASSERT_TRUE(pPager);
        pPager->pageOut(ids[0]);
        ASSERT_EQ(ids[0].stub()->realObject(), nullptr);
        ASSERT_EQ(controller.m_pages.size(), 1u);
        std::string& page = controller.m_pages.begin()->second;
        expectCutPagesRefused(ids[0], page, [](std::size_t, std::size_t) { return std::size_t(1); });
        EXPECT_EQ(stateOf(pDb, ids[0]), before);
    }
}

// A block of thousands of entities, some erased, pages out and back with
// every entity, erased ones included, in order.
TEST_F(WholeStateUndoTest, ABlockOfThousandsOfEntitiesPagesBackWhole)
{
    WzDbDatabase* pDb = drawing("example_2018.dwg");
    ASSERT_TRUE(pDb);
    WzDbObjectId blockId;
    {
        const WzSmartPtr<WzDbBlockTableRecord> pBlock = WzDbBlockTableRecord::createObject();
        pBlock->setName(WzString(u"thousands"));
        blockId = openAs<WzDbSymbolTable>(pDb->blockTableId(), WzDb::kForWrite)->add(pBlock.get());
        for (int i = 0; i < 3000; ++i)
        {
            const WzSmartPtr<WzDbBlockReference> pEntity = WzDbBlockReference::createObject();
            const WzDbObjectId id = pBlock->appendEntity(pEntity.get());
            if (i % 7 == 0)
            {
                ASSERT_EQ(id.openOrThrow(WzDb::kForWrite)->erase(true), eOk);
            }
        }
    }
    const auto entities = [&] {
        std::vector<WzDbObjectId> out;
        const WzDbObjectPtr pBlock = blockId.openOrThrow(WzDb::kForRead);
        auto* pImpl = static_cast<WzDbBlockTableRecordImpl*>(WzDbObjectImpl::getImpl(pBlock.get()));
        const WzDbObjectIdArray all = pImpl->ids();
        for (std::uint32_t i = 0; i < all.length(); ++i) out.push_back(all[i]);
        return out;
    };
    const std::vector<WzDbObjectId> before = entities();
    ASSERT_EQ(before.size(), 3000u);
    WzStaticRxObject<MemoryPageController> controller(pDb);
    const auto pPager = WzDbPager::create(&controller);
    ASSERT_TRUE(pPager);
    pPager->pageOut(blockId);
    ASSERT_EQ(blockId.stub()->realObject(), nullptr);
    EXPECT_EQ(entities(), before);
}
} // namespace whole_state_undo

namespace whole_state_undo
{
// An entity not filed whole: an undo of a change of its fields alone is
// refused and names it, and the pager keeps it in memory.
TEST_F(WholeStateUndoTest, AnEntityNotFiledWholeRefusesAndIsNamed)
{
    const Kind& kind = kRefusing;
    WzDbDatabase* pDb = drawing(kind.drawing);
    ASSERT_TRUE(pDb);
    const PartlyFiledSolids solids(pDb);
    const std::vector<WzDbObjectId> ids = objectsOf(pDb, kind);
    ASSERT_FALSE(ids.empty());
    EXPECT_FALSE(ids[0].openOrThrow(WzDb::kForRead)->filesWholeState());
    pDb->startUndoRecord();
    ASSERT_EQ(ids.size(), 2u);
    change(pDb, ids);
    const auto [code, named] = unrestored([&] { pDb->undo(); });
    EXPECT_EQ(code, eNotImplementedYet);
    EXPECT_EQ(named, ids[0]);
    WzStaticRxObject<MemoryPageController> controller(pDb);
    const auto pPager = WzDbPager::create(&controller);
    ASSERT_TRUE(pPager);
    pPager->pageOut(ids[0]);
    EXPECT_NE(ids[0].stub()->realObject(), nullptr);
    EXPECT_TRUE(controller.m_pages.empty());
}
} // namespace whole_state_undo

namespace whole_state_undo
{
// The table entity is filed whole: an undo of a change of it (which
// regenerates its block) gives it back, and the pager pages it.
TEST_F(WholeStateUndoTest, TheTableComesBackThroughUndoAndPaging)
{
    const Kind kind = {"a table", "2000/TS1.dwg", "AcDbTable", true};
    WzDbDatabase* pDb = drawing(kind.drawing);
    ASSERT_TRUE(pDb);
    const std::vector<WzDbObjectId> ids = objectsOf(pDb, kind);
    ASSERT_FALSE(ids.empty());
    EXPECT_TRUE(ids[0].openOrThrow(WzDb::kForRead)->filesWholeState());
    const std::string before = settledStateOf(pDb, ids[0]);
    pDb->startUndoRecord();
    change(pDb, {ids[0]});
    const auto [code, named] = unrestored([&] { pDb->undo(); });
    EXPECT_EQ(code, eOk);
    EXPECT_EQ(named, WzDbObjectId());
    EXPECT_EQ(stateOf(pDb, ids[0]), before);
    WzStaticRxObject<MemoryPageController> controller(pDb);
    const auto pPager = WzDbPager::create(&controller);
    ASSERT_TRUE(pPager);
    pPager->pageOut(ids[0]);
    EXPECT_EQ(ids[0].stub()->realObject(), nullptr);
    EXPECT_EQ(controller.m_pages.size(), 1u);
    EXPECT_EQ(stateOf(pDb, ids[0]), before);
}
} // namespace whole_state_undo

namespace whole_state_undo
{
// A reference moved to a block it did not insert before, and in an inner
// transaction to another: aborting level by level, and an undo of the
// group, give each block its references back once, and the other block
// none. (The block is made before: the block table does not file its whole
// state, so a block added in the group is refused.)
TEST_F(WholeStateUndoTest, AReferenceMovedBetweenBlocksInNestedTransactionsComesBack)
{
    WzDbDatabase* pDb = drawing("example_2018.dwg");
    ASSERT_TRUE(pDb);
    const Kind kind = {"", "", "AcDbBlockReference", true};
    const std::vector<WzDbObjectId> references = objectsOf(pDb, kind);
    ASSERT_EQ(references.size(), 2u);
    const WzDbObjectId first = openAs<WzDbBlockReference>(references[0], WzDb::kForRead)->blockTableRecord();
    const WzDbObjectId second = openAs<WzDbBlockReference>(references[1], WzDb::kForRead)->blockTableRecord();
    const auto lists = [&] { return referenceListOf(first) + '|' + referenceListOf(second); };
    const auto makeBlock = [&](const char16_t* name) {
        const WzSmartPtr<WzDbBlockTableRecord> pBlock = WzDbBlockTableRecord::createObject();
        pBlock->setName(WzString(name));
        return openAs<WzDbSymbolTable>(pDb->blockTableId(), WzDb::kForWrite)->add(pBlock.get());
    };
    const auto moveTo = [&](const WzDbObjectId& blockId) {
        openAs<WzDbBlockReference>(references[0], WzDb::kForWrite)->setBlockTableRecord(blockId);
    };
    const WzDbObjectId made = makeBlock(u"made for the move");
    const std::string before = lists();
    for (const bool abort : {true, false})
    {
        SCOPED_TRACE(abort ? "aborted transactions" : "undo");
        if (abort)
            pDb->startTransaction();
        else
            pDb->startUndoRecord();
        moveTo(made);
        const std::string outer = lists() + '|' + referenceListOf(made);
        if (abort)
        {
            pDb->startTransaction();
            moveTo(second);
            EXPECT_EQ(referenceListOf(made), "");
            EXPECT_EQ(unrestored([&] { pDb->abortTransaction(); }).first, eOk);
            EXPECT_EQ(lists() + '|' + referenceListOf(made), outer);
            EXPECT_EQ(unrestored([&] { pDb->abortTransaction(); }).first, eOk);
        }
        else
        {
            EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
        }
        EXPECT_EQ(lists(), before);
        EXPECT_EQ(openAs<WzDbBlockReference>(references[0], WzDb::kForRead)->blockTableRecord(), first);
        EXPECT_EQ(referenceListOf(made), "");
    }
}
} // namespace whole_state_undo
