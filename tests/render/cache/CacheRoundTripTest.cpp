// A real drawing's graphics cache through the layout helper's saved state,
// block references with nodes of their own (each filed with its list of its
// block's contents, nested references with theirs): shown once, saved into the cache stream, loaded into a fresh
// device of the same layout, whose nodes then carry the same kinds, flags,
// extents, reference contents, block nodes' references and array inserts'
// cell layouts; its next frame draws what the first device drew, and a
// second save of the first device writes the same bytes. A damaged stream
// loads or ends the load with an error, and the device draws the drawing
// after it.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "database/blockref/WzDbBlockReference.h"
#include "database/layouts/WzDbPlotSettings.h"
#include "database/layouts/WzDbViewport.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "gi/WzGiDrawable.h"
#include "gi/WzGiGeometry.h"
#include "gi/WzGiWorldDraw.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsContainerNode.h"
#include "graphics/gs/cache/WzGsEntityNode.h"
#include "graphics/gs/cache/WzGsLightNode.h"
#include "graphics/gs/cache/WzGsMaterialNode.h"
#include "graphics/gs/cache/blockref/WzGsBlockNode.h"
#include "graphics/gs/cache/blockref/WzGsBlockReferenceNode.h"
#include "graphics/gs/cache/blockref/WzGsMInsertBlockNode.h"
#include "graphics/gs/cache/blockref/WzGsSharedRefKey.h"
#include "graphics/gs/cache/blockref/WzGsSharedReferenceImpl.h"
#include "graphics/gs/persist/WzGsFilerCreator.h"
#include "graphics/gs/persist/WzGsFilerV100Impl.h"
#include "graphics/gs/persist/WzGsNodeChain.h"
#include "gs/support/GsMemoryFiler.h"
#include "gs/support/GsPrimitiveCompare.h"
#include "gs/support/GsVectorView.h"
#include "render/layout/WzDbLayoutViews.h"
#include "runtime/streams/WzStreamBuf.h"
#include "support/WzTestSupport.h"
#include "tests/render/layout/LayoutFixture.h"

namespace layouttest
{
namespace
{
// What a node carries that a load restores.
struct CrtNode
{
    std::int32_t kind = -1;
    std::uint32_t flags = 0;
    bool hasExtents = false;
    WzGeExtents3d extents;
    // A reference's contents in list order, nested contents inline after
    // their reference's count: each node's handle, kind and flags; then an
    // array insert's cell layout. A block node's references (their
    // drawables' handles, sorted), its definition count and its
    // sharing-disabled count.
    std::vector<std::uint64_t> contents;
};

std::uint64_t crtHandle(const WzGsNode& node)
{
    return node.persistentId().isNull() ? 0 : node.persistentId().handleRef().value();
}

void crtCellLayout(const WzGsMInsertCellLayout& l, std::vector<std::uint64_t>& out)
{
    out.push_back(std::uint64_t(std::int64_t(l.columns())));
    out.push_back(std::uint64_t(std::int64_t(l.rows())));
    out.push_back(std::bit_cast<std::uint64_t>(l.columnSpacing()));
    out.push_back(std::bit_cast<std::uint64_t>(l.rowSpacing()));
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c) out.push_back(std::bit_cast<std::uint64_t>(l.cellFrame()(r, c)));
}

void crtBlock(const WzGsBlockNode& node, std::vector<std::uint64_t>& out)
{
    std::vector<std::uint64_t> handles;
    for (const WzGsBlockReferenceNode* p : node.references()) handles.push_back(crtHandle(*p));
    std::sort(handles.begin(), handles.end());
    out.push_back(handles.size());
    out.insert(out.end(), handles.begin(), handles.end());
    out.push_back(node.definitions().size());
    out.push_back(node.sharingDisabled());
}

void crtContents(const WzGsBlockReferenceNode& node, std::vector<std::uint64_t>& out, int depth)
{
    const WzGsBlockReferenceNodeImpl* pImpl = node.impl();
    std::uint64_t n = 0;
    for (const WzGsEntityNode* p = pImpl ? pImpl->firstEntity() : nullptr; p && n < 100000; p = p->nextEntity(0)) ++n;
    out.push_back(n);
    // Drawn through a plain list or a shared definition (then its placement).
    out.push_back(!pImpl ? 0 : pImpl->isSharedReference() ? 3 : 1);
    if (const auto* pShared = dynamic_cast<const WzGsSharedReferenceImpl*>(pImpl))
    {
        const WzGsReferencePlacement& q = pShared->placement();
        for (const double v : {q.origin.x, q.origin.y, q.origin.z, q.xAxis.x, q.xAxis.y, q.xAxis.z, q.yAxis.x,
                               q.yAxis.y, q.yAxis.z, q.scale[0], q.scale[1], q.scale[2]})
            out.push_back(std::bit_cast<std::uint64_t>(v));
    }
    for (const WzGsEntityNode* p = pImpl ? pImpl->firstEntity() : nullptr; p && n > 0; p = p->nextEntity(0), --n)
    {
        out.push_back(p->persistentId().isNull() ? 0 : p->persistentId().handleRef().value());
        out.push_back(std::uint64_t(gsNodeKindCode(*p)));
        constexpr std::uint32_t kListBits = WzGsEntityNode::kInList | WzGsEntityNode::kInSpatialIndex;
        out.push_back(p->flags() & ~kListBits);
        if (const auto* r = dynamic_cast<const WzGsBlockReferenceNode*>(p); r && depth < 8) crtContents(*r, out, depth + 1);
    }
}

// A material node: whether its traits are kept, some of their values, and
// each map's texture (its class, a file texture's name).
void crtMaterial(const WzGsMaterialNode& node, std::vector<std::uint64_t>& out)
{
    const WzGiMaterialTraitsData& t = node.traits();
    out.push_back(node.traitsTaken());
    out.push_back(t.m_flags);
    out.push_back(t.m_ambient.m_color.color());
    out.push_back(std::uint64_t(std::int64_t(t.m_channelFlags)));
    out.push_back(std::bit_cast<std::uint64_t>(t.m_opacity));
    for (const WzGiMaterialMapRecord* m : {&t.m_diffuseMap, &t.m_specularMap, &t.m_reflectionMap, &t.m_opacityMap,
                                           &t.m_bumpMap, &t.m_refractionMap, &t.m_normalMap, &t.m_extraMap})
    {
        out.push_back(std::hash<std::u16string>()(std::u16string(m->m_fileName.chars())));
        const WzGiMaterialTexture* pTexture = m->m_pTexture.get();
        out.push_back(pTexture ? std::hash<std::u16string>()(std::u16string(pTexture->dynamicClass()->className().chars())) : 0);
        if (const auto pFile = tryCast<WzGiImageFileTexture>(pTexture))
            out.push_back(std::hash<std::u16string>()(std::u16string(pFile->sourceFileName().chars())));
    }
}

// A light node: its transform, its path's length, whether it depends on the
// viewport and whether it holds light data.
void crtLight(const WzGsLightNode& node, std::vector<std::uint64_t>& out)
{
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c) out.push_back(std::bit_cast<std::uint64_t>(node.transform()(r, c)));
    out.push_back(node.path().size());
    out.push_back(node.viewDependent());
    out.push_back(node.traits() != nullptr);
}

