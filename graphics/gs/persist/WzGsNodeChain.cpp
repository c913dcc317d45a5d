// Runs of cached nodes in the graphics cache stream. Each node section holds
// the node's kind and its drawable's handle ahead of the node's own record,
// so a load finds the node through the drawable before the record is read.

#include "graphics/gs/persist/WzGsNodeChain.h"

#include <cmath>
#include <map>
#include <set>
#include <typeinfo>
#include <vector>

#include "database/blockref/WzDbBlockReference.h"
#include "database/dbcontext/WzDbBaseProtocolExtensions.h"
#include "gi/WzGiContext.h"
#include "gi/gsinterface/WzGsFiler.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsContainerNode.h"
#include "graphics/gs/cache/WzGsEntityNode.h"
#include "graphics/gs/cache/WzGsLayerNode.h"
#include "graphics/gs/cache/WzGsLightNode.h"
#include "graphics/gs/cache/WzGsMaterialCache.h"
#include "graphics/gs/cache/WzGsMaterialNode.h"
#include "graphics/gs/WzGsFlags.h"
#include "graphics/gs/cache/blockref/WzGsBlockNode.h"
#include "graphics/gs/cache/blockref/WzGsBlockReferenceNode.h"
#include "graphics/gs/cache/blockref/WzGsMInsertBlockNode.h"
#include "graphics/gs/cache/blockref/WzGsReferenceImpl.h"
#include "graphics/gs/cache/blockref/WzGsSharedReferenceImpl.h"
#include "graphics/gs/dbprotocol/WzGsDbProtocol.h"
#include "graphics/gs/device/WzGsBaseVectorizeDevice.h"
#include "graphics/gs/persist/WzGsAwareFlagsPersistence.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "runtime/errors/WzError.h"

namespace
{
// Kind codes of the stream.
constexpr std::int32_t kNcBlockKind = 0;
constexpr std::int32_t kNcContainerKind = 1;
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
// What a reference's record holds of its contents: nothing (drawn again on
// the next update), its plain list, or a shared reference (its placement
// and the key of the definition it draws, whose content the block node's
// record holds).
constexpr std::int32_t kNcNoContents = 0;
constexpr std::int32_t kNcPlainContents = 1;
constexpr std::int32_t kNcSharedContents = 3;
// Largest lineweight index a definition's filed content may carry.
constexpr std::int32_t kNcMaxLineweightIndex = 255;

bool ncIsReferenceKind(std::int32_t kind) { return kind == kNcReferenceKind || kind == kNcMInsertKind; }

WzGiDrawablePtr ncOpen(const WzGsBaseModel& model, const WzGsViewImpl* pView, const WzDbObjectId& id)
{
    return openGsNodeDrawable(model, pView, id);
}
std::uint32_t ncModelKind(std::int32_t kind)
{
    return kind == kNcReferenceKind ? WzGsBaseModel::kBlockReferenceNode
         : kind == kNcMInsertKind   ? WzGsBaseModel::kMInsertBlockNode
         : kind == kNcBlockKind     ? WzGsBaseModel::kBlockNode
                                    : WzGsBaseModel::kEntityNode;
}

const WzGsSharedReferenceImpl* ncFiledShared(const WzGsBlockReferenceNode& node, WzGsSharedRefKey* pKey);

// The list, when every node of it can be named again (by its drawable) and
// filed (a nested reference with contents only when those can be filed).
bool ncListFiled(const WzGsReferenceImpl& list, int depth);

// The plain list a reference draws its block through, when it can be filed;
// else null.
const WzGsReferenceImpl* ncFiledContents(const WzGsBlockReferenceNode& node, int depth)
{
    const auto* pList = dynamic_cast<const WzGsReferenceImpl*>(node.impl());
    if (!pList || node.isMInsert() || depth >= kNcMaxNesting) return nullptr;
    return ncListFiled(*pList, depth) ? pList : nullptr;
}

bool ncListFiled(const WzGsReferenceImpl& list, int depth)
{
    if (depth >= kNcMaxNesting) return false;
    std::uint32_t budget = list.entityCount();
    for (const WzGsEntityNode* p = list.firstEntity(); p && budget > 0; p = p->nextEntity(0), --budget)
    {
        const std::int32_t kind = gsNodeKindCode(*p);
        if ((kind != kNcEntityKind && !ncIsReferenceKind(kind)) || !p->isPersistent() || p->persistentId().isNull() ||
            p->hasPerViewportLinks())
            return false;
        const auto* pReference = ncIsReferenceKind(kind) ? static_cast<const WzGsBlockReferenceNode*>(p) : nullptr;
        if (pReference && pReference->impl() && !ncFiledContents(*pReference, depth + 1) &&
            !ncFiledShared(*pReference, nullptr))
            return false;
    }
    return budget == 0;
}

// The shared reference a reference draws through, when its definition is
// still its block node's under a key (answered); else null.
const WzGsSharedReferenceImpl* ncFiledShared(const WzGsBlockReferenceNode& node, WzGsSharedRefKey* pKey)
{
    const WzGsBlockReferenceNodeImpl* pImpl = node.impl();
    if (!pImpl || !pImpl->isSharedReference() || node.isMInsert() || !node.blockNode()) return nullptr;
    const auto* pShared = static_cast<const WzGsSharedReferenceImpl*>(pImpl);
    const WzGsSharedRefDefinition* pDefinition = pShared->definition();
    if (!pDefinition || (pDefinition->mtFlags() & WzGsSharedRefDefinition::kDiscarded)) return nullptr;
    WzGsSharedRefKey key;
    if (!node.blockNode()->keyOfDefinition(pDefinition, key)) return nullptr;
    if (pKey) *pKey = key;
    return pShared;
}

// An array insert's cell layout as its node learned it: the first cell's
// frame, the counts and the spacings, then whether cells keep contents of
// their own (never: every cell repeats the first). A frame no load would
// take (not finite) is filed as a layout not learned.
void ncSaveCellLayout(const WzGsMInsertBlockNode& node, WzGsFiler& filer)
{
    const WzGsMInsertCellLayout layout = node.cellLayout().cellFrame().isFinite() ? node.cellLayout()
                                                                                  : WzGsMInsertCellLayout();
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c) filer.writeDouble(layout.cellFrame()(r, c));
    filer.writeInt32(layout.columns());
    filer.writeInt32(layout.rows());
    filer.writeDouble(layout.columnSpacing());
    filer.writeDouble(layout.rowSpacing());
    filer.writeBool(false);
}

