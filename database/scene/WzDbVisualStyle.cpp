/*
 * Gives a visual style drawing object its public interface, a wrapper that hands its data to the
 * drawing code, and the preset styles of a new or loaded database. Public methods check the open
 * mode first and then pass the work to the data held in the implementation record. Drawing gets a
 * wrapper over that same data, made on first use and kept by the record. The preset code runs from
 * a database: it finds or makes the style dictionary, notes which presets it already holds and
 * adds the rest.
 */
#include "database/scene/WzDbVisualStyle.h"

#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/scene/WzDbStyleNames.h"
#include "database/scene/WzDbVisualStyleImpl.h"
#include "gi/WzGiRenderTraits.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbVisualStyle, WzDbObject, AcDbVisualStyle)
WZ_DB_DEFINE_CREATOR(AcDbVisualStyle, &WzDbVisualStyle::pseudoConstructor)

namespace
{
// Makes no open-mode check of its own, so callers run requireWriteOpen() or requireReadOpen()
// first. The static_cast relies on the style having been built around a WzDbVisualStyleImpl, as
// createObject() does.
WzDbVisualStyleImpl* vsImpl(const WzDbVisualStyle* pStyle)
{
    return static_cast<WzDbVisualStyleImpl*>(WzDbObjectImpl::getImpl(pStyle));
}

// Takes a const style but still demands write access. The reference points into the implementation
// record, so a change made through it is a change to the style itself.
WzGiVisualStyleImpl& vsDataForWrite(const WzDbVisualStyle* pStyle)
{
    pStyle->requireWriteOpen();
    return vsImpl(pStyle)->m_data;
}

const WzGiVisualStyleImpl& vsDataForRead(const WzDbVisualStyle* pStyle)
{
    return static_cast<WzDbVisualStyleImpl*>(pStyle->requireReadOpen())->m_data;
}

// Turns the false that the data returns for a refused property into an eInvalidInput exception, so
// the void property setters below can't fail silently.
void vsRequire(bool ok)
{
    if (!ok) throw WzError(eInvalidInput);
}
} // namespace

WzDbVisualStyle::WzDbVisualStyle(WzDbVisualStyleImpl* pImpl) noexcept : WzDbObject(pImpl) {}

WzSmartPtr<WzDbVisualStyle> WzDbVisualStyle::createObject()
{
    return wzCreateObjectWithImpl<WzDbVisualStyle, WzDbVisualStyleImpl>();
}

WzRxObjectPtr WzDbVisualStyle::pseudoConstructor()
{
    return WzRxObjectPtr(createObject());
}

void WzDbVisualStyle::setDescription(const WzString& description)
{
    requireWriteOpen();
    vsImpl(this)->m_description = description;
}

WzString WzDbVisualStyle::description() const
{
    return static_cast<WzDbVisualStyleImpl*>(requireReadOpen())->m_description;
}

// A refused type comes back as the data's own bool here, while the property setters throw.
bool WzDbVisualStyle::setType(std::int32_t type)
{
    return vsDataForWrite(this).setType(type);
}

std::int32_t WzDbVisualStyle::type() const
{
    return vsDataForRead(this).type();
}

void WzDbVisualStyle::setFaceStyle(const WzGiFaceStyle& face)
{
    vsDataForWrite(this).setFaceStyle(face);
}

const WzGiFaceStyle& WzDbVisualStyle::faceStyle() const
{
    return vsDataForRead(this).faceStyle();
}

void WzDbVisualStyle::setEdgeStyle(const WzGiEdgeStyle& edge)
{
    vsDataForWrite(this).setEdgeStyle(edge);
}

const WzGiEdgeStyle& WzDbVisualStyle::edgeStyle() const
{
    return vsDataForRead(this).edgeStyle();
}

void WzDbVisualStyle::setDisplayStyle(const WzGiDisplayStyle& display)
{
    vsDataForWrite(this).setDisplayStyle(display);
}

