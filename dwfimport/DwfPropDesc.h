#pragma once
// The descriptor of one property of DwfProperties: its name and how its value
// is read from and stored into a properties object. One descriptor per
// property lives in the shared descriptor dictionary.

#include <cstdint>

#include "runtime/objects/WzRxObject.h"
#include "runtime/text/WzString.h"

namespace HV_DWF_IMPORT {

class DwfProperties;

class DwfPropDesc : public WzRxObject
{
public:
    // The properties in dictionary order.
    enum Property : std::uint32_t
    {
        kDwfPath,
        kPassword,
        kPaperWidth,
        kPaperHeight,
        kDatabase,
        kBackground,
        kPreserveColorIndices,
        kLayoutNumber,
        kImportW3d,
        kStream,
        kUseStableImageNames,
        kProcessGradients,
        kDwgPalette,
        kPropertyCount
    };

    explicit DwfPropDesc(Property property) : m_property(property) {}

    Property property() const noexcept { return m_property; }
    WzString name() const;
    // A fresh value (a new variant, or the held object with a reference added).
    WzRxObjectPtr getValue(const DwfProperties& properties) const;
    // Stores the value; the errors of DwfProperties::putAtIndex.
    void putValue(DwfProperties& properties, WzRxObject* pValue) const;

    // The name of a property.
    static const char16_t* propertyName(Property property) noexcept;

private:
    Property m_property;
};

} // namespace HV_DWF_IMPORT
