#include "graphics/rasterdevice/WzCommonDeviceProps.h"

#include <algorithm>
#include <cstring>

#include "database/registry/WzDbDatabase.h"
#include "gi/WzGiContext.h"
#include "graphics/gs/dbprotocol/WzGsDbProtocol.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"
#include "runtime/errors/WzResultCodes.h"
#include "runtime/values/WzVariant.h"

namespace {

enum class HvPropKind : std::uint8_t
{
    kBool,
    kOption,
    kUInt16,
    kObject,
    kInt64,
    kInt32,
    kRasterImage,
    kBitsPerPixel,
};

struct HvPropDesc
{
    const char16_t* name;
    HvPropKind kind;
    std::uint8_t optionBit;
};

// In the order of the property map: the common ones, then the GDI device's.
constexpr HvPropDesc kHvProps[] = {
    {u"DoubleBufferEnabled", HvPropKind::kBool, 0},
    {u"DrawSelection", HvPropKind::kBool, 0},
    {u"DrawDragging", HvPropKind::kBool, 0},
    {u"BlocksCache", HvPropKind::kBool, 0},
    {u"DynamicSubEntHlt", HvPropKind::kBool, 0},
    {u"EnableMultithread", HvPropKind::kOption, WzCommonDeviceProps::kOptMultithread},
    {u"ForcePartialUpdate", HvPropKind::kOption, WzCommonDeviceProps::kOptForcePartialUpdate},
    {u"MaxRegenThreads", HvPropKind::kUInt16, 0},
    {u"ColorConverter", HvPropKind::kObject, 0},
    {u"WindowHDC1", HvPropKind::kInt64, 0},
    {u"WindowHWND1", HvPropKind::kInt64, 0},
    {u"DPI1", HvPropKind::kInt32, 0},
    {u"RasterImage", HvPropKind::kRasterImage, 0},
    {u"BitPerPixel", HvPropKind::kBitsPerPixel, 0},
};
constexpr std::uint32_t kHvCommonPropCount = 9;
constexpr std::uint32_t kHvGdiPropCount = 12;
constexpr std::uint32_t kHvBitmapPropCount = 14;

bool* hvBoolField(WzCommonDeviceProps& p, std::uint32_t id)
{
    bool* fields[] = {&p.doubleBufferEnabled, &p.drawSelection, &p.drawDragging, &p.blocksCache,
                      &p.dynamicSubEntHlt};
    return id < 5 ? fields[id] : nullptr;
}

// A variant's value as an integer of a kind between boolean and maxKind.
std::int64_t hvVariantInteger(const WzVariant& v, std::uint32_t maxKind)
{
    const std::uint32_t kind = v.kind();
    if (kind < WzVariant::kBool || kind > maxKind)
        throw WzError_InvalidVariantType();
    return v.asInt64();
}

} // namespace

WzCommonDeviceProps::WzCommonDeviceProps(DeviceKind kind) : m_kind(kind) {}

WzCommonDeviceProps::~WzCommonDeviceProps() = default;

std::uint32_t WzCommonDeviceProps::numEntries() const
{
    return m_kind == kBitmapDevice ? kHvBitmapPropCount : m_kind == kGdiDevice ? kHvGdiPropCount : kHvCommonPropCount;
}

std::uint32_t WzCommonDeviceProps::indexOf(const WzString& key) const
{
    for (std::uint32_t i = 0; i < numEntries(); ++i)
        if (key == kHvProps[i].name)
            return i;
    return kNoIndex;
}

WzString WzCommonDeviceProps::keyAt(std::uint32_t id) const
{
    if (id >= numEntries())
        throw WzError(eInvalidIndex);
    return WzString(kHvProps[id].name);
}

