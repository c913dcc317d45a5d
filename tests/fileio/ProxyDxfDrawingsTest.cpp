// Proxy records of a real DXF file read through the loader: every
// ACAD_PROXY_OBJECT of example_r13.dxf that stays a proxy keeps its class,
// data bits and references as the file gives them, and those filed under
// the object wrapper's class number become proxies marked as wrappers of
// the registered wrapper class. Those of classes the system builds come
// back as objects of their classes after the load. The one that stood as
// the current multileader style is replaced in place by a style of its
// class.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "DwgLoadFixture.h"
#include "database/proxies/WzDbProxyEntity.h"
#include "database/proxies/WzDbProxyWrappers.h"
#include "database/annotation/WzDbScale.h"
#include "database/scene/WzDbVisualStyle.h"
#include "database/scene/WzDbMLeaderStyle.h"
#include "database/scene/WzDbTableStyle.h"

namespace
{
struct FileProxy
{
    int classNumber = 0;
    std::uint64_t dataBits = 0;
    std::vector<std::uint8_t> data;
    std::vector<std::pair<int, std::uint64_t>> references;  // (kind, handle)
};

std::string proxyTrim(std::string s)
{
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    return s.substr(i);
}

// The proxy object records of a DXF file by handle, read as plain text.
std::map<std::uint64_t, FileProxy> fileProxies(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::map<std::uint64_t, FileProxy> out;
    std::string codeLine, value;
    bool inProxy = false, inRecord = false;
    std::uint64_t handle = 0;
    FileProxy current;
    auto flush = [&] {
        if (inRecord) out[handle] = current;
        inProxy = inRecord = false;
    };
    while (std::getline(in, codeLine) && std::getline(in, value))
    {
        const int code = std::stoi(proxyTrim(codeLine));
        value = proxyTrim(value);
        if (code == 0)
        {
            flush();
            inProxy = value == "ACAD_PROXY_OBJECT";
            current = FileProxy();
            continue;
        }
        if (!inProxy) continue;
        if (code == 5) handle = std::stoull(value, nullptr, 16);
        if (code == 100 && value == "AcDbZombieObject") inRecord = true;
        if (!inRecord) continue;
        if (code == 1001)
            flush();
        else if (code == 91)
            current.classNumber = std::stoi(value);
        else if (code == 93) current.dataBits = std::stoull(value);
        else if (code == 310)
            for (std::size_t i = 0; i + 1 < value.size(); i += 2)
                current.data.push_back(std::uint8_t(std::stoul(value.substr(i, 2), nullptr, 16)));
        else if (code == 330 || code == 340 || code == 350 || code == 360)
            current.references.push_back({(code - 330) / 10, std::stoull(value, nullptr, 16)});
    }
    flush();
    return out;
}

class ProxyDxfDrawingsTest : public DwgLoadFixture
{
};

TEST_F(ProxyDxfDrawingsTest, ProxyObjectsOfAnR13FileKeepTheirDataAndWrappersTheirMark)
{
    const std::string path = testdata() + "/drawings/example_r13.dxf";
    const auto expected = fileProxies(path);
    ASSERT_EQ(expected.size(), 69u);
    const WzDbDatabasePtr pDb = read(path);
    ASSERT_TRUE(pDb);
    // The file's multileader style is a proxy (file class 510 MLEADERSTYLE)
    // and it has no table style: a drawing ends naming a style of each
    // class, so a new multileader style took the proxy's place and a new
    // table style was made.
    const std::map<std::uint64_t, const WzRxClass*> replaced = {
        {pDb->getCTABLESTYLE().handleRef().value(), WzDbTableStyle::desc()},
        {pDb->getCMLEADERSTYLE().handleRef().value(), WzDbMLeaderStyle::desc()}};
    for (const auto& [handle, pClass] : replaced)
    {
        SCOPED_TRACE(handle);
        const bool wasProxy = expected.count(handle) != 0;
        EXPECT_EQ(wasProxy, pClass == WzDbMLeaderStyle::desc());
        if (wasProxy)
        {
            EXPECT_EQ(expected.at(handle).classNumber, 510);
        }
        const WzDbObjectPtr pStyle = pDb->objectIdForHandle(WzDbHandle(handle), false).open(WzDb::kForRead);
        ASSERT_TRUE(pStyle);
        EXPECT_EQ(pStyle->dynamicClass(), pClass);
    }
    int wrappers = 0;
    std::map<int, int> restored, kept, gone;
    std::set<std::string> restoredClasses;
    for (const auto& [handle, file] : expected)
    {
        SCOPED_TRACE(handle);
        if (replaced.count(handle)) continue;
        const WzDbObjectId id = pDb->objectIdForHandle(WzDbHandle(handle), false);
        ASSERT_FALSE(id.isNull());
        const WzDbObjectPtr pObject = id.open(WzDb::kForRead);
        if (!pObject)
        {
            ++gone[file.classNumber];
            continue;
        }
        auto* pProxy = dynamic_cast<WzDbProxyObject*>(pObject.get());
        if (!pProxy)
        {
            ++restored[file.classNumber];
            restoredClasses.insert(wztest::narrow(pObject->dynamicClass()->className()));
            // The restored objects read their own data: the scales' names
            // and units, the visual styles' descriptions.
            if (const auto pScale = tryCast<WzDbScale>(pObject.get()))
            {
                EXPECT_FALSE(pScale->scaleName().isEmpty());
                EXPECT_GT(pScale->paperUnits(), 0.0);
                EXPECT_GT(pScale->drawingUnits(), 0.0);
            }
            if (const auto pStyle = tryCast<WzDbVisualStyle>(pObject.get()))
            {
                EXPECT_FALSE(pStyle->description().isEmpty());
            }
            continue;
        }
        ++kept[file.classNumber];
        WzDbProxyData& data = pProxy->proxyData();
        ASSERT_TRUE(data.m_pClass);
        // Class number 535 is the file's ACAD_PROXY_OBJECT_WRAPPER.
        const bool wrapper = file.classNumber == 535;
        wrappers += wrapper;
        EXPECT_EQ(data.m_bWrapper, wrapper);
        if (wrapper)
        {
            EXPECT_EQ(data.m_pClass.get(), WzDbProxyObjectWrapper::desc());
        }
        EXPECT_FALSE(data.m_bDxfData);
        EXPECT_EQ(data.m_data.bitCount(), file.dataBits);
        const std::size_t bytes = std::size_t((file.dataBits + 7) / 8);
        ASSERT_LE(bytes, file.data.size());
        EXPECT_EQ(std::vector<std::uint8_t>(data.m_data.bytes().begin(), data.m_data.bytes().end()),
                  std::vector<std::uint8_t>(file.data.begin(), file.data.begin() + std::ptrdiff_t(bytes)));
        ASSERT_EQ(data.m_references.length(), file.references.size());
        for (std::size_t i = 0; i < file.references.size(); ++i)
        {
            EXPECT_EQ(int(data.m_references[std::uint32_t(i)].m_type), file.references[i].first);
            EXPECT_EQ(data.m_references[std::uint32_t(i)].m_id.handleRef().value(), file.references[i].second);
        }
    }
    EXPECT_EQ(wrappers, 13);
    // Records of the classes this system builds come back as objects of
    // those classes (file classes 507 VISUALSTYLE, 509 SCALE, 511 and 512
    // the detail and section view styles, 526 DIMASSOC, 536 FIELDLIST, 537
    // XRECORD); one of the xrecords is the
    // advanced-material data its material takes over after the load. The
    // others stay proxies.
    EXPECT_EQ(restored,
              (std::map<int, int>{{507, 24}, {509, 17}, {511, 1}, {512, 1}, {526, 7}, {536, 1}, {537, 3}}));
    EXPECT_EQ(gone, (std::map<int, int>{{537, 1}}));
    EXPECT_EQ(kept, (std::map<int, int>{{535, 13}}));
    EXPECT_EQ(restoredClasses,
              (std::set<std::string>{"AcDbDetailViewStyle", "AcDbDimAssoc", "AcDbFieldList", "AcDbScale",
                                     "AcDbSectionViewStyle", "AcDbVisualStyle", "AcDbXrecord"}));
}
} // namespace
