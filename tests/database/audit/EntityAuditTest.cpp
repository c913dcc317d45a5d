// The audit of the properties every entity shares, on a line in model space
// of a new database: linetype scale, colour index, layer, linetype, plot
// style name and material, fixed with fixing on and only counted with it off.

#include "NewDatabaseFixture.h"

#include <functional>
#include <limits>

#include "database/audit/WzDbAuditInfo.h"
#include "database/curves/WzDbLine.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "runtime/values/WzCmEntityColor.h"

namespace entity_audit_test
{
using wztest::narrow;

// Gives the tests lines to damage by writing the fields of their implementation objects directly,
// and references that are wrong in one known way, such as an erased layer. Each test spoils lines,
// runs audit on them with a report object, then compares the report's lines and counters and the
// fields left behind.
class EntityAuditTest : public NewDatabaseFixture
{
protected:
    // The block record has to be open for write to take the line. Only the id is returned: both
    // smart pointers end with the method, so a test can open the line again in the mode its run
    // needs.
    WzDbObjectId addLine()
    {
        WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
        auto pSpace = checkedCast<WzDbBlockTableRecord>(m_pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite).get());
        return pSpace->appendEntity(pLine.get());
    }
    // The cast is static and checks nothing, so the argument must be an entity. The tests reach
    // layer records through WzDbObjectImpl::getImpl instead.
    static WzDbEntityImpl* impl(const WzDbObjectPtr& p)
    {
        return static_cast<WzDbEntityImpl*>(WzDbObjectImpl::getImpl(p.get()));
    }
    // A layer that is erased but still in memory.
    WzDbObjectId erasedLayer()
    {
        WzSmartPtr<WzDbLayerTableRecord> pLayer = WzDbLayerTableRecord::createObject();
        pLayer->setName(WzString(u"GONE"));
        auto pTable = checkedCast<WzDbSymbolTable>(m_pDb->layerTableId().openOrThrow(WzDb::kForWrite).get());
        const WzDbObjectId id = pTable->add(pLayer.get());
        // Sets the flag on the implementation object after the table has handed out the id. The id
        // therefore still has a handle to print, and only the erased state makes it a bad
        // reference.
        WzDbObjectImpl::getImpl(pLayer.get())->setErasedFlag(true);
        return id;
    }
};

