// The mapping iterators' walks: indices, loop and face numbers, normals and
// the coordinates they point at, and face lists whose counts lie.

#include <gtest/gtest.h>

#include <vector>

#include "gi/texture/WzGiMappingIterator.h"

namespace mapping_iterator_test
{
// Drives the mapping iterators over small hand-made lists and compares what they report with
// written-out results. The walk helper runs an iterator from restart() until isDone() and gathers,
// in step, the current index and a group number chosen by the test. A finished walk leaves the
// iterator at its end, so tests that go on stepping call restart() first. Later steps in both
// directions check that loop and face numbers follow the position.
struct Walk
{
    std::vector<std::int32_t> indices, groups;
};

// The group callable reads loopNumber() or faceNumber(), which lets one template serve both
// iterator types. It is called before next(), so entry k of both vectors describes the same
// position.
template <class It, class Group>
Walk walk(It& it, Group group)
{
    Walk w;
    for (it.restart(); !it.isDone(); it.next())
    {
        w.indices.push_back(it.currentIndex());
        w.groups.push_back(group(it));
    }
    return w;
}

TEST(MappingIteratorTest, ShellLoopsIncludingHolesHaveTheirOwnNumbers)
{
    std::vector<WzGePoint3d> vertices(7);
    std::vector<double> coords(14);
    // Each loop is a count followed by that many indices. The negative count -3 opens a hole of
    // three vertices, so the 9 entries are 2 counts and 7 indices.
    const std::int32_t list[] = {4, 0, 1, 2, 3, -3, 4, 5, 6};
    WzGiMappingIteratorShell it;
    it.set(vertices.data(), coords.data(), 9, list);
    const Walk w = walk(it, [](const WzGiMappingIteratorShell& s) { return s.loopNumber(); });
    EXPECT_EQ(w.indices, (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(w.groups, (std::vector<std::int32_t>{0, 0, 0, 0, 1, 1, 1}));
    EXPECT_EQ(it.vertexCount(), 7);

    // Face normals by loop; the coordinates of the current vertex.
    const WzGeVector3d faceNormals[2] = {WzGeVector3d(0, 0, 1), WzGeVector3d(0, 0, -1)};
    it.setNormals(nullptr, faceNormals, nullptr);
    it.restart();
    // Five steps from index 0 reach index 5 in the second loop. That selects faceNormals[1], and
    // with two doubles per vertex its coordinates start at 5 x 2 = 10.
    for (int i = 0; i < 5; ++i) it.next();
    EXPECT_EQ(it.currentIndex(), 5);
    EXPECT_EQ(it.normal(), &faceNormals[1]);
    EXPECT_EQ(it.texCoord(), coords.data() + 10);
    // Back over the loop boundary and forward again.
    it.previous();
    // This step goes from index 4 to 3 and must jump over the stored count -3, taking the loop
    // number back to 0.
    it.previous();
    EXPECT_EQ(it.currentIndex(), 3);
    EXPECT_EQ(it.loopNumber(), 0);
    EXPECT_EQ(it.normal(), &faceNormals[0]);
    it.next();
    EXPECT_EQ(it.currentIndex(), 4);
    EXPECT_EQ(it.loopNumber(), 1);
}

TEST(MappingIteratorTest, LyingFaceListsStayInsideTheList)
{
    std::vector<WzGePoint3d> vertices(8);
    std::vector<double> coords(16);
    // A count larger than the list, a zero count and a hostile minimum.
    const struct
    {
        std::vector<std::int32_t> list;
        std::vector<std::int32_t> indices;
    } cases[] = {
        {{9, 0, 1, 2}, {0, 1, 2}},
        {{0, 3, 0, 1, 2}, {0, 1, 2}},
        {{2, 0, 1, 0, 2, 3, 4}, {0, 1, 3, 4}},
        {{-2147483647 - 1, 5, 6}, {5, 6}},
        {{}, {}},
    };
    // Count 9 is cut to the three entries left, and a zero count is skipped without ending the
    // walk. The smallest int32 has no positive counterpart in 32 bits, yet the walk must still
    // give 5 and 6.
    for (const auto& c : cases)
    {
        WzGiMappingIteratorShell it;
        it.set(vertices.data(), coords.data(), std::int32_t(c.list.size()), c.list.data());
        const Walk w = walk(it, [](const WzGiMappingIteratorShell& s) { return s.loopNumber(); });
        EXPECT_EQ(w.indices, c.indices) << c.list.size();
        // The vertex count leaves out the counts in the list: the third case has 7 entries but 4
        // vertices.
        EXPECT_EQ(it.vertexCount(), std::int32_t(c.indices.size()));
    }
}

TEST(MappingIteratorTest, TrianglesCountTheirFacesAndNormalsFallBack)
{
    std::vector<WzGePoint3d> vertices(6);
    std::vector<double> coords(12);
    const std::int32_t indices[] = {0, 1, 2, 3, 4, 5};
    WzGiMappingIteratorTri tri;
    tri.set(vertices.data(), coords.data(), 6, indices);
    const Walk w = walk(tri, [](const WzGiMappingIteratorTri& t) { return t.faceNumber(); });
    EXPECT_EQ(w.groups, (std::vector<std::int32_t>{0, 0, 0, 1, 1, 1}));
    tri.restart();
    tri.next();
    tri.next();
    // The third step enters the second triangle at position 3, and previous() must return to
    // position 2, the last corner of face 0.
    tri.next();
    EXPECT_EQ(tri.faceNumber(), 1);
    tri.previous();
    EXPECT_EQ(tri.faceNumber(), 0);
    EXPECT_EQ(tri.currentIndex(), 2);

    // A simple iterator without vertex normals answers the pass normal,
    // which may be null.
    WzGiMappingIteratorSimple simple;
    simple.set(6, vertices.data(), coords.data());
    EXPECT_EQ(simple.normal(), nullptr);
    const WzGeVector3d up(0, 0, 1);
    simple.setNormals(&up, nullptr, nullptr);
    EXPECT_EQ(simple.normal(), &up);
    std::vector<WzGeVector3d> vertexNormals(6);
    simple.setNormals(&up, nullptr, vertexNormals.data());
    // Moving off vertex 0 first shows that the normal follows the position and is not just the
    // start of the array.
    simple.next();
    EXPECT_EQ(simple.normal(), &vertexNormals[1]);
    EXPECT_EQ(simple.vertexCount(), 6);
    EXPECT_FALSE(simple.hasFaceNormals());
    // No normals were set on tri, so the answer does not depend on having them.
    EXPECT_TRUE(tri.hasFaceNormals());
}
}  // namespace mapping_iterator_test
