// Filing of table data: the DWG cell record (content types, link items,
// content formats, attribute positions, geometry), rows of unequal length
// made rectangular, round trips through the copy filer, file filers of
// several versions and DXF, hostile counts in DWG and DXF, and table
// templates and data links written and read back.

#include "fileio/DwgLoadFixture.h"

#include <algorithm>
#include <functional>

#include "../../FilerKindCopies.h"

#include "database/filing/WzDwgStream.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/tablevalues/tabledata/WzDbDataLink.h"
#include "database/tablevalues/tabledata/WzDbFormattedTableData.h"
#include "database/tablevalues/tabledata/WzDbLinkedTableDataImpl.h"
#include "database/tablevalues/tabledata/WzDbTableContent.h"
#include "database/tablevalues/tabledata/WzDbTableTemplate.h"
#include "runtime/values/WzResBuf.h"

namespace table_data_filing_test
{
using wztest::thrownCode;

// A bit stream of a chosen kind and version. File filers write references
// as handles and read them back through the database, as the file streams do.
class TdfDwgFiler : public WzDwgStream
{
public:
    // The stream keeps the plain database pointer and owns nothing. Tests that use the copy kind
    // may pass null, because only the file kind looks a handle up in the database when it reads a
    // reference.
    TdfDwgFiler(Kind kind, int version, WzDbDatabase* pDb) : m_kind(kind), m_version(version), m_pDb(pDb) {}
    Kind kind() const override { return m_kind; }
    // The version given to the constructor is answered as it stands, with a maintenance number of
    // 0. A caller that does not want the maintenance number passes null.
    int fileVersion(int* pMaint) const override
    {
        if (pMaint) *pMaint = 0;
        return m_version;
    }
    WzDbDatabase* database() const override { return m_pDb; }
    // The four reference writers differ only in the handle code they pass, 3 to 6, and that code
    // reaches the bytes only with the file kind. The four readers take their reference through
    // readRef, whatever the code.
    void writeSoftOwnershipId(const WzDbObjectId& id) override { writeRef(3, id); }
    void writeHardOwnershipId(const WzDbObjectId& id) override { writeRef(4, id); }
    void writeSoftPointerId(const WzDbObjectId& id) override { writeRef(5, id); }
    void writeHardPointerId(const WzDbObjectId& id) override { writeRef(6, id); }
    WzDbObjectId readSoftOwnershipId() override { return readRef(3); }
    WzDbObjectId readHardOwnershipId() override { return readRef(4); }
    WzDbObjectId readSoftPointerId() override { return readRef(5); }
    WzDbObjectId readHardPointerId() override { return readRef(6); }

private:
    // With the file kind a reference becomes a coded handle, and a null id is written as handle 0.
    // With the other kinds the code is dropped and the base stream files the id as a hard pointer,
    // so readRef has to branch on the kind in the same way.
    void writeRef(int code, const WzDbObjectId& id)
    {
        if (m_kind != FileFiler)
        {
            WzDwgStream::writeHardPointerId(id);
            return;
        }
        writeHandleWithCode(std::uint8_t(code), id.isNull() ? 0 : id.handleRef().value());
    }
    // The code is not checked against the one read. A handle of 0 gives a null id without touching
    // the database; another handle is looked up there, so a file-kind reader needs the drawing
    // that the written ids came from.
    WzDbObjectId readRef(int)
    {
        if (m_kind != FileFiler) return WzDwgStream::readHardPointerId();
        const std::uint64_t h = readHandle();
        return h ? m_pDb->getObjectId(false, WzDbHandle(h)) : WzDbObjectId();
    }

    Kind m_kind;
    int m_version;
    WzDbDatabase* m_pDb;
};

// The callback writes between openWrite and closeWrite, so a test states only the record itself.
// An exception from the callback leaves before closeWrite and returns no bytes; a test that
// expects a refusal wraps the call in thrownCode or opens the stream itself.
WzUInt8Array tdfWrite(TdfDwgFiler& w, const std::function<void(WzDbDwgFiler*)>& write)
{
    WzUInt8Array bytes;
    w.openWrite(bytes);
    write(&w);
    w.closeWrite();
    return bytes;
}

// Exceptions from the callback pass straight through, which the tests of damaged input depend on:
// they wrap this call in thrownCode. The reader must have the kind and version of the stream that
// wrote the bytes, or the references are read in another form.
void tdfRead(TdfDwgFiler& r, const WzUInt8Array& bytes, const std::function<void(WzDbDwgFiler*)>& read)
{
    r.openRead(bytes);
    read(&r);
}

// Measures a record in bits instead of bytes, since a record growing by a few bits may not show in
// the byte count. The end position is taken while the stream is still open for writing. No
// database is needed because the copy kind files ids through the base stream.
std::uint64_t tdfBits(int version, const std::function<void(WzDbDwgFiler*)>& write)
{
    TdfDwgFiler w(WzDbFiler::CopyFiler, version, nullptr);
    WzUInt8Array bytes;
    w.openWrite(bytes);
    write(&w);
    const std::uint64_t bits = w.endBit();
    w.closeWrite();
    return bits;
}

// Builds a cell that uses each optional part of the record: note, custom item, link, contents of
// several types, own format, style and geometry. The id passed in serves as data link, field and
// block reference alike, so it must resolve in the drawing the filers use.
WzLinkedTableCell tdfRichCell(const WzDbObjectId& someId)
{
    WzLinkedTableCell cell;
    cell.m_state = 0x21;
    cell.m_note = WzString(u"note");
    cell.m_customData = -5;
    WzCustomDataItem item;
    item.m_key = WzString(u"k");
    item.m_value.setDouble(2.25);
    cell.m_customDataItems.append(item);
    // The link state has to be set for the four link items below to be filed at all;
    // DwgCellRecordFilesOnlyWhatItsConditionsAsk shows a cell without it writing none of them. The
    // DXF round trip expects this state back as 3.
    cell.m_linkState = WzLinkedTableCell::kLinkAnchor;
    cell.m_dataLinkId = someId;
    cell.m_linkedRowCount = 2;
    cell.m_linkedColumnCount = 3;
    cell.m_linkOption = 9;
    WzCellContent value;
    value.m_value.setString(WzString(u"Caf\u00e9 total"));
    value.formatForWrite().m_textHeight = 0.35;
    value.formatForWrite().m_alignment = 5;
    WzCellContent field;
    field.m_contentType = WzCellContent::kField;
    field.m_objectId = someId;
    WzCellContent other;
    other.m_contentType = 3;
    other.m_hasContentFormat = 0;
    other.formatForWrite().m_textHeight = 9.0;  // not filed: read back as the default
    WzCellContent block;
    block.m_contentType = WzCellContent::kBlock;
    block.m_objectId = someId;
    WzCellAttributeValue a, b;
    a.m_text = WzString(u"A");
    // The ordinals 3 and 7 are deliberately not the positions 1 and 2, so that a read which kept
    // the ordinals could be told from one that numbers the attributes by position.
    a.m_ordinal = 3;
    b.m_text = WzString(u"B");
    b.m_ordinal = 7;
    block.m_attributeValues.append(a);
    block.m_attributeValues.append(b);
    // The field content is appended twice, giving five contents of which two are fields. The tests
    // that expect a field count of 2 or two field ids rely on this.
    for (const WzCellContent& c : {value, field, other, block, field}) cell.m_contents.append(c);
    cell.formatForWrite().m_textHeight = 0.5;
    cell.formatForWrite().m_hasData = 1;
    cell.m_cellStyleId = 3;
    cell.m_hasGeometry = 1;
    cell.m_geometryValue91 = 4;
    cell.m_geometryValue40 = 1.5;
    cell.m_geometryValue41 = 2.5;
    // The count 6 disagrees with the two items appended below, so a test can tell which of the two
    // a format kept: DXF brings back 6 and no items, DWG brings back 0 and two items.
    cell.m_geometryCount92 = 6;
    WzTableDataGeometryItem g;
    g.value43 = 8.0;
    g.value95 = 11;
    cell.m_geometryItems.append(g);
    cell.m_geometryItems.append(g);
    return cell;
}

// What both formats keep of a cell.
void tdfExpectSameCell(const WzLinkedTableCell& a, const WzLinkedTableCell& b, bool dxf)
{
    // The first cell is the source and the second the one read back. They can't be exchanged,
    // because the checks of text height, ordinals and geometry below expect different things of
    // the two sides.
    EXPECT_EQ(a.m_state, b.m_state);
    EXPECT_EQ(a.m_note, b.m_note);
    EXPECT_EQ(a.m_customData, b.m_customData);
    ASSERT_EQ(a.m_customDataItems.length(), b.m_customDataItems.length());
    for (std::uint32_t i = 0; i < a.m_customDataItems.length(); ++i)
    {
        EXPECT_EQ(a.m_customDataItems[i].m_key, b.m_customDataItems[i].m_key);
        EXPECT_EQ(a.m_customDataItems[i].m_value.doubleValue(), b.m_customDataItems[i].m_value.doubleValue());
    }
    EXPECT_EQ(a.m_linkState, b.m_linkState);
    EXPECT_EQ(a.m_dataLinkId, b.m_dataLinkId);
    EXPECT_EQ(a.m_linkedRowCount, b.m_linkedRowCount);
    EXPECT_EQ(a.m_linkedColumnCount, b.m_linkedColumnCount);
    EXPECT_EQ(a.m_linkOption, b.m_linkOption);
    // The lengths are asserted before the loop because it indexes both arrays. A failed assertion
    // returns from this function only, so the calling test goes on to its next cell.
    ASSERT_EQ(a.m_contents.length(), b.m_contents.length());
    for (std::uint32_t k = 0; k < a.m_contents.length(); ++k)
    {
        SCOPED_TRACE(k);
        const WzCellContent& x = a.m_contents[k];
        const WzCellContent& y = b.m_contents[k];
        EXPECT_EQ(x.m_contentType, y.m_contentType);
        EXPECT_EQ(x.m_value.stringValue(), y.m_value.stringValue());
        // The object id is compared just for the types 2 and 4. The rich cell sets an id on its
        // field and block contents and leaves it alone on the others.
        if (x.m_contentType == 2 || x.m_contentType == 4)
        {
            EXPECT_EQ(x.m_objectId, y.m_objectId);
        }
        EXPECT_EQ(x.m_hasContentFormat, y.m_hasContentFormat);
        // A content filed without its format must come back with the default height. In the rich
        // cell the type 3 content holds 9.0 with its format flag at 0, so the default is expected
        // and not 9.0.
        EXPECT_EQ(y.format().m_textHeight, x.m_hasContentFormat ? x.format().m_textHeight : WzContentFormat().m_textHeight);
        EXPECT_EQ(x.format().m_alignment, y.format().m_alignment);
        ASSERT_EQ(x.m_attributeValues.length(), y.m_attributeValues.length());
        // For the rich block content the source ordinals 3 and 7 are expected back as 1 and 2, in
        // the same order as the texts A and B.
        for (std::uint32_t i = 0; i < x.m_attributeValues.length(); ++i)
        {
            EXPECT_EQ(x.m_attributeValues[i].m_text, y.m_attributeValues[i].m_text);
            // Positions are filed, not the ordinals.
            EXPECT_EQ(y.m_attributeValues[i].m_ordinal, std::int32_t(i + 1));
        }
    }
    EXPECT_EQ(a.format().m_textHeight, b.format().m_textHeight);
    EXPECT_EQ(a.m_cellStyleId, b.m_cellStyleId);
    EXPECT_EQ(a.m_hasGeometry, b.m_hasGeometry);
    EXPECT_EQ(a.m_geometryValue91, b.m_geometryValue91);
    EXPECT_EQ(a.m_geometryValue40, b.m_geometryValue40);
    EXPECT_EQ(a.m_geometryValue41, b.m_geometryValue41);
    // DWG keeps the items and not the DXF count; DXF the count, not the items.
    EXPECT_EQ(b.m_geometryCount92, dxf ? a.m_geometryCount92 : 0);
    EXPECT_EQ(b.m_geometryItems.length(), dxf ? 0u : a.m_geometryItems.length());
    // The length check above does not stop the function when it fails, so the length is tested
    // again here before index 1 is used.
    if (!dxf && b.m_geometryItems.length() == 2)
    {
        EXPECT_EQ(b.m_geometryItems[1].value95, 11);
    }
}

// Gives each test a new drawing holding one object whose id can serve as a reference target, a
// richly filled table content to file, and the comparison of that content with what was read back.
class TableDataFilingTest : public DwgLoadFixture
{
protected:
    void SetUp() override
    {
        DwgLoadFixture::SetUp();
        m_pDb = newDrawing();
        WzDbTableContentPtr p = WzDbTableContent::createObject();
        // The object must belong to the drawing before its id is of use: file-kind filers write
        // the id as a handle and find it again through this drawing. That it is a table content
        // does not matter, as the tests compare the id alone.
        m_someId = m_pDb->addObject(p.get());
    }
    void TearDown() override
    {
        // The drawing is released before the base fixture is torn down, the reverse of the order
        // in SetUp.
        m_pDb = WzDbDatabasePtr();
        DwgLoadFixture::TearDown();
    }

