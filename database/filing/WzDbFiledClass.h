#pragma once
// The filing entry points of a class whose own part is one field table,
// written once rather than copied into every class. The class describes its
// filing in a small struct beside its rows:
//
//   struct LineFiledClass
//   {
//       using Impl = WzDbLineImpl;                      // the class's record
//       using Rows = LineFieldRows;                     // WzDbFieldRows.inc
//       static constexpr const char16_t* kMarker = u"AcDbLine";
//       static void startDxf(WzDbLineImpl& r) { ... }   // a hook (below)
//   };
//   WZ_FILED_ENTITY(WzDbLine, WzDbEntity, LineFiledClass)
//
// and WZ_FILED_ENTITY defines readDwgFields, writeDwgFields, readDxfFields,
// writeDxfFields, readDxfFieldsR12 and writeDxfFieldsR12: the base class's
// part first, then the rows (DXF under the marker; an R12 read opens the
// entity for writing first, an R12 write follows the entity's R12 groups
// with the rows as R12 files hold them: DxfWriter's R12 form). The DXF and
// R12 groups no row takes go to the entity's common groups (the record's
// readDxfGroup). The hooks, each optional:
//   static void startDxf(Impl&)   what a DXF and an R12 read start from (the
//                                 fields as they are without it)
//   static void startR12(Impl&)   what an R12 read starts from, in its place
//   static void startDwg(Impl&)   what a DWG read starts from once the base
//                                 class's part is read (a cache the read
//                                 drops)
//   using DxfRows = ...;          the rows of the DXF subclass, where the DWG
//                                 and R12 records hold more (the arc's hold
//                                 the circle's fields; its DXF subclass has
//                                 its own two after the circle's subclass)
//   static F filed(Impl*)         the record of filed values the rows visit,
//                                 where the class keeps its fields in another
//                                 form (WzDbFieldTable.h); the record itself
//                                 without it
//   static F filed(Impl*, C* pSelf)
//                                 the same for a record that needs the object
//                                 (a const C* on a write)
//   static F filed(Impl*, C* pSelf, const WzDbFiler*)
//                                 the same for a record that needs the filer
//                                 too (the plot settings' database)
//   static void beforeDwgWrite(const C*, WzDbDwgFiler*)
//                                 what a DWG write does first, before the
//                                 base class's part (the layout brings its
//                                 viewport lists in step)
//   static void store(const F&, Impl&)
//                                 what a read that succeeded gives the
//                                 class's record from the filed record (an
//                                 object's DWG and DXF reads, an entity's DWG
//                                 and DXF reads but not its R12 read), where
//                                 the filed record is a copy
//   static void otherGroup(C*, Impl&, WzDbDxfFiler*, int code)
//                                 a DXF or R12 group no row takes, in place
//                                 of the entity's common groups
//   static constexpr bool kDwgReadOpens
//                                 a DWG read opens the entity for writing
//                                 first (the write-open step), as a DXF read
//                                 of an object does
//   static constexpr bool kDxfReadOpens
//                                 the same for the entity's DXF read, before
//                                 the base class's part
//   static constexpr const char16_t kNonFiniteName[]
//                                 a DWG read gives the numbers that are not
//                                 finite their defaults and reports them
//                                 under this name (the record's type then
//                                 sets kChecksItsNumbers)
//   static constexpr bool kLeavesFailedRead
//                                 a DWG read that fails leaves what it set
//                                 (readDwgRows), for a filed record made for
//                                 the read
//   static constexpr bool kDxfReadsToEnd
//                                 an object's DXF read takes the rows' groups
//                                 up to the end of its data, as they come
//                                 (readDxfGroupsToEnd), the settings objects
//                                 (after startDxf, if the class has one)
//   static constexpr WzResult kDxfOutOfOrder
//                                 a DXF read takes the rows' groups
//                                 in the DXF order (readDxfInOrder) and
//                                 answers this when one is missing or out of
//                                 its place; with kNonFiniteName it gives
//                                 the numbers that are not finite their
//                                 defaults too, as its DWG read does
//   static constexpr WzResult kDxfWithoutMarker
//                                 what a DXF read answers when its
//                                 subclass marker is missing (eOk without it:
//                                 the object keeps what it holds)
//   static WzResult dxfReadError(const WzError&)
//                                 what a DXF read answers when reading its
//                                 own part throws (the error goes on
//                                 without it): the surfaces answer a bad
//                                 sequence, or a proxy for a profile no
//                                 class is known for
//   static bool readsDxf(const WzDbDxfFiler*)
//                                 false for the DXF files whose records hold
//                                 none of the class's values: a read there
//                                 starts the record (startDxf, the entity
//                                 opened for writing) and passes over what
//                                 its subclass holds
//   static constexpr bool kDxfReadsToObjectEnd
//                                 an object's DXF read takes the rows' groups
//                                 as they come up to the end of the object or
//                                 its extended data (readDxfGroupsToObjectEnd),
//                                 after startDxf; with kDxfStopsAtEmbedded
//                                 also up to an embedded object's start (101),
//                                 left unread for the class that holds it
//   static void finishDxf(Impl&)  what a DXF read does last, once the rows
//                                 are read (kDxfReadsToEnd,
//                                 kDxfReadsToObjectEnd)
//   static constexpr bool kDxfEndsWithoutMarker
//                                 an entity's DXF read without its subclass
//                                 marker still ends the rows (their steps'
//                                 endDxf) on the record as it is, and answers
//                                 what they answer (the jogged radial
//                                 dimension's centre is the shared section's
//                                 definition point)
//   static WzResult readDxfAfterRows(C*, WzDbDxfFiler*)
//   static void writeDxfAfterRows(const C*, WzDbDxfFiler*)
//                                 a DXF part of the class's own after its
//                                 rows (a section of its own with no rows,
//                                 the rotated dimension's): written after
//                                 them, read once they are read or found
//                                 missing; a read of the rows that failed
//                                 ends first
//   static constexpr bool kDxfReadsToSubclassEnd
//                                 a DXF read takes the rows' groups as they
//                                 come up to the end of the class's subclass
//                                 (the groups no row takes passed over, no
//                                 value refused or put back), after startDxf;
//                                 with dxfStopped it stops at the first group
//                                 after which that answers other than eOk
//                                 (the OLE frame's refused item data)
//   static void finishDxfFiled(F&)
//                                 with kDxfReadsToSubclassEnd, what the read
//                                 does last with the filed record (the layout
//                                 of a file rebuilds its viewport lists)
//   static WzResult readDxfRecord(WzDbDxfFiler*, F& filed)
//                                 an object's DXF read of its part in one
//                                 piece by the record, in place of the rows,
//                                 where the groups it reads are not the rows'
//                                 (the multileader data's context block, the
//                                 multiline attribute data's embedded object);
//                                 the rows write them
// A class without kMarker has no subclass marker of its own: its DXF part
// is its rows alone (the context data follow their base's groups).
//   static constexpr bool kDxfStopsAtEndOfFile
//                                 with kDxfReadsToEnd, the read also stops at
//                                 the end of the file, for filers whose end of
//                                 the data does not say so
//   static void beforeRowsWritten(const C*)
//                                 what a DWG and a DXF write do before the
//                                 rows, once the base class's part (and the
//                                 marker) is written: the id buffer closes
//                                 the gap a walk left
//   static WzResult dxfRefused(const F&)
//                                 with kDxfOutOfOrder, what an entity's DXF
//                                 read answers once the groups came in their
//                                 order, where a step refused what it read
//                                 (eOk to take them); the filed record is
//                                 then stored (store) only on eOk
//   static WzResult readBeforeRows(C*, WzDbDwgFiler*), (C*, WzDbDxfFiler*)
//   static void writeBeforeRows(const C*, WzDbDwgFiler*), (const C*, WzDbDxfFiler*)
//                                 a part of the class's own between the base
//                                 class's part and the rows (before the
//                                 subclass marker in DXF): the surface's
//                                 body; a read that fails there ends
//   static bool writesDxf(const WzDbDxfFiler*)
//                                 false for the DXF files that have no such
//                                 class: its DXF write writes nothing there,
//                                 not even the base class's part
//   static bool writesOwnDxf(const WzDbDxfFiler*)
//                                 false for the DXF files whose records have
//                                 the base class's part alone (no subclass
//                                 of the class before R13)
//   static constexpr const char* kR12Order[] = {"m_thickness", ...};
//                                 the rows an R12 record writes, by name, in
//                                 the order it has them, where that is not
//                                 the DXF order (the point gives 39 first);
//                                 the rows in DXF order without it
// WZ_FILED_OBJECT(Class, Base, Struct) is the same for an object: each entry
// point opens it first (for writing on a read, for reading on a write), and
// its DXF read passes over the groups no row takes (startDxf is what it
// starts from); it has no R12 form.
// WZ_FILED_ENTITY_OF names the base class of the DXF part apart from that of
// the DWG part, for such a class; WZ_FILED_DWG, WZ_FILED_DXF and WZ_FILED_R12
// are its parts, for a class that has no R12 form or writes one part itself.
// A class whose entry points need more than the hooks say keeps them written
// out and may still call the functions below for the parts that fit.
//
// The R12 DWG record and the R12 DXF write of a header whose steps tell the
// R12 form apart themselves:
//   using R12DwgRows = ...;       the rows of the class's R12 DWG record
//                                 (its .r12dwg.def); WZ_FILED_R12DWG(Class,
//                                 Struct::Impl, Struct::R12DwgRows), from
//                                 WzDbR12DwgFieldTable.h, then defines
//                                 readR12DwgFields, the rows read into the
//                                 class's record
//   static F filedR12(const Impl*)
//                                 the record an R12 DXF write visits, where
//                                 the class's steps write the R12 form from a
//                                 flag of their record rather than from r12
//                                 (the polyline and mesh headers); filed (or
//                                 the record) on the other writes
//   static F filedR12(const Impl*, const C*)
//                                 the same for a record that needs the object
//                                 (the 2D vertex writes its owner's values)
//   static void startR12(Impl&, WzDbDxfFiler*)
//                                 startR12 for a start that depends on the
//                                 filer (the 2D vertex's widths)
//   static WzResult dxfReadError(const WzError&)
//                                 on an object too: what its DXF read answers
//                                 when reading its rows throws (the data
//                                 link answers the error's code)
//   static WzResult dxfStopped(const F&)
//                                 with kDxfReadsToEnd or
//                                 kDxfReadsToSubclassEnd, asked after each
//                                 group: a result other than eOk ends the
//                                 read with it, before finishDxf (the
//                                 multileader style of another format
//                                 becomes a proxy)
//   static constexpr bool kDxfPassesOver
//                                 an entity's DXF read passes over the groups
//                                 of its subclass no row takes (the polygon
//                                 mesh); its R12 read still gives them to the
//                                 entity's common groups (or otherGroup)
//
// The hooks of the scene, annotation and table objects:
//   static void beforeDxfWrite(const C*, WzDbDxfFiler*)
//                                 what a DXF write does first, before the
//                                 base class's part, as beforeDwgWrite does
//                                 for DWG (the cell style map refuses to
//                                 write without its three standard styles)
//   static WzResult readDxfHead(WzDbDxfFiler*)
//                                 what an object's DXF read takes right after
//                                 its subclass marker, before the rows; an
//                                 answer other than eOk ends the read with it
//                                 (the paths' class version must come first)
//   static WzResult dxfRefused(const F&)
//                                 also with kDxfReadsToSubclassEnd, and on an
//                                 object's kDxfOutOfOrder read: what the read
//                                 answers once its groups are read (eOk to
//                                 take them, then store); the dimension
//                                 association refuses a reference without its
//                                 snap mode, the image-based background of a
//                                 later version becomes a proxy
//   static void finishDxfFiled(F&, bool bGroupsCame)
//                                 with kDxfReadsToEnd, what the read does last
//                                 with the filed record, told whether any
//                                 group came after the marker (the material
//                                 copies its stored maps over the working
//                                 ones only then: an empty subclass keeps
//                                 them)
//   static constexpr bool kDxfReadsOtherValues
//                                 with kDxfReadsToEnd, the groups no row
//                                 takes are read as values rather than
//                                 passed over, so that a bad value still
//                                 throws (the multiline style)
//   static constexpr bool kDxfFillsInTurn
//                                 with kDxfReadsToSubclassEnd, the n-th group
//                                 of a code fills the n-th row of that code
//                                 (DxfInTurnReader), where the rows repeat a
//                                 code; a group past them is passed over (the
//                                 motion path's three references and two
//                                 counts)
//
// The hooks of the curves, the blocks and the texts:
//   static F filed(Impl*, C*, const WzDbDwgFiler*), (Impl*, C*, const WzDbDxfFiler*)
//                                 a record per form: the filer is passed as
//                                 the type it is, so a class may give its DWG
//                                 and DXF reads records that start apart (the
//                                 polyline's DXF read starts from its values,
//                                 its DWG read from the defaults)
//   static bool filesDwg(const WzDbDwgFiler*)
//                                 false for the DWG filer kinds that carry
//                                 none of the class's data: its DWG read and
//                                 write end after the base class's part
//   static WzResult dwgReadFailed(C*, WzDbDwgFiler*, WzResult)
//                                 what a DWG read answers when its rows
//                                 refused the record, in place of that answer
//                                 (the spline drops itself)
// WZ_FILED_R12_READ is the R12 read alone, for a class whose R12 write is the
// entity's (the lightweight polyline has none of its own).
// wzfields::NoRows are the rows of a subclass that holds no fields: its
// marker alone is written, every group in it passed over.

