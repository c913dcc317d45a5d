#pragma once
// The expander of the field tables that sit beside the classes
// (`WzDbLine.fields.def` and the like). A table lists the fields of a class's
// own part in DWG file order, one row each:
//
//   WZ_FIELD(WHEN, DWG, GC, DXF, ORDER, DXFWHEN, MEMBER)
//
// WHEN     whether the field is in a DWG record: an expression of v (the
//          filer's version code) and k (its kind)
// DWG      the DWG coding, a name of WzFieldCodings.def (NONE: not filed)
// GC       the DXF group code; points and normals of R12 files come as x, y
//          and z at GC, GC + 10 and GC + 20
// DXF      the DXF coding, a name of WzFieldCodings.def (NONE: not in DXF)
// ORDER    where the group goes when DXF is written, by name (the DXF order
//          is not the DWG order): NEXT (in row order), AFTER(row),
//          BEFORE(row) or UNWRITTEN (WzDbFieldOrder.h)
// DXFWHEN  whether the group is written: an expression of x (the value), bag
//          (a bag filer), dflt (the filer wants default values), v (the
//          DXF filer's version code) and r12 (the R12 DXF write)
// MEMBER   the member of the class record that holds the field
//
// Every coding, its DWG and DXF form and what it may be held in, is one line
// of WzFieldCodings.def; a coding a class needs joins that list rather than
// living in the class as a step.
//
// The fixed texts that open and close a DXF block are rows of the MARK
// coding (DWG NONE) whose MEMBER is a constant of the record
// (`static constexpr const char16_t* kBegin = u"..._BEGIN";`): the DXF
// writer writes it at GC in its rank, the readers pass its group over, as
// the class's block reader finds its blocks by these texts itself. A fixed
// number is the same: BSF and BLF write the constant to DWG and read past
// the value there (BDF and BF for a double and a bit), I16F writes it to
// DXF, where readers pass it over. Their MEMBER may also be a value the
// class sets for its writers alone (the leader's values from its style),
// which a read leaves as it is.
//
// A table may be expanded for a record of filed values rather than the
// class's record (when the class keeps its fields in another form): such a
// record gives the object the read reports against through filedObject(),
// and with `static constexpr bool kChecksItsNumbers = true` it takes the
// numbers as they come, its own step checking them in the class's order (or
// nothing checking them, for a class that never refused them).
//
// What a row cannot say is a named step in its place, so that the file order
// stays in one list:
//
//   WZ_STEP(WHEN, ORDER, STEP)
//
// STEP is a type with static hooks, each optional; a visitor calls the ones
// it has (R is the record type the table is expanded for):
//   void readDwg(WzDbDwgFiler*, R&)        the DWG read, when WHEN holds; may
//                                          answer a WzResult instead: anything
//                                          but eOk ends the read with it
//   void writeDwg(WzDbDwgFiler*, const R&) the DWG write, when WHEN holds
//   bool readDxf(WzDbDxfFiler*, int, R&)   takes the DXF group of that code
//   void writeDxf(WzDbDxfFiler*, const R&) writes its DXF groups at ORDER
//   void writeR12(WzDbDxfFiler*, const R&) writes its R12 DXF groups there,
//                                          in writeDxf's place
//   bool readR12(WzDbDxfFiler*, int, R&)   takes the R12 group of that code
//   WzResult endDxf(WzDbDxfFiler*, R&)     after the groups of a DXF or R12
//                                          read, once the numbers are checked
//   void keep(Snapshot&, R&)               hands Snapshot::member the members
//                                          the step changes that no row has
// A class expands WZ_STEP with WZ_STEP_VISIT beside WZ_FIELD_VISIT.
//
// A row whose value has to be stored through the class (a setter with side
// effects, a check that reports and puts a default in its place) names a
// per-field step after its columns:
//
//   WZ_FIELD_THEN(WHEN, DWG, GC, DXF, ORDER, DXFWHEN, MEMBER, THEN)
//
// THEN has a static `after(F*, R&)`, run right after the row's value was read
// into MEMBER: by a DWG read (F is WzDbDwgFiler) when WHEN holds, and by a
// DXF or R12 read (F is WzDbDxfFiler) when the group was the row's. Overloads
// for the two filers store the value differently. A class expands
// WZ_FIELD_THEN with WZ_FIELD_THEN_VISIT.
//
// THEN may also give the value a writer files, where the class gives it
// rather than holds it as MEMBER (a getter, a name for an id, a value made
// for the file):
//   T written(WzDbDwgFiler*, const R&)  the value the DWG writer files
//   T written(WzDbDxfFiler*, const R&)  the value the DXF writer files; the
//                                       DXFWHEN's x is that value
// A writer without its overload files MEMBER. Such a MEMBER is then often a
// member of a record of filed values that only the reads fill; a THEN whose
// read stores the value as read derives from StoredAsRead.
//
// THEN may also ready the record before the DWG read of the row's value:
//   void before(WzDbDwgFiler*, R&)      run before the row is read, when
//                                       WHEN holds (a list emptied before
//                                       its count, so that a record ending
//                                       at the count keeps no old entries)
//
// Every number read is refused when it is not finite: a DWG read throws
// WzError_DwgObjectImproperlyRead, a DXF read answers eObjectImproperlyRead.
// A class expands its table once into a visiting function (WZ_FIELD_VISIT)
// and hands that function the visitors below: the DWG reader and writer, the
// DXF reader and writer, and the R12 DXF reader.

#include <cmath>
#include <limits>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>

#include "database/curves/WzDbCurveFiling.h"
#include "database/filing/WzDbFieldOrder.h"
#include "database/filing/WzDbFiler.h"
#include "database/scene/WzDbMLeaderStyleColor.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeScale3d.h"
#include "geometry/base/WzGeVector2d.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/text/WzString.h"
#include "runtime/values/WzCmColor.h"

class WzDbObjectImpl;
class WzGeMatrix3d;

namespace wzfields
{
// The codings, one tag each (what each means: WzFieldCodings.def).
#define WZ_CODING(NAME, DWG, DXF, HELD, MEANING) struct NAME {};
#define WZ_CODING_AS(NAME, BASE, DWG, DXF, HELD, MEANING) struct NAME : BASE {};
#define WZ_R12_CODING(NAME, R12DWG, HELD, MEANING)
#include "database/filing/WzFieldCodings.def"
#undef WZ_R12_CODING
#undef WZ_CODING_AS
#undef WZ_CODING

// The TXN coding: a number as text, the shortest form with 7 significant
// digits; a text read that is no finite number keeps the value.
WzString numberText(double value);
void takeNumberText(const WzString& text, double& value);

// The BITS coding: a bit buffer as its byte count, its bit count and its
// bytes; a read grows the buffer as the bytes come, never from the count
// alone, and keeps no more bits than the bytes hold.
void readBitBuffer(WzDbDwgFiler* pFiler, WzBitBuffer& bits);
void writeBitBuffer(WzDbDwgFiler* pFiler, const WzBitBuffer& bits);

// Whether a DWG filer files the compact form of CRD and CP2.
inline bool compactForm(int version, WzDbFiler::Kind kind) noexcept
{
    return since(version, WzDwgVersion::R2000) && kind == WzDbFiler::FileFiler;
}

// A DXF or R12 coding that holds a point.
// The object a read reports against: the record, or what a record of filed
// values names.
template <class R> const WzDbObjectImpl* filedObject(const R& record) noexcept
{
    if constexpr (requires { record.filedObject(); })
        return record.filedObject();
    else
        return &record;
}
// Whether the rows' readers leave the numbers unchecked for the record.
template <class R> constexpr bool checksItsNumbers() noexcept
{
    if constexpr (requires { R::kChecksItsNumbers; })
        return R::kChecksItsNumbers;
    else
        return false;
}

// Whether the R12 reader takes group 38 as the elevation of the points whose
// z never came; a record with `static constexpr bool kTakesR12Elevation =
// false` hands 38 to the class's other groups instead.
template <class R> constexpr bool takesR12Elevation() noexcept
{
    if constexpr (requires { R::kTakesR12Elevation; })
        return R::kTakesR12Elevation;
    else
        return true;
}

// A coding only the DXF writers file (WzFieldCodings.def): the readers pass
// its group over as one no row has.
template <class Dxf>
inline constexpr bool kIsWrittenOnly = std::is_same_v<Dxf, DW> || std::is_same_v<Dxf, AW> || std::is_same_v<Dxf, I16W> ||
                                       std::is_same_v<Dxf, MARK> || std::is_same_v<Dxf, I16F> ||
                                       std::is_same_v<Dxf, P3W> || std::is_same_v<Dxf, IDW>;
// A DXF or R12 coding that holds a point a reader takes.
template <class Dxf>
inline constexpr bool kIsPointCoding =
    (std::is_base_of_v<P3, Dxf> || std::is_base_of_v<PE, Dxf>) && !kIsWrittenOnly<Dxf>;
// A DXF or R12 coding that holds a number.
template <class Dxf>
inline constexpr bool kIsNumberCoding =
    std::is_same_v<Dxf, D> || std::is_same_v<Dxf, A> || std::is_same_v<Dxf, D16> || std::is_same_v<Dxf, PZ>;

// The M44 coding. A DWG value that is not finite refuses the record (83). A
// DXF read has taken the group of the first value (its code given); up to 15
// more groups of that code follow. A group of another code ends the matrix
// and goes back to the reader, so that nothing after it is lost; the values
// not read keep their contents, as does a value that is not finite.
void readMatrixDwg(WzDbDwgFiler* pFiler, WzGeMatrix3d& m);
void writeMatrixDwg(WzDbDwgFiler* pFiler, const WzGeMatrix3d& m);
void readMatrixDxf(WzDbDxfFiler* pFiler, int code, WzGeMatrix3d& m);
void writeMatrixDxf(WzDbDxfFiler* pFiler, int code, const WzGeMatrix3d& m);

// The normal of a planar record for the PE coding; null for other records.
template <class R> const WzGeVector3d* recordNormal(const R& record) noexcept
{
    if constexpr (requires { record.m_normal; })
        return &record.m_normal;
    else
        return nullptr;
}
inline WzGePoint3d inEntityCoordinates(const WzGeVector3d* pNormal, const WzGePoint3d& point)
{
    return pNormal ? wzcurves::worldToEcs(*pNormal, point) : point;
}

inline bool finiteValue(double x) noexcept { return std::isfinite(x); }
inline bool finiteValue(const WzGePoint3d& p) noexcept { return wzcurves::isFinite(p); }
inline bool finiteValue(const WzGeVector3d& v) noexcept { return wzcurves::isFinite(v); }
inline bool finiteValue(const double (&a)[2]) noexcept { return std::isfinite(a[0]) && std::isfinite(a[1]); }
inline bool finiteValue(const double (&a)[3]) noexcept
{
    return std::isfinite(a[0]) && std::isfinite(a[1]) && std::isfinite(a[2]);
}
inline void toTriple(double (&a)[3], double x, double y, double z) noexcept
{
    a[0] = x;
    a[1] = y;
    a[2] = z;
}
inline WzGePoint3d pointOfTriple(const double (&a)[3]) { return WzGePoint3d(a[0], a[1], a[2]); }
inline WzGeVector3d vectorOfTriple(const double (&a)[3]) { return WzGeVector3d(a[0], a[1], a[2]); }

// The unit vector of a direction; false when it has none (too short, not
// finite).
inline bool unitDirection(const WzGeVector3d& v, WzGeVector3d& unit)
{
    const double length = std::hypot(std::hypot(v.x, v.y), v.z);
    if (!std::isfinite(length) || !(length > 1e-10)) return false;
    // A vector that is a unit one to rounding stays as it is: dividing it
    // again would move its last bits each time it is read back.
    unit = std::fabs(length - 1.0) <= 4 * std::numeric_limits<double>::epsilon() ? v : v / length;
    return true;
}

// Reads the fields of a DWG record.
class DwgReader
{
public:
    DwgReader(WzDbDwgFiler* pFiler, const WzDbObjectImpl* pImpl, bool bCheck = true)
        : m_pFiler(pFiler), m_pImpl(pImpl), m_version(pFiler->fileVersion()), m_kind(pFiler->kind()),
          m_bCheck(bCheck)
    {
    }

