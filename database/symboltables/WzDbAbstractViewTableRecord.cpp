/*
 * Files, audits and serves the parameters of a view record, and works out the UCS it keeps. DWG
 * reading and writing run through one row table, while the UCS groups of DXF arrive one at a time.
 * Most accessors come from macros that check the open state and then touch one member of the
 * record. The setUcs overloads for a type or a record id compute an origin and axes, pass them to
 * the overload for axes, which clears the ids and the type, and then store their own. For drawing,
 * the stored values are handed to the viewport traits.
 */
#include "database/symboltables/WzDbAbstractViewTableRecord.h"

#include <cmath>

#include "database/audit/WzAuditInfo.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiler.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbClassTree.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbRecordReadChecks.h"
#include "database/symboltables/WzDbViewRecordsImpl.h"
#include "database/symboltables/WzDbViewToneOperator.h"
#include "gi/WzGiToneOperatorParameters.h"
#include "database/scene/WzDbRenderLookups.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzGiViewportTraits.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbAbstractViewTableRecord, WzDbSymbolTableRecord, AcDbAbstractViewTableRecord)

namespace
{
// The record comes back changeable even from a const object, so const gives no protection here:
// the setters rely on requireWriteOpen. The cast is unchecked.
WzDbAbstractViewTableRecordImpl* viewImplOf(const WzDbObject* pRecord)
{
    return static_cast<WzDbAbstractViewTableRecordImpl*>(WzDbObjectImpl::getImpl(pRecord));
}
} // namespace

// --- implementation record -----------------------------------------------------------------

