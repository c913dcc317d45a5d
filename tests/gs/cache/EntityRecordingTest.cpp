// Drawables of a graphics model are recorded by their nodes and played back:
// what reaches the device equals drawing them directly, an unchanged second
// frame records nothing, a view change records again, and a drawable that
// cannot keep its node is drawn directly without growing the model.

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "geometry/curves/WzGeCircArc2d.h"
#include "geometry/curves/WzGeLineSeg2d.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "gi/WzGiImageBGRA32.h"
#include "gi/WzGiShellData.h"
#include "gi/WzGiTextStyle.h"
#include "gi/WzGiWorldDraw.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsContainerNode.h"
#include "graphics/gs/cache/WzGsEntityNode.h"
#include "gs/support/GsPrimitiveCompare.h"
#include "gs/vectorizer/VectorizerFixture.h"
#include "tests/graphics/simplifier/FakePolyline.h"

namespace gstest
{
namespace
{
using ErDrawFn = std::function<void(WzGiWorldDraw*)>;

// A drawable held by pointer that keeps its node and answers the attribute
// flags it is given; it draws its function and then its children.
class ErDrawable : public WzGiDrawable
{
public:
    ~ErDrawable() override
    {
        // Tells the node that its drawable is going away. The pointer is null when no node was
        // set, when it was cleared, or when keepsNode refused it.
        if (node) node->drawableDestroyed();
    }
    bool isPersistent() const override { return false; }
    WzDbObjectId id() const override { return WzDbObjectId(); }
    void setGsNode(WzGsCache* p) override
    {
        // With keepsNode off the pointer is dropped without a word, so gsNode() goes on answering
        // null and the caller can find out only by asking.
        if (keepsNode) node = p;
    }
    WzGsCache* gsNode() const override { return node; }
    std::uint32_t subSetAttributes(WzGiDrawableTraits*) override { return attributes; }
    bool subWorldDraw(WzGiWorldDraw* pWd) override
    {
        // Counted on each call, even when nothing is drawn. The tests compare this count between
        // frames to tell a replay, which leaves it alone, from a new drawing.
        ++draws;
        if (fn) fn(pWd);
        // Each child goes through the geometry's draw() instead of having its function called
        // here, which lets a child have a node and a recording of its own when a model is in use.
        for (WzGiDrawable* p : children) pWd->geometry().draw(p);
        return true;
    }

