// The model-to-view processor: transforms of the two inputs, the model stack
// and its lazily inverted matrices, clip levels and the clipped-away state,
// deviations.

#include <gtest/gtest.h>

#include "geometry/base/WzGeScale3d.h"
#include "geometry/base/WzGeSettings.h"
#include "graphics/conveyor/ConveyorTestSink.h"
#include "graphics/conveyor/GiModuleFixture.h"
#include "gi/WzGiClipBoundary.h"
#include "gi/conveyor/WzGiModelToViewProcImpl.h"
#include "runtime/errors/WzError.h"

namespace mtv_test
{
// Turns a vector into a point, so that translation() can be compared by expectNear(), which takes
// points.
WzGePoint3d asPt(const WzGeVector3d& v)
{
    return {v.x, v.y, v.z};
}

void expectNear(const WzGePoint3d& a, const WzGePoint3d& b, double tol = 1e-9)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// The processor with a vectorizer's two connectors in front and a sink behind.
struct Processor
{
    // Creation goes through the class descriptor, so the module must be loaded by then; the
    // GiModuleTest base sees to that.
    WzGiModelToViewProcPtr proc = createInstance<WzGiModelToViewProc>();
    WzGiConveyorEntryPoint model;
    WzGiConveyorEntryPoint eye;
    RecordingSink sink;
    Processor()
    {
        proc->modelInput().addSource(model);
        proc->eyeInput().addSource(eye);
        proc->output().setDestination(sink);
    }
    // Members are destroyed in reverse order, which would end both entry points before the
    // processor that lists them as sources. They are therefore removed here first.
    ~Processor()
    {
        proc->modelInput().removeSource(model);
        proc->eyeInput().removeSource(eye);
    }
    // An unchecked cast, right as long as the registered class creates a WzGiModelToViewProcImpl.
    // The tests use it to reach counters, flags and the clipper, which the interface does not
    // offer.
    WzGiModelToViewProcImpl& impl() { return static_cast<WzGiModelToViewProcImpl&>(*proc); }
    // Sends a polyline of one point and returns where it arrived. It reads the sink's last call,
    // so it suits points that get through; where geometry should vanish, the tests send directly
    // and look at the number of calls.
    WzGePoint3d sendModel(const WzGePoint3d& p)
    {
        model.geometry().polylineProc(1, &p, nullptr, nullptr, -1);
        return sink.last().points.at(0);
    }
    // The same through the eye input, where the point is already in eye coordinates and skips the
    // model and world-to-eye transforms.
    WzGePoint3d sendEye(const WzGePoint3d& p)
    {
        eye.geometry().polylineProc(1, &p, nullptr, nullptr, -1);
        return sink.last().points.at(0);
    }
};

// Large enough that the points these tests send lie inside it.
WzGiClipBoundary squareBoundary()
{
    // Two points give opposite corners of a rectangle, here from -100 to 100 both ways.
    WzGiClipBoundary b;
    b.m_Points.append(WzGePoint2d(-100, -100));
    b.m_Points.append(WzGePoint2d(100, 100));
    return b;
}

class ModelToViewProcTest : public GiModuleTest
{
};

TEST_F(ModelToViewProcTest, IdentityPassesStraightThrough)
{
    Processor p;
    // With every transform at the identity no node sits in between: both entry points lead
    // straight to the sink.
    EXPECT_EQ(&p.model.destination(), &p.sink);
    EXPECT_EQ(&p.eye.destination(), &p.sink);
    expectNear(p.sendModel({1, 2, 3}), {1, 2, 3});
}

TEST_F(ModelToViewProcTest, ModelWorldEyeAndOutputTransformsCompose)
{
    Processor p;
    // A rotation, an uneven scaling and a translation do not commute in general, so a product
    // taken in the wrong order would move the result.
    const WzGeMatrix3d w = WzGeMatrix3d::rotation(0.3, WzGeVector3d(1, 1, 0).normal());
    WzGeMatrix3d e;
    e.setToScaling(WzGeScale3d(2, 3, 1));
    const WzGeMatrix3d m1 = WzGeMatrix3d::translation({5, 0, 0});
    const WzGeMatrix3d m2 = WzGeMatrix3d::rotation(1.1, {0, 0, 1});
    p.proc->setWorldToEyeTransform(w);
    p.proc->setEyeToOutputTransform(e);
    p.proc->pushModelTransform(m1);
    p.proc->pushModelTransform(m2);
    const WzGePoint3d q(0.5, -1.5, 2);
    // The rightmost matrix acts first: the last pushed m2, then m1, then world-to-eye, then
    // eye-to-output. The eye input gets only the last of these.
    expectNear(p.sendModel(q), (e * w * m1 * m2).multiplyPoint(q));
    expectNear(p.sendEye(q), e.multiplyPoint(q));
    p.proc->popModelTransform();
    expectNear(asPt(p.proc->modelToWorldTransform().translation()), {5, 0, 0});
    expectNear(p.sendModel(q), (e * w * m1).multiplyPoint(q));
    p.proc->popModelTransform();
    EXPECT_TRUE(p.proc->modelToWorldTransform().isEqualTo(WzGeMatrix3d::kIdentity));
    expectNear(p.sendModel(q), (e * w).multiplyPoint(q));
}

TEST_F(ModelToViewProcTest, InversesAreComputedOnceUntilTheirSourceChanges)
{
    Processor p;
    WzGiModelToViewProcImpl& impl = p.impl();
    p.proc->setWorldToEyeTransform(WzGeMatrix3d::translation({0, 0, -7}));
    p.proc->pushModelTransform(WzGeMatrix3d::translation({1, 0, 0}));
    // Taken after the set-up because setting the world-to-eye transform already inverts it. The
    // checks below count from here.
    const std::uint32_t start = impl.inversionCount();
    const WzGePoint3d e2m = asPt(p.proc->eyeToModelTransform().translation());
    // The forward transform moves by (1, 0, -7) in all, so its inverse moves by (-1, 0, 7).
    expectNear(e2m, {-1, 0, 7});
    // Nothing changed since the last query, so the cached inverse answers and the count stays at
    // start + 1.
    p.proc->eyeToModelTransform();
    EXPECT_EQ(impl.inversionCount(), start + 1);
    p.proc->eyeToWorldTransform(); // computed when W was set
    EXPECT_EQ(impl.inversionCount(), start + 1);
    // A push makes the inverses that depend on the model transform stale but leaves eye-to-world
    // valid. The two model inverses asked for next cost one inversion each, which brings the count
    // to start + 3.
    p.proc->pushModelTransform(WzGeMatrix3d::translation({0, 2, 0}));
    p.proc->eyeToWorldTransform(); // not stale
    EXPECT_EQ(impl.inversionCount(), start + 1);
    expectNear(asPt(p.proc->eyeToModelTransform().translation()), {-1, -2, 7});
    expectNear(asPt(p.proc->worldToModelTransform().translation()), {-1, -2, 0});
    EXPECT_EQ(impl.inversionCount(), start + 3);
    p.proc->popModelTransform();
    p.proc->popModelTransform();
    EXPECT_TRUE(p.proc->worldToModelTransform().isEqualTo(WzGeMatrix3d::kIdentity));
    // A new W without a model transform: eye-to-model is eye-to-world.
    p.proc->setWorldToEyeTransform(WzGeMatrix3d::translation({0, 0, 3}));
    expectNear(asPt(p.proc->eyeToModelTransform().translation()), {0, 0, -3});
}

TEST_F(ModelToViewProcTest, SingularMatrixLeavesItsInverseUncached)
{
    Processor p;
    WzGiModelToViewProcImpl& impl = p.impl();
    WzGeMatrix3d flat;
    // The default matrix is the identity; with this entry at 0 the point (1, 2, 3) becomes (1, 2,
    // 0). The z is lost, so no inverse exists.
    flat.entry[2][2] = 0.0;  // everything onto z = 0
    p.proc->pushModelTransform(flat);
    // The default handler throws 147, and nothing is cached.
    try
    {
        p.proc->worldToModelTransform();
        ADD_FAILURE();
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eDegenerateGeometry);
    }
    // A host handler that returns: the stand-in answer is not kept, so every
    // later query reports again instead of answering a stale inverse.
    const WzGeSettings::ErrorHandler saved = WzGeSettings::errorHandler;
    // Static so that the handler, a lambda without captures, can reach it. It is set to 0 again on
    // the next line because the initialiser runs just once, even if the test is repeated in the
    // same process.
    static int s_reports = 0;
    s_reports = 0;
    // The handler is shared by the whole process. The old one is put back right after the queries,
    // so that later failures are again reported by throwing.
    WzGeSettings::errorHandler = [](WzResult) { ++s_reports; };
    const std::uint32_t start = impl.inversionCount();
    p.proc->worldToModelTransform();
    p.proc->worldToModelTransform();
    p.proc->eyeToModelTransform();
    p.proc->eyeToModelTransform();
    WzGeSettings::errorHandler = saved;
    // Each of the two matrices was asked for twice and each query tried the inversion anew. Had
    // the failed result been cached, the count would have risen by 2 instead of 4.
    EXPECT_EQ(impl.inversionCount(), start + 4);
    EXPECT_EQ(s_reports, 4);
    // Popped: the identity again, cached.
    p.proc->popModelTransform();
    EXPECT_TRUE(p.proc->worldToModelTransform().isEqualTo(WzGeMatrix3d::kIdentity));
    EXPECT_TRUE(p.proc->eyeToModelTransform().isEqualTo(WzGeMatrix3d::kIdentity));
}

