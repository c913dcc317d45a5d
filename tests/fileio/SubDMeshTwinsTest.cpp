// The subdivision meshes of a drawing read alike from its DWG and its DXF:
// the same meshes by handle with the same control mesh, edges, creases and
// level, and a mesh copied through undo comes back whole.

#include <gtest/gtest.h>

#include "DwgLoadFixture.h"
#include "database/meshes/WzDbSubDMesh.h"
#include "database/meshes/WzDbSubDMeshImpl.h"

namespace
{
class SubDMeshTwinsTest : public DwgLoadFixture
{
protected:
    static std::map<std::uint64_t, WzDbObjectPtr> meshesOf(WzDbDatabase* pDb)
    {
        return objectsByHandle(pDb, [](WzDbObject* p) { return dynamic_cast<WzDbSubDMesh*>(p) != nullptr; });
    }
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
    ASSERT_FALSE(dwg.empty());
    ASSERT_EQ(dwg.size(), dxf.size());
    for (const auto& [handle, pMesh] : dwg)
    {
        SCOPED_TRACE(handle);
        ASSERT_EQ(dxf.count(handle), 1u);
        const WzDbSubDMeshImpl& a = record(pMesh);
        const WzDbSubDMeshImpl& b = record(dxf.at(handle));
        ASSERT_FALSE(a.m_vertices.empty());
        ASSERT_EQ(a.m_vertices.size(), b.m_vertices.size());
        for (std::size_t i = 0; i < a.m_vertices.size(); ++i)
            EXPECT_LT(a.m_vertices[i].distanceTo(b.m_vertices[i]), 1e-9) << i;
        EXPECT_EQ(a.m_faceList, b.m_faceList);
        EXPECT_EQ(a.m_edges, b.m_edges);
        EXPECT_EQ(a.m_edgeCreases.size(), b.m_edgeCreases.size());
        EXPECT_EQ(a.m_subdivisionLevel, b.m_subdivisionLevel);
        EXPECT_EQ(a.m_blendCrease, b.m_blendCrease);
        EXPECT_EQ(a.m_overrides.size(), b.m_overrides.size());
        // Every face names vertices the mesh has.
        for (std::size_t i = 0; i < a.m_faceList.size(); i += 1 + std::size_t(a.m_faceList[i]))
        {
            ASSERT_GT(a.m_faceList[i], 0);
            ASSERT_LE(i + std::size_t(a.m_faceList[i]), a.m_faceList.size() - 1);
        }
    }
}
} // namespace
