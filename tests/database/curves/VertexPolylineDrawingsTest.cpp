// 2D and 3D polylines of real drawings read through the loader: the 3D
// polyline of every release against its property dump, the 2D polylines of
// the R2000 drawing against their DXF twin (vertices without widths of their
// own take the header's default widths).

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "../DwgObjectMap.h"
#include "fileio/DwgLoadFixture.h"
#include "database/curves/WzDb2dPolyline.h"
#include "database/curves/WzDb3dPolyline.h"
#include "database/curves/WzDbPolyline.h"
#include "database/curves/WzDbPolylinesImpl.h"
#include "database/filing/WzDwgStream.h"
#include "database/objectmodel/WzDbObjectIterator.h"

namespace vertex_polyline_drawings_test
{
using wztest::readDxfPairs;

// Checks loaded polylines against two independent sources: the text dumps, searched by key with
// numbersAfter and numberAfter, and the DXF twins, which are parsed here into plain records
// without the library's DXF reader. A test loads a drawing, finds each polyline by its handle or,
// where there is none, by its position in model space, and walks the vertices in step with the
// record. Polylines that the loader has turned into lightweight ones go through expectSameAsRecord
// instead. The last test is disabled and writes sample records to disk. The other tests only read.
std::vector<double> numbersAfter(const std::string& text, const std::string& key)
{
    std::vector<double> out;
    const std::size_t at = text.find(key);
    if (at == std::string::npos) return out;
    std::size_t pos = text.find('(', at) + 1;
    const std::size_t end = text.find(')', pos);
    while (pos < end)
    {
        std::size_t used = 0;
        try
        {
            // The substring stops at the closing bracket, so text after the list is never read as
            // a number. The count of characters used moves the position on.
            out.push_back(std::stod(text.substr(pos, end - pos), &used));
        }
        catch (...)
        {
            // Text that is no number ends the list, and the values gathered so far are kept.
            // Callers therefore check the size before indexing.
            break;
        }
        // Since a successful conversion uses at least one character, the position always advances
        // and the loop ends.
        pos += used;
        while (pos < end && text[pos] == ' ') ++pos;
    }
    return out;
}

// The key has to include everything up to the number, such as "Length (RO) = ". A missing key
// gives NAN, which no EXPECT_NEAR accepts, so an absent length makes the test fail.
double numberAfter(const std::string& text, const std::string& key)
{
    const std::size_t at = text.find(key);
    return at == std::string::npos ? NAN : std::stod(text.substr(at + key.size()));
}

std::string fileText(const std::string& path)
{
    return wztest::readTestFileString(path);
}

class VertexPolylineDrawingsTest : public DwgLoadFixture
{
};

TEST_F(VertexPolylineDrawingsTest, PolyLine3DOfEveryReleaseMatchesItsDump)
{
    // Counts the drawings compared to the end, so the final check shows that no release was passed
    // over.
    int compared = 0;
    for (const char* release : {"2000", "2004", "2007", "2010", "2013", "2018"})
    {
        const std::string base = testdata() + "/drawings/" + release + "/PolyLine3D";
        SCOPED_TRACE(base);
        const std::string dump = fileText(base + ".txt");
        ASSERT_FALSE(dump.empty());
        WzDbDatabasePtr pDb = read(base + ".dwg");
        ASSERT_TRUE(pDb);
        const std::string handle = "1C1";
        // The same handle is used in all six drawings. It is hexadecimal text, hence base 16: 1C1
        // is 449.
        const WzDbObjectId id = pDb->objectIdForHandle(WzDbHandle(std::stoull(handle, nullptr, 16)), false);
        const WzDbObjectPtr pObject = id.open(WzDb::kForRead);
        ASSERT_TRUE(pObject);
        const WzDb3dPolylinePtr pPoly = checkedCast<WzDb3dPolyline>(pObject.get());
        EXPECT_EQ(pPoly->isClosed() ? 1 : 0, int(numberAfter(dump, "Closed = ")));
        EXPECT_EQ(pPoly->polyType(), int(numberAfter(dump, "Type = ")));
        double end = 0.0, length = 0.0;
        ASSERT_EQ(pPoly->getEndParam(end), eOk);
        // The length is the distance at the end parameter, so the end parameter has to be fetched
        // first.
        ASSERT_EQ(pPoly->getDistAtParam(end, length), eOk);
        EXPECT_NEAR(length, numberAfter(dump, "Length (RO) = "), 5e-5);
        // The dump shows the first two points.
        const std::vector<double> coords = numbersAfter(dump, "Coordinates = ");
        // Two points of three coordinates take six numbers. Point i begins at 3 * i, so the second
        // uses entries 3, 4 and 5.
        ASSERT_GE(coords.size(), 6u);
        WzDbObjectIteratorPtr it = pPoly->vertexIterator();
        for (int i = 0; i < 2; ++i, it->step())
        {
            ASSERT_FALSE(it->done());
            const WzDb3dPolylineVertexPtr pVertex =
                checkedCast<WzDb3dPolylineVertex>(it->entity(WzDb::kForRead, false).get());
            const WzGePoint3d p = pVertex->position();
            EXPECT_NEAR(p.x, coords[3 * i], 1e-4);
            EXPECT_NEAR(p.y, coords[3 * i + 1], 1e-4);
            EXPECT_NEAR(p.z, coords[3 * i + 2], 1e-4);
            // Vertices are objects of their own, and each one must name this polyline as its
            // owner.
            EXPECT_EQ(pVertex->ownerId(), id);
        }
        EXPECT_FALSE(pPoly->sequenceEndId().isNull());
        ++compared;
    }
    EXPECT_EQ(compared, 6);
}

// The POLYLINE records of a DXF twin: handle, header groups and the vertex
// groups that follow.
struct TwinVertex
{
    // A width of -1 means that the record gave none. Zero would not do, because it is a valid
    // width that a vertex may state itself.
    double x = 0, y = 0, z = 0, start = -1, end = -1, bulge = 0;
    int flags = 0;
};
struct TwinPolyline
{
    int flags = 0;
    double startWidth = 0, endWidth = 0;
    std::vector<TwinVertex> vertices;
};

// The handle stays empty when the file has none, and the section tells model-space entities from
// those inside blocks.
struct TwinRecord
{
    std::string handle;
    std::string section;
    TwinPolyline polyline;
};

// Every POLYLINE record in file order, with the section it lies in.
std::vector<TwinRecord> twinPolylineRecords(const std::string& path)
{
    const auto pairs = readDxfPairs(path);
    std::vector<TwinRecord> out;
    std::string section;
    for (std::size_t i = 0; i < pairs.size(); ++i)
    {
        // The section's name is the value of the pair right after the SECTION marker, hence the
        // check that one more pair exists.
        if (pairs[i].first == 0 && pairs[i].second == "SECTION" && i + 1 < pairs.size()) section = pairs[i + 1].second;
        if (pairs[i].first != 0 || pairs[i].second != "POLYLINE") continue;
        TwinRecord record;
        record.section = section;
        TwinPolyline& poly = record.polyline;
        std::size_t j = i + 1;
        // Header groups run up to the next group 0. The loop leaves j on that pair, which is where
        // the vertex loop has to start.
        for (; j < pairs.size() && pairs[j].first != 0; ++j)
        {
            const auto& [code, value] = pairs[j];
            if (code == 5) record.handle = value;
            if (code == 70) poly.flags = std::stoi(value);
            if (code == 40) poly.startWidth = std::stod(value);
            if (code == 41) poly.endWidth = std::stod(value);
        }
        // At this point j always stands on a group 0 or at the end, so comparing the value is
        // enough. Any other record type, normally SEQEND, ends the polyline.
        while (j < pairs.size() && pairs[j].second == "VERTEX")
        {
            TwinVertex v;
            // The increment first steps over the VERTEX marker, which would otherwise stop the
            // inner loop at once.
            for (++j; j < pairs.size() && pairs[j].first != 0; ++j)
            {
                const auto& [code, value] = pairs[j];
                if (code == 10) v.x = std::stod(value);
                if (code == 20) v.y = std::stod(value);
                if (code == 30) v.z = std::stod(value);
                if (code == 40) v.start = std::stod(value);
                if (code == 41) v.end = std::stod(value);
                if (code == 42) v.bulge = std::stod(value);
                if (code == 70) v.flags = std::stoi(value);
            }
            poly.vertices.push_back(v);
        }
        // A polyline without vertices is kept too. The outer loop then goes on from the header,
        // not from j, and passes harmlessly over the groups just read.
        out.push_back(record);
    }
    return out;
}

// Records with the same handle overwrite each other, and all records without one share the empty
// key. This form therefore suits files with handles only; the test of old DXF files uses the list.
std::map<std::string, TwinPolyline> twinPolylines(const std::string& path)
{
    std::map<std::string, TwinPolyline> out;
    for (const TwinRecord& record : twinPolylineRecords(path)) out[record.handle] = record.polyline;
    return out;
}

// A lightweight polyline made from a simple 2D polyline record: same
// vertices, widths (the header's where a vertex has none) and bulges.
// Answers the vertices compared.
int expectSameAsRecord(const WzDbPolyline* pLw, const TwinPolyline& twin)
{
    EXPECT_EQ(pLw->isClosed(), (twin.flags & 1) != 0);
    EXPECT_EQ(pLw->numVerts(), twin.vertices.size());
    // Different counts have already been reported as a failure. Leaving here keeps the loop from
    // indexing past the shorter side, and 0 says that nothing was compared.
    if (pLw->numVerts() != twin.vertices.size()) return 0;
    for (std::uint32_t k = 0; k < pLw->numVerts(); ++k)
    {
        const TwinVertex& v = twin.vertices[k];
        WzGePoint2d point;
        pLw->getPointAt(k, point);
        EXPECT_NEAR(point.x, v.x, 1e-9) << k;
        EXPECT_NEAR(point.y, v.y, 1e-9) << k;
        double start = 0.0, end = 0.0;
        pLw->getWidthsAt(k, start, end);
        // With a header width of 0.5, a vertex without a width must have 0.5, while one that
        // states 0 must keep 0.
        EXPECT_DOUBLE_EQ(start, v.start < 0 ? twin.startWidth : v.start) << k;
        EXPECT_DOUBLE_EQ(end, v.end < 0 ? twin.endWidth : v.end) << k;
        EXPECT_DOUBLE_EQ(pLw->getBulgeAt(k), v.bulge) << k;
    }
    return int(pLw->numVerts());
}

// The R13 and R14 drawings walk the links of their vertices, the 2004 and
// later ones read id lists; every 2D and 3D polyline of the twin is compared
// vertex by vertex (meshes are left to their own classes).
TEST_F(VertexPolylineDrawingsTest, PolylinesMatchTheirDxfTwins)
{
    int polylines = 0, vertices = 0, replaced = 0;
    for (const char* name : {"2000/PolyLine2D", "2000/PolyLine3D", "example_r13", "example_r14", "example_2000",
                             "example_2004", "example_2007", "example_2010", "example_2013", "example_2018"})
    {
        const std::string base = testdata() + "/drawings/" + name;
        SCOPED_TRACE(base);
        const auto twins = twinPolylines(base + ".dxf");
        WzDbDatabasePtr pDb = read(base + ".dwg");
        ASSERT_TRUE(pDb);
        for (const auto& [handle, twin] : twins)
        {
            // A record with bit 16 or 64 is passed over: flags of 17, for example, are skipped and
            // flags of 9 are compared.
            if (twin.flags & (16 | 64)) continue;
            SCOPED_TRACE(handle);
            const WzDbObjectId id = pDb->objectIdForHandle(WzDbHandle(std::stoull(handle, nullptr, 16)), false);
            const WzDbObjectPtr pObject = id.open(WzDb::kForRead);
            ASSERT_TRUE(pObject);
            // Bit 8 marks a 3D polyline and decides which classes the object and its vertices are
            // cast to below.
            const bool is3d = (twin.flags & 8) != 0;
            if (const WzDbPolylinePtr pLw = tryCast<WzDbPolyline>(pObject.get()))
            {
                // Simple and fit-curve 2D polylines of R14 and older files
                // are lightweight polylines after the load, under the same
                // handle.
                EXPECT_EQ(std::string(name).rfind("example_r1", 0), 0u);
                // Neither a 3D polyline nor one with bit 4 may have been replaced, because a
                // lightweight polyline found here must come from a simple or fit-curve record.
                EXPECT_FALSE(is3d || (twin.flags & 4));
                vertices += expectSameAsRecord(pLw.get(), twin);
                ++polylines;
                ++replaced;
                continue;
            }
            const WzDbObjectIteratorPtr it = is3d ? checkedCast<WzDb3dPolyline>(pObject.get())->vertexIterator()
                                                  : checkedCast<WzDb2dPolyline>(pObject.get())->vertexIterator();
            if (is3d)
            {
                // The comparison adds bit 8 because the object's own flags need not contain it,
                // its class already saying that it is 3D. A closed one with flags 1 matches a
                // record with 9.
                EXPECT_EQ(checkedCast<WzDb3dPolyline>(pObject.get())->flags() | 8, twin.flags);
                EXPECT_FALSE(checkedCast<WzDb3dPolyline>(pObject.get())->sequenceEndId().isNull());
            }
            else
            {
                const WzDb2dPolylinePtr p2 = checkedCast<WzDb2dPolyline>(pObject.get());
                // For 2D polylines the flags must agree exactly, with no bit added or masked out.
                EXPECT_EQ(p2->flags(), twin.flags);
                EXPECT_DOUBLE_EQ(p2->defaultStartWidth(), twin.startWidth);
                EXPECT_DOUBLE_EQ(p2->defaultEndWidth(), twin.endWidth);
                EXPECT_FALSE(p2->sequenceEndId().isNull());
            }
            std::size_t i = 0;
            for (; !it->done(); it->step(), ++i)
            {
                // This stops before a surplus vertex would index past the record. Missing vertices
                // are caught after the loop, where i must equal the record's count.
                ASSERT_LT(i, twin.vertices.size());
                const TwinVertex& v = twin.vertices[i];
                const WzDbObjectPtr pVertexObject = it->entity(WzDb::kForRead, false);
                ASSERT_TRUE(pVertexObject);
                EXPECT_EQ(pVertexObject->ownerId(), id);
                if (is3d)
                {
                    const WzDb3dPolylineVertexPtr pVertex = checkedCast<WzDb3dPolylineVertex>(pVertexObject.get());
                    EXPECT_NEAR(pVertex->position().x, v.x, 1e-9);
                    EXPECT_NEAR(pVertex->position().y, v.y, 1e-9);
                    EXPECT_NEAR(pVertex->position().z, v.z, 1e-9);
                    // Each vertex has flags of its own, separate from those of the polyline.
                    EXPECT_EQ(pVertex->flags(), v.flags);
                }
                else
                {
                    const WzDb2dVertexPtr pVertex = checkedCast<WzDb2dVertex>(pVertexObject.get());
                    EXPECT_NEAR(pVertex->position().x, v.x, 1e-9);
                    EXPECT_NEAR(pVertex->position().y, v.y, 1e-9);
                    // Vertices without widths of their own have the header's.
                    EXPECT_DOUBLE_EQ(pVertex->startWidth(), v.start < 0 ? twin.startWidth : v.start);
                    EXPECT_DOUBLE_EQ(pVertex->endWidth(), v.end < 0 ? twin.endWidth : v.end);
                    EXPECT_DOUBLE_EQ(pVertex->bulge(), v.bulge);
                    EXPECT_EQ(pVertex->flags(), v.flags);
                }
                ++vertices;
            }
            EXPECT_EQ(i, twin.vertices.size());
            ++polylines;
        }
    }
    // The lower bounds guard against a run that passes because the twins yielded hardly any
    // records to compare.
    EXPECT_GE(polylines, 20);
    EXPECT_GE(vertices, 3000);
    // At least one polyline must have taken the lightweight branch, or that half of the test would
    // have checked nothing.
    EXPECT_GT(replaced, 0);
}
// R12 and older DXF files read through the loader: with the default
// PLINETYPE every simple 2D polyline becomes a lightweight polyline (under
// its handle where the file has handles); 3D polylines stay, with every
// vertex. Files without handles are compared in model-space order; with
// PLINETYPE 0 the 2D polylines stay as read.
TEST_F(VertexPolylineDrawingsTest, OldDxfDrawingsGetLightweightPolylines)
{
    struct Case
    {
        const char* file;
        int plineType;
        // A value of -1 means that no totals are fixed for the file; such a case only has to yield
        // at least one lightweight polyline.
        int lightweight, threeD, vertices;  // expected totals
    };
    // example_r12 in model space: 11 simple 2D polylines and 4 3D polylines
    // of 4,325 vertices (4,336 in all with a block's polyline and a mesh).
    const Case cases[] = {{"example_r12.dxf", 2, 11, 4, 4325}, {"example_r12.dxf", 0, 0, 4, 4325},
                          {"r9/entities.dxf", 2, -1, -1, -1},    {"r10/entities.dxf", 2, -1, -1, -1},
                          {"r11/entities-2d.dxf", 2, -1, -1, -1}, {"r11/entities-3d.dxf", 2, -1, -1, -1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.file) + " PLINETYPE " + std::to_string(c.plineType));
        const std::string path = testdata() + "/drawings/" + c.file;
        // The setting acts while the file is being loaded, so it has to be in place before the
        // read.
        m_services.setPLINETYPE(std::int16_t(c.plineType));
        WzDbDatabasePtr pDb = read(path);
        // The default is restored before the assertion below, which may leave the test early.
        // Otherwise a failed load would pass the value 0 on to whatever runs next.
        m_services.setPLINETYPE(2);
        ASSERT_TRUE(pDb);
        std::vector<TwinRecord> records;
        // Polylines inside blocks are left out because the list from the drawing holds model space
        // only.
        for (const TwinRecord& record : twinPolylineRecords(path))
            if (record.section == "ENTITIES" && !(record.polyline.flags & (16 | 64))) records.push_back(record);
        ASSERT_FALSE(records.empty());
        std::vector<WzDbObjectPtr> polylines;
        for (const WzDbObjectPtr& p : modelEntities(pDb.get()))
            if (tryCast<WzDbCurve>(p.get()) && (tryCast<WzDbPolyline>(p.get()) || tryCast<WzDb2dPolyline>(p.get()) ||
                                                tryCast<WzDb3dPolyline>(p.get())))
                polylines.push_back(p);
        // Equal counts are required before pairing: without handles, record i is matched with
        // polyline i, and a single extra one would shift all the pairs after it.
        ASSERT_EQ(polylines.size(), records.size());
        int lightweight = 0, threeD = 0, vertices = 0;
        for (std::size_t i = 0; i < records.size(); ++i)
        {
            const TwinPolyline& twin = records[i].polyline;
            // Position is the starting choice, and a handle, when the record has one, takes
            // precedence over it.
            WzDbObjectPtr pObject = polylines[i];
            if (!records[i].handle.empty())
            {
                pObject = pDb->objectIdForHandle(WzDbHandle(std::stoull(records[i].handle, nullptr, 16)), false)
                              .open(WzDb::kForRead);
                ASSERT_TRUE(pObject) << records[i].handle;
            }
            // Only bits 8 and 4 rule out a conversion: flags 1 and 2 count as simple here, flags 4
            // and 9 do not.
            const bool simple2d = !(twin.flags & (8 | 4));
            if (const WzDbPolylinePtr pLw = tryCast<WzDbPolyline>(pObject.get()))
            {
                EXPECT_TRUE(simple2d && c.plineType == 2) << i;
                vertices += expectSameAsRecord(pLw.get(), twin);
                ++lightweight;
                continue;
            }
            // Together with the check in the branch above, this covers both directions: everything
            // that should be converted is, and nothing else.
            EXPECT_FALSE(simple2d && c.plineType == 2) << i;
            WzDbObjectIteratorPtr it;
            if (twin.flags & 8)
            {
                it = checkedCast<WzDb3dPolyline>(pObject.get())->vertexIterator();
                ++threeD;
            }
            else
                it = checkedCast<WzDb2dPolyline>(pObject.get())->vertexIterator();
            std::size_t k = 0;
            for (; !it->done(); it->step(), ++k)
            {
                ASSERT_LT(k, twin.vertices.size());
                const WzDbObjectPtr pVertex = it->entity(WzDb::kForRead, false);
                ASSERT_TRUE(pVertex);
                // The position is taken from the implementation class that 2D and 3D vertices have
                // in common, so one loop serves both kinds. The cast is unchecked and relies on
                // the iterator yielding vertices only.
                const WzGePoint3d at = static_cast<WzDbVertexImpl*>(WzDbObjectImpl::getImpl(pVertex.get()))->m_position;
                EXPECT_NEAR(at.x, twin.vertices[k].x, 1e-9);
                EXPECT_NEAR(at.y, twin.vertices[k].y, 1e-9);
            }
            EXPECT_EQ(k, twin.vertices.size());
            vertices += int(k);
        }
        if (c.lightweight >= 0)
        {
            // The totals also catch vertices lost on both sides, which a comparison of drawing and
            // record alone could miss.
            EXPECT_EQ(lightweight, c.lightweight);
            EXPECT_EQ(threeD, c.threeD);
            EXPECT_EQ(vertices, c.vertices);
        }
        else
            EXPECT_GT(lightweight, 0);
    }
}

