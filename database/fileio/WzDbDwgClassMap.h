#pragma once
// The classes whose object type numbers the DWG format fixes. Their
// descriptors live in one array indexed by type number (0 to 82), so a class's
// number is its position; an entry stays empty until its class registers.
// Numbers 498 and 499 stand for proxy entities and proxy objects; numbers from
// 500 on index a file's own class list.

#include <cstdint>

#include "runtime/WzRxClass.h"

class WzDbDwgClassMap
{
public:
    static constexpr int kEntryCount = 83;
    static constexpr int kProxyEntityNumber = 498;
    static constexpr int kProxyObjectNumber = 499;
    static constexpr int kFirstFileClassNumber = 500;

    // Entry n for n below 83 (an empty entry too); any other n throws WzError 5.
    static WzRxClass* classForNumber(int n);
    // The index of a built-in descriptor, 498 for "AcDbProxyEntity", 499 for
    // "AcDbProxyObject", 0 for any other class.
    static int numberForClass(const WzRxClass* pClass);
    static bool isBuiltInClass(const WzRxClass* pClass) noexcept;

    // Registration of a built-in class by its number: the entry takes the
    // names, versions and flags the format fixes for that number, the parent and
    // the creation function, and enters the class dictionary. WzError 5 for a
    // number without a class, 313 when the entry is filled already.
    static WzRxClass* registerBuiltInClass(int number, WzRxClass* pParent, WzPseudoConstructor pfnCreate);
    // Leaves the class dictionary and empties the entry; 255 when it is empty.
    static void unregisterBuiltInClass(int number);
    // The class name the format fixes for a number; empty for an empty number.
    static const char16_t* builtInClassName(int number) noexcept;
};
