#pragma once
// Dictionary variables: named values kept under "AcDbVariableDictionary" in
// the named-objects dictionary. So far the value text and its schema.

#include <cstdint>

#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "runtime/WzString.h"

class WzDbDatabase;

class WzDbDictionaryVarImpl : public WzDbObjectImpl
{
public:
    std::int16_t m_schema = 0;
    WzString m_value;
};

class WzDbDictionaryVar : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbDictionaryVar)

    static WzRxObjectPtr pseudoConstructor();
    // A new, non-resident variable made through the class's creation
    // function; 255 "Not initialized yet" while the class is not registered.
    static WzSmartPtr<WzDbDictionaryVar> createInstance();

    // 61 unless open.
    WzString value() const;
    std::int16_t schema() const;
    // The write-open step first.
    void setValue(const WzString& value);

protected:
    explicit WzDbDictionaryVar(WzDbDictionaryVarImpl* pImpl) noexcept;
};

using WzDbDictionaryVarPtr = WzSmartPtr<WzDbDictionaryVar>;

// The variable of that name opened in the mode (WzDb::kForRead or
// WzDb::kForWrite), or null. Write mode makes the variable dictionary and the
// variable when missing; read mode changes nothing. An entry of another class
// throws WzError_NotThatKindOfClass.
WzDbDictionaryVarPtr openDictionaryVariable(WzDbDatabase* pDb, const WzString& name, int mode);
