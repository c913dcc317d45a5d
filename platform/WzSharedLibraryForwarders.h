#pragma once
// Functions of a system library defined under the library's own names, each
// calling the library's function through a pointer resolved when the library
// is first used: the callers (and their headers) stay as they are, while the
// process loads the library only once it calls into it. The compiler checks
// each definition against the library's own header.
//
// A list names each function with the number of its parameters:
//   #define MY_FUNCTIONS(X) X(lib_open, 2) X(lib_close, 1)
// a struct opens the library and holds the functions, resolved in it:
//   struct MyFunctions
//   {
//       void* pLibrary = wz::platform::openRequiredSharedLibrary("libmy.so.1");
//       MY_FUNCTIONS(WZ_FORWARDED_MEMBER)
//   };
// and the one such struct of the process, made at the first call, serves the
// definitions:
//   #define MY_FORWARD(name, arity) WZ_FORWARD_FUNCTION(MyFunctions, name, arity)
//   MY_FUNCTIONS(MY_FORWARD)
// A name the header renames (a versioned entry point) is renamed here too,
// and looked up as renamed.

#include <cstddef>
#include <tuple>

#include "platform/WzSharedLibrary.h"

namespace wz::platform::forwarding {

template <class Function>
struct Signature;

template <class Result_, class... Parameters>
struct Signature<Result_ (*)(Parameters...)>
{
    using Result = Result_;
    static constexpr std::size_t kArity = sizeof...(Parameters);
    template <std::size_t I>
    using Parameter = std::tuple_element_t<I, std::tuple<Parameters...>>;
};

// The library's functions, resolved at the first call.
template <class Functions>
const Functions& functionsOf()
{
    static const Functions functions;
    return functions;
}

} // namespace wz::platform::forwarding

#define WZ_FORWARDED_STRINGIZE(text) #text
// The name the library exports, after the header's renaming.
#define WZ_FORWARDED_NAME(name) WZ_FORWARDED_STRINGIZE(name)

// A member holding the library's function, resolved in pLibrary (a member
// before it).
#define WZ_FORWARDED_MEMBER(name, arity)                                                                 \
    decltype(&::name) name =                                                                             \
        wz::platform::requiredSharedLibraryFunction<decltype(&::name)>(pLibrary, WZ_FORWARDED_NAME(name));

#define WZ_FORWARDED_PARAMETER(name, i) wz::platform::forwarding::Signature<decltype(&::name)>::Parameter<i>
#define WZ_FORWARDED_PARAMETERS_0(name)
#define WZ_FORWARDED_PARAMETERS_1(name) WZ_FORWARDED_PARAMETER(name, 0) a0
#define WZ_FORWARDED_PARAMETERS_2(name) WZ_FORWARDED_PARAMETERS_1(name), WZ_FORWARDED_PARAMETER(name, 1) a1
#define WZ_FORWARDED_PARAMETERS_3(name) WZ_FORWARDED_PARAMETERS_2(name), WZ_FORWARDED_PARAMETER(name, 2) a2
#define WZ_FORWARDED_PARAMETERS_4(name) WZ_FORWARDED_PARAMETERS_3(name), WZ_FORWARDED_PARAMETER(name, 3) a3
#define WZ_FORWARDED_PARAMETERS_5(name) WZ_FORWARDED_PARAMETERS_4(name), WZ_FORWARDED_PARAMETER(name, 4) a4
#define WZ_FORWARDED_PARAMETERS_6(name) WZ_FORWARDED_PARAMETERS_5(name), WZ_FORWARDED_PARAMETER(name, 5) a5
#define WZ_FORWARDED_PARAMETERS_7(name) WZ_FORWARDED_PARAMETERS_6(name), WZ_FORWARDED_PARAMETER(name, 6) a6
#define WZ_FORWARDED_PARAMETERS_8(name) WZ_FORWARDED_PARAMETERS_7(name), WZ_FORWARDED_PARAMETER(name, 7) a7
#define WZ_FORWARDED_PARAMETERS_9(name) WZ_FORWARDED_PARAMETERS_8(name), WZ_FORWARDED_PARAMETER(name, 8) a8
#define WZ_FORWARDED_ARGUMENTS_0
#define WZ_FORWARDED_ARGUMENTS_1 a0
#define WZ_FORWARDED_ARGUMENTS_2 WZ_FORWARDED_ARGUMENTS_1, a1
#define WZ_FORWARDED_ARGUMENTS_3 WZ_FORWARDED_ARGUMENTS_2, a2
#define WZ_FORWARDED_ARGUMENTS_4 WZ_FORWARDED_ARGUMENTS_3, a3
#define WZ_FORWARDED_ARGUMENTS_5 WZ_FORWARDED_ARGUMENTS_4, a4
#define WZ_FORWARDED_ARGUMENTS_6 WZ_FORWARDED_ARGUMENTS_5, a5
#define WZ_FORWARDED_ARGUMENTS_7 WZ_FORWARDED_ARGUMENTS_6, a6
#define WZ_FORWARDED_ARGUMENTS_8 WZ_FORWARDED_ARGUMENTS_7, a7
#define WZ_FORWARDED_ARGUMENTS_9 WZ_FORWARDED_ARGUMENTS_8, a8

// The definition of one function, calling the member name of Functions.
#define WZ_FORWARD_FUNCTION(Functions, name, arity)                                                       \
    extern "C" wz::platform::forwarding::Signature<decltype(&::name)>::Result name(                       \
        WZ_FORWARDED_PARAMETERS_##arity(name))                                                            \
    {                                                                                                     \
        static_assert(wz::platform::forwarding::Signature<decltype(&::name)>::kArity == arity,          \
                      "the parameter count of " #name);                                                  \
        return wz::platform::forwarding::functionsOf<Functions>().name(WZ_FORWARDED_ARGUMENTS_##arity);                                          \
    }