struct NcCellLayout
{
    WzGeMatrix3d frame;
    std::int32_t columns = 0;
    std::int32_t rows = 0;
    double columnSpacing = 0.0;
    double rowSpacing = 0.0;
};

// Reads a filed layout whole; one no array node can have learned is damage.
NcCellLayout ncReadCellLayout(WzGsFiler& filer)
{
    NcCellLayout l;
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c) l.frame(r, c) = filer.readDouble();
    l.columns = filer.readInt32();
    l.rows = filer.readInt32();
    l.columnSpacing = filer.readDouble();
    l.rowSpacing = filer.readDouble();
    const bool cellContents = filer.readBool();
    if (!l.frame.isFinite() || !std::isfinite(l.columnSpacing) || !std::isfinite(l.rowSpacing) || l.columns < 0 ||
        l.rows < 0 || (l.columns == 0) != (l.rows == 0) || cellContents)
        throw WzError(eInvalidInput);
    return l;
}

// A filed layout is taken while the array insert still has those counts and
// spacings; otherwise (the drawing changed, or the layout was never learned)
// the node keeps none and learns its cells from the drawable when it draws.
void ncApplyCellLayout(WzGsMInsertBlockNode& node, const NcCellLayout& l)
{
    bool agrees = false;
    if (l.columns > 0)
        if (const WzGiDrawablePtr pDrawable = node.underlyingDrawable())
            if (const auto* pArray = dynamic_cast<const WzDbMInsertBlock*>(pDrawable.get()))
            {
                try
                {
                    agrees = pArray->columns() == l.columns && pArray->rows() == l.rows &&
                             pArray->columnSpacing() == l.columnSpacing && pArray->rowSpacing() == l.rowSpacing;
                }
                catch (const WzError&)
                {
                    // Not readable now: the layout is learned again instead.
                }
            }
    if (agrees)
        node.setCellLayout(l.columns, l.rows, l.columnSpacing, l.rowSpacing, l.frame);
    else
        node.setCellLayout(0, 0, 0.0, 0.0, WzGeMatrix3d());
}

void ncWriteKey(WzGsFiler& filer, const WzGsSharedRefKey& key);
WzGsSharedRefKey ncReadKey(WzGsFiler& filer);
bool ncSaveReference(const WzGsBlockReferenceNode& node, WzGsFiler& filer, WzGsCacheVectorizer* pContext, int depth);
bool ncLoadReference(WzGsBlockReferenceNode& node, WzGsBaseModel& model, WzGsFiler& filer,
                     WzGsCacheVectorizer* pContext, const WzGsViewImpl* pView, int depth);

