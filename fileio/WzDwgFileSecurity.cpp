/*
 * Gives the neutral answers used while no crypt service exists.
 */
#include "fileio/WzDwgFileSecurity.h"

WzDwgFileSecurity::~WzDwgFileSecurity() = default;

bool WzDwgFileSecurity::decryptData(std::uint8_t*, std::uint64_t) { return false; }

void WzDwgFileSecurity::feedSignature(const std::uint8_t*, std::uint64_t) {}
