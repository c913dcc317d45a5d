// Break data and its references: three references filed in DWG at several
// versions and in DXF come back in their order, an empty path writes no
// type, marker or handles, counts the record cannot hold and references
// without their marker end the read, non-finite points damage the record,
// static breaks follow a transform, and the lookup through the annotation's
// extension dictionary (the audit is the dimension association's).

#include "../curves/CurveFixture.h"

#include <cmath>
#include <limits>
#include <string>

#include "database/curves/WzDbLine.h"
#include "database/leaders/WzDbBreakData.h"
#include "database/objects/WzDbDictionary.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "tests/support/WzTestSupport.h"

namespace breakdata_test
{
using curve_test::CurveTest;
using curve_test::KindDwgFiler;
using wztest::thrownCode;

// Adds the two break data classes to the curve fixture, whose filers write and read single
// objects. threeRefs() and expectThreeRefs() are a pair: a value changed in one must be changed in
// the other.
class BreakDataTest : public CurveTest
{
protected:
    // This hides the base's static function of the same name, so the base setup has to be called
    // by hand and comes first. The teardown undoes the steps in the opposite order.
    static void SetUpTestSuite()
    {
        CurveTest::SetUpTestSuite();
        wzDbRegisterClass(WzDbClass::AcDbBreakData);
        wzDbRegisterClass(WzDbClass::AcDbBreakPointRef);
    }
    static void TearDownTestSuite()
    {
        wzDbUnregisterClass(WzDbClass::AcDbBreakPointRef);
        wzDbUnregisterClass(WzDbClass::AcDbBreakData);
        CurveTest::TearDownTestSuite();
    }

