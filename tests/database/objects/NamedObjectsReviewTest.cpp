// Attacks on the small objects of the named-objects dictionary: the dictionary
// with a default filed in files older than its class, its default naming
// itself or an erased entry, keys twice under different letter case, number
// readings of dictionary variables at the ends of the double range, and
// xrecord items at the limits of both forms through a DWG round trip.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "database/CommonDataFixture.h"
#include "database/ObjectModelFixture.h"
#include "database/audit/WzAuditInfo.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbDictionaryVar.h"
#include "database/objects/WzDbDictionaryWithDefault.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/values/WzResBuf.h"
#include "runtime/objects/WzRxInit.h"
#include "tests/support/WzTestSupport.h"

namespace named_objects_review_test
{
using common_data_test::KindDwgFiler;

const WzDbClass::Id kReviewClasses[] = {WzDbClass::AcDbDictionary,    WzDbClass::AcDbDictionaryWithDefault,
                                        WzDbClass::AcDbPlaceHolder,   WzDbClass::AcDbDictionaryVar,
                                        WzDbClass::AcDbXrecord,       WzDbClass::WzDbXrecordIterator};

class ReviewServices : public WzDbHostAppServices
{
public:
    using WzDbHostAppServices::warning;
    void warning(const void*, WzResult code, WzDbStub*) override { m_codes.push_back(code); }
    WzDbHostAppProgressMeter* newProgressMeter() override { return nullptr; }
    std::vector<int> m_codes;
};

class NamedObjectsReviewTest : public ObjectModelTest
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(rxInitialize(&s_system));
        ObjectModelTest::SetUpTestSuite();
        WzResBuf::rxInit();
        for (WzDbClass::Id id : kReviewClasses) wzDbRegisterClass(id);
        WzDbDictionaryIterator::rxInit();
    }
    static void TearDownTestSuite()
    {
        WzDbDictionaryIterator::rxUninit();
        for (auto it = std::rbegin(kReviewClasses); it != std::rend(kReviewClasses); ++it) wzDbUnregisterClass(*it);
        WzResBuf::rxUninit();
        ObjectModelTest::TearDownTestSuite();
        rxUninitialize();
    }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        m_pDb->setAppServices(&m_services);
    }
    void TearDown() override { m_pDb = nullptr; }

    static WzDbDictionaryImpl* implOf(const WzDbDictionary* p)
    {
        return static_cast<WzDbDictionaryImpl*>(WzDbObjectImpl::getImpl(p));
    }
    template <class T>
    WzSmartPtr<T> added()
    {
        WzSmartPtr<T> p = T::createObject();
        m_pDb->addObject(p.get());
        return p;
    }
    // The record's fields through a DWG filer of `kind` and `version`.
    WzUInt8Array written(const WzDbObject* pObject, WzDbFiler::Kind kind, int version)
    {
        WzUInt8Array bytes;
        KindDwgFiler w(kind, version, m_pDb.get());
        w.openWrite(bytes);
        pObject->writeDwgFields(&w);
        w.closeWrite();
        return bytes;
    }
    // Reads `bytes` into `pObject`; answers the bits left unread.
    std::uint64_t readBack(WzDbObject* pObject, const WzUInt8Array& bytes, WzDbFiler::Kind kind, int version)
    {
        KindDwgFiler r(kind, version, m_pDb.get());
        r.openRead(bytes);
        EXPECT_EQ(pObject->readDwgFields(&r), eOk);
        return r.bitsLeft();
    }

    WzStaticRxObject<ReviewServices> m_services;
    static WzStaticRxObject<RxSystemServicesImpl> s_system;
};
WzStaticRxObject<RxSystemServicesImpl> NamedObjectsReviewTest::s_system;

std::vector<std::string> keysOf(const WzDbDictionary* pDict)
{
    std::vector<std::string> out;
    for (WzDbDictionaryIteratorPtr it = pDict->newIterator(1); !it->done(); it->next())
        out.push_back(wztest::narrow(it->name()));
    return out;
}

// --- dictionary with default -----------------------------------------------------------------

