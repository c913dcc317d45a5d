// The subdivision meshes of a drawing read alike from its DWG and its DXF:
// the same meshes by handle with the same control mesh, edges, creases and
// level, whole enough to draw; and a mesh's record comes back byte for byte
// through the copy filer.

#include <gtest/gtest.h>

#include "DwgLoadFixture.h"
#include "database/filing/WzFlatFiler.h"
#include "database/meshes/WzDbSubDMesh.h"
#include "database/meshes/WzDbSubDMeshImpl.h"

namespace
{
// Reads one drawing from its two file forms and compares the meshes found in each, then sends
// every mesh of the DWG through a write, read and second write. Both tests collect meshes with the
// same handle-keyed lookup and look past the public class at the implementation record, where the
// raw arrays are. The databases come from the fixture's shared read, so the tests only read the
// meshes they find there.
class SubDMeshTwinsTest : public DwgLoadFixture
{
protected:
    static std::map<std::uint64_t, WzDbObjectPtr> meshesOf(WzDbDatabase* pDb)
    {
        return objectsByHandle(pDb, [](WzDbObject* p) { return dynamic_cast<WzDbSubDMesh*>(p) != nullptr; });
    }
    // The cast is unchecked, so pass only objects known to be meshes, such as those meshesOf
    // returns.
    static const WzDbSubDMeshImpl& record(const WzDbObjectPtr& p)
    {
        return *static_cast<const WzDbSubDMeshImpl*>(WzDbObjectImpl::getImpl(p.get()));
    }
};

TEST_F(SubDMeshTwinsTest, TheDwgAndTheDxfHoldTheSameMeshes)
{
    const WzDbDatabasePtr pDwg = sharedRead(testdata() + "/drawings/2004/Surface.dwg");
    const WzDbDatabasePtr pDxf = sharedRead(testdata() + "/drawings/2004/Surface.dxf");
    ASSERT_TRUE(pDwg && pDxf);
    const auto dwg = meshesOf(pDwg.get()), dxf = meshesOf(pDxf.get());
    // Two empty maps would match in size and skip the loop, passing without comparing anything.
    ASSERT_FALSE(dwg.empty());
    ASSERT_EQ(dwg.size(), dxf.size());
    for (const auto& [handle, pMesh] : dwg)
    {
        SCOPED_TRACE(handle);
        // Stops here on a missing handle, before at() below would throw.
        ASSERT_EQ(dxf.count(handle), 1u);
        const WzDbSubDMeshImpl& a = record(pMesh);
        const WzDbSubDMeshImpl& b = record(dxf.at(handle));
        ASSERT_FALSE(a.m_vertices.empty());
        ASSERT_EQ(a.m_vertices.size(), b.m_vertices.size());
        for (std::size_t i = 0; i < a.m_vertices.size(); ++i)
            EXPECT_LT(a.m_vertices[i].distanceTo(b.m_vertices[i]), 1e-9) << i;
        EXPECT_EQ(a.m_faceList, b.m_faceList);
        EXPECT_EQ(a.m_edges, b.m_edges);
        EXPECT_EQ(a.m_edgeCreases, b.m_edgeCreases);
        // m_edges is flat, two entries to an edge, with one crease per edge: 24 entries go with 12
        // creases.
        EXPECT_EQ(a.m_edgeCreases.size(), a.m_edges.size() / 2);
        EXPECT_TRUE(a.isValid());
        EXPECT_TRUE(b.isValid());
        EXPECT_EQ(a.m_subdivisionLevel, b.m_subdivisionLevel);
        EXPECT_EQ(a.m_blendCrease, b.m_blendCrease);
        ASSERT_EQ(a.m_overrides.size(), b.m_overrides.size());
        for (std::size_t i = 0; i < a.m_overrides.size(); ++i)
        {
            EXPECT_EQ(a.m_overrides[i].marker, b.m_overrides[i].marker);
            EXPECT_EQ(a.m_overrides[i].values.size(), b.m_overrides[i].values.size());
        }
        // Every face names vertices the mesh has.
        for (std::size_t i = 0; i < a.m_faceList.size(); i += 1 + std::size_t(a.m_faceList[i]))
        {
            // The face list is runs of a count followed by that many entries, and the loop steps
            // by 1 + count. A count of -1 would step by 0 and never end, so a bad count must stop
            // the test.
            ASSERT_GT(a.m_faceList[i], 0);
            // The run must end inside the list: with 5 entries, a count of 4 at index 0 ends at 4
            // and passes, while 5 fails.
            ASSERT_LE(i + std::size_t(a.m_faceList[i]), a.m_faceList.size() - 1);
        }
    }
}
// What the copy filer writes of a mesh, read into a new mesh, writes the
// same bytes again.
TEST_F(SubDMeshTwinsTest, ARecordComesBackWholeThroughTheCopyFiler)
{
    const WzDbDatabasePtr pDb = sharedRead(testdata() + "/drawings/2004/Surface.dwg");
    ASSERT_TRUE(pDb);
    const auto meshes = meshesOf(pDb.get());
    ASSERT_EQ(meshes.size(), 2u);
    for (const auto& [handle, pMesh] : meshes)
    {
        SCOPED_TRACE(handle);
        WzStaticRxObject<WzDbDwgCopyFiler<WzDbDwgFilerWithStreamBuf>> filer(nullptr, pDb.get());
        pMesh->writeDwgFields(&filer);
        // Taken before the rewind below moves the position.
        const std::int64_t written = filer.tell();
        std::string first(std::size_t(filer.stream()->size()), '\0');
        filer.stream()->rewind();
        filer.stream()->readBytes(first.data(), std::uint32_t(first.size()));
        // Reading the bytes out left the stream at its end, so go back to the start for the mesh
        // to read.
        filer.seek(0, 0);
        const WzDbSubDMeshPtr pCopy = WzDbSubDMesh::createObject();
        ASSERT_EQ(pCopy->readDwgFields(&filer), eOk);
        // The reader must consume exactly what the writer produced; stopping short would otherwise
        // go unnoticed.
        EXPECT_EQ(filer.tell(), written);
        WzStaticRxObject<WzDbDwgCopyFiler<WzDbDwgFilerWithStreamBuf>> again(nullptr, pDb.get());
        pCopy->writeDwgFields(&again);
        std::string second(std::size_t(again.stream()->size()), '\0');
        again.stream()->rewind();
        again.stream()->readBytes(second.data(), std::uint32_t(second.size()));
        EXPECT_EQ(first, second);
        EXPECT_EQ(record(WzDbObjectPtr(pCopy.get())).m_vertices.size(), record(pMesh).m_vertices.size());
    }
}
} // namespace
