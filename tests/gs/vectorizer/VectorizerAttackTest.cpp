// Attacks on a vectorizing view: drawables that fail in their attributes or
// their drawing at any depth, passes started from inside a pass, traits out
// of every range, thousands of pen colours, degenerate viewports, and every
// primitive kind through display lists against direct drawing.

#include <cmath>
#include <functional>
#include <limits>
#include <new>
#include <stdexcept>

#include "gs/support/GsNodeDrawable.h"
#include "gs/support/GsPrimitiveCompare.h"
#include "gs/vectorizer/VectorizerFixture.h"
#include "database/objectmodel/WzDbStub.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "gi/WzGiPolyline.h"
#include "runtime/errors/WzError.h"

using namespace gstest;

namespace
{
// A drawable whose attributes and world draw run functions.
class AttackDrawable : public WzGiDrawable
{
public:
    bool isPersistent() const override { return false; }
    WzDbObjectId id() const override { return WzDbObjectId(); }
    void setGsNode(WzGsCache* p) override { m_pNode = p; }
    WzGsCache* gsNode() const override { return m_pNode; }
    std::uint32_t subSetAttributes(WzGiDrawableTraits* pTraits) override
    {
        if (attributesFn) attributesFn(pTraits);
        return attributes;
    }
    bool subWorldDraw(WzGiWorldDraw* pWd) override
    {
        ++draws;
        if (drawFn) drawFn(pWd);
        return true;
    }
    ~AttackDrawable() override
    {
        if (m_pNode) m_pNode->drawableDestroyed();
    }
    std::function<void(WzGiDrawableTraits*)> attributesFn;
    std::function<void(WzGiWorldDraw*)> drawFn;
    std::uint32_t attributes = 0;
    int draws = 0;

private:
    WzGsCache* m_pNode = nullptr;
};
using AttackDrawablePtr = WzSmartPtr<AttackDrawable>;

AttackDrawablePtr attackDrawable()
{
    return AttackDrawablePtr(WzRxObjectImpl<AttackDrawable>::createObject());
}

void attackLine(WzGiWorldDraw* pWd, double x0, double y0, double x1, double y1)
{
    const WzGePoint3d p[2] = {{x0, y0, 0}, {x1, y1, 0}};
    pWd->geometry().polyline(2, p, nullptr, -1);
}

bool attackFinite(const GsPrimitive& p)
{
    for (const WzGePoint3d& q : p.points)
        if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z)) return false;
    return std::isfinite(p.radius) && std::isfinite(p.penLineweight);
}
}  // namespace

class VectorizerAttackTest : public VectorizerTest
{
};

// A drawable failing in its attributes or in its drawing, at the top of the
// pass or nested at any depth below it: what it and its parents drew before
// stays, everything after it (in its parent and in the view) is drawn at
// its closed-form place, the failure is counted once, and the descriptor
// stack is empty after the pass.
TEST_F(VectorizerAttackTest, FailuresAtEveryDepthLeaveTheRestDrawn)
{
    enum Where
    {
        kAttributes,
        kDraw
    };
    struct Case
    {
        const char* name;
        Where where;
        int depth;
        bool wzError;
    };
    const Case cases[] = {
        {"attributes, top", kAttributes, 0, true},       {"attributes, nested", kAttributes, 1, true},
        {"attributes, deep", kAttributes, 20, false},    {"attributes, deepest", kAttributes, 62, true},
        {"draw, top", kDraw, 0, false},                  {"draw, nested", kDraw, 1, true},
        {"draw, deep", kDraw, 20, true},                 {"draw, deepest", kDraw, 62, false},
    };
    for (const bool lists : {false, true})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.name << (lists ? ", display lists" : ", direct"));
            view->displayLists = lists;
            view->eraseAllDrawables();
            view->primitives().clear();
            view->clearDrawableErrors();
            // A chain: level k draws a line at y = k, then level k + 1, then
            // a line at y = -k; the failing level throws before drawing.
            std::vector<AttackDrawablePtr> chain(std::size_t(c.depth) + 1);
            for (auto& d : chain) d = attackDrawable();
            for (std::size_t k = 0; k < chain.size(); ++k)
            {
                AttackDrawable* pNext = k + 1 < chain.size() ? chain[k + 1].get() : nullptr;
                const bool failing = k + 1 == chain.size();
                const double y = double(k) * 0.5;
                chain[k]->drawFn = [=, &c](WzGiWorldDraw* pWd) {
                    if (failing && c.where == kDraw)
                    {
                        // Pushed and left behind by the failure.
                        WzGeMatrix3d m;
                        m.setToTranslation(WzGeVector3d(7, 7, 0));
                        pWd->geometry().pushModelTransform(m);
                        if (c.wzError) throw WzError(eInvalidInput);
                        throw std::runtime_error("drawable failed");
                    }
                    attackLine(pWd, -40, y, -30, y);
                    if (pNext) pWd->geometry().draw(pNext);
                    attackLine(pWd, 30, -y, 40, -y);
                };
                if (failing && c.where == kAttributes)
                    chain[k]->attributesFn = [&c](WzGiDrawableTraits*) {
                        if (c.wzError) throw WzError(eInvalidInput);
                        throw std::runtime_error("attributes failed");
                    };
            }
            const GsTestDrawablePtr after = makeTestDrawable([](WzGiWorldDraw* pWd) { attackLine(pWd, -5, 45, 5, 45); });
            view->addDrawable(chain[0].get(), nullptr);
            view->addDrawable(after.get(), nullptr);
            device->invalidate();
            device->update();
            EXPECT_EQ(device->lastUpdateFailure().code, 0);
            // Each level above the failing one draws its two lines; the
            // view's next drawable draws its own.
            const std::size_t levels = chain.size() - 1;
            const std::vector<GsPrimitive> lines = ofKind("polyline");
            ASSERT_EQ(lines.size(), 2 * levels + 1);
            for (std::size_t k = 0; k < levels; ++k)
            {
                const double y = double(k) * 0.5;
                EXPECT_NEAR(lines[k].points[0].x, toDevice(-40, y).x, 1e-9);
                EXPECT_NEAR(lines[k].points[0].y, toDevice(-40, y).y, 1e-9);
                EXPECT_NEAR(lines[2 * levels - 1 - k].points[0].x, toDevice(30, -y).x, 1e-9);
                EXPECT_NEAR(lines[2 * levels - 1 - k].points[0].y, toDevice(30, -y).y, 1e-9);
            }
            EXPECT_NEAR(lines.back().points[0].x, toDevice(-5, 45).x, 1e-9);
            EXPECT_NEAR(lines.back().points[0].y, toDevice(-5, 45).y, 1e-9);
            EXPECT_GE(view->drawableErrorCount(), 1u);
            ASSERT_FALSE(view->drawableErrors().empty());
            EXPECT_EQ(view->drawableErrors()[0].code, c.wzError ? eInvalidInput : eExtendedError);
            EXPECT_EQ(view->drawableDescHead(), nullptr);
            view->eraseAllDrawables();
        }
}