// A list's bits, its count and its nodes, each a section of its own (kind,
// drawable, record, and a reference's addition in turn).
bool ncSaveList(const WzGsReferenceImpl& list, WzGsFiler& filer, WzGsCacheVectorizer* pContext, int depth)
{
    filer.writeInt32(std::int32_t(list.flags() & kNcListBits));
    filer.writeInt32(std::int32_t(list.entityCount()));
    std::uint32_t budget = list.entityCount();
    for (const WzGsEntityNode* p = list.firstEntity(); p && budget > 0; p = p->nextEntity(0), --budget)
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

// Reads what ncSaveList wrote into a new list, its nodes made anew (not
// attached to their drawables, as when the list is drawn). False when a
// drawable no longer opens or a node refuses its record; damage is 5.
bool ncLoadList(WzSmartPtr<WzGsReferenceImpl>& out, WzGsBaseModel& model, WzGsFiler& filer,
                WzGsCacheVectorizer* pContext, const WzGsViewImpl* pView, int depth)
{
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
            !ncLoadReference(*static_cast<WzGsBlockReferenceNode*>(pNode), model, filer, pContext, pView, depth + 1))
            return false;
        filer.checkSectionEnd();
        list->append(pNode);
        pending.p = nullptr;
    }
    list->setFlags(list->flags() | listBits);
    out = list;
    return true;
}

// A shared reference's placement: origin, the three unit axes, the three
// scale factors.
void ncWritePlacement(WzGsFiler& filer, const WzGsReferencePlacement& p)
{
    for (const double v : {p.origin.x, p.origin.y, p.origin.z}) filer.writeDouble(v);
    for (const WzGeVector3d* a : {&p.xAxis, &p.yAxis, &p.zAxis})
        for (const double v : {a->x, a->y, a->z}) filer.writeDouble(v);
    for (const double v : p.scale) filer.writeDouble(v);
}

// A placement no reference can have (not finite, an axis not of unit length,
// axes in one plane, a scale of zero) is damage.
WzGsReferencePlacement ncReadPlacement(WzGsFiler& filer)
{
    WzGsReferencePlacement p;
    bool finite = true;
    const auto read = [&]() {
        const double v = filer.readDouble();
        finite = finite && std::isfinite(v);
        return v;
    };
    p.origin.x = read();
    p.origin.y = read();
    p.origin.z = read();
    for (WzGeVector3d* a : {&p.xAxis, &p.yAxis, &p.zAxis})
    {
        a->x = read();
        a->y = read();
        a->z = read();
    }
    for (double& v : p.scale) v = read();
    if (!finite) throw WzError(eInvalidInput);
    for (const WzGeVector3d* a : {&p.xAxis, &p.yAxis, &p.zAxis})
        if (!(std::fabs(a->length() - 1.0) <= 1e-6)) throw WzError(eInvalidInput);
    for (const double v : p.scale)
        if (!(std::fabs(v) > 1e-10)) throw WzError(eInvalidInput);
    if (!(std::fabs(p.xAxis.dotProduct(p.yAxis.crossProduct(p.zAxis))) > 1e-10)) throw WzError(eInvalidInput);
    return p;
}

// The block node of the block a reference inserts, made when the block has
// none; null when the block does not open or has a node of another kind.
WzGsBlockNode* ncBlockNodeOf(const WzGsBlockReferenceNode& node, WzGsBaseModel& model, const WzGsViewImpl* pView)
{
    const WzGiDrawablePtr pDrawable = node.underlyingDrawable();
    const auto* pPE = pDrawable ? dynamic_cast<const WzDbBaseBlockRefPE*>(blockRefPE(pDrawable.get())) : nullptr;
    const WzDbObjectId blockId = pPE ? pPE->blockId(pDrawable.get()) : WzDbObjectId();
    const WzGiDrawablePtr pBlock = blockId.isNull() ? WzGiDrawablePtr() : ncOpen(model, pView, blockId);
    if (!pBlock) return nullptr;
    WzGsNode* pNode = WzGsNode::ofDrawable(pBlock.get(), &model);
    if (!pNode && !WzGsNode::slotHeldByOtherCache(pBlock.get()))
        pNode = model.createNode(WzGsBaseModel::kBlockNode, pBlock.get(), true);
    return pNode && pNode->nodeType() == WzGsNode::kBlockNode ? static_cast<WzGsBlockNode*>(pNode) : nullptr;
}

