// Legacy render materials: a record written and read back gives every value
// again, maps and procedural blocks included; the writer's refusals; the
// block "RM_SDB" made once; a record cut anywhere keeps what came before;
// the procedural kinds read their parameter blocks with the reals that are
// no numbers cleaned, and write them back named and sized for their kind.

#include "AveFixture.h"

#include <cstring>
#include <limits>

#include "database/scene/ave/WzAveGlobalMaterial.h"
#include "database/scene/ave/WzAveGraniteMaterial.h"
#include "database/scene/ave/WzAveMarbleMaterial.h"
#include "database/scene/ave/WzAveMaterial.h"
#include "database/scene/ave/WzAveMaterialFiler.h"
#include "database/scene/ave/WzAveWoodMaterial.h"
#include "database/text/WzDbAttribute.h"
#include "support/WzTestSupport.h"

namespace ave_test
{
namespace
{
// Material records are built in memory, written to the database through the material's own writer
// and read back through the id that a successful write leaves in m_sourceId. The tests for damaged
// records take a stored item chain apart with aveItems, shorten or alter it, and hang the copy
// made by aveRelink on a new reference. That path bypasses the writer, so the reader also meets
// chains that are cut or out of step. Parameter blocks are laid out by hand in AveBlockBytes,
// which gives the filer and the procedural kinds a byte layout to answer to that is not their own.
WzAveMaterialImpl aveSampleMaterial(const char16_t* name)
{
    WzAveMaterialImpl m;
    m.m_name = WzString(name);
    m.m_headerText = WzString(u"7");
    m.m_description = WzString(u"polished");
    m.m_attributeFlags = 0x1234;
    m.m_trailerInt = -9;
    m.m_ambientFactor = 0.31;
    m.m_ambientColor[0] = 0.1, m.m_ambientColor[1] = 0.2, m.m_ambientColor[2] = 0.3;
    m.m_diffuseFactor = 0.77;
    m.m_diffuseColor[0] = 0.25, m.m_diffuseColor[1] = 0.5, m.m_diffuseColor[2] = 0.75;
    m.m_diffuseMap.m_fileName = WzString(u"wood.tga");
    m.m_diffuseMap.m_blend = 0.6;
    m.m_diffuseMap.m_scaleU = 2.5, m.m_diffuseMap.m_offsetU = -0.125;
    m.m_diffuseMap.m_scaleV = 0.5, m.m_diffuseMap.m_offsetV = 3.0;
    m.m_diffuseMap.m_tile = 0, m.m_diffuseMap.m_flagA = 1, m.m_diffuseMap.m_flagB = 0;
    m.m_secondMap.m_blend = 0.11;
    m.m_specularFactor = 0.9;
    m.m_specularMap.m_fileName = WzString(u"spec.bmp");
    m.m_specularValue = 5;
    m.m_transparency = 0.4;
    m.m_opacityMap.m_blend = 0.2;
    m.m_roughness = 0.05;
    m.m_refractionIndex = 1.33;
    m.m_bumpMap.m_fileName = WzString(u"bump.png");
    m.m_bumpMap.m_blend = 0.35;
    m.m_trailerShort = 4;
    m.m_opacityValue = -2;
    m.m_opacityReals[1] = 8.5;
    m.m_trailerReals[7] = -1.5;
    m.m_convertedHandle = WzString(u"2AF");
    return m;
}

// The name and the blend are compared in every case, the placement only when there is a file name.
// The sample's second map, with a blend of 0.11 and no name, therefore has just its blend held to
// the round trip.
void expectSameBitmap(const WzAveBitmap& a, const WzAveBitmap& b)
{
    EXPECT_EQ(wztest::narrow(a.m_fileName), wztest::narrow(b.m_fileName));
    EXPECT_EQ(a.m_blend, b.m_blend);
    if (a.m_fileName.isEmpty()) return;
    EXPECT_EQ(a.m_scaleU, b.m_scaleU);
    EXPECT_EQ(a.m_offsetU, b.m_offsetU);
    EXPECT_EQ(a.m_scaleV, b.m_scaleV);
    EXPECT_EQ(a.m_offsetV, b.m_offsetV);
    EXPECT_EQ(a.m_tile, b.m_tile);
    EXPECT_EQ(a.m_flagA, b.m_flagA);
    EXPECT_EQ(a.m_flagB, b.m_flagB);
}

// Compares the stored values but leaves out m_sourceId, which has to differ: the values handed to
// the writer have none, while the record read back belongs to a reference.
void expectSameMaterial(const WzAveMaterialImpl& a, const WzAveMaterialImpl& b)
{
    EXPECT_EQ(wztest::narrow(a.m_name), wztest::narrow(b.m_name));
    EXPECT_EQ(wztest::narrow(a.m_headerText), wztest::narrow(b.m_headerText));
    EXPECT_EQ(wztest::narrow(a.m_description), wztest::narrow(b.m_description));
    EXPECT_EQ(a.m_attributeFlags, b.m_attributeFlags);
    EXPECT_EQ(a.m_trailerInt, b.m_trailerInt);
    EXPECT_EQ(a.m_ambientFactor, b.m_ambientFactor);
    EXPECT_EQ(a.m_diffuseFactor, b.m_diffuseFactor);
    EXPECT_EQ(a.m_specularFactor, b.m_specularFactor);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(a.m_ambientColor[i], b.m_ambientColor[i]);
        EXPECT_EQ(a.m_diffuseColor[i], b.m_diffuseColor[i]);
        EXPECT_EQ(a.m_specularColor[i], b.m_specularColor[i]);
        EXPECT_EQ(a.m_opacityReals[i], b.m_opacityReals[i]);
    }
    expectSameBitmap(a.m_diffuseMap, b.m_diffuseMap);
    expectSameBitmap(a.m_secondMap, b.m_secondMap);
    expectSameBitmap(a.m_specularMap, b.m_specularMap);
    expectSameBitmap(a.m_opacityMap, b.m_opacityMap);
    expectSameBitmap(a.m_bumpMap, b.m_bumpMap);
    EXPECT_EQ(a.m_specularValue, b.m_specularValue);
    // The one real compared with a tolerance; the others must come back exactly equal. A change to
    // how transparency is stored may move it by 1e-15 at most.
    EXPECT_NEAR(a.m_transparency, b.m_transparency, 1e-15);
    EXPECT_EQ(a.m_roughness, b.m_roughness);
    EXPECT_EQ(a.m_refractionIndex, b.m_refractionIndex);
    EXPECT_EQ(a.m_trailerShort, b.m_trailerShort);
    EXPECT_EQ(a.m_opacityValue, b.m_opacityValue);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(a.m_trailerReals[i], b.m_trailerReals[i]);
    EXPECT_EQ(wztest::narrow(a.m_convertedHandle), wztest::narrow(b.m_convertedHandle));
    EXPECT_EQ(wztest::narrow(a.m_proceduralName), wztest::narrow(b.m_proceduralName));
    // Vector equality covers length and content, so a block too short for its kind must still come
    // back byte for byte, although the material then reads as a plain one.
    EXPECT_EQ(a.m_proceduralBytes, b.m_proceduralBytes);
}

// The items of a record as a vector, to cut or change.
std::vector<WzResBufPtr> aveItems(const WzResBufPtr& pChain)
{
    std::vector<WzResBufPtr> out;
    for (WzResBufPtr p = pChain; p; p = p->next()) out.push_back(p);
    return out;
}

// Builds a new chain from copies of the first count items, which leaves the source chain whole for
// the next cut. A count past the end takes all the items there are.
WzResBufPtr aveRelink(const std::vector<WzResBufPtr>& items, std::size_t count)
{
    ResBufChainBuilder chain;
    for (std::size_t i = 0; i < count && i < items.size(); ++i)
    {
        WzResBufPtr copy = WzResBuf::newBuffer(items[i]->typeCode());
        copy->copyContentsFrom(items[i].get());
        // The link is cleared before the builder adds the copy, so no copy can lead back into the
        // source chain and a shortened record really ends at the cut.
        copy->setNextBuffer(nullptr);
        chain.add(copy);
    }
    return chain.head();
}
} // namespace

