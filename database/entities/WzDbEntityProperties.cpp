// The entity's common properties: getters, setters, visibility with its undo
// records, and the entity-link pair of older files.

#include "database/curves/WzEntityContainer.h"
#include "database/entities/WzDbEntity.h"
#include "database/entities/WzDbEntityResolvers.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/objects/WzDbColor.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableLookup.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "database/undo/WzDbUndoFiler.h"
#include "runtime/errors/WzError.h"
#include "runtime/host/WzMutex.h"

namespace
{
// Does no open check, so it suits callers that have checked already or need none. The unchecked
// cast holds because the argument is an entity, whose record is a WzDbEntityImpl.
WzDbEntityImpl* entityImpl(const WzDbEntity* pEntity) noexcept
{
    return static_cast<WzDbEntityImpl*>(WzDbObjectImpl::getImpl(pEntity));
}

// Gives a writable record even though the entity is const and open for read. Getters must not
// change it; subSetVisibility and setHiddenFlag fetch it this way and ask for write access before
// they write.
WzDbEntityImpl* readImpl(const WzDbEntity* pEntity)
{
    return static_cast<WzDbEntityImpl*>(pEntity->requireReadOpen());
}

WzDbEntityImpl* writeImpl(const WzDbEntity* pEntity)
{
    // The check runs before the record is handed out, so a setter cannot reach a field ahead of
    // it.
    pEntity->requireWriteOpen();
    return entityImpl(pEntity);
}

// The owned entities a setter reaches with doSubents; null for plain entities.
WzEntityContainer* subentitiesOf(const WzDbEntity* pEntity, bool doSubents) noexcept
{
    // Null covers both cases, doSubents being false and the entity owning nothing, so each setter
    // needs a single test.
    return doSubents ? entityImpl(pEntity)->entityContainer() : nullptr;
}

// A layer whose name begins with "*" is hidden.
bool isHiddenLayer(const WzDbObjectId& id)
{
    // No layer counts as not hidden. The length is tested before the first character is read, as a
    // name can be empty. For example, "*A" is hidden and "A*" is not.
    if (id.isNull()) return false;
    const WzString name = symbolRecordName(id);
    return name.getLength() > 0 && name.chars()[0] == u'*';
}
} // namespace

// --- implementation record ---------------------------------------------------------

WzDbObjectId WzDbEntityImpl::layerId()
{
    if (!m_layerId.isNull()) return m_layerId;
    if (!m_pDatabase) return WzDbObjectId();
    // An entity without a layer of its own answers with layer zero of its database.
    const WzDbObjectId id = m_pDatabase->impl()->m_layerZeroId;
    // Workers drawing one entity share it open for read: the default is kept
    // only while one thread works.
    if (id.resolvedDatabase() == m_pDatabase && globalThreadCounter().count() < 2) m_layerId = id;
    // The answer is the same whether or not it was kept; if not, the next call looks it up again.
    return id;
}

void WzDbEntityImpl::setLayerId(const WzDbObjectId& id)
{
    m_layerId = id;
    // An entity without a database takes that of its layer, which lets the setters by name work
    // afterwards. A database already set is not replaced.
    if (!m_pDatabase) m_pDatabase = id.resolvedDatabase();
}

void WzDbEntityImpl::setEntityLinks(const WzDbObjectId& previous, const WzDbObjectId& next)
{
    if (previous.isNull() && next.isNull())
    {
        // Two null links are stored as no pair at all, so an entity without links carries no extra
        // allocation. The getters then answer null ids.
        shareEntityLinks(nullptr);
        return;
    }
    // A reference to the slot itself, so the pair made on the next line lands in the entity's
    // rarely used data. An existing pair is written in place, and whoever shares it sees the new
    // links.
    std::shared_ptr<std::pair<WzDbObjectId, WzDbObjectId>>& links = editRare().m_pEntityLinks;
    if (!links) links = std::make_shared<std::pair<WzDbObjectId, WzDbObjectId>>();
    links->first = previous;
    links->second = next;
}

// --- setters ------------------------------------------------------------------------

