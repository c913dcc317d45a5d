#pragma once
// Healing attributes (AcisHealingAttributes.def): aggregate attributes on a
// body and individual ones on its topology and geometry. Every concrete
// class files the same: from version 500 one flag ("T"/"F"), read as false
// when the record has none.

#include "modeler/acis/attributes/Attrib.h"

namespace ACIS
{
// From version 500 the flag; a record without one reads it as false (the
// token that is no flag is left for the record end).
void readHealingFlag(AUXStreamIn& in, AUXLogicalTF& flag);
void writeHealingFlag(AUXStreamOut& out, const AUXLogicalTF& flag);

// The root of the name parts.
class Attrib_HH_Root : public Attrib
{
public:
    using Attrib::Attrib;
    static std::string partsName() { return kRecordName; }
};

#define ACIS_HH_BASE(CLASS, BASE, PART)                                                  \
    class CLASS : public BASE                                                            \
    {                                                                                    \
    public:                                                                              \
        using BASE::BASE;                                                                \
        static std::string partsName() { return std::string(PART) + "-" + BASE::partsName(); } \
        std::string recordName(std::int32_t) const override { return partsName(); }      \
    };
#define ACIS_HH(CLASS, BASE, PART)                                                       \
    class CLASS : public BASE                                                            \
    {                                                                                    \
    public:                                                                              \
        using BASE::BASE;                                                                \
        static std::string partsName() { return std::string(PART) + "-" + BASE::partsName(); } \
        std::string recordName(std::int32_t) const override { return partsName(); }      \
        AUXStreamIn& readFrom(AUXStreamIn& in) override                                  \
        {                                                                                \
            BASE::readFrom(in);                                                          \
            readHealingFlag(in, m_flag);                                                 \
            return in;                                                                   \
        }                                                                                \
        AUXStreamOut& writeTo(AUXStreamOut& out) override                                \
        {                                                                                \
            BASE::writeTo(out);                                                          \
            writeHealingFlag(out, m_flag);                                               \
            return out;                                                                  \
        }                                                                                \
        bool flag() const noexcept { return m_flag.value(); }                            \
                                                                                         \
    private:                                                                             \
        AUXLogicalTF m_flag;                                                             \
    };
#include "modeler/acis/attributes/AcisHealingAttributes.def"
#undef ACIS_HH_BASE
#undef ACIS_HH
} // namespace ACIS
