// Leaders, tolerance frames and dimension associations of real drawings: the
// DWG and its DXF twin read by the engine hold the same objects by handle
// (vertices, flags, texts, association slots and paths), and the frames
// read their rows.

#include "fileio/DwgLoadFixture.h"

#include <cmath>
#include <map>

#include "database/leaders/WzDbDimAssoc.h"
#include "database/leaders/WzDbFcf.h"
#include "database/leaders/WzDbLeader.h"
#include "database/leaders/WzDbLeaderImpl.h"

namespace leader_drawings_test
{
// Tally for one pair of drawings. compareTwins adds to it without resetting it, so the caller
// starts a fresh one per pair.
struct Counts
{
    int leaders = 0, frames = 0, associations = 0;
};

class LeaderDrawingsTest : public DwgLoadFixture
{
protected:
    // Compares every leader, frame and association of the two drawings by
    // handle; counts what the DWG holds.
    static void compareTwins(WzDbDatabase* pDwg, WzDbDatabase* pDxf, Counts& counts);
};

// A failed ASSERT returns from this function alone: the calling test still runs on to its count
// checks, which may then fail as well because the walk stopped early.
void LeaderDrawingsTest::compareTwins(WzDbDatabase* pDwg, WzDbDatabase* pDxf, Counts& counts)
{
    const auto keep = [](WzDbObject* p) {
        return dynamic_cast<WzDbLeader*>(p) || dynamic_cast<WzDbFcf*>(p) || dynamic_cast<WzDbDimAssoc*>(p);
    };
    const auto a = DwgLoadFixture::objectsByHandle(pDwg, keep);
    const auto b = DwgLoadFixture::objectsByHandle(pDxf, keep);
    // The loop below walks the DWG's handles, so an object that exists just in the DXF shows up
    // through this size check.
    EXPECT_EQ(a.size(), b.size());
    for (const auto& [handle, pObject] : a)
    {
        SCOPED_TRACE(handle);
        const auto it = b.find(handle);
        if (it == b.end())
        {
            // A missing twin is recorded without leaving the loop, so the remaining objects are
            // still compared. It is not counted, which lowers the caller's totals too.
            ADD_FAILURE() << "no twin";
            continue;
        }
        if (const auto* p = dynamic_cast<const WzDbLeader*>(pObject.get()))
        {
            ++counts.leaders;
            const auto* q = dynamic_cast<const WzDbLeader*>(it->second.get());
            // The filter lets three classes through, so the object under the same handle may be of
            // another one. The cast is then null and must not be used below.
            ASSERT_TRUE(q);
            // Has to hold before the loop, which indexes both leaders with the vertex count of the
            // first.
            ASSERT_EQ(p->numVertices(), q->numVertices());
            ASSERT_GE(p->numVertices(), 2);
            for (int i = 0; i < p->numVertices(); ++i) EXPECT_LT(p->vertexAt(i).distanceTo(q->vertexAt(i)), 1e-9) << i;
            EXPECT_EQ(p->annotationType(), q->annotationType());
            // The two ids belong to different databases, so the link is compared by the handle it
            // leads to. The style and path ids below are treated the same way.
            EXPECT_EQ(p->annotationId().handleRef(), q->annotationId().handleRef());
            EXPECT_EQ(p->isSplinePath(), q->isSplinePath());
            EXPECT_EQ(p->hasHookLine(), q->hasHookLine());
            EXPECT_EQ(p->isArrowHeadOn(), q->isArrowHeadOn());
            EXPECT_TRUE(p->normal().isEqualTo(q->normal()));
            EXPECT_EQ(p->dimensionStyle().handleRef(), q->dimensionStyle().handleRef());
        }
        else if (const auto* f = dynamic_cast<const WzDbFcf*>(pObject.get()))
        {
            ++counts.frames;
            const auto* g = dynamic_cast<const WzDbFcf*>(it->second.get());
            ASSERT_TRUE(g);
            EXPECT_EQ(f->text(), g->text());
            EXPECT_LT(f->location().distanceTo(g->location()), 1e-9);
            EXPECT_TRUE(f->direction().isEqualTo(g->direction()));
            EXPECT_EQ(f->dimensionStyle().handleRef(), g->dimensionStyle().handleRef());
        }
        else if (const auto* d = dynamic_cast<const WzDbDimAssoc*>(pObject.get()))
        {
            ++counts.associations;
            const auto* e = dynamic_cast<const WzDbDimAssoc*>(it->second.get());
            ASSERT_TRUE(e);
            // Two associations without flags and with four empty slots would match each other
            // while proving nothing.
            EXPECT_NE(d->associationFlags(), 0);
            EXPECT_EQ(d->associationFlags(), e->associationFlags());
            EXPECT_EQ(d->dimension().handleRef(), e->dimension().handleRef());
            for (int i = 0; i < 4; ++i)
            {
                const auto r = d->pointRef(i), s = e->pointRef(i);
                // A slot must be filled on both sides or empty on both. A pair of empty slots is a
                // match and has nothing further to compare.
                ASSERT_EQ(bool(r), bool(s));
                if (!r) continue;
                EXPECT_EQ(r->osnapMode, s->osnapMode);
                // The tolerance grows with the value: 1e-12 near zero, about 1e-9 for a parameter
                // of 1000.
                EXPECT_NEAR(r->geomParam, s->geomParam, 1e-12 * (1.0 + std::fabs(r->geomParam)));
                ASSERT_EQ(r->mainPath.ids.length(), s->mainPath.ids.length());
                for (std::uint32_t k = 0; k < r->mainPath.ids.length(); ++k)
                    EXPECT_EQ(r->mainPath.ids[k].handleRef(), s->mainPath.ids[k].handleRef());
                // Checks whether a partner is present on both sides, not what it holds.
                EXPECT_EQ(bool(r->partner), bool(s->partner));
            }
        }
    }
}

TEST_F(LeaderDrawingsTest, LeadersFramesAndAssociationsMatchTheirDxfTwins)
{
    // The numbers are what the DWG is expected to hold. With the size check in compareTwins they
    // bind the DXF too: for TS1 both sides must keep three objects, one leader and two
    // associations.
    struct Case
    {
        const char* dwg;
        const char* dxf;
        int leaders, frames, associations;
    } cases[] = {
        {"2010/Leader.dwg", "2010/Leader.dxf", 2, 1, 0},
        {"2000/TS1.dwg", "2000/TS1.dxf", 1, 0, 2},
        {"example_2018.dwg", "example_2018.dxf", 0, 1, 8},
        {"example_2000.dwg", "example_2000.dxf", 0, 1, 8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.dwg);
        WzDbDatabasePtr pDwg = read(testdata() + "/drawings/" + c.dwg);
        WzDbDatabasePtr pDxf = read(testdata() + "/drawings/" + c.dxf);
        // Ends the whole test, so the cases after an unreadable drawing are not run.
        ASSERT_TRUE(pDwg && pDxf);
        Counts n;
        compareTwins(pDwg.get(), pDxf.get(), n);
        EXPECT_EQ(n.leaders, c.leaders);
        EXPECT_EQ(n.frames, c.frames);
        EXPECT_EQ(n.associations, c.associations);
    }
}

TEST_F(LeaderDrawingsTest, TheFramesOfTheExampleDrawingReadTheirRows)
{
    WzDbDatabasePtr pDb = read(testdata() + "/drawings/example_2018.dwg");
    ASSERT_TRUE(pDb);
    const auto frames = objectsByHandle(pDb.get(), [](WzDbObject* p) { return dynamic_cast<WzDbFcf*>(p) != nullptr; });
    // Guards the begin() below, which would be the end iterator if no frame was found.
    ASSERT_EQ(frames.size(), 1u);
    const auto* pFcf = dynamic_cast<const WzDbFcf*>(frames.begin()->second.get());
    // The \n is a real line break and separates the first row from the second, which is just 10.
    // The doubled backslash puts a single one into the text.
    EXPECT_EQ(pFcf->text(), WzString(u"{\\Fgdt;r}%%v1%%v2%%v%%v%%v\n10"));
    WzArray<WzGePoint3d> corners;
    pFcf->getBoundingPoints(corners);
    ASSERT_EQ(corners.length(), 4u);
    // Two rows: the frame is twice as high as one row (2 DIMTXT x DIMSCALE each).
    EXPECT_GT(corners[1].x, corners[0].x);
    // Corner 0 is on the upper edge, with corner 1 to its right and corner 3 below it.
    EXPECT_GT(corners[0].y, corners[3].y);
}
} // namespace leader_drawings_test