WzResult WzDbEntity::setColor(const WzCmColor& color, bool doSubents)
{
    WzDbEntityImpl* pImpl = writeImpl(this);
    pImpl->m_entityColor = WzCmEntityColor(color.color());
    pImpl->m_setFlags |= WzDbEntityImpl::kColorSet;
    // The old colour-book reference has to go first, because color() prefers it to the entity's
    // own colour and would go on answering with the old one.
    pImpl->m_colorBookColorId.setNull();
    // A named colour refers to its colour-book object when the drawing holds
    // one of that name and colour.
    if (!color.colorName().isEmpty() && pImpl->m_pDatabase)
        resolveColorBookColor(pImpl, pImpl->m_pDatabase, color.dxfBookColorName());
    if (WzEntityContainer* pList = subentitiesOf(this, doSubents)) pList->setColor(color);
    return eOk;
}

WzCmEntityColor WzDbEntity::color() const
{
    const WzDbEntityImpl* pImpl = readImpl(this);
    if (!pImpl->m_colorBookColorId.isNull())
    {
        // A colour-book id that names no colour object does not stop the
        // drawing: the entity's own colour stands.
        const WzSmartPtr<WzDbColor> pColor = tryCast<WzDbColor>(pImpl->m_colorBookColorId.open().get());
        // The object's colour is read on each call, so a change to the colour object shows without
        // touching the entity. colorIndex() does not look here and answers from the entity's own
        // colour.
        if (pColor) return pColor->entityColor();
    }
    return pImpl->m_entityColor;
}

WzResult WzDbEntity::setColorIndex(std::uint16_t index, bool doSubents)
{
    // Accepts 0 to 257; 258 throws. The test comes before the write check, so a refused index
    // changes nothing.
    if (index > 257) throw WzError(eInvalidInput);
    WzDbEntityImpl* pImpl = writeImpl(this);
    pImpl->m_setFlags |= WzDbEntityImpl::kColorSet;
    pImpl->m_entityColor.setColorIndex(index);
    pImpl->m_colorBookColorId.setNull();
    if (WzEntityContainer* pList = subentitiesOf(this, doSubents)) pList->setColorIndex(index);
    return eOk;
}

WzResult WzDbEntity::setColorId(const WzDbObjectId& colorId, bool doSubents)
{
    WzDbEntityImpl* pImpl = writeImpl(this);
    pImpl->m_setFlags |= WzDbEntityImpl::kColorSet;
    pImpl->m_colorBookColorId = colorId;
    // A null id drops the colour-book reference and leaves the entity's own colour as it was.
    if (!colorId.isNull())
    {
        const WzSmartPtr<WzDbColor> pColor = tryCast<WzDbColor>(colorId.openOrThrow().get());
        if (!pColor) throw WzError(eNotThatKindOfClass);
        // A copy of the book colour is kept in the entity, so color() still has an answer if the
        // object cannot be opened later.
        pImpl->m_entityColor = pColor->entityColor();
    }
    if (WzEntityContainer* pList = subentitiesOf(this, doSubents)) pList->setColorId(colorId);
    return eOk;
}

WzResult WzDbEntity::setTransparency(std::uint32_t transparency, bool doSubents)
{
    WzDbEntityImpl* pImpl = writeImpl(this);
    pImpl->m_setFlags |= WzDbEntityImpl::kTransparencySet;
    pImpl->m_transparency = transparency;
    if (WzEntityContainer* pList = subentitiesOf(this, doSubents)) pList->setTransparency(transparency);
    return eOk;
}

WzResult WzDbEntity::setPlotStyleName(int type, const WzDbObjectId& id, bool doSubents)
{
    WzDbEntityImpl* pImpl = writeImpl(this);
    // In mode 1 the call is refused before the entity or its owned entities are changed. An entity
    // without a database has no mode to test and goes on.
    if (WzDbDatabase* pDb = pImpl->m_pDatabase)
        if (pDb->impl()->m_PSTYLEMODE == 1) return ePlotStyleInColorDependentMode;
    pImpl->m_setFlags |= WzDbEntityImpl::kPlotStyleSet;
    pImpl->m_plotStyleNameType = std::int8_t(type);
    // The id is stored for type 3 alone. With another type the former id stays in place, so
    // plotStyleNameId() has meaning only together with plotStyleNameType().
    if (type == 3) pImpl->m_plotStyleNameId = id;
    if (WzEntityContainer* pList = subentitiesOf(this, doSubents)) pList->setPlotStyleName(type, id);
    return eOk;
}

