#pragma once
// What the block reference tests share: the text tests' database with the
// block reference, array insert and sequence end classes registered, block
// records made to order (base point, uniform scaling), resident references
// and a draw context whose geometry logs every call in order (transforms,
// clips, nested drawables, the attribute segment) and may draw nested
// drawables itself or throw.

#include "../text/TextFixture.h"

#include <functional>
#include <string>
#include <vector>

#include "database/blockref/WzDbBlockReference.h"
#include "database/blockref/WzDbBlockReferenceImpl.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbBlockTableRecordImpl.h"
#include "database/text/WzDbAttribute.h"
#include "runtime/errors/WzError.h"

namespace blockref_test
{
inline const WzDbClass::Id kBlockRefClasses[] = {WzDbClass::AcDbBlockReference, WzDbClass::AcDbMInsertBlock,
                                                 WzDbClass::AcDbSequenceEnd};

// A geometry logging the calls a reference makes, in order.
template <class TBase>
class CallLogGeometryT : public curve_test::RecordingGeometry<TBase>
{
    using Recording = curve_test::RecordingGeometry<TBase>;


public:
    std::vector<std::string> calls;
    std::vector<WzGeMatrix3d> pushed;
    std::vector<WzDbObjectId> drawnIds;
    // Set: nested drawables draw into the same context.
    WzGiWorldDraw* pRecurseInto = nullptr;
    // Called with each nested drawable before it is logged.
    std::function<void(WzGiDrawable*)> onDraw;
    // A nested draw of this id throws.
    WzDbObjectId throwAt;
    // Counted only (no log) for large grids.
    bool countOnly = false;
    std::int64_t draws = 0;
    int depth = 0, maxDepth = 0;

    void pushModelTransform(const WzGeMatrix3d& xfm) override
    {
        Recording::pushModelTransform(xfm);
        if (countOnly) return;
        calls.push_back("push");
        pushed.push_back(xfm);
    }
    void popModelTransform() override
    {
        Recording::popModelTransform();
        if (!countOnly) calls.push_back("pop");
    }
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }
    // A negative length means the string runs to its end.
    void text(const WzGePoint3d& position, const WzGeVector3d& normal, const WzGeVector3d& direction,
              const char16_t* pMsg, std::int32_t length, bool raw, const WzGiTextStyle& style) override
    {
        const WzString whole(pMsg);
        Recording::text(position, normal, direction, pMsg, length < 0 ? whole.getLength() : length, raw,
                                style);
        calls.push_back("text");
    }
    void pushClipBoundary(WzGiClipBoundary*) override { calls.push_back("clip+"); }
    void popClipBoundary() override { calls.push_back("clip-"); }
    void draw(WzGiDrawable* pDrawable) override
    {
        ++draws;
        if (countOnly) return;
        if (onDraw) onDraw(pDrawable);
        const auto* pObject = dynamic_cast<WzDbObject*>(pDrawable);
        const WzDbObjectId id = pObject ? pObject->objectId() : WzDbObjectId();
        calls.push_back("draw");
        drawnIds.push_back(id);
        if (!throwAt.isNull() && id == throwAt) throw WzError(eInvalidInput);
        if (!pRecurseInto) return;
        ++depth;
        if (depth > maxDepth) maxDepth = depth;
        pDrawable->worldDraw(pRecurseInto);
        --depth;
    }
};

class CallLogGeometry : public CallLogGeometryT<WzGiDummyWorldGeometry>
{
public:
    void startAttributesSegment() override { calls.push_back("attributes"); }
};
using CallLogViewportGeometry = CallLogGeometryT<WzGiDummyViewportGeometry>;

class LogViewportDraw : public WzGiDummyCommonDraw<WzGiViewportDraw>
{
public:
    mutable CallLogViewportGeometry geometry_;
    mutable WzStaticRxObject<curve_test::RecordingTraits> traits;
    mutable curve_test::TestViewport view;
    curve_test::TestContext ctx;

