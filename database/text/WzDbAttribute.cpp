// Attributes and attribute definitions: their classes, the accessors they
// share and what they change of the text's record operations.

#include "database/text/WzDbAttribute.h"

#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/text/WzDbTextImpl.h"

// Registers the two classes and gives them their constructors, shared accessors and record
// behaviour. The state sits in the record behind each object, and the accessors take any text and
// cast its record, so both classes run through the same code. Reads go through attributeRead and
// writes through attributeWrite, which takes the write-open step first. The record operations at
// the end adjust the text's own handling for the owning block reference, the embedded multiline
// text and the tag.
WZ_DB_DEFINE_MEMBERS(WzDbAttribute, WzDbText, AcDbAttribute)
WZ_DB_DEFINE_CREATOR(AcDbAttribute, &WzDbAttribute::pseudoConstructor)
WZ_DB_DEFINE_MEMBERS(WzDbAttributeDefinition, WzDbText, AcDbAttributeDefinition)
WZ_DB_DEFINE_CREATOR(AcDbAttributeDefinition, &WzDbAttributeDefinition::pseudoConstructor)

namespace
{
const WzDbAttributeImpl* attributeRead(const WzDbText* p)
{
    // The cast is unchecked: the object has to be an attribute or a definition, since a plain
    // text's record has no tag or flags.
    return static_cast<const WzDbAttributeImpl*>(WzDbObject::requireReadOpen(p));
}

WzDbAttributeImpl* attributeWrite(WzDbText* p)
{
    // The write-open step comes before the record is fetched and changed; a setter that went round
    // it would alter an object not opened for writing.
    p->requireWriteOpen(true, true);
    return static_cast<WzDbAttributeImpl*>(WzDbObjectImpl::getImpl(p));
}
} // namespace

// --- shared accessors ----------------------------------------------------------------------------

WzString WzDbAttributeFields::tag(const WzDbText* p) { return attributeRead(p)->m_tag; }
void WzDbAttributeFields::setTag(WzDbText* p, const WzString& tag) { attributeWrite(p)->m_tag = tag; }
// For a mask of several bits this is true as soon as one of them is set.
bool WzDbAttributeFields::flag(const WzDbText* p, std::uint8_t bit) { return (attributeRead(p)->m_flags & bit) != 0; }

void WzDbAttributeFields::setFlag(WzDbText* p, std::uint8_t bit, bool on)
{
    WzDbAttributeImpl* r = attributeWrite(p);
    // Only the given bits change: flags 0x05 with 0x01 switched off become 0x04. The cast is
    // needed because the bit operations yield an int.
    r->m_flags = std::uint8_t(on ? r->m_flags | bit : r->m_flags & ~bit);
}

std::int16_t WzDbAttributeFields::fieldLength(const WzDbText* p) { return attributeRead(p)->m_fieldLength; }
// The embedded text itself decides; no flag bit is consulted.
bool WzDbAttributeFields::isMTextAttribute(const WzDbText* p) { return attributeRead(p)->m_pMText != nullptr; }

// --- classes -----------------------------------------------------------------------------------------

WzDbAttribute::WzDbAttribute(WzDbAttributeImpl* pImpl) noexcept : WzDbText(pImpl) {}
WzDbAttribute::WzDbAttribute() : WzDbAttribute(new WzDbAttributeImpl()) {}
WzSmartPtr<WzDbAttribute> WzDbAttribute::createObject()
{
    return wzCreateObjectWithImpl<WzDbAttribute, WzDbAttributeImpl>();
}
// Wraps the new object in the general pointer type, as the creator registered at the top needs it.
WzRxObjectPtr WzDbAttribute::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

WzDbAttributeDefinition::WzDbAttributeDefinition(WzDbAttributeDefinitionImpl* pImpl) noexcept : WzDbText(pImpl) {}
WzDbAttributeDefinition::WzDbAttributeDefinition() : WzDbAttributeDefinition(new WzDbAttributeDefinitionImpl()) {}
WzSmartPtr<WzDbAttributeDefinition> WzDbAttributeDefinition::createObject()
{
    return wzCreateObjectWithImpl<WzDbAttributeDefinition, WzDbAttributeDefinitionImpl>();
}
WzRxObjectPtr WzDbAttributeDefinition::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

WzString WzDbAttributeDefinition::prompt() const
{
    // The prompt belongs to the definition's record alone, so it is read here and not through the
    // shared accessors.
    return static_cast<const WzDbAttributeDefinitionImpl*>(WzDbObject::requireReadOpen(this))->m_prompt;
}

void WzDbAttributeDefinition::setPrompt(const WzString& prompt)
{
    requireWriteOpen(true, true);
    static_cast<WzDbAttributeDefinitionImpl*>(WzDbObjectImpl::getImpl(this))->m_prompt = prompt;
}

// --- record operations ---------------------------------------------------------------------------

bool WzDbAttributeImpl::drawsPerViewport(const WzDbObject* pObject) const
{
    // An attribute follows its annotative block reference.
    if (!ownerId().isNull())
    {
        WzDbObjectPtr pOwner;
        // An owner that cannot be opened, or is not an entity, leaves the decision to the text's
        // own rule below.
        if (ownerId().openObject(pOwner, WzDb::kForRead, false) == eOk)
            if (const auto* pEntity = dynamic_cast<const WzDbEntity*>(pOwner.get()))
                if (isAnnotative(static_cast<const WzDbEntityImpl*>(WzDbObjectImpl::getImpl(pEntity)))) return true;
    }
    return WzDbTextImpl::drawsPerViewport(pObject);
}

WzResult WzDbAttributeImpl::transformBy(WzDbText* pText, const WzGeMatrix3d& xform, bool mirrorText,
                                        bool flipUpsideDown, bool preferVerticalFlip)
{
    const WzResult result = WzDbTextImpl::transformBy(pText, xform, mirrorText, flipUpsideDown, preferVerticalFlip);
    if (result != eOk) return result;
    // Reached only once the text's own data were transformed. The embedded text gets the matrix
    // alone, without the mirror and flip choices, and its result becomes the result of the call; a
    // single-line attribute has none and ends with eOk.
    if (auto* pMText = dynamic_cast<WzDbEntity*>(m_pMText.get())) return pMText->transformBy(xform);
    return eOk;
}

WzString WzDbAttributeDefinitionImpl::displayString(const WzDbText* pText) const
{
    // Inside a block definition the default value is measured; in a space or
    // outside a database, the tag.
    WzDbDatabase* pDb = m_pDatabase;
    const WzDbObjectId owner = ownerId();
    // Every condition must hold to show the default value. Without a text object, an id, a
    // database or an owner the tag is returned, as it is for a definition placed directly in model
    // space.
    if (pText && !m_id.isNull() && pDb && !owner.isNull() && owner != pDb->modelSpaceBlockId() &&
        owner != pDb->paperSpaceBlockId())
        return m_textString;
    return m_tag;
}