TEST_F(EntityAuditTest, SharedPropertiesAreCheckedAndFixed)
{
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* what;
        // Receives a line opened for write and stores the bad value straight into its fields.
        std::function<void(WzDbEntityImpl*)> spoil;
        // The value and default texts of the counted finding; none passes.
        std::vector<std::pair<std::string, std::string>> findings;
        // Null for the cases that pass. Otherwise it must be false for the spoiled value and true
        // for the repaired one, because its result is compared with the fixing flag itself.
        std::function<bool(WzDbEntityImpl*)> fixed;
    };
    // One erased layer serves both runs of its case. Both ids must exist before the table, since
    // the expected texts are built from their handles and the lambdas hold them by reference.
    const WzDbObjectId gone = erasedLayer();
    const WzDbObjectId layerZero = m_pDb->layerZeroId();
    // Layer zero stands in as the wrong record for linetype, plot style and material: it exists
    // and is not erased, so only its class is wrong. The plot style rows show that the id counts
    // with type 3 alone: type 3 with the layer's id is a finding, type 1 with the same id passes,
    // and type 3 with a null id passes too. For the linetype scale 0, -2 and NaN are findings,
    // while 0.001 is small but positive and passes.
    const Case cases[] = {
        {"linetype scale 0", [](WzDbEntityImpl* p) { p->m_linetypeScale = 0.0; },
         {{"LinetypeScale - 0", "Set to 1"}}, [](WzDbEntityImpl* p) { return p->m_linetypeScale == 1.0; }},
        {"linetype scale -2", [](WzDbEntityImpl* p) { p->m_linetypeScale = -2.0; },
         {{"LinetypeScale - -2", "Set to 1"}}, [](WzDbEntityImpl* p) { return p->m_linetypeScale == 1.0; }},
        {"linetype scale NaN", [&](WzDbEntityImpl* p) { p->m_linetypeScale = kNaN; },
         {{"LinetypeScale - nan", "Set to 1"}}, [](WzDbEntityImpl* p) { return p->m_linetypeScale == 1.0; }},
        {"linetype scale 0.001", [](WzDbEntityImpl* p) { p->m_linetypeScale = 0.001; }, {}, nullptr},
        {"erased layer", [&](WzDbEntityImpl* p) { p->m_layerId = gone; },
         {{"Layer Id " + narrow(WzDbObjectId::handleText(gone)), "Set to default Layer \"0\""}},
         [&](WzDbEntityImpl* p) { return p->m_layerId == layerZero; }},
        {"linetype that is a layer", [&](WzDbEntityImpl* p) { p->m_linetypeId = layerZero; },
         {{"LineType Id " + narrow(WzDbObjectId::handleText(layerZero)), "Set to default LineType \"ByLayer\""}},
         [&](WzDbEntityImpl* p) { return p->m_linetypeId == m_pDb->byLayerLinetypeId(); }},
        {"plot style by id, none named", [](WzDbEntityImpl* p) { p->m_plotStyleNameType = 3; p->m_plotStyleNameId = WzDbObjectId(); },
         {}, nullptr},
        {"plot style by id naming a layer", [&](WzDbEntityImpl* p) { p->m_plotStyleNameType = 3; p->m_plotStyleNameId = layerZero; },
         {{"PlotStyleName Id " + narrow(WzDbObjectId::handleText(layerZero)), "Set to ByLayer"}},
         [](WzDbEntityImpl* p) { return p->m_plotStyleNameType == 0 && p->m_plotStyleNameId.isNull(); }},
        {"plot style by block", [&](WzDbEntityImpl* p) { p->m_plotStyleNameType = 1; p->m_plotStyleNameId = layerZero; }, {},
         nullptr},
        {"material that is a layer", [&](WzDbEntityImpl* p) { p->m_materialId = layerZero; },
         {{"Material Id " + narrow(WzDbObjectId::handleText(layerZero)), "Set to ByLayer"}},
         [&](WzDbEntityImpl* p) { return p->m_materialId == m_pDb->byLayerMaterialId(); }},
        {"no material", [](WzDbEntityImpl* p) { p->m_materialId = WzDbObjectId(); p->setMaterialMode(WzDbEntityImpl::kMaterialNone); },
         {}, nullptr},
    };
    for (const Case& c : cases)
        for (bool fix : {false, true})
        {
            SCOPED_TRACE(std::string(c.what) + (fix ? ", fixing" : ""));
            // A new line for each run keeps the damage or repair of one run out of the next.
            const WzDbObjectId id = addLine();
            // The opened pointer is a temporary that lasts to the end of this statement, so the
            // write access ends before the audit opens the line.
            c.spoil(impl(id.openOrThrow(WzDb::kForWrite)));
            WzDbAuditInfo report;
            report.setFixErrors(fix);
            // Fixing changes the entity and needs write access; counting must manage with read
            // access.
            id.openOrThrow(fix ? WzDb::kForWrite : WzDb::kForRead)->audit(&report);
            // Stops the test on a mismatch, because the loop below indexes the report by the
            // number of expected findings.
            ASSERT_EQ(report.reportLines().size(), c.findings.size());
            for (std::size_t i = 0; i < c.findings.size(); ++i)
            {
                const WzAuditReportLine& line = report.reportLines()[i];
                EXPECT_EQ(narrow(line.name), narrow(describeObject(id.openOrThrow().get())));
                EXPECT_EQ(narrow(line.value), c.findings[i].first);
                EXPECT_EQ(narrow(line.defaultValue), c.findings[i].second);
            }
            // Errors are counted whether or not they are fixed; only the fix count depends on the
            // mode.
            EXPECT_EQ(report.errorCount(), int(c.findings.size()));
            EXPECT_EQ(report.fixCount(), fix ? int(c.findings.size()) : 0);
            if (c.fixed)
            {
                // With fixing off the predicate has to fail, which proves that the audit left the
                // bad value in place.
                EXPECT_EQ(c.fixed(impl(id.openOrThrow())), fix);
            }
        }
}

