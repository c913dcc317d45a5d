/*
 * Extends the base variant with three kinds by giving each a pair of functions that build and
 * destroy its value in the variant's storage. Setters switch the kind first, which prepares the
 * storage, and then write the value; getters check the kind before they read the storage as that
 * type. Copying picks the path by the source's kind, and the base assignment runs only after a
 * value of kinds 10 to 12 held here is released.
 */
#include "database/tablevalues/WzTableVariant.h"

#include <new>

namespace
{
namespace table_variant1
{
// A colour carries its names and does not fit the variant's storage: the
// storage holds a pointer to it.
static_assert(sizeof(WzCmColor*) <= WzVariant::kStorageSize);
static_assert(sizeof(WzDbObjectId) <= WzVariant::kStorageSize);
static_assert(sizeof(WzTableFormatData) <= WzVariant::kStorageSize);

// Each variant owns a colour of its own on the heap, so the storage must never receive another
// variant's pointer.
void constructColor(void* p) { *static_cast<WzCmColor**>(p) = new WzCmColor(); }
void destroyColor(void* p) noexcept
{
    delete *static_cast<WzCmColor**>(p);
    *static_cast<WzCmColor**>(p) = nullptr;
}
template <class T>
void constructTableValue(void* p) { ::new (p) T(); }
template <class T>
void destroyTableValue(void* p) noexcept { static_cast<T*>(p)->~T(); }

constexpr WzVariantTypeFactory kColorFactory{&constructColor, &destroyColor};
constexpr WzVariantTypeFactory kObjectIdFactory{&constructTableValue<WzDbObjectId>, &destroyTableValue<WzDbObjectId>};
constexpr WzVariantTypeFactory kFormatDataFactory{&constructTableValue<WzTableFormatData>,
                                                  &destroyTableValue<WzTableFormatData>};
} // namespace table_variant1
} // namespace

const WzVariantTypeFactory* WzTableVariant::tableTypeFactory(std::uint32_t kind) noexcept
{
    using namespace table_variant1;
    switch (kind)
    {
    case kColor: return &kColorFactory;
    case kObjectId: return &kObjectIdFactory;
    case kFormatData: return &kFormatDataFactory;
    default: return WzVariant::typeFactory(kind);
    }
}

WzTableVariant::WzTableVariant(const WzVariant& source) : WzVariant()
{
    WzVariant::operator=(source);
}

WzTableVariant::WzTableVariant(const WzTableVariant& source) : WzVariant()
{
    assign(source);
}

WzTableVariant& WzTableVariant::operator=(const WzVariant& source)
{
    if (this == &source) return *this;
    // A base reference may refer to a table variant at run time; its kinds 10 to 12 need assign,
    // as the base assignment does not know them.
    if (const auto* pTable = dynamic_cast<const WzTableVariant*>(&source))
    {
        assign(*pTable);
        return *this;
    }
    // Releases a value the base cannot destroy: with a colour (10) held and an integer coming in,
    // the colour is deleted here before the base copies the integer.
    if (holdsTableKind()) setKind(source.kind());
    WzVariant::operator=(source);
    return *this;
}

WzTableVariant::~WzTableVariant()
{
    // The base destructor knows only its own kinds: release ours here.
    if (holdsTableKind()) changeKind(tableTypeFactory(kind()), nullptr, kVoid);
}

void WzTableVariant::setKind(std::uint32_t newKind)
{
    changeKind(tableTypeFactory(kind()), tableTypeFactory(newKind), newKind);
}

void WzTableVariant::setColor(const WzCmColor& color)
{
    const WzCmColor copy = color;  // the colour may be the one held here
    setKind(kColor);
    **static_cast<WzCmColor**>(storage()) = copy;
}

void WzTableVariant::setObjectId(const WzDbObjectId& id)
{
    // The argument may be the reference objectId() returned from this same variant, so it is
    // copied before setKind touches the storage.
    const WzDbObjectId copy = id;
    setKind(kObjectId);
    *static_cast<WzDbObjectId*>(storage()) = copy;
}

void WzTableVariant::setFormatData(const WzTableFormatData& data)
{
    const WzTableFormatData copy = data;
    setKind(kFormatData);
    *static_cast<WzTableFormatData*>(storage()) = copy;
}

const WzCmColor& WzTableVariant::color() const
{
    requireKind(kColor);
    // Two dereferences: the storage holds a pointer, and the pointer leads to the colour.
    return **static_cast<WzCmColor* const*>(storage());
}

const WzDbObjectId& WzTableVariant::objectId() const
{
    requireKind(kObjectId);
    return *static_cast<const WzDbObjectId*>(storage());
}

const WzTableFormatData& WzTableVariant::formatData() const
{
    requireKind(kFormatData);
    return *static_cast<const WzTableFormatData*>(storage());
}

void WzTableVariant::assign(const WzTableVariant& source)
{
    if (this == &source) return;
    switch (source.kind())
    {
    // Going through the setter makes a new colour here instead of sharing the source's pointer.
    case kColor: setColor(source.color()); return;
    case kObjectId: setObjectId(source.objectId()); return;
    case kFormatData: setFormatData(source.formatData()); return;
    default: break;
    }
    if (holdsTableKind()) setKind(source.kind());
    WzVariant::operator=(source);
}
