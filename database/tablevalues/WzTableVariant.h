#pragma once
// The value of an override of the older table formats: the runtime variant
// with three more kinds, a colour (10), an object id (11) and the format data
// of a cell (12). Every other kind is the base variant's.

#include <cstdint>

#include "runtime/text/WzString.h"
#include "runtime/values/WzCmColor.h"
#include "runtime/values/WzDbObjectId.h"
#include "runtime/values/WzVariant.h"

// A cell's data type, unit type and format string.
struct WzTableFormatData
{
    std::int32_t dataType = 0;
    std::int32_t unitType = 0;
    WzString format;

    friend bool operator==(const WzTableFormatData& a, const WzTableFormatData& b)
    {
        return a.dataType == b.dataType && a.unitType == b.unitType && a.format == b.format;
    }
};

class WzTableVariant : public WzVariant
{
public:
    enum TableKind : std::uint32_t
    {
        kColor = 10,
        kObjectId = 11,
        kFormatData = 12
    };

    WzTableVariant() noexcept = default;
    // Copies through the base variant's assignment.
    explicit WzTableVariant(const WzVariant& source);
    WzTableVariant(const WzTableVariant& source);
    WzTableVariant& operator=(const WzTableVariant& source) { assign(source); return *this; }
    WzTableVariant& operator=(const WzVariant& source);
    ~WzTableVariant() override;

    // The kinds 10-12 use their own storage operations, every other kind the
    // base's.
    void setKind(std::uint32_t kind) override;
    static const WzVariantTypeFactory* tableTypeFactory(std::uint32_t kind) noexcept;

    void setColor(const WzCmColor& color);
    void setObjectId(const WzDbObjectId& id);
    void setFormatData(const WzTableFormatData& data);

    // The stored value; WzError_InvalidVariantType (68) for another kind.
    const WzCmColor& color() const;
    const WzDbObjectId& objectId() const;
    const WzTableFormatData& formatData() const;

    void assign(const WzTableVariant& source);

private:
    bool holdsTableKind() const noexcept { return kind() >= kColor && kind() <= kFormatData; }
};
