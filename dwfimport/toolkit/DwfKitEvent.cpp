/*
 * Gives an opcode's message text and an event's text operand, answering an out-of-range or
 * mistyped request with a fixed fallback.
 */
#include "dwfimport/toolkit/DwfKitEvent.h"

namespace DwfKit {

const char* dwfOpcodeText(DwfOpcode opcode) noexcept
{
    static const char* const kTexts[] = {
#define DWF_KIT_OPCODE(name, text) text,
#include "dwfimport/toolkit/DwfKitOpcodes.def"
#undef DWF_KIT_OPCODE
    };
    const auto i = static_cast<std::size_t>(opcode);
    return i < kDwfOpcodeCount ? kTexts[i] : "unknown opcode";
}

const std::u16string& DwfKitEvent::textAt(std::size_t i) const noexcept
{
    // Static because a reference to it is returned and must outlive the call.
    static const std::u16string kNone;
    return i < operands.size() && operands[i].kind() == DwfKitValue::kText ? operands[i].asText() : kNone;
}

} // namespace DwfKit
