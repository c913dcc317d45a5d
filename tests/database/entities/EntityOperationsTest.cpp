// Entity operations: the attribute step with a recording traits object,
// overrules answering before the base steps, the transform and explode bases,
// extents by drawing, and visibility undone and redone.

#include "database/CommonDataFixture.h"

#include <string>

#include "database/entities/WzDbEntityOverrules.h"
#include "database/entities/WzDbGsPath.h"
#include "gi/gsinterface/WzGsModel.h"
#include "gi/gsinterface/WzGsNode.h"
#include "database/undo/WzDbUndoFiler.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGeScale3d.h"
#include "geometry/surfaces/WzGePlane.h"
#include "geometry/base/WzGeVector3d.h"
#include "gi/WzGiDrawObjectForExplode.h"
#include "gi/WzGiFastExtCalc.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzMaterialMapping.h"
#include "runtime/objects/WzRxOverrule.h"

namespace common_data_test
{
using Calls = std::vector<std::string>;

// Drives single entity operations with small helper classes that record, count or refuse, and
// compares what came through with exact values. The traits recorder writes down what
// setAttributes() hands over as name=value text, overrules hung on WzDbEntity::desc() show which
// step answered, and MarkEntity supplies geometry for copies, extents and grips. Overrules, the
// grip extension and the explode factory are shared beyond one entity, so a test that installs one
// takes it out again before its local helpers go out of scope. Handles are compared as decimal
// text, and a null id as the word null.
std::string stubText(WzDbStub* p)
{
    return p ? std::to_string(WzDbObjectId(p).handleRef().value()) : "null";
}

// Writes every trait it receives as text, in order.
class RecordingTraits : public WzGiDummySubEntityTraits
{
public:
    // The flags given here are what traitsFlags() answers, and they steer the entity:
    // kWantsPlotStyleName lets the plotstyle call through, kWantsMaterial the material, mapper and
    // shadows calls. With 0 none of these four arrives.
    explicit RecordingTraits(std::uint32_t flags) : m_flags(flags) {}
    void setTrueColor(const WzCmEntityColor& c) override { add("color", std::to_string(c.color())); }
    void setLayer(WzDbObjectId id) override { add("layer", stubText(id.stub())); }
    void setLineType(WzDbObjectId id) override { add("linetype", stubText(id.stub())); }
    void setLineWeight(std::int32_t lw) override { add("lineweight", std::to_string(lw)); }
    void setLineTypeScale(double s) override { add("ltscale", std::to_string(s)); }
    void setThickness(double t) override { add("thickness", std::to_string(t)); }
    void setPlotStyleName(std::int32_t type, WzDbObjectId id) override
    {
        add("plotstyle", std::to_string(type) + "," + stubText(id.stub()));
    }
    void setMaterial(WzDbObjectId id) override { add("material", stubText(id.stub())); }
    // The tiling number is enough to tell which mapper came. It is read during the call, and the
    // pointer is not kept.
    void setMapper(const WzGiMapper* p) override { add("mapper", p ? std::to_string(p->m_uTiling) : "none"); }
    void setVisualStyle(WzDbObjectId id) override { add("visualstyle", stubText(id.stub())); }
    void setTransparency(std::uint32_t t) override { add("transparency", std::to_string(t)); }
    void setShadowFlags(std::uint32_t f) override { add("shadows", std::to_string(f)); }
    std::uint32_t traitsFlags() const override { return m_flags; }

    // The name must not contain an equals sign, because names() cuts each entry at the first one.
    // The value may contain anything.
    void add(const char* what, const std::string& value) { m_calls.push_back(std::string(what) + "=" + value); }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const std::string& c : m_calls) out.push_back(c.substr(0, c.find('=')));
        return out;
    }
    std::uint32_t m_flags;
    Calls m_calls;
};

// Traits of another kind: the entity only answers its flags.
class OtherTraits : public WzGiDrawableTraits
{
};