// A container: whether it keeps its lists per viewport, then per record its
// bits but validity, its children's handles in drawing order, its extents
// and largest lineweight, and its awareness words but the invalid bit.
void crtContainer(const WzGsContainerNode& node, std::vector<std::uint64_t>& out)
{
    auto& c = const_cast<WzGsContainerNode&>(node);
    out.push_back((node.flags() & WzGsContainerNode::kPerViewport) != 0);
    for (std::uint32_t v = 0; v < c.vpDataCount(); ++v)
    {
        const WzGsContainerNode::VpData* r = c.getVpData(v, false);
        out.push_back(r != nullptr);
        if (!r) continue;
        out.push_back(r->flags & ~std::uint32_t(WzGsContainerNode::VpData::kValid));
        for (const WzGsEntityNode* p : c.drawList(v)) out.push_back(p->persistentId().handleRef().value());
        out.push_back(r->extents.isValidExtents());
        if (r->extents.isValidExtents())
            for (const double d : {r->extents.minPoint().x, r->extents.minPoint().y, r->extents.minPoint().z,
                                   r->extents.maxPoint().x, r->extents.maxPoint().y, r->extents.maxPoint().z})
                out.push_back(std::bit_cast<std::uint64_t>(d));
        out.push_back(std::uint64_t(r->maxChildLineweight));
    }
    for (const std::uint32_t a : node.vpAwareness()) out.push_back(a & ~WzGsContainerNode::kChildrenInvalid);
}

// The filed nodes of a model by their drawables' handles, and how many
// nodes each of its lists holds.
struct CrtModelState
{
    std::map<std::uint64_t, CrtNode> nodes;
    std::vector<std::size_t> listed;
};

CrtModelState crtState(const WzGsBaseModel& model)
{
    CrtModelState s;
    for (int t = 0; t < 5; ++t)
    {
        std::size_t n = 0;
        for (const WzGsNode* p = model.firstNode(WzGsNode::NodeType(t)); p; p = p->nextNode())
        {
            ++n;
            const std::int32_t kind = gsNodeKindCode(*p);
            if (kind < 0 || p->persistentId().isNull()) continue;
            CrtNode& c = s.nodes[p->persistentId().handleRef().value()];
            c.kind = kind;
            c.flags = p->flags();
            if (const auto* e = dynamic_cast<const WzGsEntityNode*>(p)) c.hasExtents = e->extents(c.extents);
            if (const auto* r = dynamic_cast<const WzGsBlockReferenceNode*>(p)) crtContents(*r, c.contents, 0);
            if (const auto* a = dynamic_cast<const WzGsMInsertBlockNode*>(p)) crtCellLayout(a->cellLayout(), c.contents);
            if (const auto* b = dynamic_cast<const WzGsBlockNode*>(p)) crtBlock(*b, c.contents);
            if (const auto* m = dynamic_cast<const WzGsMaterialNode*>(p)) crtMaterial(*m, c.contents);
            if (const auto* l = dynamic_cast<const WzGsLightNode*>(p)) crtLight(*l, c.contents);
            if (const auto* k = dynamic_cast<const WzGsContainerNode*>(p)) crtContainer(*k, c.contents);
        }
        s.listed.push_back(n);
    }
    return s;
}

// A 3 x 2 array insert of "bloko" (the example drawings' block with an
// attribute) appended to model space.
WzDbObjectId crtAddArrayInsert(WzDbDatabase& db)
{
    WzDbObjectPtr table = db.blockTableId().openOrThrow(WzDb::kForRead);
    const WzDbObjectId block = checkedCast<WzDbSymbolTable>(table.get())->getAt(WzString(u"bloko"));
    EXPECT_FALSE(block.isNull());
    WzDbMInsertBlockPtr p = WzDbMInsertBlock::createObject();
    p->setBlockTableRecord(block);
    p->setColumns(3);
    p->setRows(2);
    p->setColumnSpacing(2.5);
    p->setRowSpacing(-4.0);
    p->setPosition(WzGePoint3d(1.0, 2.0, 0.0));
    WzDbObjectPtr space = db.modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
    return checkedCast<WzDbBlockTableRecord>(space.get())->appendEntity(p.get());
}

// The model space container's record as the stream holds it, after its
// kind: its handle, its flag word and handle again; kept per viewport, the
// number of viewport records and each one (whether it is filed, the index
// of the device view drawing it, the record) with no shared record; kept
// shared, no viewport records and the shared record. A record is its bits,
// its list by handles in drawing order, its extents and its largest
// lineweight. Then the awareness words of the viewports views draw, each
// under its view's index; nothing after them. Another container's record
// (the sheet's) is passed over.
void crtCheckContainerBytes(WzGsFiler& f, WzGsBaseModel& model, WzGsDevice& device, const WzDbObjectId& space,
                            int& checked)
{
    const std::size_t left = std::size_t(f.sectionBytesLeft());
    if (f.readHandle() != space) return;
    ++checked;
    const auto flags = std::uint32_t(f.readInt32());
    EXPECT_EQ(f.readHandle(), space);
    // The first device view drawing each viewport of the model.
    std::map<std::uint32_t, std::int32_t> viewOf;
    WzGsContainerNode* pContainer = nullptr;
    for (std::uint32_t i = 0; i < device.numViews(); ++i)
        if (auto* pView = dynamic_cast<gstest::GsVectorView*>(device.viewAt(i)))
            for (const DrawableHolder& h : pView->drawables())
                if (h.model.get() == &model)
                {
                    viewOf.emplace(pView->viewportIndexFor(&model), std::int32_t(i));
                    if (!pContainer)
                    {
                        const WzGiDrawablePtr pSpace = pView->userGiContext()->openDrawable(space);
                        pContainer = dynamic_cast<WzGsContainerNode*>(WzGsNode::ofDrawable(pSpace.get(), &model));
                    }
                }
    ASSERT_TRUE(pContainer);
    EXPECT_EQ(flags, pContainer->flags());
    std::size_t listed = 0;
    const auto record = [&](std::uint32_t v)
    {
        const WzGsContainerNode::VpData* r = pContainer->getVpData(v, false);
        ASSERT_TRUE(r);
        EXPECT_EQ(std::uint32_t(f.readInt32()), r->flags);
        EXPECT_TRUE(f.readBool());
        const std::vector<WzGsEntityNode*> list = pContainer->drawList(v);
        ASSERT_EQ(f.readInt32(), std::int32_t(list.size()));
        for (const WzGsEntityNode* p : list) EXPECT_EQ(f.readHandle(), p->persistentId());
        ASSERT_TRUE(f.readBool());
        for (const double d : {r->extents.minPoint().x, r->extents.minPoint().y, r->extents.minPoint().z,
                               r->extents.maxPoint().x, r->extents.maxPoint().y, r->extents.maxPoint().z})
            EXPECT_EQ(f.readDouble(), d);
        EXPECT_EQ(f.readInt32(), r->maxChildLineweight);
        listed = list.size();
    };
    const bool perViewport = (flags & WzGsContainerNode::kPerViewport) != 0;
    std::size_t recordBytes = 0;
    if (perViewport)
    {
        ASSERT_EQ(f.readInt32(), std::int32_t(pContainer->vpDataCount()));
        for (std::uint32_t v = 0; v < pContainer->vpDataCount(); ++v)
        {
            SCOPED_TRACE("viewport " + std::to_string(v));
            const bool filed = f.readBool();
            recordBytes += 1;
            const auto it = viewOf.find(v);
            EXPECT_EQ(filed, it != viewOf.end() && pContainer->getVpData(v, false));
            if (!filed) continue;
            EXPECT_EQ(f.readInt32(), it->second);
            record(v);
            recordBytes += 4 + 62 + 8 * listed;
        }
        EXPECT_FALSE(f.readBool());
    }
    else
    {
        EXPECT_EQ(f.readInt32(), 0);
        EXPECT_TRUE(f.readBool());
        record(0);
        recordBytes = 62 + 8 * listed;
    }
    std::size_t words = 0;
    for (const auto& [v, index] : viewOf) words += v < pContainer->vpAwareness().size() ? 1 : 0;
    ASSERT_EQ(f.readInt32(), std::int32_t(words));
    for (const auto& [v, index] : viewOf)
    {
        if (v >= pContainer->vpAwareness().size()) continue;
        EXPECT_EQ(f.readInt32(), index);
        EXPECT_EQ(std::uint32_t(f.readInt32()), pContainer->vpAwareness()[v]);
    }
    // 20 + 4 + the records (shared: 1 + (4 + 1 + 4 + 8 n + 1 + 48 + 4); per
    // viewport: 1 a viewport, 4 + the record for each filed one, then 1),
    // 4 + 8 a word, then the end.
    EXPECT_EQ(left, 20 + 4 + 1 + recordBytes + 4 + 8 * words);
    EXPECT_EQ(f.sectionBytesLeft(), 0u);
}