// Every primitive kind with every trait a drawable can set (text reaches the
// device as its glyphs either way), drawn by each kind of hand-made drawable
// (transient, persistent, nested, inside a compound, through a graphics
// model's node): with display lists, what reaches the device is what direct
// drawing sends, primitive by primitive and trait by trait.
TEST_F(VectorizerAttackTest, DisplayListsSendWhatDirectDrawingSends)
{
    std::vector<std::unique_ptr<WzDbStub>> stubs;
    for (std::uint64_t k = 0; k < 5; ++k) stubs.push_back(std::make_unique<WzDbStub>(nullptr, WzDbHandle(0x3A0 + k)));
    const WzDbObjectId linetype(stubs[0].get()), material(stubs[1].get()), styleName(stubs[2].get()),
        persistentId(stubs[3].get()), compoundId(stubs[4].get());
    const auto drawAll = [&](WzGiWorldDraw* pWd) {
        WzGiSubEntityTraits& t = pWd->subEntityTraits();
        WzGiWorldGeometry& g = pWd->geometry();
        t.setColor(1);
        t.setLineWeight(35);
        t.setSelectionMarker(11);
        const WzGePoint3d a[3] = {{-37.25, 11.5, 0}, {3.125, -29, 0}, {21, 17.75, 0}};
        g.polyline(3, a, nullptr, -1);
        t.setTrueColor(WzCmEntityColor(0xC2123456u));
        t.setFillType(1);
        t.setTransparency(0x020000A0u);
        g.polygon(3, a);
        t.setFillType(2);
        t.setColor(0);  // by block
        t.setLineType(linetype);
        t.setLineTypeScale(2.5);
        t.setSelectionMarker(12);
        g.circle(WzGePoint3d(3, -4, 0), 12.5, WzGeVector3d(0, 0, 1));
        g.circle(WzGePoint3d(-10, 0, 0), WzGePoint3d(0, 10, 0), WzGePoint3d(10, 0, 0));
        t.setColor(256);  // by layer
        t.setMaterial(material);
        t.setPlotStyleName(3, styleName);
        g.circularArc(WzGePoint3d(1, 2, 0), 9, WzGeVector3d(0, 0, 1), WzGeVector3d(0.6, 0.8, 0), 2.25);
        g.circularArc(WzGePoint3d(-20, 0, 0), WzGePoint3d(-15, 6, 0), WzGePoint3d(-9, 1, 0));
        g.text(WzGePoint3d(-30, 20, 0), WzGeVector3d(0, 0, 1), WzGeVector3d(2, 1, 0), 3.5, 0.9, 0.3, WzString(u"Tx"));
        t.setLineWeight(-1);
        t.setColor(5);
        g.ellipArc(WzGeEllipArc3d(WzGePoint3d(4, 4, 0), WzGeVector3d(0, 0, 1), WzGeVector3d(0.8, 0.6, 0), 14, 6, 0.5, 4));
        g.xline(WzGePoint3d(-3, 2, 0), WzGePoint3d(5, 6.5, 0));
        g.ray(WzGePoint3d(1, 1, 0), WzGePoint3d(-2, 3.5, 0));
        const WzGePoint3d grid[6] = {{0, 0, 0}, {5, 0, 0}, {10, 1, 0}, {0, 5, 0}, {5, 6, 0}, {10, 5, 0}};
        t.setColor(3);
        g.mesh(2, 3, grid, nullptr, nullptr, nullptr);
        const std::int32_t faces[4] = {3, 0, 1, 4};
        g.shell(6, grid, 4, faces, nullptr, nullptr, nullptr);
        g.polypoint(3, a);
        g.rowOfDots(4, WzGePoint3d(-8, 30, 0), WzGeVector3d(1.5, -0.5, 0));
        const WzGePoint3d w[2] = {{-45, -45, 0}, {45, -40, 0}};
        g.worldLine(w);
        t.setLineTypeScale(1.0);
        t.setLineType(WzDbObjectId());
    };
    enum Kind
    {
        kTransient,
        kPersistent,
        kNested,
        kInCompound,
        kThroughNode,
    };
    const WzSmartPtr<WzGsModel> pModel = device->createModel();
    for (const Kind kind : {kTransient, kPersistent, kNested, kInCompound, kThroughNode})
    {
        SCOPED_TRACE(testing::Message() << "kind " << int(kind));
        std::vector<GsPrimitive> results[2];
        for (int lists = 0; lists < 2; ++lists)
        {
            view->displayLists = lists != 0;
            view->eraseAllDrawables();
            view->primitives().clear();
            context.drawables.clear();
            const GsTestDrawablePtr leaf = makeTestDrawable(drawAll, kind == kPersistent ? persistentId : WzDbObjectId());
            const AttackDrawablePtr parent = attackDrawable();
            parent->drawFn = [&](WzGiWorldDraw* pWd) {
                pWd->subEntityTraits().setColor(6);
                pWd->subEntityTraits().setLineWeight(50);
                pWd->geometry().draw(leaf.get());
            };
            if (kind == kInCompound) parent->attributes = WzGiDrawable::kDrawableIsCompoundObject;
            const GsNodeDrawablePtr node(WzRxObjectImpl<GsNodeDrawable>::createObject());
            node->fn = drawAll;
            if (kind == kPersistent) context.drawables.emplace_back(persistentId, WzGiDrawablePtr(leaf.get()));
            (void)compoundId;
            if (kind == kThroughNode)
                view->addDrawable(node.get(), pModel.get());
            else if (kind == kNested || kind == kInCompound)
                view->addDrawable(parent.get(), nullptr);
            else
                view->addDrawable(leaf.get(), nullptr);
            device->invalidate();
            device->update();
            EXPECT_EQ(device->lastUpdateFailure().code, 0);
            results[lists] = view->primitives();
            view->eraseAllDrawables();
        }
        const std::vector<GsPrimitive>& direct = results[0];
        const std::vector<GsPrimitive>& listed = results[1];
        EXPECT_GE(direct.size(), 14u);
        const auto kinds = [](const std::vector<GsPrimitive>& v) {
            std::string out;
            for (const GsPrimitive& p : v) out += p.kind + " ";
            return out;
        };
        ASSERT_EQ(listed.size(), direct.size()) << kinds(direct) << "/ " << kinds(listed);
        for (std::size_t i = 0; i < direct.size(); ++i)
        {
            SCOPED_TRACE(testing::Message() << i << " " << direct[i].kind);
            expectSamePrimitive(direct[i], listed[i]);
        }
    }
    context.drawables.clear();
}