#include "database/curves/WzDbCurveFiling.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "runtime/text/WzString.h"

namespace wzfields
{
// --- the hooks of the scene, annotation and table objects ---

// What the class's DXF write does first, if anything.
template <class Filing, class C> void beforeDxfWrite(const C* pSelf, WzDbDxfFiler* pFiler)
{
    if constexpr (requires { Filing::beforeDxfWrite(pSelf, pFiler); }) Filing::beforeDxfWrite(pSelf, pFiler);
}

// What an object's DXF read takes after its marker, if anything.
template <class Filing> WzResult readDxfHead(WzDbDxfFiler* pFiler)
{
    if constexpr (requires { Filing::readDxfHead(pFiler); })
        return Filing::readDxfHead(pFiler);
    else
        return eOk;
}

// What a read whose groups were read answers: the class's dxfRefused, if
// it has one.
template <class Filing, class F> WzResult refusedAfterRows(const F& filed)
{
    if constexpr (requires { Filing::dxfRefused(filed); })
        return Filing::dxfRefused(filed);
    else
        return eOk;
}

// --- the shared forms ---

// The rows of the DXF subclass.
template <class Filing> auto dxfRows()
{
    if constexpr (requires { typename Filing::DxfRows; })
        return typename Filing::DxfRows{};
    else
        return typename Filing::Rows{};
}

// Whether the class's DWG read opens the entity for writing first.
template <class Filing> constexpr bool dwgReadOpens()
{
    if constexpr (requires { Filing::kDwgReadOpens; })
        return Filing::kDwgReadOpens;
    else
        return false;
}

// What the class's DWG write does first, if anything.
template <class Filing, class C> void beforeDwgWrite(const C* pSelf, WzDbDwgFiler* pFiler)
{
    if constexpr (requires { Filing::beforeDwgWrite(pSelf, pFiler); }) Filing::beforeDwgWrite(pSelf, pFiler);
}

// Whether the class's DXF read opens the entity for writing first.
template <class Filing> constexpr bool dxfReadOpens()
{
    if constexpr (requires { Filing::kDxfReadOpens; })
        return Filing::kDxfReadOpens;
    else
        return false;
}

// What a DXF read answers without its subclass marker.
template <class Filing> constexpr WzResult dxfWithoutMarker()
{
    if constexpr (requires { Filing::kDxfWithoutMarker; })
        return Filing::kDxfWithoutMarker;
    else
        return eOk;
}

// What an entity's DXF read answers without its subclass marker: the rows
// ended on the record as it is (kDxfEndsWithoutMarker), else
// dxfWithoutMarker.
template <class Filing, class C> WzResult readDxfWithoutMarker(C* pSelf, WzDbDxfFiler* pFiler)
{
    if constexpr (requires { Filing::kDxfEndsWithoutMarker; })
    {
        DxfEnd end(pFiler);
        typename Filing::Rows{}(end, *static_cast<typename Filing::Impl*>(WzDbObjectImpl::getImpl(pSelf)));
        return end.result();
    }
    else
        return dxfWithoutMarker<Filing>();
}

// The rows' groups in the DXF order (kDxfOutOfOrder), with the numbers that
// are not finite put back where the class names them.
template <class Filing, class R> WzResult readDxfRowsInOrder(WzDbDxfFiler* pFiler, R& filed)
{
    const bool inOrder = readDxfInOrder(pFiler, filed, dxfRows<Filing>());
    if constexpr (requires { Filing::kNonFiniteName; })
        defaultNonFiniteReported(pFiler, Filing::kNonFiniteName, filed, dxfRows<Filing>());
    return inOrder ? eOk : Filing::kDxfOutOfOrder;
}

// The record the rows read into.
template <class Filing, class C> typename Filing::Impl& ownRecord(C* pSelf)
{
    return *static_cast<typename Filing::Impl*>(WzDbObjectImpl::getImpl(pSelf));
}

// Runs use(filed) on what the rows visit for the record of pSelf (const on
// a write) filed through pFiler (its own type, so that a class may give each
// form a record of its own).
template <class Filing, class C, class Filer, class Use>
decltype(auto) withFiled(typename Filing::Impl& record, C* pSelf, const Filer* pFiler, Use use)
{
    if constexpr (requires { Filing::filed(&record, pSelf, pFiler); })
    {
        auto filed = Filing::filed(&record, pSelf, pFiler);
        return use(filed);
    }
    else if constexpr (requires { Filing::filed(&record, pSelf); })
    {
        auto filed = Filing::filed(&record, pSelf);
        return use(filed);
    }
    else if constexpr (requires { Filing::filed(&record); })
    {
        auto filed = Filing::filed(&record);
        return use(filed);
    }
    else
        return use(record);
}

template <class Filing, class C> WzResult readDwgOwnPart(C* pSelf, WzDbDwgFiler* pFiler)
{
    typename Filing::Impl& record = ownRecord<Filing>(pSelf);
    if constexpr (requires { Filing::startDwg(record); }) Filing::startDwg(record);
    return withFiled<Filing>(record, pSelf, pFiler, [&](auto& filed) {
        WzResult result;
        if constexpr (requires { Filing::kLeavesFailedRead; })
            result = readDwgRows(pFiler, filed, typename Filing::Rows{});
        else
            result = readDwgTable(pFiler, filed, typename Filing::Rows{});
        if constexpr (requires { Filing::kNonFiniteName; })
            defaultNonFiniteReported(pFiler, Filing::kNonFiniteName, filed, typename Filing::Rows{});
        if constexpr (requires { Filing::store(filed, record); })
        {
            if (result == eOk) Filing::store(filed, record);
        }
        return result;
    });
}

// What the class does before its rows are written, if anything.
template <class Filing, class C> void beforeRowsWritten(const C* pSelf)
{
    if constexpr (requires { Filing::beforeRowsWritten(pSelf); }) Filing::beforeRowsWritten(pSelf);
}

template <class Filing, class C> void writeDwgOwnPart(const C* pSelf, WzDbDwgFiler* pFiler)
{
    beforeRowsWritten<Filing>(pSelf);
    withFiled<Filing>(*wzcurves::readable<typename Filing::Impl>(pSelf), pSelf, pFiler, [&](const auto& filed) {
        writeDwgTable(pFiler, filed, typename Filing::Rows{});
    });
}

// Runs read(record, other, start) with the class's start for the read, if
// it has one.
template <class Filing, bool R12, class C, class Read>
WzResult readGroupsOwnPart(C* pSelf, WzDbDxfFiler* pFiler, Read read)
{
    typename Filing::Impl& record = ownRecord<Filing>(pSelf);
    auto other = [&](int code) {
        if constexpr (!R12 && requires { Filing::kDxfPassesOver; })
            (void)code;
        else if constexpr (requires { Filing::otherGroup(pSelf, record, pFiler, code); })
            Filing::otherGroup(pSelf, record, pFiler, code);
        else
            record.readDxfGroup(pSelf, pFiler, code, nullptr);
    };
    return withFiled<Filing>(record, pSelf, pFiler, [&](auto& filed) {
        if constexpr (R12 && requires { Filing::startR12(record, pFiler); })
            return read(filed, other, [&] { Filing::startR12(record, pFiler); });
        else if constexpr (R12 && requires { Filing::startR12(record); })
            return read(filed, other, [&] { Filing::startR12(record); });
        else if constexpr (requires { Filing::startDxf(record); })
            return read(filed, other, [&] { Filing::startDxf(record); });
        else
            return read(filed, other, KeepFields{});
    });
}

// Whether the class has a subclass marker of its own.
template <class Filing> constexpr bool hasMarker()
{
    return requires { Filing::kMarker; };
}

// Whether a DXF read is at the class's subclass data (always, for a class
// without a marker).
template <class Filing> bool atOwnSubclass(WzDbDxfFiler* pFiler)
{
    if constexpr (hasMarker<Filing>())
        return pFiler->atSubclassData(WzString(Filing::kMarker));
    else
        return true;
}

// The rows' groups as they come up to the end of the subclass
// (kDxfReadsToSubclassEnd), into the record they visit, each handed to
// take(code).
template <class Filing, class C, class F, class Take>
WzResult readDxfToSubclassEndBy(C* pSelf, WzDbDxfFiler* pFiler, F& filed, Take take)
{
    if constexpr (requires { Filing::startDxf(ownRecord<Filing>(pSelf)); }) Filing::startDxf(ownRecord<Filing>(pSelf));
    while (!pFiler->atEndOfSubclass())
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) break;
        take(code);
        if constexpr (requires { Filing::dxfStopped(filed); })
        {
            const WzResult stopped = Filing::dxfStopped(filed);
            if (stopped != eOk) return stopped;
        }
    }
    if constexpr (requires { Filing::finishDxfFiled(filed); }) Filing::finishDxfFiled(filed);
    return refusedAfterRows<Filing>(filed);
}

