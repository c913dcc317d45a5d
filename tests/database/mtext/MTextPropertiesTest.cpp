// The multiline text's properties with their ranges, the background and
// column rules, rotation in its plane, contents escapes, transformation with
// and without MIRRTEXT, the transformed copy and the audit.

#include <cmath>
#include <functional>

#include "MTextFixture.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/mtext/WzDbMTextImpl.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "database/objects/WzDbDictionary.h"
#include "geometry/surfaces/WzGePlane.h"

namespace mtext_properties_test
{
using wztest::thrownCode;
using text_test::kTextTestPi;

// The cases here set values through the public methods and read them back. The audit cases write
// the record through rec() instead, because the setters refuse values such as attachment 10 or
// line spacing style 3.
class MTextPropertiesTest : public mtext_test::MTextTest
{
protected:
    // The scaling has to be the same along the three axes: a matrix that stretches X alone is
    // refused with eExplodeBeforeTransform further down. It works about the origin, so positions
    // double as well as sizes.
    static WzGeMatrix3d scaleBy2()
    {
        WzGeMatrix3d m;
        m.setToScaling(2.0);
        return m;
    }
};

TEST_F(MTextPropertiesTest, NewTextHasTheDocumentedDefaults)
{
    // The text is created but added to no database, so the values read here come from construction
    // alone. Tests that need an owner and a database use newMText() instead.
    const auto p = WzDbMText::createObject();
    EXPECT_EQ(p->width(), 0.0);
    EXPECT_EQ(p->definedHeight(), 0.0);
    EXPECT_EQ(p->textHeight(), 0.0);
    EXPECT_EQ(p->lineSpacingFactor(), 1.0);
    EXPECT_EQ(p->attachment(), 1);
    EXPECT_EQ(p->flowDirection(), 1);
    EXPECT_EQ(p->lineSpacingStyle(), 1);
    EXPECT_EQ(p->direction(), WzGeVector3d(1.0, 0.0, 0.0));
    EXPECT_EQ(p->normal(), WzGeVector3d(0.0, 0.0, 1.0));
    EXPECT_EQ(p->backgroundScaleFactor(), 1.5);
    // This is the method that BackgroundFillTakesGreyThenTheGivenColour passes to get flags 0x3. A
    // new text holds it while its flags are still 0, so the colour alone doesn't mean that a fill
    // is on.
    EXPECT_EQ(p->backgroundFillColor().colorMethod(), 0xC8);
    EXPECT_EQ(p->backgroundFlags(), 0);
    EXPECT_EQ(p->columnType(), 0);
}

TEST_F(MTextPropertiesTest, RangeChecksRefuseBeforeStoring)
{
    struct Case
    {
        const char* what;
        std::function<void(WzDbMText*)> call;
        // In the table 5 goes with a value out of range, and the loop then also checks that the
        // old values are still there. For 4, as with a column setting on a text without columns,
        // the code alone is compared.
        int code;  // 0: accepted
    };
    // NaN compares false with every number, so a check written as "below the minimum or above the
    // maximum" would let it through. The NaN rows hold the setters to a test that catches it.
    const double nan = std::nan("");
    // The rows sit close to the limits: 0.25 and 4 are accepted as line spacing factors while
    // 0.2499 and 4.0001 are not. The background scale takes 1, 5 and also -2.5, but refuses 0.5
    // and -2.4.
    const Case cases[] = {
        {"scale 0.5", [](WzDbMText* p) { p->setBackgroundScaleFactor(0.5); }, 5},
        {"scale 1", [](WzDbMText* p) { p->setBackgroundScaleFactor(1.0); }, 0},
        {"scale 5", [](WzDbMText* p) { p->setBackgroundScaleFactor(5.0); }, 0},
        {"scale -2.5", [](WzDbMText* p) { p->setBackgroundScaleFactor(-2.5); }, 0},
        {"scale -2.4", [](WzDbMText* p) { p->setBackgroundScaleFactor(-2.4); }, 5},
        {"scale NaN", [nan](WzDbMText* p) { p->setBackgroundScaleFactor(nan); }, 5},
        {"factor 0.25", [](WzDbMText* p) { p->setLineSpacingFactor(0.25); }, 0},
        {"factor 4", [](WzDbMText* p) { p->setLineSpacingFactor(4.0); }, 0},
        {"factor 4.0001", [](WzDbMText* p) { p->setLineSpacingFactor(4.0001); }, 5},
        {"factor 0.2499", [](WzDbMText* p) { p->setLineSpacingFactor(0.2499); }, 5},
        {"attachment 0", [](WzDbMText* p) { p->setAttachment(0); }, 5},
        {"attachment 10", [](WzDbMText* p) { p->setAttachment(10); }, 5},
        {"flow 2", [](WzDbMText* p) { p->setFlowDirection(2); }, 5},
        {"spacing style 3", [](WzDbMText* p) { p->setLineSpacingStyle(3); }, 5},
        {"height 0", [](WzDbMText* p) { p->setTextHeight(0.0); }, 5},
        {"height inf", [](WzDbMText* p) { p->setTextHeight(INFINITY); }, 5},
        {"location NaN", [nan](WzDbMText* p) { p->setLocation(WzGePoint3d(nan, 0.0, 0.0)); }, 5},
        {"direction zero", [](WzDbMText* p) { p->setDirection(WzGeVector3d(0.0, 0.0, 0.0)); }, 5},
        {"normal tiny", [](WzDbMText* p) { p->setNormal(WzGeVector3d(0.0, 0.0, 1e-11)); }, 5},
        {"rotation NaN", [nan](WzDbMText* p) { p->setRotation(nan); }, 5},
        {"width NaN", [nan](WzDbMText* p) { p->setWidth(nan); }, 5},
        {"column count 0", [](WzDbMText* p) { p->setColumnCount(0); }, 5},
        {"column count 101", [](WzDbMText* p) { p->setColumnCount(101); }, 5},
        {"column count 3 without columns", [](WzDbMText* p) { p->setColumnCount(3); }, 4},
        {"flow reversed without columns", [](WzDbMText* p) { p->setColumnFlowReversed(true); }, 4},
        {"horizontal mode 3", [](WzDbMText* p) { p->setHorizontalMode(3); }, 4},
    };
    for (const Case& c : cases)
    {
        // A new text for each row keeps a value accepted by one row, such as scale 5, from showing
        // up in the checks of the next.
        const auto p = newMText();
        // A new text has height 0, which is itself a refused value. Starting from 2.0 lets the
        // rows with height 0 and infinity show that the old height was kept.
        p->setTextHeight(2.0);
        const int code = thrownCode([&] { c.call(p.get()); });
        EXPECT_EQ(code, c.code) << c.what;
        if (c.code == 5)
        {
            EXPECT_EQ(p->backgroundScaleFactor(), 1.5) << c.what;
            EXPECT_EQ(p->lineSpacingFactor(), 1.0) << c.what;
            EXPECT_EQ(p->attachment(), 1) << c.what;
            EXPECT_EQ(p->textHeight(), 2.0) << c.what;
            EXPECT_EQ(p->location(), WzGePoint3d()) << c.what;
            EXPECT_EQ(p->direction(), WzGeVector3d(1.0, 0.0, 0.0)) << c.what;
        }
    }
}

TEST_F(MTextPropertiesTest, BackgroundFillTakesGreyThenTheGivenColour)
{
    const auto p = newMText();
    // No colour has been chosen yet, so switching the fill on gives flags 0x3 and the grey 200,
    // 200, 200. An explicit colour then lowers the flags to 0x1: the fill stays on and the bit 0x2
    // goes.
    p->setBackgroundFill(true);
    EXPECT_EQ(p->backgroundFlags(), 0x3);
    EXPECT_EQ(p->backgroundFillColor().red(), 200);
    EXPECT_EQ(p->backgroundFillColor().green(), 200);
    EXPECT_EQ(p->backgroundFillColor().blue(), 200);
    WzCmColor red;
    red.setColorIndex(1);
    p->setBackgroundFillColor(red);
    EXPECT_EQ(p->backgroundFlags(), 0x1);
    p->setBackgroundFill(false);
    EXPECT_EQ(p->backgroundFlags(), 0x0);
    // The fill is off at this point. Flags of 0x3 afterwards show that setting the colour switches
    // the fill on by itself, without another call of setBackgroundFill.
    p->setBackgroundFillColor(WzCmColor::constructFromMethod(0xC8));
    EXPECT_EQ(p->backgroundFlags(), 0x3);
}

TEST_F(MTextPropertiesTest, AttachmentRowsAndColumns)
{
    struct Case
    {
        int attachment, mode, result;
    };
    // Attachments run from 1 to 9 in three rows of three, and the horizontal mode picks the column
    // while the row stays. Attachment 7 starts its row, so mode 1 gives 7 + 1 = 8; 9 lies in the
    // same row, so mode 0 gives 7.
    for (const Case c : {Case{7, 1, 8}, Case{3, 1, 2}, Case{5, 0, 4}, Case{9, 0, 7}, Case{1, 2, 3}})
    {
        const auto p = newMText();
        p->setAttachment(c.attachment);
        p->setHorizontalMode(c.mode);
        EXPECT_EQ(p->attachment(), c.result) << c.attachment << " mode " << c.mode;
    }
    const auto p = newMText();
    p->setAttachment(5);
    // The horizontal mode is the column counted from 0, and the vertical mode counts the rows from
    // 3 down to 1. Attachment 5 is the middle of the middle row, hence 1 and 2; attachment 9 ends
    // the last row, hence 2 and 1.
    EXPECT_EQ(p->horizontalMode(), 1);
    EXPECT_EQ(p->verticalMode(), 2);
    p->setAttachment(9);
    EXPECT_EQ(p->horizontalMode(), 2);
    EXPECT_EQ(p->verticalMode(), 1);
    p->setAttachment(1);
    EXPECT_EQ(p->horizontalMode(), 0);
    EXPECT_EQ(p->verticalMode(), 3);
}

TEST_F(MTextPropertiesTest, ColumnsGiveTheWidthAndKeepItWhenSwitchedOff)
{
    const auto p = newMText();
    // A width this close to zero is stored as exactly zero, which is also the width of a new text.
    p->setWidth(1e-12);
    EXPECT_EQ(p->width(), 0.0);
    // The total width is the columns plus the gaps between them: 3 x 10 + 2 x 2 = 34. With five
    // columns below it is 5 x 10 + 4 x 2 = 58.
    p->setStaticColumns(10.0, 2.0, 3);
    EXPECT_DOUBLE_EQ(p->width(), 34.0);
    EXPECT_EQ(rec(p.get())->columns().m_columnHeights.size(), 3u);
    p->setWidth(5.0);  // columns on: nothing changes
    EXPECT_DOUBLE_EQ(p->width(), 34.0);
    p->setColumnCount(5);
    EXPECT_DOUBLE_EQ(p->width(), 58.0);
    // Type 0 ends the columns, and the width they gave stays as the text's plain width instead of
    // falling back to the one set before.
    p->setColumnType(0);
    EXPECT_DOUBLE_EQ(p->width(), 58.0);
    EXPECT_EQ(p->columnType(), 0);

    // A refused count leaves the text without columns.
    const auto q = newMText();
    EXPECT_EQ(thrownCode([&] { q->setStaticColumns(10.0, 2.0, 0); }), 5);
    EXPECT_EQ(q->columnType(), 0);
    EXPECT_EQ(q->columnWidth(), 0.0);
}

TEST_F(MTextPropertiesTest, RotationIsMeasuredInThePlaneOfTheNormal)
{
    const auto p = newMText();
    p->setRotation(kTextTestPi / 2.0);
    EXPECT_NEAR(p->direction().x, 0.0, 1e-12);
    EXPECT_NEAR(p->direction().y, 1.0, 1e-12);
    // The vector is stored at unit length, so -3 reads back as -1. The angle comes back as three
    // quarters of a turn and not as minus a quarter, since rotation() counts from 0 upwards.
    p->setDirection(WzGeVector3d(0.0, -3.0, 0.0));
    EXPECT_NEAR(p->direction().y, -1.0, 1e-15);
    EXPECT_NEAR(p->rotation(), 3.0 * kTextTestPi / 2.0, 1e-12);
    // An oblique plane: the angle set is the angle read, and the direction
    // lies in the plane.
    p->setNormal(WzGeVector3d(0.6, 0.0, 0.8));
    // The angles lie between 0 and a full turn of about 6.283, so each can be read back unchanged
    // without a turn being added or taken away.
    for (double a : {0.0, 0.3, 2.9, 4.4, 6.2})
    {
        p->setRotation(a);
        EXPECT_NEAR(p->rotation(), a, 1e-12) << a;
        EXPECT_NEAR(p->direction().dotProduct(WzGeVector3d(0.6, 0.0, 0.8)), 0.0, 1e-12) << a;
        EXPECT_NEAR(p->direction().length(), 1.0, 1e-12) << a;
    }
    WzGePlane plane;
    int planarity = 0;
    const auto q = newMText();
    // The plane's first axis follows the text direction and the second is normal x direction. With
    // the normal along Z and the direction along Y that is (-1, 0, 0), which the checks on v
    // expect.
    q->setDirection(WzGeVector3d(0.0, 1.0, 0.0));
    EXPECT_EQ(q->getPlane(plane, planarity), eOk);
    EXPECT_EQ(planarity, 1);
    WzGePoint3d origin;
    WzGeVector3d u, v;
    plane.getCoordSystem(origin, u, v);
    EXPECT_NEAR(v.x, -1.0, 1e-12);
    EXPECT_NEAR(v.y, 0.0, 1e-12);
}

TEST_F(MTextPropertiesTest, ContentsDecodeUnicodeEscapes)
{
    const auto p = newMText();
    // The result is the number of characters stored, not passed. The escape takes exactly four hex
    // digits, so the last B is ordinary text, and the nine characters given become three.
    EXPECT_EQ(p->setContents(WzString(u"A\\U+00B0B")), 3);
    EXPECT_EQ(p->contents(), WzString(u"A\u00B0B"));
    // Format codes are not escapes of this kind: the paragraph and underline codes and the braces
    // stay as written, and the count is the full eight.
    EXPECT_EQ(p->setContents(WzString(u"\\P{\\LAB}")), 8);
    EXPECT_EQ(p->contents(), WzString(u"\\P{\\LAB}"));
}

TEST_F(MTextPropertiesTest, TransformScalesAndMirrorsByMirrText)
{
    const auto p = newMText();
    p->setTextHeight(2.5);
    p->setWidth(10.0);
    p->setDefinedHeight(4.0);
    p->setLocation(WzGePoint3d(1.0, 2.0, 0.0));
    // Text height, width and location double, but the defined height stays at 4.0. Code that
    // relies on the defined height after a scaling has to allow for that.
    EXPECT_EQ(p->transformBy(scaleBy2()), eOk);
    EXPECT_DOUBLE_EQ(p->textHeight(), 5.0);
    EXPECT_DOUBLE_EQ(p->width(), 20.0);
    EXPECT_DOUBLE_EQ(p->definedHeight(), 4.0);
    EXPECT_EQ(p->location(), WzGePoint3d(2.0, 4.0, 0.0));

    WzSmartPtr<WzDbEntity> pCopy;
    WzGeMatrix3d stretch;
    stretch(0, 0) = 2.0;
    // A refused transformation must also leave the result pointer empty, so a caller can't pick up
    // a half-made copy.
    EXPECT_EQ(p->getTransformedCopy(stretch, pCopy), eExplodeBeforeTransform);
    EXPECT_FALSE(pCopy);
    // The source was scaled once already, so the copy has 2 x 5 = 10 while the source stays at 5.
    EXPECT_EQ(p->getTransformedCopy(scaleBy2(), pCopy), eOk);
    ASSERT_TRUE(pCopy);
    EXPECT_DOUBLE_EQ(WzDbMText::tryCast(pCopy.get())->textHeight(), 10.0);
    EXPECT_DOUBLE_EQ(p->textHeight(), 5.0);

    // Mirrors about the Y axis and the X axis.
    WzGeMatrix3d mirrorY, mirrorX;
    mirrorY(0, 0) = -1.0;
    mirrorX(1, 1) = -1.0;
    struct Case
    {
        const WzGeMatrix3d* m;
        // Without MIRRTEXT the text stays readable: direction and normal are kept and the
        // attachment moves to the mirrored side, as from 1 to 3 or from 7 to 1. With it the
        // direction and the normal turn and the attachment stays.
        bool mirrText;
        int attachment;
        WzGeVector3d direction, normal;
        int resultAttachment;
    };
    const Case cases[] = {
        {&mirrorY, false, 1, {1, 0, 0}, {0, 0, 1}, 3},
        {&mirrorY, true, 1, {-1, 0, 0}, {0, 0, -1}, 1},
        {&mirrorX, false, 7, {1, 0, 0}, {0, 0, 1}, 1},
        {&mirrorX, false, 5, {1, 0, 0}, {0, 0, 1}, 5},
        {&mirrorY, false, 6, {1, 0, 0}, {0, 0, 1}, 4},
    };
    for (const Case& c : cases)
    {
        // The setting belongs to the database and not to the text, so it has to be in place before
        // transformBy is called.
        m_pDb->setMIRRTEXT(c.mirrText);
        const auto t = newMText();
        t->setAttachment(c.attachment);
        EXPECT_EQ(t->transformBy(*c.m), eOk);
        EXPECT_EQ(t->attachment(), c.resultAttachment) << c.attachment << " " << c.mirrText;
        EXPECT_NEAR((t->direction() - c.direction).length(), 0.0, 1e-12) << c.attachment << " " << c.mirrText;
        EXPECT_NEAR((t->normal() - c.normal).length(), 0.0, 1e-12) << c.attachment << " " << c.mirrText;
    }
    m_pDb->setMIRRTEXT(false);

    // Even a plain scaling is refused for a text that belongs to no database.
    const auto loose = WzDbMText::createObject();
    EXPECT_EQ(loose->transformBy(scaleBy2()), eNoDatabase);
}

TEST_F(MTextPropertiesTest, AuditReportsAndFixesOutOfRangeValues)
{
    const auto p = newMText();
    p->setTextStyle(m_standard);
    WzDbMTextImpl* r = rec(p.get());
    // These go straight into the record, past the range checks of the setters, as bad values from
    // a file would.
    r->m_lineSpacingStyle = 3;
    r->m_attachment = 10;
    r->m_flowDirection = 0;
    {
        WzDbAuditInfo info;
        info.setFixErrors(false);
        p->audit(&info);
        EXPECT_EQ(info.errorCount(), 3);
        EXPECT_EQ(info.fixCount(), 0);
        EXPECT_EQ(r->m_attachment, 10);
    }
    // The first audit changed nothing, so the same three errors are found again and now fixed.
    // Style and attachment return to the values of a new text, but the flow direction becomes 5
    // where a new text has 1.
    WzDbAuditInfo info;
    info.setFixErrors(true);
    p->audit(&info);
    EXPECT_EQ(info.errorCount(), 3);
    EXPECT_EQ(info.fixCount(), 3);
    EXPECT_EQ(r->m_lineSpacingStyle, 1);
    EXPECT_EQ(r->m_attachment, 1);
    EXPECT_EQ(r->m_flowDirection, 5);
}
// A shape-file style is no text style: fixing gives the drawing's first
// one. A contents record that is a dictionary goes, and with it the
// extension dictionary it alone filled.
TEST_F(MTextPropertiesTest, AuditReplacesShapeFileStylesAndDropsDictionaryRecords)
{
    const WzDbObjectId shapes = addStyle(u"Shapes");
    {
        const WzDbObjectPtr pStyle = shapes.openOrThrow(WzDb::kForWrite);
        checkedCast<WzDbTextStyleTableRecord>(pStyle.get())->setIsShapeFile(true);
    }
    const auto p = newMText();
    p->setTextStyle(shapes);
    ASSERT_EQ(WzDbObjectImpl::getImpl(p.get())->createExtensionDictionary(p.get()), eOk);
    const WzDbObjectId dictId = p->extensionDictionary();
    WzDbObjectId entryId;
    {
        const WzDbDictionaryPtr pDict = checkedCast<WzDbDictionary>(dictId.openOrThrow(WzDb::kForWrite).get());
        const WzDbDictionaryPtr pEntry = WzDbDictionary::createObject();
        entryId = pDict->setAt(WzString(u"ACAD_MTEXT_RT"), pEntry.get());
    }
    {
        WzDbAuditInfo info;
        info.setFixErrors(false);
        p->audit(&info);
        // The two errors are the style and the dictionary entry. The extension dictionary that
        // goes with its last entry is not counted separately, neither here nor among the fixes.
        EXPECT_EQ(info.errorCount(), 2);
        EXPECT_EQ(rec(p.get())->m_textStyleId, shapes);
        EXPECT_FALSE(entryId.isErased());
    }
    WzDbAuditInfo info;
    info.setFixErrors(true);
    p->audit(&info);
    EXPECT_EQ(info.errorCount(), 2);
    EXPECT_EQ(info.fixCount(), 2);
    EXPECT_EQ(rec(p.get())->m_textStyleId, m_pDb->firstTextStyleId());
    EXPECT_TRUE(entryId.isErased());
    EXPECT_TRUE(dictId.isErased());
}
} // namespace mtext_properties_test
