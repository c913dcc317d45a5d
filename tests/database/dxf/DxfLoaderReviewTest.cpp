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
#include "database/entities/WzDbEntity.h"
#include "database/objectmodel/WzDbObjectIterator.h"
#include "database/registry/WzDbDrawingSummary.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"

namespace dxf_loader_review_test
{
using namespace wzdxf;
namespace fs = std::filesystem;

const std::string kDrawings = "../shared/testdata/drawings";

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
            EXPECT_EQ(handleOf(modelId), c.model);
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
    const ReadResult r = readPath(kDrawings + "/example_r14.dxf");
    ASSERT_TRUE(r.db) << r.text;
    WzDbDatabase* pDb = r.db.get();
    EXPECT_EQ(handleOf(pDb->modelSpaceBlockId()), 0x1Fu);
    EXPECT_EQ(blockName(pDb->modelSpaceBlockId()).compareNoCase(WzString(u"*Model_Space")), 0);
    // No entity that names 1F is reported as having a foreign owner.
    for (const std::string& w : services().m_warnings)
        if (w.find("Invalid owner") != std::string::npos)
        {
            const std::uint64_t handle = std::stoull(w.substr(w.rfind(' ') + 1), nullptr, 16);
            // The records of polyface mesh 4E4 (its vertices, face records
            // and SEQEND) name the mesh.
            EXPECT_TRUE(handle >= 0x4E5 && handle <= 0x4EE) << w;
        }
    // The owners the ENTITIES records name (the first 330 outside a 102
    // group), counted from the file's own groups: model space holds the
    // records of 1F, paper space those of 55.
    std::istringstream in(readFileBytes(kDrawings + "/example_r14.dxf"));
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
    // The DWG twin agrees on the space's handle.
    const ReadResult d = readPath(kDrawings + "/example_r14.dwg");
    ASSERT_TRUE(d.db) << d.text;
    EXPECT_EQ(handleOf(d.db->modelSpaceBlockId()), handleOf(pDb->modelSpaceBlockId()));
}
} // namespace dxf_loader_review_test
