// Fields, data tables and table geometry of real drawings: each loads as its
// class from DWG and DXF and matches its twin, reached by handle (fields and
// data tables) or from its table (geometry, whose handles differ between
// twins).

#include "fileio/DwgLoadFixture.h"

#include <filesystem>
#include <string>
#include <vector>

#include "database/fields/WzDbField.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/table/WzDbTable.h"
#include "database/table/WzDbTableImpl.h"
#include "database/tablevalues/WzDbDataTable.h"
#include "database/tablevalues/WzDbTableGeometry.h"
#include "runtime/values/WzResBuf.h"
#include "support/WzTestSupport.h"

namespace table_object_drawings_test
{
// Reaches an object by handle, through its table or as the first of its class, and turns it into a
// line-based text, so two twins are compared with one string comparison. The lookups give an empty
// pointer when nothing suitable is found, and the describe functions use their pointer unchecked,
// so a test asserts the pointer before describing it. What a describe function leaves out, such as
// the handle behind an id, is what twins may differ in.
class TableObjectDrawingsTest : public DwgLoadFixture
{
protected:
    static std::string drawing(const char* name) { return testdata() + "/drawings/" + name; }
    // Each test asks for one drawing and skips without it; the other drawings it reads are then
    // expected to exist, apart from the gh209_1 pair, which has its own check.
    static bool present(const char* name) { return std::filesystem::exists(drawing(name)); }

    template <class T>
    static WzSmartPtr<T> openAs(WzDbDatabase* pDb, std::uint64_t handle)
    {
        // A handle that the database cannot resolve gives a null id, which is caught here before
        // anything is opened.
        const WzDbObjectId id = pDb->getObjectId(false, WzDbHandle(handle));
        if (id.isNull()) return WzSmartPtr<T>();
        WzDbObjectPtr p = id.open(WzDb::kForRead);
        // The cast gives null for an object of another class, so a handle that loaded as something
        // else ends in the same empty pointer as a missing one and fails the caller's assertion.
        return WzSmartPtr<T>(dynamic_cast<T*>(p.get()));
    }

    // The geometry object the table names; the load erases the round-trip
    // record that owned it and keeps the object.
    static WzDbTableGeometryPtr geometryOfTable(WzDbDatabase* pDb, std::uint64_t tableHandle)
    {
        WzDbObjectPtr pObject = pDb->getObjectId(false, WzDbHandle(tableHandle)).open(WzDb::kForRead);
        auto* pTable = dynamic_cast<WzDbTable*>(pObject.get());
        // An object that did not load as a table gives an empty pointer instead of failing here;
        // TableGeometryMatchesItsTwins relies on that to try another way for some files.
        if (!pTable) return WzDbTableGeometryPtr();
        // The static cast needs the check above: the implementation object belongs to something
        // already proven to be a WzDbTable. The geometry's id is read from there and opened like
        // any other id.
        const auto* p = static_cast<const WzDbTableImpl*>(WzDbObjectImpl::getImpl(pTable));
        WzDbObjectPtr pGeometry = p->tableGeometryId.open(WzDb::kForRead);
        return WzDbTableGeometryPtr(dynamic_cast<WzDbTableGeometry*>(pGeometry.get()));
    }
    // The class names holding a text, of every object, for a failure's message.
    static std::string classesLike(WzDbDatabase* pDb, const char* part)
    {
        std::string out;
        // The walk is used for what the callback does to the text. Returning false selects no
        // object, so the result can be ignored.
        objectsByHandle(pDb, [&](WzDbObject* p) {
            const std::string name = wztest::narrow(p->dynamicClass()->className());
            if (name.find(part) != std::string::npos) out += name + " ";
            return false;
        });
        return out;
    }
    // The first object of class T the drawing holds, by handle.
    template <class T>
    static WzSmartPtr<T> firstOf(WzDbDatabase* pDb)
    {
        // Objects of classes derived from T pass this test too. The result keeps the objects while
        // the first of them is cast again.
        const auto found = objectsByHandle(pDb, [](WzDbObject* p) { return dynamic_cast<T*>(p) != nullptr; });
        return found.empty() ? WzSmartPtr<T>() : WzSmartPtr<T>(dynamic_cast<T*>(found.begin()->second.get()));
    }

