#include "runtime/values/WzVariant.h"

namespace {

static_assert(sizeof(WzString) <= WzVariant::kStorageSize);
static_assert(sizeof(WzAnsiString) <= WzVariant::kStorageSize);
static_assert(sizeof(WzRxObjectPtr) <= WzVariant::kStorageSize);
static_assert(sizeof(WzArray<double>) <= WzVariant::kStorageSize);

template <class T>
void constructValue(void* p) { ::new (p) T(); }
template <class T>
void destroyValue(void* p) noexcept { static_cast<T*>(p)->~T(); }
template <class T>
constexpr WzVariantTypeFactory factoryOf() { return {&constructValue<T>, &destroyValue<T>}; }

void constructPlain(void* p) { std::memset(p, 0, WzVariant::kStorageSize); }
void destroyPlain(void*) noexcept {}

constexpr WzVariantTypeFactory kPlainFactory{&constructPlain, &destroyPlain};
constexpr WzVariantTypeFactory kStringFactory = factoryOf<WzString>();
constexpr WzVariantTypeFactory kAnsiFactory = factoryOf<WzAnsiString>();
constexpr WzVariantTypeFactory kObjectFactory = factoryOf<WzRxObjectPtr>();

// Array factories, indexed by element kind 1-9.
constexpr WzVariantTypeFactory kArrayFactories[10] = {
    kPlainFactory,
    factoryOf<WzArray<WzString>>(),
    factoryOf<WzArray<bool>>(),
    factoryOf<WzArray<std::int8_t>>(),
    factoryOf<WzArray<std::int16_t>>(),
    factoryOf<WzArray<std::int32_t>>(),
    factoryOf<WzArray<std::int64_t>>(),
    factoryOf<WzArray<double>>(),
    factoryOf<WzArray<WzAnsiString>>(),
    factoryOf<WzArray<WzRxObjectPtr>>(),
};

template <class T>
T& valueAt(void* p) { return *static_cast<T*>(p); }
template <class T>
const T& valueAt(const void* p) { return *static_cast<const T*>(p); }

} // namespace

WzError_InvalidVariantType::WzError_InvalidVariantType() : WzError(eInvalidResBuf) {}

const WzVariantTypeFactory* WzVariant::typeFactory(std::uint32_t kind) noexcept
{
    switch (kind)
    {
    case kString: return &kStringFactory;
    case kBool: case kInt8: case kInt16: case kInt32: case kInt64: case kDouble:
        return &kPlainFactory;
    case kAnsiString: return &kAnsiFactory;
    case kRxObjectPtr: return &kObjectFactory;
    default: break;
    }
    const std::uint32_t element = kind & ~std::uint32_t(kArrayByRef);
    if (element < 1 || element > 9)
        return nullptr;
    switch (kind & kArrayByRef)
    {
    case kByRef:
    case kArrayByRef:
        return &kPlainFactory;  // pointers share the eight-byte factory with 64-bit integers
    case kArray:
        return &kArrayFactories[element];
    default:
        return nullptr;
    }
}

WzVariant::WzVariant(const WzVariant& source) : WzVariant()
{
    *this = source;
}

WzVariant::~WzVariant()
{
    if (const WzVariantTypeFactory* f = typeFactory(m_kind))
        f->destroy(m_storage);
    m_kind = kVoid;
}

void WzVariant::changeKind(const WzVariantTypeFactory* pOld, const WzVariantTypeFactory* pNew, std::uint32_t kind)
{
    if (pOld != pNew)
    {
        if (pOld)
            pOld->destroy(m_storage);
        m_kind = kVoid;
        std::memset(m_storage, 0, sizeof(m_storage));
        if (pNew)
            pNew->construct(m_storage);
    }
    m_kind = kind;
}

void WzVariant::setKind(std::uint32_t kind)
{
    changeKind(typeFactory(m_kind), typeFactory(kind), kind);
}

void WzVariant::requireKind(std::uint32_t kind) const
{
    if (m_kind != kind)
        throw WzError_InvalidVariantType();
}