// The same, each group offered to the rows (with kDxfFillsInTurn, the n-th
// of a code to the n-th row of that code).
template <class Filing, class C, class F> WzResult readDxfToSubclassEnd(C* pSelf, WzDbDxfFiler* pFiler, F& filed)
{
    if constexpr (requires { Filing::kDxfFillsInTurn; })
    {
        DxfInTurnReader reader(pFiler, filedObject(filed));
        return readDxfToSubclassEndBy<Filing>(pSelf, pFiler, filed,
                                              [&](int code) { reader.read(code, filed, dxfRows<Filing>()); });
    }
    else
        return readDxfToSubclassEndBy<Filing>(pSelf, pFiler, filed, [&](int code) {
            readDxfGroupRows(pFiler, code, filed, dxfRows<Filing>());
        });
}

// What an entity's DXF read answers: a read that succeeded keeps what its
// filed copy holds (the class's store), on every path that has one.
template <class Filing, class C, class F> WzResult storedIfRead(C* pSelf, F& filed, WzResult result)
{
    if constexpr (requires { Filing::store(filed, ownRecord<Filing>(pSelf)); })
    {
        if (result == eOk) Filing::store(filed, ownRecord<Filing>(pSelf));
    }
    return result;
}

template <class Filing, class C> WzResult readDxfOwnPart(C* pSelf, WzDbDxfFiler* pFiler)
{
    if (!pFiler->atSubclassData(WzString(Filing::kMarker))) return readDxfWithoutMarker<Filing>(pSelf, pFiler);
    if constexpr (requires { Filing::kDxfOutOfOrder; })
    {
        return withFiled<Filing>(ownRecord<Filing>(pSelf), pSelf, pFiler, [&](auto& filed) {
            WzResult result = readDxfRowsInOrder<Filing>(pFiler, filed);
            if constexpr (requires { Filing::dxfRefused(filed); })
            {
                if (result == eOk) result = Filing::dxfRefused(filed);
            }
            return storedIfRead<Filing>(pSelf, filed, result);
        });
    }
    else if constexpr (requires { Filing::kDxfReadsToSubclassEnd; })
        return withFiled<Filing>(ownRecord<Filing>(pSelf), pSelf, pFiler, [&](auto& filed) {
            return storedIfRead<Filing>(pSelf, filed, readDxfToSubclassEnd<Filing>(pSelf, pFiler, filed));
        });
    else
        return readGroupsOwnPart<Filing, false>(pSelf, pFiler, [&](auto& filed, auto other, auto start) {
            return storedIfRead<Filing>(pSelf, filed, readDxfTable(pFiler, filed, dxfRows<Filing>(), other, start));
        });
}

