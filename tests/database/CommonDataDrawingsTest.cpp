// Common entity data of real R13, R14 and R2000 drawings, read through the
// record streams: the entities of drawings/2000 against their property dumps,
// and the entities of example_r13, example_r14 and example_2000 against the
// 8, 6, 62 and 370 groups of their DXF twins; every entity read writes its
// common data back bit for bit. A small reader of the R13-R2000 object map
// stands in for the loader's.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "DwgObjectMap.h"
#include "ObjectModelFixture.h"
#include "database/entities/WzDbEntity.h"
#include "database/fileio/WzDbFilerController.h"
#include "database/fileio/WzDwgFileStream.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableImpl.h"
#include "runtime/WzResBuf.h"

namespace common_data_drawings_test
{
using wztest::drawingPath;
using wztest::readDxfPairs;
using R2000Objects = wztest::DwgObjectMap;

class TestLoader : public WzDbFilerController
{
};

const WzDbClass::Id kClasses[] = {WzDbClass::AcDbEntity, WzDbClass::AcDbSymbolTableRecord,
                                  WzDbClass::AcDbLayerTableRecord, WzDbClass::AcDbLinetypeTableRecord};

class CommonDataDrawingsTest : public ObjectModelTest
{
protected:
    static void SetUpTestSuite()
    {
        ObjectModelTest::SetUpTestSuite();
        WzResBuf::rxInit();
        for (WzDbClass::Id id : kClasses) wzDbRegisterClass(id);
    }
    static void TearDownTestSuite()
    {
        for (auto it = std::rbegin(kClasses); it != std::rend(kClasses); ++it) wzDbUnregisterClass(*it);
        WzResBuf::rxUninit();
        ObjectModelTest::TearDownTestSuite();
    }

    // Every handle gets an id; layer and linetype records are made with their
    // names so that references resolve to named records.
    void loadTables(const R2000Objects& file)
    {
        m_pLoader = WzRxObjectImpl<TestLoader>::createObject();
        m_pLoader->setDatabase(m_pDb.get());
        m_pLoader->setVersion(file.version(), 0);
        WzUInt8Array rec;
        for (const auto& entry : file.map())
        {
            if (!file.record(entry.first, rec))
            {
                m_pDb->getObjectId(true, WzDbHandle(entry.first));
                continue;
            }
            WzDwgFileSplitStream s;
            s.openRead(rec, m_pLoader.get());
            int type = -1;
            WzString name;
            try
            {
                type = s.readObjectType();
                if (file.sizeAfterType()) s.partition();
                s.readHandle();
                while (const std::uint16_t eed = std::uint16_t(s.readInt16()))
                {
                    s.readHandle();
                    std::vector<std::uint8_t> skip(eed);
                    s.readBytes(skip.data(), eed);
                }
                const bool named = type == 49 || type == 51 || type == 57;  // block, layer, linetype records
                if (!file.sizeAfterType() && named) s.partition();
                if (named)
                {
                    s.readInt32();  // reactors
                    name = s.readString();
                }
            }
            catch (const WzError&)
            {
            }
            WzDbHandle handle(entry.first);
            if (type == 51 || type == 57)
            {
                WzDbObjectPtr pRecord = type == 51 ? WzDbObjectPtr(WzDbLayerTableRecord::createObject())
                                                   : WzDbObjectPtr(WzDbLinetypeTableRecord::createObject());
                static_cast<WzDbSymbolTableRecordImpl*>(WzDbObjectImpl::getImpl(pRecord.get()))->assignName(name);
                const WzDbObjectId id = m_pDb->addObject(pRecord.get(), WzDbObjectId(), &handle);
                if (type == 57 && name.compareNoCase(WzString(u"BYLAYER")) == 0) m_pDb->impl()->m_linetypeByLayerId = id;
                if (type == 57 && name.compareNoCase(WzString(u"BYBLOCK")) == 0) m_pDb->impl()->m_linetypeByBlockId = id;
                if (type == 57 && name.compareNoCase(WzString(u"CONTINUOUS")) == 0)
                    m_pDb->impl()->m_linetypeContinuousId = id;
                if (type == 51 && name == WzString(u"0")) m_pDb->impl()->m_layerZeroId = id;
            }
            else
            {
                const WzDbObjectId id = m_pDb->getObjectId(true, handle);
                // Entities of the two spaces name their owner by their entity mode.
                if (type == 49 && name.compareNoCase(WzString(u"*Model_Space")) == 0)
                    m_pDb->impl()->m_modelSpaceId = id;
                if (type == 49 && name.compareNoCase(WzString(u"*Paper_Space")) == 0)
                    m_pDb->impl()->m_filedPaperSpaceBlockId = id;
            }
        }
    }