WzVariant& WzVariant::operator=(const WzVariant& source)
{
    if (this == &source)
        return *this;
    const std::uint32_t kind = source.m_kind;
    switch (kind)
    {
    case kVoid: setKind(kVoid); return *this;
    case kString: setString(valueAt<WzString>(source.m_storage)); return *this;
    case kAnsiString: setAnsiString(valueAt<WzAnsiString>(source.m_storage)); return *this;
    case kRxObjectPtr: setObject(valueAt<WzRxObjectPtr>(source.m_storage).get()); return *this;
    case kBool: case kInt8: case kInt16: case kInt32: case kInt64: case kDouble:
        setPlain(kind, source.plainBits());
        return *this;
    default: break;
    }
    const std::uint32_t element = kind & ~std::uint32_t(kArrayByRef);
    const WzVariantTypeFactory* f = typeFactory(kind);
    if (!f)
        throw WzError_InvalidVariantType();
    if ((kind & kArrayByRef) != kArray)
    {
        setPointer(kind, valueAt<void*>(source.m_storage));
        return *this;
    }
    setKind(kind);
    switch (element)
    {
    case 1: valueAt<WzArray<WzString>>(m_storage) = valueAt<WzArray<WzString>>(source.m_storage); break;
    case 2: valueAt<WzArray<bool>>(m_storage) = valueAt<WzArray<bool>>(source.m_storage); break;
    case 3: valueAt<WzArray<std::int8_t>>(m_storage) = valueAt<WzArray<std::int8_t>>(source.m_storage); break;
    case 4: valueAt<WzArray<std::int16_t>>(m_storage) = valueAt<WzArray<std::int16_t>>(source.m_storage); break;
    case 5: valueAt<WzArray<std::int32_t>>(m_storage) = valueAt<WzArray<std::int32_t>>(source.m_storage); break;
    case 6: valueAt<WzArray<std::int64_t>>(m_storage) = valueAt<WzArray<std::int64_t>>(source.m_storage); break;
    case 7: valueAt<WzArray<double>>(m_storage) = valueAt<WzArray<double>>(source.m_storage); break;
    case 8: valueAt<WzArray<WzAnsiString>>(m_storage) = valueAt<WzArray<WzAnsiString>>(source.m_storage); break;
    case 9: valueAt<WzArray<WzRxObjectPtr>>(m_storage) = valueAt<WzArray<WzRxObjectPtr>>(source.m_storage); break;
    default: break;
    }
    return *this;
}

void WzVariant::setPlain(std::uint32_t kind, std::uint64_t bits)
{
    setKind(kind);
    // The storage above the kind's width stays zero.
    std::memset(m_storage, 0, sizeof(m_storage));
    std::memcpy(m_storage, &bits, sizeof(bits));
}

std::uint64_t WzVariant::plainBits() const noexcept
{
    std::uint64_t bits;
    std::memcpy(&bits, m_storage, sizeof(bits));
    return bits;
}

void WzVariant::setPointer(std::uint32_t kind, void* p)
{
    setKind(kind);
    std::memset(m_storage, 0, sizeof(m_storage));
    std::memcpy(m_storage, &p, sizeof(p));
}

void* WzVariant::pointer(std::uint32_t kind) const
{
    requireKind(kind);
    void* p;
    std::memcpy(&p, m_storage, sizeof(p));
    return p;
}

void WzVariant::setString(const WzString& value)
{
    WzString copy(value);  // the value may live in this variant
    setKind(kString);
    valueAt<WzString>(m_storage) = copy;
}

void WzVariant::setAnsiString(const WzAnsiString& value)
{
    WzAnsiString copy(value);
    setKind(kAnsiString);
    valueAt<WzAnsiString>(m_storage) = copy;
}

void WzVariant::setObject(WzRxObject* pObject)
{
    WzRxObjectPtr keep(pObject);  // held while the old value goes
    setKind(kRxObjectPtr);
    valueAt<WzRxObjectPtr>(m_storage) = keep;
}

void WzVariant::setBool(bool value) { setPlain(kBool, value ? 1u : 0u); }
void WzVariant::setInt8(std::int8_t value) { setPlain(kInt8, static_cast<std::uint8_t>(value)); }
void WzVariant::setInt16(std::int16_t value) { setPlain(kInt16, static_cast<std::uint16_t>(value)); }
void WzVariant::setInt32(std::int32_t value) { setPlain(kInt32, static_cast<std::uint32_t>(value)); }
void WzVariant::setInt64(std::int64_t value) { setPlain(kInt64, static_cast<std::uint64_t>(value)); }
void WzVariant::setDouble(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    setPlain(kDouble, bits);
}

const WzString& WzVariant::asString() const
{
    requireKind(kString);
    return valueAt<WzString>(m_storage);
}

const WzRxObjectPtr& WzVariant::asObject() const
{
    requireKind(kRxObjectPtr);
    return valueAt<WzRxObjectPtr>(m_storage);
}

const WzAnsiString& WzVariant::asAnsiString() const
{
    requireKind(kAnsiString);
    return valueAt<WzAnsiString>(m_storage);
}

bool WzVariant::asBool() const
{
    requireKind(kBool);
    return (plainBits() & 0xFF) != 0;
}

std::int8_t WzVariant::asInt8() const
{
    if (m_kind != kBool && m_kind != kInt8)
        throw WzError_InvalidVariantType();
    return static_cast<std::int8_t>(plainBits() & 0xFF);
}

std::int16_t WzVariant::asInt16() const
{
    if (m_kind < kBool || m_kind > kInt16)
        throw WzError_InvalidVariantType();
    return static_cast<std::int16_t>(plainBits() & 0xFFFF);
}

std::int32_t WzVariant::asInt32() const
{
    if (m_kind < kBool || m_kind > kInt32)
        throw WzError_InvalidVariantType();
    return static_cast<std::int32_t>(plainBits() & 0xFFFFFFFFu);
}

std::int64_t WzVariant::asInt64() const
{
    if (m_kind < kBool || m_kind > kInt64)
        throw WzError_InvalidVariantType();
    return static_cast<std::int64_t>(plainBits());
}

double WzVariant::asDouble() const
{
    requireKind(kDouble);
    double value;
    const std::uint64_t bits = plainBits();
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

WzSmartPtr<WzRxVariant> WzRxVariant::createObject()
{
    return WzRxObjectImpl<WzRxVariant>::createObject();
}