TEST_F(ModelToViewProcTest, SingularWorldToEyeLeavesBothEyeInversesUncached)
{
    // Without a model transform eye-to-model is eye-to-world: a world-to-eye
    // transform without inverse must leave both uncached, also under a host
    // handler that returns.
    Processor p;
    WzGiModelToViewProcImpl& impl = p.impl();
    WzGeMatrix3d flat;
    flat.entry[1][1] = 0.0;
    const WzGeSettings::ErrorHandler saved = WzGeSettings::errorHandler;
    static int s_singularReports = 0;
    s_singularReports = 0;
    WzGeSettings::errorHandler = [](WzResult) { ++s_singularReports; };
    p.proc->setWorldToEyeTransform(flat);
    // Setting the flat matrix tries to invert it at once and may report as well, so the two
    // queries are counted from here.
    const int afterSet = s_singularReports;
    const std::uint32_t start = impl.inversionCount();
    p.proc->eyeToModelTransform();
    p.proc->eyeToWorldTransform();
    WzGeSettings::errorHandler = saved;
    EXPECT_EQ(impl.inversionCount(), start + 2);
    EXPECT_EQ(s_singularReports, afterSet + 2);
    // An invertible one again: both answer its inverse.
    p.proc->setWorldToEyeTransform(WzGeMatrix3d::translation({0, 0, 4}));
    expectNear(asPt(p.proc->eyeToModelTransform().translation()), {0, 0, -4});
    expectNear(asPt(p.proc->eyeToWorldTransform().translation()), {0, 0, -4});
}

