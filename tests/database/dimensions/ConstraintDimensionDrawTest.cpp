// Dimensional constraints draw at a fixed size on the screen: with
// constraints displayed, the viewport pass draws a grey copy rebuilt with
// its text 12 pixels high and blank closed arrows, whatever the zoom; the
// stored dimension stays as it was. The drawing's mode can hide them, and a
// view that gives no finite, positive scale draws nothing.

#include "../blockref/BlockRefFixture.h"
#include "../dimrecompute/DimRebuildFixture.h"

#include <cmath>
#include <limits>

#include "database/dimensions/WzDbDimensionImpl.h"
#include "database/dimensions/kinds/WzDbRotatedDimension.h"
#include "database/dimensions/overrides/WzDimVarOverrides.h"
#include "database/filing/helpers/WzDbArrowheadBlocks.h"
#include "database/mtext/WzDbMText.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "gi/WzGiContext.h"
#include "runtime/values/WzCmEntityColor.h"

namespace constraint_dimension_draw_test
{
// A viewport of a chosen number of pixels per drawing unit.
class ScaledViewport : public curve_test::TestViewport
{
public:
    void pixelsPerUnit(const WzGePoint3d&, WzGePoint2d& pixels, bool) const override { pixels = perUnit; }
    WzGePoint2d perUnit{4.0, 4.0};
};

class ConstraintDraw : public blockref_test::LogViewportDraw
{
public:
    WzGiViewport& viewport() const override { return scaled; }
    mutable ScaledViewport scaled;
};

// A context whose mode flags a test sets.
class ModeContext : public curve_test::TestContext
{
public:
    std::uint32_t modeFlags() const override { return mode; }
    std::uint32_t mode = 0;
};

class ModeWorldDraw : public blockref_test::LogWorldDraw
{
public:
    WzGiContext* context() override { return &modeCtx; }
    ModeContext modeCtx;
};

// How many blocks were drawn, and the multiline text of the last: height,
// packed colour and contents.
struct DrawnBlock
{
    int blocks = 0;
    double textHeight = 0.0;
    std::uint32_t textColor = 0;
    WzString text;
};

class ConstraintDimensionDrawTest : public dim_rebuild_test::DimRebuildFixture
{
protected:
    void SetUp() override
    {
        DimRebuildFixture::SetUp();
        const WzSmartPtr<WzDbLayerTableRecord> pLayer = WzDbLayerTableRecord::createObject();
        pLayer->setName(WzString(u"*ADSK_CONSTRAINTS"));
        WzDbObjectPtr pTable = m_pDb->layerTableId().openOrThrow(WzDb::kForWrite);
        m_layer = checkedCast<WzDbSymbolTable>(pTable.get())->add(pLayer.get());
    }

    // A rotated dimension along an arbitrary direction on the constraints'
    // layer, with its block rebuilt once.
    WzDbObjectId constraint(const WzString& text)
    {
        const WzSmartPtr<WzDbRotatedDimension> p = WzDbRotatedDimension::createObject();
        p->applyDatabaseDefaults(m_pDb.get());
        const WzDbObjectId id = m_pDb->addObject(p.get(), m_pDb->modelSpaceBlockId());
        p->setExtLine1Origin({1, 2, 0});
        p->setExtLine2Origin({7, 5, 0});
        p->setDimLinePoint({3, 9, 0});
        p->setRotation(0.4);
        p->setDimensionText(text);
        EXPECT_EQ(p->setLayer(m_layer, true, true), eOk);
        rebuild(p.get());
        return id;
    }

    static DrawnBlock viewportDraw(const WzDbObjectId& id, const WzGePoint2d& perUnit)
    {
        DrawnBlock out;
        ConstraintDraw vd;
        vd.scaled.perUnit = perUnit;
        vd.geometry_.onDraw = [&](WzGiDrawable* pDrawable) {
            const auto* pBlock = dynamic_cast<WzDbBlockTableRecord*>(pDrawable);
            if (!pBlock) return;
            ++out.blocks;
            for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
                if (const auto* pText = dynamic_cast<const WzDbMText*>(it->entity(WzDb::kForRead, false).get()))
                {
                    out.textHeight = pText->textHeight();
                    out.textColor = pText->color().color();
                    out.text = pText->contents();
                }
        };
        const WzDbObjectPtr p = id.open(WzDb::kForRead);
        checkedCast<WzDbDimension>(p.get())->viewportDraw(&vd);
        return out;
    }

    void displayConstraints(bool on) { m_pDb->setDYNCONSTRAINTDISPLAY(on); }

