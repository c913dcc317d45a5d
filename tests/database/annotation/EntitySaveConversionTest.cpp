// The conversions of entities before a save for an older version: round-trip
// blocks of the properties the version cannot hold (read back by the load
// conversion), annotative entities put into per-scale blocks or onto
// per-scale layers, and the choice of those layers.

#include "database/audit/NewDatabaseFixture.h"

#include <string>
#include <vector>

#include "database/annotation/WzDbAnnotativeObjectPE.h"
#include "database/annotation/WzDbContextDataSet.h"
#include "database/annotation/WzDbObjectContext.h"
#include "database/annotation/WzDbObjectContextData.h"
#include "database/annotation/WzDbObjectContextPE.h"
#include "database/blockref/WzDbBlockReference.h"
#include "database/curves/WzDbLine.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/sysvars/WzSysVarRegistry.h"
#include "database/text/WzDbText.h"
#include "runtime/values/WzCmEntityColor.h"
#include "runtime/values/WzResBuf.h"

namespace entity_save_conversion_test
{
using wztest::narrow;

// Drives the pre-save conversion directly on the implementation objects of entities appended to
// model space, with a format and a version number as plain integers. Three results are read back:
// the items in an entity's "ACAD" xdata, the layer an entity ends on, and the object found under
// an entity's id. Scale layers are judged by name and by the xrecord in their extension
// dictionary. Most tests call writeRoundTripData or decomposeAnnotative alone; the last one goes
// through decomposeForSave, which leads to both.
class EntitySaveConversionTest : public NewDatabaseFixture
{
protected:
    // The cast is unchecked, so the pointer must belong to an entity; an implementation object of
    // another class would give undefined behaviour.
    static WzDbEntityImpl* impl(WzDbObject* p) { return static_cast<WzDbEntityImpl*>(WzDbObjectImpl::getImpl(p)); }
    WzSmartPtr<WzDbBlockTableRecord> space()
    {
        return checkedCast<WzDbBlockTableRecord>(m_pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite).get());
    }
    // The "ACAD" items as "code:text" ("code:value" for integers).
    static std::vector<std::string> acad(WzDbObject* p)
    {
        std::vector<std::string> out;
        // An object without "ACAD" xdata gives a null chain and so an empty list, which is how the
        // tests check that nothing was written.
        for (WzResBufPtr r = p->xData(WzString(u"ACAD")); r; r = r->next())
        {
            const int code = r->typeCode();
            // The application name heads the chain and would only repeat in each expected list, so
            // it is left out.
            if (code == 1001) continue;
            // Strings and 16-bit integers are compared by value. Other codes, such as the handle
            // items 1005, leave only their number, because their values depend on the database at
            // hand.
            if (code == 1000)
                out.push_back("1000:" + narrow(r->stringValue()));
            else if (code == 1070)
                out.push_back("1070:" + std::to_string(r->int16Value()));
            else
                out.push_back(std::to_string(code));
        }
        return out;
    }
    // Looks the scale up in the test database's own collection, so the name has to be one that a
    // new drawing lists, such as 1:2 or 1:4.
    WzDbAnnotationScalePtr scale(const char16_t* name)
    {
        return checkedCast<WzDbAnnotationScale>(
            annotationScaleCollection(m_pDb.get())->getContext(WzString(name)).get());
    }
    // A resident text, annotative at the current scale (1:1) and the others named.
    WzSmartPtr<WzDbText> annotativeText(std::initializer_list<const char16_t*> more)
    {
        WzSmartPtr<WzDbText> p = WzDbText::createObject();
        p->setTextString(WzString(u"NOTE"));
        // Appended before any scale is attached, so that the text has an id and an owner. The
        // conversion needs both, since it may put another object under that id.
        space()->appendEntity(p.get());
        const auto pAnnotative = checkedCast<WzDbAnnotativeObjectPE>(tryCast<WzDbAnnotativeObjectPE>(p.get()).get());
        // This call alone already attaches the current scale: with an empty list the text ends on
        // "0 @ 1", and with 1:2 added it yields two copies.
        EXPECT_EQ(pAnnotative->setAnnotative(p.get(), true), eOk);
        for (const char16_t* name : more)
            EXPECT_EQ(queryObjectContextInterface(p.get())->addContext(p.get(), scale(name).get()), eOk);
        return p;
    }
    std::string layerName(const WzDbObjectId& id)
    {
        // The name is read through the base class of symbol table records, which is enough for
        // getName and needs no layer type.
        return narrow(checkedCast<WzDbSymbolTableRecord>(id.openOrThrow().get())->getName());
    }
    WzDbObjectId layerNamed(const char16_t* name)
    {
        return checkedCast<WzDbSymbolTable>(m_pDb->layerTableId().openOrThrow().get())->getAt(WzString(name));
    }
    WzDbObjectId addLayer(const char16_t* name)
    {
        WzSmartPtr<WzDbLayerTableRecord> p = WzDbLayerTableRecord::createObject();
        // Only the name is set. The layer gets no scale xrecord, so the conversion has to treat it
        // as a foreign layer even if its name looks like that of a scale layer.
        p->setName(WzString(name));
        return checkedCast<WzDbSymbolTable>(m_pDb->layerTableId().openOrThrow(WzDb::kForWrite).get())->add(p.get());
    }
    // The scale and source layer the layer's scale xrecord records (null ids without).
    std::pair<WzDbObjectId, WzDbObjectId> recorded(const WzDbObjectId& layerId)
    {
        // A layer without an extension dictionary, or with one that lacks the xrecord, gives two
        // null ids, so a comparison in the caller fails cleanly.
        const WzDbObjectId dictId = layerId.openOrThrow()->extensionDictionary();
        if (dictId.isNull()) return {};
        WzDbObjectId xrecordId;
        if (!checkedCast<WzDbDictionary>(dictId.openOrThrow().get())
                 ->getAt(WzString(u"ASDK_XREC_ANNO_SCALE_INFO"), xrecordId))
            return {};
        const WzResBufPtr pData = checkedCast<WzDbXrecord>(xrecordId.openOrThrow().get())->dataChain();
        std::vector<WzResBufPtr> items;
        // The chain is copied into a vector so that its length can be checked before items are
        // taken by position: the number 1, the scale id, the source layer id, then -1.
        for (WzResBufPtr p = pData; p; p = p->next()) items.push_back(p);
        EXPECT_EQ(items.size(), 4u);
        // EXPECT_EQ only records a failure and goes on, and ASSERT_EQ cannot be used in a function
        // that returns a value. This return keeps the indexing below within bounds.
        if (items.size() != 4) return {};
        EXPECT_EQ(items[0]->int16Value(), 1);
        EXPECT_EQ(items[3]->int16Value(), -1);
        return {items[1]->objectId(m_pDb.get()), items[2]->objectId(m_pDb.get())};
    }
};