TEST_F(ModelToViewProcTest, PushAndPopRestoreTheDirectRoute)
{
    Processor p;
    WzGeMatrix3d e;
    e.setToScaling(2.0);
    p.proc->setEyeToOutputTransform(e);
    // The first boundary takes both inputs off the direct route and into the clipper, hence its
    // two sources.
    p.proc->pushClipBoundary(squareBoundary());
    EXPECT_TRUE(p.proc->isClipping());
    EXPECT_FALSE(p.proc->isClippedAway());
    EXPECT_EQ(p.impl().clipper().sources().length(), 2u);
    // Through the clipper and the output transform: still E x C.
    expectNear(p.sendModel({1, 2, 3}), {2, 4, 6});
    expectNear(p.sendEye({1, 2, 3}), {2, 4, 6});
    // The clip space is changed with no boundary pushed, and the boundary is then pushed anew. The
    // space decides where the clipping is done, not where the point ends up: the model point (1,
    // 2, 3) moves to z = 4 and doubles to (2, 4, 8), while the eye point skips the move and gives
    // (2, 4, 6).
    for (std::int32_t space : {kWzGiClipWorld, kWzGiClipOutput})
    {
        p.proc->popClipBoundary();
        p.proc->setClipSpace(space);
        p.proc->setWorldToEyeTransform(WzGeMatrix3d::translation({0, 0, 1}));
        p.proc->pushClipBoundary(squareBoundary());
        expectNear(p.sendModel({1, 2, 3}), {2, 4, 8});
        expectNear(p.sendEye({1, 2, 3}), {2, 4, 6});
    }
    p.proc->popClipBoundary();
    EXPECT_FALSE(p.proc->isClipping());
    // Popping the last boundary must leave the clipper with neither sources nor stages, or
    // geometry would still be routed through it.
    EXPECT_EQ(p.impl().clipper().sources().length(), 0u);
    EXPECT_EQ(p.impl().clipper().numClipStages(), 0u);
    expectNear(p.sendModel({1, 2, 3}), {2, 4, 8});
    // A pop without a matching push throws. The inner catch checks the code and throws again, so
    // that EXPECT_THROW can check the type.
    EXPECT_THROW(
        {
            try
            {
                p.proc->popClipBoundary();
            }
            catch (const WzError& err)
            {
                EXPECT_EQ(err.code(), eNotApplicable);
                throw;
            }
        },
        WzError);
}

