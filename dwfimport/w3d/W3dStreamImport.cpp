// A 3D model section's W3D stream: segments, their attributes, includes,
// cameras and views. Geometry is made by the geometry handlers.

#include "dwfimport/w3d/W3dStreamImport.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "database/blockref/WzDbBlockReference.h"
#include "database/registry/WzDbClassTree.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbViewTableRecord.h"
#include "database/symboltables/WzDbViewportTableRecord.h"
#include "dwfimport/DwfImportResult.h"
#include "dwfimport/DwfImporter.h"
#include "dwfimport/DwfProgress.h"
#include "dwfimport/DwfProgressMonitor.h"
#include "dwfimport/toolkit/DwfKitError.h"
#include "dwfimport/toolkit/DwfKitSection.h"
#include "dwfimport/toolkit/W3dKitEvent.h"
#include "dwfimport/w2d/W2dFontTable.h"
#include "runtime/errors/WzError.h"
#include "runtime/text/WzCodePage.h"

namespace HV_DWF_IMPORT {
namespace {

using DwfKit::W3dKitEvent;
using DwfKit::W3dOpcode;

// Block names, include targets, fonts and views are all decoded here, in the system code page, so
// an include finds its segment only because both names went through the same conversion.
WzString w3dName(const std::string& bytes)
{
    return WzString(bytes.c_str(), static_cast<int>(bytes.size()), kCodePageSystem);
}

// A key is a plain copy of the string's UTF-16 units, so segment lookups compare exactly: names
// that differ only in case are two segments.
std::u16string w3dKey(const WzString& s) { return std::u16string(s.chars(), static_cast<std::size_t>(s.getLength())); }

// An empty list passes; the handlers that need a given count of numbers test that for themselves.
bool w3dFinite(const std::vector<float>& values)
{
    for (float v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

// Entries of a modelling matrix beyond this would carry the stream's float
// points towards the end of the finite numbers.
constexpr double kW3dMatrixLimit = 1e100;

// Tests the accumulated matrix, not the single one from the stream. With entries held to 1e100, a
// product of three is at most 1e300 and the six terms of the determinant at most 6e300, so the
// determinant cannot overflow. isnormal then turns away zero and values so small that they have
// lost precision.
bool w3dUsableMatrix(const WzGeMatrix3d& m)
{
    for (const auto& row : m.entry)
        for (double v : row)
            if (!std::isfinite(v) || std::fabs(v) > kW3dMatrixLimit) return false;
    const double det = m.entry[0][0] * (m.entry[1][1] * m.entry[2][2] - m.entry[1][2] * m.entry[2][1]) -
                       m.entry[0][1] * (m.entry[1][0] * m.entry[2][2] - m.entry[1][2] * m.entry[2][0]) +
                       m.entry[0][2] * (m.entry[1][0] * m.entry[2][1] - m.entry[1][1] * m.entry[2][0]);
    return std::isnormal(det) && !m.isSingular();
}

// Stream coordinates (Y up) to the drawing's (Z up): (x, y, z) -> (x, -z, y).
WzGeMatrix3d w3dYUpToZUp()
{
    // The three vectors are the images of the stream's X, Y and Z axes. The point (1, 2, 3)
    // becomes 1*(1, 0, 0) + 2*(0, 0, 1) + 3*(0, -1, 0) = (1, -3, 2).
    WzGeMatrix3d m;
    m.setCoordSystem(WzGePoint3d(0, 0, 0), WzGeVector3d(1, 0, 0), WzGeVector3d(0, 0, 1), WzGeVector3d(0, -1, 0));
    return m;
}

void w3dExplodeAndTransform(WzDbBlockTableRecord* pBlock, WzDbEntity* pEntity, const WzGeMatrix3d& m, int depth);

// The segment's entities take its accumulated matrix, once, when it closes
// (a matrix comes after some of them); a reference that cannot take it is
// replaced by its transformed pieces.
void w3dPlaceSegment(W3dSegment& segment)
{
    // The list leaves the segment before anything is transformed, so an error part way through
    // cannot lead to a second call that moves the same entities twice.
    const std::vector<WzDbObjectId> ids = std::move(segment.entityIds);
    segment.entityIds.clear();
    if (ids.empty()) return;
    const WzDbBlockTableRecordPtr pBlock =
        checkedCast<WzDbBlockTableRecord>(segment.blockId.openOrThrow(WzDb::kForWrite).get());
    for (const WzDbObjectId& id : ids)
    {
        WzDbObjectPtr pObject;
        if (id.openObject(pObject, WzDb::kForWrite) != eOk) continue;
        auto* pEntity = dynamic_cast<WzDbEntity*>(pObject.get());
        if (!pEntity || pEntity->isErased()) continue;
        // Only a block reference that refuses the matrix is broken up; another entity that refuses
        // it stays as it was drawn.
        if (pEntity->transformBy(segment.modelMatrix) != eOk && dynamic_cast<WzDbBlockReference*>(pEntity))
            w3dExplodeAndTransform(pBlock.get(), pEntity, segment.modelMatrix, 0);
    }
}

// Holds the state of one stream between events, which is just the name numbers. The stack of open
// segments and the map that owns their records belong to the importer, where the geometry code
// reaches them too.
class W3dStreamRead
{
public:
    explicit W3dStreamRead(DwfImporter& importer) : m_importer(importer) {}

    // False ends the stream; `why` then says what was wrong.
    bool handle(const W3dKitEvent& event, const char*& why);

private:
    bool openSegment(const W3dKitEvent& event, const char*& why);
    void includeSegment(const W3dKitEvent& event);
    bool modellingMatrix(const W3dKitEvent& event);
    void textFont(const W3dKitEvent& event);
    void camera(const W3dKitEvent& event);

    DwfImporter& m_importer;
    // The last number given to a block of each segment name used twice.
    std::map<std::u16string, int> m_nameNumbers;
};

// Two kinds of failure leave here. A false return means the stream can no longer be trusted and
// ends the read, so each such path sets the reason first; a WzError passes through to
// importW3dSection, which drops this one event and goes on.
bool W3dStreamRead::handle(const W3dKitEvent& event, const char*& why)
{
    if (!w3dFinite(event.points) || !w3dFinite(event.values))
    {
        why = "it holds a number that is not finite";
        return false;
    }
    // Opening comes before the test for a current segment, since the first segment of a stream has
    // none around it.
    if (event.opcode == W3dOpcode::kOpenSegment) return openSegment(event, why);
    W3dSegment* pSegment = m_importer.currentSegment();
    // What needs a segment while none is open changes nothing.
    if (!pSegment) return true;
    switch (event.opcode)
    {
    case W3dOpcode::kCloseSegment:
        // Popped before it is placed, so that if placing throws, the closing loop in
        // importW3dSection does not meet the segment again. The pointer stays good because the
        // importer's segment map owns the record, not the stack.
        m_importer.openSegments.pop_back();
        w3dPlaceSegment(*pSegment);
        return true;
    case W3dOpcode::kIncludeSegment:
    // Both opcodes end as a reference to the named segment's block.
    case W3dOpcode::kStyleSegment: includeSegment(event); return true;
    case W3dOpcode::kColorRgb:
    {
        if (event.values.size() < 3)
        {
            why = "its colour is cut short";
            return false;
        }
        // Scales 0..1 to 0..255 and clamps before the cast, because converting a float outside the
        // byte's range is undefined. The fraction is cut off: 0.5 gives 127.5 and then 127, while
        // 1.2 gives 306 and then 255.
        auto channel = [&](std::size_t i) {
            const float v = event.values[i] * 255.0f;
            return static_cast<std::uint8_t>(v <= 0.0f ? 0.0f : v >= 255.0f ? 255.0f : v);
        };
        pSegment->color.setRGB(channel(0), channel(1), channel(2));
        // Bits are added to those inherited or set earlier, so 0x01 followed by 0x04 leaves 0x05.
        // The visibility masks below are replaced instead.
        pSegment->colorMask |= static_cast<std::uint32_t>(event.integerAt(0));
        return true;
    }
    case W3dOpcode::kVisibility:
        pSegment->visibilityMask = static_cast<std::uint32_t>(event.integerAt(0));
        pSegment->visibilityValue = static_cast<std::uint32_t>(event.integerAt(1));
        return true;
    case W3dOpcode::kModellingMatrix:
        // modellingMatrix reads indices 0 to 15 with no check of its own, so the count has to be
        // settled here.
        if (event.values.size() != 16)
        {
            why = "its matrix is not 16 numbers";
            return false;
        }
        if (!modellingMatrix(event))
        {
            why = "its matrix is singular or too large";
            return false;
        }
        return true;
    case W3dOpcode::kTextFont: textFont(event); return true;
    case W3dOpcode::kCamera:
    case W3dOpcode::kView:
        // Nine numbers are three points, of which camera reads the first two as position and
        // target; the two values it needs are width and height.
        if (event.points.size() != 9 || event.values.size() < 2)
        {
            why = "its camera is cut short";
            return false;
        }
        camera(event);
        return true;
    default: break;
    }
    // Every opcode not named above is offered to the geometry handler. The comma expression sets
    // the reason and then yields false.
    return w3dGeometryHandler(m_importer, event) ? true : (why = "its geometry does not agree with its counts", false);
}

bool W3dStreamRead::openSegment(const W3dKitEvent& event, const char*& why)
{
    // Tested before a block is made, so a refused segment leaves nothing in the drawing.
    if (m_importer.openSegments.size() >= kW3dMaxNesting)
    {
        why = "its segments nest too deep";
        return false;
    }
    if (!m_importer.takeRecord()) return true;
    WzDbDatabase* pDb = m_importer.database.get();
    // The stream's own spelling is kept for the segment map, while the block gets a cleaned one:
    // segment "a/b" owns block "a_b" but is still included as "a/b".
    const WzString name = w3dName(event.name);
    WzString blockName = name;
    blockName.replace(u'/', u'_');
    blockName.replace(u'\\', u'_');
    blockName.replace(u'?', u'_');
    if (blockName.isEmpty()) blockName = WzString(u"*U");
    const WzSmartPtr<WzDbBlockTable> pTable =
        checkedCast<WzDbBlockTable>(pDb->blockTableId().openOrThrow(WzDb::kForWrite).get());
    // A name the table holds already (a second segment of one name) takes
    // the first free numbered one.
    if (blockName != WzString(u"*U") && pTable->has(blockName))
    {
        // Searched from above the numbers taken before for the name.
        const WzString base = blockName;
        // A reference into the map, so the increment below is remembered. With "Part" in the
        // table, the next two segments of that name become "Part1" and "Part2", the second search
        // starting at 2. The table is still asked each time, as a numbered name may be taken
        // already.
        int& n = m_nameNumbers[w3dKey(base)];
        do
            blockName = base + WzString().format(u"%d", ++n);
        while (pTable->has(blockName));
    }
    WzSmartPtr<WzDbBlockTableRecord> pBlock = WzDbBlockTableRecord::createObject();
    // Characters other than the three replaced above may still be refused; such a block becomes
    // anonymous rather than losing the segment.
    try
    {
        pBlock->setName(blockName);
    }
    catch (const WzError&)
    {
        pBlock->setName(WzString(u"*U"));
    }
    const WzDbObjectId blockId = pTable->add(pBlock.get());
    W3dSegment* pParent = m_importer.currentSegment();
    // A segment without a name is known by its block's name, read after the block has joined the
    // table.
    std::u16string key = w3dKey(name.isEmpty() ? pBlock->getName() : name);
    // A segment opened inside one of its own name keeps the open one's
    // record (its block and attributes are still in use) and is known by
    // its block's name.
    const auto open = m_importer.segments.find(key);
    if (open != m_importer.segments.end() &&
        std::find(m_importer.openSegments.begin(), m_importer.openSegments.end(), open->second.get()) !=
            m_importer.openSegments.end())
        key = w3dKey(pBlock->getName());
    std::unique_ptr<W3dSegment>& pRecord = m_importer.segments[key];
    // A closed segment's record is reused in place for a new one of the same name, so later
    // includes of that name get the newest block. References made earlier hold the older block's
    // id and are not affected.
    if (!pRecord) pRecord = std::make_unique<W3dSegment>();
    // The parent's attributes, a list of its own.
    W3dSegment fresh;
    // Copied as they stand at this moment: what the child changes later does not reach the parent,
    // and its matrices multiply onto the parent's accumulated one.
    if (pParent)
    {
        fresh.modelMatrix = pParent->modelMatrix;
        fresh.textHeight = pParent->textHeight;
        fresh.color = pParent->color;
        fresh.colorMask = pParent->colorMask;
        fresh.visibilityMask = pParent->visibilityMask;
        fresh.visibilityValue = pParent->visibilityValue;
    }
    fresh.parent = pParent;
    fresh.blockId = blockId;
    *pRecord = std::move(fresh);
    m_importer.openSegments.push_back(pRecord.get());
    // Library segments get no reference, so their contents show only where an include draws them.
    // A name such as "?Include Library/Bolt" has become "_Include Library_Bolt" by now. The
    // segment is already recorded and open, so its geometry is collected and includes can find it.
    const std::u16string sanitized = w3dKey(blockName);
    if (sanitized.rfind(u"_Include Library_", 0) == 0 || sanitized.rfind(u"_Style Library_", 0) == 0) return true;

    WzSmartPtr<WzDbBlockReference> pRef = WzDbBlockReference::createObject();
    pRef->setBlockTableRecord(blockId);
    const WzDbObjectId ownerId = pParent ? pParent->blockId : pDb->modelSpaceBlockId();
    const WzDbBlockTableRecordPtr pOwner = checkedCast<WzDbBlockTableRecord>(ownerId.openOrThrow(WzDb::kForWrite).get());
    // Appended directly and not listed in the parent's entityIds. The child's entities already
    // carry the parent's matrix through the copy above, and listing the reference would apply it a
    // second time.
    pOwner->appendEntity(pRef.get());
    // Only an outermost reference turns the axes; nested blocks lie inside it and are turned along
    // with it.
    if (!pParent) pRef->setBlockTransform(w3dYUpToZUp());
    return true;
}

void W3dStreamRead::includeSegment(const W3dKitEvent& event)
{
    // Only segments opened earlier in the stream can be found; an unknown name adds nothing and
    // gives no warning.
    const auto found = m_importer.segments.find(w3dKey(w3dName(event.name)));
    if (found == m_importer.segments.end()) return;
    const W3dSegment* pTarget = found->second.get();
    // A segment on the open path would hold itself.
    for (const W3dSegment* pOpen : m_importer.openSegments)
        if (pOpen == pTarget)
        {
            m_importer.warn(WzString(u"a W3D segment includes a segment it lies in; the include is skipped"));
            return;
        }
    if (!m_importer.takeRecord()) return;
    WzSmartPtr<WzDbBlockReference> pRef = WzDbBlockReference::createObject();
    pRef->setBlockTableRecord(pTarget->blockId);
    // Unlike the reference made in openSegment, this one is listed in entityIds, so it takes the
    // including segment's matrix at closing. kW3dNone matches no mask bit, so neither colour nor
    // visibility is set on it.
    appendW3dEntity(m_importer, pRef.get(), kW3dNone);
}

// Puts the pieces into the same block, transforms each, and breaks up again those that refuse. The
// depth bound ends the recursion: at depth 16 nothing is exploded, the list stays empty and the
// entity is simply erased.
void w3dExplodeAndTransform(WzDbBlockTableRecord* pBlock, WzDbEntity* pEntity, const WzGeMatrix3d& m, int depth)
{
    WzDbObjectIdArray ids;
    if (depth < 16) pEntity->explodeToBlock(pBlock, &ids);
    for (const WzDbObjectId& id : ids)
    {
        WzDbObjectPtr pObject;
        if (id.openObject(pObject, WzDb::kForWrite) != eOk) continue;
        auto* pPiece = dynamic_cast<WzDbEntity*>(pObject.get());
        if (!pPiece || pPiece->isErased()) continue;
        if (pPiece->transformBy(m) != eOk) w3dExplodeAndTransform(pBlock, pPiece, m, depth + 1);
    }
    // The original goes last, after its pieces have been made from it, or it would be drawn along
    // with them.
    pEntity->erase();
}

bool W3dStreamRead::modellingMatrix(const W3dKitEvent& event)
{
    W3dSegment* pSegment = m_importer.currentSegment();
    WzGeMatrix3d m;
    // The stream's numbers are read column by column: index 4*c + r fills row r, column c, so
    // numbers 12, 13 and 14 land in the last column as the translation.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m.entry[r][c] = double(event.values[std::size_t(4 * c + r)]);
    const WzGeMatrix3d previous = pSegment->modelMatrix;
    // The new matrix acts on a point first and the earlier ones after it. With a shift of 10 in
    // place and a scale of 2 arriving, x = 1 becomes 2 and then 12; the other order would give 22.
    const WzGeMatrix3d accumulated = previous * m;
    // A matrix that flattens space or whose products leave the finite
    // numbers would put the entities' points there.
    if (!w3dUsableMatrix(accumulated)) return false;
    // The segment's entities, those so far included, take it when the
    // segment closes.
    pSegment->modelMatrix = accumulated;
    return true;
}

// The mask says which fields the event sets; the others keep the defaults of a new font. The font
// goes to the importer's table, while the height stays with the segment and is inherited by
// segments opened inside it.
void W3dStreamRead::textFont(const W3dKitEvent& event)
{
    W3dSegment* pSegment = m_importer.currentSegment();
    const auto mask = static_cast<std::uint32_t>(event.integerAt(0));
    DwfKit::DwfKitFont font;
    if (mask & 0x0001) font.name = w3dKey(w3dName(event.name));
    // A full turn is 65536 steps, so 90 degrees gives 16384. The step through a signed integer
    // lets a negative angle wrap: -90 gives -16384, which becomes 49152.
    if (mask & 0x0010) font.rotation = static_cast<std::uint16_t>(static_cast<std::int64_t>(float(event.valueAt(1) / 360.0f * 65536.0f)));
    // Widths are kept in 1024ths: 1.5 gives 1536.
    if (mask & 0x0040) font.widthScale = static_cast<std::int64_t>(double(event.valueAt(2)) * 1024.0);
    if (mask & 0x0100) font.spacing = static_cast<std::int64_t>(double(event.valueAt(3)) * 1024.0 + 1.0);
    if (mask & 0x0800) font.flags |= 0x0008;
    if (mask & 0x0400) font.flags |= 0x4000;
    if (mask & 0x2000) font.flags |= 0x0010;
    m_importer.fontTable.selectW2dFont(m_importer, font);
    if (mask & 0x0002)
    {
        const double size = double(event.valueAt(0));
        // A negative size leaves the height in force unchanged; zero is accepted.
        if (size >= 0.0) pSegment->textHeight = size;
    }
}

void W3dStreamRead::camera(const W3dKitEvent& event)
{
    auto point = [&](std::size_t i) {
        return WzGeVector3d(event.points[3 * i], event.points[3 * i + 1], event.points[3 * i + 2]);
    };
    const WzGeVector3d position = point(0), target = point(1);
    const double width = event.valueAt(0), height = event.valueAt(1);
    WzGeVector3d direction = position - target;
    WzDbDatabase* pDb = m_importer.database.get();
    WzSmartPtr<WzDbAbstractViewTableRecord> pRecord;
    // A camera changes the active viewport's record that the drawing already has; a view goes into
    // the view table under its own name.
    if (event.opcode == W3dOpcode::kCamera)
    {
        const WzSmartPtr<WzDbSymbolTable> pTable =
            checkedCast<WzDbSymbolTable>(pDb->viewportTableId().openOrThrow(WzDb::kForWrite).get());
        const WzDbObjectId activeId = pTable->getAt(WzString(u"*Active"));
        if (activeId.isNull()) return;
        pRecord = checkedCast<WzDbAbstractViewTableRecord>(activeId.openOrThrow(WzDb::kForWrite).get());
        direction = WzGeVector3d(direction.x, -direction.z, direction.y);
    }
    else
    {
        const WzString name = w3dName(event.name);
        if (name.isEmpty()) return;
        const WzSmartPtr<WzDbSymbolTable> pTable =
            checkedCast<WzDbSymbolTable>(pDb->viewTableId().openOrThrow(WzDb::kForWrite).get());
        if (pTable->has(name))
        {
            // A view of a known name overwrites the record, so the last one in the stream wins,
            // and no new record is counted.
            pRecord = checkedCast<WzDbAbstractViewTableRecord>(pTable->getAt(name).openOrThrow(WzDb::kForWrite).get());
        }
        else
        {
            if (!m_importer.takeRecord()) return;
            WzSmartPtr<WzDbViewTableRecord> pView = checkedCast<WzDbViewTableRecord>(wzDbCreate_AcDbViewTableRecord().get());
            try
            {
                pView->setName(name);
            }
            catch (const WzError&)
            {
                m_importer.warn(WzString(u"a W3D view has a name no view may have; it is skipped"));
                return;
            }
            pTable->add(pView.get());
            pRecord = WzSmartPtr<WzDbAbstractViewTableRecord>(pView.get());
        }
    }
    // A view of no direction or size cannot be shown.
    if (direction.length() < 1e-12 || !(width > 0.0) || !(height > 0.0))
    {
        m_importer.warn(WzString(u"a W3D camera has no direction or size; it is skipped"));
        return;
    }
    pRecord->setTarget(WzGePoint3d(target.x, target.y, target.z));
    pRecord->setViewDirection(direction);
    pRecord->setWidth(width);
    pRecord->setHeight(height);
    // The centre lies at the origin of the view plane, which puts the target in the middle of the
    // view.
    pRecord->setCenterPoint(WzGePoint2d(0.0, 0.0));
    pRecord->setPerspectiveEnabled(event.integerAt(0) == 1);
}

} // namespace

// Needs an open segment and does not test for one; handle ensures it by returning before the
// geometry handler when none is open.
void w3dAppendToSegment(DwfImporter& importer, WzDbEntity* pEntity)
{
    W3dSegment* pSegment = importer.currentSegment();
    const WzDbBlockTableRecordPtr pBlock =
        checkedCast<WzDbBlockTableRecord>(pSegment->blockId.openOrThrow(WzDb::kForWrite).get());
    // The entity goes in with its stream coordinates, and its id is noted so that w3dPlaceSegment
    // can apply the matrix later. An entity appended without this would miss it.
    pSegment->entityIds.push_back(pBlock->appendEntity(pEntity));
}

void w3dFinishEntity(DwfImporter& importer, WzDbEntity* pEntity, std::uint32_t kind)
{
    W3dSegment* pSegment = importer.currentSegment();
    if (kind & pSegment->colorMask) pEntity->setColor(pSegment->color, true);
    // The mask picks the kinds that are set at all and the value says which of them show. With
    // mask 0x05 and value 0x01, faces get 0 (visible), lines get 1 (hidden) and text is left
    // alone.
    if (kind & pSegment->visibilityMask)
        pEntity->setVisibility((kind & pSegment->visibilityValue) ? 0 : 1, true);
}

void appendW3dEntity(DwfImporter& importer, WzDbEntity* pEntity, std::uint32_t kind)
{
    w3dAppendToSegment(importer, pEntity);
    w3dFinishEntity(importer, pEntity, kind);
}

std::int32_t importW3dSection(DwfImporter& importer, const DwfKit::DwfKitSection* pSection, DwfProgress& progress,
                              std::int32_t sheets)
{
    if (!pSection) return importBadFile;
    try
    {
        pSection->readDescriptor();
    }
    catch (const DwfKit::DwfKitError&)
    {
        // The model is read with what the section itself holds.
    }
    const std::vector<const DwfKit::DwfKitResource*> resources = pSection->resourcesByRole(DwfKit::kRoleGraphics3d);
    // Only the first 3D graphics resource is read, and it must be of the graphic class.
    if (resources.empty() || resources.front()->resourceClass != DwfKit::DwfKitResource::kGraphic) return importBadFile;
    const DwfKit::DwfKitResource& resource = *resources.front();
    if (resource.mimeType == DwfKit::kMimeW3dUnreadable) return importUnreadableStream;
    if (!resource.w3dEvents) return importOk;

    DwfProgress modelProgress = progress;
    DwfProgressMonitor monitor(resource.w3dEvents->size(), sheets, modelProgress);
    W3dStreamRead read(importer);
    std::size_t position = 0;
    for (const W3dKitEvent& event : *resource.w3dEvents)
    {
        // Counted from 1 and before handling, so the position in the damage warning includes
        // events that were skipped.
        ++position;
        monitor.notify(1);
        const char* why = "";
        bool ok = false;
        try
        {
            ok = read.handle(event, why);
        }
        catch (const WzError& e)
        {
            // One bad entity is skipped; the read goes on.
            importer.warn(WzString().format(u"a W3D %hs is skipped: ", DwfKit::w3dOpcodeText(event.opcode)) +
                          e.description());
            continue;
        }
        if (!ok)
        {
            importer.warn(WzString().format(u"the W3D stream is damaged at opcode %llu (%hs): %hs; what came before "
                                            u"it is kept",
                                            static_cast<unsigned long long>(position),
                                            DwfKit::w3dOpcodeText(event.opcode), why));
            // Leaves only the event loop: the segments still open are placed below, so the
            // entities read before the damage get their matrices.
            break;
        }
    }
    // Segments the stream left open take their matrices as if closed.
    while (!importer.openSegments.empty())
    {
        W3dSegment* pSegment = importer.openSegments.back();
        // Popped before placing, so the loop comes to an end even when placing throws.
        importer.openSegments.pop_back();
        try
        {
            w3dPlaceSegment(*pSegment);
        }
        catch (const WzError& e)
        {
            importer.warn(WzString(u"the entities of a W3D segment keep their stream coordinates: ") + e.description());
        }
    }
    // The last text font's style becomes TEXTSTYLE, as after a W2D stream.
    importer.fontTable.storeCurrentStyle(importer);
    // A damaged stream also ends here; the caller learns of it through the warnings, not the
    // result.
    return importOk;
}

} // namespace HV_DWF_IMPORT