// The curve-record harness's seeds: a 3D polyline record in the R2000 link
// form and a 2D vertex record of the 2010 form (version byte, class byte,
// record from the common data on, as the harness's plain file stream reads).
class SeedStream : public WzDwgStream
{
public:
    // Reports itself as a file stream, so objects write the form they use in drawings and not the
    // one for copying or undo.
    Kind kind() const override { return FileFiler; }
    int fileVersion(int* pMaint) const override
    {
        // The maintenance number is optional, so a null pointer is accepted.
        if (pMaint) *pMaint = 0;
        return m_version;
    }
    WzDbDatabase* database() const override { return m_pDb; }
    int m_version = 23;
    // Borrowed, not owned: the database must outlive the stream's use.
    WzDbDatabase* m_pDb = nullptr;
};

// GoogleTest skips tests with this prefix unless disabled tests are asked for. It needs
// WZ_SEED_DIR to name an existing directory, and files of the same names there are overwritten.
TEST_F(VertexPolylineDrawingsTest, DISABLED_WriteFuzzSeeds)
{
    const char* pDir = std::getenv("WZ_SEED_DIR");
    ASSERT_NE(pDir, nullptr);
    struct Seed
    {
        const char* drawing;
        bool vertex;
        int version;
        int classByte;
        const char* file;
    };
    for (const Seed& seed : {Seed{"2000/PolyLine3D", false, 23, 0x21, "Polyline3d.bin"},
                             Seed{"2000/PolyLine2D", true, 28, 0x20, "Vertex2d.bin"}})
    {
        WzDbDatabasePtr pDb = read(testdata() + "/drawings/" + seed.drawing + ".dwg");
        ASSERT_TRUE(pDb);
        WzDbObjectPtr pObject;
        // Only the first polyline is used, first meaning the lowest handle in text order, since
        // the map is sorted by string. Both paths leave the loop on the first pass.
        for (const auto& [handle, twin] : twinPolylines(testdata() + "/drawings/" + seed.drawing + ".dxf"))
        {
            (void)twin;
            const WzDbObjectPtr pPoly =
                pDb->objectIdForHandle(WzDbHandle(std::stoull(handle, nullptr, 16)), false).open(WzDb::kForRead);
            if (!seed.vertex)
            {
                pObject = pPoly;
                break;
            }
            pObject = checkedCast<WzDb2dPolyline>(pPoly.get())->vertexIterator()->entity(WzDb::kForRead, false);
            break;
        }
        ASSERT_TRUE(pObject);
        WzUInt8Array bytes;
        SeedStream w;
        // Version and database are set before anything is written, because the objects ask the
        // stream for them while filing. The version may differ from the drawing's: the vertex
        // comes from the 2000 file but is written as 28.
        w.m_version = seed.version;
        w.m_pDb = pDb.get();
        w.openWrite(bytes);
        pObject->writeDwgFields(&w);
        // The stream is closed before the array is used, so that the bytes written below are
        // complete.
        w.closeWrite();
        std::ofstream out(std::string(pDir) + "/" + seed.file, std::ios::binary);
        // The version is stored as its distance from 19: 23 becomes 4 and 28 becomes 9. This byte
        // and the class byte must precede the record.
        out.put(char(seed.version - 19));
        out.put(char(seed.classByte));
        out.write(reinterpret_cast<const char*>(bytes.asArrayPtr()), std::streamsize(bytes.length()));
    }
}
} // namespace vertex_polyline_drawings_test
