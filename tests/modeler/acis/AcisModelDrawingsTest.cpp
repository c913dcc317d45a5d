// The models of the shared drawings: SAT from the DXF groups of the
// modeler-geometry entities, SAB from the data store of 2013 and later
// drawings as the loader hands it to the entities. Each reads, writes at its
// version and reads again to the same records and tokens; SAT goes to SAB
// and back alike; and the record lists equal those an independent reader
// (ezdxf, fixtures/*.records) made of the same models.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "modeler/acis/AcisTestSupport.h"
#include "modeler/acis/AcisTopologyWalk.h"
#include "modeler/acis/records/Edge.h"
#include "database/registry/WzDbClassTreeImpl.h"
#include "geometry/curves/WzGeCurve3d.h"
#include "geometry/surfaces/WzGeNurbSurface.h"
#include "geometry/surfaces/WzGeSurface.h"
#include "modeler/acis/geometry/curves/Curve.h"
#include "modeler/acis/geometry/curves/CurveDef.h"
#include "modeler/acis/geometry/curves/StraightDef.h"
#include "modeler/acis/geometry/surfaces/PlaneDef.h"
#include "modeler/acis/geometry/surfaces/Surface.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDwgModule.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "runtime/host/WzClockHook.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/values/WzDateTime.h"
#include "runtime/objects/WzRxObject.h"
#include "runtime/streams/WzFileStreams.h"

namespace acis_drawings_test
{
using namespace acistest;

std::string drawing(const std::string& name)
{
    return std::string(WZ_TESTDATA) + "/drawings/" + name;
}

// The models the loaded entities of a drawing hold, by handle (hex).
class LoadedModels : public ::testing::Test
{
protected:
    // The present hooks are saved before anything is set. TearDown goes the other way round: it
    // shuts the engine down first and then puts the saved hooks back.
    void SetUp() override
    {
        m_savedHooks = hostAppHooks();
        WzHostAppHooks hooks = m_savedHooks;
        wzDbSetHostAppHooks(hooks);
        setHostAppHooks(hooks);
        engineInitialize(&m_system);
        m_services.setMeterQuiet(true);
    }
    void TearDown() override
    {
        engineUninitialize();
        setHostAppHooks(m_savedHooks);
    }

    // Reads the drawing and walks the block table, its blocks and their entities, keeping the
    // bytes of the entities that hold modeler data. A drawing that cannot be read, or has no block
    // table, gives an empty map, which the callers' checks on the size or on emptiness report.
    std::map<std::string, Bytes> heldModels(const std::string& path)
    {
        std::map<std::string, Bytes> out;
        // Each byte becomes one UTF-16 unit, which is right for ASCII paths only.
        const std::u16string wide(path.begin(), path.end());
        const WzRxObjectPtr pRead = m_services.readFile(WzString(wide.c_str()));
        WzDbDatabasePtr pDb(dynamic_cast<WzDbDatabase*>(pRead.get()));
        if (!pDb) return out;
        const WzDbObjectPtr pTableObject = pDb->blockTableId().open(WzDb::kForRead);
        auto* pTable = dynamic_cast<WzDbSymbolTable*>(pTableObject.get());
        if (!pTable) return out;
        for (WzDbSymbolTableIteratorPtr it = pTable->newIterator(); !it->done(); it->step())
        {
            const WzDbObjectPtr pRecord = it->getRecordId().open(WzDb::kForRead);
            auto* pBlock = dynamic_cast<WzDbBlockTableRecord*>(pRecord.get());
            if (!pBlock) continue;
            for (WzDbObjectIteratorPtr e = pBlock->newIterator(); !e->done(); e->step())
            {
                const WzDbObjectPtr pEntity = e->objectId().open(WzDb::kForRead);
                if (!pEntity) continue;
                auto* pImpl = dynamic_cast<WzDbModelerGeometryImpl*>(WzDbObjectImpl::getImpl(pEntity.get()));
                // Entities of other kinds and modeler entities without data are passed over, so
                // the size of the map is the number of models and can be compared with the
                // fixture.
                if (!pImpl || !pImpl->m_pModelData) continue;
                std::ostringstream handle;
                // Uppercase hex without leading zeros, as in "2E1", is the form of the handles in
                // the fixtures and from satModelsOfDxf. The maps are matched by this text.
                handle << std::uppercase << std::hex << e->objectId().handleRef().value();
                out[handle.str()] = bytesOf(pImpl->m_pModelData.get());
                // The stream belongs to the entity, so it is left at its start after its bytes
                // were taken.
                pImpl->m_pModelData->rewind();
            }
        }
        return out;
    }

