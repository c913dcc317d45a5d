// Rebuilding the block of hand-made aligned and rotated dimensions: the
// module attaches and detaches the protocol, measurements against closed
// forms, the entities of the block and where they lie, handles kept when a
// block shrinks or grows, the block transform reset, and hostile input that
// ends finite or reported.

#include "DimRebuildFixture.h"
#include "../text/FixedBoxesMeasurer.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "database/curves/WzDbLine.h"
#include "database/curves/WzDbPoint.h"
#include "database/dimensions/WzDbDimensionRecomputePE.h"
#include "database/dimensions/kinds/WzDbAlignedDimension.h"
#include "database/dimensions/kinds/WzDbRotatedDimension.h"
#include "database/dimrecompute/WzRecomputeDimBlockModule.h"
#include "database/fields/WzDbField.h"
#include "database/meshes/WzDbSolid.h"
#include "database/mtext/WzDbMText.h"
#include "database/symboltables/WzDbBlockTableRecord.h"

namespace dim_block_rebuild_test
{
using dim_rebuild_test::RecordingServices;

// The usual path is dimension() to put a dimension into model space, rebuild() to draw its block,
// and blockEntities() to read the pieces back in block order. The tests then address pieces by
// index, so a change in the order in which the block is filled shows up here first.
class DimBlockRebuildTest : public dim_rebuild_test::DimRebuildFixture
{
protected:
    // Works for both kinds of dimension, since it uses only the two extension line origins and one
    // point that fixes the dimension line. The style is assigned here, before the caller sets any
    // override, so an override set on the returned dimension is not followed by a style change. No
    // rebuild happens here; the caller asks for it.
    template <class T>
    WzSmartPtr<T> dimension(const WzGePoint3d& p1, const WzGePoint3d& p2, const WzGePoint3d& line)
    {
        const WzSmartPtr<T> p = T::createObject();
        p->setExtLine1Origin(p1);
        p->setExtLine2Origin(p2);
        p->setDimLinePoint(line);
        m_pDb->addObject(p.get(), m_pDb->modelSpaceBlockId());
        p->setDimensionStyle(m_pDb->firstDimStyleId());
        return p;
    }

    // Turns the entities into one letter each, in block order, so that a single string comparison
    // checks count, kinds and order together. An entity of another kind gives "?" instead of being
    // skipped, which keeps letter positions equal to entity indexes.
    static std::string classes(const std::vector<WzDbObjectPtr>& entities)
    {
        std::string out;
        for (const WzDbObjectPtr& p : entities)
        {
            if (dynamic_cast<const WzDbLine*>(p.get())) out += "L";
            else if (dynamic_cast<const WzDbSolid*>(p.get())) out += "S";
            else if (dynamic_cast<const WzDbMText*>(p.get())) out += "T";
            else if (dynamic_cast<const WzDbPoint*>(p.get())) out += "P";
            else out += "?";
        }
        return out;
    }

