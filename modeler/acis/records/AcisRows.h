#pragma once
// The field tables of ACIS record classes. A class's own fields, after those
// of its base, are one table beside the class (`Attrib.rows.def`), rows in
// file order:
//
//   ACIS_ROW(FROM, UNTIL, CODING, MEMBER)
//
// FROM, UNTIL  the versions that carry the field: since FROM, before UNTIL
//              (names of AcisVersions.h; kAcisVAny and kAcisVNone for no bound)
// CODING       how the field goes on the stream, a coding of this header:
//              the same name stands for its SAT and its SAB form
// MEMBER       the member of the record that holds it
//
//   ACIS_REF(FROM, UNTIL, MEMBER, CLASS)
//
// a record reference that must resolve to a CLASS or to a record of unknown
// type (AUXPointer.h); resolved after the whole model is read.
//
//   ACIS_STEP(FROM, UNTIL, STEP)
//
// what a row cannot say (a count driving repeats, a text section, a subtype):
// STEP has static read(AUXStreamIn&, R&) and write(AUXStreamOut&, R&), and
// resolve(R&, bool collect) when it holds references.
//
// The class declares ACIS_RECORD_ROWS in its body; its .cpp expands the
// table with AcisRowsExpand.inc, which writes readFrom, writeTo and
// resolveReferences (each first calling the base's).

#include <cstdint>
#include <string>

#include "geometry/base/WzGeInterval.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "modeler/acis/AcisVersions.h"
#include "modeler/acis/records/AUXLogical.h"
#include "modeler/acis/records/AcisEnum.h"
#include "modeler/acis/stream/AUXPointer.h"
#include "modeler/acis/stream/AUXStreamIn.h"
#include "modeler/acis/stream/AUXStreamOut.h"

#define ACIS_RECORD_ROWS                                    \
public:                                                     \
    AUXStreamIn& readFrom(AUXStreamIn& in) override;        \
    AUXStreamOut& writeTo(AUXStreamOut& out) override;      \
    void resolveReferences(bool collect) override;          \
                                                            \
private:

namespace ACIS::Coding
{
constexpr bool inRange(std::int32_t version, std::int32_t from, std::int32_t until) noexcept
{
    return version >= from && version < until;
}

// A step's resolve, when it has one.
template <class Step, class R>
void resolveStep(R& record, bool collect)
{
    if constexpr (requires { Step::resolve(record, collect); }) Step::resolve(record, collect);
}

struct Long
{
    static void read(AUXStreamIn& in, std::int32_t& v) { in.readLong(v); }
    static void write(AUXStreamOut& out, std::int32_t v) { out.writeLong(v); }
};
struct Int64
{
    static void read(AUXStreamIn& in, std::int64_t& v) { in.readInt64(v); }
    static void write(AUXStreamOut& out, std::int64_t v) { out.writeInt64(v); }
};
// A long that SAB carries as SAT text in a literal; read in either form.
struct TextLong
{
    static void read(AUXStreamIn& in, std::int32_t& v) { in.readLong(v); }
    static void write(AUXStreamOut& out, std::int32_t v)
    {
        if (out.isBinary()) out.beginTextSection();
        out.writeLong(v);
    }
};
// A 64-bit integer as one token (from the version that has it).
struct LongAsInt64
{
    static void read(AUXStreamIn& in, std::int64_t& v) { in.readLongAsInt64(v); }
    static void write(AUXStreamOut& out, std::int64_t v) { out.writeInt64(v); }
};
// A 64-bit value filed as a long: read with its sign, written from its low
// 32 bits.
struct Int64AsLong
{
    static void read(AUXStreamIn& in, std::int64_t& v)
    {
        std::int32_t n = 0;
        in.readLong(n);
        v = n;
    }
    static void write(AUXStreamOut& out, std::int64_t v)
    {
        out.writeLong(static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v))));
    }
};
struct Double
{
    static void read(AUXStreamIn& in, double& v) { in.readDouble(v); }
    static void write(AUXStreamOut& out, double v) { out.writeDouble(v); }
};
struct String
{
    static void read(AUXStreamIn& in, std::string& v) { in.readString(v); }
    static void write(AUXStreamOut& out, const std::string& v) { out.writeString(v); }
};
struct Word
{
    static void read(AUXStreamIn& in, std::string& v) { in.readWord(v); }
    static void write(AUXStreamOut& out, const std::string& v) { out.writeWord(v); }
};
struct Logical
{
    static void read(AUXStreamIn& in, AUXLogical& v) { in.readLogical(v); }
    static void write(AUXStreamOut& out, const AUXLogical& v) { out.writeLogical(v); }
};
struct Enumeration
{
    static void read(AUXStreamIn& in, Enum::Base& v) { in.readEnum(v); }
    static void write(AUXStreamOut& out, const Enum::Base& v) { out.writeEnum(v); }
};
struct Position
{
    static void read(AUXStreamIn& in, WzGePoint3d& v) { in.readPosition(v); }
    static void write(AUXStreamOut& out, const WzGePoint3d& v) { out.writePosition(v); }
};
struct Vector
{
    static void read(AUXStreamIn& in, WzGeVector3d& v) { in.readVector(v); }
    static void write(AUXStreamOut& out, const WzGeVector3d& v) { out.writeVector(v); }
};
struct Interval
{
    static void read(AUXStreamIn& in, WzGeInterval& v) { in.readInterval(v); }
    static void write(AUXStreamOut& out, const WzGeInterval& v) { out.writeInterval(v); }
};
} // namespace ACIS::Coding
