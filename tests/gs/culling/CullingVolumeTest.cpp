// Culling volumes: the set-ups, the transforms and the tests of boxes,
// spheres and bound blocks, against corner tests on seeded shapes.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "graphics/gs/culling/WzGsCullingVolumeImpl.h"
#include "runtime/errors/WzError.h"

namespace
{
using Prim = WzGsCullingPrimitive;

WzSmartPtr<WzGsFrustumCullingVolumeImpl> cullFrustum(std::int32_t planes)
{
    auto p = WzRxObjectImpl<WzGsFrustumCullingVolumeImpl>::createObject();
    // Looking down -z from (0, 0, 10), 90 degrees high, square.
    p->set(WzGePoint3d(0, 0, 10), WzGeVector3d(0, 0, -1), WzGeVector3d(0, 1, 0), 3.141592653589793 / 2, 1.0, planes,
           1.0, 100.0);
    return p;
}

WzSmartPtr<WzGsOrthoCullingVolumeImpl> cullOrtho(const WzGeVector3d& dir, const WzGeVector3d& up)
{
    auto p = WzRxObjectImpl<WzGsOrthoCullingVolumeImpl>::createObject();
    p->set(WzGePoint3d(0, 0, 3), dir, up, 4, 2);
    return p;
}

WzGeExtents3d cullBox(double x0, double y0, double z0, double x1, double y1, double z1)
{
    return WzGeExtents3d(WzGePoint3d(x0, y0, z0), WzGePoint3d(x1, y1, z1));
}

// Corners of a block against the planes: 0 when all lie outside one plane,
// 2 when all lie inside every plane, else 1.
template <class Planes>
std::int32_t cornerClassify(const WzGePoint3d corners[8], const Planes& planes, std::size_t count)
{
    bool inside = true;
    for (std::size_t i = 0; i < count; ++i)
    {
        if (!planes[i].enabled) continue;
        int in = 0;
        for (int k = 0; k < 8; ++k)
            in += planes[i].distance(corners[k]) >= 0 ? 1 : 0;
        if (in == 0) return 0;
        if (in < 8) inside = false;
    }
    return inside ? 2 : 1;
}
}  // namespace

TEST(CullingVolumeTest, FrustumPlanesAndCounts)
{
    auto four = cullFrustum(4);
    auto six = cullFrustum(6);
    EXPECT_EQ(four->kind(), WzGsCullingVolume::kFrustum);
    // Between the eye and the near plane, inside the sides: only the
    // near plane would reject it.
    const WzGeExtents3d nearEye = cullBox(-0.1, -0.1, 9.5, 0.1, 0.1, 9.6);
    EXPECT_EQ(four->classify(nearEye), 2);
    EXPECT_EQ(six->classify(nearEye), 0);
    // Across the side x = -(10 - z) at z = 0.
    EXPECT_EQ(four->classify(cullBox(-11, -1, -0.5, -9, 1, 0.5)), 1);
    EXPECT_EQ(four->classify(cullBox(-30, -1, -0.5, -20, 1, 0.5)), 0);
    EXPECT_FALSE(four->intersects(cullBox(-30, -1, -0.5, -20, 1, 0.5)));
    // Spheres: centre inside, nearer a side than the radius.
    EXPECT_EQ(four->classify(Prim::sphere(WzGePoint3d(9, 0, 0), 1.0)), 1);
    EXPECT_EQ(four->classify(Prim::sphere(WzGePoint3d(0, 0, 0), 1.0)), 2);
    EXPECT_EQ(four->classify(Prim::sphere(WzGePoint3d(20, 0, 0), 1.0)), 0);
    // A kind that is none of the three.
    Prim odd;
    odd.kind = 7;
    EXPECT_FALSE(four->intersects(odd));
    EXPECT_EQ(four->classify(odd), 0);
    // Count 0 (fresh) tests nothing.
    auto fresh = WzRxObjectImpl<WzGsFrustumCullingVolumeImpl>::createObject();
    EXPECT_EQ(fresh->classify(cullBox(1e9, 1e9, 1e9, 2e9, 2e9, 2e9)), 2);
}