// Model space drawn per viewport: its drawing answers nothing for every
// viewport at once and draws its entities for each viewport, so that its
// container keeps one record per viewport.
class CrtPerViewportSpace : public WzGiDrawableOverrule
{
public:
    bool isApplicable(const WzRxObject* pSubject) const override
    {
        const auto* pRecord = dynamic_cast<const WzDbBlockTableRecord*>(pSubject);
        return pRecord && pRecord->objectId() == space;
    }
    bool worldDraw(WzGiDrawable*, WzGiWorldDraw*) override { return false; }
    void viewportDraw(WzGiDrawable* pSubject, WzGiViewportDraw* pVd) override
    {
        auto* pRecord = dynamic_cast<WzDbBlockTableRecord*>(pSubject);
        if (!pRecord || !pVd) return;
        for (const WzDbObjectIteratorPtr it = pRecord->newSortedEntityIterator(true, true, true);
             !it->done() && !pVd->regenAbort(); it->step(true, true))
            if (const WzDbObjectPtr pEntity = it->entity(WzDb::kForRead, false)) pVd->geometry().draw(pEntity.get());
    }
    WzDbObjectId space;
};

// The overrule attached for a scope.
struct CrtPerViewportScope
{
    WzStaticRxObject<CrtPerViewportSpace> overrule;
    bool wasOverruling = WzRxOverrule::isOverruling();
    bool on;
    CrtPerViewportScope(bool attach, const WzDbObjectId& space) : on(attach)
    {
        if (!on) return;
        overrule.space = space;
        WzDbBlockTableRecord::desc()->addOverrule(WzGiDrawableOverrule::kListKind, &overrule);
        WzRxOverrule::setIsOverruling(true);
    }
    ~CrtPerViewportScope()
    {
        if (!on) return;
        WzRxOverrule::setIsOverruling(wasOverruling);
        WzDbBlockTableRecord::desc()->removeOverrule(WzGiDrawableOverrule::kListKind, &overrule);
    }
    CrtPerViewportScope(const CrtPerViewportScope&) = delete;
    CrtPerViewportScope& operator=(const CrtPerViewportScope&) = delete;
};

std::vector<std::uint8_t> crtBytes(WzStreamBuf& s)
{
    std::vector<std::uint8_t> b(std::size_t(s.size()));
    s.rewind();
    if (!b.empty()) s.readBytes(b.data(), std::uint32_t(b.size()));
    return b;
}
}  // namespace

class CacheRoundTripTest : public LayoutHelperTest
{
protected:
    // The device flag that gives block references nodes of their own.
    static constexpr std::uint32_t kBlockReferenceNodes = 0x20;
    void SetUp() override
    {
        gstest::GsRecordingModule::s_vectorViews = true;
        LayoutHelperTest::SetUp();
        // An earlier suite may have detached the maker the module attached.
        registerFilerCreatorExtension();
    }
    void TearDown() override
    {
        LayoutHelperTest::TearDown();
        gstest::GsRecordingModule::s_vectorViews = false;
    }

    // The active layout's views on a fresh device, keeping display lists.
    struct Shown
    {
        WzGsDevicePtr device;
        WzGsLayoutHelperPtr helper;
        gstest::GsVectorView* view = nullptr;
        WzGsBaseModel* model = nullptr;
    };
    // Sharing: references of one key draw one shared definition.
    Shown show(WzGiContext* pContext, bool sharing = false)
    {
        Shown s;
        s.device = newDevice(pContext);
        // Block references get nodes of their own.
        if (auto* d = dynamic_cast<WzGsBaseVectorizeDevice*>(s.device.get())) d->setFlags(d->flags() | kBlockReferenceNodes);
        s.helper = buildActiveLayoutViews(s.device.get(), pContext);
        if (!s.helper) return s;
        for (std::uint32_t i = 0; i < s.device->numViews(); ++i)
            if (auto* v = dynamic_cast<gstest::GsVectorView*>(s.device->viewAt(i)))
            {
                v->displayLists = true;
                v->sharedReferences = sharing;
            }
        s.helper->onSize(WzGsDCRect{{0, 600}, {800, 0}});
        s.view = dynamic_cast<gstest::GsVectorView*>(s.device->viewAt(0));
        if (s.view && !s.view->drawables().empty()) s.model = s.view->drawables()[0].model.get();
        return s;
    }
    void damageNodeRecord(std::int32_t kind, const char* file, std::size_t samples,
                          const std::function<void(WzDbDatabase&)>& prepare = {}, bool sharing = false);
    static void frame(Shown& s)
    {
        s.view->primitives().clear();
        s.view->invalidate();
        s.helper->update();
    }
    // A frame of every view, their primitives one after the other in view
    // order; a view the update adds (a sheet's help view) among them.
    static std::vector<gstest::GsPrimitive> frameOfAllViews(Shown& s)
    {
        for (std::uint32_t i = 0; i < s.device->numViews(); ++i)
            if (auto* v = dynamic_cast<gstest::GsVectorView*>(s.device->viewAt(i)))
            {
                v->primitives().clear();
                v->invalidate();
            }
        s.helper->update();
        std::vector<gstest::GsPrimitive> out;
        for (std::uint32_t i = 0; i < s.device->numViews(); ++i)
            if (auto* v = dynamic_cast<gstest::GsVectorView*>(s.device->viewAt(i)))
                out.insert(out.end(), v->primitives().begin(), v->primitives().end());
        return out;
    }
};