// What a reference adds to its entity record: its own flag bits, its aware
// words, its contents (none, its plain list, or the shared reference it
// draws through) and, for an array insert, its cell layout. A list that
// cannot be named again is filed as none: the next update draws the block
// again.
bool ncSaveReference(const WzGsBlockReferenceNode& node, WzGsFiler& filer, WzGsCacheVectorizer* pContext, int depth)
{
    filer.writeInt32(std::int32_t(node.flags() & kNcReferenceBits));
    saveAwareFlags(filer, node.awareWords());
    const WzGsReferenceImpl* pList = ncFiledContents(node, depth);
    WzGsSharedRefKey key;
    const WzGsSharedReferenceImpl* pShared = pList ? nullptr : ncFiledShared(node, &key);
    filer.writeInt32(pList ? kNcPlainContents : pShared ? kNcSharedContents : kNcNoContents);
    if (pList && !ncSaveList(*pList, filer, pContext, depth)) return false;
    if (pShared)
    {
        ncWritePlacement(filer, pShared->placement());
        ncWriteKey(filer, key);
    }
    if (node.isMInsert()) ncSaveCellLayout(static_cast<const WzGsMInsertBlockNode&>(node), filer);
    return true;
}

// Reads what ncSaveReference wrote into a reference node that has just
// taken its entity record. Its aware words come back marked not valid, so
// that the next update draws the block again through the loaded list (its
// nodes kept, each recording what it lacks) or the shared definition (whose
// content the block node's record brings); the attributes are made again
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
    const std::int32_t contentsKind = filer.readInt32();
    if (contentsKind != kNcNoContents && contentsKind != kNcPlainContents && contentsKind != kNcSharedContents)
        throw WzError(eInvalidInput);
    if (contentsKind != kNcNoContents && node.isMInsert()) throw WzError(eInvalidInput);
    bool shared = false;
    WzGsReferencePlacement placement;
    WzGsSharedRefKey key;
    if (contentsKind == kNcPlainContents)
    {
        WzSmartPtr<WzGsReferenceImpl> list;
        if (!ncLoadList(list, model, filer, pContext, pView, depth)) return false;
        contents = WzSmartPtr<WzGsBlockReferenceNodeImpl>(list.get());
    }
    else if (contentsKind == kNcSharedContents)
    {
        placement = ncReadPlacement(filer);
        key = ncReadKey(filer);
        shared = true;
    }
    NcCellLayout layout;
    if (node.isMInsert()) layout = ncReadCellLayout(filer);
    // The definition of the key, in the node of the block the reference
    // draws (made when missing; the block node's record fills it). A block
    // without a node of its own draws the reference plain on the next update.
    WzGsBlockNode* pBlockNode = shared ? ncBlockNodeOf(node, model, pView) : nullptr;
    if (pBlockNode)
    {
        WzSmartPtr<WzGsSharedRefDefinition> definition;
        {
            WzMutexGuard guard(pBlockNode->definitionsLock());
            definition = pBlockNode->findDefinition(key);
            if (!definition) definition = pBlockNode->createDefinition(key);
        }
        contents = WzSmartPtr<WzGsBlockReferenceNodeImpl>(
            new WzGsSharedReferenceImpl(std::move(definition), placement), kWzAttach);
    }
    node.setFlagBits(kNcReferenceBits, false);
    node.setFlagBits(bits, true);
    for (std::uint32_t v = 0; v < aware.size(); ++v)
    {
        if (aware.isUnset(v)) continue;
        node.setReferenceAwareFlags(v, aware.awareFlags(v));
        node.setValid(false, v);
    }
    if (pBlockNode) node.attachToBlockNode(pBlockNode);
    node.destroyNodes();
    node.setImpl(contents);
    if (node.isMInsert()) ncApplyCellLayout(static_cast<WzGsMInsertBlockNode&>(node), layout);
    return true;
}

