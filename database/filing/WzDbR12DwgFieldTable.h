#pragma once
// The expander of the R12 DWG field tables beside the classes
// (`WzDbCircle.r12dwg.def` and the like): what an entity or table record of
// a DWG file before release 13 holds of the class's own part, in file order,
// one row each:
//
//   WZ_R12DWG(WHEN, CODING, MEMBER)
//
// WHEN    whether the field is in the record: an expression of v (the
//         file's release code), o (the record's option word) and f (its
//         flags byte)
// CODING  the coding, a name of the R12 part of WzFieldCodings.def, or
//         FIXED<N> a text of N bytes, ended early by a zero byte
// MEMBER  the member of the class record that holds the field
//
// A field whose numbers, when not finite, are reported as set to their
// default names itself for the report:
//
//   WZ_R12DWG_CHECKED(WHEN, CODING, MEMBER, NAME, DEFAULT)
//
// NAME and DEFAULT are the texts of the report. A double (RD) then keeps the
// member's value before the read (the class's default); a 2D point (P2D)
// keeps its coordinates read as 0.
//
// What a row cannot say is a named step in its place:
//
//   WZ_R12DWG_STEP(WHEN, STEP)
//
// STEP has `static void readR12Dwg(WzDbR12DwgRecord&, R&)`, run when WHEN
// holds. A class expands the rows with WZ_R12DWG_VISIT and the steps with
// WZ_R12DWG_STEP_VISIT inside `template <class V, class R> void
// operator()(V& visit, R& r)` and reads them with readR12DwgTable. The
// numbers are taken as the file holds them, as those files' readers always
// took them (the filer reads a number that is not finite as 0 and counts it).

#include <cstdint>
#include <type_traits>

#include "database/entities/WzDbEntity.h"
#include "database/filing/WzDbFieldOrder.h"
#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDbR12DwgRecord.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector2d.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/values/WzCmColor.h"
#include "runtime/errors/WzError.h"
#include "runtime/text/WzString.h"
#include "runtime/values/WzDbObjectId.h"

namespace wzr12dwg
{
// The codings, one tag each (what each means: WzFieldCodings.def).
#define WZ_CODING(NAME, DWG, DXF, HELD, MEANING)
#define WZ_CODING_AS(NAME, BASE, DWG, DXF, HELD, MEANING)
#define WZ_R12_CODING(NAME, R12DWG, HELD, MEANING) struct NAME {};
#include "database/filing/WzFieldCodings.def"
#undef WZ_R12_CODING
#undef WZ_CODING_AS
#undef WZ_CODING
template <int N> struct FIXED {};

class Reader
{
public:
    explicit Reader(WzDbR12DwgRecord& record)
        : m_record(record), m_pFiler(record.filer()), m_version(record.version())
    {
    }

    template <class Coding, class When, class T> void field(When when, T& member)
    {
        if (when(m_version, m_record.options, m_record.flags)) read(Coding{}, member);
    }

    template <class Coding, class When, class T>
    void checked(When when, T& member, const char16_t* name, const char16_t* fallback)
    {
        if (!when(m_version, m_record.options, m_record.flags)) return;
        const std::uint32_t before = m_record.nonFiniteCount();
        const T kept = member;
        read(Coding{}, member);
        if (m_record.nonFiniteCount() == before) return;
        if constexpr (std::is_same_v<Coding, RD>) member = kept;
        m_record.reportDefault(m_record.object, name, fallback);
    }

