// The database's clone entry points (deep clone within a drawing, wblock
// clone into another), the standard objects they pair first, the numbered
// names of arriving scales, and purge with its reference counts.

#include "database/audit/NewDatabaseFixture.h"

#include <initializer_list>
#include <string>
#include <vector>

#include "database/cloning/WzDbCloneSupport.h"
#include "database/cloning/WzDbPurgeFiler.h"
#include "database/curves/WzDbLine.h"
#include "database/objectmodel/WzDbGraph.h"
#include "database/objectmodel/WzDbIdMapping.h"
#include "database/objectmodel/WzDbObjectIdGraphNode.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/objects/WzDbDictionary.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "database/symboltables/WzDbLinetypeTableRecord.h"

namespace clone_objects_test
{
using wztest::narrow;
using wztest::thrownCode;

// Builds small drawings in memory, runs the clone and purge entry points on them, and checks the
// results through object ids. The fixture's helpers add layers, blocks and lines and read a
// block's entities back in iteration order, so a test can compare whole id lists. A clone test
// passes a WzDbIdMappingImpl to an entry point and then asks that same mapping which copy belongs
// to which source object. A purge test passes in candidates and compares what is left in the list
// or graph. Tests work on m_pDb from the base fixture and create another drawing where two are
// needed.
WzDbObjectIdArray idsOf(std::initializer_list<WzDbObjectId> ids)
{
    WzDbObjectIdArray out;
    for (const WzDbObjectId& id : ids) out.append(id);
    return out;
}
// A std::vector compares with == element by element, so one EXPECT_EQ checks both the content and
// the order of a purge result.
std::vector<WzDbObjectId> listOf(const WzDbObjectIdArray& ids)
{
    return std::vector<WzDbObjectId>(ids.begin(), ids.end());
}

// GoogleTest constructs a new fixture object for each test. The helpers are static and take the
// drawing, block or id they work on, except newDrawing, which needs m_services to create a
// database.
class CloneObjectsTest : public NewDatabaseFixture
{
protected:
    // Callers use the new drawing's layer table, layer "0" and model space straight after this
    // returns, so the default objects have to be created here.
    WzDbDatabasePtr newDrawing()
    {
        WzDbDatabasePtr p(dynamic_cast<WzDbDatabase*>(m_services.createDatabase(true).get()));
        p->createDefaultObjects(0);
        return p;
    }
    // The write-opened table is a temporary that ends with the return statement, and pLayer goes
    // out of scope with the function. Callers keep only the id and open the layer again when they
    // need it.
    static WzDbObjectId addLayer(WzDbDatabase* pDb, const char16_t* name)
    {
        WzSmartPtr<WzDbLayerTableRecord> pLayer = WzDbLayerTableRecord::createObject();
        pLayer->setName(WzString(name));
        return checkedCast<WzDbSymbolTable>(pDb->layerTableId().openOrThrow(WzDb::kForWrite).get())
            ->add(pLayer.get());
    }
    static WzDbObjectId addBlock(WzDbDatabase* pDb, const char16_t* name)
    {
        WzSmartPtr<WzDbBlockTableRecord> pBlock = WzDbBlockTableRecord::createObject();
        pBlock->setName(WzString(name));
        return checkedCast<WzDbSymbolTable>(pDb->blockTableId().openOrThrow(WzDb::kForWrite).get())
            ->add(pBlock.get());
    }
    // x goes into both end points, so lines made with different values can be told apart: x = 2
    // gives a start of (2, 2, 3) and an end of (-4, 2, 0.5).
    static WzDbObjectId addLine(WzDbDatabase* pDb, const WzDbObjectId& block, const WzDbObjectId& layer,
                                double x)
    {
        WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
        pLine->setStartPoint(WzGePoint3d(x, 2, 3));
        pLine->setEndPoint(WzGePoint3d(-4, x, 0.5));
        // Appending comes first, so the line already belongs to the block's drawing when it is
        // given a layer id from that drawing.
        checkedCast<WzDbBlockTableRecord>(block.openOrThrow(WzDb::kForWrite).get())->appendEntity(pLine.get());
        // A null layer means the test does not care: the call is skipped and the line keeps the
        // layer it has.
        if (!layer.isNull()) pLine->setLayer(layer);
        (void)pDb;
        return pLine->objectId();
    }
    // Ids come back in the iterator's order. The clone tests depend on this when they expect the
    // first entity of the owner block to be the copy of the first id they passed.
    static std::vector<WzDbObjectId> entitiesOf(const WzDbObjectId& block)
    {
        std::vector<WzDbObjectId> out;
        const WzSmartPtr<WzDbBlockTableRecord> p = checkedCast<WzDbBlockTableRecord>(block.openOrThrow().get());
        for (WzDbObjectIteratorPtr it = p->newIterator(); !it->done(); it->step()) out.push_back(it->objectId());
        return out;
    }
    // The key must be set before lookup, which finds the pair by it and fills in the rest.
    // GoogleTest's ASSERT macros work only in functions returning void, so a missing key records a
    // failure here and the pair is still returned.
    static WzDbIdPair pairOf(const WzDbIdMapping& mapping, const WzDbObjectId& key)
    {
        WzDbIdPair pair;
        pair.m_key = key;
        EXPECT_TRUE(mapping.lookup(pair));
        return pair;
    }
    static std::string nameOf(const WzDbObjectId& id)
    {
        return narrow(checkedCast<WzDbSymbolTableRecord>(id.openOrThrow().get())->getName());
    }
};

TEST_F(CloneObjectsTest, NumberedNamesFormAndSplit)
{
    struct MakeCase
    {
        bool xref;
        int counter;
        const char* name;
    };
    // For an xref, counters 0 and 1 both give the bare suffix, and 3 gives "(3)". Without xref the
    // number is one less than the counter: 1 gives the plain name, 3 gives "_2", and the largest
    // int, 2147483647, gives "_2147483646".
    for (const MakeCase& c : std::vector<MakeCase>{{true, 1, "Plan_XREF"},
                                                   {true, 0, "Plan_XREF"},
                                                   {true, 3, "Plan_XREF(3)"},
                                                   {false, 1, "Plan"},
                                                   {false, 3, "Plan_2"},
                                                   {false, 2147483647, "Plan_2147483646"}})
        EXPECT_EQ(narrow(wzMakeNumberedName(WzString(u"Plan"), c.xref, c.counter)), c.name) << c.name;

    struct SplitCase
    {
        const char16_t* name;
        const char16_t* suffix;
        bool bracketed;
        bool split;
        const char* base;
        const char* digits;
    };
    // A bracketed name may end at the suffix or go on with digits in a closed pair of brackets, so
    // "Plan_XREF(12)" gives "Plan" and "12" while "Plan_XREF()" stays whole. An unbracketed one
    // needs digits and nothing else after the suffix, so "Plan_1x" stays whole. In both forms
    // something must stand before the suffix, which rules out "_5" and "_XREF(2)".
    for (const SplitCase& c : std::vector<SplitCase>{
             {u"Plan_XREF(12)", u"_XREF", true, true, "Plan", "12"},
             {u"Plan_XREF", u"_XREF", true, true, "Plan", ""},
             {u"S_XREF(1)", u"_XREF", true, true, "S", "1"},
             {u"Plan_XREF()", u"_XREF", true, false, "Plan_XREF()", ""},
             {u"_XREF(2)", u"_XREF", true, false, "_XREF(2)", ""},
             {u"Plan_XRE", u"_XREF", true, false, "Plan_XRE", ""},
             {u"Plan_XREF2)", u"_XREF", true, false, "Plan_XREF2)", ""},
             {u"Plan_7", u"_", false, true, "Plan", "7"},
             {u"S_12", u"_", false, true, "S", "12"},
             {u"Plan_1x", u"_", false, false, "Plan_1x", ""},
             {u"Plan", u"_", false, false, "Plan", ""},
             {u"_5", u"_", false, false, "_5", ""},
             // Ten digits do not fit a counter: the name stays whole.
             {u"Plan_1234567890", u"_", false, false, "Plan_1234567890", ""},
             {u"Plan_123456789", u"_", false, true, "Plan", "123456789"},
             {u"Plan_XREF(12345678901)", u"_XREF", true, false, "Plan_XREF(12345678901)", ""},
         })
    {
        // Both outputs start with junk so that each row also proves they are overwritten. When
        // there is no split, base must receive the whole name and digits must become empty.
        WzString base(u"junk"), digits(u"junk");
        EXPECT_EQ(wzSplitNumberedName(WzString(c.name), WzString(c.suffix), c.bracketed, base, digits), c.split)
            << narrow(WzString(c.name));
        EXPECT_EQ(narrow(base), c.base) << narrow(WzString(c.name));
        EXPECT_EQ(narrow(digits), c.digits) << narrow(WzString(c.name));
    }
}

TEST_F(CloneObjectsTest, StandardObjectsPairOntoTheDestinationsOnly)
{
    const WzDbDatabasePtr pDest = newDrawing();
    struct Case
    {
        int context;
        bool paperSpacePaired;
    };
    // Among the objects checked, paper space is the one whose pairing depends on the context: it
    // is paired for kDcObjects and left out for kDcWblkObjects.
    for (const Case& c : {Case{WzDbIdMapping::kDcObjects, true}, Case{WzDbIdMapping::kDcWblkObjects, false}})
    {
        WzDbIdMappingImpl mapping;
        // wzMapStandardObjects takes only the mapping, so both drawings and the context have to be
        // set on it before the call.
        mapping.setSourceDatabase(m_pDb.get());
        mapping.setDestinationDatabase(pDest.get());
        mapping.setCloneContext(c.context);
        wzMapStandardObjects(mapping);
        for (const auto& [from, to] : std::vector<std::pair<WzDbObjectId, WzDbObjectId>>{
                 {m_pDb->layerTableId(), pDest->layerTableId()},
                 {m_pDb->layerZeroId(), pDest->layerZeroId()},
                 {m_pDb->blockTableId(), pDest->blockTableId()},
                 {m_pDb->modelSpaceBlockId(), pDest->modelSpaceBlockId()},
                 {m_pDb->continuousLinetypeId(), pDest->continuousLinetypeId()},
                 {m_pDb->byLayerLinetypeId(), pDest->byLayerLinetypeId()},
                 {m_pDb->namedObjectsDictionaryId(), pDest->namedObjectsDictionaryId()}})
        {
            const WzDbIdPair pair = pairOf(mapping, from);
            EXPECT_EQ(pair.m_value, to);
            // The value is an object the destination already had, not a copy, so m_bCloned must be
            // false. Its owner needs no translation either, so m_bOwnerXlated is already true.
            EXPECT_FALSE(pair.m_bCloned);
            EXPECT_TRUE(pair.m_bOwnerXlated);
        }
        // This calls lookup directly because pairOf would record a failure for a missing key, and
        // in one of the two cases the key has to be missing.
        WzDbIdPair paper;
        paper.m_key = m_pDb->paperSpaceBlockId();
        EXPECT_EQ(mapping.lookup(paper), c.paperSpacePaired) << c.context;
    }
    // A drawing mapped onto itself gets no pairs; no source is an error.
    WzDbIdMappingImpl self;
    // Only the source is set. A mapping with no destination counts as one that stays within the
    // source drawing.
    self.setSourceDatabase(m_pDb.get());
    wzMapStandardObjects(self);
    EXPECT_EQ(self.size(), 0u);
    WzDbIdMappingImpl none;
    EXPECT_EQ(thrownCode([&] { wzMapStandardObjects(none); }), eNoDatabase);
}

TEST_F(CloneObjectsTest, WblockCloneRefusesBadArgumentsBeforeAnythingChanges)
{
    const WzDbDatabasePtr pDest = newDrawing();
    const WzDbObjectId line = addLine(m_pDb.get(), m_pDb->modelSpaceBlockId(), WzDbObjectId(), 1);
    const WzDbObjectIdArray ids = idsOf({line});
    const WzDbObjectId owner = pDest->modelSpaceBlockId();
    {
        // An empty list with a fresh mapping: nothing, even without owner.
        WzDbIdMappingImpl mapping;
        EXPECT_EQ(thrownCode([&] { m_pDb->wblockCloneObjects({}, WzDbObjectId(), mapping, 1); }), eOk);
        // A call with nothing to do must not tie the mapping to a source drawing, even though the
        // missing owner would otherwise be refused.
        EXPECT_EQ(mapping.sourceDatabase(), nullptr);
    }
    struct Case
    {
        const char* what;
        WzDbObjectId owner;
        int mode;
        bool otherDestination;
        WzResult code;
    };
    const WzDbDatabasePtr pThird = newDrawing();
    // Each row spoils one argument and keeps the others good, so the expected code can come from
    // that argument alone. In the last row the mapping already names pThird as its destination
    // while the owner lies in pDest, and the disagreement gives eWrongDatabase.
    for (const Case& c : std::vector<Case>{{"null owner", WzDbObjectId(), 1, false, eOwnerNotSet},
                                           {"mode 3", owner, 3, false, eInvalidInput},
                                           {"mode 0", owner, 0, false, eInvalidInput},
                                           {"mode 6", owner, 6, false, eInvalidInput},
                                           {"another destination", owner, 1, true, eWrongDatabase}})
    {
        WzDbIdMappingImpl mapping;
        if (c.otherDestination) mapping.setDestinationDatabase(pThird.get());
        EXPECT_EQ(thrownCode([&] { m_pDb->wblockCloneObjects(ids, c.owner, mapping, c.mode); }), c.code) << c.what;
        // A refused call must add no pairs, not even those of the standard objects, so the
        // arguments have to be checked before the mapping is filled.
        EXPECT_EQ(mapping.size(), 0u) << c.what;
    }
    // Checked once after the loop, these two cover all the refusals together: no line reached the
    // destination's model space, and no transaction was left open there.
    EXPECT_EQ(entitiesOf(owner).size(), 0u);
    EXPECT_EQ(pDest->numActiveTransactions(), 0);
}

TEST_F(CloneObjectsTest, WblockCloneCarriesEntitiesAndTheirRecordsIntoAnotherDrawing)
{
    const WzDbObjectId walls = addLayer(m_pDb.get(), u"WALLS");
    const WzDbObjectId zero = m_pDb->layerZeroId();
    const WzDbObjectId a = addLine(m_pDb.get(), m_pDb->modelSpaceBlockId(), walls, 1);
    const WzDbObjectId b = addLine(m_pDb.get(), m_pDb->modelSpaceBlockId(), zero, 2);
    const WzDbDatabasePtr pDest = newDrawing();
    // The destination's layer has a different name, so WALLS finds no namesake there and has to
    // arrive as a new record.
    const WzDbObjectId destWalls = addLayer(pDest.get(), u"walls-other");

    WzDbIdMappingImpl mapping;
    // Two calls on one mapping, the first deferring: one transaction.
    m_pDb->wblockCloneObjects(idsOf({a}), pDest->modelSpaceBlockId(), mapping, 1, true);
    // The last argument of the first call leaves the destination's transaction open for more
    // objects. The second call, made on the same mapping without it, brings the count back to 0.
    EXPECT_EQ(pDest->numActiveTransactions(), 1);
    // The test never set a context, so this value was put on the mapping by wblockCloneObjects.
    EXPECT_EQ(mapping.cloneContext(), WzDbIdMapping::kDcWblkObjects);
    m_pDb->wblockCloneObjects(idsOf({b}), pDest->modelSpaceBlockId(), mapping, 1);
    EXPECT_EQ(pDest->numActiveTransactions(), 0);

    const std::vector<WzDbObjectId> placed = entitiesOf(pDest->modelSpaceBlockId());
    // An ASSERT is needed here because the next lines index placed[0] and placed[1], which a
    // shorter vector would not have.
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[0], pairOf(mapping, a).m_value);
    EXPECT_EQ(placed[1], pairOf(mapping, b).m_value);
    // WALLS was not among the ids passed in. It has a pair because line a refers to it, and the
    // copied line needs a layer in its own drawing.
    const WzDbObjectId wallsCopy = pairOf(mapping, walls).m_value;
    ASSERT_EQ(wallsCopy.database(), pDest.get());
    EXPECT_NE(wallsCopy, destWalls);
    EXPECT_EQ(nameOf(wallsCopy), "WALLS");
    // The copied record is owned by the destination's layer table, which is what the pairing of
    // one drawing's layer table onto the other's gives for its owner.
    EXPECT_EQ(wallsCopy.stub()->ownerId(), pDest->layerTableId());
    for (std::size_t i = 0; i < placed.size(); ++i)
    {
        const WzSmartPtr<WzDbLine> pLine = checkedCast<WzDbLine>(placed[i].openOrThrow().get());
        EXPECT_EQ(pLine->ownerId(), pDest->modelSpaceBlockId());
        EXPECT_FALSE(pLine->isCloneInProgress());
        // The sources were made with x = 1 and x = 2, so the copy at index i must start at (i + 1,
        // 2, 3).
        EXPECT_TRUE(pLine->startPoint().isEqualTo(WzGePoint3d(double(i + 1), 2, 3)));
        // Layer "0" maps onto the destination's own.
        EXPECT_EQ(pLine->layerId(), i == 0 ? wallsCopy : pDest->layerZeroId());
    }
    // The source drawing is unchanged.
    EXPECT_EQ(entitiesOf(m_pDb->modelSpaceBlockId()), (std::vector<WzDbObjectId>{a, b}));
    EXPECT_EQ(checkedCast<WzDbLine>(a.openOrThrow().get())->layerId(), walls);
}