TEST_F(CacheRoundTripTest, ExampleDrawingsLoadIntoAFreshDeviceAndDrawTheSame)
{
    // Sharing: the references of one key draw one shared definition, filed
    // once in its block node's record with its content. Per viewport: model
    // space drawn for each viewport of a sheet (two added, views 1 and 2 of
    // the device after the sheet's), its container's records filed by view.
    // The sheet draws its viewports first: its first frame adds a help view
    // (view 3) that draws the sheet after them, which a fresh device does
    // not have until its first frame; what was filed under it is passed
    // over and made again.
    struct Case
    {
        const char* file;
        bool sharing;
        bool perViewport;
        bool sheet;
    };
    const Case cases[] = {{"drawings/example_2000.dwg", false, false, false},
                          {"drawings/example_2018.dwg", false, false, false},
                          {"drawings/example_2000.dwg", true, false, false},
                          {"drawings/example_2018.dwg", true, false, false},
                          {"drawings/example_2000.dwg", true, false, true},
                          {"drawings/example_2000.dwg", false, true, true}};
    for (const auto& [file, sharing, perViewport, sheet] : cases)
    {
        SCOPED_TRACE(std::string(file) + (sharing ? ", shared" : "") + (perViewport ? ", per viewport" : "") +
                     (sheet ? ", on a sheet" : ""));
        const WzDbDatabasePtr db = readDrawing(file);
        ASSERT_TRUE(db);
        if (sheet)
        {
            db->setTILEMODE(false);
            const WzDbObjectPtr pSheet = db->paperSpaceBlockId().openOrThrow(WzDb::kForWrite);
            {
                const WzDbObjectPtr pLayout =
                    checkedCast<WzDbBlockTableRecord>(pSheet.get())->getLayoutId().openOrThrow();
                const auto* pFields = static_cast<WzDbPlotSettingsImpl*>(WzDbObjectImpl::getImpl(pLayout.get()));
                ASSERT_NE(pFields->m_plotFlags & WzDbPlotSettingsImpl::kDrawViewportsFirst, 0);
            }
            for (const double x : {70.0, 200.0})
            {
                const WzSmartPtr<WzDbViewport> vp = WzDbViewport::createObject();
                checkedCast<WzDbBlockTableRecord>(pSheet.get())->appendEntity(vp.get());
                vp->applyDatabaseDefaults(db.get());
                vp->setCenterPoint(WzGePoint3d(x, 100.0, 0.0));
                vp->setWidth(110.0);
                vp->setHeight(80.0);
                vp->setViewHeight(x < 100.0 ? 60.0 : 25.0);
                vp->setViewCenter(WzGePoint2d(x < 100.0 ? 5.0 : -3.0, 2.0));
                vp->setOn();
            }
        }
        const CrtPerViewportScope drawnPerViewport(perViewport, db->modelSpaceBlockId());
        const WzGiContextForDbDatabasePtr context = newContext(db.get());
        context->enableGsModel(true);
        Shown a = show(context.get(), sharing);
        ASSERT_TRUE(a.view);
        ASSERT_TRUE(a.model);
        // The view looks at part of the drawing from its own side.
        {
            const WzGePoint3d t = a.view->target();
            const WzGeVector3d d = a.view->position() - t;
            a.view->setView(t + WzGeVector3d(1.25, -0.5, 0) + d, t + WzGeVector3d(1.25, -0.5, 0),
                            WzGeVector3d(0.6, 0.8, 0), a.view->storedFieldWidth() * 0.6,
                            a.view->storedFieldHeight() * 0.6, 0);
        }
        const std::vector<gstest::GsPrimitive> drawn = frameOfAllViews(a);
        ASSERT_GT(drawn.size(), 0u);
        // The sheet's, the two viewports' and the help view.
        EXPECT_EQ(a.device->numViews(), sheet ? 4u : 1u);
        const CrtModelState saved = crtState(*a.model);
        ASSERT_GT(saved.nodes.size(), 0u);
        // References with contents of their own are among what is filed.
        std::size_t withContents = 0;
        for (const auto& [handle, node] : saved.nodes)
            if (node.kind == 7 && !node.contents.empty() && node.contents.front() > 0) ++withContents;
        EXPECT_GT(withContents, 0u);
        // With sharing, references drawing shared definitions are filed as
        // such (their contents then the definitions' loaded content).
        std::size_t drawnShared = 0;
        for (const auto& [handle, node] : saved.nodes)
            if (node.kind == 7 && node.contents.size() > 1 && node.contents[1] == 3) ++drawnShared;
        EXPECT_EQ(drawnShared > 0, sharing);
        // So is the layout's container with its draw list.
        const auto container = saved.nodes.find(db->modelSpaceBlockId().handleRef().value());
        ASSERT_NE(container, saved.nodes.end());
        EXPECT_EQ(container->second.kind, 1);
        EXPECT_GT(container->second.contents.size(), 10u);
        EXPECT_EQ(container->second.contents.front(), perViewport ? 1u : 0u);
        // So are block nodes that know the references drawing them.
        std::size_t blocksDrawn = 0;
        for (const auto& [handle, node] : saved.nodes)
            if (node.kind == 0 && !node.contents.empty() && node.contents.front() > 0) ++blocksDrawn;
        EXPECT_GT(blocksDrawn, 0u);

        const WzMemoryStreamPtr s1 = newMemoryStream();
        ASSERT_TRUE(a.helper->saveLayoutState(s1.get()));
        const WzMemoryStreamPtr s2 = newMemoryStream();
        ASSERT_TRUE(a.helper->saveLayoutState(s2.get()));
        const std::vector<std::uint8_t> bytes = crtBytes(*s1);
        EXPECT_EQ(crtBytes(*s2), bytes);
        {
            // The helper's section, the device's settings, its one view, one
            // section for the one model (naming model space once, then its node runs),
            // the trailer.
            WzGsFilerV100Impl f;
            f.setDatabase(db.get());
            s1->rewind();
            ASSERT_TRUE(f.setStream(s1.get(), false));
            std::vector<std::int32_t> tags;
            for (std::int32_t t = f.readSection(); t >= 0; t = f.readSection())
            {
                tags.push_back(t);
                if (t == WzGsFiler::kDeviceModelSection)
                {
                    // The sheet's model draws the sheet and model space.
                    // The sheet's model draws the sheet's layout, its
                    // space and model space.
                    ASSERT_EQ(f.readInt32(), sheet ? 3 : 1);
                    if (sheet)
                    {
                        const WzDbObjectPtr pSheet = db->paperSpaceBlockId().openOrThrow();
                        EXPECT_EQ(f.readHandle(), checkedCast<WzDbBlockTableRecord>(pSheet.get())->getLayoutId());
                        EXPECT_EQ(f.readHandle(), db->paperSpaceBlockId());
                    }
                    EXPECT_EQ(f.readHandle(), db->modelSpaceBlockId());
                    std::size_t nodes = 0;
                    int checked = 0;
                    for (std::int32_t n = f.readSection(); n >= 0; n = f.readSection(), ++nodes)
                    {
                        ASSERT_EQ(n, WzGsFiler::kNodeSection);
                        if (f.readInt32() == 1)
                            crtCheckContainerBytes(f, *a.model, *a.device, db->modelSpaceBlockId(), checked);
                        f.skipSection();
                    }
                    EXPECT_EQ(checked, 1);
                    EXPECT_EQ(nodes, saved.nodes.size());
                    f.readSectionEnd();
                }
                else
                {
                    f.skipSection();
                }
            }
            std::vector<std::int32_t> expected{WzGsFiler::kLayoutHelperSection, WzGsFiler::kDeviceSettingsSection};
            expected.insert(expected.end(), a.device->numViews(), WzGsFiler::kDeviceViewSection);
            expected.push_back(WzGsFiler::kDeviceModelSection);
            expected.push_back(WzGsFiler::kDeviceTrailerSection);
            EXPECT_EQ(tags, expected);
        }

        // A device made while the first is shown shares its model: the
        // nodes its container placed keep their state, and it draws the same.
        {
            Shown c = show(context.get(), sharing);
            ASSERT_EQ(c.model, a.model);
            s1->rewind();
            ASSERT_TRUE(c.helper->loadLayoutState(s1.get()));
            EXPECT_EQ(crtState(*a.model).nodes.size(), saved.nodes.size());
            const std::vector<gstest::GsPrimitive> shown = frameOfAllViews(c);
            ASSERT_EQ(shown.size(), drawn.size());
            for (std::size_t i = 0; i < drawn.size(); ++i) gstest::expectSamePrimitive(drawn[i], shown[i]);
        }

        const WzGePoint3d viewPosition = a.view->position(), viewTarget = a.view->target();
        const WzGeVector3d viewUp = a.view->upVector();
        const double viewHeight = a.view->storedFieldHeight();
        // The first device lets go of its drawables' node slots.
        a.helper = nullptr;
        a.device = nullptr;

        Shown b = show(context.get(), sharing);
        ASSERT_TRUE(b.view);
        ASSERT_TRUE(b.model);
        s1->rewind();
        ASSERT_TRUE(b.helper->loadLayoutState(s1.get()));
        EXPECT_TRUE(b.view->position().isEqualTo(viewPosition));
        EXPECT_TRUE(b.view->target().isEqualTo(viewTarget));
        EXPECT_TRUE(b.view->upVector().isEqualTo(viewUp));
        EXPECT_DOUBLE_EQ(b.view->storedFieldHeight(), viewHeight);
        const CrtModelState loaded = crtState(*b.model);
        ASSERT_EQ(loaded.nodes.size(), saved.nodes.size());
        for (const auto& [handle, node] : saved.nodes)
        {
            SCOPED_TRACE(handle);
            const auto it = loaded.nodes.find(handle);
            ASSERT_NE(it, loaded.nodes.end());
            EXPECT_EQ(it->second.kind, node.kind);
            // The load takes the node's own bits and its container's lists
            // and index marks; a container comes back stale (the next frame
            // lists its children again). Recordings are not filed: a child
            // indexed by what it recorded rather than by extents goes back
            // into the index when it records on that frame.
            const bool byRecording = node.kind != 1 && node.kind != 2 && !(node.flags & WzGsEntityNode::kExtentsValid);
            const std::uint32_t mask = node.kind == 1 ? ~std::uint32_t(WzGsContainerNode::kAllValid)
                                     : byRecording    ? ~std::uint32_t(WzGsEntityNode::kInSpatialIndex)
                                                      : ~0u;
            EXPECT_EQ(it->second.flags & mask, node.flags & mask);
            EXPECT_EQ(it->second.hasExtents, node.hasExtents);
            // The help view, the sheet's last viewport, is not on the fresh
            // device before its first frame: the sheet's awareness word for
            // it is passed over, and made again by that frame (below).
            std::vector<std::uint64_t> contents = node.contents;
            if (sheet && handle == db->paperSpaceBlockId().handleRef().value() && !contents.empty())
                contents.pop_back();
            EXPECT_EQ(it->second.contents, contents);
            if (node.hasExtents)
            {
                EXPECT_TRUE(it->second.extents.minPoint().isEqualTo(node.extents.minPoint()));
                EXPECT_TRUE(it->second.extents.maxPoint().isEqualTo(node.extents.maxPoint()));
            }
        }

        const std::vector<gstest::GsPrimitive> again = frameOfAllViews(b);
        ASSERT_EQ(again.size(), drawn.size());
        for (std::size_t i = 0; i < drawn.size(); ++i)
        {
            SCOPED_TRACE(i);
            gstest::expectSamePrimitive(drawn[i], again[i]);
        }
        const CrtModelState after = crtState(*b.model);
        {
            // Its saves agree with each other and, but for the addresses
            // filed, with the first device's.
            const WzMemoryStreamPtr s3 = newMemoryStream(), s4 = newMemoryStream();
            ASSERT_TRUE(b.helper->saveLayoutState(s3.get()));
            ASSERT_TRUE(b.helper->saveLayoutState(s4.get()));
            EXPECT_EQ(crtBytes(*s4), crtBytes(*s3));
            EXPECT_EQ(crtBytes(*s3).size(), bytes.size());
        }
        EXPECT_EQ(after.listed, saved.listed);
        // That frame leaves every node as the first device's frame did.
        for (const auto& [handle, node] : saved.nodes)
            if (const auto it = after.nodes.find(handle); it != after.nodes.end())
            {
                SCOPED_TRACE(handle);
                EXPECT_EQ(it->second.flags, node.flags);
                EXPECT_EQ(it->second.contents, node.contents);
            }
        b.helper = nullptr;
        b.device = nullptr;
    }
}

