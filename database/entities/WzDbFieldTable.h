#pragma once
// The expander of the field tables that sit beside the classes
// (`WzDbLine.fields.def` and the like). A table lists the fields of a class's
// own part in DWG file order, one row each:
//
//   WZ_FIELD(WHEN, DWG, GC, DXF, RANK, DXFWHEN, MEMBER)
//
// WHEN     whether the field is in a DWG record: an expression of v (the
//          filer's version code) and k (its kind)
// DWG      the DWG coding: P3 a 3D point, BD a double, BT the thickness, BE
//          the extrusion (validated as a normal when read), LP and LPE the
//          line's point pair (LP on the start's row, LPE on the end's row
//          right after it; compact from 2000 on in files), U a direction
//          kept as unit vector (refused when it has none), NONE not filed
// GC       the DXF group code; points and normals of R12 files come as x, y
//          and z at GC, GC + 10 and GC + 20
// DXF      the DXF coding: P3 a point, D a double, A an angle (degrees in
//          the file), N a normal (validated when read, 16 digits written),
//          U a direction kept as unit vector, NONE not in DXF
// RANK     the place of the group when DXF is written (from 1; the DXF order
//          is not the DWG order)
// DXFWHEN  whether the group is written: an expression of x (the value), bag
//          (a bag filer) and dflt (the filer wants default values)
// MEMBER   the member of the class record that holds the field
//
// Every number read is refused when it is not finite: a DWG read throws
// WzError_DwgObjectImproperlyRead, a DXF read answers eObjectImproperlyRead.
// A class expands its table once into a visiting function (WZ_FIELD_VISIT)
// and hands that function the visitors below: the DWG reader and writer, the
// DXF reader and writer, and the R12 DXF reader.

#include <cmath>
#include <cstddef>
#include <type_traits>

#include "database/curves/WzDbCurveFiling.h"
#include "database/fileio/WzDbFiler.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/WzDwgVersion.h"
#include "runtime/WzError.h"

class WzDbObjectImpl;

namespace wzfields
{
// Codings (DWG and DXF share the names where they mean the same).
struct NONE {};
struct P3 {};
struct BD {};
struct BT {};
struct BE {};
struct LP {};
struct LPE {};
struct D {};
struct A {};
struct N {};
struct U {};

inline bool finiteValue(double x) noexcept { return std::isfinite(x); }
inline bool finiteValue(const WzGePoint3d& p) noexcept { return wzcurves::isFinite(p); }
inline bool finiteValue(const WzGeVector3d& v) noexcept { return wzcurves::isFinite(v); }

// The unit vector of a direction; false when it has none (too short, not
// finite).
inline bool unitDirection(const WzGeVector3d& v, WzGeVector3d& unit)
{
    const double length = std::hypot(std::hypot(v.x, v.y), v.z);
    if (!std::isfinite(length) || !(length > 1e-10)) return false;
    unit = v / length;
    return true;
}

// Reads the fields of a DWG record.
class DwgReader
{
public:
    DwgReader(WzDbDwgFiler* pFiler, const WzDbObjectImpl* pImpl)
        : m_pFiler(pFiler), m_pImpl(pImpl), m_version(pFiler->fileVersion()), m_kind(pFiler->kind())
    {
    }

    template <class Dwg, class Dxf, class When, class T, class Cond>
    void field(When when, int, int, T& member, Cond)
    {
        if (when(m_version, m_kind)) read(Dwg{}, member);
    }

private:
    template <class T> void read(NONE, T&) {}
    void read(P3, WzGePoint3d& m) { m = checked(m_pFiler->readPoint3d()); }
    void read(BD, double& m) { m = checked(m_pFiler->readDouble()); }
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
    void read(U, WzGeVector3d& m)
    {
        WzGeVector3d unit;
        wzcurves::requireFinite(unitDirection(m_pFiler->readVector3d(), unit));
        m = unit;
    }

    template <class T> static const T& checked(const T& value)
    {
        wzcurves::requireFinite(finiteValue(value));
        return value;
    }

    WzDbDwgFiler* m_pFiler;
    const WzDbObjectImpl* m_pImpl;
    int m_version;
    WzDbFiler::Kind m_kind;
    WzGePoint3d m_pairEnd;
};

// Writes the fields of a DWG record.
class DwgWriter
{
public:
    explicit DwgWriter(WzDbDwgFiler* pFiler)
        : m_pFiler(pFiler), m_version(pFiler->fileVersion()), m_kind(pFiler->kind())
    {
    }

