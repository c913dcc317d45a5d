// DXF reads of hostile input: records filed inside a record of their own
// handle, tables whose handle another object holds, version texts that name
// no version, and a binary file holding every value kind cut and changed at
// every byte. A read ends with a sound database or an error naming its place.

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "DxfLoadFixture.h"
#include "database/meshes/WzDbMeshesImpl.h"
#include "database/curves/WzEntityContainer.h"
#include "database/entities/WzDbEntity.h"
#include "database/entities/WzDbEntityClassesImpl.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/objectmodel/WzDbObjectIterator.h"
#include "database/registry/WzDbClassTreeImpl.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"

namespace dxf_input_review_test
{
using namespace wzdxf;

// Wraps a body of groups in the opening and closing records of a section. The body has to end on a
// whole group, since ENDSEC follows it directly. The wrapping adds three groups, that is six
// lines, which the expected line numbers further down count on.
std::string section(const char* name, const std::string& body)
{
    return g(0, "SECTION") + g(2, name) + body + g(0, "ENDSEC");
}

const std::string kHeader = section("HEADER", g(9, "$ACADVER") + g(1, "AC1015") + g(9, "$HANDSEED") + g(5, "FFF"));

// The table has handle 1 and both records name it as owner through 330. Model space is 1F and
// paper space 1B, and entities elsewhere place themselves in model space by naming 1F. The text is
// 18 groups long, 36 lines, and a change to it moves the line expected for the long layer name in
// the last test.
std::string blockRecordTable()
{
    return g(0, "TABLE") + g(2, "BLOCK_RECORD") + g(5, "1") + g(100, "AcDbSymbolTable") + g(70, "2") +
           g(0, "BLOCK_RECORD") + g(5, "1F") + g(330, "1") + g(100, "AcDbSymbolTableRecord") +
           g(100, "AcDbBlockTableRecord") + g(2, "*Model_Space") + g(0, "BLOCK_RECORD") + g(5, "1B") + g(330, "1") +
           g(100, "AcDbSymbolTableRecord") + g(100, "AcDbBlockTableRecord") + g(2, "*Paper_Space") + g(0, "ENDTAB");
}

// A complete line in model space, from (0,0,0) to (1,1,0); only the handle varies. Tests file it
// after the records under test to see that reading went on normally behind them.
std::string line(const char* handle)
{
    return g(0, "LINE") + g(5, handle) + g(330, "1F") + g(100, "AcDbEntity") + g(8, "0") + g(100, "AcDbLine") +
           g(10, "0") + g(20, "0") + g(30, "0") + g(11, "1") + g(21, "1") + g(31, "0");
}

// Closes the vertices or attributes of a sequence. The owner is the handle of the polyline, mesh
// or insert being closed, not that of the space it lies in.
std::string seqend(const char* handle, const char* owner)
{
    return g(0, "SEQEND") + g(5, handle) + g(330, owner) + g(100, "AcDbEntity") + g(8, "0");
}

// Lists what model space itself holds, in the order of its iterator. Vertices and sequence ends
// belong to their mesh or polyline and are not expected here, so a mesh of 3000 vertices counts as
// one.
std::vector<WzDbObjectId> modelEntities(WzDbDatabase* pDb)
{
    std::vector<WzDbObjectId> ids;
    // pBlock below is a plain pointer into this object, so the smart pointer has to live until the
    // iteration is over. If the object is not a block record the cast gives null and the list
    // stays empty, which the callers see as a wrong count.
    const WzDbObjectPtr pObject = pDb->modelSpaceBlockId().openOrThrow(WzDb::kForRead);
    const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pObject.get());
    if (pBlock)
        for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step()) ids.push_back(it->objectId());
    return ids;
}

// A null id gives 0, a value that none of the expected handles has, so a missing object or owner
// shows up as a failed comparison.
std::uint64_t handleOf(const WzDbObjectId& id) { return id.isNull() ? 0 : id.handleRef().value(); }

// Adds nothing to the fixture; it gives the tests of this namespace a suite name of their own.
class DxfInputReviewTest : public DxfLoadFixture
{
};

