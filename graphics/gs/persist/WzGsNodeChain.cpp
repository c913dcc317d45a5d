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
#include "graphics/gs/view/WzGsViewBase.h"
#include "runtime/errors/WzError.h"

namespace
{
// Kind codes of the stream (block, container and the reference nodes have
// codes of their own and no filed record yet).
constexpr std::int32_t kNcLayerKind = 2;
constexpr std::int32_t kNcEntityKind = 3;
constexpr std::int32_t kNcMaterialKind = 4;
constexpr std::int32_t kNcLightKind = 6;
// Node sections one run holds at most (a stream that never ends is damage).
constexpr std::uint32_t kNcMaxNodes = 1u << 24;

WzGiDrawablePtr ncOpen(const WzGsBaseModel& model, const WzGsViewImpl* pView, const WzDbObjectId& id)
{
    WzGiDrawablePtr p;
    if (WzGiContext* pContext = pView ? pView->userGiContext() : nullptr) p = pContext->openDrawable(id);
    if (!p && model.openDrawableFn()) p = model.openDrawableFn()(id);
    return p;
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
        if (kind != kNcLayerKind && kind != kNcEntityKind && kind != kNcLightKind && kind != kNcMaterialKind)
            throw WzError(eInvalidInput);
        const WzDbObjectId id = filer.readHandle();
        if (id.isNull()) throw WzError(eInvalidInput);
        WzGsNode* pNode = nullptr;
        if (kind == kNcLayerKind)
            pNode = model.gsLayerNode(id, pView, true);
        else if (const WzGiDrawablePtr pDrawable = ncOpen(model, pView, id))
        {
            if (kind != kNcMaterialKind)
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
        filer.checkSectionEnd();
    }
}