// A drawable that runs a pass of its own view while the view's pass draws
// it (a screen pass, a geometry pass, the single-step update, the extents
// query): the inner pass cannot take the vectorizer from the outer one, so
// it is refused as that drawable's error, and the outer pass goes on with
// everything in place.
TEST_F(VectorizerAttackTest, PassesStartedFromInsideAPassAreRefused)
{
    enum Inner
    {
        kScreen,
        kGeometry,
        kUpdate,
        kExtents,
        kDevice,
    };
    for (const bool lists : {false, true})
        for (const Inner inner : {kScreen, kGeometry, kUpdate, kExtents, kDevice})
        {
            SCOPED_TRACE(testing::Message() << "inner " << int(inner) << (lists ? ", display lists" : ", direct"));
            view->displayLists = lists;
            view->eraseAllDrawables();
            view->clearDrawableErrors();
            int depth = 0;
            WzResult refusedCode = 0;
            const AttackDrawablePtr reentrant = attackDrawable();
            reentrant->drawFn = [&](WzGiWorldDraw* pWd) {
                WzGeMatrix3d m;
                m.setToTranslation(WzGeVector3d(3, -2, 0));
                pWd->geometry().pushModelTransform(m);
                attackLine(pWd, 0, 0, 4, 0);
                // Only once: an inner pass that got through would come here again.
                if (depth++ == 0)
                {
                    WzGeExtents3d e;
                    try
                    {
                        switch (inner)
                        {
                        case kScreen: view->screenPass(); break;
                        case kGeometry: view->geometryPass(); break;
                        case kUpdate: view->updateView(); break;
                        case kExtents: view->viewExtents(e); break;
                        case kDevice:
                            device->invalidate();
                            device->update();
                            refusedCode = device->lastUpdateFailure().code;
                            break;
                        }
                    }
                    catch (const WzError& error)
                    {
                        refusedCode = error.code();
                    }
                }
                attackLine(pWd, 0, 1, 4, 1);
                pWd->geometry().popModelTransform();
            };
            const GsTestDrawablePtr after = makeTestDrawable([](WzGiWorldDraw* pWd) { attackLine(pWd, -20, -20, -10, -10); });
            view->addDrawable(reentrant.get(), nullptr);
            view->addDrawable(after.get(), nullptr);
            // Drawn by the outer screen pass: the drawable's two lines moved
            // by its own transform only, then the next drawable at its place.
            view->primitives().clear();
            view->screenPass();
            EXPECT_EQ(view->vectorizerId(), 0);
            EXPECT_EQ(device->vectorizerIdCounter().load(), 0);
            const std::vector<GsPrimitive> lines = ofKind("polyline");
            ASSERT_EQ(lines.size(), 3u);
            EXPECT_NEAR(lines[0].points[0].x, toDevice(3, -2).x, 1e-9);
            EXPECT_NEAR(lines[0].points[0].y, toDevice(3, -2).y, 1e-9);
            EXPECT_NEAR(lines[1].points[0].x, toDevice(3, -1).x, 1e-9);
            EXPECT_NEAR(lines[1].points[0].y, toDevice(3, -1).y, 1e-9);
            EXPECT_NEAR(lines[2].points[0].x, toDevice(-20, -20).x, 1e-9);
            EXPECT_NEAR(lines[2].points[0].y, toDevice(-20, -20).y, 1e-9);
            EXPECT_EQ(refusedCode, eInvalidContextOfExecution);
            EXPECT_EQ(view->drawableErrorCount(), 0u);
            EXPECT_EQ(view->drawableDescHead(), nullptr);
            // The view is whole: an update draws the same, with lists too.
            depth = 0;
            view->primitives().clear();
            view->clearDrawableErrors();
            device->invalidate();
            device->update();
            EXPECT_EQ(device->lastUpdateFailure().code, 0);
            EXPECT_EQ(ofKind("polyline").size(), 3u);
            EXPECT_EQ(view->vectorizerId(), 0);
            view->eraseAllDrawables();
        }
}

