// Cell contents of table data: data types and formats, values and texts,
// field and block contents, formulas, and evaluated values with their cycle
// guard (cells whose fields read each other, a chain deeper than the cap,
// an evaluation that throws).

#include "fileio/DwgLoadFixture.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "database/fields/WzDbField.h"
#include "database/fields/WzFdFieldEngine.h"
#include "database/fields/WzFdFieldEvaluator.h"
#include "database/fields/WzFdFieldEvaluatorLoader.h"
#include "database/fields/WzFdFieldResult.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbFieldList.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/scene/WzDbTableStyle.h"
#include "database/table/WzDbTable.h"
#include "database/table/WzDbTableImpl.h"
#include "database/tablevalues/tabledata/WzDbLinkedTableDataImpl.h"
#include "database/tablevalues/tabledata/WzDbTableContent.h"
#include "database/tablevalues/tabledata/WzDbTableTemplate.h"

namespace table_cell_contents_test
{
using wztest::thrownCode;

class TableCellContentsTest : public DwgLoadFixture
{
protected:
    void SetUp() override
    {
        DwgLoadFixture::SetUp();
        m_pDb = newDrawing();
    }
    void TearDown() override
    {
        m_pDb = nullptr;
        DwgLoadFixture::TearDown();
    }
    WzDbTableContentPtr grid(std::int32_t rows, std::int32_t columns)
    {
        WzDbTableContentPtr p = WzDbTableContent::createObject();
        p->setSize(rows, columns);
        m_pDb->addObject(p.get());
        return p;
    }
    // Evaluation option 0 takes part in no evaluation context.
    WzDbObjectId newField(const char16_t* code, std::int32_t evaluationOption = 0)
    {
        const WzDbFieldPtr p = WzDbField::createObject();
        p->setFieldCode(WzString(code));
        p->setEvaluationOption(evaluationOption);
        return m_pDb->addObject(p.get());
    }
    WzDbDatabasePtr m_pDb;
};

TEST_F(TableCellContentsTest, DataTypesAndFormatsOfContents)
{
    const WzDbTableContentPtr p = grid(2, 2);
    std::int32_t type = -1, unit = -1;
    // A missing content reports what a default format holds.
    p->dataType(0, 0, 3, type, unit);
    EXPECT_EQ(type, 512);
    EXPECT_EQ(unit, 0);
    EXPECT_EQ(thrownCode([&] { p->dataType(5, 0, type, unit); }), eInvalidInput);
    EXPECT_EQ(p->contentType(0, 0), 1);
    EXPECT_EQ(p->contentType(0, 0, 0), 1);
    EXPECT_EQ(p->contentType(0, 0, 1), 0);
    EXPECT_EQ(p->contentType(7, 7), 0);

    // On an empty cell content 0 is made first, then index 1 is refused.
    EXPECT_EQ(thrownCode([&] { p->setDataType(0, 0, 1, 4, 0); }), eInvalidInput);
    EXPECT_EQ(p->numContents(0, 0), 1);
    p->setDataType(0, 0, 2, 1);
    p->dataType(0, 0, type, unit);
    EXPECT_EQ(type, 2);
    EXPECT_EQ(unit, 1);
    const WzCellContent& content = WzDbLinkedTableDataImpl::of(p.get())->cellAt(0, 0)->m_contents[0];
    EXPECT_EQ(content.format().m_hasData, 1);
    EXPECT_EQ(content.format().m_overrideFlags & 0x1u, 0x1u);
    p->setDataType(0, 0, 0, 0);
    EXPECT_EQ(WzDbLinkedTableDataImpl::of(p.get())->cellAt(0, 0)->m_contents[0].format().m_overrideFlags & 0x1u, 0u);

    p->setDataFormat(0, 1, WzString(u"%lu2"));
    EXPECT_EQ(p->dataFormat(0, 1), WzString(u"%lu2"));
    EXPECT_EQ(p->dataFormat(0, 1, 1), WzString());
    p->setCellState(1, 1, WzLinkedTableCell::kFormatLocked);
    EXPECT_EQ(thrownCode([&] { p->setDataFormat(1, 1, WzString(u"x")); }), eIsWriteProtected);
    // A locked format still takes a value.
    p->setValue(1, 1, WzValue(7));
    p->setCellState(1, 1, WzLinkedTableCell::kContentReadOnly);
    EXPECT_EQ(thrownCode([&] { p->setText(1, 1, WzString(u"x")); }), eIsWriteProtected);
}

TEST_F(TableCellContentsTest, ValuesTextsAndFieldContents)
{
    const WzDbTableContentPtr p = grid(2, 2);
    // On an empty cell any index names the new content 0.
    p->setValue(0, 0, 1, WzValue(5));
    EXPECT_EQ(p->numContents(0, 0), 1);
    EXPECT_EQ(p->value(0, 0).longValue(), 5);
    EXPECT_EQ(wztest::narrow(p->text(0, 0)), "5");
    p->setText(0, 0, 5, WzString(u"second"));
    EXPECT_EQ(p->numContents(0, 0), 2);
    EXPECT_EQ(wztest::narrow(p->text(0, 0, 1)), "second");
    std::int32_t type = 0, unit = 0;
    p->dataType(0, 0, 1, type, unit);
    EXPECT_EQ(type, 4);

    // A field content keeps its field under setValue and loses it to setText.
    const WzDbObjectId fieldId = newField(u"\\AcVar Date");
    EXPECT_EQ(thrownCode([&] { p->setFieldId(1, 1, fieldId); }), eInvalidInput);  // no content 0
    p->setFieldId(0, 0, fieldId);
    EXPECT_EQ(p->contentType(0, 0), 2);
    EXPECT_EQ(p->fieldId(0, 0), fieldId);
    ASSERT_TRUE(p->field(0, 0, 0, WzDb::kForRead));
    p->setValue(0, 0, WzValue(WzString(u"cached")));
    EXPECT_EQ(p->contentType(0, 0), 2);
    EXPECT_EQ(p->fieldId(0, 0), fieldId);
    // The field has no value yet: the content's own stands.
    EXPECT_EQ(wztest::narrow(p->value(0, 0).stringValue()), "cached");
    EXPECT_EQ(wztest::narrow(p->text(0, 0)), "cached");
    p->setText(0, 0, WzString(u"typed"));
    EXPECT_EQ(p->contentType(0, 0), 1);
    EXPECT_TRUE(p->fieldId(0, 0).isNull());

    // Block contents: attribute texts only there.
    const WzDbObjectId definition = newField(u"\\AcVar Date");  // any id stands for a definition
    EXPECT_EQ(thrownCode([&] { p->setBlockAttributeValue(0, 0, definition, WzString(u"a")); }), eNotApplicable);
    EXPECT_EQ(thrownCode([&] { p->setBlockAttributeValue(0, 0, WzDbObjectId(), WzString(u"a")); }), eInvalidInput);
    p->setBlockTableRecordId(0, 0, 1, m_pDb->modelSpaceBlockId());
    EXPECT_EQ(p->contentType(0, 0, 1), 4);
    EXPECT_EQ(p->blockTableRecordId(0, 0, 1), m_pDb->modelSpaceBlockId());
    EXPECT_TRUE(p->fieldId(0, 0, 1).isNull());
    p->setBlockAttributeValue(0, 0, 1, definition, WzString(u"first"));
    p->setBlockAttributeValue(0, 0, 1, fieldId, WzString(u"second"));
    p->setBlockAttributeValue(0, 0, 1, definition, WzString(u"again"));
    const WzArray<WzCellAttributeValue>& entries =
        WzDbLinkedTableDataImpl::of(p.get())->cellAt(0, 0)->m_contents[1].m_attributeValues;
    ASSERT_EQ(entries.length(), 2u);
    EXPECT_EQ(entries[1].m_ordinal, entries[0].m_ordinal + 1);
    EXPECT_EQ(wztest::narrow(p->blockAttributeValue(0, 0, 1, definition)), "again");
    EXPECT_EQ(wztest::narrow(p->text(0, 0, 1)), "");

    p->clear();
    EXPECT_EQ(p->numRows(), 0);
    EXPECT_EQ(p->numColumns(), 0);
}

TEST_F(TableCellContentsTest, FormulasAndPlainTextReads)
{
    const WzDbTableContentPtr p = grid(2, 2);
    p->setValue(0, 0, WzValue(3.0));
    EXPECT_EQ(thrownCode([&] { p->setFormula(1, 1, 0, WzString(u"=1")); }), eInvalidInput);  // no content
    p->setFormula(0, 0, 0, WzString(u"=A1+1"));
    EXPECT_EQ(p->contentType(0, 0), 2);
    EXPECT_TRUE(p->hasFormula(0, 0, 0));
    // The content keeps its value until it is evaluated.
    EXPECT_EQ(p->value(0, 0, 0).doubleValue(), 3.0);
    {
        const WzDbObjectPtr pObject = p->field(0, 0, 0, WzDb::kForRead);
        const auto* pField = dynamic_cast<const WzDbField*>(pObject.get());
        ASSERT_NE(pField, nullptr);
        EXPECT_EQ(wztest::narrow(pField->getFieldCode(0x0)), "\\AcExpr (A1+1)");
        ASSERT_EQ(pField->childCount(), 1u);
        const WzDbObjectPtr pChild = pField->getChild(0, WzDb::kForRead);
        EXPECT_EQ(wztest::narrow(dynamic_cast<const WzDbField*>(pChild.get())->getFieldCode(0)), "\\AcExpr (A1+1)");
    }
    EXPECT_EQ(wztest::narrow(p->formula(0, 0, 0)), "(A1+1)");

    // Text without "=" is a plain string.
    p->setValue(0, 1, WzValue(1));
    p->setFormula(0, 1, 0, WzString(u"A1"));
    EXPECT_EQ(p->contentType(0, 1), 1);
    EXPECT_EQ(p->value(0, 1).dataType(), WzValue::kDataString);
    EXPECT_FALSE(p->hasFormula(0, 1, 0));
    EXPECT_EQ(p->formula(0, 1, 0), WzString());

    // A field that only names the evaluator further on holds no formula.
    const WzDbObjectId other = newField(u"\\AcVar Date");
    {
        const WzDbObjectPtr pObject = other.openOrThrow(WzDb::kForWrite);
        dynamic_cast<WzDbField*>(pObject.get())->setFieldCode(WzString(u"x \\AcExpr (1)"), WzDbField::kTextField);
    }
    p->setValue(1, 0, WzValue(1));
    p->setFieldId(1, 0, 0, other);
    EXPECT_FALSE(p->hasFormula(1, 0, 0));

    // Plain-text reads.
    p->setText(1, 1, WzString(u"{\\C1;red} 1,5"));
    EXPECT_EQ(wztest::narrow(p->value(1, 1, 0, WzDbLinkedTableData::kPlainText).stringValue()), "red 1,5");
    EXPECT_EQ(wztest::narrow(p->value(1, 1, 0, WzDbLinkedTableData::kPlainText | WzDbLinkedTableData::kEvaluateFields)
                                 .stringValue()),
              "red 1.5");
    EXPECT_EQ(wztest::narrow(p->value(1, 1, 0, 0).stringValue()), "{\\C1;red} 1,5");
}

// Before a save every cell format is filed in full, and a field owned by a
// dictionary is replaced by a listed copy; other fields stay.
TEST_F(TableCellContentsTest, SaveConversionCopiesFieldsThatADictionaryOwns)
{
    const WzDbTableContentPtr p = grid(2, 2);
    WzDbObjectId inDictionary, loose;
    {
        const WzDbFieldPtr pField = WzDbField::createObject();
        pField->setFieldCode(WzString(u"\\AcVar Date"));
        inDictionary = m_pDb->addObject(pField.get(), m_pDb->namedObjectsDictionaryId());
    }
    loose = newField(u"\\AcVar Date");
    p->setValue(0, 0, WzValue(1));
    p->setFieldId(0, 0, inDictionary);
    p->setValue(0, 1, WzValue(1));
    p->setFieldId(0, 1, loose);
    WzDbLinkedTableDataImpl* pImpl = WzDbLinkedTableDataImpl::of(p.get());
    pImpl->decomposeEntryForSave(p.get(), 0, 33);

    const WzDbObjectId copied = p->fieldId(0, 0);
    EXPECT_NE(copied, inDictionary);
    EXPECT_FALSE(copied.isNull());
    EXPECT_EQ(p->fieldId(0, 1), loose);
    const WzDbObjectPtr pCopy = copied.openOrThrow(WzDb::kForRead);
    EXPECT_TRUE(pCopy->ownerId().isNull());
    EXPECT_EQ(dynamic_cast<const WzDbField*>(pCopy.get())->getFieldCode(0), WzString(u"\\AcVar Date"));
    const WzDbObjectPtr pNamed = m_pDb->namedObjectsDictionaryId().openOrThrow(WzDb::kForRead);
    WzDbObjectId listId;
    ASSERT_TRUE(dynamic_cast<const WzDbDictionary*>(pNamed.get())->getAt(WzString(u"ACAD_FIELDLIST"), listId));
    const WzDbObjectPtr pListObject = listId.openOrThrow(WzDb::kForRead);
    const auto* pList = dynamic_cast<const WzDbFieldList*>(pListObject.get());
    ASSERT_NE(pList, nullptr);
    bool listed = false;
    for (std::uint32_t i = 0; i < pList->count(); ++i) listed = listed || pList->idAt(i) == copied;
    EXPECT_TRUE(listed);
    for (std::int32_t r = 0; r < 2; ++r)
        for (std::int32_t c = 0; c < 2; ++c) EXPECT_EQ(pImpl->cellAt(r, c)->format().m_hasData, 1);
}

// Line styles, linetypes and double-line spacings of grid lines: own
// values, then the row's, then the defaults.
TEST_F(TableCellContentsTest, GridLineStylesLinetypesAndSpacings)
{
    const WzDbTableContentPtr p = grid(2, 2);
    p->setGridLineStyle(0, 0, 0x1 | 0x4, 2);
    EXPECT_EQ(p->gridLineStyle(0, 0, 0x1), 2u);
    EXPECT_NE(p->gridLineStyle(0, 0, 0x8), 2u);
    // A cell without its own line takes its row's.
    p->setGridLineStyle(1, -1, 0x1, 3);
    EXPECT_EQ(p->gridLineStyle(1, 1, 0x1), 3u);
    EXPECT_EQ(p->gridLineStyle(0, 0, 0x1), 2u);
    p->setGridDoubleLineSpacing(1, -1, 0x20, 0.25);
    EXPECT_EQ(p->gridDoubleLineSpacing(1, 1, 0x20), 0.25);
    EXPECT_EQ(p->gridDoubleLineSpacing(0, 1, 0x20), 0.045);
    // A spacing that is no number is refused, as every other measure is, and
    // leaves the line's spacing alone.
    for (const double bad : {std::nan(""), std::numeric_limits<double>::infinity()})
        EXPECT_EQ(thrownCode([&] { p->setGridDoubleLineSpacing(1, -1, 0x20, bad); }), eInvalidInput);
    EXPECT_EQ(p->gridDoubleLineSpacing(1, 1, 0x20), 0.25);
    EXPECT_TRUE(p->gridLinetype(0, 0, 0x8).isNull());
    p->setGridLinetype(0, 1, 0x8, m_pDb->modelSpaceBlockId());
    EXPECT_EQ(p->gridLinetype(0, 1, 0x8), m_pDb->modelSpaceBlockId());
    EXPECT_EQ(thrownCode([&] { p->setGridLineStyle(5, 5, 0x1, 2); }), eInvalidInput);
    EXPECT_EQ(thrownCode([&] { (void)p->gridLineStyle(0, 0, 0x3); }), eInvalidInput);
}

TEST_F(TableCellContentsTest, OverrideMasksAndLayoutCodes)
{
    const WzDbTableContentPtr p = grid(2, 2);
    p->setValue(0, 0, WzValue(1));
    p->addFormatOverrides(0, 0, 0, 0x30);
    p->addFormatOverrides(0, 0, 4, 0x1);  // no such content: nothing
    EXPECT_EQ(p->formatOverrides(0, 0, 0), 0x30u);
    EXPECT_EQ(p->formatOverrides(0, 0, -1), 0u);
    EXPECT_EQ(p->formatOverrides(0, 0, 4), 0u);
    p->addGridOverrides(1, 0, 0x1 | 0x20, 0x6);
    EXPECT_EQ(p->gridOverrides(1, 0, 0x20), 0x6u);
    EXPECT_EQ(p->gridOverrides(1, 0, 0x4), 0u);
    EXPECT_EQ(p->gridOverrides(9, 0, 0x1), 0u);
    p->setContentColor(0, 0, WzCmColor(), -1);
    ASSERT_NE(p->formatOverrides(0, 0, -1), 0u);
    p->clearFormatOverrides(0, 0);
    EXPECT_EQ(p->formatOverrides(0, 0, 0), 0u);
    EXPECT_EQ(p->formatOverrides(0, 0, -1), 0u);
    // A cell without contents clears its own lines.
    p->clearFormatOverrides(1, 0);
    EXPECT_EQ(p->gridOverrides(1, 0, 0x20), 0u);

    EXPECT_EQ(p->layoutCode(1, 1), 1);
    p->setLayoutCode(1, 1, 3);
    EXPECT_EQ(p->layoutCode(1, 1), 3);
    p->setLayoutCode(1, 1, 1);
    EXPECT_EQ(p->formatOverrides(1, 1, -1) & 0x4000u, 0u);
    EXPECT_EQ(p->layoutCode(7, 7), 1);
    EXPECT_EQ(thrownCode([&] { p->setLayoutCode(7, 7, 2); }), eInvalidInput);
    p->setCellState(1, 0, WzLinkedTableCell::kFormatReadOnly);
    EXPECT_EQ(thrownCode([&] { p->setLayoutCode(1, 0, 2); }), eIsWriteProtected);
}

// A rotation is an address's own only where it differs from what the
// address inherits.
TEST_F(TableCellContentsTest, RotationsMarkOnlyWhatDiffersFromTheInherited)
{
    const double quarter = std::acos(0.0);
    const WzDbTableContentPtr p = grid(2, 2);
    p->setRotation(0, -1, quarter);
    EXPECT_NE(p->formatOverrides(0, -1, -1) & 0x4u, 0u);
    EXPECT_EQ(p->rotation(0, 1), quarter);
    // The cell asks for what its row gives: nothing of its own.
    p->setRotation(0, 1, quarter);
    EXPECT_EQ(p->formatOverrides(0, 1, -1) & 0x4u, 0u);
    // A content of an empty cell: the cell gets content 0 first.
    p->setRotation(1, 1, 0.5, 0);
    EXPECT_EQ(p->numContents(1, 1), 1);
    EXPECT_NE(p->formatOverrides(1, 1, 0) & 0x4u, 0u);
    EXPECT_EQ(p->rotation(1, 1, 0), 0.5);
    EXPECT_EQ(thrownCode([&] { p->setRotation(1, 1, 0.5, 3); }), eInvalidInput);
    // The table marks it whatever its value.
    p->setRotation(-1, -1, 0.0);
    EXPECT_NE(p->formatOverrides(-1, -1, -1) & 0x4u, 0u);
    p->setCellState(1, 0, WzLinkedTableCell::kFormatLocked);
    EXPECT_EQ(thrownCode([&] { p->setRotation(1, 0, 1.0); }), eIsWriteProtected);
    EXPECT_EQ(thrownCode([&] { p->setRotation(0, 0, std::nan("")); }), eInvalidInput);
}

namespace
{
WzCmColor tccColor(std::int32_t method, std::uint16_t index = 0)
{
    WzCmColor c;
    if (method == WzCmEntityColor::kByACI)
        c.setColorIndex(index);
    else
        c.setColorMethod(WzCmEntityColor::ColorMethod(method));
    return c;
}

// The marking rule of a content property, with a and b two values neither
// of which a row without cell style inherits: a row marks what differs from
// its style, a cell what differs from its row, a content what differs from
// its cell, a column always; locked cells are 99, missing ones 5.
template <class T, class Set, class Get>
void expectMarksOnlyWhatDiffers(WzDbTableContent* p, std::uint32_t bit, const T& a, const T& b, Set&& set, Get&& get)
{
    set(1, -1, -1, a);
    EXPECT_NE(p->formatOverrides(1, -1, -1) & bit, 0u);
    EXPECT_TRUE(get(1, 0, -1) == a);
    set(1, 0, -1, a);
    EXPECT_EQ(p->formatOverrides(1, 0, -1) & bit, 0u);
    set(1, 0, -1, b);
    EXPECT_NE(p->formatOverrides(1, 0, -1) & bit, 0u);
    EXPECT_TRUE(get(1, 0, -1) == b);
    set(1, 0, -1, a);
    EXPECT_EQ(p->formatOverrides(1, 0, -1) & bit, 0u);
    EXPECT_TRUE(get(1, 0, -1) == a);
    // A content of an empty cell: the cell gets content 0 first.
    set(1, 1, 0, b);
    EXPECT_EQ(p->numContents(1, 1), 1);
    EXPECT_NE(p->formatOverrides(1, 1, 0) & bit, 0u);
    EXPECT_TRUE(get(1, 1, 0) == b);
    set(1, 1, 0, a);
    EXPECT_EQ(p->formatOverrides(1, 1, 0) & bit, 0u);
    EXPECT_EQ(thrownCode([&] { set(0, 1, 1, a); }), eInvalidInput);
    EXPECT_EQ(p->numContents(0, 1), 0);
    set(-1, 1, -1, a);
    EXPECT_NE(p->formatOverrides(-1, 1, -1) & bit, 0u);
    EXPECT_EQ(thrownCode([&] { set(5, 0, -1, a); }), eInvalidInput);
    p->setCellState(0, 0, WzLinkedTableCell::kFormatLocked);
    EXPECT_EQ(thrownCode([&] { set(0, 0, -1, a); }), eIsWriteProtected);
}
} // namespace

TEST_F(TableCellContentsTest, HeightsStylesAndColoursMarkOnlyWhatDiffersFromTheInherited)
{
    {
        SCOPED_TRACE("text height");
        const WzDbTableContentPtr p = grid(2, 2);
        expectMarksOnlyWhatDiffers(
            p.get(), 0x80, 0.4, 0.7,
            [&](std::int32_t r, std::int32_t c, std::int32_t k, double v) { p->setTextHeight(r, c, k, v); },
            [&](std::int32_t r, std::int32_t c, std::int32_t k) { return p->textHeight(r, c, k); });
        for (const double bad : {0.0, -0.5, std::nan("")})
            EXPECT_EQ(thrownCode([&] { p->setTextHeight(1, 1, 0, bad); }), eInvalidInput);
    }
    {
        SCOPED_TRACE("content colour");
        const WzDbTableContentPtr p = grid(2, 2);
        expectMarksOnlyWhatDiffers(
            p.get(), 0x20, tccColor(WzCmEntityColor::kByACI, 3), tccColor(WzCmEntityColor::kByACI, 5),
            [&](std::int32_t r, std::int32_t c, std::int32_t k, const WzCmColor& v) { p->setContentColor(r, c, v, k); },
            [&](std::int32_t r, std::int32_t c, std::int32_t k) { return p->contentColor(r, c, k); });
        // A row without a cell style inherits the by-layer colour.
        p->setContentColor(0, -1, tccColor(WzCmEntityColor::kByLayer));
        EXPECT_EQ(p->formatOverrides(0, -1, -1) & 0x20u, 0u);
    }
    {
        SCOPED_TRACE("text style");
        const WzDbTableContentPtr p = grid(2, 2);
        const WzDbObjectId standard = m_pDb->standardTextStyleId();
        expectMarksOnlyWhatDiffers(
            p.get(), 0x40, standard, m_pDb->textStyleTableId(),
            [&](std::int32_t r, std::int32_t c, std::int32_t k, const WzDbObjectId& v) { p->setTextStyle(r, c, v, k); },
            [&](std::int32_t r, std::int32_t c, std::int32_t k) { return p->textStyle(r, c, k); });
        EXPECT_EQ(thrownCode([&] { p->setTextStyle(1, 1, WzDbObjectId()); }), eInvalidInput);
    }
    // With a table style a row compares with its cell style's value.
    WzDbObjectId styleId;
    {
        WzSmartPtr<WzDbTableStyle> pStyle = WzDbTableStyle::createObject();
        styleId = m_pDb->addObject(pStyle.get());
    }
    const WzDbTableContentPtr p = grid(2, 2);
    p->setTableStyleId(styleId);
    p->setCellStyle(0, -1, WzString(u"_TITLE"));
    const double title = p->textHeight(0, -1);
    p->setTextHeight(0, -1, title);
    EXPECT_EQ(p->formatOverrides(0, -1, -1) & 0x80u, 0u);
    p->setTextHeight(0, -1, title * 2);
    EXPECT_NE(p->formatOverrides(0, -1, -1) & 0x80u, 0u);
    EXPECT_EQ(p->textHeight(0, 1), title * 2);
    p->setTextHeight(0, -1, title);
    EXPECT_EQ(p->formatOverrides(0, -1, -1) & 0x80u, 0u);
}

TEST_F(TableCellContentsTest, FillsMarkOnlyWhatDiffersFromTheInherited)
{
    const WzDbTableContentPtr p = grid(2, 2);
    const WzCmColor red = tccColor(WzCmEntityColor::kByACI, 1);
    const WzCmColor none = tccColor(WzCmEntityColor::kNone);
    p->setBackgroundColor(1, -1, red);
    EXPECT_NE(p->formatOverrides(1, -1, -1) & 0x200u, 0u);
    // The cell asks for its row's fill: nothing of its own.
    p->setBackgroundColor(1, 0, red);
    EXPECT_EQ(p->formatOverrides(1, 0, -1) & 0x200u, 0u);
    EXPECT_EQ(p->backgroundColor(1, 0), red);
    // No fill in a cell of a filled row is the cell's own and shows.
    p->setBackgroundColor(1, 1, none);
    EXPECT_NE(p->formatOverrides(1, 1, -1) & 0x200u, 0u);
    EXPECT_EQ(p->backgroundColor(1, 1).colorMethod(), WzCmEntityColor::kNone);
    // A row without a cell style inherits no fill.
    p->setBackgroundColor(0, -1, none);
    EXPECT_EQ(p->formatOverrides(0, -1, -1) & 0x200u, 0u);
    // A column and the table keep the value unmarked.
    p->setBackgroundColor(-1, 1, red);
    EXPECT_EQ(p->formatOverrides(-1, 1, -1) & 0x200u, 0u);
    EXPECT_EQ(WzDbLinkedTableDataImpl::of(p.get())->formatAt(-1, 1)->m_backgroundColor, red);
    EXPECT_EQ(thrownCode([&] { p->setBackgroundColor(4, 0, red); }), eIsWriteProtected);
    p->setCellState(0, 0, WzLinkedTableCell::kFormatReadOnly);
    EXPECT_EQ(thrownCode([&] { p->setBackgroundColor(0, 0, red); }), eIsWriteProtected);
}

// Grid properties read together through each property's cascade and set
// together over a range.
TEST_F(TableCellContentsTest, GridPropertiesReadAndSetTogether)
{
    const WzDbTableContentPtr p = grid(3, 3);
    WzGridProperty set;
    set.m_propertyFlags = WzGridProperty::kColor | WzGridProperty::kLineWeight;
    set.m_color = tccColor(WzCmEntityColor::kByACI, 4);
    set.m_lineWeight = 50;
    set.m_lineStyle = 2;  // not flagged: not stored
    p->setGridProperties(WzCellRange{0, 1, 1, 2}, 0x4 | 0x8, set);
    for (std::int32_t r = 0; r < 3; ++r)
        for (std::int32_t c = 0; c < 3; ++c)
        {
            const bool inRange = r <= 1 && c >= 1;
            SCOPED_TRACE(std::to_string(r) + "," + std::to_string(c));
            EXPECT_EQ(p->gridOverrides(r, c, 0x4), inRange ? 0xAu : 0u);
            EXPECT_EQ(p->gridOverrides(r, c, 0x8), inRange ? 0xAu : 0u);
            EXPECT_EQ(p->gridOverrides(r, c, 0x1), 0u);
            EXPECT_EQ(p->gridLineStyle(r, c, 0x4), 1u);
        }
    // Read back: every property through its cascade; the top line of (2, 1)
    // takes the bottom line of the cell above.
    WzGridProperty got;
    got.m_propertyFlags = WzGridProperty::kAll;
    got.m_lineWeight = 7;
    p->gridProperties(2, 1, 0x1, got);
    EXPECT_EQ(got.m_lineWeight, 50);
    EXPECT_EQ(got.m_color, set.m_color);
    EXPECT_EQ(got.m_lineStyle, 1u);
    EXPECT_EQ(got.m_visibility, 0);
    EXPECT_EQ(got.m_doubleLineSpacing, 0.045);
    EXPECT_TRUE(got.m_linetypeId.isNull());
    // Only the flagged ones are read; a missing line reads nothing.
    WzGridProperty some;
    some.m_propertyFlags = WzGridProperty::kLineWeight;
    p->gridProperties(0, 1, 0x4, some);
    EXPECT_EQ(some.m_lineWeight, 50);
    EXPECT_EQ(some.m_color, WzGridProperty().m_color);
    WzGridProperty untouched;
    untouched.m_propertyFlags = WzGridProperty::kAll;
    untouched.m_lineWeight = 9;
    p->gridProperties(7, 0, 0x1, untouched);
    p->gridProperties(0, 0, 0x3, untouched);
    EXPECT_EQ(untouched.m_lineWeight, 9);
    // A range past the grid, or a spacing that is no number, changes nothing.
    EXPECT_EQ(thrownCode([&] { p->setGridProperties(WzCellRange{2, 2, 3, 2}, 0x1, set); }), eInvalidInput);
    EXPECT_EQ(p->gridOverrides(2, 2, 0x1), 0u);
    WzGridProperty spacing;
    spacing.m_propertyFlags = WzGridProperty::kDoubleLineSpacing;
    spacing.m_doubleLineSpacing = std::nan("");
    EXPECT_EQ(thrownCode([&] { p->setGridProperties(0, 0, 0x1, spacing); }), eInvalidInput);
    EXPECT_EQ(p->gridOverrides(0, 0, 0x1), 0u);
    // A row's lines take the same set.
    spacing.m_doubleLineSpacing = 0.2;
    p->setGridProperties(2, -1, 0x2, spacing);
    EXPECT_EQ(p->gridDoubleLineSpacing(2, 0, 0x2), 0.2);
}

// Scales of block contents: inherited down to the content, a cell's own
// only where it differs, and a stored 0 that no cell marks counts as unset.
TEST_F(TableCellContentsTest, ScalesInheritAndMarkWhereTheyDiffer)
{
    const WzDbTableContentPtr p = grid(2, 2);
    EXPECT_EQ(p->scale(0, 0), 1.0);
    p->setScale(0, -1, 2.0);
    EXPECT_EQ(p->scale(0, 1, 0), 2.0);
    p->setScale(0, 1, 2.0);
    EXPECT_EQ(p->formatOverrides(0, 1, -1) & 0x8u, 0u);
    p->setScale(0, 1, 3.0, 0);
    EXPECT_EQ(p->numContents(0, 1), 1);
    EXPECT_EQ(p->scale(0, 1, 0), 3.0);
    EXPECT_EQ(p->scale(0, 1), 2.0);
    // A row's stored 0 is no scale; a cell that marks 0 as its own keeps it.
    p->setScale(1, -1, 0.0);
    EXPECT_EQ(p->scale(1, -1), 1.0);
    p->setScale(1, 1, 0.0);
    EXPECT_EQ(p->scale(1, 1), 0.0);
    EXPECT_EQ(thrownCode([&] { p->setScale(0, 0, 1.0, 2); }), eInvalidInput);
    EXPECT_EQ(thrownCode([&] { (void)p->scale(5, 5); }), eInvalidInput);
}

TEST_F(TableCellContentsTest, ContentOptionsInheritFromTheRow)
{
    const WzDbTableContentPtr p = grid(2, 2);
    EXPECT_FALSE(p->contentOption(0, 0));
    p->setContentOption(0, -1, true);
    EXPECT_TRUE(p->contentOption(0, 1, 0));
    // Equal to the row's: the cell holds no option of its own.
    p->setContentOption(0, 1, true);
    EXPECT_EQ(p->formatOverrides(0, 1, -1) & 0x100u, 0u);
    p->setContentOption(0, 1, false, 0);
    EXPECT_FALSE(p->contentOption(0, 1, 0));
    EXPECT_TRUE(p->contentOption(0, 1));
    EXPECT_FALSE(p->contentOption(9, 9));
    p->setContentOption(9, -1, true);  // no record: nothing
    EXPECT_EQ(thrownCode([&] { p->setContentOption(9, 9, true); }), eInvalidInput);
}

// Margins: the address's own, the table's, the row's, then the default.
TEST_F(TableCellContentsTest, MarginsCascadeFromTheAddressToTheTable)
{
    const WzDbTableContentPtr p = grid(2, 2);
    p->setMargin(-1, -1, 0x1, 0.5);
    EXPECT_EQ(p->margin(1, 1, 0x1), 0.5);
    EXPECT_EQ(p->margin(-1, 1, 0x1), 0.5);
    p->setMargin(1, -1, 0x1 | 0x8, 0.25);
    EXPECT_EQ(p->margin(1, 1, 0x8), 0.25);
    // The table's own margin comes before the row's.
    EXPECT_EQ(p->margin(1, 1, 0x1), 0.5);
    p->setMargin(1, 1, 0x1, 0.125);
    EXPECT_EQ(p->margin(1, 1, 0x1), 0.125);
    EXPECT_EQ(WzDbLinkedTableDataImpl::of(p.get())->cellAt(1, 1)->format().m_marginOverride, 1);
    EXPECT_EQ(thrownCode([&] { (void)p->margin(0, 0, 0x3); }), eInvalidInput);
    EXPECT_EQ(thrownCode([&] { p->setMargin(9, 0, 0x1, 1.0); }), eInvalidInput);
}

// A template gives a table its size before its cells, and takes both back.
TEST_F(TableCellContentsTest, TemplatesSizeTablesAndCaptureThem)
{
    const WzDbTableTemplatePtr pTemplate = WzDbTableTemplate::createObject();
    pTemplate->setSize(3, 4);
    pTemplate->setText(2, 3, WzString(u"corner"));
    const WzSmartPtr<WzDbTable> pTable = WzDbTable::createObject();
    EXPECT_EQ(pTemplate->applyToTable(nullptr, 0), eInvalidInput);
    EXPECT_EQ(pTemplate->captureTable(nullptr, 0), eInvalidInput);
    ASSERT_EQ(pTemplate->applyToTable(pTable.get(), 0), eOk);
    // The table's cells are its content's.
    const WzDbTableContentPtr pContent = static_cast<WzDbTableImpl*>(WzDbObjectImpl::getImpl(pTable.get()))->content;
    ASSERT_TRUE(pContent);
    EXPECT_EQ(pContent->numRows(), 3);
    EXPECT_EQ(pContent->numColumns(), 4);

    const WzDbTableTemplatePtr pCaptured = WzDbTableTemplate::createObject();
    ASSERT_EQ(pCaptured->captureTable(pTable.get(), 0), eOk);
    EXPECT_EQ(pCaptured->numRows(), 3);
    EXPECT_EQ(pCaptured->numColumns(), 4);
    EXPECT_EQ(wztest::narrow(pCaptured->text(2, 3)), "corner");
}

// An evaluator whose field "\TestCell n" reads row n of the table content
// it is given, evaluating that cell's field in turn; "\TestCell -1" throws.
class CellReadingEvaluator : public WzFdFieldEvaluator
{
public:
    void addReference() override {}
    void releaseReference() override {}
    void initialize(WzDbField*) override {}
    WzResult compile(WzDbField*, WzDbDatabase*, WzFdFieldResult* pResult) override
    {
        pResult->setEvaluationStatus(WzDbField::kStatusSuccess, 0, WzString());
        return eOk;
    }
    WzResult evaluate(WzDbField* pField, std::int32_t, WzDbDatabase*, WzFdFieldResult* pResult) override
    {
        ++calls;
        const std::string code = wztest::narrow(pField->getFieldCode(0));
        const int row = std::stoi(code.substr(code.find(' ') + 1));
        if (row < 0) throw WzError(eOutOfMemory);
        WzValue v(row);
        if (row < pTable->numRows()) v = pTable->value(row, 0, 0, WzDbLinkedTableData::kEvaluateFields);
        pResult->setFieldValue(&v);
        pResult->setEvaluationStatus(WzDbField::kStatusSuccess, 0, WzString());
        return eOk;
    }
    WzResult format(WzDbField*, WzString& text) override
    {
        text = WzString(u"x");
        return eOk;
    }
    const WzDbTableContent* pTable = nullptr;
    int calls = 0;
};

class CellReadingLoader : public WzFdFieldEvaluatorLoader
{
public:
    void addReference() override {}
    void releaseReference() override {}
    WzFdFieldEvaluator* getEvaluator(const WzString& id) override
    {
        return id == WzString(u"TestCell") ? &evaluator : nullptr;
    }
    WzFdFieldEvaluator* findEvaluator(WzDbField*, WzString&) override { return nullptr; }
    CellReadingEvaluator evaluator;
};

// Rows and columns inserted with inheritance take the source's sizes,
// formats, styles and content formats, and repeat its one-line merges.
TEST_F(TableCellContentsTest, InsertedRowsAndColumnsInheritFromTheirSource)
{
    const WzDbTableContentPtr p = grid(5, 3);
    WzDbLinkedTableDataImpl* d = WzDbLinkedTableDataImpl::of(p.get());
    d->rowAt(3)->m_height = 2.5;
    d->rowAt(3)->m_cellStyleId = 2;
    d->rowAt(3)->m_format.m_textHeight = 0.7;
    d->cellAt(3, 2)->m_cellStyleId = 3;
    d->cellAt(3, 2)->formatForWrite().m_rotation = 1.25;
    p->setText(3, 2, WzString(u"kept in the source only"));
    d->cellAt(3, 2)->m_contents[0].formatForWrite().m_alignment = 7;
    p->merge(WzCellRange{3, 0, 3, 1});
    p->merge(WzCellRange{0, 2, 1, 2});  // spans two rows: not repeated

    EXPECT_EQ(p->insertRowsAndInherit(4, 3, 2), 4);
    EXPECT_EQ(p->numRows(), 7);
    for (std::int32_t r : {4, 5})
    {
        SCOPED_TRACE(r);
        EXPECT_EQ(d->rowAt(r)->m_height, 2.5);
        EXPECT_EQ(d->rowAt(r)->m_cellStyleId, 2);
        EXPECT_EQ(d->rowAt(r)->m_format.m_textHeight, 0.7);
        const WzLinkedTableCell* c = d->cellAt(r, 2);
        EXPECT_EQ(c->m_cellStyleId, 3);
        EXPECT_EQ(c->format().m_rotation, 1.25);
        ASSERT_EQ(c->m_contents.length(), 1u);
        EXPECT_EQ(c->m_contents[0].format().m_alignment, 7u);
        EXPECT_TRUE(p->text(r, 2).isEmpty());
        EXPECT_EQ(p->mergeRange(r, 1), (WzCellRange{r, 0, r, 1}));
    }
    EXPECT_EQ(p->mergeRange(3, 0), (WzCellRange{3, 0, 3, 1}));
    EXPECT_EQ(d->m_mergedRanges.length(), 4u);
    // Without a source, or from the first new row, nothing is inherited.
    EXPECT_EQ(p->insertRowsAndInherit(0, -1, 1), 0);
    EXPECT_EQ(d->rowAt(0)->m_height, 0.0);
    EXPECT_EQ(p->insertRowsAndInherit(1, 1, 1), 1);
    EXPECT_EQ(d->rowAt(1)->m_cellStyleId, 0);
    EXPECT_EQ(thrownCode([&] { p->insertRowsAndInherit(1, 3, 0); }), eInvalidInput);
    EXPECT_EQ(thrownCode([&] { p->insertRowsAndInherit(1, 100, 1); }), eInvalidInput);
    EXPECT_EQ(thrownCode([&] { p->insertRowsAndInherit(1, -2, 1); }), eInvalidInput);
    EXPECT_EQ(p->numRows(), 9);

    // Columns: the same with rows and columns exchanged.
    const WzDbTableContentPtr q = grid(3, 2);
    WzDbLinkedTableDataImpl* e = WzDbLinkedTableDataImpl::of(q.get());
    e->columnAt(0)->m_width = 4.0;
    e->columnAt(0)->m_cellStyleId = 2;
    e->cellAt(1, 0)->formatForWrite().m_alignment = 9;
    q->merge(WzCellRange{1, 0, 2, 0});
    EXPECT_EQ(q->insertColumnsAndInherit(1, 0, 1), 1);
    EXPECT_EQ(e->columnAt(1)->m_width, 4.0);
    EXPECT_EQ(e->columnAt(1)->m_cellStyleId, 2);
    EXPECT_EQ(e->cellAt(1, 1)->format().m_alignment, 9u);
    EXPECT_EQ(q->mergeRange(2, 1), (WzCellRange{1, 1, 2, 1}));
}

// The table flag, a flagged field content and a grid line shared with the
// neighbouring cell.
TEST_F(TableCellContentsTest, TableFlagFieldFormatsAndNeighbouringGridLines)
{
    const WzDbTableContentPtr p = grid(4, 3);
    WzDbLinkedTableDataImpl* d = WzDbLinkedTableDataImpl::of(p.get());
    EXPECT_FALSE(p->tableFlag());
    // Without a table style the flag is always the table's own.
    p->setTableFlag(false);
    EXPECT_NE(d->m_tableFormat.m_overrideFlags & 0x10000, 0u);
    EXPECT_FALSE(p->tableFlag());
    p->setTableFlag(true);
    EXPECT_TRUE(p->tableFlag());
    EXPECT_EQ(d->m_tableFormat.m_hasData, 1);
    // A table format without data answers false whatever its word holds.
    d->m_tableFormat.m_hasData = 0;
    EXPECT_FALSE(p->tableFlag());

    // Flag 1 gives the field the content's format string.
    p->setText(1, 1, WzString(u"x"));
    p->setDataFormat(1, 1, 0, WzString(u"%lu2%pr3"));
    const WzDbObjectId fieldId = newField(u"\\AcVar Date");
    p->setFieldId(1, 1, fieldId, 0);
    EXPECT_EQ(p->fieldId(1, 1), fieldId);
    {
        const WzDbObjectPtr pObject = fieldId.openOrThrow(WzDb::kForRead);
        EXPECT_TRUE(static_cast<WzDbField*>(pObject.get())->getFormat().isEmpty());
    }
    p->setFieldId(1, 1, 0, fieldId, 1);
    EXPECT_EQ(p->contentType(1, 1, 0), 2);
    {
        const WzDbObjectPtr pObject = fieldId.openOrThrow(WzDb::kForRead);
        EXPECT_EQ(static_cast<WzDbField*>(pObject.get())->getFormat(), WzString(u"%lu2%pr3"));
    }
    // Another class is refused; a cell without that content is 5.
    p->setText(2, 2, WzString(u"y"));
    EXPECT_EQ(thrownCode([&] { p->setFieldId(2, 2, m_pDb->getTEXTSTYLE(), 1); }), eNotThatKindOfClass);
    EXPECT_EQ(thrownCode([&] { p->setFieldId(0, 0, 3, fieldId, 1); }), eInvalidInput);

    // A top line without its own style takes the bottom line of the cell
    // above before its row's top line; inside lines and the border do not.
    p->setGridLineStyle(2, -1, 1, 2);
    EXPECT_EQ(p->gridLineStyle(3, 2, 1), 1u);
    p->setGridLineStyle(2, 2, 4, 3);
    p->setGridLineStyle(3, -1, 1, 4);
    EXPECT_EQ(p->gridLineStyle(3, 2, 1), 3u);
    EXPECT_EQ(p->gridLineStyle(3, 1, 1), 4u);
    p->setGridLineStyle(1, 0, 32 | 4, 5);
    EXPECT_EQ(p->gridLineStyle(1, 1, 8), 5u);   // left of (1, 1): right of (1, 0)
    EXPECT_EQ(p->gridLineStyle(2, 0, 1), 5u);   // top of (2, 0): bottom of (1, 0)
    EXPECT_EQ(p->gridLineStyle(1, 1, 16), 1u);  // an inside line has no neighbour
    p->setGridLineStyle(0, 0, 1, 6);
    EXPECT_EQ(p->gridLineStyle(0, 0, 4), 1u);
    EXPECT_EQ(p->gridLineStyle(1, 0, 1), 1u);   // the top of (1, 0) is its own
}

TEST_F(TableCellContentsTest, EvaluatedValuesStopAtCyclesDepthAndFailures)
{
    CellReadingLoader loader;
    fieldEngine()->registerEvaluatorLoader(&loader);
    struct Unregister
    {
        CellReadingLoader* p;
        ~Unregister() { fieldEngine()->unregisterEvaluatorLoader(p); }
    } unregister{&loader};

    // Rows 0 and 1 read each other; row 2 reads row 3, which has no field.
    const std::int32_t chain = 200;
    const WzDbTableContentPtr p = grid(chain + 4, 1);
    loader.evaluator.pTable = p.get();
    auto fieldReading = [&](std::int32_t row, std::int32_t target) {
        const std::string digits = std::to_string(target);
        const std::u16string code = u"\\TestCell " + std::u16string(digits.begin(), digits.end());
        p->setValue(row, 0, WzValue(0));
        p->setFieldId(row, 0, newField(code.c_str(), 63));
    };
    fieldReading(0, 1);
    fieldReading(1, 0);
    fieldReading(2, 3);
    p->setValue(3, 0, WzValue(42));
    WzDbLinkedTableDataImpl* pImpl = WzDbLinkedTableDataImpl::of(p.get());

    EXPECT_EQ(p->value(2, 0, 0, WzDbLinkedTableData::kEvaluateFields).longValue(), 42);

    EXPECT_EQ(thrownCode([&] { p->value(0, 0, 0, WzDbLinkedTableData::kEvaluateFields); }), eInvalidInput);
    EXPECT_TRUE(pImpl->m_fieldsUnderEvaluation.isEmpty());
    // The cell met again is marked: its next read fails once more and clears the mark.
    EXPECT_EQ(pImpl->cellAt(0, 0)->m_evaluationState, 3);
    EXPECT_EQ(thrownCode([&] { p->value(0, 0, 0, WzDbLinkedTableData::kEvaluateFields); }), eInvalidInput);
    EXPECT_EQ(pImpl->cellAt(0, 0)->m_evaluationState, 0);
    // A read that does not evaluate never fails.
    EXPECT_EQ(p->value(0, 0, 0, 0).dataType(), WzValue::kDataLong);

    // A chain longer than the cap stops there.
    for (std::int32_t r = 4; r < chain + 4; ++r) fieldReading(r, r + 1);
    loader.evaluator.calls = 0;
    EXPECT_EQ(thrownCode([&] { p->value(4, 0, 0, WzDbLinkedTableData::kEvaluateFields); }), eInvalidInput);
    EXPECT_EQ(loader.evaluator.calls, int(WzDbLinkedTableData::kMaxNestedEvaluations));
    EXPECT_TRUE(pImpl->m_fieldsUnderEvaluation.isEmpty());

    // An evaluation that throws leaves nothing under evaluation.
    fieldReading(3, -1);
    EXPECT_EQ(thrownCode([&] { p->value(3, 0, 0, WzDbLinkedTableData::kEvaluateFields); }), eOutOfMemory);
    EXPECT_TRUE(pImpl->m_fieldsUnderEvaluation.isEmpty());
}
} // namespace table_cell_contents_test