    template <class Dwg, class Dxf, class When, class T, class Cond>
    void field(When when, int, int, T& member, Cond)
    {
        if (m_result == eOk && when(m_version, m_kind)) read(Dwg{}, member);
    }

    // A row with a per-field step: its `before`, if it has one, then the row.
    template <class Then, class Dwg, class Dxf, class When, class T, class Cond, class R>
    void fieldThen(When when, int groupCode, int rank, T& member, Cond cond, R& record)
    {
        if constexpr (requires { Then::before(m_pFiler, record); })
        {
            if (m_result == eOk && when(m_version, m_kind)) Then::before(m_pFiler, record);
        }
        field<Dwg, Dxf>(when, groupCode, rank, member, cond);
    }

    template <class Step, class When, class R>
    void step(When when, int, R& record)
    {
        if constexpr (requires { Step::readDwg(m_pFiler, record); })
        {
            if (m_result != eOk || !when(m_version, m_kind)) return;
            if constexpr (std::is_same_v<decltype(Step::readDwg(m_pFiler, record)), WzResult>)
                m_result = Step::readDwg(m_pFiler, record);
            else
                Step::readDwg(m_pFiler, record);
        }
    }

    template <class Then, class When, class R>
    void then(When when, int, R& record)
    {
        if (m_result == eOk && when(m_version, m_kind)) Then::after(m_pFiler, record);
    }

    // eOk, or what a step answered that ended the read.
    WzResult result() const noexcept { return m_result; }

private:
    template <class T> void read(NONE, T&) {}
    void read(BSF, const std::int16_t&) { m_pFiler->readInt16(); }
    void read(BLF, const std::int32_t&) { m_pFiler->readInt32(); }
    void read(BDF, const double&) { m_pFiler->readDouble(); }
    void read(BF, const bool&) { m_pFiler->readBool(); }
    void read(P3, WzGePoint3d& m) { m = checked(m_pFiler->readPoint3d()); }
    void read(PE, WzGePoint3d& m) { read(P3{}, m); }
    void read(BD, double& m) { m = checked(m_pFiler->readDouble()); }
    void read(BDK, double& m)
    {
        const double d = m_pFiler->readDouble();
        if (std::isfinite(d)) m = d;
    }
    void read(BT, double& m) { m = checked(m_pFiler->readThickness()); }
    void read(BE, WzGeVector3d& m)
    {
        m = wzcurves::validatedNormal(checked(m_pFiler->readExtrusion()), m_pFiler, m_pImpl);
    }
    void read(LP, WzGePoint3d& m)
    {
        if (since(m_version, WzDwgVersion::R2000) && m_kind == WzDbFiler::FileFiler)
            m_pFiler->readLinePoints(m, m_pairEnd);
        else
        {
            m = m_pFiler->readPoint3d();
            m_pairEnd = m_pFiler->readPoint3d();
        }
        wzcurves::requireFinite(finiteValue(m) && finiteValue(m_pairEnd));
    }
    void read(LPE, WzGePoint3d& m) { m = m_pairEnd; }
    void read(V, WzGeVector3d& m) { m = checked(m_pFiler->readVector3d()); }
    void read(ND, WzGeVector3d& m) { m = checked(m_pFiler->readNormalDirection()); }
    void read(NDV, WzGeVector3d& m)
    {
        m = wzcurves::validatedNormal(checked(m_pFiler->readNormalDirection()), m_pFiler, m_pImpl);
    }
    void read(NDK, WzGeVector3d& m)
    {
        const WzGeVector3d u = m_pFiler->readNormalDirection();
        if (finiteValue(u)) m = wzcurves::validatedNormal(u, m_pFiler, m_pImpl);
    }
    void read(P3, double (&m)[3])
    {
        const WzGePoint3d p = checked(m_pFiler->readPoint3d());
        toTriple(m, p.x, p.y, p.z);
    }
    void read(V, double (&m)[3])
    {
        const WzGeVector3d u = checked(m_pFiler->readVector3d());
        toTriple(m, u.x, u.y, u.z);
    }
    void read(RC, std::uint8_t& m) { m = m_pFiler->readUInt8(); }
    void read(RS, std::uint8_t& m) { m = std::uint8_t(m_pFiler->readInt8()); }
    void read(BS, std::int16_t& m) { m = m_pFiler->readInt16(); }
    void read(BS, std::int32_t& m) { m = m_pFiler->readInt16(); }
    void read(BS, std::uint16_t& m) { m = std::uint16_t(m_pFiler->readInt16()); }
    void read(BL, std::uint32_t& m) { m = std::uint32_t(m_pFiler->readInt32()); }
    void read(P2, WzGePoint2d& m) { m = m_pFiler->readPoint2d(); }
    void read(V2, WzGeVector2d& m) { m = m_pFiler->readVector2d(); }
    void read(H, WzDbObjectId& m) { m = m_pFiler->readHardPointerId(); }
    void read(SH, WzDbObjectId& m) { m = m_pFiler->readSoftPointerId(); }
    void read(HO, WzDbObjectId& m) { m = m_pFiler->readHardOwnershipId(); }
    void read(BL, std::int32_t& m) { m = m_pFiler->readInt32(); }
    void read(BSL, std::uint8_t& m) { m = std::uint8_t(m_pFiler->readInt16() & 0xFF); }
    void read(RD2, double (&m)[2])
    {
        const WzGePoint2d p = m_pFiler->readRawPoint2d();
        m[0] = p.x;
        m[1] = p.y;
        checked(m);
    }
    void read(B, bool& m) { m = m_pFiler->readBool(); }
    void read(BSB, bool& m) { m = m_pFiler->readInt16() != 0; }
    void read(RCB, bool& m) { m = (m_pFiler->readUInt8() & 0x01) != 0; }
    void read(TXT, WzString& m) { m = m_pFiler->readString(); }
    void read(U, WzGeVector3d& m)
    {
        WzGeVector3d unit;
        wzcurves::requireFinite(unitDirection(m_pFiler->readVector3d(), unit));
        m = unit;
    }
    // The compact form's codings.
    void read(CRD, double& m)
    {
        m = checked(compactForm(m_version, m_kind) ? m_pFiler->readRawDouble() : m_pFiler->readDouble());
    }
    void read(CP2, WzGePoint2d& m)
    {
        if (compactForm(m_version, m_kind))
        {
            m.x = m_pFiler->readRawDouble();
            m.y = m_pFiler->readRawDouble();
        }
        else
            m = m_pFiler->readPoint2d();
        if (m_bCheck) wzcurves::requireFinite(std::isfinite(m.x) && std::isfinite(m.y));
    }
    // A byte held in a 32-bit member (the table cell's edge flags).
    void read(RC, std::int32_t& m) { m = m_pFiler->readUInt8(); }
    void read(CMC, WzCmColor& m) { m.readDwg(m_pFiler); }
    void read(CMCF, WzCmColor& m) { m.readDwgFull(m_pFiler); }
    void read(SC, WzGeScale3d& m) { m = m_pFiler->readScale3d(); }
    void read(SCB, WzGeScale3d& m)
    {
        m.sx = m_pFiler->readDouble();
        m.sy = m_pFiler->readDouble();
        m.sz = m_pFiler->readDouble();
    }
    void read(BLL, std::uint8_t& m) { m = std::uint8_t(m_pFiler->readInt32()); }
    void read(ECV, WzCmEntityColor& m) { m = WzCmEntityColor(std::uint32_t(m_pFiler->readInt32())); }
    void read(B16, std::int16_t& m) { m = m_pFiler->readBool() ? 1 : 0; }
    void read(BITS, WzBitBuffer& m) { readBitBuffer(m_pFiler, m); }
    void read(TXN, double& m) { takeNumberText(m_pFiler->readString(), m); }
    void read(V2, double (&m)[2])
    {
        const WzGeVector2d u = m_pFiler->readVector2d();
        m[0] = u.x;
        m[1] = u.y;
        checked(m);
    }
    // The codings of the entity's common part, the texts, the dimensions, the
    // block references and the symbol-table records.
    void read(BS5, std::uint8_t& m) { m = std::uint8_t(std::uint16_t(m_pFiler->readInt16()) & 0x1F); }
    void read(RCI, std::int8_t& m) { m = std::int8_t(m_pFiler->readUInt8()); }
    void read(B8, std::uint8_t& m) { m = m_pFiler->readBool() ? 1 : 0; }
    void read(HS, WzDbObjectId& m) { m = m_pFiler->readHardPointerId(); }
    void read(M44, WzGeMatrix3d& m) { readMatrixDwg(m_pFiler, m); }
    void read(SC3, double (&m)[3])
    {
        const WzGeScale3d s = compactForm(m_version, m_kind) ? m_pFiler->readScaleWithDefaults() : m_pFiler->readScale3d();
        toTriple(m, s.sx, s.sy, s.sz);
        checked(m);
    }