// One entity is drawn through several recorders in turn, a fresh one for each run, so that m_calls
// holds a single setAttributes() pass and its order can be compared. The answer is 0x01 while the
// entity is visible and 0x11 after setVisibility(1).
TEST_F(CommonDataTest, DrawAttributesReachTheTraitsInOrder)
{
    WzDbEntityPtr p = newEntity(m_otherOwner);
    p->setLayer(m_layerA);
    p->setColorIndex(5);
    p->setLinetype(m_dashed);
    p->setLinetypeScale(0.5);
    p->setLineWeight(50);
    p->setTransparency(0x02000080u);
    p->setReceiveShadows(false);  // entity bit 0x01 becomes traits bit 0x02
    p->setVisualStyle(m_otherOwner, 0);
    WzDbEntityImpl* pImpl = implOf(p.get());
    // Type and id go straight into the record without passing a setter, so the pair of type 3 and
    // a layer's id reaches setAttributes() as it is.
    pImpl->m_plotStyleNameType = 3;
    pImpl->m_plotStyleNameId = m_layerA;  // any id: handed on as it stands

    WzStaticRxObject<RecordingTraits> all(WzGiSubEntityTraits::kWantsPlotStyleName | WzGiSubEntityTraits::kWantsMaterial);
    EXPECT_EQ(p->setAttributes(&all), 0x01u);
    const auto h = [](const WzDbObjectId& id) { return std::to_string(id.handleRef().value()); };
    // Colour index 5 comes through as 0xC3000005, with the index in the low byte of the packed
    // colour. Material and mapper are sent even though the entity has neither, as null and none,
    // because these traits ask for materials.
    EXPECT_EQ(all.m_calls, (Calls{"layer=" + h(m_layerA), "color=" + std::to_string(0xC3000005u),
                                  "linetype=" + h(m_dashed), "ltscale=0.500000", "material=null", "mapper=none",
                                  "shadows=2", "lineweight=50", "thickness=0.000000",
                                  "transparency=" + std::to_string(0x02000080u), "plotstyle=3," + h(m_layerA),
                                  "visualstyle=" + h(m_otherOwner)}));
    // The linestyle answer is cached by drawing.
    EXPECT_NE(pImpl->m_entityFlags & WzDbEntityImpl::kLinestyleAnswerCached, 0);

    // Traits that want neither plot style names nor materials get neither.
    p->setVisibility(1);
    pImpl->m_plotStyleNameType = -1;
    WzStaticRxObject<RecordingTraits> plain(0);
    EXPECT_EQ(p->setAttributes(&plain), 0x11u);
    EXPECT_EQ(plain.names(), (Calls{"layer", "color", "linetype", "ltscale", "lineweight", "thickness",
                                    "transparency", "visualstyle"}));

    // Type -1 draws as ByLayer; other types go without id.
    for (const auto& [type, expect] : {std::pair<int, std::string>{-1, "plotstyle=0,null"}, {1, "plotstyle=1,null"},
                                       {2, "plotstyle=2,null"}})
    {
        pImpl->m_plotStyleNameType = std::int8_t(type);
        WzStaticRxObject<RecordingTraits> named(WzGiSubEntityTraits::kWantsPlotStyleName);
        p->setAttributes(&named);
        // The visual style is the last call of a run and the plot style the one before it, hence
        // size() - 2. A new attribute sent after the plot style would shift this index here and in
        // the checks below.
        EXPECT_EQ(named.m_calls[named.m_calls.size() - 2], expect) << type;
    }

    // Type 3 without an id draws with the default entry; no dictionary, none.
    pImpl->m_plotStyleNameType = 3;
    // The draw without a dictionary has to come first. plotStyleNameDictionaryId(true) below
    // brings one into the drawing, and from then on the same type 3 with a null id gives the
    // default entry's handle.
    pImpl->m_plotStyleNameId.setNull();
    WzStaticRxObject<RecordingTraits> byDefault(WzGiSubEntityTraits::kWantsPlotStyleName);
    p->setAttributes(&byDefault);
    EXPECT_EQ(byDefault.m_calls[byDefault.m_calls.size() - 2], "plotstyle=3,null");
    // With the dictionary its default entry is drawn.
    const WzDbObjectId dictId = m_pDb->plotStyleNameDictionaryId(true);
    ASSERT_FALSE(dictId.isNull());
    WzStaticRxObject<RecordingTraits> withDictionary(WzGiSubEntityTraits::kWantsPlotStyleName);
    p->setAttributes(&withDictionary);
    EXPECT_EQ(withDictionary.m_calls[withDictionary.m_calls.size() - 2],
              "plotstyle=3," + h(defaultPlotStyleNameId(m_pDb.get())));
    // Guards the comparison above: if defaultPlotStyleNameId() answered null, both sides would
    // read plotstyle=3,null and agree without any default entry being drawn.
    EXPECT_NE(withDictionary.m_calls[withDictionary.m_calls.size() - 2], "plotstyle=3,null");

    WzStaticRxObject<OtherTraits> other;
    // The entity is still invisible from setVisibility(1) further up, so 0x11 is right. Neither
    // foreign traits nor a null pointer stops the flags from being answered.
    EXPECT_EQ(p->setAttributes(&other), 0x11u);
    p->setVisibility(0);
    EXPECT_EQ(p->setAttributes(nullptr), 0x01u);
}