TEST(CullingVolumeTest, BadCamerasCullNothing)
{
    const double nan = std::nan("");
    const double angles[] = {0.0, -1.0, 3.141592653589793, 4.0, nan};
    for (const double a : angles)
    {
        auto f = cullFrustum(4);
        f->set(WzGePoint3d(0, 0, 10), WzGeVector3d(0, 0, -1), WzGeVector3d(0, 1, 0), a, 1.0, 4, 1.0, 1e20);
        EXPECT_EQ(f->planeCount(), 0u) << a;
        EXPECT_TRUE(f->intersects(cullBox(1e6, 1e6, 1e6, 1e6 + 1, 1e6 + 1, 1e6 + 1))) << a;
    }
    auto f = cullFrustum(4);
    f->set(WzGePoint3d(0, 0, 10), WzGeVector3d(0, 0, 0), WzGeVector3d(0, 1, 0), 1.0, 1.0, 4, 1.0, 1e20);
    EXPECT_EQ(f->planeCount(), 0u);
    for (const double w : {0.0, -1.0, nan})
    {
        auto o = cullOrtho(WzGeVector3d(0, 0, -1), WzGeVector3d(0, 1, 0));
        o->set(WzGePoint3d(), WzGeVector3d(0, 0, -1), WzGeVector3d(0, 1, 0), w, 2);
        EXPECT_TRUE(o->cullsNothing());
        EXPECT_EQ(o->classify(cullBox(50, 50, 0, 51, 51, 1)), 2);
    }
}

TEST(CullingVolumeTest, OrthoFormsAndTransforms)
{
    auto plan = cullOrtho(WzGeVector3d(0, 0, -1), WzGeVector3d(0, 1, 0));
    EXPECT_EQ(plan->form(), 0);
    EXPECT_EQ(plan->depth(), 3.0);
    // Only an edge shared: overlapping, not disjoint.
    EXPECT_EQ(plan->classify(cullBox(2, -1, 0, 3, 1, 0)), 1);
    EXPECT_EQ(plan->classify(cullBox(2.0001, -1, 0, 3, 1, 0)), 0);
    EXPECT_EQ(plan->classify(cullBox(-1, -0.5, -50, 1, 0.5, 50)), 2);
    EXPECT_EQ(plan->classify(Prim::sphere(WzGePoint3d(1.5, 0, 0), 0.4)), 2);
    EXPECT_EQ(plan->classify(Prim::sphere(WzGePoint3d(1.5, 0, 0), 0.6)), 1);
    EXPECT_EQ(plan->classify(Prim::sphere(WzGePoint3d(3, 2, 0), 1.0)), 0);
    // A translation keeps form 0 and moves the rectangle and the depth.
    WzGeMatrix3d move;
    move.entry[0][3] = 10;
    move.entry[2][3] = 2;
    plan->transformBy(move);
    EXPECT_EQ(plan->form(), 0);
    EXPECT_EQ(plan->depth(), 5.0);
    EXPECT_EQ(plan->classify(cullBox(9, -0.5, 0, 11, 0.5, 0)), 2);
    // A rotation about z makes a block a unit deep around the old depth.
    WzGeMatrix3d turn;
    turn.entry[0][0] = 0;
    turn.entry[0][1] = -1;
    turn.entry[1][0] = 1;
    turn.entry[1][1] = 0;
    plan->transformBy(turn);
    EXPECT_EQ(plan->form(), 1);
    WzGePoint3d base;
    WzGeVector3d a1, a2, a3;
    plan->block().get(base, a1, a2, a3);
    EXPECT_NEAR(base.z, 4.5, 1e-12);
    EXPECT_NEAR(a3.length(), 1.0, 1e-12);
    // The field now runs along y from 8 to 12.
    EXPECT_EQ(plan->classify(cullBox(-0.5, 9, -100, 0.5, 11, 100)), 2);
    // Any other direction builds form 1.
    EXPECT_EQ(cullOrtho(WzGeVector3d(1, 1, -1), WzGeVector3d(0, 0, 1))->form(), 1);
    // Copies only between volumes of one kind.
    auto other = cullFrustum(4);
    EXPECT_THROW(plan->copyContentsFrom(other.get()), WzError);
    const WzRxObjectPtr pCopy = plan->copyVolume();
    EXPECT_EQ(dynamic_cast<WzGsCullingVolume*>(pCopy.get())->classify(cullBox(-0.5, 9, -100, 0.5, 11, 100)), 2);
}