    template <class T> const T& checked(const T& value) const
    {
        if (m_bCheck) wzcurves::requireFinite(finiteValue(value));
        return value;
    }

    WzDbDwgFiler* m_pFiler;
    const WzDbObjectImpl* m_pImpl;
    int m_version;
    WzDbFiler::Kind m_kind;
    WzGePoint3d m_pairEnd;
    bool m_bCheck;
    WzResult m_result = eOk;
};

// Writes the fields of a DWG record.
class DwgWriter
{
public:
    explicit DwgWriter(WzDbDwgFiler* pFiler, const WzGeVector3d* pNormal = nullptr)
        : m_pFiler(pFiler), m_pNormal(pNormal), m_version(pFiler->fileVersion()), m_kind(pFiler->kind())
    {
    }

    template <class Dwg, class Dxf, class When, class T, class Cond>
    void field(When when, int, int, const T& member, Cond)
    {
        if (when(m_version, m_kind)) write(Dwg{}, member);
    }

    // A row whose per-field step gives the value written (WZ_FIELD_THEN).
    template <class Then, class Dwg, class Dxf, class When, class T, class Cond, class R>
    void fieldThen(When when, int groupCode, int rank, const T& member, Cond cond, const R& record)
    {
        if constexpr (requires { Then::written(m_pFiler, record); })
        {
            if (!std::is_same_v<Dwg, NONE> && when(m_version, m_kind)) write(Dwg{}, Then::written(m_pFiler, record));
        }
        else
            field<Dwg, Dxf>(when, groupCode, rank, member, cond);
    }

    template <class Step, class When, class R>
    void step(When when, int, const R& record)
    {
        if constexpr (requires { Step::writeDwg(m_pFiler, record); })
        {
            if (when(m_version, m_kind)) Step::writeDwg(m_pFiler, record);
        }
    }

private:
    template <class T> void write(NONE, const T&) {}
    void write(BSF, std::int16_t m) { m_pFiler->writeInt16(m); }
    void write(BLF, std::int32_t m) { m_pFiler->writeInt32(m); }
    void write(BDF, double m) { m_pFiler->writeDouble(m); }
    void write(BF, bool m) { m_pFiler->writeBool(m); }
    void write(P3, const WzGePoint3d& m) { m_pFiler->writePoint3d(m); }
    void write(PE, const WzGePoint3d& m) { m_pFiler->writePoint3d(inEntityCoordinates(m_pNormal, m)); }
    void write(BD, double m) { m_pFiler->writeDouble(m); }
    void write(BDK, double m) { m_pFiler->writeDouble(m); }
    void write(BT, double m) { m_pFiler->writeThickness(m); }
    void write(BE, const WzGeVector3d& m) { m_pFiler->writeExtrusion(m); }
    void write(U, const WzGeVector3d& m) { m_pFiler->writeVector3d(m); }
    void write(V, const WzGeVector3d& m) { m_pFiler->writeVector3d(m); }
    void write(ND, const WzGeVector3d& m) { m_pFiler->writeNormalDirection(m); }
    void write(NDV, const WzGeVector3d& m) { m_pFiler->writeNormalDirection(m); }
    void write(NDK, const WzGeVector3d& m) { m_pFiler->writeNormalDirection(m); }
    void write(P3, const double (&m)[3]) { m_pFiler->writePoint3d(pointOfTriple(m)); }
    void write(V, const double (&m)[3]) { m_pFiler->writeVector3d(vectorOfTriple(m)); }
    void write(RC, std::uint8_t m) { m_pFiler->writeUInt8(m); }
    void write(RS, std::uint8_t m) { m_pFiler->writeInt8(std::int8_t(m)); }
    void write(BS, std::int16_t m) { m_pFiler->writeInt16(m); }
    void write(BS, std::int32_t m) { m_pFiler->writeInt16(std::int16_t(m)); }
    void write(BS, std::uint16_t m) { m_pFiler->writeInt16(std::int16_t(m)); }
    void write(BL, std::uint32_t m) { m_pFiler->writeInt32(std::int32_t(m)); }
    void write(P2, const WzGePoint2d& m) { m_pFiler->writePoint2d(m); }
    void write(V2, const WzGeVector2d& m) { m_pFiler->writeVector2d(m); }
    void write(H, const WzDbObjectId& m) { m_pFiler->writeHardPointerId(m); }
    void write(SH, const WzDbObjectId& m) { m_pFiler->writeSoftPointerId(m); }
    void write(HO, const WzDbObjectId& m) { m_pFiler->writeHardOwnershipId(m); }
    void write(BL, std::int32_t m) { m_pFiler->writeInt32(m); }
    void write(BSL, std::uint8_t m) { m_pFiler->writeInt16(m); }
    void write(RD2, const double (&m)[2]) { m_pFiler->writeRawPoint2d(WzGePoint2d(m[0], m[1])); }
    void write(B, bool m) { m_pFiler->writeBool(m); }
    void write(RCB, bool m) { m_pFiler->writeUInt8(m ? 1 : 0); }
    void write(BSB, bool m) { m_pFiler->writeInt16(m ? 1 : 0); }
    void write(TXT, const WzString& m) { m_pFiler->writeString(m); }
    // The compact form's codings.
    void write(CRD, double m)
    {
        if (compactForm(m_version, m_kind))
            m_pFiler->writeRawDouble(m);
        else
            m_pFiler->writeDouble(m);
    }
    void write(CP2, const WzGePoint2d& m)
    {
        if (compactForm(m_version, m_kind))
        {
            m_pFiler->writeRawDouble(m.x);
            m_pFiler->writeRawDouble(m.y);
        }
        else
            m_pFiler->writePoint2d(m);
    }
    // A byte held in a 32-bit member (the table cell's edge flags).
    void write(RC, std::int32_t m) { m_pFiler->writeUInt8(std::uint8_t(m)); }
    void write(CMC, const WzCmColor& m) { m.writeDwg(m_pFiler); }
    void write(CMCF, const WzCmColor& m) { m.writeDwgFull(m_pFiler); }
    void write(SC, const WzGeScale3d& m) { m_pFiler->writeScale3d(m); }
    void write(SCB, const WzGeScale3d& m)
    {
        m_pFiler->writeDouble(m.sx);
        m_pFiler->writeDouble(m.sy);
        m_pFiler->writeDouble(m.sz);
    }
    void write(BLL, std::uint8_t m) { m_pFiler->writeInt32(m); }
    void write(ECV, const WzCmEntityColor& m) { m_pFiler->writeInt32(std::int32_t(m.color())); }
    void write(B16, std::int16_t m) { m_pFiler->writeBool(m != 0); }
    void write(BITS, const WzBitBuffer& m) { writeBitBuffer(m_pFiler, m); }
    void write(TXN, double m) { m_pFiler->writeString(numberText(m)); }
    void write(V2, const double (&m)[2]) { m_pFiler->writeVector2d(WzGeVector2d(m[0], m[1])); }
    // The codings of the entity's common part, the texts, the dimensions, the
    // block references and the symbol-table records.
    void write(BS5, std::uint8_t m) { m_pFiler->writeInt16(std::int16_t(m & 0x1F)); }
    void write(RCI, std::int8_t m) { m_pFiler->writeUInt8(std::uint8_t(m < 0 ? 0 : m)); }
    void write(B8, std::uint8_t m) { m_pFiler->writeBool(m != 0); }
    void write(HS, const WzDbObjectId& m) { m_pFiler->writeSoftPointerId(m); }
    void write(M44, const WzGeMatrix3d& m) { writeMatrixDwg(m_pFiler, m); }
    void write(SC3, const double (&m)[3])
    {
        const WzGeScale3d s(m[0], m[1], m[2]);
        if (compactForm(m_version, m_kind))
            m_pFiler->writeScaleWithDefaults(s);
        else
            m_pFiler->writeScale3d(s);
    }
    void write(LP, const WzGePoint3d& m) { m_pairStart = m; }
    void write(LPE, const WzGePoint3d& m)
    {
        if (since(m_version, WzDwgVersion::R2000) && m_kind == WzDbFiler::FileFiler)
            m_pFiler->writeLinePoints(m_pairStart, m);
        else
        {
            m_pFiler->writePoint3d(m_pairStart);
            m_pFiler->writePoint3d(m);
        }
    }

    WzDbDwgFiler* m_pFiler;
    const WzGeVector3d* m_pNormal;
    int m_version;
    WzDbFiler::Kind m_kind;
    WzGePoint3d m_pairStart;
};

// Takes one DXF group (the code last read) into the field that has it;
// taken() tells whether one did.
class DxfGroupReader
{
public:
    DxfGroupReader(WzDbDxfFiler* pFiler, const WzDbObjectImpl* pImpl)
        : m_pFiler(pFiler), m_pImpl(pImpl), m_bBag(pFiler->kind() == WzDbFiler::BagFiler)
    {
    }

    void setCode(int code) noexcept
    {
        m_code = code;
        m_bTaken = false;
        m_bRowTook = false;
    }
    bool taken() const noexcept { return m_bTaken; }
    // After the groups: the elevation a bag filer gave goes into the PE
    // points.
    void beginFinish() noexcept { m_bFinishing = true; }

