// The dispatchers over the VERTEX, POLYLINE, INSERT and DIMENSION records of
// the real DXF files: each record becomes an entity whose class the DWG twin
// holds as often, and the R12 files give the classes their flags name.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "../../SysVarsFixture.h"
#include "database/filing/dxf/WzDbDxfFileFilers.h"
#include "fileio/dxf/WzDbDxfLoader.h"
#include "database/filing/dxf/WzDbDxfDispatch.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/registry/WzDbClassTable.h"
#include "runtime/streams/WzStreamBuf.h"

namespace dxf_dispatch_drawings_test
{
using Counts = std::map<std::string, int>;

// The classes the four records can become.
const std::set<std::string> kDispatched = {
    "AcDb2dVertex",          "AcDb3dPolylineVertex",       "AcDbPolygonMeshVertex",     "AcDbPolyFaceMeshVertex",
    "AcDbFaceRecord",        "AcDb2dPolyline",             "AcDb3dPolyline",            "AcDbPolygonMesh",
    "AcDbPolyFaceMesh",      "AcDbBlockReference",         "AcDbMInsertBlock",          "AcDbRotatedDimension",
    "AcDbAlignedDimension",  "AcDb2LineAngularDimension",  "AcDbDiametricDimension",    "AcDbRadialDimension",
    "AcDb3PointAngularDimension", "AcDbOrdinateDimension"};

class DxfDispatchDrawingsTest : public SysVarsFixture
{
protected:
    // Reads every dispatched record of the ENTITIES and BLOCKS sections of an
    // ASCII DXF file into a new drawing; the classes made, with "failed" for
    // records whose read did not succeed.
    Counts dispatchFile(const std::string& path)
    {
        const std::string bytes = wztest::readTestFileString(path);
        WzStreamBufPtr stream(static_cast<WzStreamBuf*>(newMemoryStream().get()));
        stream->writeBytes(bytes.data(), std::uint32_t(bytes.size()));
        stream->rewind();

        WzDbDatabasePtr pDb = newDrawing();
        pDb->createDefaultObjects(0);
        WzStaticRxObject<WzDbDxfLoader> loader;
        WzStaticRxObject<WzDbAsciiDxfFilerImpl> filer;
        loader.setStream(stream.get());
        loader.setDatabase(pDb.get());
        loader.setFiler(&filer);
        const WzDbDxfLoader::HeaderStart start = loader.prescanHeader();
        loader.setVersion(start.version, 0);
        filer.seek(0, 0);
        filer.setLineNumber(0);

        Counts counts;
        std::string section;
        while (!filer.atEndOfFile())
        {
            if (filer.nextGroupCode() != 0) continue;
            const std::string name = wztest::narrow(filer.readStringValue());
            if (name == "EOF") break;
            if (name == "SECTION")
            {
                filer.nextGroupCode();
                section = wztest::narrow(filer.readStringValue());
                continue;
            }
            if (section != "ENTITIES" && section != "BLOCKS") continue;
            WzRxClass* pClass = nullptr;
            if (name == "VERTEX")
            {
                pClass = loader.classForDxfName(WzString(u"VERTEX"));
                if (!pClass) pClass = WzDbDxfVertex::desc();
            }
            else if (name == "POLYLINE")
                pClass = WzDbDxfPolyline::desc();
            else if (name == "INSERT")
                pClass = WzDbDxfInsert::desc();
            else if (name == "DIMENSION")
                pClass = WzDbDxfDimension::desc();
            if (!pClass) continue;
            const WzDbEntityPtr pEntity = checkedCast<WzDbEntity>(pClass->createObject().get());
            const WzDbObjectId id = pDb->addObject(pEntity.get());
            WzResult result = eOk;
            try
            {
                result = pEntity->readDxf(&filer);
            }
            catch (const WzError& e)
            {
                result = e.code();
            }
            if (result != eOk || !id.stub()->realObject()) ++counts["failed " + name + " " + std::to_string(result)];
        }
        // Polylines read their own vertices: the classes are counted over
        // the whole database, as for the DWG.
        const Counts made = classesByHandle(pDb.get());
        counts.insert(made.begin(), made.end());
        return counts;
    }

    static Counts classesByHandle(WzDbDatabase* pDb)
    {
        Counts counts;
        const std::uint64_t last = pDb->nextHandle().value();
        for (std::uint64_t h = 1; h < last; ++h)
        {
            const WzDbObjectId id = pDb->objectIdForHandle(WzDbHandle(h), false);
            if (id.isNull() || id.isErased()) continue;
            try
            {
                const WzDbObjectPtr pObject = id.open(WzDb::kForRead);
                if (!pObject) continue;
                const std::string name = wztest::narrow(pObject->dynamicClass()->className());
                if (kDispatched.count(name)) ++counts[name];
            }
            catch (const WzError&)
            {
            }
        }
        return counts;
    }

    // The dispatched classes of a drawing read through the read entry (DWG
    // or DXF), by walking its handles.
    Counts dwgClasses(const std::string& path)
    {
        WzRxObjectPtr p = m_services.readFile(WzString(std::u16string(path.begin(), path.end()).c_str()));
        WzDbDatabasePtr pDb(dynamic_cast<WzDbDatabase*>(p.get()));
        if (!pDb) return Counts();
        return classesByHandle(pDb.get());
    }

    // dwgClasses of a DWG twin, as the tests read it (PLINETYPE 0): kept for
    // the suite, whose tests compare the same twins.
    Counts twinClasses(const std::string& path)
    {
        const auto it = s_twinClasses.find(path);
        if (it != s_twinClasses.end()) return it->second;
        return s_twinClasses[path] = dwgClasses(path);
    }
    static void TearDownTestSuite() { s_twinClasses.clear(); }

