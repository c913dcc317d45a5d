#pragma once
// Colour and transparency filing helpers shared by the colour value and the
// entity readers.

#include <cstdint>

class WzDbFiler;
class WzDbDwgFiler;
class WzDbObject;

// Leaves an index of 0..257 alone; any other index is reported (through the
// controller's audit info when a load recovers, else as a warning to the
// database's host services) and becomes 256 (by layer).
void checkColorIndexOnRead(std::int16_t& index, WzDbFiler* pFiler, const WzDbObject* pObject = nullptr);

std::uint32_t readTransparencyDwg(WzDbDwgFiler* pFiler);
void writeTransparencyDwg(std::uint32_t transparency, WzDbDwgFiler* pFiler);