// The class's own DXF part as its readsDxf and dxfReadError hooks say: a
// file without its values passes over its subclass, an error while reading
// it becomes the class's answer.
template <class Filing, class C> WzResult readDxfOwnPartAnswered(C* pSelf, WzDbDxfFiler* pFiler)
{
    if constexpr (requires { Filing::readsDxf(pFiler); })
    {
        if (!Filing::readsDxf(pFiler) && pFiler->atSubclassData(WzString(Filing::kMarker)))
        {
            Filing::startDxf(*wzcurves::writable<typename Filing::Impl>(pSelf));
            pFiler->skipToEndOfSubclass();
            return eOk;
        }
    }
    if constexpr (requires(const WzError& e) { Filing::dxfReadError(e); })
    {
        try
        {
            return readDxfOwnPart<Filing>(pSelf, pFiler);
        }
        catch (const WzError& e)
        {
            return Filing::dxfReadError(e);
        }
    }
    else
        return readDxfOwnPart<Filing>(pSelf, pFiler);
}

// The class's DXF part after its rows, if it has one, once the rows are
// read (their answer rows) or found missing.
template <class Filing, class C> WzResult readDxfAfterRows(C* pSelf, WzDbDxfFiler* pFiler, WzResult rows)
{
    if constexpr (requires { Filing::readDxfAfterRows(pSelf, pFiler); })
        return rows == eOk ? Filing::readDxfAfterRows(pSelf, pFiler) : rows;
    else
        return rows;
}

