/*
 * Creates, stores, fills and files the style of section-view annotations. A new object starts with
 * the constructor's values, and setDatabaseDefaults then replaces them with a metric or imperial
 * set and the ids of the database's own text style and linetypes. postViewStyleToDb puts the style
 * into its dictionary. Filing follows the field rows, with SectionHatchAngles as the step for the
 * one field that is a list of varying length.
 */
#include "database/objects/WzDbSectionViewStyle.h"

#include <cmath>
#include <cstdint>

#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/objects/WzDbViewStyleDefaults.h"
#include "database/objects/WzDbViewStyleSteps.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/text/WzString.h"

WZ_DB_DEFINE_MEMBERS(WzDbSectionViewStyle, WzDbModelDocViewStyle, AcDbSectionViewStyle)
WZ_DB_DEFINE_CREATOR(AcDbSectionViewStyle, &WzDbSectionViewStyle::pseudoConstructor)

namespace
{
// The hatch angles: a 32-bit count and a double each in DWG, 90 with the
// count and then 40 each in DXF. A DWG count is checked against the bits
// left before the list grows; a DXF count only announces its 40s.
struct SectionHatchAngles
{
    // An angle that is not finite reads as 0, reported, as the style's
    // other numbers take their defaults.
    static double finiteAngle(const WzDbFiler* pFiler, double angle)
    {
        // A bad angle is replaced and not dropped, so the list keeps its length and the angles
        // after it keep their places.
        if (std::isfinite(angle)) return angle;
        wzfields::reportNonFiniteDefaults(pFiler, u"Section view style", 1);
        return 0.0;
    }
    static void readDwg(WzDbDwgFiler* pFiler, WzDbSectionViewStyleImpl& r)
    {
        // With 100 bits left, a count of 50 is accepted and 51 is refused. The negative test comes
        // first because the cast to unsigned would change the value.
        const std::int32_t count = pFiler->readInt32();
        // A bit double takes two bits at least.
        if (count < 0 || std::uint64_t(count) > pFiler->bitsLeft() / 2) throw WzError(eObjectImproperlyRead);
        // The old angles go only after the count has passed, so a refused count leaves the list as
        // it was.
        r.m_hatchAngles.setLogicalLength(0);
        for (std::int32_t i = 0; i < count; ++i) r.m_hatchAngles.append(finiteAngle(pFiler, pFiler->readDouble()));
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const WzDbSectionViewStyleImpl& r)
    {
        pFiler->writeInt32(std::int32_t(r.m_hatchAngles.length()));
        for (const double angle : r.m_hatchAngles) pFiler->writeDouble(angle);
    }
    // Takes the 90 and then the 40s it announces. False means the groups do not fit: another code,
    // a negative count, or fewer 40s than announced. With a 90 of 3 and two 40s, the third turn
    // meets another group and gives up, with the two angles read so far in the list.
    static bool readDxf(WzDbDxfFiler* pFiler, int code, WzDbSectionViewStyleImpl& r)
    {
        if (code != 90) return false;
        const std::int32_t count = pFiler->readInt32();
        if (count < 0) return false;
        r.m_hatchAngles.setLogicalLength(0);
        for (std::int32_t i = 0; i < count; ++i)
        {
            if (pFiler->nextGroupCode() != 40)
            {
                // The group belongs to whatever is read next, so it goes back before the refusal.
                pFiler->pushBackGroup();
                return false;
            }
            r.m_hatchAngles.append(finiteAngle(pFiler, pFiler->readDouble()));
        }
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const WzDbSectionViewStyleImpl& r)
    {
        pFiler->writeInt32(90, std::int32_t(r.m_hatchAngles.length()));
        for (const double angle : r.m_hatchAngles) pFiler->writeDouble(40, angle);
    }
};

// The rows of WzDbSectionViewStyle.fields.def as one visit.
#define WZ_ROWS SectionViewStyleFieldRows
#define WZ_ROWS_TABLE "database/objects/WzDbSectionViewStyle.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// The section style's DWG filing (WzDbFiledClass.h); a read that fails
// leaves the object to the proxy that replaces it.
struct SectionViewStyleFiledClass
{
    static constexpr const char16_t* kMarker = u"AcDbSectionViewStyle";
    // A group missing or out of its place makes the style a proxy.
    static constexpr WzResult kDxfOutOfOrder = eMakeMeProxy;
    static constexpr WzResult kDxfWithoutMarker = eMakeMeProxy;
    static constexpr const char16_t kNonFiniteName[] = u"Section view style";
    using Impl = WzDbSectionViewStyleImpl;
    using Rows = SectionViewStyleFieldRows;
    static constexpr bool kLeavesFailedRead = true;
};
} // namespace

