// Every XRECORD of the R13, R14 and R2000 drawings of the test data, read
// from its DWG record, against the XRECORD of the same handle in the DXF
// twin, item by item.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "database/DwgObjectMap.h"
#include "fileio/DwgLoadFixture.h"
#include "database/ObjectModelFixture.h"
#include "database/filing/WzDbFilerController.h"
#include "database/filing/WzDwgFileStream.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbClassTable.h"
#include "runtime/text/WzCharMapper.h"
#include "runtime/values/WzResBuf.h"
#include "support/WzTestSupport.h"

namespace xrecord_drawings_test
{
using wztest::DwgObjectMap;

class XrecTestLoader : public WzDbFilerController
{
};

struct DxfGroup
{
    int code = 0;
    std::string value;
};

// The XRECORDs of an ASCII DXF by handle: the groups after "100 AcDbXrecord"
// and the 280 that may follow it, up to the next group 0.
struct DxfXrecords
{
    std::string codePage;
    std::map<std::uint64_t, std::vector<DxfGroup>> items;
    // The owner (the 330 outside the reactor list) by handle.
    std::map<std::uint64_t, std::uint64_t> owners;
};

std::string trimmed(std::string s)
{
    if (!s.empty() && s.back() == '\r') s.pop_back();
    const std::size_t first = s.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : s.substr(first);
}

DxfXrecords readDxfXrecords(const std::string& path)
{
    DxfXrecords out;
    std::ifstream in(path, std::ios::binary);
    std::string codeLine, value;
    bool inXrec = false, inData = false, wantCodePage = false, inReactors = false;
    std::uint64_t handle = 0;
    std::vector<DxfGroup>* pItems = nullptr;
    while (std::getline(in, codeLine) && std::getline(in, value))
    {
        const int code = std::stoi(trimmed(codeLine));
        // Values keep their leading blanks: strings may start with them.
        if (!value.empty() && value.back() == '\r') value.pop_back();
        if (code == 9) wantCodePage = trimmed(value) == "$DWGCODEPAGE";
        else if (wantCodePage && code == 3)
        {
            out.codePage = trimmed(value);
            wantCodePage = false;
        }
        if (code == 0)
        {
            inXrec = trimmed(value) == "XRECORD";
            inData = false;
            pItems = nullptr;
            continue;
        }
        if (!inXrec) continue;
        if (!inData)
        {
            if (code == 5) handle = std::stoull(trimmed(value), nullptr, 16);
            if (code == 102) inReactors = trimmed(value) != "}";
            if (code == 330 && !inReactors) out.owners[handle] = std::stoull(trimmed(value), nullptr, 16);
            if (code == 100 && trimmed(value) == "AcDbXrecord")
            {
                inData = true;
                pItems = &out.items[handle];
                // A first 280 right after the marker is the merge style.
                std::string c2, v2;
                const std::streampos at = in.tellg();
                if (std::getline(in, c2) && std::getline(in, v2) && std::stoi(trimmed(c2)) == 280) continue;
                in.seekg(at);
            }
            continue;
        }
        pItems->push_back({code, value});
    }
    return out;
}

class XrecordDrawingsTest : public ObjectModelTest
{
protected:
    static void SetUpTestSuite()
    {
        ObjectModelTest::SetUpTestSuite();
        WzResBuf::rxInit();
        wzDbRegisterClass(WzDbClass::AcDbXrecord);
    }
    static void TearDownTestSuite()
    {
        wzDbUnregisterClass(WzDbClass::AcDbXrecord);
        WzResBuf::rxUninit();
        ObjectModelTest::TearDownTestSuite();
    }

    // The xrecord of a handle read from its record; null when the record is
    // not an xrecord (type 79) in this file.
    WzDbXrecordPtr readXrecord(const DwgObjectMap& file, std::uint64_t handle)
    {
        WzUInt8Array rec;
        if (!file.record(handle, rec)) return nullptr;
        m_pLoader = WzRxObjectImpl<XrecTestLoader>::createObject();
        m_pLoader->setDatabase(m_pDb.get());
        m_pLoader->setVersion(file.version(), 0);
        WzDbXrecordPtr pXrec = WzDbXrecord::createObject();
        WzDbHandle h(handle);
        const WzDbObjectId id = m_pDb->addObject(pXrec.get(), WzDbObjectId(), &h);
        WzDwgFileSplitStream s;
        s.openRead(rec, m_pLoader.get());
        s.setCurrentObject(id);
        const int type = s.readObjectType();
        // A fixed type, or the number of the file's class record.
        if (type != 79 && type < 500) return nullptr;
        if (file.version() >= 23) s.partition();
        EXPECT_EQ(s.readHandle(), handle);
        WzDbObjectImpl::getImpl(pXrec.get())->readXDataDwg(pXrec.get(), &s);
        if (file.version() < 23) s.partition();
        EXPECT_EQ(pXrec->readDwgFields(&s), eOk);
        return pXrec;
    }