template <class Filing, class C> void writeDxfAfterRows(const C* pSelf, WzDbDxfFiler* pFiler)
{
    if constexpr (requires { Filing::writeDxfAfterRows(pSelf, pFiler); }) Filing::writeDxfAfterRows(pSelf, pFiler);
}

// The class's part before its rows, if it has one.
template <class Filing, class C, class F> WzResult readBeforeRows(C* pSelf, F* pFiler)
{
    if constexpr (requires { Filing::readBeforeRows(pSelf, pFiler); })
        return Filing::readBeforeRows(pSelf, pFiler);
    else
        return eOk;
}

template <class Filing, class C, class F> void writeBeforeRows(const C* pSelf, F* pFiler)
{
    if constexpr (requires { Filing::writeBeforeRows(pSelf, pFiler); }) Filing::writeBeforeRows(pSelf, pFiler);
}

// Whether the DXF write writes the class at all.
template <class Filing> bool writesDxf(const WzDbDxfFiler* pFiler)
{
    if constexpr (requires { Filing::writesDxf(pFiler); })
        return Filing::writesDxf(pFiler);
    else
        return true;
}

// Whether the DXF write writes the class's own part after the base's.
template <class Filing> bool writesOwnDxf(const WzDbDxfFiler* pFiler)
{
    if constexpr (requires { Filing::writesOwnDxf(pFiler); })
        return Filing::writesOwnDxf(pFiler);
    else
        return true;
}

