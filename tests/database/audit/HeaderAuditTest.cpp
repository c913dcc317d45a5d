// The audit of the drawing header on new databases with values stored past
// the setters: each checked variable at its bounds and one beyond, values
// that are not numbers, the texts of the reports and the values a fix
// stores; several findings in one run; the metric fix values; the layouts
// and the variable dictionary.

#include "fileio/DwgLoadFixture.h"

#include <cmath>
#include <functional>
#include <limits>

#include "database/audit/WzDbAuditInfo.h"
#include "database/audit/WzDbDatabaseAudit.h"
#include "database/header/WzHeaderVarChecker.h"
#include "database/layouts/WzDbLayout.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "runtime/values/WzCmEntityColor.h"

namespace header_audit_test
{
using wztest::narrow;

// NaN compares false with every bound, so a check that only asks whether a value is too low or too
// high would let it through. The rows that store it expect a finding.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Builds databases with default objects and runs the header audit on them. The tests damage header
// fields on the implementation object between those two steps, then read the returned error lines,
// the counters of their own report and the stored values.
class HeaderAuditTest : public DwgLoadFixture
{
protected:
    WzDbDatabasePtr newDatabase()
    {
        // The cast yields null if the service returns another type or nothing, and that null is
        // passed on; callers assert on the result before using it.
        WzDbDatabasePtr pDb(dynamic_cast<WzDbDatabase*>(m_services.createDatabase(true).get()));
        if (pDb) pDb->createDefaultObjects(0);
        return pDb;
    }