WzResult WzDbEntity::setLayer(const WzDbObjectId& layerId, bool doSubents, bool allowHidden)
{
    if (!allowHidden)
    {
        const WzDbEntityImpl* pImpl = readImpl(this);
        // Tests both the layer left and the layer entered, so an entity on a hidden layer cannot
        // be moved off it unless allowHidden is true. The stored id is read directly, without the
        // fallback to layer zero.
        if (isHiddenLayer(pImpl->m_layerId) || isHiddenLayer(layerId)) return eHiddenLayerNotAllowed;
    }
    writeImpl(this)->setLayerId(layerId);
    if (WzEntityContainer* pList = subentitiesOf(this, doSubents)) pList->setLayer(layerId);
    return eOk;
}

WzResult WzDbEntity::setLayer(const WzString& name, bool doSubents, bool allowHidden)
{
    WzDbDatabase* pDb = readImpl(this)->m_pDatabase;
    if (!pDb) return eNoDatabase;
    const WzDbObjectId id = findSymbolRecord(pDb->layerTableId(), name);
    if (id.isNull()) return eKeyNotFound;
    // Hands over to the form by id, so the hidden layer rule holds for names as well.
    return setLayer(id, doSubents, allowHidden);
}

WzResult WzDbEntity::setLinetype(const WzDbObjectId& linetypeId, bool doSubents)
{
    writeImpl(this)->setLinetypeId(linetypeId);
    if (WzEntityContainer* pList = subentitiesOf(this, doSubents)) pList->setLinetype(linetypeId);
    return eOk;
}

WzResult WzDbEntity::setLinetype(const WzString& name, bool doSubents)
{
    WzDbDatabase* pDb = readImpl(this)->m_pDatabase;
    // Unlike setLayer by name, which returns a status for a missing database or record, this form
    // throws for both, and callers have to catch.
    if (!pDb) throw WzError(eNoDatabase);
    const WzDbObjectId id = findSymbolRecord(pDb->linetypeTableId(), name);
    if (id.isNull()) throw WzError(eInvalidSymbolTableName);
    return setLinetype(id, doSubents);
}

WzResult WzDbEntity::setMaterial(const WzDbObjectId& materialId, bool doSubents)
{
    WzDbEntityImpl* pImpl = writeImpl(this);
    pImpl->m_materialId = materialId;
    // A null material means by layer. The mode is set along with the id so that the two agree.
    pImpl->setMaterialMode(materialId.isNull() ? WzDbEntityImpl::kMaterialByLayer : WzDbEntityImpl::kMaterialNone);
    if (!pImpl->m_pDatabase) pImpl->m_pDatabase = materialId.resolvedDatabase();
    if (WzEntityContainer* pList = subentitiesOf(this, doSubents)) pList->setMaterial(materialId);
    return eOk;
}

WzResult WzDbEntity::setVisualStyle(const WzDbObjectId& id, int index, bool doSubents)
{
    // There are three slots, 0 to 2. A bad index gives a status here, while visualStyleId()
    // throws.
    if (index < 0 || index > 2) return eInvalidIndex;
    writeImpl(this)->setVisualStyleId(index, id);
    if (WzEntityContainer* pList = subentitiesOf(this, doSubents)) pList->setVisualStyle(id, index);
    return eOk;
}

WzResult WzDbEntity::setLinetypeScale(double scale, bool doSubents)
{
    WzDbEntityImpl* pImpl = writeImpl(this);
    pImpl->m_setFlags |= WzDbEntityImpl::kLinetypeScaleSet;
    pImpl->m_linetypeScale = scale;
    if (WzEntityContainer* pList = subentitiesOf(this, doSubents)) pList->setLinetypeScale(scale);
    return eOk;
}

