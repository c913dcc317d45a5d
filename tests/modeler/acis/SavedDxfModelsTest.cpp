// The models of the shared drawings as our DXF records of 2000, 2004, 2007
// and 2010 file them: an independent reader (ezdxf, fixtures/saved_dxf.ezdxf,
// made by fixtures/make_saved_dxf_bodies.py from the files this test writes
// when WZ_SAVED_DXF_DIR names a folder) reads each saved 3DSOLID, REGION and
// BODY to its bodies, and its records to the source drawing's record list.
// Here the same files read again to those records and record counts, and
// our reader takes each SAT model back byte for byte.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "modeler/acis/AcisTestSupport.h"
#include "modeler/service/ModelerModule.h"
#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDbFilerController.h"
#include "database/filing/dxf/WzDbDxfFileFilers.h"
#include "database/modelerentities/WzDbModelerGeometryImpl.h"
#include "database/modelerentities/WzDbModelerRecord.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDwgModule.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/objects/WzRxObject.h"
#include "runtime/streams/WzFileStreams.h"

namespace saved_dxf_models_test
{
using namespace acistest;

std::string utf8Of(const WzString& text)
{
    std::string out;
    const char16_t* p = text.chars();
    for (int i = 0; i < text.getLength(); ++i)
    {
        const unsigned c = p[i];
        if (c < 0x80)
            out += char(c);
        else if (c < 0x800)
            out += {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
        else
            out += {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
    }
    return out;
}

struct Release
{
    int version;
    const char* acadver;
    const char* name;
};
constexpr Release kReleases[] = {
    {23, "AC1015", "2000"}, {25, "AC1018", "2004"}, {27, "AC1021", "2007"}, {29, "AC1024", "2010"}};

// The drawings holding modeler-geometry entities, by their DXF or DWG form.
const char* const kDrawings[] = {"example_2000.dxf", "2000/TS1.dxf",     "example_2004.dxf",
                                 "example_2007.dxf", "example_2010.dxf", "example_2013.dxf",
                                 "example_2018.dxf", "2018/TS1.dxf",     "example_2010.dwg"};

WzDbModelerGeometryImpl& modelerImplOf(const WzDbObject* p)
{
    return *static_cast<WzDbModelerGeometryImpl*>(WzDbObjectImpl::getImpl(p));
}

struct DxfController : WzDbFilerController
{
};

class SavedDxfModels : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedHooks = hostAppHooks();
        WzHostAppHooks hooks = m_savedHooks;
        wzDbSetHostAppHooks(hooks);
        setHostAppHooks(hooks);
        engineInitialize(&m_system);
        m_services.setMeterQuiet(true);
        // The SAB models of 2013 and later go to the older DXF as the
        // modeler's SAT of them.
        m_pModule = static_cast<ModelerModule*>(wzModelerModuleEntry(WzString(ModelerModule::kModuleName)));
        m_pModule->initApp();
    }
    void TearDown() override
    {
        m_pModule->uninitApp();
        m_pModule->deleteModule();
        engineUninitialize();
        setHostAppHooks(m_savedHooks);
    }

    // The drawing's modeler-geometry entities as a DXF file of the release:
    // each with its handle and the groups of its own part as the file filer
    // writes them.
    std::string savedDxf(const std::string& path, const Release& release)
    {
        const std::u16string wide(path.begin(), path.end());
        const WzRxObjectPtr pRead = m_services.readFile(WzString(wide.c_str()));
        WzDbDatabasePtr pDb(dynamic_cast<WzDbDatabase*>(pRead.get()));
        EXPECT_TRUE(pDb) << path;
        std::string out = std::string("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\n") + release.acadver +
                          "\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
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
                if (!pEntity || !dynamic_cast<WzDbModelerGeometryImpl*>(WzDbObjectImpl::getImpl(pEntity.get())))
                    continue;
                WzStaticRxObject<DxfController> controller;
                controller.setStream(streamOf("").get());
                controller.setVersion(release.version, 0);
                controller.setDatabase(pDb.get());
                WzStaticRxObject<WzDbAsciiDxfFilerImpl> filer;
                filer.setController(&controller);
                pEntity->writeDxfFields(&filer);
                const std::string groups = bytesOf(controller.stream());
                out += "0\n" + utf8Of(pEntity->dynamicClass()->dxfClassName()) + "\n" + groups;
                // Our reader takes a SAT model back byte for byte.
                WzStreamBuf* pModel = modelerImplOf(pEntity.get()).m_pModelData.get();
                if (!pModel || wzmodeler::isSab(pModel)) continue;
                const WzDbObjectPtr pBack(dynamic_cast<WzDbObject*>(pEntity->dynamicClass()->createObject().get()));
                pDb->addObject(pBack.get());
                WzStaticRxObject<DxfController> from;
                // Without the handle group: the entity has its own.
                const std::size_t afterHandle = groups.find('\n', groups.find('\n') + 1) + 1;
                from.setStream(streamOf(groups.substr(afterHandle) + "0\nEOF\n").get());
                from.setVersion(release.version, 0);
                from.setDatabase(pDb.get());
                WzStaticRxObject<WzDbAsciiDxfFilerImpl> reader;
                reader.setController(&from);
                EXPECT_EQ(pBack->readDxf(&reader), eOk);
                EXPECT_EQ(bytesOf(modelerImplOf(pBack.get()).m_pModelData.get()), bytesOf(pModel))
                    << path << " " << release.name;
            }
        }
        return out + "0\nENDSEC\n0\nEOF\n";
    }

    WzStaticRxObject<RxSystemServicesImpl> m_system;
    WzStaticRxObject<HvHostAppServices> m_services;
    WzHostAppHooks m_savedHooks;
    ModelerModule* m_pModule = nullptr;
};