TEST_F(EntitySaveConversionTest, RoundTripBlocksAreWrittenForOlderVersionsAndReadBack)
{
    // The colour method sits in the top byte and the RGB value in the lower 24 bits; 0xFF8000 is
    // red 255, green 128, blue 0.
    const std::uint32_t orange = (std::uint32_t(WzCmEntityColor::kByColor) << 24) | 0xFF8000u;
    WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
    space()->appendEntity(pLine.get());
    // Data already present under the same application name. It must still be there after the
    // blocks are written in front of it and after they are taken out again.
    WzResBufPtr pKeep = WzResBuf::newStringBuffer(1001, WzString(u"ACAD"));
    pKeep->setNextBuffer(WzResBuf::newStringBuffer(1000, WzString(u"KEEP")).get());
    pLine->setXData(pKeep.get());
    WzDbEntityImpl* p = impl(pLine.get());
    // Comes back below as 1070:135, which is 128 + 7: the lineweight index with the bit 0x80 set.
    p->m_lineWeightIndex = 7;
    p->m_entityColor = WzCmEntityColor(orange);
    p->setMaterialMode(WzDbEntityImpl::kMaterialGlobal);
    // The shadow flags are the two low bits of the entity flags; setting 0x2 gives the item
    // 1070:2.
    p->m_entityFlags = std::uint8_t(p->m_entityFlags | 0x2);
    // Slot 1 is the one that produces the RTFaceStyle block. The id of layer zero serves as a
    // value here, because only its survival is checked.
    p->setVisualStyleId(1, m_pDb->layerZeroId());

    p->writeRoundTripData(pLine.get(), 0, 21);
    // Computed instead of written out, so the test does not depend on the palette search. It is
    // combined with 0x9200, which exceeds the 16-bit signed range, so the expected item is a
    // negative number.
    const int nearest = WzCmEntityColor::nearestColorIndex(0xFF, 0x80, 0x00);
    // Written in table order, each right after the application name.
    const std::vector<std::string> expected = {
        "1000:RTFaceStyle", "1005", "1000:RTShadowFlags", "1070:2", "1000:RTMaterial", "1005", "1000:RTTcAl",
        "1070:" + std::to_string(std::int16_t(0x9200 | nearest)), "1071", "1000:$$NoName$$", "1000:RTLwPs",
        "1070:135", "1000:KEEP"};
    // Comparing the whole list checks order as well as content: all blocks come before the older
    // "KEEP" item, which stays last.
    EXPECT_EQ(acad(pLine.get()), expected);

    // An older program saw the nearest index; read back, everything returns.
    WzCmEntityColor seen;
    // From here each property is changed to something other than its saved value. Without that, a
    // restore that did nothing would still pass.
    seen.setColorIndex(std::uint16_t(nearest));
    p->m_entityColor = seen;
    p->m_lineWeightIndex = 29;
    // Clears both shadow bits, so that the 2 found afterwards can only come from the round-trip
    // block.
    p->m_entityFlags = std::uint8_t(p->m_entityFlags & ~0x3);
    p->setVisualStyleId(1, WzDbObjectId());
    // The id is kept before the member is cleared, as it is the value the restore has to bring
    // back.
    const WzDbObjectId material = p->materialId();
    p->m_materialId = WzDbObjectId();
    p->restoreRoundTripData(pLine.get(), 0, 21);
    EXPECT_EQ(p->m_lineWeightIndex, 7);
    EXPECT_EQ(p->m_entityColor.color(), orange);
    EXPECT_EQ(p->m_entityFlags & 0x3, 2);
    EXPECT_EQ(p->visualStyleId(1), m_pDb->layerZeroId());
    EXPECT_EQ(p->m_materialId, material);
    // Reading back also takes the blocks out of the xdata. If they stayed, the next save would
    // find old blocks beside the new ones.
    EXPECT_EQ(acad(pLine.get()), std::vector<std::string>{"1000:KEEP"});
}