TEST_F(CloneObjectsTest, DeepCloneCopiesIntoABlockOfTheSameDrawing)
{
    const WzDbObjectId walls = addLayer(m_pDb.get(), u"WALLS");
    const WzDbObjectId a = addLine(m_pDb.get(), m_pDb->modelSpaceBlockId(), walls, 1);
    const WzDbObjectId b = addLine(m_pDb.get(), m_pDb->modelSpaceBlockId(), walls, 2);
    const WzDbObjectId block = addBlock(m_pDb.get(), u"COPY");
    const WzDbDatabasePtr pOther = newDrawing();

    struct Case
    {
        const char* what;
        WzDbObjectId owner;
        // Null leaves the mapping's source unset, which is allowed. If a drawing is set
        // beforehand, it must be the one deepCloneObjects is called on.
        WzDbDatabase* pMappedSource;
        WzResult code;
    };
    for (const Case& c : std::vector<Case>{{"null owner", WzDbObjectId(), nullptr, eOwnerNotSet},
                                           {"owner elsewhere", pOther->modelSpaceBlockId(), nullptr, eWrongDatabase},
                                           {"mapping elsewhere", block, pOther.get(), eWrongDatabase}})
    {
        WzDbIdMappingImpl mapping;
        mapping.setSourceDatabase(c.pMappedSource);
        EXPECT_EQ(thrownCode([&] { m_pDb->deepCloneObjects(idsOf({a}), c.owner, mapping); }), c.code)
            << c.what;
    }
    // The third row passed a valid owner block, so a check made too late would have left a copy in
    // it.
    EXPECT_TRUE(entitiesOf(block).empty());

    WzDbIdMappingImpl mapping;
    // Line a is listed twice but is copied once, as a source object has one pair in the mapping.
    // Three ids therefore give two copies, in the order in which the sources were first listed.
    m_pDb->deepCloneObjects(idsOf({a, b, a}), block, mapping);
    const std::vector<WzDbObjectId> copies = entitiesOf(block);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0], pairOf(mapping, a).m_value);
    EXPECT_EQ(copies[1], pairOf(mapping, b).m_value);
    for (const WzDbObjectId& copy : copies)
    {
        // The pointer to a record of the same drawing stays as it is.
        EXPECT_EQ(checkedCast<WzDbLine>(copy.openOrThrow().get())->layerId(), walls);
        EXPECT_EQ(copy.stub()->ownerId(), block);
    }
    EXPECT_EQ(entitiesOf(m_pDb->modelSpaceBlockId()), (std::vector<WzDbObjectId>{a, b}));
    EXPECT_EQ(m_pDb->numActiveTransactions(), 0);
}