class AveMaterialTest : public AveFixture
{
protected:
    // Writes the values as a material of the plain base class, so a procedural block goes out with
    // the bytes given here. The whole record is assigned, m_sourceId included: values that carry
    // an id would aim the write at that reference instead of a new one. EXPECT is used because
    // gtest's ASSERT macros need a function returning void.
    WzAveMaterialPtr written(const WzAveMaterialImpl& values)
    {
        const WzAveMaterialPtr p = WzAveMaterial::createObject();
        p->record() = values;
        EXPECT_EQ(p->writeAveMaterial(m_pDb.get(), nullptr), eOk);
        return p;
    }
    // Counts every entity in the block definition, whatever its class. An attribute definition
    // made a second time by a later write would raise the number.
    std::size_t materialBlockEntities()
    {
        const WzDbObjectPtr pBlock = block(u"RM_SDB").open(WzDb::kForRead);
        std::size_t n = 0;
        for (auto it = checkedCast<WzDbBlockTableRecord>(pBlock.get())->newIterator(); !it->done(); it->step()) ++n;
        return n;
    }
};

TEST_F(AveMaterialTest, WrittenRecordsReadBackWhole)
{
    WzAveMaterialImpl granite = aveSampleMaterial(u"Stone");
    granite.m_proceduralName = WzString(u"granite");
    // The product is cut to a byte, so i = 37 gives 259 - 256 = 3. As 7 and 256 share no factor,
    // the 200 bytes all differ, and a byte lost or moved on the way shows in the comparison.
    for (int i = 0; i < 200; ++i) granite.m_proceduralBytes.push_back(static_cast<std::uint8_t>(i * 7));
    WzAveMaterialImpl shortWood = aveSampleMaterial(u"Twig");
    shortWood.m_proceduralName = WzString(u"WOOD");
    // A wood block needs 152 bytes, as the table of kinds further down shows. With 100 the name
    // alone does not make the material a wood one, so kind 0 is expected.
    shortWood.m_proceduralBytes.assign(100, 0xA5);
    // The procedural block takes the diffuse map's place in the record.
    granite.m_diffuseMap = shortWood.m_diffuseMap = WzAveBitmap();
    struct Case
    {
        const char* what;
        WzAveMaterialImpl values;
        std::int32_t kind;
    };
    // The last column is the kind expected on reading: 0 for plain, 1 for granite. The granite
    // case is named in small letters and is still recognised. The four material names must differ,
    // because the writer refuses a name already held in the database.
    const Case cases[] = {{"defaults", [] { WzAveMaterialImpl m; m.m_name = WzString(u"Plain"); return m; }(), 0},
                          {"every value", aveSampleMaterial(u"Brass"), 0},
                          {"granite", granite, 1},
                          {"wood block too short", shortWood, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const WzAveMaterialPtr p = written(c.values);
        // The writer has put the id of the new reference into the written object's own record;
        // reading goes through that id and shares nothing else with the object.
        const WzAveMaterialPtr back = readAveMaterial(p->record().m_sourceId);
        ASSERT_TRUE(back);
        expectSameMaterial(back->record(), c.values);
        EXPECT_EQ(back->materialKind(), c.kind);
        // The name can be read without building a material, and this shorter way must agree with
        // the full one.
        EXPECT_EQ(wztest::narrow(readAveMaterialName(p->record().m_sourceId)), wztest::narrow(c.values.m_name));
    }
    // One block for all, its 23 attribute definitions made once; the
    // references carry the readable copy.
    EXPECT_EQ(materialBlockEntities(), 23u);
    // Counted after the loop, since the four cases share one database: four references, while the
    // block and its definitions stay as the first write made them.
    std::vector<WzRxObjectPtr> all;
    m_pModule->collectAveMaterials(m_pDb.get(), all);
    ASSERT_EQ(all.size(), 4u);
    // The material was written as "Brass" and is looked up in capitals, so the search must ignore
    // case just as the writer's check for a name in use does.
    const WzDbObjectId brass = findAveMaterialReference(m_pDb.get(), WzString(u"BRASS"));
    ASSERT_FALSE(brass.isNull());
    // Keyed by tag, so two attributes with the same tag would fall into one entry and the count
    // below would come out under 23.
    std::map<std::string, std::string> texts;
    const WzDbObjectPtr pReference = brass.open(WzDb::kForRead);
    for (auto it = checkedCast<WzDbBlockReference>(pReference.get())->attributeIterator(); !it->done(); it->step())
    {
        const WzDbObjectPtr pAttr = it->objectId().open(WzDb::kForRead);
        const auto p = checkedCast<WzDbAttribute>(pAttr.get());
        texts[wztest::narrow(p->tag())] = wztest::narrow(p->textString());
    }
    // This must stand before the lookups that follow: operator[] on a map adds an empty entry for
    // a tag it does not find, which would change the size.
    EXPECT_EQ(texts.size(), 23u);
    EXPECT_EQ(texts["NAME"], "Brass");
    // The diffuse colour 0.25, 0.5, 0.75 with four decimals. The factors in SURF1 have two, so the
    // specular factor 0.9 appears as 0.90. These texts are a rounded copy; the exact reals are
    // compared through the record above.
    EXPECT_EQ(texts["COLOR"], "0.2500,0.5000,0.7500");
    EXPECT_EQ(texts["SURF1"], "(11 \"Ka\" \"0.31\")(11 \"Kd\" \"0.77\")(11 \"Ks\" \"0.90\")(11 \"roughness\" \"0.05\")");
    EXPECT_EQ(texts["TCCOORD"], "0.0 0.0 1.0 0.0 0.0 1.0 1.0 1.0");
}

TEST_F(AveMaterialTest, WriterRefusals)
{
    // Occupies the name that the first refusal runs into, and is the one material that may exist
    // at the end.
    written(aveSampleMaterial(u"Brass"));
    {
        // The name another reference holds, in another case.
        const WzAveMaterialPtr p = WzAveMaterial::createObject();
        p->record() = aveSampleMaterial(u"bRASS");
        EXPECT_EQ(p->writeAveMaterial(m_pDb.get(), nullptr), eInvalidKey);
        // A refused write must leave the source id null. The same object goes on to the next
        // cases, and an id left behind would change what they test.
        EXPECT_TRUE(p->record().m_sourceId.isNull());
        p->record().m_name = WzString();
        EXPECT_EQ(p->writeAveMaterial(m_pDb.get(), nullptr), eInvalidKey);
        // No database given and none of its own.
        p->record().m_name = WzString(u"Fresh");
        EXPECT_EQ(p->writeAveMaterial(nullptr, nullptr), eNoDatabase);
        // A source that is no block reference.
        p->record().m_sourceId = m_pDb->modelSpaceBlockId();
        EXPECT_EQ(p->writeAveMaterial(nullptr, nullptr), eInvalidInput);
    }
    std::vector<WzRxObjectPtr> all;
    m_pModule->collectAveMaterials(m_pDb.get(), all);
    // Still one, so none of the four refusals left a reference behind.
    EXPECT_EQ(all.size(), 1u);
}

TEST_F(AveMaterialTest, RecordCutAnywhereKeepsWhatCameBefore)
{
    const WzAveMaterialImpl values = aveSampleMaterial(u"Brass");
    const WzAveMaterialPtr p = written(values);
    const WzResBufPtr pChain = p->record().m_sourceId.open(WzDb::kForRead)->xData(WzString(u"AVE_MATERIAL"));
    const std::vector<WzResBufPtr> items = aveItems(pChain);
    // Keeps the loop below from passing on a short or empty chain, where it would compare almost
    // nothing.
    ASSERT_GT(items.size(), 200u);
    // Each cut reads no more than the whole and loses nothing before it:
    // the fields read grow with the cut, ending with every value.
    int lastRead = -1;
    for (std::size_t keep = 2; keep <= items.size(); ++keep)
    {
        // Each cut gets a reference of its own holding the copied items directly. The writer is
        // not involved, so the repeated name "Brass" is not refused.
        const WzDbObjectId id = reference(u"RM_SDB", WzGePoint3d(), aveRelink(items, keep));
        const WzAveMaterialPtr back = readAveMaterial(id);
        ASSERT_TRUE(back) << keep;
        const WzAveMaterialImpl& r = back->record();
        // Adds up nine comparisons, each 1 when the field has the sample's value. The count can
        // start low only because the sample's values differ from those of a fresh record; a sample
        // value set to its default would count as read from the first cut on.
        const int read = (r.m_name == values.m_name) + (r.m_diffuseFactor == values.m_diffuseFactor) +
                         (r.m_diffuseMap.m_fileName == values.m_diffuseMap.m_fileName) +
                         (r.m_roughness == values.m_roughness) + (r.m_bumpMap.m_fileName == values.m_bumpMap.m_fileName) +
                         (r.m_refractionIndex == values.m_refractionIndex) + (r.m_trailerInt == values.m_trailerInt) +
                         (r.m_trailerReals[7] == values.m_trailerReals[7]) +
                         (r.m_convertedHandle == values.m_convertedHandle);
        EXPECT_GE(read, lastRead) << keep;
        lastRead = read;
    }
    // The last turn keeps the whole chain, so all nine fields must match.
    EXPECT_EQ(lastRead, 9);
}

TEST_F(AveMaterialTest, HostileSlotsAndControlTexts)
{
    const WzAveMaterialImpl values = aveSampleMaterial(u"Brass");
    const WzAveMaterialPtr p = written(values);
    const std::vector<WzResBufPtr> items =
        aveItems(p->record().m_sourceId.open(WzDb::kForRead)->xData(WzString(u"AVE_MATERIAL")));
    // The diffuse slot opens at the 1002 after the "Kd" items' 1000 and 1040;
    // find the 1000 of its file name and step back to the slot's items.
    std::size_t fileItem = 0;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i]->typeCode() == 1000 && items[i]->stringValue() == u"wood.tga") fileItem = i;
    // A name that was not found leaves the index at 0. Stopping here matters because the index is
    // unsigned, and 0 - 4 would wrap to a huge position.
    ASSERT_GT(fileItem, 6u);
    const std::size_t slotSecond = fileItem - 4;  // "{", "{"(2nd), 1070 kind, "{", "{", 1000
    ASSERT_EQ(items[slotSecond]->typeCode(), 1002);
    // One change to one item of a fresh copy. diffuseRead tells whether the diffuse map's file
    // name must survive, restRead whether the last of the eight trailer reals must, which stands
    // for everything after the slot.
    struct Case
    {
        const char* what;
        std::size_t index;
        std::function<void(WzResBuf*)> change;
        bool diffuseRead;
        bool restRead;
    };
    const Case cases[] = {
        // A slot whose second item is not "{" is empty: what follows is out
        // of step and ends the record.
        {"slot marked empty", slotSecond, [](WzResBuf* b) { b->setStringValue(WzString(u"}")); }, false, false},
        {"map kind 7", slotSecond + 1, [](WzResBuf* b) { b->setInt16Value(7); }, false, false},
        {"procedural kind over a bitmap", slotSecond + 1, [](WzResBuf* b) { b->setInt16Value(2); }, false, false},
        {"other control texts", 1, [](WzResBuf* b) { b->setStringValue(WzString(u"x")); }, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<WzResBufPtr> copy;
        // Copied anew for every case, so a change made for one case never reaches the next through
        // the shared items.
        for (const WzResBufPtr& item : items)
        {
            WzResBufPtr b = WzResBuf::newBuffer(item->typeCode());
            b->copyContentsFrom(item.get());
            b->setNextBuffer(nullptr);
            copy.push_back(b);
        }
        c.change(copy[c.index].get());
        const WzAveMaterialPtr back = readAveMaterial(reference(u"RM_SDB", WzGePoint3d(), aveRelink(copy, copy.size())));
        ASSERT_TRUE(back);
        // The diffuse factor comes before the slot in the record, so it must be read in every
        // case, even where the slot ends the reading.
        EXPECT_EQ(back->record().m_diffuseFactor, values.m_diffuseFactor);
        // Compares the outcome of a comparison with the flag: where false is expected, a name that
        // came through all the same fails the test.
        EXPECT_EQ(back->record().m_diffuseMap.m_fileName == values.m_diffuseMap.m_fileName, c.diffuseRead);
        EXPECT_EQ(back->record().m_trailerReals[7] == values.m_trailerReals[7], c.restRead);
    }
}