    static inline std::map<std::string, Counts> s_twinClasses;
};

std::string text(const Counts& counts)
{
    std::string out;
    for (const auto& [name, n] : counts) out += name + "=" + std::to_string(n) + " ";
    return out;
}

// The R13 and R14 DXF twins of the example were written with the table, the
// arc dimension and the light exploded into anonymous blocks and their
// inserts: they hold more block references, and the rest is compared.
void dropExplodedInserts(const std::string& file, Counts& fromDxf, Counts& fromDwg)
{
    if (file != "example_r13.dxf" && file != "example_r14.dxf") return;
    EXPECT_GT(fromDxf["AcDbBlockReference"], fromDwg["AcDbBlockReference"]);
    fromDxf.erase("AcDbBlockReference");
    fromDwg.erase("AcDbBlockReference");
}

TEST_F(DxfDispatchDrawingsTest, RecordsBecomeTheClassesTheDwgTwinHolds)
{
    // The classes the records become, before R14-and-older polylines are
    // replaced by lightweight polylines after the load.
    m_services.setPLINETYPE(0);
    namespace fs = std::filesystem;
    const fs::path root = fs::path(WZ_TESTDATA) / "drawings";
    std::vector<fs::path> files;
    for (const char* dir : {"r13", "r14", "2000", "2004", "2007", "2010", "2013", "2018", "."})
    {
        if (!fs::exists(root / dir)) continue;
        for (const auto& e : fs::directory_iterator(root / dir))
            if (e.path().extension() == ".dxf" && fs::exists(fs::path(e.path()).replace_extension(".dwg")))
                files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    int compared = 0;
    int dispatched = 0;
    for (const fs::path& dxf : files)
    {
        SCOPED_TRACE(dxf.string());
        Counts fromDxf = dispatchFile(dxf.string());
        Counts fromDwg = twinClasses(fs::path(dxf).replace_extension(".dwg").string());
        if (fromDwg.empty() && fromDxf.empty()) continue;
        dropExplodedInserts(dxf.filename().string(), fromDxf, fromDwg);
        EXPECT_EQ(text(fromDxf), text(fromDwg));
        for (const auto& [name, n] : fromDxf) dispatched += n;
        ++compared;
    }
    EXPECT_GE(compared, 15);
    EXPECT_GE(dispatched, 1000);
}

TEST_F(DxfDispatchDrawingsTest, WholeLoadsHoldTheDispatchedClassesOfTheirTwins)
{
    // Every DXF and binary DXF with a DWG twin, of every release, read
    // through the read entry: the polylines, vertices, inserts and
    // dimensions are the classes the twin holds, as often (R14-and-older
    // polylines as read, not replaced by lightweight polylines).
    m_services.setPLINETYPE(0);
    namespace fs = std::filesystem;
    const fs::path root = fs::path(WZ_TESTDATA) / "drawings";
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if ((e.path().extension() == ".dxf" || e.path().extension() == ".dxfb") &&
            fs::exists(fs::path(e.path()).replace_extension(".dwg")))
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    int compared = 0, early = 0, binary = 0, dispatched = 0;
    for (const fs::path& dxf : files)
    {
        const std::string file = dxf.filename().string();
        // An earlier save than its DWG (it is checked against its own
        // records with the loader's tests).
        if (file == "example_2018.dxfb") continue;
        SCOPED_TRACE(dxf.string());
        // Twins the engine refuses (the oldest releases).
        const std::string dir = dxf.parent_path().filename().string();
        if (dir == "r1.4" || dir == "r2.10") continue;
        Counts fromDwg = twinClasses(fs::path(dxf).replace_extension(".dwg").string());
        Counts fromDxf = dwgClasses(dxf.string());
        dropExplodedInserts(file, fromDxf, fromDwg);
        EXPECT_EQ(text(fromDxf), text(fromDwg));
        for (const auto& [name, n] : fromDxf) dispatched += n;
        ++compared;
        if (dxf.extension() == ".dxfb") ++binary;
        if (dir == "r2.6" || dir == "r9" || dir == "r10" || dir == "r11") ++early;
    }
    EXPECT_GE(compared, 50);
    EXPECT_GE(early, 7);
    EXPECT_GE(binary, 1);
    EXPECT_GE(dispatched, 2000);
}

TEST_F(DxfDispatchDrawingsTest, R12RecordsTakeTheClassesTheirFlagsName)
{
    const std::string root = std::string(WZ_TESTDATA) + "/drawings/";
    const Counts example = dispatchFile(root + "example_r12.dxf");
    for (const char* name : {"AcDbPolyFaceMesh", "AcDbPolyFaceMeshVertex", "AcDbFaceRecord", "AcDb3dPolyline",
                             "AcDb3dPolylineVertex", "AcDbOrdinateDimension"})
        EXPECT_GT(example.count(name) ? example.at(name) : 0, 0) << name << ": " << text(example);
    for (const auto& [name, n] : example) EXPECT_EQ(name.rfind("failed", 0), std::string::npos) << name;
    const Counts old = dispatchFile(root + "r2.6/dim.dxf");
    int dims = 0;
    for (const auto& [name, n] : old)
    {
        EXPECT_EQ(name.rfind("failed", 0), std::string::npos) << name;
        if (name.find("Dimension") != std::string::npos) dims += n;
    }
    EXPECT_GT(dims, 0) << text(old);
}
} // namespace dxf_dispatch_drawings_test