// A clone that called itself once per owned object would go thousands of calls deep on this chain
// and could run out of stack. A regression may therefore show up as a crash, not as a failed
// check.
TEST_F(CloneObjectsTest, DeepCloneOfALongOwnershipChainTakesNoDeepRecursion)
{
    // Dictionaries nested each in the one before.
    const int depth = 5000;
    WzSmartPtr<WzDbDictionary> pTop = WzDbDictionary::createObject();
    const WzDbObjectId top = checkedCast<WzDbDictionary>(
                                 m_pDb->namedObjectsDictionaryId().openOrThrow(WzDb::kForWrite).get())
                                 ->setAt(WzString(u"TOP"), pTop.get());
    // Ends this function's hold on the new dictionary before the loop opens it again for write
    // through its id. In the loop, p ends with each pass for the same effect.
    pTop = nullptr;
    // parent moves to the dictionary just added, so each pass goes one level deeper and the same
    // key "N" can be used at every level.
    WzDbObjectId parent = top;
    for (int i = 0; i < depth; ++i)
    {
        WzSmartPtr<WzDbDictionary> p = WzDbDictionary::createObject();
        parent = checkedCast<WzDbDictionary>(parent.openOrThrow(WzDb::kForWrite).get())->setAt(WzString(u"N"), p.get());
    }
    WzDbIdMappingImpl mapping;
    m_pDb->deepCloneObjects(idsOf({top}), m_pDb->namedObjectsDictionaryId(), mapping);
    // TOP and its 5000 descendants have one pair each, 5001 in all. Cloning within one drawing
    // adds no pairs for standard objects.
    EXPECT_EQ(mapping.size(), std::size_t(depth + 1));
    WzDbObjectId at = pairOf(mapping, top).m_value;
    int steps = 0;
    // Follows the copies down by key until getAt gives a null id, which marks the innermost
    // dictionary.
    for (WzDbObjectId next;
         !(next = checkedCast<WzDbDictionary>(at.openOrThrow().get())->getAt(WzString(u"N"))).isNull(); at = next)
    {
        // Each copy must be owned by the copy above it, not by a source dictionary. The ASSERT
        // stops the walk at the first broken link.
        ASSERT_EQ(next.stub()->ownerId(), at);
        ++steps;
    }
    EXPECT_EQ(steps, depth);
}

