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

    // Operand i when the event holds it with that kind, else the fallback:
    // a short or mistyped event never reads what it does not hold.
    std::int64_t integerAt(std::size_t i, std::int64_t fallback = 0) const noexcept
    {
        return i < operands.size() && operands[i].kind() == DwfKitValue::kInteger ? operands[i].asInteger() : fallback;
    }
    double realAt(std::size_t i, double fallback = 0.0) const noexcept
    {
        return i < operands.size() && operands[i].kind() == DwfKitValue::kReal ? operands[i].asReal() : fallback;
    }
    const DwfKitValue* operandAt(std::size_t i) const noexcept { return i < operands.size() ? &operands[i] : nullptr; }
    // The text operand i; empty for another kind or past the operands.
    const std::u16string& textAt(std::size_t i) const noexcept;
};

} // namespace DwfKit
