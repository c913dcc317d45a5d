// Materials: defaults and accessors, the stored and working maps, names in
// the materials dictionary, the erase check, drawing traits, DWG and DXF
// filing with procedural textures, the records kept for older versions, the
// default materials of new and read drawings.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "MaterialFixture.h"
#include "../FilerKindCopies.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/scene/WzDbMaterial.h"
#include "database/scene/WzDbMaterialDefaults.h"
#include "runtime/values/WzResBuf.h"

namespace material_test
{
using common_data_test::KindDwgFiler;
using wztest::thrownCode;

// Both colours use method 1 but differ in factor (0.75 and 0.25) and value, so a filer that
// swapped them would fail the comparison. The three scalars are left to the caller because a zero
// scalar is a case of its own: DXF writing leaves it out, and the reader has to arrive at the same
// 0.
WzGiWoodTexturePtr wood(double p1, double p2, double p3)
{
    const WzGiWoodTexturePtr p = createInstance<WzGiWoodTexture>();
    p->setColor1(colorRecord(1, 0.75, 0x112233));
    p->setColor2(colorRecord(1, 0.25, 0x445566));
    p->setWoodParam1(p1);
    p->setWoodParam2(p2);
    p->setWoodParam3(p3);
    return p;
}

// The second colour's factor is 0.5 on purpose as well as the scalars being free: in a DXF file
// that factor and the first scalar share code 466, and the test of that clash counts on telling
// 0.5 from 0.25.
WzGiMarbleTexturePtr marble(double p1, double p2)
{
    const WzGiMarbleTexturePtr p = createInstance<WzGiMarbleTexture>();
    p->setColor1(colorRecord(1, 1.5, 0x010203));
    p->setColor2(colorRecord(1, 0.5, 0x0A0B0C));
    p->setMarbleParam1(p1);
    p->setMarbleParam2(p2);
    return p;
}

// Builds a value tree with a table inside a table, holding a double, strings, an integer, a colour
// and a bool, so that a copy which loses a type or a level no longer equals its source.
WzGiGenericTexturePtr generic()
{
    WzStaticRxObject<WzGiVariant> inner, tree;
    // One variant is refilled for each leaf, so the order matters: set the value, hand it to
    // setElement, then set the next. Moving a setter above the preceding setElement would store
    // the wrong value under that name.
    inner.setDouble(2.5);
    tree.setElement(WzString(u"scale"), inner);
    inner.setString(WzString(u"checker"));
    tree.setElement(WzString(u"name"), inner);
    WzStaticRxObject<WzGiVariant> nested;
    inner.setInt(7);
    nested.setElement(WzString(u"count"), inner);
    // The top byte 0xC2 is combined with the three colour bytes 0xFF8000, giving 0xC2FF8000. The
    // same top byte appears in the colours the other tests expect, such as 0xC2808080.
    inner.setColor(WzCmEntityColor((0xC2u << 24) | 0x00FF8000u));
    nested.setElement(WzString(u"tint"), inner);
    inner.setBool(true);
    nested.setElement(WzString(u"on"), inner);
    tree.setElement(WzString(u"nested"), nested);
    const WzGiGenericTexturePtr p = createInstance<WzGiGenericTexture>();
    p->setDefinition(tree);
    return p;
}

// Sets the source, file name and texture and leaves the blend factor and mapper as the record's
// constructor made them, so callers add just what their case needs. In these tests source 2 goes
// with a procedural texture and 1 with an image file. The pairing is not enforced here: source 2
// with a null texture is a case some tests want.
WzGiMaterialMapRecord mapOf(std::int32_t source, const WzGiMaterialTexture* pTexture, const char16_t* file = u"")
{
    WzGiMaterialMapRecord m;
    m.m_source = source;
    m.m_fileName = WzString(file);
    // The cast drops const because the record's smart pointer holds a non-const texture. The map
    // then refers to the very object passed in, which is what the tests comparing texture
    // addresses depend on.
    m.m_pTexture = WzGiMaterialTexturePtr(const_cast<WzGiMaterialTexture*>(pTexture));
    return m;
}

// --- defaults and accessors -----------------------------------------------------------------

TEST_F(MaterialTest, NewMaterialHoldsItsDefaults)
{
    // The material is created outside a drawing, so these are the constructor's values. The three
    // materials of a new drawing differ from them in colour, grey instead of black.
    const WzDbMaterialPtr p = WzDbMaterial::createObject();
    EXPECT_EQ(p->channelFlags(), 127);
    EXPECT_EQ(p->globalIllumination(), 3);
    EXPECT_EQ(p->finalGather(), 3);
    EXPECT_TRUE(p->twoSided());
    EXPECT_FALSE(p->isAnonymous());
    EXPECT_FALSE(p->hasAdvancedData());
    for (double v : {p->colorBleedScale(), p->indirectBumpScale(), p->reflectanceScale(), p->transmittanceScale()})
        EXPECT_EQ(v, 100.0);
    EXPECT_EQ(p->specularGloss(), 0.5);
    WzGiMaterialColorRecord color;
    WzGiMaterialMapRecord map;
    double value = 0.0;
    p->diffuse(color, map);
    // Black under the top byte 0xC2. wzEnsureDefaultMaterials adds its materials with this colour,
    // while a new drawing's own defaults hold 0xC2808080.
    EXPECT_EQ(color.m_color.color(), 0xC2000000u);
    EXPECT_EQ(map.m_source, 1);
    p->refraction(value, map);
    // Refraction starts with source 0, unlike the diffuse, opacity and normal maps checked here,
    // which start with 1. The map variable held 1 from the diffuse call, so the 0 was written by
    // refraction itself.
    EXPECT_EQ(map.m_source, 0);
    EXPECT_EQ(value, 1.0);
    p->opacity(value, map);
    EXPECT_EQ(map.m_source, 1);
    EXPECT_EQ(value, 1.0);
    // Starts at -1 so that the 0 expected below can come from nothing but normalMap writing it.
    std::int32_t method = -1;
    p->normalMap(map, method, value);
    EXPECT_EQ(map.m_source, 1);
    EXPECT_TRUE(map.m_fileName.isEmpty());
    EXPECT_EQ(map.m_blendFactor, 1.0);
    EXPECT_EQ(map.m_mapper.m_uTiling, 1);
    EXPECT_TRUE(map.m_mapper.m_transform.isEqualTo(WzGeMatrix3d::kIdentity));
    EXPECT_EQ(method, 0);
    EXPECT_EQ(value, 1.0);
}

TEST_F(MaterialTest, OnlyTheAdvancedSettersSetTheAdvancedFlag)
{
    // A table of setters with the flag expected after one call. The flag records that an advanced
    // setter was called, not that a value changed: setting the colour bleed to 100.0, its default,
    // raises it, and so does setAnonymous(false).
    struct Row
    {
        const char* name;
        // The lambdas capture nothing, so they convert to this plain function pointer. A row that
        // needed a local variable would not compile with this type.
        void (*set)(WzDbMaterial*);
        bool flags;
    };
    const Row rows[] = {
        {"colour bleed to its own value", [](WzDbMaterial* p) { p->setColorBleedScale(100.0); }, true},
        {"anonymous false", [](WzDbMaterial* p) { p->setAnonymous(false); }, true},
        {"indirect bump", [](WzDbMaterial* p) { p->setIndirectBumpScale(3.0); }, true},
        {"reflectance", [](WzDbMaterial* p) { p->setReflectanceScale(3.0); }, true},
        {"transmittance", [](WzDbMaterial* p) { p->setTransmittanceScale(3.0); }, true},
        {"two-sided", [](WzDbMaterial* p) { p->setTwoSided(true); }, true},
        {"luminance mode", [](WzDbMaterial* p) { p->setLuminanceMode(0); }, true},
        {"luminance", [](WzDbMaterial* p) { p->setLuminance(0.0); }, true},
        {"global illumination", [](WzDbMaterial* p) { p->setGlobalIllumination(3); }, true},
        {"final gather", [](WzDbMaterial* p) { p->setFinalGather(3); }, true},
        {"translucence", [](WzDbMaterial* p) { p->setTranslucence(0.4); }, false},
        {"self-illumination", [](WzDbMaterial* p) { p->setSelfIllumination(0.4); }, false},
        {"reflectivity", [](WzDbMaterial* p) { p->setReflectivity(0.4); }, false},
        {"mode", [](WzDbMaterial* p) { p->setMode(1); }, false},
        {"channel flags", [](WzDbMaterial* p) { p->setChannelFlags(3); }, false},
        {"illumination model", [](WzDbMaterial* p) { p->setIlluminationModel(1); }, false},
        {"gloss", [](WzDbMaterial* p) { p->setSpecularGloss(0.1); }, false},
        {"ambient", [](WzDbMaterial* p) { p->setAmbient(colorRecord(1, 1.0, 5)); }, false},
        {"bump map", [](WzDbMaterial* p) { p->setBump(mapOf(1, nullptr, u"b.png")); }, false},
    };
    for (const Row& row : rows)
    {
        // A new material for each row keeps a flag raised by one setter from reaching the check of
        // the next.
        const WzDbMaterialPtr p = WzDbMaterial::createObject();
        row.set(p.get());
        EXPECT_EQ(p->hasAdvancedData(), row.flags) << row.name;
    }
}

TEST_F(MaterialTest, SettersFillTheWorkingAndTheStoredMapAndShareTheTexture)
{
    const WzDbMaterialPtr p = WzDbMaterial::createObject();
    // The material keeps two sets of maps. The accessors read the working set, while filing reads
    // and writes the stored set. A setter has to fill both, or a value just set would be visible
    // to callers and absent from the file.
    const WzGiWoodTexturePtr pWood = wood(1, 2, 3);
    WzGiMaterialMapRecord in = mapOf(2, pWood.get());
    in.m_blendFactor = 0.3;
    in.m_mapper.m_uTiling = 2;
    in.m_mapper.m_vTiling = 3;
    p->setDiffuse(colorRecord(1, 0.5, 0x102030), in);
    WzGiMaterialColorRecord color;
    WzGiMaterialMapRecord out;
    p->diffuse(color, out);
    EXPECT_TRUE(color == colorRecord(1, 0.5, 0x102030));
    EXPECT_TRUE(out.isEqualTo(in));
    // Comparing addresses shows that the map handed back refers to the caller's texture and not to
    // an equal copy. Filing behaves differently: a texture read from a stream is a new object that
    // equals the source.
    EXPECT_EQ(out.m_pTexture.get(), pWood.get());
    EXPECT_EQ(impl(p.get())->m_stored[WzDbMaterialImpl::kDiffuse].m_pTexture.get(), pWood.get());
    EXPECT_TRUE(impl(p.get())->m_stored[WzDbMaterialImpl::kDiffuse].isEqualTo(in));
    // The other channels keep their defaults.
    double gloss = 0.0;
    // out still holds the wood texture from the diffuse call, so the null below also shows that
    // the accessor replaces the texture of a record that is used again.
    p->specular(color, out, gloss);
    EXPECT_EQ(out.m_pTexture.get(), nullptr);
}

TEST_F(MaterialTest, NameIsTheDictionaryKeyAndRenamingMovesTheEntry)
{
    const WzDbMaterialPtr p = WzDbMaterial::createObject();
    // Outside the dictionary setName just stores the text and name() returns it. Once the material
    // has an entry, the key takes over.
    EXPECT_EQ(p->setName(WzString(u"Loose")), eOk);
    EXPECT_EQ(p->name(), WzString(u"Loose"));
    // Entering the material as Brick changes what name() returns although setName was not called:
    // the dictionary key wins over the stored name Loose.
    materials(WzDb::kForWrite)->setAt(WzString(u"Brick"), p.get());
    EXPECT_EQ(p->name(), WzString(u"Brick"));
    // For a material in the dictionary setName renames the entry. The two has() checks below are
    // both needed, since adding Stone without removing Brick would leave the material under two
    // keys.
    EXPECT_EQ(p->setName(WzString(u"Stone")), eOk);
    EXPECT_EQ(p->name(), WzString(u"Stone"));
    EXPECT_TRUE(materials()->has(WzString(u"Stone")));
    EXPECT_FALSE(materials()->has(WzString(u"Brick")));
    // The dictionary refuses an empty key; the stored name keeps it anyway.
    EXPECT_EQ(p->setName(WzString()), eInvalidKey);
    // Stored name and key now differ: m_name is empty while name() still answers Stone from the
    // dictionary. Code that wants the name users see has to go through name() and not through
    // m_name.
    EXPECT_EQ(impl(p.get())->m_name, WzString());
    EXPECT_EQ(p->name(), WzString(u"Stone"));
    // A key another material holds is refused too.
    EXPECT_EQ(p->setName(WzString(u"Global")), eInvalidKey);
}

TEST_F(MaterialTest, TheCurrentMaterialCannotBeErased)
{
    const WzDbObjectId current = m_pDb->getCMATERIAL();
    // In a new drawing the current material is ByLayer. The rest of the test erases through this
    // id, so a different start would make its result meaningless.
    ASSERT_EQ(current, m_pDb->byLayerMaterialId());
    {
        const WzDbObjectPtr p = current.open(WzDb::kForWrite);
        // The refusal comes back as a result code and not as an exception, and the object stays
        // unerased, so a caller has to look at the return value.
        EXPECT_EQ(p->erase(true), eObjectCantBeErased);
        EXPECT_FALSE(p->isErased());
    }
    const WzDbMaterialPtr pOther = added(u"Other");
    // subErase(false) is the unerasing direction and passes for this material. The real erase
    // after it succeeds because Other is not the drawing's current material.
    EXPECT_EQ(pOther->subErase(false), eOk);
    EXPECT_EQ(pOther->erase(true), eOk);
}

TEST_F(MaterialTest, AccessorsNeedTheObjectOpen)
{
    const WzDbObjectId id = m_pDb->globalMaterialId();
    WzDbMaterial* pRaw = nullptr;
    {
        // p keeps the object open for reading while pRaw is used, so pRaw must not be used beyond
        // this block.
        const WzDbObjectPtr p = id.open(WzDb::kForRead);
        pRaw = static_cast<WzDbMaterial*>(p.get());
        // A setter on an object open for reading throws, where erase and setName report through
        // their return value. The getter on the next line works in the same state.
        EXPECT_EQ(thrownCode([&] { pRaw->setLuminance(1.0); }), eNotOpenedForWrite);
        EXPECT_EQ(pRaw->channelFlags(), 127);
    }
}

// --- drawing traits --------------------------------------------------------------------------

class OtherTraits : public WzGiDrawableTraits
{
public:
    // Counting is switched off because the test puts this object on the stack: releasing a
    // reference must not delete it, and the count stays 1 whatever the callers do.
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }
};

