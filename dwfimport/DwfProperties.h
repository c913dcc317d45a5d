#pragma once
// The named properties of a DWF importer as a runtime dictionary. The
// thirteen entries are fixed, in this order: "DwfPath", "Password",
// "PaperWidth", "PaperHeight", "Database", "Background",
// "PreserveColorIndices", "LayoutNumber", "ImportW3d", "Stream",
// "UseStableImageNames", "ProcessGradients", "DwgPalette". Names are
// compared case-sensitively. Every importer has its own values; the entries
// (one descriptor per property) are shared by all of them.
//
// Values pass as runtime objects: a WzRxVariant for the scalar and string
// properties, the object itself for "Database" and "Stream". A value read is
// a fresh copy. Writing answers the value before the write.

#include <cstdint>
#include <vector>

#include "database/registry/WzDbDatabase.h"
#include "runtime/objects/WzRxDictionary.h"
#include "runtime/streams/WzStreamBuf.h"
#include "runtime/text/WzString.h"

namespace HV_DWF_IMPORT {

class DwfProperties : public WzRxDictionary
{
public:
    // Colours of a "DwgPalette": entry i is the colour of colour index i.
    static constexpr std::uint32_t kPaletteSize = 256;

    // --- the values, read directly by the import run and the W2D actions ------------------
    WzString password;
    WzString dwfPath;
    double paperWidth = 297.0;
    double paperHeight = 210.0;
    WzDbDatabasePtr database;
    std::int32_t background = -1;
    bool preserveColorIndices = true;
    std::int32_t layoutNumber = -1;
    bool importW3d = true;
    WzSmartPtr<WzStreamBuf> stream;
    bool useStableImageNames = true;
    bool processGradients = true;
    // Empty, or kPaletteSize colours (0x00RRGGBB).
    std::vector<std::uint32_t> dwgPalette;

    // --- the dictionary --------------------------------------------------------------------
    void reserve(std::uint32_t) override {}
    // Null for an index or name that is no property.
    WzRxObjectPtr getAtIndex(std::uint32_t id) const override;
    WzRxObjectPtr getAt(const WzString& key) const override;
    // WzError 5 for an index or name that is no property; a value of a type
    // the property does not take: WzError_InvalidVariantType (a variant
    // property) or WzError_NotThatKindOfClass ("Database", "Stream"), the
    // held value unchanged.
    WzRxObjectPtr putAtIndex(std::uint32_t id, WzRxObject* pObject) override;
    WzRxObjectPtr putAt(const WzString& key, WzRxObject* pObject, std::uint32_t* pRetId = nullptr) override;
    // WzError 4: the entries are fixed.
    bool setKeyAt(std::uint32_t id, const WzString& key) override;
    WzRxObjectPtr removeAtIndex(std::uint32_t id) override;
    WzRxObjectPtr remove(const WzString& key) override;
    bool hasIndex(std::uint32_t id) const override;
    bool has(const WzString& key) const override;
    std::uint32_t indexOf(const WzString& key) const override;
    WzString keyAt(std::uint32_t id) const override;
    std::uint32_t numEntries() const override;
    // Over the descriptors, in property order.
    WzRxDictionaryIteratorPtr newIterator(int order = kDictBySlot) override;
    bool isCaseSensitive() const override { return true; }

    // The shared dictionary of the descriptors, made once on first use.
    static WzRxDictionary& propertyMap();
};
using DwfPropertiesPtr = WzSmartPtr<DwfProperties>;

} // namespace HV_DWF_IMPORT
