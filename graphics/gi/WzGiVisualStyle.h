#pragma once
// Visual styles given as data: a preset type and 58 properties, each a typed
// value with an operation. The data container keeps them all in itself; the
// face, edge and display parts of the interface come with the graphics
// system's start-up.

#include <array>
#include <cstdint>

#include "graphics/gi/WzGiVariant.h"
#include "runtime/WzRxClass.h"
#include "runtime/WzRxObject.h"

class WzGiVisualStyle : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzGiVisualStyle)

    static constexpr std::int32_t kPropertyCount = 58;

    virtual std::int32_t type() const = 0;
    virtual void setType(std::int32_t type) = 0;
    // The value of a property 0 to 57 and, when asked, its operation;
    // WzError_InvalidIndex for another number.
    virtual const WzGiVariant& trait(std::int32_t property, std::int32_t* pOperation = nullptr) const = 0;
    virtual void setTrait(std::int32_t property, const WzGiVariant& value, std::int32_t operation) = 0;

    // Takes the type and every property of another style.
    void set(const WzGiVisualStyle& other);
    // Same type, and every property equal in value and operation.
    bool isEqualTo(const WzGiVisualStyle& other) const;

protected:
    WzGiVisualStyle() = default;
};

class WzGiVisualStyleDataContainer : public WzGiVisualStyle
{
public:
    WzGiVisualStyleDataContainer();
    std::int32_t type() const override { return m_type; }
    void setType(std::int32_t type) override { m_type = type; }
    const WzGiVariant& trait(std::int32_t property, std::int32_t* pOperation = nullptr) const override;
    void setTrait(std::int32_t property, const WzGiVariant& value, std::int32_t operation) override;

private:
    std::int32_t m_type = 10;
    std::array<WzGiVariantPtr, kPropertyCount> m_properties;
    std::array<std::int32_t, kPropertyCount> m_operations{};
};

using WzGiVisualStylePtr = WzSmartPtr<WzGiVisualStyle>;
