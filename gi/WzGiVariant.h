#pragma once
// A typed value whose type is known only at run time: nothing, a bool, an
// integer, a double, a colour, a string or a table of named values. Copies
// and comparisons are deep; a table's container belongs to its variant alone.

#include <cstdint>
#include <string>
#include <unordered_map>

#include "runtime/objects/WzArray.h"
#include "runtime/values/WzCmEntityColor.h"
#include "runtime/objects/WzRxClass.h"
#include "runtime/text/WzString.h"
#include "runtime/values/WzVariant.h"

class WzGiVariant;
using WzGiVariantPtr = WzSmartPtr<WzGiVariant>;

class WzGiVariant : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzGiVariant)

    enum VariantType : std::int32_t
    {
        kUndefined = 0,
        kBoolean = 1,
        kInt = 2,
        kDouble = 3,
        kColor = 4,
        kString = 5,
        kTable = 6,
    };
    // Tables nested deeper than this are not copied or compared further:
    // copying stops there and comparing answers false.
    static constexpr int kMaxNesting = 64;

    WzGiVariant() = default;
    WzGiVariant(const WzGiVariant& other) : WzRxObject() { assign(other); }
    WzGiVariant& operator=(const WzGiVariant& other)
    {
        assign(other);
        return *this;
    }
    ~WzGiVariant() override = default;

    VariantType type() const noexcept { return m_type; }

    void setBool(bool value);
    void setInt(std::int32_t value);
    void setDouble(double value);
    void setColor(const WzCmEntityColor& color);
    void setString(const WzString& value);

    // Each throws WzError_InvalidVariantType (68) for another type.
    bool asBool() const;
    std::int32_t asInt() const;
    double asDouble() const;
    const WzCmEntityColor& asColor() const;
    WzString asString() const;

    // Tables: 68 unless the type is 6 (setElement makes it one).
    std::int32_t tableSize() const;
    // The first element of the name (case-sensitive), no reference added.
    const WzGiVariant* findElement(const WzString& name) const;
    // Null with the name unchanged past the end; a negative index throws 28.
    const WzGiVariant* elementAt(std::int32_t index, WzString& name) const;
    void setElement(const WzString& name, const WzGiVariant& value);

    // A deep copy; of itself nothing changes.
    void assign(const WzGiVariant& other);
    bool isEqualTo(const WzGiVariant* pOther) const;
    // 20 for null, 39 for an object of another class.
    void copyContentsFrom(const WzRxObject* pSource) override;

    // New variants through the class descriptor (255 while unregistered).
    static WzGiVariantPtr createBool(bool value);
    static WzGiVariantPtr createInt(std::int32_t value);
    static WzGiVariantPtr createDouble(double value);
    static WzGiVariantPtr createColor(const WzCmEntityColor& color);
    static WzGiVariantPtr createString(const WzString& value);
    static WzGiVariantPtr createCopy(const WzGiVariant& other);

private:
    void requireType(VariantType type) const;
    void assignAt(const WzGiVariant& other, int depth);
    void setElementAt(const WzString& name, const WzGiVariant& value, int depth);
    bool isEqualAt(const WzGiVariant& other, int depth) const;

    VariantType m_type = kUndefined;
    WzVariant m_value;
};

// The colour of a colour variant.
class WzGiVariantColorContainer : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzGiVariantColorContainer)

    WzCmEntityColor m_color{std::uint32_t(WzCmEntityColor::kByColor) << 24};
};

struct WzGiVariantTableElem
{
    WzString m_name;
    WzGiVariantPtr m_value;
};

// The elements of a table variant in insertion order, with the position of
// each name, so that tables of many elements are built and compared in
// linear time (names from files are not bounded in number).
class WzGiVariantTableContainer : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzGiVariantTableContainer)

    // The element of the name, or -1 (names compare up to their first NUL).
    std::int32_t indexOf(const WzString& name) const;
    // Adds an element of a name the table does not hold yet.
    void append(const WzString& name, const WzGiVariantPtr& value);

    // Read-only outside append: the index follows it.
    WzArray<WzGiVariantTableElem> m_elements;

private:
    std::unordered_map<std::u16string, std::uint32_t> m_index;
};
