// Runs of cached nodes in the graphics cache stream. Each node section holds
// the node's kind and its drawable's handle ahead of the node's own record,
// so a load finds the node through the drawable before the record is read.

#include "graphics/gs/persist/WzGsNodeChain.h"

#include <typeinfo>

#include "gi/WzGiContext.h"
#include "gi/gsinterface/WzGsFiler.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsEntityNode.h"
#include "graphics/gs/cache/WzGsLayerNode.h"
#include "graphics/gs/cache/WzGsLightNode.h"
#include "graphics/gs/cache/WzGsMaterialCache.h"
#include "graphics/gs/cache/WzGsMaterialNode.h"
#include "graphics/gs/WzGsFlags.h"
#include "graphics/gs/cache/blockref/WzGsBlockReferenceNode.h"
#include "graphics/gs/cache/blockref/WzGsMInsertBlockNode.h"
#include "graphics/gs/cache/blockref/WzGsReferenceImpl.h"
#include "graphics/gs/device/WzGsBaseVectorizeDevice.h"
#include "graphics/gs/persist/WzGsAwareFlagsPersistence.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "runtime/errors/WzError.h"

namespace
{
// Kind codes of the stream (block and container nodes have codes of their
// own and no filed record).
constexpr std::int32_t kNcLayerKind = 2;
constexpr std::int32_t kNcEntityKind = 3;
constexpr std::int32_t kNcMaterialKind = 4;
constexpr std::int32_t kNcLightKind = 6;
constexpr std::int32_t kNcReferenceKind = 7;
constexpr std::int32_t kNcMInsertKind = 8;
// Node sections one run holds at most (a stream that never ends is damage).
constexpr std::uint32_t kNcMaxNodes = 1u << 24;
// Blocks inside blocks a reference's filed contents nest at most.
constexpr int kNcMaxNesting = 32;
// The reference's own flag bits, filed beside the entity node's record.
constexpr std::uint32_t kNcReferenceBits = WzGsBlockReferenceNode::kDrawnAsReference |
                                           WzGsBlockReferenceNode::kNestedDescFlag |
                                           WzGsBlockReferenceNode::kContentsTransformed;
// The list bits of a reference's own list that a load takes.
constexpr std::uint32_t kNcListBits = WzGsReferenceImpl::kListIncomplete | WzGsReferenceImpl::kNodesDropped;

bool ncIsReferenceKind(std::int32_t kind) { return kind == kNcReferenceKind || kind == kNcMInsertKind; }

WzGiDrawablePtr ncOpen(const WzGsBaseModel& model, const WzGsViewImpl* pView, const WzDbObjectId& id)
{
    WzGiDrawablePtr p;
    if (WzGiContext* pContext = pView ? pView->userGiContext() : nullptr) p = pContext->openDrawable(id);
    if (!p && model.openDrawableFn()) p = model.openDrawableFn()(id);
    return p;
}
std::uint32_t ncModelKind(std::int32_t kind)
{
    return kind == kNcReferenceKind ? WzGsBaseModel::kBlockReferenceNode
         : kind == kNcMInsertKind   ? WzGsBaseModel::kMInsertBlockNode
                                    : WzGsBaseModel::kEntityNode;
}

// The plain list a reference draws its block through, when every node of it
// can be named again (by its drawable) and filed; else null.
const WzGsReferenceImpl* ncFiledContents(const WzGsBlockReferenceNode& node, int depth)
{
    const auto* pList = dynamic_cast<const WzGsReferenceImpl*>(node.impl());
    if (!pList || node.isMInsert() || depth >= kNcMaxNesting) return nullptr;
    std::uint32_t budget = pList->entityCount();
    for (const WzGsEntityNode* p = pList->firstEntity(); p && budget > 0; p = p->nextEntity(0), --budget)
    {
        const std::int32_t kind = gsNodeKindCode(*p);
        if ((kind != kNcEntityKind && !ncIsReferenceKind(kind)) || !p->isPersistent() || p->persistentId().isNull() ||
            p->hasPerViewportLinks())
            return nullptr;
        if (ncIsReferenceKind(kind) && static_cast<const WzGsBlockReferenceNode*>(p)->impl() &&
            !ncFiledContents(*static_cast<const WzGsBlockReferenceNode*>(p), depth + 1))
            return nullptr;
    }
    return budget == 0 ? pList : nullptr;
}

// What a reference adds to its entity record: its own flag bits, its aware
// words, and its plain list of contents (each node a section of its own:
// kind, drawable, record, and a reference's addition in turn). A shared
// definition, or a list that cannot be named again, is filed as none: the
// next update draws the block again.
bool ncSaveReference(const WzGsBlockReferenceNode& node, WzGsFiler& filer, WzGsCacheVectorizer* pContext, int depth)
{
    filer.writeInt32(std::int32_t(node.flags() & kNcReferenceBits));
    saveAwareFlags(filer, node.awareWords());
    const WzGsReferenceImpl* pList = ncFiledContents(node, depth);
    filer.writeBool(pList != nullptr);
    if (!pList) return true;
    filer.writeInt32(std::int32_t(pList->flags() & kNcListBits));
    filer.writeInt32(std::int32_t(pList->entityCount()));
    std::uint32_t budget = pList->entityCount();
    for (const WzGsEntityNode* p = pList->firstEntity(); p && budget > 0; p = p->nextEntity(0), --budget)
    {
        const std::int32_t kind = gsNodeKindCode(*p);
        filer.beginSection(WzGsFiler::kNodeSection);
        filer.writeInt32(kind);
        filer.writeHandle(p->persistentId());
        if (!p->saveState(&filer, pContext)) return false;
        if (ncIsReferenceKind(kind) &&
            !ncSaveReference(*static_cast<const WzGsBlockReferenceNode*>(p), filer, pContext, depth + 1))
            return false;
        filer.endSection();
    }
    return true;
}

// Reads what ncSaveReference wrote into a reference node that has just
// taken its entity record. Its aware words come back marked not valid, so
// that the next update draws the block again through the loaded list (its
// nodes kept, each recording what it lacks); the attributes are made again
// then too. False when a content's drawable no longer opens or a node
// refuses its record; damage is WzError 5.
bool ncLoadReference(WzGsBlockReferenceNode& node, WzGsBaseModel& model, WzGsFiler& filer,
                     WzGsCacheVectorizer* pContext, const WzGsViewImpl* pView, int depth)
{
    if (depth >= kNcMaxNesting) throw WzError(eInvalidInput);
    const auto bits = std::uint32_t(filer.readInt32());
    if (bits & ~kNcReferenceBits) throw WzError(eInvalidInput);
    WzGsAwareFlagsArray aware;
    loadAwareFlags(filer, aware);
    WzSmartPtr<WzGsBlockReferenceNodeImpl> contents;
    if (filer.readBool())
    {
        if (node.isMInsert()) throw WzError(eInvalidInput);
        const auto listBits = std::uint32_t(filer.readInt32());
        if (listBits & ~kNcListBits) throw WzError(eInvalidInput);
        const std::int32_t count = filer.readInt32();
        if (count < 0 || std::uint32_t(count) > kNcMaxNodes) throw WzError(eInvalidInput);
        WzSmartPtr<WzGsReferenceImpl> list = wzGsNewImpl<WzGsReferenceImpl>();
        for (std::int32_t k = 0; k < count; ++k)
        {
            // The nodes grow as their sections are read: a count the stream
            // does not hold ends at its end.
            if (filer.readSectionHeader() != WzGsFiler::kNodeSection) throw WzError(eInvalidInput);
            const std::int32_t kind = filer.readInt32();
            if (kind != kNcEntityKind && !ncIsReferenceKind(kind)) throw WzError(eInvalidInput);
            const WzDbObjectId id = filer.readHandle();
            if (id.isNull()) throw WzError(eInvalidInput);
            const WzGiDrawablePtr pDrawable = ncOpen(model, pView, id);
            if (!pDrawable) return false;
            // A node of the list is the reference's own: the drawable's slot
            // stays as it is, as when the list is drawn.
            auto* pNode = static_cast<WzGsEntityNode*>(model.createNode(ncModelKind(kind), pDrawable.get(), false));
            struct Pending
            {
                WzGsEntityNode* p;
                ~Pending()
                {
                    if (!p) return;
                    p->destroy();
                    delete p;
                }
            } pending{pNode};
            if (!pNode->loadState(&filer, pContext)) return false;
            if (ncIsReferenceKind(kind) &&
                !ncLoadReference(*static_cast<WzGsBlockReferenceNode*>(pNode), model, filer, pContext, pView,
                                 depth + 1))
                return false;
            filer.checkSectionEnd();
            list->append(pNode);
            pending.p = nullptr;
        }
        list->setFlags(list->flags() | listBits);
        contents = WzSmartPtr<WzGsBlockReferenceNodeImpl>(list.get());
    }
    node.setFlagBits(kNcReferenceBits, false);
    node.setFlagBits(bits, true);
    for (std::uint32_t v = 0; v < aware.size(); ++v)
    {
        if (aware.isUnset(v)) continue;
        node.setReferenceAwareFlags(v, aware.awareFlags(v));
        node.setValid(false, v);
    }
    node.destroyNodes();
    node.setImpl(contents);
    return true;
}

bool ncPlaced(const WzGsNode& node)
{
    const auto* pEntity = dynamic_cast<const WzGsEntityNode*>(&node);
    if (!pEntity) return false;
    for (std::uint32_t v = 0; v < pEntity->linkCount(); ++v)
        if (pEntity->vpFlag(v, WzGsEntityNode::kInList) || pEntity->vpFlag(v, WzGsEntityNode::kInSpatialIndex))
            return true;
    return false;
}
}  // namespace

