// Whole DXF loads checked against what the files mean: space blocks that a
// save for an older release wrote under an anonymous name, the records that
// stay with their owner (vertices and sequence ends), and damaged copies of
// real drawings.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "DxfLoadFixture.h"
#include "database/meshes/WzDbMeshesImpl.h"
#include "database/meshes/WzDbPolyFaceMesh.h"
#include "database/audit/WzDbDatabaseAudit.h"
#include "database/entities/WzDbEntity.h"
#include "database/entities/WzDbEntityClasses.h"
#include "database/entities/WzDbEntityClassesImpl.h"
#include "database/objectmodel/WzDbObjectIterator.h"
#include "database/registry/WzDbClassTreeImpl.h"
#include "database/registry/WzDbDrawingSummary.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"

namespace dxf_loader_review_test
{
using namespace wzdxf;
namespace fs = std::filesystem;

// Asked for when a test runs: a run without the drawings then skips it.
std::string drawingsFolder() { return std::string(WZ_TESTDATA) + "/drawings"; }

std::string section(const char* name, const std::string& body)
{
    return g(0, "SECTION") + g(2, name) + body + g(0, "ENDSEC");
}

std::string header(const char* version)
{
    return section("HEADER", g(9, "$ACADVER") + g(1, version) + g(9, "$HANDSEED") + g(5, "FFF"));
}

std::string line(const char* handle, const char* owner)
{
    return g(0, "LINE") + g(5, handle) + g(330, owner) + g(100, "AcDbEntity") + g(8, "0") + g(100, "AcDbLine") +
           g(10, "1") + g(20, "2") + g(30, "0") + g(11, "7") + g(21, "8") + g(31, "0");
}

// A block record; xdata is appended as it stands.
std::string blockRecord(const char* handle, const char* name, const std::string& xdata = std::string())
{
    return g(0, "BLOCK_RECORD") + g(5, handle) + g(330, "1") + g(100, "AcDbSymbolTableRecord") +
           g(100, "AcDbBlockTableRecord") + g(2, name) + xdata;
}

std::string blockTable(const std::string& records)
{
    return section("TABLES", g(0, "TABLE") + g(2, "BLOCK_RECORD") + g(5, "1") + g(100, "AcDbSymbolTable") +
                                 g(70, "3") + records + g(0, "ENDTAB"));
}

std::string trueName(const char* app, const char* name) { return g(1001, app) + g(1000, name); }

std::string readFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

WzString blockName(const WzDbObjectId& id)
{
    const WzDbObjectPtr pObject = id.openOrThrow(WzDb::kForRead);
    const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pObject.get());
    return pBlock ? pBlock->getName() : WzString();
}

std::uint64_t handleOf(const WzDbObjectId& id) { return id.isNull() ? 0 : id.handleRef().value(); }

std::size_t entityCount(const WzDbObjectId& blockId)
{
    const WzDbObjectPtr pObject = blockId.openOrThrow(WzDb::kForRead);
    const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pObject.get());
    std::size_t n = 0;
    if (pBlock)
        for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step()) ++n;
    return n;
}

bool anyWarningHas(const std::vector<std::string>& warnings, const std::string& part)
{
    return std::any_of(warnings.begin(), warnings.end(),
                       [&](const std::string& w) { return w.find(part) != std::string::npos; });
}

class DxfLoaderReviewTest : public DxfLoadFixture
{
};