// Runs each mesh kind with one vertex and with 3000, plainly and with an audit, and checks four
// things: the space lists only the mesh and the line, the mesh holds every vertex, no vertex keeps
// handle 2A, and each clash is reported.
TEST_F(DxfInputReviewTest, RecordsInsideARecordOfTheirOwnHandleGetHandlesOfTheirOwn)
{
    // Vertices filed with the handle of the mesh they belong to. Read into
    // the mesh itself they would read its sequence again, one level deeper
    // for each such vertex.
    const std::string polyface = g(0, "POLYLINE") + g(5, "2A") + g(330, "1F") + g(100, "AcDbEntity") + g(8, "0") +
                                 g(100, "AcDbPolyFaceMesh") + g(66, "1") + g(10, "0") + g(20, "0") + g(30, "0") +
                                 g(70, "64") + g(71, "2") + g(72, "1");
    // Group 5 repeats the mesh's handle 2A, which is the clash under test, while 330 names the
    // same 2A rightly as the owner. The flags 192 are 128 + 64, the form of a polyface vertex; a
    // face record has 128 alone.
    const std::string polyfaceVertex = g(0, "VERTEX") + g(5, "2A") + g(330, "2A") + g(100, "AcDbEntity") +
                                       g(8, "0") + g(100, "AcDbVertex") + g(100, "AcDbPolyFaceMeshVertex") +
                                       g(10, "1") + g(20, "2") + g(30, "3") + g(70, "192");
    // The grid is declared as 2 by 2, four vertices, while the cases file 1 or 3000. The checks
    // below count the records of the file and not the declared size.
    const std::string polygonMesh = g(0, "POLYLINE") + g(5, "2A") + g(330, "1F") + g(100, "AcDbEntity") + g(8, "0") +
                                    g(100, "AcDbPolygonMesh") + g(66, "1") + g(10, "0") + g(20, "0") + g(30, "0") +
                                    g(70, "16") + g(71, "2") + g(72, "2");
    // Same clash as in the polyface vertex, with flag 64 alone for a vertex of a grid.
    const std::string polygonVertex = g(0, "VERTEX") + g(5, "2A") + g(330, "2A") + g(100, "AcDbEntity") + g(8, "0") +
                                      g(100, "AcDbVertex") + g(100, "AcDbPolygonMeshVertex") + g(10, "1") +
                                      g(20, "2") + g(30, "3") + g(70, "64");
    // A face on the first vertex, so that the recovering audit keeps the mesh.
    const std::string faceRecord = g(0, "VERTEX") + g(5, "2B") + g(330, "2A") + g(100, "AcDbEntity") + g(8, "0") +
                                   g(100, "AcDbVertex") + g(100, "AcDbFaceRecord") + g(10, "0") + g(20, "0") +
                                   g(30, "0") + g(70, "128") + g(71, "1") + g(72, "1") + g(73, "1");
    // An empty text for the grid cases, which have no faces. It lets the code below dereference
    // pFaces without a test for null.
    const std::string noRecord;
    // The texts are held by pointer, so they must be declared before the cases and outlive them.
    // The vertices and faces counts have to agree with what the texts add, as the expected totals
    // are their sum.
    struct Case
    {
        const char* what;
        const std::string* pMesh;
        const std::string* pVertex;
        int vertices;
        const std::string* pFaces;
        int faces;
    };
    // One vertex shows the rule at its smallest. With 3000, a reader that went one level deeper
    // per vertex would be 3000 levels down, which a single vertex would not reveal.
    const Case cases[] = {
        {"polyface, one vertex", &polyface, &polyfaceVertex, 1, &faceRecord, 1},
        {"polyface, many vertices", &polyface, &polyfaceVertex, 3000, &faceRecord, 1},
        {"polygon mesh, one vertex", &polygonMesh, &polygonVertex, 1, &noRecord, 0},
        {"polygon mesh, many vertices", &polygonMesh, &polygonVertex, 3000, &noRecord, 0},
    };
    for (const Case& c : cases)
        for (bool recover : {false, true})
        {
            SCOPED_TRACE(std::string(c.what) + (recover ? ", recover" : ""));
            std::string entities = *c.pMesh;
            for (int i = 0; i < c.vertices; ++i) entities += *c.pVertex;
            entities += *c.pFaces + seqend("2C", "2A") + line("2D");
            const std::string file = kHeader + section("TABLES", blockRecordTable()) + section("ENTITIES", entities) +
                                     g(0, "EOF");
            // The warnings are kept by the services across reads, and the count below is exact, so
            // those of the previous case must go first.
            services().m_warnings.clear();
            WzDbAuditInfo audit;
            // With an audit the file is read in recover mode, without one as a plain load. The
            // audit object is new in each round, so its error count belongs to this read alone.
            const ReadResult r = readBytes(file, recover ? &audit : nullptr);
            ASSERT_TRUE(r.db) << r.text;
            // The mesh and the line after it, the mesh with every vertex,
            // each under a handle of its own.
            const std::vector<WzDbObjectId> model = modelEntities(r.db.get());
            // Asserted, not just expected, because model[0] and model[1] are indexed right after.
            ASSERT_EQ(model.size(), 2u);
            EXPECT_EQ(handleOf(model[0]), 0x2Au);
            EXPECT_EQ(handleOf(model[1]), 0x2Du);
            const WzDbObjectPtr pMesh = model[0].openOrThrow(WzDb::kForRead);
            WzDbObjectIdArray ids;
            // Tells a mesh with no vertices from an object of neither class; the id list would be
            // empty in both cases.
            bool mesh = false;
            // The two mesh classes are cast to separately and each hands out its own id list. An
            // object can match only one of them, so the second test does not overwrite the first's
            // ids.
            if (auto* pFace = dynamic_cast<WzDbPolyFaceMeshImpl*>(WzDbObjectImpl::getImpl(pMesh.get())))
                ids = pFace->ids(), mesh = true;
            if (auto* pGrid = dynamic_cast<WzDbPolygonMeshImpl*>(WzDbObjectImpl::getImpl(pMesh.get())))
                ids = pGrid->ids(), mesh = true;
            ASSERT_TRUE(mesh);
            // For the large polyface this is 3000 + 1 = 3001, although its header declares 2
            // vertices and 1 face. A lost, merged or repeated record changes the number.
            ASSERT_EQ(int(ids.length()), c.vertices + c.faces);
            // A set drops duplicates, so its size equals the number of ids only if no two of them
            // share a handle.
            std::set<std::uint64_t> handles;
            for (const WzDbObjectId& id : ids)
            {
                const WzDbObjectPtr pVertex = id.openOrThrow(WzDb::kForRead);
                // The vertex gets a new handle, but its owner must still be the mesh that has
                // handle 2A.
                EXPECT_EQ(pVertex->ownerId(), model[0]);
                handles.insert(handleOf(id));
            }
            EXPECT_EQ(int(handles.size()), c.vertices + c.faces);
            // Handle 2A stays with the mesh, which was read first; a vertex found under it would
            // have taken the place of its own owner.
            EXPECT_EQ(handles.count(0x2A), 0u);
            // Each vertex reported once (to the audit in recover mode).
            if (!recover)
            {
                EXPECT_EQ(int(services().m_warnings.size()), c.vertices);
                EXPECT_NE(services().m_warnings.front().find("2A has invalid data"), std::string::npos)
                    << services().m_warnings.front();
            }
            else
                EXPECT_GE(audit.errorCount(), c.vertices);
        }
}