const WzGiDisplayStyle& WzDbVisualStyle::displayStyle() const
{
    return vsDataForRead(this).displayStyle();
}

void WzDbVisualStyle::setInternalUseOnly(bool internalUse)
{
    requireWriteOpen();
    vsImpl(this)->m_internalUseOnly = internalUse;
}

bool WzDbVisualStyle::isInternalUseOnly() const
{
    return static_cast<WzDbVisualStyleImpl*>(requireReadOpen())->m_internalUseOnly;
}

void WzDbVisualStyle::setPropertyValue(std::int32_t property, std::int32_t value, std::int32_t operation)
{
    vsRequire(vsDataForWrite(this).setPropertyValue(property, value, operation));
}

void WzDbVisualStyle::setPropertyValue(std::int32_t property, double value, std::int32_t operation)
{
    vsRequire(vsDataForWrite(this).setPropertyValue(property, value, operation));
}

void WzDbVisualStyle::setPropertyValue(std::int32_t property, const WzCmColor* pColor, std::int32_t operation)
{
    // Write access is demanded before the pointer is looked at, so a style not open for writing
    // fails on that first; a null colour then ends in eInvalidInput.
    WzGiVisualStyleImpl& data = vsDataForWrite(this);
    vsRequire(pColor && data.setPropertyValue(property, *pColor, operation));
}

WzGiVariantPtr WzDbVisualStyle::propertyValue(std::int32_t property, std::int32_t* pOperation) const
{
    return vsDataForRead(this).propertyValue(property, pOperation);
}

void WzDbVisualStyle::setPropertyFlag(std::int32_t property, std::uint32_t mask, bool on)
{
    vsRequire(vsDataForWrite(this).setPropertyFlag(property, mask, on));
}

// The name is not a field of the style: it is looked up through the owner, so it follows the entry
// there and not the description.
WzString WzDbVisualStyle::name() const
{
    requireReadOpen();
    return wzStyleNameInOwner(this, eInvalidOwnerObject, 0);
}

std::uint32_t WzDbVisualStyle::subSetAttributes(WzGiDrawableTraits* pTraits)
{
    WzDbVisualStyleImpl* pImpl = static_cast<WzDbVisualStyleImpl*>(requireReadOpen());
    auto* pStyleTraits = dynamic_cast<WzGiVisualStyleTraits*>(pTraits);
    // Traits of another kind are no error: nothing is set and the result is the same 0.
    if (!pStyleTraits) return 0;
    // One wrapper serves every later call. It is given the address of m_data and not a copy, so it
    // need not be rebuilt after the style changes.
    if (!pImpl->m_pMorpher) pImpl->m_pMorpher = WzRxObjectImpl<WzDbVisualStyleMorpher>::createObject(&pImpl->m_data);
    pStyleTraits->setVisualStyle(pImpl->m_pMorpher.get());
    return 0;
}

const WzRxClass* WzDbVisualStyle::filedStateClass() const
{
    return filedThrough(WzDbObject::filedStateClass(), WzDbObject::desc(), desc());
}

WzDbVisualStyleImpl::~WzDbVisualStyleImpl()
{
    // Traits may still hold the wrapper: it must not read freed data.
    if (m_pMorpher) m_pMorpher->detach();
}

// --- the drawing wrapper ------------------------------------------------------------------

WzGiFaceStyle& WzDbVisualStyleMorpher::faceStyle() { return const_cast<WzGiFaceStyle&>(data().faceStyle()); }
const WzGiFaceStyle& WzDbVisualStyleMorpher::faceStyle() const { return data().faceStyle(); }
WzGiEdgeStyle& WzDbVisualStyleMorpher::edgeStyle() { return const_cast<WzGiEdgeStyle&>(data().edgeStyle()); }
const WzGiEdgeStyle& WzDbVisualStyleMorpher::edgeStyle() const { return data().edgeStyle(); }
WzGiDisplayStyle& WzDbVisualStyleMorpher::displayStyle()
{
    return const_cast<WzGiDisplayStyle&>(data().displayStyle());
}
const WzGiDisplayStyle& WzDbVisualStyleMorpher::displayStyle() const { return data().displayStyle(); }

