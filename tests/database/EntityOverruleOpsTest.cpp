// The overrulable entity operations of the sub-entity, osnap, properties and
// grip-data kinds and the intersections: their base answers, the protocol
// extensions the bases ask, the first applicable overrule answering alone
// and handing on, the linestyle-modifier answer of the attribute step and the
// world draw of entities with graphics data.

#include "CommonDataFixture.h"

#include <string>
#include <vector>

#include "database/entities/WzDbEntityOverrules.h"
#include "database/objectmodel/WzDbObjectReactor.h"
#include "database/proxies/WzDbEntityWithGrDataPE.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGeScale3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "geometry/surfaces/WzGePlane.h"
#include "gi/WzGiDummyDraw.h"
#include "gi/WzGiSubEntityTraits.h"
#include "runtime/objects/WzRxOverrule.h"

namespace entity_overrule_ops_test
{
// The common data fixture with the overrule and extension classes these
// operations use.
class EntityOverruleOpsTest : public common_data_test::CommonDataTest
{
protected:
    // The base suite is set up first and the extra classes are registered on top of it.
    // TearDownTestSuite runs the other way round, so the extras go before the classes they were
    // added to.
    static void SetUpTestSuite()
    {
        CommonDataTest::SetUpTestSuite();
        s_classes.registerMissing(kExtra);
    }
    static void TearDownTestSuite()
    {
        s_classes.unregister();
        CommonDataTest::TearDownTestSuite();
    }
    // Static because the suite functions are static: one registration serves the whole suite, and
    // TearDownTestSuite must undo it through this same object.
    static inline common_data_test::SuiteClasses s_classes;
    // The overrule and extension classes whose descriptors or objects the tests below use. A test
    // that brings in a further such class needs its id here too.
    static constexpr WzDbClass::Id kExtra[] = {WzDbClass::WzDbOsnapOverrule, WzDbClass::WzDbSubentityOverrule,
                                               WzDbClass::WzDbPropertiesOverrule, WzDbClass::WzDbGeometryOverrule,
                                               WzDbClass::WzDbEntityIntersectionPE, WzDbClass::WzDbDgnLSModifiersPE,
                                               WzDbClass::WzDbEntityWithGrDataPE};
};

// A scaling by 2 differs from the identity that the base writes, so a caller can tell the
// overrule's transform from the base's.
WzGeMatrix3d doubled()
{
    WzGeMatrix3d m;
    m.setToScaling(WzGeScale3d(2.0, 2.0, 2.0));
    return m;
}

// An entity that counts its listings.
class ListedEntity : public WzDbEntity
{
public:
    // The overridden method is const, so the counter it raises has to be mutable.
    void subList() const override { ++m_listed; }
    mutable int m_listed = 0;
};

// A grip-points extension that gives only the forms it must.
class PlainGrips : public WzDbGripPointsPE
{
public:
    // These four answer eOk and leave their arrays untouched. The osnap and grip-data forms stay
    // inherited, so a call to one of them shows the extension's default answer.
    WzResult getGripPoints(const WzDbEntity*, WzArray<WzGePoint3d>&, WzArray<int>&, WzArray<int>&) override
    {
        return eOk;
    }
    WzResult moveGripPointsByIndex(WzDbEntity*, const WzArray<int>&, const WzGeVector3d&) override { return eOk; }
    WzResult getStretchPoints(const WzDbEntity*, WzArray<WzGePoint3d>&) override { return eOk; }
    WzResult moveStretchPointsByIndex(WzDbEntity*, const WzArray<int>&, const WzGeVector3d&) override { return eOk; }
};

// One that also snaps to the pick point moved by the insertion and has one
// grip per sub-entity path.
class FullGrips : public PlainGrips
{
public:
    WzResult getOsnapPointsWithInsert(const WzDbEntity*, int mode, std::int64_t, const WzGePoint3d& pick,
                                      const WzGePoint3d&, const WzGeMatrix3d&, WzArray<WzGePoint3d>& points,
                                      const WzGeMatrix3d& insertion) override
    {
        // The pick point is const, so a copy is transformed. The point is appended before the mode
        // is looked at, so a call that answers eInvalidInput still leaves one point behind.
        points.append(WzGePoint3d(pick).transformBy(insertion));
        return mode == 1 ? eOk : eInvalidInput;
    }
    WzResult getOsnapPoints(const WzDbEntity*, int, std::int64_t, const WzGePoint3d& pick, const WzGePoint3d&,
                            const WzGeMatrix3d&, WzArray<WzGePoint3d>& points) override
    {
        points.append(pick);
        return eOk;
    }
    WzResult gripPointsForSubentity(const WzDbEntity*, const WzDbSubentityPath&, WzDbGripDataPtrArray& grips, double,
                                    int, const WzGeVector3d&, int) override
    {
        // Hands out the address of the extension's own grip, so a test can recognise it by pointer
        // and follow its moves through m_grip.
        grips.append(&m_grip);
        return eOk;
    }
    WzResult moveGripPointsForSubentity(WzDbEntity*, const WzDbSubentityPathArray& paths, const WzArray<void*>&,
                                        const WzGeVector3d& offset, int) override
    {
        // Scales the offset by the number of paths, so the grip's final place tells how many paths
        // arrived: two paths move it by twice the offset.
        m_grip.setGripPoint(m_grip.gripPoint() + offset * double(paths.length()));
        return eOk;
    }
    WzResult getGripPointArray(const WzDbEntity*, WzDbGripDataPtrArray& grips, double, int, const WzGeVector3d&,
                               int) override
    {
        grips.append(&m_grip);
        return eOk;
    }
    WzResult moveGripPoints(WzDbEntity*, const WzArray<void*>& appData, const WzGeVector3d& offset, int) override
    {
        // Refuses before anything moves, so a rejected call adds nothing to the grip's final
        // position.
        if (appData.isEmpty()) return eInvalidInput;
        m_grip.setGripPoint(m_grip.gripPoint() + offset);
        return eOk;
    }
    WzDbGripData m_grip{WzGePoint3d(1.0, 2.0, 3.0)};
};

// Intersections with the other entity answered as one point on the plane.
class OnePointIntersections : public WzDbEntityIntersectionPE
{
public:
    WzResult intersectWithProjected(const WzDbEntity*, const WzDbEntity* pOther, int type, const WzGePlane& plane,
                                    WzArray<WzGePoint3d>& points, std::int64_t, std::int64_t) override
    {
        points.append(plane.pointOnPlane());
        // Echoes the intersection type as the result code, so type 2 comes back as WzResult(2) and
        // proves the argument got through. A null other entity gives eInvalidInput, though the
        // point has been appended by then.
        return pOther ? WzResult(type) : eInvalidInput;
    }
    WzResult intersectWith(const WzDbEntity*, const WzDbEntity* pOther, int type, WzArray<WzGePoint3d>& points,
                           std::int64_t thisMarker, std::int64_t otherMarker) override
    {
        // Puts the two markers into x and y, so markers passed in the wrong order would show up as
        // swapped coordinates.
        points.append(WzGePoint3d(double(thisMarker), double(otherMarker), 0.0));
        return pOther ? WzResult(type) : eInvalidInput;
    }
};

TEST_F(EntityOverruleOpsTest, OverrulableOperationsAnswerTheirBasesWithoutExtensions)
{
    WzDbEntityPtr p = newEntity(m_otherOwner);
    WzDbSubentityPathArray paths;
    paths.append(WzDbSubentityPath());
    const WzDbSubentityPath path;
    WzGeExtents3d box;
    WzArray<std::int64_t> markers;
    WzDbSubentityPathArray found;
    const WzRxClass* pClass = nullptr;
    WzDbGripDataPtrArray grips;
    WzArray<void*> appData;
    WzArray<WzGePoint3d> points;
    const WzGeVector3d offset(1.0, 0.0, 0.0);
    const WzGeMatrix3d shift = WzGeMatrix3d::translation(offset);
    // The calls run in order while this list is being built, and all of them share the output
    // arrays declared above. The check after the loop that those arrays are empty therefore covers
    // the whole table.
    const std::vector<std::pair<std::string, WzResult>> answers{
        {"op1", p->subentityOperation1(paths)},
        {"op2", p->subentityOperation2(paths)},
        {"op3", p->subentityOperation3(paths, shift)},
        {"op4", p->subentityOperation4(path, box)},
        {"op5", p->subentityOperation5(1, 7, WzGePoint3d::kOrigin, shift, found)},
        {"op6", p->subentityOperation6(path, markers)},
        {"op8", p->subentityOperation8(path, pClass)},
        {"subentity grips", p->gripPointsForSubentity(path, grips, 1.0, 3, offset, 0)},
        {"move subentity grips", p->moveGripPointsForSubentity(paths, appData, offset, 0)},
        {"grip array", p->getGripPointArray(grips, 1.0, 3, offset, 0)},
        {"move grips", p->moveGripPoints(appData, offset, 0)},
        {"osnap", p->getOsnapPoints(1, 0, WzGePoint3d::kOrigin, WzGePoint3d::kOrigin, shift, points)},
        {"osnap insert",
         p->getOsnapPointsWithInsert(1, 0, WzGePoint3d::kOrigin, WzGePoint3d::kOrigin, shift, points, shift)},
        {"intersect", p->intersectWith(p.get(), 0, points)},
        {"intersect projected", p->intersectWithProjected(p.get(), 0, WzGePlane::kXYPlane, points)},
    };
    for (const auto& [name, answer] : answers)
    {
        // The expected code is chosen by the entry's name: "move grips" or "osnap insert" expects
        // eNotImplementedYet, while "op4" expects eNotApplicable. Renaming or adding an entry can
        // change what is expected of it.
        const bool extensionForm = name.find("grip") != std::string::npos || name.find("osnap") != std::string::npos ||
                                   name.find("intersect") != std::string::npos;
        EXPECT_EQ(answer, extensionForm ? eNotImplementedYet : eNotApplicable) << name;
    }
    EXPECT_TRUE(grips.isEmpty() && points.isEmpty() && found.isEmpty() && markers.isEmpty());
    EXPECT_EQ(p->subentityAsEntity(path), nullptr);
    EXPECT_TRUE(p->isContentSnappable());
    // Starts as a translation on purpose: the identity found afterwards shows that the base writes
    // the matrix even though it answers eNotApplicable.
    WzGeMatrix3d compound = shift;
    EXPECT_EQ(p->getCompoundObjectTransform(compound), eNotApplicable);
    EXPECT_TRUE(compound.isEqualTo(WzGeMatrix3d::kIdentity));
    p->subentityOperation7(path, 2);  // does nothing
    // This call and the next give no result to compare; they only have to return with no extension
    // and no overrule present.
    p->gripStatusChanged(1);
    p->list();
}

TEST_F(EntityOverruleOpsTest, OverrulableBasesAnswerThroughTheClassExtensions)
{
    WzDbEntityPtr p = newEntity(m_otherOwner);
    // Extensions are added to the class descriptor, not to one entity. The descriptor outlives
    // this test while the extensions are locals, so each is removed before the test ends.
    WzRxClass* pClass = WzDbEntity::desc();
    const WzGePoint3d pick(2.0, -1.0, 0.5);
    const WzGeVector3d offset(0.5, 0.25, -1.0);
    const WzGeMatrix3d insertion = WzGeMatrix3d::translation(WzGeVector3d(10.0, 0.0, 0.0));
    WzArray<WzGePoint3d> points;
    WzDbGripDataPtrArray grips;
    WzArray<void*> appData;

    // An extension without the optional forms still answers 3 for them.
    WzStaticRxObject<PlainGrips> plain;
    pClass->addProtocolExtension(WzDbGripPointsPE::desc(), &plain);
    EXPECT_EQ(p->getOsnapPoints(1, 0, pick, pick, insertion, points), eNotImplementedYet);
    EXPECT_EQ(p->getGripPointArray(grips, 1.0, 3, offset, 0), eNotImplementedYet);
    // The full extension goes in under the same key, so the plain one has to leave first.
    pClass->removeProtocolExtension(WzDbGripPointsPE::desc());

    WzStaticRxObject<FullGrips> full;
    pClass->addProtocolExtension(WzDbGripPointsPE::desc(), &full);
    EXPECT_EQ(p->getOsnapPointsWithInsert(1, 0, pick, pick, WzGeMatrix3d::kIdentity, points, insertion), eOk);
    EXPECT_EQ(p->getOsnapPointsWithInsert(2, 0, pick, pick, WzGeMatrix3d::kIdentity, points, insertion),
              eInvalidInput);  // the extension's own answer passes through
    EXPECT_EQ(p->getOsnapPoints(1, 0, pick, pick, WzGeMatrix3d::kIdentity, points), eOk);
    // Two points come from the calls with an insertion, the failing one included, and one from the
    // plain osnap call. The earlier call on the plain extension added none.
    ASSERT_EQ(points.length(), 3u);
    // The pick point (2, -1, 0.5) moved by the insertion's 10 along x.
    EXPECT_TRUE(points[0].isEqualTo(WzGePoint3d(12.0, -1.0, 0.5)));
    EXPECT_TRUE(points[2].isEqualTo(pick));
    EXPECT_EQ(p->getGripPointArray(grips, 1.0, 3, offset, 0), eOk);
    EXPECT_EQ(p->gripPointsForSubentity(WzDbSubentityPath(), grips, 1.0, 3, offset, 0), eOk);
    // One grip from the array form and one from the sub-entity form; the second call appends to
    // what the first left.
    ASSERT_EQ(grips.length(), 2u);
    EXPECT_EQ(grips[0], &full.m_grip);
    EXPECT_EQ(p->moveGripPoints(appData, offset, 0), eInvalidInput);
    // The extension only checks that the array is not empty, so any pointer will do here.
    appData.append(&full);
    EXPECT_EQ(p->moveGripPoints(appData, offset, 0), eOk);
    WzDbSubentityPathArray two;
    two.append(WzDbSubentityPath());
    two.append(WzDbSubentityPath());
    // Two paths move the grip by (1.0, 0.5, -2.0). With the (0.5, 0.25, -1.0) of the successful
    // move above, it goes from (1, 2, 3) to (2.5, 2.75, 0).
    EXPECT_EQ(p->moveGripPointsForSubentity(two, appData, offset, 0), eOk);
    // One move by the offset, then one per path: three offsets in all.
    EXPECT_TRUE(full.m_grip.gripPoint().isEqualTo(WzGePoint3d(1.0, 2.0, 3.0) + offset * 3.0));
    pClass->removeProtocolExtension(WzDbGripPointsPE::desc());

    WzDbEntityPtr pOther = newEntity(m_otherOwner);
    WzStaticRxObject<OnePointIntersections> intersections;
    pClass->addProtocolExtension(WzDbEntityIntersectionPE::desc(), &intersections);
    // Drops the three osnap points, so that the count below covers the intersections alone.
    points.setLogicalLength(0);
    EXPECT_EQ(p->intersectWith(pOther.get(), 2, points, 5, 9), WzResult(2));
    const WzGePlane plane(WzGePoint3d(0.0, 0.0, 4.0), WzGeVector3d(0.0, 0.0, 1.0));
    // The null entity is handed to the extension, whose own eInvalidInput comes back. Its point
    // still arrives, and z = 4 shows that it was taken from the plane given here.
    EXPECT_EQ(p->intersectWithProjected(nullptr, 1, plane, points), eInvalidInput);
    ASSERT_EQ(points.length(), 2u);
    EXPECT_TRUE(points[0].isEqualTo(WzGePoint3d(5.0, 9.0, 0.0)));
    EXPECT_DOUBLE_EQ(points[1].z, 4.0);
    pClass->removeProtocolExtension(WzDbEntityIntersectionPE::desc());
}

// Records which overrule answered; hands on when told to.
class RecordingOsnap : public WzDbOsnapOverrule
{
public:
    // Both overrules write into one log owned by the test, which therefore shows the order in
    // which they were reached.
    explicit RecordingOsnap(std::vector<std::string>* pLog, std::string name) : m_pLog(pLog), m_name(std::move(name)) {}
    bool isApplicable(const WzRxObject*) const override { return true; }
    bool isContentSnappable(const WzDbEntity* p) override
    {
        m_pLog->push_back(m_name);
        // Calling the base class method is what hands the question on to the next overrule or,
        // after the last, to the entity. The answer false differs from the entity's own true, so
        // it shows who answered.
        return m_passOn ? WzDbOsnapOverrule::isContentSnappable(p) : false;
    }
    std::vector<std::string>* m_pLog;
    std::string m_name;
    bool m_passOn = false;
};

class RecordingSubentity : public WzDbSubentityOverrule
{
public:
    bool isApplicable(const WzRxObject*) const override { return true; }
    void subentityAsEntity(WzSmartPtr<WzDbEntity>& result, const WzDbEntity* p, const WzDbSubentityPath&) override
    {
        // The entity arrives as const but the result pointer is not, hence the cast. Returning the
        // entity itself is easy to tell from the base's null.
        result = const_cast<WzDbEntity*>(p);
    }
    WzResult getCompoundObjectTransform(const WzDbEntity*, WzGeMatrix3d& xform) override
    {
        xform = doubled();
        return eOk;
    }
};

class CountingProperties : public WzDbPropertiesOverrule
{
public:
    bool isApplicable(const WzRxObject*) const override { return true; }
    void list(const WzDbEntity* p) override
    {
        ++m_calls;
        // Without this call the entity's own subList would not be reached and the listing would
        // end at the overrule.
        WzDbPropertiesOverrule::list(p);
    }
    int m_calls = 0;
};

TEST_F(EntityOverruleOpsTest, FirstApplicableOverruleOfAKindAnswersAndMayHandOn)
{
    WzDbEntityPtr p = newEntity(m_otherOwner);
    WzRxClass* pClass = WzDbEntity::desc();
    std::vector<std::string> log;
    WzStaticRxObject<RecordingOsnap> first(&log, "first"), second(&log, "second");
    WzStaticRxObject<RecordingSubentity> subentity;
    // The order of adding matters to the log checks below: "first" is added first and is asked
    // first.
    ASSERT_TRUE(pClass->addOverrule(WzDbObject::kOsnapOverrule, &first));
    ASSERT_TRUE(pClass->addOverrule(WzDbObject::kOsnapOverrule, &second));
    ASSERT_TRUE(pClass->addOverrule(WzDbObject::kSubentityOverrule, &subentity));

    // Off: the bases answer.
    EXPECT_TRUE(p->isContentSnappable());
    EXPECT_EQ(p->subentityAsEntity(WzDbSubentityPath()), nullptr);
    EXPECT_TRUE(log.empty());

    // One static switch turns overruling on for all the kinds added above. It is switched off
    // again near the end, so that later tests start from the bases.
    WzRxOverrule::setIsOverruling(true);
    EXPECT_FALSE(p->isContentSnappable());
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));
    first.m_passOn = true;
    EXPECT_FALSE(p->isContentSnappable());  // the second answers after the first
    second.m_passOn = true;
    EXPECT_TRUE(p->isContentSnappable());  // then the base
    // The log keeps growing across the calls: one entry from the first question, then two from
    // each of the next two.
    EXPECT_EQ(log, (std::vector<std::string>{"first", "first", "second", "first", "second"}));
    EXPECT_EQ(p->subentityAsEntity(WzDbSubentityPath()), p);
    WzGeMatrix3d xform;
    EXPECT_EQ(p->getCompoundObjectTransform(xform), eOk);
    EXPECT_TRUE(xform.isEqualTo(doubled()));
    // Kinds with no overrule registered still answer by their bases.
    WzDbSubentityPathArray paths;
    EXPECT_EQ(p->subentityOperation1(paths), eNotApplicable);

    // Listing: the overrule hands on to the entity's own listing.
    WzSmartPtr<ListedEntity> pListed(new ListedEntity(), kWzAttach);
    WzStaticRxObject<CountingProperties> properties;
    ASSERT_TRUE(pClass->addOverrule(WzDbObject::kPropertiesOverrule, &properties));
    pListed->list();
    EXPECT_EQ(properties.m_calls, 1);
    EXPECT_EQ(pListed->m_listed, 1);

    WzRxOverrule::setIsOverruling(false);
    // With overruling off the overrule stays registered but is passed by: its count stays at 1
    // while the entity's listing count rises to 2.
    pListed->list();
    EXPECT_EQ(properties.m_calls, 1);
    EXPECT_EQ(pListed->m_listed, 2);
    // The overrules are locals of this test, so each has to leave the class descriptor before they
    // are destroyed.
    pClass->removeOverrule(WzDbObject::kPropertiesOverrule, &properties);
    pClass->removeOverrule(WzDbObject::kSubentityOverrule, &subentity);
    pClass->removeOverrule(WzDbObject::kOsnapOverrule, &second);
    pClass->removeOverrule(WzDbObject::kOsnapOverrule, &first);
}