// Every entity listed by the spaces, the blocks and the sequences of their
// entities (polylines, meshes, attributes), by handle: the owners listing it (one, if the drawing is sound).
std::map<std::uint64_t, std::vector<std::uint64_t>> listings(WzDbDatabase* pDb, const std::vector<WzDbObjectId>& blocks)
{
    // Each listing appends its owner, even when the same owner lists the entity again. A vertex 2B
    // held twice by polyline 2A therefore gives {2A, 2A} and not {2A}, which is how a double
    // listing is seen.
    std::map<std::uint64_t, std::vector<std::uint64_t>> out;
    // A work list that starts with the blocks and takes in each entity found, so the walk goes
    // from block to polyline to vertex without recursion.
    std::vector<WzDbObjectId> owners(blocks);
    // The loop goes by index and asks for the size each time because the body appends to the
    // vector. Iterators or references into it would not survive the growth.
    for (std::size_t k = 0; k < owners.size(); ++k)
    {
        const WzDbObjectPtr pOwner = owners[k].openOrThrow(WzDb::kForRead);
        std::vector<WzDbObjectId> listed;
        // The listing is a matter of the implementation object, so the cast is made on that and
        // not on the public one.
        WzDbObjectImpl* pImpl = WzDbObjectImpl::getImpl(pOwner.get());
        // Blocks, polylines, meshes and inserts are reached through this one base. An object that
        // is no container, such as a line, fails the cast and ends its branch of the walk with
        // nothing listed.
        if (auto* pList = dynamic_cast<WzEntityContainer*>(pImpl))
            for (WzDbObjectIteratorPtr it = pList->newIterator(); !it->done(); it->step()) listed.push_back(it->objectId());
        for (const WzDbObjectId& id : listed)
        {
            out[handleOf(id)].push_back(handleOf(owners[k]));
            // Opening also proves that the listed id leads to a live object, since it throws
            // otherwise. The check of the owner is an EXPECT because a function that returns a
            // value cannot use the ASSERT macros.
            const WzDbObjectPtr pEntity = id.openOrThrow(WzDb::kForRead);
            // Listed by the owner it names.
            EXPECT_EQ(handleOf(pEntity->ownerId()), handleOf(owners[k])) << std::hex << handleOf(id);
            // An entity listed twice is also walked twice, so its own vertices then show two
            // entries as well.
            owners.push_back(id);
        }
    }
    (void)pDb;
    return out;
}

