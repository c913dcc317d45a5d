#pragma once
// The filing entry points of a class whose own part is one field table,
// written once rather than copied into every class. The class describes its
// filing in a small struct beside its rows:
//
//   struct LineFiling
//   {
//       using Impl = WzDbLineImpl;                      // the class's record
//       using Rows = LineFieldRows;                     // WzDbFieldRows.inc
//       static constexpr const char16_t* kMarker = u"AcDbLine";
//       static void startDxf(WzDbLineImpl& r) { ... }   // a hook (below)
//   };
//   WZ_FILED_ENTITY(WzDbLine, WzDbEntity, LineFiling)
//
// and WZ_FILED_ENTITY defines readDwgFields, writeDwgFields, readDxfFields,
// writeDxfFields and readDxfFieldsR12: the base class's part first, then
// the rows (DXF under the marker; an R12 read opens the entity for writing
// first). The DXF and R12 groups no row takes go to the entity's common
// groups (the record's readDxfGroup). The hooks, each optional:
//   static void startDxf(Impl&)   what a DXF and an R12 read start from (the
//                                 fields as they are without it)
//   static void startR12(Impl&)   what an R12 read starts from, in its place
//   using DxfRows = ...;          the rows of the DXF subclass, where the DWG
//                                 and R12 records hold more (the arc's hold
//                                 the circle's fields; its DXF subclass has
//                                 its own two after the circle's subclass)
// WZ_FILED_ENTITY_OF names the base class of the DXF part apart from that of
// the DWG part, for such a class.
// A class whose entry points need more than the hooks say keeps them written
// out and may still call the functions below for the parts that fit.

#include "database/curves/WzDbCurveFiling.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "runtime/text/WzString.h"

namespace wzfields
{
// The rows of the DXF subclass.
template <class Filing> auto dxfRows()
{
    if constexpr (requires { typename Filing::DxfRows; })
        return typename Filing::DxfRows{};
    else
        return typename Filing::Rows{};
}

// The record the rows read into.
template <class Filing, class C> typename Filing::Impl& ownRecord(C* pSelf)
{
    return *static_cast<typename Filing::Impl*>(WzDbObjectImpl::getImpl(pSelf));
}

template <class Filing, class C> WzResult readDwgOwnPart(C* pSelf, WzDbDwgFiler* pFiler)
{
    return readDwgTable(pFiler, ownRecord<Filing>(pSelf), typename Filing::Rows{});
}

template <class Filing, class C> void writeDwgOwnPart(const C* pSelf, WzDbDwgFiler* pFiler)
{
    writeDwgTable(pFiler, *wzcurves::readable<typename Filing::Impl>(pSelf), typename Filing::Rows{});
}

// Runs read(record, other, start) with the class's start for the read, if
// it has one.
template <class Filing, bool R12, class C, class Read>
WzResult readGroupsOwnPart(C* pSelf, WzDbDxfFiler* pFiler, Read read)
{
    typename Filing::Impl& record = ownRecord<Filing>(pSelf);
    auto other = [&](int code) { record.readDxfGroup(pSelf, pFiler, code, nullptr); };
    if constexpr (R12 && requires { Filing::startR12(record); })
        return read(record, other, [&] { Filing::startR12(record); });
    else if constexpr (requires { Filing::startDxf(record); })
        return read(record, other, [&] { Filing::startDxf(record); });
    else
        return read(record, other, KeepFields{});
}

template <class Filing, class C> WzResult readDxfOwnPart(C* pSelf, WzDbDxfFiler* pFiler)
{
    if (!pFiler->atSubclassData(WzString(Filing::kMarker))) return eOk;
    return readGroupsOwnPart<Filing, false>(pSelf, pFiler, [&](auto& record, auto other, auto start) {
        return readDxfTable(pFiler, record, dxfRows<Filing>(), other, start);
    });
}

template <class Filing, class C> void writeDxfOwnPart(const C* pSelf, WzDbDxfFiler* pFiler)
{
    pFiler->writeSubclassMarker(WzString(Filing::kMarker));
    writeDxfTable(pFiler, *wzcurves::readable<typename Filing::Impl>(pSelf), dxfRows<Filing>());
}

template <class Filing, class C> WzResult readR12OwnPart(C* pSelf, WzDbDxfFiler* pFiler)
{
    return readGroupsOwnPart<Filing, true>(pSelf, pFiler, [&](auto& record, auto other, auto start) {
        return readR12Table(pFiler, record, typename Filing::Rows{}, other, start);
    });
}
} // namespace wzfields

// The entry points of an entity CLASS derived from BASE whose own part is
// FILING's rows (see above); the R12 DXF write stays the class's own.
#define WZ_FILED_ENTITY(CLASS, BASE, FILING) WZ_FILED_ENTITY_OF(CLASS, BASE, BASE, FILING)

// The same with the DWG part after DWGBASE's and the DXF part after
// DXFBASE's.
#define WZ_FILED_ENTITY_OF(CLASS, DWGBASE, DXFBASE, FILING)                                                  \
    WzResult CLASS::readDwgFields(WzDbDwgFiler* pFiler)                                                     \
    {                                                                                                       \
        const WzResult result = DWGBASE::readDwgFields(pFiler);                                             \
        if (result != eOk) return result;                                                                   \
        return wzfields::readDwgOwnPart<FILING>(this, pFiler);                                              \
    }                                                                                                       \
    void CLASS::writeDwgFields(WzDbDwgFiler* pFiler) const                                                  \
    {                                                                                                       \
        DWGBASE::writeDwgFields(pFiler);                                                                    \
        wzfields::writeDwgOwnPart<FILING>(this, pFiler);                                                    \
    }                                                                                                       \
    WzResult CLASS::readDxfFields(WzDbDxfFiler* pFiler)                                                     \
    {                                                                                                       \
        const WzResult result = DXFBASE::readDxfFields(pFiler);                                             \
        if (result != eOk) return result;                                                                   \
        return wzfields::readDxfOwnPart<FILING>(this, pFiler);                                              \
    }                                                                                                       \
    void CLASS::writeDxfFields(WzDbDxfFiler* pFiler) const                                                  \
    {                                                                                                       \
        DXFBASE::writeDxfFields(pFiler);                                                                    \
        wzfields::writeDxfOwnPart<FILING>(this, pFiler);                                                    \
    }                                                                                                       \
    WzResult CLASS::readDxfFieldsR12(WzDbDxfFiler* pFiler)                                                  \
    {                                                                                                       \
        requireWriteOpen(true, true);                                                                       \
        return wzfields::readR12OwnPart<FILING>(this, pFiler);                                              \
    }