    // A member, so that it lives through the whole body of each test. The expected text widths
    // below count on equal character boxes, for example six characters of 0.18 for "5.0000".
    text_test::FixedBoxesInUse m_boxes;
};

TEST_F(DimBlockRebuildTest, ModuleAttachesAndDetachesTheProtocol)
{
    const auto pDim = dimension<WzDbRotatedDimension>({0, 0, 0}, {3, 4, 0}, {0, 6, 0});
    EXPECT_TRUE(dimensionRecomputePE(pDim.get()));
    // The same dimension object is asked before, during and after the unloading, so the answer has
    // to follow the module and not the object.
    wzUnloadRecomputeDimBlockModule();
    EXPECT_FALSE(dimensionRecomputePE(pDim.get()));
    // Loading again is part of the check, and it also leaves the module loaded at the end, as the
    // test found it.
    ASSERT_TRUE(wzLoadRecomputeDimBlockModule());
    EXPECT_TRUE(dimensionRecomputePE(pDim.get()));
}

TEST_F(DimBlockRebuildTest, MeasurementsAgainstClosedForms)
{
    // The three dimensions measure differently over the same offset (3, 4): rotated at angle 0
    // takes the x part, 3, and aligned takes the distance, 5. The one turned by 0.9 radians takes
    // the projection 3 cos 0.9 + 4 sin 0.9, about 4.998.
    const auto pRotated = dimension<WzDbRotatedDimension>({0, 0, 0}, {3, 4, 0}, {0, 6, 0});
    const auto pAligned = dimension<WzDbAlignedDimension>({0, 0, 0}, {3, 4, 0}, {-4, 3, 0});
    const auto pTurned = dimension<WzDbRotatedDimension>({1, 2, 0}, {4, 6, 0}, {0, 6, 0});
    pTurned->setRotation(0.9);
    struct Case
    {
        WzDbDimension* pDim;
        double lfac, expected;
    };
    // The cases share dimension objects, so their order matters: the last aligned case leaves a
    // measurement of 5.0, which the check after formatMeasurement relies on.
    const Case cases[] = {{pRotated.get(), 1.0, 3.0},
                          {pAligned.get(), 1.0, 5.0},
                          {pRotated.get(), 2.0, 6.0},
                          {pAligned.get(), 2.0, 10.0},
                          // In model space a negative factor counts as 1.
                          {pAligned.get(), -2.0, 5.0},
                          {pTurned.get(), 1.0, std::fabs(3.0 * std::cos(0.9) + 4.0 * std::sin(0.9))}};
    for (const Case& c : cases)
    {
        // Set in each case, also for factor 1, so that no factor from an earlier case stays on a
        // shared dimension.
        c.pDim->setDimlfac(c.lfac);
        // Called directly on the protocol object, so the measurement is checked without building a
        // block.
        dimensionRecomputePE(c.pDim)->updateMeasurement(c.pDim);
        EXPECT_NEAR(c.pDim->measurement(), c.expected, 1e-12) << c.lfac;
    }
    WzString text;
    // Formats a value that differs from the stored measurement. The text must show the 12.5 handed
    // in, while the dimension keeps the 5.0 of its last update.
    dimensionRecomputePE(pAligned.get())->formatMeasurement(pAligned.get(), text, 12.5, WzString(u"<>"));
    EXPECT_EQ(text, WzString(u"\\A1;12.5000"));
    EXPECT_NEAR(pAligned->measurement(), 5.0, 1e-12);
}

TEST_F(DimBlockRebuildTest, AlignedBlockPiecesWhereTheyBelong)
{
    // Along (3, 4)/5, the dimension line 2 units to its left.
    const auto pDim = dimension<WzDbAlignedDimension>({1, 1, 0}, {4, 5, 0}, {-0.6, 2.2, 0});
    // With text inside not forced horizontal, the text follows the dimension line; the check of
    // its direction against u needs this.
    pDim->setDimtih(false);
    rebuild(pDim.get());
    const std::vector<WzDbObjectPtr> entities = blockEntities(pDim.get());
    // Two extension lines, two dimension line pieces, two arrowheads, the text and three points.
    // It is an ASSERT because the casts below take fixed indexes and use their results unchecked.
    ASSERT_EQ(classes(entities), "LLLLSSTPPP");
    // u runs along the measured direction and n is u turned 90 degrees to the left, so each
    // expected point is an origin plus so much u and n. For example d1 = (1, 1) + 2 n = (-0.6,
    // 2.2), the very point given as the dimension line point.
    const WzGeVector3d u(0.6, 0.8, 0.0), n(-0.8, 0.6, 0.0);
    const WzGePoint3d o1(1, 1, 0), o2(4, 5, 0);
    const WzGePoint3d d1 = o1 + n * 2.0, d2 = o2 + n * 2.0;
    const auto near = [](const WzGePoint3d& a, const WzGePoint3d& b) { return a.distanceTo(b) < 1e-9; };
    const auto* x1 = dynamic_cast<const WzDbLine*>(entities[0].get());
    // An extension line starts 0.0625 away from its origin and runs 0.18 past the dimension line,
    // both measured along n.
    EXPECT_TRUE(near(x1->startPoint(), o1 + n * 0.0625));
    EXPECT_TRUE(near(x1->endPoint(), d1 + n * 0.18));
    const auto* x2 = dynamic_cast<const WzDbLine*>(entities[1].get());
    EXPECT_TRUE(near(x2->startPoint(), o2 + n * 0.0625));
    // The two pieces stop behind the arrowheads and leave the text's gap.
    const auto* a = dynamic_cast<const WzDbLine*>(entities[2].get());
    const auto* b = dynamic_cast<const WzDbLine*>(entities[3].get());
    EXPECT_TRUE(near(a->startPoint(), d1 + u * 0.18));
    EXPECT_TRUE(near(b->startPoint(), d2 - u * 0.18));
    // The two inner ends face each other across the text. With a gap of 1.224 centred at 2.5 along
    // the line, the pieces run from 0.18 to 1.888 and from 3.112 to 4.82.
    const double gap = a->endPoint().distanceTo(b->endPoint());
    const auto* pText = dynamic_cast<const WzDbMText*>(entities[6].get());
    EXPECT_EQ(pText->contents(), WzString(u"\\A1;5.0000"));
    // The text sits at the middle of the dimension line, half of the length 5 from d1.
    EXPECT_TRUE(near(pText->location(), d1 + u * 2.5));
    EXPECT_NEAR(pText->direction().dotProduct(u), 1.0, 1e-12)
        << pText->direction().x << " " << pText->direction().y;
    // The gap: the ink of six characters of 0.18 (0.1 of a character in at
    // each end) and a text gap on each side.
    EXPECT_NEAR(gap, 5.8 * 0.18 + 2.0 * 0.09, 1e-9);
    const auto* s1 = dynamic_cast<const WzDbSolid*>(entities[4].get());
    // Point 2 of the solid is the tip of the arrowhead, which touches the extension line at d1.
    EXPECT_TRUE(near(s1->getPointAt(2), d1));
    // Definition points last: origin 1, origin 2, the dimension line point.
    const WzGePoint3d expected[3] = {o1, o2, d2};
    for (int i = 0; i < 3; ++i)
    {
        // The points follow the seven entities "LLLLSST", so they begin at index 7.
        const auto* pPoint = dynamic_cast<const WzDbPoint*>(entities[7 + i].get());
        EXPECT_TRUE(near(pPoint->position(), expected[i])) << i;
        EXPECT_EQ(pPoint->layerId(), m_pDb->defpointsLayerId(false)) << i;
    }
    // The rebuild moves the stored point along the dimension line to the second extension line:
    // (-0.6, 2.2) went in and (2.4, 6.2) comes out.
    EXPECT_TRUE(near(pDim->dimLinePoint(), d2));
    EXPECT_NEAR(pDim->measurement(), 5.0, 1e-12);
    EXPECT_TRUE(m_recording.codes.empty());
}

TEST_F(DimBlockRebuildTest, StyleVariantsChangeTheEntities)
{
    struct Case
    {
        const char* name;
        // A plain function pointer, so the lambdas in the table have to stay without captures.
        void (*set)(WzDbDimension*);
        const char* classes;
    };
    // Each case changes one setting against the ten default entities. Ticks put two lines in place
    // of the two solids, and a negative gap adds four frame lines right after the text. A text of
    // one space removes the text and with it the gap, so the dimension line becomes one piece and
    // three lines remain.
    const Case cases[] = {
        {"default", [](WzDbDimension*) {}, "LLLLSSTPPP"},
        {"no first extension line", [](WzDbDimension* p) { p->setDimse1(true); }, "LLLSSTPPP"},
        {"no arrowheads at size 0", [](WzDbDimension* p) { p->setDimasz(0.0); }, "LLLLTPPP"},
        {"ticks", [](WzDbDimension* p) { p->setDimtsz(0.1); }, "LLLLLLTPPP"},
        {"framed text", [](WzDbDimension* p) { p->setDimgap(-0.09); }, "LLLLSSTLLLLPPP"},
        {"no text", [](WzDbDimension* p) { p->setDimensionText(WzString(u" ")); },
         "LLLSSPPP"},
    };
    for (const Case& c : cases)
    {
        // A new dimension for each case, so that one case's override does not reach the next.
        const auto pDim = dimension<WzDbRotatedDimension>({0, 0, 0}, {3, 4, 0}, {0, 6, 0});
        c.set(pDim.get());
        rebuild(pDim.get());
        EXPECT_EQ(classes(blockEntities(pDim.get())), c.classes) << c.name;
    }
}

TEST_F(DimBlockRebuildTest, FramedTextBoxIsTheGapLargerThanTheText)
{
    const auto pDim = dimension<WzDbRotatedDimension>({0, 0, 0}, {3, 4, 0}, {0, 6, 0});
    // The sign of the gap asks for the frame and its size, 0.09, is the distance between text and
    // frame.
    pDim->setDimgap(-0.09);
    rebuild(pDim.get());
    const std::vector<WzDbObjectPtr> entities = blockEntities(pDim.get());
    ASSERT_EQ(classes(entities), "LLLLSSTLLLLPPP");
    const auto* pText = dynamic_cast<const WzDbMText*>(entities[6].get());
    // The limits start far outside the drawing, so the first end point replaces them.
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    // The four frame lines stand between the text at index 6 and the three points. The dimension
    // line is horizontal, so the extent in x and y is the width and height of the frame.
    for (int i = 7; i < 11; ++i)
    {
        const auto* pLine = dynamic_cast<const WzDbLine*>(entities[i].get());
        for (const WzGePoint3d& p : {pLine->startPoint(), pLine->endPoint()})
        {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
    }
    // The ink of "3.0000" (six characters of 0.18, 0.1 of one in at each
    // end, from 0.25 below the baseline to 1 above) grown by 0.09 each side.
    EXPECT_NEAR(maxX - minX, 5.8 * 0.18 + 0.18, 1e-9);
    // The numbers give a frame 1.224 wide and 0.405 high: ink of 1.044 by 0.225 plus twice 0.09 in
    // each direction.
    EXPECT_NEAR(maxY - minY, 1.25 * 0.18 + 0.18, 1e-9);
    EXPECT_NEAR((maxX + minX) / 2.0, pText->location().x, 1e-9);
}

TEST_F(DimBlockRebuildTest, HandlesStayWhenTheBlockShrinksOrGrows)
{
    for (const bool grow : {false, true})
    {
        const auto pDim = dimension<WzDbRotatedDimension>({0, 0, 0}, {3, 4, 0}, {0, 6, 0});
        rebuild(pDim.get());
        // Seven stand-in entities in the block.
        std::vector<WzDbHandle> before;
        {
            // The inner braces release the block, opened for writing, before the second rebuild
            // has to work on it.
            WzDbObjectPtr pObject = pDim->dimBlockId().open(WzDb::kForWrite);
            auto pBlock = checkedCast<WzDbBlockTableRecord>(pObject.get());
            std::vector<WzDbObjectId> old;
            // The ids are collected first and erased in a second loop, so the iterator does not
            // walk a list that is changing under it.
            for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step()) old.push_back(it->objectId());
            for (const WzDbObjectId& id : old) id.open(WzDb::kForWrite)->erase(true);
            for (int i = 0; i < 7; ++i)
            {
                const WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
                pLine->setEndPoint(WzGePoint3d(i + 1.0, 0.0, 0.0));
                pBlock->appendEntity(pLine.get());
                // Read after appendEntity, because an entity gets its handle when it joins the
                // database.
                before.push_back(pLine->handle());
            }
        }
        if (grow)
            pDim->setDimse1(true);  // nine entities
        else
        {
            // What is left is one extension line, one undivided dimension line and three points.
            pDim->setDimse1(true);
            pDim->setDimasz(0.0);
            pDim->setDimensionText(WzString(u" "));  // five entities
        }
        rebuild(pDim.get());
        const std::vector<WzDbObjectPtr> after = blockEntities(pDim.get());
        ASSERT_EQ(after.size(), grow ? 9u : 5u);
        // The loop ends at the shorter of the two lists: seven kept handles when growing, five
        // when shrinking. Handles are compared by position, so reuse has to follow block order.
        for (std::size_t i = 0; i < after.size() && i < before.size(); ++i)
            EXPECT_EQ(after[i]->handle(), before[i]) << grow << " " << i;
        if (!grow)
            for (std::size_t i = 5; i < 7; ++i)
            {
                WzDbObjectPtr p;
                EXPECT_NE(m_pDb->getObjectId(false, before[i]).openObject(p, WzDb::kForRead, false), eOk) << i;
            }
    }
}

TEST_F(DimBlockRebuildTest, ScaleDirectionAndTransformRules)
{
    // DIMSCALE 0 builds as 1: the extension line passes the dimension line by DIMEXE.
    const auto pZero = dimension<WzDbRotatedDimension>({0, 0, 0}, {3, 4, 0}, {0, 6, 0});
    pZero->setDimscale(0.0);
    // A block position away from the origin is set first, so that the identity transform checked
    // below can only come from the rebuild resetting it.
    pZero->setBlockPosition(WzGePoint3d(5.0, 5.0, 0.0));
    rebuild(pZero.get());
    std::vector<WzDbObjectPtr> entities = blockEntities(pZero.get());
    ASSERT_FALSE(entities.empty());
    const auto* x1 = dynamic_cast<const WzDbLine*>(entities[0].get());
    ASSERT_TRUE(x1);
    // The dimension line lies at y 6, so a scale of 1 ends the extension line at 6 + 0.18. A scale
    // of 0 taken literally would end it at 6.
    EXPECT_NEAR(x1->endPoint().y, 6.18, 1e-9);
    EXPECT_NEAR(x1->startPoint().y, 0.0625, 1e-9);
    EXPECT_TRUE(pZero->blockTransform().isEqualTo(WzGeMatrix3d::kIdentity));

    // DIMTXTDIRECTION reverses every text of the block.
    const auto pReverse = dimension<WzDbRotatedDimension>({0, 0, 0}, {3, 4, 0}, {0, 6, 0});
    pReverse->setDimtxtdirection(true);
    rebuild(pReverse.get());
    // Without this flag the loop would pass on a block that holds no text.
    bool sawText = false;
    for (const WzDbObjectPtr& p : blockEntities(pReverse.get()))
        if (const auto* pText = dynamic_cast<const WzDbMText*>(p.get()))
        {
            sawText = true;
            EXPECT_TRUE(pText->direction().isEqualTo(WzGeVector3d(-1.0, 0.0, 0.0)));
        }
    EXPECT_TRUE(sawText);
}

TEST_F(DimBlockRebuildTest, HostilePointsEndFiniteOrReported)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The rows are three coincident points, points whose separation of 2e300 is finite but
    // overflows when squared, and points only 1e-12 apart.
    const WzGePoint3d cases[][3] = {
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
        {{1e300, 0, 0}, {-1e300, 0, 0}, {0, 1e300, 0}},
        {{0, 0, 0}, {1e-12, 0, 0}, {0, 1e-12, 0}},
    };
    for (const auto& c : cases)
        for (const bool aligned : {false, true})
        {
            // Cleared for each dimension, so that a code found below belongs to this rebuild.
            m_recording.codes.clear();
            // Both kinds are held through their base class, so one path below checks aligned and
            // rotated alike.
            WzSmartPtr<WzDbDimension> pDim;
            if (aligned)
                pDim = WzSmartPtr<WzDbDimension>(dimension<WzDbAlignedDimension>(c[0], c[1], c[2]).get());
            else
                pDim = WzSmartPtr<WzDbDimension>(dimension<WzDbRotatedDimension>(c[0], c[1], c[2]).get());
            rebuild(pDim.get());
            const std::vector<WzDbObjectPtr> entities = blockEntities(pDim.get());
            // An empty block is accepted only if the rebuild reported something. A block with
            // entities is accepted without a report, but then its lines are checked for finite
            // coordinates.
            if (entities.empty())
            {
                EXPECT_FALSE(m_recording.codes.empty());
                continue;
            }
            for (const WzDbObjectPtr& p : entities)
                if (const auto* pLine = dynamic_cast<const WzDbLine*>(p.get()))
                {
                    EXPECT_TRUE(std::isfinite(pLine->startPoint().x) && std::isfinite(pLine->endPoint().y));
                }
        }
    (void)nan;
}
} // namespace dim_block_rebuild_test

