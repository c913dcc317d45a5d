#pragma once
// Names of the result codes (the first entries of the message table).

#include <cstdint>

enum WzResultCode : std::int32_t
{
#define WZ_MESSAGE(id, name, text) name = id,
#define WZ_MESSAGE_TEXT(id, text)
#include "runtime/WzMessages.def"
#undef WZ_MESSAGE
#undef WZ_MESSAGE_TEXT
};

// Number of texts in the message table.
inline constexpr std::uint32_t kWzMessageCount = 856;
