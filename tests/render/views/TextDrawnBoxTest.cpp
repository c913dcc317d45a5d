// The box a text, an attribute or an attribute definition answers for its
// own drawing holds what a view's measuring pass measures for it alone,
// through a drawing context bound to its database: every alignment, fit and
// aligned texts, rotations, slants, width factors, mirroring, normals,
// thickness, elevation, far places, control codes and fonts of each kind.
// What could draw otherwise (annotative, vertical, not finite) answers none.
// The measuring pass that leaves out texts inside the extents gathered so far
// measures the same extents to the last bit.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "database/annotation/WzDbAnnotativeObjectPE.h"
#include "database/annotation/WzDbContextDataSet.h"
#include "database/annotation/WzDbTextObjectContextData.h"
#include "database/blockref/WzDbBlockReference.h"
#include "database/curves/WzDbDrawnBox.h"
#include "database/curves/WzDbLine.h"
#include "database/registry/WzDbClassTree.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "database/text/WzDbAttribute.h"
#include "database/text/WzDbText.h"
#include "database/text/WzDbTextImpl.h"
#include "graphics/gs/vectorizer/WzGsBaseVectorizeView.h"
#include "graphics/gs/vectorizer/WzGsBaseVectorizer.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "gs/support/GsVectorView.h"
#include "tests/render/layout/LayoutFixture.h"