TEST_F(CloneObjectsTest, PurgeKeepsOnlyWhatNothingInUseRefersToHard)
{
    const WzDbObjectId used = addLayer(m_pDb.get(), u"USED");
    const WzDbObjectId unused = addLayer(m_pDb.get(), u"UNUSED");
    const WzDbObjectId byErased = addLayer(m_pDb.get(), u"BY_ERASED");
    addLine(m_pDb.get(), m_pDb->modelSpaceBlockId(), used, 1);
    // This line is the only user of BY_ERASED and is erased next, so its reference must no longer
    // count and the layer must come out as purgeable.
    const WzDbObjectId gone = addLine(m_pDb.get(), m_pDb->modelSpaceBlockId(), byErased, 2);
    ASSERT_EQ(gone.openOrThrow(WzDb::kForWrite)->erase(true), eOk);
    const WzDbObjectId zero = m_pDb->layerZeroId();

    // Layer "0" is listed although no line here is put on it. It must still be held back from
    // purging.
    const WzDbObjectIdArray all = idsOf({used, unused, byErased, zero});
    for (int round = 0; round < 2; ++round)
    {
        // Two walks in a row agree: no mark outlives one.
        WzDbObjectIdArray ids = all;
        // purge edits the list in place by taking out the ids that must stay. Four ids go in, and
        // UNUSED and BY_ERASED come back in their original order.
        m_pDb->purge(ids);
        EXPECT_EQ(listOf(ids), (std::vector<WzDbObjectId>{unused, byErased})) << round;
    }
    // These flag bits must be clear again after a walk, or the next one would take old marks for
    // its own.
    for (const WzDbObjectId& id : all) EXPECT_EQ(id.stub()->flags() & 0x60u, 0u);

    // An unused record becomes purgeable no longer once an entity uses it.
    addLine(m_pDb.get(), m_pDb->modelSpaceBlockId(), unused, 3);
    // Starts again from all four ids, because each purge shortens the list it is given.
    WzDbObjectIdArray ids = all;
    m_pDb->purge(ids);
    EXPECT_EQ(listOf(ids), (std::vector<WzDbObjectId>{byErased}));

    // The counts: a listed id twice counts into its later counter.
    std::vector<std::uint32_t> counts(4, 0);
    // counts needs one element per listed id, at the same position. USED stands at 0 and 2, and
    // its single line is counted at 2. UNUSED has 1 from the line added just above, and BY_ERASED
    // has 0 because its line is erased, which gives {0, 1, 1, 0}.
    m_pDb->countHardReferences(idsOf({used, unused, used, byErased}), counts.data());
    EXPECT_EQ(counts, (std::vector<std::uint32_t>{0, 1, 1, 0}));
    // A null counter array and, below, an empty list are both valid input and must simply return.
    m_pDb->countHardReferences(idsOf({used}), nullptr);
    WzDbObjectIdArray none;
    m_pDb->purge(none);
    EXPECT_TRUE(none.isEmpty());
}