    template <class Dwg, class Dxf, class When, class T, class Cond>
    void field(When, int groupCode, int, T& member, Cond)
    {
        m_bRowTook = false;
        if constexpr (std::is_base_of_v<PE, Dxf>)
        {
            if (m_bFinishing)
            {
                if (m_bElevationCame) member.z = m_elevation;
                return;
            }
            if (!m_bTaken && m_bBag && m_code == 38)
            {
                m_elevation = m_pFiler->readDouble();
                m_bElevationCame = m_bTaken = true;
                return;
            }
        }
        if (m_bFinishing || m_bTaken || groupCode != m_code || std::is_same_v<Dxf, NONE> ||
            std::is_same_v<Dxf, R12D> || kIsWrittenOnly<Dxf>)
            return;
        read(Dxf{}, member);
        m_bTaken = m_bRowTook = true;
    }

    template <class Then, class When, class R>
    void then(When, int, R& record)
    {
        if (m_bRowTook) Then::after(m_pFiler, record);
        m_bRowTook = false;
    }

    template <class Step, class When, class R>
    void step(When, int, R& record)
    {
        if constexpr (requires { Step::readDxf(m_pFiler, m_code, record); })
        {
            if (!m_bFinishing && !m_bTaken) m_bTaken = Step::readDxf(m_pFiler, m_code, record);
        }
    }

private:
    template <class T> void read(NONE, T&) {}
    void read(R12D, double&) {}
    template <class T> void read(MARK, T&) {}
    template <class T> void read(I16F, T&) {}
    void read(SC, WzGeScale3d& m) { m = m_pFiler->readScale3d(); }
    void read(M44, WzGeMatrix3d& m) { readMatrixDxf(m_pFiler, m_code, m); }
    void read(I16U, std::int16_t& m) { m = m_pFiler->readInt16(); }
    void read(P3, WzGePoint3d& m) { m = m_pFiler->readPoint3d(); }
    void read(PE, WzGePoint3d& m) { m = m_pFiler->readPoint3d(); }
    void read(D, double& m) { m = m_pFiler->readDouble(); }
    void read(D16, double& m) { m = m_pFiler->readDouble(); }
    void read(A, double& m) { m = m_pFiler->readAngle(); }
    void read(N, WzGeVector3d& m) { m = wzcurves::validatedNormal(m_pFiler->readVector3d(), m_pFiler, m_pImpl); }
    void read(U, WzGeVector3d& m) { m = m_pFiler->readVector3d(); }
    void read(V, WzGeVector3d& m) { m = m_pFiler->readVector3d(); }
    void read(V16, WzGeVector3d& m) { m = m_pFiler->readVector3d(); }
    void read(P3, double (&m)[3])
    {
        const WzGePoint3d p = m_pFiler->readPoint3d();
        toTriple(m, p.x, p.y, p.z);
    }
    void read(V16, double (&m)[3])
    {
        const WzGeVector3d u = m_pFiler->readVector3d();
        toTriple(m, u.x, u.y, u.z);
    }
    void read(I16, std::int16_t& m) { m = m_pFiler->readInt16(); }
    void read(I16, std::int32_t& m) { m = m_pFiler->readInt16(); }
    void read(I16, std::uint16_t& m) { m = std::uint16_t(m_pFiler->readInt16()); }
    void read(I32, std::uint32_t& m) { m = std::uint32_t(m_pFiler->readInt32()); }
    void read(V2, WzGeVector2d& m) { m = m_pFiler->readVector2d(); }
    void read(BO, bool& m) { m = m_pFiler->readBool(); }
    void read(I8, std::uint8_t& m) { m = std::uint8_t(m_pFiler->readInt16()); }
    void read(S8, std::uint8_t& m) { m = std::uint8_t(m_pFiler->readInt8()); }
    void read(S8, std::int32_t& m) { m = std::uint8_t(m_pFiler->readInt8()); }
    void read(S8B, bool& m) { m = m_pFiler->readInt8() != 0; }
    void read(S8U, std::uint8_t& m) { m = std::uint8_t(m_pFiler->readInt8()); }
    void read(S8I, std::int32_t& m) { m = m_pFiler->readInt8(); }
    void read(P2, WzGePoint2d& m) { m = m_pFiler->readPoint2d(); }
    void read(P16, WzGePoint3d& m) { m = m_pFiler->readPoint3d(); }
    void read(ID, WzDbObjectId& m) { m = m_pFiler->readObjectId(); }
    void read(BI, bool& m) { m = m_pFiler->readInt16() != 0; }
    void read(I32, std::int32_t& m) { m = m_pFiler->readInt32(); }
    void read(I16L, std::uint8_t& m) { m = std::uint8_t(m_pFiler->readInt16() & 0xFF); }
    void read(I16L, std::int32_t& m) { m = std::uint8_t(m_pFiler->readInt16() & 0xFF); }
    void read(I16L, std::uint16_t& m) { m = std::uint8_t(m_pFiler->readInt16() & 0xFF); }
    void read(U8, std::uint8_t& m) { m = m_pFiler->readUInt8(); }
    void read(U8S, std::uint8_t& m) { m = m_pFiler->readUInt8(); }
    void read(UB, bool& m) { m = m_pFiler->readUInt8() != 0; }
    void read(TXT, WzString& m) { m = m_pFiler->readStringValue(); }
    void read(P2, double (&m)[2])
    {
        const WzGePoint2d p = m_pFiler->readPoint2d();
        m[0] = p.x;
        m[1] = p.y;
    }
    // The cell formats' codings.
    void read(U32, std::uint32_t& m) { m = m_pFiler->readUInt32(); }
    // The multileader's codings.
    void read(U16, std::uint16_t& m) { m = m_pFiler->readUInt16(); }
    void read(U16W, std::uint16_t& m) { m = std::uint16_t(m_pFiler->readUInt32()); }
    void read(I32U, std::uint32_t& m) { m = m_pFiler->readUInt32(); }
    void read(I32U, std::int32_t& m) { m = std::int32_t(m_pFiler->readUInt32()); }
    void read(MLC, WzCmColor& m) { setColorFromDxfValue(m, m_pFiler->readUInt32()); }
    void read(MLCS, WzCmColor& m) { setColorFromDxfValue(m, std::uint32_t(m_pFiler->readInt32())); }
    void read(BI1, bool& m) { m = m_pFiler->readInt16() == 1; }
    void read(ECV, WzCmEntityColor& m) { m = WzCmEntityColor(std::uint32_t(m_pFiler->readInt32())); }
    void read(BI8, bool& m) { m = m_pFiler->readInt16() != 0; }
    void read(BI1, std::int16_t& m) { m = m_pFiler->readInt16() == 1 ? 1 : 0; }
    void read(CMD, WzCmColor& m)
    {
        m_pFiler->pushBackGroup();
        m.readDxf(m_pFiler, m_code - 62);
    }
    void read(B32, std::int32_t& m) { m = m_pFiler->readInt32() != 0 ? 1 : 0; }
    void read(PZ, double& m) { m = m_pFiler->readPoint3d().z; }
    void read(NV, WzGeVector3d& m) { m = wzcurves::validatedNormal(m_pFiler->readVector3d(), m_pFiler, m_pImpl); }
    // The codings of the entity's common part, the texts, the dimensions, the
    // block references and the symbol-table records.
    void read(LWT, std::uint8_t& m) { m = std::uint8_t(indexFromLineweight(m_pFiler->readInt16())); }
    void read(NAM, WzString& m) { m = m_pFiler->readStringValue(); }
    void read(BI8S, bool& m) { m = m_pFiler->readInt16() != 0; }
    void read(RMD, std::uint8_t& m)
    {
        const std::int16_t mode = m_pFiler->readInt16();
        m = std::uint8_t(mode > 6 || mode < 0 ? 0 : mode);
    }
    // The spatial filter's codings.
    void read(BI8L, bool& m) { m = (m_pFiler->readInt16() & 0xFF) != 0; }

    WzDbDxfFiler* m_pFiler;
    const WzDbObjectImpl* m_pImpl;
    bool m_bBag;
    int m_code = 0;
    bool m_bTaken = false;
    // Whether the row visited last took the group (for its per-field step).
    bool m_bRowTook = false;
    bool m_bFinishing = false;
    bool m_bElevationCame = false;
    double m_elevation = 0.0;
};

// The groups of a record whose rows repeat a code (the motion path's three
// 340 references): the n-th group of a code fills the n-th row of that code,
// as a DxfGroupReader offers it, and a group past those rows is passed over.
// One reader serves every group of the record, which it counts by the rows
// they filled (at most 64 rows and steps in the table).
class DxfInTurnReader
{
public:
    DxfInTurnReader(WzDbDxfFiler* pFiler, const WzDbObjectImpl* pImpl) : m_reader(pFiler, pImpl) {}

    // Offers the group of this code to the rows; whether a row or a step took it.
    template <class Impl, class Fields> bool read(int code, Impl& record, Fields fields)
    {
        static_assert(std::size(Fields::kDxfPlaces) - 1 <= 64, "a read in turn counts at most 64 rows");
        m_code = code;
        m_row = 0;
        m_reader.setCode(code);
        fields(*this, record);
        return m_reader.taken();
    }

    template <class Dwg, class Dxf, class When, class T, class Cond>
    void field(When when, int groupCode, int rank, T& member, Cond cond)
    {
        const std::uint64_t bit = std::uint64_t(1) << m_row++;
        // A row its code filled already leaves the group to the next one.
        m_bPassed = groupCode == m_code && (m_filled & bit) != 0;
        if (m_bPassed) return;
        const bool bBefore = m_reader.taken();
        m_reader.template field<Dwg, Dxf>(when, groupCode, rank, member, cond);
        if (!bBefore && m_reader.taken()) m_filled |= bit;
    }

    template <class Then, class When, class R> void then(When when, int groupCode, R& record)
    {
        if (!m_bPassed) m_reader.template then<Then>(when, groupCode, record);
    }