    template <class Dwg, class Dxf, class When, class T, class Cond>
    void field(When when, int, int, const T& member, Cond)
    {
        if (when(m_version, m_kind)) write(Dwg{}, member);
    }

private:
    template <class T> void write(NONE, const T&) {}
    void write(P3, const WzGePoint3d& m) { m_pFiler->writePoint3d(m); }
    void write(BD, double m) { m_pFiler->writeDouble(m); }
    void write(BT, double m) { m_pFiler->writeThickness(m); }
    void write(BE, const WzGeVector3d& m) { m_pFiler->writeExtrusion(m); }
    void write(U, const WzGeVector3d& m) { m_pFiler->writeVector3d(m); }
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
    int m_version;
    WzDbFiler::Kind m_kind;
    WzGePoint3d m_pairStart;
};

// Takes one DXF group (the code last read) into the field that has it;
// taken() tells whether one did.
class DxfGroupReader
{
public:
    DxfGroupReader(WzDbDxfFiler* pFiler, const WzDbObjectImpl* pImpl) : m_pFiler(pFiler), m_pImpl(pImpl) {}

    void setCode(int code) noexcept
    {
        m_code = code;
        m_bTaken = false;
    }
    bool taken() const noexcept { return m_bTaken; }

    template <class Dwg, class Dxf, class When, class T, class Cond>
    void field(When, int groupCode, int, T& member, Cond)
    {
        if (m_bTaken || groupCode != m_code || std::is_same_v<Dxf, NONE>) return;
        read(Dxf{}, member);
        m_bTaken = true;
    }

private:
    template <class T> void read(NONE, T&) {}
    void read(P3, WzGePoint3d& m) { m = m_pFiler->readPoint3d(); }
    void read(D, double& m) { m = m_pFiler->readDouble(); }
    void read(A, double& m) { m = m_pFiler->readAngle(); }
    void read(N, WzGeVector3d& m) { m = wzcurves::validatedNormal(m_pFiler->readVector3d(), m_pFiler, m_pImpl); }
    void read(U, WzGeVector3d& m) { m = m_pFiler->readVector3d(); }

    WzDbDxfFiler* m_pFiler;
    const WzDbObjectImpl* m_pImpl;
    int m_code = 0;
    bool m_bTaken = false;
};

// Whether every number the DXF side holds is finite (normals are validated
// when read instead); directions become unit vectors.
class DxfFiniteCheck
{
public:
    template <class Dwg, class Dxf, class When, class T, class Cond>
    void field(When, int, int, T& member, Cond)
    {
        if constexpr (std::is_same_v<Dxf, P3> || std::is_same_v<Dxf, D> || std::is_same_v<Dxf, A>)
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
    bool finite() const noexcept { return m_bFinite; }

private:
    bool m_bFinite = true;
};

// Writes the DXF groups of one rank; the caller runs the ranks in order.
class DxfWriter
{
public:
    explicit DxfWriter(WzDbDxfFiler* pFiler)
        : m_pFiler(pFiler), m_bBag(pFiler->kind() == WzDbFiler::BagFiler), m_bDefaults(pFiler->wantsDefaultValues())
    {
    }

    void setRank(int rank) noexcept { m_rank = rank; }

    template <class Dwg, class Dxf, class When, class T, class Cond>
    void field(When, int groupCode, int rank, const T& member, Cond cond)
    {
        if (rank != m_rank || !cond(member, m_bBag, m_bDefaults)) return;
        write(Dxf{}, groupCode, member);
    }

private:
    template <class T> void write(NONE, int, const T&) {}
    void write(P3, int gc, const WzGePoint3d& m) { m_pFiler->writePoint3d(gc, m); }
    void write(D, int gc, double m) { m_pFiler->writeDouble(gc, m); }
    void write(A, int gc, double m) { m_pFiler->writeAngle(gc, m); }
    void write(N, int gc, const WzGeVector3d& m) { m_pFiler->writeVector3d(gc, m, 16); }
    void write(U, int gc, const WzGeVector3d& m) { m_pFiler->writeVector3d(gc, m); }

    WzDbDxfFiler* m_pFiler;
    bool m_bBag;
    bool m_bDefaults;
    int m_rank = 0;
};

// Takes one group of an R12 entity: points and normals by coordinate (a bag
// filer gives them whole), the elevation (38) for points whose z never came.
// After the groups, finish() checks the numbers and applies the normal (when
// one came) and the elevation.
class R12GroupReader
{
public:
    R12GroupReader(WzDbDxfFiler* pFiler, const WzDbObjectImpl* pImpl)
        : m_pFiler(pFiler), m_pImpl(pImpl), m_bBag(pFiler->kind() == WzDbFiler::BagFiler)
    {
    }