    // A data table as text, cell by cell.
    static std::string describe(const WzDbDataTable* p)
    {
        // The shape comes first, as in "flags 0 columns 4 rows 180", so tables of different size
        // differ in their first line already.
        std::string out = "flags " + std::to_string(p->flags()) + " columns " + std::to_string(p->numColumns()) +
                          " rows " + std::to_string(p->numRows()) + "\n";
        for (std::uint32_t c = 0; c < p->numColumns(); ++c)
        {
            const WzDbDataColumnPtr column = p->getColumnAt(c);
            out += "column " + std::to_string(column->columnType()) + " " + wztest::narrow(column->columnName()) + ":";
            // The bound is the column's own cell count, not the table's row count, so a column of
            // another length shows as a shorter or longer line.
            for (std::uint32_t r = 0; r < column->numCells(); ++r)
            {
                const WzDbDataCellPtr cell = column->getCellAt(r);
                const WzFieldVariant& v = cell->value();
                out += " ";
                switch (v.kind())
                {
                case WzVariant::kInt32: out += std::to_string(v.asInt32()); break;
                // Six decimals are written: 0.1234567 and 0.1234569 both become 0.123457 and count
                // as equal.
                case WzVariant::kDouble: out += std::to_string(v.asDouble()); break;
                case WzVariant::kString: out += wztest::narrow(v.asString()); break;
                case WzVariant::kBool: out += v.asBool() ? "T" : "F"; break;
                case WzFieldVariant::kPoint3d:
                    out += std::to_string(v.asPoint3d().x) + "," + std::to_string(v.asPoint3d().y);
                    break;
                // An id is reduced to whether it is set, because twins may keep the same object
                // under different handles.
                case WzFieldVariant::kObjectId: out += v.asObjectId().isNull() ? "null" : "id"; break;
                // A kind without a case of its own still leaves a mark, so the number of cells in
                // the line stays right.
                default: out += "-"; break;
                }
            }
            out += "\n";
        }
        return out;
    }

    static std::string describe(const WzDbTableGeometry* p)
    {
        // The size comes first, then a line for each cell in row order, so this text is never
        // empty, even for a geometry without cells.
        std::string out = std::to_string(p->numRows()) + " x " + std::to_string(p->numColumns()) + "\n";
        for (std::int32_t r = 0; r < p->numRows(); ++r)
            for (std::int32_t c = 0; c < p->numColumns(); ++c)
            {
                const WzTableCellGeometry& cell = p->cellAt(r, c);
                out += std::to_string(cell.value93) + " " + std::to_string(cell.value40) + " " +
                       std::to_string(cell.value41) + " " + std::to_string(cell.count94);
                // Each content adds one bracket, so a differing number of contents changes the
                // line even where their values agree.
                for (const WzTableContentGeometry& k : cell.contents)
                    out += " [" + std::to_string(k.vector10.x) + " " + std::to_string(k.vector11.y) + " " +
                           std::to_string(k.value43) + " " + std::to_string(k.value46) + "]";
                out += "\n";
            }
        return out;
    }

