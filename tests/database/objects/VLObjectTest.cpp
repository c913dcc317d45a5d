// The VL object and the link-table record: the VL object's values and text
// through DWG (values only with text), unknown value kinds making a
// proxy, counts checked against the record, and the link-table record kept
// as an ordinary object.

#include "../curves/CurveFixture.h"

#include <string>

#include "database/objects/CAseDLPNTableRecord.h"
#include "database/objects/WzVLObject.h"
#include "tests/support/WzTestSupport.h"

namespace vl_object_test
{
using curve_test::CurveTest;
using common_data_test::KindDwgFiler;

class VLObjectTest : public CurveTest
{
protected:
    static void SetUpTestSuite()
    {
        CurveTest::SetUpTestSuite();
        wzDbRegisterClass(WzDbClass::vlo_VL);
        wzDbRegisterClass(WzDbClass::CAseDLPNTableRecord);
    }
    static void TearDownTestSuite()
    {
        wzDbUnregisterClass(WzDbClass::CAseDLPNTableRecord);
        wzDbUnregisterClass(WzDbClass::vlo_VL);
        CurveTest::TearDownTestSuite();
    }
    static WzVLObjectImpl* rec(const WzVLObject* p) { return static_cast<WzVLObjectImpl*>(WzDbObjectImpl::getImpl(p)); }
    WzSmartPtr<WzVLObject> resident()
    {
        const WzDbObjectId id = m_pDb->addObject(WzVLObject::createObject().get(), m_otherOwner);
        return checkedCast<WzVLObject>(id.openOrThrow(WzDb::kForWrite).get());
    }
    template <class Fn> WzUInt8Array bytesOf(Fn&& fn)
    {
        WzUInt8Array bytes;
        KindDwgFiler w(WzDbFiler::FileFiler, 27, m_pDb.get());
        w.openWrite(bytes);
        fn(w);
        w.closeWrite();
        return bytes;
    }
    WzResult readBytes(WzDbObject* p, const WzUInt8Array& bytes)
    {
        KindDwgFiler r(WzDbFiler::FileFiler, 27, m_pDb.get());
        r.openRead(bytes);
        return p->readDwgFields(&r);
    }
    static WzVLValue real(double v)
    {
        WzVLValue x;
        x.real = v;
        return x;
    }
    static WzVLValue idValue(const WzDbObjectId& id)
    {
        WzVLValue x;
        x.dataType = WzVLValue::kObjectId;
        x.id = id;
        return x;
    }
};

TEST_F(VLObjectTest, ValuesAndTextReadBackOnlyWithText)
{
    const WzSmartPtr<WzVLObject> p = resident();
    WzVLObjectImpl* r = rec(p.get());
    WzVLValue text;
    text.dataType = 4;  // a string: filed as the real 0
    r->m_values.append(real(2.5));
    r->m_values.append(idValue(m_otherOwner));
    r->m_values.append(text);
    r->m_text = WzAnsiString("(defun c:x () 1)");
    const WzUInt8Array bytes = bytesOf([&](KindDwgFiler& w) { p->writeDwgFields(&w); });
    const WzSmartPtr<WzVLObject> q = resident();
    ASSERT_EQ(readBytes(q.get(), bytes), eOk);
    const WzVLObjectImpl* b = rec(q.get());
    EXPECT_STREQ(b->m_text.chars(), "(defun c:x () 1)");
    ASSERT_EQ(b->m_values.length(), 3u);
    EXPECT_DOUBLE_EQ(b->m_values[0].real, 2.5);
    EXPECT_EQ(b->m_values[1].dataType, WzVLValue::kObjectId);
    EXPECT_EQ(b->m_values[1].id, m_otherOwner);
    EXPECT_EQ(b->m_values[2].dataType, WzVLValue::kReal);
    EXPECT_DOUBLE_EQ(b->m_values[2].real, 0.0);

    // Without text only the marker and the zero length go out.
    r->m_text = WzAnsiString();
    const WzUInt8Array bare = bytesOf([&](KindDwgFiler& w) { p->writeDwgFields(&w); });
    const WzSmartPtr<WzVLObject> e = resident();
    rec(e.get())->m_values.append(real(9.0));
    ASSERT_EQ(readBytes(e.get(), bare), eOk);
    EXPECT_TRUE(rec(e.get())->m_values.isEmpty());
    EXPECT_EQ(rec(e.get())->m_text.getLength(), 0);
}

TEST_F(VLObjectTest, HostileRecordsAreRefusedOrMadeProxies)
{
    auto base = [&](KindDwgFiler& w) {
        const WzSmartPtr<WzVLObject> empty = resident();
        empty->WzDbObject::writeDwgFields(&w);
    };
    struct Case
    {
        const char* name;
        std::int32_t length, count;
        std::int8_t kind;
        WzResult result;  // eOk here means "throws"
    } cases[] = {
        {"unknown kind", 4, 1, 3, eMakeMeProxy},
        {"text longer than the record", 1000000, 0, 2, eOk},
        {"negative length", -1, 0, 2, eOk},
        {"more values than bits", 4, 2000000000, 2, eOk},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const WzUInt8Array bytes = bytesOf([&](KindDwgFiler& w) {
            base(w);
            w.writeInt32(-64512);
            w.writeInt32(c.length);
            w.writeInt32(c.count);
            w.writeInt8(c.kind);
            w.writeDouble(1.0);
            w.writeBytes("abcd", 4);
        });
        const WzSmartPtr<WzVLObject> q = resident();
        WzResult result = eOk;
        const int thrown = wztest::thrownCode([&] { result = readBytes(q.get(), bytes); });
        if (c.result == eOk)
        {
            EXPECT_NE(thrown, 0);
        }
        else
        {
            EXPECT_EQ(thrown, 0);
            EXPECT_EQ(result, c.result);
        }
    }
}

TEST_F(VLObjectTest, TheLinkTableRecordIsAnOrdinaryObject)
{
    const WzRxObjectPtr p = wzDbClassDesc(WzDbClass::CAseDLPNTableRecord)->createObject();
    ASSERT_TRUE(p);
    EXPECT_NE(dynamic_cast<CAseDLPNTableRecord*>(p.get()), nullptr);
}
} // namespace vl_object_test
