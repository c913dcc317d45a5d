#pragma once
// Enumerated fields of ACIS records. Each class names its table of (name,
// value) entries sorted by value (AcisEnums.def); SAT writes the name, SAB the
// number. Reading a name compares without regard to letter case; a number is
// taken when it is one of 0 .. count - 1 and prints back as the same text.

#include <cstdint>
#include <string>

namespace ACIS::Enum
{
struct Entry
{
    const char* name;
    std::int32_t value;
};

class Base
{
public:
    virtual ~Base() = default;

    // The counted entries, sorted by value.
    virtual const Entry* entries() const noexcept = 0;
    virtual std::int32_t count() const noexcept = 0;
    // Entries behind the counted ones (their names are read and written too).
    virtual std::int32_t extraCount() const noexcept { return 0; }

    // The first name of the first entry whose value is not below the value;
    // the decimal number for a value above every entry.
    virtual std::string nameOf() const;
    virtual void setValue(std::int32_t value) { m_value = value; }
    // ABException 2 for a text that is neither a name nor an accepted number.
    virtual void setFromName(const char* pszText);

    std::int32_t value() const noexcept { return m_value; }

private:
    std::int32_t m_value = 0;
};

#define ACIS_ENUM_BEGIN(CLASS)                                              \
    class CLASS : public Base                                               \
    {                                                                       \
    public:                                                                 \
        const Entry* entries() const noexcept override;                     \
        std::int32_t count() const noexcept override;                       \
        std::int32_t extraCount() const noexcept override;                  \
    };
#define ACIS_ENUM_ENTRY(NAME, VALUE)
#define ACIS_ENUM_EXTRA(NAME, VALUE)
#define ACIS_ENUM_END(CLASS)
#include "modeler/acis/records/AcisEnums.def"
#undef ACIS_ENUM_BEGIN
#undef ACIS_ENUM_ENTRY
#undef ACIS_ENUM_EXTRA
#undef ACIS_ENUM_END

// Shares the table of Copy_Action.
class Split_Action : public Copy_Action
{
};

// The enumeration of fields nothing knows: the value and its text (at most
// 20 characters) as they came.
class Unknown : public Base
{
public:
    static constexpr std::size_t kMaxName = 20;

    const Entry* entries() const noexcept override { return nullptr; }
    std::int32_t count() const noexcept override { return 0; }
    std::string nameOf() const override { return m_name; }
    void setValue(std::int32_t value) override;
    void setFromName(const char* pszText) override;

private:
    std::string m_name = "0";
};
} // namespace ACIS::Enum
