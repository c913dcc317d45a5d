/*
 * Reads and writes the geographic data object in DWG and DXF and finds it through the model-space
 * block. The four field methods handle the base-class data and the version number, then hand over
 * to a helper for the record layout: one layout for version 1, another shared by versions 2 and 3.
 * The helpers work straight on the impl object. Doubles that are kept pass a finite check and the
 * mesh a consistency check, so a bad value costs a default or the mesh, not the object. A DWG
 * record carries no tags, so reader and writer must make matching calls in the same order; DXF
 * goes by group codes, some of which differ in meaning between the layouts.
 */
#include "database/objects/WzDbGeoData.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/errors/WzError.h"
#include "runtime/errors/WzResultCodes.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"

WZ_DB_DEFINE_MEMBERS(WzDbGeoData, WzDbObject, AcDbGeoData)
WZ_DB_DEFINE_CREATOR(AcDbGeoData, &WzDbGeoData::pseudoConstructor)

namespace
{
// Turns radians into degrees for one of the two north angles in the trailing block of the DWG
// version 1 record.
constexpr double kGeoPi = 3.14159265358979323846;

// "<georss:point>LAT LON</georss:point>" of a reference point, four
// decimals each.
WzString geoRssTagOf(const WzGePoint3d& reference)
{
    // The fixed text takes 30 characters, which leaves 65 for the two numbers and one for the
    // terminator; snprintf cuts a longer result short and does not overrun. Latitude is y and goes
    // first: the default reference point gives "37.7950 -122.3940" between the tags.
    char text[96];
    std::snprintf(text, sizeof text, "<georss:point>%.4f %.4f</georss:point>", reference.y, reference.x);
    return WzString(text, kCodePageUtf8);
}

// Takes a const object yet gives a writable impl, so the const write methods bind the result to a
// const reference. The cast is unchecked and relies on the constructor taking no other impl type.
WzDbGeoDataImpl* geoImpl(const WzDbGeoData* p) noexcept
{
    return static_cast<WzDbGeoDataImpl*>(WzDbObjectImpl::getImpl(p));
}

// What a read replaces or drops, said through the host services of the
// filer's database.
void geoReport(const WzDbFiler* pFiler, const char16_t* what)
{
    // Without a database or host services the message is lost, but the caller's replacement or
    // drop still happens.
    WzDbDatabase* pDb = pFiler->database();
    if (WzDbHostAppServices* pHost = pDb ? pDb->appServices() : nullptr) pHost->warning(nullptr, WzString(what));
}

// A number read: itself when finite, else the field's default, reported.
double geoFinite(const WzDbFiler* pFiler, double value, double fallback)
{
    if (std::isfinite(value)) return value;
    geoReport(pFiler, u"Geographic data: a number that is not finite was replaced by its default");
    return fallback;
}
WzGePoint3d geoFinite(const WzDbFiler* pFiler, const WzGePoint3d& p, const WzGePoint3d& fallback)
{
    // Each coordinate is judged alone: (NaN, 5, 2) with the fallback (0, 0, 0) becomes (0, 5, 2),
    // with one warning for each bad coordinate.
    return WzGePoint3d(geoFinite(pFiler, p.x, fallback.x), geoFinite(pFiler, p.y, fallback.y),
                       geoFinite(pFiler, p.z, fallback.z));
}
WzGeVector3d geoFinite(const WzDbFiler* pFiler, const WzGeVector3d& v, const WzGeVector3d& fallback)
{
    return WzGeVector3d(geoFinite(pFiler, v.x, fallback.x), geoFinite(pFiler, v.y, fallback.y),
                        geoFinite(pFiler, v.z, fallback.z));
}
WzGePoint2d geoFinite(const WzDbFiler* pFiler, const WzGePoint2d& p)
{
    // Used for mesh points, which have no field default to fall back on, hence zero.
    return WzGePoint2d(geoFinite(pFiler, p.x, 0.0), geoFinite(pFiler, p.y, 0.0));
}
WzGeVector2d geoFinite(const WzDbFiler* pFiler, const WzGeVector2d& v, const WzGeVector2d& fallback)
{
    return WzGeVector2d(geoFinite(pFiler, v.x, fallback.x), geoFinite(pFiler, v.y, fallback.y));
}

// The north angle of the version 1 record: the signed angle that turns the
// north direction onto the y axis, so that turning the y axis back by it
// gives the north direction again, west of north as well as east.
double northAngleOf(const WzGeVector2d& north)
{
    // A zero vector has no direction and counts as due north. The test also catches a y of
    // negative zero, for which atan2 would answer pi or minus pi.
    if (north.x == 0.0 && north.y == 0.0) return 0.0;
    // The x comes first because the angle runs from the y axis, positive towards east: (0, 1)
    // gives 0, (1, 0) gives pi/2 and (-1, 0) gives -pi/2.
    return std::atan2(north.x, north.y);
}
WzGeVector2d northOfAngle(double angle)
{
    // Inverse of northAngleOf up to length: the result is a unit vector, so (0, 2) goes out as
    // angle 0 and comes back as (0, 1).
    return WzGeVector2d(std::sin(angle), std::cos(angle));
}

// The three lists are emptied together, since faces hold indices into the points and mean nothing
// without them.
void clearMesh(WzDbGeoDataImpl& r)
{
    r.m_sourcePoints.setLogicalLength(0);
    r.m_destinationPoints.setLogicalLength(0);
    r.m_faces.setLogicalLength(0);
}

// The mesh holds together: as many destinations as sources, faces naming
// points it has. Otherwise it goes whole, reported.
void checkMesh(const WzDbFiler* pFiler, WzDbGeoDataImpl& r)
{
    // An empty mesh passes, with equal lengths of 0 and no faces. Indices count from zero: with 3
    // point pairs a face {0, 1, 2} holds, while {0, 1, 3} drops the whole mesh, not just that
    // face.
    bool whole = r.m_sourcePoints.length() == r.m_destinationPoints.length();
    // Widened to signed 64 bits so that the comparison below stays signed for an index read from
    // the file.
    const std::int64_t points = std::int64_t(r.m_sourcePoints.length());
    for (const WzDbGeoDataImpl::Face& face : r.m_faces)
        for (const std::int32_t index : face.index)
            if (index < 0 || index >= points) whole = false;
    if (whole) return;
    clearMesh(r);
    geoReport(pFiler, u"Geographic data: a mesh that does not hold together was dropped");
}

// The mesh of a DWG record: its point count and pairs, its face count and
// faces; each count checked against the bits left before the lists grow.
void readDwgMesh(WzDbDwgFiler* pFiler, WzDbGeoDataImpl& r)
{
    // The lists grow by append, so a mesh already in the object would otherwise stay in front of
    // the one being read.
    clearMesh(r);
    // The count is tested before anything is appended: with 2560 bits left, at most 10 pairs pass.
    // A refusal leaves by exception, not by a result code, and the fields read before it keep
    // their new values.
    const std::int32_t points = pFiler->readInt32();
    // A pair of 2D points takes four raw doubles.
    if (points < 0 || std::uint64_t(points) > pFiler->bitsLeft() / 256) throw WzError(eObjectImproperlyRead);
    for (std::int32_t i = 0; i < points; ++i)
    {
        // Source and destination alternate pair by pair, so the two lists come out equally long
        // here and the closing check can only fail on a face index.
        r.m_sourcePoints.append(geoFinite(pFiler, pFiler->readPoint2d()));
        r.m_destinationPoints.append(geoFinite(pFiler, pFiler->readPoint2d()));
    }
    // The remaining bits are asked for again after the points, so this limit counts only what the
    // points have left: 60 bits allow at most 10 faces.
    const std::int32_t faces = pFiler->readInt32();
    // Three bit longs take six bits at least.
    if (faces < 0 || std::uint64_t(faces) > pFiler->bitsLeft() / 6) throw WzError(eObjectImproperlyRead);
    for (std::int32_t i = 0; i < faces; ++i)
    {
        WzDbGeoDataImpl::Face face;
        for (std::int32_t& index : face.index) index = pFiler->readInt32();
        r.m_faces.append(face);
    }
    checkMesh(pFiler, r);
}

void writeDwgMesh(WzDbDwgFiler* pFiler, const WzDbGeoDataImpl& r)
{
    // The source count stands for both lists.
    pFiler->writeInt32(std::int32_t(r.m_sourcePoints.length()));
    for (std::uint32_t i = 0; i < r.m_sourcePoints.length(); ++i)
    {
        pFiler->writePoint2d(r.m_sourcePoints[i]);
        // A missing destination is written as the origin. Skipping it would leave fewer points
        // than the count announces, and the reader would take the following data for points.
        pFiler->writePoint2d(i < r.m_destinationPoints.length() ? r.m_destinationPoints[i] : WzGePoint2d());
    }
    pFiler->writeInt32(std::int32_t(r.m_faces.length()));
    for (const WzDbGeoDataImpl::Face& face : r.m_faces)
        for (const std::int32_t index : face.index) pFiler->writeInt32(index);
}

void readDwgVersion1(WzDbDwgFiler* pFiler, WzDbGeoDataImpl& r)
{
    // A freshly built impl supplies the fallbacks, so the member initializers stay the one place
    // where these defaults are stated.
    const WzDbGeoDataImpl defaults;
    r.m_referencePoint = geoFinite(pFiler, pFiler->readPoint3d(), defaults.m_referencePoint);
    // This layout has a single units value, which serves both directions.
    r.m_horizontalUnits = r.m_verticalUnits = pFiler->readInt32();
    r.m_designPoint = geoFinite(pFiler, pFiler->readPoint3d(), defaults.m_designPoint);
    // Read and dropped, as are the other bare reads in this function: the value is not kept, but
    // the filer has to move past it or the fields after it would be misread.
    pFiler->readPoint3d();
    r.m_upDirection = geoFinite(pFiler, pFiler->readVector3d(), defaults.m_upDirection);
    // An angle that is not finite becomes 0, which gives (0, 1), the same as the default north
    // direction.
    r.m_northDirection = northOfAngle(geoFinite(pFiler, pFiler->readDouble(), 0.0));
    pFiler->readPoint3d();
    r.m_coordinateSystemDefinition = pFiler->readString();
    r.m_geoRssTag = pFiler->readString();
    r.m_horizontalUnitScale = r.m_verticalUnitScale = geoFinite(pFiler, pFiler->readDouble(), 1.0);
    pFiler->readString();
    pFiler->readString();
    r.m_observationFromTag = pFiler->readString();
    r.m_observationToTag = pFiler->readString();
    r.m_observationCoverageTag = pFiler->readString();
    readDwgMesh(pFiler, r);
    // The flag tells whether the trailing block follows. Without it the record ends here, and the
    // estimation fields keep the values they had before the read.
    if (!pFiler->readBool()) return;
    // The ten reads from here to the scale estimation method match, type for type, what
    // writeDwgVersion1 puts there. The last two are the north angle once more, already taken from
    // the main part.
    pFiler->readBool();
    pFiler->readPoint2d();
    pFiler->readPoint2d();
    pFiler->readInt32();
    pFiler->readInt32();
    pFiler->readPoint2d();
    pFiler->readPoint2d();
    pFiler->readBool();
    pFiler->readDouble();
    pFiler->readDouble();
    r.m_scaleEstimationMethod = pFiler->readInt32();
    r.m_userScaleFactor = geoFinite(pFiler, pFiler->readDouble(), defaults.m_userScaleFactor);
    r.m_seaLevelCorrection = pFiler->readBool();
    r.m_seaLevelElevation = geoFinite(pFiler, pFiler->readDouble(), 0.0);
    r.m_coordinateProjectionRadius = geoFinite(pFiler, pFiler->readDouble(), 0.0);
}

void writeDwgVersion1(WzDbDwgFiler* pFiler, const WzDbGeoDataImpl& r)
{
    // Worked out once, as this layout holds the angle three times: once in the main part and twice
    // in the trailing block.
    const double north = northAngleOf(r.m_northDirection);
    pFiler->writePoint3d(r.m_referencePoint);
    // Only the horizontal units have a place in this layout, and further down only the horizontal
    // scale. Horizontal units 6 with vertical units 2 therefore come back as 6 and 6.
    pFiler->writeInt32(r.m_horizontalUnits);
    pFiler->writePoint3d(r.m_designPoint);
    // A constant holding the place of a point that the reader drops; the same goes for the (1, 1,
    // 1) after the north angle.
    pFiler->writePoint3d(WzGePoint3d(0.0, 0.0, 0.0));
    pFiler->writeVector3d(r.m_upDirection);
    pFiler->writeDouble(north);
    pFiler->writePoint3d(WzGePoint3d(1.0, 1.0, 1.0));
    pFiler->writeString(r.m_coordinateSystemDefinition);
    pFiler->writeString(r.m_geoRssTag);
    pFiler->writeDouble(r.m_horizontalUnitScale);
    pFiler->writeString(WzString());
    pFiler->writeString(WzString());
    pFiler->writeString(r.m_observationFromTag);
    pFiler->writeString(r.m_observationToTag);
    pFiler->writeString(r.m_observationCoverageTag);
    writeDwgMesh(pFiler, r);
    // Announces the trailing block, without which the reader stops before the estimation values.
    pFiler->writeBool(true);
    pFiler->writeBool(false);
    // Here y comes before x, unlike in the main part: the default reference point gives (37.795,
    // -122.394). The z is left out.
    const WzGePoint2d swapped(r.m_referencePoint.y, r.m_referencePoint.x);
    pFiler->writePoint2d(swapped);
    pFiler->writePoint2d(swapped);
    pFiler->writeInt32(0);
    pFiler->writeInt32(0);
    pFiler->writePoint2d(WzGePoint2d());
    pFiler->writePoint2d(WzGePoint2d());
    pFiler->writeBool(false);
    // The same angle in degrees, then in radians: pi/2 goes out as 90 and then as 1.5708.
    pFiler->writeDouble(north / kGeoPi * 180.0);
    pFiler->writeDouble(north);
    pFiler->writeInt32(r.m_scaleEstimationMethod);
    pFiler->writeDouble(r.m_userScaleFactor);
    pFiler->writeBool(r.m_seaLevelCorrection);
    pFiler->writeDouble(r.m_seaLevelElevation);
    pFiler->writeDouble(r.m_coordinateProjectionRadius);
}

void readDwgVersion2(WzDbDwgFiler* pFiler, WzDbGeoDataImpl& r)
{
    const WzDbGeoDataImpl defaults;
    // The design point precedes the reference point here; version 1 has them the other way round.
    r.m_designPoint = geoFinite(pFiler, pFiler->readPoint3d(), defaults.m_designPoint);
    r.m_referencePoint = geoFinite(pFiler, pFiler->readPoint3d(), defaults.m_referencePoint);
    r.m_horizontalUnitScale = geoFinite(pFiler, pFiler->readDouble(), 1.0);
    r.m_horizontalUnits = pFiler->readInt32();
    r.m_verticalUnitScale = geoFinite(pFiler, pFiler->readDouble(), 1.0);
    r.m_verticalUnits = pFiler->readInt32();
    r.m_upDirection = geoFinite(pFiler, pFiler->readVector3d(), defaults.m_upDirection);
    // North is held as a vector in this layout and is taken with the length it has.
    r.m_northDirection = geoFinite(pFiler, pFiler->readVector2d(), defaults.m_northDirection);
    r.m_scaleEstimationMethod = pFiler->readInt32();
    r.m_userScaleFactor = geoFinite(pFiler, pFiler->readDouble(), 1.0);
    r.m_seaLevelCorrection = pFiler->readBool();
    r.m_seaLevelElevation = geoFinite(pFiler, pFiler->readDouble(), 0.0);
    r.m_coordinateProjectionRadius = geoFinite(pFiler, pFiler->readDouble(), 0.0);
    r.m_coordinateSystemDefinition = pFiler->readString();
    r.m_geoRssTag = pFiler->readString();
    r.m_observationFromTag = pFiler->readString();
    r.m_observationToTag = pFiler->readString();
    r.m_observationCoverageTag = pFiler->readString();
    // The mesh comes last, and no trailing block follows as in version 1.
    readDwgMesh(pFiler, r);
}

// Serves versions 2 and 3 alike; the version number, host block and coordinate type have already
// been written by writeDwgFields.
void writeDwgVersion2(WzDbDwgFiler* pFiler, const WzDbGeoDataImpl& r)
{
    pFiler->writePoint3d(r.m_designPoint);
    pFiler->writePoint3d(r.m_referencePoint);
    pFiler->writeDouble(r.m_horizontalUnitScale);
    pFiler->writeInt32(r.m_horizontalUnits);
    pFiler->writeDouble(r.m_verticalUnitScale);
    pFiler->writeInt32(r.m_verticalUnits);
    pFiler->writeVector3d(r.m_upDirection);
    pFiler->writeVector2d(r.m_northDirection);
    pFiler->writeInt32(r.m_scaleEstimationMethod);
    pFiler->writeDouble(r.m_userScaleFactor);
    pFiler->writeBool(r.m_seaLevelCorrection);
    pFiler->writeDouble(r.m_seaLevelElevation);
    pFiler->writeDouble(r.m_coordinateProjectionRadius);
    pFiler->writeString(r.m_coordinateSystemDefinition);
    pFiler->writeString(r.m_geoRssTag);
    pFiler->writeString(r.m_observationFromTag);
    pFiler->writeString(r.m_observationToTag);
    pFiler->writeString(r.m_observationCoverageTag);
    writeDwgMesh(pFiler, r);
}

// The object version a filer writes: 1 below code 28, 2 for codes 28 and
// 29, 3 after.
std::int32_t geoVersionFor(int fileVersion)
{
    // This governs writing only. The readers go by the version number in the record and accept 1,
    // 2 or 3 whatever the file's version code.
    if (before(fileVersion, WzDwgVersion::R2010)) return 1;
    return since(fileVersion, WzDwgVersion::R2013) ? 3 : 2;
}

// The groups every version reads alike; false for another code.
bool readCommonGroup(WzDbDxfFiler* pFiler, int code, WzDbGeoDataImpl& r)
{
    const WzDbGeoDataImpl defaults;
    switch (code)
    {
    case 330: r.m_hostBlockId = pFiler->readObjectId(); return true;
    case 70: r.m_designCoordinateType = pFiler->readInt16(); return true;
    case 10: r.m_designPoint = geoFinite(pFiler, pFiler->readPoint3d(), defaults.m_designPoint); return true;
    case 210: r.m_upDirection = geoFinite(pFiler, pFiler->readVector3d(), defaults.m_upDirection); return true;
    // The counts only announce what follows: the lists grow as it comes.
    case 93:
    case 96: pFiler->readInt32(); return true;
    case 97:
    {
        // Group 97 opens a new face; its other two indices stay 0 until 98 and 99 fill them.
        WzDbGeoDataImpl::Face face;
        face.index[0] = pFiler->readInt32();
        r.m_faces.append(face);
        return true;
    }
    case 98:
    case 99:
    {
        // The value is read even when no face is open, and then dropped. Otherwise it goes to the
        // latest face: code 98 to index 1, code 99 to index 2.
        const std::int32_t index = pFiler->readInt32();
        if (!r.m_faces.isEmpty()) r.m_faces[r.m_faces.length() - 1].index[code - 97] = index;
        return true;
    }
    case 302: r.m_geoRssTag = pFiler->readStringValue(); return true;
    case 305: r.m_observationFromTag = pFiler->readStringValue(); return true;
    case 306: r.m_observationToTag = pFiler->readStringValue(); return true;
    case 307: r.m_observationCoverageTag = pFiler->readStringValue(); return true;
    // The value has not been read at this point, so the caller can still read it as the type its
    // own layout gives the code.
    default: return false;
    }
}

// The estimation values both loops keep; false for another code.
bool readEstimationGroup(WzDbDxfFiler* pFiler, int code, WzDbGeoDataImpl& r)
{
    // The version 2 loop offers every code not taken as common, while the version 1 loop comes
    // here only inside its trailing block and ignores these codes elsewhere.
    switch (code)
    {
    case 95: r.m_scaleEstimationMethod = pFiler->readInt32(); return true;
    case 141: r.m_userScaleFactor = geoFinite(pFiler, pFiler->readDouble(), 1.0); return true;
    case 294: r.m_seaLevelCorrection = pFiler->readBool(); return true;
    case 142: r.m_seaLevelElevation = geoFinite(pFiler, pFiler->readDouble(), 0.0); return true;
    case 143: r.m_coordinateProjectionRadius = geoFinite(pFiler, pFiler->readDouble(), 0.0); return true;
    default: return false;
    }
}

WzGePoint2d readDxfPoint2d(WzDbDxfFiler* pFiler) { return geoFinite(pFiler, pFiler->readPoint2d()); }

void readDxfVersion2(WzDbDxfFiler* pFiler, WzDbGeoDataImpl& r)
{
    const WzDbGeoDataImpl defaults;
    // Gathers the leading pieces of a long definition until group 301 brings the last one.
    WzString pending;
    while (!pFiler->isAtEndOfData())
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) break;
        // The order matters through the short circuit: the second reader is asked only when the
        // first has left the value unread. A code taken by either never reaches the switch.
        if (readCommonGroup(pFiler, code, r) || readEstimationGroup(pFiler, code, r)) continue;
        switch (code)
        {
        case 11: r.m_referencePoint = geoFinite(pFiler, pFiler->readPoint3d(), defaults.m_referencePoint); break;
        case 12: r.m_northDirection = geoFinite(pFiler, pFiler->readVector2d(), defaults.m_northDirection); break;
        // Codes 13 and 14 are source and destination here, whereas version 1 uses 12 and 13. The
        // lists grow independently, so their lengths are compared only after the loop.
        case 13: r.m_sourcePoints.append(readDxfPoint2d(pFiler)); break;
        case 14: r.m_destinationPoints.append(readDxfPoint2d(pFiler)); break;
        case 40: r.m_horizontalUnitScale = geoFinite(pFiler, pFiler->readDouble(), 1.0); break;
        case 41: r.m_verticalUnitScale = geoFinite(pFiler, pFiler->readDouble(), 1.0); break;
        // Replaces just the height of the reference point, so if group 11 is also present the
        // later of the two decides z.
        case 42: r.m_referencePoint.z = geoFinite(pFiler, pFiler->readDouble(), defaults.m_referencePoint.z); break;
        case 91: r.m_horizontalUnits = pFiler->readInt32(); break;
        case 92: r.m_verticalUnits = pFiler->readInt32(); break;
        case 303: pending += pFiler->readStringValue(); break;
        case 301:
            // A definition of 600 characters arrives as two 303 groups of 250 and a 301 with the
            // last 100. Without a 301 the gathered pieces are not stored.
            r.m_coordinateSystemDefinition = pending + pFiler->readStringValue();
            // Emptied so that a second 301 would not begin with pieces already used.
            pending = WzString();
            break;
        default: break;
        }
    }
}

