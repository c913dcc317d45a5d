// Hand-made files of the releases before 13: the edge cases of the loader,
// its record readers and extended data, and hostile files.

#include "fileio/DwgLoadFixture.h"
#include "R12FileBuilder.h"

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include "database/curves/WzDbArc.h"
#include "database/curves/WzDbCircle.h"
#include "database/meshes/WzDbMeshesImpl.h"
#include "database/curves/WzDbPolylinesImpl.h"
#include "database/entities/WzDbCoreClassesImpl.h"
#include "database/entities/WzDbEntity.h"
#include "database/dimensions/kinds/WzDbDimensionKindsImpl.h"
#include "database/entities/WzDbEntityClassesImpl.h"
#include "fileio/r12/WzDwgR12FileLoader.h"
#include "fileio/r12/WzDwgR12XDataIterator.h"
#include "database/layouts/WzDbViewport.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/registry/WzDbClassTree.h"
#include "database/registry/WzDbClassTreeImpl.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbBlockTableRecordImpl.h"
#include "database/symboltables/WzDbLayerTableRecordImpl.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbUCSTableRecord.h"
#include "database/symboltables/WzDbSymbolTableImpl.h"
#include "database/symboltables/WzDbTextStyleTableRecordImpl.h"
#include "database/symboltables/WzDbViewRecordsImpl.h"
#include "runtime/values/WzResBuf.h"

namespace r12_tables_test
{
using wztest::R12Bytes;
using wztest::R12Entity;
using wztest::R12FileBuilder;
using wztest::r12Record;
using wztest::R12Table;
using wztest::layerRecord;
using wztest::baseFile;
using wztest::lineRecord;

// Exact components of a point read from a file.
#define EXPECT_POINT(p, X, Y, Z)   \
    do                             \
    {                              \
        const WzGePoint3d q = (p); \
        EXPECT_EQ(q.x, (X));       \
        EXPECT_EQ(q.y, (Y));       \
        EXPECT_EQ(q.z, (Z));       \
    } while (false)


// Each test here puts a drawing together in an R12FileBuilder, saves the bytes to a temporary file
// and reads that file through the fixture, so the whole load path runs and not single readers
// alone. Tests that expect a database go through load and then look at model space or a symbol
// table. Tests that expect a refusal go through loadError and compare one code. The last few
// lookup and string tests drive a hand-filled loader or filer directly. All written files are
// gathered in m_files, which both numbers them and tells TearDown what to delete.
class R12TablesTest : public DwgLoadFixture
{
protected:
    // The error_code overload of remove keeps a file that is already gone from throwing out of the
    // teardown, which would skip the base class's own cleanup. One ec serves all files because its
    // value is never looked at.
    void TearDown() override
    {
        std::error_code ec;
        for (const auto& p : m_files) std::filesystem::remove(p, ec);
        DwgLoadFixture::TearDown();
    }
    // The process id keeps test processes running side by side apart, and m_files.size() keeps the
    // files of one test apart: it grows with every write, so a loop that loads five files gets the
    // numbers 0 to 4. The stream is closed when the function ends, so the bytes are flushed before
    // a caller can open the returned path.
    std::string write(const std::vector<std::uint8_t>& bytes)
    {
        const auto path = std::filesystem::temp_directory_path() /
                          ("wz-r12-" + std::to_string(::getpid()) + "-" + std::to_string(m_files.size()) + ".dwg");
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        m_files.push_back(path.string());
        return path.string();
    }
    // An error of the read leaves here as an exception and not as a null pointer; a test that
    // expects a failure has to use loadError instead.
    WzDbDatabasePtr load(const R12FileBuilder& f) { return read(write(f.build())); }
    // The error code of a load, 0 when it succeeds.
    WzResult loadError(const std::vector<std::uint8_t>& bytes)
    {
        // The database of a successful read is dropped at once. Only WzError is turned into a
        // code: any other exception passes through and fails the test, so a broken file that ends
        // in, say, a std::bad_alloc does not count as refused.
        try
        {
            read(write(bytes));
        }
        catch (const WzError& e)
        {
            return e.code();
        }
        return eOk;
    }
    // Asks for the runtime class, so the tests can tell kinds apart that share an implementation
    // base, such as an aligned and a rotated dimension.
    static std::string className(const WzDbObjectPtr& p) { return wztest::narrow(p->dynamicClass()->className()); }
    // The cast is unchecked: the caller must know that the object's implementation is a TImpl or
    // derives from it. Base types are allowed, and an attribute definition is viewed below both as
    // text and as attribute. The result owns nothing, so the object pointer has to outlive it.
    template <class TImpl>
    static const TImpl* impl(const WzDbObjectPtr& p)
    {
        return static_cast<const TImpl*>(WzDbObjectImpl::getImpl(p.get()));
    }
    // The id must belong to a symbol table record, since the implementation is cast without a
    // check. The name is returned by value and so outlives the opened record.
    static WzString recordName(const WzDbObjectId& id)
    {
        WzDbObjectPtr p = id.open(WzDb::kForRead, true);
        return static_cast<const WzDbSymbolTableRecordImpl*>(WzDbObjectImpl::getImpl(p.get()))->nameCopy();
    }

    // Paths written by the current test, in order; the length is also the number of the next file.
    std::vector<std::string> m_files;
};

TEST_F(R12TablesTest, LinesOnAnArbitraryLayerKeepTheirEndsAndLayer)
{
    R12FileBuilder f = baseFile();
    f.entities.push_back(f.record(lineRecord(1.25, -3.5, 7.0, -11.0, 2.0e6, -0.125)));
    // Flags 0x04 on a version-12 line: no z values, both ends at z 0.
    R12Entity flat;
    flat.type = 1;
    flat.flags = 0x04;
    // With the flag set the four doubles are x and y of the start, then x and y of the end: (3,4)
    // and (5,6). Had the reader still looked for z values, 5 would become the start's z and the
    // record would be too short.
    flat.body.f64(3.0).f64(4.0).f64(5.0).f64(6.0);
    f.entities.push_back(f.record(flat));
    WzDbDatabasePtr pDb = load(f);
    ASSERT_TRUE(pDb);
    const auto entities = modelEntities(pDb.get());
    ASSERT_EQ(entities.size(), 2u);
    auto pLine = checkedCast<WzDbLine>(entities[0].get());
    EXPECT_POINT(pLine->startPoint(), 1.25, -3.5, 7.0);
    EXPECT_POINT(pLine->endPoint(), -11.0, 2.0e6, -0.125);
    // The record stores a layer index, and lineRecord puts its line on record 1, WALL. The flat
    // line keeps the default index of R12Entity and lands on "0", so the two checks together show
    // that the index is followed.
    EXPECT_EQ(wztest::narrow(pLine->layerName()), "WALL");
    auto pFlat = checkedCast<WzDbLine>(entities[1].get());
    EXPECT_POINT(pFlat->startPoint(), 3.0, 4.0, 0.0);
    EXPECT_POINT(pFlat->endPoint(), 5.0, 6.0, 0.0);
    EXPECT_EQ(wztest::narrow(pFlat->layerName()), "0");
}

TEST_F(R12TablesTest, TheHeaderCrcIsCheckedOnlyWithTheFullVariableCount)
{
    struct Case
    {
        int count;
        bool goodCrc;
        WzResult expected;
    };
    // The second row shows that a wrong checksum is noticed with exactly 205 variables. The last
    // two rows carry the same wrong checksum one variable below and one above, and must load.
    const Case cases[] = {{205, true, eOk}, {205, false, eCRCDoesNotMatch}, {204, false, eOk}, {206, false, eOk}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.count);
        R12FileBuilder f = baseFile();
        f.headerCount = c.count;
        f.goodHeaderCrc = c.goodCrc;
        f.entities.push_back(f.record(lineRecord(0, 0, 0, 1, 1, 1)));
        EXPECT_EQ(loadError(f.build()), c.expected);
    }
}

TEST_F(R12TablesTest, AnEntityCrcThatDoesNotMatchFailsTheLoad)
{
    R12FileBuilder f = baseFile();
    std::vector<std::uint8_t> rec = f.record(lineRecord(0, 0, 0, 1, 1, 1));
    // The bit is flipped after f.record has finished the record, so the stored checksum no longer
    // fits the bytes while the length stays right. That leaves the checksum as the one thing that
    // can fail.
    rec[rec.size() - 3] ^= 0x40;  // a coordinate byte
    f.entities.push_back(rec);
    EXPECT_EQ(loadError(f.build()), eCRCDoesNotMatch);
}

TEST_F(R12TablesTest, OldFilesCountOnlyTheLowSixteenBitsOfATableCount)
{
    for (const char* signature : {"AC1003", "AC1004"})
    {
        SCOPED_TRACE(signature);
        R12FileBuilder f = baseFile(signature);
        f.tables[kR12Layer].countOverride = true;
        f.tables[kR12Layer].count = 0x10002;  // 2 when cut to 16 bits
        // The record layout depends on the release, so the version of the builder has to be handed
        // to lineRecord; its default would not fit these old signatures.
        f.entities.push_back(f.record(lineRecord(0, 0, 0, 1, 1, 1, f.version())));
        if (f.version() <= 10)
        {
            // For AC1003 the count 0x10002 is cut to 0x0002, which is the real number of layers.
            // Finding WALL, record 1, shows that both were read and that the upper half was
            // ignored, not refused.
            WzDbDatabasePtr pDb = load(f);
            ASSERT_TRUE(pDb);
            WzDbObjectPtr pTable = pDb->layerTableId().open(WzDb::kForRead);
            EXPECT_FALSE(checkedCast<WzDbSymbolTable>(pTable.get())->getAt(WzString(u"WALL")).isNull());
        }
        else
            // 65538 records of 37 bytes do not fit in the file.
            EXPECT_EQ(loadError(f.build()), eDwgNeedsRecovery);
    }
}

