#pragma once
// Dictionary variables: named values kept as text under
// "AcDbVariableDictionary" in the named-objects dictionary, the key being the
// variable's name; typed access reads and writes the text.

#include <cstdint>

#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "runtime/text/WzString.h"

class WzDbDatabase;

class WzDbDictionaryVarImpl : public WzDbObjectImpl
{
public:
    std::uint8_t m_schema = 0;
    WzString m_value;
};

class WzDbDictionaryVar : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbDictionaryVar)

    static WzSmartPtr<WzDbDictionaryVar> createObject();
    static WzRxObjectPtr pseudoConstructor();
    // A new, non-resident variable made through the class's creation
    // function; 255 "Not initialized yet" while the class is not registered.
    static WzSmartPtr<WzDbDictionaryVar> createInstance();

    // Getters: 61 unless open. Setters: the write-open step first (62).
    WzString value() const;
    std::uint8_t schema() const;
    void setSchema(std::uint8_t schema);
    void setValue(const WzString& value);
    // Decimal text.
    void setValue(int value);
    // "1" or "0".
    void setValue(bool value);
    // Fixed text with six decimals. A value that is not finite or whose
    // magnitude is 1e100 or more is refused and nothing is stored:
    // WzError_InvalidSysvarValue naming the variable (its key in the variable
    // dictionary), 5 "Invalid input" without database.
    void setValue(double value);
    // x and y in that form joined by ";", each checked like a double.
    void setValue(double x, double y);
    // Readings of the text; false for an empty text. The integer is the
    // leading decimal number (0 without one), saturated to the int range.
    bool valueAsInt(int& value) const;
    // The integer reading compared with 0.
    bool valueAsBool(bool& value) const;
    // The leading number (0.0 without one); false too when it overflows.
    bool valueAsDouble(double& value) const;
    // x, one separator character, y: true when both numbers were read.
    bool valueAsPoint2d(double& x, double& y) const;

    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    const WzRxClass* filedStateClass() const override;

protected:
    explicit WzDbDictionaryVar(WzDbDictionaryVarImpl* pImpl) noexcept;
};

using WzDbDictionaryVarPtr = WzSmartPtr<WzDbDictionaryVar>;

// The variable of that name opened in the mode (WzDb::kForRead or
// WzDb::kForWrite), or null. Write mode makes the variable dictionary and the
// variable when missing; read mode changes nothing. An entry of another class
// throws WzError_NotThatKindOfClass.
WzDbDictionaryVarPtr openDictionaryVariable(WzDbDatabase* pDb, const WzString& name, int mode);
