#pragma once
// Drawing class numbers: the two directions between a class and its number in
// a database's class list (500 + position).

#include <cstdint>

class WzDbDatabase;
class WzRxClass;

// The number of a class the database lists; WzError 38 "Invalid key" when it
// does not list it.
std::uint16_t dwgClassNumber(const WzDbDatabase* pDatabase, const WzRxClass* pClass);
// The class listed under a number (low 16 bits), without a reference for the
// caller; null for a number outside the list.
WzRxClass* dwgClassForNumber(const WzDbDatabase* pDatabase, std::uint32_t number);