    void setCode(int code) noexcept
    {
        m_code = code;
        m_bTaken = false;
        if (code == 38)
        {
            m_elevation = m_pFiler->readDouble();
            m_bTaken = true;
        }
    }
    bool taken() const noexcept { return m_bTaken; }

    template <class Dwg, class Dxf, class When, class T, class Cond>
    void field(When, int groupCode, int, T& member, Cond)
    {
        if (!m_bTaken) take(Dxf{}, groupCode, member);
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
        else if constexpr (std::is_same_v<Dxf, P3>)
        {
            if (m_pass == 0) m_bFinite = m_bFinite && finiteValue(member);
            else if (std::fabs(m_elevation) > 1e-10 && !m_bZCame) member.z = m_elevation;
        }
        else if constexpr (std::is_same_v<Dxf, D> || std::is_same_v<Dxf, A>)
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

    WzDbDxfFiler* m_pFiler;
    const WzDbObjectImpl* m_pImpl;
    bool m_bBag;
    int m_code = 0;
    bool m_bTaken = false;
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
        if (m_bRestore)
            take(member);
        else
            keep(member);
    }
    void beginRestore() noexcept
    {
        m_bRestore = true;
        m_used = 0;
    }

private:
    void keep(double x) { push(x); }
    void keep(const WzGePoint3d& p) { push(p.x), push(p.y), push(p.z); }
    void keep(const WzGeVector3d& v) { push(v.x), push(v.y), push(v.z); }
    void take(double& x) { x = pop(); }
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

    static constexpr std::size_t kCapacity = 64;
    double m_values[kCapacity];
    std::size_t m_used = 0;
    bool m_bRestore = false;
};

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

template <class Impl, class Fields>
void readDwgTable(WzDbDwgFiler* pFiler, Impl& record, Fields fields)
{
    readOrRestore(record, fields, [&] {
        DwgReader reader(pFiler, &record);
        fields(reader, record);
        return eOk;
    });
}

template <class Impl, class Fields>
void writeDwgTable(WzDbDwgFiler* pFiler, const Impl& record, Fields fields)
{
    DwgWriter writer(pFiler);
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
    return readOrRestore(record, fields, [&] {
        start();
        DxfGroupReader reader(pFiler, &record);
        while (!pFiler->atEndOfSubclass())
        {
            const int code = pFiler->nextGroupCode();
            if (code == -1) break;
            reader.setCode(code);
            fields(reader, record);
            if (!reader.taken()) other(code);
        }
        DxfFiniteCheck check;
        fields(check, record);
        return check.finite() ? eOk : eObjectImproperlyRead;
    });
}

template <class Impl, class Fields>
void writeDxfTable(WzDbDxfFiler* pFiler, const Impl& record, Fields fields, int ranks)
{
    DxfWriter writer(pFiler);
    for (int rank = 1; rank <= ranks; ++rank)
    {
        writer.setRank(rank);
        fields(writer, record);
    }
}

// An R12 entity's groups up to the next record or extended data (left
// unread); groups no row takes go to `other`.
template <class Impl, class Fields, class Other, class Start = KeepFields>
WzResult readR12Table(WzDbDxfFiler* pFiler, Impl& record, Fields fields, Other other, Start start = {})
{
    return readOrRestore(record, fields, [&] {
        start();
        R12GroupReader reader(pFiler, &record);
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
        R12Finish finish(reader);
        reader.beginFinish(0);
        fields(finish, record);
        if (!reader.finite()) return eObjectImproperlyRead;
        reader.beginFinish(1);
        fields(finish, record);
        return eOk;
    });
}
} // namespace wzfields

// One row of a table as a visit; a class expands its table with it inside
// `template <class V, class R> void fields(V& visit, R& r)`.
#define WZ_FIELD_VISIT(WHEN, DWG, GC, DXF, RANK, DXFWHEN, MEMBER)                                            \
    visit.template field<wzfields::DWG, wzfields::DXF>(                                                     \
        [&](int v, WzDbFiler::Kind k) {                                                                     \
            (void)v;                                                                                        \
            (void)k;                                                                                        \
            return bool(WHEN);                                                                              \
        },                                                                                                  \
        GC, RANK, r.MEMBER, [&](const auto& x, bool bag, bool dflt) {                                       \
            (void)x;                                                                                        \
            (void)bag;                                                                                      \
            (void)dflt;                                                                                     \
            return bool(DXFWHEN);                                                                           \
        });