    ErDrawFn fn;
    // These pointers own nothing. A test has to hold each child in an ErDrawablePtr for as long as
    // the parent may still be drawn.
    std::vector<WzGiDrawable*> children;
    // This value makes the tests' drawables get an entity node. Setting kDrawableUsesNesting
    // instead, before the drawable is added to a view, gives a container node.
    std::uint32_t attributes = kDrawableIsAnEntity;
    bool keepsNode = true;
    WzGsCache* node = nullptr;
    int draws = 0;
};

using ErDrawablePtr = WzSmartPtr<ErDrawable>;
// An empty function is allowed: erMake(nullptr) gives a drawable that draws just its children,
// which is how the tests build their containers.
ErDrawablePtr erMake(ErDrawFn fn)
{
    ErDrawablePtr p(WzRxObjectImpl<ErDrawable>::createObject());
    p->fn = std::move(fn);
    return p;
}

// One drawable kind: what it draws, with its traits.
struct ErKind
{
    const char* name;
    ErDrawFn fn;
};

// The order and the names matter to the tests. Entries 0 and 1 are picked by index as simple
// drawables, a name containing "text" is expected to become polygons under quick text, and
// "nothing" is the one kind that may draw no primitive. A kind added here is covered by the
// container tests too, which take their expected counts from the list's size.
std::vector<ErKind> erKinds()
{
    return {
        {"polyline",
         [](WzGiWorldDraw* w)
         {
             w->subEntityTraits().setColor(1);
             w->subEntityTraits().setLineWeight(50);
             const WzGePoint3d p[3] = {{-20, 5, 0}, {7, 13, 0}, {31, -9, 0}};
             w->geometry().polyline(3, p, nullptr, -1);
         }},
        {"polygon",
         [](WzGiWorldDraw* w)
         {
             w->subEntityTraits().setColor(3);
             const WzGePoint3d p[4] = {{-3, -3, 0}, {12, -4, 0}, {10, 9, 0}, {-5, 6, 0}};
             w->geometry().polygon(4, p);
         }},
        {"circle",
         [](WzGiWorldDraw* w)
         {
             w->subEntityTraits().setColor(5);
             w->geometry().circle(WzGePoint3d(4, -6, 0), 11.5, WzGeVector3d(0, 0, 1));
         }},
        {"arc",
         [](WzGiWorldDraw* w)
         {
             w->geometry().circularArc(WzGePoint3d(-8, 2, 0), 9, WzGeVector3d(0, 0, 1), WzGeVector3d(1, 1, 0), 2.2,
                                       0);
         }},
        {"two colours",
         [](WzGiWorldDraw* w)
         {
             const WzGePoint3d a[2] = {{-40, -40, 0}, {40, 40, 0}};
             const WzGePoint3d b[2] = {{-40, 40, 0}, {40, -40, 0}};
             w->subEntityTraits().setColor(2);
             w->geometry().polyline(2, a, nullptr, -1);
             // The traits change halfway through one drawing, so a replay has to apply them in
             // their place between the two lines. Keeping only the last colour would turn the
             // first line from 2 to 6.
             w->subEntityTraits().setColor(6);
             w->subEntityTraits().setLineWeight(211);
             w->geometry().polyline(2, b, nullptr, -1);
         }},
        {"xline", [](WzGiWorldDraw* w) { w->geometry().xline(WzGePoint3d(1, 2, 0), WzGePoint3d(3, 7, 0)); }},
        {"ray", [](WzGiWorldDraw* w) { w->geometry().ray(WzGePoint3d(-1, -2, 0), WzGePoint3d(5, -3, 0)); }},
        {"text only",
         [](WzGiWorldDraw* w)
         {
             w->subEntityTraits().setColor(4);
             w->geometry().text(WzGePoint3d(-12, 3, 0), WzGeVector3d(0, 0, 1), WzGeVector3d(3, 1, 0), 4.5, 0.8, 0.2,
                                WzString(u"Ab9"));
         }},
        {"shell only",
         [](WzGiWorldDraw* w)
         {
             w->subEntityTraits().setColor(7);
             const WzGePoint3d p[4] = {{-6, -2, 0}, {9, -5, 1}, {11, 8, 2}, {-4, 7, 0}};
             // Each face is a vertex count followed by that many indices: 3, 0, 1, 2 and then 3,
             // 0, 2, 3 make two triangles sharing the edge 0-2. The 8 passed to shell() is the
             // length of this array, not the number of faces.
             const std::int32_t faces[8] = {3, 0, 1, 2, 3, 0, 2, 3};
             w->geometry().shell(4, p, 8, faces);
         }},
        {"lightweight polyline",
         [](WzGiWorldDraw* w)
         {
             w->subEntityTraits().setColor(2);
             simplifier_test::FakePolyline pl;
             pl.verts = {{{-14, -3}, 0.6}, {{2, -11}, 0}, {{13, 4}, 0}};
             w->geometry().pline(pl);
         }},
        {"circle by three points",
         [](WzGiWorldDraw* w)
         { w->geometry().circle(WzGePoint3d(-9, 1, 0), WzGePoint3d(2, 12, 0), WzGePoint3d(13, -2, 0)); }},
        {"arc by three points",
         [](WzGiWorldDraw* w)
         {
             w->subEntityTraits().setColor(6);
             w->geometry().circularArc(WzGePoint3d(-17, -4, 0), WzGePoint3d(-6, 8, 0), WzGePoint3d(9, 3, 0), 0);
         }},
        {"elliptical arc",
         [](WzGiWorldDraw* w)
         {
             w->geometry().ellipArc(WzGeEllipArc3d(WzGePoint3d(3, -2, 0), WzGeVector3d(0, 0, 1),
                                                   WzGeVector3d(0.6, 0.8, 0), 17, 6.5, 0.4, 4.1));
         }},
        {"nurbs",
         [](WzGiWorldDraw* w)
         {
             w->subEntityTraits().setColor(1);
             // Four control points of degree 2 need 4 + 2 + 1 = 7 knots. The threefold knots at
             // both ends make the curve start at the first control point and end at the last.
             const double knots[7] = {0, 0, 0, 0.4, 1, 1, 1};
             const WzGePoint3d cp[4] = {{-21, -7, 0}, {-8, 16, 0}, {6, -13, 0}, {19, 9, 0}};
             w->geometry().nurbs(WzGeNurbCurve3d(2, WzGeKnotVector(7, knots), cp, 4, nullptr, 0));
         }},
        {"mesh",
         [](WzGiWorldDraw* w)
         {
             // The six points are 2 rows of 3, and the size passed to mesh() must match the array.
             const WzGePoint3d grid[6] = {{-9, -6, 0}, {1, -7, 1}, {12, -5, 0}, {-8, 5, 2}, {2, 6, 0}, {11, 7, 1}};
             w->geometry().mesh(2, 3, grid);
         }},
        {"shell with face colours",
         [](WzGiWorldDraw* w)
         {
             const WzGePoint3d p[4] = {{-6, -2, 0}, {9, -5, 1}, {11, 8, 2}, {-4, 7, 0}};
             const std::int32_t faces[8] = {3, 0, 1, 2, 3, 0, 2, 3};
             // One colour for each face, so the array needs two entries for the two triangles. A
             // face added to the list above needs a colour here.
             const std::int16_t colours[2] = {1, 5};
             WzGiFaceData data;
             data.setColors(colours);
             w->geometry().shell(4, p, 8, faces, nullptr, &data);
         }},
        {"point set",
         [](WzGiWorldDraw* w)
         {
             const WzGePoint3d p[3] = {{-13, 4, 0}, {5, -9, 0}, {17, 11, 0}};
             w->geometry().polypoint(3, p);
         }},
        {"row of dots",
         [](WzGiWorldDraw* w) { w->geometry().rowOfDots(5, WzGePoint3d(-15, -8, 0), WzGeVector3d(6.5, 3.5, 0)); }},
        {"edges",
         [](WzGiWorldDraw* w)
         {
             // The line ends at (12, -4), where the arc starts, and the arc returns through (1, 7)
             // to (-10, -4), so the two curves close a loop. The array holds pointers to these
             // locals, which therefore have to live until edge() returns.
             WzGeLineSeg2d line(WzGePoint2d(-10, -4), WzGePoint2d(12, -4));
             WzGeCircArc2d arc(WzGePoint2d(12, -4), WzGePoint2d(1, 7), WzGePoint2d(-10, -4));
             WzArray<WzGeCurve2d*> edges;
             edges.append(&line);
             edges.append(&arc);
             w->geometry().edge(edges);
         }},
        {"raster image",
         [](WzGiWorldDraw* w)
         {
             // Six pixels for an image of 3 by 2. Being static, they stay valid after the drawing
             // function has returned.
             static const WzGiPixelBGRA32 pixels[6] = {{0xFF102030u}, {0xFF405060u}, {0xFF708090u},
                                                        {0xFFA0B0C0u}, {0xFFD0E0F0u}, {0xFF0A1B2Cu}};
             w->geometry().image(WzGiImageBGRA32(3, 2, pixels), WzGePoint3d(-7, -3, 0), WzGeVector3d(4, 1, 0),
                                 WzGeVector3d(-1, 4, 0));
         }},
        {"text in a style",
         [](WzGiWorldDraw* w)
         {
             WzGiTextStyle style;
             style.setTextSize(3.5);
             style.setXScale(0.75);
             w->geometry().text(WzGePoint3d(-20, -6, 0), WzGeVector3d(0, 0, 1), WzGeVector3d(1, 2, 0), u"Wz 42", 4,
                                false, style);
         }},
        {"shape",
         [](WzGiWorldDraw* w)
         {
             WzGiTextStyle style;
             // shape() is called on the test view itself, so the drawing interface handed to this
             // function must be a GsVectorView. With another kind of WzGiWorldDraw the cast would
             // give null.
             dynamic_cast<GsVectorView*>(w)->shape(WzGePoint3d(4, 9, 0), WzGeVector3d(2, 1, 0),
                                                  WzGeVector3d(-1, 2, 0), 7, style);
         }},
        {"text with its box",
         [](WzGiWorldDraw* w)
         {
             WzGiTextStyle style;
             const WzGePoint3d box[2] = {{0, -0.2, 0}, {3.1, 1, 0}};
             dynamic_cast<GsVectorView*>(w)->boxedText(WzGePoint3d(-11, 13, 0), WzGeVector3d(3, -1, 0),
                                                      WzGeVector3d(1, 3, 0), u"box", style, box);
         }},
        {"nothing", [](WzGiWorldDraw*) {}},
    };
}

}  // namespace

// Holds one model beside the inherited view. A test adds a drawable with this model to have it
// recorded by a node, or with a null model to get the reference drawing that the replay is
// compared with.
class EntityRecordingTest : public VectorizerTest
{
protected:
    void SetUp() override
    {
        VectorizerTest::SetUp();
        const WzSmartPtr<WzGsModel> m = device->createModel();
        model = WzGsBaseModelPtr(dynamic_cast<WzGsBaseModel*>(m.get()));
    }
    void TearDown() override
    {
        // Several tests end with a drawable still on the view, so the view has to let go of it
        // before the model and then the base fixture are taken down.
        view->eraseAllDrawables();
        model = nullptr;
        VectorizerTest::TearDown();
    }
    // Primitives of a whole new frame.
    std::vector<GsPrimitive> frame()
    {
        // Clearing first keeps the previous frame out of the result. The list is returned by
        // value, so a test can keep one frame and compare it with later ones. Only this view is
        // cleared and invalidated, although the update runs on the whole device.
        view->primitives().clear();
        view->invalidate();
        device->update();
        return view->primitives();
    }
    static void expectSame(const std::vector<GsPrimitive>& direct, const std::vector<GsPrimitive>& played,
                           const std::string& what)
    {
        // The kinds of both lists are put into the failure message, because a mere difference in
        // size would not tell which primitive is missing or extra.
        std::string kinds;
        for (const GsPrimitive& p : direct) kinds += p.kind + " ";
        kinds += "/ ";
        for (const GsPrimitive& p : played) kinds += p.kind + " ";
        // Ends the comparison before the loop could index past the shorter list. ASSERT_EQ returns
        // only from this function, so the calling test goes on after a failure here.
        ASSERT_EQ(direct.size(), played.size()) << what << ": " << kinds;
        for (std::size_t i = 0; i < direct.size(); ++i)
        {
            SCOPED_TRACE(what + " " + std::to_string(i) + " " + direct[i].kind);
            expectSamePrimitive(direct[i], played[i]);
        }
    }
    int modelNodes(WzGsNode::NodeType type) const
    {
        int n = 0;
        // Walks the model's own chain of nodes of one type, so a node that no drawable points to
        // any more is counted as well.
        for (WzGsNode* p = model->firstNode(type); p; p = p->nextNode()) ++n;
        return n;
    }

