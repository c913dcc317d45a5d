/*
 * Puts the entities made from W2D into the drawing and turns a rendition into their database
 * properties. The layout, layer and object-node calls set what is current, and applyW2dProperties
 * reads that state for each entity, so they have to run before the entities they concern. Layers
 * and groups are made on first use and then found again by their W2D number in layerMap and
 * nodeGroups. Whatever adds a layer, group or hatch first asks the importer for a record and makes
 * nothing when it is refused. reset drops the state of one sheet, while layerMap stays.
 */
#include "dwfimport/w2d/W2dEntityContext.h"

#include <vector>

#include "database/audit/WzDbDatabaseAudit.h"
#include "database/entities/WzDbEntity.h"
#include "database/hatch/WzDbHatch.h"
#include "database/layouts/WzDbLayout.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbGroup.h"
#include "database/objects/WzDbHyperlink.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "dwfimport/DwfImporter.h"
#include "dwfimport/toolkit/DwfKitRendition.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzCmColor.h"

namespace HV_DWF_IMPORT {
namespace {

WzString w2dContextText(const std::u16string& text) { return WzString(text.c_str(), static_cast<int>(text.size())); }

// The hatch pattern of a W2D fill pattern, and whether it is turned by pi/2.
const char16_t* w2dFillPatternName(std::int32_t id, bool& turned)
{
    // Cleared first, so that only patterns 6 and 9 report a turn. They share their names with 7
    // and 5: 9 is LINE turned, 5 is LINE as it stands. An id outside 2 to 9 fills solid.
    turned = false;
    switch (id)
    {
    case 2: return u"SQUARE";
    case 3: return u"NET";
    case 4: return u"ANSI37";
    case 5: return u"LINE";
    case 6: turned = true; return u"ANSI31";
    case 7: return u"ANSI31";
    case 8: return u"DOTS";
    case 9: turned = true; return u"LINE";
    default: return u"SOLID";
    }
}

} // namespace

std::u16string w2dSanitizeName(const std::u16string& text)
{
    // Each character is replaced one for one, so the length stays: "A/B:C" becomes "A_B_C". Two
    // different texts can therefore end as the same name.
    std::u16string out = text;
    for (char16_t& c : out)
        switch (c)
        {
        case u'|': case u'<': case u'>': case u'/': case u'*': case u'?': case u'=': case u'\'': case u'"':
        case u':': case u';': case u',': c = u'_'; break;
        default: break;
        }
    return out;
}

int w2dLineWeight(std::int64_t weight) noexcept
{
    // The line weights a result may take, in rising order. The search below compares neighbours
    // and needs that order.
    static const int kWeights[] = {0, 5, 9, 13, 15, 18, 20, 25, 30, 35, 40, 50, 53, 60, 70, 80, 90, 100, 106, 120,
                                   140, 158, 200, 211};
    // Scaled so that weight 100 reaches the top entry, 211; zero and negative weights give 0,
    // larger ones stay at 211. Weight 10 gives 21.1, which lies between 20 and 25 and becomes 20;
    // weight 11 gives 23.21 and becomes 25.
    const double v = double(weight) * 2.11;
    if (v <= 0.0) return 0;
    if (v >= 211.0) return 211;
    for (std::size_t i = 0; i + 1 < sizeof(kWeights) / sizeof(kWeights[0]); ++i)
    {
        const double a = kWeights[i];
        const double b = kWeights[i + 1];
        // A value exactly halfway takes the lower weight, because the test is strict.
        if (a <= v && v <= b) return v - a > b - v ? kWeights[i + 1] : kWeights[i];
    }
    return 211;
}

void W2dEntityContext::setCurrentLayout(const WzDbObjectId& layoutId)
{
    if (WzDbDatabase* pDb = m_importer.database.get()) pDb->setCurrentLayout(layoutId);
    currentLayoutId = layoutId;
}

void W2dEntityContext::setCurrentBlock(WzDbBlockTableRecord* pBlock) { currentBlock = pBlock; }

// The layout is opened for read in a scope of its own, so it is released before its block is
// opened for write. The group is dropped even when there is no layout, so entities that follow
// join none until a node is selected.
void W2dEntityContext::selectLayoutBlock()
{
    currentGroup = WzDbObjectId();
    if (currentLayoutId.isNull()) return;
    WzDbObjectId blockId;
    {
        const WzSmartPtr<WzDbLayout> pLayout = checkedCast<WzDbLayout>(currentLayoutId.openOrThrow(WzDb::kForRead).get());
        blockId = pLayout->blockTableRecordId();
    }
    // A block already held is kept, not opened for write a second time.
    if (currentBlock && currentBlock->objectId() == blockId) return;
    // The old block is released before the new one is opened. If that opening throws, currentBlock
    // stays null and applyW2dProperties refuses to append.
    currentBlock = nullptr;
    currentBlock = checkedCast<WzDbBlockTableRecord>(blockId.openOrThrow(WzDb::kForWrite).get());
}

void W2dEntityContext::storeCurrentLayer()
{
    WzDbDatabase* pDb = m_importer.database.get();
    if (pDb && !currentLayer.isNull() && pDb->getCLAYER() != currentLayer) pDb->setCLAYER(currentLayer);
}

void W2dEntityContext::reset() noexcept
{
    // The layout, layerMap and the colour settings are left alone. With currentLayer null, an
    // entity whose layer number is not mapped falls back to CLAYER until a layer opcode comes.
    m_nodeNumberSkips.clear();
    currentLayer = WzDbObjectId();
    m_groupLimitWarned = false;
    currentBlock = nullptr;
    currentGroup = WzDbObjectId();
    nodeGroups.clear();
}

WzCmColor W2dEntityContext::colorFor(const DwfKit::DwfKitRendition& rendition) const
{
    WzCmColor color;
    if (!rendition.colorSet)
    {
        color.setColorMethod(WzCmEntityColor::kByLayer);
        return color;
    }
    // An index is used as it is only within 0 to 257; another value falls through to the RGB
    // colour.
    if (preserveColorIndices && rendition.colorIndex != -1 && rendition.colorIndex >= 0 && rendition.colorIndex < 258)
    {
        color.setColorIndex(static_cast<std::uint16_t>(rendition.colorIndex));
        return color;
    }
    const std::uint8_t red = (rendition.color >> 16) & 0xFF;
    const std::uint8_t green = (rendition.color >> 8) & 0xFF;
    const std::uint8_t blue = rendition.color & 0xFF;
    // The rendition holds red in the high byte, the palette map in the low one, so the bytes are
    // turned round before the lookup: 0xFF8000 is searched as 0x0080FF. Without this, colours with
    // unequal red and blue would miss their index.
    const std::uint32_t key = std::uint32_t(red) | std::uint32_t(green) << 8 | std::uint32_t(blue) << 16;
    if (!paletteMap.empty())
    {
        const auto found = paletteMap.find(key);
        if (found != paletteMap.end())
        {
            color.setColorIndex(found->second);
            return color;
        }
    }
    color.setRGB(red, green, blue);
    return color;
}

WzDbObjectId W2dEntityContext::applyW2dProperties(WzDbEntity* pEntity, const DwfKit::DwfKitRendition& rendition)
{
    if (!currentBlock) throw WzError(eNoDatabase);
    // Appending comes first because the group needs the entity's id, and the caller gets the same
    // id back.
    const WzDbObjectId id = currentBlock->appendEntity(pEntity);
    if (!currentGroup.isNull())
    {
        const WzSmartPtr<WzDbGroup> pGroup = checkedCast<WzDbGroup>(currentGroup.openOrThrow(WzDb::kForWrite).get());
        // A group checks every member it holds against each new one: a full
        // group takes no more, so that one node cannot make the import hang.
        if (pGroup->numEntityIds() < groupMemberLimit)
            pGroup->appendMember(id);
        else if (!m_groupLimitWarned)
        {
            // One flag serves all groups, so a sheet gives this warning once, until reset clears
            // it.
            m_groupLimitWarned = true;
            m_importer.warn(WzString().format(u"a W2D object node holds more than %u entities; the rest join no group",
                                              unsigned(groupMemberLimit)));
        }
    }
    if (!rendition.urls.empty())
        if (auto* pPE = static_cast<WzDbEntityHyperlinkPE*>(wzEntityHyperlinkPE()))
        {
            WzDbHyperlinkCollectionPtr pLinks = WzDbHyperlinkCollection::createObject();
            for (const DwfKit::DwfKitUrlItem& item : rendition.urls)
                pLinks->addLast(w2dContextText(item.address), w2dContextText(item.friendlyName), WzString());
            pPE->storeHyperlinks(pEntity, pLinks.get());
        }
    pEntity->setColor(colorFor(rendition), true);
    if (!rendition.visible) pEntity->setVisibility(1, true);
    const WzDbObjectId linetypeId = m_importer.linetypeTable.linetypeFor(m_importer, rendition);
    if (!linetypeId.isNull()) pEntity->setLinetype(linetypeId, true);
    pEntity->setLineWeight(w2dLineWeight(rendition.lineWeight), true);
    // A layer number no layer opcode named takes the current layer.
    WzDbObjectId layerId;
    const auto found = layerMap.find(rendition.layer);
    if (found != layerMap.end()) layerId = found->second;
    if (layerId.isNull()) layerId = currentLayer;
    // The last resort, for entities drawn before any layer opcode has set currentLayer.
    if (layerId.isNull() && m_importer.database) layerId = m_importer.database->getCLAYER();
    // A hidden layer refuses with a code, and the entity keeps its layer.
    if (!layerId.isNull()) pEntity->setLayer(layerId, true, false);
    return id;
}

WzSmartPtr<WzDbHatch> W2dEntityContext::hatchForFillPattern(const DwfKit::DwfKitRendition& rendition)
{
    // The record is taken before anything is created, so callers must expect null. The hatch
    // returned is already in the block but has no loops yet; the caller appends them.
    if (!m_importer.takeRecord()) return nullptr;
    WzSmartPtr<WzDbHatch> pHatch = WzDbHatch::createObject();
    applyW2dProperties(pHatch.get(), rendition);
    pHatch->setAssociative(false);
    pHatch->setHatchStyle(WzDbHatch::kNormal);
    bool turned = false;
    pHatch->setPattern(WzDbHatch::kPreDefined, WzString(w2dFillPatternName(rendition.fillPattern, turned)));
    // The flag is filled in by the name lookup in the line above, so it can be read only after
    // that.
    if (turned) pHatch->setPatternAngle(1.5707963267948966);
    return pHatch;
}

void W2dEntityContext::selectW2dLayer(std::int32_t number, const std::u16string& text)
{
    WzDbDatabase* pDb = m_importer.database.get();
    if (!pDb) return;
    const auto found = layerMap.find(number);
    if (found != layerMap.end())
    {
        currentLayer = found->second;
        return;
    }
    const WzString name = w2dContextText(w2dSanitizeName(text));
    if (name == WzString(u"0"))
    {
        layerMap[number] = pDb->layerZeroId();
        return;
    }
    const WzSmartPtr<WzDbSymbolTable> pTable =
        checkedCast<WzDbSymbolTable>(pDb->layerTableId().openOrThrow(WzDb::kForWrite).get());
    WzDbObjectId layerId;
    WzString used = name;
    WzSmartPtr<WzDbLayerTableRecord> pLayer = WzDbLayerTableRecord::createObject();
    bool refused = name.isEmpty();
    if (!refused)
    {
        try
        {
            // The new record serves as the test of the name: setName throws for one that the table
            // cannot hold, and the same record is added later if the name is free.
            pLayer->setName(name);
        }
        catch (const WzError&)
        {
            refused = true;
        }
    }
    // A name no layer may have (an empty one too): a generated one instead.
    if (refused)
    {
        // The W2D number makes the generated name, so number 7 ends in "_7" and different numbers
        // get different names.
        used = auditGeneratedPrefix(pDb->appServices()) + WzString().format(u"_%d", number);
        pLayer->setName(used);
    }
    // A layer already in the drawing under this name is reused and takes no record. Several W2D
    // numbers can so share one layer.
    if (pTable->has(used))
        layerId = pTable->getAt(used);
    else if (m_importer.takeRecord())
        layerId = pTable->add(pLayer.get());
    // No record was left: the number stays unmapped and the layer before remains current.
    if (layerId.isNull()) return;
    currentLayer = layerId;
    layerMap[number] = layerId;
}

std::int64_t W2dEntityContext::firstUntriedNodeNumber(std::int64_t from)
{
    // Follows the links from number to number until one has no entry. With 5 to 6, 6 to 7 and 7 to
    // 8 stored, a start at 5 ends at 8. It ends because each link points to a higher number.
    std::int64_t n = from;
    std::vector<std::int64_t> passed;
    for (auto found = m_nodeNumberSkips.find(n); found != m_nodeNumberSkips.end(); found = m_nodeNumberSkips.find(n))
    {
        passed.push_back(n);
        n = found->second;
    }
    // Every number passed now points straight to the end, so the next search from 5, 6 or 7 takes
    // one step.
    for (std::int64_t k : passed) m_nodeNumberSkips[k] = n;
    return n;
}

void W2dEntityContext::selectObjectNodeGroup(std::int32_t number, const std::u16string& text)
{
    if (number == -1)
    {
        currentGroup = WzDbObjectId();
        return;
    }
    const auto found = nodeGroups.find(number);
    if (found != nodeGroups.end())
    {
        currentGroup = found->second;
        return;
    }
    WzDbDatabase* pDb = m_importer.database.get();
    if (!pDb || !m_importer.takeRecord()) return;
    const WzSmartPtr<WzDbDictionary> pGroups =
        checkedCast<WzDbDictionary>(pDb->groupDictionaryId(true).openOrThrow(WzDb::kForWrite).get());
    WzString name = w2dContextText(w2dSanitizeName(text));
    // A name already in the dictionary does not join that group: the node gets a group of its own
    // under a "Node" name.
    if (name.isEmpty() || pGroups->has(name))
    {
        // "Node" and the first free number from the node's own upward. The
        // numbers found taken are skipped by later searches, which would
        // otherwise go over the same run of names again and again.
        std::int64_t n = firstUntriedNodeNumber(number);
        for (;; n = firstUntriedNodeNumber(n + 1))
        {
            name = WzString().format(u"Node%lld", static_cast<long long>(n));
            // Marked before the test, as the number is used up either way: it is taken, or this
            // group takes it. If Node3 and Node4 exist, an unnamed node 3 becomes Node5, and a
            // later unnamed node 4 starts at 6.
            m_nodeNumberSkips[n] = n + 1;
            if (!pGroups->has(name)) break;
        }
    }
    WzSmartPtr<WzDbGroup> pGroup = WzDbGroup::createObject();
    const WzDbObjectId groupId = pGroups->setAt(name, pGroup.get());
    pGroup->setSelectable(true);
    currentGroup = groupId;
    nodeGroups[number] = groupId;
}

} // namespace HV_DWF_IMPORT