    WzDbObjectId m_layer;
};

TEST_F(ConstraintDimensionDrawTest, TextIsTwelvePixelsHighInGreyWhateverTheZoom)
{
    displayConstraints(true);
    const WzDbObjectId id = constraint(WzString(u"d1 = <> \\U+00B1"));
    WzDbObjectId storedBlock;
    double storedHeight = 0.0;
    {
        const WzDbObjectPtr p = id.open(WzDb::kForRead);
        const auto* pDim = checkedCast<WzDbDimension>(p.get()).get();
        storedBlock = pDim->dimBlockId();
        storedHeight = pDim->getDimtxt() * pDim->getDimscale();
    }
    for (const double perUnit : {0.5, 4.0, 250.0})
    {
        SCOPED_TRACE(perUnit);
        m_recording.codes.clear();
        const DrawnBlock drawn = viewportDraw(id, WzGePoint2d(perUnit, perUnit * 3.0));
        EXPECT_TRUE(m_recording.codes.empty());
        ASSERT_EQ(drawn.blocks, 1);
        // 12 pixels along x of the view, in drawing units.
        EXPECT_NEAR(drawn.textHeight, 12.0 / perUnit, 1e-9 * (12.0 / perUnit));
        // Overrides hold a colour as its index: the grey's nearest.
        EXPECT_EQ(drawn.textColor, 0xC3000000u | WzCmEntityColor::nearestColorIndex(186, 186, 186));
        // The user text in the simplex font, its escape decoded.
        EXPECT_NE(drawn.text.find(u"\\Fsimplex.shx;d1 = "), -1);
        EXPECT_NE(drawn.text.find(u"\u00B1"), -1);
    }
    // The drawing's dimension and its block stay as they were.
    const WzDbObjectPtr p = id.open(WzDb::kForRead);
    const auto* pDim = checkedCast<WzDbDimension>(p.get()).get();
    EXPECT_EQ(pDim->dimBlockId(), storedBlock);
    EXPECT_DOUBLE_EQ(pDim->getDimtxt() * pDim->getDimscale(), storedHeight);
    EXPECT_EQ(pDim->dimensionText(), WzString(u"d1 = <> \\U+00B1"));
    EXPECT_FALSE(getOrCreateArrowheadBlock(WzString(u"_ClosedBlank"), m_pDb.get()).isNull());
}

TEST_F(ConstraintDimensionDrawTest, AViewWithoutAFinitePositiveScaleDrawsNothing)
{
    displayConstraints(true);
    const WzDbObjectId id = constraint(WzString());
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (const double perUnit : {0.0, -3.0, nan, inf})
    {
        SCOPED_TRACE(perUnit);
        EXPECT_EQ(viewportDraw(id, WzGePoint2d(perUnit, 1.0)).blocks, 0);
    }
    EXPECT_EQ(viewportDraw(id, WzGePoint2d(2.0, 2.0)).blocks, 1);
}

// Zoomed very far in or out the sizes reach the ends of the number range:
// the draw neither throws nor hands on a text whose height is not finite.
TEST_F(ConstraintDimensionDrawTest, ExtremeZoomsDrawWithoutFault)
{
    displayConstraints(true);
    const WzDbObjectId id = constraint(WzString(u"d2"));
    for (const double perUnit : {1e300, 1e-300, 4.9e-324, 1e-30, 1e30})
    {
        SCOPED_TRACE(perUnit);
        m_recording.codes.clear();
        DrawnBlock drawn;
        EXPECT_NO_THROW(drawn = viewportDraw(id, WzGePoint2d(perUnit, perUnit)));
        EXPECT_LE(drawn.blocks, 1);
        if (drawn.blocks == 1)
        {
            EXPECT_TRUE(std::isfinite(drawn.textHeight));
        }
    }
}

// A constraint read with a style link that names no dimension style (a
// damaged file): the draw never throws, and what it cannot draw it tells.
TEST_F(ConstraintDimensionDrawTest, AStyleLinkThatOpensNoStyleDoesNotEscapeTheDraw)
{
    displayConstraints(true);
    const WzDbObjectId id = constraint(WzString(u"d3"));
    for (const WzDbObjectId& style : {WzDbObjectId(), m_layer})
    {
        {
            const WzDbObjectPtr p = id.open(WzDb::kForWrite);
            static_cast<WzDbDimensionImpl*>(WzDbObjectImpl::getImpl(p.get()))->m_dimStyleId = style;
            WzDbObjectImpl::getImpl(p.get())->clearFlags(WzDbObjectImpl::kGraphicsChanged);
        }
        m_recording.codes.clear();
        DrawnBlock drawn;
        EXPECT_NO_THROW(drawn = viewportDraw(id, WzGePoint2d(4.0, 4.0)));
        EXPECT_LE(drawn.blocks, 1);
        // Nothing drawn is told.
        if (drawn.blocks == 0)
        {
            EXPECT_FALSE(m_recording.codes.empty());
        }
    }
}

TEST_F(ConstraintDimensionDrawTest, WorldDrawLeavesConstraintsToTheViewportUnlessHidden)
{
    const WzDbObjectId id = constraint(WzString());
    const struct
    {
        bool displayed;
        std::uint32_t mode;
        bool done;
    } cases[] = {{false, 0, true}, {true, 0, false}, {true, WzGiContext::kModeHideConstraints, true},
                 {false, WzGiContext::kModeHideConstraints, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.displayed << " " << c.mode);
        displayConstraints(c.displayed);
        ModeWorldDraw wd;
        wd.ctx.pDb = wd.modeCtx.pDb = m_pDb.get();
        wd.modeCtx.mode = c.mode;
        const WzDbObjectPtr p = id.open(WzDb::kForRead);
        EXPECT_EQ(checkedCast<WzDbDimension>(p.get())->worldDraw(&wd), c.done);
        // The stored block is never drawn for a constraint.
        EXPECT_TRUE(wd.geometry_.drawnIds.empty());
    }
}
} // namespace constraint_dimension_draw_test