    template <class Step, class When, class R> void step(When when, int rank, R& record)
    {
        ++m_row;
        m_bPassed = false;
        m_reader.template step<Step>(when, rank, record);
    }

private:
    DxfGroupReader m_reader;
    int m_code = 0;
    unsigned m_row = 0;
    // The rows (by their place in the table) a group filled.
    std::uint64_t m_filled = 0;
    bool m_bPassed = false;
};

// Whether every number the DXF side holds is finite (normals are validated
// when read instead); directions become unit vectors.
class DxfFiniteCheck
{
public:
    template <class Dwg, class Dxf, class When, class T, class Cond>
    void field(When, int, int, T& member, Cond)
    {
        if constexpr (kIsPointCoding<Dxf> || kIsNumberCoding<Dxf> || std::is_same_v<Dxf, V> ||
                      std::is_same_v<Dxf, V16> || std::is_same_v<Dxf, P2>)
            m_bFinite = m_bFinite && finiteValue(member);
        else if constexpr (std::is_same_v<Dxf, U>)
        {
            WzGeVector3d unit;
            if (unitDirection(member, unit))
                member = unit;
            else
                m_bFinite = false;
        }
    }
    template <class Step, class When, class R> void step(When, int, R&) {}
    bool finite() const noexcept { return m_bFinite; }

private:
    bool m_bFinite = true;
};

// The steps' end of a DXF or R12 read, in table order; the first answer that
// is not eOk ends it.
class DxfEnd
{
public:
    explicit DxfEnd(WzDbDxfFiler* pFiler) : m_pFiler(pFiler) {}
    template <class Dwg, class Dxf, class When, class T, class Cond> void field(When, int, int, T&, Cond) {}
    template <class Step, class When, class R>
    void step(When, int, R& record)
    {
        if constexpr (requires { Step::endDxf(m_pFiler, record); })
        {
            if (m_result == eOk) m_result = Step::endDxf(m_pFiler, record);
        }
    }
    WzResult result() const noexcept { return m_result; }

private:
    WzDbDxfFiler* m_pFiler;
    WzResult m_result = eOk;
};

// Writes the DXF groups of one rank; the caller runs the ranks in order.
// The R12 writer (bR12) writes them as R12 files hold them: DXFWHEN sees
// r12, the R12 codings their R12 form, and a step writes through its
// writeR12 where it has one.
class DxfWriter
{
public:
    explicit DxfWriter(WzDbDxfFiler* pFiler, const WzGeVector3d* pNormal = nullptr, bool bR12 = false)
        : m_pFiler(pFiler), m_pNormal(pNormal), m_bBag(pFiler->kind() == WzDbFiler::BagFiler),
          m_bDefaults(pFiler->wantsDefaultValues()), m_version(pFiler->fileVersion()), m_bR12(bR12)
    {
    }

    void setRank(int rank) noexcept { m_rank = rank; }

    template <class Dwg, class Dxf, class When, class T, class Cond>
    void field(When, int groupCode, int rank, const T& member, Cond cond)
    {
        if (rank != m_rank || !cond(member, m_bBag, m_bDefaults, m_version, m_bR12)) return;
        write(Dxf{}, groupCode, member);
    }

    // A row whose per-field step gives the value written (WZ_FIELD_THEN).
    template <class Then, class Dwg, class Dxf, class When, class T, class Cond, class R>
    void fieldThen(When when, int groupCode, int rank, const T& member, Cond cond, const R& record)
    {
        if constexpr (requires { Then::written(m_pFiler, record); })
        {
            if (std::is_same_v<Dxf, NONE> || rank != m_rank) return;
            const auto value = Then::written(m_pFiler, record);
            if (cond(value, m_bBag, m_bDefaults, m_version, m_bR12)) write(Dxf{}, groupCode, value);
        }
        else
            field<Dwg, Dxf>(when, groupCode, rank, member, cond);
    }

    template <class Step, class When, class R>
    void step(When, int rank, const R& record)
    {
        if (rank != m_rank) return;
        if constexpr (requires { Step::writeR12(m_pFiler, record); })
        {
            if (m_bR12)
            {
                Step::writeR12(m_pFiler, record);
                return;
            }
        }
        if constexpr (requires { Step::writeDxf(m_pFiler, record); }) Step::writeDxf(m_pFiler, record);
    }

private:
    // Whether points of the R12 codings are written as their x and y.
    bool flatPoints() const noexcept { return m_bR12 && before(m_version, WzDwgVersion::AC1005); }
    void write(P3R, int gc, const WzGePoint3d& m)
    {
        if (flatPoints())
            m_pFiler->writePoint2d(gc, WzGePoint2d(m.x, m.y));
        else
            m_pFiler->writePoint3d(gc, m);
    }
    void write(PER, int gc, const WzGePoint3d& m) { write(P3R{}, gc, inEntityCoordinates(m_pNormal, m)); }
    template <class T> void write(NONE, int, const T&) {}
    void write(R12D, int, double) {}
    void write(MARK, int gc, const char16_t* m) { m_pFiler->writeString(gc, WzString(m)); }
    void write(I16F, int gc, std::int16_t m) { m_pFiler->writeInt16(gc, m); }
    void write(SC, int gc, const WzGeScale3d& m) { m_pFiler->writeScale3d(gc, m); }
    void write(M44, int gc, const WzGeMatrix3d& m) { writeMatrixDxf(m_pFiler, gc, m); }
    void write(I16U, int gc, std::int16_t m) { m_pFiler->writeUInt16(gc, std::uint16_t(m)); }
    void write(P3, int gc, const WzGePoint3d& m) { m_pFiler->writePoint3d(gc, m); }
    void write(PE, int gc, const WzGePoint3d& m) { m_pFiler->writePoint3d(gc, inEntityCoordinates(m_pNormal, m)); }
    void write(D, int gc, double m) { m_pFiler->writeDouble(gc, m); }
    void write(D16, int gc, double m) { m_pFiler->writeDouble(gc, m, 16); }
    void write(A, int gc, double m) { m_pFiler->writeAngle(gc, m); }
    void write(N, int gc, const WzGeVector3d& m) { m_pFiler->writeVector3d(gc, m, 16); }
    void write(U, int gc, const WzGeVector3d& m) { m_pFiler->writeVector3d(gc, m); }
    void write(V, int gc, const WzGeVector3d& m) { m_pFiler->writeVector3d(gc, m); }
    void write(V16, int gc, const WzGeVector3d& m) { m_pFiler->writeVector3d(gc, m, 16); }
    void write(P3, int gc, const double (&m)[3]) { m_pFiler->writePoint3d(gc, pointOfTriple(m)); }
    void write(V16, int gc, const double (&m)[3]) { m_pFiler->writeVector3d(gc, vectorOfTriple(m), 16); }
    void write(I16, int gc, std::int16_t m) { m_pFiler->writeInt16(gc, m); }
    void write(I16, int gc, std::int32_t m) { m_pFiler->writeInt16(gc, std::int16_t(m)); }
    void write(I16, int gc, std::uint16_t m) { m_pFiler->writeInt16(gc, std::int16_t(m)); }
    void write(I32, int gc, std::uint32_t m) { m_pFiler->writeInt32(gc, std::int32_t(m)); }
    void write(V2, int gc, const WzGeVector2d& m) { m_pFiler->writeVector2d(gc, m); }
    void write(BO, int gc, bool m) { m_pFiler->writeBool(gc, m); }
    void write(I8, int gc, std::uint8_t m) { m_pFiler->writeInt8(gc, std::int8_t(m)); }
    void write(S8, int gc, std::uint8_t m) { m_pFiler->writeInt8(gc, std::int8_t(m)); }
    void write(S8, int gc, std::int32_t m) { m_pFiler->writeInt8(gc, std::int8_t(m)); }
    void write(S8B, int gc, bool m) { m_pFiler->writeInt8(gc, m ? 1 : 0); }
    void write(S8U, int gc, std::uint8_t m) { m_pFiler->writeUInt8(gc, m); }
    void write(S8I, int gc, std::int32_t m) { m_pFiler->writeInt8(gc, std::int8_t(m)); }
    void write(P2, int gc, const WzGePoint2d& m) { m_pFiler->writePoint2d(gc, m); }
    void write(P16, int gc, const WzGePoint3d& m) { m_pFiler->writePoint3d(gc, m, 16); }
    void write(ID, int gc, const WzDbObjectId& m) { m_pFiler->writeObjectId(gc, m); }
    void write(BI, int gc, bool m) { m_pFiler->writeInt16(gc, m ? 1 : 0); }
    void write(I32, int gc, std::int32_t m) { m_pFiler->writeInt32(gc, m); }
    void write(I16L, int gc, std::uint8_t m) { m_pFiler->writeInt16(gc, m); }
    void write(I16L, int gc, std::int32_t m) { m_pFiler->writeInt16(gc, std::int16_t(m)); }
    void write(I16L, int gc, std::uint16_t m) { m_pFiler->writeInt16(gc, std::int16_t(m)); }
    void write(U8, int gc, std::uint8_t m) { m_pFiler->writeUInt8(gc, m); }
    void write(U8S, int gc, std::uint8_t m) { m_pFiler->writeInt8(gc, std::int8_t(m)); }
    void write(UB, int gc, bool m) { m_pFiler->writeUInt8(gc, m ? 1 : 0); }
    void write(TXT, int gc, const WzString& m) { m_pFiler->writeString(gc, m); }
    void write(P2, int gc, const double (&m)[2]) { m_pFiler->writePoint2d(gc, WzGePoint2d(m[0], m[1])); }
    // The cell formats' codings.
    void write(U32, int gc, std::uint32_t m) { m_pFiler->writeUInt32(gc, m); }
    // The multileader's codings.
    void write(U16, int gc, std::uint16_t m) { m_pFiler->writeInt16(gc, std::int16_t(m)); }
    void write(U16W, int gc, std::uint16_t m) { m_pFiler->writeInt32(gc, std::int32_t(m)); }
    void write(I32U, int gc, std::uint32_t m) { m_pFiler->writeInt32(gc, std::int32_t(m)); }
    void write(I32U, int gc, std::int32_t m) { m_pFiler->writeInt32(gc, m); }
    void write(MLC, int gc, const WzCmColor& m) { m_pFiler->writeInt32(gc, std::int32_t(m.color())); }
    void write(MLCS, int gc, const WzCmColor& m) { m_pFiler->writeInt32(gc, std::int32_t(m.color())); }
    void write(BI1, int gc, bool m) { m_pFiler->writeInt16(gc, m ? 1 : 0); }
    void write(ECV, int gc, const WzCmEntityColor& m) { m_pFiler->writeInt32(gc, std::int32_t(m.color())); }
    void write(BI8, int gc, bool m) { m_pFiler->writeUInt8(gc, m ? 1 : 0); }
    void write(BI1, int gc, std::int16_t m) { m_pFiler->writeInt16(gc, m != 0 ? 1 : 0); }
    void write(CMD, int gc, const WzCmColor& m) { m.writeDxf(m_pFiler, gc - 62); }
    void write(B32, int gc, std::int32_t m) { m_pFiler->writeInt32(gc, m); }
    void write(PZ, int gc, double m) { m_pFiler->writePoint3d(gc, WzGePoint3d(0.0, 0.0, m)); }
    void write(NV, int gc, const WzGeVector3d& m) { m_pFiler->writeVector3d(gc, m); }
    // The codings of the entity's common part, the texts, the dimensions, the
    // block references and the symbol-table records.
    void write(LWT, int gc, std::uint8_t m) { m_pFiler->writeInt16(gc, std::int16_t(lineweightFromIndex(m))); }
    void write(NAM, int gc, const WzString& m) { m_pFiler->writeName(gc, m); }
    void write(BI8S, int gc, bool m) { m_pFiler->writeInt8(gc, m ? 1 : 0); }
    void write(RMD, int gc, std::uint8_t m) { m_pFiler->writeInt8(gc, std::int8_t(m)); }
    // The spatial filter's codings.
    void write(BI8L, int gc, bool m) { m_pFiler->writeUInt8(gc, m ? 1 : 0); }