TEST_F(CommonDataTest, DrawAttributesHandTheMaterialMapping)
{
    WzDbEntityPtr p = newEntity(m_otherOwner);
    WzMaterialMapping mapping;
    mapping.m_uTiling = 4;
    p->setMaterialMapping(&mapping);
    WzStaticRxObject<RecordingTraits> traits(WzGiSubEntityTraits::kWantsMaterial);
    p->setAttributes(&traits);
    // With materials wanted the run is layer, color, linetype, ltscale, material, mapper, shadows,
    // so the mapper is entry 5 and the shadows entry 6.
    EXPECT_EQ(traits.m_calls[5], "mapper=4");
    EXPECT_EQ(traits.m_calls[6], "shadows=0");
}

// An entity with one point and a circle around it that moves with its
// transform, can be cloned, and draws a polyline and a circle.
class MarkEntity : public WzDbEntity
{
public:
    // Expected numbers further down are worked out from these defaults: the extents about (1, 2,
    // 3), the copy moved to (0, 2.5, 5) and the grip move to (1.5, 0, 7). A change here changes
    // them too.
    WzGePoint3d m_at{1.0, 2.0, 3.0};
    double m_radius = 2.0;
    WzGeVector3d m_normal{0.0, 0.0, 1.0};
    bool m_drawNothing = false;

    // Moves the point alone; radius and normal keep their values whatever the matrix is.
    WzResult subTransformBy(const WzGeMatrix3d& xform) override
    {
        m_at.transformBy(xform);
        return eOk;
    }
    // Carries over the point, while the copy's radius, normal and draw switch start at their
    // defaults. getTransformedCopy() depends on this override, since the plain entity class cannot
    // clone.
    WzRxObjectPtr cloneObject() const override
    {
        auto* pCopy = new MarkEntity();
        pCopy->m_at = m_at;
        return WzRxObjectPtr(pCopy, kWzAttach);
    }
    bool subWorldDraw(WzGiWorldDraw* pWd) override
    {
        if (m_drawNothing) return true;
        // The line runs from (1, 2, 3) to (2, -2, 3) with the default point. Its lower end lies
        // below the circle of radius 2, so a box that missed either primitive would show it.
        const WzGePoint3d pts[2] = {m_at, WzGePoint3d(m_at.x + 1.0, m_at.y - 4.0, m_at.z)};
        pWd->geometry().polyline(2, pts);
        pWd->geometry().circle(m_at, m_radius, m_normal);
        return true;
    }
};

// Counts its calls; passes them on when told to.
class CountingVisibility : public WzDbVisibilityOverrule
{
public:
    bool isApplicable(const WzRxObject*) const override { return true; }
    // Answers 1 while not passing on, the opposite of the 0 a new entity holds, so the caller can
    // see that the overrule spoke. The base call leads to the next overrule in the chain and,
    // after the last, to the entity's own step.
    int visibility(const WzDbEntity* p) override
    {
        ++m_calls;
        return m_passOn ? WzDbVisibilityOverrule::visibility(p) : 1;
    }
    // Without passing on, the call ends here with eNotApplicable and the entity's stored
    // visibility stays as it was.
    WzResult setVisibility(WzDbEntity* p, int v, bool d) override
    {
        ++m_calls;
        return m_passOn ? WzDbVisibilityOverrule::setVisibility(p, v, d) : eNotApplicable;
    }
    int m_calls = 0;
    bool m_passOn = false;
};

// Gives the opposite of the base in each operation it replaces: eInvalidInput where the base says
// eNotApplicable, false for cloneForDragging() and true for hideForDragging(). Explode is left out
// so that the test can watch it fall through to the base.
class RefusingTransform : public WzDbTransformOverrule
{
public:
    bool isApplicable(const WzRxObject*) const override { return true; }
    WzResult transformBy(WzDbEntity*, const WzGeMatrix3d&) override { return eInvalidInput; }
    bool cloneForDragging(WzDbEntity*) override { return false; }
    bool hideForDragging(WzDbEntity*) override { return true; }
};