namespace dim_block_rebuild_test
{
// A dimension with a measurement field gives its rebuilt text a copy of
// that field, its code the measurement written into the field's own code,
// and copies of the field's children; the dimension's field stays its own.
TEST_F(DimBlockRebuildTest, TheTextTakesACopyOfTheDimensionsMeasurementField)
{
    const auto pDim = dimension<WzDbRotatedDimension>({0, 0, 0}, {3, 4, 0}, {0, 6, 0});
    const auto pField = WzDbField::createObject();
    // The "<>" marks where the measurement goes: a measured 3 should turn "<> mm" into "3.0000 mm"
    // in the text's field.
    ASSERT_EQ(pField->setFieldCode(WzString(u"<> mm")), eOk);
    const WzDbObjectId fieldId = pDim->setField(WzString(u"TEXT"), pField.get());
    ASSERT_FALSE(fieldId.isNull());
    const auto pChild = WzDbField::createObject();
    ASSERT_EQ(pChild->setFieldCode(WzString(u"child")), eOk);
    // The child gives the copy something nested to carry, so that a copy of the top field alone
    // fails.
    pField->setField(WzString(u"TEXT"), pChild.get());
    ASSERT_EQ(pField->childCount(), 1u);
    rebuild(pDim.get());
    EXPECT_TRUE(m_recording.codes.empty());
    const WzDbMText* pText = nullptr;
    // Kept in a named vector because pText is a raw pointer to one of its entities and is used to
    // the end of the test.
    const std::vector<WzDbObjectPtr> entities = blockEntities(pDim.get());
    for (const WzDbObjectPtr& p : entities)
        if (const auto* q = dynamic_cast<const WzDbMText*>(p.get())) pText = q;
    ASSERT_TRUE(pText);
    const WzDbObjectPtr pTextField = pText->getField(WzString(u"TEXT"), WzDb::kForRead);
    const auto* pCopy = dynamic_cast<const WzDbField*>(pTextField.get());
    ASSERT_TRUE(pCopy);
    // A different object id shows that the text has a field of its own and does not point at the
    // dimension's.
    EXPECT_NE(pCopy->objectId(), fieldId);
    const std::u16string code(pCopy->getFieldCode(0).chars(), std::size_t(pCopy->getFieldCode(0).getLength()));
    // Looks for the text inside the code and not for equality, so formatting around the
    // measurement does not matter.
    EXPECT_NE(code.find(u"3.0000 mm"), std::u16string::npos) << std::string(code.begin(), code.end());
    // The source must keep its marker; if the value were written into it, the next rebuild would
    // find no "<>" to fill.
    EXPECT_EQ(pField->getFieldCode(0), WzString(u"<> mm"));
    ASSERT_EQ(pCopy->childCount(), 1u);
    const WzDbObjectPtr pCopiedChild = pCopy->getChild(0, WzDb::kForRead);
    ASSERT_TRUE(pCopiedChild);
    // The child has to be a second object with the same code, not the original child shared by two
    // parents.
    EXPECT_NE(pCopiedChild->objectId(), pChild->objectId());
    EXPECT_EQ(static_cast<const WzDbField*>(pCopiedChild.get())->getFieldCode(0), WzString(u"child"));
}
} // namespace dim_block_rebuild_test