TEST_F(R12TablesTest, HostileTableDescriptorsAreRefused)
{
    struct Case
    {
        const char* what;
        int itemSize;
        std::int64_t count;
        std::int64_t address;
    };
    // A layer record takes 39 bytes here, 35 common ones and 4 of its own. A test of count times
    // size against the file length would catch the first row only: size 0 gives 0 bytes for any
    // count, -39 * 2 is -78 and 39 * -5 is -195, which all seem to fit. So zero and negative
    // values have to be refused in their own right, and the address row needs a range check of its
    // own.
    const Case cases[] = {{"huge count", 39, 0x7FFFFFFF, -1},
                          {"item size 0", 0, 2, -1},
                          {"negative item size", -39, 2, -1},
                          {"address past the end", 39, 2, 0x7FFFFF00},
                          {"negative count", 39, -5, -1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        R12FileBuilder f = baseFile();
        f.tables[kR12Layer].itemSize = c.itemSize;
        // Without the override the builder would write the number of records it really holds, and
        // the count set below would have no effect.
        f.tables[kR12Layer].countOverride = true;
        f.tables[kR12Layer].count = c.count;
        f.tables[kR12Layer].address = c.address;
        EXPECT_EQ(loadError(f.build()), eDwgNeedsRecovery);
    }
}

TEST_F(R12TablesTest, JumpsContinueInTheExtraSectionAndCyclesEnd)
{
    // Entity section: line A, a jump with bit 31 to the extra section; extra
    // section: line B, then a jump back to the start of the entity section
    // (a cycle) — the list ends instead of reading A again.
    R12FileBuilder f = baseFile();
    f.entities.push_back(f.record(lineRecord(1, 0, 0, 2, 0, 0)));
    // Bit 31 picks the extra section and the remaining bits are the offset in it, here 0, which is
    // where line B is placed.
    f.entities.push_back(f.jump(0x80000000u));
    f.extras.push_back(f.record(lineRecord(3, 0, 0, 4, 0, 0)));
    std::size_t es = 0;
    // This first build only serves to learn where the entity section starts. It relies on that
    // start not moving when the extra section grows by the jumps added next.
    f.build(&es);
    // Without bit 31 the value is a position in the file, so this leads back to line A.
    f.extras.push_back(f.jump(std::uint32_t(es)));
    f.extras.push_back(f.jump(std::uint32_t(es)));
    WzDbDatabasePtr pDb = load(f);
    ASSERT_TRUE(pDb);
    const auto entities = modelEntities(pDb.get());
    // Has to be an ASSERT, because the next two checks index the first two entities.
    ASSERT_GE(entities.size(), 2u);
    EXPECT_EQ(checkedCast<WzDbLine>(entities[0].get())->startPoint().x, 1.0);
    EXPECT_EQ(checkedCast<WzDbLine>(entities[1].get())->startPoint().x, 3.0);
    // A again at most once, then the visited target ends the list.
    EXPECT_LE(entities.size(), 4u);
}

TEST_F(R12TablesTest, ABackwardJumpToItselfEnds)
{
    R12FileBuilder f = baseFile();
    std::size_t es = 0;
    f.entities.push_back(f.record(lineRecord(1, 0, 0, 2, 0, 0)));
    f.build(&es);
    // The jump is the second record, so it starts where the first one ends: the section start plus
    // the size of the line's record. Using that sum as its target makes it point at itself.
    const std::size_t jumpAt = es + f.entities[0].size();
    f.entities.push_back(f.jump(std::uint32_t(jumpAt)));
    WzDbDatabasePtr pDb = load(f);
    ASSERT_TRUE(pDb);
    // The line before the jump must survive: a cycle ends the list quietly and does not fail the
    // load.
    EXPECT_EQ(modelEntities(pDb.get()).size(), 1u);
}

TEST_F(R12TablesTest, APolylineWithoutSequenceEndEndsTheList)
{
    R12FileBuilder f = baseFile();
    R12Entity pline;
    pline.type = 19;
    f.entities.push_back(f.record(pline));
    R12Entity vertex;
    vertex.type = 20;
    vertex.body.f64(1.0).f64(2.0);
    f.entities.push_back(f.record(vertex));
    // A line where the sequence end should be: not a follower, so the list ends.
    f.entities.push_back(f.record(lineRecord(0, 0, 0, 1, 1, 1)));
    // A second line makes the difference visible between skipping one wrong record and ending the
    // list. If only the first were dropped, this one would turn up in model space and the count
    // below would be 2.
    f.entities.push_back(f.record(lineRecord(0, 0, 0, 1, 1, 1)));
    // The polyline as read, not replaced by a lightweight one after the load.
    m_services.setPLINETYPE(0);
    WzDbDatabasePtr pDb = load(f);
    ASSERT_TRUE(pDb);
    const auto entities = modelEntities(pDb.get());
    // Neither line is read, but the polyline opened before them is kept and the load succeeds.
    ASSERT_EQ(entities.size(), 1u);
    EXPECT_EQ(className(entities[0]), "AcDb2dPolyline");
}

TEST_F(R12TablesTest, PolylineKindsAndTheirVertices)
{
    struct Case
    {
        int polylineFlags;
        int vertexOpts;
        const char* polyline;
        const char* vertex;
    };
    // Bits 0x08, 0x10 and 0x40 of the polyline's flags choose its class, and no such bit means a
    // 2D polyline. The vertex class follows from the polyline, except in a polyface mesh, where it
    // also depends on the vertex's own option bits: the last two rows have the same polyline and
    // differ in the vertex only.
    const Case cases[] = {{0x00, 0, "AcDb2dPolyline", "AcDb2dVertex"},
                          {0x08, 0, "AcDb3dPolyline", "AcDb3dPolylineVertex"},
                          {0x10, 0, "AcDbPolygonMesh", "AcDbPolygonMeshVertex"},
                          {0x40, 0, "AcDbPolyFaceMesh", "AcDbPolyFaceMeshVertex"},
                          {0x40, 0x4000 | 0x20 | 0x40 | 0x80, "AcDbPolyFaceMesh", "AcDbFaceRecord"}};
    // The polylines as read, not replaced by lightweight ones after the load.
    m_services.setPLINETYPE(0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.vertex);
        R12FileBuilder f = baseFile();
        R12Entity pline;
        pline.type = 19;
        // Bit 0x01 announces the flags byte and 0x02 the default start width; both follow in that
        // order in the body.
        pline.opts = 0x01 | 0x02;
        pline.body.u8(unsigned(c.polylineFlags)).f64(0.75);
        f.entities.push_back(f.record(pline));
        R12Entity vertex;
        vertex.type = 20;
        vertex.opts = c.vertexOpts;
        // Bit 0x4000 says that the vertex has no location. It then holds only the three indices
        // that 0x20, 0x40 and 0x80 announce, so the two body forms exclude each other.
        if (!(c.vertexOpts & 0x4000)) vertex.body.f64(-1.5).f64(2.5);
        if (c.vertexOpts & 0x4000) vertex.body.i16(1).i16(-2).i16(3);
        f.entities.push_back(f.record(vertex));
        R12Entity seqend;
        seqend.type = 17;
        seqend.body.i32(0);
        f.entities.push_back(f.record(seqend));
        // This line comes after the sequence end and must reach model space; it shows that the run
        // of followers was closed and that the list was read on.
        f.entities.push_back(f.record(lineRecord(0, 0, 0, 1, 1, 1)));
        WzDbDatabasePtr pDb = load(f);
        ASSERT_TRUE(pDb);
        const auto entities = modelEntities(pDb.get());
        ASSERT_EQ(entities.size(), 2u);
        EXPECT_EQ(className(entities[0]), c.polyline);
        // The vertex is owned by the polyline, and the list goes on after it.
        WzDbObjectIdArray ids;
        WzDbObjectId seqEnd;
        // The kinds keep their vertices in three unrelated ways, so each cast is tried and one is
        // expected to match. If none did, ids would stay empty and the length check below would
        // stop the test.
        WzDbObjectImpl* pImpl = WzDbObjectImpl::getImpl(entities[0].get());
        if (auto* p = dynamic_cast<WzPolylineBaseImpl*>(pImpl))
        {
            for (WzDbObjectIteratorPtr it = p->newIterator(); !it->done(); it->step()) ids.append(it->objectId());
            seqEnd = p->sequenceEndId();
        }
        if (auto* p = dynamic_cast<WzDbPolygonMeshImpl*>(pImpl)) ids = p->ids(), seqEnd = p->sequenceEndId();
        if (auto* p = dynamic_cast<WzDbPolyFaceMeshImpl*>(pImpl)) ids = p->ids(), seqEnd = p->sequenceEndId();
        // A 2D polyline of one vertex gets a second one at the same place
        // after the load.
        ASSERT_EQ(ids.length(), std::string(c.vertex) == "AcDb2dVertex" ? 2u : 1u);
        EXPECT_FALSE(seqEnd.isNull());
        // Index 0 is the vertex from the file in every case; the one added to a 2D polyline comes
        // after it.
        WzDbObjectPtr pVertex = ids[0].open(WzDb::kForRead);
        ASSERT_TRUE(pVertex);
        EXPECT_EQ(className(pVertex), c.vertex);
        EXPECT_EQ(pVertex->ownerId(), entities[0]->objectId());
        if (std::string(c.vertex) == "AcDb2dVertex")
        {
            // Without its own widths a vertex takes the polyline's default start width.
            const auto* p = impl<WzDb2dVertexImpl>(pVertex);
            EXPECT_POINT(p->m_position, -1.5, 2.5, 0.0);
            EXPECT_EQ(p->m_startWidth, 0.75);
        }
        if (std::string(c.vertex) == "AcDbFaceRecord")
        {
            const auto* p = impl<WzDbFaceRecordImpl>(pVertex);
            EXPECT_EQ(p->m_vertexIndices[0], 1);
            // The sign of an index has to survive the reading, which an unsigned 16-bit read would
            // break.
            EXPECT_EQ(p->m_vertexIndices[1], -2);
            EXPECT_EQ(p->m_vertexIndices[2], 3);
            // The record has no fourth index, and the field is filled with 0, not left undefined.
            EXPECT_EQ(p->m_vertexIndices[3], 0);
            // The body of this vertex consists of three indices and no flags byte, so the value
            // 0x80 is supplied by the loader.
            EXPECT_EQ(p->m_vertexFlags, 0x80);
        }
    }
}