// Goes through four stages: overrules registered but switched off, the first answering alone, both
// passing on, and a transform overrule added. The counters are not reset between stages, so each
// count holds only at the place where it is checked.
TEST_F(CommonDataTest, OverrulesAnswerBeforeTheBaseStep)
{
    WzDbEntityPtr p = newEntity(m_otherOwner);
    WzStaticRxObject<CountingVisibility> first, second;
    WzRxClass* pClass = WzDbEntity::desc();
    ASSERT_TRUE(pClass->addOverrule(WzDbObject::kVisibilityOverrule, &first));
    ASSERT_TRUE(pClass->addOverrule(WzDbObject::kVisibilityOverrule, &second));

    // With overruling off the base step runs.
    EXPECT_EQ(p->visibility(), 0);
    EXPECT_EQ(first.m_calls + second.m_calls, 0);

    // Registration alone changes nothing, as the zero counts above show. This switch is what makes
    // entity calls consult the chain.
    WzRxOverrule::setIsOverruling(true);
    EXPECT_EQ(p->visibility(), 1);  // the first answers alone
    EXPECT_EQ(first.m_calls, 1);
    EXPECT_EQ(second.m_calls, 0);
    ASSERT_NE(first.nextNode(), nullptr);
    // Overrules are chained in the order they were added. Passing on in CountingVisibility follows
    // this link from the first to the second.
    EXPECT_EQ(first.nextNode()->m_pOverrule, &second);
    EXPECT_EQ(p->setVisibility(1), eNotApplicable);
    EXPECT_EQ(p->setAttributes(nullptr), 0x11u);  // asks visibility through the overrule

    // Passing on reaches the second, then the base.
    first.m_passOn = second.m_passOn = true;
    EXPECT_EQ(p->setVisibility(1), eOk);
    // subVisibility() asks the entity's own step without the overrules, so the 1 shows that the
    // value got through both of them and was stored. The earlier attempt, refused with
    // eNotApplicable, had stored nothing.
    EXPECT_EQ(p->subVisibility(), 1);
    EXPECT_EQ(second.m_calls, 1);

    // The base answers, taken while only visibility overrules are registered. Both turn round once
    // the refusing overrule is in the chain.
    EXPECT_TRUE(p->cloneForDragging());
    EXPECT_FALSE(p->hideForDragging());
    WzStaticRxObject<RefusingTransform> refusing;
    ASSERT_TRUE(pClass->addOverrule(WzDbObject::kTransformOverrule, &refusing));
    EXPECT_EQ(p->transformBy(WzGeMatrix3d::kIdentity), eInvalidInput);
    EXPECT_FALSE(p->cloneForDragging());
    EXPECT_TRUE(p->hideForDragging());
    // An overrule that does not replace an operation hands it to the base.
    WzArray<WzRxObjectPtr> parts;
    EXPECT_EQ(p->explode(parts), eNotApplicable);

    // Overruling goes off first, then the overrules leave the class. They are local objects, so
    // the class must not keep them past the end of the test. The last transformBy() shows the base
    // answering again, with eNotApplicable in place of eInvalidInput.
    WzRxOverrule::setIsOverruling(false);
    pClass->removeOverrule(WzDbObject::kTransformOverrule, &refusing);
    pClass->removeOverrule(WzDbObject::kVisibilityOverrule, &second);
    pClass->removeOverrule(WzDbObject::kVisibilityOverrule, &first);
    EXPECT_EQ(p->transformBy(WzGeMatrix3d::kIdentity), eNotApplicable);
}