TEST_F(CacheRoundTripTest, DamagedStreamsEndTheLoadAndTheNextFrameStillDraws)
{
    const WzDbDatabasePtr db = readDrawing("drawings/example_2000.dwg");
    ASSERT_TRUE(db);
    const WzGiContextForDbDatabasePtr context = newContext(db.get());
    context->enableGsModel(true);
    std::vector<std::uint8_t> bytes;
    std::size_t drawn = 0;
    {
        Shown a = show(context.get());
        ASSERT_TRUE(a.view);
        frame(a);
        drawn = a.view->primitives().size();
        const WzMemoryStreamPtr s = newMemoryStream();
        ASSERT_TRUE(a.helper->saveLayoutState(s.get()));
        bytes = crtBytes(*s);
    }
    ASSERT_GT(drawn, 0u);
    // Words spread over the whole stream (sizes, counts, kinds, handles,
    // node records), each made huge or zero in turn.
    const std::size_t words = bytes.size() / 4;
    const std::size_t step = words / 8 + 1;
    const std::uint32_t values[] = {0x7FFFFFFFu, 0u};
    int refused = 0;
    for (std::size_t w = 5; w < words; w += step)
        for (const std::uint32_t v : values)
        {
            SCOPED_TRACE(std::to_string(w) + " " + std::to_string(v));
            std::vector<std::uint8_t> damaged = bytes;
            std::memcpy(damaged.data() + w * 4, &v, 4);
            const WzMemoryStreamPtr s = newMemoryStream();
            s->writeBytes(damaged.data(), std::uint32_t(damaged.size()));
            s->rewind();
            Shown b = show(context.get());
            ASSERT_TRUE(b.view);
            bool loaded = false;
            const int code = wztest::thrownCode([&] { loaded = b.helper->loadLayoutState(s.get()); });
            if (code != 0 || !loaded) ++refused;
            frame(b);
            EXPECT_EQ(b.view->primitives().size(), drawn);
        }
    // Most damage is seen.
    EXPECT_GT(refused, 0);
}
// A node record damaged word by word (each word made huge or all ones in
// turn, at about the given number of words spread over the record) ends the
// load with an error or loads what the frame after it draws alike; some
// damage is refused, and what is refused is refused as "Invalid input" or
// by a false load. The record's flag word with the "draws nothing" mark
// added is refused: loaded, the node would never draw again.
void CacheRoundTripTest::damageNodeRecord(std::int32_t kind, const char* file, std::size_t samples,
                                          const std::function<void(WzDbDatabase&)>& prepare, bool sharing)
{
    const WzDbDatabasePtr db = readDrawing(file);
    ASSERT_TRUE(db);
    if (prepare) prepare(*db);
    const WzGiContextForDbDatabasePtr context = newContext(db.get());
    context->enableGsModel(true);
    std::vector<std::uint8_t> bytes;
    std::size_t drawn = 0;
    std::vector<std::uint64_t> handles;
    {
        Shown a = show(context.get(), sharing);
        ASSERT_TRUE(a.view);
        frame(a);
        drawn = a.view->primitives().size();
        // A node with something filed beyond its entity record (an array
        // insert files its cell layout, never contents).
        for (const auto& [handle, node] : crtState(*a.model).nodes)
            if (node.kind == kind && !node.contents.empty() && (kind == 8 || kind == 1 || node.contents.front() > 0))
                handles.push_back(handle);
        const WzMemoryStreamPtr s = newMemoryStream();
        ASSERT_TRUE(a.helper->saveLayoutState(s.get()));
        bytes = crtBytes(*s);
    }
    ASSERT_GT(drawn, 0u);
    ASSERT_FALSE(handles.empty());
    // The first such node's section: its kind and handle follow the
    // section's tag and size.
    std::size_t start = 0, size = 0;
    for (std::size_t i = 8; i + 12 <= bytes.size() && !size; ++i)
    {
        std::int32_t k = 0;
        std::uint64_t handle = 0;
        std::memcpy(&k, bytes.data() + i, 4);
        std::memcpy(&handle, bytes.data() + i + 4, 8);
        std::int32_t tag = 0, length = 0;
        std::memcpy(&tag, bytes.data() + i - 8, 4);
        std::memcpy(&length, bytes.data() + i - 4, 4);
        if (k == kind && handle == handles.front() && tag == WzGsFiler::kNodeSection && length > 0)
        {
            start = i;
            size = std::size_t(length);
        }
    }
    ASSERT_GT(size, 12u);
    const std::size_t words = std::min(size, bytes.size() - start) / 4;
    const std::size_t step = words / samples + 1;
    // An entity node's flag word follows its kind and its drawable's handle
    // (block and container nodes are none).
    constexpr std::size_t kFlagWord = 3;
    std::uint32_t drawsNothing = 0;
    std::memcpy(&drawsNothing, bytes.data() + start + kFlagWord * 4, 4);
    std::vector<std::pair<std::size_t, std::uint32_t>> damage;
    const bool entityRecord = kind != 0 && kind != 1;
    if (entityRecord)
    {
        ASSERT_EQ(drawsNothing & WzGsEntityNode::kDrawsNothing, 0u);
        drawsNothing |= WzGsEntityNode::kDrawsNothing;
        damage.emplace_back(kFlagWord, drawsNothing);
    }
    for (std::size_t w = 0; w < words; w += step)
        for (const std::uint32_t v : {0x7FFFFFFFu, 0xFFFFFFFFu}) damage.emplace_back(w, v);
    int refused = 0;
    for (const auto& [w, v] : damage)
    {
        SCOPED_TRACE(std::to_string(w) + " " + std::to_string(v));
        std::vector<std::uint8_t> damaged = bytes;
        std::memcpy(damaged.data() + start + w * 4, &v, 4);
        const WzMemoryStreamPtr s = newMemoryStream();
        s->writeBytes(damaged.data(), std::uint32_t(damaged.size()));
        s->rewind();
        Shown b = show(context.get(), sharing);
        ASSERT_TRUE(b.view);
        bool loaded = false;
        const int code = wztest::thrownCode([&] { loaded = b.helper->loadLayoutState(s.get()); });
        if (code != 0 || !loaded) ++refused;
        if (code != 0)
        {
            EXPECT_EQ(code, int(eInvalidInput));
        }
        if (entityRecord && w == kFlagWord && v == drawsNothing)
        {
            EXPECT_EQ(code, int(eInvalidInput)) << "a node loaded to draw nothing";
        }
        frame(b);
        EXPECT_EQ(b.view->primitives().size(), drawn);
    }
    EXPECT_GT(refused, 0);
}