TEST_F(R12TablesTest, CurrentLinetypeIndex256DependsOnTheVersion)
{
    for (const char* signature : {"AC1006", "AC1009"})
    {
        SCOPED_TRACE(signature);
        R12FileBuilder f = baseFile(signature);
        const int v = f.version();
        R12Table& lt = f.tables[kR12Linetype];
        // The size is the common part, 35 bytes from version 14 on and 33 before, plus 58: a
        // 48-byte description, the letter, the dash count and an 8-byte pattern length. There is
        // no room for dashes, which fits the dash count 0.
        lt.itemSize = v >= 14 ? 93 : 91;
        // 257 records are needed so that index 256 really exists. An old file then gives ByLayer
        // because the number has a special meaning there, and not because a lookup went out of
        // range.
        for (int i = 0; i < 257; ++i)
        {
            R12Bytes rest;
            rest.name("dash", 48).u8('A').u8(0).f64(0.0);
            lt.records.push_back(r12Record(0, "LT" + std::to_string(i), rest, v));
        }
        // The value is stored with its low byte first, so 00 01 is 256. A reader that took only
        // one byte would see 0 and pick LT0.
        f.headerPatches.push_back({797, {0x00, 0x01}});  // CELTYPE 256
        if (v < 14) f.headerCount = 160;
        WzDbDatabasePtr pDb = load(f);
        ASSERT_TRUE(pDb);
        const WzString name = recordName(pDb->getCELTYPE());
        if (v <= 13)
        {
            EXPECT_EQ(wztest::narrow(name), "ByLayer");
        }
        else
            EXPECT_EQ(wztest::narrow(name), "LT256");
    }
}

TEST_F(R12TablesTest, DuplicateLayerNamesAreNumberedByRecord)
{
    for (int firstFlags : {0, 0x80})
    {
        SCOPED_TRACE(firstFlags);
        R12FileBuilder f = baseFile();
        auto& records = f.tables[kR12Layer].records;
        // Replaces the WALL record of the base file, so that its colour and flags are known.
        // Colour 3 marks the first WALL and 5 the second, which lets the test tell later which one
        // kept the name.
        records[1] = layerRecord("WALL", 3, firstFlags);
        // The fillers L2 to L6 move the second WALL to index 7. The suffix in WALL_7 is therefore
        // clearly the record index and not a count of duplicates, which would be 2.
        for (int i = 2; i < 7; ++i) records.push_back(layerRecord("L" + std::to_string(i), 1));
        records.push_back(layerRecord("WALL", 5));  // record 7
        // An entity on the first WALL keeps a flagged record alive.
        f.entities.push_back(f.record(lineRecord(0, 0, 0, 1, 1, 1)));
        WzDbDatabasePtr pDb = load(f);
        ASSERT_TRUE(pDb);
        WzDbObjectPtr pTable = pDb->layerTableId().open(WzDb::kForRead);
        auto pLayers = checkedCast<WzDbSymbolTable>(pTable.get());
        const WzDbObjectId wall = pLayers->getAt(WzString(u"WALL"));
        const WzDbObjectId wall7 = pLayers->getAt(WzString(u"WALL_7"));
        ASSERT_FALSE(wall.isNull());
        ASSERT_FALSE(wall7.isNull());
        WzDbObjectPtr pWall = wall.open(WzDb::kForRead);
        const std::uint16_t colour = impl<WzDbLayerTableRecordImpl>(pWall)->m_color.colorIndex();
        // Without the flag the new record takes the new name; with it the old one does.
        EXPECT_EQ(colour, firstFlags ? 5 : 3);
    }
}

TEST_F(R12TablesTest, RecordFieldsOfTheEdgeCases)
{
    R12FileBuilder f = baseFile();
    // Layer colour -3: off with colour 3; colour 0 repaired to 7.
    f.tables[kR12Layer].records.push_back(layerRecord("OFF", -3));
    f.tables[kR12Layer].records.push_back(layerRecord("ZERO", 0));
    // Linetype with 15 dashes reads 12.
    R12Bytes lt;
    // The dash count claims 15, but only 12 lengths follow, which are 0.5 to 11.5.
    lt.name("fifteen", 48).u8('A').u8(15).f64(9.0);
    for (int i = 0; i < 12; ++i) lt.f64(0.5 + i);
    // The sum is 189 bytes and covers exactly 12 dashes. A reader that believed the count of 15
    // would run 24 bytes past the record.
    f.tables[kR12Linetype].itemSize = 35 + 48 + 2 + 8 + 12 * 8;
    f.tables[kR12Linetype].records.push_back(r12Record(0, "DASHED", lt));
    // A shape-file style has no big font; an empty block name becomes *U.
    R12Bytes st;
    st.f64(0.0).f64(1.0).f64(0.0).u8(0).f64(0.2).name("shapes", 64);
    // The two 64-byte parts are the font name and the big font name. Only the first is written
    // into st, yet the record size has to count both.
    f.tables[kR12Style].itemSize = 35 + 8 * 4 + 1 + 64 + 64;
    // The record flag 1 is what makes this a shape-file style; such a style has no name of its
    // own.
    f.tables[kR12Style].records.push_back(r12Record(1, "", st));
    R12Bytes bl;
    bl.i32(0);
    f.tables[kR12Block].itemSize = 35 + 4;
    f.tables[kR12Block].records.push_back(r12Record(0, "", bl));
    // A VX record with position -1 gets an empty name.
    R12Bytes vx;
    vx.i32(-1).i16(2);
    f.tables[kR12Vx].itemSize = 35 + 6;
    f.tables[kR12Vx].records.push_back(r12Record(0, "", vx));
    WzDbDatabasePtr pDb = load(f);
    ASSERT_TRUE(pDb);

    WzDbObjectPtr pTable = pDb->layerTableId().open(WzDb::kForRead);
    auto pLayers = checkedCast<WzDbSymbolTable>(pTable.get());
    WzDbObjectPtr pOff = pLayers->getAt(WzString(u"OFF")).open(WzDb::kForRead);
    EXPECT_TRUE(impl<WzDbLayerTableRecordImpl>(pOff)->m_bOff);
    EXPECT_EQ(impl<WzDbLayerTableRecordImpl>(pOff)->m_color.colorIndex(), 3);
    WzDbObjectPtr pZero = pLayers->getAt(WzString(u"ZERO")).open(WzDb::kForRead);
    EXPECT_EQ(impl<WzDbLayerTableRecordImpl>(pZero)->m_color.colorIndex(), 7);

    WzDbObjectPtr pLts = pDb->linetypeTableId().open(WzDb::kForRead);
    WzDbObjectPtr pDashed = checkedCast<WzDbSymbolTable>(pLts.get())->getAt(WzString(u"DASHED")).open(WzDb::kForRead);
    auto pLinetype = checkedCast<WzDbLinetypeTableRecord>(pDashed.get());
    // Asserted before dash 11 is read: the count has been cut to 12, so 11 is the last valid
    // index.
    ASSERT_EQ(pLinetype->dashCount(), 12u);
    EXPECT_EQ(pLinetype->dashLengthAt(11), 11.5);

    WzDbObjectPtr pStyles = pDb->textStyleTableId().open(WzDb::kForRead);
    // The style has no name, so it cannot be looked up and the table is searched for it. The flag
    // guards against a loop that finds no shape file and therefore checks nothing.
    bool shapeFound = false;
    for (WzDbSymbolTableIteratorPtr it = checkedCast<WzDbSymbolTable>(pStyles.get())->newIterator(); !it->done(); it->step())
    {
        WzDbObjectPtr p = it->getRecordId().open(WzDb::kForRead);
        const auto* pStyle = impl<WzDbTextStyleTableRecordImpl>(p);
        if (!pStyle->isShapeFile()) continue;
        shapeFound = true;
        EXPECT_TRUE(pStyle->nameCopy().isEmpty());
        EXPECT_EQ(wztest::narrow(pStyle->m_style.fileName()), "shapes");
        EXPECT_TRUE(pStyle->m_style.bigFontFileName().isEmpty());
    }
    EXPECT_TRUE(shapeFound);

    WzDbObjectPtr pBlocks = pDb->blockTableId().open(WzDb::kForRead);
    bool anonymous = false;
    for (WzDbSymbolTableIteratorPtr it = checkedCast<WzDbSymbolTable>(pBlocks.get())->newIterator(); !it->done(); it->step())
    {
        WzDbObjectPtr p = it->getRecordId().open(WzDb::kForRead);
        auto pBlock = checkedCast<WzDbBlockTableRecord>(p.get());
        // The rfind call with position 0 is a test for the prefix. Only the prefix is compared, as
        // the test does not fix what follows *U in the generated name.
        if (wztest::narrow(pBlock->getName()).rfind("*U", 0) == 0) anonymous = pBlock->isAnonymous();
    }
    EXPECT_TRUE(anonymous);
}