bool ncPlaced(const WzGsNode& node)
{
    if (const auto* pContainer = dynamic_cast<const WzGsContainerNode*>(&node))
    {
        auto& c = const_cast<WzGsContainerNode&>(*pContainer);
        for (std::uint32_t v = 0; v < c.vpDataCount(); ++v)
            if (const WzGsContainerNode::VpData* r = c.getVpData(v, false); r && r->firstEntity) return true;
        return false;
    }
    const auto* pEntity = dynamic_cast<const WzGsEntityNode*>(&node);
    if (!pEntity) return false;
    for (std::uint32_t v = 0; v < pEntity->linkCount(); ++v)
        if (pEntity->vpFlag(v, WzGsEntityNode::kInList) || pEntity->vpFlag(v, WzGsEntityNode::kInSpatialIndex))
            return true;
    return false;
}

// --- block nodes ------------------------------------------------------------------------------
// The handles that name a reference again on a load: its drawable's, then,
// for a reference inside filed contents, those down the lists holding it.
using NcPaths = std::map<const WzGsBlockReferenceNode*, std::vector<WzDbObjectId>>;
// Scale path entries a sharing key holds at most.
constexpr std::int32_t kNcMaxKeyPath = 1024;

void ncCollectPaths(const WzGsBlockReferenceNode& node, std::vector<WzDbObjectId>& path, NcPaths& out, int depth)
{
    out.emplace(&node, path);
    const WzGsReferenceImpl* pList = ncFiledContents(node, depth);
    if (!pList) return;
    std::set<const void*> seen;
    std::uint32_t budget = pList->entityCount();
    for (const WzGsEntityNode* p = pList->firstEntity(); p && budget > 0; p = p->nextEntity(0), --budget)
    {
        // A later node of the same drawable could not be told from the first.
        if (!ncIsReferenceKind(gsNodeKindCode(*p)) || !seen.insert(p->persistentId().stub()).second) continue;
        path.push_back(p->persistentId());
        ncCollectPaths(*static_cast<const WzGsBlockReferenceNode*>(p), path, out, depth + 1);
        path.pop_back();
    }
}

NcPaths ncModelPaths(const WzGsBaseModel* pModel)
{
    NcPaths paths;
    if (!pModel) return paths;
    std::vector<WzDbObjectId> path;
    for (const WzGsNode* p = pModel->firstNode(WzGsNode::kEntityNode); p; p = p->nextNode())
    {
        if (!ncIsReferenceKind(gsNodeKindCode(*p)) || !p->isPersistent() || p->persistentId().isNull()) continue;
        path.assign(1, p->persistentId());
        ncCollectPaths(*static_cast<const WzGsBlockReferenceNode*>(p), path, paths, 0);
    }
    return paths;
}

void ncWriteKey(WzGsFiler& filer, const WzGsSharedRefKey& key)
{
    filer.writeHandle(key.containerId);
    filer.writeHandle(key.layerId);
    filer.writeHandle(key.linetypeId);
    filer.writeInt32(std::int32_t(key.color));
    filer.writeInt32(key.lineWeight);
    filer.writeDouble(key.linetypeScale);
    filer.writeInt32(key.plotStyleNameType);
    filer.writeHandle(key.plotStyleNameId);
    filer.writeHandle(key.materialId);
    filer.writeInt32(std::int32_t(key.transparency));
    for (const double v : key.scale) filer.writeDouble(v);
    filer.writeInt32(std::int32_t(key.path.size()));
    for (const std::uint64_t v : key.path)
    {
        filer.writeInt32(std::int32_t(std::uint32_t(v)));
        filer.writeInt32(std::int32_t(std::uint32_t(v >> 32)));
    }
}

WzGsSharedRefKey ncReadKey(WzGsFiler& filer)
{
    WzGsSharedRefKey key;
    key.containerId = filer.readHandle();
    key.layerId = filer.readHandle();
    key.linetypeId = filer.readHandle();
    key.color = std::uint32_t(filer.readInt32());
    key.lineWeight = filer.readInt32();
    key.linetypeScale = filer.readDouble();
    key.plotStyleNameType = filer.readInt32();
    key.plotStyleNameId = filer.readHandle();
    key.materialId = filer.readHandle();
    key.transparency = std::uint32_t(filer.readInt32());
    for (double& v : key.scale) v = filer.readDouble();
    if (!std::isfinite(key.linetypeScale) || !std::isfinite(key.scale[0]) || !std::isfinite(key.scale[1]) ||
        !std::isfinite(key.scale[2]))
        throw WzError(eInvalidInput);
    const std::int32_t n = filer.readInt32();
    if (n < 0 || n > kNcMaxKeyPath) throw WzError(eInvalidInput);
    for (std::int32_t i = 0; i < n; ++i)
    {
        const auto low = std::uint32_t(filer.readInt32());
        const auto high = std::uint32_t(filer.readInt32());
        key.path.push_back(std::uint64_t(high) << 32 | low);
    }
    return key;
}