// Answers as told and counts the questions.
class SwitchedModifiers : public WzDbDgnLSModifiersPE
{
public:
    bool hasLinestyleModifiers(const WzDbEntity*, const WzGiSubEntityTraits*) override
    {
        ++m_asked;
        return m_answer;
    }
    bool m_answer = true;
    int m_asked = 0;
};

TEST_F(EntityOverruleOpsTest, LinestyleModifierAnswerIsAskedOnceAndKeptUntilModified)
{
    WzDbEntityPtr p = newEntity(m_otherOwner);
    WzDbEntityImpl* pImpl = implOf(p.get());
    WzStaticRxObject<SwitchedModifiers> modifiers;
    WzDbEntity::desc()->addProtocolExtension(WzDbDgnLSModifiersPE::desc(), &modifiers);
    WzStaticRxObject<WzGiDummySubEntityTraits> traits;
    // Reads the flags anew at each call and masks out the rest, so other entity flags cannot
    // disturb the comparisons.
    const auto bits = [&] {
        return pImpl->m_entityFlags & (WzDbEntityImpl::kLinestyleAnswerCached | WzDbEntityImpl::kHasLinestyleModifiers);
    };

    // Without extended data the extension is not asked: no modifiers.
    p->setAttributes(&traits);
    EXPECT_EQ(modifiers.m_asked, 0);
    // The cached bit alone stands for a kept "no"; both bits together stand for a kept "yes".
    EXPECT_EQ(bits(), WzDbEntityImpl::kLinestyleAnswerCached);
    p->setAttributes(&traits);
    EXPECT_EQ(modifiers.m_asked, 0);

    // With extended data (setting it modifies, which drops the kept answer).
    p->setXData(common_data_test::chain({WzResBuf::newStringBuffer(1001, WzString(u"ACAD")),
                                         WzResBuf::newInt16Buffer(1070, 1)})
                    .get());
    EXPECT_EQ(bits(), 0);
    // The flags are clear and extended data is present, so this step asks the extension once and
    // keeps its yes.
    p->setAttributes(&traits);
    EXPECT_EQ(modifiers.m_asked, 1);
    EXPECT_EQ(bits(), WzDbEntityImpl::kLinestyleAnswerCached | WzDbEntityImpl::kHasLinestyleModifiers);
    // A kept yes is asked again; a no then clears it and is kept.
    modifiers.m_answer = false;
    p->setAttributes(&traits);
    EXPECT_EQ(modifiers.m_asked, 2);
    EXPECT_EQ(bits(), WzDbEntityImpl::kLinestyleAnswerCached);
    // A kept no is final until the entity is modified, so the count stays at 2 although extended
    // data is still there.
    p->setAttributes(&traits);
    EXPECT_EQ(modifiers.m_asked, 2);
    WzDbEntity::desc()->removeProtocolExtension(WzDbDgnLSModifiersPE::desc());
}