TEST_F(EntitySaveConversionTest, EachBlockOnlyForTheVersionsThatNeedIt)
{
    // One save target with the round-trip blocks expected for it, in the order in which they are
    // written.
    struct Case
    {
        int format;
        int version;
        bool roundTrip;  // SAVEROUNDTRIP
        std::vector<std::string> markers;
    };
    // Among the versions listed, RTLwPs is written only for 21, RTTcAl up to 23, RTShadowFlags up
    // to 25 and RTVisualStyle up to 27. Version 16, version 28, format 1 and a switched-off
    // SAVEROUNDTRIP give no block at all.
    const Case cases[] = {
        {0, 16, true, {}},
        {0, 21, true, {"RTVisualStyle", "RTShadowFlags", "RTTcAl", "RTLwPs"}},
        {0, 22, true, {"RTVisualStyle", "RTShadowFlags", "RTTcAl"}},
        {0, 23, true, {"RTVisualStyle", "RTShadowFlags", "RTTcAl"}},
        {0, 24, true, {"RTVisualStyle", "RTShadowFlags"}},
        {0, 25, true, {"RTVisualStyle", "RTShadowFlags"}},
        {0, 26, true, {"RTVisualStyle"}},
        {0, 27, true, {"RTVisualStyle"}},
        {0, 28, true, {}},
        {1, 21, true, {}},
        {0, 21, false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.format) + "/" + std::to_string(c.version) + (c.roundTrip ? "" : " off"));
        m_services.setSAVEROUNDTRIP(c.roundTrip);
        // A new line for each case, so that blocks written for one version cannot be counted for
        // the next.
        WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
        space()->appendEntity(pLine.get());
        WzDbEntityImpl* p = impl(pLine.get());
        p->m_lineWeightIndex = 3;
        p->m_entityColor = WzCmEntityColor((std::uint32_t(WzCmEntityColor::kByColor) << 24) | 0x123456u);
        p->m_entityFlags = std::uint8_t(p->m_entityFlags | 0x1);
        // Slot 0 gives RTVisualStyle, whereas slot 1 in the test above gives RTFaceStyle.
        p->setVisualStyleId(0, m_pDb->layerZeroId());
        p->writeRoundTripData(pLine.get(), c.format, c.version);
        std::vector<std::string> markers;
        // Keeps only the strings that begin a block: "1000:RTLwPs" loses its first five characters
        // and becomes "RTLwPs". Values and the "$$NoName$$" string drop out.
        for (const std::string& item : acad(pLine.get()))
            if (item.rfind("1000:RT", 0) == 0) markers.push_back(item.substr(5));
        EXPECT_EQ(markers, c.markers);
    }
    // The last case switched the setting off; left so, the check below would pass without testing
    // the default values.
    m_services.setSAVEROUNDTRIP(true);
    // ByLayer lineweight (29), an index colour and ByLayer material write nothing.
    WzSmartPtr<WzDbLine> pPlain = WzDbLine::createObject();
    space()->appendEntity(pPlain.get());
    impl(pPlain.get())->writeRoundTripData(pPlain.get(), 0, 21);
    EXPECT_TRUE(acad(pPlain.get()).empty());
}