std::int32_t gsNodeKindCode(const WzGsNode& node)
{
    // The exact class: a derived node's record holds more than its base's.
    const std::type_info& t = typeid(node);
    if (t == typeid(WzGsLayerNode)) return kNcLayerKind;
    if (t == typeid(WzGsEntityNode)) return kNcEntityKind;
    if (t == typeid(WzGsLightNode)) return kNcLightKind;
    if (t == typeid(WzGsMaterialNode)) return kNcMaterialKind;
    if (t == typeid(WzGsBlockReferenceNode)) return kNcReferenceKind;
    if (t == typeid(WzGsMInsertBlockNode)) return kNcMInsertKind;
    return -1;
}

bool saveGsNodesChain(const WzGsNode* pFirst, WzGsFiler& filer, WzGsCacheVectorizer* pContext)
{
    if (!filer.isSectionEnabled(WzGsFiler::kNodeSection)) return true;
    for (const WzGsNode* p = pFirst; p; p = p->nextNode())
    {
        const std::int32_t kind = gsNodeKindCode(*p);
        // Only a drawable held by id is found again by a load.
        if (kind < 0 || !p->isPersistent() || p->persistentId().isNull()) continue;
        filer.beginSection(WzGsFiler::kNodeSection);
        filer.writeInt32(kind);
        filer.writeHandle(p->persistentId());
        if (!p->saveState(&filer, pContext)) return false;
        if (ncIsReferenceKind(kind) && !ncSaveReference(*static_cast<const WzGsBlockReferenceNode*>(p), filer, pContext, 0))
            return false;
        filer.endSection();
    }
    return true;
}