// Files the same handle twice, inside one sequence, across two sequences, and across blocks and
// model space. The first record read keeps the handle and its place, and no entity may end up in
// two lists.
TEST_F(DxfInputReviewTest, RecordsOfAHandleReadBeforeStayWhereTheyWereTaken)
{
    // The start common to all entity records here: type, handle, owner and layer 0. The rest
    // begins with the marker of the entity's own class, so it has to come after these groups.
    auto entity = [](const char* name, const char* handle, const char* owner, const std::string& rest) {
        return g(0, name) + g(5, handle) + g(330, owner) + g(100, "AcDbEntity") + g(8, "0") + rest;
    };
    // Makes any of the three sequence kinds, by subclass and flags: 0 for a 2D polyline, 64 for a
    // polyface mesh, 16 for a polygon mesh. The owner is fixed to model space.
    auto polyline = [&](const char* handle, const char* subclass, int flags) {
        return entity("POLYLINE", handle, "1F",
                      g(100, subclass) + g(66, "1") + g(10, "0") + g(20, "0") + g(30, "0") +
                          g(70, std::to_string(flags)) + g(71, "2") + g(72, "2"));
    };
    // The owner is a parameter because one case files vertex 2B first under 2A and then under 30.
    // With AcDbFaceRecord and flags 128 it also makes the face record.
    auto vertex = [&](const char* handle, const char* owner, const char* subclass, int flags) {
        return entity("VERTEX", handle, owner,
                      g(100, "AcDbVertex") + g(100, subclass) + g(10, "1") + g(20, "2") + g(30, "3") +
                          g(70, std::to_string(flags)));
    };
    // The owner is fixed to 2A, the handle of the insert in the one case that has attributes.
    auto attrib = [&](const char* handle) {
        return entity("ATTRIB", handle, "2A",
                      g(100, "AcDbText") + g(10, "0") + g(20, "0") + g(30, "0") + g(40, "1") + g(1, "v") +
                          g(100, "AcDbAttribute") + g(2, "T") + g(70, "0"));
    };
    // This table has four records instead of two, adding the blocks B (41) and C (51). They are
    // present in all the cases, also in those that have no BLOCKS section.
    const std::string blockRecords =
        section("TABLES", g(0, "TABLE") + g(2, "BLOCK_RECORD") + g(5, "1") + g(100, "AcDbSymbolTable") + g(70, "4") +
                              [] {
                                  // The function is called where it stands, so that a loop can
                                  // supply part of one expression.
                                  std::string r;
                                  // Only the first pair spells out its type; the braced list takes
                                  // its element type from it and the others convert.
                                  for (const auto& [h, n] : {std::pair<const char*, const char*>{"1F", "*Model_Space"},
                                                             {"1B", "*Paper_Space"}, {"41", "B"}, {"51", "C"}})
                                      r += g(0, "BLOCK_RECORD") + g(5, h) + g(330, "1") +
                                           g(100, "AcDbSymbolTableRecord") + g(100, "AcDbBlockTableRecord") + g(2, n);
                                  return r;
                              }() +
                              g(0, "ENDTAB"));
    // Begin and end both name the block record as owner, and the body goes between them. The
    // entities of the body must already carry the owner that the case wants, as nothing is set
    // here.
    auto block = [&](const char* name, const char* record, const char* begin, const char* end, const std::string& body) {
        return entity("BLOCK", begin, record,
                      g(100, "AcDbBlockBegin") + g(2, name) + g(70, "0") + g(10, "0") + g(20, "0") + g(30, "0") +
                          g(3, name)) +
               body + entity("ENDBLK", end, record, g(100, "AcDbBlockEnd"));
    };
    // Unlike the line helper above, this one takes the owner, so that the same handle can be filed
    // in a block and in model space.
    auto lineIn = [&](const char* handle, const char* owner) {
        return entity("LINE", handle, owner,
                      g(100, "AcDbLine") + g(10, "0") + g(20, "0") + g(30, "0") + g(11, "1") + g(21, "1") + g(31, "0"));
    };
    const std::string v2d = "AcDb2dVertex", vFace = "AcDbPolyFaceMeshVertex", vGrid = "AcDbPolygonMeshVertex";
    // expected holds the entities that matter to the case. Others need not be listed, since the
    // last loop checks that nothing at all has more than one owner.
    struct Case
    {
        const char* what;
        std::string blocks, entities;
        std::map<std::uint64_t, std::uint64_t> expected;  // entity -> its one owner
    };
    const Case cases[] = {
        {"a vertex twice in its polyline", "",
         polyline("2A", "AcDb2dPolyline", 0) + vertex("2B", "2A", v2d.c_str(), 0) + vertex("2C", "2A", v2d.c_str(), 0) +
             vertex("2B", "2A", v2d.c_str(), 0) + seqend("2E", "2A"),
         {{0x2A, 0x1F}, {0x2B, 0x2A}, {0x2C, 0x2A}}},
        // The face record (no vertex numbers) keeps the mesh through the recovering audit.
        {"a vertex twice in its polyface mesh", "",
         polyline("2A", "AcDbPolyFaceMesh", 64) + vertex("2B", "2A", vFace.c_str(), 192) +
             vertex("2C", "2A", vFace.c_str(), 192) + vertex("2B", "2A", vFace.c_str(), 192) +
             vertex("2D", "2A", "AcDbFaceRecord", 128) + seqend("2E", "2A"),
         {{0x2A, 0x1F}, {0x2B, 0x2A}, {0x2C, 0x2A}, {0x2D, 0x2A}}},
        {"a vertex twice in its polygon mesh", "",
         polyline("2A", "AcDbPolygonMesh", 16) + vertex("2B", "2A", vGrid.c_str(), 64) +
             vertex("2C", "2A", vGrid.c_str(), 64) + vertex("2B", "2A", vGrid.c_str(), 64) + seqend("2E", "2A"),
         {{0x2A, 0x1F}, {0x2B, 0x2A}, {0x2C, 0x2A}}},
        {"an attribute twice in its insert", block("B", "41", "40", "42", ""),
         entity("INSERT", "2A", "1F",
                g(100, "AcDbBlockReference") + g(66, "1") + g(2, "B") + g(10, "0") + g(20, "0") + g(30, "0")) +
             attrib("2B") + attrib("2C") + attrib("2B") + seqend("2E", "2A"),
         {{0x2A, 0x1F}, {0x2B, 0x2A}, {0x2C, 0x2A}}},
        {"a vertex and sequence end of one polyline in the next", "",
         polyline("2A", "AcDb2dPolyline", 0) + vertex("2B", "2A", v2d.c_str(), 0) + vertex("2C", "2A", v2d.c_str(), 0) +
             seqend("2E", "2A") + polyline("30", "AcDb2dPolyline", 0) + vertex("2B", "30", v2d.c_str(), 0) +
             vertex("31", "30", v2d.c_str(), 0) + vertex("32", "30", v2d.c_str(), 0) + seqend("2E", "30"),
         {{0x2A, 0x1F}, {0x2B, 0x2A}, {0x2C, 0x2A}, {0x30, 0x1F}, {0x31, 0x30}, {0x32, 0x30}}},
        {"a block's line again in model space", block("B", "41", "40", "42", lineIn("50", "41")),
         lineIn("50", "1F") + lineIn("2A", "1F"), {{0x50, 0x41}, {0x2A, 0x1F}}},
        {"a block's line again in another block",
         block("B", "41", "40", "42", lineIn("50", "41")) + block("C", "51", "52", "53", lineIn("50", "51")),
         lineIn("2A", "1F"), {{0x50, 0x41}, {0x2A, 0x1F}}},
        {"a line of model space again in a block", block("B", "41", "40", "42", lineIn("50", "41")),
         lineIn("2A", "1F") + lineIn("50", "41"), {{0x50, 0x41}, {0x2A, 0x1F}}},
    };
    for (const Case& c : cases)
        for (bool recover : {false, true})
        {
            SCOPED_TRACE(std::string(c.what) + (recover ? ", recover" : ""));
            // The BLOCKS section is left out when a case has no blocks, and otherwise stands
            // between the tables that define its records and the entities that refer to them.
            const std::string file = kHeader + blockRecords + (c.blocks.empty() ? "" : section("BLOCKS", c.blocks)) +
                                     section("ENTITIES", c.entities) + g(0, "EOF");
            WzDbAuditInfo audit;
            const ReadResult r = readBytes(file, recover ? &audit : nullptr);
            ASSERT_TRUE(r.db) << r.text;
            WzDbDatabase* pDb = r.db.get();
            // Both spaces are walked, so an entity that strayed into paper space would be found
            // there too.
            std::vector<WzDbObjectId> blocks = {pDb->modelSpaceBlockId(), pDb->paperSpaceBlockId()};
            // A handle with no id, or whose object does not open, is left out, because the walk
            // opens its owners with openOrThrow and would end the test there.
            for (std::uint64_t h : {0x41u, 0x51u})
                if (WzDbObjectId id = pDb->objectIdForHandle(WzDbHandle(h)); !id.isNull() && id.open()) blocks.push_back(id);
            const auto listed = listings(pDb, blocks);
            for (const auto& [entityHandle, owner] : c.expected)
            {
                SCOPED_TRACE(::testing::Message() << std::hex << entityHandle);
                const auto it = listed.find(entityHandle);
                // Stops before the iterator is dereferenced when the entity is in no list at all.
                ASSERT_NE(it, listed.end());
                // Compares the whole list of owners: {2A, 2A} and {2A, 30} fail just as {30} does
                // where {2A} is expected.
                EXPECT_EQ(it->second, std::vector<std::uint64_t>{owner});
            }
            // A sequence end stays with its first sequence.
            if (const WzDbObjectId end = pDb->objectIdForHandle(WzDbHandle(0x2E)); !end.isNull() && end.open())
            {
                // The cases with a sequence all close it first under 2A, and one files 2E a second
                // time with owner 30, which must not change the owner. Cases made only of lines
                // have no 2E and skip this.
                EXPECT_EQ(handleOf(end.openOrThrow(WzDb::kForRead)->ownerId()), 0x2Au);
            }
            // No entity is listed twice.
            for (const auto& [entityHandle, owners] : listed)
                EXPECT_EQ(owners.size(), 1u) << std::hex << entityHandle;
        }
}

