// The background objects: their creation, the traits each fills and their
// filing. Every record starts with its class version; a newer one than the
// class knows makes the object a proxy.

#include <cmath>

#include "database/audit/WzAuditInfo.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDwgMakeProxy.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/scene/WzDbGradientBackground.h"
#include "database/scene/WzDbGroundPlaneBackground.h"
#include "database/scene/WzDbIBLBackground.h"
#include "database/scene/WzDbImageBackground.h"
#include "database/scene/WzDbSkyBackground.h"
#include "database/scene/WzDbSolidBackground.h"
#include "database/scene/WzDbSun.h"
#include "gi/WzGiRenderTraits.h"
#include "runtime/errors/WzError.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"

// The six concrete backgrounds each get a creator below. The common base gets none, and its
// constructor is protected, so it serves only as a base.
WZ_DB_DEFINE_MEMBERS(WzDbBackground, WzDbObject, AcDbBackground)
WZ_DB_DEFINE_MEMBERS(WzDbSolidBackground, WzDbBackground, AcDbSolidBackground)
WZ_DB_DEFINE_MEMBERS(WzDbGradientBackground, WzDbBackground, AcDbGradientBackground)
WZ_DB_DEFINE_MEMBERS(WzDbImageBackground, WzDbBackground, AcDbImageBackground)
WZ_DB_DEFINE_MEMBERS(WzDbGroundPlaneBackground, WzDbBackground, AcDbGroundPlaneBackground)
WZ_DB_DEFINE_MEMBERS(WzDbSkyBackground, WzDbBackground, AcDbSkyBackground)
WZ_DB_DEFINE_MEMBERS(WzDbIBLBackground, WzDbBackground, AcDbIBLBackground)
WZ_DB_DEFINE_CREATOR(AcDbSolidBackground, [] { return WzRxObjectPtr(WzDbSolidBackground::createObject()); })
WZ_DB_DEFINE_CREATOR(AcDbGradientBackground, [] { return WzRxObjectPtr(WzDbGradientBackground::createObject()); })
WZ_DB_DEFINE_CREATOR(AcDbImageBackground, [] { return WzRxObjectPtr(WzDbImageBackground::createObject()); })
WZ_DB_DEFINE_CREATOR(AcDbGroundPlaneBackground, [] { return WzRxObjectPtr(WzDbGroundPlaneBackground::createObject()); })
WZ_DB_DEFINE_CREATOR(AcDbSkyBackground, [] { return WzRxObjectPtr(WzDbSkyBackground::createObject()); })
WZ_DB_DEFINE_CREATOR(AcDbIBLBackground, [] { return WzRxObjectPtr(WzDbIBLBackground::createObject()); })