WzDbSectionViewStyle::WzDbSectionViewStyle(WzDbSectionViewStyleImpl* pImpl) noexcept : WzDbModelDocViewStyle(pImpl) {}

WzSmartPtr<WzDbSectionViewStyle> WzDbSectionViewStyle::createObject()
{
    return wzCreateObjectWithImpl<WzDbSectionViewStyle, WzDbSectionViewStyleImpl>();
}

WzRxObjectPtr WzDbSectionViewStyle::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

// The order of the tests matters: an empty name is refused even for a style that is already
// stored, while a stored style answers its id without looking at pDb, which may then be null. The
// name given is ignored in that case.
WzDbObjectId WzDbSectionViewStyle::postViewStyleToDb(WzDbDatabase* pDb, const WzString& name)
{
    if (name.isEmpty()) throw WzError(eInvalidInput);
    if (!objectId().isNull()) return objectId();
    if (!pDb) throw WzError(eNoDatabase);
    return wzviewstyle::postToDictionary(this, pDb->sectionViewStyleDictionaryId(true), name);
}


WzResult WzDbSectionViewStyleImpl::setDatabaseDefaults(WzDbObject* pObject, WzDbDatabase* pDb)
{
    const WzResult result = WzDbModelDocViewStyleImpl::setDatabaseDefaults(pObject, pDb);
    // A base step that fails ends the method before any field of this class is changed.
    if (result != eOk) return result;
    // Any MEASUREMENT other than 0 selects the metric set. The imperial numbers equal the
    // constructor's, such as 0.24 for the text heights; the style ids, the label pattern and the
    // hatch angles are filled only here.
    const bool metric = pDb->getMEASUREMENT() != 0;
    const WzDbObjectId textStyle = pDb->firstTextStyleId();
    const WzDbObjectId continuous = pDb->continuousLinetypeId();
    m_styleFlags = metric ? 0x66 : 0x4C;
    m_identifierStyleId = textStyle;
    m_identifierColor = WzCmColor();
    m_identifierHeight = metric ? 5.0 : 0.24;
    m_identifierExcludeCharacters = WzString(u"I, O, Q, S, X, Z");
    m_arrowStartSymbolId = WzDbObjectId();
    m_arrowEndSymbolId = WzDbObjectId();
    m_arrowSymbolColor = WzCmColor();
    m_arrowSymbolSize = metric ? 5.0 : 0.24;
    m_arrowSymbolExtensionLength = metric ? 10.0 : 0.48;
    m_planeLineweight = 25;
    m_planeColor = WzCmColor();
    m_planeLinetypeId = continuous;
    if (!metric)
    {
        // Continuous, set above, stays when the database has no such linetype.
        const WzDbObjectId phantom = wzviewstyle::phantom2LinetypeId(pDb);
        if (!phantom.isNull()) m_planeLinetypeId = phantom;
    }
    m_bendColor = WzCmColor();
    m_bendLineweight = 50;
    m_bendLinetypeId = continuous;
    m_bendLineLength = metric ? 5.0 : 0.24;
    m_endLineLength = metric ? 5.0 : 0.24;
    m_viewLabelTextStyleId = textStyle;
    m_viewLabelTextColor = WzCmColor();
    m_viewLabelTextHeight = metric ? 5.0 : 0.24;
    m_viewLabelOffset = metric ? 15.0 : 0.75;
    m_viewLabelAttachment = metric ? 0 : 1;
    m_viewLabelAlignment = 1;
    m_viewLabelPattern = WzString(metric ? wzviewstyle::kSectionLabelMetric : wzviewstyle::kSectionLabelImperial);
    m_hatchPattern = WzString(u"ANSI31");
    m_hatchColor = WzCmColor();
    m_hatchBackgroundColor = WzCmColor::constructFromMethod(0xC8);
    m_hatchScale = 1.0;
    // Emptied first because append adds to the list; a second call would otherwise leave twelve
    // angles. In degrees the six are about 0, 90, 15, 75, -15 and 105.
    m_hatchAngles.setLogicalLength(0);
    for (const double angle : {0.0, 1.570796, 0.261799, 1.308997, -0.261799, 1.832596}) m_hatchAngles.append(angle);
    m_hatchTransparency = 0;
    m_hatchSectionFlag1 = false;
    m_hatchSectionFlag2 = false;
    m_identifierPosition = metric ? 0 : 3;
    m_identifierOffset = metric ? 2.5 : 0.18;
    m_arrowPosition = metric ? 0 : 1;
    m_endLineOvershoot = metric ? 2.5 : 0.0;
    return eOk;
}

WZ_FILED_OBJECT(WzDbSectionViewStyle, WzDbModelDocViewStyle, SectionViewStyleFiledClass)