TEST_F(ModelToViewProcTest, EmptyingBoundaryAbsorbsNestedPushes)
{
    Processor p;
    p.proc->pushClipBoundary(squareBoundary());
    p.proc->pushClipBoundary(WzGiClipBoundary()); // no points: nothing is inside
    EXPECT_TRUE(p.proc->isClippedAway());
    for (int i = 0; i < 3; ++i) p.proc->pushClipBoundary(squareBoundary());
    // The emptying boundary counts as 1 and the three pushes on top of it add 3. These are only
    // counted and add no clip stage, so the clipper stays at 2.
    EXPECT_EQ(p.impl().innermostSkipCount(), 4u);
    EXPECT_EQ(p.impl().clipper().numClipStages(), 2u);
    // These pops pair with the three counted pushes: they lower the count and leave the region
    // empty. The pop after the loop removes the emptying boundary and its stage.
    for (int i = 0; i < 3; ++i)
    {
        p.proc->popClipBoundary();
        EXPECT_TRUE(p.proc->isClippedAway());
    }
    p.proc->popClipBoundary();
    EXPECT_FALSE(p.proc->isClippedAway());
    EXPECT_EQ(p.impl().clipper().numClipStages(), 1u);
    p.sink.clear();
    p.sendModel({1, 1, 1});
    EXPECT_EQ(p.sink.calls.size(), 1u);
    p.proc->popClipBoundary();
}

TEST_F(ModelToViewProcTest, FirstBoundaryEmptyingTheRegionHidesEverythingUntilPopped)
{
    Processor p;
    // What the vectorizer does around a push that turns isClippedAway on.
    RecordingSink out;
    // Takes the place of the vectorizer's own output connector, so what the processor lets out is
    // seen in out and not in the rig's sink.
    WzGiConveyorConnector outputConnector;
    outputConnector.addSource(p.proc->output());
    outputConnector.setDestination(out);
    const bool before = p.proc->isClippedAway();
    p.proc->pushClipBoundary(WzGiClipBoundary());
    // The reconnecting hangs on a change of this state. A further push while everything is already
    // clipped away would not change it and would need no rewiring.
    ASSERT_NE(before, p.proc->isClippedAway());
    // All three links are cut while the region is empty. The entry points can still be drawn to;
    // what they get simply leads nowhere.
    p.proc->modelInput().removeSource(p.model);
    p.proc->eyeInput().removeSource(p.eye);
    outputConnector.removeSource(p.proc->output());
    const WzGePoint3d q(1, 2, 3);
    p.model.geometry().polylineProc(1, &q, nullptr, nullptr, -1);
    p.eye.geometry().polylineProc(1, &q, nullptr, nullptr, -1);
    EXPECT_TRUE(out.calls.empty());
    p.proc->popClipBoundary();
    ASSERT_FALSE(p.proc->isClippedAway());
    // Restored after the pop, in the same order as it was cut. The rig's destructor later removes
    // these two sources again.
    p.proc->modelInput().addSource(p.model);
    p.proc->eyeInput().addSource(p.eye);
    outputConnector.addSource(p.proc->output());
    p.model.geometry().polylineProc(1, &q, nullptr, nullptr, -1);
    ASSERT_EQ(out.calls.size(), 1u);
    expectNear(out.last().points[0], q);
}