TEST_F(EntityAuditTest, AColourOfNoneIsReportedTwiceAndBecomesByLayer)
{
    for (bool fix : {false, true})
    {
        SCOPED_TRACE(fix);
        const WzDbObjectId id = addLine();
        // The colour method sits in the top byte of the packed value, hence the shift by 24.
        impl(id.openOrThrow(WzDb::kForWrite))->m_entityColor = WzCmEntityColor(std::uint32_t(WzCmEntityColor::kNone) << 24);
        WzDbAuditInfo report;
        report.setFixErrors(fix);
        id.openOrThrow(fix ? WzDb::kForWrite : WzDb::kForRead)->audit(&report);
        ASSERT_EQ(report.reportLines().size(), 2u);
        EXPECT_EQ(narrow(report.reportLines()[0].value), "Color index 257");
        EXPECT_EQ(narrow(report.reportLines()[1].value), "Color value");
        EXPECT_TRUE(report.reportLines()[1].validation.isEmpty());
        // Two lines but one error: the second line, whose validation text is empty, does not raise
        // the count.
        EXPECT_EQ(report.errorCount(), 1);
        EXPECT_EQ(impl(id.openOrThrow())->m_entityColor.colorMethod(),
                  fix ? WzCmEntityColor::kByLayer : WzCmEntityColor::kNone);
    }
}
TEST_F(EntityAuditTest, ARecordFoundSoundAndErasedLaterInTheSameAuditIsReported)
{
    // One report serves many entities, as in a whole-database audit: a layer
    // and a linetype found sound for the first line and erased before the
    // second is audited make the second a finding, each time it is met.
    WzSmartPtr<WzDbLayerTableRecord> pLayer = WzDbLayerTableRecord::createObject();
    pLayer->setName(WzString(u"SOON GONE"));
    const WzDbObjectId layer =
        checkedCast<WzDbSymbolTable>(m_pDb->layerTableId().openOrThrow(WzDb::kForWrite).get())->add(pLayer.get());
    // Drops the test's own pointer, so from here on the layer is reached only through its id.
    pLayer = nullptr;
    // This linetype stays sound to the end and adds no finding; of the two shared records only the
    // layer is erased below.
    const WzDbObjectId linetype = m_pDb->continuousLinetypeId();
    ASSERT_FALSE(linetype.isNull());
    const WzDbObjectId first = addLine(), second = addLine(), third = addLine();
    for (const WzDbObjectId& id : {first, second, third})
    {
        WzDbEntityImpl* p = impl(id.openOrThrow(WzDb::kForWrite));
        p->m_layerId = layer;
        p->m_linetypeId = linetype;
    }
    WzDbAuditInfo report;
    // With fixing off the lines keep naming the layer, so the erased record is still met after the
    // flag is set.
    report.setFixErrors(false);
    first.openOrThrow()->audit(&report);
    ASSERT_EQ(report.errorCount(), 0);
    second.openOrThrow()->audit(&report);
    EXPECT_EQ(report.errorCount(), 0);
    // Erased between two audits that share one report, so a verdict remembered from the first line
    // would now be out of date.
    WzDbObjectImpl::getImpl(layer.openOrThrow(WzDb::kForWrite).get())->setErasedFlag(true);
    for (const WzDbObjectId& id : {second, third})
        id.openOrThrow()->audit(&report);
    // The second line was audited before the erasure and the third was not; each adds one line,
    // which makes two.
    ASSERT_EQ(report.reportLines().size(), 2u);
    for (const WzAuditReportLine& line : report.reportLines())
        EXPECT_EQ(narrow(line.value), "Layer Id " + narrow(WzDbObjectId::handleText(layer)));
    EXPECT_EQ(report.errorCount(), 2);
}
} // namespace entity_audit_test