void readDxfVersion1(WzDbDxfFiler* pFiler, WzDbGeoDataImpl& r)
{
    const WzDbGeoDataImpl defaults;
    while (!pFiler->isAtEndOfData())
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) break;
        if (readCommonGroup(pFiler, code, r)) continue;
        switch (code)
        {
        // Code 12 is a mesh source point here but the north direction in version 2, and 13 is a
        // destination here but a source there. The two loops cannot be merged without keeping them
        // apart.
        case 12: r.m_sourcePoints.append(readDxfPoint2d(pFiler)); break;
        case 13: r.m_destinationPoints.append(readDxfPoint2d(pFiler)); break;
        // The reference point comes as three single numbers, each falling back to its own default
        // coordinate.
        case 40: r.m_referencePoint.x = geoFinite(pFiler, pFiler->readDouble(), defaults.m_referencePoint.x); break;
        case 41: r.m_referencePoint.y = geoFinite(pFiler, pFiler->readDouble(), defaults.m_referencePoint.y); break;
        case 42: r.m_referencePoint.z = geoFinite(pFiler, pFiler->readDouble(), defaults.m_referencePoint.z); break;
        case 46:
            r.m_horizontalUnitScale = r.m_verticalUnitScale = geoFinite(pFiler, pFiler->readDouble(), 1.0);
            break;
        // The value goes straight into sine and cosine, so it is taken as radians.
        case 52: r.m_northDirection = northOfAngle(geoFinite(pFiler, pFiler->readAngle(), 0.0)); break;
        case 91: r.m_horizontalUnits = r.m_verticalUnits = pFiler->readInt32(); break;
        case 301: r.m_coordinateSystemDefinition = pFiler->readStringValue(); break;
        // The block opens on the code alone; its text is not compared with the one the writer puts
        // there.
        case 3:
            // The trailing block up to its closing group 4, of which the
            // estimation values are kept.
            while (!pFiler->isAtEndOfData())
            {
                // Code -1 leaves only this inner loop, and the outer loop then tests for the end
                // again. A block without a group 4 runs on to the end of the data.
                const int inner = pFiler->nextGroupCode();
                if (inner == -1) break;
                if (inner == 4) break;
                // The result is ignored on purpose of the block's layout: codes other than the
                // estimation values, such as the second 93, are simply passed over.
                readEstimationGroup(pFiler, inner, r);
            }
            break;
        default: break;
        }
    }
}

