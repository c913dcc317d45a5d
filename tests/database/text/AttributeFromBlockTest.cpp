// Attributes made from the definitions of a block: every field copied, the
// block transform applied to the placement (without the value's width when
// mirrored), the annotative state of block and definition, and the angle
// and transform helpers block references share.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "FixedBoxesMeasurer.h"
#include "TextEntityFixture.h"
#include "database/annotation/WzDbAnnotativeObjectPE.h"
#include "database/annotation/WzDbObjectContextPE.h"
#include "database/blockref/WzDbBlockReference.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/text/WzDbAttribute.h"
#include "geometry/base/WzGeScale3d.h"
#include "geometry/surfaces/WzGePlane.h"
#include "runtime/values/WzResBuf.h"

namespace attribute_from_block_test
{
using text_entity_test::TextEntityTest;

// Written out in full, so the expected angles carry no rounding beyond that of double itself and
// can be held to 1e-12.
constexpr double kBlockPi = 3.14159265358979323846;

// Tests take a definition from newDefinition and an attribute from newAttribute, both still open
// for write, pass them to setAttributeFromBlock with a block transform, and check the result
// through the getters or, where the stored bits matter, through arec. The two helpers make
// resident objects because styles, scales and owners are looked up through the database.
class AttributeFromBlockTest : public TextEntityTest
{
protected:
    void SetUp() override
    {
        // The base goes first, because the lines below already use m_pDb.
        TextEntityTest::SetUp();
        WzDbBlockTableRecordPtr pBlock = WzDbBlockTableRecord::createObject();
        pBlock->setName(WzString(u"B"));
        // add needs the block table open for write. The temporary pointers that hold it open end
        // with this statement, so the table is closed again before a test starts; only the new
        // record's id is kept.
        m_block = checkedCast<WzDbSymbolTable>(m_pDb->blockTableId().openOrThrow(WzDb::kForWrite).get())
                      ->add(pBlock.get());
    }
    // A definition in block B: "VAL" at (1, 2), aligned by its point (3, 2).
    WzDbAttributeDefinitionPtr newDefinition()
    {
        // The object becomes resident in m_block first and is then opened through its id, so the
        // setters below act on the database's object. Position and alignment point differ in x (1
        // and 3), so a test can tell which of the two a result came from.
        const WzDbAttributeDefinitionPtr p = WzDbAttributeDefinition::createObject();
        const WzDbObjectId id = m_pDb->addObject(p.get(), m_block);
        const auto d = checkedCast<WzDbAttributeDefinition>(id.openOrThrow(WzDb::kForWrite).get());
        d->setTextString(WzString(u"VAL"));
        d->setHeight(1.5);
        d->setPosition(WzGePoint3d(1.0, 2.0, 0.0));
        d->setAlignmentPoint(WzGePoint3d(3.0, 2.0, 0.0));
        d->setTag(WzString(u"T1"));
        return d;
    }
    // The attribute lives in model space, not in block B, and starts without tag or value, so what
    // a test finds on it afterwards came from the definition.
    WzDbAttributePtr newAttribute()
    {
        const WzDbAttributePtr p = WzDbAttribute::createObject();
        const WzDbObjectId id = m_pDb->addObject(p.get(), m_pDb->modelSpaceBlockId());
        return checkedCast<WzDbAttribute>(id.openOrThrow(WzDb::kForWrite).get());
    }
    // The question goes to a protocol extension found through the object's class, which is why the
    // object is named twice: once to find the extension and once as the argument.
    static bool annotative(const WzDbObject* p)
    {
        return checkedCast<WzDbAnnotativeObjectPE>(p)->annotative(p);
    }
    // The cast is not checked. Callers pass attributes and attribute definitions, whose records
    // are both read as WzDbAttributeImpl; a plain text must not be passed.
    static const WzDbAttributeImpl* arec(const WzDbText* p)
    {
        return static_cast<const WzDbAttributeImpl*>(WzDbObjectImpl::getImpl(p));
    }
    WzDbObjectId m_block;
    // As a member it exists from before SetUp until after the test body, so it covers all the text
    // work of a test.
    text_test::FixedBoxesInUse m_boxes;
};

TEST_F(AttributeFromBlockTest, EveryFieldComesFromTheDefinition)
{
    // Each field gets a value unlike its neighbours', so one that is skipped or taken from the
    // wrong source shows up in the checks below.
    const WzDbAttributeDefinitionPtr d = newDefinition();
    // The components divided by 3 give unit length: 4 + 1 + 4 = 9. The tilt makes a copy that
    // assumes the z axis fail.
    const WzGeVector3d normal = WzGeVector3d(2.0, -1.0, 2.0) / 3.0;
    d->setNormal(normal);
    d->setPosition(WzGePoint3d(1.0, 2.0, 0.5));
    d->setAlignmentPoint(WzGePoint3d(3.0, 1.0, 0.25));
    d->setThickness(0.75);
    d->setOblique(0.3);
    d->setRotation(0.4);
    d->setWidthFactor(0.9);
    // Mirrored in one direction only, so the check of isMirroredInY below also catches the two
    // being mixed up.
    d->setMirroredInX(true);
    d->setTextStyle(m_pDb->getTEXTSTYLE());
    d->setHorizontalMode(2);
    d->setVerticalMode(3);
    d->setPrompt(WzString(u"prompt"));
    d->setInvisible(true);
    d->setConstant(true);
    d->setLockPositionInBlock(true);
    d->setColorIndex(3);
    auto* dr = const_cast<WzDbAttributeImpl*>(arec(d.get()));
    // The field length and the next two flags are written straight into the record, so the copy is
    // tested against stored values.
    dr->m_fieldLength = 12;
    // With invisible, constant and lock position set above, verify and preset complete the five
    // bits 0x1F. 0x80 lies outside them and must not reach the attribute.
    dr->m_flags |= WzDbAttributeImpl::kVerify | WzDbAttributeImpl::kPreset | 0x80;
    registerRegApp(m_pDb.get(), WzString(u"APP"));
    // Extended data start with group 1001, the application's name, and the values follow it in the
    // chain; here one 16-bit integer in group 1070.
    WzResBufPtr pXData = WzResBuf::newStringBuffer(1001, WzString(u"APP"));
    pXData->setNextBuffer(WzResBuf::newInt16Buffer(1070, 42).get());
    d->setXData(pXData.get());

    const WzDbAttributePtr a = newAttribute();
    // A bit outside 0x1F is set beforehand to show that the copy merges instead of overwriting:
    // 0x40 with the definition's 0x1F gives 0x5F, and the definition's 0x80 is absent.
    const_cast<WzDbAttributeImpl*>(arec(a.get()))->m_flags = 0x40;
    // The identity transform leaves the placement alone, so the attribute's points, angles and
    // sizes must equal the definition's.
    a->setAttributeFromBlock(d.get(), WzGeMatrix3d());
    const WzGeTolerance tol(1e-12, 1e-12);
    EXPECT_TRUE(a->normal().isEqualTo(normal, tol));
    EXPECT_TRUE(a->position().isEqualTo(d->position(), tol));
    EXPECT_TRUE(a->alignmentPoint().isEqualTo(d->alignmentPoint(), tol));
    EXPECT_EQ(a->thickness(), 0.75);
    EXPECT_NEAR(a->oblique(), 0.3, 1e-12);
    EXPECT_NEAR(a->rotation(), 0.4, 1e-12);
    EXPECT_NEAR(a->height(), 1.5, 1e-12);
    EXPECT_NEAR(a->widthFactor(), 0.9, 1e-12);
    EXPECT_TRUE(a->isMirroredInX());
    EXPECT_FALSE(a->isMirroredInY());
    EXPECT_EQ(wztest::narrow(a->textString()), "VAL");
    EXPECT_EQ(a->textStyle(), d->textStyle());
    EXPECT_EQ(a->horizontalMode(), 2);
    EXPECT_EQ(a->verticalMode(), 3);
    EXPECT_EQ(wztest::narrow(a->tag()), "T1");
    EXPECT_EQ(a->fieldLength(), 12);
    // The five behaviour bits come over; the attribute's other bits stay.
    EXPECT_EQ(arec(a.get())->m_flags, 0x40 | 0x1F);
    EXPECT_EQ(a->colorIndex(), 3);
    const WzResBufPtr pCopied = a->xData(WzString(u"APP"));
    // The assertion ends the test here if the chain is missing or has no second buffer, since the
    // next line follows that pointer.
    ASSERT_TRUE(pCopied && pCopied->next());
    EXPECT_EQ(pCopied->next()->int16Value(), 42);
}

// The block transform places the attribute: world points by the matrix,
// height by its scale, rotation by its turn; the value survives.
TEST_F(AttributeFromBlockTest, TheBlockTransformPlacesTheAttribute)
{
    const WzDbAttributeDefinitionPtr d = newDefinition();
    d->setRotation(0.25);
    d->setHorizontalMode(1);
    WzGeMatrix3d scale;
    scale.setToScaling(2.0);
    // The product applies from the right: scale, then turn, then move. The position (1, 2) becomes
    // (2, 4), after the turn by 30 degrees about (-0.268, 4.464), and after the move about (9.732,
    // 24.464).
    const WzGeMatrix3d m = WzGeMatrix3d::translation(WzGeVector3d(10.0, 20.0, 0.0)) *
                           WzGeMatrix3d::rotation(kBlockPi / 6.0, WzGeVector3d::kZAxis) * scale;
    const WzDbAttributePtr a = newAttribute();
    a->setAttributeFromBlock(d.get(), m);
    const WzGeTolerance tol(1e-12, 1e-12);
    EXPECT_TRUE(a->position().isEqualTo(d->position().transformBy(m), tol));
    EXPECT_TRUE(a->alignmentPoint().isEqualTo(d->alignmentPoint().transformBy(m), tol));
    // 1.5 times the scale 2. The rotation on the next line is the definition's 0.25 plus the
    // matrix's pi / 6, about 0.774.
    EXPECT_NEAR(a->height(), 3.0, 1e-12);
    EXPECT_NEAR(a->rotation(), 0.25 + kBlockPi / 6.0, 1e-12);
    EXPECT_EQ(wztest::narrow(a->textString()), "VAL");
}

// A mirroring block turns the attribute back to read left to right without
// moving it by the width of its value (the value is set after placing).
TEST_F(AttributeFromBlockTest, AMirroringBlockTurnsWithoutTheValuesWidth)
{
    // This database variable decides how a mirrored text is treated, so it is set before the
    // attribute is placed.
    m_pDb->setMIRRTEXT(false);
    const WzDbAttributeDefinitionPtr d = newDefinition();
    // The plane through the origin with the x axis as its normal negates x and leaves y and z
    // alone.
    const WzGeMatrix3d mirror = WzGeMatrix3d::mirroring(WzGePlane(WzGePoint3d::kOrigin, WzGeVector3d::kXAxis));
    const WzDbAttributePtr a = newAttribute();
    a->setAttributeFromBlock(d.get(), mirror);
    EXPECT_NEAR(a->rotation(), 0.0, 1e-12);
    // x = 1 goes to -1 and no further. Had the value been there during placing, the turn back
    // would have moved the point along the text by the value's width.
    EXPECT_TRUE(a->position().isEqualTo(WzGePoint3d(-1.0, 2.0, 0.0), WzGeTolerance(1e-12, 1e-12)));
    // Neither the backward nor the upside-down bit remains, so the text really was turned and not
    // just marked.
    EXPECT_EQ(arec(a.get())->m_generationFlags, 0);
    EXPECT_EQ(wztest::narrow(a->textString()), "VAL");
    // With MIRRTEXT the placed attribute reads backwards instead.
    m_pDb->setMIRRTEXT(true);
    // A fresh attribute is used, so the flags checked below cannot be left over from the first
    // placement.
    const WzDbAttributePtr b = newAttribute();
    b->setAttributeFromBlock(d.get(), mirror);
    EXPECT_EQ(arec(b.get())->m_generationFlags, WzDbTextImpl::kBackward);
}

TEST_F(AttributeFromBlockTest, AnnotativeStateFollowsBlockAndDefinition)
{
    // An annotative attribute of an annotative definition, with data at the
    // current scale 1:2: its height is the definition's divided by 0.5.
    setCurrentScale(u"1:2");
    const WzDbAttributeDefinitionPtr d = newDefinition();
    writeAnnotativeXData(d.get(), true);
    addScaleData(d.get(), u"1:1", true);
    // Checks the preparation: without an annotative definition the rest of this case would not
    // test what it claims.
    ASSERT_TRUE(annotative(d.get()));
    const WzDbAttributePtr a = newAttribute();
    writeAnnotativeXData(a.get(), true);
    addScaleData(a.get(), u"1:2", true);
    a->setAttributeFromBlock(d.get(), WzGeMatrix3d());
    EXPECT_TRUE(annotative(a.get()));
    // The stored field is compared here, not the answer of height(): 1.5 divided by the factor 0.5
    // of 1:2 gives 3.0.
    EXPECT_NEAR(arec(a.get())->m_height, 1.5 / 0.5, 1e-12);

    // A plain definition in a plain block makes an annotative attribute plain.
    const WzDbAttributeDefinitionPtr plain = newDefinition();
    const WzDbAttributePtr b = newAttribute();
    writeAnnotativeXData(b.get(), true);
    addScaleData(b.get(), u"1:2", true);
    // The attribute must be annotative before the call; otherwise finding it plain afterwards
    // would prove nothing.
    ASSERT_TRUE(annotative(b.get()));
    b->setAttributeFromBlock(plain.get(), WzGeMatrix3d());
    EXPECT_FALSE(annotative(b.get()));
    // With the annotative state gone the height is the definition's own 1.5, with no division by
    // the current scale's factor.
    EXPECT_NEAR(b->height(), 1.5, 1e-12);
}

TEST_F(AttributeFromBlockTest, AnAnnotativeDefinitionInAPlainBlockGivesDataForTheCurrentScale)
{
    // The plain attribute becomes annotative with data for 1:2, made from
    // its own placement; the height is the definition's at that scale.
    setCurrentScale(u"1:2");
    const WzDbAttributeDefinitionPtr d = newDefinition();
    writeAnnotativeXData(d.get(), true);
    addScaleData(d.get(), u"1:1", true);
    const WzDbAttributePtr a = newAttribute();
    // The attribute starts plain and has no scale data, so the state and the data found below were
    // both made by the call.
    ASSERT_FALSE(annotative(a.get()));
    a->setAttributeFromBlock(d.get(), WzGeMatrix3d::translation(WzGeVector3d(10.0, 0.0, 0.0)));
    EXPECT_TRUE(annotative(a.get()));
    const auto pPE = checkedCast<WzDbObjectContextPE>(queryObjectContextInterface(a.get()).get());
    EXPECT_TRUE(pPE->hasContext(a.get(), scale(u"1:2").get()));
    // The definition's own scale 1:1 is not carried over; the attribute gets an entry for the
    // current scale.
    EXPECT_FALSE(pPE->hasContext(a.get(), scale(u"1:1").get()));
    const auto pData = checkedCast<WzDbTextObjectContextData>(pPE->getContextData(a.get(), scale(u"1:2").get()).get());
    EXPECT_TRUE(pData->isDefault());
    EXPECT_NEAR(arec(a.get())->m_height, 1.5 / 0.5, 1e-12);
    // The data follow the block transform with the attribute.
    EXPECT_NEAR(pData->position().x, a->position().x, 1e-12);
    // The definition's alignment x of 3 plus the translation of 10. Data copied from the
    // definition without the transform would give 3.
    EXPECT_NEAR(pData->alignmentPoint().x, 13.0, 1e-12);
}

TEST_F(AttributeFromBlockTest, AnAnnotativeBlockGivesItsAttributesTheCurrentScale)
{
    setCurrentScale(u"1:4");
    {
        // The inner scope closes the block again before newDefinition adds an object to it.
        const WzDbObjectPtr pBlock = m_block.openOrThrow(WzDb::kForWrite);
        writeAnnotativeXData(pBlock.get(), true);
    }
    // Definition and attribute are both plain here, so the scale data can only come from the
    // block's annotative state.
    const WzDbAttributeDefinitionPtr d = newDefinition();
    const WzDbAttributePtr a = newAttribute();
    a->setAttributeFromBlock(d.get(), WzGeMatrix3d());
    const auto pPE = checkedCast<WzDbObjectContextPE>(queryObjectContextInterface(a.get()).get());
    EXPECT_TRUE(pPE->hasContext(a.get(), scale(u"1:4").get()));
    // Made once: a second definition applied keeps one entry for the scale.
    a->setAttributeFromBlock(d.get(), WzGeMatrix3d());
    // The collection is counted directly, since hasContext would give the same answer for one
    // entry as for two.
    const WzDbContextDataList* pList =
        wzContextDataSet(a.get())->findCollection(WzString(kWzAnnotationScalesCollection));
    ASSERT_NE(pList, nullptr);
    EXPECT_EQ(pList->size(), 1u);
}

TEST_F(AttributeFromBlockTest, TextsAndDefinitionsGetTextDataForANewScaleOnce)
{
    const WzDbTextPtr t = newText();
    t->setPosition(WzGePoint3d(4.0, 5.0, 0.0));
    t->setRotation(0.25);
    const WzDbAttributeDefinitionPtr d = newDefinition();
    // The definition is cast because a braced list needs one element type; a text pointer and a
    // definition pointer would not deduce to one.
    for (WzDbText* p : {t.get(), static_cast<WzDbText*>(d.get())})
    {
        const WzDbObjectContextInterfacePtr pInterface = queryObjectContextInterface(p);
        ASSERT_EQ(pInterface->addContext(p, scale(u"1:2").get()), eOk);
        // Adding a scale the text already has succeeds without making a second entry, which the
        // collection's size below confirms.
        ASSERT_EQ(pInterface->addContext(p, scale(u"1:2").get()), eOk);
        const auto pPE = checkedCast<WzDbObjectContextPE>(pInterface.get());
        const WzDbObjectContextDataPtr pAny = pPE->getContextData(p, scale(u"1:2").get());
        const auto pData = checkedCast<WzDbTextObjectContextData>(pAny.get());
        EXPECT_EQ(wzContextDataSet(p)->findCollection(WzString(kWzAnnotationScalesCollection))->size(), 1u);
        EXPECT_TRUE(pData->isDefault());
        // Rotation and points are compared exactly: the new data take the text's current values as
        // they are.
        EXPECT_EQ(pData->rotation(), p->rotation());
        EXPECT_EQ(pData->position().x, p->position().x);
        EXPECT_EQ(pData->alignmentPoint().x, p->alignmentPoint().x);
        double ratio = 0.0;
        ASSERT_EQ(pData->getScale(ratio), eOk);
        EXPECT_DOUBLE_EQ(ratio, 0.5);
    }
    // The attribute's extension answers only for attributes.
    const WzDbAttributePtr a = newAttribute();
    const WzDbObjectContextInterfacePtr pAttributePE = queryObjectContextInterface(a.get());
    // The extension comes from an attribute while the object handed over is a plain text. This is
    // reported by an exception, unlike the two refusals below, which return a result.
    EXPECT_THROW(pAttributePE->addContext(t.get(), scale(u"1:2").get()), WzError_NotThatKindOfClass);
    // No object has no set; no context is refused.
    EXPECT_EQ(pAttributePE->addContext(nullptr, scale(u"1:2").get()), eNotImplementedYet);
    EXPECT_EQ(pAttributePE->addContext(a.get(), nullptr), eInvalidInput);
}

TEST_F(AttributeFromBlockTest, RotationAnglesNormalize)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        // An angle that is refused is expected to come out as 0, not as it went in. The full turn
        // is kept as 2 pi while -4 pi becomes 0, so the range is closed at both ends. The limit on
        // size lies between 1e15 and 2e15.
        double in, out;
        bool ok;
    } cases[] = {
        {1.0, 1.0, true},
        {7.0, 7.0 - 2.0 * kBlockPi, true},
        {-1.0, 2.0 * kBlockPi - 1.0, true},
        {-7.0, 4.0 * kBlockPi - 7.0, true},
        {2.0 * kBlockPi, 2.0 * kBlockPi, true},
        {-4.0 * kBlockPi, 0.0, true},
        {1e15, std::fmod(1e15, 2.0 * kBlockPi), true},
        {2e15, 0.0, false},
        {-2e15, 0.0, false},
        {nan, 0.0, false},
        {inf, 0.0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.in);
        double angle = c.in;
        // The angle is changed in place and the return value says whether it was usable. For
        // example, 7 becomes about 0.717 and -7, after two full turns are added, about 5.566.
        EXPECT_EQ(normalizeRotationAngle(angle), c.ok);
        EXPECT_NEAR(angle, c.out, 1e-9);
    }
}