// The answer shows both what was asked and where: kind 1 at x = 8 gives 9.
struct FixedDeviation : WzGiDeviation
{
    double deviation(std::int32_t kind, const WzGePoint3d& p) const override { return kind + p.x; }
};

TEST_F(ModelToViewProcTest, DeviationAnswers)
{
    Processor p;
    WzArray<double> values;
    for (double v : {0.5, 1.0, 1.5}) values.append(v);
    p.proc->setDeviationValues(values);
    // With no source set, the processor serves as its own deviation object and answers 0 through
    // it, while the model and eye deviations answer the set values by kind.
    EXPECT_EQ(&p.proc->deviation(), static_cast<const WzGiDeviation*>(&p.impl()));
    for (std::int32_t k = 0; k < 3; ++k)
    {
        EXPECT_EQ(p.proc->deviation().deviation(k, {}), 0.0);
        EXPECT_EQ(p.proc->modelDeviation().deviation(k, {}), values[std::uint32_t(k)]);
        EXPECT_EQ(p.proc->eyeDeviation().deviation(k, {}), values[std::uint32_t(k)]);
    }
    // Three values were set, so valid kinds run from 0 to 2. The index is signed, and -1 must be
    // refused too.
    for (std::int32_t k : {3, 5, -1})
    {
        try
        {
            p.proc->modelDeviation().deviation(k, {});
            ADD_FAILURE() << k;
        }
        catch (const WzError& e)
        {
            EXPECT_EQ(e.code(), eInvalidIndex);
        }
    }
    // Under a model transform that enlarges 4 times, the model deviation is a quarter.
    WzGeMatrix3d m;
    m.setToScaling(4.0);
    p.proc->pushModelTransform(m);
    EXPECT_DOUBLE_EQ(p.proc->modelDeviation().deviation(1, {}), 0.25);
    FixedDeviation source;
    // The source is handed over by address, so it has to stay alive for as long as the processor
    // may ask it.
    p.proc->setDeviationSource(&source);
    EXPECT_EQ(&p.proc->deviation(), static_cast<const WzGiDeviation*>(&source));
    // The source is asked at the world point: (2, 0, 0) becomes (8, 0, 0).
    EXPECT_DOUBLE_EQ(p.proc->modelDeviation().deviation(1, {2, 0, 0}), (1 + 8) / 4.0);
    p.proc->setWorldToEyeTransform(WzGeMatrix3d::translation({-3, 0, 0}));
    // The eye point (1, 0, 0) lies at x = 4 in the world, because world-to-eye moves by -3. Kind 0
    // adds nothing, and the model scaling of 4 plays no part on the eye side.
    EXPECT_DOUBLE_EQ(p.proc->eyeDeviation().deviation(0, {1, 0, 0}), 4.0);
    p.proc->popModelTransform();
}

TEST_F(ModelToViewProcTest, SectionBoundaryRoutesTheClipperSectionOutput)
{
    Processor p;
    WzSmartPtr<WzGiSectionGeometryOutput> pOutput(new WzRxObjectImpl<WzGiSectionGeometryOutput>(), kWzAttach);
    WzGiSectionClipBoundary section;
    section.m_pOutput = pOutput.get();
    // Enabling sections alone does not start sectioning; it also takes a pushed boundary that
    // carries a section output.
    p.proc->enableSections(true);
    EXPECT_FALSE(p.proc->isSectioning());
    p.proc->pushClipBoundary(squareBoundary(), &section);
    EXPECT_TRUE(p.proc->isSectioning());
    EXPECT_EQ(p.impl().sectionConnector().sectionGeometryOutput(), pOutput.get());
    EXPECT_TRUE(p.impl().flags() & WzGiModelToViewProcImpl::kSectionRouteConnected);
    p.proc->popClipBoundary();
    EXPECT_FALSE(p.proc->isSectioning());
    EXPECT_FALSE(p.impl().flags() & WzGiModelToViewProcImpl::kSectionRouteConnected);
    // After the pop the clipper's section output leads to the empty geometry again, so no section
    // pieces can reach the output object that was just let go.
    EXPECT_EQ(&p.impl().clipper().sectionOutput().destination(), &WzGiEmptyGeometry::kVoid());
}
}  // namespace mtv_test