// A definition's record: its view words, its extents and largest
// lineweight index, and its content's list.
bool ncSaveDefinition(const WzGsSharedRefDefinition& definition, WzGsFiler& filer, WzGsCacheVectorizer* pContext)
{
    saveAwareFlags(filer, definition.viewWords());
    writeGsFiledExtents(filer, definition.extents());
    filer.writeInt32(std::int32_t(definition.maxLineweightIndex()));
    return ncSaveList(*definition.impl(), filer, pContext, 0);
}

struct NcDefinitionRecord
{
    WzGsAwareFlagsArray words;
    WzGeExtents3d extents;
    std::uint32_t maxLineweightIndex = 0;
    WzSmartPtr<WzGsReferenceImpl> content;
};

// Reads what ncSaveDefinition wrote, its content's nodes made anew.
bool ncLoadDefinition(NcDefinitionRecord& out, WzGsBaseModel& model, WzGsFiler& filer,
                      WzGsCacheVectorizer* pContext, const WzGsViewImpl* pView)
{
    loadAwareFlags(filer, out.words);
    out.extents = readGsFiledExtents(filer);
    const std::int32_t lineweight = filer.readInt32();
    if (lineweight < 0 || lineweight > kNcMaxLineweightIndex) throw WzError(eInvalidInput);
    out.maxLineweightIndex = std::uint32_t(lineweight);
    return ncLoadList(out.content, model, filer, pContext, pView, 0);
}

// What a block node adds to its node record: the references that draw it
// (those that can be named again), the keys of its shared definitions, each
// with its record when its content can be filed (else it loads empty and is
// recorded again when a reference draws it), and its sharing-disabled count.
bool ncSaveBlock(const WzGsBlockNode& node, WzGsFiler& filer, const NcPaths& paths, WzGsCacheVectorizer* pContext)
{
    std::vector<const std::vector<WzDbObjectId>*> named;
    for (const WzGsBlockReferenceNode* p : node.references())
        if (const auto it = paths.find(p); it != paths.end()) named.push_back(&it->second);
    filer.writeInt32(std::int32_t(named.size()));
    for (const std::vector<WzDbObjectId>* pPath : named)
    {
        filer.writeInt32(std::int32_t(pPath->size()));
        for (const WzDbObjectId& id : *pPath) filer.writeHandle(id);
    }
    filer.writeInt32(std::int32_t(node.definitions().size()));
    for (const auto& entry : node.definitions())
    {
        ncWriteKey(filer, entry.first);
        const WzGsSharedRefDefinition* pDefinition = entry.second.get();
        const bool filed = pDefinition && pDefinition->impl() && ncListFiled(*pDefinition->impl(), 0);
        filer.writeBool(filed);
        if (filed && !ncSaveDefinition(*pDefinition, filer, pContext)) return false;
    }
    filer.writeInt32(std::int32_t(node.sharingDisabled()));
    return true;
}

// The reference of a filed list that the handle names; null when the list
// was not filed or holds no reference of it.
WzGsBlockReferenceNode* ncNestedReference(const WzGsBlockReferenceNode& node, const WzDbObjectId& id)
{
    const auto* pList = dynamic_cast<const WzGsReferenceImpl*>(node.impl());
    if (!pList) return nullptr;
    std::uint32_t budget = pList->entityCount();
    for (WzGsEntityNode* p = pList->firstEntity(); p && budget > 0; p = p->nextEntity(0), --budget)
        if (p->persistentId() == id)
            return ncIsReferenceKind(gsNodeKindCode(*p)) ? static_cast<WzGsBlockReferenceNode*>(p) : nullptr;
    return nullptr;
}

bool ncInsertsBlock(const WzGsBlockReferenceNode& node, const WzDbObjectId& blockId)
{
    const WzGiDrawablePtr pDrawable = node.underlyingDrawable();
    const auto* pPE = pDrawable ? dynamic_cast<const WzDbBaseBlockRefPE*>(blockRefPE(pDrawable.get())) : nullptr;
    return pPE && pPE->blockId(pDrawable.get()) == blockId;
}

