#pragma once
// The value holder of field and table values: the runtime variant with four
// more kinds, object ids (10), 2D points (11), 3D points (12) and byte buffers
// (13). A buffer is shared with whoever gave it (copy-on-write of WzArray), so
// assigning a buffer variant copies no bytes.

#include <cstdint>

#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "runtime/objects/WzArray.h"
#include "runtime/values/WzDbObjectId.h"
#include "runtime/values/WzVariant.h"

using WzBinaryData = WzArray<std::uint8_t>;

class WzFieldVariant : public WzVariant
{
public:
    enum FieldKind : std::uint32_t
    {
        kObjectId = 10,
        kPoint2d = 11,
        kPoint3d = 12,
        kBinaryData = 13
    };

    WzFieldVariant() noexcept = default;
    WzFieldVariant(const WzFieldVariant& source);
    WzFieldVariant& operator=(const WzFieldVariant& source) { assign(source); return *this; }
    ~WzFieldVariant() override;

    // The kinds 10-13 use their own storage operations, every other kind the
    // base's; the held value is released before the new kind's empty value is
    // made (kinds sharing operations keep their bits).
    void setKind(std::uint32_t kind) override;
    // Storage operations of a kind of either class, null for unknown codes.
    static const WzVariantTypeFactory* fieldTypeFactory(std::uint32_t kind) noexcept;

    void setObjectId(const WzDbObjectId& id);
    void setPoint2d(const WzGePoint2d& point);
    void setPoint3d(const WzGePoint3d& point);
    void setBinaryData(const WzBinaryData& data);

    // The stored value; WzError_InvalidVariantType (68) for another kind.
    const WzDbObjectId& asObjectId() const;
    const WzGePoint2d& asPoint2d() const;
    const WzGePoint3d& asPoint3d() const;
    const WzBinaryData& asBinaryData() const;

    void assign(const WzFieldVariant& source);
};
