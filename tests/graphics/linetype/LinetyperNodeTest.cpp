// The classic linetyper's node part (state words, per-linetype cache,
// relinking) and the redirection node in front of it.

#include <cmath>

#include "graphics/conveyor/ConveyorTestSink.h"
#include "gi/conveyor/WzGiCreateByClass.h"
#include "gi/linetype/WzGiLinetypeRedirImpl.h"
#include "gi/linetype/WzGiLinetyperImpl.h"
#include "graphics/linetype/LinetypeFixture.h"
#include "runtime/errors/WzError.h"

namespace linetype_test
{
namespace
{
// One source feeds one linetyper node that writes to a recording sink, so a test can tell from the
// source's destination alone whether geometry goes through the node or past it.
class LinetyperNodeTest : public GiModuleTest
{
protected:
    // The records must have their flags and dashes before a test sets a linetype, since the node
    // reads them when it opens the record. The record named empty keeps its defaults on purpose:
    // no dashes and no flags.
    void SetUp() override
    {
        byLayer.flags = 0x10000;
        byBlock.flags = 0x8000;
        continuous.flags = 0x20000;
        // The stated length agrees with the dashes: 0.25 drawn plus 0.25 of gap gives 0.5. Scaled
        // lengths in the tests start from this number.
        dashed.dashes = {dash(0.25), dash(-0.25)};
        dashed.patternLength = 0.5;
        fitted.dashes = {dash(1), dash(-1)};
        fitted.flags = 0x40000;
        nanDash.dashes = {dash(1), dash(std::nan(""))};
        symbol.flags = 0x100000;
        for (FakeLinetypeRecord* p : {&byLayer, &byBlock, &continuous, &empty, &dashed, &fitted, &nanDash, &symbol})
            context.records.add(*p);
        pNode = wzGiCreateByClass<WzGiLinetyper>();
        node().setDrawContext(&context);
        node().input().addSource(source);
        node().output().setDestination(sink);
    }
    // The downcast relies on the class creating a WzGiLinetyperImpl; static_cast checks nothing at
    // run time.
    WzGiLinetyperImpl& node() { return *static_cast<WzGiLinetyperImpl*>(pNode.get()); }
    // What the source feeds now.
    WzGiConveyorGeometry* fed() { return &source.destination(); }
    // The node seen as conveyor geometry, reached through its simplifier base so that the pointer
    // can be compared with fed().
    WzGiConveyorGeometry* own() { return static_cast<WzGiGeometrySimplifier*>(&node()); }