// Reads what ncSaveBlock wrote, whole, before the node changes. Each named
// reference that the load has made again joins the node (one whose enclosing
// list was not filed joins when it draws); false when a name opens no
// reference of this block, or the reference draws another block's node.
bool ncLoadBlock(WzGsBlockNode& node, WzGsBaseModel& model, WzGsFiler& filer, WzGsCacheVectorizer* pContext,
                 const WzGsViewImpl* pView)
{
    const std::int32_t n = filer.readInt32();
    if (n < 0 || std::uint32_t(n) > kNcMaxNodes) throw WzError(eInvalidInput);
    std::vector<std::vector<WzDbObjectId>> named;
    for (std::int32_t k = 0; k < n; ++k)
    {
        const std::int32_t length = filer.readInt32();
        if (length < 1 || length > kNcMaxNesting + 1) throw WzError(eInvalidInput);
        std::vector<WzDbObjectId>& path = named.emplace_back();
        for (std::int32_t i = 0; i < length; ++i)
        {
            path.push_back(filer.readHandle());
            if (path.back().isNull()) throw WzError(eInvalidInput);
        }
    }
    const std::int32_t m = filer.readInt32();
    if (m < 0 || std::uint32_t(m) > kNcMaxNodes) throw WzError(eInvalidInput);
    std::vector<WzGsSharedRefKey> keys;
    std::vector<NcDefinitionRecord> records;
    for (std::int32_t k = 0; k < m; ++k)
    {
        keys.push_back(ncReadKey(filer));
        NcDefinitionRecord& record = records.emplace_back();
        if (filer.readBool() && !ncLoadDefinition(record, model, filer, pContext, pView)) return false;
    }
    const std::int32_t disabled = filer.readInt32();
    if (disabled != 0 && disabled != 1) throw WzError(eInvalidInput);

    std::vector<WzGsBlockReferenceNode*> references;
    for (const std::vector<WzDbObjectId>& path : named)
    {
        const WzGiDrawablePtr pTop = ncOpen(model, pView, path.front());
        if (!pTop) return false;
        WzGsNode* pNode = WzGsNode::ofDrawable(pTop.get(), &model);
        if (!pNode) continue;
        if (!ncIsReferenceKind(gsNodeKindCode(*pNode))) return false;
        auto* pReference = static_cast<WzGsBlockReferenceNode*>(pNode);
        for (std::size_t i = 1; i < path.size() && pReference; ++i) pReference = ncNestedReference(*pReference, path[i]);
        if (!pReference) continue;
        if (!ncInsertsBlock(*pReference, node.persistentId()) ||
            (pReference->blockNode() && pReference->blockNode() != &node))
            return false;
        references.push_back(pReference);
    }
    for (WzGsBlockReferenceNode* p : references) p->attachToBlockNode(&node);
    node.setSharingDisabled(disabled != 0);
    if (disabled != 0) return true;
    WzMutexGuard guard(node.definitionsLock());
    for (std::size_t k = 0; k < keys.size(); ++k)
    {
        WzSmartPtr<WzGsSharedRefDefinition> definition = node.findDefinition(keys[k]);
        if (!definition) definition = node.createDefinition(keys[k]);
        NcDefinitionRecord& record = records[k];
        if (!record.content) continue;
        // Marked not valid, as a reference's words are: the next update
        // draws the block through the loaded content, whose nodes keep
        // their recordings.
        definition->adoptLoadedContent(record.content, record.extents, record.maxLineweightIndex);
        definition->viewWords().clear();
        for (std::uint32_t v = 0; v < record.words.size(); ++v)
        {
            if (record.words.isUnset(v)) continue;
            definition->viewWords().setAwareFlags(v, record.words.awareFlags(v));
            definition->viewWords().setValid(false, v);
        }
    }
    return true;
}
}  // namespace

WzGiDrawablePtr openGsNodeDrawable(const WzGsBaseModel& model, const WzGsViewImpl* pView, const WzDbObjectId& id)
{
    WzGiDrawablePtr p;
    if (WzGiContext* pContext = pView ? pView->userGiContext() : nullptr) p = pContext->openDrawable(id);
    if (!p && model.openDrawableFn()) p = model.openDrawableFn()(id);
    return p;
}

void writeGsFiledExtents(WzGsFiler& filer, const WzGeExtents3d& e)
{
    filer.writeBool(e.isValidExtents());
    if (e.isValidExtents())
        for (const double v : {e.minPoint().x, e.minPoint().y, e.minPoint().z, e.maxPoint().x, e.maxPoint().y,
                               e.maxPoint().z})
            filer.writeDouble(v);
}

