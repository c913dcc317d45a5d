#pragma once
// The errors of system and header variables: a value that a variable does not
// accept (its text tells the allowed range when the thrower knows it), and a
// variable name nobody knows. Both have the code 5 "Invalid input".

#include <cstdint>

#include "runtime/errors/WzError.h"

// Context with the variable's name and, optionally, integer or real bounds.
class WzInvalidSysvarValueErrCtx : public WzErrorContext
{
public:
    enum class Bounds : std::uint8_t
    {
        kNone,
        kInteger,
        kReal,
    };

    explicit WzInvalidSysvarValueErrCtx(const WzString& name) : m_name(name) {}
    WzInvalidSysvarValueErrCtx(const WzString& name, std::int32_t lower, std::int32_t upper)
        : m_name(name), m_bounds(Bounds::kInteger), m_lowerInt(lower), m_upperInt(upper) {}
    WzInvalidSysvarValueErrCtx(const WzString& name, double lower, double upper)
        : m_name(name), m_bounds(Bounds::kReal), m_lowerReal(lower), m_upperReal(upper) {}

    // "Requires an integer between %d and %d.", "Requires %d or %d only."
    // (bounds one apart), "Requires a real between %g and %g."; without
    // bounds "Invalid input".
    WzString description() const override;
    WzResult code() const override { return eInvalidInput; }

    const WzString& name() const noexcept { return m_name; }
    Bounds bounds() const noexcept { return m_bounds; }
    std::int32_t lowerInt() const noexcept { return m_lowerInt; }
    std::int32_t upperInt() const noexcept { return m_upperInt; }
    double lowerReal() const noexcept { return m_lowerReal; }
    double upperReal() const noexcept { return m_upperReal; }

private:
    WzString m_name;
    Bounds m_bounds = Bounds::kNone;
    std::int32_t m_lowerInt = 0;
    std::int32_t m_upperInt = 0;
    double m_lowerReal = 0.0;
    double m_upperReal = 0.0;
};

// Context without bounds: "Cannot set <name> to that value."
class WzInvalidSysvarValueDefErrCtx : public WzInvalidSysvarValueErrCtx
{
public:
    explicit WzInvalidSysvarValueDefErrCtx(const WzString& name) : WzInvalidSysvarValueErrCtx(name) {}
    WzString description() const override;
};

class WzError_InvalidSysvarValue : public WzError
{
public:
    explicit WzError_InvalidSysvarValue(const WzString& name);
    WzError_InvalidSysvarValue(const WzString& name, std::int32_t lower, std::int32_t upper);
    WzError_InvalidSysvarValue(const WzString& name, double lower, double upper);
};

// Context of an unknown variable: "Unknown System Variable <name>".
class WzErrorContextUnknownSysvar : public WzErrorContext
{
public:
    explicit WzErrorContextUnknownSysvar(const WzString& name) : m_name(name) {}
    WzString description() const override;
    WzResult code() const override { return eInvalidInput; }
    const WzString& name() const noexcept { return m_name; }

private:
    WzString m_name;
};

class WzError_UnknownSysvar : public WzError
{
public:
    explicit WzError_UnknownSysvar(const WzString& name);
};