TEST_F(MaterialTest, AttributesFlagTheByLayerAndByBlockMaterialsAndFillTheTraits)
{
    // The flags tell the drawing code that the material stands for the layer's or the block's one:
    // 0x10000 for ByLayer, 0x8000 for ByBlock and 0 for Global, an ordinary material.
    const struct
    {
        WzDbObjectId id;
        std::uint32_t flags;
    } rows[] = {{m_pDb->byLayerMaterialId(), 0x10000}, {m_pDb->byBlockMaterialId(), 0x8000},
                {m_pDb->globalMaterialId(), 0}};
    for (const auto& row : rows)
    {
        const WzDbObjectPtr p = row.id.open(WzDb::kForRead);
        // A taker for each material, so values left by the row before cannot satisfy the checks.
        WzGiMaterialTraitsTaker taker;
        EXPECT_EQ(p->setAttributes(&taker), row.flags);
        // The grey defaults of a new drawing reach the traits.
        EXPECT_EQ(taker.data().m_ambient.m_color.color(), 0xC2808080u);
        EXPECT_EQ(taker.data().m_channelFlags, 127);
    }

    // Outside a database: no flags, the traits still filled with the
    // working maps.
    const WzDbMaterialPtr pLoose = WzDbMaterial::createObject();
    const WzGiMarbleTexturePtr pMarble = marble(0.5, 0.25);
    // The setters give the traits one procedural map, one plain number, and one number with an
    // image map. These reach the taker by way of the working maps, so no filing or load step is
    // needed first.
    pLoose->setBump(mapOf(2, pMarble.get()));
    pLoose->setLuminance(7.0);
    pLoose->setRefraction(1.33, mapOf(1, nullptr, u"r.png"));
    WzGiMaterialTraitsTaker taker;
    // The flags depend on being the ByLayer or ByBlock material of a database. A material without
    // a database gets 0, yet its traits are filled all the same.
    EXPECT_EQ(pLoose->setAttributes(&taker), 0u);
    // The traits refer to the same texture object that was set, as the address comparison shows.
    EXPECT_EQ(taker.data().m_bumpMap.m_pTexture.get(), pMarble.get());
    EXPECT_EQ(taker.data().m_luminance, 7.0);
    EXPECT_EQ(taker.data().m_refractionIndex, 1.33);
    EXPECT_EQ(taker.data().m_refractionMap.m_fileName, WzString(u"r.png"));
    EXPECT_EQ(taker.data().m_specularGloss, 0.5);
    EXPECT_EQ(taker.data().m_globalIllumination, 3);

    // Traits of another kind get only the flags.
    OtherTraits other;
    // ByBlock is used here because its flag is not 0: a result of 0x8000 shows that the flags are
    // worked out even when the traits object is of a kind the material cannot fill.
    const WzDbObjectPtr pByBlock = m_pDb->byBlockMaterialId().open(WzDb::kForRead);
    EXPECT_EQ(pByBlock->setAttributes(&other), 0x8000u);
}

// --- defaults of a drawing -----------------------------------------------------------------------

TEST_F(MaterialTest, NewDrawingHoldsThreeGreyDefaultMaterials)
{
    const WzDbDictionaryPtr pDict = materials();
    ASSERT_TRUE(pDict);
    // The exact count matters as much as the keys checked below, since a stray fourth entry would
    // otherwise go unnoticed.
    EXPECT_EQ(pDict->numEntries(), 3u);
    const struct
    {
        const char16_t* key;
        WzDbObjectId id;
    } rows[] = {{u"ByLayer", m_pDb->byLayerMaterialId()},
                {u"ByBlock", m_pDb->byBlockMaterialId()},
                {u"Global", m_pDb->globalMaterialId()}};
    for (const auto& row : rows)
    {
        // The key and the id the database keeps for it must name the same object. Both routes to a
        // default material are in use, so they may not drift apart.
        EXPECT_EQ(pDict->getAt(WzString(row.key)), row.id);
        const WzDbMaterialPtr p = checkedCast<WzDbMaterial>(row.id.open(WzDb::kForRead).get());
        ASSERT_TRUE(p);
        EXPECT_EQ(p->name(), WzString(row.key));
        WzGiMaterialColorRecord diffuse, specular;
        WzGiMaterialMapRecord map;
        double gloss = 0;
        p->diffuse(diffuse, map);
        p->specular(specular, map, gloss);
        // The braces make a list of copies of the three colours, so one loop checks ambient,
        // diffuse and specular. Grey goes with method 0 and factor 1.0 in all three.
        for (const WzGiMaterialColorRecord& c : {p->ambient(), diffuse, specular})
        {
            EXPECT_EQ(c.m_method, 0);
            EXPECT_EQ(c.m_factor, 1.0);
            EXPECT_EQ(c.m_color.color(), 0xC2808080u);
        }
        EXPECT_EQ(gloss, 0.5);
    }
    EXPECT_EQ(m_pDb->getCMATERIAL(), m_pDb->byLayerMaterialId());
}

TEST_F(MaterialTest, EnsuringDefaultsAddsOnlyWhatIsMissingInBlack)
{
    const WzDbObjectId byLayer = m_pDb->byLayerMaterialId(), byBlock = m_pDb->byBlockMaterialId();
    {
        // The block closes the dictionary again before wzEnsureDefaultMaterials runs, which itself
        // has to work on that dictionary.
        const WzDbDictionaryPtr pDict = materials(WzDb::kForWrite);
        // Removing the entry leaves the material itself in the database, so it is erased through
        // the returned id as well. What the call below finds under Global is then a new object and
        // not the old one.
        const WzDbObjectId global = pDict->removeByKey(WzString(u"Global"));
        global.open(WzDb::kForWrite)->erase(true);
    }
    wzEnsureDefaultMaterials(m_pDb.get());
    // The two materials that were still there keep their ids, so entities that refer to them stay
    // valid. Creating all three anew would break those references.
    EXPECT_EQ(m_pDb->byLayerMaterialId(), byLayer);
    EXPECT_EQ(m_pDb->byBlockMaterialId(), byBlock);
    const WzDbObjectId global = materials()->getAt(WzString(u"Global"));
    ASSERT_FALSE(global.isNull());
    // The id kept by the database has to follow the newly made material. Before the call it named
    // the erased one.
    EXPECT_EQ(m_pDb->globalMaterialId(), global);
    const WzDbMaterialPtr p = checkedCast<WzDbMaterial>(global.open(WzDb::kForRead).get());
    // Black shows that the added material has the constructor's colours. The grey belongs to the
    // creation of a new drawing and is not applied when a default is filled in later.
    EXPECT_EQ(p->ambient().m_color.color(), 0xC2000000u);
    EXPECT_EQ(m_pDb->getCMATERIAL(), byLayer);
}