template <class Filing, class C> void writeDxfOwnPart(const C* pSelf, WzDbDxfFiler* pFiler)
{
    if constexpr (hasMarker<Filing>()) pFiler->writeSubclassMarker(WzString(Filing::kMarker));
    beforeRowsWritten<Filing>(pSelf);
    withFiled<Filing>(*wzcurves::readable<typename Filing::Impl>(pSelf), pSelf, pFiler,
                      [&](const auto& filed) { writeDxfTable(pFiler, filed, dxfRows<Filing>()); });
}

// Whether an object's DXF read to the end of its data also stops at the end
// of the file.
template <class Filing> constexpr bool stopsAtEndOfFile()
{
    if constexpr (requires { Filing::kDxfStopsAtEndOfFile; })
        return Filing::kDxfStopsAtEndOfFile;
    else
        return false;
}

// Whether an object's DXF read to the end of its data reads the groups no
// row takes as values.
template <class Filing> constexpr bool readsOtherValues()
{
    if constexpr (requires { Filing::kDxfReadsOtherValues; })
        return Filing::kDxfReadsOtherValues;
    else
        return false;
}

// Whether an object's DXF read to its end stops at an embedded object.
template <class Filing> constexpr bool stopsAtEmbedded()
{
    if constexpr (requires { Filing::kDxfStopsAtEmbedded; })
        return Filing::kDxfStopsAtEmbedded;
    else
        return false;
}

// An object's DXF groups to the end of its data (kDxfReadsToEnd), each
// offered to the rows, ending early with what the class's dxfStopped answers
// once it is not eOk.
template <class Filing, class F> WzResult readDxfGroupsToEndStopping(WzDbDxfFiler* pFiler, F& filed)
{
    while (!(stopsAtEndOfFile<Filing>() && pFiler->atEndOfFile()) && !pFiler->isAtEndOfData())
    {
        if (!readDxfGroupRows(pFiler, pFiler->nextGroupCode(), filed, dxfRows<Filing>()) && readsOtherValues<Filing>())
            readDxfValue(pFiler);
        const WzResult stopped = Filing::dxfStopped(filed);
        if (stopped != eOk) return stopped;
    }
    return eOk;
}

// An object's DXF rows into the record they visit; the groups no row takes
// are passed over.
template <class Filing, class C, class F> WzResult readDxfObjectRows(C* pSelf, WzDbDxfFiler* pFiler, F& filed)
{
    if constexpr (requires { Filing::readDxfRecord(pFiler, filed); })
        return Filing::readDxfRecord(pFiler, filed);
    else if constexpr (requires { Filing::kDxfReadsToEnd; })
    {
        if constexpr (requires { Filing::startDxf(ownRecord<Filing>(pSelf)); })
            Filing::startDxf(ownRecord<Filing>(pSelf));
        constexpr bool kToldOfGroups = requires { Filing::finishDxfFiled(filed, true); };
        [[maybe_unused]] bool bGroupsCame = false;
        if constexpr (kToldOfGroups)
            bGroupsCame = !(stopsAtEndOfFile<Filing>() && pFiler->atEndOfFile()) && !pFiler->isAtEndOfData();
        if constexpr (requires { Filing::dxfStopped(filed); })
        {
            const WzResult stopped = readDxfGroupsToEndStopping<Filing>(pFiler, filed);
            if (stopped != eOk) return stopped;
        }
        else
            readDxfGroupsToEnd(pFiler, filed, dxfRows<Filing>(), stopsAtEndOfFile<Filing>(), readsOtherValues<Filing>());
        if constexpr (requires { Filing::finishDxf(ownRecord<Filing>(pSelf)); })
            Filing::finishDxf(ownRecord<Filing>(pSelf));
        if constexpr (kToldOfGroups) Filing::finishDxfFiled(filed, bGroupsCame);
        return eOk;
    }
    else if constexpr (requires { Filing::kDxfReadsToObjectEnd; })
    {
        if constexpr (requires { Filing::startDxf(ownRecord<Filing>(pSelf)); })
            Filing::startDxf(ownRecord<Filing>(pSelf));
        readDxfGroupsToObjectEnd(pFiler, filed, dxfRows<Filing>(), stopsAtEmbedded<Filing>());
        if constexpr (requires { Filing::finishDxf(ownRecord<Filing>(pSelf)); })
            Filing::finishDxf(ownRecord<Filing>(pSelf));
        return eOk;
    }
    else if constexpr (requires { Filing::kDxfOutOfOrder; })
    {
        const WzResult result = readDxfRowsInOrder<Filing>(pFiler, filed);
        return result == eOk ? refusedAfterRows<Filing>(filed) : result;
    }
    else if constexpr (requires { Filing::kDxfReadsToSubclassEnd; })
        return readDxfToSubclassEnd<Filing>(pSelf, pFiler, filed);
    else if constexpr (requires { Filing::startDxf(ownRecord<Filing>(pSelf)); })
        return readDxfTable(pFiler, filed, dxfRows<Filing>(), [](int) {},
                            [&] { Filing::startDxf(ownRecord<Filing>(pSelf)); });
    else
        return readDxfTable(pFiler, filed, dxfRows<Filing>(), [](int) {});
}

// An object's DXF rows as its dxfReadError hook says: an error while
// reading them becomes the class's answer.
template <class Filing, class C, class F> WzResult readDxfObjectRowsAnswered(C* pSelf, WzDbDxfFiler* pFiler, F& filed)
{
    if constexpr (requires(const WzError& e) { Filing::dxfReadError(e); })
    {
        try
        {
            return readDxfObjectRows<Filing>(pSelf, pFiler, filed);
        }
        catch (const WzError& e)
        {
            return Filing::dxfReadError(e);
        }
    }
    else
        return readDxfObjectRows<Filing>(pSelf, pFiler, filed);
}