namespace
{
// A parameter block built byte by byte, independently of the filer.
struct AveBlockBytes
{
    std::vector<std::uint8_t> bytes;
    // Takes the bit pattern as it is, NaN included, and stores it lowest byte first on any host.
    // 1.0, with the bits 0x3FF0000000000000, becomes six zero bytes, then F0 and 3F.
    void real(double v)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &v, 8);
        for (int i = 0; i < 8; ++i) bytes.push_back(std::uint8_t(bits >> (8 * i)));
    }
    // Lowest byte first as well: 0xFFFFFFFE becomes FE FF FF FF, which the filer must read back as
    // the signed value -2.
    void int32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i) bytes.push_back(std::uint8_t(v >> (8 * i)));
    }
};
} // namespace

TEST_F(AveMaterialTest, TheMaterialFilerCleansRealsAndStopsAtTheBlockEnd)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double reals[] = {0.25,  -3.5, std::numeric_limits<double>::quiet_NaN(), inf, -inf,
                            std::numeric_limits<double>::denorm_min(), -0.0, 1e300};
    // Infinities and the denormal count as no numbers just like the NaN. For -0.0 either sign
    // passes, because the two zeros compare equal.
    const double cleaned[] = {0.25, -3.5, 0.0, 0.0, 0.0, 0.0, 0.0, 1e300};
    AveBlockBytes block;
    for (double v : reals) block.real(v);
    block.int32(0xFFFFFFFEu);
    WzStaticRxObject<WzAveMaterialFiler> in(block.bytes);
    const WzGePoint3d p = in.readPoint3d();
    EXPECT_EQ(p.x, 0.25);
    EXPECT_EQ(p.y, -3.5);
    EXPECT_EQ(p.z, 0.0);
    // Starts at 3 because the point has already taken the first three reals, its z being the NaN
    // cleaned to 0.
    for (std::size_t i = 3; i < std::size(reals); ++i) EXPECT_EQ(in.readDouble(), cleaned[i]) << i;
    EXPECT_EQ(in.readInt32(), -2);
    // Eight reals and one integer make 68 bytes, all consumed by now, so a further read must throw
    // instead of giving a value.
    EXPECT_EQ(wztest::thrownCode([&] { in.readInt32(); }), eUnexpectedEndOfFile);
    // A point three bytes short fails whole.
    WzStaticRxObject<WzAveMaterialFiler> shortPoint(std::vector<std::uint8_t>(21, 0x3F));
    EXPECT_EQ(wztest::thrownCode([&] { shortPoint.readPoint3d(); }), eUnexpectedEndOfFile);
    // Writes copy the bytes as they are.
    WzStaticRxObject<WzAveMaterialFiler> out;
    // The uncleaned values go in, so equal bytes at the end prove that cleaning belongs to reading
    // alone.
    for (double v : reals) out.writeDouble(v);
    out.writeInt32(-2);
    EXPECT_EQ(out.bytes(), block.bytes);
}