TEST_F(DxfLoaderReviewTest, SpaceBlocksSavedAnonymousAreTheSpacesAgain)
{
    // Model space 1F and paper space 1B as the records name them; entities
    // 2A (owner 1F) and 2B (owner 1B). Expected: the handles of the model
    // and paper space after the load, and whether a record "*U..." is left.
    struct Case
    {
        const char* what;
        std::string records;
        std::uint64_t model;   // 0: a block made by the load
        std::uint64_t paper;   // 0: a block made by the load
        bool ownerWarnings;    // entities moved to a made space
    };
    const std::string paper = blockRecord("1B", "*Paper_Space");
    const std::string model = blockRecord("1F", "*Model_Space");
    const Case cases[] = {
        {"second true-name application, capitals",
         blockRecord("1F", "*U", trueName("ACDBDYNAMICBLOCKTRUENAME2", "*MODEL_SPACE")) + paper, 0x1F, 0x1B, false},
        {"first true-name application", blockRecord("1F", "*U", trueName("AcDbDynamicBlockTrueName", "*Model_Space")) + paper,
         0x1F, 0x1B, false},
        {"numbered anonymous name", blockRecord("1F", "*U7", trueName("AcDbDynamicBlockTrueName2", "*model_space")) + paper,
         0x1F, 0x1B, false},
        {"paper space saved anonymous",
         model + blockRecord("1B", "*U", trueName("AcDbDynamicBlockTrueName2", "*PAPER_SPACE")), 0x1F, 0x1B, false},
        {"both saved anonymous",
         blockRecord("1B", "*U2", trueName("AcDbDynamicBlockTrueName2", "*PAPER_SPACE")) +
             blockRecord("1F", "*U", trueName("AcDbDynamicBlockTrueName2", "*MODEL_SPACE")),
         0x1F, 0x1B, false},
        // The record that names itself the space comes first: the anonymous
        // one stays a block of its own.
        {"a real model space before",
         model + blockRecord("2F", "*U", trueName("AcDbDynamicBlockTrueName2", "*MODEL_SPACE")) + paper, 0x1F, 0x1B,
         false},
        // Not the shape the save writes: left as they stand.
        {"true name of another application", blockRecord("1F", "*U", trueName("OTHERAPP", "*MODEL_SPACE")) + paper, 0,
         0x1B, true},
        {"true name that is no space", blockRecord("1F", "*U", trueName("AcDbDynamicBlockTrueName2", "*U")) + paper, 0,
         0x1B, true},
        {"true name of the older spelling",
         blockRecord("1F", "*U", trueName("AcDbDynamicBlockTrueName2", "$MODEL_SPACE")) + paper, 0, 0x1B, true},
        {"true name not a text",
         blockRecord("1F", "*U", g(1001, "AcDbDynamicBlockTrueName2") + g(1070, "1")) + paper, 0, 0x1B, true},
        {"a named block", blockRecord("1F", "NAMED", trueName("AcDbDynamicBlockTrueName2", "*MODEL_SPACE")) + paper, 0,
         0x1B, true},
        {"a dimension block", blockRecord("1F", "*D3", trueName("AcDbDynamicBlockTrueName2", "*MODEL_SPACE")) + paper, 0,
         0x1B, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        services().m_warnings.clear();
        const std::string file = header("AC1014") + blockTable(c.records) +
                                 section("ENTITIES", line("2A", "1F") + line("2B", "1B")) + g(0, "EOF");
        const ReadResult r = readBytes(file);
        ASSERT_TRUE(r.db) << r.text;
        WzDbDatabase* pDb = r.db.get();
        const WzDbObjectId modelId = pDb->modelSpaceBlockId(), paperId = pDb->paperSpaceBlockId();
        if (c.model)
        {
            EXPECT_EQ(handleOf(modelId), c.model);
        }
        else
            EXPECT_GT(handleOf(modelId), 0x2Bu);
        EXPECT_EQ(handleOf(paperId), c.paper);
        EXPECT_EQ(blockName(modelId).compareNoCase(WzString(u"*Model_Space")), 0) << utf8(blockName(modelId));
        EXPECT_EQ(blockName(paperId).compareNoCase(WzString(u"*Paper_Space")), 0) << utf8(blockName(paperId));
        // The table finds the spaces by their names.
        const WzDbObjectPtr pTableObject = pDb->blockTableId().openOrThrow(WzDb::kForRead);
        const auto* pTable = dynamic_cast<const WzDbBlockTable*>(pTableObject.get());
        ASSERT_NE(pTable, nullptr);
        EXPECT_EQ(pTable->getAt(WzString(u"*Model_Space")), modelId);
        EXPECT_EQ(pTable->getAt(WzString(u"*Paper_Space")), paperId);
        // Every entity is in a space, and the owners stand unreported when
        // the spaces are the records the entities name.
        EXPECT_EQ(entityCount(modelId) + entityCount(paperId), 2u);
        EXPECT_EQ(pDb->objectIdForHandle(WzDbHandle(0x2A)).openOrThrow()->ownerId(), modelId);
        // Without an audit the moves are reported to the host, one for each
        // entity that named a record that is no space.
        EXPECT_EQ(services().m_warnings.size(), c.ownerWarnings ? 1u : 0u);
        for (const std::string& w : services().m_warnings) EXPECT_NE(w.find("2A"), std::string::npos) << w;
    }
}

TEST_F(DxfLoaderReviewTest, ReleaseFourteenExampleKeepsItsModelSpaceRecord)
{
    // The R14 example names its model space "*U" with the true name in the
    // extended data; its entities name record 1F as their owner, as the DWG
    // twin keeps it.
    const ReadResult r = readPath(drawingsFolder() + "/example_r14.dxf");
    ASSERT_TRUE(r.db) << r.text;
    WzDbDatabase* pDb = r.db.get();
    EXPECT_EQ(handleOf(pDb->modelSpaceBlockId()), 0x1Fu);
    EXPECT_EQ(blockName(pDb->modelSpaceBlockId()).compareNoCase(WzString(u"*Model_Space")), 0);
    // No entity is reported as having a foreign owner, nor refused by its
    // block (the records of the polyface mesh stay with the mesh).
    EXPECT_FALSE(anyWarningHas(services().m_warnings, "Invalid owner")) << services().m_warnings.front();
    EXPECT_FALSE(anyWarningHas(services().m_warnings, "Invalid subentity")) << services().m_warnings.front();
    // The owners the ENTITIES records name (the first 330 outside a 102
    // group), counted from the file's own groups: model space holds the
    // records of 1F, paper space those of 55.
    std::istringstream in(readFileBytes(drawingsFolder() + "/example_r14.dxf"));
    std::string code, value, record;
    bool inEntities = false, inBraces = false, ownerSeen = false;
    std::map<std::string, std::size_t> owners;
    while (std::getline(in, code) && std::getline(in, value))
    {
        if (!value.empty() && value.back() == '\r') value.pop_back();
        const int c = std::stoi(code);
        if (c == 2 && (value == "ENTITIES" || value == "OBJECTS")) inEntities = value == "ENTITIES";
        if (!inEntities) continue;
        if (c == 0) record = value, ownerSeen = false, inBraces = false;
        if (c == 102) inBraces = !value.empty() && value[0] == '{';
        if (c != 330 || inBraces || ownerSeen) continue;
        ownerSeen = true;
        if (record != "VERTEX" && record != "SEQEND" && record != "ATTRIB") ++owners[value];
    }
    EXPECT_EQ(owners, (std::map<std::string, std::size_t>{{"1F", 67}, {"55", 1}}));
    EXPECT_EQ(entityCount(pDb->modelSpaceBlockId()), owners["1F"]);
    EXPECT_EQ(handleOf(pDb->paperSpaceBlockId()), 0x55u);
    EXPECT_EQ(entityCount(pDb->paperSpaceBlockId()), owners["55"]);
    // A whole audit finds the spaces as they should be: no report names a
    // space block, and model space stays 1F.
    struct KeptReports : WzDbAuditInfo
    {
        void reportError(const WzRxObject* pObject, const WzString& value, const WzString& validation,
                         const WzString& defaultValue) override
        {
            WzDbAuditInfo::reportError(pObject, value, validation, defaultValue);
            m_lines.push_back(utf8(value));
        }
        std::vector<std::string> m_lines;
    } audit;
    audit.setFixErrors(true);
    auditDatabaseWithController(pDb, &audit);
    for (const std::string& line : audit.m_lines)
    {
        EXPECT_EQ(line.find("Model_Space"), std::string::npos) << line;
        EXPECT_EQ(line.find("MODEL_SPACE"), std::string::npos) << line;
    }
    EXPECT_EQ(handleOf(pDb->modelSpaceBlockId()), 0x1Fu);
    EXPECT_EQ(entityCount(pDb->modelSpaceBlockId()), owners["1F"]);
    // Read in recover mode, the same.
    WzDbAuditInfo recoverAudit;
    const ReadResult recovered = readBytes(readFileBytes(drawingsFolder() + "/example_r14.dxf"), &recoverAudit);
    ASSERT_TRUE(recovered.db) << recovered.text;
    EXPECT_EQ(handleOf(recovered.db->modelSpaceBlockId()), 0x1Fu);
    EXPECT_EQ(entityCount(recovered.db->modelSpaceBlockId()), owners["1F"]);
    // The DWG twin agrees on the space's handle.
    const ReadResult d = readPath(drawingsFolder() + "/example_r14.dwg");
    ASSERT_TRUE(d.db) << d.text;
    EXPECT_EQ(handleOf(d.db->modelSpaceBlockId()), handleOf(pDb->modelSpaceBlockId()));
}
// --- polyface meshes -------------------------------------------------------------------

std::string polyfaceVertex(const char* handle, const char* owner, int flags, const std::string& more = "")
{
    return g(0, "VERTEX") + g(5, handle) + g(330, owner) + g(100, "AcDbEntity") + g(8, "0") + g(100, "AcDbVertex") +
           g(100, "AcDbPolyFaceMeshVertex") + g(10, "1") + g(20, "2") + g(30, "3") + g(70, std::to_string(flags)) +
           more;
}

std::string faceRecord(const char* handle, const char* owner)
{
    return g(0, "VERTEX") + g(5, handle) + g(330, owner) + g(100, "AcDbEntity") + g(8, "0") + g(100, "AcDbFaceRecord") +
           g(10, "0") + g(20, "0") + g(30, "0") + g(70, "128") + g(71, "1") + g(72, "2") + g(73, "-3");
}

std::string polyface(const char* handle, const char* owner)
{
    return g(0, "POLYLINE") + g(5, handle) + g(330, owner) + g(100, "AcDbEntity") + g(8, "0") +
           g(100, "AcDbPolyFaceMesh") + g(66, "1") + g(10, "0") + g(20, "0") + g(30, "0") + g(70, "64") +
           g(71, "3") + g(72, "1");
}

std::string seqEnd(const char* handle, const char* owner)
{
    return g(0, "SEQEND") + g(5, handle) + g(330, owner) + g(100, "AcDbEntity") + g(8, "0");
}

struct MeshState
{
    std::vector<std::uint64_t> owned;  // handles, in order
    std::uint64_t seqEnd = 0;
    int vertices = 0;
    int faces = 0;
};

MeshState meshState(WzDbDatabase* pDb, std::uint64_t handle)
{
    MeshState out;
    const WzDbObjectPtr pObject = pDb->objectIdForHandle(WzDbHandle(handle)).openOrThrow(WzDb::kForRead);
    EXPECT_NE(dynamic_cast<const WzDbPolyFaceMesh*>(pObject.get()), nullptr);
    const auto* pImpl = dynamic_cast<const WzDbPolyFaceMeshImpl*>(WzDbObjectImpl::getImpl(pObject.get()));
    if (!pImpl) return out;
    for (const WzDbObjectId& id : const_cast<WzDbPolyFaceMeshImpl*>(pImpl)->ids())
    {
        out.owned.push_back(handleOf(id));
        // Each one names the mesh as its owner.
        EXPECT_EQ(id.openOrThrow(WzDb::kForRead, true)->ownerId(), pObject->objectId());
    }
    out.seqEnd = handleOf(pImpl->sequenceEndId());
    if (!pImpl->sequenceEndId().isNull())
    {
        EXPECT_EQ(pImpl->sequenceEndId().openOrThrow()->ownerId(), pObject->objectId());
    }
    out.vertices = pImpl->m_numVertices;
    out.faces = pImpl->m_numFaces;
    return out;
}

TEST_F(DxfLoaderReviewTest, PolyfaceMeshesOwnTheirVerticesFacesAndSequenceEnd)
{
    constexpr std::uint64_t kNewSeqEnd = ~std::uint64_t(0);
    struct Case
    {
        const char* what;
        std::string entities;      // after the mesh record 30
        std::vector<std::uint64_t> owned;
        std::uint64_t seqEnd;
        int vertices, faces;
        std::size_t warnings;      // reports to the host
        std::size_t modelEntities;  // the mesh and what follows it
    };
    const std::string three = polyfaceVertex("31", "30", 192) + polyfaceVertex("32", "30", 192) +
                              polyfaceVertex("33", "30", 192);
    const Case cases[] = {
        {"vertices, a face, SEQEND", three + faceRecord("34", "30") + seqEnd("35", "30"), {0x31, 0x32, 0x33, 0x34},
         0x35, 3, 1, 0, 1},
        {"an empty mesh", seqEnd("35", "30"), {}, 0x35, 0, 0, 0, 1},
        {"SEQEND in lower case", three + g(0, "seqend") + g(5, "35") + g(330, "30") + g(100, "AcDbEntity") + g(8, "0"),
         {0x31, 0x32, 0x33}, 0x35, 3, 0, 0, 1},
        // The section ends before the SEQEND: the mesh keeps what it has
        // and gets a SEQEND of its own (kNewSeqEnd: any new handle).
        {"no SEQEND", three, {0x31, 0x32, 0x33}, kNewSeqEnd, 3, 0, 1, 1},
        // Another record ends the sequence; it is read where it stands.
        {"a line instead of SEQEND", three + line("36", "1F"), {0x31, 0x32, 0x33}, kNewSeqEnd, 3, 0, 1, 2},
        // A vertex of a 2D polyline has no place in a mesh.
        {"a 2D vertex inside", polyfaceVertex("31", "30", 192) +
                                       g(0, "VERTEX") + g(5, "37") + g(330, "30") + g(100, "AcDbEntity") + g(8, "0") +
                                       g(100, "AcDbVertex") + g(100, "AcDb2dVertex") + g(10, "1") + g(20, "2") +
                                       g(30, "0") + seqEnd("35", "30"),
         {0x31}, 0x35, 1, 0, 1, 1},
    };
    const std::string tables = blockTable(blockRecord("1F", "*Model_Space") + blockRecord("1B", "*Paper_Space"));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        services().m_warnings.clear();
        const std::string file = header("AC1015") + tables +
                                 section("ENTITIES", polyface("30", "1F") + c.entities + line("40", "1F")) +
                                 g(0, "EOF");
        const ReadResult r = readBytes(file);
        ASSERT_TRUE(r.db) << r.text;
        const MeshState m = meshState(r.db.get(), 0x30);
        EXPECT_EQ(m.owned, c.owned);
        if (c.seqEnd == kNewSeqEnd)
        {
            EXPECT_GT(m.seqEnd, 0x40u);
            const WzDbObjectPtr pEnd = r.db->objectIdForHandle(WzDbHandle(m.seqEnd)).openOrThrow();
            EXPECT_EQ(pEnd->ownerId(), r.db->objectIdForHandle(WzDbHandle(0x30)));
        }
        else
            EXPECT_EQ(m.seqEnd, c.seqEnd);
        EXPECT_EQ(m.vertices, c.vertices);
        EXPECT_EQ(m.faces, c.faces);
        EXPECT_EQ(services().m_warnings.size(), c.warnings);
        // The mesh, what ended its sequence early and the last line: the
        // mesh's own records are in no block.
        EXPECT_EQ(entityCount(r.db->modelSpaceBlockId()), c.modelEntities + 1);
    }
}