namespace text_drawn_box_test
{
// The table in textBoxCases drives both tests: each row becomes one entity through addCase. One
// test asks the entity for its drawn box and holds it against the extents that measure gets by
// running a vectorizing view over model space. The other puts the answering rows in one drawing
// and measures it twice, with the skipping of contained entities off and then on, expecting
// identical bits. The skip switch, its counter and the choice of vector views are static, so the
// fixture sets and restores them around each test. The entity has to be complete before anything
// is measured, and the oddest values go in last.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
const WzGeVector3d kZ(0.0, 0.0, 1.0);
// None of the components is near zero, so a box that is wrong along any one world axis shows in
// the comparison.
const WzGeVector3d kTilted = WzGeVector3d(0.31, -0.72, 0.62).normal();
// Close to z, where the arbitrary axis switches, and a hair off it.
const WzGeVector3d kNearZ = WzGeVector3d(0.0151, 0.0149, 1.0).normal();
// The x component is far smaller than any visible tilt but is not zero, so code that treats this
// normal as exactly z loses a small part of the extents, and the comparison in holds has no
// tolerance for that.
const WzGeVector3d kHairOffZ = WzGeVector3d(2e-8, 0.0, 1.0).normal();

// addStyle turns each value into a text style record, except for the first, which uses the style
// the drawing already has.
enum class Font
{
    kStandard,   // the new drawing's style
    kTrueType,   // a typeface another face stands in for
    kMissing,    // a font file that is nowhere
    kBigFont,    // a big font beside the main font
    kShapeFile,  // a shape file: texts draw with the first style
    kVertical,
};

// The kind decides the class that addCase creates and who owns it: texts and definitions go
// straight into model space, an attribute hangs on a block reference.
enum class Kind
{
    kText,
    kAttribute,
    kDefinition,  // at the top level: shows its tag
};

// A row names just the fields in which it differs from these defaults. They describe a plain text
// that is turned and off the origin, so that a box which ignores position or rotation fails even
// on the simplest row. Designated initializers must follow the order of declaration, so moving a
// field means reordering the rows that use it.
struct TextBoxCase
{
    std::string name;
    const char16_t* text = u"Abg jy";
    int horizontal = 0;
    int vertical = 0;
    // Only x and y are used, here and in the alignment point. The height above the plane comes
    // from the elevation field.
    WzGePoint3d position = WzGePoint3d(3.5, -2.0, 0.0);
    // The second point is 10 across and 3 up from the position, about 10.44 away, at an angle that
    // differs from the default rotation of 0.4. Aligned and fit texts can therefore not pass by
    // using the rotation field.
    WzGePoint3d alignment = WzGePoint3d(13.5, 1.0, 0.0);
    double height = 2.5;
    double rotation = 0.4;
    double width = 1.0;
    double oblique = 0.0;
    double thickness = 0.0;
    double elevation = 0.0;
    WzGeVector3d normal = kZ;
    bool backward = false;
    bool upsideDown = false;
    Font font = Font::kStandard;
    Kind kind = Kind::kText;
    bool annotative = false;
    int hiddenLayer = 0;  // 1: on a layer that is off, 2: frozen
    // What drawnBox must return for the row. Rows with false are also kept out of the shared
    // drawing, where a value that is not finite could spoil the extents for all the others.
    bool answers = true;
};

std::vector<TextBoxCase> textBoxCases()
{
    std::vector<TextBoxCase> cases;
    // Every alignment of the modes, around a place off the origin.
    static const char* const kAlignments[] = {"left", "center", "right", "aligned", "middle", "fit"};
    static const char* const kVerticals[] = {"baseline", "bottom", "middle", "top"};
    for (int h = 0; h <= 5; ++h)
        for (int v = 0; v <= 3; ++v)
        {
            // Aligned, middle and fit are combined with the baseline alone. That leaves 3 * 4 + 3
            // = 15 rows from this loop.
            if (h >= 3 && v != 0) continue;
            TextBoxCase c{std::string(kAlignments[h]) + " " + kVerticals[v]};
            c.horizontal = h;
            c.vertical = v;
            // Each alignment is tried on a tilted plane below the origin, so a mistake in the
            // offset shows in all three axes.
            c.normal = kTilted;
            c.elevation = -3.25;
            cases.push_back(c);
        }
    // At 1e9 neighbouring doubles are about 1.2e-7 apart, so rounding is no longer small beside
    // the glyphs, and a box without some margin for it would fail to hold the drawing.
    const double s = 1e9;
    // The rows up to the note below must answer a box and those after it must not. There are 36 of
    // the first sort, which with the 15 alignments gives 51 answering rows. Both tests require
    // more than 40, so removing many rows trips those checks.
    const std::vector<TextBoxCase> more = {
        {.name = "aligned, equal points", .horizontal = 3, .alignment = WzGePoint3d(3.5, -2.0, 0.0)},
        {.name = "fit, equal points", .horizontal = 5, .alignment = WzGePoint3d(3.5, -2.0, 0.0)},
        {.name = "fit, points far apart", .horizontal = 5, .alignment = WzGePoint3d(1e4, -3e3, 0.0)},
        {.name = "rotated past a half turn", .rotation = 4.1},
        {.name = "rotation of many turns", .rotation = 1e15},
        {.name = "oblique +", .oblique = 1.2},
        {.name = "oblique -", .oblique = -1.2, .normal = kNearZ},
        {.name = "negative width factor", .width = -0.75},
        {.name = "tiny width factor", .width = 1e-12},
        {.name = "backward", .backward = true},
        {.name = "upside down", .upsideDown = true},
        {.name = "backward, upside down, slanted", .oblique = 0.5, .backward = true, .upsideDown = true},
        {.name = "tilted normal", .normal = kTilted},
        {.name = "normal near z", .normal = kNearZ},
        {.name = "normal a hair off z", .normal = kHairOffZ},
        {.name = "normal down", .normal = WzGeVector3d(0.0, 0.0, -1.0)},
        {.name = "normal along x", .normal = WzGeVector3d(1.0, 0.0, 0.0)},
        {.name = "thickness +", .thickness = 4.0, .normal = kTilted},
        {.name = "thickness -", .thickness = -4.0, .normal = kNearZ},
        {.name = "elevation", .elevation = 17.5},
        {.name = "far out", .position = WzGePoint3d(s, -2 * s, 0), .elevation = s, .normal = kTilted},
        {.name = "far out, plane", .position = WzGePoint3d(-3 * s, s, 0)},
        {.name = "tiny height", .height = 1e-9},
        {.name = "no height: the drawing's size", .height = 0.0},
        {.name = "empty", .text = u""},
        {.name = "spaces only", .text = u"   "},
        {.name = "control codes", .text = u"%%uUnder%%u %%oOver%%o 45%%d %%p %%c %%%"},
        {.name = "escaped characters", .text = u"\\U+0416\\U+00E9 x\\U+2202"},
        {.name = "TrueType", .font = Font::kTrueType},
        {.name = "TrueType, other script", .text = u"\u0416\u0438\u0442\u044c", .oblique = 0.3, .font = Font::kTrueType},
        {.name = "TrueType, backward, thick", .thickness = 2.0, .backward = true, .font = Font::kTrueType},
        {.name = "missing font", .font = Font::kMissing},
        {.name = "big font", .text = u"\u3042\u30a2 ab", .font = Font::kBigFont},
        {.name = "shape file style", .font = Font::kShapeFile},
        {.name = "attribute", .kind = Kind::kAttribute},
        {.name = "attribute definition", .horizontal = 1, .vertical = 2, .kind = Kind::kDefinition},
        // None.
        {.name = "vertical style", .font = Font::kVertical, .answers = false},
        {.name = "annotative", .annotative = true, .answers = false},
        {.name = "layer off", .hiddenLayer = 1, .answers = false},
        {.name = "layer frozen", .hiddenLayer = 2, .answers = false},
        {.name = "nan position", .position = WzGePoint3d(kNan, 0, 0), .answers = false},
        {.name = "inf height", .height = kInf, .answers = false},
        {.name = "nan rotation", .rotation = kNan, .answers = false},
        {.name = "inf thickness", .thickness = kInf, .answers = false},
        {.name = "nan normal", .normal = WzGeVector3d(kNan, 0, 1), .answers = false},
        {.name = "nan width factor", .width = kNan, .answers = false},
    };
    cases.insert(cases.end(), more.begin(), more.end());
    return cases;
}

class TextDrawnBoxTest : public layouttest::LayoutHelperTest
{
protected:
    void SetUp() override
    {
        // Set before the base class sets up and cleared after it tears down, so the flag holds for
        // as long as the base fixture is alive. measure needs views that are a GsVectorView and
        // gives up on any other.
        gstest::GsRecordingModule::s_vectorViews = true;
        LayoutHelperTest::SetUp();
    }
    void TearDown() override
    {
        // The second test switches skipping off for its first run, and a failed ASSERT there
        // leaves the test at once. The switch is static, so it is put back here for whatever runs
        // next in the process.
        WzGsBaseVectorizer::setSkipsContainedEntities(true);
        LayoutHelperTest::TearDown();
        gstest::GsRecordingModule::s_vectorViews = false;
    }