    static std::string describe(const WzDbField* p)
    {
        // The parts are joined by bars, so an empty one still holds its place and a text cannot
        // slip into its neighbour's position.
        std::string out = wztest::narrow(p->evaluatorId()) + "|" + wztest::narrow(p->getFieldCode(0)) + "|" +
                          std::to_string(p->childCount()) + "|" + std::to_string(p->fieldState()) + "|" +
                          std::to_string(p->evaluationStatus()) + "|" + std::to_string(p->evaluationErrorNumber()) +
                          "|" + wztest::narrow(p->valueString()) + "|" + wztest::narrow(p->getFormat()) + "|" +
                          wztest::narrow(p->getFieldCode(WzDbField::kEvaluatedText));
        // The three keys are asked of parents and children alike, though the test reads the
        // checksum from the parent and the two sheet set names from the child. One description
        // thus serves both.
        for (const char16_t* key : {u"ACFD_FIELDTEXT_CHECKSUM", u"SheetSetCompName", u"SheetSetPropertyName"})
        {
            const WzFieldValue v = p->getData(WzString(key));
            out += "|" + std::to_string(v.dataType()) + ":" + wztest::narrow(v.format(WzString(), 0, nullptr));
        }
        return out;
    }
};

// Checks the two parents and their children in the 2000 DWG against fixed values first, then
// compares each with its twins in the 2000 and the 2018 DXF. The fixed values matter because twins
// that went wrong in the same way would still match each other.
TEST_F(TableObjectDrawingsTest, TextFieldsAndTheirChildrenMatchTheirTwins)
{
    if (!present("2000/TS1.dwg")) GTEST_SKIP() << "no test drawings";
    const WzDbDatabasePtr pDwg = sharedRead(drawing("2000/TS1.dwg"));
    const WzDbDatabasePtr pDxf = sharedRead(drawing("2000/TS1.dxf"));
    const WzDbDatabasePtr pNewer = sharedRead(drawing("2018/TS1.dxf"));
    for (std::uint64_t parent : {0x14E, 0x15E})
    {
        // The trace prints the handle in decimal: 0x14E shows as 334 and 0x15E as 350.
        SCOPED_TRACE(parent);
        const WzDbFieldPtr p = openAs<WzDbField>(pDwg.get(), parent);
        ASSERT_TRUE(p);
        EXPECT_EQ(wztest::narrow(p->evaluatorId()), "_text");
        // The code with the child's code in its placeholder.
        EXPECT_EQ(wztest::narrow(p->getFieldCode(0)), "\\AcSm Sheet.Number \\f \"%tc1\"");
        // getFieldCode has already put the child's code in place, so the stored form is taken from
        // what the field writes: a group 2 whose text refers to child 0, the single child.
        WzDxfGroupFiler groups;
        p->writeDxfFields(&groups);
        bool stored = false;
        for (const WzResBufPtr& g : groups.groups())
            stored = stored || (g->typeCode() == 2 && g->stringValue() == WzString(u"%<\\_FldIdx 0>%"));
        EXPECT_TRUE(stored);
        EXPECT_TRUE(p->isTextField());
        ASSERT_EQ(p->childCount(), 1u);
        EXPECT_DOUBLE_EQ(p->getData(WzString(u"ACFD_FIELDTEXT_CHECKSUM")).doubleValue(), 350.0);
        EXPECT_EQ(wztest::narrow(p->getFieldCode(WzDbField::kEvaluatedText)), "####");
        const WzDbObjectPtr pChildObject = p->getChild(0, WzDb::kForRead);
        const auto* pChild = dynamic_cast<const WzDbField*>(pChildObject.get());
        ASSERT_NE(pChild, nullptr);
        // The child's handle follows its parent's, 0x14E and then 0x14F; the twin loop below
        // counts on this to reach it.
        EXPECT_EQ(std::uint64_t(pChild->handle()), parent + 1);
        EXPECT_EQ(wztest::narrow(pChild->getFieldCode(0)), "\\AcSm Sheet.Number \\f \"%tc1\"");
        EXPECT_EQ(wztest::narrow(pChild->getFormat()), "%tc1");
        EXPECT_EQ(pChild->evaluationStatus(), 32);
        EXPECT_EQ(wztest::narrow(pChild->valueString()), "####");
        EXPECT_EQ(wztest::narrow(pChild->getData(WzString(u"SheetSetCompName")).stringValue()), "Sheet");
        EXPECT_EQ(wztest::narrow(pChild->getData(WzString(u"SheetSetPropertyName")).stringValue()), "Number");
        // With kAddMarkers the same code comes back wrapped in its opening and closing markers.
        EXPECT_EQ(wztest::narrow(pChild->getFieldCode(WzDbField::kAddMarkers)),
                  "%<\\AcSm Sheet.Number \\f \"%tc1\">%");
        for (std::uint64_t h : {parent, parent + 1})
        {
            const WzDbFieldPtr a = openAs<WzDbField>(pDwg.get(), h);
            const WzDbFieldPtr b = openAs<WzDbField>(pDxf.get(), h);
            const WzDbFieldPtr c = openAs<WzDbField>(pNewer.get(), h);
            ASSERT_TRUE(a && b && c);
            EXPECT_EQ(describe(a.get()), describe(b.get()));
            EXPECT_EQ(describe(a.get()), describe(c.get()));
        }
    }
    // This is the child of the second parent, 0x15E. Its error number is checked by value here,
    // while the loop compares that number between twins.
    const WzDbFieldPtr pChild = openAs<WzDbField>(pDwg.get(), 0x15F);
    ASSERT_TRUE(pChild);
    EXPECT_EQ(pChild->evaluationErrorNumber(), 335);
}

// Loads the DXF tables first, checks their shape, and keeps them as the reference for the DWG
// files further down.
TEST_F(TableObjectDrawingsTest, DataTablesLoadFromDxfCellByCell)
{
    if (!present("example_2000.dxf")) GTEST_SKIP() << "no test drawings";
    // The 2000 file names the class in capitals, the 2004 one as it is.
    const WzDbDataTablePtr p2000 = openAs<WzDbDataTable>(sharedRead(drawing("example_2000.dxf")).get(), 0xC34);
    ASSERT_TRUE(p2000);
    const WzDbDataTablePtr p2004 = openAs<WzDbDataTable>(sharedRead(drawing("example_2004.dxf")).get(), 0xF48);
    ASSERT_TRUE(p2004);
    ASSERT_EQ(p2004->numColumns(), 4u);
    EXPECT_EQ(p2004->numRows(), 180u);
    // Expected column types from left to right. The first and the last are confirmed on cells of
    // row 0 below, where getCellAt takes the row before the column.
    const std::int32_t types[] = {2, 1, 1, 6};
    for (std::uint32_t c = 0; c < 4; ++c)
    {
        EXPECT_EQ(p2004->columnTypeAt(c), types[c]);
        EXPECT_EQ(p2004->getColumnAt(c)->numCells(), 180u);
    }
    EXPECT_EQ(p2004->getCellAt(0, 0)->cellType(), WzDbDataCell::kDouble);
    EXPECT_EQ(p2004->getCellAt(0, 3)->cellType(), WzDbDataCell::kHardOwnerId);
    EXPECT_EQ(p2000->numColumns(), 4u);
    EXPECT_EQ(p2000->numRows(), 180u);
    const WzDbDataTablePtr pTs1 = openAs<WzDbDataTable>(sharedRead(drawing("2000/TS1.dxf")).get(), 0x2FF);
    ASSERT_TRUE(pTs1);
    EXPECT_GT(pTs1->numColumns(), 0u);
    // The DXF stands for the pair here. These two files share the handle 0x91, unlike the twins
    // listed below.
    if (present("2010/gh209_1.dxf"))
    {
        const WzDbDataTablePtr p = openAs<WzDbDataTable>(sharedRead(drawing("2010/gh209_1.dxf")).get(), 0x91);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->numColumns(), 4u);
        EXPECT_EQ(p->numRows(), 15u);
        const WzDbDataTablePtr q = openAs<WzDbDataTable>(sharedRead(drawing("2010/gh209_1.dwg")).get(), 0x91);
        ASSERT_TRUE(q);
        EXPECT_EQ(describe(q.get()), describe(p.get()));
    }
    // The DWG twins hold the same cells under other handles; the release 13
    // and 14 saves hold the 2000 save's.
    struct Twin
    {
        const char* dwg;
        std::uint64_t handle;
        // Borrowed from the DXF tables opened above, which stay in scope until the loop is done.
        const WzDbDataTable* dxf;
    };
    for (const Twin& t : {Twin{"example_2000.dwg", 0xB2C, p2000.get()}, Twin{"example_2004.dwg", 0xB2F, p2004.get()},
                          Twin{"2000/TS1.dwg", 0x2A7, pTs1.get()}})
    {
        const WzDbDataTablePtr p = openAs<WzDbDataTable>(sharedRead(drawing(t.dwg)).get(), t.handle);
        ASSERT_TRUE(p) << t.dwg;
        EXPECT_EQ(describe(p.get()), describe(t.dxf)) << t.dwg;
    }
    for (const char* older : {"example_r13.dwg", "example_r14.dwg"})
    {
        // No handle is given for these saves, so the first data table by handle is taken.
        const WzDbDataTablePtr p = firstOf<WzDbDataTable>(sharedRead(drawing(older)).get());
        ASSERT_TRUE(p) << older;
        EXPECT_EQ(describe(p.get()), describe(p2000.get())) << older;
    }
}