    // A 2 x 3 content with a rich cell, formats, ranges and a style id.
    WzDbTableContentPtr richContent()
    {
        WzDbTableContentPtr p = WzDbTableContent::createObject();
        // The grid is sized first, because the cell, column and row indexes used below must exist.
        // The rich cell goes to 1,2, the last of the six, so a reader that loses its place in an
        // earlier cell, row or column is likely to spoil it.
        p->setSize(2, 3);
        WzDbLinkedTableDataImpl* d = WzDbLinkedTableDataImpl::of(p.get());
        *d->cellAt(1, 2) = tdfRichCell(m_someId);
        d->m_name = WzString(u"name");
        d->m_description = WzString(u"description");
        d->m_columns[1].m_name = WzString(u"second");
        d->m_columns[1].m_width = 3.5;
        d->m_columns[2].m_customData = 12;
        d->m_columns[2].m_cellStyleId = 4;
        d->m_columns[2].m_format.m_textHeight = 0.6;
        // The data flag is set beside the height here, and likewise on the formats of the rich
        // cell, row 1 and the table, so that these formats count as holding data when they are
        // filed.
        d->m_columns[2].m_format.m_hasData = 1;
        d->m_rows[1].m_height = 0.8;
        d->m_rows[0].m_cellStyleId = 2;
        d->m_rows[0].m_customData = -8;
        d->m_rows[1].m_format.m_textHeight = 0.7;
        d->m_rows[1].m_format.m_hasData = 1;
        WzCustomDataItem item;
        item.m_key = WzString(u"rk");
        item.m_value.setDouble(-4.5);
        // Row 1 gets one custom item and column 0 gets two, while the other rows and columns have
        // none. Item counts filed with the wrong record would therefore show in expectSameItems.
        d->m_rows[1].m_customDataItems.append(item);
        d->m_columns[0].m_customDataItems.append(item);
        d->m_columns[0].m_customDataItems.append(item);
        d->m_tableFormat.m_hasData = 1;
        d->m_tableFormat.m_formatFlags = 0x10000;
        // The style id points at the fixture's table content, not at a table style. It is enough
        // for filing, since the comparison asks for the same id and opens nothing.
        d->m_tableStyleId = m_someId;
        // The first range spans the whole of row 0, columns 0 to 2. The next starts at row -1 and
        // ends at column 2147483647, far outside the 2 x 3 grid; the comparison asks only that
        // whatever the source holds after both calls comes back equal.
        p->merge(tdfRange(0, 0, 0, 2));
        p->merge(tdfRange(-1, 5, 7, 2147483647));
        return p;
    }

    // The arguments are first row, first column, last row and last column, with both ends
    // included: 0, 0, 0, 2 means three cells of row 0. They are stored as given, without ordering
    // or range checks, which lets a test build a range outside its grid.
    static WzCellRange tdfRange(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d)
    {
        WzCellRange r;
        r.m_minRow = a;
        r.m_minColumn = b;
        r.m_maxRow = c;
        r.m_maxColumn = d;
        return r;
    }

    // layers: 1 the linked table data's own records, 2 with the formatted
    // layer, 3 with the table content's style.
    void expectSameContent(const WzDbObject* pA, const WzDbObject* pB, bool dxf, int layers = 3)
    {
        // The first object is the source and the second the one read back, the order
        // tdfExpectSameCell needs. Both may be of any of the three layer classes, since the data
        // is reached through the shared implementation and not through the class.
        WzDbLinkedTableDataImpl* a = WzDbLinkedTableDataImpl::of(pA);
        WzDbLinkedTableDataImpl* b = WzDbLinkedTableDataImpl::of(pB);
        EXPECT_EQ(a->m_name, b->m_name);
        EXPECT_EQ(a->m_description, b->m_description);
        // The sizes are asserted because the loops below index both sides by the source's counts.
        // The assertion ends this comparison only, not the test that called it.
        ASSERT_EQ(a->numRows(), b->numRows());
        ASSERT_EQ(a->numColumns(), b->numColumns());
        ASSERT_EQ(a->m_columns.length(), b->m_columns.length());
        for (std::uint32_t c = 0; c < a->m_columns.length(); ++c)
        {
            EXPECT_EQ(a->m_columns[c].m_name, b->m_columns[c].m_name);
            EXPECT_EQ(a->m_columns[c].m_width, b->m_columns[c].m_width);
            EXPECT_EQ(a->m_columns[c].m_customData, b->m_columns[c].m_customData);
            EXPECT_EQ(a->m_columns[c].m_cellStyleId, b->m_columns[c].m_cellStyleId);
            EXPECT_EQ(a->m_columns[c].m_format.m_textHeight, b->m_columns[c].m_format.m_textHeight);
            expectSameItems(a->m_columns[c].m_customDataItems, b->m_columns[c].m_customDataItems);
        }
        for (std::int32_t r = 0; r < a->numRows(); ++r)
        {
            EXPECT_EQ(a->m_rows[std::uint32_t(r)].m_height, b->m_rows[std::uint32_t(r)].m_height);
            EXPECT_EQ(a->m_rows[std::uint32_t(r)].m_cellStyleId, b->m_rows[std::uint32_t(r)].m_cellStyleId);
            EXPECT_EQ(a->m_rows[std::uint32_t(r)].m_customData, b->m_rows[std::uint32_t(r)].m_customData);
            EXPECT_EQ(a->m_rows[std::uint32_t(r)].m_format.m_textHeight, b->m_rows[std::uint32_t(r)].m_format.m_textHeight);
            expectSameItems(a->m_rows[std::uint32_t(r)].m_customDataItems, b->m_rows[std::uint32_t(r)].m_customDataItems);
            for (std::int32_t c = 0; c < a->numColumns(); ++c)
            {
                SCOPED_TRACE(std::to_string(r) + "," + std::to_string(c));
                // The dxf flag matters only in here, where it chooses which part of the geometry
                // is expected to survive.
                tdfExpectSameCell(*a->cellAt(r, c), *b->cellAt(r, c), dxf);
            }
        }
        // A lower layer's class is not expected to file the records that follow, so the comparison
        // stops here for layer 1 and before the table style for layer 2.
        if (layers < 2) return;
        EXPECT_EQ(a->m_tableFormat.m_formatFlags, b->m_tableFormat.m_formatFlags);
        ASSERT_EQ(a->m_mergedRanges.length(), b->m_mergedRanges.length());
        for (std::uint32_t i = 0; i < a->m_mergedRanges.length(); ++i)
            EXPECT_TRUE(a->m_mergedRanges[i] == b->m_mergedRanges[i]);
        if (layers < 3) return;
        EXPECT_EQ(a->m_tableStyleId, b->m_tableStyleId);
    }