TEST_F(CloneObjectsTest, PurgeOverAGraphTurnsReferencesWithinItIntoEdges)
{
    // A layer whose linetype only it uses: both purgeable together.
    WzSmartPtr<WzDbLinetypeTableRecord> pType = WzDbLinetypeTableRecord::createObject();
    pType->setName(WzString(u"DASHED"));
    const WzDbObjectId dashed =
        checkedCast<WzDbSymbolTable>(m_pDb->linetypeTableId().openOrThrow(WzDb::kForWrite).get())->add(pType.get());
    pType = nullptr;
    const WzDbObjectId walls = addLayer(m_pDb.get(), u"WALLS");
    // The linetype's only reference comes from a layer that is itself a candidate, and such a
    // reference must not keep it in the drawing.
    checkedCast<WzDbLayerTableRecord>(walls.openOrThrow(WzDb::kForWrite).get())->setLinetypeObjectId(dashed);
    const WzDbObjectId used = addLayer(m_pDb.get(), u"USED");
    addLine(m_pDb.get(), m_pDb->modelSpaceBlockId(), used, 1);

    // The nodes go in as walls, dashed, used, and the expected lists below rely on that order.
    // pNode ends with each pass, so afterwards the nodes are reached through the graph.
    const auto graphOf = [&](WzDbGraph& graph) {
        for (const WzDbObjectId& id : {walls, dashed, used})
        {
            const WzDbObjectIdGraphNodePtr pNode = WzDbObjectIdGraphNode::createNode(id);
            graph.appendNode(pNode.get());
        }
    };
    // The static_cast is valid because graphOf is the only code that fills these graphs, and it
    // appends WzDbObjectIdGraphNode objects alone.
    const auto idsLeft = [](const WzDbGraph& graph) {
        std::vector<WzDbObjectId> out;
        for (std::uint32_t i = 0; i < graph.numNodes(); ++i)
            out.push_back(static_cast<WzDbObjectIdGraphNode*>(graph.node(i))->nodeObjectId());
        return out;
    };
    {
        WzDbGraph graph;
        graphOf(graph);
        m_pDb->purge(graph);
        EXPECT_EQ(idsLeft(graph), (std::vector<WzDbObjectId>{walls, dashed}));
        // The layer's linetype became an edge between the two.
        ASSERT_EQ(graph.numNodes(), 2u);
        // The edge runs from the referring object to the one it refers to, here from the layer at
        // node 0 to the linetype at node 1.
        ASSERT_EQ(graph.node(0)->outgoing().length(), 1u);
        EXPECT_EQ(graph.node(0)->outgoing()[0], graph.node(1));
        graph.releaseNodes();
    }
    // A line on the linetype puts it in use from outside the graph.
    const WzDbObjectId line = addLine(m_pDb.get(), m_pDb->modelSpaceBlockId(), WzDbObjectId(), 2);
    checkedCast<WzDbLine>(line.openOrThrow(WzDb::kForWrite).get())->setLinetype(dashed);
    WzDbGraph graph;
    // A new graph is filled because the first purge removed a node from its own.
    graphOf(graph);
    m_pDb->purge(graph);
    // The line's reference comes from outside the graph, so dashed is in use and drops out. WALLS
    // stays purgeable, since referring to something in use does not put the layer itself in use.
    EXPECT_EQ(idsLeft(graph), (std::vector<WzDbObjectId>{walls}));
    graph.releaseNodes();
}