// Files of releases 13 and 14 keep a dictionary with default in the form of
// its class's release (merge style and hard-owner flag included), so the
// record a file filer writes for them is the record it writes for 2000; other
// filers use their own version, and a plain dictionary keeps the file's form.
TEST_F(NamedObjectsReviewTest, DictionaryWithDefaultInOlderFilesUsesItsClassForm)
{
    const WzDbObjectId normal = addClosed(), other = addClosed();
    const WzDbDictionaryWithDefaultPtr pSource = added<WzDbDictionaryWithDefault>();
    implOf(pSource.get())->appendUnchecked(WzString(u"Normal"), normal);
    implOf(pSource.get())->appendUnchecked(WzString(u"Dashed"), other);
    implOf(pSource.get())->m_mergeStyle = 3;
    implOf(pSource.get())->m_dictFlags |= WzDbDictionaryImpl::kTreatAsHard;
    pSource->setDefaultId(normal);

    const WzUInt8Array form2000 = written(pSource.get(), WzDbFiler::FileFiler, 23);
    struct Case
    {
        WzDbFiler::Kind kind;
        int version;
        int merge;  // merge style read (1 when not filed)
        bool hard;  // flag read (false when not filed)
    };
    const Case cases[] = {
        {WzDbFiler::FileFiler, 19, 3, true},  {WzDbFiler::FileFiler, 21, 3, true},
        {WzDbFiler::FileFiler, 23, 3, true},  {WzDbFiler::FileFiler, 27, 3, true},
        {WzDbFiler::CopyFiler, 19, 1, false}, {WzDbFiler::CopyFiler, 21, 1, true},
        {WzDbFiler::UndoFiler, 33, 3, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " version " + std::to_string(c.version));
        const WzUInt8Array bytes = written(pSource.get(), c.kind, c.version);
        if (c.kind == WzDbFiler::FileFiler && c.version < 23)
        {
            EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()),
                      std::vector<std::uint8_t>(form2000.begin(), form2000.end()));
        }
        const WzDbDictionaryWithDefaultPtr pRead = added<WzDbDictionaryWithDefault>();
        EXPECT_LT(readBack(pRead.get(), bytes, c.kind, c.version), 8u);
        EXPECT_EQ(keysOf(pRead.get()), (std::vector<std::string>{"Normal", "Dashed"}));
        EXPECT_EQ(pRead->getAt(WzString(u"NORMAL")), normal);
        EXPECT_EQ(pRead->defaultId(), normal);
        EXPECT_EQ(implOf(pRead.get())->m_mergeStyle, c.merge);
        EXPECT_EQ(implOf(pRead.get())->isHard(), c.hard);
    }
    // A plain dictionary in a release 14 file keeps that file's form: no
    // merge style, so its record is two bytes shorter than the 2000 one.
    const WzDbDictionaryPtr pPlain = added<WzDbDictionary>();
    implOf(pPlain.get())->appendUnchecked(WzString(u"Normal"), normal);
    EXPECT_LT(written(pPlain.get(), WzDbFiler::FileFiler, 21).length(),
              written(pPlain.get(), WzDbFiler::FileFiler, 23).length());
}

// --- dictionary variables --------------------------------------------------------------------

