#pragma once
// Names of the message table's entries: the result codes come first, the other
// messages follow in WzMessageId. Both share one numbering.

#include <cstdint>

enum WzResultCode : std::int32_t
{
#define WZ_MESSAGE(id, name, text) name = id,
#define WZ_MESSAGE_TEXT(id, name, text)
#include "runtime/errors/WzMessages.def"
#undef WZ_MESSAGE
#undef WZ_MESSAGE_TEXT
};

// The other messages: audit, recovery and progress texts, and the codes of
// the later services (plotting, signatures, modelling).
enum WzMessageId : std::int32_t
{
#define WZ_MESSAGE(id, name, text)
#define WZ_MESSAGE_TEXT(id, name, text) name = id,
#include "runtime/errors/WzMessages.def"
#undef WZ_MESSAGE
#undef WZ_MESSAGE_TEXT
};

// Number of texts in the message table.
inline constexpr std::uint32_t kWzMessageCount = 856;
