#pragma once
// The style of section-view annotations: the identifier and its arrows, the
// cutting plane and its bends, the view label and the hatching, kept in the
// "ACAD_SECTIONVIEWSTYLE" dictionary under its name.

#include <cstdint>

#include "database/objects/WzDbModelDocViewStyle.h"
#include "runtime/objects/WzArray.h"
#include "runtime/values/WzCmColor.h"

class WzDbSectionViewStyleImpl;

class WzDbSectionViewStyle : public WzDbModelDocViewStyle
{
    WZ_RX_DECLARE_MEMBERS(WzDbSectionViewStyle)
    WZ_DB_FILES_OWN_STATE(WzDbModelDocViewStyle)

    static WzSmartPtr<WzDbSectionViewStyle> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // Stores the style in pDb's "ACAD_SECTIONVIEWSTYLE" dictionary (made when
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
    explicit WzDbSectionViewStyle(WzDbSectionViewStyleImpl* pImpl) noexcept;
};

class WzDbSectionViewStyleImpl : public WzDbModelDocViewStyleImpl
{
public:
    // Numbers that are not finite are given their defaults after a read
    // (reported), not refused by the readers.
    static constexpr bool kChecksItsNumbers = true;

    // The constructor's values; setDatabaseDefaults gives the database's.
    std::int32_t m_styleFlags = 0x4C;
    WzDbObjectId m_identifierStyleId;
    WzCmColor m_identifierColor;
    double m_identifierHeight = 0.24;
    WzString m_identifierExcludeCharacters{u"I, O, Q, S, X, Z"};
    WzDbObjectId m_arrowStartSymbolId;
    WzDbObjectId m_arrowEndSymbolId;
    WzCmColor m_arrowSymbolColor;
    double m_arrowSymbolSize = 0.24;
    double m_arrowSymbolExtensionLength = 0.48;
    std::int32_t m_planeLineweight = 25;
    WzCmColor m_planeColor;
    WzDbObjectId m_planeLinetypeId;
    WzCmColor m_bendColor;
    std::int32_t m_bendLineweight = 50;
    WzDbObjectId m_bendLinetypeId;
    double m_bendLineLength = 0.24;
    double m_endLineLength = 0.24;
    WzDbObjectId m_viewLabelTextStyleId;
    WzCmColor m_viewLabelTextColor;
    double m_viewLabelTextHeight = 0.24;
    double m_viewLabelOffset = 0.75;
    std::int32_t m_viewLabelAttachment = 1;
    std::int32_t m_viewLabelAlignment = 1;
    // A field-code template the field engine evaluates.
    WzString m_viewLabelPattern;
    WzString m_hatchPattern{u"ANSI31"};
    WzCmColor m_hatchColor;
    WzCmColor m_hatchBackgroundColor = WzCmColor::constructFromMethod(0xC8);
    double m_hatchScale = 1.0;
    // Radians, as stored.
    WzArray<double> m_hatchAngles;
    std::int32_t m_hatchTransparency = 0;
    bool m_hatchSectionFlag1 = false;
    bool m_hatchSectionFlag2 = false;
    std::int32_t m_identifierPosition = 3;
    double m_identifierOffset = 0.18;
    std::int32_t m_arrowPosition = 1;
    double m_endLineOvershoot = 0.0;

    // The base's step, then every field's default for the database's
    // measurement (MEASUREMENT not 0: metric); the imperial cutting plane
    // takes the first "PHANTOM2" linetype that is not erased.
    WzResult setDatabaseDefaults(WzDbObject* pObject, WzDbDatabase* pDb) override;
};
