// The holder of a rebuilt shell: binding points the records into its own
// arrays for the members the source has, clearing empties only those.

#include <gtest/gtest.h>

#include "gi/simplifier/WzGiShellDataCopy.h"

TEST(ShellDataCopyTest, BindFollowsTheSources)
{
    // All sources null: every member points at its (possibly empty) array,
    // and no record is the one passed.
    WzGiShellDataCopy all;
    all.vertices.append(WzGePoint3d(1, 2, 3));
    all.faceList.append(1);
    all.faceList.append(0);
    all.edgeVisibility.append(1);
    all.faceColors.append(3);
    all.vertexNormals.append(WzGeVector3d(0, 0, 1));
    all.bind(nullptr, nullptr, nullptr);
    EXPECT_EQ(all.vertexPointer, all.vertices.asArrayPtr());
    EXPECT_EQ(all.faceListPointer, all.faceList.asArrayPtr());
    EXPECT_EQ(all.edgeAttributes.visibility(), all.edgeVisibility.asArrayPtr());
    EXPECT_EQ(all.faceData.colors(), all.faceColors.asArrayPtr());
    EXPECT_EQ(all.vertexAttributes.normals(), all.vertexNormals.asArrayPtr());
    EXPECT_EQ(all.edgeAttributes.colors(), nullptr);  // empty array
    EXPECT_EQ(all.faceDataPointer, nullptr);
    EXPECT_EQ(all.edgeAttributesPointer, nullptr);
    EXPECT_EQ(all.vertexAttributesPointer, nullptr);

    // A face source with colours only: the other face members stay as they were.
    const std::int16_t colors[1] = {5};
    WzGiFaceData onlyColors;
    onlyColors.setColors(colors);
    WzGiShellDataCopy some;
    some.faceColors.append(5);
    some.faceNormals.append(WzGeVector3d(1, 0, 0));
    some.vertexAttributes.setOrientationFlag(-1);
    some.bind(&onlyColors, nullptr, nullptr);
    EXPECT_EQ(some.faceDataPointer, &some.faceData);
    EXPECT_EQ(some.faceData.colors(), some.faceColors.asArrayPtr());
    EXPECT_EQ(some.faceData.normals(), nullptr);
    EXPECT_EQ(some.faceData.visibility(), nullptr);
    EXPECT_EQ(some.vertexAttributes.orientationFlag(), -1);  // not touched
}

TEST(ShellDataCopyTest, ReserveAndClearFollowTheSources)
{
    WzGeVector3d normal(0, 0, 1);
    WzGiVertexData normalsOnly;
    normalsOnly.setNormals(&normal);
    WzGiShellDataCopy holder;
    holder.reserveVertices(&normalsOnly, 40);
    EXPECT_GE(holder.vertexNormals.physicalLength(), 40u);
    EXPECT_LT(holder.vertexTrueColors.physicalLength(), 40u);
    holder.reserveFaces(nullptr, 7);
    EXPECT_GE(holder.faceMappers.physicalLength(), 7u);
    EXPECT_GE(holder.faceTransparencies.physicalLength(), 7u);

    holder.vertices.append(WzGePoint3d(0, 0, 0));
    holder.faceList.append(1);
    holder.vertexNormals.append(normal);
    holder.vertexTrueColors.append(WzCmEntityColor(0xC2000001u));
    holder.vertexMappingCoords.append(WzGePoint3d(0.5, 0.5, 0));
    holder.edgeLayers.append(WzDbObjectId());
    holder.faceMappers.append(WzGiMapper());
    holder.clear(nullptr, nullptr, &normalsOnly);
    EXPECT_TRUE(holder.vertices.isEmpty());
    EXPECT_TRUE(holder.faceList.isEmpty());
    EXPECT_TRUE(holder.vertexNormals.isEmpty());
    EXPECT_EQ(holder.vertexTrueColors.length(), 1u);
    EXPECT_EQ(holder.vertexMappingCoords.length(), 1u);
    EXPECT_TRUE(holder.edgeLayers.isEmpty());
    EXPECT_TRUE(holder.faceMappers.isEmpty());
    EXPECT_GE(holder.vertexNormals.physicalLength(), 40u);  // capacity kept

    // A new mapper entry is ones and the identity.
    holder.faceMappers.append(WzGiMapper());
    EXPECT_EQ(holder.faceMappers[0].m_uTiling, 1);
    EXPECT_TRUE(holder.faceMappers[0].m_transform.isEqualTo(WzGeMatrix3d()));
}
