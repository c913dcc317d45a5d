/*
 * Four extra kinds of value live in the raw storage of the runtime variant, each built and
 * destroyed through a pair of functions handed to the base whenever the kind changes. Setters
 * switch the kind first, which leaves a value of the right type in the storage, and then assign
 * into it; getters check the kind before they cast. Copying goes through assign, which picks the
 * matching setter or leaves the value to the base.
 */
#include "database/fields/WzFieldVariant.h"

#include <new>

namespace
{
namespace field_variant1
{
// The values are built directly in the base's storage, so a type that outgrows it has to stop the
// build.
static_assert(sizeof(WzDbObjectId) <= WzVariant::kStorageSize);
static_assert(sizeof(WzGePoint3d) <= WzVariant::kStorageSize);
static_assert(sizeof(WzBinaryData) <= WzVariant::kStorageSize);

template <class T>
void constructFieldValue(void* p) { ::new (p) T(); }
template <class T>
void destroyFieldValue(void* p) noexcept { static_cast<T*>(p)->~T(); }

constexpr WzVariantTypeFactory kObjectIdFactory{&constructFieldValue<WzDbObjectId>, &destroyFieldValue<WzDbObjectId>};
constexpr WzVariantTypeFactory kPoint2dFactory{&constructFieldValue<WzGePoint2d>, &destroyFieldValue<WzGePoint2d>};
constexpr WzVariantTypeFactory kPoint3dFactory{&constructFieldValue<WzGePoint3d>, &destroyFieldValue<WzGePoint3d>};
constexpr WzVariantTypeFactory kBufferFactory{&constructFieldValue<WzBinaryData>, &destroyFieldValue<WzBinaryData>};

// The cast checks nothing: setKind or requireKind has to have settled the kind beforehand.
template <class T>
T& fieldValueAt(void* p) { return *static_cast<T*>(p); }
template <class T>
const T& fieldValueAt(const void* p) { return *static_cast<const T*>(p); }
} // namespace field_variant1
} // namespace

const WzVariantTypeFactory* WzFieldVariant::fieldTypeFactory(std::uint32_t kind) noexcept
{
    using namespace field_variant1;
    switch (kind)
    {
    case kObjectId: return &kObjectIdFactory;
    case kPoint2d: return &kPoint2dFactory;
    case kPoint3d: return &kPoint3dFactory;
    case kBinaryData: return &kBufferFactory;
    default: return WzVariant::typeFactory(kind);
    }
}

// The base starts empty instead of copying the source, whose kind may be one of 10 to 13, which
// the base does not know.
WzFieldVariant::WzFieldVariant(const WzFieldVariant& source) : WzVariant()
{
    assign(source);
}

WzFieldVariant::~WzFieldVariant()
{
    // The base destructor knows only its own kinds: release ours here.
    if (kind() >= kObjectId && kind() <= kBinaryData)
        changeKind(fieldTypeFactory(kind()), nullptr, kVoid);
}

void WzFieldVariant::setKind(std::uint32_t newKind)
{
    using namespace field_variant1;
    changeKind(fieldTypeFactory(kind()), fieldTypeFactory(newKind), newKind);
}

void WzFieldVariant::setObjectId(const WzDbObjectId& id)
{
    using namespace field_variant1;
    setKind(kObjectId);
    fieldValueAt<WzDbObjectId>(storage()) = id;
}

void WzFieldVariant::setPoint2d(const WzGePoint2d& point)
{
    using namespace field_variant1;
    // The argument may refer to this variant's own storage, so it is copied before the kind
    // changes.
    const WzGePoint2d copy = point;
    setKind(kPoint2d);
    fieldValueAt<WzGePoint2d>(storage()) = copy;
}

void WzFieldVariant::setPoint3d(const WzGePoint3d& point)
{
    using namespace field_variant1;
    const WzGePoint3d copy = point;
    setKind(kPoint3d);
    fieldValueAt<WzGePoint3d>(storage()) = copy;
}

void WzFieldVariant::setBinaryData(const WzBinaryData& data)
{
    using namespace field_variant1;
    const WzBinaryData keep(data);  // the buffer may be the one held here
    setKind(kBinaryData);
    fieldValueAt<WzBinaryData>(storage()) = keep;
}

// The reference points into this variant's storage and is good only while the variant lives and
// keeps its kind.
const WzDbObjectId& WzFieldVariant::asObjectId() const
{
    using namespace field_variant1;
    requireKind(kObjectId);
    return fieldValueAt<WzDbObjectId>(storage());
}

const WzGePoint2d& WzFieldVariant::asPoint2d() const
{
    using namespace field_variant1;
    requireKind(kPoint2d);
    return fieldValueAt<WzGePoint2d>(storage());
}

const WzGePoint3d& WzFieldVariant::asPoint3d() const
{
    using namespace field_variant1;
    requireKind(kPoint3d);
    return fieldValueAt<WzGePoint3d>(storage());
}

const WzBinaryData& WzFieldVariant::asBinaryData() const
{
    using namespace field_variant1;
    requireKind(kBinaryData);
    return fieldValueAt<WzBinaryData>(storage());
}

void WzFieldVariant::assign(const WzFieldVariant& source)
{
    using namespace field_variant1;
    if (this == &source) return;
    switch (source.kind())
    {
    case kObjectId: setObjectId(source.asObjectId()); return;
    case kPoint2d: setPoint2d(source.asPoint2d()); return;
    case kPoint3d: setPoint3d(source.asPoint3d()); return;
    case kBinaryData: setBinaryData(source.asBinaryData()); return;
    default: break;
    }
    // A held kind of 10 to 13 is released before the base assignment, which does not know it. A
    // variant holding a buffer (13) that takes a base kind gives up its share of the buffer in
    // setKind and only then reaches the base operator.
    if (kind() >= kObjectId && kind() <= kBinaryData) setKind(source.kind());
    WzVariant::operator=(source);
}
