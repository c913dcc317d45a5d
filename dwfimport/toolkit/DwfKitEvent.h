#pragma once
// One opcode of a W2D stream as the reading library reports it: which opcode,
// its operands as values in the order the opcode stores them, and how deep it
// sits inside nested opcodes.

#include <cstdint>
#include <vector>

#include "dwfimport/toolkit/DwfKitValue.h"

namespace DwfKit {

enum class DwfOpcode : std::uint16_t
{
#define DWF_KIT_OPCODE(name, text) k##name,
#include "dwfimport/toolkit/DwfKitOpcodes.def"
#undef DWF_KIT_OPCODE
};

inline constexpr std::size_t kDwfOpcodeCount = 0
#define DWF_KIT_OPCODE(name, text) +1
#include "dwfimport/toolkit/DwfKitOpcodes.def"
#undef DWF_KIT_OPCODE
    ;

// The opcode's name for messages ("polyline"); "unknown opcode" past the table.
const char* dwfOpcodeText(DwfOpcode opcode) noexcept;

struct DwfKitEvent
{
    DwfOpcode opcode = DwfOpcode::kPolyline;
    std::vector<DwfKitValue> operands;
    // 0 for an opcode at the stream's top level.
    std::uint32_t nesting = 0;
};

} // namespace DwfKit