TEST_F(MaterialTest, AMaterialsEntryThatIsNoDictionaryLeavesTheIdsNull)
{
    // An xrecord under the key: reported, the ids stay null, nothing thrown.
    {
        const WzDbDictionaryPtr pNamed =
            checkedCast<WzDbDictionary>(m_pDb->namedObjectsDictionaryId().open(WzDb::kForWrite).get());
        const WzDbObjectId old = pNamed->removeByKey(WzString(u"ACAD_MATERIAL"));
        const WzDbXrecordPtr pX = WzDbXrecord::createObject();
        pNamed->setAt(WzString(u"ACAD_MATERIAL"), pX.get());
        (void)old;
    }
    WzDbDatabaseImpl* pImpl = m_pDb->impl();
    // The database still knows the ids from its creation. They are cleared first, because
    // otherwise the null checks below would test those old ids and not the outcome of the restore
    // call.
    pImpl->m_materialByLayerId = pImpl->m_materialByBlockId = pImpl->m_materialGlobalId = WzDbObjectId();
    EXPECT_NO_THROW(wzRestoreMaterialsAfterLoad(m_pDb.get()));
    EXPECT_TRUE(pImpl->m_materialGlobalId.isNull());
    EXPECT_TRUE(m_pDb->byLayerMaterialId().isNull());
    // The same wrong entry is treated in two ways: the step after loading puts up with it, so that
    // the drawing can still be opened, while the request to make the defaults exist throws
    // eNotThatKindOfClass.
    EXPECT_EQ(thrownCode([&] { wzEnsureDefaultMaterials(m_pDb.get()); }), eNotThatKindOfClass);
}

// --- DWG filing ----------------------------------------------------------------------------------

// Every field of the material set to a value other than its default.
void fillEverything(WzDbMaterial* p, const WzGiWoodTexture* pWood, const WzGiMarbleTexture* pMarble,
                    const WzGiGenericTexture* pGeneric)
{
    // The textures may be null. The map then has source 2 and no texture, which the filer writes
    // as an image map, and tests use this to narrow down which texture they look at.
    p->setDescription(WzString(u"all fields"));
    p->setAmbient(colorRecord(1, 0.9, 0x0000FF));
    WzGiMaterialMapRecord diffuse = mapOf(2, pWood);
    diffuse.m_blendFactor = 0.7;
    diffuse.m_mapper.m_projection = 3;
    // The two tilings differ, 2 and 4, because a DWG file form carries one tiling: a read gives 2
    // for both, while a copy keeps 2 and 4. Equal values would hide that difference.
    diffuse.m_mapper.m_uTiling = 2;
    diffuse.m_mapper.m_vTiling = 4;
    diffuse.m_mapper.m_autoTransform = 2;
    // An entry in the last column and one on the diagonal move the matrix away from the identity.
    // A transform equal to the identity is left out of DXF and would not exercise the matrix
    // groups.
    diffuse.m_mapper.m_transform(0, 3) = 5.5;
    diffuse.m_mapper.m_transform(1, 1) = 2.0;
    p->setDiffuse(colorRecord(1, 0.8, 0x00FF00), diffuse);
    // The specular colour has method 0 but a factor of 0.6, so the factor must be filed even when
    // the method does not ask for a colour of its own.
    p->setSpecular(colorRecord(0, 0.6, 0), mapOf(2, pMarble), 0.35);
    p->setReflection(mapOf(1, nullptr, u"sky.jpg"));
    p->setOpacity(0.4, mapOf(0, nullptr));
    p->setBump(mapOf(2, pGeneric));
    p->setRefraction(1.5, mapOf(1, nullptr, u"glass.png"));
    p->setTranslucence(0.1);
    p->setSelfIllumination(0.2);
    p->setReflectivity(0.3);
    p->setIlluminationModel(1);
    p->setChannelFlags(0x55);
    p->setMode(1);
    // From here on most setters belong to the advanced group and raise the flag hasAdvancedData
    // reports. The values differ from one another, 10, 20, 30 and 40, so two scales filed in the
    // wrong order would show.
    p->setColorBleedScale(10.0);
    p->setIndirectBumpScale(20.0);
    p->setReflectanceScale(30.0);
    p->setTransmittanceScale(40.0);
    p->setTwoSided(false);
    p->setLuminanceMode(2);
    p->setLuminance(55.0);
    p->setAnonymous(true);
    p->setGlobalIllumination(1);
    p->setFinalGather(2);
}

// A map in words, for failure messages.
std::string describe(const WzGiMaterialMapRecord& m)
{
    std::string out = "source " + std::to_string(m.m_source) + " file '" + wztest::narrow(m.m_fileName) + "' blend " +
                      std::to_string(m.m_blendFactor) + " tiling " + std::to_string(m.m_mapper.m_uTiling) + "/" +
                      std::to_string(m.m_mapper.m_vTiling) + " projection " + std::to_string(m.m_mapper.m_projection) +
                      " auto " + std::to_string(m.m_mapper.m_autoTransform);
    // A map may hold no texture or one that is not procedural. The cast gives null in both cases
    // and the text then ends without a texture kind.
    if (const auto* p = dynamic_cast<const WzGiProceduralTexture*>(m.m_pTexture.get()))
        out += " texture " + std::to_string(int(p->proceduralType()));
    return out;
}

// Every value the accessors give, compared field by field.
void expectSameMaterial(const WzDbMaterial* a, const WzDbMaterial* b, bool advanced, bool projections)
{
    // These variables are filled again by one accessor after another, a from the first material
    // and b from the second. Each comparison therefore has to stand before the next pair of calls.
    // The names are not compared, because source and copy may sit under different dictionary keys.
    WzGiMaterialColorRecord ca, cb;
    WzGiMaterialMapRecord ma, mb;
    double da = 0, db = 0;
    EXPECT_EQ(a->description(), b->description());
    EXPECT_TRUE(a->ambient() == b->ambient());
    // The projection of a DXF file's maps is left out at 1, while the DWG
    // twins of the test drawings hold 2 there: the comparison of twins
    // leaves it aside.
    auto same = [&](WzGiMaterialMapRecord& x, WzGiMaterialMapRecord& y) {
        // Overwrites the projection in x, which is a local copy, so the material is not touched.
        // When projections is false, a failure message below shows the same projection on both
        // sides, since describe runs after this assignment.
        if (!projections) x.m_mapper.m_projection = y.m_mapper.m_projection;
        return x.isEqualTo(y);
    };
    a->diffuse(ca, ma);
    b->diffuse(cb, mb);
    EXPECT_TRUE(ca == cb);
    EXPECT_TRUE(same(ma, mb)) << "diffuse: " << describe(ma) << " | " << describe(mb);
    a->specular(ca, ma, da);
    b->specular(cb, mb, db);
    EXPECT_TRUE(ca == cb);
    EXPECT_TRUE(same(ma, mb)) << "specular: " << describe(ma) << " | " << describe(mb);
    // Doubles are compared with the small tolerance of EXPECT_DOUBLE_EQ because the drawing twins
    // include text files, where a number passes through decimal digits.
    EXPECT_DOUBLE_EQ(da, db);
    a->reflection(ma);
    b->reflection(mb);
    EXPECT_TRUE(same(ma, mb)) << "reflection: " << describe(ma) << " | " << describe(mb);
    a->opacity(da, ma);
    b->opacity(db, mb);
    EXPECT_TRUE(same(ma, mb)) << "opacity: " << describe(ma) << " | " << describe(mb);
    EXPECT_DOUBLE_EQ(da, db);
    a->bump(ma);
    b->bump(mb);
    EXPECT_TRUE(same(ma, mb)) << "bump: " << describe(ma) << " | " << describe(mb);
    a->refraction(da, ma);
    b->refraction(db, mb);
    EXPECT_TRUE(same(ma, mb)) << "refraction: " << describe(ma) << " | " << describe(mb);
    EXPECT_DOUBLE_EQ(da, db);
    EXPECT_DOUBLE_EQ(a->translucence(), b->translucence());
    EXPECT_DOUBLE_EQ(a->selfIllumination(), b->selfIllumination());
    EXPECT_DOUBLE_EQ(a->reflectivity(), b->reflectivity());
    EXPECT_EQ(a->illuminationModel(), b->illuminationModel());
    EXPECT_EQ(a->channelFlags(), b->channelFlags());
    EXPECT_EQ(a->mode(), b->mode());
    // The values below are not part of what a plain file record holds. Stopping here lets a caller
    // compare two materials by their basic fields alone.
    if (!advanced) return;
    EXPECT_EQ(a->hasAdvancedData(), b->hasAdvancedData());
    EXPECT_DOUBLE_EQ(a->colorBleedScale(), b->colorBleedScale());
    EXPECT_DOUBLE_EQ(a->indirectBumpScale(), b->indirectBumpScale());
    EXPECT_DOUBLE_EQ(a->reflectanceScale(), b->reflectanceScale());
    EXPECT_DOUBLE_EQ(a->transmittanceScale(), b->transmittanceScale());
    EXPECT_EQ(a->twoSided(), b->twoSided());
    EXPECT_EQ(a->luminanceMode(), b->luminanceMode());
    EXPECT_DOUBLE_EQ(a->luminance(), b->luminance());
    EXPECT_EQ(a->isAnonymous(), b->isAnonymous());
    EXPECT_EQ(a->globalIllumination(), b->globalIllumination());
    EXPECT_EQ(a->finalGather(), b->finalGather());
}

