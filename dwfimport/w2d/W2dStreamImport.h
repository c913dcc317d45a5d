#pragma once
// Reads one W2D stream, event after event in stream order, into the importer
// under its current pass (measuring or making). A stream that ends inside an
// opcode or nests opcodes deeper than kW2dMaxNesting ends there: what was
// read stays, and one warning says where.

#include <cstdint>

namespace DwfKit {
class DwfKitEventStream;
struct DwfKitEvent;
} // namespace DwfKit

namespace HV_DWF_IMPORT {

class DwfImporter;
class DwfProgressMonitor;
class W2dStreamReading;

inline constexpr std::uint32_t kW2dMaxNesting = 64;

// The action of one opcode, given the rendition as it stands after the
// opcode: false ends the stream (the action has warned).
using W2dOpcodeAction = bool (*)(DwfImporter& importer, const DwfKit::DwfKitEvent& event, W2dStreamReading& reading);

// The action registered for each opcode; opcodes without one only pass.
W2dOpcodeAction w2dOpcodeAction(const DwfKit::DwfKitEvent& event) noexcept;

// Always 0: a damaged stream keeps what it gave. The monitor, when given,
// hears of every event read.
std::int32_t importW2dStream(DwfImporter& importer, DwfKit::DwfKitEventStream& events,
                             DwfProgressMonitor* pMonitor = nullptr);

} // namespace HV_DWF_IMPORT
