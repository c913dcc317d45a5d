// Dimension associations: slots filed by their flags, partners right after
// their owner, paths of intersections, handle texts, partner chains past the
// depth cap refused in DWG and DXF, and the audit of a missing dimension.

#include "../curves/CurveFixture.h"

#include <string>

#include "database/audit/WzAuditInfo.h"
#include "database/leaders/WzDbBreakData.h"
#include "database/leaders/WzDbDimAssoc.h"
#include "database/leaders/WzDbDimAssocImpl.h"
#include "tests/support/WzTestSupport.h"

namespace dimassoc_test
{
using curve_test::CurveTest;
using wztest::thrownCode;

// Adds the association and break data classes to what CurveTest sets up, and gives an object two
// round trips: field bytes through KindDwgFiler and DXF text through a controller over a stream.
// Each helper builds its own filer, so a test can write and read one object repeatedly.
class DimAssocTest : public CurveTest
{
protected:
    // The base suite is set up first and torn down last, with the classes unregistered in the
    // reverse order of registration. The break data class is here for the audit test.
    static void SetUpTestSuite()
    {
        CurveTest::SetUpTestSuite();
        wzDbRegisterClass(WzDbClass::AcDbDimAssoc);
        wzDbRegisterClass(WzDbClass::AcDbBreakData);
        wzDbRegisterClass(WzDbClass::AcDbBreakPointRef);
    }
    static void TearDownTestSuite()
    {
        wzDbUnregisterClass(WzDbClass::AcDbBreakPointRef);
        wzDbUnregisterClass(WzDbClass::AcDbBreakData);
        wzDbUnregisterClass(WzDbClass::AcDbDimAssoc);
        CurveTest::TearDownTestSuite();
    }
    // The object joins the database before it is handed out, so it has an object id, and the
    // pointer returned is the one opened for write through that id.
    WzSmartPtr<WzDbDimAssoc> newAssoc()
    {
        WzSmartPtr<WzDbDimAssoc> p = WzDbDimAssoc::createObject();
        const WzDbObjectId id = m_pDb->addObject(p.get(), m_otherOwner);
        return checkedCast<WzDbDimAssoc>(id.openOrThrow(WzDb::kForWrite).get());
    }
    WzUInt8Array bytesOf(const WzDbObject* p, int version)
    {
        WzUInt8Array bytes;
        common_data_test::KindDwgFiler w(WzDbFiler::FileFiler, version, m_pDb.get());
        w.openWrite(bytes);
        p->writeDwgFields(&w);
        w.closeWrite();
        return bytes;
    }
    // The version must be the one given to bytesOf, because it is passed to the filer separately
    // and is not taken from the bytes.
    WzResult readBack(WzDbObject* p, const WzUInt8Array& bytes, int version)
    {
        common_data_test::KindDwgFiler r(WzDbFiler::FileFiler, version, m_pDb.get());
        r.openRead(bytes);
        return p->readDwgFields(&r);
    }
    std::string dxfOf(const WzDbObject* p)
    {
        WzStaticRxObject<DxfController> controller;
        controller.setStream(streamOf("").get());
        controller.setVersion(23, 0);
        controller.setDatabase(m_pDb.get());
        WzStaticRxObject<WzDbAsciiDxfFilerImpl> filer;
        filer.setController(&controller);
        p->writeDxfFields(&filer);
        WzStreamBuf* s = controller.stream();
        std::string out(std::size_t(s->size()), '\0');
        // Writing leaves the stream position behind the text, so the stream is rewound before it
        // is read into the string. The length was taken beforehand, and an empty stream skips the
        // read.
        s->rewind();
        if (!out.empty()) s->readBytes(out.data(), std::uint32_t(out.size()));
        return out;
    }
    WzResult dxfInto(WzDbObject* p, const std::string& groups)
    {
        WzStaticRxObject<DxfController> controller;
        // The appended 0/EOF pair ends the input. The groups must therefore finish with a newline,
        // or the 0 would run into their last value.
        controller.setStream(streamOf(groups + "0\nEOF\n").get());
        controller.setVersion(23, 0);
        controller.setDatabase(m_pDb.get());
        WzStaticRxObject<WzDbAsciiDxfFilerImpl> filer;
        filer.setController(&controller);
        return p->readDxf(&filer);
    }
};

// A null id leaves the main path wholly empty, while any other fills its ids, subentity type,
// marker and one xref handle. The point follows from the parameter: 1.5 gives (1.5, -1.5, 0.5).
std::shared_ptr<WzDbOsnapPointRef> pointRef(std::int32_t mode, const WzDbObjectId& id, double param)
{
    auto p = std::make_shared<WzDbOsnapPointRef>();
    p->osnapMode = mode;
    p->geomParam = param;
    p->point = WzGePoint3d(param, -param, 0.5);
    if (!id.isNull())
    {
        p->mainPath.ids.append(id);
        p->mainPath.subentType = 2;
        p->mainPath.gsMarker = -7;
        p->mainPath.xrefHandles.append(WzDbHandle(0x1A2B));
    }
    return p;
}

TEST_F(DimAssocTest, SlotsPartnersAndIntersectionPathsReadBackFromDwgAndDxf)
{
    WzSmartPtr<WzDbDimAssoc> p = newAssoc();
    const WzDbObjectId target = m_otherOwner;
    p->setDimension(target);
    auto first = pointRef(WzDbOsnapPointRef::kInt, target, 1.5);
    first->intersectPath.ids.append(target);
    // The partner gets a null id on purpose: its empty main path has to survive both formats as
    // empty.
    first->partner = pointRef(WzDbOsnapPointRef::kMid, WzDbObjectId(), 2.5);
    p->setPointRef(0, first);
    p->setPointRef(2, pointRef(WzDbOsnapPointRef::kStart, target, 4.0));
    // Each filled slot sets the bit of its index, so slots 0 and 2 give 1 + 4 = 5.
    EXPECT_EQ(p->associationFlags(), 5);
    // Shared by the DWG and DXF passes. An ASSERT in here leaves only the lambda, so the caller
    // goes on after a fatal failure. An empty slot such as 1 yields a null pointer, whereas index
    // 4 throws.
    const auto same = [&](const WzDbDimAssoc* q) {
        EXPECT_EQ(q->associationFlags(), 5);
        EXPECT_EQ(q->dimension(), target);
        const auto a = q->pointRef(0);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->osnapMode, WzDbOsnapPointRef::kInt);
        EXPECT_EQ(a->geomParam, 1.5);
        ASSERT_EQ(a->mainPath.ids.length(), 1u);
        EXPECT_EQ(a->mainPath.subentType, 2);
        EXPECT_EQ(a->mainPath.gsMarker, -7);
        ASSERT_EQ(a->mainPath.xrefHandles.length(), 1u);
        EXPECT_EQ(std::uint64_t(a->mainPath.xrefHandles[0]), 0x1A2Bu);
        EXPECT_EQ(a->intersectPath.ids.length(), 1u);
        ASSERT_TRUE(a->partner);
        EXPECT_EQ(a->partner->osnapMode, WzDbOsnapPointRef::kMid);
        EXPECT_TRUE(a->partner->mainPath.ids.isEmpty());
        EXPECT_FALSE(a->partner->partner);
        EXPECT_FALSE(q->pointRef(1));
        ASSERT_TRUE(q->pointRef(2));
        EXPECT_EQ(q->pointRef(2)->osnapMode, WzDbOsnapPointRef::kStart);
        EXPECT_TRUE(q->pointRef(2)->intersectPath.ids.isEmpty());
        EXPECT_EQ(thrownCode([&] { q->pointRef(4); }), eInvalidIndex);
    };
    for (int version : {19, 23, 33})
    {
        SCOPED_TRACE(version);
        const WzUInt8Array bytes = bytesOf(p.get(), version);
        WzSmartPtr<WzDbDimAssoc> q = newAssoc();
        ASSERT_EQ(readBack(q.get(), bytes, version), eOk);
        same(q.get());
    }
    const std::string text = dxfOf(p.get());
    WzSmartPtr<WzDbDimAssoc> q = newAssoc();
    ASSERT_EQ(dxfInto(q.get(), text), eOk);
    same(q.get());
    // The empty path of the partner writes no 73, 91 or 301 of its own.
    EXPECT_EQ(groupValues(text, 73).size(), 2u);
}