TEST_F(R12TablesTest, EntityFieldsOfTheEdgeCases)
{
    R12FileBuilder f = baseFile();
    // CIRCLE of radius -2.5 on layer index -1 (layer "0").
    R12Entity circle;
    circle.type = 3;
    // Index -1 is accepted and means layer "0". Other indices outside the table are not:
    // HostileEntityRecordsFailWithTheirError uses 40 and expects eInvalidIndex.
    circle.layer = -1;
    circle.flags = 0x04;
    circle.body.f64(-2.5).f64(4.0).f64(1.0).f64(-2.5);  // elevation, centre, radius
    f.entities.push_back(f.record(circle));
    // INSERT without option bits: scale 1, rotation 0, z the elevation; then
    // one with opts 0x10 and 0 columns: a multiple insert with one column.
    R12Bytes bl;
    bl.i32(0);
    f.tables[kR12Block].itemSize = 39;
    f.tables[kR12Block].records.push_back(r12Record(0, "B", bl));
    R12Entity insert;
    insert.type = 14;
    insert.flags = 0x04;
    // The elevation comes first because of flag 0x04, then the block index, then x and y. The
    // position is thus (2, 3, 6.5).
    insert.body.f64(6.5).i16(0).f64(2.0).f64(3.0);
    f.entities.push_back(f.record(insert));
    R12Entity minsert;
    minsert.type = 14;
    // The option bit alone turns the insert into the multiple kind, whatever the count says. The
    // count 0 is then raised to 1, and the rows, which have no bit here, are 1 as well.
    minsert.opts = 0x10;
    minsert.body.i16(0).f64(0.0).f64(0.0).i16(0);
    f.entities.push_back(f.record(minsert));
    // TEXT with option bits for rotation and alignment point only.
    R12Entity text;
    text.type = 7;
    text.opts = 0x01 | 0x40;
    // The fields are x, y, height and string, followed by those the bits announce: rotation 0.5
    // and alignment point (7,8). Width factor, oblique angle and generation flags are absent, and
    // a reader that did not check the bits would take 7.0 for the width factor.
    text.body.f64(1.0).f64(2.0).f64(0.25).str("hello").f64(0.5).f64(7.0).f64(8.0);
    f.entities.push_back(f.record(text));
    // ATTDEF in the entity section: kept in model space.
    R12Entity attdef;
    attdef.type = 15;
    attdef.opts = 0x02 << 4;  // generation flags 0xFF: only backwards and upside down
    // After the point and the height come the default text, the prompt and the tag, then the
    // attribute flags byte, which is present in every record. The generation byte 0xFF follows
    // only because its bit is set, and it is cut to 0x06.
    attdef.body.f64(0.0).f64(0.0).f64(1.0).str("").str("prompt").str("TAG").u8(8).u8(0xFF);
    f.entities.push_back(f.record(attdef));
    // A 3D face below version 13 (here 16: all z present unless flags 0x04).
    WzDbDatabasePtr pDb = load(f);
    ASSERT_TRUE(pDb);
    const auto entities = modelEntities(pDb.get());
    // All five records become entities of model space; the attribute definition counts although no
    // block surrounds it.
    ASSERT_EQ(entities.size(), 5u);
    auto pCircle = checkedCast<WzDbCircle>(entities[0].get());
    // A negative radius does not fail the load. It becomes 0, while the centre, with z from the
    // elevation, is kept.
    EXPECT_EQ(pCircle->radius(), 0.0);
    EXPECT_POINT(pCircle->center(), 4.0, 1.0, -2.5);
    EXPECT_EQ(wztest::narrow(pCircle->layerName()), "0");

    EXPECT_EQ(className(entities[1]), "AcDbBlockReference");
    const auto* pRef = impl<WzDbBlockReferenceImpl>(entities[1]);
    EXPECT_POINT(pRef->m_position, 2.0, 3.0, 6.5);
    EXPECT_EQ(pRef->m_scale[0], 1.0);
    EXPECT_EQ(pRef->m_scale[1], 1.0);
    EXPECT_EQ(pRef->m_scale[2], 1.0);
    EXPECT_EQ(pRef->m_rotation, 0.0);
    EXPECT_EQ(wztest::narrow(recordName(pRef->m_blockRecordId)), "B");

    EXPECT_EQ(className(entities[2]), "AcDbMInsertBlock");
    EXPECT_EQ(impl<WzDbMInsertBlockImpl>(entities[2])->m_columns, 1);
    EXPECT_EQ(impl<WzDbMInsertBlockImpl>(entities[2])->m_rows, 1);

    const auto* pText = impl<WzDbTextImpl>(entities[3]);
    EXPECT_EQ(wztest::narrow(pText->m_textString), "hello");
    EXPECT_EQ(pText->m_rotation, 0.5);
    EXPECT_EQ(pText->m_alignmentPoint.x, 7.0);
    EXPECT_EQ(pText->m_alignmentPoint.y, 8.0);
    EXPECT_EQ(pText->m_elevation, 0.0);
    EXPECT_EQ(pText->m_widthFactor, 1.0);
    EXPECT_EQ(pText->m_oblique, 0.0);
    EXPECT_EQ(pText->m_generationFlags, 0);

    EXPECT_EQ(className(entities[4]), "AcDbAttributeDefinition");
    // The definition is viewed through the text class here and through the attribute class in the
    // next line: both sets of fields belong to the one object.
    EXPECT_EQ(impl<WzDbTextImpl>(entities[4])->m_generationFlags, 0x06);
    EXPECT_EQ(wztest::narrow(impl<WzDbAttributeImpl>(entities[4])->m_tag), "TAG");
    WzDbObjectPtr pModel = pDb->modelSpaceBlockId().open(WzDb::kForRead);
    // The block record must learn about the definition as well; reading the entity alone is not
    // enough.
    EXPECT_FALSE(checkedCast<WzDbBlockTableRecord>(pModel.get())->hasAttributeDefinitions());
}

// A circle's or arc's record holds its centre in the plane of its normal
// (as the R12 DXF groups do); the entity keeps it in world coordinates. The
// normal (0,0,-1) mirrors x and z: (2,3) at elevation 1.5 is (-2,3,-1.5).
TEST_F(R12TablesTest, CircleAndArcCentresOfAnotherNormalAreInWorldCoordinates)
{
    // Types 3 and 8 share elevation, centre and radius. The arc adds two angles, which stand
    // between the radius and the normal, so the order of the writes below matters.
    for (const int type : {3, 8})
    {
        SCOPED_TRACE(type == 3 ? "CIRCLE" : "ARC");
        R12FileBuilder f = baseFile();
        R12Entity e;
        e.type = type;
        e.flags = 0x04;  // elevation
        e.opts = 0x01;   // extrusion
        e.body.f64(1.5).f64(2.0).f64(3.0).f64(1.0);
        if (type == 8) e.body.f64(0.25).f64(1.0);
        // For the normal (0,0,-1) the plane's x axis is (-1,0,0) in world coordinates and its y
        // axis stays (0,1,0). Hence x 2 becomes -2, y 3 stays 3 and the elevation 1.5 along the
        // normal becomes z -1.5.
        e.body.f64(0.0).f64(0.0).f64(-1.0);
        f.entities.push_back(f.record(e));
        // The same circle with the default normal stays where the file puts it.
        R12Entity plain;
        plain.type = type;
        plain.flags = 0x04;
        plain.body.f64(1.5).f64(2.0).f64(3.0).f64(1.0);
        if (type == 8) plain.body.f64(0.25).f64(1.0);
        f.entities.push_back(f.record(plain));
        WzDbDatabasePtr pDb = load(f);
        ASSERT_TRUE(pDb);
        const auto entities = modelEntities(pDb.get());
        ASSERT_EQ(entities.size(), 2u);
        // The arc's class is no kind of circle, though it shares its record.
        auto* pCircle = dynamic_cast<WzDbCircle*>(entities[0].get());
        auto* pPlain = dynamic_cast<WzDbCircle*>(entities[1].get());
        // Both pointers must be set for arcs too, so in C++ an arc can be reached through
        // WzDbCircle, and the checks of centre and normal below serve both types.
        ASSERT_TRUE(pCircle && pPlain);
        EXPECT_POINT(pCircle->center(), -2.0, 3.0, -1.5);
        EXPECT_EQ(pCircle->normal().z, -1.0);
        EXPECT_POINT(pPlain->center(), 2.0, 3.0, 1.5);
        // The start angle is kept as stored even though the normal is turned over; only the centre
        // is converted.
        if (type == 8) { EXPECT_EQ(checkedCast<WzDbArc>(entities[0].get())->startAngle(), 0.25); }
    }
}

// Values that are not numbers take their field's default (and are
// reported): rotation 0, width factor 1, oblique 0, scale 1, point 0.
TEST_F(R12TablesTest, FieldsThatAreNotNumbersTakeTheirDefaults)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    R12FileBuilder f = baseFile();
    R12Bytes bl;
    bl.i32(0);
    f.tables[kR12Block].itemSize = 39;
    f.tables[kR12Block].records.push_back(r12Record(0, "B", bl));
    R12Entity text;
    text.type = 7;
    text.opts = 0x01 | 0x02 | 0x04 | 0x40;  // rotation, width factor, oblique, alignment point
    // Traced field by field: rotation NaN gives 0, width factor infinity gives 1, oblique NaN
    // gives 0, and the alignment point (NaN, 5) gives (0, 5). A point is thus repaired one
    // coordinate at a time, and its good half is kept.
    text.body.f64(1.0).f64(2.0).f64(0.25).str("t").f64(nan).f64(inf).f64(-nan).f64(nan).f64(5.0);
    f.entities.push_back(f.record(text));
    R12Entity insert;
    insert.type = 14;
    insert.opts = 0x01 | 0x02 | 0x04;  // x scale, y scale, rotation
    // The position is (NaN, 4), the x scale minus infinity, the y scale 2 and the rotation NaN.
    // Scales must fall back to 1 and not to 0, since a scale of 0 would make the block collapse.
    insert.body.i16(0).f64(nan).f64(4.0).f64(-inf).f64(2.0).f64(nan);
    f.entities.push_back(f.record(insert));
    WzDbDatabasePtr pDb = load(f);
    ASSERT_TRUE(pDb);
    const auto entities = modelEntities(pDb.get());
    ASSERT_EQ(entities.size(), 2u);
    const auto* pText = impl<WzDbTextImpl>(entities[0]);
    EXPECT_EQ(pText->m_rotation, 0.0);
    EXPECT_EQ(pText->m_widthFactor, 1.0);
    EXPECT_EQ(pText->m_oblique, 0.0);
    EXPECT_EQ(pText->m_alignmentPoint.x, 0.0);
    EXPECT_EQ(pText->m_alignmentPoint.y, 5.0);
    const auto* pRef = impl<WzDbBlockReferenceImpl>(entities[1]);
    EXPECT_EQ(pRef->m_position.x, 0.0);
    EXPECT_EQ(pRef->m_position.y, 4.0);
    EXPECT_EQ(pRef->m_scale[0], 1.0);
    EXPECT_EQ(pRef->m_scale[1], 2.0);
    EXPECT_EQ(pRef->m_rotation, 0.0);
}

TEST_F(R12TablesTest, ThreeDLinesOfVersion11ReadTheZValuesTheirBitsGive)
{
    R12FileBuilder f = baseFile("AC1004");
    f.headerCount = 160;
    R12Entity line3d;
    line3d.type = 21;
    line3d.opts = 0x02;
    // Bit 0x02 gives a z to the second point only. The five values read as (1,2) and (3,4,5), and
    // the start gets z 0. Taking all six coordinates for granted would put 3 into the start's z
    // and then run out of data.
    line3d.body.f64(1.0).f64(2.0).f64(3.0).f64(4.0).f64(5.0);
    f.entities.push_back(f.record(line3d));
    WzDbDatabasePtr pDb = load(f);
    ASSERT_TRUE(pDb);
    const auto entities = modelEntities(pDb.get());
    ASSERT_EQ(entities.size(), 1u);
    auto pLine = checkedCast<WzDbLine>(entities[0].get());
    EXPECT_POINT(pLine->startPoint(), 1.0, 2.0, 0.0);
    EXPECT_POINT(pLine->endPoint(), 3.0, 4.0, 5.0);
}