// An object's DXF part: its marker, then the rows.
template <class Filing, class C> WzResult readDxfObjectPart(C* pSelf, WzDbDxfFiler* pFiler)
{
    if (!atOwnSubclass<Filing>(pFiler)) return dxfWithoutMarker<Filing>();
    const WzResult head = readDxfHead<Filing>(pFiler);
    if (head != eOk) return head;
    typename Filing::Impl& record = ownRecord<Filing>(pSelf);
    return withFiled<Filing>(record, pSelf, pFiler, [&](auto& filed) -> WzResult {
        const WzResult result = readDxfObjectRowsAnswered<Filing>(pSelf, pFiler, filed);
        if constexpr (requires { Filing::store(filed, record); })
        {
            if (result == eOk) Filing::store(filed, record);
        }
        return result;
    });
}

// The DXF ranks of the class's R12 order (kR12Order).
template <class Filing>
inline constexpr auto kR12RanksOf =
    r12Ranks(Filing::Rows::kDxfPlaces, Filing::Rows::kDxfRank, Filing::kR12Order);

// Whether the class gives an R12 DXF write a record of its own (filedR12).
template <class Filing, class C> constexpr bool hasFiledR12()
{
    return requires(const typename Filing::Impl* p, const C* pSelf) { Filing::filedR12(p, pSelf); } ||
           requires(const typename Filing::Impl* p) { Filing::filedR12(p); };
}

// The rows written from the class's R12 record (filedR12).
template <class Filing, class C> void writeFiledR12(const C* pSelf, WzDbDxfFiler* pFiler)
{
    const typename Filing::Impl* p = wzcurves::readable<typename Filing::Impl>(pSelf);
    if constexpr (requires { Filing::filedR12(p, pSelf); })
        writeR12DxfTable(pFiler, Filing::filedR12(p, pSelf), typename Filing::Rows{});
    else
        writeR12DxfTable(pFiler, Filing::filedR12(p), typename Filing::Rows{});
}

template <class Filing, class C> void writeR12OwnPart(const C* pSelf, WzDbDxfFiler* pFiler)
{
    if constexpr (hasFiledR12<Filing, C>())
    {
        writeFiledR12<Filing>(pSelf, pFiler);
        return;
    }
    withFiled<Filing>(*wzcurves::readable<typename Filing::Impl>(pSelf), pSelf, pFiler, [&](const auto& filed) {
        if constexpr (requires { Filing::kR12Order; })
            writeR12DxfTable(pFiler, filed, typename Filing::Rows{}, kR12RanksOf<Filing>);
        else
            writeR12DxfTable(pFiler, filed, typename Filing::Rows{});
    });
}

template <class Filing, class C> WzResult readR12OwnPart(C* pSelf, WzDbDxfFiler* pFiler)
{
    return readGroupsOwnPart<Filing, true>(pSelf, pFiler, [&](auto& record, auto other, auto start) {
        return readR12Table(pFiler, record, typename Filing::Rows{}, other, start);
    });
}
} // namespace wzfields

// The entry points of an entity CLASS derived from BASE whose own part is
// FILING's rows (see above).
#define WZ_FILED_ENTITY(CLASS, BASE, FILING) WZ_FILED_ENTITY_OF(CLASS, BASE, BASE, FILING)

// The same with the DWG part after DWGBASE's and the DXF part after
// DXFBASE's.
#define WZ_FILED_ENTITY_OF(CLASS, DWGBASE, DXFBASE, FILING)                                                  \
    WZ_FILED_DWG(CLASS, DWGBASE, FILING)                                                                    \
    WZ_FILED_DXF(CLASS, DXFBASE, FILING)                                                                    \
    WZ_FILED_R12(CLASS, FILING)

// The entry points of an object CLASS derived from BASE whose own part is
// FILING's rows: the object opened, BASE's part, then the rows (DXF under
// the marker). WZ_FILED_OBJECT_DWG and WZ_FILED_OBJECT_DXF are its parts,
// for an object that reads or writes one of them itself.
#define WZ_FILED_OBJECT(CLASS, BASE, FILING)                                                                 \
    WZ_FILED_OBJECT_DWG(CLASS, BASE, FILING)                                                                \
    WZ_FILED_OBJECT_DXF(CLASS, BASE, FILING)

#define WZ_FILED_OBJECT_DWG(CLASS, BASE, FILING)                                                             \
    WzResult CLASS::readDwgFields(WzDbDwgFiler* pFiler)                                                     \
    {                                                                                                       \
        requireWriteOpen(true, true);                                                                       \
        const WzResult result = BASE::readDwgFields(pFiler);                                                \
        if (result != eOk) return result;                                                                   \
        return wzfields::readDwgOwnPart<FILING>(this, pFiler);                                              \
    }                                                                                                       \
    void CLASS::writeDwgFields(WzDbDwgFiler* pFiler) const                                                  \
    {                                                                                                       \
        requireReadOpen();                                                                                  \
        wzfields::beforeDwgWrite<FILING>(this, pFiler);                                                     \
        BASE::writeDwgFields(pFiler);                                                                       \
        wzfields::writeDwgOwnPart<FILING>(this, pFiler);                                                    \
    }

#define WZ_FILED_OBJECT_DXF(CLASS, BASE, FILING)                                                             \
    WzResult CLASS::readDxfFields(WzDbDxfFiler* pFiler)                                                     \
    {                                                                                                       \
        requireWriteOpen(true, true);                                                                       \
        const WzResult result = BASE::readDxfFields(pFiler);                                                \
        if (result != eOk) return result;                                                                   \
        return wzfields::readDxfObjectPart<FILING>(this, pFiler);                                           \
    }                                                                                                       \
    void CLASS::writeDxfFields(WzDbDxfFiler* pFiler) const                                                  \
    {                                                                                                       \
        requireReadOpen();                                                                                  \
        if (!wzfields::writesDxf<FILING>(pFiler)) return;                                                   \
        wzfields::beforeDxfWrite<FILING>(this, pFiler);                                                     \
        BASE::writeDxfFields(pFiler);                                                                       \
        wzfields::writeDxfOwnPart<FILING>(this, pFiler);                                                    \
    }