// Draws entities by answering for them.
class AnsweringGrData : public WzDbEntityWithGrDataPE
{
public:
    bool worldDraw(WzDbEntity* pEntity, WzGiWorldDraw*) override
    {
        m_pDrawn = pEntity;
        // False is the opposite of what an entity answers without an extension, so the result
        // alone shows that the extension was used.
        return false;
    }
    WzDbEntity* m_pDrawn = nullptr;
};

TEST_F(EntityOverruleOpsTest, EntitiesWithGraphicsDataAreDrawnByTheirExtension)
{
    WzDbEntityPtr p = newEntity(m_otherOwner);
    // A null world draw is enough, since nothing on this path draws through it.
    EXPECT_TRUE(p->worldDrawForward(nullptr));
    // A placeholder object of the extension's class draws nothing either.
    const WzRxObjectPtr pPlaceholder = WzDbEntityWithGrDataPE::desc()->createObject();
    ASSERT_TRUE(pPlaceholder);
    WzDbEntity::desc()->addProtocolExtension(WzDbEntityWithGrDataPE::desc(), pPlaceholder.get());
    EXPECT_TRUE(p->worldDrawForward(nullptr));
    WzDbEntity::desc()->removeProtocolExtension(WzDbEntityWithGrDataPE::desc());
    WzStaticRxObject<AnsweringGrData> drawer;
    WzDbEntity::desc()->addProtocolExtension(WzDbEntityWithGrDataPE::desc(), &drawer);
    EXPECT_FALSE(p->worldDrawForward(nullptr));
    EXPECT_EQ(drawer.m_pDrawn, p.get());
    WzDbEntity::desc()->removeProtocolExtension(WzDbEntityWithGrDataPE::desc());
    // The answer is true again, which shows that removing the extension restored the entity's own
    // behaviour.
    EXPECT_TRUE(p->worldDrawForward(nullptr));  // nothing drawn, no viewport needed
}
} // namespace entity_overrule_ops_test