    static WzDbBreakPointRefPtr ref(std::int16_t type, std::int32_t index, const WzGePoint3d& p1,
                                    const WzGePoint3d& p2, const WzDbObjectId& id = WzDbObjectId())
    {
        WzDbBreakPointRefPtr p = WzDbBreakPointRef::createObject();
        p->setBreakType(type);
        p->setPieceIndex(index);
        p->setPoint1(p1);
        p->setPoint2(p2);
        // A null id leaves the path empty, the case in which type, marker and handles are not
        // filed. With an id the rest of the path gets fixed values, among them a negative marker,
        // which expectThreeRefs() looks for.
        if (!id.isNull())
        {
            WzDbRefPath path;
            path.ids.append(id);
            path.subentType = 3;
            path.gsMarker = -9;
            path.xrefHandles.append(WzDbHandle(0xBEEF));
            p->setRefPath(path);
        }
        return p;
    }
    // Three references: a crossing with a path, a static break, an ignored one.
    WzSmartPtr<WzDbBreakData> threeRefs()
    {
        WzSmartPtr<WzDbBreakData> p = make<WzDbBreakData>();
        p->setDimensionId(m_otherOwner);
        WzArray<WzDbBreakPointRefPtr> refs;
        // The three differ on purpose: type 0 with a path and no points, type 2 with points and no
        // path, type 1 with the negative piece index -1 to show that the sign survives filing.
        refs.append(ref(0, 0, {0, 0, 0}, {0, 0, 0}, m_otherOwner));
        refs.append(ref(2, 5, {1.5, -2, 0.25}, {-3, 4, 1}));
        refs.append(ref(1, -1, {7, 8, 9}, {10, 11, 12}));
        p->setBreakPointRefs(refs);
        return p;
    }
    void expectThreeRefs(const WzDbBreakData* q)
    {
        EXPECT_EQ(q->dimensionId(), m_otherOwner);
        const auto refs = q->breakPointRefs();
        // The length is asserted because the lines below index the array. A failure returns from
        // this helper only, and the calling test carries on.
        ASSERT_EQ(refs.length(), 3u);
        EXPECT_EQ(refs[0]->breakType(), 0);
        const WzDbRefPath path = refs[0]->refPath();
        ASSERT_EQ(path.ids.length(), 1u);
        EXPECT_EQ(path.ids[0], m_otherOwner);
        EXPECT_EQ(path.subentType, 3);
        EXPECT_EQ(path.gsMarker, -9);
        ASSERT_EQ(path.xrefHandles.length(), 1u);
        EXPECT_EQ(std::uint64_t(path.xrefHandles[0]), 0xBEEFu);
        EXPECT_EQ(refs[1]->breakType(), 2);
        EXPECT_EQ(refs[1]->pieceIndex(), 5);
        EXPECT_EQ(refs[1]->point1(), WzGePoint3d(1.5, -2, 0.25));
        EXPECT_EQ(refs[1]->point2(), WzGePoint3d(-3, 4, 1));
        EXPECT_TRUE(refs[1]->refPath().ids.isEmpty());
        EXPECT_EQ(refs[2]->breakType(), 1);
        EXPECT_EQ(refs[2]->pieceIndex(), -1);
        EXPECT_EQ(refs[2]->point2(), WzGePoint3d(10, 11, 12));
    }
    // A file record of the version: the object part of an empty break data,
    // then what fn writes.
    template <class Fn> WzUInt8Array objectRecord(int version, Fn&& fn)
    {
        const WzSmartPtr<WzDbBreakData> pPlain = make<WzDbBreakData>();
        WzUInt8Array bytes;
        KindDwgFiler w(WzDbFiler::FileFiler, version, m_pDb.get());
        w.openWrite(bytes);
        // The qualified call skips the override of the break data and writes the base object's
        // fields alone. fn then supplies the class's own fields, so a test can put values there
        // that the normal writer would not produce.
        pPlain->WzDbObject::writeDwgFields(&w);
        fn(w);
        w.closeWrite();
        return bytes;
    }
    std::string dxfOf(const WzDbObject* p) { return writtenDxfText(p, 27, false, m_pDb.get()); }
    WzResult dxfInto(WzDbObject* p, const std::string& groups) { return readDxfText(p, groups, 27, m_pDb.get()); }
};

TEST_F(BreakDataTest, ThreeReferencesReadBackInTheirOrderFromDwgAndDxf)
{
    const WzSmartPtr<WzDbBreakData> p = threeRefs();
    for (const WzDbFiler::Kind kind : {WzDbFiler::FileFiler, WzDbFiler::CopyFiler})
        for (int version : {27, 29, 31, 33})
        {
            SCOPED_TRACE(version);
            const WzUInt8Array bytes = dwgBytes(p.get(), kind, version);
            WzSmartPtr<WzDbBreakData> q = make<WzDbBreakData>();
            ASSERT_EQ(readDwg(q.get(), bytes, kind, version), eOk);
            expectThreeRefs(q.get());
        }
    // The text is checked group by group before it is read back, because a writer and a reader
    // that shared the same error would still agree with each other.
    const std::string text = dxfOf(p.get());
    ASSERT_EQ(groupValues(text, 90).size(), 1u);
    EXPECT_EQ(std::stoi(groupValues(text, 90)[0]), 3);
    // One marker for the break data itself and one for each of the three references: 1 + 3 = 4.
    EXPECT_EQ(groupValues(text, 100).size(), 4u);
    // Only the reference with a path writes its type, marker and handle.
    EXPECT_EQ(groupValues(text, 73).size(), 1u);
    EXPECT_EQ(groupValues(text, 92).size(), 1u);
    // The handle is written as hexadecimal text without a prefix.
    EXPECT_EQ(groupValues(text, 301), std::vector<std::string>{"BEEF"});
    WzSmartPtr<WzDbBreakData> q = make<WzDbBreakData>();
    ASSERT_EQ(dxfInto(q.get(), text), eOk);
    expectThreeRefs(q.get());
}

TEST_F(BreakDataTest, HostileCountsMarkersAndNumbersAreBounded)
{
    // A DWG count of two billion references in a few bytes is refused before
    // anything is made.
    const WzUInt8Array huge = objectRecord(33, [&](WzDbDwgFiler& w) {
        w.writeInt16(0);
        w.writeSoftPointerId(m_otherOwner);
        w.writeInt32(2000000000);
    });
    WzSmartPtr<WzDbBreakData> q = make<WzDbBreakData>();
    EXPECT_EQ(thrownCode([&] { readDwg(q.get(), huge, WzDbFiler::FileFiler, 33); }), eObjectImproperlyRead);
    EXPECT_TRUE(q->breakPointRefs().isEmpty());

    // The text stops after group code 90, so each case has to begin with the count and a line end.
    const std::string head = "100\nAcDbBreakData\n70\n0\n90\n";
    // A whole reference of type 2 with the points (1, 2, 0) and (3, 4, 0). It begins with its own
    // marker, on which the reader relies to tell one reference from the next.
    const std::string one = "100\nAcDbBreakPointRef\n71\n2\n72\n0\n91\n4\n10\n1\n20\n2\n30\n0\n11\n3\n21\n4\n31\n0\n";
    // Each row gives the text, the expected result and how many references must be left, also
    // after a failed read: a reference broken off at a bad point is not kept.
    struct Case
    {
        const char* name;
        std::string groups;
        WzResult result;
        std::uint32_t refs;
    } cases[] = {
        {"a count past the references reads those there", head + "1000000000\n" + one + one, eOk, 2},
        {"a reference without its marker ends the list", head + "3\n71\n2\n91\n1\n", eOk, 0},
        {"groups after a reference are its own up to the next marker",
         head + "3\n" + one + "91\n7\n" + one, eOk, 2},
        {"a negative count reads none", head + "-5\n" + one, eOk, 0},
        {"a point that is no number", head + "1\n100\nAcDbBreakPointRef\n71\n2\n10\n1e999\n20\n0\n30\n0\n",
         eInvalidInput, 0},
        {"a handle text of 17 digits is 0",
         head + "1\n100\nAcDbBreakPointRef\n71\n0\n331\n0\n73\n0\n92\n0\n301\n10000000000000000\n", eOk, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WzSmartPtr<WzDbBreakData> r = make<WzDbBreakData>();
        WzResult result = eOk;
        // A failure may arrive as an exception or as a returned code. Both are caught, and the
        // checks below accept either for the failing case.
        const int thrown = thrownCode([&] { result = dxfInto(r.get(), c.groups); });
        // A number the text cannot hold may be refused by the filer itself.
        if (c.result == eOk)
        {
            EXPECT_EQ(thrown, 0);
        }
        else
            EXPECT_TRUE(thrown != 0 || result == c.result);
        if (c.result == eOk)
        {
            EXPECT_EQ(result, eOk);
        }
        const auto refs = r->breakPointRefs();
        ASSERT_EQ(refs.length(), c.refs);
        for (const auto& pRef : refs)
        {
            EXPECT_TRUE(std::isfinite(pRef->point1().x));
            // Sixteen hexadecimal digits fill a 64-bit handle, so a 1 with sixteen zeros is one
            // digit too long and reads as 0. The references of the other cases hold no handles,
            // and the loop does nothing for them.
            for (const WzDbHandle& h : pRef->refPath().xrefHandles) EXPECT_EQ(std::uint64_t(h), 0u);
        }
    }
    // The setters refuse a non-finite point.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The setter throws at once, so a point that is not finite cannot enter through code any more
    // than through a file.
    EXPECT_EQ(thrownCode([&] { WzDbBreakPointRef::createObject()->setPoint1({nan, 0, 0}); }), eInvalidInput);
}

TEST_F(BreakDataTest, StaticBreaksFollowATransformAndTheOthersKeepTheirPoints)
{
    const WzSmartPtr<WzDbBreakData> p = threeRefs();
    WzGeMatrix3d xform = WzGeMatrix3d::rotation(3.14159265358979323846 / 2, WzGeVector3d::kZAxis);
    // The rotation on the right acts first. (1.5, -2) turns to (2, 1.5) and shifts to (12, 1.5);
    // (-3, 4) turns to (-4, -3) and shifts to (6, -3). The z values stay.
    xform = WzGeMatrix3d::translation({10, 0, 0}) * xform;
    p->transformStaticBreaks(xform);
    const auto refs = p->breakPointRefs();
    // Moved points are compared within a tolerance, as the cosine of a rounded quarter turn is not
    // exactly 0. The type 1 reference below must be untouched, so there an exact comparison is
    // right.
    EXPECT_TRUE(refs[1]->point1().isEqualTo({12, 1.5, 0.25}));
    EXPECT_TRUE(refs[1]->point2().isEqualTo({6, -3, 1}));
    EXPECT_EQ(refs[2]->point1(), WzGePoint3d(7, 8, 9));
}

TEST_F(BreakDataTest, TheAnnotationFindsItsBreakDataInItsExtensionDictionary)
{
    const WzSmartPtr<WzDbLine> pLine = make<WzDbLine>();
    // Without an extension dictionary the lookup answers with a null pointer and does not create
    // one.
    EXPECT_FALSE(breakDataOf(pLine.get()));
    pLine->ensureExtensionDictionary();
    const WzDbObjectPtr pDictObject = pLine->extensionDictionary().openOrThrow(WzDb::kForWrite);
    const auto pDict = checkedCast<WzDbDictionary>(pDictObject.get());
    // Another class under the key is no break data.
    const WzSmartPtr<WzDbLine> pOther = WzDbLine::createObject();
    // The key alone does not decide: the entry's class is checked too, and a line stored there
    // gives null instead of a wrong cast.
    pDict->setAt(WzString(u"ACAD_BREAKDATA"), pOther.get());
    EXPECT_FALSE(breakDataOf(pLine.get()));
    pDict->removeByKey(WzString(u"ACAD_BREAKDATA"));
    const WzSmartPtr<WzDbBreakData> pData = WzDbBreakData::createObject();
    const WzDbObjectId id = pDict->setAt(WzString(u"ACAD_BREAKDATA"), pData.get());
    // The lookup must give the very object that was stored, so the ids are compared.
    EXPECT_EQ(breakDataOf(pLine.get())->objectId(), id);
}
} // namespace breakdata_test
