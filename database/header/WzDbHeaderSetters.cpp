// The setters of the header and dimension variables, generated from the
// variable tables, and their undo replay.
//
// Every setter: validation (skipped while undo is replayed, so that a value
// the drawing held always comes back), the no-op test, the database's
// write-open step, the partial undo record, the will-change notifications
// (generic, the variable's own, the event service), the store and the changed
// notifications in the same order. The write-open step comes first so that a
// database that cannot be written tells no reactor of a change that does not
// happen, and the undo record follows it directly so that a reactor that
// changes the database meanwhile cannot come between the two halves of the
// record.

#include <cstdint>

#include "database/annotation/WzDbScale.h"
#include "database/filing/WzDbFiler.h"
#include "database/header/WzHeaderVarChecks.h"
#include "database/header/WzSysVarErrors.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/registry/WzRxEvent.h"
#include "database/scene/WzDbMLeaderStyle.h"
#include "database/symboltables/WzDbTextStyleTableRecordImpl.h"
#include "database/sysvars/WzDbUndoEntries.h"
#include "database/undo/WzDbUndoFiler.h"
#include "runtime/errors/WzError.h"

namespace
{
// The no-op test by value type.
template <class T>
bool wzHvSame(const T& a, const T& b)
{
    return a == b;
}
bool wzHvSame(const WzGePoint2d& a, const WzGePoint2d& b) { return a.isEqualTo(b); }
bool wzHvSame(const WzGePoint3d& a, const WzGePoint3d& b) { return a.isEqualTo(b); }

// The old value in an undo record, and its replay.
void wzHvWrite_Double(WzDbDwgFiler* f, double v) { f->writeDouble(v); }
void wzHvWrite_Bool(WzDbDwgFiler* f, std::uint8_t v) { f->writeUInt8(v); }
void wzHvWrite_Int8(WzDbDwgFiler* f, std::uint8_t v) { f->writeUInt8(v); }
void wzHvWrite_Int16(WzDbDwgFiler* f, std::int16_t v) { f->writeInt16(v); }
// Enumerations keep their low byte (every value their rules accept fits).
void wzHvWrite_Enum(WzDbDwgFiler* f, std::int32_t v) { f->writeUInt8(static_cast<std::uint8_t>(v)); }
void wzHvWrite_Enum16(WzDbDwgFiler* f, std::int32_t v) { f->writeInt16(static_cast<std::int16_t>(v)); }
void wzHvWrite_Transparency(WzDbDwgFiler* f, std::uint32_t v) { f->writeInt32(static_cast<std::int32_t>(v)); }
void wzHvWrite_Point2d(WzDbDwgFiler* f, const WzGePoint2d& v) { f->writePoint2d(v); }
void wzHvWrite_Point3d(WzDbDwgFiler* f, const WzGePoint3d& v) { f->writePoint3d(v); }
void wzHvWrite_Id(WzDbDwgFiler* f, const WzDbObjectId& v) { f->writeHardPointerId(v); }
void wzHvWrite_String(WzDbDwgFiler* f, const WzString& v) { f->writeString(v); }
void wzHvWrite_Color(WzDbDwgFiler* f, const WzCmColor& v) { v.writeDwg(f); }

double wzHvRead_Double(WzDbDwgFiler* f) { return f->readDouble(); }
std::uint8_t wzHvRead_Bool(WzDbDwgFiler* f) { return f->readUInt8(); }
std::uint8_t wzHvRead_Int8(WzDbDwgFiler* f) { return f->readUInt8(); }
std::int16_t wzHvRead_Int16(WzDbDwgFiler* f) { return f->readInt16(); }
std::int32_t wzHvRead_Enum(WzDbDwgFiler* f)
{
    const std::uint8_t b = f->readUInt8();
    return b >= 0xFD ? static_cast<std::int32_t>(b) - 0x100 : static_cast<std::int32_t>(b);
}
std::int32_t wzHvRead_Enum16(WzDbDwgFiler* f) { return f->readInt16(); }
std::uint32_t wzHvRead_Transparency(WzDbDwgFiler* f) { return static_cast<std::uint32_t>(f->readInt32()); }
WzGePoint2d wzHvRead_Point2d(WzDbDwgFiler* f) { return f->readPoint2d(); }
WzGePoint3d wzHvRead_Point3d(WzDbDwgFiler* f) { return f->readPoint3d(); }
WzDbObjectId wzHvRead_Id(WzDbDwgFiler* f) { return f->readHardPointerId(); }
WzString wzHvRead_String(WzDbDwgFiler* f) { return f->readString(); }
WzCmColor wzHvRead_Color(WzDbDwgFiler* f)
{
    WzCmColor c;
    c.readDwg(f);
    return c;
}

using Notifier = void (WzDbDatabaseImpl::*)(const WzDbDatabase*) const;

// The protocol after validation and the no-op test. The per-variable notifiers
// may be null (the UCS setters have none).
template <class WriteOld, class Store>
void runSetterSteps(WzDbDatabase* pDb, const char16_t* pNotifyName, std::int16_t opcode, Notifier pfnWill,
                    Notifier pfnChanged, WriteOld writeOld, Store store)
{
    WzDbDatabaseImpl* pImpl = pDb->impl();
    WzDbObject::requireWriteOpen(pDb, false, true);
    if (pImpl->m_nUndoSuppression.load() == 0 && (pImpl->m_stateFlags & WzDbDatabaseImpl::kPartialUndoRecord))
    {
        if (WzDbUndoFiler* pFiler = pImpl->undoFiler(false))
        {
            wzWriteUndoHead(pFiler, WzDbDatabase::desc(), opcode);
            writeOld(pFiler);
        }
    }
    const WzString name(pNotifyName);
    // One look-up per change: the service that announced the change coming
    // announces it done, whatever the registry holds meanwhile.
    const WzSmartPtr<WzRxEventImpl> pEvents = rxEventServiceImpl();
    pImpl->notifyHeaderVarWillChange(pDb, name);
    if (pfnWill) (pImpl->*pfnWill)(pDb);
    if (pEvents) pEvents->fireSystemVariableWillChange(pDb, name);
    store();
    pImpl->notifyHeaderVarChanged(pDb, name);
    if (pfnChanged) (pImpl->*pfnChanged)(pDb);
    if (pEvents) pEvents->fireSystemVariableChanged(pDb, name);
}

template <class T, class In, class Writer>
void runHeaderSetter(WzDbDatabase* pDb, T& member, In value, const char16_t* pNotifyName, std::int16_t opcode,
                     Notifier pfnWill, Notifier pfnChanged, Writer writeOld)
{
    runSetterSteps(
        pDb, pNotifyName, opcode, pfnWill, pfnChanged, [&](WzDbDwgFiler* pFiler) { writeOld(pFiler, member); },
        [&] { member = value; });
}
} // namespace

