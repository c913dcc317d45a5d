// Subdivision meshes read from DXF text as the converter reads a drawing: a
// mesh whose faces or edges name vertices it lacks loads with its data and
// is reported once, however often it is drawn; a record with a group it does
// not have there, or without its subclass data, is not read; the others
// load.

#include <gtest/gtest.h>

#include <string>

#include "DxfLoadFixture.h"
#include "database/meshes/WzDbSubDMesh.h"
#include "database/meshes/WzDbSubDMeshImpl.h"
#include "database/objectmodel/WzDbObjectIterator.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "tests/database/RecordingDraw.h"

namespace subd_mesh_dxf_load_test
{
using namespace wzdxf;

std::string meshRecord(const char* handle, const std::string& subclass)
{
    return g(0, "MESH") + g(5, handle) + g(100, "AcDbEntity") + g(8, "0") + subclass;
}

// A square of four vertices at a level, with its face list and what follows
// the vertices.
std::string squareMesh(const char* handle, const char* level, const std::string& faces, const std::string& tail = "")
{
    std::string s = g(100, "AcDbSubDMesh") + g(71, "2") + g(72, "0") + g(91, level) + g(92, "4");
    for (const char* xy : {"0 0", "10 0", "10 10", "0 10"})
    {
        const std::string v(xy);
        s += g(10, v.substr(0, v.find(' '))) + g(20, v.substr(v.find(' ') + 1)) + g(30, "0");
    }
    return meshRecord(handle, s + faces + g(94, "0") + g(95, "0") + g(90, "0") + tail);
}

std::string drawingOf(const std::string& entities)
{
    return g(0, "SECTION") + g(2, "HEADER") + g(9, "$ACADVER") + g(1, "AC1024") + g(9, "$HANDSEED") + g(5, "FFF") +
           g(0, "ENDSEC") + g(0, "SECTION") + g(2, "ENTITIES") + entities + g(0, "ENDSEC") + g(0, "EOF");
}

class SubDMeshDxfLoadTest : public DxfLoadFixture
{
};

TEST_F(SubDMeshDxfLoadTest, MeshesThatDoNotMatchTheirVerticesAreReportedOnce)
{
    const std::string quad = g(93, "5") + g(90, "4") + g(90, "0") + g(90, "1") + g(90, "2") + g(90, "3");
    const std::string entities =
        squareMesh("A1", "1", quad) +
        squareMesh("A2", "1", g(93, "5") + g(90, "4") + g(90, "0") + g(90, "1") + g(90, "9") + g(90, "3")) +
        squareMesh("A3", "6", g(93, "4") + g(90, "-3") + g(90, "0") + g(90, "1") + g(90, "2")) +
        squareMesh("A4", "0", quad, g(73, "1")) + meshRecord("A5", "");
    const ReadResult r = readBytes(drawingOf(entities));
    ASSERT_TRUE(r.db) << r.text;
    const auto reports = [] {
        std::size_t n = 0;
        for (const std::string& w : services().m_warnings) n += w.find("Subdivision mesh") != std::string::npos;
        return n;
    };
    EXPECT_EQ(reports(), 2u);

    // The meshes that read, with their data as filed; drawing them again
    // reports nothing more.
    const WzDbObjectPtr pSpace = r.db->modelSpaceBlockId().openOrThrow(WzDb::kForRead);
    const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pSpace.get());
    ASSERT_TRUE(pBlock);
    std::vector<std::string> faceLists;
    for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
    {
        const WzDbObjectPtr p = it->objectId().openOrThrow(WzDb::kForRead);
        const auto* pMesh = dynamic_cast<const WzDbSubDMesh*>(p.get());
        if (!pMesh) continue;
        const auto* pImpl = static_cast<const WzDbSubDMeshImpl*>(WzDbObjectImpl::getImpl(pMesh));
        faceLists.push_back(std::to_string(pImpl->m_faceList.size()));
        EXPECT_EQ(pImpl->m_vertices.size(), 4u);
        draw_test::RecordingWorldDraw wd;
        wd.ctx.pDb = r.db.get();
        const_cast<WzDbSubDMesh*>(pMesh)->worldDraw(&wd);
        EXPECT_EQ(wd.geometry_.prims.empty(), !pImpl->isValid());
    }
    // The square, then the two kept as read (5 and 4 entries); the record
    // with a stray group and the one without its subclass are not there.
    EXPECT_EQ(faceLists, (std::vector<std::string>{"5", "5", "4"}));
    EXPECT_EQ(reports(), 2u);
}
} // namespace subd_mesh_dxf_load_test