    WzGiSubEntityTraits& subEntityTraits() const override { return traits; }
    WzGiGeometry* rawGeometry() const override { return &geometry_; }
    WzGiViewportGeometry& geometry() const override { return geometry_; }
    WzGiViewport& viewport() const override { return view; }
    std::uint32_t sequenceNumber() const override { return 0; }
    bool isValidId(std::uint32_t) const override { return false; }
    WzDbObjectId viewportObjectId() const override { return WzDbObjectId(); }
    WzGiContext* context() override { return &ctx; }
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }
};

class LogWorldDraw : public WzGiDummyCommonDraw<WzGiWorldDraw>
{
public:
    mutable CallLogGeometry geometry_;
    mutable WzStaticRxObject<curve_test::RecordingTraits> traits;
    curve_test::TestContext ctx;
    WzGiRegenType regen = kWzGiStandardDisplay;
    // regenAbort answers true from this many questions on (-1: never).
    mutable std::int64_t abortAfter = -1;

    WzGiRegenType regenType() const override { return regen; }
    bool regenAbort() const override
    {
        if (abortAfter < 0) return false;
        if (abortAfter == 0) return true;
        --abortAfter;
        return false;
    }
    WzGiSubEntityTraits& subEntityTraits() const override { return traits; }
    WzGiGeometry* rawGeometry() const override { return &geometry_; }
    WzGiWorldGeometry& geometry() const override { return geometry_; }
    WzGiContext* context() override { return &ctx; }
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }
};

// How often the block's list of references names the reference.
inline int timesListedIn(const WzDbObjectId& blockId, const WzDbObjectId& referenceId)
{
    WzDbObjectPtr pBlock = blockId.open(WzDb::kForRead);
    const WzDbObjectIdArray refs = checkedCast<WzDbBlockTableRecord>(pBlock.get())->blockReferenceIds();
    int n = 0;
    for (std::uint32_t i = 0; i < refs.length(); ++i)
        if (refs[i] == referenceId) ++n;
    return n;
}

class BlockRefTest : public text_test::TextTest
{
protected:
    static void SetUpTestSuite()
    {
        TextTest::SetUpTestSuite();
        for (WzDbClass::Id id : kBlockRefClasses) wzDbRegisterClass(id);
    }
    static void TearDownTestSuite()
    {
        for (auto it = std::rbegin(kBlockRefClasses); it != std::rend(kBlockRefClasses); ++it)
            wzDbUnregisterClass(*it);
        TextTest::TearDownTestSuite();
    }

    void SetUp() override
    {
        TextTest::SetUp();
        m_pDb->impl()->m_blockTableId = m_pDb->addObject(WzDbBlockTable::createObject().get());
    }

    // A block record (not in the table) with a base point; uniform-only when asked.
    WzDbObjectId newBlock(const WzGePoint3d& base = WzGePoint3d::kOrigin, bool uniformOnly = false)
    {
        const WzSmartPtr<WzDbBlockTableRecord> pBlock = WzDbBlockTableRecord::createObject();
        pBlock->setOrigin(base);
        if (uniformOnly) pBlock->setBlockScaling(1);
        const WzDbObjectId id = m_pDb->addObject(pBlock.get());
        return id;
    }
    // Appends an entity to a block (closed afterwards).
    WzDbObjectId appendTo(const WzDbObjectId& blockId, WzDbEntity* pEntity)
    {
        WzDbObjectPtr pObject = blockId.open(WzDb::kForWrite);
        return checkedCast<WzDbBlockTableRecord>(pObject.get())->appendEntity(pEntity);
    }
    WzDbBlockReferencePtr newReference(const WzDbObjectId& blockId)
    {
        WzDbBlockReferencePtr p = resident(WzDbBlockReference::createObject());
        if (!blockId.isNull()) p->setBlockTableRecord(blockId);
        return p;
    }
    static WzDbBlockReferenceImpl* refRec(const WzDbObject* p)
    {
        return static_cast<WzDbBlockReferenceImpl*>(WzDbObjectImpl::getImpl(p));
    }
    static int timesListed(const WzDbObjectId& blockId, const WzDbObjectId& referenceId)
    {
        return timesListedIn(blockId, referenceId);
    }
};
} // namespace blockref_test