// The optional fields of a record are there by its option bits and flags as
// its release reads them: a 3D face's z by option bit before AC1006 and by
// flag 0x04 from then on (its invisible edges only from AC1006, low byte
// kept); a text's normal only from AC1005 and its vertical mode from AC1007.
TEST_F(R12TablesTest, OptionalFieldsFollowTheBitsOfTheirRelease)
{
    // The entity is kept as a description and not as bytes, because it can be turned into a record
    // only once the builder with the right version exists. Each check gets the loaded entity and
    // knows which class to cast to.
    struct Case
    {
        const char* signature;
        int headerCount;
        R12Entity entity;
        std::function<void(const WzDbObjectPtr&)> check;
    };
    R12Entity face11;
    face11.type = 22;
    face11.opts = 0x02 | 0x08;  // z of corners 1 and 3
    // Corners without a z take two values and the others three: (1,2), (3,4,5), (6,7) and
    // (8,9,10), ten in all.
    face11.body.f64(1).f64(2).f64(3).f64(4).f64(5).f64(6).f64(7).f64(8).f64(9).f64(10);
    R12Entity face12;
    face12.type = 22;
    face12.flags = 0x04;  // no z, no elevation
    face12.opts = 0x01;   // invisible edges
    // Flag 0x04 leaves eight coordinates. Option bit 0x01 now announces the edge word, of which
    // 0x010F keeps only 0x0F.
    face12.body.f64(1).f64(2).f64(3).f64(4).f64(5).f64(6).f64(7).f64(8).i16(0x010F);
    R12Entity text;
    text.type = 7;
    text.opts = 0x80 | 0x100;  // normal and vertical mode where the release has them
    // Both bits are set, but the body ends after the string. An AC1004 reader has to ignore them,
    // or it would look for fields that are not there and fail.
    text.body.f64(1).f64(2).f64(0.5).str("s");
    R12Entity text12 = text;
    // The same text with the two announced fields added, a normal of unit length and vertical mode
    // 2, for the release that reads them.
    text12.body.f64(0.0).f64(0.6).f64(0.8).u8(2);
    std::vector<Case> cases = {
        {"AC1004", 160, face11,
         [](const WzDbObjectPtr& p) {
             const auto* pFace = impl<WzDbFaceImpl>(p);
             EXPECT_POINT(pFace->m_corners[0], 1.0, 2.0, 0.0);
             EXPECT_POINT(pFace->m_corners[1], 3.0, 4.0, 5.0);
             EXPECT_POINT(pFace->m_corners[2], 6.0, 7.0, 0.0);
             EXPECT_POINT(pFace->m_corners[3], 8.0, 9.0, 10.0);
             EXPECT_EQ(pFace->m_invisibleEdges, 0);
         }},
        {"AC1009", 205, face12,
         [](const WzDbObjectPtr& p) {
             const auto* pFace = impl<WzDbFaceImpl>(p);
             EXPECT_POINT(pFace->m_corners[0], 1.0, 2.0, 0.0);
             EXPECT_POINT(pFace->m_corners[3], 7.0, 8.0, 0.0);
             EXPECT_EQ(pFace->m_invisibleEdges, 0x0F);
         }},
        {"AC1004", 160, text,
         [](const WzDbObjectPtr& p) {
             const auto* pText = impl<WzDbTextImpl>(p);
             EXPECT_EQ(wztest::narrow(pText->m_textString), "s");
             EXPECT_EQ(pText->m_normal.z, 1.0);
             EXPECT_EQ(pText->m_verticalMode, 0);
         }},
        {"AC1009", 205, text12,
         [](const WzDbObjectPtr& p) {
             const auto* pText = impl<WzDbTextImpl>(p);
             EXPECT_NEAR(pText->m_normal.y, 0.6, 1e-12);
             EXPECT_NEAR(pText->m_normal.z, 0.8, 1e-12);
             EXPECT_EQ(pText->m_verticalMode, 2);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.signature + std::string(" type ") + std::to_string(c.entity.type));
        R12FileBuilder f = baseFile(c.signature);
        f.headerCount = c.headerCount;
        f.entities.push_back(f.record(c.entity));
        WzDbDatabasePtr pDb = load(f);
        ASSERT_TRUE(pDb);
        const auto entities = modelEntities(pDb.get());
        ASSERT_EQ(entities.size(), 1u);
        c.check(entities[0]);
    }
}

// VIEW records hold the view's centre, size and direction in every
// release and the 3D part (mode, target, lens, twist, clips, render mode)
// from AC1005 on; UCS records their origin and axes.
TEST_F(R12TablesTest, ViewAndUcsRecordsReadTheFieldsOfTheirRelease)
{
    for (const char* signature : {"AC1004", "AC1009"})
    {
        SCOPED_TRACE(signature);
        R12FileBuilder f = baseFile(signature);
        if (std::string(signature) == "AC1004") f.headerCount = 160;
        const int v = f.version();
        const bool full = v >= 12;
        // Each table record has two more common bytes from version 14 on; every item size below
        // builds on this.
        const int common = v >= 14 ? 35 : 33;
        R12Bytes view;
        view.f64(4.5).f64(-1.0).f64(2.0).f64(6.25).f64(0.0).f64(0.6).f64(0.8);
        // The 3D part adds 60 bytes to the 56 of the seven leading doubles: two 16-bit words and
        // seven more doubles, which gives the 116 used for the item size. Mode and render mode
        // hold values that are partly or wholly out of range on purpose.
        if (full) view.i16(0x13).f64(1.0).f64(2.0).f64(3.0).f64(35.0).f64(0.25).f64(-4.0).f64(5.0).i16(9);
        f.tables[kR12View].itemSize = common + (full ? 116 : 56);
        f.tables[kR12View].records.push_back(r12Record(0, "V1", view, v));
        // Files before AC1005 have no UCS table.
        R12Bytes ucs;
        ucs.f64(1.0).f64(2.0).f64(3.0).f64(0.0).f64(1.0).f64(0.0).f64(-1.0).f64(0.0).f64(0.0);
        f.tables[kR12Ucs].itemSize = common + 72;
        if (full) f.tables[kR12Ucs].records.push_back(r12Record(0, "U1", ucs, v));
        WzDbDatabasePtr pDb = load(f);
        ASSERT_TRUE(pDb);
        WzDbObjectPtr pViews = pDb->viewTableId().open(WzDb::kForRead);
        const WzDbObjectId viewId = checkedCast<WzDbSymbolTable>(pViews.get())->getAt(WzString(u"V1"));
        WzDbObjectPtr pView = viewId.open(WzDb::kForRead);
        ASSERT_TRUE(pView);
        const auto* pViewImpl = impl<WzDbAbstractViewTableRecordImpl>(pView);
        // The stored order is height, centre, width, direction. The width does not stand next to
        // the height, so different values are used throughout to show up any swap.
        EXPECT_EQ(pViewImpl->m_height, 4.5);
        EXPECT_EQ(pViewImpl->m_center.x, -1.0);
        EXPECT_EQ(pViewImpl->m_center.y, 2.0);
        EXPECT_EQ(pViewImpl->m_width, 6.25);
        EXPECT_EQ(pViewImpl->m_viewDirection.y, 0.6);
        EXPECT_EQ(pViewImpl->m_viewDirection.z, 0.8);
        if (full)
        {
            // Of the stored 0x13 the bit 0x10 is dropped.
            EXPECT_EQ(pViewImpl->m_viewMode, 0x03);
            EXPECT_POINT(pViewImpl->m_target, 1.0, 2.0, 3.0);
            EXPECT_EQ(pViewImpl->m_lensLength, 35.0);
            EXPECT_EQ(pViewImpl->m_twist, 0.25);
            EXPECT_EQ(pViewImpl->m_frontClip, -4.0);
            EXPECT_EQ(pViewImpl->m_backClip, 5.0);
            EXPECT_EQ(pViewImpl->m_renderMode, 0);  // 9 is no render mode
        }
        else
            EXPECT_EQ(pViewImpl->m_lensLength, 50.0);
        // An old file has no UCS record to look up, so the rest applies to the newer release only.
        if (!full) continue;
        WzDbObjectPtr pUcsTable = pDb->ucsTableId().open(WzDb::kForRead);
        const WzDbObjectId ucsId = checkedCast<WzDbSymbolTable>(pUcsTable.get())->getAt(WzString(u"U1"));
        WzDbObjectPtr pUcs = ucsId.open(WzDb::kForRead);
        ASSERT_TRUE(pUcs);
        auto pUcsRecord = checkedCast<WzDbUCSTableRecord>(pUcs.get());
        EXPECT_POINT(pUcsRecord->origin(), 1.0, 2.0, 3.0);
        EXPECT_EQ(pUcsRecord->xAxis().y, 1.0);
        EXPECT_EQ(pUcsRecord->yAxis().x, -1.0);
    }
}

TEST_F(R12TablesTest, FlaggedRecordsStayOnlyWhenReferenced)
{
    R12FileBuilder f = baseFile();
    f.tables[kR12Layer].records.push_back(layerRecord("USED", 2, 0x80));
    f.tables[kR12Layer].records.push_back(layerRecord("UNUSED", 2, 0x80));
    R12Entity line = lineRecord(0, 0, 0, 1, 1, 1);
    // The two records added above follow "0" and WALL, so index 2 is USED and index 3, which no
    // entity names, is UNUSED.
    line.layer = 2;
    f.entities.push_back(f.record(line));
    WzDbDatabasePtr pDb = load(f);
    ASSERT_TRUE(pDb);
    WzDbObjectPtr pTable = pDb->layerTableId().open(WzDb::kForRead);
    auto pLayers = checkedCast<WzDbSymbolTable>(pTable.get());
    EXPECT_FALSE(pLayers->getAt(WzString(u"USED")).isNull());
    // Both records are equal but for their names, so the reference from the line is the one thing
    // that decides. An unflagged record needs no reference, as other tests show with layers that
    // no entity uses.
    EXPECT_TRUE(pLayers->getAt(WzString(u"UNUSED")).isNull());
}

TEST_F(R12TablesTest, ExtendedDataBecomesTheItemsOfItsApplication)
{
    R12FileBuilder f = baseFile();
    f.tables[kR12AppId].itemSize = 35;
    // The flag 0x80 would have this record dropped if nothing referred to it. The extended data
    // below is the only reference, so the test also covers that reading the data marks its
    // application as used.
    f.tables[kR12AppId].records.push_back(r12Record(0x80, "MYAPP", R12Bytes()));
    R12Entity line = lineRecord(0, 0, 0, 1, 1, 1);
    // This bit announces that extended data is part of the record; the bytes themselves are set
    // further down.
    line.extraFlags = 0x02;
    R12Bytes x;
    // Each item starts with one byte, its group code less 1000: 1 stands for 1001 and 70 for 1070.
    // Applications and layers are stored as 16-bit indices, strings with a one-byte length, and a
    // brace as 0 for the opening and 1 for the closing one.
    x.u8(1).i16(0);                   // 1001 application 0
    x.u8(0).u8(3).name("abc", 3);     // 1000 "abc"
    x.u8(0).u8(0);                    // 1000 ""
    x.u8(2).u8(0);                    // 1002 "{"
    x.u8(3).i16(1);                   // 1003 layer 1 (WALL)
    x.u8(3).i16(9);                   // 1003 beyond the layers: no name
    x.u8(70).i16(-12);                // 1070
    x.u8(40).f64(2.5);                // 1040
    x.u8(2).u8(1);                    // 1002 "}"
    line.xdata = x.b;
    f.entities.push_back(f.record(line));
    WzDbDatabasePtr pDb = load(f);
    ASSERT_TRUE(pDb);
    const auto entities = modelEntities(pDb.get());
    ASSERT_EQ(entities.size(), 1u);
    WzResBufPtr pChain = entities[0]->xData(WzString(u"MYAPP"));
    ASSERT_TRUE(pChain);
    std::vector<std::pair<int, std::string>> items;
    // The chain is flattened to pairs of code and text so that a single comparison covers order,
    // codes and values. Codes other than 1070 and 1040 are read as strings, which includes the
    // layer, given by its name and not by an index.
    for (WzResBufPtr p = pChain; p; p = p->next())
    {
        const int code = p->typeCode();
        std::string value;
        if (code == 1070)
            value = std::to_string(p->int16Value());
        else if (code == 1040)
            value = std::to_string(p->doubleValue());
        else
            value = wztest::narrow(p->stringValue());
        items.emplace_back(code, value);
    }
    // The layer index 9 lies beyond the table and yields an empty name, and the load goes on. This
    // is milder than the layer index in an entity's own header, where such a value fails the load.
    const std::vector<std::pair<int, std::string>> want = {
        {1001, "MYAPP"}, {1000, "abc"}, {1000, ""},        {1002, "{"},      {1003, "WALL"},
        {1003, ""},      {1070, "-12"}, {1040, "2.500000"}, {1002, "}"}};
    EXPECT_EQ(items, want);
    // The application's record lost its flag and stays.
    WzDbObjectPtr pApps = pDb->regAppTableId().open(WzDb::kForRead);
    EXPECT_FALSE(checkedCast<WzDbSymbolTable>(pApps.get())->getAt(WzString(u"MYAPP")).isNull());
}

TEST_F(R12TablesTest, HostileEntityRecordsFailWithTheirError)
{
    struct Case
    {
        const char* what;
        std::function<void(R12FileBuilder&)> damage;
        WzResult expected;
    };
    // Each function damages a fresh file in one place. The expected codes differ on purpose: they
    // show which check caught the damage, so a case that fails for another reason is noticed.
    const Case cases[] = {
        {"record shorter than its header",
         [](R12FileBuilder& f) {
             R12Entity e = lineRecord(0, 0, 0, 1, 1, 1);
             // The length counts the whole record, so 4 cannot even cover its own header. This has
             // to be caught before a body size is computed from it, as that would be negative.
             e.lengthOverride = 4;
             f.entities.push_back(f.record(e));
         },
         eInvalidInput},
        {"type 5", [](R12FileBuilder& f) {
             R12Entity e = lineRecord(0, 0, 0, 1, 1, 1);
             e.type = 5;
             f.entities.push_back(f.record(e));
         },
         eIllegalEntityType},
        {"negative string length", [](R12FileBuilder& f) {
             R12Entity e;
             e.type = 7;
             // The string length is a signed 16-bit value. Taken as unsigned, -1 would be 65535,
             // so the sign needs a check of its own.
             e.body.f64(0).f64(0).f64(1).i16(-1);
             f.entities.push_back(f.record(e));
         },
         eObjectImproperlyRead},
        {"string longer than the record", [](R12FileBuilder& f) {
             R12Entity e;
             e.type = 7;
             e.body.f64(0).f64(0).f64(1).i16(30000);
             f.entities.push_back(f.record(e));
         },
         eObjectImproperlyRead},
        {"layer index beyond the records", [](R12FileBuilder& f) {
             R12Entity e = lineRecord(0, 0, 0, 1, 1, 1);
             // The base file has two layers, so 40 is well past the end.
             e.layer = 40;
             f.entities.push_back(f.record(e));
         },
         eInvalidIndex},
        {"dimension kind 9", [](R12FileBuilder& f) {
             R12Entity e;
             e.type = 23;
             e.opts = 0x02;
             // The kinds run from 0 to 6. The other fields are complete, so the kind byte is the
             // only thing wrong with this dimension.
             e.body.i16(-1).f64(0).f64(0).f64(0).f64(0).f64(0).u8(9);
             f.entities.push_back(f.record(e));
         },
         eInvalidIndex},
        {"handle of 9 bytes", [](R12FileBuilder& f) {
             R12Entity e;
             e.type = 2;
             e.flags = 0x20;
             // Flag 0x20 announces a handle, stored as a length byte and that many bytes. All nine
             // bytes are present and the point follows, so the length itself is what gets refused
             // and not a lack of data.
             e.body.u8(9);
             for (int i = 0; i < 9; ++i) e.body.u8(1);
             e.body.f64(0).f64(0).f64(0);
             f.entities.push_back(f.record(e));
         },
         eInvalidInput},
        {"record running past the file", [](R12FileBuilder& f) {
             R12Entity e = lineRecord(0, 0, 0, 1, 1, 1);
             // Here the length exceeds the file itself, unlike the string case above, where the
             // record is sound and only a field in it claims too much.
             e.lengthOverride = 30000;
             f.entities.push_back(f.record(e));
         },
         eUnexpectedEndOfFile},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        R12FileBuilder f = baseFile();
        c.damage(f);
        EXPECT_EQ(loadError(f.build()), c.expected);
    }
}

// A DIMENSION record's kind byte sits amid its fields: every kind takes the
// shared part and the points its class keeps from the one record (the
// fourth point of a 2-line angle is in plane coordinates, z the elevation);
// the oblique angle and the rotation stay with the kinds that have them.
TEST_F(R12TablesTest, DimensionKindsTakeTheirClassFromTheKindByte)
{
    // The index in this list is the kind number in the low bits of the record's kind byte.
    const char* const kClasses[] = {"AcDbRotatedDimension",       "AcDbAlignedDimension",
                                    "AcDb2LineAngularDimension",  "AcDbDiametricDimension",
                                    "AcDbRadialDimension",        "AcDb3PointAngularDimension",
                                    "AcDbOrdinateDimension"};
    for (int kind = 0; kind < 7; ++kind)
    {
        SCOPED_TRACE(kClasses[kind]);
        R12FileBuilder f = baseFile();
        R12Entity e;
        e.type = 23;
        e.flags = 0x04;
        // Ten bits announce ten optional fields, which follow in the body in this order: kind,
        // text, four points, leader length, rotation, oblique angle and text rotation. All are
        // present for every kind, so each class must also skip what it does not keep.
        e.opts = 0x02 | 0x04 | 0x08 | 0x10 | 0x20 | 0x40 | 0x80 | 0x100 | 0x200 | 0x400;
        e.body.f64(-0.5);  // elevation
        // The bit 0x80 in the kind byte marks a text position chosen by the user and has to be
        // masked off before the class is chosen: kind 6 is stored as 0x86. The block index -1
        // stands for no block.
        e.body.i16(-1).f64(1).f64(2).f64(3).f64(4).f64(5).u8(unsigned(kind | 0x80)).str("<>");
        // The first three points have three coordinates and the fourth only two, so its z has to
        // come from the elevation.
        e.body.f64(10).f64(11).f64(12).f64(20).f64(21).f64(22).f64(30).f64(31).f64(32).f64(40).f64(41);
        e.body.f64(2.5).f64(0.75).f64(0.125).f64(0.25);
        f.entities.push_back(f.record(e));
        m_services.setPLINETYPE(0);
        WzDbDatabasePtr pDb = load(f);
        ASSERT_TRUE(pDb);
        const auto entities = modelEntities(pDb.get());
        ASSERT_EQ(entities.size(), 1u);
        const WzDbObjectPtr& pDim = entities[0];
        EXPECT_EQ(className(pDim), kClasses[kind]);
        const auto* d = impl<WzDbDimensionImpl>(pDim);
        EXPECT_POINT(d->m_definitionPoint, 1.0, 2.0, 3.0);
        EXPECT_EQ(d->m_textPosition.x, 4.0);
        EXPECT_EQ(d->m_textPosition.y, 5.0);
        EXPECT_EQ(d->m_elevation, -0.5);
        EXPECT_EQ(wztest::narrow(d->m_dimensionText), "<>");
        EXPECT_EQ(d->m_textRotation, 0.25);
        // The oblique angle slants extension lines: the linear kinds alone keep it.
        EXPECT_EQ(d->m_obliqueAngle, kind <= 1 ? 0.125 : 0.0);
        EXPECT_TRUE(d->m_userDefinedTextPosition);
        EXPECT_FALSE(d->m_singleUseBlock);
        // The cases are grouped by the implementation class that holds the points. The 2-line
        // angle is viewed through the 3-point class and the diameter through the radial one, so
        // these groups rely on that inheritance.
        switch (kind)
        {
        case 0:
        case 1:
        {
            const auto* p = impl<WzDbAlignedDimensionImpl>(pDim);
            EXPECT_POINT(p->m_extLine1Origin, 10.0, 11.0, 12.0);
            EXPECT_POINT(p->m_extLine2Origin, 20.0, 21.0, 22.0);
            if (kind == 0)
            {
                EXPECT_EQ(impl<WzDbRotatedDimensionImpl>(pDim)->m_rotation, 0.75);
            }
            break;
        }
        case 2:
        case 5:
        {
            const auto* p = impl<WzDb3PointAngularDimensionImpl>(pDim);
            EXPECT_POINT(p->m_extLine1Origin, 10.0, 11.0, 12.0);
            EXPECT_POINT(p->m_extLine2Origin, 20.0, 21.0, 22.0);
            EXPECT_POINT(p->m_angleVertex, 30.0, 31.0, 32.0);
            if (kind == 2)
            {
                EXPECT_POINT(impl<WzDb2LineAngularDimensionImpl>(pDim)->m_arcPoint, 40.0, 41.0, -0.5);
            }
            break;
        }
        case 3:
        case 4:
        {
            const auto* p = impl<WzDbRadialDimensionImpl>(pDim);
            // The radial kinds take the third point of the record, the one an angle uses as its
            // vertex, and ignore the first two.
            EXPECT_POINT(p->m_chordPoint, 30.0, 31.0, 32.0);
            EXPECT_EQ(p->m_leaderLength, 2.5);
            break;
        }
        default:
        {
            const auto* p = impl<WzDbOrdinateDimensionImpl>(pDim);
            EXPECT_POINT(p->m_featurePoint, 10.0, 11.0, 12.0);
            EXPECT_POINT(p->m_leaderEndPoint, 20.0, 21.0, 22.0);
            break;
        }
        }
    }
}

// Every kind a class's table reads: its fields without the optional ones
// load; every option bit set announces fields the record does not hold, and
// one byte cut from the fields leaves a field short: both fail as an end of
// the record (a text cut short as a text longer than the record), never
// reading into the next.
TEST_F(R12TablesTest, RecordsShorterThanTheirFieldsFailAsAnEndOfFile)
{
    auto doubles = [](R12Bytes& b, int n) {
        for (int i = 0; i < n; ++i) b.f64(0.5 + i);
    };
    // Describes one entity type by its smallest valid body and by the results expected for the two
    // ways of damaging it. The defaults fit the usual case, a record that ends in a number and has
    // optional fields.
    struct Kind
    {
        int type;
        std::function<void(R12Bytes&)> fields;
        WzResult cut = eUnexpectedEndOfFile;
        // The option word of the record with only its mandatory fields.
        std::uint16_t opts = 0;
        // With every option bit set (a kind without optional fields loads).
        WzResult allBits = eUnexpectedEndOfFile;
    };
    // Type 7 ends in a string, so a cut byte leaves its length larger than the rest and gives the
    // string error. Types 15 and 16 hold strings too, but end in a byte and so fail as an end of
    // file. Type 19 has no mandatory field; its bit 0x0001 announces the one byte that can be cut.
    // Type 24 has no optional fields and loads with all bits set.
    const Kind kinds[] = {
        {1, [&](R12Bytes& b) { doubles(b, 6); }},
        {2, [&](R12Bytes& b) { doubles(b, 3); }},
        {3, [&](R12Bytes& b) { doubles(b, 3); }},
        {4, [&](R12Bytes& b) { doubles(b, 3); b.u8(1).u8(0); }},
        {7, [&](R12Bytes& b) { doubles(b, 3); b.str("text"); }, eObjectImproperlyRead},
        {8, [&](R12Bytes& b) { doubles(b, 5); }},
        {9, [&](R12Bytes& b) { doubles(b, 8); }},
        {11, [&](R12Bytes& b) { doubles(b, 8); }},
        {15, [&](R12Bytes& b) { doubles(b, 3); b.str("v").str("prompt").str("TAG").u8(0); }},
        {16, [&](R12Bytes& b) { doubles(b, 3); b.str("v").str("TAG").u8(0); }},
        {21, [&](R12Bytes& b) { doubles(b, 6); }},
        {22, [&](R12Bytes& b) { doubles(b, 12); }},
        {12, [&](R12Bytes& b) { doubles(b, 2); }},
        {14, [&](R12Bytes& b) { b.i16(0); doubles(b, 2); }},
        {19, [&](R12Bytes& b) { b.u8(0); }, eUnexpectedEndOfFile, 0x0001},
        {23, [&](R12Bytes& b) { b.i16(-1); doubles(b, 5); }},
        {24, [&](R12Bytes& b) { doubles(b, 5); b.i16(2); }, eUnexpectedEndOfFile, 0, eOk},
    };
    for (const Kind& kind : kinds)
    {
        // 0 is the undamaged control, which must load; without it a record that was wrong from the
        // start would pass as refused. 1 sets every option bit and 2 shortens the body.
        for (const int damage : {0, 1, 2})
        {
            SCOPED_TRACE("type " + std::to_string(kind.type) + (damage == 1 ? ", every option bit"
                                                                 : damage == 2 ? ", one byte short" : ""));
            R12FileBuilder f = baseFile();
            // The text style and the block are there so that index 0 names a real record in both
            // tables, and no case fails over a missing one.
            f.tables[kR12Style].itemSize = 187;
            f.tables[kR12Style].records.push_back(r12Record(0, "STANDARD", R12Bytes{}));
            R12Bytes block;
            block.i32(0);
            f.tables[kR12Block].itemSize = 39;
            f.tables[kR12Block].records.push_back(r12Record(0, "B", block));
            R12Entity e;
            e.type = kind.type;
            e.opts = damage == 1 ? 0xFFFF : kind.opts;
            kind.fields(e.body);
            // The byte goes before f.record builds the record, so its length and checksum match
            // the shorter body. The failure can then only come from the field that is cut, not
            // from the checksum.
            if (damage == 2) e.body.b.pop_back();
            f.entities.push_back(f.record(e));
            EXPECT_EQ(loadError(f.build()), damage == 0 ? eOk : damage == 1 ? kind.allBits : kind.cut);
        }
    }
}

TEST_F(R12TablesTest, SignaturesAreCheckedBeforeAnythingIsRead)
{
    std::vector<std::uint8_t> bytes = baseFile().build();
    bytes[0] = 'X';
    EXPECT_NE(loadError(bytes), eOk);  // not a DWG signature: read as DXF, which it is not either
    bytes = baseFile().build();
    // Six bytes are copied, without the terminating zero, since the signature takes exactly six.
    // The rest of the file stays valid, so the version alone is refused.
    std::memcpy(bytes.data(), "AC1.50", 6);
    EXPECT_EQ(loadError(bytes), eUnsupportedEarlyDwgVersion);
    // Every cut of a valid file fails cleanly or loads.
    R12FileBuilder f = baseFile();
    f.entities.push_back(f.record(lineRecord(0, 0, 0, 1, 1, 1)));
    const std::vector<std::uint8_t> whole = f.build();
    // The cuts fall inside the signature, right behind it, at three places further on and just
    // before the last byte. The whole file must be longer than 1726 bytes, or the copy below would
    // reach past its end.
    for (std::size_t cut : {std::size_t(3), std::size_t(6), std::size_t(100), std::size_t(1500), std::size_t(1726),
                            whole.size() - 1})
    {
        SCOPED_TRACE(cut);
        std::vector<std::uint8_t> part(whole.begin(), whole.begin() + std::ptrdiff_t(cut));
        const WzResult code = loadError(part);
        // No cut may load, but the code is left open, as it depends on what the reader was looking
        // for when the data ended.
        EXPECT_NE(code, eOk);
    }
}

TEST_F(R12TablesTest, ReverseLookUpsOfTheExtendedDataWriter)
{
    WzDbDatabasePtr pDb = load(baseFile());
    ASSERT_TRUE(pDb);
    // This loader has read no file; the test fills its tables by hand. The cast gives null if the
    // registered loader is of another class, which the ASSERT below catches.
    WzSmartPtr<WzDwgR12FileLoader> pLoader(
        dynamic_cast<WzDwgR12FileLoader*>(WzDwgR12Loader::pseudoConstructor().get()));
    ASSERT_TRUE(pLoader);
    pLoader->setDatabase(pDb.get());
    WzDbObjectPtr pTable = pDb->layerTableId().open(WzDb::kForRead);
    auto pLayers = checkedCast<WzDbSymbolTable>(pTable.get());
    const WzDbObjectId zero = pLayers->getAt(WzString(u"0")), wall = pLayers->getAt(WzString(u"WALL"));
    R12TableDescriptor& apps = pLoader->tables[kR12AppId];
    // names, ids and referenced run in parallel, one entry for each record, and have to be filled
    // to the same length. The ids here are simply two layers: the lookup by name compares names
    // only.
    apps.names = {WzString(u"ACAD"), WzString(u"MyApp")};
    apps.ids.append(zero);
    apps.ids.append(wall);
    apps.referenced = {0, 0};
    R12TableDescriptor& layers = pLoader->tables[kR12Layer];
    layers.ids.append(zero);
    layers.ids.append(wall);
    layers.referenced = {0, 0};

    // Names compare by code unit: case matters; empty and missing give -1.
    EXPECT_EQ(pLoader->regAppIndexByName(WzString(u"MyApp")), 1);
    EXPECT_EQ(pLoader->regAppIndexByName(WzString(u"ACAD")), 0);
    EXPECT_EQ(pLoader->regAppIndexByName(WzString(u"MYAPP")), -1);
    EXPECT_EQ(pLoader->regAppIndexByName(WzString()), -1);
    // Handles: 0, unknown, and an id outside the list all give 0.
    EXPECT_EQ(pLoader->recordIndexByHandle(kR12Layer, wall.handleRef().value()), 1);
    EXPECT_EQ(pLoader->recordIndexByHandle(kR12Layer, 0), 0);
    EXPECT_EQ(pLoader->recordIndexByHandle(kR12Layer, 0xFFFFFFF), 0);
    // The block exists in the database but is not in the layer list, so it counts as not found. As
    // 0 is also the position of the first record, the result cannot tell "not found" from "first".
    EXPECT_EQ(pLoader->recordIndexByHandle(kR12Layer, pDb->modelSpaceBlockId().handleRef().value()), 0);

    // The iterator's write side stores those positions, -1 as 0.
    WzArray<std::uint8_t> bytes;
    // The iterator appends to the array it is given and uses the loader to turn names and handles
    // into positions. Each item is finished by advance before the next one is written.
    WzDwgR12XDataIteratorImpl it(&bytes, pLoader.get());
    it.writeString(1001, WzString(u"MyApp"));
    it.advance();
    it.writeString(1001, WzString(u"myapp"));
    it.advance();
    it.writeHandle(1003, wall.handleRef().value());
    it.advance();
    it.writeString(1002, WzString(u"}"));
    it.advance();
    it.writeString(1000, WzString(u"ab"));
    it.advance();
    // In pieces: 1,1,0 is application 1; 1,0,0 the unknown "myapp", stored as 0; 3,1,0 layer 1;
    // 2,1 the closing brace; and 0,2,'a','b' the string with its length.
    const std::vector<std::uint8_t> want = {1, 1, 0, 1, 0, 0, 3, 1, 0, 2, 1, 0, 2, 'a', 'b'};
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.asArrayPtr(), bytes.asArrayPtr() + bytes.length()), want);
    // And reads them back.
    WzDwgR12XDataIteratorImpl back(&bytes, pLoader.get());
    EXPECT_EQ(wztest::narrow(back.readString()), "MyApp");
    back.advance();
    // The unknown name was stored as position 0 and so comes back as the first application: the
    // round trip does not preserve names that are not in the table.
    EXPECT_EQ(wztest::narrow(back.readString()), "ACAD");
    back.advance();
    EXPECT_EQ(back.layerId(), wall);
    back.advance();
    EXPECT_EQ(wztest::narrow(back.readString()), "}");
    back.advance();
    EXPECT_EQ(wztest::narrow(back.readString()), "ab");
    // After the round trip the layer is marked as referenced, the mark that keeps a flagged record
    // from being dropped in a load.
    EXPECT_EQ(layers.referenced[1], 1);
}