// A block reference's record: its flags, aware words, the count, kinds,
// handles and records of its block's contents.
TEST_F(CacheRoundTripTest, DamagedReferenceRecordsEndTheLoadAndTheNextFrameStillDraws)
{
    damageNodeRecord(7, "drawings/example_2000.dwg", 5);
}

// A block node's record: its base record, the count and handles of the
// references drawing it, its key count and its sharing-disabled count.
TEST_F(CacheRoundTripTest, DamagedBlockRecordsEndTheLoadAndTheNextFrameStillDraws)
{
    damageNodeRecord(0, "drawings/example_2000.dwg", 5);
}

// With sharing: a block node's record with its definitions' records (view
// words, extents, lineweight, content).
TEST_F(CacheRoundTripTest, DamagedSharedDefinitionRecordsEndTheLoadAndTheNextFrameStillDraws)
{
    damageNodeRecord(0, "drawings/example_2000.dwg", 3, {}, true);
}

// An array insert's record: its entity record, its flags and aware words,
// the "no contents" mark and its cell layout (counts, spacings, the first
// cell's frame): one word in six, the column count among them.
TEST_F(CacheRoundTripTest, DamagedContainerRecordsEndTheLoadAndTheNextFrameStillDraws)
{
    damageNodeRecord(1, "drawings/example_2000.dwg", 4);
}