    RecordsConveyorContext context;
    FakeLinetypeRecord byLayer, byBlock, continuous, empty, dashed, fitted, nanDash, symbol;
    WzGiLinetyperPtr pNode;
    WzGiConveyorEntryPoint source;
    RecordingSink sink;
};

// All rows run on one node, so each one also proves that state bits left by the row before do not
// leak into the next answer.
TEST_F(LinetyperNodeTest, StateWordsOfTheRecords)
{
    struct Case
    {
        const char* name;
        const FakeLinetypeRecord* record;
        double scale;
        double threshold;
        // The expected answer of setLinetype. 0x220000 is 0x200000 and 0x20000 together, the
        // answer for a linetype without a usable pattern; 0x200000 alone is a good pattern that is
        // too short for the threshold.
        std::uint32_t state;
    } cases[] = {
        {"ByLayer", &byLayer, 1, 0, 0x10000},
        {"ByBlock", &byBlock, 1, 0, 0x8000},
        {"Continuous", &continuous, 1, 0, 0x220000},
        {"empty record", &empty, 1, 0, 0x220000},
        {"dashed", &dashed, 1, 0, 0},
        {"scale to fit", &fitted, 1, 0, 0x40000},
        // pattern 0.5 at scale 2 is 1.0 long
        {"threshold 5", &dashed, 2, 5, 0x200000},
        {"threshold 0.5", &dashed, 2, 0.5, 0},
        // hostile: no pattern at all
        {"NaN dash", &nanDash, 1, 0, 0x220000},
        {"scale -1", &dashed, -1, 0, 0x220000},
        {"scale NaN", &dashed, std::nan(""), 0, 0x220000},
        {"scale infinite", &dashed, HUGE_VAL, 0, 0x220000},
        {"unopened id", nullptr, 1, 0, 0x220000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The address of the table belongs to no record, so its id cannot be opened through the
        // context. This makes the "unopened id" row.
        const WzDbObjectId id = c.record ? idOf(c.record) : idOf(&cases);
        EXPECT_EQ(node().setLinetype(id, c.scale, c.threshold), c.state);
        // The mask joins 0x200000, 0x20000, 0x10000 and 0x8000. Any one of them sends geometry
        // past the node: "threshold 5" passes by 0x200000 alone, while "scale to fit" with 0x40000
        // does not.
        const bool passes = (c.state & 0x238000) != 0;
        // An implication written as an equality: if passes is true the pointer must be null,
        // otherwise both sides are the same expression.
        EXPECT_EQ(node().optionalGeometry() == nullptr, passes || node().optionalGeometry() == nullptr);
        if (passes)
        {
            EXPECT_EQ(node().optionalGeometry(), nullptr);
            EXPECT_EQ(fed(), &sink);
        }
        else
            EXPECT_EQ(fed(), node().optionalGeometry() ? own() : &sink);
    }
}

// The scaled pattern length is compared with the threshold: 0.5 at scale 2 is 1.0, which is enough
// for 0.5 but not for 5.
TEST_F(LinetyperNodeTest, ThresholdDecidesWhetherTheApplierGetsThePattern)
{
    node().setLinetype(idOf(&dashed), 2, 0.5);
    EXPECT_DOUBLE_EQ(node().applier().patternLength(), 1.0);
    EXPECT_EQ(node().applier().linetypeScale(), 2.0);
    // Plants a pattern and scale that no record has. If the scale still reads 3.0 later, the node
    // has not written to the applier. Other tests use the same marker.
    node().applier().setLinetypeUnchecked(pattern({7, -7}), 3.0);
    // Too small: the applier keeps what it has.
    EXPECT_EQ(node().setLinetype(idOf(&dashed), 2, 5), 0x200000u);
    EXPECT_EQ(node().applier().linetypeScale(), 3.0);
}

// Counts how often the record is opened and uses the marker scale to see whether the applier was
// written again.
TEST_F(LinetyperNodeTest, SameLinetypeTwiceOpensOnceAndHandsThePatternAgainOnlyWithoutCache)
{
    node().setLinetype(idOf(&dashed), 1, 0);
    node().applier().setLinetypeUnchecked(pattern({7, -7}), 3.0);
    node().setLinetype(idOf(&dashed), 1, 0);
    EXPECT_EQ(dashed.attributeCalls, 1);
    // The marker is gone although the record was opened only once: without the cache, repeating a
    // linetype hands over the pattern already read.
    EXPECT_EQ(node().applier().linetypeScale(), 1.0);
    EXPECT_DOUBLE_EQ(node().applier().patternLength(), 0.5);

    node().enableCache();
    node().setLinetype(idOf(&dashed), 1, 0);
    // The current linetype was read before the cache was on, so the first call afterwards opens
    // the record once more.
    EXPECT_EQ(dashed.attributeCalls, 2);
    node().applier().setLinetypeUnchecked(pattern({7, -7}), 3.0);
    node().setLinetype(idOf(&dashed), 1, 0);
    EXPECT_EQ(node().applier().linetypeScale(), 3.0);
    // Another linetype and back: restored from the cache, not opened.
    node().setLinetype(idOf(&fitted), 1, 0);
    // The new scale applies to the cached pattern: 0.5 at scale 4 gives a length of 2.0, with no
    // third opening.
    EXPECT_EQ(node().setLinetype(idOf(&dashed), 4, 0), 0u);
    EXPECT_EQ(dashed.attributeCalls, 2);
    EXPECT_EQ(fitted.attributeCalls, 1);
    EXPECT_EQ(node().applier().linetypeScale(), 4.0);
    EXPECT_DOUBLE_EQ(node().applier().patternLength(), 2.0);
    EXPECT_EQ(node().cacheSize(), 2u);
}

// What must survive in the cache is the ratio 3, not the product. The first call gives 2 * 3 = 6;
// the return at scale 5 must give 15 without opening the record again.
TEST_F(LinetyperNodeTest, CacheKeepsTheRecordsScaleRatio)
{
    dashed.scaleFactor = 3.0;
    node().enableCache();
    node().setLinetype(idOf(&dashed), 2, 0);
    EXPECT_DOUBLE_EQ(node().effectiveLinetypeScale(), 6.0);
    node().setLinetype(idOf(&fitted), 1, 0);
    node().setLinetype(idOf(&dashed), 5, 0);
    EXPECT_EQ(dashed.attributeCalls, 1);
    EXPECT_DOUBLE_EQ(node().effectiveLinetypeScale(), 15.0);
    EXPECT_DOUBLE_EQ(node().applier().linetypeScale(), 15.0);
    // A cached entry met with a hostile scale is still no pattern.
    EXPECT_EQ(node().setLinetype(idOf(&dashed), -5, 0), 0x220000u);
}

TEST_F(LinetyperNodeTest, CacheMetFirstAtATinyOrZeroScaleKeepsTheRecordsRatio)
{
    // The record triples the scale. Met first at a scale where the product
    // differs from it by less than the tolerance (or at 0, where no ratio
    // shows), a later scale must still come out tripled, as without the
    // cache.
    dashed.scaleFactor = 3.0;
    for (const double first : {1e-12, 0.0, 1e-300})
    {
        SCOPED_TRACE(first);
        // Matters on the first pass only, as enabling again keeps the entries. The clearing below
        // makes each value the first scale that the cache meets.
        node().enableCache();
        node().clearCache();
        node().setLinetype(idOf(&dashed), first, 0);
        // Setting another linetype in between makes the next call a return to a cached entry
        // instead of a repeat of the current linetype.
        node().setLinetype(idOf(&fitted), 1, 0);
        node().setLinetype(idOf(&dashed), 5, 0);
        EXPECT_DOUBLE_EQ(node().effectiveLinetypeScale(), 15.0);
        EXPECT_DOUBLE_EQ(node().applier().linetypeScale(), 15.0);
    }
}

// Follows the count of record openings through enabling, disabling and clearing, as the count
// shows when remembered data has been dropped.
TEST_F(LinetyperNodeTest, EnableAndDisableCache)
{
    node().enableCache();
    EXPECT_TRUE(node().isCacheEnabled());
    node().setLinetype(idOf(&dashed), 1, 0);
    ASSERT_EQ(node().cacheSize(), 1u);
    // Enabling an enabled cache must not empty it.
    node().enableCache();
    EXPECT_EQ(node().cacheSize(), 1u);
    node().disableCache();
    EXPECT_FALSE(node().isCacheEnabled());
    EXPECT_EQ(node().cacheSize(), 0u);
    // Cleared: the next call reads the record again.
    node().setLinetype(idOf(&dashed), 1, 0);
    EXPECT_EQ(dashed.attributeCalls, 2);
    // Without the cache disabling does nothing.
    node().disableCache();
    // Still the current linetype, so the count stays at 2. This shows that the second disabling
    // cleared nothing.
    node().setLinetype(idOf(&dashed), 1, 0);
    EXPECT_EQ(dashed.attributeCalls, 2);
    // Clearing works with the cache off too: it forgets the current linetype, so the next call
    // opens the record a third time.
    node().clearCache();
    EXPECT_TRUE(node().currentLinetypeId().isNull());
    node().setLinetype(idOf(&dashed), 1, 0);
    EXPECT_EQ(dashed.attributeCalls, 3);
    // The answer never carries the node's own bits.
    node().enableCache();
    node().disable();
    EXPECT_EQ(node().setLinetype(idOf(&fitted), 1, 0), 0x40000u);
    // With the cache on and the node disabled, both bits of 0xC00000 stand in the state word, yet
    // the answer above is the record's plain 0x40000.
    EXPECT_EQ(node().stateWord() & 0xC00000u, 0xC00000u);
}

// A stated length is taken as it is, even 7 for dashes that add up to 3. A tiny one such as 1e-11
// clears the valid flag, and the length is then summed from the dashes: 1 + 2 = 3, gaps counted by
// size.
TEST_F(LinetyperNodeTest, SetPatternLengthTinyAsksForTheSum)
{
    WzGiLinetyperImpl::LinetypeTraitsPart& traits =
        static_cast<WzGiLinetyperImpl::LinetypeTraitsPart&>(node().linetypeTraits());
    const WzLinetypeDash dashes[] = {dash(1), dash(-2)};
    traits.setDashes(dashes, 2);
    traits.setPatternLength(7);
    EXPECT_EQ(traits.patternLength(), 7.0);
    traits.setPatternLength(1e-11);
    EXPECT_EQ(node().currentLinetype().m_flags & WzGiLinetype::kPatternLengthValid, 0u);
    EXPECT_EQ(traits.patternLength(), 3.0);
    EXPECT_EQ(traits.dashes().length(), 2u);
    traits.setScale(2.5);
    EXPECT_EQ(traits.scale(), 2.5);
}

TEST_F(LinetyperNodeTest, SymbolBasedLinetypeLeavesApplierAndRoutingAlone)
{
    node().setLinetype(idOf(&continuous), 1, 0);
    ASSERT_EQ(fed(), &sink);
    node().applier().setLinetypeUnchecked(pattern({7, -7}), 3.0);
    // Moves the source to a place the node would not choose here, so that any relinking by the
    // next call would show.
    source.setDestination(WzGiEmptyGeometry::kVoid());
    EXPECT_EQ(node().setLinetype(idOf(&symbol), 1, 0), 0x100000u);
    EXPECT_EQ(node().applier().linetypeScale(), 3.0);
    EXPECT_EQ(fed(), &WzGiEmptyGeometry::kVoid());
    // The bit was set by the continuous linetype before and must not remain for the symbol-based
    // one.
    EXPECT_EQ(node().stateWord() & 0x200000u, 0u);
}

// Disabling must reach the source at once, without another setLinetype, even though the dashed
// linetype stays set.
TEST_F(LinetyperNodeTest, DisabledNodeIsBypassed)
{
    node().setLinetype(idOf(&dashed), 1, 0);
    node().disable();
    EXPECT_FALSE(node().enabled());
    EXPECT_EQ(node().optionalGeometry(), nullptr);
    EXPECT_EQ(fed(), &sink);
    node().enable();
    EXPECT_TRUE(node().enabled());
    // A removed source is parked on the void geometry, so that it no longer draws into the sink.
    node().input().removeSource(source);
    EXPECT_EQ(fed(), &WzGiEmptyGeometry::kVoid());
}

// With no context no record can be opened. The answer is the same as for a linetype without a
// pattern, and the dash list is empty.
TEST_F(LinetyperNodeTest, WithoutDrawContextEveryLinetypeIsContinuous)
{
    node().setDrawContext(nullptr);
    EXPECT_EQ(node().setLinetype(idOf(&dashed), 1, 0), 0x220000u);
    EXPECT_EQ(dashed.attributeCalls, 0);
    EXPECT_TRUE(node().currentLinetype().m_dashes.isEmpty());
}

// Adds a redirection node with its own sink and two sources, so that relinking is tested on a list
// and not on a single source. Its classic linetyper is a different object from node(), but both
// read the same records.
class LinetypeRedirTest : public LinetyperNodeTest
{
protected:
    void SetUp() override
    {
        // Must come first: it fills the records and the context that the redirection is given
        // below.
        LinetyperNodeTest::SetUp();
        pRedir = wzGiCreateByClass<WzGiLinetypeRedir>();
        redir().setDrawContext(&context);
        redir().input().addSource(redirSource);
        redir().input().addSource(redirSource2);
        redir().output().setDestination(redirSink);
    }
    WzGiLinetypeRedirImpl& redir() { return *static_cast<WzGiLinetypeRedirImpl*>(pRedir.get()); }
    WzGiLinetyperImpl& classic() { return *static_cast<WzGiLinetyperImpl*>(redir().classicLinetyper()); }

    WzGiLinetypeRedirPtr pRedir;
    WzGiConveyorEntryPoint redirSource, redirSource2;
    RecordingSink redirSink;
};

// Sources and destination given to the redirection must already have reached the classic
// linetyper, before any linetype is set.
TEST_F(LinetypeRedirTest, MadeThroughItsClassWithTheClassicLinetyperActive)
{
    EXPECT_EQ(pRedir->referenceCount(), 1u);
    EXPECT_EQ(redir().mode(), 0);
    EXPECT_EQ(redir().activeLinetyper(), redir().classicLinetyper());
    EXPECT_EQ(redir().symbolLinetyper(), nullptr);
    EXPECT_EQ(&classic().destinationGeometry(), &redirSink);
    EXPECT_EQ(classic().sources().length(), 2u);
    try
    {
        // The symbol-based traits need a symbol-based linetyper, and none exists yet, so the call
        // must throw. Reaching the next line is the failure.
        redir().dgLinetypeTraits();
        ADD_FAILURE();
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eNullObjectPointer);
    }
}

TEST_F(LinetypeRedirTest, SettingsReachTheClassicLinetyper)
{
    redir().setOption1(true);
    redir().setOption2(true);
    EXPECT_TRUE(classic().option1());
    EXPECT_TRUE(redir().option2());
    redir().enableCache();
    EXPECT_TRUE(classic().isCacheEnabled());
    redir().setLinetype(idOf(&dashed), 1, 0);
    redir().clearCache();
    EXPECT_EQ(classic().cacheSize(), 0u);
    redir().disableCache();
    EXPECT_FALSE(redir().isCacheEnabled());
    // Compared by address: the redirection hands out the classic linetyper's own traits object,
    // not a copy.
    EXPECT_EQ(&redir().linetypeTraits(), &classic().linetypeTraits());
}

// The dashed record comes twice with a pass-through linetype between, so the sources have to be
// moved away and back again.
TEST_F(LinetypeRedirTest, SourcesFollowTheLinetype)
{
    for (const FakeLinetypeRecord* p : {&byLayer, &continuous, &dashed, &byBlock, &dashed})
    {
        const std::uint32_t state = redir().setLinetype(idOf(p), 1, 0);
        WzGiConveyorGeometry* pExpected = redir().optionalGeometry();
        if (state & 0x238000)
        {
            EXPECT_EQ(pExpected, nullptr);
        }
        // Null means that nothing stands between source and sink, so the sources must point
        // straight at the sink.
        if (!pExpected) pExpected = &redirSink;
        EXPECT_EQ(&redirSource.destination(), pExpected);
        EXPECT_EQ(&redirSource2.destination(), pExpected);
    }
    redir().disable();
    EXPECT_FALSE(redir().enabled());
    EXPECT_FALSE(classic().enabled());
    EXPECT_EQ(&redirSource.destination(), &redirSink);
    redir().enable();
    redir().input().removeSource(redirSource);
    EXPECT_EQ(&redirSource.destination(), &WzGiEmptyGeometry::kVoid());
    EXPECT_EQ(classic().sources().length(), 1u);
    // A source not in the list is left alone.
    WzGiConveyorEntryPoint stranger;
    // Given a known destination first, so that an unwanted move to the void geometry would show.
    stranger.setDestination(sink);
    redir().input().removeSource(stranger);
    EXPECT_EQ(&stranger.destination(), &sink);
}

// The symbol-based linetyper's class made unable to make one, as in a
// build without it.
class NoSymbolLinetyper
{
public:
    // The old function is saved before the body clears it. The class descriptor is shared by the
    // whole program, so the change affects all code while the object lives; it has to be a named
    // local that outlasts the calls under test.
    NoSymbolLinetyper() : m_pfn(WzGiDgLinetyper::desc()->constructorFunction())
    {
        WzGiDgLinetyper::desc()->setConstructorFunction(nullptr);
    }
    // Puts the function back even when an ASSERT leaves the test early; otherwise later tests
    // could not make the linetyper either.
    ~NoSymbolLinetyper() { WzGiDgLinetyper::desc()->setConstructorFunction(m_pfn); }

private:
    WzPseudoConstructor m_pfn;
};

TEST_F(LinetypeRedirTest, SymbolBasedLinetypeIsDrawnContinuousWithoutItsLinetyper)
{
    const NoSymbolLinetyper none;
    redir().setLinetype(idOf(&dashed), 1, 0);
    const std::uint32_t state = redir().setLinetype(idOf(&symbol), 1, 0);
    // 0x120000 is the symbol bit 0x100000 with the continuous bit 0x20000 added. The classic node
    // by itself answers 0x100000 and leaves its routing alone.
    EXPECT_EQ(state, 0x120000u);
    EXPECT_EQ(redir().mode(), 0);
    EXPECT_EQ(redir().symbolLinetyper(), nullptr);
    EXPECT_EQ(&redirSource.destination(), &redirSink);
    EXPECT_EQ(&redirSource2.destination(), &redirSink);
    // The next classic linetype routes as before.
    redir().setLinetype(idOf(&continuous), 1, 0);
    EXPECT_EQ(&redirSource.destination(), &redirSink);
}

TEST_F(LinetypeRedirTest, SymbolBasedFallbackStaysContinuousThroughLaterRelinking)
{
    // After a dashed linetype, a symbol-based one without its linetyper is
    // drawn continuous; relinking for a new destination, a new source or
    // enabling must not route the sources back to the classic linetyper,
    // which still holds the dashed pattern.
    const NoSymbolLinetyper none;
    redir().setLinetype(idOf(&dashed), 1, 0);
    redir().setLinetype(idOf(&symbol), 1, 0);
    ASSERT_EQ(&redirSource.destination(), &redirSink);
    // The destination is the same as before; the call is made for the relinking it causes.
    redir().output().setDestination(redirSink);
    redir().enable();
    WzGiConveyorEntryPoint late;
    redir().input().addSource(late);
    for (WzGiConveyorEntryPoint* p : {&redirSource, &redirSource2, &late})
        EXPECT_EQ(&p->destination(), &redirSink);
    EXPECT_EQ(redir().optionalGeometry(), nullptr);
    const WzGePoint3d pts[2] = {{0, 0, 0}, {50, 0, 0}};
    redirSink.clear();
    // The line is 50 long and the dashed pattern 0.5, so a dashed result would arrive in many
    // pieces. One call with two points proves it was drawn whole.
    redirSource.destination().polylineProc(2, pts, nullptr, nullptr, -1);
    ASSERT_EQ(redirSink.calls.size(), 1u);
    EXPECT_EQ(redirSink.calls[0].points.size(), 2u);
    // The local source ends with this test, before the fixture's redirection node, so it is taken
    // off the list first.
    redir().input().removeSource(late);
    // The next classic linetype routes through the linetyper again.
    redir().setLinetype(idOf(&dashed), 2, 0);
    EXPECT_NE(&redirSource.destination(), &redirSink);
}

// A mode such as 7 is stored and reported but leaves the classic linetyper active. Mode 1 needs
// the symbol-based linetyper and throws when that cannot be made.
TEST_F(LinetypeRedirTest, OtherModeValuesChangeNoLinetyper)
{
    redir().setMode(7);
    EXPECT_EQ(redir().mode(), 7);
    EXPECT_EQ(redir().activeLinetyper(), redir().classicLinetyper());
    redir().setMode(0);
    EXPECT_EQ(redir().mode(), 0);
    const NoSymbolLinetyper none;
    try
    {
        redir().setMode(1);
        ADD_FAILURE();
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eNotInitializedYet);
    }
    // The failed change must leave the old mode in place.
    EXPECT_EQ(redir().mode(), 0);
}
}  // namespace
}  // namespace linetype_test
