#pragma once
// One relation of a layer filter expression: a property name and the
// wildcard pattern its text form is matched against.

#include "runtime/text/WzString.h"

class WzLyRelExpr
{
public:
    WzLyRelExpr() = default;
    WzLyRelExpr(const WzString& pattern, const WzString& variable) : m_pattern(pattern), m_variable(variable) {}
    virtual ~WzLyRelExpr() = default;

    virtual const WzString& patternText() const noexcept { return m_pattern; }
    virtual const WzString& variableName() const noexcept { return m_variable; }

private:
    WzString m_pattern;
    WzString m_variable;
};
