// What entities made from W2D get from the rendition: colours, lineweights,
// linetypes, layers and groups, and the records made for them.

#include <gtest/gtest.h>

#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbGroup.h"
#include "database/objects/WzDbHyperlink.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "database/symboltables/WzDbLinetypeTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "dwfimport/w2d/W2dEntityContext.h"
#include "runtime/values/WzCmEntityColor.h"
#include "tests/dwfimport/w2d/W2dImportFixture.h"

namespace {

using namespace w2dtest;
using dwftest::W2dEventsBuilder;

// The length comes from getLength() and not from a search for a terminator. A std::u16string also
// compares by value with the u"" literals, where two char16_t pointers would compare by address.
std::u16string w2dPropText(const WzString& s) { return std::u16string(s.chars(), std::size_t(s.getLength())); }

// Casting to the record base lets the same helper read the name of a layer or of a linetype.
std::u16string propRecordName(const WzDbObjectId& id)
{
    return w2dPropText(checkedCast<WzDbSymbolTableRecord>(id.openOrThrow(WzDb::kForRead).get())->getName());
}

// The two points span 1000 x 500, and the expected dash lengths further down rest on that span.
// Moving either point changes the fit's scale and with it those numbers.
const DwfKitPoint kPropA{0, 0};
const DwfKitPoint kPropB{1000, 500};

using W2dEntityPropertiesTest = W2dImportTest;

TEST_F(W2dEntityPropertiesTest, LineWeightsRoundToTheNearestStandardWeight)
{
    // More rows traced: 1 gives 2.11, nearer 0 than 5; 2 gives 4.22 and goes to 5; 50 gives 105.5
    // and goes to 106; 76 gives 160.36 and goes to 158. A negative width ends at 0, and a huge one
    // stays at the largest weight, 211.
    struct Case
    {
        std::int64_t w2d;
        int weight;
    };
    // v = w2d * 2.11: 21.1 lies nearer 20, 23.21 nearer 25; ties take the smaller.
    const Case cases[] = {{10, 20}, {11, 25}, {0, 0}, {-3, 0}, {100, 211}, {1000000, 211}, {1, 0}, {2, 5},
                          {4, 9},   {50, 106}, {76, 158}, {95, 200}};
    for (const Case& k : cases) EXPECT_EQ(HV_DWF_IMPORT::w2dLineWeight(k.w2d), k.weight) << k.w2d;
}

// An index wins only when indices are preserved and the index is in range. Otherwise the colour
// value decides: first by an exact lookup in the palette map, then as a true colour. Without a
// colour opcode the entity stays by layer.
TEST_F(W2dEntityPropertiesTest, ColoursByLayerIndexPaletteOrTrueColour)
{
    struct Case
    {
        const char* what;
        bool preserve;
        bool palette;
        // The first operand is a 0xAARRGGBB value and the second, if there is one, an index. The
        // alpha byte never reaches the entity: 0x80AABBCC is expected as 0xAABBCC.
        std::vector<DwfKitValue> color;  // empty: no colour opcode
        std::uint8_t method;
        // Read according to the method: an index for kByACI, a 24-bit colour for kByColor. It is
        // not compared for kByLayer.
        std::uint32_t value;
    };
    const Case cases[] = {
        {"no colour opcode", true, false, {}, WzCmEntityColor::kByLayer, 0},
        {"an index kept", true, false, {integer(0xFF112233), integer(5)}, WzCmEntityColor::kByACI, 5},
        {"without preserving, an index is a true colour", false, false, {integer(0xFF112233), integer(5)},
         WzCmEntityColor::kByColor, 0x112233},
        {"an index of 258 is a true colour", true, false, {integer(0xFF112233), integer(258)},
         WzCmEntityColor::kByColor, 0x112233},
        {"no index, a true colour without alpha", true, false, {integer(0x80AABBCC)}, WzCmEntityColor::kByColor,
         0xAABBCC},
        {"a palette colour takes its index", false, true, {integer(0xFF0000FF), integer(-1)},
         WzCmEntityColor::kByACI, 5},
        {"a colour off the palette stays true", false, true, {integer(0xFF0000FE), integer(-1)},
         WzCmEntityColor::kByColor, 0x0000FE},
    };
    for (const Case& k : cases)
    {
        // Each case starts from an empty database, since the check for exactly one entity would
        // otherwise count the polylines of earlier cases.
        m_db = newDatabase();
        W2dEventsBuilder events;
        if (!k.color.empty()) events.event(DwfOpcode::kColor, k.color);
        events.polyline({kPropA, kPropB});
        m_reader.setW2dStream(events.build());
        m_importer = newImporter(m_db.get(), "(W2D V06.00)");
        putVariant(*m_importer, u"PreserveColorIndices", boolVariant(k.preserve));
        // The map belongs to this importer, so it is filled after the importer is made and before
        // import() runs. The key has red and blue swapped: the opcode's 0x0000FF is looked up as
        // 0xFF0000. The last case, 0x0000FE, becomes 0xFE0000, finds no entry and stays true, as
        // there is no search for a near colour.
        if (k.palette)
        {
            // Index 5 is pure blue (0x000000FF), stored as 0x00BBGGRR.
            m_importer->entityContext.paletteMap[0xFF0000] = 5;
        }
        // The flag has the same value here as in the variant put above, so the case does not
        // depend on which of the two import() reads.
        m_importer->props().preserveColorIndices = k.preserve;
        ASSERT_EQ(m_importer->import(), 0) << k.what;
        const auto entities = modelEntities();
        ASSERT_EQ(entities.size(), 1u) << k.what;
        const WzCmEntityColor c = entities[0]->color();
        EXPECT_EQ(c.colorMethod(), k.method) << k.what;
        if (k.method == WzCmEntityColor::kByACI)
        {
            EXPECT_EQ(c.colorIndex(), k.value) << k.what;
        }
        // The mask keeps the 24 colour bits, so whatever color() holds in its top byte does not
        // matter.
        if (k.method == WzCmEntityColor::kByColor)
        {
            EXPECT_EQ(c.color() & 0xFFFFFF, k.value) << k.what;
        }
    }
}

// A linetype comes from a pattern key or from explicit dash lengths, and both are stretched so
// that one repeat is as long as the scaled pattern scale. Input that gives no usable repeat (scale
// 0 or infinite, lengths summing to 0, a key without a plain pattern) falls back to Continuous and
// does not fail the import.
TEST_F(W2dEntityPropertiesTest, LinePatternsAndDashPatternsBecomeLinetypes)
{
    struct Case
    {
        const char* what;
        // An empty inner vector means that the opcode is left out of the stream. The dash
        // pattern's first operand is its number and the rest are lengths, so {42} alone has no
        // lengths.
        std::vector<std::vector<DwfKitValue>> style;  // line pattern, line style, dash pattern operands
        std::u16string name;
        // Positive lengths are dashes and negative ones gaps. For Dashed, 47/59 and 12/59 of 190
        // add up to one whole repeat. For the dash pattern the lengths 3 and 1 share 190 as 3/4
        // and 1/4, which gives 142.5 and -47.5, and the pattern key 2 set beside it is overridden.
        std::vector<double> dashes;
    };
    // The fit's scale is 0.19 (1000 x 500 on 200 x 100): a pattern scale of
    // 1000 logical units is 190 on the paper.
    const Case cases[] = {
        {"Dashed", {{integer(2)}, {real(1000)}, {}}, u"Dashed", {190 * 47.0 / 59, -190 * 12.0 / 59}},
        {"Dashed with a pattern scale of 0", {{integer(2)}, {real(0)}, {}}, u"Continuous", {}},
        {"no line style", {{integer(4)}, {}, {}}, u"Continuous", {}},
        {"key 0", {{integer(0)}, {real(1000)}, {}}, u"Continuous", {}},
        {"key 33 (decorated)", {{integer(33)}, {real(1000)}, {}}, u"Continuous", {}},
        {"key 35 (decorated)", {{integer(35)}, {real(1000)}, {}}, u"Continuous", {}},
        {"a negative key", {{integer(-7)}, {real(1000)}, {}}, u"Continuous", {}},
        {"a dash pattern", {{integer(2)}, {real(1000)}, {integer(40), integer(3), integer(1)}}, u"LineType1",
         {142.5, -47.5}},
        {"a dash pattern summing to 0", {{integer(2)}, {real(1000)}, {integer(41), integer(3), integer(-3)}},
         u"Continuous", {}},
        {"a dash pattern of no lengths", {{integer(2)}, {real(1000)}, {integer(42)}}, u"Continuous", {}},
        {"a non-finite pattern scale",
         {{integer(2)}, {real(std::numeric_limits<double>::infinity())}, {}}, u"Continuous", {}},
    };
    for (const Case& k : cases)
    {
        // A linetype already in the database is reused by name, so records left by an earlier case
        // could answer for this one.
        m_db = newDatabase();
        W2dEventsBuilder events;
        // The style opcodes must come before the polyline: they change the rendition, and an
        // entity takes the rendition as it stands when it is drawn.
        if (!k.style[0].empty()) events.event(DwfOpcode::kLinePattern, k.style[0]);
        if (!k.style[1].empty()) events.event(DwfOpcode::kLineStyle, k.style[1]);
        if (!k.style[2].empty()) events.event(DwfOpcode::kDashPattern, k.style[2]);
        events.polyline({kPropA, kPropB});
        ASSERT_EQ(importStream(events), 0) << k.what;
        const auto entities = modelEntities();
        ASSERT_EQ(entities.size(), 1u) << k.what;
        const WzDbObjectId ltId = entities[0]->linetypeId();
        // Both names are put in upper case, so the check does not depend on how the table spells a
        // standard name such as Continuous.
        EXPECT_EQ(w2dPropText(WzString(propRecordName(ltId).c_str()).makeUpper()),
                  w2dPropText(WzString(k.name.c_str()).makeUpper()))
            << k.what;
        const auto lt = checkedCast<WzDbLinetypeTableRecord>(ltId.openOrThrow(WzDb::kForRead).get());
        // This has to stop the test on a mismatch, because the loop below uses the expected count
        // to index the record's dashes.
        ASSERT_EQ(lt->dashCount(), k.dashes.size()) << k.what;
        for (std::uint32_t i = 0; i < k.dashes.size(); ++i) EXPECT_NEAR(lt->dashLengthAt(i), k.dashes[i], 1e-9) << k.what;
    }
}

TEST_F(W2dEntityPropertiesTest, AnExistingLinetypeOfTheStandardNameIsReusedAsItIs)
{
    // The id is declared outside the block because it is needed after the import. The table and
    // record pointers end with the block, so neither is still held for writing when the import
    // looks into the linetype table.
    WzDbObjectId existing;
    {
        const auto table = checkedCast<WzDbSymbolTable>(m_db->linetypeTableId().openOrThrow(WzDb::kForWrite).get());
        WzSmartPtr<WzDbLinetypeTableRecord> lt = WzDbLinetypeTableRecord::createObject();
        // The upper case is deliberate input: the pattern's standard name is "Dashed", so finding
        // this record shows that the lookup ignores case.
        lt->setName(WzString(u"DASHED"));
        lt->setDashCount(2);
        // The lengths 7 and -3 differ from the roughly 151.36 and -38.64 that the import would
        // compute for this pattern and scale. Finding 7 afterwards therefore shows that the record
        // was reused and not redefined.
        lt->setDashLengthAt(0, 7.0);
        lt->setDashLengthAt(1, -3.0);
        existing = table->add(lt.get());
    }
    ASSERT_EQ(importStream(W2dEventsBuilder()
                               .event(DwfOpcode::kLinePattern, {integer(2)})
                               .event(DwfOpcode::kLineStyle, {real(1000)})
                               .polyline({kPropA, kPropB})
                               .polyline({kPropB, kPropA})),
              0);
    for (const auto& e : modelEntities()) EXPECT_EQ(e->linetypeId(), existing);
    const auto lt = checkedCast<WzDbLinetypeTableRecord>(existing.openOrThrow(WzDb::kForRead).get());
    EXPECT_EQ(lt->dashLengthAt(0), 7.0);
}

// A layer number is bound to a record the first time it appears with a name, and later opcodes
// with that number only select it again. Names are sanitized before the table is searched, which
// is why numbers 3 and 4 both end at A_B.
TEST_F(W2dEntityPropertiesTest, LayersByNumberWithSanitizedNames)
{
    ASSERT_EQ(importStream(W2dEventsBuilder()
                               .event(DwfOpcode::kLayer, {integer(3), text(u"A|B")})
                               .polyline({kPropA, kPropB})
                               .event(DwfOpcode::kLayer, {integer(4), text(u"A<B")})
                               .polyline({kPropA, kPropB})
                               .event(DwfOpcode::kLayer, {integer(5), text(u"0")})
                               .polyline({kPropA, kPropB})
                               .event(DwfOpcode::kLayer, {integer(99)})
                               .polyline({kPropA, kPropB})
                               .event(DwfOpcode::kLayer, {integer(3), text(u"ignored: known number")})
                               .polyline({kPropA, kPropB})),
              0);
    const auto entities = modelEntities();
    // The entities are in stream order, one per polyline, so index 0 to 4 stands for the layer
    // opcodes 3, 4, 5, 99 and 3 again.
    ASSERT_EQ(entities.size(), 5u);
    EXPECT_EQ(propRecordName(entities[0]->layerId()), u"A_B");
    EXPECT_EQ(entities[1]->layerId(), entities[0]->layerId()) << "two numbers, one sanitized name";
    EXPECT_EQ(entities[2]->layerId(), m_db->layerZeroId());
    // A layer without a name is refused by the table: it gets a generated one.
    EXPECT_EQ(propRecordName(entities[3]->layerId()).rfind(u"$HV_AUDIT_GENERATED_99", 0), 0u);
    EXPECT_EQ(entities[4]->layerId(), entities[0]->layerId());
    // The import changes the database's current layer. Here it ends at A_B, which both the first
    // and the last layer opcode select.
    EXPECT_EQ(m_db->getCLAYER(), entities[0]->layerId());
}

TEST_F(W2dEntityPropertiesTest, ALayerNumberNoLayerOpcodeNamedTakesTheCurrentLayer)
{
    WzDbObjectId current;
    {
        const auto table = checkedCast<WzDbSymbolTable>(m_db->layerTableId().openOrThrow(WzDb::kForWrite).get());
        WzSmartPtr<WzDbLayerTableRecord> layer = WzDbLayerTableRecord::createObject();
        layer->setName(WzString(u"Current"));
        current = table->add(layer.get());
    }
    // The current layer is set before the import, since it is what an unnamed number falls back
    // to. It differs from layer "0", so an entity put on that layer because its number is 0 would
    // fail the check.
    m_db->setCLAYER(current);
    // No layer opcode names the rendition's layer number (0 at the start).
    W2dEventsBuilder events;
    events.polyline({kPropA, kPropB});
    ASSERT_EQ(importStream(events), 0);
    const auto entities = modelEntities();
    ASSERT_EQ(entities.size(), 1u);
    EXPECT_EQ(entities[0]->layerId(), current);
}

TEST_F(W2dEntityPropertiesTest, ObjectNodesMakeAndRejoinGroups)
{
    // Traced: node 7 makes the group Walls. Node 8 asks for the same name, finds it taken and gets
    // Node8. Node -1 draws outside any group. Node 7 is known by then, so its new name is ignored.
    // Node 9 has no name and gets Node9.
    ASSERT_EQ(importStream(W2dEventsBuilder()
                               .event(DwfOpcode::kObjectNode, {integer(7), text(u"Walls")})
                               .polyline({kPropA, kPropB})
                               .event(DwfOpcode::kObjectNode, {integer(8), text(u"Walls")})
                               .polyline({kPropA, kPropB})
                               .event(DwfOpcode::kObjectNode, {integer(-1)})
                               .polyline({kPropA, kPropB})
                               .event(DwfOpcode::kObjectNode, {integer(7), text(u"other name")})
                               .polyline({kPropA, kPropB})
                               .event(DwfOpcode::kObjectNode, {integer(9)})
                               .polyline({kPropA, kPropB})),
              0);
    const auto entities = modelEntities();
    ASSERT_EQ(entities.size(), 5u);
    const auto groups = checkedCast<WzDbDictionary>(m_db->groupDictionaryId(false).openOrThrow(WzDb::kForRead).get());
    auto members = [&](const char16_t* name) {
        const auto g = checkedCast<WzDbGroup>(groups->getAt(WzString(name)).openOrThrow(WzDb::kForRead).get());
        return g->allEntityIds();
    };
    const WzDbObjectIdArray walls = members(u"Walls");
    // The exact member counts also cover the entity drawn under node -1: with two in Walls and one
    // each in Node8 and Node9, none of these groups has room for it.
    ASSERT_EQ(walls.length(), 2u);
    EXPECT_EQ(walls[0], entities[0]->objectId());
    EXPECT_EQ(walls[1], entities[3]->objectId()) << "node 7 rejoins its group";
    // A name taken already: "Node" and the first free number from the node's.
    ASSERT_EQ(members(u"Node8").length(), 1u);
    EXPECT_EQ(members(u"Node8")[0], entities[1]->objectId());
    ASSERT_EQ(members(u"Node9").length(), 1u);
    EXPECT_EQ(members(u"Node9")[0], entities[4]->objectId());
}

TEST_F(W2dEntityPropertiesTest, NodesWithoutNamesTakeTheFirstFreeNodeNameFromTheirNumber)
{
    // Node1 to Node3 are taken by name; nodes 1, 2 and 3 then look past them.
    W2dEventsBuilder events;
    // name[4] is the digit's character code, so "Node1" gets number 100 + 49 = 149. That keeps
    // these numbers apart from the nodes 1, 2, 3 and 5 below. Nothing is drawn under them, yet
    // their names count as taken.
    for (const char16_t* name : {u"Node1", u"Node2", u"Node3", u"Node6"})
        events.event(DwfOpcode::kObjectNode, {integer(100 + name[4]), text(name)});
    for (std::int64_t number : {1, 2, 5, 3})
        events.event(DwfOpcode::kObjectNode, {integer(number), text(u"")}).polyline({kPropA, kPropB});
    ASSERT_EQ(importStream(events), 0);
    const auto entities = modelEntities();
    ASSERT_EQ(entities.size(), 4u);
    const auto groups = checkedCast<WzDbDictionary>(m_db->groupDictionaryId(false).openOrThrow(WzDb::kForRead).get());
    // Traced in stream order 1, 2, 5, 3: node 1 passes Node1 to Node3 and takes Node4; node 2
    // passes Node2 to Node4 and takes Node5; node 5 passes Node5 and Node6 and takes Node7; node 3
    // passes Node3 to Node7 and takes Node8.
    const char16_t* const expected[] = {u"Node4", u"Node5", u"Node7", u"Node8"};
    for (std::size_t i = 0; i < 4; ++i)
    {
        ASSERT_TRUE(groups->has(WzString(expected[i]))) << i;
        const auto g = checkedCast<WzDbGroup>(groups->getAt(WzString(expected[i])).openOrThrow(WzDb::kForRead).get());
        ASSERT_EQ(g->numEntityIds(), 1u) << i;
        EXPECT_EQ(g->allEntityIds()[0], entities[i]->objectId()) << i;
    }
}

TEST_F(W2dEntityPropertiesTest, AFullGroupTakesNoMoreMembersAndTheEntitiesStay)
{
    W2dEventsBuilder events;
    events.event(DwfOpcode::kObjectNode, {integer(7), text(u"Walls")});
    for (int i = 0; i < 5; ++i) events.polyline({kPropA, kPropB});
    events.event(DwfOpcode::kObjectNode, {integer(8), text(u"Doors")}).polyline({kPropA, kPropB});
    m_reader.setW2dStream(events.build());
    m_importer = newImporter(m_db.get(), "(W2D V06.00)");
    // The limit is lowered on the importer before import() so that five polylines are enough to
    // overflow the group.
    m_importer->entityContext.groupMemberLimit = 3;
    ASSERT_EQ(m_importer->import(), 0);
    // Five polylines under Walls and one under Doors: the two that the full group refuses are
    // still in the model, only without a group.
    EXPECT_EQ(modelEntities().size(), 6u);
    // Two entities are refused but one warning is counted, so a large overfull group does not add
    // one per entity.
    EXPECT_EQ(m_importer->warningCount, 1u);
    const auto groups = checkedCast<WzDbDictionary>(m_db->groupDictionaryId(false).openOrThrow(WzDb::kForRead).get());
    const auto count = [&](const char16_t* name) {
        return checkedCast<WzDbGroup>(groups->getAt(WzString(name)).openOrThrow(WzDb::kForRead).get())->numEntityIds();
    };
    EXPECT_EQ(count(u"Walls"), 3u);
    EXPECT_EQ(count(u"Doors"), 1u) << "another group takes members again";
}

TEST_F(W2dEntityPropertiesTest, HyperlinksVisibilityAndLineWeightReachTheEntity)
{
    // The state opcodes stay in force until they are changed, so the second polyline needs its own
    // link count of 0 and visibility of 1 to be free of what the first one got.
    ASSERT_EQ(importStream(W2dEventsBuilder()
                               .event(DwfOpcode::kUrl, {integer(2), text(u"http://a/"), text(u"A"), text(u"b.dwf")})
                               .event(DwfOpcode::kLineWeight, {integer(10)})
                               .event(DwfOpcode::kVisibility, {integer(0)})
                               .polyline({kPropA, kPropB})
                               .event(DwfOpcode::kUrl, {integer(0)})
                               .event(DwfOpcode::kVisibility, {integer(1)})
                               .polyline({kPropA, kPropB})),
              0);
    const auto entities = modelEntities();
    ASSERT_EQ(entities.size(), 2u);
    const auto* pPE = static_cast<WzDbEntityHyperlinkPE*>(wzEntityHyperlinkPE());
    ASSERT_TRUE(pPE);
    // The second item holds an address without its friendly name: the count
    // is believed only as far as the event holds whole items.
    const WzDbHyperlinkCollectionPtr links = pPE->hyperlinksOf(entities[0].get(), false);
    ASSERT_TRUE(links);
    ASSERT_EQ(links->count(), 1u);
    EXPECT_EQ(w2dPropText(links->item(0).name()), u"http://a/");
    EXPECT_EQ(w2dPropText(links->item(0).description()), u"A");
    // The two flags run opposite ways: W2D visibility 0 means hidden, which the entity stores as
    // 1, and a visible entity reads 0.
    EXPECT_EQ(entities[0]->visibility(), 1);
    // The width 10 arrives as 10 * 2.11 = 21.1, rounded to the standard weight 20.
    EXPECT_EQ(entities[0]->lineWeight(), 20);
    EXPECT_EQ(pPE->hyperlinkCountOf(entities[1].get()), 0u);
    EXPECT_EQ(entities[1]->visibility(), 0);
}

TEST_F(W2dEntityPropertiesTest, SanitizedNamesReplaceEachForbiddenCharacter)
{
    // Every forbidden character turns into one underscore, so the name keeps its length. The
    // backslash is let through: "\\n" in the literal is a backslash and the letter n, not a line
    // break.
    EXPECT_EQ(HV_DWF_IMPORT::w2dSanitizeName(u"a|b<c>d/e*f?g=h'i\"j:k;l,m\\n"), u"a_b_c_d_e_f_g_h_i_j_k_l_m\\n");
}

} // namespace