    static WzDbObjectId append(WzDbDatabase* pDb, WzDbEntity* pEntity)
    {
        const WzDbObjectPtr pSpace = pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
        return checkedCast<WzDbBlockTableRecord>(pSpace.get())->appendEntity(pEntity);
    }

    static WzDbObjectId addStyle(WzDbDatabase* pDb, Font font)
    {
        const WzSmartPtr<WzDbTextStyleTableRecord> p =
            checkedCast<WzDbTextStyleTableRecord>(wzDbCreate_AcDbTextStyleTableRecord().get());
        // One drawing may hold many cases: names of their own.
        static int styles = 0;
        // The counter is static and so keeps growing across databases. The digits and letters are
        // plain ASCII, which is why copying char by char into UTF-16 is enough.
        const std::string name = "Case" + std::to_string(++styles);
        p->setName(WzString(std::u16string(name.begin(), name.end()).c_str()));
        switch (font)
        {
        // The record created above is dropped unused, since the drawing's own style is wanted.
        case Font::kStandard: return pDb->getTEXTSTYLE();
        case Font::kTrueType: p->setFont(WzString(u"Arial"), false, false, 0, 34); break;
        case Font::kMissing: p->setFileName(WzString(u"no_such_font.shx")); break;
        case Font::kBigFont:
            p->setFileName(WzString(u"txt.shx"));
            p->setBigFontFileName(WzString(u"bigfont.shx"));
            break;
        case Font::kShapeFile:
            p->setFileName(WzString(u"test_shape.shx"));
            // The file name alone does not make it a shape file style. The flag is what marks the
            // record, and the same goes for the vertical flag below.
            p->setIsShapeFile(true);
            break;
        case Font::kVertical:
            p->setFileName(WzString(u"txt.shx"));
            p->setIsVertical(true);
            break;
        }
        const WzDbObjectPtr pTable = pDb->textStyleTableId().openOrThrow(WzDb::kForWrite);
        return checkedCast<WzDbSymbolTable>(pTable.get())->add(p.get());
    }

