#pragma once
// Where the entities made from W2D go and what they get from the rendition:
// the block receiving them (open for write while its sheet is read), the
// group they join, the layers made for W2D layer numbers, the layout being
// filled, and the colour settings taken when the import starts.

#include <cstdint>
#include <map>
#include <string>

#include "database/symboltables/WzDbBlockTableRecord.h"
#include "runtime/values/WzDbObjectId.h"

class WzDbEntity;
class WzDbHatch;
class WzCmColor;

namespace DwfKit {
struct DwfKitRendition;
} // namespace DwfKit

namespace HV_DWF_IMPORT {

class DwfImporter;

// Joining a group costs as much as the members it has: 4,096 keep a full
// budget of entities in groups within a minute.
inline constexpr std::uint32_t kW2dGroupMemberLimit = 4096;

class W2dEntityContext
{
public:
    explicit W2dEntityContext(DwfImporter& importer) : m_importer(importer) {}

    WzDbBlockTableRecordPtr currentBlock;
    WzDbObjectId currentLayoutId;
    // The group new entities join; null for none.
    WzDbObjectId currentGroup;
    // The most entities one group takes (a host setting).
    std::uint32_t groupMemberLimit = kW2dGroupMemberLimit;
    // W2D object-node numbers to their groups (the sheet's).
    std::map<std::int32_t, WzDbObjectId> nodeGroups;
    // The layer the last layer opcode chose; the drawing's CLAYER once the
    // stream is read (each setting of it looks through the whole table).
    WzDbObjectId currentLayer;
    // W2D layer numbers to their layers (the import's).
    std::map<std::int32_t, WzDbObjectId> layerMap;
    bool preserveColorIndices = true;
    // A colour (0x00BBGGRR) to its colour index, from "DwgPalette".
    std::map<std::uint32_t, std::uint16_t> paletteMap;

    // Makes the layout the database's current one and remembers it.
    void setCurrentLayout(const WzDbObjectId& layoutId);
    // Holds the block (opened for write by the caller), releasing the one before.
    void setCurrentBlock(WzDbBlockTableRecord* pBlock);
    // Holds the block of the current layout again (the end of a viewport).
    void selectLayoutBlock();
    // The sheet's reset: the block and the groups are released.
    void reset() noexcept;

    // Appends the entity to the current block and gives it the rendition's
    // group, hyperlinks, colour, visibility, linetype, lineweight and layer.
    WzDbObjectId applyW2dProperties(WzDbEntity* pEntity, const DwfKit::DwfKitRendition& rendition);
    // The colour of an entity drawn with the rendition.
    WzCmColor colorFor(const DwfKit::DwfKitRendition& rendition) const;
    // A hatch of the rendition's fill pattern, appended with its properties;
    // null when the import may make no more entities.
    WzSmartPtr<WzDbHatch> hatchForFillPattern(const DwfKit::DwfKitRendition& rendition);
    // The W2D layer opcode: the number's layer becomes current (made when new).
    void selectW2dLayer(std::int32_t number, const std::u16string& name);
    // CLAYER becomes the layer the stream chose last.
    void storeCurrentLayer();
    // The W2D object node: -1 joins no group, else the number's group (made
    // when new).
    void selectObjectNodeGroup(std::int32_t number, const std::u16string& name);

    DwfImporter& importer() const noexcept { return m_importer; }

private:
    // The first number from `from` up that no search for a "Node" name has
    // found taken.
    std::int64_t firstUntriedNodeNumber(std::int64_t from);

    DwfImporter& m_importer;
    // A number tried for a "Node" name to a number above it; those between
    // were all taken.
    std::map<std::int64_t, std::int64_t> m_nodeNumberSkips;
    bool m_groupLimitWarned = false;
};

// Hundredths of a millimetre for a W2D line weight (logical units).
int w2dLineWeight(std::int64_t weight) noexcept;
// The text with each of | < > / * ? = ' " : ; , replaced by _.
std::u16string w2dSanitizeName(const std::u16string& text);

} // namespace HV_DWF_IMPORT