void writeDxfVersion1(WzDbDxfFiler* pFiler, const WzDbGeoDataImpl& r)
{
    const double north = northAngleOf(r.m_northDirection);
    // The version has to be the first group after the subclass marker, since readDxfFields refuses
    // data that starts with another code.
    pFiler->writeInt32(90, 1);
    pFiler->writeInt16(70, r.m_designCoordinateType);
    pFiler->writeObjectId(330, r.m_hostBlockId);
    pFiler->writeDouble(40, r.m_referencePoint.x);
    pFiler->writeDouble(41, r.m_referencePoint.y);
    pFiler->writeDouble(42, r.m_referencePoint.z);
    // As in the DWG version 1 record, only the horizontal units and scale are written, and the
    // reader gives them to the vertical fields too.
    pFiler->writeInt32(91, r.m_horizontalUnits);
    pFiler->writePoint3d(10, r.m_designPoint);
    // Constant groups like this one, 43 to 45, 303 and 304 have no case in the version 1 reader,
    // which ignores them.
    pFiler->writePoint3d(11, WzGePoint3d(0.0, 0.0, 0.0));
    pFiler->writeVector3d(210, r.m_upDirection);
    pFiler->writeAngle(52, north);
    for (const int code : {43, 44, 45}) pFiler->writeDouble(code, 1.0);
    pFiler->writeString(301, r.m_coordinateSystemDefinition);
    pFiler->writeString(302, r.m_geoRssTag);
    pFiler->writeDouble(46, r.m_horizontalUnitScale);
    pFiler->writeString(303, WzString());
    pFiler->writeString(304, WzString());
    pFiler->writeString(305, r.m_observationFromTag);
    pFiler->writeString(306, r.m_observationToTag);
    pFiler->writeString(307, r.m_observationCoverageTag);
    pFiler->writeInt32(93, std::int32_t(r.m_sourcePoints.length()));
    for (std::uint32_t i = 0; i < r.m_sourcePoints.length(); ++i)
    {
        pFiler->writePoint2d(12, r.m_sourcePoints[i]);
        // Keeps the pairs complete when a destination is missing; otherwise the two lists would
        // come back with different lengths and the mesh would be dropped.
        pFiler->writePoint2d(13, i < r.m_destinationPoints.length() ? r.m_destinationPoints[i] : WzGePoint2d());
    }
    pFiler->writeInt32(96, std::int32_t(r.m_faces.length()));
    for (const WzDbGeoDataImpl::Face& face : r.m_faces)
        for (int i = 0; i < 3; ++i) pFiler->writeInt32(97 + i, face.index[i]);
    // Group 3 opens the trailing block and group 4 closes it; the estimation values must stay
    // between them, because the version 1 reader looks for them nowhere else.
    pFiler->writeString(3, WzString(u"CIVIL3D_DATA_BEGIN"));
    pFiler->writeBool(292, false);
    const WzGePoint2d swapped(r.m_referencePoint.y, r.m_referencePoint.x);
    pFiler->writePoint2d(14, swapped);
    pFiler->writePoint2d(15, swapped);
    pFiler->writeInt32(93, 0);
    pFiler->writeInt32(94, 0);
    pFiler->writeBool(293, false);
    pFiler->writePoint2d(16, WzGePoint2d());
    pFiler->writePoint2d(17, WzGePoint2d());
    // The same angle twice: 54 through the angle writer, 140 as a plain double in radians.
    pFiler->writeAngle(54, north);
    pFiler->writeDouble(140, north);
    pFiler->writeInt32(95, r.m_scaleEstimationMethod);
    pFiler->writeDouble(141, r.m_userScaleFactor);
    pFiler->writeBool(294, r.m_seaLevelCorrection);
    pFiler->writeDouble(142, r.m_seaLevelElevation);
    pFiler->writeDouble(143, r.m_coordinateProjectionRadius);
    pFiler->writeString(4, WzString(u"CIVIL3D_DATA_END"));
}

