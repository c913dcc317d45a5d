#pragma once
// A dynamic_cast whose answer is remembered, per thread and per pair of
// types, for the last complete type and source subobject it was asked
// about. Drawing asks the same cast of the same kind of object for every
// entity, and a cast through a deep hierarchy compares type names on the
// way; the answer depends only on the complete type and on which subobject
// the pointer designates, so both form the key.

#include <cstddef>
#include <type_traits>
#include <typeinfo>

template <class To, class From>
To* wzCachedDynamicCast(From* pFrom)
{
    static_assert(std::is_polymorphic_v<From>, "a cached cast starts from a polymorphic type");
    if (!pFrom) return nullptr;
    using Byte = std::conditional_t<std::is_const_v<From>, const char, char>;
    struct Memo
    {
        const std::type_info* pType = nullptr;
        std::ptrdiff_t fromOffset = 0;
        std::ptrdiff_t toOffset = 0;
        bool found = false;
    };
    static thread_local Memo memo;
    const std::type_info* pType = &typeid(*pFrom);
    Byte* pComplete = static_cast<Byte*>(dynamic_cast<std::conditional_t<std::is_const_v<From>, const void*, void*>>(pFrom));
    const std::ptrdiff_t fromOffset = reinterpret_cast<Byte*>(pFrom) - pComplete;
    if (memo.pType == pType && memo.fromOffset == fromOffset)
        return memo.found ? reinterpret_cast<To*>(pComplete + memo.toOffset) : nullptr;
    To* pTo = dynamic_cast<To*>(pFrom);
    memo.pType = pType;
    memo.fromOffset = fromOffset;
    memo.found = pTo != nullptr;
    memo.toOffset = pTo ? reinterpret_cast<Byte*>(pTo) - pComplete : 0;
    return pTo;
}