TEST_F(CloneObjectsTest, AnOwnershipCycleInAnotherDrawingEndsTheWalk)
{
    // Two dictionaries of another drawing owning each other.
    const WzDbDatabasePtr pOther = newDrawing();
    WzSmartPtr<WzDbDictionary> pFirst = WzDbDictionary::createObject();
    const WzDbObjectId first = checkedCast<WzDbDictionary>(
                                   pOther->namedObjectsDictionaryId().openOrThrow(WzDb::kForWrite).get())
                                   ->setAt(WzString(u"FIRST"), pFirst.get());
    pFirst = nullptr;
    WzSmartPtr<WzDbDictionary> pSecond = WzDbDictionary::createObject();
    const WzDbObjectId second =
        checkedCast<WzDbDictionary>(first.openOrThrow(WzDb::kForWrite).get())->setAt(WzString(u"SECOND"), pSecond.get());
    pSecond = nullptr;
    {
        // The second names the first as its own entry too.
        const WzSmartPtr<WzDbDictionary> p = checkedCast<WzDbDictionary>(second.openOrThrow(WzDb::kForWrite).get());
        // Entering the first dictionary under "BACK" closes the loop: first owns second, and
        // second now owns first. A walk that followed ownership without noticing repeats would
        // never end.
        p->setAt(WzString(u"BACK"), first.openOrThrow(WzDb::kForWrite).get());
    }
    const WzDbObjectId used = addLayer(m_pDb.get(), u"USED");
    // The filer is made for m_pDb, but its first reference leads into pOther, so the walk meets
    // the cycle in a drawing that is not its own.
    WzStaticRxObject<WzDbPurgeFiler> filer(m_pDb.get());
    filer.addReference(first, WzDb::kHardOwnershipRef);
    filer.addReference(used, WzDb::kHardPointerRef);
    filer.walk();
    // The layer of the filer's own drawing must be marked although the other reference leads into
    // a foreign cycle.
    EXPECT_TRUE(WzDbPurgeFiler::isReferenced(used));
    // Objects of the other drawing carry no marks of this walk.
    EXPECT_EQ(first.stub()->flags() & 0x60u, 0u);
    EXPECT_EQ(second.stub()->flags() & 0x60u, 0u);
}

} // namespace clone_objects_test