void writeDxfVersion2(WzDbDxfFiler* pFiler, const WzDbGeoDataImpl& r, std::int32_t version)
{
    // The caller passes 2 or 3, and apart from this number the body does not depend on it.
    pFiler->writeInt32(90, version);
    pFiler->writeObjectId(330, r.m_hostBlockId);
    pFiler->writeInt16(70, r.m_designCoordinateType);
    pFiler->writePoint3d(10, r.m_designPoint);
    pFiler->writePoint3d(11, r.m_referencePoint);
    pFiler->writeDouble(40, r.m_horizontalUnitScale);
    pFiler->writeInt32(91, r.m_horizontalUnits);
    pFiler->writeDouble(41, r.m_verticalUnitScale);
    pFiler->writeInt32(92, r.m_verticalUnits);
    pFiler->writeVector3d(210, r.m_upDirection);
    pFiler->writeVector2d(12, r.m_northDirection);
    pFiler->writeInt32(95, r.m_scaleEstimationMethod);
    pFiler->writeDouble(141, r.m_userScaleFactor);
    pFiler->writeBool(294, r.m_seaLevelCorrection);
    pFiler->writeDouble(142, r.m_seaLevelElevation);
    pFiler->writeDouble(143, r.m_coordinateProjectionRadius);
    // A long definition goes in pieces of 250 characters from files of
    // code 30 on, the last piece in 301.
    const WzString& text = r.m_coordinateSystemDefinition;
    // Characters already sent in 303 groups; it stays 0 when the text is not split.
    int start = 0;
    // The loop stops once 250 characters or fewer remain, so the last piece is never empty after a
    // split: 500 characters give one 303 group and a 301 with 250.
    if (text.getLength() > 250 && since(pFiler->fileVersion(), WzDwgVersion::R2013))
        for (; text.getLength() - start > 250; start += 250) pFiler->writeString(303, text.mid(start, 250));
    // This group is written even for an empty definition, and it must follow the 303 pieces, since
    // the reader joins them when it meets 301.
    pFiler->writeString(301, start == 0 ? text : text.mid(start));
    pFiler->writeString(302, r.m_geoRssTag);
    pFiler->writeString(305, r.m_observationFromTag);
    pFiler->writeString(306, r.m_observationToTag);
    pFiler->writeString(307, r.m_observationCoverageTag);
    pFiler->writeInt32(93, std::int32_t(r.m_sourcePoints.length()));
    for (std::uint32_t i = 0; i < r.m_sourcePoints.length(); ++i)
    {
        pFiler->writePoint2d(13, r.m_sourcePoints[i]);
        pFiler->writePoint2d(14, i < r.m_destinationPoints.length() ? r.m_destinationPoints[i] : WzGePoint2d());
    }
    pFiler->writeInt32(96, std::int32_t(r.m_faces.length()));
    for (const WzDbGeoDataImpl::Face& face : r.m_faces)
        for (int i = 0; i < 3; ++i) pFiler->writeInt32(97 + i, face.index[i]);
}

