#pragma once
// The record every dimension kind shares: style, block, definition point,
// text, plane, the transform under which the block is drawn and the flags.
// Each kind's record (kinds/WzDbDimensionKindsImpl.h) appends its own points.

#include <cstdint>

#include "database/dimensions/WzDbDimension.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/text/WzString.h"

class WzDbDatabase;
class WzDbDimension;
class WzDbDimensionObjectContextData;
class WzDbDxfFiler;
class WzGeMatrix3d;
class WzDbObject;

// The text weight of a dimension text: the sum of (i + 1) x code unit i; it
// tells whether a text changed since a round-trip record was written.
double dimensionTextWeight(const WzString& text);

class WzDbDimensionImpl : public WzDbEntityImpl
{
public:
    WzDbDimensionImpl() { makeContextDataSet(); }

    // The code of the kind in the low bits of DXF group 70.
    virtual std::uint8_t kindCode() const noexcept { return 0; }
    // One group of an R12 DIMENSION record that belongs to the kind (its
    // points and values); false for a code the kind does not take.
    virtual bool readR12KindGroup(WzDbDxfFiler*, WzDbObject*, int, bool) { return false; }
    // The kind's own groups of an R12 DIMENSION record, after the shared
    // ones: its points (2D below version 12, else 3D; the rotated kind always
    // 3D), then its values. Nothing here (the arc length and jogged radial
    // kinds).
    virtual void writeR12KindGroups(WzDbDxfFiler*) const {}
    // After the R12 groups: what the kind converts (the 2-line arc point).
    virtual void finishR12Kind() {}
    // Whether the kind reads the whole R12 record itself (the seven classic
    // kinds: 54 then goes to the common groups).
    virtual bool hasOwnR12Reader() const noexcept { return false; }

    // The load-time conversion of what older releases keep elsewhere; each
    // step is guarded (a failure is reported with the dimension's id).
    void restoreAfterLoad(WzDbObject* pObject, int format, int version) override;
    // The save-time conversion for an older file (a dimension in a database
    // only): an R12 DXF record's missing block is built, arrows by handle
    // become named, DIMUNIT and DIMFIT are written for R14 and older, the
    // 2007 properties go to extended data for R2000 and R2004, strike-through
    // codes and constraints leave round-trip records.
    void decomposeForSave(WzDbObject* pObject, int format, int version) override;
    // The save-time conversion of kinds the R12 and R14 DXF records cannot
    // hold (jogged radial, arc length): for R12 and older, and for R14 and
    // older DXF, the dimension becomes what it draws in its owner; otherwise
    // the conversion above.
    void explodeOrDecomposeForSave(WzDbObject* pObject, int format, int version);

    // The shared part of a transformation: the normal, definition point,
    // text point, the horizontal direction when asked, the block placement
    // of a dimension outside a database and the per-scale data; each kind
    // then moves its own points.
    virtual WzResult transformBy(const WzGeMatrix3d& xform, bool rotateHorizontal);
    // Moves the definition point to the elevation in the plane (world to
    // object, new z, back) and stores the elevation; each kind then moves
    // its own points the same way.
    virtual void setElevation(double elevation, const WzGeMatrix3d& worldToObject, const WzGeMatrix3d& objectToWorld);
    static void movePointToElevation(WzGePoint3d& point, double elevation, const WzGeMatrix3d& worldToObject,
                                     const WzGeMatrix3d& objectToWorld);

    // One annotation scale's data become the dimension's: the block, text
    // place and rotation, the arrow flips, and the fit variables the scale
    // overrides as checked overrides.
    void applyContextData(WzDbObject* pEntity, const WzDbObjectContextData* pData,
                          const WzDbObjectContextData* pPrevious) override;

    // Text of a drawing before 2007, read 8-bit in the drawing's code page,
    // decoded again in the page of its text style's font (the effective
    // DIMTXSTY, else the drawing's first text style).
    void convertTextAfterLoad(const WzDbDimension* pDim);
    // The text as drawings before 2007 keep it: 8-bit in that font's page,
    // held as a string of that page; empty for an empty text.
    WzString legacyText(const WzDbDimension* pDim) const;

    // The point the kind keeps per annotation scale (the bag filer's group
    // 10 with scale data); the origin here.
    virtual WzGePoint3d contextPoint(const WzDbDimensionObjectContextData* pData) const;

    // The block position as a world point: plane of the normal, z the elevation.
    WzGePoint3d blockPositionInWorld() const;
    // Stores x and y of a world point taken into the plane of the normal.
    void setBlockPositionFromWorld(const WzGePoint3d& world);

    WzDbObjectId m_dimStyleId;
    WzDbObjectId m_dimBlockId;
    WzGePoint3d m_definitionPoint;
    WzGePoint2d m_blockPosition;
    WzString m_dimensionText;
    double m_horizontalRotation = 0.0;
    double m_textRotation = 0.0;
    WzGeVector3d m_normal{0.0, 0.0, 1.0};
    double m_blockScale[3] = {1.0, 1.0, 1.0};
    double m_blockRotation = 0.0;
    double m_measurement = -1.0;
    std::int32_t m_textLineSpacingStyle = 1;
    double m_textLineSpacingFactor = 1.0;
    std::int32_t m_textAttachment = 5;
    double m_obliqueAngle = 0.0;
    bool m_userDefinedTextPosition = false;
    bool m_singleUseBlock = true;
    // Bit 6 of the DWG flag byte, kept only to be written back.
    bool m_dwgFlag64 = false;
    bool m_xTypeOrdinate = false;
    bool m_flipArrow1 = false;
    bool m_flipArrow2 = false;
    double m_storedTextWidth = 0.0;
    double m_storedTextHeight = 0.0;
    WzGePoint2d m_textPosition;
    double m_elevation = 0.0;
    // A block record rebuilt while the dimension was outside a database.
    WzDbObjectPtr m_pPendingBlock;
    std::uint8_t m_classVersion = 0;
};