    WzGsBaseModelPtr model;
};

// The reference is the kind drawn without lists and without a model: with
// lists on, drawn without a model (through the view's own list) and replayed
// from its node, the device gets the same primitives with the same traits.
// Text is also drawn as the boxes of quick text.
TEST_F(EntityRecordingTest, ReplayOfEveryKindEqualsDirectDrawingWithAndWithoutLists)
{
    for (const bool quickText : {false, true})
    {
        context.quickText = quickText;
        SCOPED_TRACE(quickText ? "quick text" : "glyphs");
        for (const ErKind& kind : erKinds())
        {
            const ErDrawablePtr d = erMake(kind.fn);
            view->displayLists = false;
            view->addDrawable(d.get(), nullptr);
            // The reference is drawn once for each kind, with lists off and no model, and serves
            // all the comparisons below.
            const std::vector<GsPrimitive> reference = frame();
            // Without this check, a kind that failed to draw would compare equal as two empty
            // lists and the test would prove nothing.
            EXPECT_EQ(reference.empty(), std::string(kind.name) == "nothing") << kind.name;
            // This picks "text only", "text in a style" and "text with its box". The kind "shape"
            // also uses a text style but is not held to the polygon rule.
            if (quickText && std::string(kind.name).find("text") != std::string::npos)
            {
                for (const GsPrimitive& p : reference) EXPECT_EQ(p.kind, "polygon") << kind.name;
            }
            view->eraseAllDrawables();
            for (const bool lists : {true, false})
            {
                const std::string what = std::string(kind.name) + (lists ? " lists" : " direct");
                view->displayLists = lists;
                view->addDrawable(d.get(), nullptr);
                expectSame(reference, frame(), what + " without a model");
                view->eraseAllDrawables();

                view->addDrawable(d.get(), model.get());
                // One model serves all kinds in turn, so its count keeps growing and only the
                // difference from here has a meaning.
                const std::uint64_t before = model->recordingCount;
                const std::vector<GsPrimitive> first = frame();
                ASSERT_NE(WzGsNode::cast(d->node), nullptr) << what;
                EXPECT_EQ(WzGsNode::cast(d->node)->nodeType(), WzGsNode::kEntityNode) << what;
                // One recording is expected for every kind, including "nothing", whose drawing is
                // empty but still recorded.
                EXPECT_EQ(model->recordingCount, before + 1) << what;
                expectSame(reference, first, what + " first");
                // An unchanged view: played again, nothing recorded.
                const int draws = d->draws;
                const std::vector<GsPrimitive> second = frame();
                EXPECT_EQ(model->recordingCount, before + 1) << what;
                // The drawable's own call count has to stand still only with lists on. With lists
                // off just the model's count and the primitives are checked.
                if (lists)
                {
                    EXPECT_EQ(d->draws, draws) << what;
                }
                expectSame(reference, second, what + " second");
                view->eraseAllDrawables();
                // Taking the drawable off the view must also clear its node pointer. The next
                // round then starts without a node, which is why it expects a new recording for
                // the same drawable.
                EXPECT_EQ(d->node, nullptr) << what;
            }
        }
    }
    context.quickText = false;
}

TEST_F(EntityRecordingTest, AContainersChildrenAreRecordedOnceAndPlayedInOrder)
{
    view->displayLists = true;
    std::vector<ErDrawablePtr> children;
    const ErDrawablePtr block = erMake(nullptr);
    // Set before the block is first added to a view, since the kind of node is chosen from the
    // attributes.
    block->attributes = WzGiDrawable::kDrawableUsesNesting;
    for (const ErKind& kind : erKinds())
    {
        // The vector owns the children while the block keeps only plain pointers to them, so it
        // has to outlive every frame that draws the block.
        children.push_back(erMake(kind.fn));
        block->children.push_back(children.back().get());
    }
    view->addDrawable(block.get(), nullptr);
    const std::vector<GsPrimitive> direct = frame();
    view->eraseAllDrawables();

    view->addDrawable(block.get(), model.get());
    const std::vector<GsPrimitive> first = frame();
    ASSERT_NE(WzGsNode::cast(block->node), nullptr);
    EXPECT_EQ(WzGsNode::cast(block->node)->nodeType(), WzGsNode::kContainerNode);
    // The count equals the number of children, so the container adds no recording of its own.
    EXPECT_EQ(model->recordingCount, children.size());
    expectSame(direct, first, "first");
    std::vector<int> draws;
    for (const ErDrawablePtr& c : children) draws.push_back(c->draws);
    const std::vector<GsPrimitive> second = frame();
    expectSame(direct, second, "second");
    EXPECT_EQ(model->recordingCount, children.size());
    // Compared child by child, so a failure names the index of the child that was asked to draw
    // again.
    for (std::size_t i = 0; i < children.size(); ++i) EXPECT_EQ(children[i]->draws, draws[i]) << i;
    view->eraseAllDrawables();
}

TEST_F(EntityRecordingTest, AViewChangeRecordsAgainAndMatchesTheNewView)
{
    view->displayLists = true;
    // The function is copied out of the temporary list before that list is destroyed.
    const ErDrawablePtr d = erMake(erKinds()[0].fn);
    view->addDrawable(d.get(), model.get());
    frame();
    const std::uint64_t recorded = model->recordingCount;
    // Position and target differ only in z, so the view looks straight down. The centre, the up
    // vector and the field size are what the test sets anew.
    view->setView(WzGePoint3d(7, -3, 10), WzGePoint3d(7, -3, 0), WzGeVector3d(1, 1, 0), 60, 60);
    const std::vector<GsPrimitive> moved = frame();
    EXPECT_EQ(model->recordingCount, recorded + 1);
    view->eraseAllDrawables();
    view->addDrawable(d.get(), nullptr);
    // The reference is drawn after the move, since primitives reach the device in the view's
    // mapping and those from the earlier frame would not fit.
    expectSame(frame(), moved, "moved");
}

TEST_F(EntityRecordingTest, AViewChangeRecordsAContainersChildrenAgainOnce)
{
    view->displayLists = true;
    std::vector<ErDrawablePtr> children;
    const ErDrawablePtr block = erMake(nullptr);
    block->attributes = WzGiDrawable::kDrawableUsesNesting;
    for (const ErKind& kind : erKinds())
    {
        children.push_back(erMake(kind.fn));
        block->children.push_back(children.back().get());
    }
    view->addDrawable(block.get(), model.get());
    frame();
    const std::uint64_t recorded = model->recordingCount;
    // The up vector is not of unit length and not along an axis, so the new view is turned as well
    // as shifted.
    view->setView(WzGePoint3d(-4, 9, 10), WzGePoint3d(-4, 9, 0), WzGeVector3d(-1, 2, 0), 80, 80);
    const std::vector<GsPrimitive> moved = frame();
    // Exactly one more recording for each child. With n children the model stands at n after the
    // first frame and at 2n here.
    EXPECT_EQ(model->recordingCount, recorded + children.size());
    // And nothing more on the frame after.
    expectSame(moved, frame(), "unchanged");
    EXPECT_EQ(model->recordingCount, recorded + children.size());
    view->eraseAllDrawables();
    view->addDrawable(block.get(), nullptr);
    expectSame(frame(), moved, "moved");
}

TEST_F(EntityRecordingTest, TwoEqualViewsRecordEachChildOnceAndShareIt)
{
    view->displayLists = true;
    const WzSmartPtr<GsVectorView> second = addVectorView();
    second->displayLists = true;
    // Both views over the whole device.
    device->onSize(WzGsDCRect{{0, 200}, {200, 0}});
    std::vector<ErDrawablePtr> children;
    const ErDrawablePtr block = erMake(nullptr);
    block->attributes = WzGiDrawable::kDrawableUsesNesting;
    for (const ErKind& kind : erKinds())
    {
        children.push_back(erMake(kind.fn));
        block->children.push_back(children.back().get());
    }
    view->addDrawable(block.get(), model.get());
    second->addDrawable(block.get(), model.get());
    frame();
    // Two views of n children give n recordings, not 2n: the second view has to take over what was
    // recorded for the first.
    EXPECT_EQ(model->recordingCount, children.size());
    // Every child that drew something is shared by the second view.
    EXPECT_GE(model->sharingCount, children.size() - 1);
    // One update draws both views. The second view's list is never cleared by frame(), but it has
    // seen just this one frame, so the two lists can be compared.
    expectSame(view->primitives(), second->primitives(), "second view");
    // A view of its own: recorded for it.
    second->setView(WzGePoint3d(3, 3, 10), WzGePoint3d(3, 3, 0), WzGeVector3d(0, 1, 0), 70, 70);
    frame();
    // The first n recordings served both views, and the changed view needs n of its own. A total
    // above 2n would mean that the first view, which did not change, had been recorded again.
    EXPECT_EQ(model->recordingCount, 2 * children.size());
    second->eraseAllDrawables();
}

TEST_F(EntityRecordingTest, ExtentsOutOfRangeOrNotANumberAreNeitherReportedNorIndexed)
{
    view->displayLists = true;
    const double nan = std::nan("");
    struct Row
    {
        const char* what;
        WzGePoint3d a, b;
    };
    // The values 2e10 and 9e9 lie on either side of the largest coordinate accepted: the first
    // must set the out-of-range flag and report no box, the second must be reported normally.
    for (const Row& r : {Row{"far", {0, 0, 0}, {2e10, 1, 0}}, Row{"nan", {0, 0, 0}, {nan, 1, 0}},
                         Row{"near", {0, 0, 0}, {9e9, 1, 0}}})
    {
        const ErDrawablePtr block = erMake(nullptr);
        block->attributes = WzGiDrawable::kDrawableUsesNesting;
        // The function refers to the row instead of copying it, so the drawable must not be drawn
        // after its round of the loop. It is taken off the view at the end of each round.
        const ErDrawablePtr far = erMake([&r](WzGiWorldDraw* w)
                                         {
                                             const WzGePoint3d p[2] = {r.a, r.b};
                                             w->geometry().polyline(2, p, nullptr, -1);
                                         });
        block->children.push_back(far.get());
        view->addDrawable(block.get(), model.get());
        frame();
        // The downcast relies on the child having kept the default entity attribute. A nesting
        // child would have a node of another type.
        auto* pNode = static_cast<WzGsEntityNode*>(WzGsNode::cast(far->node));
        ASSERT_NE(pNode, nullptr) << r.what;
        WzGeExtents3d box;
        if (std::string(r.what) == "nan")
        {
            // The point that is not a number adds nothing to the box: what
            // is reported is finite.
            if (pNode->extents(box))
            {
                for (const double c : {box.minPoint().x, box.minPoint().y, box.maxPoint().x, box.maxPoint().y})
                    EXPECT_TRUE(std::isfinite(c));
            }
        }
        else
        {
            const bool inRange = std::string(r.what) == "near";
            EXPECT_EQ(pNode->extents(box), inRange) << r.what;
            EXPECT_EQ((pNode->flags() & WzGsEntityNode::kExtentsOutOfRange) == 0, inRange) << r.what;
        }
        // A second frame records nothing and draws what the first drew.
        const std::uint64_t recorded = model->recordingCount;
        // Taken before the next frame() call, which clears the list. Equal sizes show that a child
        // without a usable box is not lost from its container's display.
        const std::size_t drawn = view->primitives().size();
        EXPECT_EQ(frame().size(), drawn) << r.what;
        EXPECT_EQ(model->recordingCount, recorded) << r.what;
        view->eraseAllDrawables();
    }
}

TEST_F(EntityRecordingTest, DeviceRegionsDropOnlyRecordingsOnTheDevice)
{
    view->displayLists = true;
    struct Row
    {
        // The line runs from x to x + 2. At 49 it covers 49 to 51 and at -51 it covers -51 to -49,
        // so both cross an edge of the device and are dropped. At 60 and -70 it lies at least 10
        // units outside, which is 20 pixels, so rounding to pixels cannot change the answer.
        double x;
        bool dropped;
    };
    // The device shows x from -50 to 50; one pixel is half a unit.
    for (const Row& r : {Row{0, true}, Row{49, true}, Row{-51, true}, Row{60, false}, Row{-70, false}})
    {
        const ErDrawablePtr d = erMake([&r](WzGiWorldDraw* w)
                                       {
                                           const WzGePoint3d p[2] = {{r.x, 0, 0}, {r.x + 2, 1, 0}};
                                           w->geometry().polyline(2, p, nullptr, -1);
                                       });
        view->addDrawable(d.get(), model.get());
        frame();
        const std::uint64_t recorded = model->recordingCount;
        model->invalidateDeviceRegions(device.get());
        // Also called with no device. For the rows outside the device, neither call may drop the
        // recording.
        model->invalidateDeviceRegions(nullptr);
        frame();
        // At most one recording is expected although two invalidations came before, since both
        // precede a single frame.
        EXPECT_EQ(model->recordingCount - recorded, r.dropped ? 1u : 0u) << r.x;
        view->eraseAllDrawables();
    }
}

TEST_F(EntityRecordingTest, ADrawableThatDoesNotKeepItsNodeIsDrawnDirectly)
{
    view->displayLists = true;
    const ErDrawablePtr d = erMake(erKinds()[1].fn);
    // Has to be set before the drawable is added, because it takes effect only when a node is
    // offered through setGsNode().
    d->keepsNode = false;
    view->addDrawable(d.get(), nullptr);
    const std::vector<GsPrimitive> direct = frame();
    view->eraseAllDrawables();
    view->addDrawable(d.get(), model.get());
    // Several frames are drawn because each one may offer the drawable a node again. A node left
    // behind by any of them would show in the counts below.
    for (int i = 0; i < 3; ++i) expectSame(direct, frame(), "frame " + std::to_string(i));
    EXPECT_EQ(modelNodes(WzGsNode::kEntityNode), 0);
    EXPECT_EQ(modelNodes(WzGsNode::kContainerNode), 0);
    EXPECT_EQ(model->recordingCount, 0u);
}

// What the vectorizer's drawing notes about a drawable decides how its node
// keeps and shows the recording: each note alone and all together, then a
// recording without them. Replay equals drawing the drawable directly.
TEST_F(EntityRecordingTest, TheDrawingStateDecidesHowTheRecordingIsKeptAndShown)
{
    view->displayLists = true;
    using V = WzGiBaseVectorizer;
    struct Row
    {
        const char* what;
        std::uint32_t state;
        bool markedDependency;  // the drawing looked at view property 0x10000000
    };
    // Each note stands alone first, so that a mark caused by the wrong note shows up. The last row
    // then checks that the notes do not disturb one another.
    const Row rows[] = {
        {"nothing", 0, false},
        {"own layers only", V::kStateOwnLayersOnly, false},
        {"record always", V::kStateRecordAlways, false},
        {"display marked", V::kStateDisplayMarked, false},
        {"marked dependency", 0, true},
        {"all", V::kStateOwnLayersOnly | V::kStateRecordAlways | V::kStateDisplayMarked, true},
    };
    GsVectorView* v = view.get();
    for (const Row& r : rows)
    {
        // The drawing function below reads these two locals by reference, so changing them later
        // alters what the same drawable notes when it is next recorded.
        std::uint32_t state = r.state;
        bool marked = r.markedDependency;
        const ErDrawFn line = erKinds()[0].fn;
        const ErDrawablePtr d = erMake([&, line](WzGiWorldDraw* w) {
            line(w);
            // Set after the line is drawn, so the notes are in place when the drawing ends. The
            // dependency bit is added to those already noted instead of replacing them.
            v->setDrawingState(state);
            if (marked) v->setViewDependencies(v->viewDependencies() | 0x10000000u);
        });
        const ErDrawablePtr block = erMake(nullptr);
        block->attributes = WzGiDrawable::kDrawableUsesNesting;
        block->children.push_back(d.get());
        view->addDrawable(block.get(), nullptr);
        const std::vector<GsPrimitive> direct = frame();
        ASSERT_FALSE(direct.empty()) << r.what;
        view->eraseAllDrawables();

        view->addDrawable(block.get(), model.get());
        // Checks the node after a recording with the state and mark given,
        // and that the frame after records again only when asked to.
        const auto expectKept = [&](std::uint32_t s, bool m, const std::string& what) {
            // This is the child's node, not the block's, since the marks belong to the node that
            // holds the recording.
            auto* pNode = static_cast<WzGsEntityNode*>(WzGsNode::cast(d->node));
            ASSERT_NE(pNode, nullptr) << what;
            EXPECT_EQ((pNode->flags() & WzGsEntityNode::kDisplayBit2) != 0, (s & V::kStateDisplayMarked) != 0) << what;
            EXPECT_EQ((pNode->flags() & WzGsEntityNode::kRecordEveryUpdate) != 0, (s & V::kStateRecordAlways) != 0)
                << what;
            EXPECT_EQ((pNode->secondFlags() & WzGsEntityNode::kLastRecordingMarked) != 0, m) << what;
            const WzGsEntityNode::MetafilePtr rec = pNode->metafileForDisplay(view.get());
            ASSERT_TRUE(rec) << what;
            EXPECT_EQ((rec->aware & WzGsEntityNode::kAwareRecordAlways) != 0, (s & V::kStateRecordAlways) != 0) << what;
            EXPECT_EQ((rec->aware & 0x10000000u) != 0, m) << what;
            // Played with the display state's entity bit exactly when marked.
            ASSERT_FALSE(view->playStates.empty()) << what;
            // Covers every play since playStates was last cleared, which is why the list is
            // emptied before each frame whose plays are to be judged.
            for (const std::uint32_t played : view->playStates)
                EXPECT_EQ((played & WzGsCacheVectorizer::kDisplayEntityFlag) != 0, (s & V::kStateDisplayMarked) != 0)
                    << what;
            const std::uint64_t recorded = model->recordingCount;
            view->playStates.clear();
            expectSame(direct, frame(), what + " unchanged");
            // With the record-always note even an unchanged frame adds one recording. For the
            // other rows the difference must be 0.
            EXPECT_EQ(model->recordingCount - recorded, (s & V::kStateRecordAlways) ? 1u : 0u) << what;
            // Recording again must reuse the node, so the drawable still has to point to the one
            // found at the start.
            EXPECT_EQ(WzGsNode::cast(d->node), pNode) << what;
        };
        view->playStates.clear();
        const std::uint64_t before = model->recordingCount;
        expectSame(direct, frame(), std::string(r.what) + " first");
        EXPECT_EQ(model->recordingCount, before + 1) << r.what;
        expectKept(r.state, r.markedDependency, r.what);

        // Recorded again without any note: every mark follows.
        state = 0;
        marked = false;
        // Reports the change of the child inside its block. Without it, a row lacking the
        // record-always note would replay its old recording, and neither the count nor the marks
        // would change.
        model->onModified(d.get(), block.get());
        view->playStates.clear();
        const std::uint64_t again = model->recordingCount;
        const std::vector<GsPrimitive> cleared = frame();
        EXPECT_EQ(model->recordingCount, again + 1) << r.what;
        expectSame(direct, cleared, std::string(r.what) + " cleared");
        // This draws one more frame and expects no recording from it, so a row that began with
        // record always must have lost that habit along with its flag.
        expectKept(0, false, std::string(r.what) + " cleared");
        view->eraseAllDrawables();
    }
}
}  // namespace gstest