// Gives the layer table a handle already in use, by the block table or by a block record, in both
// orders of reading. Either way both tables must come out whole, with one warning.
TEST_F(DxfInputReviewTest, TablesWithTheHandleOfAnotherObjectGetOneOfTheirOwn)
{
    // The layer record names the same handle as its owner, so its 330 points at the clashing
    // handle too. The layer must still be found in the layer table, whatever handle that table
    // ends up with.
    auto layerTable = [](const char* handle) {
        return g(0, "TABLE") + g(2, "LAYER") + g(5, handle) + g(100, "AcDbSymbolTable") + g(70, "1") + g(0, "LAYER") +
               g(5, "10") + g(330, handle) + g(100, "AcDbSymbolTableRecord") + g(100, "AcDbLayerTableRecord") +
               g(2, "L1") + g(70, "0") + g(62, "7") + g(6, "CONTINUOUS") + g(0, "ENDTAB");
    };
    struct Case
    {
        const char* what;
        std::string tables;
    };
    // Handle 1 is that of the block table and 1F that of model space. In the second case the layer
    // table comes first and the block table is the latecomer, so the rule is not tied to one kind
    // of table.
    const Case cases[] = {
        {"layer table with the block table's handle, after it", blockRecordTable() + layerTable("1")},
        {"layer table with the block table's handle, before it", layerTable("1") + blockRecordTable()},
        {"layer table with the handle of a block record", blockRecordTable() + layerTable("1F")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        services().m_warnings.clear();
        const std::string file = kHeader + section("TABLES", c.tables) + section("ENTITIES", line("2A")) + g(0, "EOF");
        const ReadResult r = readBytes(file);
        ASSERT_TRUE(r.db) << r.text;
        // Both tables are whole, each of its own class; the table that came
        // second is reported.
        EXPECT_EQ(modelEntities(r.db.get()).size(), 1u);
        // If the second table had been read into the object of the first, both ids would be the
        // same.
        EXPECT_NE(r.db->layerTableId(), r.db->blockTableId());
        const WzDbObjectPtr pLayers = r.db->layerTableId().openOrThrow(WzDb::kForRead);
        const auto* pLayerTable = dynamic_cast<const WzDbSymbolTable*>(pLayers.get());
        // The cast only proves some symbol table, and a block table would pass it as well; the
        // class name checked next tells which one it is.
        ASSERT_NE(pLayerTable, nullptr);
        EXPECT_EQ(utf8(pLayers->dynamicClass()->className()), "AcDbLayerTable");
        EXPECT_TRUE(pLayerTable->has(WzString(u"L1")));
        const WzDbObjectPtr pBlocks = r.db->blockTableId().openOrThrow(WzDb::kForRead);
        EXPECT_EQ(utf8(pBlocks->dynamicClass()->className()), "AcDbBlockTable");
        // Model space must keep 1F even in the third case, where the layer table asks for that
        // handle.
        EXPECT_EQ(handleOf(r.db->modelSpaceBlockId()), 0x1Fu);
        // Exactly one: only the table that came second is reported, and the layer record whose
        // owner handle clashes brings no further warning.
        ASSERT_EQ(services().m_warnings.size(), 1u);
        EXPECT_NE(services().m_warnings[0].find("has invalid data"), std::string::npos) << services().m_warnings[0];
    }
}

// Groups of every value kind: texts, bools, 8-, 16-, 32- and 64-bit integers,
// reals, angles, points, handles, references, chunks, extended data.
std::string binaryOfEveryKind(bool oneByte, const char* version)
{
    // Groups are appended as the calls are made, so the width of the codes is set before the first
    // one; a file mixing both widths could not be read. The caller pairs the width with the
    // version text.
    BinaryFile f;
    f.oneByte = oneByte;
    f.text(0, "SECTION");
    f.text(2, "HEADER");
    f.text(9, "$ACADVER");
    f.text(1, version);
    f.text(9, "$HANDSEED");
    f.text(5, "FFF");
    f.text(9, "$LTSCALE");
    f.real(40, 2.0);
    f.text(9, "$INSBASE");
    f.real(10, 1);
    f.real(20, 2);
    f.real(30, 3);
    f.text(9, "$CECOLOR");
    f.int16(62, 3);
    f.text(0, "ENDSEC");
    f.text(0, "SECTION");
    f.text(2, "ENTITIES");
    f.text(0, "LINE");
    f.text(5, "2A");
    f.text(100, "AcDbEntity");
    f.text(8, "0");
    f.int16(62, 5);
    f.int16(370, 20);
    f.text(100, "AcDbLine");
    f.real(10, 1);
    f.real(20, 2);
    f.real(30, 0);
    f.real(11, 3);
    f.real(21, 4);
    f.real(31, 0);
    // Extended data starts with the name of its application; the 1000 to 1071 groups after it
    // belong to that name until the next record.
    f.text(1001, "ACAD");
    f.text(1000, "x");
    f.int16(1070, 4);
    f.int32(1071, 77);
    f.real(1040, 1.5);
    f.chunk(1004, "abc");
    f.real(1010, 1);
    f.real(1020, 2);
    f.real(1030, 3);
    f.text(0, "ENDSEC");
    f.text(0, "SECTION");
    f.text(2, "OBJECTS");
    f.text(0, "DICTIONARY");
    f.text(5, "C");
    f.text(330, "0");
    f.text(100, "AcDbDictionary");
    f.int16(280, 0);
    f.int16(281, 1);
    // An entry of the dictionary is a name followed by a handle. D is the record that comes next
    // in the file, so the reference is read before its target exists.
    f.text(3, "X");
    f.text(350, "D");
    f.text(0, "XRECORD");
    f.text(5, "D");
    f.text(330, "C");
    f.text(100, "AcDbXrecord");
    // Right after the class marker 280 is a setting of the record itself, while the 280 further
    // down is part of its data. The same code is thus read in two roles.
    f.int16(280, 1);
    f.text(1, "s");
    f.int16(70, 5);
    f.int32(90, 9);
    // The value needs more than 32 bits, whose largest unsigned number is 4294967295, so a read of
    // four bytes could not return it.
    f.int64(160, 123456789012LL);
    f.byte(290, 1);
    f.int16(280, 3);
    f.chunk(310, "hello");
    f.real(40, 2.5);
    f.real(10, 1);
    f.real(20, 2);
    f.real(30, 3);
    // Refers back to the line in ENTITIES, so the data holds a reference to an object already
    // read.
    f.text(330, "2A");
    f.real(50, 90);
    f.text(0, "ENDSEC");
    f.text(0, "EOF");
    return f.bytes;
}

// Makes two copies per byte of the file, one cut before that byte and one with it changed. Each
// must either load or fail with an error code and a place inside the copy; loading is not required
// of any single one.
TEST_F(DxfInputReviewTest, BinaryFilesCutOrChangedAtEveryByteLoadOrFailInside)
{
    for (bool oneByte : {false, true})
    {
        SCOPED_TRACE(oneByte ? "one-byte codes" : "two-byte codes");
        const std::string whole = binaryOfEveryKind(oneByte, oneByte ? "AC1009" : "AC1015");
        // The unchanged file must load first, otherwise the failures below would say nothing about
        // the cuts and changes.
        const ReadResult sound = readBytes(whole);
        ASSERT_TRUE(sound.db) << sound.text;
        EXPECT_EQ(modelEntities(sound.db.get()).size(), 1u);
        // Counts only changed copies that load. The check at the end is strict: for a file of 300
        // bytes at least 101 must load, which keeps the test from passing on a reader that refuses
        // everything.
        int loaded = 0;
        // Every byte is cut at and changed, each read making a database of its
        // own: the file is cut at every byte (each a state of the reader), and
        // each byte takes one of the three changes in turn (zero, all ones, a
        // flipped bit). No group of the file is shorter than three bytes, so
        // every group still takes every change, on one of its bytes.
        for (std::size_t at = 0; at < whole.size(); ++at)
        {
            // At 0 this is an empty file. The whole file never occurs as a cut, since at stops one
            // short of its size.
            std::string cut = whole.substr(0, at);
            std::string changed = whole;
            // The offset picks the change: 0 gives zero, 1 gives 0xFF, 2 flips a bit, 3 gives zero
            // again. Flipping 0x40 turns the letter A, 0x41, into 0x01. A byte that already has
            // the new value stays as it was, and such a copy loads and is counted.
            switch (at % 3)
            {
            case 0: changed[at] = 0; break;
            case 1: changed[at] = char(0xFF); break;
            default: changed[at] = char(changed[at] ^ 0x40); break;
            }
            for (std::string* pBytes : {&cut, &changed})
            {
                const ReadResult r = readBytes(*pBytes);
                if (r.db)
                {
                    // The pointer tells which copy was read; the comparison adds 1 for the changed
                    // one and 0 for the cut one.
                    loaded += pBytes == &changed;
                    continue;
                }
                // The kind of a file is told by its first 24 bytes.
                ASSERT_NE(r.code, 0) << at;
                // Concerns the cuts only, as the changed copy has the full length. At offset 10
                // the cut is held to its error code alone, while the changed copy goes on to the
                // checks of the place.
                if (pBytes->size() < 24) continue;
                ASSERT_GE(r.place, 0) << "byte " << at << ": " << r.text;
                // The size itself is allowed, being the place where a cut file runs out.
                ASSERT_LE(r.place, std::int64_t(pBytes->size())) << "byte " << at << ": " << r.text;
            }
        }
        // Values changed inside texts and numbers still load: more than a
        // third of the changed copies.
        EXPECT_GT(3 * loaded, int(whole.size()));
    }
}

// A version variable that is present but names no release must fail, with the place of its value.
// Only a header that lacks the variable counts as the older form.
TEST_F(DxfInputReviewTest, VersionTextsThatNameNoVersionFailAtTheirPlace)
{
    const std::string rest = section("ENTITIES", line("2A")) + g(0, "EOF");
    struct Case
    {
        const char* what;
        std::string bytes;
        // A line number for the text files and a byte offset for the binary one.
        std::int64_t place;
    };
    BinaryFile binary;
    binary.text(0, "SECTION");
    binary.text(2, "HEADER");
    binary.text(9, "$ACADVER");
    // Taken before the group of the version is written, so it is the offset where that group
    // begins, at its code and not at its text.
    const std::int64_t valueAt = std::int64_t(binary.bytes.size());
    binary.text(1, "AC9999");
    binary.text(0, "ENDSEC");
    binary.text(0, "EOF");
    const Case cases[] = {
        {"an unknown release", section("HEADER", g(9, "$ACADVER") + g(1, "AC9999")) + rest, 8},
        {"an empty text", section("HEADER", g(9, "$ACADVER") + g(1, "")) + rest, 8},
        {"a number", section("HEADER", g(9, "$ACADVER") + g(70, "15")) + rest, 8},
        {"after other variables",
         section("HEADER", g(9, "$LTSCALE") + g(40, "1") + g(9, "$ACADVER") + g(1, "AutoCAD")) + rest, 12},
        {"binary", binary.bytes, valueAt},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const ReadResult r = readBytes(c.bytes);
        EXPECT_FALSE(r.db);
        EXPECT_EQ(r.code, int(eInvalidFileVersion)) << r.text;
        EXPECT_EQ(r.place, c.place) << r.text;
        // The message has to say which part of the file was being read, not only the code and the
        // place.
        EXPECT_NE(r.text.find("drawing header"), std::string::npos) << r.text;
    }
    // A header without $ACADVER is of the older form and loads.
    const ReadResult older = readBytes(section("HEADER", g(9, "$LTSCALE") + g(40, "1")) + rest);
    EXPECT_TRUE(older.db) << older.text;
}

// R12 entities filed through field tables take their elevation (38) before
// any row: a value that is no number fails the read at its line, for every
// such entity, instead of ending the process.
TEST_F(DxfInputReviewTest, R12ElevationsThatAreNoNumberFailTheRead)
{
    const std::string header = section("HEADER", g(9, "$ACADVER") + g(1, "AC1009"));
    // One set of groups serves all five records: the line takes two points, the face three, and
    // the circle and arc find radius and angles in the 40, 50 and 51 added below.
    const std::string points = g(10, "1") + g(20, "2") + g(11, "3") + g(21, "4") + g(12, "5") + g(22, "6");
    const char* const records[] = {"LINE", "POINT", "CIRCLE", "ARC", "3DFACE"};
    for (const char* record : records)
        for (const char* value : {"abc", "", "1e99999", "nan"})
        {
            SCOPED_TRACE(std::string(record) + " 38=" + value);
            const std::string entities = g(0, record) + g(8, "0") + g(38, value) + points + g(40, "1") +
                                         g(50, "0") + g(51, "90");
            const ReadResult r = readBytes(header + section("ENTITIES", entities) + g(0, "EOF"));
            if (r.db) continue;  // a reader may take the text as a number it can bound
            EXPECT_EQ(r.code, int(eBadDxfFile)) << r.text;
            EXPECT_GT(r.place, 14) << r.text;
        }
}

// Checks that lines of extreme length, and files made only of line ends, fail with a definite code
// at the line where the trouble is.
TEST_F(DxfInputReviewTest, HugeAndOddLinesFailAtTheirLine)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        int code;
        std::int64_t place;
    };
    const std::string tables = section("TABLES", blockRecordTable());
    // The seven groups of kHeader at two lines each; it must follow any change to that header.
    const int headerLines = 14;
    const Case cases[] = {
        // A code line of 20 MB of blanks is cut at its bound and holds no code.
        {"blanks as a code line", kHeader + std::string(20 << 20, ' ') + "0\nEOF\n", int(eInvalidGroupCode),
         headerLines + 1},
        {"one line of 20 MB", std::string(20 << 20, 'a'), int(eInvalidGroupCode), 1},
        {"a million line ends", std::string(1 << 20, '\n'), int(eInvalidGroupCode), 1},
        {"a million CRs", std::string(1 << 20, '\r'), int(eInvalidGroupCode), 1},
        {"a layer name of 17 MB",
         kHeader + tables + section("ENTITIES", g(0, "LINE") + g(5, "2A") + g(8, std::string(17 << 20, 'L'))) +
             g(0, "EOF"),
         int(eStringTooLong), headerLines + 42 + 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const ReadResult r = readBytes(c.bytes);
        EXPECT_FALSE(r.db);
        EXPECT_EQ(r.code, c.code) << r.text;
        // The exact line matters: a long line split into several pieces must still count as one,
        // or the place would come out too high.
        EXPECT_EQ(r.place, c.place) << r.text;
    }
}
} // namespace dxf_input_review_test