namespace
{
// The class version of the DWG record: written as the one known, a newer
// one read makes the object a proxy.
template <int Known> struct BackgroundVersionOf
{
    // Only a version above Known is refused: with Known 1, a record with version 1 or 0 is read
    // on, while 2 answers eMakeMeProxy. The number itself is not kept.
    template <class R> static WzResult readDwg(WzDbDwgFiler* pFiler, R&)
    {
        return pFiler->readInt32() > Known ? eMakeMeProxy : eOk;
    }
    // Writes the constant, not a version read earlier, so a record read with a lower number is
    // written back with Known.
    template <class R> static void writeDwg(WzDbDwgFiler* pFiler, const R&) { pFiler->writeInt32(Known); }
};
using BackgroundVersion1 = BackgroundVersionOf<1>;

// The image-based lighting background files its version (2) in DXF too; a
// DXF read checks it once the groups are read.
struct IblBackgroundVersion : BackgroundVersionOf<2>
{
    // Answers whether the group was the version's own: for a code other than 90 nothing is read
    // from the filer.
    static bool readDxf(WzDbDxfFiler* pFiler, int code, WzDbIBLBackgroundImpl& r)
    {
        if (code != 90) return false;
        // The version is only stored here. BackgroundRefusal judges it after the other groups have
        // been read, so a version of 3 does not stop the read at this point.
        r.m_versionRead = pFiler->readInt32();
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const WzDbIBLBackgroundImpl&) { pFiler->writeInt32(90, 2); }
};

// The two macros are the parameters of the include that follows: the name of the row type to make
// and the table of fields to make it from. The six row types have to exist before the definitions
// further down, which name them as the Rows of each class.
#define WZ_ROWS SolidBackgroundRows
#define WZ_ROWS_TABLE "database/scene/WzDbSolidBackground.fields.def"
#include "database/filing/WzDbFieldRows.inc"
#define WZ_ROWS GradientBackgroundRows
#define WZ_ROWS_TABLE "database/scene/WzDbGradientBackground.fields.def"
#include "database/filing/WzDbFieldRows.inc"
#define WZ_ROWS ImageBackgroundRows
#define WZ_ROWS_TABLE "database/scene/WzDbImageBackground.fields.def"
#include "database/filing/WzDbFieldRows.inc"
#define WZ_ROWS GroundPlaneBackgroundRows
#define WZ_ROWS_TABLE "database/scene/WzDbGroundPlaneBackground.fields.def"
#include "database/filing/WzDbFieldRows.inc"
#define WZ_ROWS SkyBackgroundRows
#define WZ_ROWS_TABLE "database/scene/WzDbSkyBackground.fields.def"
#include "database/filing/WzDbFieldRows.inc"
#define WZ_ROWS IblBackgroundRows
#define WZ_ROWS_TABLE "database/scene/WzDbIBLBackground.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// The cast is unchecked, so Impl must be the implementation class that belongs to C. No open state
// is checked either, which is why backgroundWrite does that first.
template <class Impl, class C> Impl* backgroundImpl(const C* p)
{
    return static_cast<Impl*>(WzDbObjectImpl::getImpl(p));
}

// For getters and traits: requireReadOpen both checks the open state and delivers the
// implementation object, which is passed on as const so that a reader cannot change it.
template <class Impl, class C> const Impl* backgroundRead(const C* p)
{
    return static_cast<const Impl*>(p->requireReadOpen());
}

// For setters: the object must be open for write before a pointer that allows changes is handed
// out.
template <class Impl, class C> Impl* backgroundWrite(const C* p)
{
    p->requireWriteOpen();
    return backgroundImpl<Impl>(p);
}
} // namespace

// What a background's DXF read answers once its groups came in their
// order: eOk, but a later version of the image-based lighting background's
// groups leaves it to a proxy.
template <class Impl> struct BackgroundRefusal
{
};
// The general template is empty, so only the class whose DXF record carries a version gets this
// check. A stored 2 answers eOk and a 3 answers eMakeMeProxy. It relies on m_versionRead having
// been set by IblBackgroundVersion::readDxf.
template <> struct BackgroundRefusal<WzDbIBLBackgroundImpl>
{
    static WzResult dxfRefused(const WzDbIBLBackgroundImpl& r) { return r.m_versionRead > 2 ? eMakeMeProxy : eOk; }
};

