// Per-scale data of dimensions: the fit variables and their override flags,
// the arrow flip inversion, the dimension block by name, what each kind
// files and takes from its dimension, the transformation, and the
// extensions that append data for a new scale.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PerClassDataFixture.h"
#include "database/annotation/WzDbDimensionObjectContextData.h"
#include "database/dimensions/kinds/WzDbDimensionKindsImpl.h"
#include "database/entities/WzDbEntityClasses.h"
#include "database/registry/WzDbClassTree.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "runtime/values/WzResBuf.h"

namespace dimension_context_data_test
{
using common_data_test::KindDwgFiler;
using per_class_data_test::PerClassDataTest;

// The helpers build dimensions and blocks inside the fixture's database. The tests set the
// implementation's fields directly, hand the dimension to copyContentsFrom() or addContext(), and
// check the resulting data through its public getters or after a round trip through a filer.
class DimensionContextDataTest : public PerClassDataTest
{
protected:
    WzSmartPtr<WzDbDimension> newDimension(WzDbClass::Id kind)
    {
        // The object is made from the class description, so one helper serves any dimension kind
        // that a test picks by id. checkedCast guards against an id that belongs to something
        // else.
        return resident(checkedCast<WzDbDimension>(wzDbClassDesc(kind)->createObject().get()));
    }
    static WzDbDimensionImpl* drec(const WzDbDimension* p)
    {
        // The result is writable even though the parameter is const. The cast is not checked at
        // run time, so a caller that goes on to cast to a kind such as WzDbRadialDimensionImpl
        // must have created exactly that kind.
        return static_cast<WzDbDimensionImpl*>(WzDbObjectImpl::getImpl(p));
    }
    WzDbObjectId newBlock(const char16_t* name)
    {
        // The caller gets only the id of the added record. That is enough, because dimensions and
        // their per-scale data refer to a block by id.
        const WzDbBlockTableRecordPtr p = WzDbBlockTableRecord::createObject();
        return addSymbolRecord(m_pDb->blockTableId(), p.get(), WzString(name));
    }
    // The data's base sections, then the given groups.
    WzDbAlignedDimensionObjectContextDataPtr readGroups(const std::vector<WzResBufPtr>& groups)
    {
        // The qualified call writes just the sections of WzDbAnnotScaleObjectContextData, leaving
        // out the dimension section. That section is then built by hand from its marker and the
        // given groups, so a test decides which groups occur and in what order.
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        WzDbAlignedDimensionObjectContextData::createInstance()->WzDbAnnotScaleObjectContextData::writeDxfFields(&f);
        f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbDimensionObjectContextData")));
        for (const WzResBufPtr& g : groups) f.append(g);
        // Writing and appending leave the filer at its end, so it must go back to the first group
        // before the read.
        f.rewind();
        // The groups are read into a second, fresh object, so a value that no group sets keeps its
        // initial state. A failed read is reported with EXPECT, since ASSERT cannot be used in a
        // function that returns a value.
        const WzDbAlignedDimensionObjectContextDataPtr p = WzDbAlignedDimensionObjectContextData::createInstance();
        EXPECT_EQ(p->readDxfFields(&f), eOk);
        return p;
    }
};

TEST_F(DimensionContextDataTest, FitVariablesAndTheirOverrideFlags)
{
    const WzDbAlignedDimensionObjectContextDataPtr p = WzDbAlignedDimensionObjectContextData::createInstance();
    EXPECT_TRUE(p->dimensionBlockId().isNull());
    // The mask 0xFF covers all the bits used in these tests, so new data starts with no variable
    // overridden.
    EXPECT_FALSE(p->hasOverride(0xFF));
    EXPECT_TRUE(p->textLocation().isEqualTo(WzGePoint2d(0.0, 0.0)));
    EXPECT_EQ(p->textRotation(), 0.0);
    p->setDimtofl(true);
    EXPECT_TRUE(p->hasOverride(1));
    p->setDimtix(true);
    EXPECT_FALSE(p->hasOverride(8));
    // For this setter the flag follows the value: true raises bit 1, and false drops it again
    // instead of recording an override to false.
    p->setDimtofl(false);
    EXPECT_FALSE(p->hasOverride(1));
    // The argument is a mask, so 8 | 16 raises two flags in one call. Clearing 16 afterwards must
    // leave 8 standing, and the last mask, 16 | 1, then finds neither of its bits.
    p->setOverride(8 | 16, true);
    EXPECT_TRUE(p->hasOverride(16));
    p->setOverride(16, false);
    EXPECT_TRUE(p->hasOverride(8));
    EXPECT_FALSE(p->hasOverride(16 | 1));
    // Any 16-bit value is kept.
    p->setDimtmove(-7);
    EXPECT_EQ(p->dimtmove(), -7);
}

// A rotated dimension is copied into the aligned data class, which serves both kinds.
TEST_F(DimensionContextDataTest, CopyTakesTheDimensionsOwnOverrides)
{
    const WzSmartPtr<WzDbDimension> pDim = newDimension(WzDbClass::AcDbRotatedDimension);
    WzDbDimensionImpl& d = *drec(pDim.get());
    d.m_definitionPoint = WzGePoint3d(1.0, 2.0, 0.0);
    d.m_textPosition = WzGePoint2d(4.0, 5.0);
    d.m_elevation = 6.0;
    d.m_textRotation = 0.3;
    // Both flags start as true so that the copy's effect on them can be told apart: one is cleared
    // by it, the other is only read.
    d.m_singleUseBlock = true;
    d.m_userDefinedTextPosition = true;
    d.m_flipArrow2 = true;
    d.m_dimBlockId = newBlock(u"*D7");
    // DIMATFIT 2 and DIMTOFL 1 overridden; DIMSCALE (40) is no fit variable.
    WzResBufPtr pX = WzResBuf::newStringBuffer(1001, WzString(u"ACAD"));
    // pX keeps the head of the chain for setXData(), while pTail moves along with each added
    // buffer. Without the separate head the earlier buffers could not be handed over.
    WzResBufPtr pTail = pX;
    auto add = [&](const WzResBufPtr& p) {
        pTail->setNextBuffer(p.get());
        pTail = p;
    };
    add(WzResBuf::newStringBuffer(1000, WzString(u"DSTYLE")));
    add(WzResBuf::newStringBuffer(1002, WzString(u"{")));
    // The entries are pairs of variable code and value. The 0 is not filed itself but marks where
    // the real value 2.5 goes, so the chain reads 40, 2.5, 289, 2, 172, 1 between the braces.
    for (std::int16_t v : {40, 0, 289, 2, 172, 1})
    {
        if (v == 0)
        {
            add(WzResBuf::newDoubleBuffer(1040, 2.5));
            continue;
        }
        add(WzResBuf::newInt16Buffer(1070, v));
    }
    add(WzResBuf::newStringBuffer(1002, WzString(u"}")));
    pDim->setXData(pX.get());

    const WzDbAlignedDimensionObjectContextDataPtr p = WzDbAlignedDimensionObjectContextData::createInstance();
    p->copyContentsFrom(pDim.get());
    EXPECT_TRUE(p->hasOverride(4));
    EXPECT_TRUE(p->hasOverride(1));
    // Overriding DIMATFIT raises 4 and DIMTOFL raises 1, which gives 5. The mask 2 | 8 | 16 is 26
    // and shares no bit with 5, so the DIMSCALE entry has raised none of these flags.
    EXPECT_FALSE(p->hasOverride(2 | 8 | 16));
    EXPECT_EQ(p->dimatfit(), 2);
    EXPECT_TRUE(p->dimtofl());
    // This is the reverse of the dimension's m_userDefinedTextPosition: a text placed by the user
    // means the default location is not used.
    EXPECT_FALSE(p->useDefaultTextLocation());
    EXPECT_TRUE(p->textLocation().isEqualTo(WzGePoint2d(4.0, 5.0)));
    EXPECT_EQ(p->textRotation(), 0.3);
    EXPECT_EQ(p->dimensionBlockId(), d.m_dimBlockId);
    // The aligned data takes its dimension line point from the dimension's definition point.
    EXPECT_TRUE(p->dimLinePoint().isEqualTo(WzGePoint3d(1.0, 2.0, 0.0)));
    EXPECT_FALSE(p->arrowFirstFlipped());
    EXPECT_TRUE(p->arrowSecondFlipped());
    // The block is shared now: the dimension's own-block flag is cleared.
    EXPECT_FALSE(d.m_singleUseBlock);
    EXPECT_TRUE(d.m_userDefinedTextPosition);

    // DWG keeps only 0 or 1 of DIMATFIT; DXF keeps the value.
    EXPECT_EQ(dwgRoundTrip(p.get())->dimatfit(), 1);
    WzDxfGroupFiler groups;
    const WzDbAlignedDimensionObjectContextDataPtr pDxf = dxfRoundTrip(p.get(), &groups);
    // The codes are held in a local so that begin() and end() belong to the same array.
    const WzArray<int> written = groups.codes();
    const std::vector<int> codes(written.begin(), written.end());
    EXPECT_EQ(pDxf->dimatfit(), 2);
    // The block goes by its name and comes back as the same record.
    EXPECT_EQ(pDxf->dimensionBlockId(), d.m_dimBlockId);
    // Group 2 carries the block name.
    EXPECT_NE(std::find(codes.begin(), codes.end(), 2), codes.end());
    // With a null block id group 2 is left out altogether, not written with an empty name.
    p->setDimensionBlockId(WzDbObjectId());
    WzDxfGroupFiler without;
    dxfRoundTrip(p.get(), &without);
    const WzArray<int> withoutCodes = without.codes();
    EXPECT_EQ(std::find(withoutCodes.begin(), withoutCodes.end(), 2), withoutCodes.end());
}

TEST_F(DimensionContextDataTest, SecondArrowIsInvertedOnlyAfterTheFlag)
{
    // Group 295 announces that the second arrow's value is inverted, and 296 holds that value.
    // With 295 read first, 296 = true comes out as not flipped.
    const WzDbAlignedDimensionObjectContextDataPtr pAfter =
        readGroups({WzResBuf::newBoolBuffer(295, true), WzResBuf::newBoolBuffer(296, true)});
    EXPECT_FALSE(pAfter->arrowSecondFlipped());
    // In the opposite order 296 is stored as true before the flag is known, and the later 295 does
    // not change it.
    const WzDbAlignedDimensionObjectContextDataPtr pBefore =
        readGroups({WzResBuf::newBoolBuffer(296, true), WzResBuf::newBoolBuffer(295, true)});
    EXPECT_TRUE(pBefore->arrowSecondFlipped());
    // Both file forms give back what was set, with and without the flag.
    for (bool inverted : {false, true})
        for (bool flipped : {false, true})
        {
            SCOPED_TRACE(std::to_string(inverted) + std::to_string(flipped));
            // Reading a lone 295 group puts the inversion flag into the data before the arrows are
            // set. A writer that files 295 as true ahead of 296 must file 296 inverted, or the
            // reader would return the opposite of what was set.
            const WzDbAlignedDimensionObjectContextDataPtr p = readGroups({WzResBuf::newBoolBuffer(295, inverted)});
            p->setArrowSecondFlipped(flipped);
            // The first arrow gets the opposite value, so mixing up the two arrows would fail the
            // test.
            p->setArrowFirstFlipped(!flipped);
            EXPECT_EQ(dwgRoundTrip(p.get())->arrowSecondFlipped(), flipped);
            EXPECT_EQ(dxfRoundTrip(p.get())->arrowSecondFlipped(), flipped);
            EXPECT_EQ(dxfRoundTrip(p.get())->arrowFirstFlipped(), !flipped);
        }
}

TEST_F(DimensionContextDataTest, EachKindFilesAndTakesItsPoints)
{
    // The nine coordinates all differ, so a swapped point or a lost z value cannot pass unnoticed.
    const WzGePoint3d a(1.0, 2.0, 3.0), b(-4.0, 5.0, 0.5), c(7.0, -8.0, 9.0);
    struct Case
    {
        const char* what;
        WzDbObjectContextDataPtr data;
        std::vector<int> tail;  // codes after the common section
    };
    // The pointers are converted to the common base type so that one loop can run through all six
    // kinds. In the code lists a point counts as one group, and the jogged kind has a second 100
    // because its last two points follow a marker of their own.
    const Case cases[] = {
        {"aligned", WzDbObjectContextDataPtr(WzDbAlignedDimensionObjectContextData::createInstance().get()), {100, 11}},
        {"angular", WzDbObjectContextDataPtr(WzDbAngularDimensionObjectContextData::createInstance().get()), {100, 11}},
        {"diametric", WzDbObjectContextDataPtr(WzDbDiametricDimensionObjectContextData::createInstance().get()),
         {100, 11, 12}},
        {"ordinate", WzDbObjectContextDataPtr(WzDbOrdinateDimensionObjectContextData::createInstance().get()),
         {100, 11, 12}},
        {"radial", WzDbObjectContextDataPtr(WzDbRadialDimensionObjectContextData::createInstance().get()), {100, 11}},
        {"jogged", WzDbObjectContextDataPtr(WzDbRadialDimensionLargeObjectContextData::createInstance().get()),
         {100, 11, 100, 12, 13}},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        auto* p = static_cast<WzDbDimensionObjectContextData*>(k.data.get());
        auto* r = static_cast<WzDbDimensionObjectContextDataImpl*>(WzDbObjectImpl::getImpl(p));
        // All three slots are filled even for kinds that file fewer points. The unused ones must
        // not come back after the round trip.
        r->m_points[0] = a;
        r->m_points[1] = b;
        r->m_points[2] = c;
        p->setContext(scale(u"1:2").get());
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        p->writeDxfFields(&f);
        const WzArray<int> codes = f.codes();
        // This has to stop the test when too few groups were written, because the next line steps
        // back from the end by the tail's length.
        ASSERT_GE(codes.length(), k.tail.size());
        std::vector<int> tail(codes.end() - k.tail.size(), codes.end());
        EXPECT_EQ(tail, k.tail);
        // Codes 11, 12 and 13 are the filed points. The diametric tail {100, 11, 12} gives 2 and
        // the jogged one gives 3.
        const std::size_t used = std::count(k.tail.begin(), k.tail.end(), 11) +
                                 std::count(k.tail.begin(), k.tail.end(), 12) +
                                 std::count(k.tail.begin(), k.tail.end(), 13);
        // Read back through a fresh data of the same kind, in both forms.
        for (int form = 0; form < 2; ++form)
        {
            const WzDbObjectPtr pBack = form == 0 ? dwgCopy(p) : dxfCopy(p);
            const auto* q = static_cast<WzDbDimensionObjectContextDataImpl*>(WzDbObjectImpl::getImpl(pBack.get()));
            // Slots below the used count must return their point and the rest must be the origin.
            // For the aligned kind that is a, origin, origin.
            const WzGePoint3d expected[3] = {a, b, c};
            for (std::size_t i = 0; i < 3; ++i)
                EXPECT_TRUE(q->m_points[i].isEqualTo(i < used ? expected[i] : WzGePoint3d::kOrigin)) << form << i;
        }
    }

    // The points each kind takes from its dimensions.
    const WzSmartPtr<WzDbDimension> pDiametric = newDimension(WzDbClass::AcDbDiametricDimension);
    drec(pDiametric.get())->m_definitionPoint = a;
    static_cast<WzDbDiametricDimensionImpl*>(drec(pDiametric.get()))->m_chordPoint = b;
    const auto pDm = WzDbDiametricDimensionObjectContextData::createInstance();
    pDm->copyContentsFrom(pDiametric.get());
    // The names do not line up here: the data's chord point is the dimension's definition point,
    // and the dimension's own m_chordPoint becomes the far chord point.
    EXPECT_TRUE(pDm->chordPoint().isEqualTo(a));
    EXPECT_TRUE(pDm->farChordPoint().isEqualTo(b));

    const WzSmartPtr<WzDbDimension> pTwoLine = newDimension(WzDbClass::AcDb2LineAngularDimension);
    static_cast<WzDb2LineAngularDimensionImpl*>(drec(pTwoLine.get()))->m_arcPoint = c;
    // The definition point is set to a different value on purpose. The two-line kind must take its
    // arc point from m_arcPoint, whereas the three-point kind below takes it from the definition
    // point.
    drec(pTwoLine.get())->m_definitionPoint = a;
    const WzSmartPtr<WzDbDimension> pThree = newDimension(WzDbClass::AcDb3PointAngularDimension);
    drec(pThree.get())->m_definitionPoint = b;
    const auto pAng = WzDbAngularDimensionObjectContextData::createInstance();
    pAng->copyContentsFrom(pTwoLine.get());
    EXPECT_TRUE(pAng->arcPoint().isEqualTo(c));
    // The same data object is filled again, so the second copy must replace the arc point c with
    // b.
    pAng->copyContentsFrom(pThree.get());
    EXPECT_TRUE(pAng->arcPoint().isEqualTo(b));

    const WzSmartPtr<WzDbDimension> pOrdinate = newDimension(WzDbClass::AcDbOrdinateDimension);
    drec(pOrdinate.get())->m_definitionPoint = c;
    static_cast<WzDbOrdinateDimensionImpl*>(drec(pOrdinate.get()))->m_leaderEndPoint = a;
    const auto pOrd = WzDbOrdinateDimensionObjectContextData::createInstance();
    pOrd->copyContentsFrom(pOrdinate.get());
    EXPECT_TRUE(pOrd->definingPoint().isEqualTo(c));
    EXPECT_TRUE(pOrd->leaderEndPoint().isEqualTo(a));

    const WzSmartPtr<WzDbDimension> pRadial = newDimension(WzDbClass::AcDbRadialDimension);
    // Unlike the diametric data, the radial data takes its chord point from the field of the same
    // name.
    static_cast<WzDbRadialDimensionImpl*>(drec(pRadial.get()))->m_chordPoint = b;
    const auto pRa = WzDbRadialDimensionObjectContextData::createInstance();
    pRa->copyContentsFrom(pRadial.get());
    EXPECT_TRUE(pRa->chordPoint().isEqualTo(b));
    // A kind the data does not serve leaves its points alone.
    pRa->copyContentsFrom(pOrdinate.get());
    EXPECT_TRUE(pRa->chordPoint().isEqualTo(b));
}

TEST_F(DimensionContextDataTest, TransformMovesTextExceptForDiametricData)
{
    // A shift of 5 along x changes one coordinate only, so the expected results can be read off
    // directly: text (1, 1) goes to (6, 1) and the line point (2, 0, 0) to (7, 0, 0).
    const WzGeMatrix3d shift = WzGeMatrix3d::translation(WzGeVector3d(5.0, 0.0, 0.0));
    const auto pAligned = WzDbAlignedDimensionObjectContextData::createInstance();
    pAligned->setTextLocation(WzGePoint2d(1.0, 1.0));
    pAligned->setDimLinePoint(WzGePoint3d(2.0, 0.0, 0.0));
    pAligned->transformBy(shift);
    EXPECT_TRUE(pAligned->textLocation().isEqualTo(WzGePoint2d(6.0, 1.0)));
    EXPECT_TRUE(pAligned->dimLinePoint().isEqualTo(WzGePoint3d(7.0, 0.0, 0.0)));
    const auto pDm = WzDbDiametricDimensionObjectContextData::createInstance();
    pDm->setTextLocation(WzGePoint2d(1.0, 1.0));
    pDm->setChordPoint(WzGePoint3d(0.0, 3.0, 0.0));
    pDm->setFarChordPoint(WzGePoint3d(0.0, -3.0, 0.0));
    pDm->transformBy(shift);
    // The text keeps its place while both chord points move by 5, so a caller cannot count on
    // transformBy() to carry the text of diametric data along.
    EXPECT_TRUE(pDm->textLocation().isEqualTo(WzGePoint2d(1.0, 1.0)));
    EXPECT_TRUE(pDm->chordPoint().isEqualTo(WzGePoint3d(5.0, 3.0, 0.0)));
    EXPECT_TRUE(pDm->farChordPoint().isEqualTo(WzGePoint3d(5.0, -3.0, 0.0)));
    // The jogged radial moves all three points and its text.
    const auto pJog = WzDbRadialDimensionLargeObjectContextData::createInstance();
    pJog->setJogPoint(WzGePoint3d(1.0, 1.0, 1.0));
    // Half a turn about the z axis negates x and y and keeps z, so (1, 1, 1) becomes (-1, -1, 1).
    pJog->transformBy(WzGeMatrix3d::rotation(text_entity_test::kEntityPi, WzGeVector3d::kZAxis));
    EXPECT_TRUE(pJog->jogPoint().isEqualTo(WzGePoint3d(-1.0, -1.0, 1.0)));
}

TEST_F(DimensionContextDataTest, AddingAScaleAppendsDataWithoutABlock)
{
    const WzSmartPtr<WzDbDimension> pDim = newDimension(WzDbClass::AcDbAlignedDimension);
    const WzDbObjectId block = newBlock(u"*D3");
    // The dimension has a block before any scale is added, so the test can tell which entry takes
    // it over.
    drec(pDim.get())->m_dimBlockId = block;
    const WzDbObjectContextInterfacePtr pInterface = queryObjectContextInterface(pDim.get());
    ASSERT_EQ(pInterface->addContext(pDim.get(), scale(u"1:2").get()), eOk);
    ASSERT_EQ(pInterface->addContext(pDim.get(), scale(u"1:4").get()), eOk);
    // Adding a scale that is already there succeeds and appends another entry. Three calls
    // therefore give three entries, the last two both for 1:4.
    ASSERT_EQ(pInterface->addContext(pDim.get(), scale(u"1:4").get()), eOk);
    const WzDbContextDataList* pList = wzContextDataSet(pDim.get())->findCollection(WzString(kWzAnnotationScalesCollection));
    // The size must be checked before the entries are read by index.
    ASSERT_EQ(pList->size(), 3u);
    const auto pFirst = checkedCast<WzDbAlignedDimensionObjectContextData>(pList->entry(0).m_pData.get());
    // The first data added becomes the default and takes the dimension's current block. Later ones
    // are not default and start with a null block id, so dimensionBlock() has nothing to open for
    // them.
    EXPECT_TRUE(pFirst->isDefault());
    EXPECT_EQ(pFirst->dimensionBlockId(), block);
    for (std::size_t i = 1; i < 3; ++i)
    {
        const auto pNext = checkedCast<WzDbAlignedDimensionObjectContextData>(pList->entry(i).m_pData.get());
        EXPECT_FALSE(pNext->isDefault());
        EXPECT_TRUE(pNext->dimensionBlockId().isNull());
        EXPECT_FALSE(pNext->dimensionBlock());
        EXPECT_EQ(pNext->context().get(), scale(u"1:4").get());
    }
    // Every kind's extension makes its own kind of data.
    struct Kind
    {
        WzDbClass::Id dimension;
        const WzRxClass* data;
    };
    // Six dimension kinds map to five data classes: both angular kinds share one, and the rotated
    // kind uses the aligned data.
    for (const Kind& k : {Kind{WzDbClass::AcDbRotatedDimension, WzDbAlignedDimensionObjectContextData::desc()},
                          Kind{WzDbClass::AcDb3PointAngularDimension, WzDbAngularDimensionObjectContextData::desc()},
                          Kind{WzDbClass::AcDb2LineAngularDimension, WzDbAngularDimensionObjectContextData::desc()},
                          Kind{WzDbClass::AcDbDiametricDimension, WzDbDiametricDimensionObjectContextData::desc()},
                          Kind{WzDbClass::AcDbOrdinateDimension, WzDbOrdinateDimensionObjectContextData::desc()},
                          Kind{WzDbClass::AcDbRadialDimension, WzDbRadialDimensionObjectContextData::desc()}})
    {
        const WzSmartPtr<WzDbDimension> p = newDimension(k.dimension);
        SCOPED_TRACE(wztest::narrow(p->dynamicClass()->className()));
        // A failed add stops the test here, before entry 0 of the list is read.
        ASSERT_EQ(queryObjectContextInterface(p.get())->addContext(p.get(), scale(u"1:2").get()), eOk);
        // The class descriptions are compared by address, so data of a base or derived class would
        // not pass.
        EXPECT_EQ(wzContextDataSet(p.get())
                      ->findCollection(WzString(kWzAnnotationScalesCollection))
                      ->entry(0)
                      .m_pData->dynamicClass(),
                  k.data);
    }
}
} // namespace dimension_context_data_test