    // Values are compared as doubles, which suits the items of the rich content. An item holding a
    // string needs a check of its own, as the data link test does.
    static void expectSameItems(const WzCustomDataItemArray& a, const WzCustomDataItemArray& b)
    {
        ASSERT_EQ(a.length(), b.length());
        for (std::uint32_t i = 0; i < a.length(); ++i)
        {
            EXPECT_EQ(a[i].m_key, b[i].m_key);
            EXPECT_EQ(a[i].m_value.doubleValue(), b[i].m_value.doubleValue());
        }
    }

    WzDbDatabasePtr m_pDb;
    // Id of the object added in SetUp. It stands wherever the tests need a reference: data link,
    // field, block, table style and the ids of a data link object.
    WzDbObjectId m_someId;
};

TEST_F(TableDataFilingTest, DwgRoundTripsAtEveryVersionAndKind)
{
    const WzDbTableContentPtr p = richContent();
    struct Case
    {
        WzDbFiler::Kind kind;
        int version;
    } cases[] = {{WzDbFiler::CopyFiler, 33}, {WzDbFiler::FileFiler, 27}, {WzDbFiler::FileFiler, 29},
                 {WzDbFiler::FileFiler, 31}, {WzDbFiler::FileFiler, 25}};
    // One content is written for each case and read into a new object, so a field the reader skips
    // keeps its default and shows as a difference. The writer and the reader are given the same
    // kind and version, on which the record's layout depends.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.kind) + " at " + std::to_string(c.version));
        TdfDwgFiler w(c.kind, c.version, m_pDb.get());
        const WzUInt8Array bytes = tdfWrite(w, [&](WzDbDwgFiler* f) {
            WzDbLinkedTableDataImpl::of(p.get())->writeDwgContentData(f, true);
        });
        const WzDbTableContentPtr back = WzDbTableContent::createObject();
        TdfDwgFiler r(c.kind, c.version, m_pDb.get());
        tdfRead(r, bytes, [&](WzDbDwgFiler* f) { WzDbLinkedTableDataImpl::of(back.get())->readDwgContentData(f, true); });
        expectSameContent(p.get(), back.get(), false);
        const WzLinkedTableCell& cell = *WzDbLinkedTableDataImpl::of(back.get())->cellAt(1, 2);
        // The rich cell holds five contents, two of them fields, so the count rebuilt by the
        // reader must be 2.
        EXPECT_EQ(cell.m_fieldContentCount, 2);
        // The table entity's record carries field ids only in the newer files.
        const std::uint32_t ids = WzDbLinkedTableDataImpl::of(back.get())->m_fieldIds.length();
        // Of the cases above only the file kind at 31 meets the condition and expects two ids. The
        // file kind at 25, 27 and 29 and the copy kind at 33 expect none.
        EXPECT_EQ(ids, c.kind == WzDbFiler::FileFiler && c.version > 29 ? 2u : 0u);
    }
}

// Cells read one after another share the formats they hold alike, and
// files written from them are those they were read from.
TEST_F(TableDataFilingTest, ReadCellsShareTheFormatsTheyHoldAlike)
{
    // The 3 x 4 grid is laid out so that neighbours are alike in some places and differ in others.
    // Row 0 is plain but for cell 0,2; row 1 has the rotations 0.25, 0.25, 0.5, 0.5; row 2 has 0.5
    // throughout.
    WzDbTableContentPtr p = WzDbTableContent::createObject();
    p->setSize(3, 4);
    WzDbLinkedTableDataImpl* d = WzDbLinkedTableDataImpl::of(p.get());
    for (std::int32_t r = 0; r < 3; ++r)
        for (std::int32_t c = 0; c < 4; ++c)
        {
            WzLinkedTableCell& cell = *d->cellAt(r, c);
            cell.m_contents.setLogicalLength(1);
            cell.m_contents[0].m_value.setString(WzString(u"text"));
            if (r == 2) cell.m_contents[0].formatForWrite().m_alignment = 5;
            // The cells of row 0 keep their untouched formats here, so that sharing of default
            // formats is tested as well as sharing of filled ones.
            if (r == 0) continue;
            WzTableFormat& f = cell.formatForWrite();
            f.m_hasData = 1;
            f.m_overrideFlags = 0x4;
            // Row 1 turns its first two cells otherwise than the others.
            f.m_rotation = r == 1 && c < 2 ? 0.25 : 0.5;
        }
    // Cell 0,2 now differs from both its neighbours. Cell 0,3 is alike with 0,1 but not with the
    // cell read just before it, and is therefore expected not to share with 0,2.
    d->cellAt(0, 2)->formatForWrite().m_hasData = 1;
    d->cellAt(0, 2)->formatForWrite().m_textHeight = 0.5;
    const auto expectShared = [](const WzDbLinkedTableDataImpl* b) {
        // Compares a cell with its left neighbour, so the column must be at least 1. Sharing is
        // asked of the holder itself: two equal but separate formats would not count.
        const auto shares = [&](std::int32_t r, std::int32_t c) {
            return b->cellAt(r, c)->m_sharedFormat.sharesWith(b->cellAt(r, c - 1)->m_sharedFormat);
        };
        const auto contentShares = [&](std::int32_t r, std::int32_t c) {
            return b->cellAt(r, c)->m_contents[0].m_sharedFormat.sharesWith(
                b->cellAt(r, c - 1)->m_contents[0].m_sharedFormat);
        };
        // The pattern follows the grid: in row 1 the rotations 0.25, 0.25, 0.5, 0.5 give shared,
        // not shared, shared for columns 1 to 3.
        EXPECT_TRUE(shares(0, 1));
        EXPECT_FALSE(shares(0, 2));
        EXPECT_FALSE(shares(0, 3));
        EXPECT_TRUE(shares(1, 1));
        EXPECT_FALSE(shares(1, 2));
        EXPECT_TRUE(shares(1, 3));
        EXPECT_TRUE(shares(2, 3));
        // The format of a content is shared apart from that of its cell: the contents at 0,2 and
        // 0,3 are alike although the two cells' own formats differ.
        EXPECT_TRUE(contentShares(0, 3));
        EXPECT_TRUE(contentShares(2, 1));
        // Sharing alone would also be found if a wrong format had been shared, so the values on
        // both sides of each break are checked too.
        EXPECT_EQ(b->cellAt(1, 1)->format().m_rotation, 0.25);
        EXPECT_EQ(b->cellAt(1, 2)->format().m_rotation, 0.5);
        EXPECT_EQ(b->cellAt(0, 2)->format().m_textHeight, 0.5);
        EXPECT_EQ(b->cellAt(0, 3)->format().m_textHeight, WzContentFormat().m_textHeight);
        EXPECT_EQ(b->cellAt(2, 3)->m_contents[0].format().m_alignment, 5u);
    };
    TdfDwgFiler w(WzDbFiler::FileFiler, 31, m_pDb.get());
    const WzUInt8Array bytes =
        tdfWrite(w, [&](WzDbDwgFiler* f) { WzDbLinkedTableDataImpl::of(p.get())->writeDwgContentData(f, true); });
    const WzDbTableContentPtr back = WzDbTableContent::createObject();
    TdfDwgFiler r(WzDbFiler::FileFiler, 31, m_pDb.get());
    tdfRead(r, bytes, [&](WzDbDwgFiler* f) { WzDbLinkedTableDataImpl::of(back.get())->readDwgContentData(f, true); });
    {
        SCOPED_TRACE("DWG");
        expectShared(WzDbLinkedTableDataImpl::of(back.get()));
    }
    TdfDwgFiler again(WzDbFiler::FileFiler, 31, m_pDb.get());
    const WzUInt8Array rewritten =
        tdfWrite(again, [&](WzDbDwgFiler* f) { WzDbLinkedTableDataImpl::of(back.get())->writeDwgContentData(f, true); });
    // Equal bytes show that sharing exists only in memory: cells that share a format are still
    // written out in full, each with its own copy.
    EXPECT_TRUE(rewritten == bytes);
    // Written, a shared format is that cell's alone.
    back->setTextHeight(1, 2, -1, 0.9);
    // Cells 1,2 and 1,3 shared one format until the height was set on the first. The default
    // height still found at 1,3 shows that the write separated them instead of changing the common
    // format.
    EXPECT_EQ(back->textHeight(1, 2), 0.9);
    EXPECT_EQ(back->textHeight(1, 3), WzContentFormat().m_textHeight);

    // The DXF pass starts again from the source table and not from the one read from DWG, whose
    // height at 1,2 has just been changed.
    WzDxfGroupFiler filer;
    filer.setDatabase(m_pDb.get());
    p->writeDxfFields(&filer);
    filer.rewind();
    const WzDbTableContentPtr fromDxf = WzDbTableContent::createObject();
    EXPECT_EQ(fromDxf->readDxfFields(&filer), eOk);
    SCOPED_TRACE("DXF");
    expectShared(WzDbLinkedTableDataImpl::of(fromDxf.get()));
}

