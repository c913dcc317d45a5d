// The proxies of every DWG with an ASCII DXF twin, read through the loader,
// hold what the twin's ACAD_PROXY_ENTITY and ACAD_PROXY_OBJECT records say
// (matched by handle): the proxied class (the twin's class number in its
// CLASSES list), the data bit count, the string bit count, the references in
// order with their kinds and the size of the proxy graphics. A record of a
// class the system builds comes back as an object of that class.

#include "fileio/DwgLoadFixture.h"
#include "../DwgObjectMap.h"

#include <map>

#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/proxies/WzDbProxyEntity.h"
#include "database/proxies/WzDbProxyEntityImpl.h"

namespace proxy_twins_test
{
struct TwinProxy
{
    bool entity = false;
    int classNumber = 0;
    bool dxfData = false;
    long long dataBits = -1, stringBits = -1, graphics = -1;
    std::vector<std::pair<int, std::uint64_t>> references;  // kind, handle
};

struct Twin
{
    std::vector<std::string> classes;  // by number - 500
    std::map<std::uint64_t, TwinProxy> proxies;
};

Twin readTwin(const std::vector<std::pair<int, std::string>>& pairs)
{
    Twin t;
    for (std::size_t i = 0; i + 1 < pairs.size(); ++i)
    {
        if (pairs[i].first != 0) continue;
        if (pairs[i].second == "CLASS")
            for (std::size_t j = i + 1; j < pairs.size() && pairs[j].first != 0; ++j)
                if (pairs[j].first == 2) t.classes.push_back(pairs[j].second);
        if (pairs[i].second != "ACAD_PROXY_ENTITY" && pairs[i].second != "ACAD_PROXY_OBJECT") continue;
        TwinProxy p;
        p.entity = pairs[i].second == "ACAD_PROXY_ENTITY";
        std::uint64_t handle = 0;
        bool inProxy = false;
        for (std::size_t j = i + 1; j < pairs.size() && pairs[j].first != 0; ++j)
        {
            const auto& [code, value] = pairs[j];
            if (code == 5) handle = std::stoull(value, nullptr, 16);
            if (code == 100) inProxy = value.find("AcDbProxy") == 0 || value.find("AcDbZombie") == 0;
            if (code == 1001) inProxy = false;
            if (!inProxy) continue;
            if (code == 91) p.classNumber = std::stoi(value);
            if (code == 70) p.dxfData = std::stoi(value) != 0;
            if (code == 93 || code == 161) p.dataBits = std::stoll(value);
            if (code == 96 || code == 162) p.stringBits = std::stoll(value);
            if (code == 92 || code == 160) p.graphics = std::stoll(value);
            if (code == 330 || code == 340 || code == 350 || code == 360)
                p.references.emplace_back((code - 330) / 10, std::stoull(value, nullptr, 16));
        }
        t.proxies[handle] = p;
    }
    return t;
}

TEST_F(DwgLoadFixture, ProxiesOfEveryDrawingMatchTheirDxfTwins)
{
    int drawings = 0, proxies = 0, entities = 0, withReferences = 0, sameGraphics = 0, restored = 0, notInDwg = 0;
    for (const std::string& path : allDrawings())
    {
        const std::string dxf = path.substr(0, path.size() - 4) + ".dxf";
        if (!std::filesystem::exists(dxf)) continue;
        const Twin twin = readTwin(wztest::readDxfPairs(dxf));
        if (twin.proxies.empty()) continue;
        SCOPED_TRACE(path);
        WzDbDatabasePtr pDb = sharedRead(path);
        ASSERT_TRUE(pDb);
        for (const auto& [handle, t] : twin.proxies)
        {
            SCOPED_TRACE(handle);
            // The DXF writer may add records the DWG does not hold.
            const WzDbObjectId id = pDb->getObjectId(false, WzDbHandle(handle));
            if (id.isNull())
            {
                ++notInDwg;
                continue;
            }
            WzDbObjectPtr pObject = id.open(WzDb::kForRead);
            ASSERT_TRUE(pObject);
            ASSERT_GE(t.classNumber, 500);
            ASSERT_LT(std::size_t(t.classNumber - 500), twin.classes.size());
            const std::string className = twin.classes[std::size_t(t.classNumber - 500)];
            auto* pOwner = dynamic_cast<WzDbProxyDataOwner*>(pObject.get());
            if (!pOwner)
            {
                // A record of a class the system builds comes back as that class.
                EXPECT_EQ(wztest::narrow(pObject->dynamicClass()->className()), className);
                ++restored;
                continue;
            }
            const WzDbProxyData& data = pOwner->proxyData();
            ASSERT_TRUE(data.m_pClass);
            EXPECT_EQ(wztest::narrow(data.m_pClass->className()), className);
            EXPECT_EQ(dynamic_cast<WzDbProxyEntity*>(pObject.get()) != nullptr, t.entity);
            if (!t.dxfData && t.dataBits >= 0)
            {
                EXPECT_EQ((long long)data.m_data.bitCount(), t.dataBits);
            }
            if (t.stringBits >= 0)
            {
                EXPECT_EQ((long long)data.m_strings.bitCount(), t.stringBits);
            }
            if (!t.dxfData)
            {
                ASSERT_EQ(data.m_references.length(), t.references.size());
                for (std::size_t k = 0; k < t.references.size(); ++k)
                {
                    const WzDbProxyReference& r = data.m_references[std::uint32_t(k)];
                    EXPECT_EQ(int(r.m_type), t.references[k].first) << k;
                    EXPECT_EQ(r.m_id.isNull() ? 0 : r.m_id.handleRef().value(), t.references[k].second) << k;
                }
                if (!t.references.empty()) ++withReferences;
            }
            if (t.entity && t.graphics >= 0)
            {
                const auto* pImpl = static_cast<const WzDbEntityImpl*>(WzDbObjectImpl::getImpl(pObject.get()));
                std::uint32_t size = 0;
                const std::uint8_t* pBytes = pImpl->graphicsData(size);
                // The stream's first value is its own size; a few records of
                // gh109_1 were recorded again for the DXF file, so the twin
                // may hold another recording than the DWG.
                ASSERT_GE(size, 4u);
                EXPECT_EQ(std::uint32_t(pBytes[0] | pBytes[1] << 8 | pBytes[2] << 16 | pBytes[3] << 24), size);
                if ((long long)size == t.graphics) ++sameGraphics;
                ++entities;
            }
            ++proxies;
        }
        ++drawings;
    }
    EXPECT_GE(drawings, 6);
    EXPECT_GE(proxies, 50);
    EXPECT_GE(entities, 25);
    EXPECT_GE(withReferences, 40);
    EXPECT_GE(sameGraphics, entities - 3);
    EXPECT_GE(restored, 100);
    EXPECT_LE(notInDwg, 3);
}

} // namespace proxy_twins_test