std::string savedName(const std::string& drawing, const Release& release)
{
    std::string name = drawing;
    for (char& c : name)
        if (c == '/' || c == '.') c = '_';
    return name + "_" + release.name + ".dxf";
}

// "FILE HANDLE TYPE BODIES RECORDS" lines of the fixture, by file.
std::map<std::string, std::vector<std::string>> independentReading()
{
    std::map<std::string, std::vector<std::string>> out;
    std::ifstream in(std::string(WZ_SOURCE_DIR) + "/tests/modeler/acis/fixtures/saved_dxf.ezdxf");
    std::string file, handle, type, bodies, records;
    while (in >> file >> handle >> type >> bodies >> records)
        out[file].push_back(handle + " " + type + " " + records);
    return out;
}

std::string sourceFixture(const std::string& drawingName)
{
    std::string name = drawingName.substr(0, drawingName.size() - 4);
    for (char& c : name)
        if (c == '/') c = '_';
    return std::string(WZ_SOURCE_DIR) + "/tests/modeler/acis/fixtures/" + name + ".records";
}

// Each saved file holds the models the independent reader found in it, with
// as many records, and they read to the source drawing's record lists.
TEST_F(SavedDxfModels, TheIndependentReaderReadsEverySavedModel)
{
    const std::map<std::string, std::vector<std::string>> independent = independentReading();
    ASSERT_EQ(independent.size(), std::size(kDrawings) * std::size(kReleases));
    const std::string path = ::testing::TempDir() + "saved_dxf_models_test.dxf";
    for (const char* name : kDrawings)
    {
        const std::map<std::string, std::string> source = recordListFixture(sourceFixture(name));
        for (const Release& release : kReleases)
        {
            const std::string saved = savedName(name, release);
            SCOPED_TRACE(saved);
            std::ofstream(path, std::ios::binary) << savedDxf(std::string(WZ_TESTDATA) + "/drawings/" + name, release);
            std::vector<std::string> read;
            for (const DxfModel& m : satModelsOfDxf(path))
            {
                ACIS::File file;
                ASSERT_TRUE(readModel(file, m.sat)) << m.handle;
                const std::string records = summaryText(recordSummaries(file));
                const auto found = source.find(m.handle);
                ASSERT_NE(found, source.end()) << m.handle;
                EXPECT_EQ(records, found->second) << m.handle;
                read.push_back(m.handle + " " + m.type + " " + std::to_string(recordSummaries(file).size()));
            }
            const auto expected = independent.find(saved);
            ASSERT_NE(expected, independent.end());
            EXPECT_EQ(read, expected->second);
        }
    }
    std::remove(path.c_str());
}

// The files the fixture is made of (fixtures/make_saved_dxf_bodies.py).
TEST_F(SavedDxfModels, DumpForTheIndependentReader)
{
    const char* dir = std::getenv("WZ_SAVED_DXF_DIR");
    if (!dir) GTEST_SKIP();
    for (const char* name : kDrawings)
        for (const Release& release : kReleases)
        {
            std::ofstream(std::string(dir) + "/" + savedName(name, release), std::ios::binary)
                << savedDxf(std::string(WZ_TESTDATA) + "/drawings/" + name, release);
        }
}
} // namespace saved_dxf_models_test