TEST_F(TableObjectDrawingsTest, TableGeometryMatchesItsTwins)
{
    if (!present("example_2000.dwg")) GTEST_SKIP() << "no test drawings";
    // Each group holds one table's geometry in several files.
    // The binary DXF save was written by another program, with data of its
    // own, and the release 13 save keeps its table as a proxy: each only loads.
    const std::vector<std::vector<const char*>> groups = {
        {"example_2000.dwg", "example_2000.dxf", "example_r14.dwg"},
        {"example_r13.dwg"},
        {"example_2004.dwg", "example_2004.dxf"},
        {"example_2007.dwg", "example_2007.dxf"},
        {"example_2010.dwg", "example_2010.dxf"},
        {"example_2013.dwg", "example_2013.dxf"},
        {"example_2018.dwg", "example_2018.dxf"},
        {"example_2000.dxfb"}};
    for (const auto& group : groups)
    {
        // Starts empty for each group, so files are compared within their group and not across
        // groups. A group of one file is compared with itself, which leaves the load and the size
        // checks.
        std::string reference;
        for (const char* name : group)
        {
            SCOPED_TRACE(name);
            const WzDbDatabasePtr pDb = sharedRead(drawing(name));
            WzDbTableGeometryPtr p = geometryOfTable(pDb.get(), 0x4F2);
            // The fallback is limited to names with "_r1", which are the r13 and r14 saves, and to
            // the binary DXF. In the other files a lost link from table to geometry must fail and
            // not be hidden by a search.
            if (!p && (std::string(name).find("_r1") != std::string::npos || std::string(name).find(".dxfb") != std::string::npos))
                p = firstOf<WzDbTableGeometry>(pDb.get());
            // On failure the message lists the classes that did load. The search text drops the
            // first letter, so it matches "Geometry" and "geometry".
            ASSERT_TRUE(p) << classesLike(pDb.get(), "eometry");
            EXPECT_GT(p->numRows(), 0);
            EXPECT_GT(p->numColumns(), 0);
            // The first file sets the reference and then trivially equals it. As a description is
            // never empty, an empty reference reliably means the first file.
            if (reference.empty()) reference = describe(p.get());
            EXPECT_EQ(describe(p.get()), reference);
        }
    }
}
} // namespace table_object_drawings_test
