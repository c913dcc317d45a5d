#pragma once
// The data record of a value: its variant content followed by the value's own
// fields.

#include <cstdint>

#include "database/fields/WzFieldVariant.h"
#include "runtime/text/WzString.h"

class WzDbDatabase;

class WzValueImpl : public WzFieldVariant
{
public:
    std::int32_t m_dataType = 0;
    std::int32_t m_unitType = 0;
    WzString m_format;
    WzString m_formattedText;
    std::int32_t m_valueFlags = 3;

    void copyFrom(const WzValueImpl& source)
    {
        if (this == &source) return;
        assign(source);
        m_dataType = source.m_dataType;
        m_unitType = source.m_unitType;
        m_format = source.m_format;
        m_formattedText = source.m_formattedText;
        m_valueFlags = source.m_valueFlags;
    }

    // The text of the value under a format; false when it cannot be formatted
    // (the output may then hold part of the text).
    bool formatTo(const WzString& format, WzString& out, std::int32_t options, WzDbDatabase* pDb) const;
};
