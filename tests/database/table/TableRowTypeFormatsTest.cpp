// Formats by row type: the rows each type finds through its cell style
// names, which rows a bit set of types writes, the defaults of absent types
// and the table style's answer for the grid of an absent type. Also the
// content's row-level setters the forms go through.

#include "fileio/DwgLoadFixture.h"

#include <limits>
#include <string>
#include <vector>

#include "database/scene/WzDbTableStyle.h"
#include "database/table/WzDbTable.h"
#include "database/table/WzDbTableImpl.h"
#include "database/tablevalues/tabledata/WzDbLinkedTableDataImpl.h"
#include "database/tablevalues/tabledata/WzDbTableContent.h"

namespace table_row_type_formats_test
{
using wztest::thrownCode;

WzCmColor byIndex(std::uint16_t index)
{
    WzCmColor c;
    c.setColorIndex(index);
    return c;
}

class TableRowTypeFormatsTest : public DwgLoadFixture
{
protected:
    void SetUp() override
    {
        DwgLoadFixture::SetUp();
        m_pDb = newDrawing();
        WzSmartPtr<WzDbTableStyle> pStyle = WzDbTableStyle::createObject();
        m_styleId = m_pDb->addObject(pStyle.get());
    }

    // A table whose content has one column and rows of the given cell styles.
    WzDbTablePtr tableWithRows(const std::vector<const char16_t*>& styles)
    {
        WzDbTablePtr pTable = WzDbTable::createObject();
        WzDbTableContentPtr pContent = WzDbTableContent::createObject();
        pContent->setSize(std::int32_t(styles.size()), 1);
        pContent->setTableStyleId(m_styleId);
        for (std::size_t r = 0; r < styles.size(); ++r) pContent->setCellStyle(std::int32_t(r), -1, WzString(styles[r]));
        auto* p = static_cast<WzDbTableImpl*>(WzDbObjectImpl::getImpl(pTable.get()));
        p->content = pContent;
        p->tableStyleId = m_styleId;
        return pTable;
    }
    static WzDbTableContent* contentOf(const WzDbTable* pTable)
    {
        return static_cast<const WzDbTableImpl*>(WzDbObjectImpl::getImpl(pTable))->content.get();
    }
    // The rows whose own format marks the text height.
    static std::string rowsWithOwnHeight(const WzDbTable* pTable)
    {
        std::string rows;
        WzDbLinkedTableDataImpl* d = WzDbLinkedTableDataImpl::of(contentOf(pTable));
        for (std::int32_t r = 0; r < d->numRows(); ++r)
            if ((d->rowAt(r)->m_format.m_overrideFlags & 0x80) != 0) rows += std::to_string(r);
        return rows;
    }