// The rules of the tables, expanded inside a setter where pName, value and
// this are in scope.
#define HVR_None
#define HVR_AnyString
#define HVR_Flag WzHvCheck::flag(pName, value);
#define HVR_Range(lo, hi) WzHvCheck::range(pName, value, lo, hi);
#define HVR_URange(lo, hi) WzHvCheck::urange(pName, value, lo, hi);
#define HVR_U8Range(lo, hi) WzHvCheck::u8range(pName, value, lo, hi);
#define HVR_RealRange(lo, hi) WzHvCheck::realRange(pName, value, lo, hi);
#define HVR_RealRangeTol(lo, hi, tol) WzHvCheck::realRangeTol(pName, value, lo, hi, tol);
#define HVR_Positive WzHvCheck::positive(pName, value);
#define HVR_NotNegative WzHvCheck::notNegative(pName, value);
#define HVR_NotZero WzHvCheck::notZero(pName, value);
#define HVR_PointMode WzHvCheck::pointMode(pName, value);
#define HVR_Colour WzHvCheck::colour(pName, value);
#define HVR_Transparency WzHvCheck::transparency(pName, value);
#define HVR_AnnotativeDwg WzHvCheck::annotativeDwg(this, pName, value);
#define HVR_MLeaderScale WzHvCheck::mleaderScale(this, pName, value);
#define HVR_Lineweight SysVarLineWeightCheck(pName, this, value).check(false);
#define HVR_InTable(T) SysVarIdCheck(pName, this, value).inSymbolTable(SysVarIdCheck::k##T##Table, false);
#define HVR_NullOrInTable(T) SysVarIdCheck(pName, this, value).inSymbolTable(SysVarIdCheck::k##T##Table, true);
#define HVR_InDict(D) SysVarIdCheck(pName, this, value).inDictionary(SysVarIdCheck::k##D##Dict, false);
#define HVR_NullOrInDict(D) SysVarIdCheck(pName, this, value).inDictionary(SysVarIdCheck::k##D##Dict, true);