TEST_F(MaterialTest, DwgCopyReproducesEveryField)
{
    const WzDbMaterialPtr pSource = added(u"Source");
    const WzGiWoodTexturePtr pWood = wood(0.1, 0.2, 0.3);
    const WzGiMarbleTexturePtr pMarble = marble(0.4, 0.5);
    const WzGiGenericTexturePtr pGeneric = generic();
    fillEverything(pSource.get(), pWood.get(), pMarble.get(), pGeneric.get());
    WzUInt8Array bytes;
    // The copy kind decides what is written, not the version alone: with the same version 27 the
    // file kind would drop the second tiling, the generic tree and the advanced values.
    KindDwgFiler w(WzDbFiler::CopyFiler, 27, m_pDb.get());
    w.openWrite(bytes);
    pSource->writeDwgFields(&w);
    w.closeWrite();
    const WzDbMaterialPtr pCopy = added(u"Copy");
    KindDwgFiler r(WzDbFiler::CopyFiler, 27, m_pDb.get());
    r.openRead(bytes);
    ASSERT_EQ(pCopy->readDwgFields(&r), eOk);
    expectSameMaterial(pSource.get(), pCopy.get(), true);
    WzGiMaterialMapRecord map;
    pCopy->bump(map);
    ASSERT_TRUE(map.m_pTexture);
    // The copy must own a texture of its own. If both materials held one object, a change made
    // through the one would show in the other.
    EXPECT_NE(map.m_pTexture.get(), pGeneric.get());
    EXPECT_TRUE(map.m_pTexture->isEqualTo(pGeneric.get()));
    // The written name is the dictionary key; the read stores it.
    EXPECT_EQ(impl(pCopy.get())->m_name, WzString(u"Source"));
}

// A material with every field set, through DWG streams of every kind, the
// copy filer, ASCII and binary DXF and the group and bag filers: the
// in-memory filers carry every field, the advanced values and the textures
// of every map too; files carry what their version holds, and a read leaves
// the advanced values as the material read into had them.
TEST_F(MaterialTest, MaterialFieldsThroughEveryFilerKind)
{
    const WzDbMaterialPtr pSource = added(u"Source");
    const WzGiWoodTexturePtr pWood = wood(0.1, 0.2, 0.3);
    const WzGiMarbleTexturePtr pMarble = marble(0.4, 0.5);
    const WzGiGenericTexturePtr pGeneric = generic();
    fillEverything(pSource.get(), pWood.get(), pMarble.get(), pGeneric.get());
    WzDbDatabase* d = m_pDb.get();
    using namespace filer_kind_copies;
    // memory separates the two expectations: true for filers that stay in memory and must carry
    // every field, false for files, which are checked against the shorter list further down. copy
    // takes the source and the target and gives back a result code.
    struct Case
    {
        const char* name;
        Copy copy;
        bool memory;
        int version;
    };
    const WzDbFiler::Kind file = WzDbFiler::FileFiler;
    const Case cases[] = {
        {"2007 file stream", byStream(d, file, 27), false, 27},
        {"2018 file stream", byStream(d, file, 33), false, 33},
        {"copy-kind stream", byStream(d, WzDbFiler::CopyFiler, 33), true, 33},
        {"undo-kind stream", byStream(d, WzDbFiler::UndoFiler, 27), true, 27},
        {"page-kind stream", byStream(d, WzDbFiler::PageFiler, 33), true, 33},
        {"deep-clone stream", byStream(d, WzDbFiler::DeepCloneFiler, 33), true, 33},
        {"copy filer", byCopyFiler(d), true, 33},
        {"ASCII DXF 2007", byAsciiDxf(d, 27), false, 27},
        {"ASCII DXF 2018", byAsciiDxf(d, 33), false, 33},
        {"binary DXF 2018", byBinaryDxf(d, 33), false, 33},
        {"group filer 2018", byGroups(d, file, 33), false, 33},
        {"bag filer", byGroups(d, WzDbFiler::BagFiler, 33), true, 33},
    };
    // Never written to, it supplies the constructor's values, which are what a target must still
    // have for fields its file does not carry.
    const WzDbMaterialPtr pFresh = WzDbMaterial::createObject();
    // File streams go between materials outside the dictionary: a file's
    // object record would name its owner by a handle this stream cannot
    // resolve.
    const WzDbMaterialPtr pPlain = WzDbMaterial::createObject();
    fillEverything(pPlain.get(), pWood.get(), pMarble.get(), pGeneric.get());
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The choice hangs on the words in the case name: 2007 file stream matches, copy-kind
        // stream does not. Renaming a case can therefore send it down the other path.
        const bool stream = std::string(c.name).find("file stream") != std::string::npos;
        // Materials that go into the dictionary need distinct keys, so a letter is counted on. The
        // two file streams do not use one, which makes Copya the target of the copy-kind stream.
        const WzDbMaterialPtr pTo =
            stream ? WzDbMaterial::createObject() : added((u"Copy" + std::u16string(1, char16_t(u'a' + n++))).c_str());
        const WzDbMaterial* pFrom = stream ? pPlain.get() : pSource.get();
        // Starts as an error code so that a copy which returns nothing useful cannot pass for a
        // success. The thrown code and the returned one are checked apart, since a filer may
        // report in either way.
        WzResult result = eNotImplemented;
        ASSERT_EQ(thrownCode([&] { result = c.copy(pFrom, pTo.get()); }), eOk);
        ASSERT_EQ(result, eOk);
        if (c.memory)
        {
            expectSameMaterial(pSource.get(), pTo.get(), true);
            continue;
        }
        // Just another name for the source, used for the comparisons after the map loop.
        const WzDbMaterial* later = pSource.get();
        EXPECT_EQ(pTo->description(), pSource->description());
        EXPECT_TRUE(pTo->ambient() == pSource->ambient());
        WzGiMaterialColorRecord a, b;
        WzGiMaterialMapRecord ma, mb;
        double da = 0, db = 0;
        pSource->specular(a, ma, da);
        pTo->specular(b, mb, db);
        EXPECT_TRUE(a == b);
        EXPECT_EQ(db, da);
        pSource->refraction(da, ma);
        pTo->refraction(db, mb);
        EXPECT_EQ(db, da);
        // A file's read leaves the working maps to the load-time step.
        const WzDbMaterialImpl* pStored = impl(pTo.get());
        for (int channel = 0; channel < WzDbMaterialImpl::kChannelCount; ++channel)
        {
            SCOPED_TRACE(channel);
            // The stored maps are compared because the accessors would give the working ones. The
            // second tiling and the texture are not compared here: files carry one tiling, and a
            // generic texture does not come through a file.
            const WzGiMaterialMapRecord& want = impl(pFrom)->m_stored[channel];
            const WzGiMaterialMapRecord& got = pStored->m_stored[channel];
            EXPECT_EQ(got.m_fileName, want.m_fileName);
            EXPECT_EQ(got.m_blendFactor, want.m_blendFactor);
            EXPECT_EQ(got.m_mapper.m_uTiling, want.m_mapper.m_uTiling);
            EXPECT_TRUE(got.m_mapper.m_transform.isEqualTo(want.m_mapper.m_transform));
        }
        EXPECT_EQ(pTo->translucence(), later->translucence());
        EXPECT_EQ(pTo->reflectivity(), later->reflectivity());
        EXPECT_EQ(pTo->channelFlags(), later->channelFlags());
        EXPECT_EQ(pTo->mode(), later->mode());
        // Files hold no advanced values.
        EXPECT_EQ(pTo->colorBleedScale(), pFresh->colorBleedScale());
        EXPECT_EQ(pTo->finalGather(), pFresh->finalGather());
    }
}

TEST_F(MaterialTest, DwgFileFormKeepsOneTilingAndItsVersionsFields)
{
    // Versions 25 and 27 lie on both sides of a change in the record: 27 carries translucence,
    // channel flags, illumination model and mode, 25 does not.
    for (int version : {25, 27})
    {
        const WzDbMaterialPtr pSource = WzDbMaterial::createObject();
        const WzGiWoodTexturePtr pWood = wood(0.1, 0.2, 0.3);
        // Marble and generic are null here, so the wood texture of the diffuse map is the one
        // texture in the stream.
        fillEverything(pSource.get(), pWood.get(), nullptr, nullptr);
        WzUInt8Array bytes;
        KindDwgFiler w(WzDbFiler::FileFiler, version, m_pDb.get());
        w.openWrite(bytes);
        pSource->writeDwgFields(&w);
        w.closeWrite();
        const WzDbMaterialPtr pRead = WzDbMaterial::createObject();
        KindDwgFiler r(WzDbFiler::FileFiler, version, m_pDb.get());
        r.openRead(bytes);
        ASSERT_EQ(pRead->readDwgFields(&r), eOk);
        const WzDbMaterialImpl* pImpl = impl(pRead.get());
        const WzGiMaterialMapRecord& diffuse = pImpl->m_stored[WzDbMaterialImpl::kDiffuse];
        EXPECT_EQ(diffuse.m_mapper.m_uTiling, 2);
        EXPECT_EQ(diffuse.m_mapper.m_vTiling, 2) << "a file carries one tiling";
        EXPECT_EQ(diffuse.m_mapper.m_transform(0, 3), 5.5);
        ASSERT_TRUE(diffuse.m_pTexture);
        // A procedural texture does travel in the file form, in both versions tried. It stands in
        // the stored map after the read.
        EXPECT_TRUE(diffuse.m_pTexture->isEqualTo(pWood.get()));
        EXPECT_EQ(pImpl->m_stored[WzDbMaterialImpl::kReflection].m_fileName, WzString(u"sky.jpg"));
        // The working maps wait for the load-time step.
        EXPECT_EQ(pImpl->m_working[WzDbMaterialImpl::kDiffuse].m_pTexture.get(), nullptr);
        if (version == 25)
        {
            // The source held 0.1, 0x55 and 1. The read leaves what the constructor set, 0.0, 127
            // and 0, and does not report an error for fields the version lacks.
            EXPECT_EQ(pImpl->m_translucence, 0.0);
            EXPECT_EQ(pImpl->m_channelFlags, 127);
            EXPECT_EQ(pImpl->m_illuminationModel, 0);
        }
        else
        {
            EXPECT_EQ(pImpl->m_translucence, 0.1);
            EXPECT_EQ(pImpl->m_channelFlags, 0x55);
            EXPECT_EQ(pImpl->m_mode, 1);
        }
        // The source had its advanced values set, and the flag stays false in the material read.
        // Those values reach a file by way of separate records in the extension dictionary, which
        // this test does not write.
        EXPECT_FALSE(pImpl->m_hasAdvancedData);
        EXPECT_EQ(pImpl->m_luminance, 0.0);
    }
}