WzResult WzDbEntity::setLineWeight(int lineweight, bool doSubents)
{
    WzDbEntityImpl* pImpl = writeImpl(this);
    pImpl->m_setFlags |= WzDbEntityImpl::kLineweightSet;
    // Stored as a one-byte index, which lineWeight() turns back into a value. The owned entities
    // below get the lineweight itself and not the index.
    pImpl->m_lineWeightIndex = std::uint8_t(indexFromLineweight(lineweight));
    if (WzEntityContainer* pList = subentitiesOf(this, doSubents)) pList->setLineWeight(lineweight);
    return eOk;
}

// The flag bits say "no shadows", so a cleared flag byte means that the entity casts and receives
// them.
bool WzDbEntity::castShadows() const { return !(readImpl(this)->m_entityFlags & WzDbEntityImpl::kNoCastShadows); }
bool WzDbEntity::receiveShadows() const
{
    return !(readImpl(this)->m_entityFlags & WzDbEntityImpl::kNoReceiveShadows);
}

void WzDbEntity::setCastShadows(bool on)
{
    WzDbEntityImpl* pImpl = writeImpl(this);
    if (on)
        pImpl->m_entityFlags &= std::uint8_t(~WzDbEntityImpl::kNoCastShadows);
    else
        pImpl->m_entityFlags |= WzDbEntityImpl::kNoCastShadows;
}

void WzDbEntity::setReceiveShadows(bool on)
{
    WzDbEntityImpl* pImpl = writeImpl(this);
    if (on)
        pImpl->m_entityFlags &= std::uint8_t(~WzDbEntityImpl::kNoReceiveShadows);
    else
        pImpl->m_entityFlags |= WzDbEntityImpl::kNoReceiveShadows;
}

// --- visibility -----------------------------------------------------------------------

int WzDbEntity::subVisibility() const
{
    const WzDbEntityImpl* pImpl = readImpl(this);
    // Two independent bits make an entity invisible. With the hidden bit set, subSetVisibility(0)
    // clears the other one and this still answers 1.
    return (pImpl->m_entityFlags & WzDbEntityImpl::kInvisible) || (pImpl->m_setFlags & WzDbEntityImpl::kHiddenSet)
               ? 1
               : 0;
}

WzResult WzDbEntity::subSetVisibility(int visibility, bool doSubents)
{
    WzDbEntityImpl* pImpl = readImpl(this);
    if (isDatabaseResident())
    {
        // Write access is asked for before the recorder is used and before the flag changes.
        requireWriteOpen(false, true);
        if (WzDbDwgFiler* pRecorder = undoRecorder())
        {
            wzWriteUndoHead(pRecorder, WzDbEntity::desc(), kVisibilityUndoOpcode);
            // Records the state before the change, since undo puts back what it reads. Only the
            // invisible bit goes in; the hidden bit has a record of its own.
            pRecorder->writeBool((pImpl->m_entityFlags & WzDbEntityImpl::kInvisible) != 0);
            // Kept so that undo reaches the owned entities exactly when the change did.
            pRecorder->writeBool(doSubents);
        }
    }
    else
        requireWriteOpen(false, true);
    // Just the value 1 hides; 0 and other numbers show the entity.
    if (visibility == 1)
        pImpl->m_entityFlags |= WzDbEntityImpl::kInvisible;
    else
        pImpl->m_entityFlags &= std::uint8_t(~WzDbEntityImpl::kInvisible);
    if (WzEntityContainer* pList = subentitiesOf(this, doSubents)) pList->setVisibility(visibility);
    return eOk;
}