    // The case's entity in the database's model space, closed.
    static WzDbObjectId addCase(WzDbDatabase* pDb, const TextBoxCase& c)
    {
        // Held as the base class, so one run of setters serves all three kinds. The cast back to
        // WzDbAttribute further down relies on the kind checked there.
        WzSmartPtr<WzDbText> p;
        switch (c.kind)
        {
        case Kind::kText: p = WzDbText::createObject(); break;
        case Kind::kAttribute: p = WzDbAttribute::createObject().get(); break;
        case Kind::kDefinition:
        {
            const WzSmartPtr<WzDbAttributeDefinition> pDefinition = WzDbAttributeDefinition::createObject();
            pDefinition->setTag(WzString(u"TAG_Jg"));
            p = pDefinition.get();
            break;
        }
        }
        // Comes first, because the defaults would overwrite the style and layer set next.
        p->applyDatabaseDefaults(pDb);
        p->setTextStyle(addStyle(pDb, c.font));
        if (c.hiddenLayer != 0)
        {
            const WzSmartPtr<WzDbLayerTableRecord> pLayer = WzDbLayerTableRecord::createObject();
            static int layers = 0;
            const std::string name = "Hidden" + std::to_string(++layers);
            pLayer->setName(WzString(std::u16string(name.begin(), name.end()).c_str()));
            // One of the two flags is set, never both, so each way of hiding a layer is tested by
            // itself.
            pLayer->setIsOff(c.hiddenLayer == 1);
            pLayer->setIsFrozen(c.hiddenLayer == 2);
            const WzDbObjectPtr pTable = pDb->layerTableId().openOrThrow(WzDb::kForWrite);
            p->setLayer(checkedCast<WzDbSymbolTable>(pTable.get())->add(pLayer.get()));
        }
        p->setTextString(WzString(c.text));
        // The setter gets a harmless normal when the row's normal is zero or its x is not finite;
        // the row's real normal is written further down. Only x is looked at, so a row with a bad
        // y or z would reach the setter as it is.
        p->setNormal(c.normal.isZeroLength() || !std::isfinite(c.normal.x) ? kZ : c.normal);
        p->setHorizontalMode(c.horizontal);
        p->setVerticalMode(c.vertical);
        p->setMirroredInX(c.backward);
        p->setMirroredInY(c.upsideDown);
        // These fields are written into the implementation object directly, past the setters, so
        // that values such as an infinite height or a rotation that is not a number arrive exactly
        // as the row gives them.
        auto* r = static_cast<WzDbTextImpl*>(WzDbObjectImpl::getImpl(p.get()));
        // The z of the row's points is dropped here. In the row with elevation 1e9 the distance
        // along the normal comes from m_elevation alone.
        r->m_position = WzGePoint2d(c.position.x, c.position.y);
        r->m_alignmentPoint = WzGePoint2d(c.alignment.x, c.alignment.y);
        r->m_elevation = c.elevation;
        r->m_height = c.height;
        r->m_rotation = c.rotation;
        r->m_widthFactor = c.width;
        r->m_oblique = c.oblique;
        r->m_thickness = c.thickness;
        WzDbObjectId id;
        if (c.kind == Kind::kAttribute)
        {
            // Attributes belong to a reference (of an empty block: the
            // reference draws them alone).
            const WzSmartPtr<WzDbBlockTableRecord> pBlock = WzDbBlockTableRecord::createObject();
            // The second test adds many rows to one drawing, so the block needs a name of its own,
            // as the styles and layers do.
            static int blocks = 0;
            const std::string name = "Empty" + std::to_string(++blocks);
            pBlock->setName(WzString(std::u16string(name.begin(), name.end()).c_str()));
            WzDbObjectId blockId;
            {
                const WzDbObjectPtr pTable = pDb->blockTableId().openOrThrow(WzDb::kForWrite);
                blockId = checkedCast<WzDbSymbolTable>(pTable.get())->add(pBlock.get());
            }
            const WzSmartPtr<WzDbBlockReference> pRef = WzDbBlockReference::createObject();
            pRef->applyDatabaseDefaults(pDb);
            // The reference is in the database before it takes the attribute. Measuring model
            // space then reaches the attribute through the reference and not as an entity of its
            // own.
            append(pDb, pRef.get());
            pRef->setBlockTableRecord(blockId);
            id = pRef->appendAttribute(static_cast<WzDbAttribute*>(p.get()));
        }
        else
            id = append(pDb, p.get());
        // Left and baseline texts are placed by their position alone and are skipped. The rows
        // with values that are not finite keep both modes at zero, so no alignment is computed
        // from such values.
        if (c.horizontal != 0 || c.vertical != 0) p->adjustAlignment(pDb);
        // Hostile values the setters would refuse go in after aligning.
        r->m_normal = c.normal;
        if (c.annotative)
        {
            // The context data copies the text as it stands, so this comes after all fields have
            // their final values. A later change to the text would leave the copy behind.
            const WzDbTextObjectContextDataPtr pData = WzDbTextObjectContextData::createInstance();
            pData->copyContentsFrom(p.get());
            pData->setIsDefault(true);
            WzDbContextDataSet* pSet = wzContextDataSet(p.get());
            const WzString collection(kWzAnnotationScalesCollection);
            // The collection is created only if the text has none yet, because the line below uses
            // the result of findCollection without a check.
            if (!pSet->findCollection(collection))
                pSet->addCollection(std::make_unique<WzDbContextDataList>(collection));
            pSet->findCollection(collection)->add(pData.get());
            writeAnnotativeXData(p.get(), true);
        }
        return id;
    }