TEST_F(EntitySaveConversionTest, SeveralScalesBecomeAnAnonymousBlockOfPerScaleCopies)
{
    WzSmartPtr<WzDbText> pText = annotativeText({u"1:2"});
    // Taken while the text is still resident, because after the conversion this id leads to
    // another object.
    const WzDbObjectId id = pText->objectId();
    const WzDbObjectId layer0 = m_pDb->layerZeroId();
    // True means that the object under the id was replaced. The caller must then stop using its
    // old pointer, which is why the text is released next.
    ASSERT_TRUE(impl(pText.get())->decomposeAnnotative(pText.get(), 0, 21));
    pText = nullptr;

    // The id now names a block reference to a new anonymous block.
    const WzSmartPtr<WzDbBlockReference> pReference = checkedCast<WzDbBlockReference>(id.openOrThrow().get());
    EXPECT_TRUE(pReference->xData(WzString(u"AcadAnnotativeDecomposition")));
    EXPECT_EQ(pReference->ownerId(), m_pDb->modelSpaceBlockId());
    const WzSmartPtr<WzDbBlockTableRecord> pBlock =
        checkedCast<WzDbBlockTableRecord>(pReference->blockTableRecord().openOrThrow().get());
    EXPECT_EQ(narrow(pBlock->getName()).substr(0, 2), "*U");
    std::vector<std::string> layers;
    for (auto pIter = pBlock->newIterator(); !pIter->done(); pIter->step())
    {
        const WzDbObjectPtr pCopy = pIter->objectId().openOrThrow();
        ASSERT_TRUE(tryCast<WzDbText>(pCopy.get()));
        EXPECT_EQ(narrow(checkedCast<WzDbText>(pCopy.get())->textString()), "NOTE");
        // The copies are ordinary texts without annotative xdata; each one stands for a single
        // scale.
        EXPECT_FALSE(pCopy->xData(WzString(u"AcadAnnotative")));
        const WzDbObjectId copyLayer = static_cast<WzDbEntity*>(pCopy.get())->layerId();
        layers.push_back(layerName(copyLayer));
        EXPECT_EQ(recorded(copyLayer).second, layer0);
    }
    // Sorted because the test does not fix the order of the copies in the block. The names join
    // the source layer and the scale's drawing units: layer 0 at 1:2 gives "0 @ 2".
    std::sort(layers.begin(), layers.end());
    EXPECT_EQ(layers, (std::vector<std::string>{"0 @ 1", "0 @ 2"}));
    EXPECT_EQ(recorded(layerNamed(u"0 @ 2")).first, scale(u"1:2")->contextId());
    EXPECT_TRUE(layerNamed(u"0 @ 2").openOrThrow()->xData(WzString(u"AcadAnnotativeDecomposition")));
    // The id is also entered in the database's set of converted objects, besides the xdata mark on
    // the reference.
    EXPECT_TRUE(m_pDb->impl()->m_convertedForSave.contains(id));
}