// The base looks at the matrix before it gives up. A rotation, or a uniform scale even with the
// negative factor -3, ends in eNotApplicable, while the factors 1, 2, 1 are told apart as
// eCannotTransformByNonUniformScaling.
TEST_F(CommonDataTest, TransformBasesJudgeTheMatrix)
{
    WzDbEntityPtr p = newEntity(m_otherOwner);
    const WzGeMatrix3d rotation =
        WzGeMatrix3d::rotation(0.7, WzGeVector3d(1.0, -2.0, 0.5), WzGePoint3d(3.0, 1.0, -1.0));
    WzGeMatrix3d stretch;
    stretch.setToScaling(WzGeScale3d(1.0, 2.0, 1.0));
    EXPECT_EQ(p->transformBy(rotation), eNotApplicable);
    EXPECT_EQ(p->transformBy(WzGeMatrix3d().setToScaling(-3.0, WzGePoint3d(1.0, 1.0, 1.0))), eNotApplicable);
    EXPECT_EQ(p->transformBy(stretch), eCannotTransformByNonUniformScaling);

    // Starts as the rotation, so a getEcs() that left its argument untouched would not pass for
    // the identity.
    WzGeMatrix3d ecs = rotation;
    p->getEcs(ecs);
    EXPECT_TRUE(ecs == WzGeMatrix3d::kIdentity);
    WzGePlane plane;
    int planarity = -1;
    EXPECT_EQ(p->getPlane(plane, planarity), eNotApplicable);
    EXPECT_EQ(p->kindCode(), 1);
    EXPECT_FALSE(p->isPlanar());

    // The base copy fails the way the clone's transform fails, and hands out nothing.
    WzDbEntityPtr copy;
    // The matrix is the stretched one, yet the answer is not the scaling error: the failed clone
    // is reported before the matrix is judged.
    EXPECT_EQ(p->getTransformedCopy(stretch, copy), eNotApplicable);  // the base class cannot clone
    EXPECT_FALSE(copy);

    WzSmartPtr<MarkEntity> mark(new MarkEntity(), kWzAttach);
    const WzGeMatrix3d move = WzGeMatrix3d::translation(WzGeVector3d(-1.0, 0.5, 2.0));
    ASSERT_EQ(mark->getTransformedCopy(move, copy), eOk);
    const auto* pCopy = static_cast<MarkEntity*>(copy.get());
    // (1, 2, 3) plus (-1, 0.5, 2) is (0, 2.5, 5). The source is checked as well, because the move
    // must be applied to the clone and not to the original.
    EXPECT_TRUE(pCopy->m_at.isEqualTo(WzGePoint3d(0.0, 2.5, 5.0)));
    EXPECT_TRUE(mark->m_at.isEqualTo(WzGePoint3d(1.0, 2.0, 3.0)));
}

TEST_F(CommonDataTest, ExtentsByDrawing)
{
    WzSmartPtr<MarkEntity> mark(new MarkEntity(), kWzAttach);
    // A circle of radius 2 about (1, 2, 3) whose normal is tilted: along each
    // axis it reaches 2 * sqrt(1 - n_i^2).
    const WzGeVector3d n = WzGeVector3d(1.0, 2.0, 2.0) / 3.0;
    // The normal goes in with length 3, so the extents calculation has to bring it to unit length
    // itself. With n = (1/3, 2/3, 2/3) the circle reaches 2 * sqrt(8/9), about 1.886, along x and
    // 2 * sqrt(5/9), about 1.491, along y and z. Its lowest y is therefore about 0.509, well above
    // the line's -2.
    mark->m_normal = WzGeVector3d(1.0, 2.0, 2.0);
    WzGeExtents3d box;
    ASSERT_EQ(mark->getGeomExtents(box), eOk);
    const double rx = 2.0 * std::sqrt(1.0 - n.x * n.x), ry = 2.0 * std::sqrt(1.0 - n.y * n.y),
                 rz = 2.0 * std::sqrt(1.0 - n.z * n.z);
    EXPECT_NEAR(box.minPoint().x, 1.0 - rx, 1e-12);
    EXPECT_NEAR(box.maxPoint().x, 1.0 + rx, 1e-12);
    EXPECT_NEAR(box.minPoint().y, -2.0, 1e-12);  // the polyline reaches below the circle
    EXPECT_NEAR(box.maxPoint().y, 2.0 + ry, 1e-12);
    EXPECT_NEAR(box.minPoint().z, 3.0 - rz, 1e-12);
    EXPECT_NEAR(box.maxPoint().z, 3.0 + rz, 1e-12);

    mark->m_drawNothing = true;
    // A draw that succeeds but adds no geometry is reported in two ways: eNullExtents from
    // getGeomExtents() and false from extentsByDrawing().
    EXPECT_EQ(mark->getGeomExtents(box), eNullExtents);
    EXPECT_FALSE(mark->extentsByDrawing(box));

    // Non-finite geometry adds nothing.
    WzStaticRxObject<WzGiFastExtCalc> calc;
    // Each point is bad in one coordinate and finite in the other two, so it has to be dropped
    // whole. The circles that follow have a zero normal, which gives no plane, and a NaN radius.
    const WzGePoint3d bad[2] = {WzGePoint3d(NAN, 0.0, 0.0), WzGePoint3d(0.0, INFINITY, 0.0)};
    calc.polyline(2, bad);
    calc.circle(WzGePoint3d(0.0, 0.0, 0.0), 1.0, WzGeVector3d(0.0, 0.0, 0.0));
    calc.circle(WzGePoint3d(0.0, 0.0, 0.0), NAN, WzGeVector3d(0.0, 0.0, 1.0));
    EXPECT_FALSE(calc.extents().isValidExtents());
}