// Numbers past either end of the double range: too large answers false (the
// value cannot be given), too small reads as zero with its sign, like every
// other number below the smallest double.
TEST_F(NamedObjectsReviewTest, DictionaryVariableNumbersAtTheEndsOfTheDoubleRange)
{
    struct Case
    {
        const char16_t* text;
        bool read;
        double value;
    };
    const double tiny = std::numeric_limits<double>::denorm_min();
    const Case cases[] = {
        {u"1e-400", true, 0.0},
        {u"-1e-400", true, -0.0},
        {u"0.000001e-320", true, 0.0},
        {u"2e-324", true, 0.0},
        {u"4.9406564584124654e-324", true, tiny},
        {u"1e-310", true, 1e-310},
        {u"1e400", false, 0.0},
        {u"-1e309", false, 0.0},
        {u"1000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         u"0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         u"0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         u"000000000000000000000",
         false, 0.0},
        {u"1.7976931348623157e308", true, std::numeric_limits<double>::max()},
        {u"0e999999999999", true, 0.0},
        {u"1e-99999999999999999999", true, 0.0},
        {u"1e99999999999999999999", false, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(wztest::narrow(WzString(c.text)));
        const WzDbDictionaryVarPtr pVar = added<WzDbDictionaryVar>();
        pVar->setValue(WzString(c.text));
        double value = 12.5;
        EXPECT_EQ(pVar->valueAsDouble(value), c.read);
        if (c.read)
        {
            EXPECT_EQ(value, c.value);
            EXPECT_EQ(std::signbit(value), std::signbit(c.value));
        }
        // The same number as both coordinates of a point.
        pVar->setValue(WzString(c.text) + WzString(u";") + WzString(c.text));
        double x = 3.0, y = 4.0;
        EXPECT_EQ(pVar->valueAsPoint2d(x, y), c.read);
        if (c.read)
        {
            EXPECT_EQ(x, c.value);
            EXPECT_EQ(y, c.value);
        }
        else
        {
            EXPECT_EQ(x, 3.0);
            EXPECT_EQ(y, 4.0);
        }
    }
}

// --- xrecord items at the limits of the forms -----------------------------------------------

std::vector<int> codesOfChain(const WzResBuf* p)
{
    std::vector<int> out;
    for (; p; p = p->next().get()) out.push_back(p->typeCode());
    return out;
}

// Writing in the other form leaves out an item that form cannot hold, and
// stops at a malformed one, each reported once as a host warning; what was
// written reads back whole. DXF writing stops the same way.
TEST_F(NamedObjectsReviewTest, XrecordFormConversionOnWriteReportsWhatItLeavesOut)
{
    struct Case
    {
        const char* what;
        bool classic;
        std::vector<std::uint8_t> data;
        int version;                  // written for this version code
        std::vector<int> codesBack;   // items read back
        std::vector<int> warnings;    // reported while writing DWG
        int lastValue;                // of the last item read back (a 70)
    };
    // A classic string of 40,000 bytes: readable (lengths are unsigned) but
    // above what a UTF-16 item's count holds.
    std::vector<std::uint8_t> longClassic = {2, 0, 1, 0, 30, 'x'};
    longClassic.insert(longClassic.end(), {1, 0, 0x40, 0x9C, 30});
    longClassic.insert(longClassic.end(), 40000, 'a');
    longClassic.insert(longClassic.end(), {70, 0, 5, 0});
    const std::vector<std::uint8_t> truncatedUtf16 = {2, 0, 2, 0, 'a', 0, 'b', 0, 40, 0, 1, 2, 3, 4};
    const std::vector<std::uint8_t> codeOfNoKind = {70, 0, 7, 0, 0xD0, 0x07, 1, 2, 70, 0, 8, 0};
    const Case cases[] = {
        {"long classic string to UTF-16", true, longClassic, 27, {2, 70}, {eInvalidGroupCode}, 5},
        {"long classic string kept classic", true, longClassic, 23, {2, 1, 70}, {}, 5},
        {"truncated item to classic", false, truncatedUtf16, 23, {2}, {eInvalidIndex}, 0},
        {"code of no kind to UTF-16", true, codeOfNoKind, 33, {70}, {eInvalidGroupCode}, 7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const WzDbXrecordPtr pSource = added<WzDbXrecord>();
        auto* pImpl = static_cast<WzDbXrecordImpl*>(WzDbObjectImpl::getImpl(pSource.get()));
        pImpl->m_bClassic = c.classic;
        pImpl->m_data.setLogicalLength(std::uint32_t(c.data.size()));
        std::memcpy(pImpl->m_data.asArrayPtr(), c.data.data(), c.data.size());
        const std::vector<std::uint8_t> before(pImpl->m_data.begin(), pImpl->m_data.end());

        m_services.m_codes.clear();
        const WzUInt8Array bytes = written(pSource.get(), WzDbFiler::CopyFiler, c.version);
        EXPECT_EQ(m_services.m_codes, c.warnings);
        // The source keeps its data and form.
        EXPECT_EQ(std::vector<std::uint8_t>(pImpl->m_data.begin(), pImpl->m_data.end()), before);
        EXPECT_EQ(pSource->isClassicForm(), c.classic);

        const WzDbXrecordPtr pRead = added<WzDbXrecord>();
        EXPECT_LT(readBack(pRead.get(), bytes, WzDbFiler::CopyFiler, c.version), 8u);
        WzResult status = eOk;
        const WzResBufPtr pBack = pRead->dataChain(&status);
        EXPECT_EQ(status, eOk);
        EXPECT_EQ(codesOfChain(pBack.get()), c.codesBack);
        if (c.codesBack.back() == 70)
        {
            EXPECT_EQ(WzResBuf::lastInChain(pBack.get())->int16Value(), c.lastValue);
        }

        // DXF: the items up to the first malformed one, the stop reported.
        m_services.m_codes.clear();
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        f.setFileVersion(c.version);
        EXPECT_NO_THROW(pSource->writeDxfFields(&f));
        const bool malformed = c.what[0] != 'l';
        const std::vector<int> expected = malformed ? std::vector<int>{c.warnings} : std::vector<int>{eStringTooLong};
        EXPECT_EQ(m_services.m_codes, expected);
    }
}
} // namespace named_objects_review_test