bool loadGsNodesChain(WzGsBaseModel& model, WzGsFiler& filer, WzGsCacheVectorizer* pContext,
                      const WzGsViewImpl* pView)
{
    for (std::uint32_t n = 0;; ++n)
    {
        if (n == kNcMaxNodes) throw WzError(eInvalidInput);
        const std::int32_t tag = filer.readSectionHeader();
        if (tag == WzGsFiler::kEndOfFile) return true;
        if (tag != WzGsFiler::kNodeSection)
        {
            filer.skipSection();
            continue;
        }
        const std::int32_t kind = filer.readInt32();
        if (kind != kNcLayerKind && kind != kNcEntityKind && kind != kNcLightKind && kind != kNcMaterialKind &&
            !ncIsReferenceKind(kind))
            throw WzError(eInvalidInput);
        const WzDbObjectId id = filer.readHandle();
        if (id.isNull()) throw WzError(eInvalidInput);
        WzGsNode* pNode = nullptr;
        if (kind == kNcLayerKind)
            pNode = model.gsLayerNode(id, pView, true);
        else if (const WzGiDrawablePtr pDrawable = ncOpen(model, pView, id))
        {
            if (ncIsReferenceKind(kind))
            {
                // References get nodes of their own only on a device that
                // gives them: elsewhere the next update lists plain nodes.
                const WzGsBaseVectorizeDevice* pDevice = model.firstViewDevice();
                if (!pDevice || !(pDevice->flags() & kGsDeviceBlockRefNodes))
                {
                    filer.skipSection();
                    continue;
                }
                pNode = WzGsNode::ofDrawable(pDrawable.get(), &model);
                if (!pNode && !WzGsNode::slotHeldByOtherCache(pDrawable.get()))
                {
                    pNode = model.createNode(ncModelKind(kind), pDrawable.get(), false);
                    pNode->attachToDrawable(pDrawable.get());
                }
            }
            else if (kind != kNcMaterialKind)
                pNode = model.nodeForDrawable(pDrawable.get());
            else if (WzGsMaterialCache* pCache = model.materialCache())
                pNode = pCache->nodeForLoad(id, pDrawable.get());
        }
        // The drawing no longer holds what the stream was saved from.
        if (!pNode || gsNodeKindCode(*pNode) != kind || !(pNode->persistentId() == id)) return false;
        // A node its container has placed (a model shared with a device that
        // drew it) keeps what it has: the container, not a stream, moves it.
        if (ncPlaced(*pNode))
        {
            filer.skipSection();
            continue;
        }
        if (!pNode->loadState(&filer, pContext)) return false;
        if (ncIsReferenceKind(kind) &&
            !ncLoadReference(*static_cast<WzGsBlockReferenceNode*>(pNode), model, filer, pContext, pView, 0))
            return false;
        filer.checkSectionEnd();
    }
}