// Traits past every range: colour indexes past the table, lineweights
// below the by-block code and far above the largest, linetype scales and
// thicknesses that are no number, infinite, negative or zero. The drawable
// is drawn, the pen stays within its ranges and every point is finite.
TEST_F(VectorizerAttackTest, TraitsOutOfEveryRangeGiveAFinitePen)
{
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        std::uint16_t color;
        std::int32_t lineweight;
        double linetypeScale;
        double thickness;
    };
    const Case cases[] = {
        {300, -4, nan, nan},
        {0xFFFF, -100, inf, inf},
        {257, 1000, -inf, -inf},
        {256, std::numeric_limits<std::int32_t>::max(), -1.0, -1e300},
        {0, std::numeric_limits<std::int32_t>::min(), 0.0, 1e300},
        {1000, 211, 1e-300, 0.0},
    };
    for (const std::uint32_t psMode : {0u, 1u, 2u, 3u})
        for (const bool lists : {false, true})
            for (const Case& c : cases)
            {
                SCOPED_TRACE(testing::Message() << "colour " << c.color << " lineweight " << c.lineweight
                                                << " scale " << c.linetypeScale << " mode " << psMode
                                                << (lists ? " lists" : ""));
                context.psMode = psMode;
                std::vector<std::int32_t> asked;
                context.styleByColor = [&](std::int32_t index, WzPsPlotStyleValues&) { asked.push_back(index); };
                view->displayLists = lists;
                view->eraseAllDrawables();
                view->primitives().clear();
                view->clearDrawableErrors();
                const GsTestDrawablePtr d = makeTestDrawable([&](WzGiWorldDraw* pWd) {
                    WzGiSubEntityTraits& t = pWd->subEntityTraits();
                    t.setColor(c.color);
                    t.setLineWeight(c.lineweight);
                    t.setLineTypeScale(c.linetypeScale);
                    t.setThickness(c.thickness);
                    attackLine(pWd, -12.5, 3, 30, -7.25);
                    pWd->geometry().circle(WzGePoint3d(1, 2, 0), 5, WzGeVector3d(0, 0, 1));
                    const WzGePoint3d tri[3] = {{0, 0, 0}, {10, 0, 0}, {5, 8, 0}};
                    pWd->geometry().polygon(3, tri);
                });
                view->addDrawable(d.get(), nullptr);
                device->invalidate();
                device->update();
                EXPECT_EQ(device->lastUpdateFailure().code, 0);
                if (c.color > 257)
                {
                    // No colour has such an index: the drawable fails alone.
                    EXPECT_TRUE(view->primitives().empty());
                    ASSERT_GE(view->drawableErrorCount(), 1u);
                    EXPECT_EQ(view->drawableErrors()[0].code, eInvalidInput);
                }
                else
                {
                    EXPECT_EQ(view->drawableErrorCount(), 0u);
                    EXPECT_EQ(ofKind("polyline").size(), 1u);
                    EXPECT_EQ(ofKind("polygon").size(), 1u);
                }
                for (const GsPrimitive& p : view->primitives())
                {
                    SCOPED_TRACE(p.kind);
                    EXPECT_TRUE(attackFinite(p));
                    EXPECT_LE(p.rgb, 0xFFFFFFu);
                }
                // The plot style table is asked only for indexes it can hold.
                for (const std::int32_t index : asked)
                {
                    EXPECT_GE(index, 0);
                    EXPECT_LE(index, 256);
                }
                view->eraseAllDrawables();
            }
    context.psMode = 0;
    context.styleByColor = nullptr;
}