// readDwgFields and writeDwgFields: BASE's part, then the rows.
#define WZ_FILED_DWG(CLASS, BASE, FILING)                                                                    \
    WzResult CLASS::readDwgFields(WzDbDwgFiler* pFiler)                                                     \
    {                                                                                                       \
        if constexpr (wzfields::dwgReadOpens<FILING>()) requireWriteOpen(true, true);                      \
        WzResult result = BASE::readDwgFields(pFiler);                                                      \
        if (result != eOk) return result;                                                                   \
        if (!wzfields::filesDwg<FILING>(pFiler)) return eOk;                                                \
        result = wzfields::readBeforeRows<FILING>(this, pFiler);                                            \
        if (result != eOk) return result;                                                                   \
        result = wzfields::readDwgOwnPart<FILING>(this, pFiler);                                            \
        return wzfields::dwgReadAnswer<FILING>(this, pFiler, result);                                       \
    }                                                                                                       \
    void CLASS::writeDwgFields(WzDbDwgFiler* pFiler) const                                                  \
    {                                                                                                       \
        wzfields::beforeDwgWrite<FILING>(this, pFiler);                                                     \
        BASE::writeDwgFields(pFiler);                                                                       \
        if (!wzfields::filesDwg<FILING>(pFiler)) return;                                                    \
        wzfields::writeBeforeRows<FILING>(this, pFiler);                                                    \
        wzfields::writeDwgOwnPart<FILING>(this, pFiler);                                                    \
    }

// readDxfFields and writeDxfFields: BASE's part, then the rows under the
// subclass marker (nothing written where FILING's writesDxf says no, BASE's
// part alone where its writesOwnDxf does).
#define WZ_FILED_DXF(CLASS, BASE, FILING)                                                                    \
    WzResult CLASS::readDxfFields(WzDbDxfFiler* pFiler)                                                     \
    {                                                                                                       \
        if constexpr (wzfields::dxfReadOpens<FILING>()) requireWriteOpen(true, true);                      \
        WzResult result = BASE::readDxfFields(pFiler);                                                      \
        if (result != eOk) return result;                                                                   \
        result = wzfields::readBeforeRows<FILING>(this, pFiler);                                            \
        if (result != eOk) return result;                                                                   \
        return wzfields::readDxfAfterRows<FILING>(this, pFiler,                                            \
                                                  wzfields::readDxfOwnPartAnswered<FILING>(this, pFiler)); \
    }                                                                                                       \
    void CLASS::writeDxfFields(WzDbDxfFiler* pFiler) const                                                  \
    {                                                                                                       \
        if (!wzfields::writesDxf<FILING>(pFiler)) return;                                                   \
        wzfields::beforeDxfWrite<FILING>(this, pFiler);                                                     \
        BASE::writeDxfFields(pFiler);                                                                       \
        if (!wzfields::writesOwnDxf<FILING>(pFiler)) return;                                                \
        wzfields::writeBeforeRows<FILING>(this, pFiler);                                                    \
        wzfields::writeDxfOwnPart<FILING>(this, pFiler);                                                    \
        wzfields::writeDxfAfterRows<FILING>(this, pFiler);                                                  \
    }

// readDxfFieldsR12: the entity opened for writing, then the rows;
// writeDxfFieldsR12: the entity's R12 groups (an R12 record has no
// subclasses), then the rows as R12 files hold them.
#define WZ_FILED_R12(CLASS, FILING)                                                                          \
    WZ_FILED_R12_READ(CLASS, FILING)                                                                        \
    void CLASS::writeDxfFieldsR12(WzDbDxfFiler* pFiler) const                                               \
    {                                                                                                       \
        WzDbEntity::writeDxfFieldsR12(pFiler);                                                              \
        wzfields::writeR12OwnPart<FILING>(this, pFiler);                                                    \
    }


// --- the curves', the blocks' and the texts' hooks -------------------------------------------------

namespace wzfields
{
// The rows of a subclass that holds no fields.
struct NoRows
{
    static constexpr int kDxfRanks = 0;
    template <class V, class R> void operator()(V&, R&) const {}
};

// Whether the DWG filer carries the class's data.
template <class Filing> bool filesDwg(const WzDbDwgFiler* pFiler)
{
    if constexpr (requires { Filing::filesDwg(pFiler); })
        return Filing::filesDwg(pFiler);
    else
        return true;
}

// The answer of a DWG read whose rows answered `rows`.
template <class Filing, class C> WzResult dwgReadAnswer(C* pSelf, WzDbDwgFiler* pFiler, WzResult rows)
{
    if constexpr (requires { Filing::dwgReadFailed(pSelf, pFiler, rows); })
        return rows == eOk ? rows : Filing::dwgReadFailed(pSelf, pFiler, rows);
    else
        return rows;
}
} // namespace wzfields

// readDxfFieldsR12 alone: the entity opened for writing, then the rows.
#define WZ_FILED_R12_READ(CLASS, FILING)                                                                     \
    WzResult CLASS::readDxfFieldsR12(WzDbDxfFiler* pFiler)                                                  \
    {                                                                                                       \
        requireWriteOpen(true, true);                                                                       \
        return wzfields::readR12OwnPart<FILING>(this, pFiler);                                              \
    }