// A container record written by hand into a fresh device's container: each
// count, size and view index the stream could hold wrongly is refused (5)
// or ends the load (false) before the node changes; a sound record lists
// its children in its order, stale, and finishLoad indexes them.
TEST_F(CacheRoundTripTest, ContainerRecordsAreCheckedBeforeTheContainerChanges)
{
    const WzDbDatabasePtr db = readDrawing("drawings/example_2000.dwg");
    ASSERT_TRUE(db);
    const WzGiContextForDbDatabasePtr context = newContext(db.get());
    context->enableGsModel(true);
    std::vector<WzDbObjectId> children;
    {
        Shown a = show(context.get());
        ASSERT_TRUE(a.view);
        frame(a);
        const WzGiDrawablePtr space = context->openDrawable(db->modelSpaceBlockId());
        auto* pContainer = dynamic_cast<WzGsContainerNode*>(WzGsNode::ofDrawable(space.get(), a.model));
        ASSERT_TRUE(pContainer);
        for (const WzGsEntityNode* p : pContainer->drawList(0))
            if (gsNodeKindCode(*p) == 3 && children.size() < 2) children.push_back(p->persistentId());
    }
    ASSERT_EQ(children.size(), 2u);
    Shown b = show(context.get());
    ASSERT_TRUE(b.view);
    const WzGiDrawablePtr space = context->openDrawable(db->modelSpaceBlockId());
    auto* pContainer = dynamic_cast<WzGsContainerNode*>(b.model->nodeForDrawable(space.get()));
    ASSERT_TRUE(pContainer);
    std::vector<WzGsEntityNode*> nodes;
    for (const WzDbObjectId& id : children)
    {
        const WzGiDrawablePtr p = context->openDrawable(id);
        nodes.push_back(dynamic_cast<WzGsEntityNode*>(b.model->nodeForDrawable(p.get())));
        ASSERT_TRUE(nodes.back());
    }
    WzDbStub missing(nullptr, WzDbHandle(0x7FFFFF));
    const std::uint32_t shared = pContainer->flags() & ~std::uint32_t(WzGsContainerNode::kPerViewport);
    const std::uint32_t perViewport = shared | WzGsContainerNode::kPerViewport;
    struct Row
    {
        const char* what;
        std::uint32_t flags;
        std::int32_t records;
        std::int32_t viewIndex;
        std::uint32_t recordFlags;
        std::int32_t listCount;  // -2: the children's count
        std::vector<WzDbObjectId> list;
        std::int32_t lineweight;
        std::int32_t words;
        // >= 0: a second record and awareness word filed under this view
        // index, which the device does not have.
        std::int32_t staleIndex;
        int expected;  // -1: the load answers false; 0: true; else the code thrown
    };
    const std::vector<WzDbObjectId> both = children;
    const Row rows[] = {
        {"negative record count", perViewport, -1, 0, 0, -2, both, 0, 0, -1, eInvalidInput},
        {"record count past the section", perViewport, 0x7FFFFFFF, 0, 0, -2, both, 0, 0, -1, eInvalidInput},
        {"per-viewport records of a shared container", shared, 1, 0, 0, -2, both, 0, 0, -1, eInvalidInput},
        {"negative view index", perViewport, 1, -1, 0, -2, both, 0, 0, -1, eInvalidInput},
        {"unknown record bits", perViewport, 1, 0, 0x1, -2, both, 0, 0, -1, eInvalidInput},
        {"negative list length", perViewport, 1, 0, 0, -1, both, 0, 0, -1, eInvalidInput},
        {"list length past the section", perViewport, 1, 0, 0, 0x7FFFFFFF, both, 0, 0, -1, eInvalidInput},
        {"list length beyond its handles", perViewport, 1, 0, 0, 3, both, 0, 0, -1, eInvalidInput},
        {"null child", perViewport, 1, 0, 0, -2, {children[0], WzDbObjectId()}, 0, 0, -1, eInvalidInput},
        {"child listed twice", perViewport, 1, 0, 0, -2, {children[0], children[0]}, 0, 0, -1, eInvalidInput},
        {"negative lineweight", perViewport, 1, 0, 0, -2, both, -5, 0, -1, eInvalidInput},
        {"awareness count past the section", perViewport, 1, 0, 0, -2, both, 0, 0x7FFFFFFF, -1, eInvalidInput},
        {"damaged record of a view the device does not have", perViewport, 1, 5, 0x1, -2, both, 0, 0, -1,
         eInvalidInput},
        {"a child whose drawable does not open", perViewport, 1, 0, 0, -2, {children[0], WzDbObjectId(&missing)}, 0, 0,
         -1, -1},
        {"sound, with a view the device does not have", perViewport, 1, 0, 0x80 | 0x400, -2, both, 0, 1, 5, 0},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        gstest::MemoryGsFiler f;
        f.beginSection(WzGsFiler::kNodeSection);
        f.writeInt32(std::int32_t(r.flags));
        f.writeHandle(db->modelSpaceBlockId());
        const auto record = [&] {
            f.writeInt32(std::int32_t(r.recordFlags));
            f.writeBool(true);
            f.writeInt32(r.listCount == -2 ? std::int32_t(r.list.size()) : r.listCount);
            for (const WzDbObjectId& id : r.list) f.writeHandle(id);
            f.writeBool(true);
            for (const double v : {-1.0, -2.0, 0.0, 3.0, 4.0, 0.0}) f.writeDouble(v);
            f.writeInt32(r.lineweight);
        };
        const bool stale = r.staleIndex >= 0;
        f.writeInt32(r.records + (stale ? 1 : 0));
        if (r.records > 0 && r.records < 16)
        {
            f.writeBool(true);
            f.writeInt32(r.viewIndex);
            record();
        }
        if (stale)
        {
            f.writeBool(true);
            f.writeInt32(r.staleIndex);
            record();
        }
        f.writeBool(!(r.flags & WzGsContainerNode::kPerViewport));
        if (!(r.flags & WzGsContainerNode::kPerViewport)) record();
        f.writeInt32(r.words + (stale ? 1 : 0));
        for (std::int32_t k = 0; k < r.words && k < 16; ++k)
        {
            f.writeInt32(0);
            f.writeInt32(0x7);
        }
        if (stale)
        {
            f.writeInt32(r.staleIndex);
            f.writeInt32(0x7);
        }
        f.endSection();
        f.rewind();
        ASSERT_EQ(f.readSectionHeader(), WzGsFiler::kNodeSection);
        bool loaded = false;
        const int code =
            wztest::thrownCode([&] { loaded = pContainer->loadRecords(f, b.view->device()); });
        if (r.expected > 0)
        {
            EXPECT_EQ(code, r.expected);
        }
        else
        {
            ASSERT_EQ(code, 0);
            EXPECT_EQ(loaded, r.expected == 0);
        }
        if (r.expected != 0)
        {
            // Nothing of the node changed.
            EXPECT_EQ(pContainer->flags(), shared);
            EXPECT_TRUE(pContainer->drawList(0).empty());
            continue;
        }
        EXPECT_EQ(pContainer->flags() & WzGsContainerNode::kPerViewport, WzGsContainerNode::kPerViewport);
        const std::uint32_t v = b.view->viewportIndexFor(b.model);
        ASSERT_EQ(pContainer->drawList(v), nodes);
        // What was filed under a view the device does not have is passed over.
        EXPECT_EQ(pContainer->vpDataCount(), v + 1);
        EXPECT_EQ(pContainer->vpAwareness().size(), std::size_t(v) + 1);
        const WzGsContainerNode::VpData* pRecord = pContainer->getVpData(v, false);
        ASSERT_TRUE(pRecord);
        EXPECT_EQ(pRecord->flags, std::uint32_t(WzGsContainerNode::VpData::kOwnViewport));
        EXPECT_TRUE(pRecord->extents.maxPoint().isEqualTo(WzGePoint3d(3.0, 4.0, 0.0)));
        EXPECT_TRUE(pContainer->childrenRegenDraw(v));
        for (const WzGsEntityNode* p : nodes) EXPECT_FALSE(p->vpFlag(v, WzGsEntityNode::kInSpatialIndex));
        EXPECT_TRUE(pContainer->finishLoad(&f));
        for (const WzGsEntityNode* p : nodes)
            EXPECT_EQ(p->vpFlag(v, WzGsEntityNode::kInSpatialIndex), !p->isEmpty());
        // A second load into a container that lists children is refused.
        f.rewind();
        ASSERT_EQ(f.readSectionHeader(), WzGsFiler::kNodeSection);
        EXPECT_EQ(wztest::thrownCode([&] { pContainer->loadRecords(f, b.view->device()); }), int(eNotApplicable));
    }
    frame(b);
    EXPECT_GT(b.view->primitives().size(), 0u);
}

TEST_F(CacheRoundTripTest, DamagedArrayInsertRecordsEndTheLoadAndTheNextFrameStillDraws)
{
    damageNodeRecord(8, "drawings/example_2000.dwg", 16, [](WzDbDatabase& db) { crtAddArrayInsert(db); });
}