// Draws itself into whatever draws it, without end.
class SelfNesting : public WzDbEntity
{
public:
    int m_draws = 0;
    bool subWorldDraw(WzGiWorldDraw* pWd) override
    {
        // Counted before nesting, so m_draws ends up as the number of levels entered. The entity
        // has no stop of its own; the geometry it draws into has to end the recursion.
        ++m_draws;
        pWd->geometry().draw(this);
        return true;
    }
};

TEST_F(CommonDataTest, NestedDrawingIsCapped)
{
    WzSmartPtr<SelfNesting> p(new SelfNesting(), kWzAttach);
    WzGeExtents3d box;
    EXPECT_EQ(p->getGeomExtents(box), eNullExtents);
    // The cap ends the recursion quietly. Exactly kMaxNesting draws run, and as none of them adds
    // geometry the result is the ordinary eNullExtents rather than an error about nesting.
    EXPECT_EQ(p->m_draws, WzGiFastExtCalc::kMaxNesting);
}

// Makes two placeholders per explode.
class TwoPartCollector : public WzGiDrawObjectForExplode
{
public:
    WzResult explodeEntity(WzGiDrawable*, WzArray<WzRxObjectPtr>& entities) override
    {
        for (int i = 0; i < 2; ++i) entities.append(WzRxObjectPtr(new WzDbEntity(), kWzAttach));
        return eOk;
    }
};

TEST_F(CommonDataTest, ExplodeGeometryNeedsACollector)
{
    WzDbEntityPtr p = newEntity(m_otherOwner);
    WzArray<WzRxObjectPtr> parts;
    EXPECT_EQ(p->explodeGeometry(parts), eCanNotExplodeEntity);
    EXPECT_EQ(parts.length(), 0u);

    // Static, so that the factory lambda can write to it without capturing anything.
    static WzGiDrawObjectForExplode::Kind s_kind;
    WzGiDrawObjectForExplode::setFactory([](WzGiDrawObjectForExplode::Kind kind, WzRxObject*, double) {
        s_kind = kind;
        return std::unique_ptr<WzGiDrawObjectForExplode>(new TwoPartCollector());
    });
    EXPECT_EQ(p->explodeGeometry(parts), eOk);
    EXPECT_EQ(s_kind, WzGiDrawObjectForExplode::kGeometry);
    EXPECT_EQ(parts.length(), 2u);
    // Back to no factory, the state the first half of this test starts from. A factory left in
    // place would also answer explodes in later tests.
    WzGiDrawObjectForExplode::setFactory(nullptr);
}

TEST_F(CommonDataTest, VisibilityAndHiddenFlagAreUndoneAndRedone)
{
    // Recording has to be on and the undo filer present before the first change. Each
    // startUndoRecord() below then opens a step that one undo() takes back as a whole.
    m_pDb->suspendUndoRecording(false);
    ASSERT_TRUE(m_pDb->undoFiler(true));
    WzDbObjectId id;
    {
        WzDbEntityPtr p = newEntity(m_otherOwner);
        id = p->objectId();
    }
    // Opens the entity for each question and lets it go when the expression ends, so that no open
    // pointer lies across undo() or redo().
    const auto visibilityOf = [&] { return checkedCast<WzDbEntity>(id.openOrThrow().get())->visibility(); };

    m_pDb->startUndoRecord();
    checkedCast<WzDbEntity>(id.openOrThrow(WzDb::kForWrite).get())->setVisibility(1, false);
    EXPECT_EQ(visibilityOf(), 1);
    m_pDb->undo();
    EXPECT_EQ(visibilityOf(), 0);
    m_pDb->redo();
    EXPECT_EQ(visibilityOf(), 1);

    m_pDb->startUndoRecord();
    {
        WzDbEntityPtr p = checkedCast<WzDbEntity>(id.openOrThrow(WzDb::kForWrite).get());
        // Both changes go into one undo record. visibility() answers 1 before the undo because of
        // the hidden flag, and would answer 1 after it because of the restored invisibility, so it
        // cannot tell the two states apart. That is why the flags are looked at directly below.
        p->setVisibility(0, false);
        p->setHiddenFlag(true);
    }
    EXPECT_EQ(visibilityOf(), 1);  // hidden alone makes it invisible
    m_pDb->undo();
    const WzDbEntityPtr back = checkedCast<WzDbEntity>(id.openOrThrow().get());
    EXPECT_EQ(implOf(back.get())->m_setFlags & WzDbEntityImpl::kHiddenSet, 0);
    EXPECT_NE(implOf(back.get())->m_entityFlags & WzDbEntityImpl::kInvisible, 0);
}
// A model that writes down the paths it is asked to highlight.
class RecordingModel : public WzGsModel
{
public:
    void highlight(const WzGiPathNode& path, bool bDoIt) override
    {
        std::vector<std::pair<WzDbStub*, std::int64_t>> links;
        // Walks from the given node outwards through parent(), so the entity comes first and its
        // owner after it. The links are copied into plain pairs because the path belongs to the
        // caller.
        for (const WzGiPathNode* p = &path; p; p = p->parent()) links.emplace_back(p->persistentDrawableId().stub(), p->selectionMarker());
        m_calls.push_back({links, bDoIt});
    }
    std::vector<std::pair<std::vector<std::pair<WzDbStub*, std::int64_t>>, bool>> m_calls;
};