TEST_F(EntitySaveConversionTest, NewerVersionsAndSingleScalesKeepTheEntity)
{
    // Code 29 and later in DWG never decompose.
    WzSmartPtr<WzDbText> pTwo = annotativeText({u"1:2"});
    // Version 29 leaves even a text of two scales as it is: same object, same layer.
    EXPECT_FALSE(impl(pTwo.get())->decomposeAnnotative(pTwo.get(), 0, 29));
    EXPECT_TRUE(tryCast<WzDbText>(pTwo->objectId().openOrThrow().get()));
    EXPECT_EQ(pTwo->layerId(), m_pDb->layerZeroId());

    // One scale: the entity moves to the layer of its scale, which a second
    // entity of that scale shares.
    WzSmartPtr<WzDbText> pOne = annotativeText({});
    // False tells only that the object under the id is still the same entity. Its layer has
    // changed all the same, as the next line shows.
    EXPECT_FALSE(impl(pOne.get())->decomposeAnnotative(pOne.get(), 0, 21));
    EXPECT_EQ(layerName(pOne->layerId()), "0 @ 1");
    WzSmartPtr<WzDbText> pOther = annotativeText({});
    EXPECT_FALSE(impl(pOther.get())->decomposeAnnotative(pOther.get(), 0, 21));
    EXPECT_EQ(pOther->layerId(), pOne->layerId());
    // On its scale's layer already: nothing more happens.
    EXPECT_FALSE(impl(pOne.get())->decomposeAnnotative(pOne.get(), 0, 21));
    // The second call did not take "0 @ 1" as a new source layer and derive a further name from
    // it.
    EXPECT_EQ(layerName(pOne->layerId()), "0 @ 1");

    // Up to code 16 the annotative data goes and the entity stays.
    WzSmartPtr<WzDbText> pOld = annotativeText({u"1:2"});
    // Confirms that the data exist beforehand; otherwise their absence after the call would prove
    // nothing.
    ASSERT_TRUE(pOld->xData(WzString(u"AcadAnnotative")));
    EXPECT_FALSE(impl(pOld.get())->decomposeAnnotative(pOld.get(), 0, 16));
    EXPECT_FALSE(pOld->xData(WzString(u"AcadAnnotative")));
    EXPECT_EQ(pOld->layerId(), m_pDb->layerZeroId());

    // Without SAVEFIDELITY several scales stay one entity on its layer.
    m_services.setSAVEFIDELITY(0);
    WzSmartPtr<WzDbText> pPlain = annotativeText({u"1:2"});
    EXPECT_FALSE(impl(pPlain.get())->decomposeAnnotative(pPlain.get(), 0, 21));
    EXPECT_TRUE(tryCast<WzDbText>(pPlain->objectId().openOrThrow().get()));
    EXPECT_EQ(pPlain->layerId(), m_pDb->layerZeroId());
    m_services.setSAVEFIDELITY(1);
}

TEST_F(EntitySaveConversionTest, ScaleLayersTakeNumberedNamesAroundForeignLayers)
{
    const WzDbObjectId half = scale(u"1:2")->contextId();
    // A plain layer has the scale layer's name: it becomes "(1)" and the
    // new layer "(2)".
    const WzDbObjectId foreign = addLayer(u"0 @ 2");
    WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
    space()->appendEntity(pLine.get());
    // Works on a plain line too: the scale comes from the argument and the source layer from the
    // entity's current layer, here layer zero.
    pLine->putOnScaleLayer(half);
    // Only the name of the foreign layer changes, its id does not, so entities that refer to it
    // stay where they are.
    EXPECT_EQ(layerName(foreign), "0 @ 2 (1)");
    EXPECT_EQ(layerName(pLine->layerId()), "0 @ 2 (2)");
    EXPECT_EQ(recorded(pLine->layerId()).first, half);
    EXPECT_EQ(recorded(pLine->layerId()).second, m_pDb->layerZeroId());
    // The next copy of that scale passes "(1)" and finds "(2)".
    WzSmartPtr<WzDbLine> pNext = WzDbLine::createObject();
    space()->appendEntity(pNext.get());
    pNext->putOnScaleLayer(half);
    // The layer is recognised by the scale and source layer recorded on it, not by its name, so no
    // third layer appears.
    EXPECT_EQ(pNext->layerId(), pLine->layerId());
    // Another scale numbers on past the taken names.
    const WzDbObjectId quarter = scale(u"1:4")->contextId();
    // Here only the numbered name is taken, while nothing in this test creates a plain "0 @ 4".
    // The new layer still gets the next number, "(2)".
    addLayer(u"0 @ 4 (1)");
    WzSmartPtr<WzDbLine> pQuarter = WzDbLine::createObject();
    space()->appendEntity(pQuarter.get());
    pQuarter->putOnScaleLayer(quarter);
    EXPECT_EQ(layerName(pQuarter->layerId()), "0 @ 4 (2)");
    EXPECT_EQ(recorded(pQuarter->layerId()).first, quarter);
}
} // namespace entity_save_conversion_test