TEST_F(MaterialTest, DwgGenericTextureOfAFileAndAProceduralMapWithoutTexture)
{
    // A generic texture's tree goes only into copies: the file form keeps
    // the kind and a reader leaves the map without texture.
    const WzDbMaterialPtr pSource = WzDbMaterial::createObject();
    const WzGiGenericTexturePtr pGeneric = generic();
    pSource->setDiffuse(colorRecord(0, 1, 0), mapOf(2, pGeneric.get()));
    // A procedural source without texture is filed as an image map.
    pSource->setBump(mapOf(2, nullptr));
    pSource->setOpacity(0.5, mapOf(1, nullptr, u"after.png"));
    WzUInt8Array bytes;
    KindDwgFiler w(WzDbFiler::FileFiler, 27, m_pDb.get());
    w.openWrite(bytes);
    // Brings the stored maps, the ones the filer writes, into line with the working ones before
    // writing. The working maps are what setters and accessors deal in between saves.
    impl(pSource.get())->copyWorkingToStored();
    pSource->writeDwgFields(&w);
    w.closeWrite();
    const WzDbMaterialPtr pRead = WzDbMaterial::createObject();
    KindDwgFiler r(WzDbFiler::FileFiler, 27, m_pDb.get());
    r.openRead(bytes);
    ASSERT_EQ(pRead->readDwgFields(&r), eOk);
    const WzDbMaterialImpl* pImpl = impl(pRead.get());
    // The source stays 2 with a null texture behind it, so code that walks the maps after a load
    // must test the texture pointer and not rely on the source alone.
    EXPECT_EQ(pImpl->m_stored[WzDbMaterialImpl::kDiffuse].m_source, 2);
    EXPECT_EQ(pImpl->m_stored[WzDbMaterialImpl::kDiffuse].m_pTexture.get(), nullptr);
    EXPECT_EQ(pImpl->m_stored[WzDbMaterialImpl::kBump].m_source, 1);
    // An intact file name here and 0.5 below mean that the reader consumed exactly what the writer
    // put out for the fields before them, odd maps included.
    EXPECT_EQ(pImpl->m_stored[WzDbMaterialImpl::kOpacity].m_fileName, WzString(u"after.png"));
    EXPECT_EQ(pImpl->m_opacity, 0.5);
}

TEST_F(MaterialTest, TruncatedDwgRecordsFailWithTheFilersError)
{
    const WzDbMaterialPtr pSource = WzDbMaterial::createObject();
    const WzGiMarbleTexturePtr pMarble = marble(1, 2);
    fillEverything(pSource.get(), nullptr, pMarble.get(), nullptr);
    WzUInt8Array bytes;
    KindDwgFiler w(WzDbFiler::CopyFiler, 27, m_pDb.get());
    w.openWrite(bytes);
    pSource->writeDwgFields(&w);
    w.closeWrite();
    // The cuts run from an empty record through 1 and 9 bytes and the half to a record short of
    // its last byte. The last one matters most: nearly every field reads well, and the failure
    // must still be reported.
    for (std::uint32_t keep : {0u, 1u, 9u, bytes.length() / 2, bytes.length() - 1})
    {
        WzUInt8Array cut;
        for (std::uint32_t i = 0; i < keep; ++i) cut.append(bytes[i]);
        const WzDbMaterialPtr pRead = WzDbMaterial::createObject();
        KindDwgFiler r(WzDbFiler::CopyFiler, 27, m_pDb.get());
        r.openRead(cut);
        // The error arrives as an exception from the filer, not as the return value of
        // readDwgFields, so the return value is dropped here. A new material for each cut keeps
        // half-read data out of the next.
        const int code = thrownCode([&] { pRead->readDwgFields(&r); });
        EXPECT_EQ(code, eObjectImproperlyRead) << keep;
    }
}

// --- DXF filing ----------------------------------------------------------------------------------

std::vector<int> codesOf(const WzDxfGroupFiler& f)
{
    // Reduces the groups to their codes in written order. Comparing this list checks order and
    // presence at once, while countOf answers for single codes where order is of no interest.
    std::vector<int> out;
    for (std::uint32_t i = 0; i < f.groups().length(); ++i) out.push_back(f.groups()[i]->typeCode());
    return out;
}

// Values of the groups of a code, in order.
std::vector<double> doublesOf(const WzDxfGroupFiler& f, int code)
{
    // The order is kept because one code can stand for two values: the groups under 466 of a
    // marble texture are its second colour's factor and then its first scalar.
    std::vector<double> out;
    for (std::uint32_t i = 0; i < f.groups().length(); ++i)
        if (f.groups()[i]->typeCode() == code) out.push_back(f.groups()[i]->doubleValue());
    return out;
}

int countOf(const std::vector<int>& codes, int code)
{
    return int(std::count(codes.begin(), codes.end(), code));
}

// The material's own groups of a DXF file: the subclass marker first.
void fileGroups(WzDxfGroupFiler& f, std::initializer_list<WzResBufPtr> groups)
{
    // Without this marker the material's reader takes nothing from the groups that follow, so a
    // list of bare groups would leave the material at its defaults.
    f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbMaterial")));
    for (const WzResBufPtr& p : groups) f.append(p);
}


TEST_F(MaterialTest, DxfFileWritesMarbleFactorAndScalarUnderOneCodeAndReadsThemBack)
{
    const WzDbMaterialPtr p = WzDbMaterial::createObject();
    // The first scalar 0.25 shares code 466 with the second colour's factor 0.5. The second scalar
    // is 0, which lets the same material show that a zero scalar is not written.
    const WzGiMarbleTexturePtr pMarble = marble(0.25, 0.0);
    pMarble->setColor2(colorRecord(1, 0.5, 0x0A0B0C));
    p->setDiffuse(colorRecord(0, 1, 0), mapOf(2, pMarble.get()));
    impl(p.get())->copyWorkingToStored();
    WzDxfGroupFiler w;
    w.setFileVersion(27);
    p->writeDxfFields(&w);
    // The factor comes first and the scalar after it. The reader has nothing but this order to
    // tell them apart, so swapping the two writes would exchange the values on reading.
    EXPECT_EQ(doublesOf(w, 466), (std::vector<double>{0.5, 0.25}));
    // Scalar 2 is 0: left out.
    EXPECT_EQ(countOf(codesOf(w), 467), 0);

    const WzDbMaterialPtr pRead = WzDbMaterial::createObject();
    // The filer that collected the groups now serves as the source of the read, so it has to go
    // back to its first group.
    w.rewind();
    // Past the object base's groups, as a loader hands them.
    while (w.position() < w.groups().length() && w.groups()[w.position()]->typeCode() != 100) w.nextGroupCode();
    ASSERT_EQ(pRead->readDxfFields(&w), eOk);
    // The cast gives null for a texture of another kind, so the assertion below checks both that a
    // texture was made and that it is marble.
    const auto* pBack = dynamic_cast<const WzGiMarbleTexture*>(
        impl(pRead.get())->m_stored[WzDbMaterialImpl::kDiffuse].m_pTexture.get());
    ASSERT_TRUE(pBack);
    EXPECT_EQ(pBack->color2().m_factor, 0.5);
    EXPECT_EQ(pBack->marbleParam1(), 0.25);
    EXPECT_TRUE(pBack->isEqualTo(pMarble.get()));
}

TEST_F(MaterialTest, DxfWoodColourWithMethodZeroKeepsTheNewTexturesColour)
{
    // 277 0 (wood), then a first colour with method 0: no 278 is written, so
    // its 460 and 95 are passed over.
    WzDxfGroupFiler f;
    f.setFileVersion(27);
    // The second colour shows the other case: 279 holds method 1, so 461 and 96 are taken as its
    // factor 0.6 and its colour. For the scalars 463 is left out between 462 and 464, and the
    // second one stays 0.0 without shifting the third.
    fileGroups(f, {i16(72, 2), i16(277, 0), dbl(460, 0.3), i32(95, 0x123), i16(279, 1), dbl(461, 0.6),
                   i32(96, std::int32_t(0xC2010203u)), dbl(462, 4.0), dbl(464, 6.0)});
    const WzDbMaterialPtr p = WzDbMaterial::createObject();
    ASSERT_EQ(p->readDxfFields(&f), eOk);
    const auto* pWood =
        dynamic_cast<const WzGiWoodTexture*>(impl(p.get())->m_stored[WzDbMaterialImpl::kDiffuse].m_pTexture.get());
    ASSERT_TRUE(pWood);
    EXPECT_TRUE(pWood->color1() == WzGiTextureColor());
    EXPECT_EQ(pWood->color2().m_method, 1);
    EXPECT_EQ(pWood->color2().m_factor, 0.6);
    EXPECT_EQ(pWood->color2().m_color.color(), 0xC2010203u);
    EXPECT_EQ(pWood->woodParam1(), 4.0);
    EXPECT_EQ(pWood->woodParam2(), 0.0);
    EXPECT_EQ(pWood->woodParam3(), 6.0);
}

TEST_F(MaterialTest, DxfTextureGroupsWithoutAMatchingTextureArePassedOver)
{
    // The rows cover four reasons for passing over a group: no texture exists yet, the texture is
    // of another kind, the file version has no such groups, or the kind is one a file does not
    // deliver. Kind 0 is wood.
    const struct
    {
        const char* name;
        int version;
        std::vector<WzResBufPtr> groups;
        int kind; // of the texture left, -1 none
    } rows[] = {
        {"a scalar before any 277", 27, {dbl(462, 1.0), i16(72, 1)}, -1},
        {"marble items on wood", 27, {i16(277, 0), i8(280, 1), dbl(465, 2.0), i32(97, 9), dbl(466, 3.0)}, 0},
        {"colours of an older file", 25, {i16(277, 0), i16(278, 1), dbl(460, 2.0), i32(95, 9)}, 0},
        {"a generic kind from a file", 27, {i16(277, 2), i16(271, 5)}, -1},
    };
    for (const auto& row : rows)
    {
        WzDxfGroupFiler f;
        f.setFileVersion(row.version);
        f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbMaterial")));
        for (const WzResBufPtr& g : row.groups) f.append(g);
        const WzDbMaterialPtr p = WzDbMaterial::createObject();
        // Groups without a use are not an error. The read goes on and ends with eOk, so a file
        // with odd texture data still gives a material.
        ASSERT_EQ(p->readDxfFields(&f), eOk) << row.name;
        const auto* pTexture = dynamic_cast<const WzGiProceduralTexture*>(
            impl(p.get())->m_stored[WzDbMaterialImpl::kDiffuse].m_pTexture.get());
        EXPECT_EQ(pTexture ? int(pTexture->proceduralType()) : -1, row.kind) << row.name;
        // Applies to the two rows that leave a wood texture. Its first colour and scalar must
        // still be those of a new texture, which shows that neither the marble groups nor the
        // older file's colour groups were applied to it.
        if (const auto* pWood = dynamic_cast<const WzGiWoodTexture*>(pTexture))
        {
            EXPECT_TRUE(pWood->color1() == WzGiTextureColor()) << row.name;
            EXPECT_EQ(pWood->woodParam1(), 0.0) << row.name;
        }
    }
}