    // The system services and the host services are members, so they outlive engineUninitialize in
    // TearDown.
    WzStaticRxObject<RxSystemServicesImpl> m_system;
    WzStaticRxObject<HvHostAppServices> m_services;
    WzHostAppHooks m_savedHooks;
};

// Gives the same moment at each call. The header of a written model holds the date, so two writes
// can be compared byte by byte only under such a clock.
void fixedClock(WzDateTime& now)
{
    now.setFromUnixSeconds(1700000000);
}

// Reads, writes in the format and reads again: the same record lines.
void expectRoundTrip(const Bytes& model, std::uint32_t format, const std::string& what)
{
    SCOPED_TRACE(what);
    ACIS::File first;
    std::uint32_t read = 0;
    ASSERT_TRUE(readModel(first, model, &read));
    const std::vector<std::string> lines = recordLines(first);
    // Two empty lists would compare equal, so a model without records must not get as far as the
    // comparison.
    ASSERT_FALSE(lines.empty());
    // Both writes below have to happen under the same clock, or their headers could differ in the
    // date.
    const WzClockFunction saved = setClockFunction(fixedClock);
    // Format 0 stands for the format the model was read in, so the callers need not know its
    // version.
    const Bytes written = writeModel(first, format ? format : read);
    ACIS::File second;
    std::uint32_t reread = 0;
    ASSERT_TRUE(readModel(second, written, &reread));
    // Only the version bits are compared: a caller may ask for the other form, and then the SAT
    // and SAB flags differ rightly.
    EXPECT_EQ(reread & ACIS::File::kVersionMask, read & ACIS::File::kVersionMask);
    EXPECT_EQ(recordLines(second), lines);
    // What was read again is written to the same bytes, every field of the
    // known classes included.
    EXPECT_EQ(writeModel(second, format ? format : read), written);
    setClockFunction(saved);
}

// The version is the one expected of all models in the file; the test compares it together with
// the SAT flag.
struct SatDrawing
{
    const char* file;
    std::int32_t version;
};

TEST(AcisModelDrawingsTest, SatModelsOfTheDxfDrawingsRoundTripInTextAndThroughBinary)
{
    const SatDrawing kDrawings[] = {{"example_r13.dxf", 106},  {"example_r14.dxf", 106}, {"example_2000.dxf", 400},
                                    {"2000/TS1.dxf", 400},     {"example_2004.dxf", 20800}, {"2004/Surface.dxf", 20800},
                                    {"example_2007.dxf", 21200}, {"example_2010.dxf", 21500}};
    for (const SatDrawing& d : kDrawings)
    {
        const std::vector<DxfModel> models = satModelsOfDxf(drawing(d.file));
        // A drawing that yields no model would skip the loop below and pass without a check.
        EXPECT_FALSE(models.empty()) << d.file;
        for (const DxfModel& m : models)
        {
            const std::string what = std::string(d.file) + " " + m.type + " " + m.handle;
            ACIS::File file;
            std::uint32_t format = 0;
            ASSERT_TRUE(readModel(file, m.sat, &format)) << what;
            EXPECT_EQ(format, ACIS::File::kFormatSat | std::uint32_t(d.version)) << what;
            // Covers the way from text to text at the model's own version. The steps below go
            // through SAB instead.
            expectRoundTrip(m.sat, 0, what + " SAT");
            // SAT to SAB and back to SAT reads to the same records.
            const Bytes sab = writeModel(file, ACIS::File::kFormatSab);
            ACIS::File binary;
            ASSERT_TRUE(readModel(binary, sab)) << what;
            // Compares the records as read from the two forms, so a token lost or changed on the
            // way into SAB shows here already.
            EXPECT_EQ(recordLines(binary), recordLines(file)) << what;
            const WzClockFunction saved = setClockFunction(fixedClock);
            const Bytes sat = writeModel(binary, ACIS::File::kFormatSat);
            // The same model is written as SAT from the SAB reading and from the text reading.
            // Equal bytes mean that the detour through SAB changed nothing the text can show,
            // header included, which is why the clock is fixed for both writes.
            EXPECT_EQ(sat, writeModel(file, ACIS::File::kFormatSat)) << what;
            setClockFunction(saved);
            ACIS::File text;
            ASSERT_TRUE(readModel(text, sat)) << what;
            EXPECT_EQ(recordLines(text), recordLines(file)) << what;
        }
    }
}

// Slashes become underscores and the four characters of the extension are dropped, so
// "2000/TS1.dxf" gives "2000_TS1.records". Names passed in must end in an extension of that
// length.
std::string fixture(const std::string& drawingName)
{
    std::string name = drawingName;
    for (char& c : name)
        if (c == '/') c = '_';
    return std::string(WZ_SOURCE_DIR) + "/tests/modeler/acis/fixtures/" + name.substr(0, name.size() - 4) + ".records";
}

TEST(AcisModelDrawingsTest, SatRecordListsEqualThoseOfTheIndependentReader)
{
    const char* const kDrawings[] = {"example_2000.dxf", "2000/TS1.dxf",     "example_2004.dxf",
                                     "2004/Surface.dxf", "example_2007.dxf", "example_2010.dxf"};
    for (const char* name : kDrawings)
    {
        const std::map<std::string, std::string> expected = recordListFixture(fixture(name));
        // A fixture file that is missing or empty must stop the test, since models without an
        // entry are skipped below.
        ASSERT_FALSE(expected.empty()) << name;
        // ezdxf leaves out the plane surface of 2004/Surface.dxf.
        const std::vector<DxfModel> models = satModelsOfDxf(drawing(name));
        std::size_t compared = 0;
        for (const DxfModel& m : models)
        {
            const auto found = expected.find(m.handle);
            // A model the fixture does not list is left out of the comparison. The count of
            // compared models at the end makes sure that this does not hide a listed one.
            if (found == expected.end()) continue;
            ++compared;
            ACIS::File file;
            ASSERT_TRUE(readModel(file, m.sat)) << name << " " << m.handle;
            EXPECT_EQ(summaryText(recordSummaries(file)), found->second) << name << " " << m.handle;
        }
        // Handles differ within a drawing, so equal numbers mean that each model in the fixture
        // was found and compared.
        EXPECT_EQ(compared, expected.size()) << name;
    }
}

// ezdxf does not read version 106: the R13 and R14 twins, which hold the
// same entities, read to the same records.
TEST(AcisModelDrawingsTest, Version106ModelsOfTheR13AndR14TwinsReadAlike)
{
    const std::vector<DxfModel> r13 = satModelsOfDxf(drawing("example_r13.dxf"));
    const std::vector<DxfModel> r14 = satModelsOfDxf(drawing("example_r14.dxf"));
    ASSERT_EQ(r13.size(), 3u);
    // The twins are paired by position, so the lists must be equally long before the loop indexes
    // both. The handles are then compared to confirm the pairing.
    ASSERT_EQ(r14.size(), r13.size());
    for (std::size_t i = 0; i < r13.size(); ++i)
    {
        ACIS::File a, b;
        ASSERT_TRUE(readModel(a, r13[i].sat));
        ASSERT_TRUE(readModel(b, r14[i].sat));
        EXPECT_EQ(r13[i].handle, r14[i].handle);
        EXPECT_EQ(a.version(), 106);
        EXPECT_EQ(recordLines(a), recordLines(b)) << r13[i].handle;
    }
    // 3DSOLID 2E1: one body of eight faces with their loops, coedges and edges.
    ACIS::File solid;
    const auto pSolid = std::find_if(r13.begin(), r13.end(), [](const DxfModel& m) { return m.handle == "2E1"; });
    // The iterator is used right below, so a missing handle has to end the test here.
    ASSERT_NE(pSolid, r13.end());
    ASSERT_TRUE(readModel(solid, pSolid->sat));
    std::map<std::string, int> counts;
    // Counts the records by name; a name that does not occur reads as 0 below and fails its check.
    for (const RecordSummary& s : recordSummaries(solid)) ++counts[s.name];
    EXPECT_EQ(counts["face"], 8);
    // Ten loops on eight faces mean that at least one face has more than one loop.
    EXPECT_EQ(counts["loop"], 10);
    // Two coedges for each of the 18 edges, as in a closed solid.
    EXPECT_EQ(counts["coedge"], 36);
    EXPECT_EQ(counts["edge"], 18);
}

TEST_F(LoadedModels, SabRecordListsEqualThoseOfTheIndependentReader)
{
    // The DWG twins hold the bytes of their DXF's data store.
    const std::pair<const char*, const char*> kDrawings[] = {{"example_2013.dxf", "example_2013.dxf"},
                                                             {"example_2013.dwg", "example_2013.dxf"},
                                                             {"example_2018.dxf", "example_2018.dxf"},
                                                             {"2018/TS1.dxf", "2018/TS1.dxf"},
                                                             {"example_2018.dwg", "example_2018.dxf"}};
    // The first name is the drawing to load, the second the DXF whose fixture it is measured
    // against, so a DWG needs no fixture of its own.
    for (const auto& [name, twin] : kDrawings)
    {
        const std::map<std::string, std::string> expected = recordListFixture(fixture(twin));
        const std::map<std::string, Bytes> models = heldModels(drawing(name));
        // Equal sizes together with the lookup of each handle below make the match complete in
        // both directions: no model is missing and none is extra.
        EXPECT_EQ(models.size(), expected.size()) << name;
        for (const auto& [handle, model] : models)
        {
            ACIS::File file;
            ASSERT_TRUE(readModel(file, model)) << name << " " << handle;
            const auto found = expected.find(handle);
            ASSERT_NE(found, expected.end()) << name << " " << handle;
            EXPECT_EQ(summaryText(recordSummaries(file)), found->second) << name << " " << handle;
        }
    }
}

// The DWGs before 2013 hold their models in the entity records: SAT text in
// coded chunks up to 2000, SAB without a length from 2004 to 2010; the DXFs
// as coded SAT groups. Each reads to the records of the DXF's independent
// reading, and R13 and R14 to the records and
// references of their twins' SAT text (the R14 DWG writes its enumerations
// as words where the DXF has numbers).
TEST_F(LoadedModels, RecordModelsOfTheOlderDwgsEqualThoseOfTheirTwins)
{
    // The form is the one expected of the DWG. The DXF of the same name is checked against the
    // same fixture but must hold SAT.
    const std::pair<const char*, std::uint32_t> kFixtures[] = {{"example_2000", ACIS::File::kFormatSat},
                                                               {"2000/TS1", ACIS::File::kFormatSat},
                                                               {"example_2004", ACIS::File::kFormatSab},
                                                               {"example_2007", ACIS::File::kFormatSab},
                                                               {"example_2010", ACIS::File::kFormatSab}};
    for (const auto& [name, form] : kFixtures)
        for (const char* kind : {".dwg", ".dxf"})
        {
            // A DXF holds SAT text at every release before 2013.
            const std::uint32_t expectedForm =
                std::string(kind) == ".dxf" ? std::uint32_t(ACIS::File::kFormatSat) : form;
            const std::string dwg = std::string(name) + kind;
            const std::map<std::string, std::string> expected = recordListFixture(fixture(std::string(name) + ".dxf"));
            const std::map<std::string, Bytes> models = heldModels(drawing(dwg));
            EXPECT_EQ(models.size(), expected.size()) << dwg;
            for (const auto& [handle, model] : models)
            {
                ACIS::File file;
                std::uint32_t format = 0;
                ASSERT_TRUE(readModel(file, model, &format)) << dwg << " " << handle;
                // The mask drops the version bits and leaves the form flags. Asking for exactly
                // one of them also catches a format that carries both.
                EXPECT_EQ(format & (ACIS::File::kFormatSat | ACIS::File::kFormatSab), expectedForm)
                    << dwg << " " << handle;
                const auto found = expected.find(handle);
                ASSERT_NE(found, expected.end()) << dwg << " " << handle;
                // One fixture serves text and binary, so the summaries have to come out the same
                // whichever form the model was stored in.
                EXPECT_EQ(summaryText(recordSummaries(file)), found->second) << dwg << " " << handle;
            }
        }
    // There is no fixture to compare with at version 106, so the SAT text of the DXF twin, read by
    // the same reader, serves as the measure.
    for (const char* name : {"example_r13", "example_r14"})
    {
        const std::map<std::string, Bytes> models = heldModels(drawing(std::string(name) + ".dwg"));
        const std::vector<DxfModel> twins = satModelsOfDxf(drawing(std::string(name) + ".dxf"));
        // The loop goes over the twins only, so a model that is in the DWG alone would be noticed
        // by this count and nowhere else.
        EXPECT_EQ(models.size(), twins.size()) << name;
        for (const DxfModel& twin : twins)
        {
            const auto found = models.find(twin.handle);
            ASSERT_NE(found, models.end()) << name << " " << twin.handle;
            ACIS::File a, b;
            ASSERT_TRUE(readModel(a, found->second)) << name << " " << twin.handle;
            ASSERT_TRUE(readModel(b, twin.sat)) << name << " " << twin.handle;
            EXPECT_EQ(a.version(), 106);
            // Compares summaries and not the record lines, because an enumeration may be a word in
            // one twin and a number in the other.
            EXPECT_EQ(summaryText(recordSummaries(a)), summaryText(recordSummaries(b))) << name << " " << twin.handle;
        }
    }
}

TEST_F(LoadedModels, SabModelsOfTheDataStoreRoundTrip)
{
    const char* const kDrawings[] = {"example_2013.dxf", "example_2013.dwg", "example_2018.dxf", "2018/TS1.dxf",
                                     "example_2018.dwg"};
    for (const char* name : kDrawings)
    {
        const std::map<std::string, Bytes> models = heldModels(drawing(name));
        // An unreadable drawing gives an empty map, and the loop below would then pass without
        // testing anything.
        EXPECT_FALSE(models.empty()) << name;
        for (const auto& [handle, model] : models)
        {
            const std::string what = std::string(name) + " " + handle;
            ACIS::File file;
            std::uint32_t format = 0;
            ASSERT_TRUE(readModel(file, model, &format)) << what;
            // Makes sure the model was stored as SAB, since the round trip that follows keeps
            // whatever form it finds.
            EXPECT_EQ(format & ACIS::File::kFormatSab, ACIS::File::kFormatSab) << what;
            // Format 0 keeps the SAB form and the version that was read, so this tests binary to
            // binary.
            expectRoundTrip(model, 0, what + " SAB");
        }
    }
}

// The SAB models link up as their SAT twins do: one body, each face once,
// closed rings, two coedges on each edge of a solid, and the counts of the
// independent reader; TS1's region and box as its property dump gives them.
TEST_F(LoadedModels, SabModelsLinkUpAsTheIndependentReaderCountsThem)
{
    const std::pair<const char*, const char*> kDrawings[] = {{"example_2013.dxf", "example_2013.dxf"},
                                                             {"example_2013.dwg", "example_2013.dxf"},
                                                             {"example_2018.dxf", "example_2018.dxf"},
                                                             {"example_2018.dwg", "example_2018.dxf"},
                                                             {"2018/TS1.dxf", "2018/TS1.dxf"}};
    for (const auto& [name, twin] : kDrawings)
    {
        const std::map<std::string, FixtureCounts> expected = fixtureCounts(fixture(twin));
        const std::map<std::string, Bytes> models = heldModels(drawing(name));
        // The counts are looked up by handle below, so the two sets must have the same size for
        // none to go unchecked.
        ASSERT_EQ(models.size(), expected.size()) << name;
        for (const auto& [handle, model] : models)
        {
            const std::string what = std::string(name) + " " + handle;
            ACIS::File file;
            ASSERT_TRUE(readModel(file, model)) << what;
            const auto found = expected.find(handle);
            ASSERT_NE(found, expected.end()) << what;
            // Follows the links between the records, where the other tests compare lists. A wrong
            // reference can leave the number of records right and still show here as a repeated
            // face, an open ring or a lower count.
            const TopologyWalk w = walkTopology(file);
            EXPECT_EQ(w.bodies, 1) << what;
            EXPECT_EQ(w.facesRepeated, 0) << what;
            EXPECT_EQ(w.openRings, 0) << what;
            EXPECT_EQ(w.faces, found->second.faces) << what;
            EXPECT_EQ(w.loops, found->second.loops) << what;
            EXPECT_EQ(int(w.edges.size()), found->second.edges) << what;
            EXPECT_EQ(int(w.vertices.size()), found->second.vertices) << what;
            // The fixture's type decides the kind: 3 for a region and 2 for the other models.
            EXPECT_EQ(file.bodyKind(), found->second.type == "REGION" ? 3 : 2) << what;
            // In a closed solid an edge lies between two faces and is used once by each. The
            // border of a region has a face on one side only, so the rule is checked for solids
            // alone.
            if (found->second.type == "3DSOLID")
                for (const auto& [pEdge, uses] : w.usesOfEdge)
                {
                    // The number of uses comes from the walk through the faces, the coedge count
                    // from the edge itself. Both have to be 2, so that the two ways of counting
                    // agree.
                    EXPECT_EQ(uses, 2) << what;
                    EXPECT_EQ(pEdge->coedgeCount(), 2) << what;
                }
        }
    }
    // The drawing is loaded once more because the models of the loop are gone by now; the values
    // expected are specific to this file.
    expectTs1Values(heldModels(drawing("2018/TS1.dxf")), "2018/TS1.dxf");
}

// The analytic geometry of a model: its curve and surface records by kind,
// each handing out a geometry object of its kind with finite points.
struct AnalyticRecords
{
    std::map<std::string, int> counts; // by record name
    // These pointers and those to the planes lead into the records of the file that was examined
    // and own nothing. That file must stay alive, and must not be read again, while they are in
    // use.
    std::vector<const ACIS::StraightDef*> straights;
    std::vector<const ACIS::PlaneDef*> planes;
};

// Fails for NaN as well as for infinity, in any one coordinate.
bool finitePoint(const WzGePoint3d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Goes through the records once, makes a geometry object for each curve and surface and evaluates
// it. Records of other kinds are passed over. Failures are reported with the record's index, and
// the walk goes on, so one run shows all of them. Planes and straights are handed back for the
// comparison with known values.
AnalyticRecords analyticRecords(ACIS::File& file, const std::string& what)
{
    AnalyticRecords out;
    for (std::size_t i = 0; i < file.recordCount(); ++i)
    {
        ACIS::ENTITY* p = file.recordAt(std::int32_t(i));
        if (auto* pCurve = dynamic_cast<ACIS::Curve*>(p))
        {
            // Counted before the geometry is made, so the count is that of the records even where
            // making the object fails. The name is asked for at the file's version.
            ++out.counts[p->recordName(file.version())];
            ACIS::CurveDef& def = pCurve->curveDef();
            // The curve is made over the range its definition holds. The object made belongs to
            // the caller, hence the unique_ptr.
            const std::unique_ptr<WzGeCurve3d> pGe(def.makeGeCurve(def.range()));
            EXPECT_TRUE(pGe) << what << " record " << i;
            // The missing object is already reported; skipping it avoids a null access and lets
            // the remaining records be checked.
            if (!pGe) continue;
            WzGeInterval interval;
            WzGePoint3d start, end;
            pGe->getInterval(interval, start, end);
            EXPECT_TRUE(finitePoint(start) && finitePoint(end)) << what << " record " << i;
            // Reached only when an object could be made, so the list holds straights that gave a
            // geometry object.
            if (auto* pStraight = dynamic_cast<const ACIS::StraightDef*>(&def)) out.straights.push_back(pStraight);
        }
        else if (auto* pSurface = dynamic_cast<ACIS::Surface*>(p))
        {
            ++out.counts[p->recordName(file.version())];
            ACIS::SurfaceDef& def = pSurface->definition();
            const std::unique_ptr<WzGeSurface> pGe(def.makeGeSurface());
            EXPECT_TRUE(pGe) << what << " record " << i;
            if (!pGe) continue;
            WzArray<WzGeVector3d> derivatives;
            WzGeVector3d normal;
            // One pair of parameters stands for the whole surface. The point must be finite, and
            // the call also fills in the normal that is checked next.
            EXPECT_TRUE(finitePoint(pGe->evalPoint(WzGePoint2d(0.3, 0.7), 1, derivatives, normal)))
                << what << " record " << i;
            // A unit normal passes with room to spare, while a normal left at zero fails.
            EXPECT_GT(normal.length(), 0.5) << what << " record " << i;
            if (auto* pPlane = dynamic_cast<const ACIS::PlaneDef*>(&def)) out.planes.push_back(pPlane);
        }
    }
    return out;
}

// What is expected of one model of a drawing, found by its handle: the number of plane records and
// of straight records.
struct ModelCounts
{
    const char* handle;
    int planes;
    int straights;
};

// Per model of a drawing the plane and straight records; other models and
// kinds are only read and evaluated.
void expectAnalyticCounts(const std::string& what, const std::map<std::string, Bytes>& models,
                          std::initializer_list<ModelCounts> expected)
{
    for (const auto& [handle, model] : models)
    {
        ACIS::File file;
        ASSERT_TRUE(readModel(file, model)) << what << " " << handle;
        // Counts as its own check: a model can read well and still hold geometry that the file
        // reports as degenerate.
        EXPECT_EQ(file.degenerateGeometryCount(), 0) << what << " " << handle;
        // Runs for models without expected counts too, since the evaluation inside is a test in
        // itself.
        const AnalyticRecords records = analyticRecords(file, what + " " + handle);
        for (const ModelCounts& e : expected)
            if (handle == e.handle)
            {
                // Compares the records that gave a geometry object, so a plane that could not be
                // made lowers the number here as well.
                EXPECT_EQ(records.planes.size(), std::size_t(e.planes)) << what << " " << handle;
                EXPECT_EQ(records.straights.size(), std::size_t(e.straights)) << what << " " << handle;
            }
    }
}

// Gives the SAT models of a DXF in the same shape as heldModels gives those of a loaded drawing,
// so the same checks can run on both. Only the DXF text is read here, and no database is needed.
std::map<std::string, Bytes> satModels(const std::string& name)
{
    std::map<std::string, Bytes> out;
    for (const DxfModel& m : satModelsOfDxf(drawing(name))) out[m.handle] = m.sat;
    return out;
}

// 2E1 the solid, the others regions.
constexpr std::initializer_list<ModelCounts> kExampleCounts = {{"2E1", 8, 18}};

TEST(AcisGeometryDrawingsTest, SatModelsHoldTheirPlanesAndStraightsAndEvaluateThem)
{
    for (const char* name : {"example_r13.dxf", "example_r14.dxf", "example_2000.dxf", "example_2004.dxf",
                             "example_2007.dxf", "example_2010.dxf"})
    {
        const std::map<std::string, Bytes> models = satModels(name);
        // One solid and two regions. The exact number matters because the loop below treats
        // whatever is not 2E1 as a region.
        ASSERT_EQ(models.size(), 3u) << name;
        expectAnalyticCounts(name, models, kExampleCounts);
        for (const auto& [handle, model] : models)
        {
            // The solid's counts were checked just above through kExampleCounts.
            if (handle == "2E1") continue;
            ACIS::File file;
            ASSERT_TRUE(readModel(file, model));
            const AnalyticRecords region = analyticRecords(file, name);
            // A region lies in one plane, and these two are bounded by four straight edges.
            EXPECT_EQ(region.planes.size(), 1u) << name << " " << handle;
            EXPECT_EQ(region.straights.size(), 4u) << name << " " << handle;
        }
    }
    // 21D is a box: six planes and twelve straight edges. 227 is a region with one plane and four
    // straights.
    expectAnalyticCounts("2000/TS1.dxf", satModels("2000/TS1.dxf"), {{"21D", 6, 12}, {"227", 1, 4}});
}

TEST(AcisGeometryDrawingsTest, SurfaceDrawingHoldsConesToriAndASphere)
{
    const std::map<std::string, Bytes> models = satModels("2004/Surface.dxf");
    // Summed over all models, because the kinds are spread over several entities and no single one
    // has to hold them all.
    std::map<std::string, int> total;
    for (const auto& [handle, model] : models)
    {
        ACIS::File file;
        ASSERT_TRUE(readModel(file, model)) << handle;
        EXPECT_EQ(file.version(), 20800);
        for (const auto& [kind, n] : analyticRecords(file, "2004/Surface.dxf " + handle).counts) total[kind] += n;
    }
    // The surface kinds are compared exactly. A kind that does not occur is created as 0 by the
    // lookup and fails its check.
    EXPECT_EQ(total["cone-surface"], 5);
    EXPECT_EQ(total["torus-surface"], 3);
    EXPECT_EQ(total["sphere-surface"], 1);
    // For the curves it is enough that both kinds occur, so that their evaluation was exercised at
    // all.
    EXPECT_GT(total["ellipse-curve"], 0);
    EXPECT_GT(total["straight-curve"], 0);
}

TEST_F(LoadedModels, SabModelsHoldTheirPlanesAndStraightsAndEvaluateThem)
{
    for (const char* name : {"example_2013.dxf", "example_2018.dxf"})
    {
        const std::map<std::string, Bytes> models = heldModels(drawing(name));
        ASSERT_EQ(models.size(), 3u) << name;
        // The same counts as for the SAT drawings: the example holds the same solid, whichever
        // form its model is stored in.
        expectAnalyticCounts(name, models, kExampleCounts);
    }
    // The box and the region have the same handles and counts here as in the 2000 drawing above.
    expectAnalyticCounts("2018/TS1.dxf", heldModels(drawing("2018/TS1.dxf")), {{"21D", 6, 12}, {"227", 1, 4}});
}

// The planes and straights an independent reader (ezdxf, fixtures/*.geometry)
// found in each model: "plane" origin normal, "straight" root direction and
// the edge's end vertices.
// Each entry: 0 for a plane or 1 for a straight, then its values.
std::map<std::string, std::vector<std::vector<double>>> geometryFixture(const std::string& drawingName)
{
    std::string name = drawingName;
    for (char& c : name)
        if (c == '/') c = '_';
    // Named like the record fixtures but with another extension: "2004/Surface.dxf" gives
    // "2004_Surface.geometry".
    std::ifstream in(std::string(WZ_SOURCE_DIR) + "/tests/modeler/acis/fixtures/" + name.substr(0, name.size() - 4) +
                     ".geometry");
    std::map<std::string, std::vector<std::vector<double>>> out;
    std::string line, handle;
    while (std::getline(in, line))
    {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        // A line starting with "==" names the model that the following lines belong to.
        if (kind == "==")
        {
            words >> handle;
            // The lookup alone creates the entry. A model without planes or straights is thus
            // still listed, and expectEzdxfValues still demands that it is found and can be read.
            out[handle];
            continue;
        }
        // The kind comes first, so the coordinates start at index 1: 1 to 3 hold the origin or
        // root, 4 to 6 the normal or direction, and for a straight 7 to 9 and 10 to 12 the two end
        // vertices.
        std::vector<double> values(1, kind == "plane" ? 0.0 : 1.0);
        for (double v; words >> v;) values.push_back(v);
        out[handle].push_back(values);
    }
    return out;
}

// Compares coordinate by coordinate with an absolute tolerance; b must point at three values.
bool near(const WzGePoint3d& a, const double* b, double tol)
{
    return std::fabs(a.x - b[0]) <= tol && std::fabs(a.y - b[1]) <= tol && std::fabs(a.z - b[2]) <= tol;
}
// A vector is compared by its components, so one of the same line but opposite sense does not
// match.
bool near(const WzGeVector3d& a, const double* b, double tol)
{
    return near(WzGePoint3d(a.x, a.y, a.z), b, tol);
}

// For each model in the fixture, looks for a record that matches each listed plane and straight,
// then bounds the number of records. Entries are searched for and not paired by position, because
// several edges may share one record and the orders may differ.
void expectEzdxfValues(const std::string& name, const std::map<std::string, Bytes>& models)
{
    const auto fixture = geometryFixture(name);
    // A fixture that cannot be opened gives an empty map, and without this the loop would check
    // nothing.
    ASSERT_FALSE(fixture.empty()) << name;
    for (const auto& [handle, entries] : fixture)
    {
        const auto found = models.find(handle);
        ASSERT_NE(found, models.end()) << name << " " << handle;
        ACIS::File file;
        ASSERT_TRUE(readModel(file, found->second)) << name << " " << handle;
        const AnalyticRecords records = analyticRecords(file, name + " " + handle);
        double size = 1.0;
        // The tolerance grows with the largest value of the model, since rounding errors do so
        // too. With 250 as the largest coordinate it is 2.5e-7; it never falls below 1e-9, because
        // size starts at 1. Index 0 holds the kind and is left out.
        for (const auto& e : entries)
            for (std::size_t i = 1; i < e.size(); ++i) size = std::max(size, std::fabs(e[i]));
        const double tol = 1e-9 * size;
        std::size_t planes = 0, straights = 0;
        for (const auto& e : entries)
        {
            // An exact comparison is right here, because the kind was stored as the literal 0 or 1
            // and never computed.
            if (e[0] == 0.0)
            {
                ++planes;
                // Root and normal must both fit the same record. A plane given by another point of
                // the same surface would not match.
                const bool matched = std::any_of(records.planes.begin(), records.planes.end(), [&](auto* p) {
                    return near(p->root(), &e[1], tol) && near(p->normal(), &e[4], tol);
                });
                EXPECT_TRUE(matched) << name << " " << handle << " plane " << e[1] << " " << e[2] << " " << e[3];
                continue;
            }
            ++straights;
            // The same line, and the edge's vertices on it.
            const bool matched = std::any_of(records.straights.begin(), records.straights.end(), [&](auto* p) {
                // The root and the direction have to agree themselves; the same line described
                // from another root is not accepted.
                if (!near(p->root(), &e[1], tol) || !near(p->direction(), &e[4], tol)) return false;
                // The vertex is turned into a parameter and evaluated again. The point that comes
                // back lies on the line, so it equals the vertex only if the vertex lies there
                // too. This also tests paramOf and evalPoint against each other.
                for (const double* v : {&e[7], &e[10]})
                    if (!near(p->evalPoint(p->paramOf(WzGePoint3d(v[0], v[1], v[2]))), v, tol)) return false;
                return true;
            });
            EXPECT_TRUE(matched) << name << " " << handle << " straight " << e[1] << " " << e[2] << " " << e[3];
        }
        // ezdxf lists each plane and each edge once; records may be shared.
        EXPECT_LE(records.planes.size(), planes) << name << " " << handle;
        // A straight record may serve two listed edges, so half as many records are enough: 12
        // listed edges need at least 6. Fewer would mean that records were lost.
        EXPECT_GE(records.straights.size() * 2, straights) << name << " " << handle;
    }
}

// The SAT models come straight from the DXF text, so a failure here points at the reader or the
// geometry and not at the loading of the drawing.
TEST(AcisGeometryDrawingsTest, SatPlanesAndStraightsEqualThoseOfTheIndependentReader)
{
    for (const char* name : {"example_2000.dxf", "2000/TS1.dxf", "example_2004.dxf", "2004/Surface.dxf"})
        expectEzdxfValues(name, satModels(name));
}

// The same comparison for models that came through the loader as SAB, where the coordinates are
// binary numbers and not decimal text.
TEST_F(LoadedModels, SabPlanesAndStraightsEqualThoseOfTheIndependentReader)
{
    for (const char* name : {"example_2013.dxf", "example_2018.dxf", "2018/TS1.dxf"})
        expectEzdxfValues(name, heldModels(drawing(name)));
}
} // namespace acis_drawings_test