    WzDbDatabasePtr m_pDb;
    WzDbObjectId m_styleId;
};

TEST_F(TableRowTypeFormatsTest, RowsOfEachTypeByTheirCellStyleNames)
{
    const struct
    {
        std::vector<const char16_t*> rows;
        std::int32_t title, header, data;
    } cases[] = {
        {{u"_TITLE", u"_HEADER", u"_DATA"}, 0, 1, 2},
        {{u"_HEADER", u"_DATA", u"_DATA"}, -1, 0, 1},
        {{u"_TITLE", u"_DATA"}, 0, -1, 1},
        // A header further down than row 1 is no header row.
        {{u"_DATA", u"_DATA", u"_HEADER"}, -1, -1, 0},
        {{u"_TITLE"}, 0, -1, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.rows.size() * 100 + c.title * 10 + c.header);
        const WzDbTablePtr pTable = tableWithRows(c.rows);
        const WzDbTableContent* pContent = contentOf(pTable.get());
        EXPECT_EQ(rowIndexOfType(pContent, 2), c.title);
        EXPECT_EQ(rowIndexOfType(pContent, 4), c.header);
        EXPECT_EQ(rowIndexOfType(pContent, 1), c.data);
        for (std::uint32_t other : {0u, 3u, 8u}) EXPECT_EQ(rowIndexOfType(pContent, other), -1);
    }
}

TEST_F(TableRowTypeFormatsTest, SettersWriteEveryRowOfTheAskedTypes)
{
    const struct
    {
        std::vector<const char16_t*> rows;
        std::uint32_t types;
        const char* written;
    } cases[] = {
        // Data rows from the first one on, skipping rows of other styles.
        {{u"_TITLE", u"_HEADER", u"_DATA", u"_TITLE", u"_DATA"}, 1, "24"},
        {{u"_TITLE", u"_HEADER", u"_DATA"}, 7, "012"},
        {{u"_TITLE", u"_HEADER", u"_DATA"}, 2 | 8 | 16, "0"},
        {{u"_TITLE", u"_DATA"}, 4, ""},
        {{u"_TITLE", u"_HEADER", u"_DATA"}, 0, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.written);
        const WzDbTablePtr pTable = tableWithRows(c.rows);
        pTable->setTextHeight(0.3, c.types);
        EXPECT_EQ(rowsWithOwnHeight(pTable.get()), c.written);
    }
    // The getters read the first row of the type back.
    const WzDbTablePtr pTable = tableWithRows({u"_TITLE", u"_HEADER", u"_DATA", u"_DATA"});
    pTable->setTextHeight(0.7, 1);
    pTable->setAlignment(9, 4);
    pTable->setContentColor(byIndex(3), 2);
    EXPECT_EQ(pTable->textHeight(1), 0.7);
    EXPECT_EQ(contentOf(pTable.get())->textHeight(3, -1), 0.7);
    EXPECT_EQ(pTable->alignment(4), 9u);
    EXPECT_EQ(pTable->alignment(1), contentOf(pTable.get())->alignment(2, -1));
    EXPECT_EQ(pTable->contentColor(2).colorIndex(), 3);
    // Row type 3 is no type: the fixed default.
    EXPECT_EQ(pTable->textHeight(3), 0.0);
}

TEST_F(TableRowTypeFormatsTest, AbsentRowTypesAnswerTheirDefaults)
{
    const WzDbTablePtr pTable = tableWithRows({u"_TITLE", u"_DATA"});
    pTable->setAlignment(5, 4);
    EXPECT_EQ(pTable->alignment(4), 1u);
    EXPECT_EQ(pTable->textHeight(4), 0.0);
    EXPECT_TRUE(pTable->isBackgroundColorNone(4));
    EXPECT_TRUE(pTable->textStyle(4).isNull());
    EXPECT_EQ(pTable->backgroundColor(4).colorMethod(), WzCmColor().colorMethod());
    // The grid of an absent type: the table style's value for it, -3 for a
    // type the style has no cell style for.
    WzSmartPtr<WzDbTableStyle> pStyle;
    {
        WzDbObjectPtr pObject = m_styleId.openOrThrow(WzDb::kForWrite);
        pStyle = checkedCast<WzDbTableStyle>(pObject.get());
        pStyle->setGridLineWeight(35, 1, 4);
        pStyle->setGridVisibility(1, 8, 4);
    }
    pStyle = nullptr;
    EXPECT_EQ(pTable->gridLineWeight(1, 4), 35);
    EXPECT_EQ(pTable->gridVisibility(8, 4), 1);
    EXPECT_EQ(pTable->gridLineWeight(1, 8), -3);
    // A row that is there answers its own line, else its cell style's.
    pTable->setGridLineWeight(50, 1 | 4, 2);
    EXPECT_EQ(pTable->gridLineWeight(1, 2), 50);
    EXPECT_EQ(pTable->gridLineWeight(4, 2), 50);
    EXPECT_EQ(pTable->gridLineWeight(8, 2), contentOf(pTable.get())->gridLineWeight(0, -1, 8));
    pTable->setGridColor(byIndex(5), 32, 1);
    EXPECT_EQ(pTable->gridColor(32, 1).colorIndex(), 5);
    // The grid forms fail when the style id opens as no table style.
    contentOf(pTable.get())->setTableStyleId(m_pDb->layerZeroId());
    EXPECT_NE(thrownCode([&] { pTable->gridLineWeight(1, 4); }), eOk);
}

TEST_F(TableRowTypeFormatsTest, ATableWithoutContentRefusesTheSetters)
{
    const WzDbTablePtr pTable = WzDbTable::createObject();
    EXPECT_EQ(pTable->alignment(2), 1u);
    EXPECT_EQ(pTable->textHeight(1), 0.0);
    EXPECT_EQ(thrownCode([&] { pTable->setTextHeight(0.3, 1); }), eNotApplicable);
    EXPECT_EQ(thrownCode([&] { pTable->setGridColor(WzCmColor(), 1, 2); }), eNotApplicable);
}

TEST_F(TableRowTypeFormatsTest, NoneNeverSwitchesAFillOn)
{
    const WzDbTablePtr pTable = tableWithRows({u"_TITLE", u"_DATA", u"_DATA"});
    WzDbTableContent* pContent = contentOf(pTable.get());
    pContent->setBackgroundColor(1, -1, byIndex(2));
    const WzCmColor before = pContent->backgroundColor(2, -1);
    pTable->setBackgroundColorNone(false, 1);
    EXPECT_EQ(pContent->backgroundColor(1, -1).colorIndex(), 2);
    EXPECT_EQ(pContent->backgroundColor(2, -1).colorMethod(), before.colorMethod());
    EXPECT_FALSE(pTable->isBackgroundColorNone(1));
    pTable->setBackgroundColorNone(true, 1);
    EXPECT_TRUE(pTable->isBackgroundColorNone(1));
    EXPECT_EQ(pContent->backgroundColor(2, -1).colorMethod(), WzCmEntityColor::kNone);
}

TEST_F(TableRowTypeFormatsTest, ContentSettersMarkOnlyWhatTheyChange)
{
    const WzDbTablePtr pTable = tableWithRows({u"_TITLE", u"_HEADER", u"_DATA"});
    WzDbTableContent* pContent = contentOf(pTable.get());
    WzDbLinkedTableDataImpl* d = WzDbLinkedTableDataImpl::of(pContent);
    // An alignment equal to what the row inherits clears its mark.
    const std::uint32_t inherited = pContent->alignment(2, -1);
    pContent->setAlignment(2, -1, inherited == 9 ? 8 : 9);
    EXPECT_NE(d->rowAt(2)->m_format.m_overrideFlags & 0x10, 0u);
    pContent->setAlignment(2, -1, inherited);
    EXPECT_EQ(d->rowAt(2)->m_format.m_overrideFlags & 0x10, 0u);
    EXPECT_EQ(pContent->alignment(2, -1), inherited);
    // A row's height equal to its cell style's is not marked.
    pContent->setTextHeight(2, -1, pContent->textHeight(2, -1));
    EXPECT_EQ(d->rowAt(2)->m_format.m_overrideFlags & 0x80, 0u);
    // Heights that are not positive and finite, and addresses without a
    // record, are refused.
    for (double bad : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        EXPECT_EQ(thrownCode([&] { pContent->setTextHeight(1, -1, bad); }), eInvalidInput);
    EXPECT_EQ(thrownCode([&] { pContent->setAlignment(7, -1, 2); }), eInvalidInput);
    EXPECT_EQ(thrownCode([&] { pContent->gridLineWeight(0, -1, 3); }), eInvalidInput);
    // A cell sets its first content's height; what is set is filed.
    d->cellAt(1, 0)->m_contents.setLogicalLength(1);
    pContent->setTextHeight(1, 0, 0.4);
    EXPECT_EQ(d->cellAt(1, 0)->m_contents[0].format().m_textHeight, 0.4);
    EXPECT_EQ(pContent->textHeight(1, 0, 0), 0.4);
    pContent->setGridVisibility(0, -1, 2 | 64, 1);
    EXPECT_EQ(pContent->gridVisibility(0, -1, 2), 1);
    EXPECT_EQ(pContent->gridVisibility(0, 0, 2), 1);  // a cell takes its row's line
    EXPECT_EQ(d->rowAt(0)->m_format.m_hasData, 1);
}
} // namespace table_row_type_formats_test