TEST_F(MaterialTest, DxfGroupsOutsideTheMaterialsSubclassAreNotRead)
{
    // Another subclass marker first: nothing of the material is read.
    WzDxfGroupFiler f;
    f.setFileVersion(27);
    f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbSomethingElse")));
    f.append(dbl(148, 0.5));
    f.append(WzResBuf::newStringBuffer(1, WzString(u"Stolen")));
    const WzDbMaterialPtr p = WzDbMaterial::createObject();
    // The result is eOk even though nothing was read, so a caller cannot learn from it whether the
    // record held a material at all.
    ASSERT_EQ(p->readDxfFields(&f), eOk);
    EXPECT_EQ(p->translucence(), 0.0);
    EXPECT_EQ(impl(p.get())->m_name, WzString());
    // The material's data ends at the next subclass marker.
    WzDxfGroupFiler g;
    g.setFileVersion(27);
    fileGroups(g, {dbl(148, 0.25), WzResBuf::newStringBuffer(100, WzString(u"AcDbNext")), dbl(149, 0.75)});
    const WzDbMaterialPtr q = WzDbMaterial::createObject();
    // The 148 before the next marker is taken, giving 0.25. The 149 behind it belongs to the other
    // subclass, so the self-illumination stays 0.0 and not 0.75.
    ASSERT_EQ(q->readDxfFields(&g), eOk);
    EXPECT_EQ(q->translucence(), 0.25);
    EXPECT_EQ(q->selfIllumination(), 0.0);
}

// A DXF read that stays in memory gives the working maps the stored ones once
// a group came after the marker; an empty subclass, and a file's read, leave
// them as they were.
TEST_F(MaterialTest, DxfCopyReadTakesTheStoredMapsIntoTheWorkingOnesOnlyAfterAGroup)
{
    const struct
    {
        const char* name;
        WzDbFiler::Kind kind;
        bool group;
        const char16_t* working;
    } rows[] = {
        {"a copy with a group", WzDbFiler::CopyFiler, true, u"stored.png"},
        {"a copy of an empty subclass", WzDbFiler::CopyFiler, false, u"working.png"},
        {"a file with a group", WzDbFiler::FileFiler, true, u"working.png"},
    };
    for (const auto& row : rows)
    {
        const WzDbMaterialPtr p = WzDbMaterial::createObject();
        WzDbMaterialImpl* pImpl = impl(p.get());
        // The maps are written straight into the implementation because a setter would fill both
        // sets alike. The two file names have to differ for the test to see which set the working
        // map came from.
        pImpl->m_working[WzDbMaterialImpl::kBump].m_fileName = WzString(u"working.png");
        pImpl->m_stored[WzDbMaterialImpl::kBump].m_fileName = WzString(u"stored.png");
        WzDxfGroupFiler f;
        f.setFileVersion(27);
        f.setKind(row.kind);
        fileGroups(f, {});
        // A plain text group with no bearing on maps is enough. What counts is that some group
        // followed the marker, not which one.
        if (row.group) f.append(WzResBuf::newStringBuffer(2, WzString(u"brushed")));
        ASSERT_EQ(p->readDxfFields(&f), eOk) << row.name;
        EXPECT_EQ(pImpl->m_working[WzDbMaterialImpl::kBump].m_fileName, WzString(row.working)) << row.name;
        // The stored map is the source of the step and keeps its value in all three rows.
        EXPECT_EQ(pImpl->m_stored[WzDbMaterialImpl::kBump].m_fileName, WzString(u"stored.png")) << row.name;
    }
}

TEST_F(MaterialTest, DxfTransformRunsOfFifteenGiveTheIdentity)
{
    WzDxfGroupFiler f;
    f.setFileVersion(27);
    f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbMaterial")));
    // A transform is a run of 16 values under one code. One value short, the read gives the
    // identity and not a matrix that is partly filled.
    for (int i = 0; i < 15; ++i) f.append(dbl(43, 2.0 + i));
    // The group that broke the run is handled as usual.
    f.append(dbl(44, 0.9));
    // A full run for the specular map. Indices 0, 5, 10 and 15 are the diagonal and get 1.0; index
    // 3 gets 7.0. The values are stored row by row, so index 3 is row 0, column 3, the place
    // checked below.
    for (int i = 0; i < 16; ++i) f.append(dbl(47, i == 3 ? 7.0 : (i % 5 == 0 ? 1.0 : 0.0)));
    const WzDbMaterialPtr p = WzDbMaterial::createObject();
    ASSERT_EQ(p->readDxfFields(&f), eOk);
    const WzDbMaterialImpl* pImpl = impl(p.get());
    EXPECT_TRUE(pImpl->m_stored[WzDbMaterialImpl::kDiffuse].m_mapper.m_transform.isEqualTo(WzGeMatrix3d::kIdentity));
    // Finding 0.9 shows that the 44 which ended the short run was not swallowed while the reader
    // was looking for a sixteenth 43.
    EXPECT_EQ(pImpl->m_specularGloss, 0.9);
    EXPECT_EQ(pImpl->m_stored[WzDbMaterialImpl::kSpecular].m_mapper.m_transform(0, 3), 7.0);
}

TEST_F(MaterialTest, DxfWritingLeavesOutDefaultsByVersion)
{
    // Each row sets the values that decide whether a group is written and names the codes to be
    // found or not. Channel flags of 0 leave out 94, a refraction source of 0 leaves out 273, and
    // version 25 has none of the listed groups.
    struct Row
    {
        int version;
        std::int32_t channelFlags;
        std::int32_t refractionSource;
        // Added to one matrix entry that is 0 in the identity. With 1e-11 the transform still
        // counts as the identity and no 43 is written; with 1e-3 it does not, and the matrix goes
        // out.
        double transformNoise;
        std::vector<int> present, absent;
    };
    const Row rows[] = {
        {27, 0, 1, 1e-11, {72, 273, 93}, {94, 43, 148}},
        {27, 5, 0, 1e-3, {94, 43}, {273}},
        {25, 5, 0, 0.0, {}, {72, 148, 149, 468, 93, 94, 282, 277}},
    };
    for (const Row& row : rows)
    {
        const WzDbMaterialPtr p = WzDbMaterial::createObject();
        p->setChannelFlags(row.channelFlags);
        p->setIlluminationModel(2);
        p->setMode(0);
        WzGiMaterialMapRecord diffuse = mapOf(1, nullptr);
        diffuse.m_mapper.m_transform(2, 1) += row.transformNoise;
        p->setDiffuse(colorRecord(0, 1, 0), diffuse);
        p->setRefraction(1.0, mapOf(row.refractionSource, nullptr));
        WzDxfGroupFiler w;
        w.setFileVersion(row.version);
        p->writeDxfFields(&w);
        const std::vector<int> codes = codesOf(w);
        for (int code : row.present) EXPECT_GE(countOf(codes, code), 1) << row.version << " " << code;
        for (int code : row.absent) EXPECT_EQ(countOf(codes, code), 0) << row.version << " " << code;
        // The threshold just picks the row with 1e-3. The transform is written whole or not at
        // all, so a single changed entry gives 16 groups.
        if (row.transformNoise > 1e-6)
        {
            EXPECT_EQ(countOf(codes, 43), 16);
        }
    }
    // A record without 94 reads back the constructor's 127.
    WzDxfGroupFiler f;
    f.setFileVersion(27);
    fileGroups(f, {dbl(148, 0.5)});
    const WzDbMaterialPtr p = WzDbMaterial::createObject();
    ASSERT_EQ(p->readDxfFields(&f), eOk);
    EXPECT_EQ(p->channelFlags(), 127);
    EXPECT_EQ(p->translucence(), 0.5);
}

TEST_F(MaterialTest, DxfCopyReproducesEveryFieldWithAndWithoutDefaults)
{
    // Leaving defaults out and writing them must lead to the same material. The reader therefore
    // has to start from the very values the writer regards as defaults.
    for (bool defaults : {false, true})
    {
        const WzDbMaterialPtr pSource = WzDbMaterial::createObject();
        // Zero scalars on both sides of 0.2, and a first colour reset below to that of a new
        // texture: with defaults left out these produce no groups, and the reader must not give
        // the 0.2 to another scalar.
        const WzGiWoodTexturePtr pWood = wood(0.0, 0.2, 0.0);
        pWood->setColor1(WzGiTextureColor());
        const WzGiMarbleTexturePtr pMarble = marble(0.4, 0.0);
        const WzGiGenericTexturePtr pGeneric = generic();
        fillEverything(pSource.get(), pWood.get(), pMarble.get(), pGeneric.get());
        // Equal tilings of 1 are left out unless defaults are asked.
        WzGiMaterialMapRecord reflection = mapOf(2, marble(1, 1).get());
        reflection.m_mapper.m_uTiling = reflection.m_mapper.m_vTiling = 1;
        pSource->setReflection(reflection);
        WzDxfGroupFiler w;
        // The copy kind is what lets the generic tree, both tilings and the advanced values
        // through, so that the full comparison at the end can hold.
        w.setKind(WzDbFiler::CopyFiler);
        w.setWantsDefaultValues(defaults);
        pSource->writeDxfFields(&w);
        const std::vector<int> codes = codesOf(w);
        // The diffuse tilings are 2 and 4, and a copy writes both under 74, first u and then v.
        // The other maps have tilings of 1 and add nothing to the count, with defaults asked for
        // or not.
        EXPECT_EQ(countOf(codes, 74), 2) << "u and v tilings of the diffuse map";
        w.rewind();
        while (w.position() < w.groups().length() && w.groups()[w.position()]->typeCode() != 100) w.nextGroupCode();
        const WzDbMaterialPtr pCopy = WzDbMaterial::createObject();
        ASSERT_EQ(pCopy->readDxfFields(&w), eOk);
        expectSameMaterial(pSource.get(), pCopy.get(), true);
    }
}