    static WzDbObjectId addLine(WzDbDatabase* pDb, const WzGePoint3d& a, const WzGePoint3d& b)
    {
        const WzDbLinePtr p = WzDbLine::createObject();
        p->applyDatabaseDefaults(pDb);
        p->setStartPoint(a);
        p->setEndPoint(b);
        return append(pDb, p.get());
    }

    // Model space measured as a zoom to extents measures it, by a view
    // looking down z (eye coordinates are then world coordinates) or from
    // the direction given.
    bool measure(WzDbDatabase* pDb, WzGiContext* pContext, WzGeExtents3d& extents,
                 const WzGeVector3d& fromDirection = kZ)
    {
        // Compared exactly, so the plan view is meant for callers that pass kZ itself or leave the
        // argument out. A direction a hair off z counts as oblique.
        const bool plan = fromDirection == kZ;
        const WzGsDevicePtr device = newDevice(pContext);
        if (!device) return false;
        const WzSmartPtr<WzGsView> p = device->createView(nullptr, false);
        // A view of another class makes measure answer false, which its callers do not mistake for
        // an empty drawing: one checks that the text is blank, the other asserts success.
        const WzSmartPtr<gstest::GsVectorView> view(dynamic_cast<gstest::GsVectorView*>(p.get()));
        if (!view) return false;
        device->addView(view.get());
        device->onSize(WzGsDCRect{{0, 600}, {800, 0}});
        // In plan the up vector is fixed to y, as the identity check below needs. For another
        // direction any perpendicular will do, because those extents are compared only with each
        // other, in the same view.
        const WzGeVector3d up = plan ? WzGeVector3d(0, 1, 0) : fromDirection.perpVector();
        view->setView(WzGePoint3d::kOrigin + fromDirection, WzGePoint3d(0, 0, 0), up, 1, 1, 0);
        auto* pBase = dynamic_cast<WzGsBaseVectorizeView*>(view.get());
        EXPECT_NE(pBase, nullptr);
        // Equal entries (a zero may be negative): points keep their bits.
        bool identity = !plan;
        if (auto* pImpl = dynamic_cast<WzGsViewImpl*>(view.get()); pImpl && plan)
        {
            identity = true;
            for (unsigned i = 0; i < 4; ++i)
                for (unsigned j = 0; j < 4; ++j)
                    identity = identity && pImpl->worldToEye()(i, j) == (i == j ? 1.0 : 0.0);
        }
        EXPECT_TRUE(identity);
        const WzDbObjectPtr pSpace = pDb->modelSpaceBlockId().openOrThrow(WzDb::kForRead);
        view->addDrawable(pSpace.get(), nullptr);
        // Reset, so that the validity test at the end tells whether this pass measured anything,
        // whatever the caller passed in.
        extents = WzGeExtents3d();
        if (pBase) pBase->measureExtents(extents);
        // The block and the view are detached while both are still alive. The block is released
        // first when the function returns, and the view would otherwise still list it.
        view->eraseAllDrawables();
        device->eraseView(view.get());
        // False stands for nothing drawn as well as for a view that is not a true plan. In the
        // second case the EXPECT above has already failed the test.
        return identity && extents.isValidExtents();
    }

