/*
 * Presents an importer's values as a dictionary with fixed entries. Names, indices and iteration
 * come from one shared map of descriptors, while the values stay in each object's own fields;
 * dwfDescAt links the two by turning an index into the descriptor that reads or writes the field.
 */
#include "dwfimport/DwfProperties.h"

#include "dwfimport/DwfPropDesc.h"
#include "runtime/errors/WzError.h"
#include "runtime/errors/WzResultCodes.h"
#include "runtime/objects/WzRxObject.h"

namespace HV_DWF_IMPORT {
namespace {

// Made once, thread-safely, and kept until the program ends.
WzRxDictionary& dwfBuildPropertyMap()
{
    WzRxDictionaryPtr pMap = newRxDictionary();
    // Entries go in by rising Property value, so that a slot number and its enum value agree;
    // dwfDescAt checks the range and looks up on that basis.
    for (std::uint32_t i = 0; i < DwfPropDesc::kPropertyCount; ++i)
    {
        const auto property = static_cast<DwfPropDesc::Property>(i);
        WzSmartPtr<DwfPropDesc> pDesc = WzRxObjectImpl<DwfPropDesc>::createObject(property);
        pMap->putAt(WzString(DwfPropDesc::propertyName(property)), pDesc.get());
    }
    // detach gives up the pointer's reference without releasing it, so the map outlives this
    // function.
    return *pMap.detach();
}

const DwfPropDesc* dwfDescAt(std::uint32_t id)
{
    if (id >= DwfPropDesc::kPropertyCount) return nullptr;
    const WzRxObjectPtr pObject = DwfProperties::propertyMap().getAtIndex(id);
    return static_cast<const DwfPropDesc*>(pObject.get());
}

} // namespace

WzRxDictionary& DwfProperties::propertyMap()
{
    static WzRxDictionary& map = dwfBuildPropertyMap();
    return map;
}

WzRxObjectPtr DwfProperties::getAtIndex(std::uint32_t id) const
{
    const DwfPropDesc* pDesc = dwfDescAt(id);
    return pDesc ? pDesc->getValue(*this) : WzRxObjectPtr();
}

WzRxObjectPtr DwfProperties::getAt(const WzString& key) const { return getAtIndex(indexOf(key)); }

WzRxObjectPtr DwfProperties::putAtIndex(std::uint32_t id, WzRxObject* pObject)
{
    const DwfPropDesc* pDesc = dwfDescAt(id);
    if (!pDesc) throw WzError(eInvalidInput);
    // Read before the write, since afterwards the old value is gone; if putValue throws, nothing
    // is returned.
    WzRxObjectPtr previous = pDesc->getValue(*this);
    pDesc->putValue(*this, pObject);
    return previous;
}

WzRxObjectPtr DwfProperties::putAt(const WzString& key, WzRxObject* pObject, std::uint32_t* pRetId)
{
    const std::uint32_t id = indexOf(key);
    // Set before the write, so the caller has the index even when putAtIndex throws.
    if (pRetId) *pRetId = id;
    return putAtIndex(id, pObject);
}

bool DwfProperties::setKeyAt(std::uint32_t, const WzString&) { throw WzError(eNotApplicable); }
WzRxObjectPtr DwfProperties::removeAtIndex(std::uint32_t) { throw WzError(eNotApplicable); }
WzRxObjectPtr DwfProperties::remove(const WzString&) { throw WzError(eNotApplicable); }

bool DwfProperties::hasIndex(std::uint32_t id) const { return propertyMap().hasIndex(id); }
bool DwfProperties::has(const WzString& key) const { return propertyMap().has(key); }
std::uint32_t DwfProperties::indexOf(const WzString& key) const { return propertyMap().indexOf(key); }
WzString DwfProperties::keyAt(std::uint32_t id) const { return propertyMap().keyAt(id); }
std::uint32_t DwfProperties::numEntries() const { return propertyMap().numEntries(); }
WzRxDictionaryIteratorPtr DwfProperties::newIterator(int order) { return propertyMap().newIterator(order); }

} // namespace HV_DWF_IMPORT