// The setters of the wrapper write through to the style's data. With no data attached they do
// nothing, and those with a bool result return false.
void WzDbVisualStyleMorpher::setFaceStyle(const WzGiFaceStyle& other)
{
    if (m_pData) m_pData->setFaceStyle(other);
}

void WzDbVisualStyleMorpher::setEdgeStyle(const WzGiEdgeStyle& other)
{
    if (m_pData) m_pData->setEdgeStyle(other);
}

void WzDbVisualStyleMorpher::setDisplayStyle(const WzGiDisplayStyle& other)
{
    if (m_pData) m_pData->setDisplayStyle(other);
}

bool WzDbVisualStyleMorpher::setType(std::int32_t type)
{
    return m_pData && m_pData->setType(type);
}

std::int32_t WzDbVisualStyleMorpher::type() const
{
    return data().type();
}

bool WzDbVisualStyleMorpher::setPropertyValue(std::int32_t property, const WzCmColor& value, std::int32_t operation)
{
    return m_pData && m_pData->setPropertyValue(property, value, operation);
}

bool WzDbVisualStyleMorpher::setPropertyValue(std::int32_t property, const WzGiVariant* pValue,
                                              std::int32_t operation)
{
    return m_pData && m_pData->setPropertyValue(property, pValue, operation);
}

bool WzDbVisualStyleMorpher::setPropertyOperation(std::int32_t property, std::int32_t operation)
{
    return m_pData && m_pData->setPropertyOperation(property, operation);
}

WzGiVariantPtr WzDbVisualStyleMorpher::propertyValue(std::int32_t property, std::int32_t* pOperation) const
{
    // Every property but 20 is answered by the data as it stands.
    if (property != 20) return data().propertyValue(property, pOperation);
    // The silhouette colour is drawn by the view's own rules: none here.
    WzGiVariantPtr p = WzRxObjectImpl<WzGiVariant>::createObject();
    // The colour method sits in the top byte of the packed value, hence the shift by 24; the lower
    // three bytes stay zero.
    p->setColor(WzCmEntityColor(std::uint32_t(WzCmEntityColor::kNone) << 24));
    return p;
}

std::int32_t WzDbVisualStyleMorpher::propertyOperation(std::int32_t property) const
{
    return data().propertyOperation(property);
}

// --- presets ---------------------------------------------------------------------------------

