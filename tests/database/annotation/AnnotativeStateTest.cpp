// The annotative state a database answers: the scale of the current space,
// DIMANNO through the annotative extension of dimension styles, and
// MLEADERSCALE beside an annotative current multileader style.

#include "../audit/NewDatabaseFixture.h"

#include "database/annotation/WzDbAnnotativeObjectPE.h"
#include "database/annotation/WzDbObjectContext.h"
#include "database/annotation/WzDbScale.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/audit/WzDbDatabaseAudit.h"
#include "database/dimensions/WzDbDimStyleTableRecord.h"
#include "database/header/WzSysVarErrors.h"
#include "database/layouts/WzDbLayout.h"
#include "database/layouts/WzDbViewport.h"
#include "database/objects/WzDbDictionary.h"
#include "database/scene/WzDbMLeaderStyle.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/sysvars/WzSysVarRegistry.h"
#include "runtime/values/WzResBuf.h"

namespace annotative_state_test
{
using wztest::narrow;
using wztest::thrownCode;

// Each test starts from a new database held in m_pDb and walks it through a sequence of states, so
// the order of the statements within a test matters. The two helpers cover what the tests repeat:
// making a multileader style to set as current, and reading DIMANNO.
class AnnotativeStateTest : public NewDatabaseFixture
{
protected:
    // Returns the id under which the style dictionary stored the new style, ready for
    // setCMLEADERSTYLE. The annotative flag is set first, while the style is still outside the
    // database.
    WzDbObjectId addMLeaderStyle(const char16_t* name, bool annotative)
    {
        WzSmartPtr<WzDbMLeaderStyle> pStyle = WzDbMLeaderStyle::createObject();
        pStyle->setAnnotative(annotative);
        const WzDbObjectId dictId = m_pDb->mleaderStyleDictionaryId(true);
        return checkedCast<WzDbDictionary>(dictId.openOrThrow(WzDb::kForWrite).get())->setAt(WzString(name), pStyle.get());
    }
    // Goes through the system variable table by name, so the tests check that path beside the
    // direct call isDimStyleAnnotative().
    bool dimanno() { return getSysVarByName(m_pDb.get(), WzString(u"DIMANNO"))->boolValue(); }
};

TEST_F(AnnotativeStateTest, MleaderScaleBesideAnAnnotativeStyle)
{
    EXPECT_THROW(m_pDb->setMLEADERSCALE(-1.0), WzError_InvalidSysvarValue);
    m_pDb->setMLEADERSCALE(2.0);
    EXPECT_EQ(m_pDb->getMLEADERSCALE(), 2.0);

    m_pDb->setCMLEADERSTYLE(addMLeaderStyle(u"Anno", true));
    // The value is read back instead of assumed to be 2.0, so the check after the refused 3.0
    // holds whatever switching the style did to it.
    const double before = m_pDb->getMLEADERSCALE();
    EXPECT_THROW(m_pDb->setMLEADERSCALE(3.0), WzError_InvalidSysvarValue);
    EXPECT_EQ(m_pDb->getMLEADERSCALE(), before);
    // Zero is the value an annotative style accepts: 3.0 was refused above, 0.0 goes in.
    m_pDb->setMLEADERSCALE(0.0);
    EXPECT_EQ(m_pDb->getMLEADERSCALE(), 0.0);

    // A drawing that holds 2 beside it: the audit reports it and fixes it to
    // 0, which a second audit accepts.
    m_pDb->impl()->m_MLEADERSCALE = 2.0;
    for (int run : {1, 2})
    {
        SCOPED_TRACE(run);
        // A new report for each run keeps the counts apart: 1 for the run that fixes, 0 for the
        // one after it.
        WzDbAuditInfo report;
        report.setFixErrors(true);
        auditDatabaseHeader(m_pDb.get(), &report);
        EXPECT_EQ(report.errorCount(), run == 1 ? 1 : 0);
        EXPECT_EQ(m_pDb->getMLEADERSCALE(), 0.0);
    }

    // A plain current style takes any scale again.
    m_pDb->setCMLEADERSTYLE(addMLeaderStyle(u"Plain", false));
    m_pDb->setMLEADERSCALE(4.0);
    EXPECT_EQ(m_pDb->getMLEADERSCALE(), 4.0);
}

TEST_F(AnnotativeStateTest, DimannoFollowsTheAnnotativeExtensionOfDimensionStyles)
{
    // No extension registered for dimension style records: false.
    EXPECT_FALSE(m_pDb->isDimStyleAnnotative());
    EXPECT_FALSE(dimanno());
    // Writing 1 by name is refused as well, with an error code and not by silently ignoring the
    // value.
    EXPECT_EQ(thrownCode([&] {
                  setSysVarByName(m_pDb.get(), WzString(u"DIMANNO"), WzResBuf::newInt16Buffer(5003, 1).get());
              }),
              eNotApplicable);

    WzRxClass* pClass = WzDbDimStyleTableRecord::desc();
    pClass->addProtocolExtension(WzDbAnnotativeObjectPE::desc(), wzAnnotativeStylePE());
    const auto* pExtension = static_cast<const WzDbAnnotativeObjectPE*>(wzAnnotativeStylePE());
    // Registering the extension is not enough: the current style has not been made annotative yet.
    EXPECT_FALSE(dimanno());
    {
        // The inner block lets go of the style opened for write before dimanno() has to read it.
        const WzDbObjectPtr pStyle = m_pDb->getDIMSTYLE().openOrThrow(WzDb::kForWrite);
        EXPECT_EQ(pExtension->setAnnotative(pStyle.get(), true), eOk);
    }
    // The answer is kept in a local so that the extension can come off first. It is registered on
    // the class descriptor and not on this database, so left in place it would reach into other
    // tests.
    const bool annotative = dimanno();
    pClass->removeProtocolExtension(WzDbAnnotativeObjectPE::desc());
    EXPECT_TRUE(annotative);
    // The style still carries its flag, yet the answer is false again: it takes both the extension
    // and the flag.
    EXPECT_FALSE(m_pDb->isDimStyleAnnotative());
}

TEST_F(AnnotativeStateTest, TheCurrentSpaceAnswersItsViewportsScale)
{
    ASSERT_TRUE(m_pDb->resolveCannoscale());
    EXPECT_EQ(narrow(m_pDb->currentSpaceAnnotationScale()->name()), "1:1");

    // Paper space with a viewport that carries "1:2".
    ASSERT_EQ(m_pDb->setTILEMODE(false), eOk);
    // Going to paper space alone changes nothing, since no viewport with a scale is current there
    // yet.
    EXPECT_EQ(narrow(m_pDb->currentSpaceAnnotationScale()->name()), "1:1");
    WzSmartPtr<WzDbViewport> pViewport = WzDbViewport::createObject();
    // The viewport joins the paper space block first, so it is in the database and has an id
    // before it gets a scale and becomes current.
    checkedCast<WzDbBlockTableRecord>(m_pDb->paperSpaceBlockId().openOrThrow(WzDb::kForWrite).get())
        ->appendEntity(pViewport.get());
    const WzDbObjectContextPtr pHalf = annotationScaleCollection(m_pDb.get())->getContext(WzString(u"1:2"));
    ASSERT_TRUE(pHalf);
    ASSERT_EQ(pViewport->setAnnotationScale(tryCast<WzDbAnnotationScale>(pHalf.get()).get()), eOk);
    // The id is taken before the pointer is released, because it is the one handle on the viewport
    // left for the layout.
    const WzDbObjectId viewportId = pViewport->objectId();
    pViewport.release();
    // This is the step that changes the answer from "1:1" to "1:2": the layout now names the
    // viewport that carries the scale.
    checkedCast<WzDbLayout>(m_pDb->currentLayoutId().openOrThrow(WzDb::kForWrite).get())->setCurrentViewport(viewportId);
    EXPECT_EQ(narrow(m_pDb->currentSpaceAnnotationScale()->name()), "1:2");
    // The database's own scale stays.
    EXPECT_EQ(narrow(m_pDb->resolveCannoscale()->name()), "1:1");
    // Back in model space the database's scale answers.
    ASSERT_EQ(m_pDb->setTILEMODE(true), eOk);
    EXPECT_EQ(narrow(m_pDb->currentSpaceAnnotationScale()->name()), "1:1");
}

TEST_F(AnnotativeStateTest, CannoscaleInPaperSpaceGoesToTheActiveViewport)
{
    // Sets CANNOSCALE by name, as a user of the variable table would. A refusal comes out as an
    // exception, which the EXPECT_THROW below relies on.
    auto setByName = [&](const char16_t* name) {
        setSysVarByName(m_pDb.get(), WzString(u"CANNOSCALE"), WzResBuf::newStringBuffer(1, WzString(name)).get());
    };
    setByName(u"1:2");
    EXPECT_EQ(narrow(m_pDb->resolveCannoscale()->name()), "1:2");

    // The sheet itself has no scale of its own: refused, nothing changes.
    ASSERT_EQ(m_pDb->setTILEMODE(false), eOk);
    const WzDbObjectId layoutId = m_pDb->currentLayoutId();
    {
        // Makes sure of the starting point: the current viewport is the overall one, meaning the
        // sheet itself. The block also closes the layout before it is opened for write further
        // down.
        const WzSmartPtr<WzDbLayout> pLayout = checkedCast<WzDbLayout>(layoutId.openOrThrow(WzDb::kForRead).get());
        ASSERT_EQ(pLayout->currentViewportId(), pLayout->overallViewportId());
    }
    EXPECT_THROW(setByName(u"1:4"), WzError_InvalidSysvarValue);
    EXPECT_EQ(narrow(m_pDb->resolveCannoscale()->name()), "1:2");

    // A viewport of the sheet active: it takes the scale, the database's stays.
    WzSmartPtr<WzDbViewport> pViewport = WzDbViewport::createObject();
    checkedCast<WzDbBlockTableRecord>(m_pDb->paperSpaceBlockId().openOrThrow(WzDb::kForWrite).get())
        ->appendEntity(pViewport.get());
    const WzDbObjectId viewportId = pViewport->objectId();
    pViewport.release();
    checkedCast<WzDbLayout>(layoutId.openOrThrow(WzDb::kForWrite).get())->setCurrentViewport(viewportId);
    setByName(u"1:4");
    {
        const WzSmartPtr<WzDbViewport> pActive =
            checkedCast<WzDbViewport>(viewportId.openOrThrow(WzDb::kForRead).get());
        ASSERT_TRUE(pActive->annotationScale());
        EXPECT_EQ(narrow(pActive->annotationScale()->scaleName()), "1:4");
    }
    // From here the two answers differ: the current space says "1:4" through its viewport, the
    // database still says "1:2".
    EXPECT_EQ(narrow(m_pDb->currentSpaceAnnotationScale()->name()), "1:4");
    EXPECT_EQ(narrow(m_pDb->resolveCannoscale()->name()), "1:2");
    // Reading the variable by name gives the database's scale even in paper space, so writing
    // "1:4" and reading back yields "1:2".
    EXPECT_EQ(narrow(getSysVarByName(m_pDb.get(), WzString(u"CANNOSCALE"))->stringValue()), "1:2");

    // Back in model space the database takes it again.
    ASSERT_EQ(m_pDb->setTILEMODE(true), eOk);
    // "1:8" differs from both earlier scales, so the check cannot pass on a value left over from
    // before.
    setByName(u"1:8");
    EXPECT_EQ(narrow(m_pDb->resolveCannoscale()->name()), "1:8");
}

} // namespace annotative_state_test