TEST_F(MaterialTest, DxfValueTreesLeaveEmptyElementsOutAndStopAtTheirDepth)
{
    WzStaticRxObject<WzGiVariant> tree, empty, leaf;
    leaf.setInt(3);
    tree.setElement(WzString(u"a"), leaf);
    // The element without a value stands between two with values, so that leaving it out must not
    // disturb the one after it.
    tree.setElement(WzString(u"hole"), empty);
    tree.setElement(WzString(u"b"), leaf);
    WzDxfGroupFiler w;
    w.setKind(WzDbFiler::CopyFiler);
    WzMaterialTextureFiling::writeVariantDxf(&w, tree);
    // Each element gives 300 for its name and 271 for its integer, and 292 closes the table. For
    // hole not even the name is written: a name without a value would be taken together with the
    // next element's groups.
    EXPECT_EQ(codesOf(w), (std::vector<int>{300, 271, 300, 271, 292}));
    WzUInt8Array bytes;
    KindDwgFiler d(WzDbFiler::CopyFiler, 27, m_pDb.get());
    d.openWrite(bytes);
    WzMaterialTextureFiling::writeVariantDwg(&d, tree);
    d.closeWrite();
    KindDwgFiler dr(WzDbFiler::CopyFiler, 27, m_pDb.get());
    dr.openRead(bytes);
    // The first number, 6, is the tag of a table, and the count follows. The count must be that of
    // the elements really written, 2 and not 3, or the reader would go on past the end of the
    // table.
    EXPECT_EQ(dr.readInt16(), 6);
    EXPECT_EQ(dr.readInt16(), 2) << "the count leaves the empty element out";

    // A hostile tree of 10000 nested tables: the read ends, finite and flat
    // below the depth limit.
    WzDxfGroupFiler deep;
    deep.setKind(WzDbFiler::CopyFiler);
    // Each 300 opens a further table inside the one before. A read that called itself once per
    // level without a limit could use up the stack.
    for (int i = 0; i < 10000; ++i) deep.append(WzResBuf::newStringBuffer(300, WzString(u"x")));
    deep.append(i16(271, 1));
    WzStaticRxObject<WzGiVariant> out;
    WzMaterialTextureFiling::readVariantDxf(&deep, out);
    EXPECT_EQ(out.type(), WzGiVariant::kTable);
    int depth = 0;
    WzString name;
    // Follows the first element downwards for as long as it is a table, counting the levels that
    // were built.
    for (const WzGiVariant* p = &out; p && p->type() == WzGiVariant::kTable; p = p->elementAt(0, name)) ++depth;
    EXPECT_LE(depth, WzGiVariant::kMaxNesting);
    // Keeps the limit from being met by dropping all nesting: a few levels must survive.
    EXPECT_GT(depth, 1);
}

TEST_F(MaterialTest, DwgValueTreeCountsTheDataCannotHoldAreRefused)
{
    // The code 0 means that nothing was thrown. A count of 30000 is more than the few bytes left
    // can hold and is refused, while -5 and 0 are read without an exception.
    const struct
    {
        std::int16_t count;
        int code;
    } rows[] = {{30000, eObjectImproperlyRead}, {-5, 0}, {0, 0}};
    for (const auto& row : rows)
    {
        WzUInt8Array bytes;
        KindDwgFiler w(WzDbFiler::CopyFiler, 27, m_pDb.get());
        w.openWrite(bytes);
        // Writes the start of a table by hand, tag 6 and then the count, because writeVariantDwg
        // would put out a count that fits the data.
        w.writeInt16(6);
        w.writeInt16(row.count);
        w.writeInt16(1); // a few more bits than the element needs
        w.closeWrite();
        KindDwgFiler r(WzDbFiler::CopyFiler, 27, m_pDb.get());
        r.openRead(bytes);
        WzStaticRxObject<WzGiVariant> tree;
        EXPECT_EQ(thrownCode([&] { WzMaterialTextureFiling::readVariantDwg(&r, tree); }), row.code) << row.count;
    }
}

// --- records kept for older versions ---------------------------------------------------------------

// The groups of a record of the material's extension dictionary (none
// when it is missing).
std::vector<int> recordCodes(const WzDbMaterial* p, const char16_t* key)
{
    std::vector<int> out;
    const WzDbObjectId dictId = p->extensionDictionaryId();
    // A material gets an extension dictionary when something is put into it, so a null id is an
    // ordinary case and means that there are no records.
    if (dictId.isNull()) return out;
    const WzDbDictionaryPtr pDict = checkedCast<WzDbDictionary>(dictId.open(WzDb::kForRead).get());
    if (!pDict || !pDict->has(WzString(key))) return out;
    const WzDbXrecordPtr pRecord = checkedCast<WzDbXrecord>(pDict->openAt(WzString(key), WzDb::kForRead).get());
    // Follows the linked buffers to the end. An empty result stands for a record that does not
    // exist and also for one without groups, and the callers treat the two alike.
    for (WzResBufPtr b = pRecord->dataChain(); b; b = b->next()) out.push_back(b->typeCode());
    return out;
}

TEST_F(MaterialTest, SavingKeepsWhatTheVersionCannotHoldInRecords)
{
    struct Row
    {
        int version;
        bool roundTrip, diffuseRecord, specularRecord, bumpTile, advanced;
    };
    // Version 16 keeps nothing. Version 25 needs the round-trip chain for the fields and the
    // diffuse texture its own record lacks. Version 27 holds those itself, but like 25 it still
    // needs records for the specular texture, the second bump tiling and the advanced values.
    const Row rows[] = {
        {16, false, false, false, false, false},
        {25, true, false, true, true, true},
        {27, false, false, true, true, true},
    };
    for (const Row& row : rows)
    {
        // The three materials stay in the same dictionary during the test, so each version needs
        // its own key.
        const WzDbMaterialPtr p = added(row.version == 16 ? u"Sixteen" : row.version == 25 ? u"TwentyFive" : u"TwentySeven");
        const WzGiWoodTexturePtr pWood = wood(1, 2, 3);
        const WzGiMarbleTexturePtr pMarble = marble(4, 5);
        p->setDiffuse(colorRecord(0, 1, 0), mapOf(2, pWood.get()));
        p->setSpecular(colorRecord(0, 1, 0), mapOf(2, pMarble.get()), 0.5);
        WzGiMaterialMapRecord bump = mapOf(1, nullptr, u"b.png");
        // Makes the tilings 1 and 2. One tiling in the file could not hold both, and this
        // difference is what calls for the BUMPTILE record.
        bump.m_mapper.m_vTiling = 2;
        p->setBump(bump);
        // An advanced setter, so the material has something for the ADVMATERIAL record.
        p->setLuminance(12.0);
        // Called directly here to look at its effects alone. It writes the records and also
        // changes the stored maps, so it has to run before the fields are filed.
        impl(p.get())->writeRoundTripData(p.get(), row.version);
        EXPECT_EQ(!recordCodes(p.get(), u"ACAD_XREC_ROUNDTRIP").empty(), row.roundTrip) << row.version;
        EXPECT_EQ(!recordCodes(p.get(), u"DIFFUSE").empty(), row.diffuseRecord) << row.version;
        EXPECT_EQ(!recordCodes(p.get(), u"SPECULAR").empty(), row.specularRecord) << row.version;
        const std::vector<int> tile = row.bumpTile ? std::vector<int>{270, 271} : std::vector<int>{};
        // The record holds the tilings as 270 for u and 271 for v. An empty list is expected where
        // no record may exist.
        EXPECT_EQ(recordCodes(p.get(), u"BUMPTILE"), tile) << row.version;
        EXPECT_EQ(!recordCodes(p.get(), u"ADVMATERIAL").empty(), row.advanced) << row.version;
        const WzDbMaterialImpl* pImpl = impl(p.get());
        // Procedural maps leave the save as image maps, except the diffuse
        // one of version 27, which its record form holds.
        EXPECT_EQ(pImpl->m_stored[WzDbMaterialImpl::kSpecular].m_source, 1) << row.version;
        EXPECT_EQ(pImpl->m_stored[WzDbMaterialImpl::kDiffuse].m_source, row.version >= 26 ? 2 : 1) << row.version;
        if (row.specularRecord)
        {
            // The marble texture in full: after the kind under 277 come three groups for each of
            // the two colours, then the two scalars under 147 and 148.
            EXPECT_EQ(recordCodes(p.get(), u"SPECULAR"),
                      (std::vector<int>{300, 77, 277, 280, 145, 97, 281, 146, 98, 147, 148}));
        }
        if (row.roundTrip)
        {
            const std::vector<int> chain = recordCodes(p.get(), u"ACAD_XREC_ROUNDTRIP");
            // Nine groups must exist for this copy, which the chain of version 25 provides. The
            // rest depends on the texture. The two 149 groups in a row are told apart by position
            // alone, so their order is part of the format.
            const std::vector<int> head(chain.begin(), chain.begin() + 9);
            EXPECT_EQ(head, (std::vector<int>{102, 148, 149, 149, 93, 94, 282, 72, 277}));
        }
        // The working maps are untouched.
        WzGiMaterialColorRecord c;
        WzGiMaterialMapRecord m;
        double g = 0;
        p->specular(c, m, g);
        // Saving must not change what the user sees. The stored specular map became an image map
        // above, while the accessor still returns the marble object that was set.
        EXPECT_EQ(m.m_pTexture.get(), pMarble.get());
    }
}

TEST_F(MaterialTest, SaveThenLoadRestoresTheWorkingData)
{
    for (int version : {25, 27, 16})
    {
        // Resident outside the dictionary: the file form then carries no
        // reactors, only the extension dictionary's handle.
        const WzDbMaterialPtr pSource = WzDbMaterial::createObject();
        // Being in the database is what allows the material to own an extension dictionary, and
        // the records are kept there.
        m_pDb->addObject(pSource.get());
        const WzGiWoodTexturePtr pWood = wood(1, 2, 3);
        const WzGiMarbleTexturePtr pMarble = marble(4, 5);
        const WzGiGenericTexturePtr pGeneric = generic();
        fillEverything(pSource.get(), pWood.get(), pMarble.get(), pGeneric.get());
        // Has to come before writeDwgFields: it creates the dictionary whose handle the file form
        // carries, and it turns maps the version cannot hold into image maps.
        impl(pSource.get())->writeRoundTripData(pSource.get(), version);
        WzUInt8Array bytes;
        KindDwgFiler w(WzDbFiler::FileFiler, version, m_pDb.get());
        w.openWrite(bytes);
        pSource->writeDwgFields(&w);
        w.closeWrite();
        // The read takes the source's place, extension dictionary included.
        KindDwgFiler r(WzDbFiler::FileFiler, version, m_pDb.get());
        r.openRead(bytes);
        const WzDbMaterialPtr pRead = WzDbMaterial::createObject();
        m_pDb->addObject(pRead.get());
        ASSERT_EQ(pRead->readDwgFields(&r), eOk);
        // The second half of a load. The read filled the stored maps and linked the dictionary;
        // this step applies the records and then fills the working maps, which the accessors below
        // depend on.
        impl(pRead.get())->restoreRoundTripData(pRead.get(), version);
        WzGiMaterialColorRecord c;
        WzGiMaterialMapRecord m, source;
        double g = 0;
        pRead->specular(c, m, g);
        pSource->specular(c, source, g);
        if (version == 16)
        {
            // Nothing kept: procedural maps come back as image maps.
            EXPECT_EQ(m.m_source, 1);
            // The marble texture could not be written and no record was kept for it, so nothing is
            // left to bring it back. The translucence of 0.1 is lost in the same way and reads as
            // 0.0.
            EXPECT_EQ(m.m_pTexture.get(), nullptr);
            EXPECT_EQ(pRead->translucence(), 0.0);
            continue;
        }
        // For versions 25 and 27 the record and the kept data together give back every compared
        // value, including the generic texture and the advanced values that the file form itself
        // does not carry.
        expectSameMaterial(pSource.get(), pRead.get(), true);
        EXPECT_TRUE(m.isEqualTo(source));
        EXPECT_EQ(pRead->extensionDictionaryId(), WzDbObjectId()) << "records applied and gone, " << version;
    }
}