TEST_F(DxfLoaderReviewTest, PolyfaceMeshesInBlocksAndOfTheOlderForm)
{
    // A mesh inside a block definition.
    const std::string tables = blockTable(blockRecord("1F", "*Model_Space") + blockRecord("1B", "*Paper_Space") +
                                          blockRecord("20", "MESHES"));
    const std::string body = polyface("30", "20") + polyfaceVertex("31", "30", 192) + faceRecord("32", "30") +
                             seqEnd("33", "30");
    const std::string blocks =
        section("BLOCKS", g(0, "BLOCK") + g(5, "21") + g(330, "20") + g(100, "AcDbEntity") + g(8, "0") +
                              g(100, "AcDbBlockBegin") + g(2, "MESHES") + g(70, "0") + g(10, "0") + g(20, "0") +
                              g(30, "0") + g(3, "MESHES") + body + g(0, "ENDBLK") + g(5, "22") + g(330, "20") +
                              g(100, "AcDbEntity") + g(8, "0") + g(100, "AcDbBlockEnd"));
    const ReadResult r = readBytes(header("AC1015") + tables + blocks + section("ENTITIES", "") + g(0, "EOF"));
    ASSERT_TRUE(r.db) << r.text;
    const MeshState m = meshState(r.db.get(), 0x30);
    EXPECT_EQ(m.owned, (std::vector<std::uint64_t>{0x31, 0x32}));
    EXPECT_EQ(m.seqEnd, 0x33u);
    EXPECT_EQ(entityCount(r.db->objectIdForHandle(WzDbHandle(0x20))), 1u);
    EXPECT_TRUE(services().m_warnings.empty()) << services().m_warnings.front();

    // Release 12: no subclass markers and no owners; the flags tell the kinds.
    const std::string r12 =
        section("HEADER", g(9, "$ACADVER") + g(1, "AC1009")) +
        section("ENTITIES", g(0, "POLYLINE") + g(8, "0") + g(66, "1") + g(70, "64") + g(71, "2") + g(72, "1") +
                                g(0, "VERTEX") + g(8, "0") + g(10, "1") + g(20, "1") + g(30, "0") + g(70, "192") +
                                g(0, "VERTEX") + g(8, "0") + g(10, "2") + g(20, "1") + g(30, "0") + g(70, "192") +
                                g(0, "VERTEX") + g(8, "0") + g(10, "0") + g(20, "0") + g(30, "0") + g(70, "128") +
                                g(71, "1") + g(72, "2") + g(0, "SEQEND") + g(8, "0")) +
        g(0, "EOF");
    const ReadResult old = readBytes(r12);
    ASSERT_TRUE(old.db) << old.text;
    const WzDbObjectPtr pModel = old.db->modelSpaceBlockId().openOrThrow();
    const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pModel.get());
    ASSERT_NE(pBlock, nullptr);
    WzDbObjectIteratorPtr it = pBlock->newIterator();
    ASSERT_FALSE(it->done());
    const MeshState o = meshState(old.db.get(), it->objectId().handleRef().value());
    EXPECT_EQ(o.owned.size(), 3u);
    EXPECT_NE(o.seqEnd, 0u);
    EXPECT_EQ(o.vertices, 2);
    EXPECT_EQ(o.faces, 1);
    it->step();
    EXPECT_TRUE(it->done());
}