// The entry points every background class has.
#define WZ_DB_BACKGROUND_DEFINE(CLASS, IMPL, ROWS, KIND, MARKER)                                      \
    CLASS::CLASS(IMPL* pImpl) noexcept : WzDbBackground(pImpl) {}                                     \
    WzSmartPtr<CLASS> CLASS::createObject() { return wzCreateObjectWithImpl<CLASS, IMPL>(); }          \
    WzGiDrawable::DrawableType CLASS::drawableType() const                                            \
    {                                                                                                 \
        requireReadOpen();                                                                            \
        return DrawableType(KIND);                                                                    \
    }                                                                                                 \
    namespace                                                                                         \
    {                                                                                                 \
    struct CLASS##FiledClass : BackgroundRefusal<IMPL>                                                \
    {                                                                                                 \
        using Impl = IMPL;                                                                            \
        using Rows = ROWS;                                                                            \
        static constexpr const char16_t* kMarker = MARKER;                                            \
        static constexpr bool kLeavesFailedRead = true;                                               \
        static constexpr WzResult kDxfOutOfOrder = eBadDxfSequence;                                   \
    };                                                                                                \
    }                                                                                                 \
    WZ_FILED_OBJECT_DWG(CLASS, WzDbObject, CLASS##FiledClass)

// The same with the DXF entry points (WzDbFiledClass.h): the groups come
// exactly in the table's order, another code ends the read with 69 "Bad Dxf
// sequence", keeping what was read before it; without the class's marker
// nothing is read.
#define WZ_DB_BACKGROUND_DEFINE_FILED(CLASS, IMPL, ROWS, KIND, MARKER)                                \
    WZ_DB_BACKGROUND_DEFINE(CLASS, IMPL, ROWS, KIND, MARKER)                                          \
    WZ_FILED_OBJECT_DXF(CLASS, WzDbObject, CLASS##FiledClass)

WzDbBackground::WzDbBackground(WzDbObjectImpl* pImpl) noexcept : WzDbObject(pImpl) {}

// The number in each line is what drawableType() answers, and the graphics system picks the traits
// by it. If it does not match the class, the tryCast in subSetAttributes finds other traits and
// the background fills nothing, without any error.
WZ_DB_BACKGROUND_DEFINE_FILED(WzDbSolidBackground, WzDbSolidBackgroundImpl, SolidBackgroundRows, 5, u"AcDbSolidBackground")
WZ_DB_BACKGROUND_DEFINE_FILED(WzDbGradientBackground, WzDbGradientBackgroundImpl, GradientBackgroundRows, 6,
                        u"AcDbGradientBackground")
WZ_DB_BACKGROUND_DEFINE_FILED(WzDbImageBackground, WzDbImageBackgroundImpl, ImageBackgroundRows, 7, u"AcDbImageBackground")
WZ_DB_BACKGROUND_DEFINE_FILED(WzDbGroundPlaneBackground, WzDbGroundPlaneBackgroundImpl, GroundPlaneBackgroundRows, 8,
                        u"AcDbGroundPlaneBackground")
WZ_DB_BACKGROUND_DEFINE_FILED(WzDbSkyBackground, WzDbSkyBackgroundImpl, SkyBackgroundRows, 11, u"AcDbSkyBackground")
WZ_DB_BACKGROUND_DEFINE_FILED(WzDbIBLBackground, WzDbIBLBackgroundImpl, IblBackgroundRows, 12, u"AcDbIBLBackground")
#undef WZ_DB_BACKGROUND_DEFINE_FILED
#undef WZ_DB_BACKGROUND_DEFINE

// --- traits -----------------------------------------------------------------------------------

std::uint32_t WzDbSolidBackground::subSetAttributes(WzGiDrawableTraits* pTraits)
{
    const auto* p = backgroundRead<WzDbSolidBackgroundImpl>(this);
    // Traits of another kind give a null pointer and are left untouched. The function answers 0 in
    // both cases, so the result does not tell whether a colour was set.
    if (const WzSmartPtr<WzGiSolidBackgroundTraits> pTo = tryCast<WzGiSolidBackgroundTraits>(pTraits))
        pTo->setColorSolid(p->m_color);
    return 0;
}

std::uint32_t WzDbGradientBackground::subSetAttributes(WzGiDrawableTraits* pTraits)
{
    const auto* p = backgroundRead<WzDbGradientBackgroundImpl>(this);
    if (const WzSmartPtr<WzGiGradientBackgroundTraits> pTo = tryCast<WzGiGradientBackgroundTraits>(pTraits))
    {
        // The fields have neutral names, and these calls give them their meaning: colours 1 to 3
        // run from top to bottom, and values 1 to 3 are horizon, height and rotation. Swapping two
        // of them would compile and only show in the picture.
        pTo->setColorTop(p->m_color1);
        pTo->setColorMiddle(p->m_color2);
        pTo->setColorBottom(p->m_color3);
        pTo->setHorizon(p->m_value1);
        pTo->setHeight(p->m_value2);
        pTo->setRotation(p->m_value3);
    }
    return 0;
}

std::uint32_t WzDbImageBackground::subSetAttributes(WzGiDrawableTraits* pTraits)
{
    const auto* p = backgroundRead<WzDbImageBackgroundImpl>(this);
    if (const WzSmartPtr<WzGiImageBackgroundTraits> pTo = tryCast<WzGiImageBackgroundTraits>(pTraits))
    {
        // The file name is handed over as stored; it is neither resolved nor checked for existence
        // here.
        pTo->setImageFilename(p->m_fileName);
        pTo->setFitToScreen(p->m_fitToView);
        pTo->setMaintainAspectRatio(p->m_keepAspectRatio);
        pTo->setUseTiling(p->m_tile);
        // Index 0 is the X part and index 1 the Y part, for the offset and for the scale.
        pTo->setXOffset(p->m_offset[0]);
        pTo->setYOffset(p->m_offset[1]);
        pTo->setXScale(p->m_scale[0]);
        pTo->setYScale(p->m_scale[1]);
    }
    return 0;
}

std::uint32_t WzDbGroundPlaneBackground::subSetAttributes(WzGiDrawableTraits* pTraits)
{
    const auto* p = backgroundRead<WzDbGroundPlaneBackgroundImpl>(this);
    if (const WzSmartPtr<WzGiGroundPlaneBackgroundTraits> pTo = tryCast<WzGiGroundPlaneBackgroundTraits>(pTraits))
    {
        // The place in m_colors decides the role of a colour: 0 and 1 are the sky, 2 and 3 the
        // underground, 4 and 5 the ground plane from near to far. Code that fills the array has to
        // keep this order.
        pTo->setColorSkyZenith(p->m_colors[0]);
        pTo->setColorSkyHorizon(p->m_colors[1]);
        pTo->setColorUndergroundHorizon(p->m_colors[2]);
        pTo->setColorUndergroundAzimuth(p->m_colors[3]);
        pTo->setColorGroundPlaneNear(p->m_colors[4]);
        pTo->setColorGroundPlaneFar(p->m_colors[5]);
    }
    return 0;
}

std::uint32_t WzDbSkyBackground::subSetAttributes(WzGiDrawableTraits* pTraits)
{
    const auto* p = backgroundRead<WzDbSkyBackgroundImpl>(this);
    const WzSmartPtr<WzGiSkyBackgroundTraits> pTo = tryCast<WzGiSkyBackgroundTraits>(pTraits);
    // Checked before the sun is opened, so that traits of another kind or an empty sun id cost no
    // object access.
    if (!pTo || p->m_sunId.isNull()) return 0;
    // Without a readable sun nothing is handed over.
    WzDbObjectPtr pObject;
    if (p->m_sunId.openObject(pObject, WzDb::kForRead, false) != eOk) return 0;
    // The id may lead to an object of any class, since setSunId does not check it. Anything but a
    // WzDbSun leaves the traits as they are.
    const auto* pSun = dynamic_cast<const WzDbSun*>(pObject.get());
    if (!pSun) return 0;
    // Starting from the defaults gives a defined value to whatever skyParameters leaves alone.
    WzGiSkyParameters sky = wzDefaultSkyParameters();
    pSun->skyParameters(sky);
    pTo->setSkyParameters(sky);
    return 0;
}

std::uint32_t WzDbIBLBackground::subSetAttributes(WzGiDrawableTraits* pTraits)
{
    const auto* p = backgroundRead<WzDbIBLBackgroundImpl>(this);
    if (const WzSmartPtr<WzGiIBLBackgroundTraits> pTo = tryCast<WzGiIBLBackgroundTraits>(pTraits))
    {
        pTo->setEnable(p->m_switch1);
        pTo->setIBLImageName(p->m_imageFileName);
        pTo->setRotation(p->m_rotation);
        pTo->setDisplayImage(p->m_showImage);
        // The secondary background goes over as an id and is not opened here, so an id that leads
        // nowhere is not noticed until audit looks at it.
        pTo->setSecondaryBackground(p->m_secondaryBackground);
    }
    return 0;
}

// --- the sky's sun --------------------------------------------------------------------------

WzDbObjectId WzDbSkyBackground::sunId() const { return backgroundRead<WzDbSkyBackgroundImpl>(this)->m_sunId; }
// Takes any id, the null one included. A null id makes the background fill no traits, and audit
// treats it as an error.
void WzDbSkyBackground::setSunId(const WzDbObjectId& id) { backgroundWrite<WzDbSkyBackgroundImpl>(this)->m_sunId = id; }

// A sky background without a sun is useless to the traits code above, so the repair is to erase
// the object. A sun id that is not null passes without being opened, even if it leads to no sun.
void WzDbSkyBackgroundImpl::audit(WzDbObject* pObject, WzAuditInfo* pAuditInfo)
{
    WzDbObjectImpl::audit(pObject, pAuditInfo);
    if (!pAuditInfo || !m_sunId.isNull()) return;
    pAuditInfo->reportError(pObject, formatMessage(eObjectId), formatMessage(eInvalid), formatMessage(eRemoved));
    // Counted before the fix test, so a run that only reports still counts the error.
    pAuditInfo->errorsFound(1);
    if (!pAuditInfo->fixErrors()) return;
    // The object may have been opened only for reading, and erasing it changes it.
    if (!pObject->isWriteEnabled()) pObject->upgradeOpen();
    pObject->erase(true);
    pAuditInfo->errorsFixed(1);
}

// The values a sky has before its sun fills in its own; WzDbSkyBackground::subSetAttributes begins
// with them.
WzGiSkyParameters wzDefaultSkyParameters()
{
    WzGiSkyParameters sky;
    sky.m_setting70 = false;
    sky.m_setting40 = 1.0;
    sky.m_setting41 = 0.0;
    sky.m_setting42 = 0.0;
    sky.m_setting43 = 0.1;
    sky.m_color62 = WzCmEntityColor(0xC2808080u);
    sky.m_color63 = WzCmEntityColor(0xC2010205u);
    sky.m_setting71 = false;
    sky.m_setting44 = 10000.0;
    sky.m_setting45 = 4.0;
    sky.m_setting46 = 1.0;
    sky.m_setting47 = 1.0;
    sky.m_setting72 = 8;
    // This vector is not of unit length: 0.35, 1.0 and -0.25 give about 1.089. Code that needs a
    // unit direction has to normalize it.
    sky.m_sunDirection = WzGeVector3d(0.35, 1.0, -0.25);
    sky.m_setting120 = 0.0;
    sky.m_setting128 = 1.0;
    return sky;
}

// --- image-based lighting -------------------------------------------------------------------

double wzNormalizedBackgroundRotation(double degrees) noexcept
{
    // Has to come first: NaN and the infinities would pass through fmod as NaN and end up as the
    // stored angle.
    if (!std::isfinite(degrees)) return 0.0;
    if (degrees >= -180.0 && degrees <= 180.0) return degrees;
    // Shifting by 180 makes the wanted range start at 0 for the remainder, and the last line
    // shifts back. For 270: 450 leaves 90, which gives -90. For 540: 720 leaves 0, which gives
    // -180.
    double r = std::fmod(degrees + 180.0, 360.0);
    // The remainder of fmod has the sign of its first argument, so negative angles need one more
    // turn. For -270: -90 becomes 270, which gives 90.
    if (r < 0.0) r += 360.0;
    return r - 180.0;
}

// The switch reaches the graphics system as the traits' enable setting.
void WzDbIBLBackground::setSwitch1(bool on) { backgroundWrite<WzDbIBLBackgroundImpl>(this)->m_switch1 = on; }
bool WzDbIBLBackground::switch1() const { return backgroundRead<WzDbIBLBackgroundImpl>(this)->m_switch1; }
void WzDbIBLBackground::setImageFileName(const WzString& name)
{
    backgroundWrite<WzDbIBLBackgroundImpl>(this)->m_imageFileName = name;
}
WzString WzDbIBLBackground::imageFileName() const
{
    return backgroundRead<WzDbIBLBackgroundImpl>(this)->m_imageFileName;
}
void WzDbIBLBackground::setRotation(double degrees)
{
    // The angle is brought into -180 to 180 before it is stored, so rotation() may answer another
    // number than the one set: 270 is read back as -90.
    backgroundWrite<WzDbIBLBackgroundImpl>(this)->m_rotation = wzNormalizedBackgroundRotation(degrees);
}
double WzDbIBLBackground::rotation() const { return backgroundRead<WzDbIBLBackgroundImpl>(this)->m_rotation; }
void WzDbIBLBackground::setShowImage(bool show) { backgroundWrite<WzDbIBLBackgroundImpl>(this)->m_showImage = show; }
bool WzDbIBLBackground::showImage() const { return backgroundRead<WzDbIBLBackgroundImpl>(this)->m_showImage; }
// The id is stored unchecked; whether it leads to a background is tested by audit.
void WzDbIBLBackground::setSecondaryBackground(const WzDbObjectId& id)
{
    backgroundWrite<WzDbIBLBackgroundImpl>(this)->m_secondaryBackground = id;
}
WzDbObjectId WzDbIBLBackground::secondaryBackground() const
{
    return backgroundRead<WzDbIBLBackgroundImpl>(this)->m_secondaryBackground;
}

// All checks come before the first assignment, so a null source, a wrong class or a refused open
// state leaves this object as it was. Just the five fields below are copied: the base class is not
// called, and m_versionRead stays. A new field has to be added here by hand.
void WzDbIBLBackground::copyFrom(const WzRxObject* pSource)
{
    if (!pSource) throw WzError(eNullPtr);
    const auto* pFrom = dynamic_cast<const WzDbIBLBackground*>(pSource);
    if (!pFrom) throw WzError(eWrongObjectType);
    const auto* s = backgroundRead<WzDbIBLBackgroundImpl>(pFrom);
    WzDbIBLBackgroundImpl* p = backgroundWrite<WzDbIBLBackgroundImpl>(this);
    p->m_switch1 = s->m_switch1;
    p->m_imageFileName = s->m_imageFileName;
    p->m_rotation = s->m_rotation;
    p->m_showImage = s->m_showImage;
    p->m_secondaryBackground = s->m_secondaryBackground;
}

// Decides what becomes of the object in a save: it stays as it is, is erased, or is replaced by a
// proxy. A null result covers the first two, so the caller cannot tell from it alone whether the
// object still exists.
WzDbProxyObjectPtr WzDbIBLBackgroundImpl::decomposeForSave(WzDbObject* pObject, int format, int version)
{
    // Both conditions must hold for the object to stay. With format 0 and a version before R13 the
    // function goes on and erases it.
    if (since(version, WzDwgVersion::R13) && format == 0) return nullptr;
    // Both ways from here on change the object, by erasing it or by taking its identity away.
    if (!pObject->isWriteEnabled()) pObject->upgradeOpen();
    const WzDbDatabase* pDb = pObject->database();
    const WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr;
    // Versions before R13 lose the object whatever the host setting. From R13 on it is lost only
    // if the host services have SAVEROUNDTRIP off; without a database or services the setting
    // counts as on and a proxy is made.
    if (before(version, WzDwgVersion::R13) || (pServices && !pServices->getSAVEROUNDTRIP()))
    {
        const WzResult erased = pObject->erase(true);
        // Null is also the answer for a successful erase, so a failed one has to be reported by an
        // exception.
        if (erased != eOk) throw WzError(erased);
        return nullptr;
    }
    const WzDbProxyObjectPtr pProxy = makeProxyObject(pObject, version, 0);
    // Done last because the proxy is built from the object; afterwards the proxy stands in the
    // object's place.
    if (pProxy) pObject->transferIdentityTo(pProxy.get());
    return pProxy;
}

void WzDbIBLBackgroundImpl::audit(WzDbObject* pObject, WzAuditInfo* pAuditInfo)
{
    WzDbObjectImpl::audit(pObject, pAuditInfo);
    if (!pAuditInfo) return;
    const bool fix = pAuditInfo->fixErrors();
    int problems = 0;
    // A null id is valid and means that there is no secondary background, so only an id that is
    // set gets tested.
    if (!m_secondaryBackground.isNull())
    {
        WzDbObjectPtr pSecondary;
        const bool readable = m_secondaryBackground.openObject(pSecondary, WzDb::kForRead, false) == eOk;
        // Any kind of background is accepted. If the open failed, the first test already decides
        // and the pointer is not looked at.
        if (!readable || !dynamic_cast<const WzDbBackground*>(pSecondary.get()))
        {
            ++problems;
            pAuditInfo->reportError(pObject, formatMessage(eObjectId), formatMessage(eInvalid),
                                    formatMessage(eSetToNull));
            if (fix) m_secondaryBackground = WzDbObjectId();
        }
    }
    // NaN fails both comparisons, so only the isfinite test catches it.
    if (m_rotation < -180.0 || m_rotation > 180.0 || !std::isfinite(m_rotation))
    {
        ++problems;
        // Worked out even when nothing is to be fixed, because the report names the replacement:
        // -90 for a stored 270, 0 for NaN.
        const double normalized = wzNormalizedBackgroundRotation(m_rotation);
        pAuditInfo->reportError(pObject, formatMessageArgs(eTwistAngle, m_rotation),
                                formatMessageArgs(eNotAngleRange, -180.0, 180.0),
                                formatMessageArgs(eSetToAngle, normalized));
        if (fix) m_rotation = normalized;
    }
    if (!problems) return;
    // The two checks are counted together, so this is 1 or 2. With fixing on, each problem was
    // repaired where it was found, and the same number goes to errorsFixed.
    pAuditInfo->errorsFound(problems);
    if (fix) pAuditInfo->errorsFixed(problems);
}