WzRxObjectPtr WzCommonDeviceProps::getAtIndex(std::uint32_t id) const
{
    if (id >= numEntries())
        return WzRxObjectPtr();
    const HvPropDesc& d = kHvProps[id];
    if (d.kind == HvPropKind::kObject)
        return colorConverter;
    if (d.kind == HvPropKind::kRasterImage)
        return rasterImage;
    WzRxVariantPtr pValue = WzRxVariant::createObject();
    auto& self = const_cast<WzCommonDeviceProps&>(*this);
    switch (d.kind)
    {
    case HvPropKind::kBool: pValue->setBool(*hvBoolField(self, id)); break;
    case HvPropKind::kOption: pValue->setBool((options & d.optionBit) != 0); break;
    case HvPropKind::kUInt16: pValue->setInt16(static_cast<std::int16_t>(maxRegenThreads)); break;
    case HvPropKind::kInt64: pValue->setInt64(id == 9 ? windowHdc : windowHwnd); break;
    // No device context or window is asked for its resolution.
    case HvPropKind::kInt32: pValue->setInt32(dpi > 0 ? dpi : 1); break;
    case HvPropKind::kBitsPerPixel: pValue->setInt32(static_cast<std::int32_t>(currentBitsPerPixel)); break;
    case HvPropKind::kObject:
    case HvPropKind::kRasterImage: break;
    }
    return WzRxObjectPtr(pValue.get());
}

WzRxObjectPtr WzCommonDeviceProps::getAt(const WzString& key) const
{
    return getAtIndex(indexOf(key));
}

WzRxObjectPtr WzCommonDeviceProps::putAtIndex(std::uint32_t id, WzRxObject* pObject)
{
    if (id >= numEntries())
        throw WzError(eInvalidInput);
    const HvPropDesc& d = kHvProps[id];
    WzRxObjectPtr previous = getAtIndex(id);
    if (d.kind == HvPropKind::kObject)
    {
        colorConverter = WzRxObjectPtr(pObject);
        return previous;
    }
    if (d.kind == HvPropKind::kRasterImage)
        return previous;  // accepted and ignored
    const auto* pValue = dynamic_cast<const WzRxVariant*>(pObject);
    if (!pValue)
        throw WzError(eNotThatKindOfClass);
    switch (d.kind)
    {
    case HvPropKind::kBool:
        if (pValue->kind() != WzVariant::kBool)
            throw WzError_InvalidVariantType();
        *hvBoolField(*this, id) = pValue->asBool();
        break;
    case HvPropKind::kOption:
        if (pValue->kind() != WzVariant::kBool)
            throw WzError_InvalidVariantType();
        options = pValue->asBool() ? (options | d.optionBit) : (options & ~d.optionBit);
        break;
    case HvPropKind::kUInt16:
        maxRegenThreads = static_cast<std::uint16_t>(hvVariantInteger(*pValue, WzVariant::kInt16));
        break;
    case HvPropKind::kInt64:
        (id == 9 ? windowHdc : windowHwnd) = hvVariantInteger(*pValue, WzVariant::kInt64);
        if (id == 9)
            ++windowDcChanges;
        break;
    case HvPropKind::kInt32: dpi = static_cast<std::int32_t>(hvVariantInteger(*pValue, WzVariant::kInt32)); break;
    case HvPropKind::kBitsPerPixel:
    {
        const std::int64_t bits = hvVariantInteger(*pValue, WzVariant::kInt32);
        if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
            throw WzError(eInvalidInput);
        requestedBitsPerPixel = static_cast<std::uint32_t>(bits);
        break;
    }
    case HvPropKind::kObject:
    case HvPropKind::kRasterImage: break;
    }
    return previous;
}

WzRxObjectPtr WzCommonDeviceProps::putAt(const WzString& key, WzRxObject* pObject, std::uint32_t* pRetId)
{
    const std::uint32_t id = indexOf(key);
    if (pRetId)
        *pRetId = id;
    return putAtIndex(id, pObject);
}

bool WzCommonDeviceProps::setKeyAt(std::uint32_t, const WzString&)
{
    throw WzError(eNotApplicable);
}

WzRxObjectPtr WzCommonDeviceProps::removeAtIndex(std::uint32_t)
{
    throw WzError(eNotApplicable);
}

WzRxObjectPtr WzCommonDeviceProps::remove(const WzString&)
{
    throw WzError(eNotApplicable);
}

namespace {

class HvDevicePropsIterator : public WzRxDictionaryIterator
{
public:
    HvDevicePropsIterator(WzCommonDeviceProps* pProps, int order) : m_pProps(pProps), m_descending(order == kDictBySlotDescending)
    {
        m_index = m_descending ? static_cast<std::int64_t>(pProps->numEntries()) - 1 : 0;
    }
    bool done() const override { return m_index < 0 || m_index >= m_pProps->numEntries(); }
    bool next() override
    {
        if (!done())
            m_index += m_descending ? -1 : 1;
        return !done();
    }
    WzRxObjectPtr object() const override
    {
        return done() ? WzRxObjectPtr() : m_pProps->getAtIndex(static_cast<std::uint32_t>(m_index));
    }
    WzString key() const override
    {
        return done() ? WzString() : m_pProps->keyAt(static_cast<std::uint32_t>(m_index));
    }
    std::uint32_t id() const override { return static_cast<std::uint32_t>(m_index); }

private:
    WzSmartPtr<WzCommonDeviceProps> m_pProps;
    bool m_descending;
    std::int64_t m_index;
};

} // namespace