TEST_F(DxfLoaderReviewTest, PolyfaceMeshesOfTheExampleDrawingsOwnTheirRecords)
{
    // Every mesh of the example files against the records that follow it in
    // the file: the VERTEX records in order, the SEQEND, the counts 71/72.
    for (const char* name : {"example_r13.dxf", "example_r14.dxf", "example_2000.dxf", "example_2004.dxf",
                             "example_2007.dxf", "example_2010.dxf", "example_2013.dxf", "example_2018.dxf"})
    {
        SCOPED_TRACE(name);
        services().m_warnings.clear();
        const std::string path = drawingsFolder() + "/" + name;
        const ReadResult r = readPath(path);
        ASSERT_TRUE(r.db) << r.text;
        EXPECT_FALSE(anyWarningHas(services().m_warnings, "Invalid subentity"));
        std::istringstream in(readFileBytes(path));
        std::string code, value, record, handle;
        bool inMesh = false;
        MeshState expected;
        std::uint64_t mesh = 0;
        int meshes = 0;
        auto check = [&] {
            const MeshState got = meshState(r.db.get(), mesh);
            EXPECT_EQ(got.owned, expected.owned);
            EXPECT_EQ(got.seqEnd, expected.seqEnd);
            EXPECT_EQ(got.vertices, expected.vertices);
            EXPECT_EQ(got.faces, expected.faces);
            ++meshes;
        };
        while (std::getline(in, code) && std::getline(in, value))
        {
            if (!value.empty() && value.back() == '\r') value.pop_back();
            const int c = std::stoi(code);
            if (c == 0) record = value;
            if (c == 5) handle = value;
            if (c == 5 && record == "POLYLINE") mesh = std::stoull(value, nullptr, 16), expected = MeshState();
            if (c == 100 && value == "AcDbPolyFaceMesh") inMesh = true;
            if (!inMesh) continue;
            if (c == 71 && record == "POLYLINE") expected.vertices = std::stoi(value);
            if (c == 72 && record == "POLYLINE") expected.faces = std::stoi(value);
            if (c == 5 && record == "VERTEX") expected.owned.push_back(std::stoull(value, nullptr, 16));
            if (c == 5 && record == "SEQEND")
            {
                expected.seqEnd = std::stoull(value, nullptr, 16);
                inMesh = false;
                check();
            }
        }
        EXPECT_EQ(meshes, 1);
    }
}
TEST_F(DxfLoaderReviewTest, PolygonMeshesOwnTheirVertices)
{
    // The TS1 drawings hold a polygon mesh (POLYLINE flag 16): its VERTEX
    // records and SEQEND are the mesh's, in the file's order.
    for (const char* name : {"2000/TS1.dxf", "2018/TS1.dxf"})
    {
        SCOPED_TRACE(name);
        const std::string path = drawingsFolder() + "/" + name;
        const ReadResult r = readPath(path);
        ASSERT_TRUE(r.db) << r.text;
        std::istringstream in(readFileBytes(path));
        std::string code, value, record;
        std::uint64_t mesh = 0, seqEnd = 0;
        std::vector<std::uint64_t> vertices;
        bool inMesh = false;
        while (std::getline(in, code) && std::getline(in, value))
        {
            if (!value.empty() && value.back() == '\r') value.pop_back();
            const int c = std::stoi(code);
            if (c == 0) record = value;
            if (c == 5 && record == "POLYLINE") mesh = std::stoull(value, nullptr, 16);
            if (c == 100 && value == "AcDbPolygonMesh") inMesh = true;
            if (!inMesh || c != 5) continue;
            if (record == "VERTEX") vertices.push_back(std::stoull(value, nullptr, 16));
            if (record == "SEQEND")
            {
                seqEnd = std::stoull(value, nullptr, 16);
                break;
            }
        }
        ASSERT_FALSE(vertices.empty());
        const WzDbObjectPtr pObject = r.db->objectIdForHandle(WzDbHandle(mesh)).openOrThrow();
        const auto* pImpl = dynamic_cast<const WzDbPolygonMeshImpl*>(WzDbObjectImpl::getImpl(pObject.get()));
        ASSERT_NE(pImpl, nullptr);
        std::vector<std::uint64_t> owned;
        for (const WzDbObjectId& id : const_cast<WzDbPolygonMeshImpl*>(pImpl)->ids())
        {
            owned.push_back(handleOf(id));
            EXPECT_EQ(id.openOrThrow()->ownerId(), pObject->objectId());
        }
        EXPECT_EQ(owned, vertices);
        EXPECT_EQ(handleOf(pImpl->sequenceEndId()), seqEnd);
    }
}

TEST_F(DxfLoaderReviewTest, NoEntityOfTheTestDrawingsLosesItsOwner)
{
    // Every DXF and DXFB of the test data: no entity record is reported as
    // owned by something that is no block, nor refused by the block it went to.
    std::vector<std::string> paths;
    for (const auto& e : fs::recursive_directory_iterator(drawingsFolder()))
        if (e.path().extension() == ".dxf" || e.path().extension() == ".dxfb") paths.push_back(e.path().string());
    EXPECT_GT(paths.size(), 60u);
    for (const std::string& path : paths)
    {
        SCOPED_TRACE(path);
        services().m_warnings.clear();
        const ReadResult r = readPath(path);
        EXPECT_TRUE(r.db || path.find("r1.4") != std::string::npos) << r.text;
        for (const std::string& w : services().m_warnings)
        {
            EXPECT_EQ(w.find("Invalid owner"), std::string::npos) << w;
            EXPECT_EQ(w.find("Invalid subentity"), std::string::npos) << w;
        }
    }
}
} // namespace dxf_loader_review_test
