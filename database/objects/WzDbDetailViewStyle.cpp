/*
 * Defines the detail view style: how it is created, stored under a name in its database's
 * dictionary, given default values and filed. Each field of the record is set in
 * setDatabaseDefaults, after the base class's own step, with sizes and label settings chosen by
 * the database's measurement. A macro at the end puts the DWG and DXF filing together from the
 * field rows and the constants in DetailViewStyleFiledClass.
 */
#include "database/objects/WzDbDetailViewStyle.h"

#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/objects/WzDbViewStyleDefaults.h"
#include "database/objects/WzDbViewStyleSteps.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/errors/WzError.h"
#include "runtime/text/WzString.h"

WZ_DB_DEFINE_MEMBERS(WzDbDetailViewStyle, WzDbModelDocViewStyle, AcDbDetailViewStyle)
WZ_DB_DEFINE_CREATOR(AcDbDetailViewStyle, &WzDbDetailViewStyle::pseudoConstructor)

namespace
{
// The rows of WzDbDetailViewStyle.fields.def as one visit.
#define WZ_ROWS DetailViewStyleFieldRows
#define WZ_ROWS_TABLE "database/objects/WzDbDetailViewStyle.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// The detail style's DWG filing (WzDbFiledClass.h); a read that fails
// leaves the object to the proxy that replaces it.
struct DetailViewStyleFiledClass
{
    static constexpr const char16_t* kMarker = u"AcDbDetailViewStyle";
    // A group missing or out of its place makes the style a proxy.
    static constexpr WzResult kDxfOutOfOrder = eMakeMeProxy;
    static constexpr WzResult kDxfWithoutMarker = eMakeMeProxy;
    static constexpr const char16_t kNonFiniteName[] = u"Detail view style";
    using Impl = WzDbDetailViewStyleImpl;
    using Rows = DetailViewStyleFieldRows;
    static constexpr bool kLeavesFailedRead = true;
};
} // namespace

WzDbDetailViewStyle::WzDbDetailViewStyle(WzDbDetailViewStyleImpl* pImpl) noexcept : WzDbModelDocViewStyle(pImpl) {}

WzSmartPtr<WzDbDetailViewStyle> WzDbDetailViewStyle::createObject()
{
    return wzCreateObjectWithImpl<WzDbDetailViewStyle, WzDbDetailViewStyleImpl>();
}

WzRxObjectPtr WzDbDetailViewStyle::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

WzDbObjectId WzDbDetailViewStyle::postViewStyleToDb(WzDbDatabase* pDb, const WzString& name)
{
    // The order of the checks matters. An empty name is refused even for a style already in a
    // database, while a style that has an id returns it before pDb is looked at, so pDb may then
    // be null and the name has no effect.
    if (name.isEmpty()) throw WzError(eInvalidInput);
    if (!objectId().isNull()) return objectId();
    if (!pDb) throw WzError(eNoDatabase);
    return wzviewstyle::postToDictionary(this, pDb->detailViewStyleDictionaryId(true), name);
}

WzResult WzDbDetailViewStyleImpl::setDatabaseDefaults(WzDbObject* pObject, WzDbDatabase* pDb)
{
    const WzResult result = WzDbModelDocViewStyleImpl::setDatabaseDefaults(pObject, pDb);
    // A failed base step leaves this class's fields as they were.
    if (result != eOk) return result;
    // MEASUREMENT 1 gives text heights of 5.0 and a label offset of 15.0; 0 gives 0.24 and 0.75,
    // the same numbers the record starts with.
    const bool metric = pDb->getMEASUREMENT() != 0;
    const WzDbObjectId textStyle = pDb->firstTextStyleId();
    const WzDbObjectId continuous = pDb->continuousLinetypeId();
    m_styleFlags = 3;
    m_identifierStyleId = textStyle;
    m_identifierColor = WzCmColor();
    m_identifierHeight = metric ? 5.0 : 0.24;
    m_arrowSymbolId = WzDbObjectId();
    m_arrowSymbolColor = WzCmColor();
    m_arrowSymbolSize = metric ? 5.0 : 0.24;
    m_identifierExcludeCharacters = WzString();
    m_identifierOffset = 0.36;
    m_identifierPlacement = metric ? 1 : 3;
    m_boundaryLinetypeId = continuous;
    m_boundaryLineweight = 25;
    m_boundaryColor = WzCmColor();
    m_viewLabelTextStyleId = textStyle;
    m_viewLabelTextColor = WzCmColor();
    m_viewLabelTextHeight = metric ? 5.0 : 0.24;
    m_viewLabelAttachment = metric ? 0 : 1;
    m_viewLabelOffset = metric ? 15.0 : 0.75;
    m_viewLabelAlignment = 1;
    m_viewLabelPattern = WzString(metric ? wzviewstyle::kDetailLabelMetric : wzviewstyle::kDetailLabelImperial);
    m_connectionLinetypeId = continuous;
    m_connectionLineweight = 25;
    m_connectionColor = WzCmColor();
    m_borderLinetypeId = continuous;
    m_borderLineweight = 25;
    m_borderColor = WzCmColor();
    m_modelEdge = 0;
    return eOk;
}

// Supplies the four filing methods the header declares, so it has to follow the rows and constants
// it is given.
WZ_FILED_OBJECT(WzDbDetailViewStyle, WzDbModelDocViewStyle, DetailViewStyleFiledClass)

