/*
 * Maps each listed opcode to its message text through a switch built from the opcode table, with
 * one fixed text for the rest.
 */
#include "dwfimport/toolkit/W3dKitEvent.h"

namespace DwfKit {

const char* w3dOpcodeText(W3dOpcode opcode) noexcept
{
    switch (opcode)
    {
#define W3D_KIT_OPCODE(name, code, text) \
    case W3dOpcode::k##name: return text;
#include "dwfimport/toolkit/W3dKitOpcodes.def"
#undef W3D_KIT_OPCODE
    }
    return "unknown opcode";
}

} // namespace DwfKit
