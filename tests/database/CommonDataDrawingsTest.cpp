// Common entity data of real R2000 drawings, read through the record streams:
// the entities of drawings/2000 against their property dumps, and the
// entities of example_2000 against the 8, 6, 62 and 370 groups of the DXF
// twin. A small reader of the R2000 object map stands in for the loader's.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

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
std::string drawingPath(const std::string& name) { return std::string(WZ_TESTDATA) + "/drawings/" + name; }

std::vector<std::uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The object map of an R2000 file: handle to file offset of the record.
class R2000Objects
{
public:
    explicit R2000Objects(const std::string& path) : m_bytes(readFile(path))
    {
        if (m_bytes.size() < 0x19 || std::string(m_bytes.begin(), m_bytes.begin() + 6) != "AC1015") return;
        const std::uint32_t n = le32(0x15);
        for (std::uint32_t i = 0; i < n && 0x19 + 9 * i + 9 <= m_bytes.size(); ++i)
        {
            const std::size_t r = 0x19 + 9 * i;
            if (m_bytes[r] == 2) readMap(le32(r + 1));
        }
    }

    bool ok() const { return !m_map.empty(); }
    const std::map<std::uint64_t, std::uint32_t>& map() const { return m_map; }

    // The record bytes of a handle (after the modular-short size).
    bool record(std::uint64_t handle, WzUInt8Array& out) const
    {
        const auto it = m_map.find(handle);
        if (it == m_map.end()) return false;
        std::size_t p = it->second;
        std::uint32_t size = 0;
        for (int shift = 0; p + 1 < m_bytes.size() && shift < 30; shift += 15)
        {
            const std::uint32_t word = std::uint32_t(m_bytes[p]) | std::uint32_t(m_bytes[p + 1]) << 8;
            p += 2;
            size |= (word & 0x7FFF) << shift;
            if (!(word & 0x8000)) break;
        }
        if (p + size > m_bytes.size()) return false;
        out.setLogicalLength(0);
        for (std::uint32_t i = 0; i < size; ++i) out.append(m_bytes[p + i]);
        return true;
    }

private:
    std::uint32_t le32(std::size_t p) const
    {
        return std::uint32_t(m_bytes[p]) | std::uint32_t(m_bytes[p + 1]) << 8 | std::uint32_t(m_bytes[p + 2]) << 16 |
               std::uint32_t(m_bytes[p + 3]) << 24;
    }
    std::uint64_t modular(std::size_t& p, bool isSigned) const
    {
        std::uint64_t v = 0;
        int shift = 0;
        while (p < m_bytes.size() && shift < 63)
        {
            const std::uint8_t b = m_bytes[p++];
            if (b & 0x80)
            {
                v |= std::uint64_t(b & 0x7F) << shift;
                shift += 7;
                continue;
            }
            if (isSigned)
            {
                v |= std::uint64_t(b & 0x3F) << shift;
                return (b & 0x40) ? std::uint64_t(-std::int64_t(v)) : v;
            }
            return v | std::uint64_t(b) << shift;
        }
        return v;
    }
    void readMap(std::size_t pos)
    {
        std::uint64_t handle = 0, location = 0;
        while (pos + 2 <= m_bytes.size())
        {
            const std::size_t size = std::size_t(m_bytes[pos]) << 8 | m_bytes[pos + 1];
            if (size <= 2) return;
            std::size_t p = pos + 2;
            const std::size_t end = pos + size;
            while (p < end && end <= m_bytes.size())
            {
                handle += modular(p, false);
                location += modular(p, true);
                m_map[handle] = std::uint32_t(location);
            }
            pos = end + 2;
        }
    }

    std::vector<std::uint8_t> m_bytes;
    std::map<std::uint64_t, std::uint32_t> m_map;
};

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
        m_pLoader->setVersion(23, 0);
        WzUInt8Array rec;
        for (const auto& entry : file.map())
        {
            if (!file.record(entry.first, rec)) continue;
            WzDwgFileSplitStream s;
            s.openRead(rec, m_pLoader.get());
            int type = -1;
            WzString name;
            try
            {
                type = s.readObjectType();
                s.partition();
                s.readHandle();
                while (const std::uint16_t eed = std::uint16_t(s.readInt16()))
                {
                    s.readHandle();
                    std::vector<std::uint8_t> skip(eed);
                    s.readBytes(skip.data(), eed);
                }
                if (type == 51 || type == 57)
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
                static_cast<WzDbSymbolTableRecordImpl*>(WzDbObjectImpl::getImpl(pRecord.get()))->setNameRaw(name);
                const WzDbObjectId id = m_pDb->addObject(pRecord.get(), WzDbObjectId(), &handle);
                if (type == 57 && name.compareNoCase(WzString(u"BYLAYER")) == 0) m_pDb->impl()->m_linetypeByLayerId = id;
                if (type == 57 && name.compareNoCase(WzString(u"BYBLOCK")) == 0) m_pDb->impl()->m_linetypeByBlockId = id;
                if (type == 57 && name.compareNoCase(WzString(u"CONTINUOUS")) == 0)
                    m_pDb->impl()->m_linetypeContinuousId = id;
                if (type == 51 && name == WzString(u"0")) m_pDb->impl()->m_layerZeroId = id;
            }
            else
                m_pDb->getObjectId(true, handle);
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
        s.partition();
        EXPECT_EQ(s.readHandle(), handle);
        WzDbObjectImpl::getImpl(pEntity.get())->readXDataDwg(pEntity.get(), &s);
        if (s.readBool())
        {
            const std::uint32_t size = std::uint32_t(s.readRawLong());
            std::vector<std::uint8_t> skip(size);
            s.readBytes(skip.data(), size);
        }
        EXPECT_EQ(pEntity->readDwgFields(&s), eOk);
        return pEntity;
    }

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
            ++checked;
            p->WzDbObject::downgradeOpen();
        }
        m_pDb = WzDbDatabasePtr();
        m_pLoader = WzSmartPtr<TestLoader>();
    }
    EXPECT_GE(checked, 40);
}

// The ASCII DXF as (code, value) pairs.
std::vector<std::pair<int, std::string>> readDxfPairs(const std::string& path)
{
    std::vector<std::pair<int, std::string>> pairs;
    std::ifstream in(path);
    std::string code, value;
    while (std::getline(in, code) && std::getline(in, value))
    {
        if (!value.empty() && value.back() == '\r') value.pop_back();
        const std::size_t first = value.find_first_not_of(' ');
        value = first == std::string::npos ? std::string() : value.substr(first);
        pairs.emplace_back(std::stoi(code), value);
    }
    return pairs;
}

TEST_F(CommonDataDrawingsTest, EntitiesOfExample2000MatchTheDxfTwin)
{
    const R2000Objects file(drawingPath("example_2000.dwg"));
    ASSERT_TRUE(file.ok());
    loadTables(file);
    const auto pairs = readDxfPairs(drawingPath("example_2000.dxf"));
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
        ++checked;
        p->WzDbObject::downgradeOpen();
    }
    EXPECT_GE(checked, 10);
}
} // namespace common_data_drawings_test