    // The entity of a handle, its common data read from the record.
    WzDbEntityPtr readEntity(const R2000Objects& file, std::uint64_t handle)
    {
        WzUInt8Array rec;
        if (!file.record(handle, rec)) return WzDbEntityPtr();
        WzDbEntityPtr pEntity(new WzDbEntity(), kWzAttach);
        const WzDbObjectId id = m_pDb->getObjectId(false, WzDbHandle(handle));
        if (id.isNull() || id.stub()->object()) return WzDbEntityPtr();
        id.bindObject(pEntity.get());
        WzDbObjectImpl::getImpl(pEntity.get())->m_id = id;
        WzDbObjectImpl::getImpl(pEntity.get())->m_pDatabase = m_pDb.get();
        WzDwgFileSplitStream s;
        s.openRead(rec, m_pLoader.get());
        s.setCurrentObject(id);
        s.readObjectType();
        if (file.sizeAfterType()) s.partition();
        EXPECT_EQ(s.readHandle(), handle);
        WzDbObjectImpl::getImpl(pEntity.get())->readXDataDwg(pEntity.get(), &s);
        if (s.readBool())
        {
            const std::uint32_t size = std::uint32_t(s.readRawLong());
            std::vector<std::uint8_t> skip(size);
            s.readBytes(skip.data(), size);
        }
        if (!file.sizeAfterType()) s.partition();
        const std::uint64_t dataStart = s.bitPosition(), handleStart = s.handlePart().bitPosition();
        EXPECT_EQ(pEntity->readDwgFields(&s), eOk);
        m_read = {dataStart, s.bitPosition(), handleStart, s.handlePart().bitPosition()};
        m_handle = handle;
        m_record = rec;
        return pEntity;
    }

    // The common data the last entity read was read from, and the entity's
    // common data written with the file's version: the data part as a bit
    // string, the handle part as the handles its references name (files use
    // offsets from the entity's own handle where the stream writes handles).
    struct Bits
    {
        std::string data;
        std::vector<std::uint64_t> handles;
    };
    Bits bitsRead() const { return bitsOf(m_record, m_read); }
    Bits bitsWritten(const WzDbEntity* pEntity) const
    {
        WzUInt8Array bytes;
        WzDwgFileSplitStream w;
        w.openWrite(bytes, m_pLoader.get());
        w.setSplitMode(true);
        w.writeSizePlaceholder();
        const std::uint64_t dataStart = w.bitPosition();
        pEntity->writeDwgFields(&w);
        const std::uint64_t dataEnd = w.bitPosition(), handleEnd = w.handlePart().bitPosition();
        w.closeWrite();
        return bitsOf(bytes, {dataStart, dataEnd, dataEnd, dataEnd + handleEnd});
    }

