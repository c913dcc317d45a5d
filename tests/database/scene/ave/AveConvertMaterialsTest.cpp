// "CONVERTOLDMATERIALS": plain legacy materials become material objects
// under cleaned names, their entities and layers take them, and their
// records keep the new material's handle; procedural materials and names
// with a backquote stay as they are.

#include "AveFixture.h"

#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbCommandContext.h"
#include "database/scene/WzDbMaterial.h"
#include "database/scene/ave/WzAveConvertMaterials.h"
#include "database/scene/ave/WzAveMaterial.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "support/WzTestSupport.h"

namespace ave_test
{
namespace
{
// Carries the drawing to the command and nothing else. It does not own the database, and its null
// user IO means the command must manage without one.
class AveMaterialCommandContext : public WzDbCommandContext
{
public:
    explicit AveMaterialCommandContext(WzDbDatabase* pDb) : m_pDb(pDb) {}
    WzDbDatabase* database() const override { return m_pDb; }
    WzEdUserIO* userIO() const override { return nullptr; }

private:
    WzDbDatabase* m_pDb;
};

// An assignment as entities and layers carry it: the handle of the material's reference, behind an
// opening brace and an integer. The handle comes last, so a record cut earlier names no material.
WzResBufPtr aveFinish(std::uint64_t handle)
{
    return aveChain({aveText(1001, u"AVE_FINISH"), aveText(1002, u"{"), aveInt(1070, 0), aveHandle(handle)});
}
} // namespace

class AveConvertMaterialsTest : public AveFixture
{
protected:
    // Writes a legacy material into the drawing and returns the id of the reference that holds it.
    // A null procedural name makes a plain material; any other also gets 200 bytes of procedural
    // data.
    WzDbObjectId material(const char16_t* name, const char16_t* procedural)
    {
        const WzAveMaterialPtr p = WzAveMaterial::createObject();
        p->record().m_name = WzString(name);
        p->record().m_transparency = 0.4;
        p->record().m_diffuseColor[0] = 1.0, p->record().m_diffuseColor[1] = 0.5, p->record().m_diffuseColor[2] = 0.0;
        if (procedural)
        {
            p->record().m_proceduralName = WzString(procedural);
            p->record().m_proceduralBytes.assign(200, 1);
        }
        EXPECT_EQ(p->writeAveMaterial(m_pDb.get(), nullptr), eOk);
        // The id is taken from the record after the write, so the two steps cannot be swapped.
        return p->record().m_sourceId;
    }
    WzDbObjectId finishedEntity(const WzDbObjectId& materialReference)
    {
        // The finish stores the handle's value, so the material must already be in the drawing
        // when this is called.
        return reference(u"thing", WzGePoint3d(), aveFinish(materialReference.handleRef().value()));
    }
};

TEST_F(AveConvertMaterialsTest, PlainMaterialsConvertAndTheirAssignmentsMove)
{
    // One material for each outcome: a colon that has to be cleaned out of the name, a procedural
    // one that is skipped, and a backquote that is refused.
    const WzDbObjectId plain = material(u"Wood:Oak", nullptr);
    const WzDbObjectId granite = material(u"Stone", u"GRANITE");
    const WzDbObjectId refused = material(u"Odd`name", nullptr);
    const WzDbObjectId onPlain = finishedEntity(plain);
    const WzDbObjectId onGranite = finishedEntity(granite);
    // A finish cut before its handle assigns nothing.
    const WzDbObjectId cutFinish =
        reference(u"thing", WzGePoint3d(), aveChain({aveText(1001, u"AVE_FINISH"), aveText(1002, u"{"), aveInt(1070, 0)}));
    {
        // A layer carries the same finish record as an entity. The inner scope releases the layer,
        // opened for write, before the command runs and needs it.
        const WzDbObjectPtr pLayer = m_pDb->layerZeroId().open(WzDb::kForWrite);
        pLayer->setXData(aveFinish(plain.handleRef().value()).get());
    }
    WzStaticRxObject<AveMaterialCommandContext> context(m_pDb.get());
    wzConvertOldMaterials(&context);

    const WzSmartPtr<WzDbDictionary> pMaterials =
        checkedCast<WzDbDictionary>(m_pDb->materialDictionaryId(false).open(WzDb::kForRead).get());
    // The lookup goes by the cleaned name, with the colon turned into an underscore. The null
    // check has to be an ASSERT because the id is opened below.
    const WzDbObjectId converted = pMaterials->getAt(WzString(u"Wood_Oak"));
    ASSERT_FALSE(converted.isNull());
    EXPECT_TRUE(pMaterials->getAt(WzString(u"Stone")).isNull());
    EXPECT_TRUE(pMaterials->getAt(WzString(u"Odd`name")).isNull());
    {
        const WzDbObjectPtr pObject = converted.open(WzDb::kForRead);
        const auto p = checkedCast<WzDbMaterial>(pObject.get());
        double opacity = 0.0;
        WzGiMaterialMapRecord map;
        p->opacity(opacity, map);
        EXPECT_EQ(opacity, 1.0);  // transparent, but without an opacity map
        WzGiMaterialColorRecord diffuse;
        // This call fills the same map variable as the opacity call, so the source checked below
        // is that of the diffuse map. The material has no bitmap, hence kScene.
        p->diffuse(diffuse, map);
        EXPECT_EQ(diffuse.m_method, 1);
        // The mask drops the top byte, which is not part of the RGB value. Here 0.5 becomes 0x80,
        // that is 128, whereas the light conversion turns the same 0.5 into 127.
        EXPECT_EQ(diffuse.m_color.color() & 0xFFFFFFu, 0xFF8000u);
        EXPECT_EQ(map.m_source, WzGiMaterialMapRecord::kScene);
        EXPECT_EQ(p->channelFlags(), 0x7F);
        EXPECT_EQ(p->illuminationModel(), 1);
    }
    // The assignments moved and their finish records went.
    for (const WzDbObjectId& id : {onPlain, m_pDb->layerZeroId()})
    {
        const WzDbObjectPtr pObject = id.open(WzDb::kForRead);
        EXPECT_FALSE(pObject->xData(WzString(u"AVE_FINISH")));
        // The loop mixes an entity and a layer, which are reached through different classes for
        // their material id, so the cast decides which one is asked.
        if (const auto pEntity = tryCast<WzDbEntity>(pObject.get()))
        {
            EXPECT_EQ(pEntity->materialId(), converted);
        }
        else
            EXPECT_EQ(checkedCast<WzDbLayerTableRecord>(pObject.get())->materialId(), converted);
    }
    // The granite's entity keeps its finish; so does the cut one.
    for (const WzDbObjectId& id : {onGranite, cutFinish})
    {
        const WzDbObjectPtr pObject = id.open(WzDb::kForRead);
        EXPECT_TRUE(pObject->xData(WzString(u"AVE_FINISH")));
        // Keeping the finish is half of the rule; the entity must not have been given the new
        // material either.
        EXPECT_NE(checkedCast<WzDbEntity>(pObject.get())->materialId(), converted);
    }
    // The record carries the new material's handle, read back as such; the
    // others carry none.
    EXPECT_EQ(wztest::narrow(readAveMaterial(plain)->record().m_convertedHandle),
              wztest::narrow(handleToHexText(converted.handleRef().value())));
    // An empty handle text is how a record shows that it was not converted, for the procedural
    // material and the refused name alike.
    EXPECT_TRUE(readAveMaterial(granite)->record().m_convertedHandle.isEmpty());
    EXPECT_TRUE(readAveMaterial(refused)->record().m_convertedHandle.isEmpty());
}

TEST_F(AveConvertMaterialsTest, NamesAndMaps)
{
    // Each of the eleven special characters becomes one underscore, so the length stays the same.
    // A backquote is not replaced: it empties the whole result, in line with Odd`name staying
    // unconverted above.
    const std::pair<const char16_t*, const char*> names[] = {
        {u"a/b|c\\d?e*f\"g;h:i,j=k'l", "a_b_c_d_e_f_g_h_i_j_k_l"}, {u"Plain", "Plain"}, {u"with`tick", ""}};
    for (const auto& [name, expected] : names) EXPECT_EQ(wztest::narrow(wzAveCleanMaterialName(WzString(name))), expected);

    // The three blocks below share this bitmap, and the last one changes its V scale, so their
    // order matters.
    WzAveBitmap bitmap;
    bitmap.m_fileName = WzString(u"m.tga");
    bitmap.m_blend = 0.3;
    bitmap.m_scaleU = 4.0, bitmap.m_scaleV = 0.5, bitmap.m_offsetU = 1.5, bitmap.m_offsetV = -2.0;
    bitmap.m_flagA = 0, bitmap.m_flagB = 1, bitmap.m_tile = 1;
    {
        // flag A clear: scaled as given; flag B set: projection 2.
        const WzGiMaterialMapRecord map = wzAveMapToMaterialMap(&bitmap, false, false);
        EXPECT_EQ(map.m_source, WzGiMaterialMapRecord::kFile);
        EXPECT_EQ(map.m_blendFactor, 0.3);
        EXPECT_EQ(map.m_mapper.m_uTiling, 2);
        EXPECT_EQ(map.m_mapper.m_projection, 2);
        EXPECT_EQ(map.m_mapper.m_autoTransform, 1);
        // The scales are the lengths of the U and V axes, 4 and 0.5, and the offsets are the
        // origin.
        EXPECT_TRUE(map.m_mapper.m_transform.isEqualTo(WzGeMatrix3d().setCoordSystem(
            WzGePoint3d(1.5, -2.0, 0), WzGeVector3d(4.0, 0, 0), WzGeVector3d(0, 0.5, 0), WzGeVector3d(0, 0, 1))));
    }
    {
        // Inverted: the reciprocal scales and projection 1.
        const WzGiMaterialMapRecord map = wzAveMapToMaterialMap(&bitmap, true, false);
        // Inverting replaces the projection that flag B asked for, unless the third argument keeps
        // it, as in the next block.
        EXPECT_EQ(map.m_mapper.m_projection, 1);
        EXPECT_EQ(map.m_mapper.m_autoTransform, 2);
        // The scales turn into 1 / 4 = 0.25 and 1 / 0.5 = 2, while the offsets stay as they were.
        EXPECT_TRUE(map.m_mapper.m_transform.isEqualTo(WzGeMatrix3d().setCoordSystem(
            WzGePoint3d(1.5, -2.0, 0), WzGeVector3d(0.25, 0, 0), WzGeVector3d(0, 2.0, 0), WzGeVector3d(0, 0, 1))));
    }
    {
        // A zero scale leaves the identity; a kept projection stays 2.
        bitmap.m_scaleV = 0.0;
        const WzGiMaterialMapRecord map = wzAveMapToMaterialMap(&bitmap, true, true);
        EXPECT_EQ(map.m_mapper.m_projection, 2);
        // One zero scale, which has no reciprocal, drops the whole transform: the U scale and the
        // offsets go too.
        EXPECT_TRUE(map.m_mapper.m_transform.isEqualTo(WzGeMatrix3d()));
    }
    // Without a bitmap the result is a map with the scene as its source, not an error.
    EXPECT_EQ(wzAveMapToMaterialMap(nullptr, false, false).m_source, WzGiMaterialMapRecord::kScene);
}
} // namespace ave_test