void WzDbEntity::setHiddenFlag(bool hidden)
{
    WzDbEntityImpl* pImpl = readImpl(this);
    requireWriteOpen(false, true);
    if (isDatabaseResident())
        if (WzDbDwgFiler* pRecorder = undoRecorder())
        {
            wzWriteUndoHead(pRecorder, WzDbEntity::desc(), kHiddenUndoOpcode);
            // The old bit is written before it changes below. This record has no doSubents part,
            // as the hidden flag is not passed on to owned entities.
            pRecorder->writeBool((pImpl->m_setFlags & WzDbEntityImpl::kHiddenSet) != 0);
        }
    if (hidden)
        pImpl->m_setFlags |= WzDbEntityImpl::kHiddenSet;
    else
        pImpl->m_setFlags &= std::uint8_t(~WzDbEntityImpl::kHiddenSet);
}

void WzDbEntity::applyPartialUndo(WzDbDwgFiler* pFiler, WzRxClass* pClass)
{
    // The class written at the head of the record says whose opcodes follow. Another class may use
    // the same numbers, so its records go to the base.
    if (pClass != WzDbEntity::desc())
    {
        WzDbObject::applyPartialUndo(pFiler, pClass);
        return;
    }
    switch (pFiler->readInt16())
    {
    case kVisibilityUndoOpcode:
    {
        const bool invisible = pFiler->readBool();
        // Read in a statement of its own, in the order of writing. Two reads inside one argument
        // list could run in either order in C++.
        const bool doSubents = pFiler->readBool();
        // Undo goes through the normal setter, which writes a new record with the state it
        // replaces if a recorder is present; that is what a redo can use.
        setVisibility(invisible ? 1 : 0, doSubents);
        return;
    }
    case kHiddenUndoOpcode: setHiddenFlag(pFiler->readBool()); return;
    // An unknown opcode changes nothing, and the rest of its record stays unread.
    default: return;
    }
}

// --- getters --------------------------------------------------------------------------

std::uint16_t WzDbEntity::colorIndex() const { return readImpl(this)->m_entityColor.colorIndex(); }

WzCmColor WzDbEntity::colorWithColorBook() const
{
    const WzDbEntityImpl* pImpl = readImpl(this);
    if (!pImpl->m_colorBookColorId.isNull())
        if (const WzSmartPtr<WzDbColor> pColor = tryCast<WzDbColor>(pImpl->m_colorBookColorId.open().get()))
            return pColor->cmColor();
    // Without a colour object the result holds the entity's raw colour and no book name.
    WzCmColor color;
    color.setRawColor(pImpl->m_entityColor.color());
    return color;
}

std::uint32_t WzDbEntity::transparency() const { return readImpl(this)->m_transparency; }
WzDbObjectId WzDbEntity::layerId() const { return readImpl(this)->layerId(); }
WzString WzDbEntity::layerName() const { return symbolRecordName(layerId()); }
WzDbObjectId WzDbEntity::linetypeId() const { return readImpl(this)->linetypeId(); }
WzString WzDbEntity::linetypeName() const { return symbolRecordName(linetypeId()); }
WzDbObjectId WzDbEntity::materialId() const { return readImpl(this)->materialId(); }
int WzDbEntity::lineWeight() const { return lineweightFromIndex(readImpl(this)->m_lineWeightIndex); }
double WzDbEntity::linetypeScale() const { return readImpl(this)->m_linetypeScale; }
int WzDbEntity::plotStyleNameType() const { return readImpl(this)->m_plotStyleNameType; }
WzDbObjectId WzDbEntity::plotStyleNameId() const { return readImpl(this)->m_plotStyleNameId; }

WzDbObjectId WzDbEntity::visualStyleId(int index) const
{
    if (index < 0 || index > 2) throw WzError_InvalidIndex();
    return readImpl(this)->visualStyleId(index);
}

WzDbObjectId WzDbEntity::previousEntityLink() const
{
    // Reads the record without requiring the entity to be open, unlike the property getters above.
    const WzDbEntityImpl* pImpl = entityImpl(this);
    const auto* pLinks = pImpl->entityLinks();
    return pLinks ? pLinks->first : WzDbObjectId();
}

WzDbObjectId WzDbEntity::nextEntityLink() const
{
    const WzDbEntityImpl* pImpl = entityImpl(this);
    const auto* pLinks = pImpl->entityLinks();
    return pLinks ? pLinks->second : WzDbObjectId();
}
