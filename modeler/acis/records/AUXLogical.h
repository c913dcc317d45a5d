#pragma once
// Two-valued fields of ACIS records. Each flag class knows its two SAT
// keywords (AcisLogicals.def); in SAB true is tag 10 and false tag 11.
// Reading a keyword compares without regard to letter case and also takes
// "1" and "0".

#include <cstdint>

namespace ACIS
{
class AUXLogical
{
public:
    static constexpr std::uint8_t kTrueTag = 10;
    static constexpr std::uint8_t kFalseTag = 11;

    explicit AUXLogical(bool value = false) noexcept : m_value(value) {}
    virtual ~AUXLogical() = default;

    virtual const char* trueKeyword() const noexcept { return "True"; }
    virtual const char* falseKeyword() const noexcept { return "False"; }
    const char* keyword() const noexcept { return m_value ? trueKeyword() : falseKeyword(); }
    std::uint8_t tag() const noexcept { return m_value ? kTrueTag : kFalseTag; }
    void setFromTag(std::uint8_t tag) noexcept { m_value = tag == kTrueTag; }
    // False (value unchanged) for a word that is no keyword of the class.
    virtual bool setFromKeyword(const char* pszText) noexcept;

    bool value() const noexcept { return m_value; }
    void setValue(bool value) noexcept { m_value = value; }

private:
    bool m_value;
};

#define ACIS_LOGICAL(CLASS, TRUE_KEYWORD, FALSE_KEYWORD)                           \
    class CLASS : public AUXLogical                                                \
    {                                                                              \
    public:                                                                        \
        using AUXLogical::AUXLogical;                                              \
        const char* trueKeyword() const noexcept override { return TRUE_KEYWORD; } \
        const char* falseKeyword() const noexcept override { return FALSE_KEYWORD; } \
    };
#include "modeler/acis/records/AcisLogicals.def"
#undef ACIS_LOGICAL

// The v direction flag also takes the keywords of AUXLogicalVDirAlternative.
class AUXLogicalVDir : public AUXLogical
{
public:
    using AUXLogical::AUXLogical;
    const char* trueKeyword() const noexcept override { return "reverse_v"; }
    const char* falseKeyword() const noexcept override { return "forward_v"; }
    bool setFromKeyword(const char* pszText) noexcept override;
};
} // namespace ACIS