TEST_F(R12TablesTest, FilerBindingAndStrings)
{
    WzR12StackFiler filer;
    WzSmartPtr<WzDwgR12FileLoader> pLoader(
        dynamic_cast<WzDwgR12FileLoader*>(WzDwgR12Loader::pseudoConstructor().get()));
    // Three strings, each with a 16-bit length in front, low byte first: length 0, length -1
    // without characters, and length 3 with "xyz".
    std::uint8_t data[] = {0, 0, 0xFF, 0xFF, 3, 0, 'x', 'y', 'z'};
    WzFlatMemStreamPtr pStream = newFlatMemStream(data, sizeof(data));
    // Stream and loader are both required, and a null for either is refused before the filer can
    // be used.
    EXPECT_EQ(wztest::thrownCode([&] { bindR12Filer(&filer, nullptr, pLoader.get()); }), eInvalidInput);
    EXPECT_EQ(wztest::thrownCode([&] { bindR12Filer(&filer, pStream.get(), nullptr); }), eInvalidInput);
    bindR12Filer(&filer, pStream.get(), pLoader.get());
    EXPECT_TRUE(filer.readString().isEmpty());
    EXPECT_EQ(wztest::thrownCode([&] { filer.readString(); }), eObjectImproperlyRead);
    // The failed read has used up the two bytes of its length and nothing more, so the next string
    // starts in the right place.
    EXPECT_EQ(wztest::narrow(filer.readString()), "xyz");
}
// VIEWPORT records keep centre and size; the VX record whose position names a
// viewport is linked to it both ways, a record named with a number n chains
// to VX record n, and the record's on bit switches the viewport.
TEST_F(R12TablesTest, ViewportsAreLinkedToTheirHeaderRecords)
{
    R12FileBuilder f = baseFile();
    auto viewport = [&](double x, double y, double z, double width, double height, int number) {
        R12Entity e;
        e.type = 24;
        e.layer = 1;
        e.body.f64(x).f64(y).f64(z).f64(width).f64(height).i16(number);
        return f.record(e);
    };
    f.entities = {viewport(1, 2, 3, 40, 30, 1), viewport(-5, 7.5, 0, 12.5, 8, 2)};
    // Writes both records anew with the given entity positions. The flags differ in bit 0x01 only,
    // which switches the first viewport on and leaves the second off. The number 0 in the second
    // record ends the chain.
    auto vxRecords = [&](std::size_t first, std::size_t second) {
        R12Bytes a, b;
        a.i32(std::int64_t(first)).i16(1);  // named "1": chains to record 1
        b.i32(std::int64_t(second)).i16(0);
        f.tables[kR12Vx].itemSize = 35 + 6;
        f.tables[kR12Vx].records = {r12Record(0x41, "", a), r12Record(0x40, "", b)};
    };
    // The entity positions come from a first build; the record sizes are fixed.
    vxRecords(0, 0);
    std::size_t es = 0;
    f.build(&es);
    // The second viewport starts right behind the first, so its position is the section start plus
    // the size of the first record. A position that is off by a byte would match no viewport.
    vxRecords(es, es + f.entities[0].size());
    WzDbDatabasePtr pDb = load(f);
    ASSERT_TRUE(pDb);

    std::vector<WzDbObjectPtr> viewports;
    // Keeps the viewports in file order, which the expected values and the links below depend on.
    for (const WzDbObjectPtr& p : modelEntities(pDb.get()))
        if (dynamic_cast<WzDbViewport*>(p.get())) viewports.push_back(p);
    ASSERT_EQ(viewports.size(), 2u);
    struct Expect
    {
        WzGePoint3d centre;
        double width, height;
        bool on;
    };
    const Expect expected[] = {{WzGePoint3d(1, 2, 3), 40, 30, true}, {WzGePoint3d(-5, 7.5, 0), 12.5, 8, false}};
    std::vector<WzDbObjectId> records;
    for (std::size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        const auto* pViewport = static_cast<const WzDbViewport*>(viewports[i].get());
        const WzGePoint3d c = pViewport->centerPoint();
        EXPECT_EQ(c.x, expected[i].centre.x);
        EXPECT_EQ(c.y, expected[i].centre.y);
        EXPECT_EQ(c.z, expected[i].centre.z);
        EXPECT_EQ(pViewport->width(), expected[i].width);
        EXPECT_EQ(pViewport->height(), expected[i].height);
        // The off bit (being on also needs a place in a layout's list).
        EXPECT_EQ(impl<WzDbViewportImpl>(viewports[i])->hasStatus(WzDbViewportImpl::kOff), !expected[i].on);
        // This is the link from the viewport to its record; the loop below opens that record and
        // checks the way back.
        records.push_back(impl<WzDbViewportImpl>(viewports[i])->m_vxRecordId);
    }
    for (std::size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        const WzDbObjectPtr pObject = records[i].open(WzDb::kForRead);
        const auto* pRecord = dynamic_cast<const WzDbVXTableRecord*>(pObject.get());
        ASSERT_TRUE(pRecord);
        EXPECT_EQ(pRecord->m_id338, viewports[i]->objectId());
        // Record 0 carries the number 1 and leads to record 1. Record 1 carries 0, and its link
        // must be null, not a link to record 0.
        EXPECT_EQ(pRecord->m_id348, i == 0 ? records[1] : WzDbObjectId());
        // Viewport number 1 names its record "1"; the others are unnamed.
        EXPECT_EQ(wztest::narrow(impl<WzDbSymbolTableRecordImpl>(pObject)->nameCopy()), i == 0 ? "1" : "");
    }
}

} // namespace r12_tables_test