    WzSmartPtr<XrecTestLoader> m_pLoader;
};

// Text of a DXF value in the file's code page, escapes decoded.
WzString dxfText(const std::string& bytes, WzCodePageId codePage)
{
    std::u16string wide;
    WzCharMapper::multiByteToWide(codePage, bytes.data(), int(bytes.size()), wide);
    return WzCharMapper::decodeUnicodeEscapes(WzString(wide.c_str()));
}

// One item against the DXF groups from `at`; moves `at` past them.
::testing::AssertionResult sameItem(const WzResBuf& item, const std::vector<DxfGroup>& groups, std::size_t& at,
                                    WzCodePageId codePage)
{
    if (at >= groups.size()) return ::testing::AssertionFailure() << "DXF has fewer groups";
    const DxfGroup& g = groups[at++];
    const int code = item.typeCode();
    if (g.code != code) return ::testing::AssertionFailure() << "code " << code << " against DXF " << g.code;
    const int kind = dxfValueTypeOfGroupCode(code);
    const std::string v = trimmed(g.value);
    switch (kind)
    {
    case 1:
    case 2:
    case 11:
    case 12:
        if (item.stringValue() != dxfText(g.value, codePage))
            return ::testing::AssertionFailure()
                   << "text " << wztest::narrow(item.stringValue()) << " against " << g.value;
        break;
    case 3:
    case 4:
    case 5:
    case 6:
    case 18:
    {
        const long long got = kind == 3 ? item.boolValue() : kind == 4 ? item.int8Value() : kind == 5 ? item.int16Value()
                              : kind == 6 ? item.int32Value() : item.int64Value();
        if (got != std::stoll(v)) return ::testing::AssertionFailure() << "integer " << got << " against " << v;
        break;
    }
    case 7:
    case 8:
    {
        const double want = std::stod(v);
        // Angles are degrees in DXF, radians in the data.
        const double got = kind == 8 ? item.doubleValue() * 180.0 / M_PI : item.doubleValue();
        if (std::fabs(got - want) > 1e-9 * std::max(1.0, std::fabs(want)))
            return ::testing::AssertionFailure() << "double " << item.doubleValue() << " against " << v;
        break;
    }
    case 9:
    {
        double p[3];
        item.point3dValue(p[0], p[1], p[2]);
        double want[3] = {std::stod(v), 0.0, 0.0};
        for (int axis = 1; axis < 3 && at < groups.size() && groups[at].code == code + 10 * axis; ++axis)
            want[axis] = std::stod(trimmed(groups[at++].value));
        for (int axis = 0; axis < 3; ++axis)
            if (std::fabs(p[axis] - want[axis]) > 1e-9 * std::max(1.0, std::fabs(want[axis])))
                return ::testing::AssertionFailure() << "point coordinate " << axis << " " << p[axis];
        break;
    }
    case 10:
    {
        std::string hex;
        for (std::uint8_t b : item.binaryChunkValue())
        {
            hex += "0123456789ABCDEF"[b >> 4];
            hex += "0123456789ABCDEF"[b & 15];
        }
        if (hex != v) return ::testing::AssertionFailure() << "chunk " << hex << " against " << v;
        break;
    }
    default:
        if (item.handleValue() != std::stoull(v, nullptr, 16))
            return ::testing::AssertionFailure() << "handle " << item.handleValue() << " against " << v;
        break;
    }
    return ::testing::AssertionSuccess();
}

TEST_F(XrecordDrawingsTest, EveryXrecordMatchesItsDxfTwin)
{
    namespace fs = std::filesystem;
    int files = 0, xrecords = 0, items = 0, longer = 0;
    std::map<int, int> byVersion;
    for (const auto& entry : fs::recursive_directory_iterator(wztest::drawingPath("")))
    {
        if (entry.path().extension() != ".dwg") continue;
        fs::path twin = entry.path();
        twin.replace_extension(".dxf");
        if (!fs::exists(twin)) continue;
        const DwgObjectMap file(entry.path().string());
        if (!file.ok()) continue;
        const DxfXrecords expected = readDxfXrecords(twin.string());
        if (expected.items.empty()) continue;
        const std::string where = fs::relative(entry.path(), wztest::drawingPath("")).string();
        WzCodePageId codePage = WzCharMapper::codePageIdByName(WzString(std::u16string(
            expected.codePage.begin(), expected.codePage.end()).c_str()));
        if (codePage == kCodePageUndefined) codePage = kCodePageAnsi1252;
        ++files;
        for (const auto& [handle, groups] : expected.items)
        {
            m_pDb = WzDbDatabase::createObject();
            WzDbXrecordPtr pXrec;
            try
            {
                pXrec = readXrecord(file, handle);
            }
            catch (const WzError& e)
            {
                ADD_FAILURE() << where << " handle " << std::hex << handle << " error " << std::dec << e.code();
                continue;
            }
            // Objects each save makes anew may have other handles.
            if (!pXrec) continue;
            EXPECT_TRUE(pXrec->isClassicForm());
            WzResult status = eOk;
            const WzResBufPtr pChain = pXrec->dataChain(&status);
            ASSERT_EQ(status, eOk) << where << " " << std::hex << handle;
            std::size_t at = 0;
            int n = 0;
            const WzResBuf* p = pChain.get();
            for (; p && at < groups.size(); p = p->next().get(), ++n)
                ASSERT_TRUE(sameItem(*p, groups, at, codePage)) << where << " " << std::hex << handle << " item " << n;
            EXPECT_EQ(at, groups.size()) << where << " " << std::hex << handle;
            // The R13 twin's writer leaves the tail of some round-trip data
            // out: the DWG may hold more, never other, items.
            if (p) ++longer;
            items += n;
            ++xrecords;
            ++byVersion[file.version()];

            pXrec = nullptr;
            m_pDb = nullptr;
        }
    }
    EXPECT_LE(longer, 3);
    EXPECT_GE(files, 8);
    EXPECT_GE(byVersion[19], 4);
    EXPECT_GE(byVersion[21], 9);
    EXPECT_GE(byVersion[23], 64);
    EXPECT_GE(items, 4000);
    RecordProperty("xrecords", xrecords);
}
// The same comparison for every release, the drawings read through the
// loader: each XRECORD of a twin whose handle holds an xrecord in the
// loaded drawing has the twin's items.
TEST_F(DwgLoadFixture, XrecordsOfEveryReleaseMatchTheirDxfTwins)
{
    namespace fs = std::filesystem;
    std::map<int, int> byVersion;
    int items = 0, remade = 0, otherObject = 0;
    for (const std::string& path : allDrawings())
    {
        fs::path twin = path;
        twin.replace_extension(".dxf");
        if (!fs::exists(twin)) continue;
        const DxfXrecords expected = readDxfXrecords(twin.string());
        if (expected.items.empty()) continue;
        SCOPED_TRACE(path);
        WzCodePageId codePage = WzCharMapper::codePageIdByName(
            WzString(std::u16string(expected.codePage.begin(), expected.codePage.end()).c_str()));
        if (codePage == kCodePageUndefined) codePage = kCodePageAnsi1252;
        WzDbDatabasePtr pDb = sharedRead(path);
        ASSERT_TRUE(pDb);
        const int version = pDb->impl()->m_loadedFileVersion;
        for (const auto& [handle, groups] : expected.items)
        {
            WzDbObjectPtr pObject;
            const WzDbObjectId id = pDb->objectIdForHandle(WzDbHandle(handle));
            if (!id.isNull()) pObject = id.open(WzDb::kForRead);
            const auto* pXrec = dynamic_cast<const WzDbXrecord*>(pObject.get());
            // Objects each save makes anew may have other handles: an
            // xrecord of another owner is another object.
            if (!pXrec) continue;
            const auto owner = expected.owners.find(handle);
            if (owner != expected.owners.end() && pXrec->ownerId().handleRef().value() != owner->second)
            {
                ++otherObject;
                continue;
            }
            WzResult status = eOk;
            const WzResBufPtr pChain = pXrec->dataChain(&status);
            ASSERT_EQ(status, eOk) << std::hex << handle;
            std::size_t at = 0;
            int n = 0;
            const WzResBuf* p = pChain.get();
            ::testing::AssertionResult same = ::testing::AssertionSuccess();
            for (; p && at < groups.size() && same; p = p->next().get(), ++n) same = sameItem(*p, groups, at, codePage);
            if (!same)
            {
                // What the saving application makes anew on each save may
                // differ: preview bitmaps (a chunk starting with a 40-byte
                // bitmap header, regenerated at another size or with other
                // alpha bytes) and the name of the platform that saved the
                // twin ("ACDMAC" against "ACD").
                const std::string first = trimmed(groups[0].value);
                if ((groups[0].code == 310 && first.rfind("28000000", 0) == 0) || first == "ACDMAC")
                {
                    ++remade;
                    continue;
                }
                ADD_FAILURE() << std::hex << handle << " item " << n - 1 << ": " << same.message();
                continue;
            }
            EXPECT_EQ(at, groups.size()) << std::hex << handle;
            items += n;
            ++byVersion[version];
        }
    }
    for (const auto& [version, count] : byVersion) RecordProperty("xrecords of version " + std::to_string(version), count);
    // A layout's thumbnail xrecord of a 2000 file goes into the layout when
    // it loads, and is no xrecord any more; so do the records a material of
    // such a file keeps its newer data in, and a light's photometric record.
    EXPECT_GE(byVersion[23], 25);
    EXPECT_GE(byVersion.size(), 6u);
    EXPECT_GE(items, 4000);
    EXPECT_LE(remade, 20);
    EXPECT_LE(otherObject, 20);
    RecordProperty("handles naming another object in the twin", otherObject);
    RecordProperty("xrecords made anew by the twin's save", remade);
}
} // namespace xrecord_drawings_test
