// The database class tree and the class glue: one block per object, class
// queries along the run-time chain, the records' values at creation, the
// allocating constructors.

#include <gtest/gtest.h>

#include <stdexcept>

#include "database/ObjectModelFixture.h"
#include "database/curves/WzDbRay.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTree.h"
#include "database/registry/WzDbClassTreeImpl.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/objects/WzRxInit.h"
#include "tests/support/WzTestSupport.h"

namespace classtree_test
{
// The classes in registration order (parents first).
struct Registration
{
    // Plain function pointers, so both functions must be static and take no arguments; the table
    // can then drive any class without an object of it.
    void (*init)();
    void (*uninit)();
};
// Taking both functions from one class name keeps a row from pairing the rxInit of one class with
// the rxUninit of another.
#define WZ_REG(C) Registration{&C::rxInit, &C::rxUninit}
// Read forwards by SetUpTestSuite and backwards by TearDownTestSuite, so one order serves both:
// WzDbCurve is registered before WzDbRay and unregistered after it. A new row goes below the row
// of its parent.
const Registration kRegistrations[] = {
    WZ_REG(WzDbEntity),          WZ_REG(WzDbCurve),
    WZ_REG(WzDbRay),             WZ_REG(WzDbXline),
    WZ_REG(WzDbArc),             WZ_REG(WzDbLine),
    WZ_REG(WzDbText),            WZ_REG(WzDbDimension),
    WZ_REG(WzDbRadialDimension), WZ_REG(WzDbRotatedDimension),
    WZ_REG(WzDbSymbolTable),     WZ_REG(WzDbAbstractViewTable),
    WZ_REG(WzDbViewportTable),   WZ_REG(WzDbViewTable),
    WZ_REG(WzDbRegAppTable),     WZ_REG(WzDbTextStyleTable),
    WZ_REG(WzDbUCSTable),        WZ_REG(WzDbVXTable),
    WZ_REG(WzDbSymbolTableRecord), WZ_REG(WzDbRegAppTableRecord),
    WZ_REG(WzDbAbstractViewTableRecord), WZ_REG(WzDbViewTableRecord),
    WZ_REG(WzDbVXTableRecord),   WZ_REG(WzDbDimStyleTableRecord),
};
#undef WZ_REG

// The caller names the record type as well as the object type, and the two must belong together,
// because recordOf later casts to the record type without a check.
template <class X, class XImpl>
WzSmartPtr<X> make()
{
    return wzCreateObjectWithImpl<X, XImpl>();
}

// XImpl is given by the caller and X is deduced from the pointer. The result is borrowed: it adds
// no reference and is good only while the object lives.
template <class XImpl, class X>
XImpl* recordOf(const WzSmartPtr<X>& p)
{
    return static_cast<XImpl*>(WzDbObjectImpl::getImpl(p.get()));
}

class ClassTreeTest : public ObjectModelTest
{
protected:
    static void SetUpTestSuite()
    {
        // A failed ASSERT leaves this function at once, so no class is registered without the
        // runtime services.
        ASSERT_TRUE(rxInitialize(&s_services));
        ObjectModelTest::SetUpTestSuite();
        for (const Registration& r : kRegistrations) r.init();
    }
    static void TearDownTestSuite()
    {
        // The exact reverse of the set-up: derived classes go before their parents, then the
        // fixture's part, and the runtime last.
        for (auto it = std::rbegin(kRegistrations); it != std::rend(kRegistrations); ++it) it->uninit();
        ObjectModelTest::TearDownTestSuite();
        rxUninitialize();
    }
    // Static, so that it exists before rxInitialize receives its address and still exists when
    // rxUninitialize runs.
    static WzStaticRxObject<RxSystemServicesImpl> s_services;
};
WzStaticRxObject<RxSystemServicesImpl> ClassTreeTest::s_services;

TEST_F(ClassTreeTest, ObjectAndRecordAreOneBlock)
{
    const WzSmartPtr<WzDbRay> pRay = make<WzDbRay, WzDbRayImpl>();
    EXPECT_EQ(pRay->referenceCount(), 1u);
    EXPECT_EQ(pRay->dynamicClass(), WzDbRay::desc());
    EXPECT_TRUE(pRay->isWriteEnabled());
    EXPECT_TRUE(pRay->isNewlyCreated());
    const auto* pBlock = reinterpret_cast<const char*>(pRay.get());
    const auto* pRecord = reinterpret_cast<const char*>(WzDbObjectImpl::getImpl(pRay.get()));
    using Pair = WzObjectWithImpl<WzDbRay, WzDbRayImpl>;
    // The object pointer need not be the start of the block and the record may lie on either side
    // of it, so the window reaches one pair size each way. With a pair of 200 bytes, offsets from
    // -200 to 199 pass.
    EXPECT_TRUE(pRecord >= pBlock - std::ptrdiff_t(sizeof(Pair)) && pRecord < pBlock + sizeof(Pair));

    // The only reference of a new object: releasing it frees the block once
    // (the address sanitizer sees a second free or a leak).
    WzRxObjectPtr pOnly = wzDbCreate_AcDbText();
    EXPECT_EQ(pOnly->dynamicClass(), WzDbText::desc());
    EXPECT_EQ(pOnly->referenceCount(), 1u);
    pOnly = nullptr;

    // Resident objects close and go with their database like any other.
    WzSmartPtr<WzDbViewTableRecord> pRecordObject = make<WzDbViewTableRecord, WzDbViewTableRecordImpl>();
    const WzDbObjectId id = m_pDb->addObject(pRecordObject.get());
    // Dropping the test's only pointer closes the object, so the opening by id below does not
    // simply meet the write-open state of a new object.
    pRecordObject = nullptr;
    EXPECT_TRUE(id.openOrThrow()->isReadEnabled());
}

TEST_F(ClassTreeTest, RecordsAtCreation)
{
    const WzGePoint3d origin(0, 0, 0);
    const WzGeVector3d zAxis(0, 0, 1);
    const auto pRayObject = make<WzDbRay, WzDbRayImpl>();
    const auto pXlineObject = make<WzDbXline, WzDbXlineImpl>();
    // The casts give both list elements the one type WzDbRayImpl*, without which the braced list
    // has no deducible type. They also let the ray and the xline share the same checks.
    for (const WzDbRayImpl* pRay : {static_cast<WzDbRayImpl*>(recordOf<WzDbRayImpl>(pRayObject)),
                                    static_cast<WzDbRayImpl*>(recordOf<WzDbXlineImpl>(pXlineObject))})
    {
        EXPECT_TRUE(pRay->m_basePoint.isEqualTo(origin));
        EXPECT_TRUE(pRay->m_unitDirection.isEqualTo(zAxis));
    }
    const auto pRadial = make<WzDbRadialDimension, WzDbRadialDimensionImpl>();
    EXPECT_TRUE(recordOf<WzDbRadialDimensionImpl>(pRadial)->m_chordPoint.isEqualTo(origin));
    EXPECT_EQ(recordOf<WzDbRadialDimensionImpl>(pRadial)->m_leaderLength, 0.0);
    const auto pRotated = make<WzDbRotatedDimension, WzDbRotatedDimensionImpl>();
    EXPECT_TRUE(recordOf<WzDbRotatedDimensionImpl>(pRotated)->m_extLine1Origin.isEqualTo(origin));
    EXPECT_TRUE(recordOf<WzDbRotatedDimensionImpl>(pRotated)->m_extLine2Origin.isEqualTo(origin));
    EXPECT_EQ(recordOf<WzDbRotatedDimensionImpl>(pRotated)->m_rotation, 0.0);

    const auto pView = make<WzDbViewTableRecord, WzDbViewTableRecordImpl>();
    EXPECT_FALSE(recordOf<WzDbViewTableRecordImpl>(pView)->m_bCameraPlottable);
    EXPECT_TRUE(recordOf<WzDbViewTableRecordImpl>(pView)->m_liveSectionId.isNull());
    EXPECT_TRUE(recordOf<WzDbViewTableRecordImpl>(pView)->m_cameraId.isNull());
    const auto pApps = make<WzDbRegAppTableRecord, WzDbRegAppTableRecordImpl>();
    EXPECT_EQ(recordOf<WzDbRegAppTableRecordImpl>(pApps)->m_trailingByte, 0);
    const auto pVx = make<WzDbVXTableRecord, WzDbVXTableRecordImpl>();
    // These two ids are read from the object itself, not through recordOf as the values above are.
    EXPECT_TRUE(pVx->m_id338.isNull());
    EXPECT_TRUE(pVx->m_id348.isNull());

    struct Case
    {
        // Borrowed through the common base, so that six record types fit in one array; the smart
        // pointers above must outlive the cases.
        const WzDbSymbolTableImpl* pTable;
        const char16_t* name;
    };
    const auto pApp = make<WzDbRegAppTable, WzDbRegAppTableImpl>();
    const auto pStyle = make<WzDbTextStyleTable, WzDbTextStyleTableImpl>();
    const auto pUcs = make<WzDbUCSTable, WzDbUCSTableImpl>();
    const auto pVport = make<WzDbViewportTable, WzDbViewportTableImpl>();
    const auto pViews = make<WzDbViewTable, WzDbViewTableImpl>();
    const auto pVxTable = make<WzDbVXTable, WzDbVXTableImpl>();
    const Case cases[] = {
        {recordOf<WzDbRegAppTableImpl>(pApp), u"APPID"},  {recordOf<WzDbTextStyleTableImpl>(pStyle), u"STYLE"},
        {recordOf<WzDbUCSTableImpl>(pUcs), u"UCS"},       {recordOf<WzDbViewportTableImpl>(pVport), u"VPORT"},
        {recordOf<WzDbViewTableImpl>(pViews), u"VIEW"},   {recordOf<WzDbVXTableImpl>(pVxTable), u"SYMBOL_TABLE_RECORD"},
    };
    // Building a std::u16string makes this a comparison of characters; c.name alone is only an
    // address.
    for (const Case& c : cases) EXPECT_EQ(std::u16string(c.pTable->tableName()), c.name);
    EXPECT_TRUE(recordOf<WzDbViewportTableImpl>(pVport)->m_items.isEmpty());
}

TEST_F(ClassTreeTest, ClassQueryFollowsTheRunTimeChain)
{
    const auto pRay = make<WzDbRay, WzDbRayImpl>();
    const std::uint32_t before = pRay->referenceCount();
    {
        // The cast returns the same address and adds one reference, which pSelf gives back at the
        // end of the block. For a new object the count goes from 1 to 2.
        const WzSmartPtr<WzDbRay> pSelf = tryCast<WzDbRay>(pRay.get());
        EXPECT_EQ(pSelf.get(), pRay.get());
        EXPECT_EQ(pRay->referenceCount(), before + 1);
    }
    EXPECT_EQ(tryCast<WzDbCurve>(pRay.get()).get(), pRay.get());
    EXPECT_EQ(tryCast<WzDbEntity>(pRay.get()).get(), pRay.get());
    EXPECT_TRUE(tryCast<WzDbObject>(pRay.get()));
    EXPECT_FALSE(tryCast<WzDbText>(pRay.get()));
    // The xline's record was read as a WzDbRayImpl in the test above, yet a ray is no xline: the
    // query goes by the object's class, not by its record.
    EXPECT_FALSE(tryCast<WzDbXline>(pRay.get()));

    // The viewport and view tables answer as symbol tables, not as abstract
    // view tables, unless an extension answers on their chain.
    const auto pVport = make<WzDbViewportTable, WzDbViewportTableImpl>();
    EXPECT_TRUE(tryCast<WzDbSymbolTable>(pVport.get()));
    EXPECT_FALSE(tryCast<WzDbAbstractViewTable>(pVport.get()));
    WzStaticRxObject<WzRxObject> extension;
    // Registered on WzDbSymbolTable, not on the viewport table's own class, so the answer below is
    // found only by climbing the chain.
    WzDbSymbolTable::desc()->addProtocolExtension(WzDbAbstractViewTable::desc(), &extension);
    {
        // The query hands over a reference that is already counted; kWzAttach takes it without
        // adding another, which would never be released.
        const WzRxObjectPtr pAnswer(pVport->queryProtocol(WzDbAbstractViewTable::desc()), kWzAttach);
        EXPECT_EQ(pAnswer.get(), static_cast<WzRxObject*>(&extension));
    }
    // Null replaces the extension before the local object goes out of scope. Left registered, the
    // descriptor would point to a dead object, and later tests would get an answer here.
    WzDbSymbolTable::desc()->addProtocolExtension(WzDbAbstractViewTable::desc(), nullptr);
    // The view record keeps the abstract view record on its chain.
    const auto pViewRecord = make<WzDbViewTableRecord, WzDbViewTableRecordImpl>();
    EXPECT_TRUE(tryCast<WzDbAbstractViewTableRecord>(pViewRecord.get()));
}

TEST_F(ClassTreeTest, DescriptorsFollowRegistration)
{
    WzRxClass* const pDesc = WzDbRay::desc();
    ASSERT_TRUE(pDesc);
    const auto pRay = make<WzDbRay, WzDbRayImpl>();
    // WzDbXline follows WzDbRay in kRegistrations, so it leaves first and comes back last. Both
    // must be registered again by the end, as the suite's teardown unregisters every row.
    WzDbXline::rxUninit();
    WzDbRay::rxUninit();
    EXPECT_EQ(WzDbRay::desc(), nullptr);
    // A live object does not keep the descriptor it was created under: it answers null while its
    // class is unregistered, and the new descriptor after rxInit.
    EXPECT_EQ(pRay->dynamicClass(), nullptr);
    WzDbRay::rxInit();
    WzDbXline::rxInit();
    EXPECT_EQ(pRay->dynamicClass(), WzDbRay::desc());
    EXPECT_EQ(wztest::thrownCode([] { WzDbRay::rxInit(); }), eExtendedError);
}

// A class built on an interface elsewhere, with a descriptor of its own.
class ViewLine : public WzDbLine
{
    WZ_RX_DECLARE_MEMBERS(ViewLine)
};
// Naming WzDbLine as the parent puts it on the chain of ViewLine, which the tryCast to WzDbLine in
// the next test relies on.
WZ_RX_DEFINE_MEMBERS(ViewLine, WzDbLine)

TEST_F(ClassTreeTest, AllocatingConstructors)
{
    {
        // Plain new, without a record type: the constructor supplies the WzDbArcImpl that recordOf
        // finds below. The new object already carries one reference, which kWzAttach takes over.
        WzSmartPtr<WzDbArc> pArc(new WzDbArc(), kWzAttach);
        const auto* pRecord = recordOf<WzDbArcImpl>(pArc);
        EXPECT_EQ(pRecord->m_startAngle, 0.0);
        EXPECT_EQ(pRecord->m_endAngle, 0.0);
        EXPECT_EQ(pArc->dynamicClass(), WzDbArc::desc());
    }
    {
        // A temporary record on the stack destroys its own record.
        WzDbDimStyleTableRecord temporary;
        EXPECT_TRUE(temporary.isWriteEnabled());
        EXPECT_EQ(temporary.dynamicClass(), WzDbDimStyleTableRecord::desc());
    }
    // ViewLine is not in kRegistrations, so the test registers it here, while its parent WzDbLine
    // is registered.
    ViewLine::rxInit();
    {
        WzSmartPtr<ViewLine> pLine(new ViewLine(), kWzAttach);
        EXPECT_EQ(pLine->dynamicClass(), ViewLine::desc());
        EXPECT_TRUE(tryCast<WzDbLine>(pLine.get()));
    }
    // Runs after the inner block has released the line and before the suite's teardown unregisters
    // the parent class.
    ViewLine::rxUninit();
}

// A record whose constructor fails.
class FailingTextImpl : public WzDbTextImpl
{
public:
    // The WzDbTextImpl base is complete when this throws, so the language destroys it during
    // unwinding, while the destructor of FailingTextImpl itself does not run.
    FailingTextImpl() { throw std::runtime_error("record"); }
};

TEST_F(ClassTreeTest, AFailingRecordLeavesNothingBehind)
{
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's arguments. The check itself sees only that the exception arrives with its type
    // intact; a block left behind shows up only under a leak checker.
    EXPECT_THROW((wzCreateObjectWithImpl<WzDbText, FailingTextImpl>()), std::runtime_error);
}
} // namespace classtree_test
