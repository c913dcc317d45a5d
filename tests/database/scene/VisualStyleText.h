#pragma once
// A visual style written down as text (description, type, flag, the 58
// values and their operations), so that two styles compare at a glance.

#include <sstream>
#include <string>

#include "database/scene/WzDbVisualStyle.h"

namespace wztest
{
inline std::string asciiText(const WzString& s)
{
    std::string out;
    for (int i = 0; i < s.getLength(); ++i) out += char(s.charAt(i) < 128 ? s.charAt(i) : '?');
    return out;
}

inline std::string visualStyleText(const WzDbVisualStyle& style)
{
    std::ostringstream out;
    out << asciiText(style.description()) << " type " << style.type() << " internal " << style.isInternalUseOnly();
    for (std::int32_t i = 0; i < 58; ++i)
    {
        std::int32_t op = -7;
        const WzGiVariantPtr v = style.propertyValue(i, &op);
        out << " | " << i << ':';
        switch (v->type())
        {
        case WzGiVariant::kBoolean: out << v->asBool(); break;
        case WzGiVariant::kInt: out << v->asInt(); break;
        case WzGiVariant::kDouble: out << v->asDouble(); break;
        case WzGiVariant::kColor: out << std::hex << v->asColor().color() << std::dec; break;
        case WzGiVariant::kString: out << asciiText(v->asString()); break;
        default: out << '?'; break;
        }
        out << '/' << op;
    }
    return out.str();
}
} // namespace wztest