class ModelNode : public WzGsNode
{
public:
    // Holds a plain pointer, so the model has to outlive the node. In the test the model is
    // declared first and is therefore destroyed last.
    explicit ModelNode(WzGsModel* pModel) : m_pModel(pModel) {}
    WzGsModel* model() const override { return m_pModel; }
    void drawableDestroyed() override { m_destroyed = true; }
    WzGsModel* m_pModel;
    bool m_destroyed = false;
};

class CountingHighlight : public WzDbHighlightOverrule
{
public:
    bool isApplicable(const WzRxObject*) const override { return true; }
    // Takes the request and passes nothing on, so the model hears nothing while this overrule
    // answers.
    void highlight(const WzDbEntity*, bool, const WzDbSubentityPath*, bool) override { ++m_calls; }
    int m_calls = 0;
};

TEST_F(CommonDataTest, HighlightHandsThePathOfOwnerAndEntityToTheModel)
{
    WzDbEntityPtr p = newEntity(m_otherOwner);
    p->highlight();  // no graphics node: nothing happens
    WzStaticRxObject<RecordingModel> model;
    ModelNode node(&model);
    p->setGsNode(&node);
    p->highlight(true);
    p->highlight(false);
    ASSERT_EQ(model.m_calls.size(), 2u);
    const std::vector<std::pair<WzDbStub*, std::int64_t>> expect{{p->objectId().stub(), 0}, {m_otherOwner.stub(), 0}};
    EXPECT_EQ(model.m_calls[0].first, expect);
    EXPECT_TRUE(model.m_calls[0].second);
    EXPECT_FALSE(model.m_calls[1].second);

    // A non-resident entity is held by the path itself.
    WzDbGsPath loosePath;
    WzDbEntityPtr loose(new WzDbEntity(), kWzAttach);
    loosePath.addNode(loose.get(), 7);
    EXPECT_EQ(loosePath.head()->transientDrawable(), loose.get());
    EXPECT_TRUE(loosePath.head()->persistentDrawableId().isNull());
    EXPECT_EQ(loosePath.head()->selectionMarker(), 7);

    WzStaticRxObject<CountingHighlight> overrule;
    WzDbEntity::desc()->addOverrule(WzDbObject::kHighlightOverrule, &overrule);
    WzRxOverrule::setIsOverruling(true);
    p->highlight(true);
    WzRxOverrule::setIsOverruling(false);
    WzDbEntity::desc()->removeOverrule(WzDbObject::kHighlightOverrule, &overrule);
    EXPECT_EQ(overrule.m_calls, 1);
    // Still the two calls from before: the third highlight ended in the overrule.
    EXPECT_EQ(model.m_calls.size(), 2u);
    // The node is a local object. It is taken off the entity here so that the entity does not keep
    // a pointer to a node that is gone.
    p->setGsNode(nullptr);
}
TEST_F(CommonDataTest, Ac1009DxfKeepsOnlyEntitiesItKnows)
{
    {
        // Writes into a filer that keeps its groups in memory, so the length of codes() tells
        // whether writeDxf() wrote anything. An entity left out at version 16 writes no group at
        // all, and the same object writes again at 17.
        const auto codesWritten = [&](const WzDbObject* p, int version) {
            WzDxfGroupFiler f;
            f.setKind(WzDbFiler::BagFiler);
            f.setDatabase(m_pDb.get());
            f.setFileVersion(version);
            p->writeDxf(&f);
            return f.codes().length();
        };
        const auto make = [&](WzDbClass::Id id) {
            WzDbObjectPtr p = checkedCast<WzDbObject>(wzDbClassDesc(id)->createObject().get());
            m_pDb->addObject(p.get(), m_otherOwner);
            return p;
        };
        const WzDbObjectPtr line = make(WzDbClass::AcDbLine);   // DWG type 19
        const WzDbObjectPtr hatch = make(WzDbClass::AcDbHatch); // DWG type 78
        WzDbEntityPtr plain = newEntity(m_otherOwner);          // no DWG type
        EXPECT_GT(codesWritten(line.get(), 16), 0u);
        EXPECT_EQ(codesWritten(hatch.get(), 16), 0u);
        EXPECT_EQ(codesWritten(plain.get(), 16), 0u);
        EXPECT_GT(codesWritten(hatch.get(), 17), 0u);
        EXPECT_GT(codesWritten(plain.get(), 17), 0u);
    }
}
// Answers two grip points and moves only the point of index 0.
class TwoGrips : public WzDbGripPointsPE
{
public:
    // Reference counting is left empty because the extension is a local object of the test and
    // must not be deleted by a release.
    void addReference() override {}
    void releaseReference() override {}
    WzResult getGripPoints(const WzDbEntity* p, WzArray<WzGePoint3d>& points, WzArray<int>&, WzArray<int>&) override
    {
        // The cast holds because the test asks the extension about a MarkEntity, although it is
        // registered for the whole WzDbEntity class.
        const auto* pMark = static_cast<const MarkEntity*>(p);
        points.append(pMark->m_at);
        points.append(WzGePoint3d(pMark->m_at.x + 1.0, pMark->m_at.y, pMark->m_at.z));
        return eOk;
    }
    WzResult moveGripPointsByIndex(WzDbEntity* p, const WzArray<int>& indices, const WzGeVector3d& offset) override
    {
        auto* pMark = static_cast<MarkEntity*>(p);
        for (int i : indices)
            if (i == 0) pMark->m_at += offset;
        return eOk;
    }
    WzResult getStretchPoints(const WzDbEntity*, WzArray<WzGePoint3d>&) override { return eOk; }
    WzResult moveStretchPointsByIndex(WzDbEntity*, const WzArray<int>&, const WzGeVector3d&) override { return eOk; }
};