// Property: classify agrees with corner tests on seeded boxes and blocks,
// for the frustum and the oblique parallel volume.
TEST(CullingVolumeTest, ClassifyAgreesWithCorners)
{
    std::mt19937 rng(25104);
    std::uniform_real_distribution<double> pos(-30, 30), size(0.01, 8), unit(-1, 1);
    auto frustum = WzRxObjectImpl<WzGsFrustumCullingVolumeImpl>::createObject();
    frustum->set(WzGePoint3d(3, -4, 12), WzGeVector3d(-0.3, 0.4, -1), WzGeVector3d(0, 1, 0.4), 1.1, 1.4, 6, 2.0,
                 40.0);
    auto ortho = cullOrtho(WzGeVector3d(1, 2, -1), WzGeVector3d(0, 1, 2));
    WzGsCullingPlane orthoPlanes[4];
    {
        // The oblique field's boundary planes, from its block.
        WzGePoint3d base;
        WzGeVector3d a1, a2, a3;
        ortho->block().get(base, a1, a2, a3);
        orthoPlanes[0] = WzGsCullingPlane::through(base, a1.normal());
        orthoPlanes[1] = WzGsCullingPlane::through(base, a2.normal());
        orthoPlanes[2] = WzGsCullingPlane::through(base + a1, -a1.normal());
        orthoPlanes[3] = WzGsCullingPlane::through(base + a2, -a2.normal());
    }
    WzGsCullingPlane frustumPlanes[6];
    for (int i = 0; i < 6; ++i)
        frustumPlanes[i] = frustum->plane(i);
    int counts[3] = {};
    for (int n = 0; n < 2000; ++n)
    {
        const WzGePoint3d lo(pos(rng), pos(rng), pos(rng));
        const WzGePoint3d hi = lo + WzGeVector3d(size(rng), size(rng), size(rng));
        WzGePoint3d corners[8];
        for (int k = 0; k < 8; ++k)
            corners[k] = WzGePoint3d(k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, k & 4 ? hi.z : lo.z);
        const WzGeExtents3d box(lo, hi);
        const std::int32_t f = frustum->classify(box);
        EXPECT_EQ(f, cornerClassify(corners, frustumPlanes, 6));
        EXPECT_EQ(ortho->classify(box), cornerClassify(corners, orthoPlanes, 4));
        ++counts[f];
        // A skewed block.
        const WzGeVector3d a1(size(rng) * unit(rng), size(rng), unit(rng)), a2(unit(rng), size(rng), size(rng)),
            a3(size(rng), unit(rng), size(rng) * unit(rng));
        WzGeBoundBlock3d block;
        block.set(lo, a1, a2, a3);
        for (int k = 0; k < 8; ++k)
            corners[k] = lo + (k & 1 ? a1 : WzGeVector3d()) + (k & 2 ? a2 : WzGeVector3d()) +
                         (k & 4 ? a3 : WzGeVector3d());
        EXPECT_EQ(frustum->classify(Prim::block(block)), cornerClassify(corners, frustumPlanes, 6));
    }
    EXPECT_GT(counts[0], 50);
    EXPECT_GT(counts[1], 50);
    EXPECT_GT(counts[2], 50);
}