TEST_F(MaterialTest, ADamagedRoundTripChainEndsOnlyTheChain)
{
    const WzDbMaterialPtr p = added(u"Damaged");
    // Set in the stored map alone. Finding this name through bump() at the end shows that the
    // stored maps still go into the working ones after the chain broke off.
    impl(p.get())->m_stored[WzDbMaterialImpl::kBump].m_fileName = WzString(u"kept.png");
    // Translucence and self-illumination, then a 93 where 149 belongs.
    const WzResBufPtr pHead = WzResBuf::newStringBuffer(102, WzString(u"MATERIAL"));
    // The chain reads 102, 148, 149, 93. A sound one has a second 149 in the fourth place, as the
    // save test lists it, so the reader stops there.
    pHead->setNextBuffer(dbl(148, 0.25).get())->setNextBuffer(dbl(149, 0.5).get())->setNextBuffer(i32(93, 4).get());
    getOrCreateXrecord(p.get(), WzString(u"ACAD_XREC_ROUNDTRIP"), true, 1)->setDataChain(pHead.get());
    const WzResBufPtr pTile = i16(270, 3);
    pTile->setNextBuffer(i16(271, 5).get());
    getOrCreateXrecord(p.get(), WzString(u"BUMPTILE"), true, 1)->setDataChain(pTile.get());
    impl(p.get())->restoreRoundTripData(p.get(), 25);
    // Values read before the break are kept and not rolled back. What follows it is not applied:
    // the 4 under code 93 is ignored and the illumination model stays 0.
    EXPECT_EQ(p->translucence(), 0.25);
    EXPECT_EQ(p->selfIllumination(), 0.5);
    EXPECT_EQ(p->illuminationModel(), 0);
    EXPECT_FALSE(recordCodes(p.get(), u"ACAD_XREC_ROUNDTRIP").empty()) << "the damaged record stays";
    // The tiling record is independent of the broken chain. It was applied, giving 3 and 5, and
    // then removed as usual.
    EXPECT_TRUE(recordCodes(p.get(), u"BUMPTILE").empty());
    WzGiMaterialMapRecord bump;
    p->bump(bump);
    EXPECT_EQ(bump.m_fileName, WzString(u"kept.png"));
    EXPECT_EQ(bump.m_mapper.m_uTiling, 3);
    EXPECT_EQ(bump.m_mapper.m_vTiling, 5);
}

// --- real drawings -----------------------------------------------------------------------------------

class MaterialDrawingsTest : public DwgLoadFixture
{
};
WZTEST_SUITE_SHARES_DRAWINGS(MaterialDrawingsTest);

TEST_F(MaterialDrawingsTest, EveryDrawingEndsWithItsThreeDefaultMaterials)
{
    // The sample drawings are joined by some DXF files, among them an R12 one, a version from
    // before materials. The defaults must be there after loading whether or not the file held
    // them.
    std::vector<std::string> paths = allDrawings();
    for (const char* name : {"example_r13.dxf", "example_r14.dxf", "example_2000.dxf", "example_2018.dxf",
                             "example_r12.dxf", "2004/material.dxf"})
        paths.push_back(testdata() + "/drawings/" + name);
    for (const std::string& path : paths)
    {
        WzDbDatabasePtr pDb;
        try
        {
            pDb = sharedRead(path);
        }
        catch (const WzError&)
        {
            continue; // drawings the reader refuses are other suites' concern
        }
        ASSERT_TRUE(pDb) << path;
        const WzDbObjectId ids[3] = {pDb->byLayerMaterialId(), pDb->byBlockMaterialId(), pDb->globalMaterialId()};
        const char16_t* keys[3] = {u"ByLayer", u"ByBlock", u"Global"};
        const WzDbDictionaryPtr pDict =
            checkedCast<WzDbDictionary>(pDb->materialDictionaryId(false).open(WzDb::kForRead).get());
        ASSERT_TRUE(pDict) << path;
        for (int i = 0; i < 3; ++i)
        {
            // Key and id must agree for drawings read from files too, and the cast below makes
            // sure that the id leads to a material and not to some other object under that key.
            EXPECT_EQ(pDict->getAt(WzString(keys[i])), ids[i]) << path;
            const WzDbObjectPtr p = ids[i].open(WzDb::kForRead);
            EXPECT_TRUE(dynamic_cast<WzDbMaterial*>(p.get())) << path;
        }
    }
}

TEST_F(MaterialDrawingsTest, DefaultMaterialsKeepTheHandlesOfTheDxfTwin)
{
    for (const char* name : {"example_2007", "example_2013", "example_2018"})
    {
        const WzDbDatabasePtr pDwg = sharedRead(testdata() + "/drawings/" + name + ".dwg");
        const WzDbDatabasePtr pDxf = sharedRead(testdata() + "/drawings/" + name + ".dxf");
        ASSERT_TRUE(pDwg && pDxf) << name;
        // Object ids belong to their own database and cannot be compared between two drawings, so
        // the handle values are. Equal handles show that the reader used the materials in the file
        // and did not make new ones.
        EXPECT_EQ(pDwg->byLayerMaterialId().handleRef().value(), pDxf->byLayerMaterialId().handleRef().value()) << name;
        EXPECT_EQ(pDwg->globalMaterialId().handleRef().value(), pDxf->globalMaterialId().handleRef().value()) << name;
    }
}

// Every material of a drawing by name.
std::map<std::string, WzDbMaterialPtr> materialsOf(WzDbDatabase* pDb)
{
    // An ordered map makes the two drawings of a pair comparable by name, whatever order their
    // dictionaries list the entries in.
    std::map<std::string, WzDbMaterialPtr> out;
    const WzDbDictionaryPtr pDict =
        checkedCast<WzDbDictionary>(pDb->materialDictionaryId(false).open(WzDb::kForRead).get());
    for (WzDbDictionaryIteratorPtr it = pDict->newIterator(1); !it->done(); it->next())
        out[wztest::narrow(it->name())] = checkedCast<WzDbMaterial>(it->objectId().open(WzDb::kForRead).get());
    return out;
}

TEST_F(MaterialDrawingsTest, ExampleDrawingsReadTheSameMaterialsAsTheirTwins)
{
    for (const char* name : {"example_2000", "example_2004", "example_2007", "example_2010", "example_2013",
                             "example_2018"})
    {
        SCOPED_TRACE(name);
        const WzDbDatabasePtr pDwg = sharedRead(testdata() + "/drawings/" + name + ".dwg");
        const WzDbDatabasePtr pDxf = sharedRead(testdata() + "/drawings/" + name + ".dxf");
        ASSERT_TRUE(pDwg && pDxf);
        const auto dwg = materialsOf(pDwg.get()), dxf = materialsOf(pDxf.get());
        // With equal sizes, finding each DWG name on the DXF side is enough to show that the two
        // sets of names are the same.
        ASSERT_EQ(dwg.size(), dxf.size());
        for (const auto& [key, pMaterial] : dwg)
        {
            const auto it = dxf.find(key);
            ASSERT_NE(it, dxf.end()) << key;
            SCOPED_TRACE(key);
            // Advanced values are compared, projections are not, since the twins differ there.
            expectSameMaterial(pMaterial.get(), it->second.get(), true, false);
        }
    }
}

TEST_F(MaterialDrawingsTest, MaterialDrawingReadsTheSameFromDwgAndDxf)
{
    const WzDbDatabasePtr pDwg = sharedRead(testdata() + "/drawings/2004/material.dwg");
    const WzDbDatabasePtr pDxf = sharedRead(testdata() + "/drawings/2004/material.dxf");
    ASSERT_TRUE(pDwg && pDxf);
    const auto dwg = materialsOf(pDwg.get()), dxf = materialsOf(pDxf.get());
    ASSERT_EQ(dwg.size(), dxf.size());
    // More than the three defaults must be present. Otherwise the comparison would run over
    // materials that hold little besides default values.
    EXPECT_GT(dwg.size(), 3u);
    // Two readers that both skipped a feature would still agree with each other. These flags
    // demand that at least one material has an image file, one a transform of its own and one
    // advanced values, so that the equality above says something.
    bool anyImage = false, anyTransform = false, anyAdvanced = false;
    for (const auto& [name, pDwgMaterial] : dwg)
    {
        const auto it = dxf.find(name);
        ASSERT_NE(it, dxf.end()) << name;
        SCOPED_TRACE(name);
        expectSameMaterial(pDwgMaterial.get(), it->second.get(), true, false);
        WzGiMaterialColorRecord c;
        WzGiMaterialMapRecord m;
        pDwgMaterial->diffuse(c, m);
        anyImage = anyImage || !m.m_fileName.isEmpty();
        anyTransform = anyTransform || !m.m_mapper.m_transform.isEqualTo(WzGeMatrix3d::kIdentity);
        anyAdvanced = anyAdvanced || pDwgMaterial->hasAdvancedData();
        // The records were applied and removed.
        for (const char16_t* key : {u"ACAD_XREC_ROUNDTRIP", u"ADVMATERIAL", u"DIFFUSETILE", u"BUMPTILE"})
            EXPECT_TRUE(recordCodes(pDwgMaterial.get(), key).empty());
    }
    EXPECT_TRUE(anyImage);
    EXPECT_TRUE(anyTransform);
    EXPECT_TRUE(anyAdvanced);
}
} // namespace material_test