// Without an extension an empty index list is refused with eInvalidInput, and a grip move with
// index 0 carries the whole entity: (1, 2, 3) plus (0.5, -2, 4) is (1.5, 0, 7). Stretch points
// have no such fallback and answer eNotImplementedYet.
TEST_F(CommonDataTest, GripBasesAskTheExtensionOrMoveTheWholeEntity)
{
    WzSmartPtr<MarkEntity> mark(new MarkEntity(), kWzAttach);
    WzArray<WzGePoint3d> points;
    WzArray<int> modes, geomIds, none, first;
    first.append(0);
    const WzGeVector3d offset(0.5, -2.0, 4.0);
    EXPECT_EQ(mark->getGripPoints(points, modes, geomIds), eNotImplementedYet);
    EXPECT_EQ(mark->getStretchPoints(points), eNotImplementedYet);
    EXPECT_EQ(mark->moveGripPointsByIndex(none, offset), eInvalidInput);
    EXPECT_TRUE(mark->m_at.isEqualTo(WzGePoint3d(1.0, 2.0, 3.0)));
    EXPECT_EQ(mark->moveGripPointsByIndex(first, offset), eOk);  // the whole entity moves
    EXPECT_TRUE(mark->m_at.isEqualTo(WzGePoint3d(1.5, 0.0, 7.0)));
    EXPECT_EQ(mark->moveStretchPointsByIndex(none, offset), eInvalidInput);
    EXPECT_EQ(mark->moveStretchPointsByIndex(first, offset), eNotImplementedYet);

    // With the class's extension the bases answer through it.
    TwoGrips grips;
    WzDbEntity::desc()->addProtocolExtension(WzDbGripPointsPE::desc(), &grips);
    EXPECT_EQ(mark->getGripPoints(points, modes, geomIds), eOk);
    // The extension appends to the array, so a length of 2 also shows that the refused call
    // further up had left it empty.
    EXPECT_EQ(points.length(), 2u);
    WzArray<int> second;
    second.append(1);
    // Now the index counts. Without the extension the same call would have moved the entity on to
    // (2, -2, 11).
    EXPECT_EQ(mark->moveGripPointsByIndex(second, offset), eOk);  // index 1 is not the point: nothing moves
    EXPECT_TRUE(mark->m_at.isEqualTo(WzGePoint3d(1.5, 0.0, 7.0)));
    // The extension is a local object, so the class has to let go of it before the test ends.
    WzDbEntity::desc()->removeProtocolExtension(WzDbGripPointsPE::desc());
}
} // namespace common_data_test