TEST_F(DimAssocTest, PartnerChainsPastTheCapAndDataBeforeAReferenceAreRefused)
{
    // The length counts the first reference too: chain(4) is one reference with three partners
    // hanging below it.
    const auto chain = [](int length) {
        auto first = pointRef(WzDbOsnapPointRef::kEnd, WzDbObjectId(), 1.0);
        WzDbOsnapPointRef* p = first.get();
        for (int i = 1; i < length; ++i)
        {
            p->partner = pointRef(WzDbOsnapPointRef::kEnd, WzDbObjectId(), double(i));
            p = p->partner.get();
        }
        return first;
    };
    for (int length : {4, 5})
    {
        SCOPED_TRACE(length);
        WzSmartPtr<WzDbDimAssoc> p = newAssoc();
        p->setPointRef(1, chain(length));
        // The expected outcome comes from the class constant, so the lengths 4 and 5 must be moved
        // along with the cap if both sides of it are to stay covered.
        const bool refused = length > WzDbOsnapPointRef::kMaxPartnerDepth;
        WzSmartPtr<WzDbDimAssoc> q = newAssoc();
        // The two formats refuse differently: the DWG read throws eObjectImproperlyRead, while the
        // DXF read returns eInvalidInput. Writing an overlong chain is not refused, as dxfOf runs
        // outside any catch.
        EXPECT_EQ(thrownCode([&] { readBack(q.get(), bytesOf(p.get(), 33), 33); }), refused ? eObjectImproperlyRead : 0);
        WzSmartPtr<WzDbDimAssoc> r = newAssoc();
        EXPECT_EQ(dxfInto(r.get(), dxfOf(p.get())), refused ? eInvalidInput : eOk);
        if (!refused)
        {
            EXPECT_TRUE(r->pointRef(1)->partner->partner->partner);
        }
    }
    struct Case
    {
        const char* name;
        // Flags of 1 announce a single reference, so the second one in the next-listed case is too
        // many. The number 1e999 exceeds the range of a double.
        std::string groups;
    } cases[] = {
        {"a point before any reference", "100\nAcDbDimAssoc\n90\n1\n10\n1\n20\n1\n30\n1\n"},
        {"more references than flags", "100\nAcDbDimAssoc\n90\n1\n1\nAcDbOsnapPointRef\n1\nAcDbOsnapPointRef\n"},
        {"another class", "100\nAcDbDimAssoc\n90\n1\n1\nAcDbOther\n"},
        {"a parameter that is no number", "100\nAcDbDimAssoc\n90\n1\n1\nAcDbOsnapPointRef\n40\n1e999\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WzSmartPtr<WzDbDimAssoc> q = newAssoc();
        WzResult result = eOk;
        const int thrown = thrownCode([&] { result = dxfInto(q.get(), c.groups); });
        // Either form of refusal passes. After a throw the result still holds its initial eOk, so
        // the thrown code has to be looked at as well.
        EXPECT_TRUE(thrown != 0 || result == eInvalidInput);
        // Every case reads flags of 1 first, so a 0 here shows that a refused read leaves no
        // half-filled association behind.
        EXPECT_EQ(q->associationFlags(), 0);
    }
}

TEST(DimAssocHandleTest, HandleTextsReadHexadecimalDigitsAfterBlanks)
{
    struct Case
    {
        const char16_t* text;
        std::uint64_t handle;
    } cases[] = {
        {u"1A2b", 0x1A2B}, {u" \t3F", 0x3F}, {u"12 ", 0}, {u"G1", 0}, {u"", 0},
        {u"FFFFFFFFFFFFFFFF", 0xFFFFFFFFFFFFFFFFu}, {u"10000000000000000", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(std::uint64_t(dimAssocHandleOfText(WzString(c.text))), c.handle);
}

TEST_F(DimAssocTest, AuditRemovesAnAssociationOrBreakDataWithoutDimension)
{
    // Both watchers of a dimension share the audit.
    const WzDbObjectPtr objects[] = {WzDbObjectPtr(newAssoc().get()), WzDbObjectPtr(WzDbBreakData::createObject().get())};
    for (const WzDbObjectPtr& p : objects)
    {
        SCOPED_TRACE(dynamic_cast<const WzDbDimAssoc*>(p.get()) ? "association" : "break data");
        // The association came from newAssoc and is resident already; the break data was only
        // created and needs an id before the audit.
        if (p->objectId().isNull()) m_pDb->addObject(p.get(), m_otherOwner);
        // The id is copied before the audit, because the object is erased by it and only the id is
        // asked afterwards.
        const WzDbObjectId id = p->objectId();
        // Joins the three texts of a report into one line, so a single comparison covers value,
        // validation and fix.
        struct Recorder : WzAuditInfo
        {
            std::vector<std::string> lines;
            void reportError(const WzRxObject*, const WzString& value, const WzString& validation,
                             const WzString& fix) override
            {
                lines.push_back(wztest::narrow(value) + "/" + wztest::narrow(validation) + "/" +
                                wztest::narrow(fix));
            }
        } audit;
        // With fixing switched on the audit erases the object and counts a fix, besides reporting
        // the null dimension id as 0.
        audit.setFixErrors(true);
        p->audit(&audit);
        ASSERT_EQ(audit.lines.size(), 1u);
        EXPECT_EQ(audit.lines[0], "Dimension Id (0)/Invalid/Removed");
        EXPECT_EQ(audit.fixCount(), 1);
        // Erased, and (nothing undoing it) discarded at once.
        EXPECT_TRUE(id.isErased());
    }
}
} // namespace dimassoc_test