    WzDbDxfFiler* m_pFiler;
    const WzGeVector3d* m_pNormal;
    bool m_bBag;
    bool m_bDefaults;
    int m_version;
    bool m_bR12;
    int m_rank = 0;
};

// Takes one group of an R12 entity: points and normals by coordinate (a bag
// filer gives them whole), the elevation (38) for points whose z never came.
// After the groups, finish() checks the numbers and applies the normal (when
// one came) and the elevation.
class R12GroupReader
{
public:
    R12GroupReader(WzDbDxfFiler* pFiler, const WzDbObjectImpl* pImpl, bool bTakesElevation = true)
        : m_pFiler(pFiler), m_pImpl(pImpl), m_bBag(pFiler->kind() == WzDbFiler::BagFiler),
          m_bTakesElevation(bTakesElevation)
    {
    }

    // The elevation is read here: a value that is no number throws the
    // filer's error out of the record's read.
    void setCode(int code)
    {
        m_code = code;
        m_bTaken = false;
        if (code == 38 && m_bTakesElevation)
        {
            m_elevation = m_pFiler->readDouble();
            m_bTaken = true;
        }
    }
    bool taken() const noexcept { return m_bTaken; }

    template <class Dwg, class Dxf, class When, class T, class Cond>
    void field(When, int groupCode, int, T& member, Cond)
    {
        m_bRowTook = false;
        if (m_bTaken) return;
        take(Dxf{}, groupCode, member);
        m_bRowTook = m_bTaken;
    }

    template <class Then, class When, class R>
    void then(When, int, R& record)
    {
        if (m_bRowTook) Then::after(m_pFiler, record);
        m_bRowTook = false;
    }

    template <class Step, class When, class R>
    void step(When, int, R& record)
    {
        if constexpr (requires { Step::readR12(m_pFiler, m_code, record); })
        {
            if (!m_bTaken) m_bTaken = Step::readR12(m_pFiler, m_code, record);
        }
    }

    // The second pass: 0 checks, 1 applies. Answers false for a number that
    // is not finite.
    template <class Dwg, class Dxf, class When, class T, class Cond>
    void finishField(When, int, int, T& member, Cond)
    {
        if constexpr (std::is_same_v<Dxf, N>)
        {
            if (m_pass == 1 && (m_normal.x != 0.0 || m_normal.y != 0.0 || m_normal.z != 0.0))
                member = wzcurves::validatedNormal(m_normal, m_pFiler, m_pImpl);
        }
        else if constexpr (kIsPointCoding<Dxf>)
        {
            if (m_pass == 0) m_bFinite = m_bFinite && finiteValue(member);
            else if (std::fabs(m_elevation) > 1e-10 && !m_bZCame) member.z = m_elevation;
        }
        else if constexpr (kIsNumberCoding<Dxf> || std::is_same_v<Dxf, R12D>)
        {
            if (m_pass == 0) m_bFinite = m_bFinite && finiteValue(member);
        }
    }
    void beginFinish(int pass) noexcept
    {
        m_pass = pass;
        if (pass == 0) m_bFinite = finiteValue(m_normal) && finiteValue(m_elevation);
    }
    bool finite() const noexcept { return m_bFinite; }

private:
    template <class T> void take(NONE, int, T&) {}
    template <class T> void take(DW, int, T&) {}
    template <class T> void take(AW, int, T&) {}
    template <class T> void take(I16W, int, T&) {}
    template <class T> void take(P3W, int, T&) {}
    template <class T> void take(IDW, int, T&) {}
    template <class T> void take(MARK, int, T&) {}
    template <class T> void take(I16F, int, T&) {}
    void take(PE, int gc, WzGePoint3d& m) { take(P3{}, gc, m); }
    void take(D16, int gc, double& m) { take(D{}, gc, m); }
    void take(R12D, int gc, double& m) { take(D{}, gc, m); }
    void take(BI, int gc, bool& m)
    {
        if (m_code != gc) return;
        m = m_pFiler->readInt16() != 0;
        m_bTaken = true;
    }
    void take(BI8S, int gc, bool& m) { take(BI{}, gc, m); }
    void take(P3, int gc, WzGePoint3d& m)
    {
        if (m_code == gc)
        {
            if (m_bBag)
            {
                m = m_pFiler->readPoint3d();
                m_bZCame = true;
            }
            else
                m.x = m_pFiler->readDouble();
        }
        else if (m_code == gc + 10)
            m.y = m_pFiler->readDouble();
        else if (m_code == gc + 20)
        {
            m.z = m_pFiler->readDouble();
            m_bZCame = true;
        }
        else
            return;
        m_bTaken = true;
    }
    void take(N, int gc, WzGeVector3d&)
    {
        if (m_code == gc)
        {
            if (m_bBag)
                m_normal = m_pFiler->readVector3d();
            else
                m_normal.x = m_pFiler->readDouble();
        }
        else if (m_code == gc + 10)
            m_normal.y = m_pFiler->readDouble();
        else if (m_code == gc + 20)
            m_normal.z = m_pFiler->readDouble();
        else
            return;
        m_bTaken = true;
    }
    void take(D, int gc, double& m)
    {
        if (m_code != gc) return;
        m = m_pFiler->readDouble();
        m_bTaken = true;
    }
    void take(A, int gc, double& m)
    {
        if (m_code != gc) return;
        m = m_pFiler->readAngle();
        m_bTaken = true;
    }
    void take(TXT, int gc, WzString& m)
    {
        if (m_code != gc) return;
        m = m_pFiler->readStringValue();
        m_bTaken = true;
    }
    void take(I16, int gc, std::int16_t& m)
    {
        if (m_code != gc) return;
        m = m_pFiler->readInt16();
        m_bTaken = true;
    }
    void take(I16, int gc, std::uint16_t& m)
    {
        if (m_code != gc) return;
        m = std::uint16_t(m_pFiler->readInt16());
        m_bTaken = true;
    }
    void take(I16L, int gc, std::uint8_t& m)
    {
        if (m_code != gc) return;
        m = std::uint8_t(m_pFiler->readInt16() & 0xFF);
        m_bTaken = true;
    }
    void take(I16L, int gc, std::uint16_t& m)
    {
        if (m_code != gc) return;
        m = std::uint8_t(m_pFiler->readInt16() & 0xFF);
        m_bTaken = true;
    }

    WzDbDxfFiler* m_pFiler;
    const WzDbObjectImpl* m_pImpl;
    bool m_bBag;
    bool m_bTakesElevation;
    int m_code = 0;
    bool m_bTaken = false;
    bool m_bRowTook = false;
    bool m_bZCame = false;
    bool m_bFinite = true;
    int m_pass = 0;
    double m_elevation = 0.0;
    WzGeVector3d m_normal{0.0, 0.0, 0.0};
};

// The second pass of the R12 reader visits the rows through finishField.
class R12Finish
{
public:
    explicit R12Finish(R12GroupReader& reader) : m_reader(reader) {}
    template <class Dwg, class Dxf, class When, class T, class Cond>
    void field(When when, int gc, int rank, T& member, Cond cond)
    {
        m_reader.finishField<Dwg, Dxf>(when, gc, rank, member, cond);
    }
    template <class Step, class When, class R> void step(When, int, R&) {}

private:
    R12GroupReader& m_reader;
};

// The values of the rows' members before a read, so that a record the read
// refuses (or that throws) is left as it was.
class Snapshot
{
public:
    template <class Dwg, class Dxf, class When, class T, class Cond>
    void field(When, int, int, T& member, Cond)
    {
        // A record's constant (MARK and the fixed numbers) holds nothing to
        // put back.
        if constexpr (!std::is_const_v<T>)
        {
            if (m_bRestore)
                take(member);
            else
                keep(member);
        }
    }
    template <class Step, class When, class R>
    void step(When, int, R& record)
    {
        if constexpr (requires { Step::keep(*this, record); }) Step::keep(*this, record);
    }
    void beginRestore() noexcept
    {
        m_bRestore = true;
        m_used = 0;
        m_usedIds = 0;
    }
    // A member a step changes beyond the rows (a double, point or vector).
    template <class T> void member(T& value)
    {
        if (m_bRestore)
            take(value);
        else
            keep(value);
    }

private:
    void keep(double x) { push(x); }
    void keep(std::uint8_t x) { push(x); }
    void keep(std::int16_t x) { push(x); }
    void keep(std::uint16_t x) { push(x); }
    void take(std::uint16_t& x) { x = std::uint16_t(pop()); }
    void keep(const double (&a)[3]) { push(a[0]), push(a[1]), push(a[2]); }
    void take(std::uint8_t& x) { x = std::uint8_t(pop()); }
    void take(std::int16_t& x) { x = std::int16_t(pop()); }
    void take(double (&a)[3]) { a[0] = pop(), a[1] = pop(), a[2] = pop(); }
    void keep(bool b) { push(b ? 1.0 : 0.0); }
    void keep(std::int32_t x) { push(x); }
    void take(std::int32_t& x) { x = std::int32_t(pop()); }
    void keep(const double (&a)[2]) { push(a[0]), push(a[1]); }
    void take(double (&a)[2]) { a[0] = pop(), a[1] = pop(); }
    void keep(const WzDbObjectId& id)
    {
        if (m_usedIds == kIdCapacity) throw WzError(eOutOfMemory);
        m_ids[m_usedIds++] = id;
    }
    void take(WzDbObjectId& id) { id = m_ids[m_usedIds++]; }
    void keep(const WzGePoint3d& p) { push(p.x), push(p.y), push(p.z); }
    void keep(const WzGeVector3d& v) { push(v.x), push(v.y), push(v.z); }
    void keep(const WzGeScale3d& s) { push(s.sx), push(s.sy), push(s.sz); }
    void take(WzGeScale3d& s) { s.sx = pop(), s.sy = pop(), s.sz = pop(); }
    void take(double& x) { x = pop(); }
    void take(bool& b) { b = pop() != 0.0; }
    void take(WzGePoint3d& p) { p.x = pop(), p.y = pop(), p.z = pop(); }
    void take(WzGeVector3d& v) { v.x = pop(), v.y = pop(), v.z = pop(); }
    void push(double x)
    {
        // A table larger than this is a fault of the program, found by the
        // first test that files the class.
        if (m_used == kCapacity) throw WzError(eOutOfMemory);
        m_values[m_used++] = x;
    }
    double pop() noexcept { return m_values[m_used++]; }

