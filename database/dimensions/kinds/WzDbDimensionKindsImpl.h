/*
 * Holds the data of a dimension's kind and answers for it through the virtual calls of
 * WzDbDimensionImpl, so shared code can move, scale-switch and file a dimension without knowing
 * its kind. kindCode tells the kinds apart. The kinds with their own R12 reader take group codes
 * through readR12KindGroup, and finishR12Kind is the hook for conversions that need the values
 * read. The arc and large radial kinds have no such reader and are replaced or decomposed on
 * saving instead. Rotated, two-line angular and diametric dimensions extend a sibling and inherit
 * whatever they don't override.
 */
#pragma once
// The records of the nine dimension kinds: each appends its own points and
// values to the shared dimension record. All points are world coordinates.

#include "database/dimensions/WzDbDimensionImpl.h"

// The base of the rotated kind as well, so a change to its points or overrides also reaches
// WzDbRotatedDimensionImpl unless that class overrides the method.
class WzDbAlignedDimensionImpl : public WzDbDimensionImpl
{
public:
    WzGePoint3d contextPoint(const WzDbDimensionObjectContextData* pData) const override;
    void applyContextData(WzDbObject* pEntity, const WzDbObjectContextData* pData,
                          const WzDbObjectContextData* pPrevious) override;
    void setElevation(double elevation, const WzGeMatrix3d& worldToObject, const WzGeMatrix3d& objectToWorld) override;
    // Must differ from the codes of the other kinds; a derived kind has to override it, or it
    // would pass for its base, as rotated (0) would for aligned (1).
    std::uint8_t kindCode() const noexcept override { return 1; }
    WzResult transformBy(const WzGeMatrix3d& xform, bool rotateHorizontal) override;
    // The rotated kind inherits this answer, so it has to supply its own readR12KindGroup and
    // writeR12KindGroups to carry the rotation.
    bool hasOwnR12Reader() const noexcept override { return true; }
    bool readR12KindGroup(WzDbDxfFiler* pFiler, WzDbObject* pSelf, int code, bool bag) override;
    void writeR12KindGroups(WzDbDxfFiler* pFiler) const override;

    WzGePoint3d m_extLine1Origin;  // DXF 13
    WzGePoint3d m_extLine2Origin;  // DXF 14
};

// Adds only an angle to the aligned record. Context points and elevation are handled by the
// aligned code, which knows nothing of m_rotation; transformBy is overridden because a transform
// can turn the measured direction as well as move the points.
class WzDbRotatedDimensionImpl : public WzDbAlignedDimensionImpl
{
public:
    std::uint8_t kindCode() const noexcept override { return 0; }
    WzResult transformBy(const WzGeMatrix3d& xform, bool rotateHorizontal) override;
    bool readR12KindGroup(WzDbDxfFiler* pFiler, WzDbObject* pSelf, int code, bool bag) override;
    void writeR12KindGroups(WzDbDxfFiler* pFiler) const override;

    // Starts at 0.0, so a record whose input carries no rotation keeps the zero direction.
    double m_rotation = 0.0;  // DXF 50
};

class WzDb3PointAngularDimensionImpl : public WzDbDimensionImpl
{
public:
    WzGePoint3d contextPoint(const WzDbDimensionObjectContextData* pData) const override;
    void applyContextData(WzDbObject* pEntity, const WzDbObjectContextData* pData,
                          const WzDbObjectContextData* pPrevious) override;
    void setElevation(double elevation, const WzGeMatrix3d& worldToObject, const WzGeMatrix3d& objectToWorld) override;
    std::uint8_t kindCode() const noexcept override { return 5; }
    WzResult transformBy(const WzGeMatrix3d& xform, bool rotateHorizontal) override;
    bool hasOwnR12Reader() const noexcept override { return true; }
    bool readR12KindGroup(WzDbDxfFiler* pFiler, WzDbObject* pSelf, int code, bool bag) override;
    void writeR12KindGroups(WzDbDxfFiler* pFiler) const override;

    WzGePoint3d m_extLine1Origin;  // DXF 13
    WzGePoint3d m_extLine2Origin;  // DXF 14
    WzGePoint3d m_angleVertex;     // DXF 15
};

// Reuses the three inherited points and adds a fourth. Code that handles a
// WzDb3PointAngularDimensionImpl therefore also meets this kind, and kindCode (2 against 5) tells
// them apart.
class WzDb2LineAngularDimensionImpl : public WzDb3PointAngularDimensionImpl
{
public:
    void applyContextData(WzDbObject* pEntity, const WzDbObjectContextData* pData,
                          const WzDbObjectContextData* pPrevious) override;
    std::uint8_t kindCode() const noexcept override { return 2; }
    WzResult transformBy(const WzGeMatrix3d& xform, bool rotateHorizontal) override;
    bool readR12KindGroup(WzDbDxfFiler* pFiler, WzDbObject* pSelf, int code, bool bag) override;
    void writeR12KindGroups(WzDbDxfFiler* pFiler) const override;
    // The conversion needs the normal, which may arrive after the arc point, so it waits for this
    // hook instead of happening as the point is read. It must run once per read: a second run
    // would convert a point that is already in world coordinates.
    void finishR12Kind() override { arcPointToWorld(); }
    // Files keep the arc point in the plane coordinates of the normal.
    void arcPointToWorld();
    // The counterpart for writing: it is const and returns the plane point by value, so m_arcPoint
    // stays in world coordinates while the record is filed.
    WzGePoint3d arcPointInPlane() const;