// Sizes are compared as differences from a plain cell, so the test depends only on the parts a
// condition adds and not on the length of the whole record.
TEST_F(TableDataFilingTest, DwgCellRecordFilesOnlyWhatItsConditionsAsk)
{
    WzLinkedTableCell plain;
    WzLinkedTableCell withOther = plain;
    WzCellContent other;
    other.m_contentType = 3;
    other.m_hasContentFormat = 0;
    withOther.m_contents.append(other);
    WzDbTableContentPtr p = WzDbTableContent::createObject();
    // This empty table only lends its writer. The cells measured are passed in as arguments and
    // are not part of its grid.
    WzDbLinkedTableDataImpl* impl = WzDbLinkedTableDataImpl::of(p.get());
    const auto bits = [&](const WzLinkedTableCell& cell) {
        return tdfBits(33, [&](WzDbDwgFiler* f) { impl->writeDwgCell(f, cell); });
    };
    // A type 3 content: its type (BL 3: 10 bits), its attribute count (BL 0:
    // 2), the int16 flag 0 (2), and the content count grows from BL 0 to BL 1
    // (8 more).
    EXPECT_EQ(bits(withOther) - bits(plain), 22u);
    // A link adds its four items only with a link state.
    WzLinkedTableCell linked = plain;
    // The row count is set while the link state is still that of a plain cell. An equal size shows
    // that the state, and not the presence of link data, decides whether the items are filed.
    linked.m_linkedRowCount = 5;
    EXPECT_EQ(bits(linked), bits(plain));
    linked.m_linkState = WzLinkedTableCell::kLinkAnchor;
    // Only a lower bound is asked, as the exact width of the four link items is not what this test
    // is about.
    EXPECT_GT(bits(linked), bits(plain) + 8);
    // No geometry: the record ends with the flag.
    WzLinkedTableCell items = plain;
    // The geometry flag stays unset although items and a value are present. The writer must go by
    // the flag, so these three items add no bits.
    items.m_geometryItems.setLogicalLength(3);
    items.m_geometryValue40 = 4.0;
    EXPECT_EQ(bits(items), bits(plain));
}

// The group list is inspected before it is read back, so that a block missing on both the writing
// and the reading side would still be noticed.
TEST_F(TableDataFilingTest, DxfRoundTripKeepsTheBlocksAndDropsTheGeometryItems)
{
    const WzDbTableContentPtr p = richContent();
    WzDxfGroupFiler filer;
    filer.setDatabase(m_pDb.get());
    p->writeDxfFields(&filer);
    // Every column, row and cell carries its three blocks.
    int cellBlocks = 0, linkAnchors = 0;
    for (const WzResBufPtr& g : filer.groups())
    {
        if (g->typeCode() == 1 && g->stringValue() == WzString(u"TABLECELL_BEGIN")) ++cellBlocks;
        // A group is counted by code and value alone, without looking at the block it stands in.
        // That is why the link is checked below with a lower bound, while the cell markers must be
        // exactly 2 x 3 = 6.
        if (g->typeCode() == 92 && g->int32Value() == 1) ++linkAnchors;
    }
    EXPECT_EQ(cellBlocks, 6);
    EXPECT_GE(linkAnchors, 1);
    // Writing leaves the list at its end, so it is set back to the first group before it is read.
    filer.rewind();
    const WzDbTableContentPtr back = WzDbTableContent::createObject();
    EXPECT_EQ(back->readDxfFields(&filer), eOk);
    expectSameContent(p.get(), back.get(), true);
    // The state is checked as a plain number as well, so the test would notice if the value of the
    // anchor constant itself changed.
    EXPECT_EQ(WzDbLinkedTableDataImpl::of(back.get())->cellAt(1, 2)->m_linkState, 3);
}

// Rows of unequal length (left open by the formats) are completed at the end
// of a read: the width is that of the longest row or the column records.
TEST_F(TableDataFilingTest, RaggedRowsAreMadeRectangular)
{
    // The arrays are sized directly, past setSize, to get rows of 2, 3 and 1 cells beside two
    // column records.
    WzDbTableContentPtr p = WzDbTableContent::createObject();
    WzDbLinkedTableDataImpl* d = WzDbLinkedTableDataImpl::of(p.get());
    d->m_columns.setLogicalLength(2);
    d->m_rows.setLogicalLength(3);
    d->m_rows[0].m_cells.setLogicalLength(2);
    d->m_rows[1].m_cells.setLogicalLength(3);
    d->m_rows[2].m_cells.setLogicalLength(1);
    // The note sits in the one cell that lies beyond the two columns. If the reader cut rows to
    // the column count instead of widening the grid, the note would be lost.
    d->m_rows[1].m_cells[2].m_note = WzString(u"kept");
    // DWG writes the width of row 0 for every row: a longer row is refused.
    {
        TdfDwgFiler w(WzDbFiler::CopyFiler, 33, nullptr);
        WzUInt8Array bytes;
        w.openWrite(bytes);
        // The stream is opened by hand in a block of its own, because the write is expected to
        // throw part of the way through and its bytes are of no use afterwards.
        EXPECT_EQ(thrownCode([&] { d->writeDwgData(&w, false); }), eInvalidIndex);
    }
    // The DXF blocks carry each row's own count.
    WzDxfGroupFiler filer;
    d->writeDxfData(&filer);
    filer.rewind();
    const WzDbTableContentPtr back = WzDbTableContent::createObject();
    WzDbLinkedTableDataImpl* b = WzDbLinkedTableDataImpl::of(back.get());
    // The width becomes the largest of 2 columns and rows of 2, 3 and 1 cells, which is 3. The
    // read thus adds one column record, one cell to row 0 and two cells to row 2.
    b->readDxfData(&filer);
    EXPECT_EQ(b->m_columns.length(), 3u);
    for (std::uint32_t r = 0; r < 3; ++r) EXPECT_EQ(b->m_rows[r].m_cells.length(), 3u) << r;
    EXPECT_EQ(b->cellAt(1, 2)->m_note, WzString(u"kept"));

    // The same grid in DWG, row by row with its own counts.
    TdfDwgFiler w(WzDbFiler::CopyFiler, 33, nullptr);
    const WzUInt8Array bytes = tdfWrite(w, [&](WzDbDwgFiler* f) {
        // The record is written by hand because writeDwgData refuses such rows. The order of the
        // values must follow what readDwgData expects: two columns first, then three rows, each
        // starting with its own cell count.
        f->writeInt32(2);
        for (int c = 0; c < 2; ++c)
        {
            f->writeString(WzString());
            f->writeInt32(0);
            f->writeInt32(0);
            WzTableFormat().writeDwg(f);
            f->writeInt32(0);
            f->writeDouble(1.0);
        }
        f->writeInt32(3);
        for (const std::uint32_t cells : {2u, 3u, 1u})
        {
            f->writeInt32(std::int32_t(cells));
            // Each cell is a full record of an empty cell, written through the ordinary cell
            // writer so that this part need not be spelled out here. The table it is called on
            // only lends the method.
            for (std::uint32_t c = 0; c < cells; ++c) d->writeDwgCell(f, WzLinkedTableCell());
            // After its cells a row closes with its custom data, a 0, its format, its cell style
            // id and its height, the same order as in DwgRowRefusedAtItsCellCountIsNotAdded.
            f->writeInt32(0);
            f->writeInt32(0);
            WzTableFormat().writeDwg(f);
            f->writeInt32(0);
            f->writeDouble(0.0);
        }
        f->writeInt32(0);
    });
    const WzDbTableContentPtr fromDwg = WzDbTableContent::createObject();
    TdfDwgFiler r(WzDbFiler::CopyFiler, 33, nullptr);
    tdfRead(r, bytes, [&](WzDbDwgFiler* f) { WzDbLinkedTableDataImpl::of(fromDwg.get())->readDwgData(f, false); });
    WzDbLinkedTableDataImpl* g = WzDbLinkedTableDataImpl::of(fromDwg.get());
    EXPECT_EQ(g->m_columns.length(), 3u);
    // Without the completion at the end of the read the rows would keep 2, 3 and 1 cells, and an
    // index such as 0,2 would lie outside its row.
    for (std::uint32_t row = 0; row < 3; ++row) EXPECT_EQ(g->m_rows[row].m_cells.length(), 3u) << row;
}