namespace r12_tables_test
{
// Attributes follow an INSERT only when its own flags byte says so: a run of
// followers left open elsewhere (a block's polyline ended by its ENDBLK)
// does not make a later plain INSERT take the entities after it as its
// followers, which would end the list there.
TEST_F(R12TablesTest, AnOpenFollowerRunElsewhereLeavesAPlainInsertWithoutFollowers)
{
    R12FileBuilder f = baseFile();
    R12Bytes block;
    block.i32(0);
    f.tables[kR12Block].itemSize = 39;
    f.tables[kR12Block].records.push_back(r12Record(0, "B", block));
    R12Entity begin;
    begin.type = 12;
    begin.body.f64(0).f64(0);
    f.blocks.push_back(f.record(begin));
    R12Entity pline;
    pline.type = 19;
    // This polyline gets a vertex but no sequence end, so its run of followers is still open when
    // the ENDBLK, type 13, arrives.
    f.blocks.push_back(f.record(pline));
    R12Entity vertex;
    vertex.type = 20;
    vertex.body.f64(0).f64(0);
    f.blocks.push_back(f.record(vertex));
    R12Entity end;
    end.type = 13;
    f.blocks.push_back(f.record(end));
    R12Entity insert;
    insert.type = 14;
    // Neither a flag nor an option bit is set, so the insert announces no attributes.
    insert.body.i16(0).f64(1).f64(1);
    f.entities.push_back(f.record(insert));
    f.entities.push_back(f.record(lineRecord(2, 0, 0, 5, 5, 0)));
    f.entities.push_back(f.record(lineRecord(3, 0, 0, 6, 6, 0)));
    WzDbDatabasePtr pDb = load(f);
    ASSERT_TRUE(pDb);
    const auto entities = modelEntities(pDb.get());
    // If the open run were carried over, the first line would be met where a follower is expected
    // and would end the list, as in APolylineWithoutSequenceEndEndsTheList, leaving the insert
    // alone. Three entities prove that it is not.
    ASSERT_EQ(entities.size(), 3u);
    EXPECT_EQ(className(entities[0]), "AcDbBlockReference");
    EXPECT_EQ(checkedCast<WzDbLine>(entities[1].get())->startPoint().x, 2.0);
    EXPECT_EQ(checkedCast<WzDbLine>(entities[2].get())->startPoint().x, 3.0);
}
} // namespace r12_tables_test