    // Unsigned 32-bit members (a set of flags); a double holds them exactly.
    void keep(std::uint32_t x) { push(x); }
    void take(std::uint32_t& x) { x = std::uint32_t(pop()); }
    // Texts are not kept here, which would allocate on every read: a class
    // with text rows keeps them itself (the arc-aligned text).
    void keep(const WzString&) noexcept {}
    void take(WzString&) noexcept {}
    // Nor colours, which may carry names, nor matrices (16 numbers each): a
    // failed read leaves a matrix as far as it came.
    void keep(const WzCmColor&) noexcept {}
    void take(WzCmColor&) noexcept {}
    void keep(const WzGeMatrix3d&) noexcept {}
    void take(WzGeMatrix3d&) noexcept {}

    static constexpr std::size_t kCapacity = 64;
    double m_values[kCapacity];
    std::size_t m_used = 0;
    static constexpr std::size_t kIdCapacity = 8;
    WzDbObjectId m_ids[kIdCapacity];
    std::size_t m_usedIds = 0;
    bool m_bRestore = false;
};

// A row with a per-field step: the writers file what the step gives
// (written), the other visitors visit the member.
template <class Dwg, class Dxf, class Then, class V, class When, class T, class Cond, class R>
void visitThenField(V& visit, When when, int groupCode, int rank, T& member, Cond cond, R& record)
{
    if constexpr (requires { visit.template fieldThen<Then, Dwg, Dxf>(when, groupCode, rank, member, cond, record); })
        visit.template fieldThen<Then, Dwg, Dxf>(when, groupCode, rank, member, cond, record);
    else
        visit.template field<Dwg, Dxf>(when, groupCode, rank, member, cond);
}

// The read side of a per-field step whose read stores the value as read (a
// step that only gives the value written).
struct StoredAsRead
{
    template <class F, class R> static void after(F*, R&) noexcept {}
};

// The per-field step of a row, for the visitors that run one (the readers).
template <class Then, class V, class When, class R> void visitThen(V& visit, When when, int groupCode, R& record)
{
    if constexpr (requires { visit.template then<Then>(when, groupCode, record); })
        visit.template then<Then>(when, groupCode, record);
}

// Runs read(); the record's fields are put back when it throws or answers
// anything but eOk.
template <class Impl, class Fields, class Read>
WzResult readOrRestore(Impl& record, Fields fields, Read read)
{
    Snapshot snapshot;
    fields(snapshot, record);
    WzResult result = eOk;
    try
    {
        result = read();
    }
    catch (...)
    {
        snapshot.beginRestore();
        fields(snapshot, record);
        throw;
    }
    if (result != eOk)
    {
        snapshot.beginRestore();
        fields(snapshot, record);
    }
    return result;
}

// The shared loops. Fields(visitor, record) is the class's expanded table;
// every read leaves the record as it was when it fails.

// Answers eOk, or what a step answered that ended the read.
template <class Impl, class Fields>
WzResult readDwgTable(WzDbDwgFiler* pFiler, Impl& record, Fields fields)
{
    return readOrRestore(record, fields, [&]() -> WzResult {
        DwgReader reader(pFiler, filedObject(record), !checksItsNumbers<Impl>());
        fields(reader, record);
        return reader.result();
    });
}

// The DWG rows of a record whose class leaves what a failed read set (the
// symbol-table records' own parts): no values are put back.
template <class Impl, class Fields>
WzResult readDwgRows(WzDbDwgFiler* pFiler, Impl& record, Fields fields)
{
    DwgReader reader(pFiler, filedObject(record), !checksItsNumbers<Impl>());
    fields(reader, record);
    return reader.result();
}

// One DXF group of a record whose class runs the group loop itself (the
// symbol-table records): whether a row or a step took it. Nothing is checked
// or put back here; the class's loop owns the record.
template <class Impl, class Fields>
bool readDxfGroupRows(WzDbDxfFiler* pFiler, int code, Impl& record, Fields fields)
{
    DxfGroupReader reader(pFiler, filedObject(record));
    reader.setCode(code);
    fields(reader, record);
    return reader.taken();
}

// --- Numbers that are not finite, put back to their defaults ---

// Whether a row's number (a double, a point or a vector) is not finite.
class NonFiniteFinder
{
public:
    template <class Dwg, class Dxf, class When, class T, class Cond> void field(When, int, int, T& member, Cond)
    {
        if constexpr (std::is_same_v<T, double> || std::is_same_v<T, WzGePoint3d> || std::is_same_v<T, WzGeVector3d>)
            m_bFound = m_bFound || !finiteValue(member);
    }
    template <class Step, class When, class R> void step(When, int, R&) {}
    bool found() const noexcept { return m_bFound; }

private:
    bool m_bFound = false;
};

// Gives each such number of the record the value the same member has in a
// new record (the field's default).
template <class Impl> class NonFiniteDefaults
{
public:
    NonFiniteDefaults(Impl& record, const Impl& defaults) noexcept : m_record(record), m_defaults(defaults) {}
    template <class Dwg, class Dxf, class When, class T, class Cond> void field(When, int, int, T& member, Cond)
    {
        if constexpr (std::is_same_v<T, double> || std::is_same_v<T, WzGePoint3d> || std::is_same_v<T, WzGeVector3d>)
        {
            if (finiteValue(member)) return;
            // The rows name members of the record itself: the same place in
            // the new record holds the default.
            const auto* pBase = reinterpret_cast<const unsigned char*>(&m_record);
            const auto* pMember = reinterpret_cast<const unsigned char*>(&member);
            if (pMember < pBase || pMember + sizeof(T) > pBase + sizeof(Impl)) return;
            member = *reinterpret_cast<const T*>(reinterpret_cast<const unsigned char*>(&m_defaults) + (pMember - pBase));
            ++m_count;
        }
    }
    template <class Step, class When, class R> void step(When, int, R&) {}
    int count() const noexcept { return m_count; }

private:
    Impl& m_record;
    const Impl& m_defaults;
    int m_count = 0;
};

// Puts every number of the rows that is not finite back to its default and
// answers how many were; a record without any is left alone (and no new
// record is made).
template <class Impl, class Fields> int defaultNonFinite(Impl& record, Fields fields)
{
    NonFiniteFinder finder;
    fields(finder, record);
    if (!finder.found()) return 0;
    const Impl defaults;
    NonFiniteDefaults<Impl> put(record, defaults);
    fields(put, record);
    return put.count();
}

// The same, reported through the host services of the filer's database
// with the record's name.
void reportNonFiniteDefaults(const WzDbFiler* pFiler, const char16_t* what, int count);
template <class Impl, class Fields>
void defaultNonFiniteReported(const WzDbFiler* pFiler, const char16_t* what, Impl& record, Fields fields)
{
    if (const int count = defaultNonFinite(record, fields)) reportNonFiniteDefaults(pFiler, what, count);
}

// --- Loops of the small objects and the symbol-table bases ---

// Reads the value of the group whose code was read last, as its code holds
// it (a bad value throws or is reported), and nothing after it: the group is
// read again as a whole.
inline void readDxfValue(WzDbDxfFiler* pFiler)
{
    pFiler->pushBackGroup();
    pFiler->readResBuf();
}

// The groups up to the end of the object's data, each offered to the rows;
// groups no row or step takes are passed over. Nothing is checked or put
// back: these classes never refused a group's value.
// With bOrEndOfFile they also stop at the end of the file, for filers whose
// end of the data does not say so; with bReadsOthers the groups no row takes
// are read as values instead, so that a bad value still throws (readDxfValue).
template <class Impl, class Fields>
void readDxfGroupsToEnd(WzDbDxfFiler* pFiler, Impl& record, Fields fields, bool bOrEndOfFile = false,
                        bool bReadsOthers = false)
{
    DxfGroupReader reader(pFiler, filedObject(record));
    while (!(bOrEndOfFile && pFiler->atEndOfFile()) && !pFiler->isAtEndOfData())
    {
        reader.setCode(pFiler->nextGroupCode());
        fields(reader, record);
        if (bReadsOthers && !reader.taken()) readDxfValue(pFiler);
    }
}

// The class's groups up to the end of the object or its extended data, each
// offered to the rows; groups no row takes are passed over. With
// bStopAtEmbedded an embedded object's start (101) ends them, left unread for
// the class that holds the embedded data.
template <class Impl, class Fields>
void readDxfGroupsToObjectEnd(WzDbDxfFiler* pFiler, Impl& record, Fields fields, bool bStopAtEmbedded = false)
{
    while (!pFiler->atEndOfObject() && !pFiler->atExtendedData())
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) return;
        if (bStopAtEmbedded && code == 101)
        {
            pFiler->pushBackGroup();
            return;
        }
        readDxfGroupRows(pFiler, code, record, fields);
    }
}