TEST_F(TableDataFilingTest, HostileCountsEndInAReportedError)
{
    // DXF: a row count of 2147483647 sizes nothing; the one row given is read.
    {
        WzDxfGroupFiler filer;
        filer.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbLinkedTableData")));
        filer.append(WzResBuf::newInt32Buffer(90, std::int32_t(0)));
        filer.append(WzResBuf::newInt32Buffer(91, std::int32_t(2147483647)));
        filer.append(WzResBuf::newStringBuffer(301, WzString(u"ROW")));
        filer.append(WzResBuf::newStringBuffer(1, WzString(u"LINKEDTABLEDATAROW_BEGIN")));
        // The oversized number is repeated inside the row's own block. The row must still be read
        // through to its height, without anything being sized by that number.
        filer.append(WzResBuf::newInt32Buffer(90, std::int32_t(2147483647)));
        filer.append(WzResBuf::newStringBuffer(1, WzString(u"TABLEROW_BEGIN")));
        filer.append(WzResBuf::newDoubleBuffer(40, 2.0));
        filer.append(WzResBuf::newStringBuffer(309, WzString(u"TABLEROW_END")));
        const WzDbLinkedTableDataPtr p = WzDbLinkedTableData::createObject();
        // The marker is read once to check the list and then pushed back, since atSubclassData
        // looks for it as the next group.
        ASSERT_TRUE(filer.nextGroupCode() == 100);
        filer.pushBackGroup();
        ASSERT_TRUE(filer.atSubclassData(WzString(u"AcDbLinkedTableData")));
        WzDbLinkedTableDataImpl* d = WzDbLinkedTableDataImpl::of(p.get());
        d->readDxfData(&filer);
        EXPECT_EQ(d->numRows(), 1);
        // The height comes from the table row block, the last thing in the list. Finding 2.0 shows
        // that the reader got past both huge numbers to the end.
        EXPECT_EQ(d->m_rows[0].m_height, 2.0);
    }
    // DXF: a marker beyond its count is 28.
    for (const char16_t* marker : {u"COLUMN", u"ROW"})
    {
        WzDxfGroupFiler filer;
        filer.append(WzResBuf::newInt32Buffer(90, std::int32_t(0)));
        filer.append(WzResBuf::newInt32Buffer(91, std::int32_t(0)));
        // The column marker is filed under group 300 and the row marker under 301. Both announced
        // counts are 0, so the first marker is already one too many.
        filer.append(WzResBuf::newStringBuffer(marker[0] == u'C' ? 300 : 301, WzString(marker)));
        const WzDbLinkedTableDataPtr p = WzDbLinkedTableData::createObject();
        EXPECT_EQ(thrownCode([&] { WzDbLinkedTableDataImpl::of(p.get())->readDxfData(&filer); }), eInvalidIndex);
    }
    // DWG: counts above the bits left are 83 before anything is sized.
    for (const std::int32_t count : {1000000, 2147483647, -1})
    {
        TdfDwgFiler w(WzDbFiler::CopyFiler, 33, nullptr);
        const WzUInt8Array bytes = tdfWrite(w, [&](WzDbDwgFiler* f) {
            // No columns and one row are announced, and the stream ends right after that row's
            // cell count. Even the count of one million is therefore more than the data can hold,
            // and -1 must be refused as well.
            f->writeInt32(0);
            f->writeInt32(1);
            f->writeInt32(count);  // cells of the one row
        });
        const WzDbLinkedTableDataPtr p = WzDbLinkedTableData::createObject();
        TdfDwgFiler r(WzDbFiler::CopyFiler, 33, nullptr);
        EXPECT_EQ(thrownCode([&] {
                      tdfRead(r, bytes, [&](WzDbDwgFiler* f) { WzDbLinkedTableDataImpl::of(p.get())->readDwgData(f, false); });
                  }),
                  eObjectImproperlyRead)
            << count;
    }
}

TEST_F(TableDataFilingTest, TemplatesAndDataLinksWriteAndReadBack)
{
    // The template files as the table content does, then its own marker.
    const WzDbTableContentPtr rich = richContent();
    const WzDbTableTemplatePtr tpl = WzDbTableTemplate::createObject();
    tpl->copyFrom(rich.get(), 0x1 | 0x1000000 | 0x2000000);
    {
        WzDxfGroupFiler filer;
        filer.setDatabase(m_pDb.get());
        tpl->writeDxfFields(&filer);
        // The template's own marker must be the very last group, so nothing may be written after
        // the part it has in common with a table content.
        EXPECT_EQ(filer.groups()[filer.groups().length() - 1]->stringValue(), WzString(u"AcDbTableTemplate"));
        filer.rewind();
        const WzDbTableTemplatePtr back = WzDbTableTemplate::createObject();
        EXPECT_EQ(back->readDxfFields(&filer), eOk);
        // Only the row count and one changed column width are sampled here. The fields themselves
        // are compared in the other round trips.
        EXPECT_EQ(back->numRows(), 2);
        EXPECT_EQ(back->columnWidth(1), 3.5);
    }

    const WzDbDataLinkPtr link = WzDbDataLink::createObject();
    WzDbDataLinkImpl* l = static_cast<WzDbDataLinkImpl*>(WzDbObjectImpl::getImpl(link.get()));
    l->m_text1 = WzString(u"source");
    l->m_text304 = WzString(u"range");
    l->m_optionFlags = 0x8 | 0x2;
    l->m_value92 = 17;
    // Gives -4, -1, 2 and so on up to 17: eight different values with both signs, so a change of
    // order or a lost sign would be seen.
    for (int i = 0; i < 8; ++i) l->m_values170[i] = std::int16_t(i * 3 - 4);
    // The same id is added twice on purpose. Two are expected back, so a list that drops
    // duplicates would fail.
    l->m_objectIds.append(m_someId);
    l->m_objectIds.append(m_someId);
    WzCustomDataItem item;
    item.m_key = WzString(u"ADAPTER");
    item.m_value.setString(WzString(u"csv"));
    l->m_customDataItems.append(item);
    // Works on the implementation objects, because the values compared are set there directly. The
    // ids are checked by their number alone. The assertion on the item count returns from this
    // lambda only and guards the index on the line after it.
    const auto expectSameLink = [&](const WzDbDataLink* pBack) {
        const WzDbDataLinkImpl* b = static_cast<const WzDbDataLinkImpl*>(WzDbObjectImpl::getImpl(pBack));
        EXPECT_EQ(b->m_text1, l->m_text1);
        EXPECT_EQ(b->m_text304, l->m_text304);
        EXPECT_EQ(b->m_optionFlags, l->m_optionFlags);
        EXPECT_EQ(b->m_value92, 17);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(b->m_values170[i], l->m_values170[i]);
        EXPECT_EQ(b->m_objectIds.length(), 2u);
        ASSERT_EQ(b->m_customDataItems.length(), 1u);
        EXPECT_EQ(b->m_customDataItems[0].m_value.stringValue(), WzString(u"csv"));
    };
    {
        WzDxfGroupFiler filer;
        filer.setDatabase(m_pDb.get());
        link->writeDxfFields(&filer);
        filer.rewind();
        const WzDbDataLinkPtr back = WzDbDataLink::createObject();
        EXPECT_EQ(back->readDxfFields(&filer), eOk);
        // The custom data marker sets bit 0x8 again.
        expectSameLink(back.get());
    }
    {
        TdfDwgFiler w(WzDbFiler::CopyFiler, 33, m_pDb.get());
        const WzUInt8Array bytes = tdfWrite(w, [&](WzDbDwgFiler* f) { link->writeDwgFields(f); });
        const WzDbDataLinkPtr back = WzDbDataLink::createObject();
        TdfDwgFiler r(WzDbFiler::CopyFiler, 33, m_pDb.get());
        // The result code is checked inside the callback because tdfRead passes exceptions on but
        // returns nothing.
        tdfRead(r, bytes, [&](WzDbDwgFiler* f) { EXPECT_EQ(back->readDwgFields(f), eOk); });
        expectSameLink(back.get());
    }
}
// A data link's DXF read that meets a damaged group answers the error's code
// rather than throwing, keeping what it read before it: here a custom data
// item past the count its map announced.
TEST_F(TableDataFilingTest, DataLinkDxfReadAnswersADamagedGroupsCode)
{
    // The list opens with a sound text group and then a custom data map, so that there is
    // something read before the damage that can be kept.
    WzDxfGroupFiler filer;
    filer.setDatabase(m_pDb.get());
    filer.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbDataLink")));
    filer.append(WzResBuf::newStringBuffer(1, WzString(u"prices.xlsx")));
    filer.append(WzResBuf::newStringBuffer(305, WzString(u"CUSTOMDATA")));
    filer.append(WzResBuf::newStringBuffer(1, WzString(u"DATAMAP_BEGIN")));
    // The map announces no items, yet an item key follows. That first key is already past the
    // count and must end the read with the index error.
    filer.append(WzResBuf::newInt32Buffer(90, 0));
    filer.append(WzResBuf::newStringBuffer(300, WzString(u"ADAPTER")));
    filer.append(WzResBuf::newStringBuffer(0, WzString(u"ENDOBJ")));
    filer.rewind();
    const WzDbDataLinkPtr link = WzDbDataLink::createObject();
    WzResult result = eOk;
    // The result is assigned inside the check, so one call shows both that nothing was thrown and
    // which code was answered. It starts as eOk, so a call that failed to assign it would be
    // caught by the next check.
    EXPECT_NO_THROW(result = link->readDxfFields(&filer));
    EXPECT_EQ(result, eInvalidIndex);
    EXPECT_EQ(static_cast<WzDbDataLinkImpl*>(WzDbObjectImpl::getImpl(link.get()))->m_text1, WzString(u"prices.xlsx"));
}