TEST_F(AveMaterialTest, ProceduralKindsReadAndWriteTheirParameters)
{
    // A marble block with a colour that is no number: the value reads as 0.
    AveBlockBytes marble;
    for (double v : {0.9, std::numeric_limits<double>::quiet_NaN(), 0.1, 2.0, 0.2, 0.3, 0.4, 0.5}) marble.real(v);
    marble.int32(7);
    marble.int32(99);
    for (double v : {4.0, 0.25, 0.125, 0.0625}) marble.real(v);
    marble.int32(1);
    marble.int32(0);
    // Eight reals, two integers, four reals and two integers: 64 + 8 + 32 + 8 = 112, the size a
    // marble block must have to be read as one.
    ASSERT_EQ(marble.bytes.size(), 112u);
    WzAveMaterialImpl values = aveSampleMaterial(u"Vein");
    values.m_proceduralName = WzString(u"Marble");
    values.m_proceduralBytes = marble.bytes;
    values.m_diffuseMap = WzAveBitmap();
    const WzAveMaterialPtr back = readAveMaterial(written(values)->record().m_sourceId);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->materialKind(), 2);
    const auto pMarble = checkedCast<WzAveMarbleMaterial>(back.get());
    EXPECT_EQ(pMarble->m_colorA[0], 0.9);
    // The NaN is replaced in place. The values around it stay where they were, as the checks on
    // its two neighbours show.
    EXPECT_EQ(pMarble->m_colorA[1], 0.0);
    EXPECT_EQ(pMarble->m_colorA[2], 0.1);
    EXPECT_EQ(pMarble->m_weightA, 2.0);
    EXPECT_EQ(pMarble->m_weightB, 0.5);
    EXPECT_EQ(pMarble->m_value, 7);
    EXPECT_EQ(pMarble->m_scales[3], 0.0625);
    // The plain values come along.
    EXPECT_EQ(wztest::narrow(back->record().m_name), "Vein");
    EXPECT_EQ(back->record().m_roughness, 0.05);

    // Each kind written from its own values reads back the same, its block
    // named and sized for it; one byte short, it reads as a plain material.
    const WzAveMaterialPtr pGranite = WzAveGraniteMaterial::createObject();
    const auto pG = checkedCast<WzAveGraniteMaterial>(pGranite.get());
    // A few fields of different groups are changed and the rest left alone, so the later checks
    // see both written values and defaults, such as 0.7 in m_colors[3][0].
    pG->m_colors[2][1] = 0.33, pG->m_weights[3] = 0.75, pG->m_reals[0] = -2.0, pG->m_scales[1] = 9.0;
    const WzAveMaterialPtr pWood = WzAveWoodMaterial::createObject();
    const auto pW = checkedCast<WzAveWoodMaterial>(pWood.get());
    pW->m_colorB[2] = 0.05, pW->m_weightA = 3.0, pW->m_reals[1] = 12.0, pW->m_scales[2] = 0.5;
    const WzAveMaterialPtr pMarbleOut = WzAveMarbleMaterial::createObject();
    checkedCast<WzAveMarbleMaterial>(pMarbleOut.get())->m_value = -4;
    // The size is the full length of the kind's block. Each kind needs two material names, since
    // the whole and the shortened record end up in the same database.
    const struct
    {
        WzAveMaterialPtr material;
        const char* name;
        std::size_t size;
        const char16_t *materialName, *cutName;
    } kinds[] = {{pGranite, "GRANITE", 200, u"GRANITE-1", u"GRANITE-1-cut"},
                 {pWood, "WOOD", 152, u"WOOD-1", u"WOOD-1-cut"},
                 {pMarbleOut, "MARBLE", 112, u"MARBLE-1", u"MARBLE-1-cut"}};
    for (const auto& k : kinds)
    {
        SCOPED_TRACE(k.name);
        k.material->record().m_name = WzString(k.materialName);
        ASSERT_EQ(k.material->writeAveMaterial(m_pDb.get(), nullptr), eOk);
        // Neither the procedural name nor the bytes were set above; the write itself fills them
        // into the record from the fields of the kind.
        EXPECT_EQ(wztest::narrow(k.material->record().m_proceduralName), k.name);
        ASSERT_EQ(k.material->record().m_proceduralBytes.size(), k.size);
        const WzAveMaterialPtr read = readAveMaterial(k.material->record().m_sourceId);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->materialKind(), k.material->materialKind());
        EXPECT_EQ(read->record().m_proceduralBytes, k.material->record().m_proceduralBytes);

        WzAveMaterialImpl cut = k.material->record();
        cut.m_name = WzString(k.cutName);
        // The copied record still carries the id of the reference just written. With it cleared,
        // the writer adds a second reference, and both names turn up in the walk at the end.
        cut.m_sourceId = WzDbObjectId::kNull;
        cut.m_proceduralBytes.pop_back();
        // Goes through the plain class in written(), which passes the shortened bytes on; a
        // granite object would build its block afresh from its fields. For granite, 199 bytes are
        // stored and 199 come back.
        const WzAveMaterialPtr plain = readAveMaterial(written(cut)->record().m_sourceId);
        ASSERT_TRUE(plain);
        EXPECT_EQ(plain->materialKind(), 0);
        EXPECT_EQ(plain->record().m_proceduralBytes.size(), k.size - 1);
    }
    // Read again after all the writes, so this also shows that the later materials left the
    // earlier references untouched.
    const auto pGranite2 = checkedCast<WzAveGraniteMaterial>(readAveMaterial(pGranite->record().m_sourceId).get());
    EXPECT_EQ(pGranite2->m_colors[2][1], 0.33);
    EXPECT_EQ(pGranite2->m_colors[3][0], 0.7);
    EXPECT_EQ(pGranite2->m_weights[3], 0.75);
    EXPECT_EQ(pGranite2->m_reals[0], -2.0);
    EXPECT_EQ(pGranite2->m_scales[1], 9.0);
    const auto pWood2 = checkedCast<WzAveWoodMaterial>(readAveMaterial(pWood->record().m_sourceId).get());
    EXPECT_EQ(pWood2->m_colorB[2], 0.05);
    EXPECT_EQ(pWood2->m_colorA[0], 0.6);
    EXPECT_EQ(pWood2->m_weightA, 3.0);
    EXPECT_EQ(pWood2->m_reals[1], 12.0);
    EXPECT_EQ(pWood2->m_scales[2], 0.5);
    EXPECT_EQ(checkedCast<WzAveMarbleMaterial>(readAveMaterial(pMarbleOut->record().m_sourceId).get())->m_value, -4);

    // The iterator walks the materials in block order.
    std::vector<std::string> names;
    const WzRxArrayIteratorPtr it = m_pModule->newAveMaterialIterator(m_pDb.get());
    for (; !it->done(); it->next())
        names.push_back(wztest::narrow(checkedCast<WzAveMaterial>(it->object().get())->record().m_name));
    // The order of writing: "Vein" first, then for each kind the whole record followed by its
    // shortened copy.
    EXPECT_EQ(names, (std::vector<std::string>{"Vein", "GRANITE-1", "GRANITE-1-cut", "WOOD-1", "WOOD-1-cut",
                                               "MARBLE-1", "MARBLE-1-cut"}));
    // The global material is plain, and made through its descriptor.
    const WzRxObjectPtr pGlobal = WzAveGlobalMaterial::desc()->createObject();
    ASSERT_TRUE(pGlobal);
    EXPECT_EQ(checkedCast<WzAveMaterial>(pGlobal.get())->materialKind(), 0);
}
} // namespace ave_test