// A block transform built from a normal's plane, a turn within it and three
// scales comes apart into exactly those.
TEST_F(AttributeFromBlockTest, BlockTransformsDecompose)
{
    // Unit length again: 1 + 16 + 64 = 81. All three components differ from zero, so the plane's
    // axes line up with none of the world's.
    const WzGeVector3d normal = WzGeVector3d(-1.0, 4.0, 8.0) / 9.0;
    // 3.5 and 6.0 lie beyond pi, so the rotation must come back in the range from 0 to 2 pi; an
    // answer of -0.283 for 6.0 would fail.
    for (double turn : {0.0, 0.8, 3.5, 6.0})
    {
        SCOPED_TRACE(turn);
        WzGeMatrix3d scale;
        scale.setToScaling(WzGeScale3d(2.0, 0.5, 3.0));
        // Read from the right, the scales apply along the block's own axes, then the turn about z,
        // then the tilt into the normal's plane, then the move. The decomposition must assign the
        // parts in that same order.
        const WzGeMatrix3d m = WzGeMatrix3d::translation(WzGeVector3d(5.0, -6.0, 7.0)) *
                               WzGeMatrix3d::planeToWorld(normal) *
                               WzGeMatrix3d::rotation(turn, WzGeVector3d::kZAxis) * scale;
        WzGeScale3d s;
        // Starts at a value none of the turns has, so an output left unset is noticed.
        double rotation = -1.0;
        WzGeVector3d n(0.0, 0.0, 1.0);
        decomposeBlockTransform(m, s, rotation, n);
        EXPECT_NEAR(s.sx, 2.0, 1e-12);
        EXPECT_NEAR(s.sy, 0.5, 1e-12);
        EXPECT_NEAR(s.sz, 3.0, 1e-12);
        EXPECT_TRUE(n.isEqualTo(normal, WzGeTolerance(1e-12, 1e-12)));
        EXPECT_NEAR(rotation, turn, 1e-12);
    }
    // A matrix that flattens z keeps the normal it was given.
    WzGeMatrix3d flat;
    // The z scale of 0 leaves the matrix's third column without a direction, so no normal can be
    // derived from it. n therefore serves as input as well as output and has to be set before the
    // call.
    flat.setToScaling(WzGeScale3d(1.0, 1.0, 0.0));
    WzGeScale3d s;
    double rotation = 0.0;
    WzGeVector3d n = normal;
    decomposeBlockTransform(flat, s, rotation, n);
    EXPECT_EQ(s.sz, 0.0);
    EXPECT_TRUE(n.isEqualTo(normal));
    // The zero column must not lead to a division that puts a NaN into the rotation.
    EXPECT_TRUE(std::isfinite(rotation));
}
} // namespace attribute_from_block_test
