#pragma once
// One opcode of a W3D stream as the reading library hands it to a handler:
// the opcode and the data it read, placed by W3dKitOpcodes.def. Opcodes the
// table does not list arrive with their code only and are skipped.

#include <cstdint>
#include <string>
#include <vector>

namespace DwfKit {

enum class W3dOpcode : std::uint8_t
{
#define W3D_KIT_OPCODE(name, code, text) k##name = code,
#include "dwfimport/toolkit/W3dKitOpcodes.def"
#undef W3D_KIT_OPCODE
};

// The opcode's name for messages; "unknown opcode" for another code.
const char* w3dOpcodeText(W3dOpcode opcode) noexcept;

struct W3dKitEvent
{
    W3dOpcode opcode = W3dOpcode::kFileInfo;
    // 8-bit text in the default code page.
    std::string name;
    // Three floats a point.
    std::vector<float> points;
    std::vector<float> values;
    std::vector<std::int64_t> integers;
    std::vector<std::uint8_t> bytes;

    std::int64_t integerAt(std::size_t i, std::int64_t fallback = 0) const noexcept
    {
        return i < integers.size() ? integers[i] : fallback;
    }
    float valueAt(std::size_t i, float fallback = 0.0f) const noexcept { return i < values.size() ? values[i] : fallback; }
    std::size_t pointCount() const noexcept { return points.size() / 3; }
};

} // namespace DwfKit