const char16_t kGeoMarker[] = u"AcDbGeoData";
} // namespace

// The tag is built from the default reference point, which is ready because m_referencePoint is
// declared before m_geoRssTag; swapping the two declarations would use it before it is set.
// Reading another reference point does not rebuild the tag, which is read as a field of its own.
WzDbGeoDataImpl::WzDbGeoDataImpl() : m_geoRssTag(geoRssTagOf(m_referencePoint)) {}

WzDbGeoData::WzDbGeoData(WzDbGeoDataImpl* pImpl) noexcept : WzDbObject(pImpl) {}

WzSmartPtr<WzDbGeoData> WzDbGeoData::createObject() { return wzCreateObjectWithImpl<WzDbGeoData, WzDbGeoDataImpl>(); }

WzRxObjectPtr WzDbGeoData::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

WzGePoint3d WzDbGeoData::designPoint() const
{
    return static_cast<const WzDbGeoDataImpl*>(requireReadOpen())->m_designPoint;
}

WzResult WzDbGeoData::readDwgFields(WzDbDwgFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbObject::readDwgFields(pFiler);
    if (result != eOk) return result;
    WzDbGeoDataImpl& r = *geoImpl(this);
    // The version, host block and coordinate type lie ahead of the part that differs by layout. An
    // unknown version is refused only after the other two have been stored in the impl.
    const std::int32_t version = pFiler->readInt32();
    r.m_hostBlockId = pFiler->readSoftPointerId();
    r.m_designCoordinateType = pFiler->readInt16();
    if (version == 1)
        readDwgVersion1(pFiler, r);
    else if (version == 2 || version == 3)
        readDwgVersion2(pFiler, r);
    else
        return eMakeMeProxy;
    return eOk;
}