WzRxDictionaryIteratorPtr WzCommonDeviceProps::newIterator(int order)
{
    // By key is a slot order too: the names are listed in a fixed order.
    if (order != kDictByKey && order != kDictBySlot && order != kDictBySlotDescending)
        return WzRxDictionaryIteratorPtr();
    return WzRxDictionaryIteratorPtr(
        WzRxObjectImpl<HvDevicePropsIterator, WzRxDictionaryIterator>::createObject(this, order).get());
}

// --- GsDIBSection ---------------------------------------------------------------------------

void GsDIBSection::create(std::int32_t width, std::int32_t height, std::uint32_t bitsPerPixel)
{
    if (width < 1 || height < 1 || std::int64_t(width) * height > kMaxPixels)
        throw WzError(eInvalidInput);
    switch (bitsPerPixel)
    {
    case 1: case 2: case 4: case 8: case 16: case 24: case 32: break;
    default: throw WzError(eInvalidInput);
    }
    if (hasBitmap() && (width != m_width || height != m_height || bitsPerPixel != m_bitsPerPixel))
        destroyBitmap();
    if (hasBitmap())
        return;
    m_width = width;
    m_height = height;
    m_bitsPerPixel = bitsPerPixel;
    try
    {
        m_pixels.assign(std::size_t(scanLineSize()) * std::size_t(height), 0);
    }
    catch (...)
    {
        destroyBitmap();
        throw;
    }
}

void GsDIBSection::destroyBitmap() noexcept
{
    m_pixels.clear();
    m_pixels.shrink_to_fit();
    m_width = m_height = 0;
    m_bitsPerPixel = 0;
}

std::uint32_t GsDIBSection::scanLineSize() const noexcept
{
    const std::uint64_t bytes = (std::uint64_t(m_width) * m_bitsPerPixel + 7) / 8;
    return static_cast<std::uint32_t>((bytes + 3) / 4 * 4);
}

void GsDIBSection::copyScanLines(std::uint8_t* pDestination, std::uint32_t first, std::uint32_t count) const
{
    if (std::uint64_t(first) + count > std::uint64_t(std::max(m_height, 0)))
        throw WzError(eInvalidInput);
    if (count == 0)
        return;
    const std::size_t line = scanLineSize();
    std::memcpy(pDestination, m_pixels.data() + line * first, line * count);
}

void GsDIBSection::setPalette(const std::uint32_t* pEntries, std::uint32_t count)
{
    if (count > 256 || (count && !pEntries))
        throw WzError(eInvalidInput);
    m_colorTable.clear();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const std::uint32_t c = pEntries[i];
        m_colorTable.insert(m_colorTable.end(), {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                                                 static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 24)});
    }
}

namespace
{
// The host services of the context's database, reached through the
// database's protocol extension (null when any link is missing).
WzDbHostAppServices* hvServicesOfContext(const WzGiContext* pContext)
{
    const WzDbDatabase* pDb = pContext ? pContext->database() : nullptr;
    return pDb ? dynamic_cast<WzDbHostAppServices*>(hostAppServicesOf(pDb)) : nullptr;
}
} // namespace

bool WzCommonDeviceProps::multithreadFor(const WzGiContext* pContext) const
{
    if (multithreadEnabled())
        return true;
    const WzDbHostAppServices* pServices = hvServicesOfContext(pContext);
    return pServices && (pServices->multithreadingFlags() & 0x2u) != 0;
}

std::uint32_t WzCommonDeviceProps::regenThreadCountFor(const WzGiContext* pContext) const
{
    if (multithreadEnabled())
        return maxRegenThreads;
    WzDbHostAppServices* pServices = hvServicesOfContext(pContext);
    return pServices ? pServices->threadCount(WzDbHostAppServices::kTaskRegeneration) : 1u;
}