namespace
{
// One preset: its type, the name used as both dictionary key and description, and whether it is
// marked for internal use.
struct VsPresetRow
{
    std::int32_t type;
    const char16_t* name;
    bool internalUse;
};

// A row's position is not its type: 10 and 17 to 19 have no row, so "Dim" is at position 10 with
// type 11. Code that indexes by row must not use the type instead.
constexpr VsPresetRow kVsPresets[] = {
    {0, u"Flat", true},
    {1, u"FlatWithEdges", true},
    {2, u"Gouraud", true},
    {3, u"GouraudWithEdges", true},
    {4, u"2dWireframe", false},
    {5, u"Wireframe", false},
    {6, u"Hidden", false},
    {7, u"Basic", true},
    {8, u"Realistic", false},
    {9, u"Conceptual", false},
    {11, u"Dim", true},
    {12, u"Brighten", true},
    {13, u"Thicken", true},
    {14, u"Linepattern", true},
    {15, u"Facepattern", true},
    {16, u"ColorChange", true},
    {20, u"JitterOff", true},
    {21, u"OverhangOff", true},
    {22, u"EdgeColorOff", true},
    {23, u"Shades of Gray", false},
    {24, u"Sketchy", false},
    {25, u"X-Ray", false},
    {26, u"Shaded with edges", false},
    {27, u"Shaded", false},
};

// The preset a dictionary key names: ASCII only, at most 23 characters, equal
// to a preset name when A to Z are taken in lower case; -1 otherwise.
int vsPresetOfKey(const WzString& key)
{
    const int length = key.getLength();
    if (length > 23) return -1;
    for (int p = 0; p < int(std::size(kVsPresets)); ++p)
    {
        const char16_t* name = kVsPresets[p].name;
        int i = 0;
        for (; i < length && name[i]; ++i)
        {
            char16_t c = key.charAt(i);
            if (c >= 128) return -1;
            char16_t n = name[i];
            if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
            if (n >= u'A' && n <= u'Z') n = char16_t(n - u'A' + u'a');
            if (c != n) break;
        }
        // Both must end together. The key "Shade" stops inside "Shaded" and "FlatWithEdges" runs
        // past "Flat", so neither pair matches, while "hidden" gives 6. An empty key matches
        // nothing.
        if (i == length && !name[i]) return p;
    }
    return -1;
}

// Creates the style through its registered class, and throws eNotInitializedYet when the class is
// missing or yields something else. The style is filled in before it goes into the dictionary.
void vsAddPreset(WzDbDictionary* pDict, const VsPresetRow& row)
{
    WzRxClass* pClass = WzDbVisualStyle::desc();
    if (!pClass) throw WzError(eNotInitializedYet);
    const WzRxObjectPtr pMade = rxCreateObjectOf(pClass);
    const WzDbVisualStylePtr pStyle = tryCast<WzDbVisualStyle>(pMade.get());
    if (!pStyle) throw WzError(eNotInitializedYet);
    pStyle->setDescription(WzString(row.name));
    pStyle->setType(row.type);
    pStyle->setInternalUseOnly(row.internalUse);
    pDict->setAt(WzString(row.name), pStyle.get());
}
} // namespace

// Can be run again on the same database: presets found by name are left as they are, whatever
// their settings, and only absent ones are added.
void wzCreatePresetVisualStyles(WzDbDatabase* pDb)
{
    if (!pDb) return;
    const WzDbDictionaryPtr pNamed = tryCast<WzDbDictionary>(pDb->namedObjectsDictionaryId().open(WzDb::kForWrite).get());
    if (!pNamed) return;
    const WzString key(u"ACAD_VISUALSTYLE");
    WzDbObjectId dictId = pNamed->getAt(key);
    WzDbDictionaryPtr pDict;
    if (dictId.isNull())
    {
        pDict = WzDbDictionary::createObject();
        // The new dictionary is filed before any style goes into it, and its id is also recorded
        // in the database's implementation record.
        dictId = pNamed->setAt(key, pDict.get());
        pDb->impl()->m_visualStyleDictId = dictId;
    }
    else
    {
        pDict = tryCast<WzDbDictionary>(dictId.open(WzDb::kForWrite).get());
        if (!pDict)
        {
            // The entry exists but does not open as a dictionary: it is reported to the host, if
            // there is one, and left in place with no presets added.
            if (WzDbHostAppServices* pServices = pDb->appServices()) pServices->warning(dictId.stub(), eNotThatKindOfClass);
            return;
        }
    }
    // Indexed by row of kVsPresets, as vsPresetOfKey() returns it, not by type.
    bool present[std::size(kVsPresets)] = {};
    for (WzDbDictionaryIteratorPtr it = pDict->newIterator(); !it->done(); it->next())
    {
        // An entry with a null id does not count as present, so its preset is created and set
        // under that name.
        if (it->objectId().isNull()) continue;
        const int p = vsPresetOfKey(it->name());
        if (p >= 0) present[p] = true;
    }
    for (std::size_t p = 0; p < std::size(kVsPresets); ++p)
        if (!present[p]) vsAddPreset(pDict.get(), kVsPresets[p]);
}
