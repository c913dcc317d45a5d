// The entities' conversion after a read: plain lines, circles, arcs and
// points in memory with nothing to convert are only marked converted, the
// others are opened and converted as before (an extension dictionary's own
// conversion runs), an erased entity is left alone; while an overrule may
// watch opens, every entity is opened. A block's audit, which asks entities
// in memory for their class without an open, still opens and closes a
// viewport whose close joins it to its layout's lists.

#include "database/audit/NewDatabaseFixture.h"

#include <map>
#include <vector>

#include "database/curves/WzDbArc.h"
#include "database/curves/WzDbCircle.h"
#include "database/curves/WzDbEllipse.h"
#include "database/curves/WzDbLine.h"
#include "database/curves/WzDbPoint.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/layouts/WzDbLayout.h"
#include "database/layouts/WzDbViewport.h"
#include "database/registry/WzDbDatabaseLoading.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/objectmodel/WzDbObjectReactor.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/objects/WzRxOverrule.h"
#include "runtime/versions/WzDwgVersion.h"

namespace compose_entities_test
{
// Counts the opens of the objects it watches, by stub.
class CountingOpens : public WzDbObjectOverrule
{
public:
    bool isApplicable(const WzRxObject*) const override { return true; }
    WzResult open(WzDbObject* pSubject, int mode) override
    {
        ++m_opens[pSubject->objectId().stub()];
        return WzDbObjectOverrule::open(pSubject, mode);
    }
    std::map<const WzDbStub*, int> m_opens;
};

bool converted(const WzDbObjectId& id) { return id.stub()->isSet(WzDbStub::kConverted); }

class ComposeEntitiesTest : public NewDatabaseFixture
{
protected:
    void SetUp() override
    {
        NewDatabaseFixture::SetUp();
        auto pTable = checkedCast<WzDbBlockTable>(m_pDb->blockTableId().openOrThrow(WzDb::kForWrite).get());
        WzSmartPtr<WzDbBlockTableRecord> pBlock = WzDbBlockTableRecord::createObject();
        pBlock->setName(WzString(u"Composed"));
        m_blockId = pTable->add(pBlock.get());
        const auto append = [&](WzDbEntity* pEntity) { return pBlock->appendEntity(pEntity); };

        WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
        pLine->setStartPoint(WzGePoint3d(0.3, -7.0, 2.5));
        pLine->setEndPoint(WzGePoint3d(-4.0, 1e-9, 3.0));
        m_plain.push_back(append(pLine.get()));
        WzSmartPtr<WzDbCircle> pCircle = WzDbCircle::createObject();
        pCircle->setCenter(WzGePoint3d(1.0, 2.0, -3.0));
        pCircle->setNormal(WzGeVector3d(0.0, 0.6, 0.8));
        pCircle->setRadius(1e-6);
        m_plain.push_back(append(pCircle.get()));
        WzSmartPtr<WzDbArc> pArc = WzDbArc::createObject();
        pArc->setRadius(2.0);
        pArc->setStartAngle(0.3);
        pArc->setEndAngle(5.9);
        m_plain.push_back(append(pArc.get()));
        WzSmartPtr<WzDbPoint> pPoint = WzDbPoint::createObject();
        pPoint->setPosition(WzGePoint3d(-1e5, 4.0, 0.0));
        m_plain.push_back(append(pPoint.get()));

        // A line with an extension dictionary: its conversion converts the
        // dictionary too.
        WzSmartPtr<WzDbLine> pHolder = WzDbLine::createObject();
        pHolder->setEndPoint(WzGePoint3d(1.0, 1.0, 1.0));
        m_holder = append(pHolder.get());
        ASSERT_EQ(WzDbObjectImpl::getImpl(pHolder.get())->createExtensionDictionary(pHolder.get()), eOk);
        m_dictionary = pHolder->extensionDictionary();
        ASSERT_FALSE(m_dictionary.isNull());

        // A class off the list: opened as before.
        WzSmartPtr<WzDbEllipse> pEllipse = WzDbEllipse::createObject();
        pEllipse->set(WzGePoint3d(), WzGeVector3d::kZAxis, WzGeVector3d(3.0, 0.0, 0.0), 0.5);
        m_other = append(pEllipse.get());

        WzSmartPtr<WzDbLine> pErased = WzDbLine::createObject();
        pErased->setEndPoint(WzGePoint3d(0.0, 2.0, 0.0));
        m_erased = append(pErased.get());
        ASSERT_EQ(pErased->erase(true), eOk);
    }

