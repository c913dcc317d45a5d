/*
 * Converts each importer property between its typed field and a runtime object, chosen by the
 * descriptor's Property value. Database and Stream pass as the held object itself, the other
 * properties through a WzRxVariant whose kind is checked before it is stored. A value that fails a
 * check throws before the field is assigned, so the old one stays.
 */
#include "dwfimport/DwfPropDesc.h"

#include "dwfimport/DwfProperties.h"
#include "runtime/errors/WzError.h"
#include "runtime/errors/WzResultCodes.h"
#include "runtime/objects/WzArray.h"
#include "runtime/values/WzVariant.h"

namespace HV_DWF_IMPORT {
namespace {

// The variant a variant property is given; null and other objects are no
// valid value.
const WzRxVariant& dwfVariantValue(const WzRxObject* pValue)
{
    if (!pValue) throw WzError(eInvalidInput);
    const auto* pVariant = dynamic_cast<const WzRxVariant*>(pValue);
    if (!pVariant) throw WzError_InvalidVariantType();
    return *pVariant;
}

// A value of a kind from boolean up to maxKind (the integer kinds), as 64
// bits. Each kind is read at its own width: the wider getters give the stored
// bits, which would turn an 8-bit -1 into 255.
std::int64_t dwfIntegerValue(const WzRxVariant& value, std::uint32_t maxKind)
{
    // The range test relies on the kind numbers running upward from kBool through the integer
    // kinds to maxKind.
    if (value.kind() < WzVariant::kBool || value.kind() > maxKind) throw WzError_InvalidVariantType();
    switch (value.kind())
    {
    case WzVariant::kBool: return value.asBool() ? 1 : 0;
    case WzVariant::kInt8: return value.asInt8();
    case WzVariant::kInt16: return value.asInt16();
    case WzVariant::kInt32: return value.asInt32();
    default: break;
    }
    // A kind not listed above, such as kInt64 when maxKind admits it, is read at full width.
    return value.asInt64();
}

WzRxObjectPtr dwfNewValue(const WzRxVariantPtr& pValue) { return WzRxObjectPtr(pValue.get()); }

} // namespace

const char16_t* DwfPropDesc::propertyName(Property property) noexcept
{
    // Indexed by the Property value, so the order must follow the enum; a swapped pair would file
    // values under each other's names.
    static const char16_t* const kNames[kPropertyCount] = {
        u"DwfPath",   u"Password",   u"PaperWidth",          u"PaperHeight",      u"Database",
        u"Background", u"PreserveColorIndices", u"LayoutNumber", u"ImportW3d",   u"Stream",
        u"UseStableImageNames", u"ProcessGradients", u"DwgPalette"};
    return property < kPropertyCount ? kNames[property] : u"";
}

WzString DwfPropDesc::name() const { return WzString(propertyName(m_property)); }

WzRxObjectPtr DwfPropDesc::getValue(const DwfProperties& p) const
{
    // These two return before a variant is made; an unset one gives a null pointer.
    if (m_property == kDatabase) return WzRxObjectPtr(p.database.get());
    if (m_property == kStream) return WzRxObjectPtr(p.stream.get());
    WzRxVariantPtr pValue = WzRxVariant::createObject();
    switch (m_property)
    {
    case kDwfPath: pValue->setString(p.dwfPath); break;
    case kPassword: pValue->setString(p.password); break;
    case kPaperWidth: pValue->setDouble(p.paperWidth); break;
    case kPaperHeight: pValue->setDouble(p.paperHeight); break;
    case kBackground: pValue->setInt32(p.background); break;
    case kPreserveColorIndices: pValue->setBool(p.preserveColorIndices); break;
    case kLayoutNumber: pValue->setInt32(p.layoutNumber); break;
    case kImportW3d: pValue->setBool(p.importW3d); break;
    case kUseStableImageNames: pValue->setBool(p.useStableImageNames); break;
    case kProcessGradients: pValue->setBool(p.processGradients); break;
    case kDwgPalette:
        // An empty palette reads as integer 0, the same value putValue takes to clear it, so
        // whatever was read can be written back.
        if (p.dwgPalette.empty())
        {
            pValue->setInt64(0);
        }
        else
        {
            WzArray<std::int32_t> colors;
            // The cast to signed keeps the 32 bits and putValue casts them back, so 0xFFFFFFFF
            // travels as -1 and returns unchanged.
            for (std::uint32_t c : p.dwgPalette) colors.append(static_cast<std::int32_t>(c));
            pValue->setArray(colors);
        }
        break;
    case kDatabase:
    case kStream:
    case kPropertyCount: break;
    }
    return dwfNewValue(pValue);
}

void DwfPropDesc::putValue(DwfProperties& p, WzRxObject* pValue) const
{
    // The object properties are settled first because null is allowed for them and clears the
    // field, whereas dwfVariantValue below rejects null.
    switch (m_property)
    {
    case kDatabase:
    {
        WzDbDatabase* pDb = nullptr;
        if (pValue)
        {
            pDb = dynamic_cast<WzDbDatabase*>(pValue);
            if (!pDb) rxThrowNotThatKindOfClass(pValue, WzDbDatabase::desc());
        }
        p.database = pDb;
        return;
    }
    case kStream:
    {
        WzStreamBuf* pStream = nullptr;
        if (pValue)
        {
            pStream = dynamic_cast<WzStreamBuf*>(pValue);
            if (!pStream) rxThrowNotThatKindOfClass(pValue, WzStreamBuf::desc());
        }
        p.stream = pStream;
        return;
    }
    default: break;
    }
    const WzRxVariant& v = dwfVariantValue(pValue);
    // The kind must match exactly, with no conversion: an integer 297 given for PaperWidth throws,
    // a double 297.0 is stored.
    auto requireKind = [&v](std::uint32_t kind) {
        if (v.kind() != kind) throw WzError_InvalidVariantType();
    };
    switch (m_property)
    {
    case kDwfPath: requireKind(WzVariant::kString); p.dwfPath = v.asString(); break;
    case kPassword: requireKind(WzVariant::kString); p.password = v.asString(); break;
    case kPaperWidth: requireKind(WzVariant::kDouble); p.paperWidth = v.asDouble(); break;
    case kPaperHeight: requireKind(WzVariant::kDouble); p.paperHeight = v.asDouble(); break;
    // Kinds from boolean to 32-bit integer are taken, so the narrowing cast loses nothing; a
    // kInt64 value throws even when it is small.
    case kBackground: p.background = static_cast<std::int32_t>(dwfIntegerValue(v, WzVariant::kInt32)); break;
    case kPreserveColorIndices: requireKind(WzVariant::kBool); p.preserveColorIndices = v.asBool(); break;
    case kLayoutNumber: p.layoutNumber = static_cast<std::int32_t>(dwfIntegerValue(v, WzVariant::kInt32)); break;
    case kImportW3d: requireKind(WzVariant::kBool); p.importW3d = v.asBool(); break;
    case kUseStableImageNames: requireKind(WzVariant::kBool); p.useStableImageNames = v.asBool(); break;
    case kProcessGradients: requireKind(WzVariant::kBool); p.processGradients = v.asBool(); break;
    case kDwgPalette:
        // No address of memory is taken: 0 for none, or the colours themselves.
        if (v.kind() == (WzVariant::kArray | WzVariant::kInt32))
        {
            // The array must hold exactly kPaletteSize colours. They are gathered in a local
            // vector and moved in last, so a throw on the way leaves the old palette whole.
            const WzArray<std::int32_t>& colors = v.asArray<std::int32_t>();
            if (colors.length() != DwfProperties::kPaletteSize) throw WzError(eInvalidInput);
            std::vector<std::uint32_t> palette;
            for (std::int32_t c : colors) palette.push_back(static_cast<std::uint32_t>(c));
            p.dwgPalette = std::move(palette);
        }
        else
        {
            // An integer of whatever width passes here, boolean included, but only with the value
            // 0, which empties the palette.
            if (dwfIntegerValue(v, WzVariant::kInt64) != 0) throw WzError(eInvalidInput);
            p.dwgPalette.clear();
        }
        break;
    // kDatabase and kStream have already returned from the first switch.
    case kDatabase:
    case kStream:
    case kPropertyCount: break;
    }
}

} // namespace HV_DWF_IMPORT