// An array insert's filed cell layout is taken while the drawable still has
// those counts and spacings; once it has others, the layout is left to be
// learned again and the next frame draws the array as it now is.
TEST_F(CacheRoundTripTest, ArrayInsertCellLayoutsLoadWhileTheirDrawableAgrees)
{
    const WzDbDatabasePtr db = readDrawing("drawings/example_2000.dwg");
    ASSERT_TRUE(db);
    const WzDbObjectId arrayId = crtAddArrayInsert(*db);
    ASSERT_FALSE(arrayId.isNull());
    const std::uint64_t arrayHandle = arrayId.handleRef().value();
    const WzGiContextForDbDatabasePtr context = newContext(db.get());
    context->enableGsModel(true);
    // Frames an array may learn its first cell in: turned, flattened to a
    // plane (a zero scale), and one no load takes (filed as not learned).
    WzGeMatrix3d turned, flat, broken;
    turned.setToRotation(0.4, WzGeVector3d(1, 2, 3).normal(), WzGePoint3d(5, 1, 0));
    flat.setToScaling(WzGeScale3d(2.0, 3.0, 0.0));
    broken(1, 3) = std::numeric_limits<double>::quiet_NaN();
    std::vector<std::uint64_t> unlearned;
    crtCellLayout(WzGsMInsertCellLayout(), unlearned);
    struct Case
    {
        const WzGeMatrix3d* frame;
        bool kept;
        std::vector<std::uint8_t> bytes;
        std::vector<std::uint64_t> learned;
    };
    std::vector<Case> cases{{&turned, true, {}, {}}, {&flat, true, {}, {}}, {&broken, false, {}, {}}};
    std::size_t drawn = 0;
    {
        Shown a = show(context.get());
        ASSERT_TRUE(a.view);
        frame(a);
        drawn = a.view->primitives().size();
        WzGsMInsertBlockNode* pArray = nullptr;
        for (WzGsNode* p = a.model->firstNode(WzGsNode::kEntityNode); p && !pArray; p = p->nextNode())
            if (crtHandle(*p) == arrayHandle) pArray = dynamic_cast<WzGsMInsertBlockNode*>(p);
        ASSERT_TRUE(pArray);
        for (Case& c : cases)
        {
            // The layout a drawing of the array through its first cell learns.
            ASSERT_TRUE(pArray->setCellLayout(3, 2, 2.5, -4.0, *c.frame));
            crtCellLayout(pArray->cellLayout(), c.learned);
            const WzMemoryStreamPtr s = newMemoryStream();
            ASSERT_TRUE(a.helper->saveLayoutState(s.get()));
            c.bytes = crtBytes(*s);
        }
    }
    ASSERT_GT(drawn, 0u);
    const auto loadInto = [&](const std::vector<std::uint8_t>& bytes, std::vector<std::uint64_t>& layout) -> std::size_t
    {
        const WzMemoryStreamPtr s = newMemoryStream();
        s->writeBytes(bytes.data(), std::uint32_t(bytes.size()));
        s->rewind();
        Shown b = show(context.get());
        EXPECT_TRUE(b.helper->loadLayoutState(s.get()));
        const CrtModelState loaded = crtState(*b.model);
        const auto it = loaded.nodes.find(arrayHandle);
        EXPECT_NE(it, loaded.nodes.end());
        if (it == loaded.nodes.end()) return 0;
        EXPECT_EQ(it->second.kind, 8);
        // The layout follows the (empty) contents' count and kind.
        layout.assign(it->second.contents.begin() + 2, it->second.contents.end());
        frame(b);
        return b.view->primitives().size();
    };
    std::vector<std::uint64_t> layout;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kept);
        EXPECT_EQ(loadInto(c.bytes, layout), drawn);
        EXPECT_EQ(layout, c.kept ? c.learned : unlearned);
    }
    const std::vector<std::uint8_t>& bytes = cases.front().bytes;

    // One more column: the array no longer has the filed layout.
    {
        WzDbObjectPtr p = arrayId.openOrThrow(WzDb::kForWrite);
        checkedCast<WzDbMInsertBlock>(p.get())->setColumns(4);
    }
    EXPECT_GT(loadInto(bytes, layout), drawn);
    EXPECT_EQ(layout, unlearned);
}
// A block inserted inside another block: its node names the nested
// reference through the handles down the outer reference's contents, and
// comes back with it; a sharing key (an arbitrary one, of an unshared
// definition) and a raised sharing-disabled count come back with theirs.
TEST_F(CacheRoundTripTest, BlockNodesKeepNestedReferencesSharingKeysAndSharingCounts)
{
    const WzDbDatabasePtr db = readDrawing("drawings/example_2000.dwg");
    ASSERT_TRUE(db);
    WzDbObjectId inner, outer, nested;
    {
        WzDbObjectPtr table = db->blockTableId().openOrThrow(WzDb::kForWrite);
        inner = checkedCast<WzDbSymbolTable>(table.get())->getAt(WzString(u"bloko"));
        ASSERT_FALSE(inner.isNull());
        WzSmartPtr<WzDbBlockTableRecord> record = WzDbBlockTableRecord::createObject();
        record->setName(WzString(u"crt_outer"));
        outer = checkedCast<WzDbSymbolTable>(table.get())->add(record.get());
        WzDbBlockReferencePtr insert = WzDbBlockReference::createObject();
        insert->setBlockTableRecord(inner);
        insert->setPosition(WzGePoint3d(0.5, -0.25, 0.0));
        nested = record->appendEntity(insert.get());
        WzDbBlockReferencePtr top = WzDbBlockReference::createObject();
        top->setBlockTableRecord(outer);
        top->setPosition(WzGePoint3d(3.0, 1.0, 0.0));
        top->setRotation(0.7);
        WzDbObjectPtr space = db->modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
        checkedCast<WzDbBlockTableRecord>(space.get())->appendEntity(top.get());
    }
    const WzGiContextForDbDatabasePtr context = newContext(db.get());
    context->enableGsModel(true);
    const auto blockNode = [](const WzGsBaseModel& model, const WzDbObjectId& id) -> WzGsBlockNode*
    {
        for (WzGsNode* p = model.firstNode(WzGsNode::kBlockNode); p; p = p->nextNode())
            if (p->persistentId() == id) return dynamic_cast<WzGsBlockNode*>(p);
        return nullptr;
    };
    const auto drawnBy = [](const WzGsBlockNode& node, const WzDbObjectId& id)
    {
        return std::any_of(node.references().begin(), node.references().end(),
                           [&](const WzGsBlockReferenceNode* p) { return p->persistentId() == id; });
    };
    WzGsSharedRefKey key;
    key.containerId = db->modelSpaceBlockId();
    key.layerId = db->layerZeroId();
    key.color = 0xC2000005u;
    key.lineWeight = -3;
    key.linetypeScale = 0.25;
    key.plotStyleNameType = 1;
    key.transparency = 0x020000FFu;
    key.scale[0] = 2.0;
    key.scale[1] = -0.5;
    key.scale[2] = 1e-7;
    key.path = {7, std::uint64_t(1) << 40 | 3};
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint64_t> innerState;
    std::size_t drawn = 0;
    {
        Shown a = show(context.get());
        ASSERT_TRUE(a.view);
        frame(a);
        drawn = a.view->primitives().size();
        WzGsBlockNode* pInner = blockNode(*a.model, inner);
        WzGsBlockNode* pOuter = blockNode(*a.model, outer);
        ASSERT_TRUE(pInner);
        ASSERT_TRUE(pOuter);
        ASSERT_TRUE(drawnBy(*pInner, nested));
        pInner->createDefinition(key);
        pOuter->setSharingDisabled(true);
        crtBlock(*pInner, innerState);
        const WzMemoryStreamPtr s = newMemoryStream();
        ASSERT_TRUE(a.helper->saveLayoutState(s.get()));
        bytes = crtBytes(*s);
    }
    const WzMemoryStreamPtr s = newMemoryStream();
    s->writeBytes(bytes.data(), std::uint32_t(bytes.size()));
    s->rewind();
    Shown b = show(context.get());
    ASSERT_TRUE(b.helper->loadLayoutState(s.get()));
    WzGsBlockNode* pInner = blockNode(*b.model, inner);
    WzGsBlockNode* pOuter = blockNode(*b.model, outer);
    ASSERT_TRUE(pInner);
    ASSERT_TRUE(pOuter);
    EXPECT_TRUE(drawnBy(*pInner, nested));
    std::vector<std::uint64_t> state;
    crtBlock(*pInner, state);
    EXPECT_EQ(state, innerState);
    ASSERT_EQ(pInner->definitions().size(), 1u);
    const WzGsSharedRefKey& loaded = pInner->definitions().begin()->first;
    EXPECT_EQ(loaded.containerId, key.containerId);
    EXPECT_EQ(loaded.layerId, key.layerId);
    EXPECT_EQ(loaded.color, key.color);
    EXPECT_EQ(loaded.lineWeight, key.lineWeight);
    EXPECT_EQ(loaded.linetypeScale, key.linetypeScale);
    EXPECT_EQ(loaded.plotStyleNameType, key.plotStyleNameType);
    EXPECT_EQ(loaded.transparency, key.transparency);
    EXPECT_TRUE(std::equal(key.scale, key.scale + 3, loaded.scale));
    EXPECT_EQ(loaded.path, key.path);
    EXPECT_EQ(pOuter->sharingDisabled(), 1u);
    frame(b);
    EXPECT_EQ(b.view->primitives().size(), drawn);
}
}  // namespace layouttest