// Thousands of colours in a row, true colours and indexes, with and without
// a colour-dependent plot style: every pen is the colour asked for (the
// standard table's for indexes, as a closed form would give it), however
// often the colour changes and whichever colour came before.
TEST_F(VectorizerAttackTest, ThousandsOfPenColoursEachComeOutAsAsked)
{
    for (const std::uint32_t psMode : {0u, 1u})
    {
        SCOPED_TRACE(psMode);
        context.psMode = psMode;
        // A plot style that keeps the object's colour, looked up by index.
        int lookups = 0;
        context.styleByColor = [&](std::int32_t, WzPsPlotStyleValues&) { ++lookups; };
        view->eraseAllDrawables();
        view->primitives().clear();
        std::vector<std::uint32_t> wanted;
        const GsTestDrawablePtr d = makeTestDrawable([&](WzGiWorldDraw* pWd) {
            wanted.clear();
            std::uint32_t state = 12345u;
            for (int k = 0; k < 3000; ++k)
            {
                state = state * 1103515245u + 12345u;
                const std::uint32_t rgb = (state >> 8) & 0xFFFFFFu;
                if (k % 3 == 2)
                {
                    // Indexes 1..255 through the device palette of the set-up.
                    const std::uint16_t index = std::uint16_t(1 + (state >> 4) % 255);
                    pWd->subEntityTraits().setColor(index);
                    const std::uint32_t ref = WzCmEntityColor::outputPalette(0)[index];
                    wanted.push_back(((ref & 0xFF) << 16) | (ref & 0xFF00) | ((ref >> 16) & 0xFF));
                }
                else
                {
                    pWd->subEntityTraits().setTrueColor(WzCmEntityColor(0xC2000000u | rgb));
                    wanted.push_back(rgb);
                }
                attackLine(pWd, -1, double(k % 40), 1, double(k % 40));
            }
        });
        view->addDrawable(d.get(), nullptr);
        view->screenPass();
        const std::vector<GsPrimitive> lines = ofKind("polyline");
        ASSERT_EQ(lines.size(), wanted.size());
        int wrong = 0;
        for (std::size_t k = 0; k < lines.size(); ++k)
            if (lines[k].rgb != wanted[k] && ++wrong <= 5) ADD_FAILURE() << k << ": " << std::hex << lines[k].rgb << " not " << wanted[k];
        EXPECT_EQ(wrong, 0);
        // Looked up for indexes only, and only when the index changed.
        if (psMode == 1)
        {
            EXPECT_GT(lookups, 0);
            EXPECT_LE(lookups, 1000);
        }
        else
            EXPECT_EQ(lookups, 0);
        view->eraseAllDrawables();
    }
    context.psMode = 0;
    context.styleByColor = nullptr;
}

// Viewports of no size, inverted, off the device and not numbers: the
// passes draw nothing that is not finite, report no failure they cannot
// name, and the view draws at its closed-form places once it is sound.
TEST_F(VectorizerAttackTest, DegenerateViewportsDrawNothingUnbounded)
{
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* name;
        WzGePoint2d lowerLeft, upperRight;
    };
    const Case cases[] = {
        {"empty", {0.5, 0.5}, {0.5, 0.5}},     {"zero width", {0.2, 0}, {0.2, 1}},
        {"inverted", {1, 1}, {0, 0}},          {"off the device", {5, 5}, {7, 9}},
        {"not a number", {nan, 0}, {1, nan}},  {"infinite", {-inf, -inf}, {inf, inf}},
        {"huge", {-1e300, -1e300}, {1e300, 1e300}},
    };
    const GsTestDrawablePtr d = makeTestDrawable([](WzGiWorldDraw* pWd) {
        attackLine(pWd, -37.25, 11.5, 3.125, -49);
        pWd->geometry().xline(WzGePoint3d(-3, 2, 0), WzGePoint3d(5, 6, 0));
        pWd->geometry().ray(WzGePoint3d(1, 1, 0), WzGePoint3d(2, 3, 0));
        pWd->geometry().circle(WzGePoint3d(0, 0, 0), 20, WzGeVector3d(0, 0, 1));
    });
    view->addDrawable(d.get(), nullptr);
    view->setViewportBorderVisibility(true);
    for (const bool lists : {false, true})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.name << (lists ? ", display lists" : ", direct"));
            view->displayLists = lists;
            try
            {
                view->setViewport(c.lowerLeft, c.upperRight);
            }
            catch (const WzError&)
            {
                // Refused: the view keeps its sound viewport.
            }
            view->primitives().clear();
            device->invalidate();
            device->update();
            for (const GsPrimitive& p : view->primitives())
            {
                SCOPED_TRACE(p.kind);
                EXPECT_TRUE(attackFinite(p));
            }
            WzGeExtents3d e;
            try
            {
                view->viewExtents(e);
            }
            catch (const WzError&)
            {
            }
            EXPECT_EQ(view->vectorizerId(), 0);
            view->setViewport(WzGePoint2d(0, 0), WzGePoint2d(1, 1));
            view->primitives().clear();
            device->invalidate();
            device->update();
            EXPECT_EQ(device->lastUpdateFailure().code, 0);
            ASSERT_FALSE(ofKind("polyline").empty());
            EXPECT_NEAR(ofKind("polyline")[0].points[0].x, toDevice(-37.25, 11.5).x, 1e-9);
            EXPECT_NEAR(ofKind("polyline")[0].points[0].y, toDevice(-37.25, 11.5).y, 1e-9);
        }
}

