#pragma once
// The command "CONVERTOLDLIGHTS" (group "Convert"): every legacy render
// light of the command's drawing becomes a light entity in model space and
// its block reference is erased.

#include <cstdint>

class WzEdCommandContext;

// The context must be a drawing's command context (WzError_NotThatKindOfClass
// otherwise). Failures to open or create objects end the command; lights
// converted before stay converted.
void wzConvertOldLights(WzEdCommandContext* pContext);
// The shadow map size a light entity takes: a power of two from 64 to
// 4096, else 128.
std::int16_t wzAveConvertedShadowMapSize(std::uint16_t size) noexcept;
