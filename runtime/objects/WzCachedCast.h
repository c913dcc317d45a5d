#pragma once
// A dynamic_cast whose answer is remembered, per thread and per pair of
// types, for the last few complete types and source subobjects it was asked
// about. Drawing and the passes after a read ask the same cast of every
// entity, whose kinds come mixed (lines, polylines, texts, ...), and a cast
// through a deep hierarchy compares type names on the way; the answer
// depends only on the complete type and on which subobject the pointer
// designates, so both form the key.

#include <cstddef>
#include <type_traits>
#include <typeinfo>

template <class To, class From>
To* wzCachedDynamicCast(From* pFrom)
{
    static_assert(std::is_polymorphic_v<From>, "a cached cast starts from a polymorphic type");
    if (!pFrom) return nullptr;
    using Byte = std::conditional_t<std::is_const_v<From>, const char, char>;
    struct Answer
    {
        const std::type_info* pType = nullptr;
        std::ptrdiff_t fromOffset = 0;
        std::ptrdiff_t toOffset = 0;
        bool found = false;
    };
    // A few answers, the oldest replaced first.
    constexpr unsigned kAnswers = 8;
    struct Memo
    {
        Answer answers[kAnswers];
        unsigned next = 0;
    };
    static thread_local Memo memo;
    const std::type_info* pType = &typeid(*pFrom);
    Byte* pComplete = static_cast<Byte*>(dynamic_cast<std::conditional_t<std::is_const_v<From>, const void*, void*>>(pFrom));
    const std::ptrdiff_t fromOffset = reinterpret_cast<Byte*>(pFrom) - pComplete;
    for (const Answer& a : memo.answers)
        if (a.pType == pType && a.fromOffset == fromOffset)
            return a.found ? reinterpret_cast<To*>(pComplete + a.toOffset) : nullptr;
    To* pTo = dynamic_cast<To*>(pFrom);
    Answer& a = memo.answers[memo.next];
    memo.next = (memo.next + 1) % kAnswers;
    a.pType = pType;
    a.fromOffset = fromOffset;
    a.found = pTo != nullptr;
    a.toOffset = pTo ? reinterpret_cast<Byte*>(pTo) - pComplete : 0;
    return pTo;
}