// Views whose matrices cannot be inverted (no field, no depth between the
// eye and the target, a zero lens): with display lists the extents of what
// a drawable drew are taken back to the world through such a matrix; the
// update must not fail for it, and the drawable is drawn once the view is
// sound.
TEST_F(VectorizerAttackTest, SingularViewsKeepUpdatesGoing)
{
    struct Case
    {
        const char* name;
        WzGePoint3d position;
        WzGePoint3d target;
        double width, height;
        bool perspective;
    };
    const Case cases[] = {
        {"zero field", {0, 0, 10}, {0, 0, 0}, 0.0, 0.0, false},
        {"zero height", {0, 0, 10}, {0, 0, 0}, 100.0, 0.0, false},
        {"eye on target", {0, 0, 0}, {0, 0, 0}, 100.0, 100.0, false},
        {"eye on target, perspective", {0, 0, 0}, {0, 0, 0}, 100.0, 100.0, true},
        {"tiny field", {0, 0, 10}, {0, 0, 0}, 1e-300, 1e-300, false},
    };
    const GsTestDrawablePtr d = makeTestDrawable([](WzGiWorldDraw* pWd) { attackLine(pWd, -12.5, 3, 30, -7.25); });
    const WzSmartPtr<WzGsModel> pModel = device->createModel();
    const GsNodeDrawablePtr node(WzRxObjectImpl<GsNodeDrawable>::createObject());
    node->fn = [](WzGiWorldDraw* pWd) { attackLine(pWd, 5, 5, 15, 25); };
    view->addDrawable(d.get(), nullptr);
    view->addDrawable(node.get(), pModel.get());
    for (const bool lists : {false, true})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.name << (lists ? ", display lists" : ", direct"));
            view->displayLists = lists;
            try
            {
                view->setView(c.position, c.target, WzGeVector3d(0, 1, 0), c.width, c.height, c.perspective ? 1 : 0);
            }
            catch (const WzError&)
            {
                continue;
            }
            view->primitives().clear();
            device->invalidate();
            device->update();
            EXPECT_EQ(device->lastUpdateFailure().code, 0);
            for (const GsPrimitive& p : view->primitives()) EXPECT_TRUE(attackFinite(p));
            WzGeExtents3d e;
            try
            {
                view->viewExtents(e);
            }
            catch (const WzError& error)
            {
                ADD_FAILURE() << "extents query failed with " << error.code();
            }
            view->setView(WzGePoint3d(0, 0, 10), WzGePoint3d(0, 0, 0), WzGeVector3d(0, 1, 0), 100, 100);
            view->primitives().clear();
            device->invalidate();
            device->update();
            EXPECT_EQ(device->lastUpdateFailure().code, 0);
            ASSERT_EQ(ofKind("polyline").size(), 2u);
            EXPECT_NEAR(ofKind("polyline")[0].points[0].x, toDevice(-12.5, 3).x, 1e-9);
            EXPECT_NEAR(ofKind("polyline")[1].points[1].y, toDevice(15, 25).y, 1e-9);
        }
    view->eraseAllDrawables();
}

// A drawable that takes its own view, and another view, off the device
// while the update draws it, with nothing else holding the views: the
// update ends without touching a freed view, draws nothing more into the
// views it took off, and leaves the device ready for the next update.
TEST_F(VectorizerAttackTest, ADrawableTakingItsViewOffTheDevice)
{
    for (const bool lists : {false, true})
    {
        SCOPED_TRACE(lists ? "display lists" : "direct");
        WzSmartPtr<GsVectorView> own = addVectorView();
        WzSmartPtr<GsVectorView> other = addVectorView();
        ASSERT_TRUE(own && other);
        own->displayLists = other->displayLists = lists;
        GsVectorView* pOwn = own.get();
        GsVectorView* pOther = other.get();
        bool erase = true;
        const GsTestDrawablePtr eraser = makeTestDrawable([&](WzGiWorldDraw* pWd) {
            attackLine(pWd, -10, -10, 10, 10);
            if (!erase) return;
            erase = false;
            device->eraseView(pOther);
            device->eraseView(pOwn);
        });
        const GsTestDrawablePtr line = makeTestDrawable([](WzGiWorldDraw* pWd) { attackLine(pWd, 1, 2, 3, 4); });
        own->addDrawable(eraser.get(), nullptr);
        own->addDrawable(line.get(), nullptr);
        other->addDrawable(line.get(), nullptr);
        // Only the device holds the two views now.
        own = nullptr;
        other = nullptr;
        view->primitives().clear();
        const GsTestDrawablePtr mine = makeTestDrawable([](WzGiWorldDraw* pWd) { attackLine(pWd, -30, 5, 30, 5); });
        view->addDrawable(mine.get(), nullptr);
        device->invalidate();
        device->update();
        EXPECT_EQ(device->lastUpdateFailure().code, 0);
        EXPECT_EQ(device->numViews(), 1u);
        ASSERT_EQ(ofKind("polyline").size(), 1u);
        EXPECT_NEAR(ofKind("polyline")[0].points[0].y, toDevice(-30, 5).y, 1e-9);
        view->primitives().clear();
        device->invalidate();
        device->update();
        EXPECT_EQ(ofKind("polyline").size(), 1u);
        EXPECT_EQ(device->vectorizerIdCounter().load(), 0);
        view->eraseAllDrawables();
    }
}