void WzDbGeoData::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    requireReadOpen();
    WzDbObject::writeDwgFields(pFiler);
    const WzDbGeoDataImpl& r = *geoImpl(this);
    // The version follows the file being written, not the one the object was read with: an object
    // read as version 3 goes out as version 1 to a file below code 28 and loses its separate
    // vertical units and scale.
    const std::int32_t version = geoVersionFor(pFiler->fileVersion());
    pFiler->writeInt32(version);
    pFiler->writeSoftPointerId(r.m_hostBlockId);
    pFiler->writeInt16(r.m_designCoordinateType);
    if (version == 1)
        writeDwgVersion1(pFiler, r);
    else
        writeDwgVersion2(pFiler, r);
}

WzResult WzDbGeoData::readDxfFields(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbObject::readDxfFields(pFiler);
    if (result != eOk) return result;
    if (!pFiler->atSubclassData(WzString(kGeoMarker))) return eMakeMeProxy;
    WzDbGeoDataImpl& r = *geoImpl(this);
    // The DXF loops append group by group and do not clear the lists themselves, so it is done
    // once here, before the first group.
    clearMesh(r);
    // The version must be known before any other group, because codes such as 12, 13, 40 and 41
    // depend on it.
    if (pFiler->nextGroupCode() != 90) return eInvalidGroupCode;
    const std::int32_t version = pFiler->readInt32();
    if (version == 1)
        readDxfVersion1(pFiler, r);
    else if (version == 2 || version == 3)
        readDxfVersion2(pFiler, r);
    else
        return eMakeMeProxy;
    // Checked only once the whole record is in, since points and faces arrive as separate groups
    // and a face may come before the points it names.
    checkMesh(pFiler, r);
    return eOk;
}