// Every record kind of table data (columns, rows, cells, contents of every
// type with their attribute texts and formats, custom data items, the table
// format and merged ranges, the table style), filed by each layer's class
// through every filer kind, comes back field by field.
TEST_F(TableDataFilingTest, RecordsThroughEveryFilerKind)
{
    using namespace filer_kind_copies;
    WzDbDatabase* pDb = m_pDb.get();
    // One way of copying an object, with a name for the failure trace. The dxf flag tells
    // expectSameContent whether the geometry count or the geometry items should have survived.
    struct Case
    {
        const char* name;
        Copy copy;
        bool dxf;
    };
    // Each entry holds a ready copy function bound to its drawing, kind and version. The 13
    // entries run for each of the three classes below, which makes 39 copies.
    const Case cases[] = {
        {"R14 file stream", byStream(pDb, WzDbFiler::FileFiler, 21), false},
        {"2007 file stream", byStream(pDb, WzDbFiler::FileFiler, 27), false},
        {"2018 file stream", byStream(pDb, WzDbFiler::FileFiler, 33), false},
        {"copy-kind stream", byStream(pDb, WzDbFiler::CopyFiler, 33), false},
        {"undo-kind stream", byStream(pDb, WzDbFiler::UndoFiler, 33), false},
        {"page-kind stream", byStream(pDb, WzDbFiler::PageFiler, 23), false},
        {"id-translation stream", byStream(pDb, WzDbFiler::IdTranslationFiler, 33), false},
        {"copy filer", byCopyFiler(pDb), false},
        {"2000 DXF groups", byGroups(pDb, WzDbFiler::FileFiler, 23), true},
        {"bag groups", byGroups(pDb, WzDbFiler::BagFiler, 33), true},
        {"2000 ASCII DXF", byAsciiDxf(pDb, 23), true},
        {"2018 ASCII DXF", byAsciiDxf(pDb, 33), true},
        {"2018 binary DXF", byBinaryDxf(pDb, 33), true},
    };
    // A class to test, a function that makes an empty object of it, and the highest layer of
    // records it files, in the numbering expectSameContent uses.
    struct Layer
    {
        const char* name;
        std::function<WzDbObjectPtr()> make;
        int layers;
    };
    const Layer classes[] = {
        {"linked table data", [] { return WzDbObjectPtr(WzDbLinkedTableData::createObject()); }, 1},
        {"formatted table data", [] { return WzDbObjectPtr(WzDbFormattedTableData::createObject()); }, 2},
        {"table content", [] { return WzDbObjectPtr(WzDbTableContent::createObject()); }, 3},
    };
    const WzDbTableContentPtr rich = richContent();
    const WzDbLinkedTableDataImpl* source = WzDbLinkedTableDataImpl::of(rich.get());
    for (const Layer& layer : classes)
    {
        // The source is built for each class, because the rich content itself is a table content.
        // Only the records the class is meant to file are copied in, so nothing is set that could
        // not come back.
        const WzDbObjectPtr from = layer.make();
        WzDbLinkedTableDataImpl* d = WzDbLinkedTableDataImpl::of(from.get());
        d->m_name = source->m_name, d->m_description = source->m_description;
        d->m_columns = source->m_columns, d->m_rows = source->m_rows;
        if (layer.layers >= 2) d->m_tableFormat = source->m_tableFormat, d->m_mergedRanges = source->m_mergedRanges;
        if (layer.layers >= 3) d->m_tableStyleId = source->m_tableStyleId;
        m_pDb->addObject(from.get());
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(layer.name) + " through " + c.name);
            // Each copy goes into a new object. Data left from an earlier case could otherwise
            // hide a record that this filer kind does not carry.
            const WzDbObjectPtr to = layer.make();
            m_pDb->addObject(to.get());
            // A failed copy stops the whole test here, as comparing a partly filled object would
            // only add failures that follow from the first.
            ASSERT_EQ(c.copy(from.get(), to.get()), eOk);
            expectSameContent(from.get(), to.get(), c.dxf, layer.layers);
            // The object's own filing carries the ids of its field contents.
            EXPECT_EQ(WzDbLinkedTableDataImpl::of(to.get())->m_fieldIds.length(), 2u);
        }
    }
}
// Each layer's DWG file record of rich table data, cut short at any byte,
// is refused (thrown or answered as an error), never taken as read.
TEST_F(TableDataFilingTest, RecordsCutShortAreRefused)
{
    const WzDbTableContentPtr rich = richContent();
    const WzDbLinkedTableDataImpl* source = WzDbLinkedTableDataImpl::of(rich.get());
    const std::function<WzDbObjectPtr()> makers[] = {
        [] { return WzDbObjectPtr(WzDbLinkedTableData::createObject()); },
        [] { return WzDbObjectPtr(WzDbFormattedTableData::createObject()); },
        [] { return WzDbObjectPtr(WzDbTableContent::createObject()); },
    };
    for (const auto& make : makers)
    {
        const WzDbObjectPtr from = make();
        WzDbLinkedTableDataImpl* d = WzDbLinkedTableDataImpl::of(from.get());
        // The merged ranges are set on all three classes alike. Nothing is compared field by field
        // in this test; the records only have to give the cuts many different places to fall.
        d->m_columns = source->m_columns, d->m_rows = source->m_rows, d->m_mergedRanges = source->m_mergedRanges;
        m_pDb->addObject(from.get());
        for (int version : {33})
        {
            SCOPED_TRACE(version);
            WzUInt8Array bytes;
            common_data_test::KindDwgFiler w(WzDbFiler::FileFiler, version, m_pDb.get());
            w.openWrite(bytes);
            from->writeDwgFields(&w);
            w.closeWrite();
            // Starts at 0, an empty record, and stops one byte short of the whole, which would be
            // a valid read. The prefix is rebuilt for each cut, so the work grows with the square
            // of the record's length.
            for (std::uint32_t cut = 0; cut < bytes.length(); ++cut)
            {
                WzUInt8Array part;
                for (std::uint32_t i = 0; i < cut; ++i) part.append(bytes[i]);
                common_data_test::KindDwgFiler r(WzDbFiler::FileFiler, version, m_pDb.get());
                r.openRead(part);
                const WzDbObjectPtr back = make();
                m_pDb->addObject(back.get());
                WzResult result = eOk;
                // A refusal may come in two ways: thrown, which thrownCode turns into a code, or
                // answered by the method. Either is enough, and only eOk from both means that a
                // cut record was accepted.
                const WzResult thrown = thrownCode([&] { result = back->readDwgFields(&r); });
                EXPECT_TRUE(thrown != eOk || result != eOk) << "cut at " << cut << " of " << bytes.length();
            }
        }
    }
}
// A column's formatted block without its marker is left unread: the
// column's table block after it is still the column's (it used to end the
// column, so that its 90 was taken as the column count and its 40 lost).
TEST_F(TableDataFilingTest, ColumnFormattedBlockWithoutItsMarkerKeepsTheTableBlock)
{
    // The two ways in which the formatted block can lack its marker: nothing at all between its
    // begin and end, or a group 300 with another text.
    const std::function<void(WzDxfGroupFiler&)> formattedStarts[] = {
        [](WzDxfGroupFiler&) {},
        [](WzDxfGroupFiler& f) { f.append(WzResBuf::newStringBuffer(300, WzString(u"OTHERFORMAT"))); },
    };
    for (const auto& start : formattedStarts)
    {
        WzDxfGroupFiler filer;
        filer.append(WzResBuf::newInt32Buffer(90, std::int32_t(1)));
        filer.append(WzResBuf::newStringBuffer(300, WzString(u"COLUMN")));
        filer.append(WzResBuf::newStringBuffer(1, WzString(u"LINKEDTABLEDATACOLUMN_BEGIN")));
        // Group 300 is the column's name here, while two groups earlier it announced the column.
        // Its meaning depends on the open block, so the blocks must be opened in the right order.
        filer.append(WzResBuf::newStringBuffer(300, WzString(u"named")));
        filer.append(WzResBuf::newStringBuffer(309, WzString(u"LINKEDTABLEDATACOLUMN_END")));
        filer.append(WzResBuf::newStringBuffer(1, WzString(u"FORMATTEDTABLEDATACOLUMN_BEGIN")));
        start(filer);
        filer.append(WzResBuf::newStringBuffer(309, WzString(u"FORMATTEDTABLEDATACOLUMN_END")));
        filer.append(WzResBuf::newStringBuffer(1, WzString(u"TABLECOLUMN_BEGIN")));
        // Inside the table block 90 is the column's cell style and 40 its width. Outside it the
        // first 90 of this list was the column count, which is why losing track of the block gives
        // a wrong table.
        filer.append(WzResBuf::newInt32Buffer(90, std::int32_t(7)));
        filer.append(WzResBuf::newDoubleBuffer(40, 2.5));
        filer.append(WzResBuf::newStringBuffer(309, WzString(u"TABLECOLUMN_END")));
        const WzDbLinkedTableDataPtr p = WzDbLinkedTableData::createObject();
        WzDbLinkedTableDataImpl* d = WzDbLinkedTableDataImpl::of(p.get());
        d->readDxfData(&filer);
        // Still one column, as announced. The assertion comes first because the checks below index
        // that column.
        ASSERT_EQ(d->m_columns.length(), 1u);
        EXPECT_EQ(d->m_columns[0].m_name, WzString(u"named"));
        EXPECT_EQ(d->m_columns[0].m_cellStyleId, 7);
        EXPECT_EQ(d->m_columns[0].m_width, 2.5);
    }
}
// The DXF groups of the rich data block and formatted layer, damaged one
// group at a time (dropped, doubled, swapped with the next, the list cut
// there): each read ends, whole or with a reported error, and what it read
// files again.
TEST_F(TableDataFilingTest, DxfBlocksDamagedGroupByGroupEndReadOrReported)
{
    const WzDbTableContentPtr p = richContent();
    const WzDbLinkedTableDataImpl* src = WzDbLinkedTableDataImpl::of(p.get());
    // Runs the whole series twice, first on the data block alone and then on the formatted layer,
    // and reads each list with the reader that matches its writer.
    for (const bool formatted : {false, true})
    {
        WzDxfGroupFiler written;
        written.setDatabase(m_pDb.get());
        if (formatted)
            src->writeFormattedDxfData(&written);
        else
            const_cast<WzDbLinkedTableDataImpl*>(src)->writeDxfData(&written);
        // This is a reference into the written list, so that filer must stay alive and unchanged
        // while the damaged lists are built from it.
        const WzArray<WzResBufPtr>& g = written.groups();
        const std::uint32_t n = g.length();
        for (std::uint32_t i = 0; i < n; ++i)
            for (int damage = 0; damage < 4; ++damage)
            {
                SCOPED_TRACE(std::to_string(formatted) + " group " + std::to_string(i) + " damage " + std::to_string(damage));
                WzDxfGroupFiler filer;
                filer.setDatabase(m_pDb.get());
                for (std::uint32_t j = 0; j < n; ++j)
                {
                    // Cutting keeps the groups before the chosen one. For group 0 nothing is left
                    // at all, and even an empty list must end in a read or a reported error.
                    if (damage == 3 && j == i) break;
                    if (damage == 0 && j == i) continue;
                    const std::uint32_t from = (damage == 2 && j + 1 < n && (j == i || j == i + 1)) ? (j == i ? i + 1 : i) : j;
                    filer.append(g[from]);
                    // The group has just been appended once as usual, so this second append puts
                    // its double directly after it.
                    if (damage == 1 && j == i) filer.append(g[j]);
                }
                const WzDbTableContentPtr q = WzDbTableContent::createObject();
                WzDbLinkedTableDataImpl* d = WzDbLinkedTableDataImpl::of(q.get());
                const WzResult read = thrownCode([&] {
                    if (formatted)
                        d->readFormattedDxfData(&filer);
                    else
                        d->readDxfData(&filer);
                });
                // Either the list is read or the index error is reported. Another code, even an
                // error, counts as a failure.
                EXPECT_TRUE(read == eOk || read == eInvalidIndex) << int(read);
                if (read != eOk) continue;
                // A read that reports success must have used up the list. Groups left over would
                // mean that the reader stopped early without saying so.
                EXPECT_TRUE(filer.atEndOfFile());
                TdfDwgFiler w(WzDbFiler::CopyFiler, 33, nullptr);
                // Filing again tests the table that was read for consistency. The DWG writer
                // refuses a row longer than the first, for instance, so a damaged read that left
                // ragged rows would be reported here.
                EXPECT_EQ(thrownCode([&] { tdfWrite(w, [&](WzDbDwgFiler* f) { d->writeFormattedDwgData(f, true); }); }), eOk);
            }
    }
}
// A row whose cell count cannot be read, or is more than the data left
// holds, is refused before it is added: the rows read before it stay, no
// empty row is left behind.
TEST_F(TableDataFilingTest, DwgRowRefusedAtItsCellCountIsNotAdded)
{
    const WzDbTableContentPtr p = richContent();
    const WzDbLinkedTableDataImpl* src = WzDbLinkedTableDataImpl::of(p.get());
    // The three ways in which the second row can fail right at its start: a count far too large, a
    // negative count, and no count at all.
    const std::function<void(WzDbDwgFiler*)> secondRowCounts[] = {
        [](WzDbDwgFiler* f) { f->writeInt32(2147483647); },
        [](WzDbDwgFiler* f) { f->writeInt32(-1); },
        [](WzDbDwgFiler*) {},  // the data ends before it
    };
    for (const auto& count : secondRowCounts)
    {
        TdfDwgFiler w(WzDbFiler::CopyFiler, 33, nullptr);
        const WzUInt8Array bytes = tdfWrite(w, [&](WzDbDwgFiler* f) {
            f->writeInt32(0);
            // Two rows are announced but only the first is complete. It must be one the reader
            // accepts, so that the failure falls on the second row's count.
            f->writeInt32(2);
            // The first row: the rich data's row 0 without columns, so no cells.
            f->writeInt32(0);
            f->writeInt32(src->m_rows[0].m_customData);
            f->writeInt32(0);
            src->m_rows[0].m_format.writeDwg(f);
            f->writeInt32(src->m_rows[0].m_cellStyleId);
            // The height differs from that of the source row, so the check at the end finds the
            // row written here and not a default one.
            f->writeDouble(0.25);
            count(f);
        });
        const WzDbLinkedTableDataPtr q = WzDbLinkedTableData::createObject();
        WzDbLinkedTableDataImpl* d = WzDbLinkedTableDataImpl::of(q.get());
        TdfDwgFiler r(WzDbFiler::CopyFiler, 33, nullptr);
        // Only a failure is asked, not a certain code, since a refused count and the end of the
        // data may be reported differently.
        EXPECT_NE(thrownCode([&] { tdfRead(r, bytes, [&](WzDbDwgFiler* f) { d->readDwgData(f, false); }); }), eOk);
        // The object is examined after the throw: it keeps the rows completed so far. A length of
        // 2 would mean that the second row had been added before its count was checked.
        ASSERT_EQ(d->m_rows.length(), 1u);
        EXPECT_EQ(d->m_rows[0].m_height, 0.25);
    }
}