    // Touching faces count as inside, and there is no tolerance. A coordinate that is not a number
    // makes its comparison false, so such a box does not hold anything.
    static bool holds(const WzGeExtents3d& outer, const WzGeExtents3d& inner)
    {
        const WzGePoint3d &a = outer.minPoint(), &b = outer.maxPoint();
        const WzGePoint3d &c = inner.minPoint(), &d = inner.maxPoint();
        return a.x <= c.x && a.y <= c.y && a.z <= c.z && d.x <= b.x && d.y <= b.y && d.z <= b.z;
    }

    // Stricter than comparing with ==: 0.0 and -0.0 differ here. The coordinates are copied into
    // arrays first, so the comparison does not depend on how the extents class lays out its
    // members.
    static bool sameBits(const WzGeExtents3d& a, const WzGeExtents3d& b)
    {
        const double x[6] = {a.minPoint().x, a.minPoint().y, a.minPoint().z, a.maxPoint().x, a.maxPoint().y,
                             a.maxPoint().z};
        const double y[6] = {b.minPoint().x, b.minPoint().y, b.minPoint().z, b.maxPoint().x, b.maxPoint().y,
                             b.maxPoint().z};
        return std::memcmp(x, y, sizeof x) == 0;
    }
};

TEST_F(TextDrawnBoxTest, TheBoxHoldsWhatTheMeasuringPassMeasures)
{
    int answered = 0;
    for (const TextBoxCase& c : textBoxCases())
    {
        SCOPED_TRACE(c.name);
        // A new drawing for each row, so the measured extents belong to that one entity.
        const WzDbDatabasePtr db = newDatabase();
        ASSERT_TRUE(db);
        const WzGiContextForDbDatabasePtr context = newContext(db.get());
        WzDbObjectId id;
        try
        {
            // Building the entity may throw an error from opening or adding a record. It is caught
            // so that the failure carries the error code under the row's name.
            id = addCase(db.get(), c);
        }
        catch (const WzError& e)
        {
            FAIL() << int(e.code());
        }
        WzGeExtents3d box;
        bool answers = false;
        {
            // The entity is let go of at the end of this scope, before measure opens the space and
            // draws it.
            const WzDbObjectPtr p = id.openOrThrow(WzDb::kForRead);
            WzGiDrawnBoxQuery query;
            // The same context goes to the measuring pass below, so both sides work with the same
            // fonts and database settings.
            query.pContext = context.get();
            answers = checkedCast<WzDbText>(p.get())->drawnBox(box, query);
            // Without a context to measure the glyphs in there is none.
            WzGeExtents3d none;
            EXPECT_FALSE(checkedCast<WzDbText>(p.get())->drawnBox(none, WzGiDrawnBoxQuery()));
        }
        EXPECT_EQ(answers, c.answers);
        // A row without a box has nothing to hold against the measured extents. The check above
        // has already recorded whether that was expected.
        if (!answers) continue;
        ++answered;
        WzGeExtents3d measured;
        if (!measure(db.get(), context.get(), measured))
        {
            // Nothing measured (no glyphs): any box holds it.
            WzString blank(c.text);
            // measure also answers false when there is no device or view. Asking for blank text
            // here keeps such a failure from passing for an empty drawing.
            EXPECT_TRUE(blank.trimRight().isEmpty());
            continue;
        }
        EXPECT_TRUE(holds(box, measured)) << box.minPoint().x << " " << measured.minPoint().x << " / "
                                          << box.maxPoint().y << " " << measured.maxPoint().y;
        // Not much larger either, or nothing would ever be left out.
        const WzGeVector3d size = measured.maxPoint() - measured.minPoint();
        const WzGeVector3d wide = box.maxPoint() - box.minPoint();
        // The largest absolute coordinate sets the allowance for rounding, which grows with the
        // distance from the origin and not with the size of the text.
        const double far = std::max({std::fabs(measured.minPoint().x), std::fabs(measured.minPoint().y),
                                     std::fabs(measured.minPoint().z), std::fabs(measured.maxPoint().x),
                                     std::fabs(measured.maxPoint().y), std::fabs(measured.maxPoint().z)});
        // A text 10 units across near the origin may have a box about 1e-4 larger, while one with
        // coordinates around 2e9 is allowed about 20 units. The last term keeps the bound above
        // zero when the other two vanish.
        EXPECT_LE(wide.length(), size.length() * (1.0 + 1e-5) + 1e-8 * far + 1e-300);
    }
    // Guards against a pass in which drawnBox refuses nearly everything, since a refused row skips
    // the comparison with the measured extents.
    EXPECT_GT(answered, 40);
}

// Texts inside a frame, each case once: the pass that leaves out what lies
// inside measures the same extents to the last bit, from above and from an
// arbitrary direction, and leaves out the texts that answer a box; texts
// reaching past a tight frame widen it alike.
TEST_F(TextDrawnBoxTest, LeavingOutTextsMeasuresTheSameExtents)
{
    // reach sizes the line that is drawn first, and allInside says whether that line's extents
    // already take in the texts, which decides how the skip count is checked.
    struct Frame
    {
        double reach;      // half the frame's size; the far cases fit only the widest
        WzGeVector3d from;  // the view's direction
        bool allInside;
    };
    // The frames of 1 are smaller than a default text, whose position (3.5, -2) already lies
    // outside, so these texts widen the extents as they come. The frame of 1e10 takes in the rows
    // placed at up to 3e9.
    const Frame frames[] = {{100.0, kZ, true}, {100.0, WzGeVector3d(0.3, -0.5, 0.8).normal(), true},
                            {1.0, kZ, false}, {1.0, kTilted, false}, {1e10, kTilted, true}};
    for (const Frame& f : frames)
    {
        SCOPED_TRACE(f.reach);
        const WzDbDatabasePtr db = newDatabase();
        ASSERT_TRUE(db);
        const WzGiContextForDbDatabasePtr context = newContext(db.get());
        // A line across the frame's corners, 40 deep.
        const double depth = std::max(20.0, f.reach);
        // Added before the texts, so that its extents are there to be compared with when the first
        // text comes. With a reach of 1 it runs from (-1, -1, -20) to (1, 1, 20).
        addLine(db.get(), WzGePoint3d(-f.reach, -f.reach, -depth), WzGePoint3d(f.reach, f.reach, depth));
        int added = 0;
        for (const TextBoxCase& c : textBoxCases())
        {
            // Catches the two rows placed around 1e9 and the fit text whose second point is at x =
            // 1e4. Each would reach outside a frame of 100 and break the exact count below.
            const bool far = std::fabs(c.position.x) > 1e6 || std::fabs(c.alignment.x) > 1e3;
            if (!c.answers || (far && f.reach < 1e6)) continue;
            addCase(db.get(), c);
            // An attribute is drawn by its reference, which answers no box.
            if (c.kind != Kind::kAttribute) ++added;
        }
        // The smaller frames count 47 texts: 51 answering rows less the 3 far ones and the
        // attribute. The widest counts 50.
        ASSERT_GT(added, 40);
        WzGeExtents3d runs[2];
        std::uint64_t skipped[2] = {0, 0};
        for (int skipping = 0; skipping < 2; ++skipping)
        {
            // As a conversion measures: the styles worked out once.
            const WzDbDrawnBoxMemo memo;
            // The first run draws everything and is the reference for the second.
            WzGsBaseVectorizer::setSkipsContainedEntities(skipping == 1);
            // The counter is static and is not reset between runs, so just the increase over this
            // run is used.
            const std::uint64_t before = WzGsBaseVectorizer::containedEntitiesSkipped();
            ASSERT_TRUE(measure(db.get(), context.get(), runs[skipping], f.from));
            skipped[skipping] = WzGsBaseVectorizer::containedEntitiesSkipped() - before;
        }
        // Any text left out wrongly, even one that reaches past the extents by a single rounding
        // step, changes a bit here.
        EXPECT_TRUE(sameBits(runs[0], runs[1]));
        EXPECT_EQ(skipped[0], 0u);
        // If everything lies inside, each counted text must be left out, so the count is exact.
        // With a tight frame it depends on how far earlier texts have widened the extents, and
        // only some skipping can be required.
        if (f.allInside)
        {
            EXPECT_EQ(skipped[1], std::uint64_t(added));
        }
        else
            EXPECT_GT(skipped[1], 0u);
    }
}
} // namespace text_drawn_box_test
