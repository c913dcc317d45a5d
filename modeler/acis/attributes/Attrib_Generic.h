/*
 * Attrib_Gen_Value adds one typed value to the named attribute and files it after the base fields.
 * GenValueKind, chosen at compile time by the value type and a kind number, supplies both the
 * coding that reads and writes the value and the first word of the record name. A new value kind
 * needs a specialization there and an alias or class below.
 */
#pragma once
// The generic attributes: a name with split, merge, transform and copy
// actions (Attrib_Gen_Name), and the value classes that pair it with one
// typed value (a string, long, position, double, vector, 64-bit integer, or
// a record reference).

#include <cstdint>
#include <string>

#include "modeler/acis/attributes/Attrib.h"

namespace ACIS
{
// The family base: no fields of its own.
class Attrib_Generic : public Attrib
{
public:
    using Attrib::Attrib;
    std::string recordName(std::int32_t version) const override { return "gen-" + Attrib::recordName(version); }
};

class Attrib_Gen_Name : public Attrib_Generic
{
    ACIS_RECORD_ROWS
public:
    using Attrib_Generic::Attrib_Generic;
    std::string recordName(std::int32_t version) const override
    {
        return "name_attrib-" + Attrib_Generic::recordName(version);
    }

    const std::string& name() const noexcept { return m_name; }
    std::int32_t copyAction() const noexcept { return m_copyAction.value(); }

private:
    Enum::Split_Action m_splitAction;
    Enum::Merge_Action m_mergeAction;
    Enum::Trans_Action m_transformAction;
    Enum::Copy_Action m_copyAction;
    std::string m_name;
};

// The coding and the record name word of each value kind.
template <class T, int K>
struct GenValueKind;
// The general template is only declared, so a type and number without a specialization fails to
// compile instead of filing a value in some default way.
template <>
struct GenValueKind<std::string, 5>
{
    using Coding = Coding::String;
    static constexpr const char* kWord = "string_attrib";
};
template <>
struct GenValueKind<std::int32_t, 0>
{
    using Coding = Coding::Long;
    static constexpr const char* kWord = "integer_attrib";
};
template <>
struct GenValueKind<WzGePoint3d, 3>
{
    using Coding = Coding::Position;
    static constexpr const char* kWord = "position_attrib";
};
template <>
struct GenValueKind<double, 4>
{
    using Coding = Coding::Double;
    static constexpr const char* kWord = "real_attrib";
};
template <>
struct GenValueKind<WzGeVector3d, 6>
{
    using Coding = Coding::Vector;
    static constexpr const char* kWord = "vector_attrib";
};
template <>
struct GenValueKind<std::int64_t, 7>
{
    using Coding = Coding::Int64;
    static constexpr const char* kWord = "int64_attrib";
};
// Gives record references the same static read and write pair as the other codings, so that
// Attrib_Gen_Value can treat every kind alike. It moves the reference only; resolving it is a
// separate step.
struct PointerCoding
{
    static void read(AUXStreamIn& in, AUXPointer& v) { in.readPointer(v); }
    static void write(AUXStreamOut& out, const AUXPointer& v) { out.writePointer(v); }
};
// Kinds 1 and 2 share the type AUXPointer, which is why the number is part of the key: the type
// alone could not tell their names apart.
template <>
struct GenValueKind<AUXPointer, 1>
{
    using Coding = PointerCoding;
    static constexpr const char* kWord = "entity_attrib";
};
template <>
struct GenValueKind<AUXPointer, 2>
{
    using Coding = PointerCoding;
    static constexpr const char* kWord = "pointer_attrib";
};

template <class T, int K>
class Attrib_Gen_Value : public Attrib_Gen_Name
{
public:
    using Attrib_Gen_Name::Attrib_Gen_Name;
    std::string recordName(std::int32_t version) const override
    {
        // The words run from the value kind down to the root: kind 0 gives
        // "integer_attrib-name_attrib-gen-attrib".
        return std::string(GenValueKind<T, K>::kWord) + "-" + Attrib_Gen_Name::recordName(version);
    }
    AUXStreamIn& readFrom(AUXStreamIn& in) override
    {
        // The base must go first here and in writeTo, as the value follows the name and the
        // actions in the record.
        Attrib_Gen_Name::readFrom(in);
        GenValueKind<T, K>::Coding::read(in, m_value);
        return in;
    }
    AUXStreamOut& writeTo(AUXStreamOut& out) override
    {
        Attrib_Gen_Name::writeTo(out);
        GenValueKind<T, K>::Coding::write(out, m_value);
        return out;
    }
    void resolveReferences(bool collect) override
    {
        Attrib_Gen_Name::resolveReferences(collect);
        // The test has to be made at compile time, since a string or a double has no resolveAs.
        // For those kinds only the base references are resolved.
        if constexpr (std::is_same_v<T, AUXPointer>) m_value.template resolveAs<ENTITY>(file(), collect);
    }

    const T& value() const noexcept { return m_value; }

private:
    // The braces zero the number kinds, so an attribute that was never read holds 0 and not an
    // undefined value.
    T m_value{};
};

using Attrib_Gen_String = Attrib_Gen_Value<std::string, 5>;
using Attrib_Gen_Long = Attrib_Gen_Value<std::int32_t, 0>;
using Attrib_Gen_Position = Attrib_Gen_Value<WzGePoint3d, 3>;
using Attrib_Gen_Real = Attrib_Gen_Value<double, 4>;
using Attrib_Gen_Vector = Attrib_Gen_Value<WzGeVector3d, 6>;
using Attrib_Gen_Int64 = Attrib_Gen_Value<std::int64_t, 7>;

// The entity and pointer kinds differ only in their record names.
class Attrib_Gen_Entity : public Attrib_Gen_Value<AUXPointer, 1>
{
public:
    using Attrib_Gen_Value::Attrib_Gen_Value;
};
class Attrib_Gen_Pointer : public Attrib_Gen_Value<AUXPointer, 2>
{
public:
    using Attrib_Gen_Value::Attrib_Gen_Value;
};
} // namespace ACIS