// The same edits and copies on two tables, one whose formats are all made
// its records' own after every step: sharing must never show, in the
// formats or in the bytes filed. A difference is a write that reached a
// record it was not made for.
namespace
{
// Asking for a format to write gives its holder a copy of its own, so the calls are made for that
// effect and their results dropped. This covers the formats of cells and contents; those of rows,
// columns and the table are left as they are.
void tdUnshare(WzDbLinkedTableDataImpl* d)
{
    for (std::int32_t r = 0; r < d->numRows(); ++r)
        for (std::int32_t c = 0; c < d->numColumns(); ++c)
            if (WzLinkedTableCell* pCell = d->cellAt(r, c))
            {
                pCell->formatForWrite();
                for (std::uint32_t k = 0; k < pCell->m_contents.length(); ++k) pCell->m_contents[k].formatForWrite();
            }
}

WzCmColor tdIndexColor(std::int16_t index)
{
    WzCmColor color;
    color.setColorIndex(index);
    return color;
}

// Uses the sharing rule itself as the test of equality: two local holders are offered to each
// other and share only if the rule finds them alike. A field that rule overlooked would not show
// here, which is one reason the test compares the filed bytes as well.
bool tdAlike(const WzTableFormat& a, const WzTableFormat& b)
{
    WzSharedTableFormat first(a), second(b);
    first.shareIfAlike(second);
    return first.sharesWith(second);
}

// Returns the place of the first difference, or an empty text when there is none, so that a failed
// check names the spot. The sizes come first, since the loops use the counts of the first table
// for both.
std::string tdDifference(WzDbLinkedTableDataImpl* a, WzDbLinkedTableDataImpl* b)
{
    if (a->numRows() != b->numRows() || a->numColumns() != b->numColumns()) return "size";
    // Starting at -1 takes in the formats above the cells: row -1 stands for a whole column,
    // column -1 for a whole row, and both together for the table.
    for (std::int32_t r = -1; r < a->numRows(); ++r)
        for (std::int32_t c = -1; c < a->numColumns(); ++c)
        {
            const std::string at = std::to_string(r) + "," + std::to_string(c);
            const WzTableFormat* fa = a->formatAt(r, c);
            const WzTableFormat* fb = b->formatAt(r, c);
            // Two missing formats are alike; one missing on a single side is a difference. The
            // pointers must be checked before the formats are compared below.
            if (!fa || !fb)
            {
                if (bool(fa) != bool(fb)) return "format at " + at;
                continue;
            }
            if (!tdAlike(*fa, *fb)) return "format at " + at;
            // Contents belong to cells, so the row, column and table positions end here.
            if (r < 0 || c < 0) continue;
            const WzLinkedTableCell& ca = *a->cellAt(r, c);
            const WzLinkedTableCell& cb = *b->cellAt(r, c);
            if (ca.m_contents.length() != cb.m_contents.length()) return "contents at " + at;
            for (std::uint32_t k = 0; k < ca.m_contents.length(); ++k)
                if (!tdAlike(ca.m_contents[k].format(), cb.m_contents[k].format()))
                    return "content " + std::to_string(k) + " at " + at;
        }
    return "";
}
} // namespace