    template <class Step, class When, class R> void step(When when, R& record)
    {
        if (when(m_version, m_record.options, m_record.flags)) Step::readR12Dwg(m_record, record);
    }

private:
    void read(RD, double& m) { m = m_pFiler->readDouble(); }
    void read(RDP, double& m)
    {
        const double x = m_pFiler->readDouble();
        m = x < 0.0 ? 0.0 : x;
    }
    void read(P2E, WzGePoint3d& m)
    {
        read(P2{}, m);
        m.z = m_record.elevation;
    }
    void read(P2, WzGePoint3d& m)
    {
        m.x = m_pFiler->readDouble();
        m.y = m_pFiler->readDouble();
    }
    void read(Z, WzGePoint3d& m) { m.z = m_pFiler->readDouble(); }
    void read(P3, WzGePoint3d& m) { m = m_pFiler->readPoint3d(); }
    void read(P3, double (&m)[3])
    {
        const WzGePoint3d p = m_pFiler->readPoint3d();
        m[0] = p.x;
        m[1] = p.y;
        m[2] = p.z;
    }
    void read(V, WzGeVector3d& m) { m = m_pFiler->readVector3d(); }
    void read(I16, std::int16_t& m) { m = m_pFiler->readInt16(); }
    void read(I16B, bool& m) { m = m_pFiler->readInt16() != 0; }
    void read(V2, WzGeVector2d& m)
    {
        const WzGePoint2d p = m_pFiler->readPoint2d();
        m = WzGeVector2d(p.x, p.y);
    }
    void read(VM, std::uint8_t& m) { m = std::uint8_t((m_pFiler->readInt16() ^ 0x10) & 0xFF); }
    void read(RM, std::uint8_t& m)
    {
        const std::int16_t mode = m_pFiler->readInt16();
        m = std::uint8_t(mode < 0 || mode > 6 ? 0 : mode);
    }
    void read(X, WzGeVector3d& m)
    {
        WzGeVector3d normal;
        validateNormal(normal, m_pFiler->readVector3d());
        m = normal;
    }
    void read(RC, std::uint8_t& m) { m = m_pFiler->readUInt8(); }
    void read(RC, std::int16_t& m) { m = m_pFiler->readUInt8(); }
    void read(I16L, std::uint16_t& m) { m = std::uint8_t(m_pFiler->readInt16()); }
    void read(STY, WzDbObjectId& m) { m = m_record.recordId(WzDbR12DwgRecord::kTextStyles, m_pFiler->readUInt8()); }
    void read(TXT, WzString& m) { m = m_pFiler->readString(); }
    void read(THK, double& m) { m = m_record.thickness; }
    void read(P2D, WzGePoint2d& m) { m = m_pFiler->readPoint2d(); }
    void read(ELEV, double& m) { m = m_record.elevation; }
    void read(RC4, std::uint8_t& m) { m = std::uint8_t(m_pFiler->readUInt8() & 0x0F); }
    void read(RS, std::int16_t& m) { m = m_pFiler->readInt8(); }
    void read(GEN, std::uint8_t& m) { m = std::uint8_t((m & ~0x06) | (m_pFiler->readUInt8() & 0x06)); }
    void read(RC5, std::uint8_t& m) { m = std::uint8_t(m_pFiler->readUInt8() & 0x1F); }
    void read(I32, std::int32_t& m) { m = m_pFiler->readInt32(); }
    void read(RCB, bool& m) { m = m_pFiler->readUInt8() != 0; }
    void read(RCB, std::uint8_t& m) { m = std::uint8_t(m_pFiler->readUInt8() != 0); }
    void read(BLK, WzDbObjectId& m) { m = m_record.recordId(WzDbR12DwgRecord::kBlocks, m_pFiler->readInt16()); }
    void read(BLK0, WzDbObjectId& m) { readIndexed(WzDbR12DwgRecord::kBlocks, m); }
    void read(DST0, WzDbObjectId& m) { readIndexed(WzDbR12DwgRecord::kDimStyles, m); }
    void read(CLR, WzCmColor& m)
    {
        const std::uint16_t index = std::uint16_t(m_pFiler->readInt16());
        if (index > 257) throw WzError(eInvalidInput);
        WzCmColor color;
        color.setColorIndex(index);
        m = color;
    }
    template <int N> void read(FIXED<N>, WzString& m) { m = m_record.readFixedText(N); }
    void readIndexed(WzDbR12DwgRecord::Table table, WzDbObjectId& m)
    {
        const std::int16_t index = m_pFiler->readInt16();
        if (index >= 0) m = m_record.recordId(table, index);
    }

    WzDbR12DwgRecord& m_record;
    WzDbDwgFiler* m_pFiler;
    int m_version;
};

// Reads the rows of a class's table into its record.
template <class Impl, class Rows> void readR12DwgTable(WzDbR12DwgRecord& record, Impl& impl, Rows rows)
{
    Reader reader(record);
    rows(reader, impl);
}
} // namespace wzr12dwg

// readR12DwgFields of CLASS, whose R12 DWG record is the rows ROWS (its
// .r12dwg.def expanded by WzDbFieldRows.inc) read into its record IMPL:
// written once here, not copied into every class.
#define WZ_FILED_R12DWG(CLASS, IMPL, ROWS)                                                                  \
    WzResult CLASS::readR12DwgFields(WzDbR12DwgRecord& record)                                              \
    {                                                                                                       \
        wzr12dwg::readR12DwgTable(record, *static_cast<IMPL*>(WzDbObjectImpl::getImpl(this)), ROWS{});      \
        return eOk;                                                                                         \
    }

// When a row or step is present: WHEN as an expression of v, o and f.
#define WZ_R12DWG_WHEN(WHEN)                                                                                 \
    [&](int v, unsigned o, unsigned f) {                                                                    \
        (void)v;                                                                                            \
        (void)o;                                                                                            \
        (void)f;                                                                                            \
        return bool(WHEN);                                                                                  \
    }

#define WZ_R12DWG_VISIT(WHEN, CODING, MEMBER)                                                                \
    visit.template field<wzr12dwg::CODING>(WZ_R12DWG_WHEN(WHEN), r.MEMBER);

#define WZ_R12DWG_CHECKED_VISIT(WHEN, CODING, MEMBER, NAME, DEFAULT)                                      \
    visit.template checked<wzr12dwg::CODING>(WZ_R12DWG_WHEN(WHEN), r.MEMBER, NAME, DEFAULT);

#define WZ_R12DWG_STEP_VISIT(WHEN, STEP) visit.template step<STEP>(WZ_R12DWG_WHEN(WHEN), r);
