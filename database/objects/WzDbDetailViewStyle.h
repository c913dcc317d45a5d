#pragma once
// The style of detail-view annotations: the identifier and its arrow, the
// boundary, the view label and the connection line and border, kept in the
// "ACAD_DETAILVIEWSTYLE" dictionary under its name.

#include <cstdint>

#include "database/objects/WzDbModelDocViewStyle.h"
#include "runtime/values/WzCmColor.h"

class WzDbDetailViewStyleImpl;

class WzDbDetailViewStyle : public WzDbModelDocViewStyle
{
    WZ_RX_DECLARE_MEMBERS(WzDbDetailViewStyle)
    WZ_DB_FILES_OWN_STATE(WzDbModelDocViewStyle)

    static WzSmartPtr<WzDbDetailViewStyle> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // Stores the style in pDb's "ACAD_DETAILVIEWSTYLE" dictionary (made when
    // missing) under name and answers its id; a style already in a database
    // answers its own. 5 "Invalid input" for an empty name.
    WzDbObjectId postViewStyleToDb(WzDbDatabase* pDb, const WzString& name);

    // 1 "Make me proxy" for a class version other than 0 (DWG) or a DXF
    // sequence other than the one written: the reader keeps a proxy.
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbDetailViewStyle(WzDbDetailViewStyleImpl* pImpl) noexcept;
};

class WzDbDetailViewStyleImpl : public WzDbModelDocViewStyleImpl
{
public:
    // Numbers that are not finite are given their defaults after a read
    // (reported), not refused by the readers.
    static constexpr bool kChecksItsNumbers = true;

    // The constructor's values; setDatabaseDefaults gives the database's.
    std::int32_t m_styleFlags = 3;
    WzDbObjectId m_identifierStyleId;
    WzCmColor m_identifierColor;
    double m_identifierHeight = 0.24;
    WzDbObjectId m_arrowSymbolId;
    WzCmColor m_arrowSymbolColor;
    double m_arrowSymbolSize = 0.24;
    WzString m_identifierExcludeCharacters;
    double m_identifierOffset = 0.36;
    std::uint8_t m_identifierPlacement = 3;
    WzDbObjectId m_boundaryLinetypeId;
    std::int32_t m_boundaryLineweight = 25;
    WzCmColor m_boundaryColor;
    WzDbObjectId m_viewLabelTextStyleId;
    WzCmColor m_viewLabelTextColor;
    double m_viewLabelTextHeight = 0.24;
    std::int32_t m_viewLabelAttachment = 1;
    double m_viewLabelOffset = 0.75;
    std::int32_t m_viewLabelAlignment = 1;
    // A field-code template the field engine evaluates.
    WzString m_viewLabelPattern;
    WzDbObjectId m_connectionLinetypeId;
    std::int32_t m_connectionLineweight = 25;
    WzCmColor m_connectionColor;
    WzDbObjectId m_borderLinetypeId;
    std::int32_t m_borderLineweight = 25;
    WzCmColor m_borderColor;
    std::uint8_t m_modelEdge = 0;

    // The base's step, then every field's default for the database's
    // measurement (MEASUREMENT not 0: metric).
    WzResult setDatabaseDefaults(WzDbObject* pObject, WzDbDatabase* pDb) override;
};