WzGeExtents3d readGsFiledExtents(WzGsFiler& filer)
{
    if (!filer.readBool()) return WzGeExtents3d();
    double v[6];
    for (double& d : v)
    {
        d = filer.readDouble();
        if (!std::isfinite(d)) throw WzError(eInvalidInput);
    }
    if (v[0] > v[3] || v[1] > v[4] || v[2] > v[5]) throw WzError(eInvalidInput);
    return WzGeExtents3d(WzGePoint3d(v[0], v[1], v[2]), WzGePoint3d(v[3], v[4], v[5]));
}

std::int32_t gsNodeKindCode(const WzGsNode& node)
{
    // The exact class: a derived node's record holds more than its base's.
    const std::type_info& t = typeid(node);
    if (t == typeid(WzGsBlockNode)) return kNcBlockKind;
    if (t == typeid(WzGsContainerNode)) return kNcContainerKind;
    if (t == typeid(WzGsLayerNode)) return kNcLayerKind;
    if (t == typeid(WzGsEntityNode)) return kNcEntityKind;
    if (t == typeid(WzGsLightNode)) return kNcLightKind;
    if (t == typeid(WzGsMaterialNode)) return kNcMaterialKind;
    if (t == typeid(WzGsBlockReferenceNode)) return kNcReferenceKind;
    if (t == typeid(WzGsMInsertBlockNode)) return kNcMInsertKind;
    return -1;
}

bool saveGsNodesChain(const WzGsNode* pFirst, WzGsFiler& filer, WzGsCacheVectorizer* pContext,
                      const WzGsBaseVectorizeDevice* pDevice)
{
    if (!filer.isSectionEnabled(WzGsFiler::kNodeSection)) return true;
    // Made at the first block node of the run.
    NcPaths paths;
    bool pathsMade = false;
    for (const WzGsNode* p = pFirst; p; p = p->nextNode())
    {
        const std::int32_t kind = gsNodeKindCode(*p);
        // Only a drawable held by id is found again by a load.
        if (kind < 0 || !p->isPersistent() || p->persistentId().isNull()) continue;
        filer.beginSection(WzGsFiler::kNodeSection);
        filer.writeInt32(kind);
        filer.writeHandle(p->persistentId());
        // A container files its viewports by the views of the device saved.
        const auto* pContainer = kind == kNcContainerKind ? static_cast<const WzGsContainerNode*>(p) : nullptr;
        if (pContainer && pDevice ? !pContainer->saveRecords(filer, pDevice) : !p->saveState(&filer, pContext))
            return false;
        if (ncIsReferenceKind(kind) && !ncSaveReference(*static_cast<const WzGsBlockReferenceNode*>(p), filer, pContext, 0))
            return false;
        if (kind == kNcBlockKind)
        {
            if (!pathsMade) paths = ncModelPaths(dynamic_cast<const WzGsBaseModel*>(p->model()));
            pathsMade = true;
            if (!ncSaveBlock(*static_cast<const WzGsBlockNode*>(p), filer, paths, pContext)) return false;
        }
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
            !ncIsReferenceKind(kind) && kind != kNcBlockKind && kind != kNcContainerKind)
            throw WzError(eInvalidInput);
        const WzDbObjectId id = filer.readHandle();
        if (id.isNull()) throw WzError(eInvalidInput);
        WzGsNode* pNode = nullptr;
        if (kind == kNcLayerKind)
            pNode = model.gsLayerNode(id, pView, true);
        else if (const WzGiDrawablePtr pDrawable = ncOpen(model, pView, id))
        {
            if (ncIsReferenceKind(kind) || kind == kNcBlockKind)
            {
                // References (and the block nodes they draw through) get
                // nodes of their own only on a device that gives them:
                // elsewhere the next update lists plain nodes.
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
        if (kind == kNcContainerKind)
        {
            const WzGsBaseVectorizeDevice* pDevice = pView ? pView->device() : model.firstViewDevice();
            if (!static_cast<WzGsContainerNode*>(pNode)->loadRecords(filer, pDevice)) return false;
        }
        else if (!pNode->loadState(&filer, pContext))
            return false;
        if (ncIsReferenceKind(kind) &&
            !ncLoadReference(*static_cast<WzGsBlockReferenceNode*>(pNode), model, filer, pContext, pView, 0))
            return false;
        if (kind == kNcBlockKind && !ncLoadBlock(*static_cast<WzGsBlockNode*>(pNode), model, filer, pContext, pView))
            return false;
        filer.checkSectionEnd();
    }
}