TEST_F(TableDataFilingTest, EditsThroughSharedFormatsReachOnlyTheirCell)
{
    // Both tables start from the same empty 4 x 3 grid. The first is edited as the code leaves it,
    // the second has its formats separated before the first step and after each one.
    const auto grid = [] {
        WzDbTableContentPtr p = WzDbTableContent::createObject();
        p->setSize(4, 3);
        return p;
    };
    // A copy through the DWG copy filer or DXF groups, as clones and undo
    // make them: read cells share what they hold alike.
    const auto copied = [&](const WzDbTableContentPtr& from, bool dxf) {
        WzDbTableContentPtr to = WzDbTableContent::createObject();
        if (dxf)
        {
            WzDxfGroupFiler filer;
            filer.setDatabase(m_pDb.get());
            from->writeDxfFields(&filer);
            filer.rewind();
            EXPECT_EQ(to->readDxfFields(&filer), eOk);
        }
        else
            EXPECT_EQ(filer_kind_copies::byCopyFiler(m_pDb.get())(from.get(), to.get()), eOk);
        return to;
    };
    // Files the table with the file kind at version 31. The bytes of both tables come from this
    // one function, so a difference lies in the data and not in the way it was filed.
    const auto filed = [&](const WzDbTableContentPtr& p) {
        TdfDwgFiler w(WzDbFiler::FileFiler, 31, m_pDb.get());
        return tdfWrite(w, [&](WzDbDwgFiler* f) { WzDbLinkedTableDataImpl::of(p.get())->writeDwgContentData(f, true); });
    };
    for (std::uint32_t seed = 1; seed <= 24; ++seed)
    {
        // The tables are built anew for each of the 24 seeds, so a failure can be followed from an
        // empty grid through at most 120 steps.
        WzDbTableContentPtr shared = grid(), alone = grid();
        tdUnshare(WzDbLinkedTableDataImpl::of(alone.get()));
        std::uint32_t state = seed * 2654435761u;
        // A small generator whose state wraps at 32 bits, so a seed gives the same steps on each
        // platform. The low 8 bits are dropped because in generators of this kind they repeat
        // soonest. The argument must not be 0; row and column counts can be passed because rows
        // are deleted only from 7 up and columns only from 6 up.
        const auto next = [&](std::uint32_t n) {
            state = state * 1664525u + 1013904223u;
            return (state >> 8) % n;
        };
        for (int step = 0; step < 120; ++step)
        {
            // Gives 0 to 19: the cases 0 to 18 are edits, and 19 falls to the default, which
            // copies the table. Adding a case or a draw shifts the sequence that follows and so
            // changes what each seed tests.
            const std::uint32_t op = next(20);
            const std::int32_t rows = shared->numRows(), columns = shared->numColumns();
            // Row and column run from -1 to the last index, so edits also reach whole rows, whole
            // columns and the table. The content index below is -1, 0 or 1, and some of these name
            // contents that do not exist.
            const std::int32_t r = std::int32_t(next(std::uint32_t(rows) + 1)) - 1;
            const std::int32_t c = std::int32_t(next(std::uint32_t(columns) + 1)) - 1;
            const std::int32_t k = std::int32_t(next(3)) - 1;
            // This second pair names a real cell, for the edits that make sense only on one, such
            // as setting a text.
            const std::int32_t r2 = std::int32_t(next(std::uint32_t(rows)));
            const std::int32_t c2 = std::int32_t(next(std::uint32_t(columns)));
            // Gives 0.25 to 1.125 in steps of 0.125. These values are exact in binary, so rounding
            // can't cause a difference.
            const double v = 0.25 + next(8) * 0.125;
            const std::uint32_t edges = 1u << next(6);
            // Spans the two drawn positions in either order, with -1 lifted to 0 for the start.
            // With r -1 and r2 2 the rows are 0 to 2; with c 2 and c2 0 the columns are 0 to 2.
            const WzCellRange range = tdfRange(std::min(r2, std::max(r, 0)), std::min(c2, std::max(c, 0)),
                                               std::max(r2, r), std::max(c2, c));
            // Takes the pointer itself by reference, because the copy step replaces the table with
            // another. Several cases draw further numbers, so the generator's state has to be the
            // same at each call.
            const auto apply = [&](WzDbTableContentPtr& p) {
                switch (op)
                {
                case 0: p->setTextHeight(r, c, k, v); break;
                case 1: p->setRotation(r, c, v, k); break;
                case 2: p->setScale(r, c, v, k); break;
                case 3: p->setAlignment(r, c, 1u + next(9)); break;
                case 4: p->setContentColor(r, c, tdIndexColor(std::int16_t(1 + next(7))), k); break;
                case 5: p->setBackgroundColor(r, c, tdIndexColor(std::int16_t(1 + next(7)))); break;
                case 6: p->setGridLineWeight(r, c, edges, std::int32_t(next(5)) * 5); break;
                case 7: p->setGridColor(r, c, edges, tdIndexColor(std::int16_t(1 + next(7)))); break;
                case 8: p->setMargin(r, c, 1u << next(6), v); break;
                case 9: p->setText(r2, c2, WzString(u"x")); break;
                case 10: p->setDataFormat(r2, c2, WzString(u"%lu2")); break;
                case 11: p->clearFormatOverrides(r, c); break;
                case 12:
                    // Keeps the row count between 4 and 8: below 7 one or two rows are added,
                    // otherwise one is removed. A drawn row 0 is replaced by 1, so the first row
                    // is not deleted. Columns are handled alike and stay between 3 and 6.
                    if (rows < 7) p->insertRowsAndInherit(r2, r2, 1 + std::int32_t(next(2)));
                    else p->deleteRows(r2 > 0 ? r2 : 1, 1);
                    break;
                case 13:
                    if (columns < 6) p->insertColumnsAndInherit(c2, c2, 1);
                    else p->deleteColumns(c2 > 0 ? c2 : 1, 1);
                    break;
                case 14:
                    // Copies one cell onto another of the same table, which may be the same cell.
                    // Source and target formats can be one shared record here, a place where a
                    // write could reach too far.
                    p->copyFrom(p.get(), 0, tdfRange(r2, c2, r2, c2), std::int32_t(next(std::uint32_t(rows))),
                                std::int32_t(next(std::uint32_t(columns))));
                    break;
                case 15: p->setLayoutCode(r2, c2, std::int32_t(next(3))); break;
                case 16: p->merge(range); break;
                case 17: p->unmerge(range); break;
                case 18:
                {
                    WzGridProperty line;
                    line.m_propertyFlags = WzGridProperty::kLineWeight | WzGridProperty::kColor;
                    line.m_lineWeight = std::int32_t(next(4)) * 9;
                    line.m_color = tdIndexColor(std::int16_t(1 + next(7)));
                    // One line property is written to all six edge bits of each cell in the range,
                    // so many cells are given equal values in a single call.
                    p->setGridProperties(range, 0x3f, line);
                    break;
                }
                // The table goes on as its own copy, read back from DXF or from the copy filer.
                // This matters most for the first table, as reading is what makes neighbouring
                // cells share; the second is separated again after the step.
                default: p = copied(p, next(2) == 1); break;
                }
            };
            // The state is kept so that both tables see the same draws inside the edit. Without
            // the reset below, the second would get another alignment, colour or insert count and
            // the two would differ for no fault of sharing.
            const std::uint32_t before = state;
            // An edit may be refused, for example for a content index that is not there. That is
            // allowed as long as both tables refuse it with the same code, and the steps go on
            // from whatever the refused edit left.
            const int thrownShared = thrownCode([&] { apply(shared); });
            state = before;
            const int thrownAlone = thrownCode([&] { apply(alone); });
            // Done after each step, even a refused one, because an edit, an insert or a copy may
            // have brought new sharing into the second table.
            tdUnshare(WzDbLinkedTableDataImpl::of(alone.get()));
            SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(step) + " op " + std::to_string(op));
            // Assertions are used so that the test stops at the first difference; the steps after
            // it would only compare tables that have already parted. The trace gives the seed,
            // step and operation needed to repeat it.
            ASSERT_EQ(thrownShared, thrownAlone);
            ASSERT_EQ(tdDifference(WzDbLinkedTableDataImpl::of(shared.get()), WzDbLinkedTableDataImpl::of(alone.get())),
                      "");
            ASSERT_TRUE(filed(shared) == filed(alone));
        }
    }
}
} // namespace table_data_filing_test