    struct Span
    {
        std::uint64_t dataStart, dataEnd, handleStart, handleEnd;
    };
    Bits bitsOf(const WzUInt8Array& bytes, const Span& span) const
    {
        WzDwgFileStream r;
        r.openRead(bytes, m_pLoader.get());
        const auto take = [&](std::uint64_t from, std::uint64_t to) {
            std::string bits;
            r.seek(std::int64_t(from), 0);
            for (std::uint64_t i = from; i < to; ++i) bits += r.readBool() ? '1' : '0';
            return bits;
        };
        Bits out;
        out.data = take(span.dataStart, span.dataEnd);
        r.seek(std::int64_t(span.handleStart), 0);
        while (r.bitPosition() < span.handleEnd)
        {
            std::uint8_t code = 0;
            const std::uint64_t h = r.readHandleWithCode(code);
            const std::uint64_t self = m_handle;
            out.handles.push_back(code == 6 ? self + 1 : code == 8 ? self - 1 : code == 0xA ? self + h
                                  : code == 0xC                       ? self - h
                                                                      : h);
        }
        r.closeWrite();
        return out;
    }

    // Checks that the entity last read writes its common data back as read.
    // Reactors and extension dictionaries are written only while they exist:
    // the objects this test does not read are made as plain objects first, as
    // a load would have made them.
    void expectWritesBackBitForBit(const WzDbEntity* pEntity, const std::string& where)
    {
        WzDbObjectIdArray referenced = pEntity->persistentReactors();
        referenced.append(pEntity->extensionDictionary());
        for (const WzDbObjectId& reactor : referenced)
        {
            if (reactor.isNull() || reactor.stub()->object()) continue;
            WzDbObjectPtr pPlain(new WzDbObject(), kWzAttach);
            reactor.bindObject(pPlain.get());
            WzDbObjectImpl::getImpl(pPlain.get())->m_id = reactor;
            WzDbObjectImpl::getImpl(pPlain.get())->m_pDatabase = m_pDb.get();
        }
        Bits read, written;
        try
        {
            read = bitsRead();
            written = bitsWritten(pEntity);
        }
        catch (const WzError& e)
        {
            ADD_FAILURE() << where << ": error " << e.code();
            return;
        }
        EXPECT_EQ(written.data, read.data) << where << " (data)";
        EXPECT_EQ(written.handles, read.handles) << where << " (handles)";
    }

    Span m_read{};
    std::uint64_t m_handle = 0;
    WzUInt8Array m_record;

    WzSmartPtr<TestLoader> m_pLoader;
};

// "Name = value" lines of a property dump, one map per listed entity.
std::vector<std::map<std::string, std::string>> readDump(const std::string& path)
{
    std::vector<std::map<std::string, std::string>> entities;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
    {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("#<VLA-OBJECT", 0) == 0) entities.emplace_back();
        const std::size_t eq = line.find(" = ");
        if (entities.empty() || line.rfind(";   ", 0) != 0 || eq == std::string::npos) continue;
        std::string key = line.substr(4, eq - 4);
        const std::size_t ro = key.find(" (RO)");
        if (ro != std::string::npos) key = key.substr(0, ro);
        std::string value = line.substr(eq + 3);
        if (value.size() >= 2 && value.front() == '"') value = value.substr(1, value.size() - 2);
        entities.back()[key] = value;
    }
    return entities;
}

std::string narrow(const WzString& s)
{
    std::string out;
    for (int i = 0; i < s.getLength(); ++i) out += char(s.chars()[i]);
    return out;
}