    // The error lines of a header audit run once on the database.
    std::vector<WzAuditReportLine> auditHeader(WzDbDatabase* pDb, bool fix, WzDbAuditInfo& report)
    {
        // The report belongs to the caller, which reads its error and fix counts afterwards. Lines
        // gather in it, so each run needs a new report for its result to hold that run alone.
        report.setFixErrors(fix);
        auditDatabaseHeader(pDb, &report);
        std::vector<WzAuditReportLine> out;
        // Lines of other kinds are left out, so the tests can demand an exact number of findings
        // and index them.
        for (const WzAuditReportLine& line : report.reportLines())
            if (line.kind == WzAuditReportLine::kError) out.push_back(line);
        return out;
    }
};

// One value of one header variable with the outcome expected from the audit. A null validation
// marks a value that passes, and then the default text and the predicate are null as well and are
// not read.
struct RowCase
{
    // Must match the name the report puts in quotes after "System Variable", including its case.
    const char* variable;
    // Writes the field of the implementation object, so values a setter might refuse or change
    // arrive as given.
    std::function<void(WzDbDatabase*)> store;
    // Null when the value passes.
    const char* validation;
    // Expected with fixing off too: the line names the replacement value even when nothing is
    // stored.
    const char* defaultText;
    // Has to be false for the stored bad value, because the same predicate also proves that a run
    // without fixing changed nothing.
    std::function<bool(WzDbDatabase*)> fixed;
};

WzDbDatabaseImpl* I(WzDbDatabase* p) { return p->impl(); }

// Each row runs twice, with fixing off and on, on a database of its own. A bad value must give
// exactly one finding in both runs, be replaced only in the second, and leave nothing for a
// further audit to report.
TEST_F(HeaderAuditTest, EachRowAtItsBoundsAndBeyond)
{
    // Declared outside the table because the CECOLOR row captures it by reference and runs only
    // later, in the loop.
    WzCmColor none;
    none.setColorMethod(WzCmEntityColor::kNone);
    // The rows pin down where each rule turns. TIMEZONE accepts 13000 and refuses -12001.
    // SPLINESEGS refuses only 0, so -3 passes. The PDMODE values that pass are 36, which is 32 +
    // 4, and 100, which is 64 + 32 + 4; one more, 101, fails. VSADRAFTANGLEHIGH has a small
    // tolerance: 5e-11 above 90 passes, 1e-7 above does not. CHAMFERA has none, so -1e-300 is
    // already negative. A null id is a finding for CLAYER and CMLSTYLE but passes for DIMLAYER and
    // CMATERIAL.
    const RowCase cases[] = {
        {"ATTMODE", [](WzDbDatabase* p) { I(p)->m_ATTMODE = 3; }, "Not 0..2", "Set to 1",
         [](WzDbDatabase* p) { return I(p)->m_ATTMODE == 1; }},
        {"ATTMODE", [](WzDbDatabase* p) { I(p)->m_ATTMODE = 2; }, nullptr, nullptr, nullptr},
        {"MAXACTVP", [](WzDbDatabase* p) { I(p)->m_MAXACTVP = 1; }, "Not 2..64", "Set to 64",
         [](WzDbDatabase* p) { return I(p)->m_MAXACTVP == 64; }},
        {"MAXACTVP", [](WzDbDatabase* p) { I(p)->m_MAXACTVP = 2; }, nullptr, nullptr, nullptr},
        {"TSTACKSIZE", [](WzDbDatabase* p) { I(p)->m_TSTACKSIZE = 24; }, "Not 25..125", "Set to 70",
         [](WzDbDatabase* p) { return I(p)->m_TSTACKSIZE == 70; }},
        {"TSTACKSIZE", [](WzDbDatabase* p) { I(p)->m_TSTACKSIZE = 126; }, "Not 25..125", "Set to 70",
         [](WzDbDatabase* p) { return I(p)->m_TSTACKSIZE == 70; }},
        // 0xFFFF is 65535 to an unsigned rule, not -1.
        {"TSTACKALIGN", [](WzDbDatabase* p) { I(p)->m_TSTACKALIGN = -1; }, "Not 0..2", "Set to 1",
         [](WzDbDatabase* p) { return I(p)->m_TSTACKALIGN == 1; }},
        {"TIMEZONE", [](WzDbDatabase* p) { I(p)->m_TIMEZONE = -12001; }, "Not -12000..13000", "Set to -8000",
         [](WzDbDatabase* p) { return I(p)->m_TIMEZONE == -8000; }},
        {"TIMEZONE", [](WzDbDatabase* p) { I(p)->m_TIMEZONE = 13000; }, nullptr, nullptr, nullptr},
        {"LAYERNOTIFY", [](WzDbDatabase* p) { I(p)->m_LAYERNOTIFY = -64; }, "Not -63..63", "Set to 15",
         [](WzDbDatabase* p) { return I(p)->m_LAYERNOTIFY == 15; }},
        {"LAYERNOTIFY", [](WzDbDatabase* p) { I(p)->m_LAYERNOTIFY = -63; }, nullptr, nullptr, nullptr},
        // 8-bit rows compare as signed bytes: 0xFF is -1.
        {"SHOWHIST", [](WzDbDatabase* p) { I(p)->m_SHOWHIST = 0xFF; }, "Not 0..2", "Set to 1",
         [](WzDbDatabase* p) { return I(p)->m_SHOWHIST == 1; }},
        {"SPLINETYPE", [](WzDbDatabase* p) { I(p)->m_SPLINETYPE = 7; }, "Not 5..6", "Set to 6",
         [](WzDbDatabase* p) { return I(p)->m_SPLINETYPE == 6; }},
        {"SPLINESEGS", [](WzDbDatabase* p) { I(p)->m_SPLINESEGS = 0; }, "Equal to 0", "Set to 8",
         [](WzDbDatabase* p) { return I(p)->m_SPLINESEGS == 8; }},
        {"SPLINESEGS", [](WzDbDatabase* p) { I(p)->m_SPLINESEGS = -3; }, nullptr, nullptr, nullptr},
        // Not 0 is metric, for the fix values too.
        {"MEASUREMENT", [](WzDbDatabase* p) { I(p)->m_MEASUREMENT = -1; }, "Not 0..1", "Set to 1",
         [](WzDbDatabase* p) { return I(p)->m_MEASUREMENT == 1; }},
        {"FACETRES", [](WzDbDatabase* p) { I(p)->m_FACETRES = 0.005; }, "Not 0.01..10", "Set to 0.5",
         [](WzDbDatabase* p) { return I(p)->m_FACETRES == 0.5; }},
        {"FACETRES", [](WzDbDatabase* p) { I(p)->m_FACETRES = kNaN; }, "Not 0.01..10", "Set to 0.5",
         [](WzDbDatabase* p) { return I(p)->m_FACETRES == 0.5; }},
        {"FACETRES", [](WzDbDatabase* p) { I(p)->m_FACETRES = 10.0; }, nullptr, nullptr, nullptr},
        {"STEPSIZE", [](WzDbDatabase* p) { I(p)->m_STEPSIZE = 0.0; }, "Not 1e-06..1e+06", "Set to 6",
         [](WzDbDatabase* p) { return I(p)->m_STEPSIZE == 6.0; }},
        // Below the smallest positive normal number.
        {"PSOLWIDTH", [](WzDbDatabase* p) { I(p)->m_PSOLWIDTH = 0.0; }, "Not 2.22507e-308..1.79769e+308",
         "Set to 0.25", [](WzDbDatabase* p) { return I(p)->m_PSOLWIDTH == 0.25; }},
        {"PSOLWIDTH", [](WzDbDatabase* p) { I(p)->m_PSOLWIDTH = kInf; }, "Not 2.22507e-308..1.79769e+308",
         "Set to 0.25", [](WzDbDatabase* p) { return I(p)->m_PSOLWIDTH == 0.25; }},
        {"LOFTANG1", [](WzDbDatabase* p) { I(p)->m_LOFTANG1 = -0.1; }, "Not 0..6.28319", "Set to 1.5708",
         [](WzDbDatabase* p) { return I(p)->m_LOFTANG1 == 1.5707963267948966; }},
        {"LOFTANG1", [](WzDbDatabase* p) { I(p)->m_LOFTANG1 = 6.283185307179586; }, nullptr, nullptr, nullptr},
        {"VSADRAFTANGLEHIGH", [](WzDbDatabase* p) { I(p)->m_VSADRAFTANGLEHIGH = 90.00000000005; }, nullptr,
         nullptr, nullptr},
        {"VSADRAFTANGLEHIGH", [](WzDbDatabase* p) { I(p)->m_VSADRAFTANGLEHIGH = 90.0000001; }, "Not -90..90",
         "Set to 3", [](WzDbDatabase* p) { return I(p)->m_VSADRAFTANGLEHIGH == 3.0; }},
        {"VSADRAFTANGLELOW", [](WzDbDatabase* p) { I(p)->m_VSADRAFTANGLELOW = -kInf; }, "Not -90..90",
         "Set to -3", [](WzDbDatabase* p) { return I(p)->m_VSADRAFTANGLELOW == -3.0; }},
        {"TEXTSIZE", [](WzDbDatabase* p) { I(p)->m_TEXTSIZE = 0.0; }, "Not >0", "Set to 0.2",
         [](WzDbDatabase* p) { return I(p)->m_TEXTSIZE == 0.2; }},
        {"TEXTSIZE", [](WzDbDatabase* p) { I(p)->m_TEXTSIZE = kInf; }, "Not >0", "Set to 0.2",
         [](WzDbDatabase* p) { return I(p)->m_TEXTSIZE == 0.2; }},
        {"LTSCALE", [](WzDbDatabase* p) { I(p)->m_LTSCALE = -0.0; }, "Not >0", "Set to 1",
         [](WzDbDatabase* p) { return I(p)->m_LTSCALE == 1.0; }},
        {"LTSCALE", [](WzDbDatabase* p) { I(p)->m_LTSCALE = kNaN; }, "Not >0", "Set to 1",
         [](WzDbDatabase* p) { return I(p)->m_LTSCALE == 1.0; }},
        {"CHAMFERA", [](WzDbDatabase* p) { I(p)->m_CHAMFERA = -1e-300; }, "Not >=0", "Set to 0",
         [](WzDbDatabase* p) { return I(p)->m_CHAMFERA == 0.0; }},
        {"CHAMFERA", [](WzDbDatabase* p) { I(p)->m_CHAMFERA = kNaN; }, "Not >=0", "Set to 0",
         [](WzDbDatabase* p) { return I(p)->m_CHAMFERA == 0.0; }},
        {"ANGDIR", [](WzDbDatabase* p) { I(p)->m_ANGDIR = 2; }, "Invalid", "Set to False",
         [](WzDbDatabase* p) { return I(p)->m_ANGDIR == 0; }},
        {"REGENMODE", [](WzDbDatabase* p) { I(p)->m_REGENMODE = 2; }, "Invalid", "Set to True",
         [](WzDbDatabase* p) { return I(p)->m_REGENMODE == 1; }},
        {"PDMODE", [](WzDbDatabase* p) { I(p)->m_PDMODE = 5; }, "Invalid", "Set to 0",
         [](WzDbDatabase* p) { return I(p)->m_PDMODE == 0; }},
        {"PDMODE", [](WzDbDatabase* p) { I(p)->m_PDMODE = 101; }, "Invalid", "Set to 0",
         [](WzDbDatabase* p) { return I(p)->m_PDMODE == 0; }},
        {"PDMODE", [](WzDbDatabase* p) { I(p)->m_PDMODE = 128; }, "Invalid", "Set to 0",
         [](WzDbDatabase* p) { return I(p)->m_PDMODE == 0; }},
        {"PDMODE", [](WzDbDatabase* p) { I(p)->m_PDMODE = -1; }, "Invalid", "Set to 0",
         [](WzDbDatabase* p) { return I(p)->m_PDMODE == 0; }},
        {"PDMODE", [](WzDbDatabase* p) { I(p)->m_PDMODE = 100; }, nullptr, nullptr, nullptr},
        {"PDMODE", [](WzDbDatabase* p) { I(p)->m_PDMODE = 36; }, nullptr, nullptr, nullptr},
        {"CELWEIGHT", [](WzDbDatabase* p) { I(p)->m_CELWEIGHT = 7; }, "Invalid", "Set to -1",
         [](WzDbDatabase* p) { return I(p)->m_CELWEIGHT == -1; }},
        {"CELWEIGHT", [](WzDbDatabase* p) { I(p)->m_CELWEIGHT = -2; }, nullptr, nullptr, nullptr},
        {"CECOLOR", [&](WzDbDatabase* p) { I(p)->m_CECOLOR = none; }, "Invalid", "Set to BYLAYER",
         [](WzDbDatabase* p) { return I(p)->m_CECOLOR.colorMethod() == WzCmEntityColor::kByLayer; }},
        {"CETRANSPARENCY", [](WzDbDatabase* p) { I(p)->m_CETRANSPARENCY = 0x03000000u; }, "Invalid",
         "Set to ByLayer", [](WzDbDatabase* p) { return I(p)->m_CETRANSPARENCY == 0u; }},
        {"CETRANSPARENCY", [](WzDbDatabase* p) { I(p)->m_CETRANSPARENCY = 0x020000FFu; }, nullptr, nullptr,
         nullptr},
        {"MLEADERSCALE", [](WzDbDatabase* p) { I(p)->m_MLEADERSCALE = -1.0; }, "", "Set to 1",
         [](WzDbDatabase* p) { return I(p)->m_MLEADERSCALE == 1.0; }},
        {"MLEADERSCALE", [](WzDbDatabase* p) { I(p)->m_MLEADERSCALE = kNaN; }, "", "Set to 1",
         [](WzDbDatabase* p) { return I(p)->m_MLEADERSCALE == 1.0; }},
        {"MLEADERSCALE", [](WzDbDatabase* p) { I(p)->m_MLEADERSCALE = 0.0; }, nullptr, nullptr, nullptr},
        // The extents have no rule of their own, but views trust them.
        {"EXTMIN", [](WzDbDatabase* p) { I(p)->m_EXTMIN = WzGePoint3d(0.0, kNaN, 0.0); }, "Invalid",
         "Set to (1e+20,1e+20,1e+20)", [](WzDbDatabase* p) { return I(p)->m_EXTMIN.isEqualTo(WzGePoint3d(1e20, 1e20, 1e20)); }},
        {"PEXTMAX", [](WzDbDatabase* p) { I(p)->m_PEXTMAX = WzGePoint3d(kInf, 0.0, 0.0); }, "Invalid",
         "Set to (-1e+20,-1e+20,-1e+20)",
         [](WzDbDatabase* p) { return I(p)->m_PEXTMAX.isEqualTo(WzGePoint3d(-1e20, -1e20, -1e20)); }},
        // Variables without a check keep any value.
        {"EXTMIN", [](WzDbDatabase* p) { I(p)->m_EXTMIN = WzGePoint3d(5.0, 5.0, 5.0); }, nullptr, nullptr, nullptr},
        {"ANGBASE", [](WzDbDatabase* p) { I(p)->m_ANGBASE = 100.0; }, nullptr, nullptr, nullptr},
        {"MENUNAME", [](WzDbDatabase* p) { I(p)->m_MENUNAME = WzString(); }, nullptr, nullptr, nullptr},
        // Ids.
        {"CLAYER", [](WzDbDatabase* p) { I(p)->m_CLAYER = WzDbObjectId(); }, "Invalid", "0",
         [](WzDbDatabase* p) { return I(p)->m_CLAYER == p->layerZeroId(); }},
        {"CLAYER", [](WzDbDatabase* p) { I(p)->m_CLAYER = p->byLayerLinetypeId(); }, "Invalid", "0",
         [](WzDbDatabase* p) { return I(p)->m_CLAYER == p->layerZeroId(); }},
        {"DIMLAYER", [](WzDbDatabase* p) { I(p)->m_DIMLAYER = WzDbObjectId(); }, nullptr, nullptr, nullptr},
        {"CELTYPE", [](WzDbDatabase* p) { I(p)->m_CELTYPE = p->layerZeroId(); }, "Invalid", "ByLayer",
         [](WzDbDatabase* p) { return I(p)->m_CELTYPE == p->byLayerLinetypeId(); }},
        // (A null one the default objects' check sets quietly.)
        {"DIMSTYLE", [](WzDbDatabase* p) { I(p)->m_DIMSTYLE = p->layerZeroId(); }, "Invalid", "Standard",
         [](WzDbDatabase* p) { return I(p)->m_DIMSTYLE == p->standardDimStyleId() && !I(p)->m_DIMSTYLE.isNull(); }},
        {"UCSNAME", [](WzDbDatabase* p) { I(p)->m_UCSNAME = p->layerZeroId(); }, "Invalid", "Set to Null",
         [](WzDbDatabase* p) { return I(p)->m_UCSNAME.isNull(); }},
        {"CMATERIAL", [](WzDbDatabase* p) { I(p)->m_CMATERIAL = WzDbObjectId(); }, nullptr, nullptr, nullptr},
        {"CMATERIAL", [](WzDbDatabase* p) { I(p)->m_CMATERIAL = p->layerZeroId(); }, "Invalid", "Set to Null",
         [](WzDbDatabase* p) { return I(p)->m_CMATERIAL.isNull(); }},
        {"CTABLESTYLE", [](WzDbDatabase* p) { I(p)->m_CTABLESTYLE = p->layerZeroId(); }, "Invalid",
         "Set to Null", [](WzDbDatabase* p) { return I(p)->m_CTABLESTYLE.isNull(); }},
        {"CMLSTYLE", [](WzDbDatabase* p) { I(p)->m_CMLSTYLE = WzDbObjectId(); }, "Invalid", "Standard",
         [](WzDbDatabase* p)
         {
             auto pStyles = checkedCast<WzDbDictionary>(p->mlineStyleDictionaryId(false).openOrThrow().get());
             // The null test comes first: if the dictionary had no such entry, two null ids could
             // compare equal and the row would pass without a repair.
             return !I(p)->m_CMLSTYLE.isNull() && I(p)->m_CMLSTYLE == pStyles->getAt(WzString(u"Standard"));
         }},
    };
    for (const RowCase& c : cases)
        for (bool fix : {false, true})
        {
            SCOPED_TRACE(std::string(c.variable) + (c.validation ? " bad" : " good") + (fix ? ", fixing" : ""));
            // A new database per run, so a finding can only come from the one value stored next.
            WzDbDatabasePtr pDb = newDatabase();
            ASSERT_TRUE(pDb);
            c.store(pDb.get());
            WzDbAuditInfo report;
            const auto lines = auditHeader(pDb.get(), fix, report);
            // For a row that passes, any error line is printed as a failure with its text, which
            // tells more than a wrong count. The loop then moves on, since the other expectations
            // are null.
            if (!c.validation)
            {
                EXPECT_EQ(report.errorCount(), 0);
                for (const auto& line : lines)
                    ADD_FAILURE() << narrow(line.value) << " | " << narrow(line.validation);
                continue;
            }
            // Exactly one line: the bad value must not trip a second check, and the code below
            // reads the first line without looking at the size again.
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(narrow(lines[0].name), "Database header");
            EXPECT_EQ(narrow(lines[0].value), "System Variable \"" + std::string(c.variable) + "\"");
            // An empty expectation: the validator's own text, whatever it says.
            if (*c.validation)
            {
                EXPECT_EQ(narrow(lines[0].validation), c.validation);
            }
            else EXPECT_FALSE(lines[0].validation.isEmpty());
            // The same text is expected in both modes, so it cannot tell whether the value was
            // stored; the fix count and the predicate do that.
            EXPECT_EQ(narrow(lines[0].defaultValue), c.defaultText);
            EXPECT_EQ(report.errorCount(), 1);
            EXPECT_EQ(report.fixCount(), fix ? 1 : 0);
            // Compared with the flag rather than with true, so a run without fixing fails if the
            // audit changed the value.
            EXPECT_EQ(c.fixed(pDb.get()), fix);
            // What the fix stored passes the next audit.
            if (fix)
            {
                // A second report keeps the findings of the first run out. A fix value that broke
                // its own variable's rule, or another one, would show up here.
                WzDbAuditInfo again;
                for (const auto& line : auditHeader(pDb.get(), true, again))
                    ADD_FAILURE() << narrow(line.name) << " | " << narrow(line.value) << " | "
                                  << narrow(line.validation) << " | " << narrow(line.defaultValue);
            }
        }
}

// Both passes work on the same database. The pass without fixing must come first and leave every
// bad value in place, or the second would not find the same six.
TEST_F(HeaderAuditTest, SeveralBadVariablesAreEachReportedInOneRun)
{
    WzDbDatabasePtr pDb = newDatabase();
    ASSERT_TRUE(pDb);
    WzDbDatabaseImpl* p = pDb->impl();
    // Seven fields are set but six findings follow, because the plot style type and its id are
    // judged as a pair.
    p->m_ATTMODE = 9;
    p->m_TEXTSIZE = kNaN;
    p->m_CLAYER = WzDbObjectId();
    p->m_LATITUDE = 91.0;
    p->m_DIMLFAC = 1e-8;
    // Type 3 takes the plot style from the id, so a null id next to it is a finding here. On an
    // entity the same pair passes.
    p->m_CEPSNTYPE = 3;
    p->m_CEPSNID = WzDbObjectId();
    for (bool fix : {false, true})
    {
        SCOPED_TRACE(fix);
        // Created inside the loop, so the six errors of the first pass are not added to those of
        // the second.
        WzDbAuditInfo report;
        const auto lines = auditHeader(pDb.get(), fix, report);
        ASSERT_EQ(lines.size(), 6u);
        // The order is that of the audit, not of the assignments above: DIMLFAC is set before the
        // plot style but reported after it. Names are compared exactly, so "Dimlfac" and
        // "PlotStyleNameId" must keep this spelling.
        const char* expected[][3] = {
            {"System Variable \"ATTMODE\"", "Not 0..2", "Set to 1"},
            {"System Variable \"TEXTSIZE\"", "Not >0", "Set to 0.2"},
            {"System Variable \"CLAYER\"", "Invalid", "0"},
            {"System Variable \"LATITUDE\"", "Not -90..90", "Set to 37.795"},
            {"System Variable \"PlotStyleNameId\"", "Invalid", "ByLayer"},
            {"System Variable \"Dimlfac\"", "Not >0", "Set to 1"},
        };
        for (std::size_t i = 0; i < 6; ++i)
        {
            EXPECT_EQ(narrow(lines[i].name), "Database header");
            EXPECT_EQ(narrow(lines[i].value), expected[i][0]);
            EXPECT_EQ(narrow(lines[i].validation), expected[i][1]);
            EXPECT_EQ(narrow(lines[i].defaultValue), expected[i][2]);
        }
        EXPECT_EQ(report.errorCount(), 6);
        EXPECT_EQ(report.fixCount(), fix ? 6 : 0);
    }
    // These checks run after the fixing pass. The plot style is repaired by resetting the type to
    // 0 with the id still null, rather than by finding a style for type 3.
    EXPECT_EQ(p->m_ATTMODE, 1);
    EXPECT_EQ(p->m_TEXTSIZE, 0.2);
    EXPECT_EQ(p->m_CLAYER, pDb->layerZeroId());
    EXPECT_EQ(p->m_LATITUDE, 37.795);
    EXPECT_EQ(p->m_DIMLFAC, 1.0);
    EXPECT_EQ(p->m_CEPSNTYPE, 0);
    EXPECT_TRUE(p->m_CEPSNID.isNull());
}

// The replacement for a bad value depends on MEASUREMENT: a bad TEXTSIZE becomes 0.2 when it is 0
// and 2.5 when it is not. The choice has to hold for the whole run, even if MEASUREMENT is itself
// corrected on the way.
TEST_F(HeaderAuditTest, TheMeasurementAtTheStartChoosesTheFixValues)
{
    struct Case
    {
        // Stored as it is, including 2, which lies outside 0..1.
        std::int32_t measurement;
        double textSize;
        double filletRad;
        // Differs from the stored value only for 2, which the audit replaces with 1.
        std::int32_t measurementAfter;
    };
    // MEASUREMENT 2 is bad itself, yet metric for the whole run.
    for (const Case& c : {Case{0, 0.2, 0.5, 0}, Case{1, 2.5, 10.0, 1}, Case{2, 2.5, 10.0, 1}})
    {
        SCOPED_TRACE(c.measurement);
        WzDbDatabasePtr pDb = newDatabase();
        ASSERT_TRUE(pDb);
        WzDbDatabaseImpl* p = pDb->impl();
        p->m_MEASUREMENT = c.measurement;
        // Zero and the negative radius below are bad under either system, so both variables are
        // replaced in every case and show which set of values was used.
        p->m_TEXTSIZE = 0.0;
        p->m_FILLETRAD = -1.0;
        WzDbAuditInfo report;
        const auto lines = auditHeader(pDb.get(), true, report);
        // The text size and the fillet radius give two errors; a MEASUREMENT of 2 adds its own as
        // the third.
        EXPECT_EQ(report.errorCount(), c.measurement == 2 ? 3 : 2);
        EXPECT_EQ(p->m_TEXTSIZE, c.textSize);
        EXPECT_EQ(p->m_FILLETRAD, c.filletRad);
        EXPECT_EQ(p->m_MEASUREMENT, c.measurementAfter);
    }
}

// The check looks at the distance from zero and not at the sign: -0.5 passes although the report's
// text for this variable is "Not >0". The limit lies between 1e-7, which is still reported, and
// 2e-7, which is kept.
TEST_F(HeaderAuditTest, DimlfacNearZeroOrNotANumber)
{
    struct Case
    {
        double value;
        bool reported;
    };
    for (const Case& c : {Case{0.0, true}, Case{1e-8, true}, Case{-1e-7, true}, Case{kNaN, true},
                          Case{-0.5, false}, Case{2e-7, false}})
    {
        SCOPED_TRACE(c.value);
        WzDbDatabasePtr pDb = newDatabase();
        ASSERT_TRUE(pDb);
        pDb->impl()->m_DIMLFAC = c.value;
        WzDbAuditInfo report;
        auditHeader(pDb.get(), true, report);
        // Nothing else in the new database is damaged, so the count is the verdict on this one
        // value.
        EXPECT_EQ(report.errorCount(), c.reported ? 1 : 0);
        // A value that passes must come back unchanged, and exact comparison suits that. NaN would
        // never equal itself, but its case is reported and takes the first branch.
        if (c.reported)
        {
            EXPECT_EQ(pDb->impl()->m_DIMLFAC, 1.0);
        }
        else EXPECT_EQ(pDb->impl()->m_DIMLFAC, c.value);
    }
}

// These variables are reported under names such as "Dimscale" instead of all capitals. The test
// only runs with fixing on and relies on a second audit, not on a predicate for each case, to show
// that the stored replacement is acceptable.
TEST_F(HeaderAuditTest, DimensionVariablesAtTheirBoundsAndNotFinite)
{
    // Hides the constant of the same name in the namespace. Being a local that is not constexpr,
    // it has to be captured by the lambdas that use it.
    const double kInf = std::numeric_limits<double>::infinity();
    struct Case
    {
        // Labels the case in the trace only; the text expected in the report is a separate field.
        const char* what;
        // Takes the implementation object itself, so these lambdas need no database pointer.
        std::function<void(WzDbDatabaseImpl*)> store;
        const char* value;       // null: the value passes
        const char* validation;
        const char* defaultText;
    };
    // Zero is valid for DIMSCALE, yet -1e-300 is refused, so the bound has no tolerance. The
    // largest finite double passes for DIMASZ while infinity does not, which makes the upper limit
    // a test for finite values. Infinity also fails the rules that are worded with no upper bound,
    // "Not >=0" and "Not >0".
    const Case cases[] = {
        {"DIMSCALE 0", [](WzDbDatabaseImpl* p) { p->m_DIMSCALE = 0.0; }, nullptr, nullptr, nullptr},
        {"DIMSCALE -tiny", [](WzDbDatabaseImpl* p) { p->m_DIMSCALE = -1e-300; }, "System Variable \"Dimscale\"",
         "Not >=0", "Set to 1"},
        {"DIMSCALE +inf", [kInf](WzDbDatabaseImpl* p) { p->m_DIMSCALE = kInf; }, "System Variable \"Dimscale\"",
         "Not >=0", "Set to 1"},
        {"DIMTXT -inf", [kInf](WzDbDatabaseImpl* p) { p->m_DIMTXT = -kInf; }, "System Variable \"Dimtxt\"", "Not >0",
         "Set to 0.18"},
        {"DIMASZ DBL_MAX", [](WzDbDatabaseImpl* p) { p->m_DIMASZ = std::numeric_limits<double>::max(); }, nullptr,
         nullptr, nullptr},
        {"DIMASZ +inf", [kInf](WzDbDatabaseImpl* p) { p->m_DIMASZ = kInf; }, "System Variable \"Dimasz\"",
         "Not 0..1.79769e+308", "Set to 0.18"},
        {"DIMDEC 8", [](WzDbDatabaseImpl* p) { p->m_DIMDEC = 8; }, nullptr, nullptr, nullptr},
        {"DIMDEC 9", [](WzDbDatabaseImpl* p) { p->m_DIMDEC = 9; }, "System Variable \"Dimdec\"", "Not 0..8",
         "Set to 4"},
        // An 8-bit variable is compared unsigned: 200 is above 15, not below 0.
        {"DIMZIN 15", [](WzDbDatabaseImpl* p) { p->m_DIMZIN = 15; }, nullptr, nullptr, nullptr},
        {"DIMZIN 200", [](WzDbDatabaseImpl* p) { p->m_DIMZIN = 200; }, "System Variable \"Dimzin\"", "Not 0..15",
         "Set to 0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WzDbDatabasePtr pDb = newDatabase();
        ASSERT_TRUE(pDb);
        c.store(pDb->impl());
        WzDbAuditInfo report;
        const auto lines = auditHeader(pDb.get(), true, report);
        if (!c.value)
        {
            // Only the lines are checked; the remaining expectations are null, so the loop must go
            // on before they are used.
            EXPECT_TRUE(lines.empty());
            continue;
        }
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(narrow(lines[0].value), c.value);
        EXPECT_EQ(narrow(lines[0].validation), c.validation);
        EXPECT_EQ(narrow(lines[0].defaultValue), c.defaultText);
        // Fixed: a second run finds nothing.
        WzDbAuditInfo again;
        EXPECT_TRUE(auditHeader(pDb.get(), true, again).empty());
    }
}

// Covers both ways the link between a layout and its block can be broken. Where the block names no
// layout, the link is restored and the layout stays; where the block names another layout, the
// extra entry is removed.
TEST_F(HeaderAuditTest, LayoutsWhoseBlockDoesNotPointBack)
{
    for (bool fix : {false, true})
    {
        SCOPED_TRACE(fix);
        WzDbDatabasePtr pDb = newDatabase();
        ASSERT_TRUE(pDb);
        // Write access is needed to add the copy further down.
        auto pLayouts = checkedCast<WzDbDictionary>(pDb->layoutDictionaryId(false).openOrThrow(WzDb::kForWrite).get());
        // A copy of the paper layout naming the same block: the block names
        // the original, so the copy goes.
        WzDbObjectId paperLayout, modelLayout;
        for (WzDbDictionaryIteratorPtr it = pLayouts->newIterator(); !it->done(); it->next())
        {
            auto pLayout = checkedCast<WzDbLayout>(it->getObject(WzDb::kForRead).get());
            // The model layout is recognised by its block and not by its name or position. The
            // first layout with another block is taken as the paper layout; later ones are
            // ignored.
            if (pLayout->blockTableRecordId() == pDb->modelSpaceBlockId()) modelLayout = it->objectId();
            else if (paperLayout.isNull()) paperLayout = it->objectId();
        }
        ASSERT_FALSE(paperLayout.isNull());
        ASSERT_FALSE(modelLayout.isNull());
        // Read from the layout found above, so the copy really shares its block.
        const WzDbObjectId paperBlock = checkedCast<WzDbLayout>(paperLayout.openOrThrow().get())->blockTableRecordId();
        WzSmartPtr<WzDbLayout> pCopy = WzDbLayout::createObject();
        pCopy->setBlockTableRecordId(paperBlock);
        // The id is kept because it is the only way to ask, after the audit, whether this very
        // entry is gone.
        const WzDbObjectId copy = pLayouts->setAt(WzString(u"Copy"), pCopy.get());
        pCopy.release();
        // The dictionary is open for write up to here. It is let go before the audit, which has to
        // open it and, when fixing, remove an entry from it.
        pLayouts.release();
        // Model space forgets its layout: it is given back.
        checkedCast<WzDbBlockTableRecord>(pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite).get())
            ->setLayoutId(WzDbObjectId());

        WzDbAuditInfo report;
        const auto lines = auditHeader(pDb.get(), fix, report);
        // One line for the model layout and one for the copy. The original paper layout and its
        // block still name each other and give none.
        ASSERT_EQ(lines.size(), 2u);
        for (const auto& line : lines) EXPECT_EQ(narrow(line.name), "ACAD_LAYOUT Dictionary");
        // Entries in the dictionary's order: the model layout first.
        EXPECT_EQ(narrow(lines[0].value), "Layout " + narrow(WzDbObjectId::handleText(modelLayout)) +
                                              " associated with BlockTableRecord " +
                                              narrow(WzDbObjectId::handleText(pDb->modelSpaceBlockId())) +
                                              " that doesn't point back");
        // These words stand in the report in both modes; whether the work was done shows only in
        // the fix count and in the checks on the dictionary and the block.
        EXPECT_EQ(narrow(lines[0].defaultValue), "Repaired");
        EXPECT_EQ(narrow(lines[1].defaultValue), "Removed");
        EXPECT_EQ(report.errorCount(), 2);
        EXPECT_EQ(report.fixCount(), fix ? 2 : 0);
        // Opened again after the audit, now for reading, to see the entries as the audit left
        // them.
        pLayouts = checkedCast<WzDbDictionary>(pDb->layoutDictionaryId(false).openOrThrow().get());
        EXPECT_EQ(pLayouts->hasObject(copy), !fix);
        EXPECT_TRUE(pLayouts->hasObject(paperLayout));
        pLayouts.release();
        const auto pModel = checkedCast<WzDbBlockTableRecord>(pDb->modelSpaceBlockId().openOrThrow().get());
        // Without fixing, the block's layout id is still the null one stored above.
        EXPECT_EQ(pModel->getLayoutId(), fix ? modelLayout : WzDbObjectId());
    }
}

// The entry keeps its key but leads to an object of the wrong class. With fixing on the entry
// disappears from the root dictionary; with it off it stays.
TEST_F(HeaderAuditTest, AVariableDictionaryOfAnotherClassIsRemoved)
{
    for (bool fix : {false, true})
    {
        SCOPED_TRACE(fix);
        WzDbDatabasePtr pDb = newDatabase();
        ASSERT_TRUE(pDb);
        auto pRoot = checkedCast<WzDbDictionary>(pDb->namedObjectsDictionaryId().openOrThrow(WzDb::kForWrite).get());
        const WzString key(u"AcDbVariableDictionary");
        // The default entry is taken out first, so the key is free for an object of another class.
        pRoot->removeByKey(key);
        const WzDbObjectId xrecord = pRoot->setAt(key, WzDbXrecord::createObject().get());
        // Ends the write access to the root dictionary, which the audit must open itself.
        pRoot.release();
        WzDbAuditInfo report;
        const auto lines = auditHeader(pDb.get(), fix, report);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(narrow(lines[0].name), "AcDbVariableDictionary Dictionary");
        // The handle follows the class name with no space between them, as the report writes it.
        EXPECT_EQ(narrow(lines[0].value), "Invalid class type of AcDbXrecord" + narrow(WzDbObjectId::handleText(xrecord)));
        EXPECT_EQ(narrow(lines[0].defaultValue), "Removed");
        pRoot = checkedCast<WzDbDictionary>(pDb->namedObjectsDictionaryId().openOrThrow().get());
        EXPECT_EQ(pRoot->has(key), !fix);
    }
}

// Uses a checker directly, without the header audit around it, to show that the rules also serve
// values held in a record. Given a record, the checker puts that record in the line's name, and
// the value text is the bare variable name without "System Variable".
TEST_F(HeaderAuditTest, ACheckerOfARecordNamesTheRecord)
{
    WzDbDatabasePtr pDb = newDatabase();
    ASSERT_TRUE(pDb);
    const WzDbObjectPtr pLayer = pDb->layerZeroId().openOrThrow();
    // A plain local is enough, as the checker is given the address of the value and a fix writes
    // through it.
    std::int16_t stored = 300;
    WzDbAuditInfo report;
    report.setFixErrors(true);
    HeaderVarChecker<std::int16_t> c(pDb.get(), u"DIMTAD", &stored, std::int16_t(0), &report, pLayer.get());
    // 300 lies outside 0..4 and fixing is on, so the default of 0 handed to the checker is written
    // to the local.
    WzHvAudit::checkRangeInt16(c, 0, 4);
    ASSERT_EQ(report.reportLines().size(), 1u);
    EXPECT_EQ(narrow(report.reportLines()[0].name), narrow(describeObject(pLayer.get())));
    EXPECT_EQ(narrow(report.reportLines()[0].value), "DIMTAD");
    EXPECT_EQ(stored, 0);
    // The copy the checker took keeps the value it had.
    EXPECT_EQ(c.value(), 300);
}
} // namespace header_audit_test