// Plot styles whose values lie outside every range (screening below 0 and
// far above 100, lineweights that are no number, infinite or negative,
// colours by an index past the table, unknown policy bits): the pen keeps
// a colour and a finite lineweight, and what is drawn reaches the device.
TEST_F(VectorizerAttackTest, HostilePlotStylesGiveAFinitePen)
{
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        std::int16_t screen;
        double lineweight;
        std::uint32_t color;
        std::uint16_t policy;
    };
    const Case cases[] = {
        {-5, nan, 0xC3000000u | 300u, 0xFFFF}, {1000, inf, 0xC3000000u | 0xFFFFu, 0},
        {-32768, -inf, 0xC2FFFFFFu, 3},       {32767, 1e300, 0xC1000000u, 1},
        {50, -0.0, 0x00000000u, 2},           {0, 5e-324, 0xFF123456u, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "screen " << c.screen << " lineweight " << c.lineweight << " colour "
                                        << std::hex << c.color);
        context.psMode = 1;
        context.styleByColor = [&](std::int32_t, WzPsPlotStyleValues& v) {
            v.screen = c.screen;
            v.lineweight = c.lineweight;
            v.color = WzCmEntityColor(c.color);
            v.color_policy = c.policy;
        };
        view->eraseAllDrawables();
        view->primitives().clear();
        const GsTestDrawablePtr d = makeTestDrawable([](WzGiWorldDraw* pWd) {
            pWd->subEntityTraits().setColor(3);
            pWd->subEntityTraits().setLineWeight(35);
            attackLine(pWd, -12.5, 3, 30, -7.25);
        });
        view->addDrawable(d.get(), nullptr);
        device->invalidate();
        device->update();
        EXPECT_EQ(device->lastUpdateFailure().code, 0);
        ASSERT_EQ(ofKind("polyline").size(), 1u);
        const GsPrimitive p = ofKind("polyline")[0];
        EXPECT_TRUE(attackFinite(p)) << p.penLineweight;
        EXPECT_GE(p.penLineweight, 0.0);
        EXPECT_LE(p.rgb, 0xFFFFFFu);
        view->eraseAllDrawables();
    }
    context.psMode = 0;
    context.styleByColor = nullptr;
}

// A drawable drawn through a graphics model's node that runs out of memory
// or cancels the pass while its node records it: the failure leaves the
// pass, and the next update draws everything again, at its places, with
// the device's output wired as before.
TEST_F(VectorizerAttackTest, ANodeRecordingLeftByOutOfMemoryOrCancel)
{
    const WzSmartPtr<WzGsModel> pModel = device->createModel();
    for (const bool lists : {false, true})
        for (const bool cancel : {false, true})
        {
            SCOPED_TRACE(testing::Message() << (cancel ? "cancel" : "out of memory") << (lists ? ", display lists" : ""));
            view->displayLists = lists;
            bool fail = true;
            const GsNodeDrawablePtr node(WzRxObjectImpl<GsNodeDrawable>::createObject());
            node->fn = [&](WzGiWorldDraw* pWd) {
                attackLine(pWd, -5, 3, 7, 3);
                if (!fail) return;
                fail = false;
                if (cancel) throw WzGsDrawCancelException();
                throw std::bad_alloc();
            };
            const GsTestDrawablePtr after = makeTestDrawable([](WzGiWorldDraw* pWd) { attackLine(pWd, 10, 10, 20, 20); });
            view->addDrawable(node.get(), pModel.get());
            view->addDrawable(after.get(), nullptr);
            view->primitives().clear();
            device->invalidate();
            try
            {
                device->update();
            }
            catch (const std::bad_alloc&)
            {
                EXPECT_FALSE(cancel);
            }
            EXPECT_EQ(view->vectorizerId(), 0);
            view->primitives().clear();
            device->invalidate();
            device->update();
            EXPECT_EQ(device->lastUpdateFailure().code, 0);
            const std::vector<GsPrimitive> lines = ofKind("polyline");
            ASSERT_EQ(lines.size(), 2u);
            EXPECT_NEAR(lines[0].points[0].x, toDevice(-5, 3).x, 1e-9);
            EXPECT_NEAR(lines[0].points[0].y, toDevice(-5, 3).y, 1e-9);
            EXPECT_NEAR(lines[1].points[0].x, toDevice(10, 10).x, 1e-9);
            view->eraseAllDrawables();
        }
}

// The plot style of a colour changes between two updates (another table,
// another context): the next update draws with the new one, not with the
// style the vectorizer looked up for the same colour in an earlier pass.
TEST_F(VectorizerAttackTest, APlotStyleChangedBetweenUpdatesIsTheOneDrawnWith)
{
    context.psMode = 1;
    std::uint32_t styleColor = 0xC2FF0000u;
    context.styleByColor = [&](std::int32_t, WzPsPlotStyleValues& v) { v.color = WzCmEntityColor(styleColor); };
    const GsTestDrawablePtr d = makeTestDrawable([](WzGiWorldDraw* pWd) {
        pWd->subEntityTraits().setColor(3);
        attackLine(pWd, -12.5, 3, 30, -7.25);
    });
    view->addDrawable(d.get(), nullptr);
    for (const std::uint32_t rgb : {0xFF0000u, 0x00FF00u, 0x123456u})
    {
        SCOPED_TRACE(rgb);
        styleColor = 0xC2000000u | rgb;
        view->primitives().clear();
        device->invalidate();
        device->update();
        ASSERT_EQ(ofKind("polyline").size(), 1u);
        EXPECT_EQ(ofKind("polyline")[0].rgb, rgb);
    }
    view->eraseAllDrawables();
    context.psMode = 0;
    context.styleByColor = nullptr;
}