    // Every object closed, and none marked converted (objects made in memory
    // carry the mark from the start; a read's objects do not).
    void unmark()
    {
        for (const WzDbObjectId& id : all()) id.stub()->clearFlags(WzDbStub::kConverted);
        m_dictionary.stub()->clearFlags(WzDbStub::kConverted);
    }
    std::vector<WzDbObjectId> all() const
    {
        std::vector<WzDbObjectId> ids = m_plain;
        ids.insert(ids.end(), {m_holder, m_other, m_erased});
        return ids;
    }
    void compose()
    {
        auto pBlock = checkedCast<WzDbBlockTableRecord>(m_blockId.openOrThrow(WzDb::kForWrite).get());
        pBlock->composeEntitiesForLoad(0, dwgCode(WzDwgVersion::R2018));
    }
    void expectComposed()
    {
        for (const WzDbObjectId& id : m_plain) EXPECT_TRUE(converted(id));
        EXPECT_TRUE(converted(m_holder));
        EXPECT_TRUE(converted(m_dictionary));
        EXPECT_TRUE(converted(m_other));
        EXPECT_FALSE(converted(m_erased));
        // Nothing live is left open or marked changed by the conversion.
        for (const WzDbObjectId& id : all())
            if (const WzDbObject* pObject = id.stub()->realObject(); pObject && !id.isErased())
            {
                EXPECT_FALSE(WzDbObjectImpl::getImpl(pObject)->isSet(WzDbObjectImpl::kOpenStateMask));
            }
    }

    WzDbObjectId m_blockId;
    std::vector<WzDbObjectId> m_plain;
    WzDbObjectId m_holder, m_dictionary, m_other, m_erased;
};

TEST_F(ComposeEntitiesTest, PlainEntitiesAreMarkedAndTheOthersOpenedUnlessOverruled)
{
    WzStaticRxObject<CountingOpens> counting;
    WzRxClass* watched[] = {WzDbLine::desc(), WzDbCircle::desc(), WzDbArc::desc(), WzDbPoint::desc(),
                            WzDbEllipse::desc()};
    for (WzRxClass* pClass : watched) ASSERT_TRUE(pClass->addOverrule(WzDbObject::kObjectOverrule, &counting));

    unmark();
    compose();
    expectComposed();

    // An overrule may watch opens: every live entity is opened once for the
    // conversion, with the same result.
    unmark();
    WzRxOverrule::setIsOverruling(true);
    compose();
    WzRxOverrule::setIsOverruling(false);
    expectComposed();
    for (const WzDbObjectId& id : m_plain) EXPECT_EQ(counting.m_opens[id.stub()], 1);
    EXPECT_EQ(counting.m_opens[m_holder.stub()], 1);
    EXPECT_EQ(counting.m_opens[m_other.stub()], 1);

    for (WzRxClass* pClass : watched) pClass->removeOverrule(WzDbObject::kObjectOverrule, &counting);
}

// A block's audit asks the entities in memory for their class without an
// open, but a viewport switched on while its file was read joins its
// layout's lists at its next close outside the read: the audit's look at it
// is that close, as before.
class BlockAuditInMemoryTest : public NewDatabaseFixture
{
};

TEST_F(BlockAuditInMemoryTest, AViewportSwitchedOnDuringTheReadJoinsItsLayoutAtTheAudit)
{
    const WzDbObjectId spaceId = m_pDb->paperSpaceBlockId();
    WzDbObjectId layoutId, viewportId;
    {
        auto pSpace = checkedCast<WzDbBlockTableRecord>(spaceId.openOrThrow(WzDb::kForWrite).get());
        layoutId = pSpace->getLayoutId();
        WzSmartPtr<WzDbViewport> pViewport = WzDbViewport::createObject();
        pViewport->setCenterPoint(WzGePoint3d(5.0, 5.0, 0.0));
        pViewport->setWidth(4.0);
        pViewport->setHeight(3.0);
        pViewport->setOff();
        WzDbDatabaseLoading::setReadingFile(m_pDb.get(), true);
        viewportId = pSpace->appendEntity(pViewport.get());
        // The lists as a file gave them, in step and without the viewport.
        {
            const WzDbObjectPtr pLayout = layoutId.openOrThrow(WzDb::kForWrite);
            auto* pLists = static_cast<WzDbLayoutImpl*>(WzDbObjectImpl::getImpl(pLayout.get()));
            pLists->m_listA.setLogicalLength(0);
            pLists->m_listB.setLogicalLength(0);
        }
        pViewport->setOn();
    }
    WzDbDatabaseLoading::setReadingFile(m_pDb.get(), false);
    const auto listed = [&] {
        const WzDbObjectPtr pLayout = layoutId.openOrThrow(WzDb::kForRead);
        return checkedCast<WzDbLayout>(pLayout.get())->viewportIds().contains(viewportId);
    };
    ASSERT_FALSE(listed());
    WzDbAuditInfo report;
    report.setFixErrors(false);
    spaceId.openOrThrow(WzDb::kForRead)->audit(&report);
    EXPECT_TRUE(listed());
}
} // namespace compose_entities_test