void WzDbGeoData::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    requireReadOpen();
    WzDbObject::writeDxfFields(pFiler);
    pFiler->writeSubclassMarker(WzString(kGeoMarker));
    const WzDbGeoDataImpl& r = *geoImpl(this);
    const std::int32_t version = geoVersionFor(pFiler->fileVersion());
    if (version == 1)
        writeDxfVersion1(pFiler, r);
    else
        writeDxfVersion2(pFiler, r, version);
}

WzResult geoDataObjectId(WzDbDatabase* pDb, WzDbObjectId& id)
{
    // Cleared first, so that each early return below leaves the caller with a null id and not an
    // old one.
    id = WzDbObjectId();
    if (!pDb) return eNoDatabase;
    const WzDbObjectId blockId = pDb->modelSpaceBlockId();
    if (blockId.isNull()) return eKeyNotFound;
    const WzDbObjectPtr pBlock = blockId.open(WzDb::kForRead);
    if (!pBlock) return eKeyNotFound;
    // If the extension dictionary does not open, the pointer is null and the cast gives null as
    // well, so this ends in the same result as an object of another class.
    const WzDbObjectPtr pObject = pBlock->extensionDictionaryId().open(WzDb::kForRead);
    const auto* pDict = dynamic_cast<const WzDbDictionary*>(pObject.get());
    if (!pDict) return eKeyNotFound;
    WzResult status = eOk;
    // A missing entry is not tested for here: getAt reports it through the status, which is passed
    // on as it stands.
    id = pDict->getAt(WzString(u"ACAD_GEOGRAPHICDATA"), &status);
    return status;
}