TEST_F(CommonDataDrawingsTest, EntitiesOfThe2000DrawingsMatchTheirDumps)
{
    const char* names[] = {"Arc", "ConstructionLine", "Donut", "Ellipse", "Helix", "Line", "Multiline", "Point",
                           "PolyLine3D", "Polygon", "Polyline", "RAY", "Spline", "TS1", "Text", "circle"};
    int checked = 0;
    for (const char* name : names)
    {
        m_pDb = WzDbDatabase::createObject();
        const R2000Objects file(drawingPath(std::string("2000/") + name + ".dwg"));
        ASSERT_TRUE(file.ok()) << name;
        loadTables(file);
        for (const auto& dump : readDump(drawingPath(std::string("2000/") + name + ".txt")))
        {
            const auto handleIt = dump.find("Handle");
            if (handleIt == dump.end()) continue;
            const std::uint64_t handle = std::stoull(handleIt->second, nullptr, 16);
            WzDbEntityPtr p = readEntity(file, handle);
            ASSERT_TRUE(p) << name << " " << handleIt->second;
            const std::string where = std::string(name) + " " + handleIt->second;
            EXPECT_EQ(narrow(p->layerName()), dump.at("Layer")) << where;
            EXPECT_EQ(p->linetypeName().compareNoCase(WzString(dump.at("Linetype").c_str(), kCodePageAnsi1252)), 0)
                << where << " " << narrow(p->linetypeName());
            EXPECT_DOUBLE_EQ(p->linetypeScale(), std::stod(dump.at("LinetypeScale"))) << where;
            EXPECT_EQ(p->lineWeight(), std::stoi(dump.at("Lineweight"))) << where;
            if (dump.at("PlotStyleName") == "ByLayer")
            {
                EXPECT_EQ(p->plotStyleNameType(), 0) << where;
            }
            EXPECT_EQ(p->visibility() == 0, dump.at("Visible") == "-1") << where;
            if (dump.count("EntityTransparency") && dump.at("EntityTransparency") == "ByLayer")
            {
                EXPECT_EQ(p->transparency() >> 24, 0u) << where;
            }
            expectWritesBackBitForBit(p.get(), where);
            ++checked;
            p->WzDbObject::downgradeOpen();
        }
        m_pDb = WzDbDatabasePtr();
        m_pLoader = WzSmartPtr<TestLoader>();
    }
    EXPECT_GE(checked, 40);
}

// The ASCII DXF as (code, value) pairs.
TEST_F(CommonDataDrawingsTest, EntitiesOfTheR13ToR2000ExamplesMatchTheirDxfTwins)
{
    for (const char* name : {"example_r13", "example_r14", "example_2000"})
    {
        SCOPED_TRACE(name);
        m_pDb = WzDbDatabase::createObject();
        const R2000Objects file(drawingPath(std::string(name) + ".dwg"));
        ASSERT_TRUE(file.ok());
        loadTables(file);
        const auto pairs = readDxfPairs(drawingPath(std::string(name) + ".dxf"));
        int checked = 0;
        bool inEntities = false;
        for (std::size_t i = 0; i < pairs.size(); ++i)
        {
            if (pairs[i].first == 2 && pairs[i].second == "ENTITIES") inEntities = true;
            if (pairs[i].first == 0 && pairs[i].second == "ENDSEC") inEntities = false;
            if (!inEntities || pairs[i].first != 0) continue;
            // One entity's groups up to the next group 0.
            std::map<int, std::string> groups;
            for (std::size_t k = i + 1; k < pairs.size() && pairs[k].first != 0; ++k)
                if (!groups.count(pairs[k].first)) groups[pairs[k].first] = pairs[k].second;
            if (!groups.count(5)) continue;
            const std::uint64_t handle = std::stoull(groups[5], nullptr, 16);
            WzDbEntityPtr p = readEntity(file, handle);
            if (!p) continue;
            const std::string where = pairs[i].second + " " + groups[5];
            EXPECT_EQ(narrow(p->layerName()), groups[8]) << where;
            const std::string linetype = groups.count(6) ? groups[6] : "ByLayer";
            EXPECT_EQ(p->linetypeName().compareNoCase(WzString(linetype.c_str(), kCodePageAnsi1252)), 0) << where;
            EXPECT_EQ(p->colorIndex(), groups.count(62) ? std::stoi(groups[62]) : 256) << where;
            EXPECT_EQ(p->lineWeight(), groups.count(370) ? std::stoi(groups[370]) : -1) << where;
            expectWritesBackBitForBit(p.get(), where);
            ++checked;
            p->WzDbObject::downgradeOpen();
        }
        EXPECT_GE(checked, 10);
        m_pDb = WzDbDatabasePtr();
        m_pLoader = WzSmartPtr<TestLoader>();
    }
}
} // namespace common_data_drawings_test