    WzGePoint3d m_arcPoint;  // DXF 16
};

class WzDbRadialDimensionImpl : public WzDbDimensionImpl
{
public:
    WzGePoint3d contextPoint(const WzDbDimensionObjectContextData* pData) const override;
    void setElevation(double elevation, const WzGeMatrix3d& worldToObject, const WzGeMatrix3d& objectToWorld) override;
    std::uint8_t kindCode() const noexcept override { return 4; }
    WzResult transformBy(const WzGeMatrix3d& xform, bool rotateHorizontal) override;
    bool hasOwnR12Reader() const noexcept override { return true; }
    bool readR12KindGroup(WzDbDxfFiler* pFiler, WzDbObject* pSelf, int code, bool bag) override;
    void writeR12KindGroups(WzDbDxfFiler* pFiler) const override;

    // The diametric kind keeps its chord point in this same field, so code reached through the
    // base class must not assume a radius.
    WzGePoint3d m_chordPoint;     // DXF 15
    double m_leaderLength = 0.0;  // DXF 40
};

// Has no fields of its own: transforms, elevation and the R12 groups run through the radial code
// on the same two members. Only the context handling and the kind code differ.
class WzDbDiametricDimensionImpl : public WzDbRadialDimensionImpl
{
public:
    WzGePoint3d contextPoint(const WzDbDimensionObjectContextData* pData) const override;
    void applyContextData(WzDbObject* pEntity, const WzDbObjectContextData* pData,
                          const WzDbObjectContextData* pPrevious) override;
    std::uint8_t kindCode() const noexcept override { return 3; }
};

// Neither the origin nor the choice between x and y is a field here; only the two points
// particular to this kind are.
class WzDbOrdinateDimensionImpl : public WzDbDimensionImpl
{
public:
    WzGePoint3d contextPoint(const WzDbDimensionObjectContextData* pData) const override;
    void setElevation(double elevation, const WzGeMatrix3d& worldToObject, const WzGeMatrix3d& objectToWorld) override;
    std::uint8_t kindCode() const noexcept override { return 6; }
    WzResult transformBy(const WzGeMatrix3d& xform, bool rotateHorizontal) override;
    bool hasOwnR12Reader() const noexcept override { return true; }
    bool readR12KindGroup(WzDbDxfFiler* pFiler, WzDbObject* pSelf, int code, bool bag) override;
    void writeR12KindGroups(WzDbDxfFiler* pFiler) const override;

    WzGePoint3d m_featurePoint;    // DXF 13
    WzGePoint3d m_leaderEndPoint;  // DXF 14
};

// Doesn't override hasOwnR12Reader, so the base class's answer holds, and the kind overrides
// decomposeForSave instead.
class WzDbArcDimensionImpl : public WzDbDimensionImpl
{
public:
    WzGePoint3d contextPoint(const WzDbDimensionObjectContextData* pData) const override;
    void applyContextData(WzDbObject* pEntity, const WzDbObjectContextData* pData,
                          const WzDbObjectContextData* pPrevious) override;
    std::uint8_t kindCode() const noexcept override { return 8; }
    void decomposeForSave(WzDbObject* pObject, int format, int version) override
    {
        explodeOrDecomposeForSave(pObject, format, version);
    }
    WzResult transformBy(const WzGeMatrix3d& xform, bool rotateHorizontal) override;

    // Two copies of one position: code that moves either, transformBy included, must update the
    // other, or the drawn and the filed point drift apart.
    WzGePoint3d m_arcPoint;        // DXF 10, kept equal to the definition point
    WzGePoint3d m_extLine1Origin;  // DXF 13
    WzGePoint3d m_extLine2Origin;  // DXF 14
    WzGePoint3d m_arcCenter;       // DXF 15
    bool m_isPartial = false;      // DXF 70 of its own section
    double m_arcStartParam = 0.0;  // DXF 40
    double m_arcEndParam = 0.0;    // DXF 41
    bool m_hasLeader = false;      // DXF 71
    WzGePoint3d m_leaderPoint1;    // DXF 16
    WzGePoint3d m_leaderPoint2;    // DXF 17
};

// Has no override for context points, context data or elevation, so the shared record's behaviour
// applies to those calls.
class WzDbRadialDimensionLargeImpl : public WzDbDimensionImpl
{
public:
    std::uint8_t kindCode() const noexcept override { return 9; }
    void decomposeForSave(WzDbObject* pObject, int format, int version) override
    {
        explodeOrDecomposeForSave(pObject, format, version);
    }
    WzResult transformBy(const WzGeMatrix3d& xform, bool rotateHorizontal) override;

    // The same pairing rule as for the arc point: set this together with the definition point.
    WzGePoint3d m_center;          // DXF 10, kept equal to the definition point
    WzGePoint3d m_chordPoint;      // DXF 15
    WzGePoint3d m_centerOverride;  // DXF 13
    WzGePoint3d m_jogPoint;        // DXF 14
    // The files' leader-length slot of this kind: read and dropped, written 0.
    double m_unusedLeaderLength = 0.0;
};