namespace
{
// What the shared rows file: the record, and the object a number that is not
// finite is reported against.
struct AbstractViewFiling
{
    WzDbAbstractViewTableRecordImpl& self;
    WzDbObject* pRecord;
    // The per-field steps check the numbers, as the record always did.
    static constexpr bool kChecksItsNumbers = true;
    const WzDbObjectImpl* filedObject() const noexcept { return &self; }
};

// A height that is not finite is replaced by 1.0 and reported against the record.
struct AbstractViewHeightStep
{
    static void after(WzDbDwgFiler* pFiler, AbstractViewFiling& r)
    {
        r.self.m_height = finiteFieldValue(r.self.m_height, 1.0, r.pRecord, pFiler, u"View height");
    }
};
// The same for the width. A finite width that is zero or negative is a matter for audit, which
// tests it against 1e-10.
struct AbstractViewWidthStep
{
    static void after(WzDbDwgFiler* pFiler, AbstractViewFiling& r)
    {
        r.self.m_width = finiteFieldValue(r.self.m_width, 1.0, r.pRecord, pFiler, u"View width");
    }
};
// The block of parameters held by the WzViInfo base is filed as a single row. The qualified calls
// pick that base's functions by name, and only reading needs the record passed along.
struct AbstractViewParametersStep
{
    static void readDwg(WzDbDwgFiler* pFiler, AbstractViewFiling& r)
    {
        r.self.WzViInfo::readDwgFields(pFiler, r.pRecord);
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const AbstractViewFiling& r) { r.self.WzViInfo::writeDwgFields(pFiler); }
};

// The rows of WzDbAbstractViewTableRecord.fields.def as one visit.
#define WZ_ROWS AbstractViewFieldRows
#define WZ_ROWS_TABLE "database/symboltables/WzDbAbstractViewTableRecord.fields.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace

// Reading and writing visit the same rows, which keeps the order of the fields in the file the
// same both ways.
void WzDbAbstractViewTableRecordImpl::readDwgKindFields(WzDbObject* pRecord, WzDbDwgFiler* pFiler)
{
    AbstractViewFiling filing{*this, pRecord};
    wzfields::readDwgRows(pFiler, filing, AbstractViewFieldRows{});
}

void WzDbAbstractViewTableRecordImpl::writeDwgKindFields(const WzDbObject* pRecord, WzDbDwgFiler* pFiler) const
{
    // The filing struct holds changeable references because it serves reading too. The casts exist
    // only to fill it, so a write step must not change the record through them.
    const AbstractViewFiling filing{*const_cast<WzDbAbstractViewTableRecordImpl*>(this), const_cast<WzDbObject*>(pRecord)};
    wzfields::writeDwgTable(pFiler, filing, AbstractViewFieldRows{});
}

// Takes one group that the filer has already identified by its code. Every code other than 110 and
// 111 ends up in the Y axis, so the caller must pass UCS codes only. A value that is not finite
// falls back to the world origin or the world axis; the axes are not normalised here.
void WzDbAbstractViewTableRecordImpl::readUcsGroup(const WzDbObject* pRecord, WzDbDxfFiler* pFiler, int code)
{
    if (code == 110)
        m_ucsOrigin = finiteFieldValue(pFiler->readPoint3d(), WzGePoint3d(), pRecord, pFiler, u"UCS origin");
    else if (code == 111)
        m_ucsXAxis = finiteFieldValue(pFiler->readVector3d(), WzGeVector3d::kXAxis, pRecord, pFiler, u"UCS X-Axis");
    else
        m_ucsYAxis = finiteFieldValue(pFiler->readVector3d(), WzGeVector3d::kYAxis, pRecord, pFiler, u"UCS Y-Axis");
}

void WzDbAbstractViewTableRecordImpl::audit(WzDbObject* pRecord, WzAuditInfo* pAudit)
{
    WzDbSymbolTableRecordImpl::audit(pRecord, pAudit);
    WzViInfo::audit(pRecord, pAudit);
    // Both base audits run even without audit info. Written this way, the test lets a width that
    // is not a number go on to be reported as well, since it is not greater than 1e-10; so do 0.0
    // and 1e-12.
    if (!pAudit || m_width > 1e-10) return;
    pAudit->errorsFound(1);
    // The message is built while m_width still holds the bad value, so this must come before the
    // repair.
    pAudit->reportError(pRecord, formatMessageArgs(eViewWidth, m_width), WzString(messageText(eNotPositive)),
                        formatMessageArgs(eSetToReal, 1.0));
    // An error is counted as found in either mode, but the width changes and counts as fixed only
    // when fixing was asked for.
    if (!pAudit->fixErrors()) return;
    m_width = 1.0;
    pAudit->errorsFixed(1);
}

// --- record ----------------------------------------------------------------------------------

WzDbAbstractViewTableRecord::WzDbAbstractViewTableRecord(WzDbAbstractViewTableRecordImpl* pImpl) noexcept
    : WzDbSymbolTableRecord(pImpl)
{
}

// Generates a getter that returns a copy of one member, after checking that the record is open for
// read.
#define WZ_VIEW_GET(Type, Getter, member)                 \
    Type WzDbAbstractViewTableRecord::Getter() const      \
    {                                                     \
        requireReadOpen();                                \
        return viewImplOf(this)->member;                  \
    }
// Getter and setter for small values passed by value. The setter stores what it is given without
// checking it, so a member with a limited range needs a setter written out by hand.
#define WZ_VIEW_PROP(Type, Getter, Setter, member)        \
    WZ_VIEW_GET(Type, Getter, member)                     \
    void WzDbAbstractViewTableRecord::Setter(Type value)  \
    {                                                     \
        requireWriteOpen();                               \
        viewImplOf(this)->member = value;                 \
    }
// As WZ_VIEW_PROP, but the setter takes a const reference, for points, vectors and ids.
#define WZ_VIEW_PROP_REF(Type, Getter, Setter, member)       \
    WZ_VIEW_GET(Type, Getter, member)                        \
    void WzDbAbstractViewTableRecord::Setter(const Type& value) \
    {                                                        \
        requireWriteOpen();                                  \
        viewImplOf(this)->member = value;                    \
    }
// One flag of m_viewMode as a bool; the other bits stay as they are. With a mode of 0x05 and a bit
// of 0x04, switching off gives 0x01 and switching on again gives 0x05. The cast is there because
// the bit operations yield an int.
#define WZ_VIEW_BIT(Getter, Setter, bit)                                                          \
    bool WzDbAbstractViewTableRecord::Getter() const                                              \
    {                                                                                             \
        requireReadOpen();                                                                        \
        return (viewImplOf(this)->m_viewMode & (bit)) != 0;                                       \
    }                                                                                             \
    void WzDbAbstractViewTableRecord::Setter(bool on)                                             \
    {                                                                                             \
        requireWriteOpen();                                                                       \
        std::uint8_t& mode = viewImplOf(this)->m_viewMode;                                        \
        mode = std::uint8_t(on ? (mode | (bit)) : (mode & ~(bit)));                               \
    }

// Members listed with WZ_VIEW_GET alone get no generated setter. Height, width and render mode,
// for example, have theirs written out below because they check the value.
WZ_VIEW_PROP_REF(WzGePoint2d, centerPoint, setCenterPoint, m_center)
WZ_VIEW_GET(double, height, m_height)
WZ_VIEW_GET(double, width, m_width)
WZ_VIEW_PROP_REF(WzGePoint3d, target, setTarget, m_target)
WZ_VIEW_PROP_REF(WzGeVector3d, viewDirection, setViewDirection, m_viewDirection)
WZ_VIEW_PROP(double, viewTwist, setViewTwist, m_twist)
WZ_VIEW_PROP(double, lensLength, setLensLength, m_lensLength)
WZ_VIEW_PROP(double, frontClipDistance, setFrontClipDistance, m_frontClip)
WZ_VIEW_PROP(double, backClipDistance, setBackClipDistance, m_backClip)
WZ_VIEW_BIT(perspectiveEnabled, setPerspectiveEnabled, WzViInfo::kPerspective)
WZ_VIEW_BIT(frontClipEnabled, setFrontClipEnabled, WzViInfo::kFrontClip)
WZ_VIEW_BIT(backClipEnabled, setBackClipEnabled, WzViInfo::kBackClip)
WZ_VIEW_BIT(frontClipAtEye, setFrontClipAtEye, WzViInfo::kFrontClipAtEye)
WZ_VIEW_GET(std::uint8_t, renderMode, m_renderMode)
WZ_VIEW_PROP(double, elevation, setElevation, m_elevation)
WZ_VIEW_PROP_REF(WzDbObjectId, background, setBackground, m_backgroundId)
WZ_VIEW_PROP_REF(WzDbObjectId, visualStyle, setVisualStyle, m_visualStyleId)
WZ_VIEW_PROP(bool, isDefaultLightingOn, setDefaultLightingOn, m_defaultLightingOn)
WZ_VIEW_PROP(std::uint8_t, defaultLightingType, setDefaultLightingType, m_defaultLightingType)
WZ_VIEW_PROP(double, brightness, setBrightness, m_brightness)
WZ_VIEW_PROP(double, contrast, setContrast, m_contrast)
WZ_VIEW_GET(WzCmColor, ambientLightColor, m_ambientLightColor)
WZ_VIEW_GET(WzDbObjectId, sunId, m_sunId)

#undef WZ_VIEW_GET
#undef WZ_VIEW_PROP
#undef WZ_VIEW_PROP_REF
#undef WZ_VIEW_BIT

void WzDbAbstractViewTableRecord::setHeight(double height)
{
    // Negated so that a value that is not a number is refused too, as it fails every comparison.
    // The check comes before the open check, so a bad value throws whatever the open state.
    if (!(height >= 0.0)) throw WzError(eInvalidInput);
    requireWriteOpen();
    viewImplOf(this)->m_height = height;
}

void WzDbAbstractViewTableRecord::setWidth(double width)
{
    // A width of 0 is accepted here, although audit reports it and can set it to 1.0.
    if (!(width >= 0.0)) throw WzError(eInvalidInput);
    requireWriteOpen();
    viewImplOf(this)->m_width = width;
}

void WzDbAbstractViewTableRecord::setRenderMode(std::uint8_t mode)
{
    requireWriteOpen();
    viewImplOf(this)->m_renderMode = mode > 6 ? 0 : mode;
}

void WzDbAbstractViewTableRecord::setAmbientLightColor(const WzCmColor& color)
{
    requireWriteOpen();
    viewImplOf(this)->m_ambientLightColor = color;
}

void WzDbAbstractViewTableRecord::getUcs(WzGePoint3d& origin, WzGeVector3d& xAxis, WzGeVector3d& yAxis) const
{
    requireReadOpen();
    const WzDbAbstractViewTableRecordImpl* pImpl = viewImplOf(this);
    // Thrown before any output is assigned, so the caller's origin and axes keep their values.
    if (pImpl->hasNoUcs()) throw WzError(eBadUCS);
    origin = pImpl->m_ucsOrigin;
    xAxis = pImpl->m_ucsXAxis;
    yAxis = pImpl->m_ucsYAxis;
}

namespace
{
// The record's own database wins, and the given one counts only for a record that has none. The
// result is null when there is neither.
WzDbDatabase* ucsDatabase(const WzDbAbstractViewTableRecordImpl* pImpl, WzDbDatabase* pGiven)
{
    return pImpl->m_pDatabase || !pGiven ? pImpl->m_pDatabase : pGiven;
}
} // namespace

bool WzDbAbstractViewTableRecord::isUcsOrthographic(std::int32_t& type, WzDbDatabase* pDb) const
{
    requireReadOpen();
    const WzDbAbstractViewTableRecordImpl* pImpl = viewImplOf(this);
    // Set before any test, so the caller gets the stored type even when the answer is false.
    type = pImpl->m_orthographicUcsType;
    // The overload of setUcs for axes stores type 0, so a freely placed UCS ends here.
    if (pImpl->hasNoUcs() || type < 1 || type > 6) return false;
    WzDbDatabase* pBase = ucsDatabase(pImpl, pDb);
    const WzDbObjectId base = !pBase ? WzDbObjectId()
                              : pImpl->isModelSpaceView() ? pBase->impl()->m_UCSBASE
                                                          : pBase->impl()->m_PUCSBASE;
    // True only while the current base is the one the type was set from: once UCSBASE points to
    // another UCS, the same view answers false. Two null ids match, which covers a view set while
    // the base was the world.
    return pImpl->m_baseUcsId == base;
}

WzDbObjectId WzDbAbstractViewTableRecord::ucsName() const
{
    requireReadOpen();
    const WzDbAbstractViewTableRecordImpl* pImpl = viewImplOf(this);
    // Also null for a view that has a UCS set from plain axes or from an orthographic type, as
    // both clear the id.
    return pImpl->hasNoUcs() ? WzDbObjectId() : pImpl->m_namedUcsId;
}

void WzDbAbstractViewTableRecord::setUcs(const WzGePoint3d& origin, const WzGeVector3d& xAxis,
                                         const WzGeVector3d& yAxis)
{
    // Lengths do not matter: (2,0,0) and (0,5,0) are stored as (1,0,0) and (0,1,0). Axes such as
    // (1,0,0) and (1,1,0) throw before anything is stored.
    const WzGeVector3d x = xAxis.normal(), y = yAxis.normal();
    if (!x.isPerpendicularTo(y)) throw WzError(eInvalidAxis);
    requireWriteOpen();
    WzDbAbstractViewTableRecordImpl* pImpl = viewImplOf(this);
    pImpl->m_ucsOrigin = origin;
    pImpl->m_ucsXAxis = x;
    pImpl->m_ucsYAxis = y;
    // The new axes no longer follow from a named or base UCS, so all three links are dropped. The
    // other overloads call this one and must store their ids and type afterwards, or they would be
    // lost here.
    pImpl->m_namedUcsId = WzDbObjectId();
    pImpl->m_baseUcsId = WzDbObjectId();
    pImpl->m_orthographicUcsType = 0;
    // Where the UCS is optional, a flag tells whether the view has one, and giving it axes turns
    // the flag on.
    if (pImpl->hasOptionalUcs()) pImpl->m_ucsAssociated = true;
}

namespace
{
void orthographicUcsOfBase(WzDbDatabase* pDb, std::int32_t type, bool model, WzGePoint3d& origin,
                           WzGeVector3d& xAxis, WzGeVector3d& yAxis)
{
    if (!pDb) throw WzError(eNoDatabase);
    if (type < 1 || type > 6) throw WzError(eInvalidInput);
    const WzDbObjectId base = model ? pDb->impl()->m_UCSBASE : pDb->impl()->m_PUCSBASE;
    // The origin the database keeps for this view type. It stands only when the base UCS does not
    // open; the world axes below then apply as well.
    origin = model ? pDb->modelUcsOriginForView(std::int16_t(type)) : pDb->paperUcsOriginForView(std::int16_t(type));
    WzGeVector3d x(1.0, 0.0, 0.0), y(0.0, 1.0, 0.0);
    if (const WzDbObjectPtr pBase = base.open(WzDb::kForRead))
    {
        // The class is checked before the record is cast, because the cast itself would not notice
        // a wrong one.
        if (!hasProtocol<WzDbUCSTableRecord>(pBase.get()))
            throw WzError_NotThatKindOfClass(pBase->dynamicClass(), WzDbUCSTableRecord::desc());
        const auto* pUcs = static_cast<const WzDbUCSTableRecordImpl*>(WzDbObjectImpl::getImpl(pBase.get()));
        origin = WzGePoint3d(pUcs->m_origin[0], pUcs->m_origin[1], pUcs->m_origin[2]);
        // An origin that the base UCS keeps for this very type replaces its general origin. The
        // loop does not stop at a match, so the last matching entry counts.
        for (const auto& entry : pUcs->m_orthographicOrigins)
            if (entry.m_type == type) origin = WzGePoint3d(entry.m_origin[0], entry.m_origin[1], entry.m_origin[2]);
        x = WzGeVector3d(pUcs->m_xAxis[0], pUcs->m_xAxis[1], pUcs->m_xAxis[2]);
        y = WzGeVector3d(pUcs->m_yAxis[0], pUcs->m_yAxis[1], pUcs->m_yAxis[2]);
    }
    // The Z axis of the base UCS, which becomes the new Y axis for types 3 to 6.
    const WzGeVector3d n = x.crossProduct(y);
    // Types 5 and 6 overwrite y before they use its old value for x, so it is kept here.
    const WzGeVector3d oldY = y;
    // Turns the base axes to the wanted side; type 1 keeps them. From the world axes, type 2 gives
    // X (-1,0,0) and Y (0,1,0), so Z points to (0,0,-1). Type 3 gives Y (0,0,1) and Z (0,-1,0),
    // and type 4 reverses X, so Z is (0,1,0). Type 5 gives X (0,-1,0), Y (0,0,1) and Z (-1,0,0),
    // and type 6 gives X (0,1,0) and Z (1,0,0).
    switch (type)
    {
    case 2: x = -x; break;
    case 3: y = n; break;
    case 4: y = n; x = -x; break;
    case 5: y = n; x = -oldY; break;
    case 6: y = n; x = oldY; break;
    default: break;
    }
    xAxis = x;
    yAxis = y;
}
} // namespace

void modelOrthographicUcs(WzDbDatabase* pDb, std::int32_t type, WzGePoint3d& origin, WzGeVector3d& xAxis,
                          WzGeVector3d& yAxis)
{
    orthographicUcsOfBase(pDb, type, true, origin, xAxis, yAxis);
}

void paperOrthographicUcs(WzDbDatabase* pDb, std::int32_t type, WzGePoint3d& origin, WzGeVector3d& xAxis,
                          WzGeVector3d& yAxis)
{
    orthographicUcsOfBase(pDb, type, false, origin, xAxis, yAxis);
}

void WzDbAbstractViewTableRecord::setUcs(std::int32_t type, WzDbDatabase* pGiven)
{
    WzDbAbstractViewTableRecordImpl* pImpl = viewImplOf(this);
    WzDbDatabase* pDb = ucsDatabase(pImpl, pGiven);
    const bool model = pImpl->isModelSpaceView();
    WzGePoint3d origin;
    WzGeVector3d x, y;
    // Throws without a database or for a type outside 1..6, before the record is changed. Past
    // this point pDb is not null.
    orthographicUcsOfBase(pDb, type, model, origin, x, y);
    setUcs(origin, x, y);
    requireWriteOpen();
    // Stored after the call above, which resets both to nothing. The base id is what
    // isUcsOrthographic later compares with the current base.
    pImpl->m_orthographicUcsType = type;
    pImpl->m_baseUcsId = model ? pDb->impl()->m_UCSBASE : pDb->impl()->m_PUCSBASE;
}

void ucsRecordAxes(const WzDbObjectId& ucsRecordId, WzGePoint3d& origin, WzGeVector3d& xAxis,
                   WzGeVector3d& yAxis)
{
    // Unlike the base UCS of an orthographic type, which may be absent, a record asked for by id
    // has to open; there is no fallback to the world.
    const WzDbObjectPtr pObject = ucsRecordId.openOrThrow(WzDb::kForRead);
    if (!hasProtocol<WzDbUCSTableRecord>(pObject.get()))
        throw WzError_NotThatKindOfClass(pObject->dynamicClass(), WzDbUCSTableRecord::desc());
    const auto* pUcs = static_cast<const WzDbUCSTableRecordImpl*>(WzDbObjectImpl::getImpl(pObject.get()));
    // The outputs are written only once the record has opened and proved to be a UCS record.
    origin = WzGePoint3d(pUcs->m_origin[0], pUcs->m_origin[1], pUcs->m_origin[2]);
    xAxis = WzGeVector3d(pUcs->m_xAxis[0], pUcs->m_xAxis[1], pUcs->m_xAxis[2]);
    yAxis = WzGeVector3d(pUcs->m_yAxis[0], pUcs->m_yAxis[1], pUcs->m_yAxis[2]);
}

void WzDbAbstractViewTableRecord::setUcs(const WzDbObjectId& ucsRecordId)
{
    WzGePoint3d origin;
    WzGeVector3d xAxis, yAxis;
    ucsRecordAxes(ucsRecordId, origin, xAxis, yAxis);
    // Normalises the axes and checks that they are perpendicular, so a UCS record with skewed axes
    // throws here. The view keeps copies: a later change to the UCS record does not move it.
    setUcs(origin, xAxis, yAxis);
    requireWriteOpen();
    // Has to follow the call above, which clears the named id.
    viewImplOf(this)->m_namedUcsId = ucsRecordId;
    viewImplOf(this)->m_baseUcsId = WzDbObjectId();
}

// Returns 0 in every case, so the result does not tell whether the traits took the values.
std::uint32_t WzDbAbstractViewTableRecord::subSetAttributes(WzGiDrawableTraits* pTraits)
{
    requireReadOpen();
    auto* pViewport = dynamic_cast<WzGiViewportTraits*>(pTraits);
    // Traits that are not for a viewport have no place for these values, and nothing is set.
    if (!pViewport) return 0;
    const WzDbAbstractViewTableRecordImpl* pImpl = viewImplOf(this);
    // A null id is not passed on, so the traits keep what they had for it. The same goes for the
    // sun, the background and the render objects below.
    if (!pImpl->m_visualStyleId.isNull()) pViewport->setVisualStyle(pImpl->m_visualStyleId);
    if (!pImpl->m_sunId.isNull()) pViewport->setSun(pImpl->m_sunId);
    if (!pImpl->m_backgroundId.isNull()) pViewport->setBackground(pImpl->m_backgroundId);
    pViewport->setDefaultLightingOn(pImpl->m_defaultLightingOn);
    // The type means nothing with default lighting off, so it is passed only when it is on.
    if (pImpl->m_defaultLightingOn) pViewport->setDefaultLightingType(pImpl->m_defaultLightingType);
    const WzCmColor& c = pImpl->m_ambientLightColor;
    // Packs the colour into 32 bits, with the colour method in the top byte, then red, green and
    // blue. Red 255, green 128 and blue 0 give 0xFF8000 in the lower 24 bits. The casts to 32 bits
    // come before the shifts so that no bits are lost.
    pViewport->setAmbientLightColor(WzCmEntityColor((std::uint32_t(WzCmEntityColor::kByColor) << 24) |
                                                    (std::uint32_t(c.red()) << 16) |
                                                    (std::uint32_t(c.green()) << 8) | c.blue()));
    pViewport->setBrightness(pImpl->m_brightness);
    pViewport->setContrast(pImpl->m_contrast);
    // The drawing's render environment and active render settings, looked
    // up without creating: drawing a view must not add objects.
    WzDbObjectId environmentId;
    WzDbObjectId settingsId;
    viewRenderObjectIds(database(), environmentId, settingsId);
    if (!environmentId.isNull()) pViewport->setRenderEnvironment(environmentId);
    if (!settingsId.isNull()) pViewport->setRenderSettings(settingsId);
    // The exposure settings (the defaults without any).
    pViewport->setToneOperatorParameters(*storedToneOperatorParameters(this));
    return 0;
}