// Reads groups that come in the DXF order of the table, each where the
// writer puts it (a row whose DXFWHEN holds; a step's readDxf is handed the
// next code and answers whether it took it). ok() turns false at the first
// group that is missing or another: the read stops there.
class DxfOrderedReader
{
public:
    DxfOrderedReader(WzDbDxfFiler* pFiler, const WzDbObjectImpl* pImpl)
        : m_pFiler(pFiler), m_reader(pFiler, pImpl), m_bBag(pFiler->kind() == WzDbFiler::BagFiler),
          m_bDefaults(pFiler->wantsDefaultValues()), m_version(pFiler->fileVersion())
    {
    }
    void setRank(int rank) noexcept { m_rank = rank; }
    bool ok() const noexcept { return m_bOk; }

    template <class Dwg, class Dxf, class When, class T, class Cond>
    void field(When when, int groupCode, int rank, T& member, Cond cond)
    {
        if constexpr (!std::is_same_v<Dxf, NONE> && !std::is_same_v<Dxf, R12D> && !kIsWrittenOnly<Dxf>)
        {
            if (!m_bOk || rank != m_rank || !cond(member, m_bBag, m_bDefaults, m_version)) return;
            const int code = m_pFiler->nextGroupCode();
            m_reader.setCode(code);
            m_reader.field<Dwg, Dxf>(when, groupCode, rank, member, cond);
            m_bOk = m_reader.taken();
        }
    }

    template <class Step, class When, class R>
    void step(When, int rank, R& record)
    {
        if constexpr (requires { Step::readDxf(m_pFiler, 0, record); })
        {
            if (m_bOk && rank == m_rank) m_bOk = Step::readDxf(m_pFiler, m_pFiler->nextGroupCode(), record);
        }
    }

private:
    WzDbDxfFiler* m_pFiler;
    DxfGroupReader m_reader;
    bool m_bBag;
    bool m_bDefaults;
    int m_version;
    int m_rank = 0;
    bool m_bOk = true;
};

// Runs the ordered reader over the ranks; false when a group was missing or
// another.
template <class Impl, class Fields>
bool readDxfInOrder(WzDbDxfFiler* pFiler, Impl& record, Fields fields, int ranks)
{
    DxfOrderedReader reader(pFiler, filedObject(record));
    for (int rank = 1; rank <= ranks && reader.ok(); ++rank)
    {
        reader.setRank(rank);
        fields(reader, record);
    }
    return reader.ok();
}

// The same over the ranks of a rows struct (WzDbFieldRows.inc).
template <class Impl, class Rows> bool readDxfInOrder(WzDbDxfFiler* pFiler, Impl& record, Rows rows)
{
    return readDxfInOrder(pFiler, record, rows, Rows::kDxfRanks);
}

template <class Impl, class Fields>
void writeDwgTable(WzDbDwgFiler* pFiler, const Impl& record, Fields fields)
{
    DwgWriter writer(pFiler, recordNormal(record));
    fields(writer, record);
}

// What a DXF read starts from: the fields as they are, unless the class
// gives a start (a line's points start from the origin).
struct KeepFields
{
    void operator()() const noexcept {}
};

// The groups up to the end of the subclass; those no row takes go to
// `other` (the entity's common groups).
template <class Impl, class Fields, class Other, class Start = KeepFields>
WzResult readDxfTable(WzDbDxfFiler* pFiler, Impl& record, Fields fields, Other other, Start start = {})
{
    return readOrRestore(record, fields, [&]() -> WzResult {
        start();
        DxfGroupReader reader(pFiler, filedObject(record));
        while (!pFiler->atEndOfSubclass())
        {
            const int code = pFiler->nextGroupCode();
            if (code == -1) break;
            reader.setCode(code);
            fields(reader, record);
            if (!reader.taken()) other(code);
        }
        reader.beginFinish();
        fields(reader, record);
        if constexpr (!checksItsNumbers<Impl>())
        {
            DxfFiniteCheck check;
            fields(check, record);
            if (!check.finite()) return eObjectImproperlyRead;
        }
        DxfEnd end(pFiler);
        fields(end, record);
        return end.result();
    });
}

template <class Impl, class Fields>
void writeDxfTable(WzDbDxfFiler* pFiler, const Impl& record, Fields fields, int ranks)
{
    DxfWriter writer(pFiler, recordNormal(record));
    for (int rank = 1; rank <= ranks; ++rank)
    {
        writer.setRank(rank);
        fields(writer, record);
    }
}

// The same over the ranks of a rows struct (WzDbFieldRows.inc).
template <class Impl, class Rows> void writeDxfTable(WzDbDxfFiler* pFiler, const Impl& record, Rows rows)
{
    writeDxfTable(pFiler, record, rows, Rows::kDxfRanks);
}

// The R12 DXF groups of a record: its rows as R12 files hold them (the R12
// writer of DxfWriter), in the ranks given (an R12 order, r12Ranks) or in
// the DXF order.
template <class Impl, class Fields, std::size_t N>
void writeR12DxfTable(WzDbDxfFiler* pFiler, const Impl& record, Fields fields, const std::array<int, N>& ranks)
{
    DxfWriter writer(pFiler, recordNormal(record), true);
    for (const int rank : ranks)
    {
        writer.setRank(rank);
        fields(writer, record);
    }
}

template <class Impl, class Rows> void writeR12DxfTable(WzDbDxfFiler* pFiler, const Impl& record, Rows rows)
{
    DxfWriter writer(pFiler, recordNormal(record), true);
    for (int rank = 1; rank <= Rows::kDxfRanks; ++rank)
    {
        writer.setRank(rank);
        rows(writer, record);
    }
}

// An R12 entity's groups up to the next record or its extended data, each
// to the row that takes it, else to `other`.
template <class Reader, class Impl, class Fields, class Other>
void takeR12Groups(WzDbDxfFiler* pFiler, Reader& reader, Impl& record, Fields& fields, Other& other)
{
    for (;;)
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) break;
        if (code == 0 || code == 1001)
        {
            pFiler->pushBackGroup();
            break;
        }
        reader.setCode(code);
        if (!reader.taken()) fields(reader, record);
        if (!reader.taken()) other(code);
    }
}

// An R12 entity's groups up to the next record or extended data (left
// unread); groups no row takes go to `other`.
template <class Impl, class Fields, class Other, class Start = KeepFields>
WzResult readR12Table(WzDbDxfFiler* pFiler, Impl& record, Fields fields, Other other, Start start = {})
{
    return readOrRestore(record, fields, [&]() -> WzResult {
        start();
        R12GroupReader reader(pFiler, filedObject(record), takesR12Elevation<Impl>());
        takeR12Groups(pFiler, reader, record, fields, other);
        R12Finish finish(reader);
        reader.beginFinish(0);
        fields(finish, record);
        if (!reader.finite()) return eObjectImproperlyRead;
        reader.beginFinish(1);
        fields(finish, record);
        DxfEnd end(pFiler);
        fields(end, record);
        return end.result();
    });
}

// An R12 entity's groups through the rows, for a class that leaves what a
// refused read set and checks its own numbers in its end step: nothing is
// put back or refused here. A normal that came is applied once the end steps
// accepted the read.
template <class Impl, class Fields, class Other>
WzResult readR12Rows(WzDbDxfFiler* pFiler, Impl& record, Fields fields, Other other)
{
    R12GroupReader reader(pFiler, filedObject(record), takesR12Elevation<Impl>());
    takeR12Groups(pFiler, reader, record, fields, other);
    DxfEnd end(pFiler);
    fields(end, record);
    if (end.result() != eOk) return end.result();
    R12Finish finish(reader);
    reader.beginFinish(1);
    fields(finish, record);
    return eOk;
}
} // namespace wzfields

// When a row or step is present: WHEN as an expression of v and k.
#define WZ_FIELD_WHEN(WHEN)                                                                                  \
    [&](int v, WzDbFiler::Kind k) {                                                                         \
        (void)v;                                                                                            \
        (void)k;                                                                                            \
        return bool(WHEN);                                                                                  \
    }

// When a row's group is written: DXFWHEN as an expression of x, bag, dflt,
// v and r12.
#define WZ_FIELD_DXFWHEN(DXFWHEN)                                                                            \
    [&](const auto& x, bool bag, bool dflt, int v = 0, bool r12 = false) {                                 \
        (void)x;                                                                                            \
        (void)bag;                                                                                          \
        (void)dflt;                                                                                         \
        (void)v;                                                                                            \
        (void)r12;                                                                                          \
        return bool(DXFWHEN);                                                                               \
    }

// One row of a table as a visit; a class expands its table with it inside
// `template <class V, class R> void fields(V& visit, R& r)`.
#define WZ_FIELD_VISIT(WHEN, DWG, GC, DXF, RANK, DXFWHEN, MEMBER)                                            \
    visit.template field<wzfields::DWG, wzfields::DXF>(                                                     \
        WZ_FIELD_WHEN(WHEN), GC, RANK, r.MEMBER,                                                            \
        WZ_FIELD_DXFWHEN(DXFWHEN));

// A row and its per-field step as visits (see WZ_FIELD_THEN above); only the
// readers visit the step.
#define WZ_FIELD_THEN_VISIT(WHEN, DWG, GC, DXF, RANK, DXFWHEN, MEMBER, THEN)                                 \
    wzfields::visitThenField<wzfields::DWG, wzfields::DXF, THEN>(                                           \
        visit, WZ_FIELD_WHEN(WHEN), GC, RANK, r.MEMBER,                                                     \
        WZ_FIELD_DXFWHEN(DXFWHEN), r);                                                                      \
    wzfields::visitThen<THEN>(visit, WZ_FIELD_WHEN(WHEN), GC, r);

// One named step of a table as a visit (see WZ_STEP above).
#define WZ_STEP_VISIT(WHEN, RANK, STEP) visit.template step<STEP>(WZ_FIELD_WHEN(WHEN), RANK, r);