namespace entity_save_conversion_test
{
// A dimension of one scale (the current one, 1:2) saved for an older version
// moves to its scale's layer and gets a DIMSCALE override of 2 in its
// override group; a second conversion keeps one override.
TEST_F(EntitySaveConversionTest, DimensionsOfOneScaleGetTheirDimScaleOverride)
{
    setSysVarByName(m_pDb.get(), WzString(u"CANNOSCALE"), WzResBuf::newStringBuffer(5005, WzString(u"1:2")).get());
    // Created through the class table, since no header of the dimension class is included; the
    // cast below then gives the entity interface.
    const WzRxObjectPtr pMade = wzDbClassDesc(WzDbClass::AcDbRotatedDimension)->createObject();
    WzSmartPtr<WzDbEntity> pDimension(dynamic_cast<WzDbEntity*>(pMade.get()));
    ASSERT_TRUE(pDimension);
    space()->appendEntity(pDimension.get());
    const WzSmartPtr<WzDbAnnotScaleObjectContextData> pData = WzDbAnnotScaleObjectContextData::createObject();
    pData->setContext(scale(u"1:2").get());
    pData->setIsDefault(true);
    WzDbContextDataSet* pSet = wzContextDataSet(pDimension.get());
    ASSERT_TRUE(pSet);
    const WzString collection(kWzAnnotationScalesCollection);
    // The collection may not exist yet on a fresh dimension, and the data can only be added to an
    // existing list.
    if (!pSet->findCollection(collection)) pSet->addCollection(std::make_unique<WzDbContextDataList>(collection));
    pSet->findCollection(collection)->add(pData.get());
    writeAnnotativeXData(pDimension.get(), true);
    // Checks that the context data and xdata put together by hand really count as annotative.
    // Otherwise the conversion would return false for a different reason.
    ASSERT_TRUE(checkedCast<WzDbAnnotativeObjectPE>(tryCast<WzDbAnnotativeObjectPE>(pDimension.get()).get())
                    ->annotative(pDimension.get()));

    // The second round runs on the dimension as the first one left it, so a repeated save is
    // covered as well.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        EXPECT_FALSE(impl(pDimension.get())->decomposeAnnotative(pDimension.get(), 0, 21));
        EXPECT_EQ(layerName(pDimension->layerId()), "0 @ 2");
        std::vector<std::string> overrides;
        double value = 0.0;
        // The override group is a "DSTYLE" string followed by pairs of a 1070 code and a value.
        // Code 40 is DIMSCALE, and its value comes as a 1040 real.
        for (WzResBufPtr r = pDimension->xData(WzString(u"ACAD")); r; r = r->next())
        {
            if (r->typeCode() == 1000) overrides.push_back(narrow(r->stringValue()));
            if (r->typeCode() == 1070) overrides.push_back(std::to_string(r->int16Value()));
            if (r->typeCode() == 1040) value = r->doubleValue();
        }
        // An override appended again in the second round would show up here as a further "40".
        EXPECT_EQ(overrides, (std::vector<std::string>{"DSTYLE", "40"}));
        EXPECT_DOUBLE_EQ(value, 2.0);
    }
}
} // namespace entity_save_conversion_test

namespace entity_save_conversion_test
{
// The entities' save step, as the block that owns them runs it: a line gets
// its round-trip blocks, an annotative text of two scales becomes a block
// reference under its id.
TEST_F(EntitySaveConversionTest, TheEntitiesSaveStepWritesRoundTripDataAndDecomposes)
{
    WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
    space()->appendEntity(pLine.get());
    impl(pLine.get())->m_lineWeightIndex = 7;
    WzSmartPtr<WzDbText> pText = annotativeText({u"1:2"});
    const WzDbObjectId textId = pText->objectId();
    // Both pointers are cast to the common base because a braced list in a range loop needs one
    // element type.
    for (WzDbObject* p : {static_cast<WzDbObject*>(pLine.get()), static_cast<WzDbObject*>(pText.get())})
        impl(p)->decomposeForSave(p, 0, 21);
    // The line has only its lineweight away from the default, so this is the only block: 128 + 7 =
    // 135.
    EXPECT_EQ(acad(pLine.get()), (std::vector<std::string>{"1000:RTLwPs", "1070:135"}));
    // The held pointer still refers to the old text, which has left the database; its id now opens
    // the block reference.
    EXPECT_FALSE(pText->isDatabaseResident());
    EXPECT_TRUE(tryCast<WzDbBlockReference>(textId.openOrThrow().get()));
}
} // namespace entity_save_conversion_test