#define WZ_HV(NAME, TYPE, BUILTIN, ACCESS, OPCODE, RULE) WZ_HV_SETTER_##ACCESS(NAME, TYPE, OPCODE, RULE)
#define WZ_HV_SETTER_Std(NAME, TYPE, OPCODE, RULE)                                                         \
    void WzDbDatabase::set##NAME(WzHv::TYPE##_In value)                                                   \
    {                                                                                                      \
        static constexpr const char16_t* pName = u"" #NAME;                                                \
        if (!isUndoing())                                                                                  \
        {                                                                                                  \
            RULE                                                                                           \
        }                                                                                                  \
        if (wzHvSame(m_pDbImpl->m_##NAME, WzHv::TYPE(value))) return;                                      \
        runHeaderSetter(this, m_pDbImpl->m_##NAME, value, pName, OPCODE, &WzDbDatabaseImpl::notifyWillChange_##NAME, \
                        &WzDbDatabaseImpl::notifyChanged_##NAME, &wzHvWrite_##TYPE);                       \
    }
#define WZ_HV_SETTER_Own(NAME, TYPE, OPCODE, RULE)
#define WZ_HV_SETTER_Get(NAME, TYPE, OPCODE, RULE)
#include "database/header/WzDbHeaderVars.def"
#undef WZ_HV
#undef WZ_HV_SETTER_Std
#undef WZ_HV_SETTER_Own
#undef WZ_HV_SETTER_Get

// Refusals of the dimension setters name the lower-case variable, the
// notifications the upper-case one. Values a drawing holds (a file's header
// is stored unchecked) come back by undo without a check, as for the other
// header variables.
#define WZ_DV(NAME, lower, DXF, TYPE, IMPERIAL, METRIC, OPCODE, RULE)                                   \
    void WzDbDatabase::set##NAME(WzHv::TYPE##_In value)                                               \
    {                                                                                                  \
        [[maybe_unused]] static constexpr const char16_t* pName = u"" #lower;                                       \
        if (!isUndoing())                                                                              \
        {                                                                                              \
            RULE                                                                                       \
        }                                                                                              \
        if (wzHvSame(m_pDbImpl->m_##NAME, WzHv::TYPE(value))) return;                                  \
        runHeaderSetter(this, m_pDbImpl->m_##NAME, value, u"" #NAME, OPCODE,                           \
                        &WzDbDatabaseImpl::notifyWillChange_##lower, &WzDbDatabaseImpl::notifyChanged_##lower, \
                        &wzHvWrite_##TYPE);                                                            \
    }
#include "database/dimensions/WzDimVars.def"
#undef WZ_DV

// --- setters with behaviour of their own --------------------------------------------

void WzDbDatabase::setTEXTSTYLE(const WzDbObjectId& value)
{
    static constexpr const char16_t* pName = u"TEXTSTYLE";
    if (!isUndoing()) SysVarIdCheck(pName, this, value).inSymbolTable(SysVarIdCheck::kTextStyleTable, false);
    if (m_pDbImpl->m_TEXTSTYLE == value) return;
    runHeaderSetter(this, m_pDbImpl->m_TEXTSTYLE, value, pName, 9, &WzDbDatabaseImpl::notifyWillChange_TEXTSTYLE,
                    &WzDbDatabaseImpl::notifyChanged_TEXTSTYLE, &wzHvWrite_Id);
    // Undo may bring back no style, or one that is gone: there is then no
    // height to copy, and the undo must still go through.
    const WzDbObjectId& styleId = m_pDbImpl->m_TEXTSTYLE;
    if (styleId.isNull()) return;
    const WzDbObjectPtr pStyle = isUndoing() ? styleId.open(WzDb::kForRead) : styleId.openOrThrow(WzDb::kForRead);
    if (!pStyle) return;
    const auto* pStyleImpl = dynamic_cast<const WzDbTextStyleTableRecordImpl*>(WzDbObjectImpl::getImpl(pStyle.get()));
    if (!pStyleImpl) throw WzError_NotThatKindOfClass(pStyle->dynamicClass(), nullptr);
    // A style whose height is chosen per text (0) leaves the drawing's default
    // text height alone: copying its 0 would make every new text invisible.
    const double height = pStyleImpl->textSize();
    if (height != 0.0) m_pDbImpl->m_TEXTSIZE = height;
}

void WzDbDatabase::setTEXTSIZE(double value)
{
    static constexpr const char16_t* pName = u"TEXTSIZE";
    const double delta = m_pDbImpl->m_TEXTSIZE - value;
    if (delta <= 1e-10 && delta >= -1e-10) return;
    if (!isUndoing()) WzHvCheck::positive(pName, value);
    // The current style's own fixed height is the style's setting and stays.
    runHeaderSetter(this, m_pDbImpl->m_TEXTSIZE, value, pName, 10, &WzDbDatabaseImpl::notifyWillChange_TEXTSIZE,
                    &WzDbDatabaseImpl::notifyChanged_TEXTSIZE, &wzHvWrite_Double);
}

void WzDbDatabase::storeCANNOSCALE(WzDbAnnotationScale* pScale)
{
    syncScaleCollections(scaleListDictionaryId(true));
    const WzDbAnnotationScalePtr pOld(static_cast<WzDbAnnotationScale*>(m_pDbImpl->m_CANNOSCALE.get()));
    // No unchanged test: storing the current scale notifies and records again.
    runSetterSteps(
        this, u"CANNOSCALE", 139, &WzDbDatabaseImpl::notifyWillChange_CANNOSCALE,
        &WzDbDatabaseImpl::notifyChanged_CANNOSCALE,
        [&](WzDbDwgFiler* pFiler) { pFiler->writeString(pOld ? pOld->name() : WzString()); },
        [&] { m_pDbImpl->setCurrentAnnotationScale(pScale); });
}

void WzDbDatabase::setCMLEADERSTYLE(const WzDbObjectId& value)
{
    static constexpr const char16_t* pName = u"CMLEADERSTYLE";
    if (!isUndoing()) SysVarIdCheck(pName, this, value).inDictionary(SysVarIdCheck::kMLeaderStyleDict, false);
    runHeaderSetter(this, m_pDbImpl->m_CMLEADERSTYLE, value, pName, 138,
                    &WzDbDatabaseImpl::notifyWillChange_CMLEADERSTYLE, &WzDbDatabaseImpl::notifyChanged_CMLEADERSTYLE,
                    &wzHvWrite_Id);
    // MLEADERSCALE follows the new style: 0 for an annotative one.
    const WzDbObjectPtr pObject = value.isNull() ? WzDbObjectPtr() : value.open(WzDb::kForRead);
    if (const auto* pStyle = dynamic_cast<const WzDbMLeaderStyle*>(pObject.get()))
        setMLEADERSCALE(pStyle->annotative() ? 0.0 : pStyle->scaleFactor());
}

namespace
{
struct UcsFields
{
    WzGePoint3d& origin;
    WzGeVector3d& xAxis;
    WzGeVector3d& yAxis;
    WzDbObjectId& name;
    std::int16_t& orthoView;
};

bool setUcsFields(WzDbDatabase* pDb, const UcsFields& f, const char16_t* pName, std::int16_t opcode,
                  const WzGePoint3d& origin, const WzGeVector3d& xAxis, const WzGeVector3d& yAxis,
                  const WzDbObjectId& name, int orthoView)
{
    const auto view = static_cast<std::int16_t>(orthoView);
    if (f.origin.isEqualTo(origin) && !(f.xAxis != xAxis) && !(f.yAxis != yAxis) && f.name == name &&
        f.orthoView == view)
        return false;
    runSetterSteps(
        pDb, pName, opcode, nullptr, nullptr,
        [&](WzDbDwgFiler* pFiler) {
            pFiler->writePoint3d(f.origin);
            pFiler->writeVector3d(f.xAxis);
            pFiler->writeVector3d(f.yAxis);
            pFiler->writeHardPointerId(f.name);
            pFiler->writeInt16(f.orthoView);
        },
        [&] {
            f.origin = origin;
            f.xAxis = xAxis;
            f.yAxis = yAxis;
            f.name = name;
            f.orthoView = view;
        });
    return true;
}
} // namespace

bool WzDbDatabase::setUCS(const WzGePoint3d& origin, const WzGeVector3d& xAxis, const WzGeVector3d& yAxis,
                          const WzDbObjectId& name, int orthoView)
{
    WzDbDatabaseImpl* p = m_pDbImpl;
    return setUcsFields(this, {p->m_UCSORG, p->m_UCSXDIR, p->m_UCSYDIR, p->m_UCSNAME, p->m_UCSORTHOVIEW}, u"UCS", 7,
                        origin, xAxis, yAxis, name, orthoView);
}

bool WzDbDatabase::setPUCS(const WzGePoint3d& origin, const WzGeVector3d& xAxis, const WzGeVector3d& yAxis,
                           const WzDbObjectId& name, int orthoView)
{
    WzDbDatabaseImpl* p = m_pDbImpl;
    return setUcsFields(this, {p->m_PUCSORG, p->m_PUCSXDIR, p->m_PUCSYDIR, p->m_PUCSNAME, p->m_PUCSORTHOVIEW},
                        u"PUCS", 8, origin, xAxis, yAxis, name, orthoView);
}

// --- undo replay --------------------------------------------------------------------

void WzDbDatabase::applyPartialUndo(WzDbDwgFiler* pFiler, WzRxClass* pClass)
{
    if (pClass != WzDbDatabase::desc())
    {
        WzDbObject::applyPartialUndo(pFiler, pClass);
        return;
    }
    const std::int16_t opcode = pFiler->readInt16();
    switch (opcode)
    {
#define WZ_HV(NAME, TYPE, BUILTIN, ACCESS, OPCODE, RULE) WZ_HV_CASE_##ACCESS(NAME, TYPE, OPCODE)
#define WZ_HV_CASE_Std(NAME, TYPE, OPCODE) \
    case OPCODE: set##NAME(wzHvRead_##TYPE(pFiler)); return;
#define WZ_HV_CASE_Own(NAME, TYPE, OPCODE)
#define WZ_HV_CASE_Get(NAME, TYPE, OPCODE)
#include "database/header/WzDbHeaderVars.def"
#undef WZ_HV
#undef WZ_HV_CASE_Std
#undef WZ_HV_CASE_Own
#undef WZ_HV_CASE_Get
#define WZ_DV(NAME, lower, DXF, TYPE, IMPERIAL, METRIC, OPCODE, RULE) \
    case OPCODE: set##NAME(wzHvRead_##TYPE(pFiler)); return;
#include "database/dimensions/WzDimVars.def"
#undef WZ_DV
    case 7:
    case 8:
    {
        const WzGePoint3d origin = pFiler->readPoint3d();
        const WzGeVector3d xAxis = pFiler->readVector3d();
        const WzGeVector3d yAxis = pFiler->readVector3d();
        const WzDbObjectId name = pFiler->readHardPointerId();
        const std::int16_t view = pFiler->readInt16();
        if (opcode == 7) setUCS(origin, xAxis, yAxis, name, view);
        else setPUCS(origin, xAxis, yAxis, name, view);
        return;
    }
    case 9: setTEXTSTYLE(pFiler->readHardPointerId()); return;
    case 10: setTEXTSIZE(pFiler->readDouble()); return;
    case 138: setCMLEADERSTYLE(pFiler->readHardPointerId()); return;
    case 139:
    {
        const WzString name = pFiler->readString();
        WzDbAnnotationScalePtr pScale;
        if (WzDbAnnotationScaleCollection* pScales = annotationScaleCollection(this))
            pScale = checkedCast<WzDbAnnotationScale>(pScales->getContext(name).get());
        setCANNOSCALE(pScale.get());
        return;
    }
    case -3:
        // A plain mark record replays as a mark record again.
        writeUndoMarkRecord();
        return;
    default:
        // Entries of the database's own state outside the header; records of
        // other database states are replayed by their own code.
        replayDatabaseUndoEntry(this, opcode, pFiler);
        return;
    }
}