// Inside a model with a transform of its own, a drawable pops more model
// transforms than it pushed (taking the model's with it) and another pops
// one on top of an empty stack: the model's other drawables are still
// moved by the model's transform, the view's own drawables are not, and the
// view's transform is the identity after the pass.
TEST_F(VectorizerAttackTest, DrawablesPoppingTransformsTheyNeverPushed)
{
    const WzSmartPtr<WzGsModel> pModel = makeShiftedModel(WzGeVector3d(-11, 7.5, 0));
    ASSERT_TRUE(pModel);
    for (const bool lists : {false, true})
    {
        SCOPED_TRACE(lists ? "display lists" : "direct");
        view->displayLists = lists;
        view->clearDrawableErrors();
        const GsNodeDrawablePtr popper(WzRxObjectImpl<GsNodeDrawable>::createObject());
        popper->fn = [](WzGiWorldDraw* pWd) {
            for (int k = 0; k < 3; ++k) pWd->geometry().popModelTransform();
            attackLine(pWd, 0, 0, 1, 1);
        };
        const GsNodeDrawablePtr after(WzRxObjectImpl<GsNodeDrawable>::createObject());
        after->fn = [](WzGiWorldDraw* pWd) { attackLine(pWd, 2, -3, 9, 4); };
        const GsTestDrawablePtr plain = makeTestDrawable([](WzGiWorldDraw* pWd) {
            pWd->geometry().popModelTransform();
            attackLine(pWd, 20, 20, 30, 30);
        });
        view->addDrawable(popper.get(), pModel.get());
        view->addDrawable(after.get(), pModel.get());
        view->addDrawable(plain.get(), nullptr);
        view->primitives().clear();
        device->invalidate();
        device->update();
        EXPECT_EQ(device->lastUpdateFailure().code, 0);
        bool afterSeen = false, plainSeen = false;
        for (const GsPrimitive& p : ofKind("polyline"))
        {
            EXPECT_TRUE(attackFinite(p));
            afterSeen = afterSeen || (std::abs(p.points[0].x - (2 * (2 - 11) + 100)) < 1e-9 &&
                                      std::abs(p.points[0].y - (100 - 2 * (-3 + 7.5))) < 1e-9);
            plainSeen = plainSeen || (std::abs(p.points[0].x - toDevice(20, 20).x) < 1e-9 &&
                                      std::abs(p.points[0].y - toDevice(20, 20).y) < 1e-9);
        }
        EXPECT_TRUE(afterSeen);
        EXPECT_TRUE(plainSeen);
        EXPECT_TRUE(view->currentModelToWorld().isEqualTo(WzGeMatrix3d()));
        view->eraseAllDrawables();
    }
}

// Compounds nested a few levels deep whose innermost content fails in its
// attributes or its drawing: every compound draws on after it with its own
// colour and lineweight (the by-block state of the failed level is gone).
TEST_F(VectorizerAttackTest, CompoundsDrawOnWithTheirOwnTraitsAfterAFailedContent)
{
    for (const bool inAttributes : {false, true})
        for (const bool lists : {false, true})
        {
            SCOPED_TRACE(testing::Message() << (inAttributes ? "attributes" : "draw") << (lists ? ", lists" : ""));
            view->displayLists = lists;
            view->eraseAllDrawables();
            view->primitives().clear();
            view->clearDrawableErrors();
            const int depth = 5;
            std::vector<AttackDrawablePtr> chain(depth + 1);
            for (auto& d : chain) d = attackDrawable();
            for (int k = 0; k <= depth; ++k)
            {
                AttackDrawable* pNext = k < depth ? chain[std::size_t(k) + 1].get() : nullptr;
                chain[std::size_t(k)]->attributes = WzGiDrawable::kDrawableIsCompoundObject;
                if (k == depth)
                {
                    if (inAttributes)
                        chain[std::size_t(k)]->attributesFn = [](WzGiDrawableTraits*) { throw WzError(eInvalidInput); };
                    chain[std::size_t(k)]->drawFn = [](WzGiWorldDraw* pWd) {
                        pWd->subEntityTraits().setColor(0);
                        throw WzError(eInvalidInput);
                    };
                    continue;
                }
                chain[std::size_t(k)]->drawFn = [k, pNext](WzGiWorldDraw* pWd) {
                    pWd->subEntityTraits().setColor(std::uint16_t(k + 1));
                    pWd->subEntityTraits().setLineWeight(5 * (k + 1));
                    pWd->geometry().draw(pNext);
                    attackLine(pWd, -40, double(k), -30, double(k));
                };
            }
            view->addDrawable(chain[0].get(), nullptr);
            device->invalidate();
            device->update();
            EXPECT_EQ(device->lastUpdateFailure().code, 0);
            const std::vector<GsPrimitive> lines = ofKind("polyline");
            ASSERT_EQ(lines.size(), std::size_t(depth));
            // Innermost compound first.
            for (int i = 0; i < depth; ++i)
            {
                const int k = depth - 1 - i;
                SCOPED_TRACE(k);
                const std::uint32_t ref = WzCmEntityColor::outputPalette(0)[k + 1];
                EXPECT_EQ(lines[std::size_t(i)].rgb, ((ref & 0xFF) << 16) | (ref & 0xFF00) | ((ref >> 16) & 0xFF));
                EXPECT_EQ(lines[std::size_t(i)].lineweight, 5 * (k + 1));
                EXPECT_NEAR(lines[std::size_t(i)].points[0].y, toDevice(-40, k).y, 1e-9);
            }
            // Once per pass that drew it: the geometry pass measures what is
            // drawn directly, a display list records it once.
            EXPECT_EQ(view->drawableErrorCount(), lists ? 1u : 2u);
            view->eraseAllDrawables();
        }
}
