// The geographic position marker: its notes text, drawing, transform,
// extents, defaults and its DWG and DXF forms.

#include "database/entities/WzDbGeoPositionMarker.h"

#include <cmath>

#include "database/curves/WzDbCurveFiling.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/entities/WzDbGeoPositionMarkerImpl.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiGeometry.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzGiViewport.h"
#include "gi/WzGiWorldDraw.h"
#include "runtime/values/WzCmEntityColor.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

using wzcurves::readable;

// Draws, transforms and files a map marker made of a circle with a cross, an optional notes text
// with leader and frame, and a pin drawn per viewport. Filing goes through a working copy: the
// marker's values are copied into a GeoMarkerFiled, the field rows read into it, and the marker
// takes the values back once the whole read has succeeded. Writing builds the same copy and runs
// the same rows over it. The copy shares the notes text with the marker by smart pointer, so code
// that needs another attachment on the text sets it for one scope and puts it back. Drawing and
// moving keep the text, circle and pin tied to the one marker position.
WZ_DB_DEFINE_MEMBERS(WzDbGeoPositionMarker, WzDbEntity, AcDbGeoPositionMarker)
WZ_DB_DEFINE_CREATOR(AcDbGeoPositionMarker, &WzDbGeoPositionMarker::pseudoConstructor)

namespace
{
// The cast is unchecked and the open state is not tested here, so a method that needs the object
// open for writing calls requireWriteOpen before it uses the record.
WzDbGeoPositionMarkerImpl* markerRecord(const WzDbObject* p)
{
    return static_cast<WzDbGeoPositionMarkerImpl*>(WzDbObjectImpl::getImpl(p));
}

// The notes text carries the marker's alignment while it is filed or drawn;
// its own attachment comes back afterwards.
class MarkerTextAlignment
{
public:
    // Alignments run from 0 to 8 and attachments from 1 to 9, so alignment 4 puts attachment 5 on
    // the text for the life of this object.
    MarkerTextAlignment(WzDbMText* pText, std::int32_t alignment) : m_pText(pText)
    {
        // A null text or an alignment outside the range leaves m_changed false, and the destructor
        // then touches nothing.
        if (!m_pText || alignment < 0 || alignment > 8) return;
        m_saved = m_pText->attachment();
        // When the text already has the wanted attachment it is not written at all, neither here
        // nor on the way out.
        if (m_saved == alignment + 1) return;
        m_pText->setAttachment(alignment + 1);
        m_changed = true;
    }
    ~MarkerTextAlignment()
    {
        // Runs on every way out of the scope, exceptions included, so a const write or a draw
        // leaves the shared text as it found it.
        if (m_changed) m_pText->setAttachment(m_saved);
    }
    // A copy would put the attachment back a second time, possibly while another scope still
    // relies on the changed one.
    MarkerTextAlignment(const MarkerTextAlignment&) = delete;
    MarkerTextAlignment& operator=(const MarkerTextAlignment&) = delete;

private:
    WzDbMText* m_pText;
    int m_saved = 1;
    bool m_changed = false;
};

// A new notes text that belongs to the marker's drawing (it is never in the
// drawing itself).
WzSmartPtr<WzDbMText> newNotesText(WzDbDatabase* pDb)
{
    WzSmartPtr<WzDbMText> pText = WzDbMText::createObject();
    // Only the database pointer is set and the text is not appended anywhere; with a null pDb the
    // text stays without a database.
    if (pDb) WzDbObjectImpl::getImpl(pText.get())->m_pDatabase = pDb;
    return pText;
}

// The rotation that takes the world z axis to the marker's normal, about the
// marker's position.
WzGeMatrix3d markerOrientation(const WzGeVector3d& normal, const WzGePoint3d& position)
{
    const WzGeVector3d z(0.0, 0.0, 1.0);
    // Parallel and opposite normals are handled first because their cross product with z has no
    // length and so gives no rotation axis. Opposite normals take a half turn about x instead.
    if (normal.isEqualTo(z)) return WzGeMatrix3d();
    if (normal.isEqualTo(-z)) return WzGeMatrix3d::rotation(M_PI, WzGeVector3d(1.0, 0.0, 0.0), position);
    // For a normal of (1, 0, 0) the angle is 90 degrees and the axis is z cross x, which is the y
    // axis.
    return WzGeMatrix3d::rotation(z.angleTo(normal), z.crossProduct(normal).normal(), position);
}

// The pin's needle (11 rows of 2) and head (13 x 13), made once.
struct MarkerPinTables
{
    WzGePoint3d needle[22];
    WzGePoint3d head[169];
    MarkerPinTables()
    {
        // Each step of 36 degrees gives one bottom and one top point of a tube of radius 0.05. Row
        // 10 is at 360 degrees and repeats row 0, which closes the tube.
        for (int i = 0; i <= 10; ++i)
        {
            const double a = i * 36.0 * M_PI / 180.0;
            needle[2 * i] = WzGePoint3d(0.05 * std::cos(a), 0.05 * std::sin(a), 0.0);
            needle[2 * i + 1] = WzGePoint3d(0.05 * std::cos(a), 0.05 * std::sin(a), 0.75);
        }
        // i runs from pole to pole in steps of 15 degrees and j once around in steps of 30, with
        // column 12 repeating column 0 to close the seam. The sphere has radius 0.25 and its
        // centre at z 0.75, where the needle ends, so the whole pin is 1 unit high.
        for (int i = 0; i <= 12; ++i)
            for (int j = 0; j <= 12; ++j)
            {
                const double p = i * M_PI / 12.0, q = j * 2.0 * M_PI / 12.0;
                head[i * 13 + j] = WzGePoint3d(0.25 * std::sin(p) * std::cos(q), 0.25 * std::sin(p) * std::sin(q),
                                               0.25 * std::cos(p) + 0.75);
            }
    }
};
const MarkerPinTables& markerPin()
{
    // Built on the first call; C++ makes the initialisation of a local static thread-safe, and the
    // tables are constant from then on.
    static const MarkerPinTables tables;
    return tables;
}

// The marker's values as the files hold them; the marker takes them only
// when the whole record read.
struct GeoMarkerFiled
{
    const WzDbObjectImpl* pImpl = nullptr;
    const WzDbObjectImpl* filedObject() const noexcept { return pImpl; }

    std::int32_t m_filedLong = 0;
    WzGePoint3d m_markerPosition;
    double m_markerRadius = 6.0;
    WzString m_notes;
    double m_landingGap = 0.1;
    bool m_frameText = false;
    std::uint8_t m_filedByte = 0;
    WzSmartPtr<WzDbMText> m_notesText;
    std::int32_t m_textAlignment = 0;
    WzDbDatabase* m_pDatabase = nullptr;
    // What a DXF read ends with once its groups came: eOk, or why the
    // marker does not take them.
    WzResult m_dxfResult = eOk;
};

// Starting from the marker's present values means that a field the read does not reach keeps what
// the marker had. The notes text is shared here, not cloned.
GeoMarkerFiled filedMarkerValues(const WzDbGeoPositionMarkerImpl* p)
{
    GeoMarkerFiled r;
    r.pImpl = p;
    r.m_filedLong = p->m_filedLong;
    r.m_markerPosition = p->m_markerPosition;
    r.m_markerRadius = p->m_markerRadius;
    r.m_notes = p->m_notes;
    r.m_landingGap = p->m_landingGap;
    // Only the frame bit is taken out of the flags; the other flag bits are not part of the filed
    // values.
    r.m_frameText = (p->m_markerFlags & WzDbGeoPositionMarkerImpl::kFrameText) != 0;
    r.m_filedByte = p->m_filedByte;
    r.m_notesText = p->m_notesText;
    r.m_textAlignment = p->m_textAlignment;
    r.m_pDatabase = p->m_pDatabase;
    return r;
}

// Called after a read has fully succeeded. The database pointer and the DXF result stay behind, as
// they serve the read alone.
void takeFiledMarkerValues(WzDbGeoPositionMarkerImpl* p, const GeoMarkerFiled& r)
{
    p->m_filedLong = r.m_filedLong;
    p->m_markerPosition = r.m_markerPosition;
    p->m_markerRadius = r.m_markerRadius;
    p->m_notes = r.m_notes;
    p->m_landingGap = r.m_landingGap;
    // Sets or clears the one bit, so kNormalFromText survives a read.
    if (r.m_frameText)
        p->m_markerFlags |= WzDbGeoPositionMarkerImpl::kFrameText;
    else
        p->m_markerFlags &= ~WzDbGeoPositionMarkerImpl::kFrameText;
    p->m_filedByte = r.m_filedByte;
    // Replaces the marker's pointer; the text it held before was not altered by the read, because
    // the readers fill a new text.
    p->m_notesText = r.m_notesText;
    p->m_textAlignment = r.m_textAlignment;
}

// The inverse of the step in MarkerTextAlignment: attachment 1 gives 0 and attachment 9 gives 8.
// Without a text the answer is 0.
std::int32_t alignmentOf(const WzDbMText* pText) { return pText ? pText->attachment() - 1 : 0; }

// The presence bit and the notes text's own fields.
struct GeoMarkerNotesText
{
    static WzResult readDwg(WzDbDwgFiler* pFiler, GeoMarkerFiled& r)
    {
        // Clears the pointer in the working copy only, so a text that is absent from the record
        // ends up absent from the marker, while a failed read leaves the marker's own text in
        // place.
        r.m_notesText = nullptr;
        if (!pFiler->readBool()) return eOk;
        // The marker's database comes first; the filer's stands in while the marker has none.
        WzSmartPtr<WzDbMText> pText = newNotesText(r.m_pDatabase ? r.m_pDatabase : pFiler->database());
        const WzResult result = pText->readOwnDwgFields(pFiler);
        if (result != eOk) return result;
        // The attachment just read decides the alignment and replaces whatever value the working
        // copy held.
        r.m_textAlignment = alignmentOf(pText.get());
        r.m_notesText = pText;
        return eOk;
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const GeoMarkerFiled& r)
    {
        pFiler->writeBool(r.m_notesText != nullptr);
        if (!r.m_notesText) return;
        // The text is the marker's own, not a copy, so the attachment changed for writing has to
        // be put back when this scope ends.
        const MarkerTextAlignment alignment(r.m_notesText.get(), r.m_textAlignment);
        r.m_notesText->writeOwnDwgFields(pFiler);
    }
    // DXF: the presence as 290, then the text as an embedded object. The
    // numbers are checked before the text is read.
    static bool readDxf(WzDbDxfFiler* pFiler, int code, GeoMarkerFiled& r)
    {
        // False means the group is not this row's. Once the code is 290 the answer is true even on
        // failure, and the reason travels in m_dxfResult, which readDxfFields examines after the
        // groups.
        if (code != 290) return false;
        const bool withText = pFiler->readBool();
        if (!wzcurves::isFinite(r.m_markerPosition) || !std::isfinite(r.m_markerRadius) ||
            !std::isfinite(r.m_landingGap))
        {
            r.m_dxfResult = eObjectImproperlyRead;
            return true;
        }
        r.m_notesText = nullptr;
        if (!withText) return true;
        // A presence flag without the embedded object after it cannot be read as a marker, so the
        // result asks for a proxy.
        if (!pFiler->atEmbeddedObjectStart())
        {
            r.m_dxfResult = eMakeMeProxy;
            return true;
        }
        WzSmartPtr<WzDbMText> pText = newNotesText(r.m_pDatabase ? r.m_pDatabase : pFiler->database());
        // Defaults go in before the groups are read, so that what the file gives replaces them and
        // not the other way round.
        if (r.m_pDatabase) pText->applyDatabaseDefaults(r.m_pDatabase);
        r.m_dxfResult = pText->readOwnDxfFields(pFiler);
        // On failure the new text is dropped and the working copy stays without one; the error
        // then keeps the marker from taking the copy.
        if (r.m_dxfResult != eOk) return true;
        r.m_textAlignment = alignmentOf(pText.get());
        r.m_notesText = pText;
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const GeoMarkerFiled& r)
    {
        // The presence flag is written even when false, and the embedded object follows it only
        // when there is a text, the order in which readDxf expects them.
        pFiler->writeBool(290, r.m_notesText != nullptr);
        if (!r.m_notesText) return;
        pFiler->writeEmbeddedObjectStart();
        const MarkerTextAlignment alignment(r.m_notesText.get(), r.m_textAlignment);
        r.m_notesText->writeOwnDxfFields(pFiler);
    }
};

// These two names steer the include that follows: the row type to define and the table to build it
// from. The DWG and DXF methods below all pass GeoMarkerFieldRows, so a change to the table
// changes both formats.
#define WZ_ROWS GeoMarkerFieldRows
#define WZ_ROWS_TABLE "database/entities/WzDbGeoPositionMarker.fields.def"
#include "database/filing/WzDbFieldRows.inc"

const char16_t* const kGeoMarkerSubclass = u"AcDbGeoPositionMarker";
} // namespace

WzDbGeoPositionMarker::WzDbGeoPositionMarker(WzDbGeoPositionMarkerImpl* pImpl) noexcept : WzDbEntity(pImpl) {}
WzSmartPtr<WzDbGeoPositionMarker> WzDbGeoPositionMarker::createObject()
{
    return wzCreateObjectWithImpl<WzDbGeoPositionMarker, WzDbGeoPositionMarkerImpl>();
}
WzRxObjectPtr WzDbGeoPositionMarker::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

double WzDbGeoPositionMarker::circleRadius() const { return readable<WzDbGeoPositionMarkerImpl>(this)->m_markerRadius; }
WzGePoint3d WzDbGeoPositionMarker::position() const
{
    return readable<WzDbGeoPositionMarkerImpl>(this)->m_markerPosition;
}
double WzDbGeoPositionMarker::landingGap() const { return readable<WzDbGeoPositionMarkerImpl>(this)->m_landingGap; }
WzString WzDbGeoPositionMarker::notes() const { return readable<WzDbGeoPositionMarkerImpl>(this)->m_notes; }
bool WzDbGeoPositionMarker::enableFrameText() const
{
    return (readable<WzDbGeoPositionMarkerImpl>(this)->m_markerFlags & WzDbGeoPositionMarkerImpl::kFrameText) != 0;
}

// Moves the text by the same offset as the marker: from (1, 1, 0) to (4, 1, 0) both shift by (3,
// 0, 0). The text goes first because its transform can fail, and the position is then still the
// old one.
WzResult WzDbGeoPositionMarker::moveTo(const WzGePoint3d& position)
{
    requireWriteOpen();
    WzDbGeoPositionMarkerImpl* p = markerRecord(this);
    if (p->m_notesText)
    {
        const WzResult result =
            p->m_notesText->transformBy(WzGeMatrix3d::translation(position - p->m_markerPosition));
        if (result != eOk) return result;
    }
    p->m_markerPosition = position;
    return eOk;
}

// The text's normal counts only while there is a text and kNormalFromText is set; otherwise the
// marker faces along world z.
WzGeVector3d WzDbGeoPositionMarker::markerNormal() const
{
    const WzDbGeoPositionMarkerImpl* p = readable<WzDbGeoPositionMarkerImpl>(this);
    if (p->m_notesText && (p->m_markerFlags & WzDbGeoPositionMarkerImpl::kNormalFromText))
        return p->m_notesText->normal();
    return WzGeVector3d(0.0, 0.0, 1.0);
}

// Returns a clone, so changes the caller makes to it do not reach the marker; null when the marker
// has no text.
WzSmartPtr<WzDbMText> WzDbGeoPositionMarker::copyOfNotesText() const
{
    const WzDbGeoPositionMarkerImpl* p = readable<WzDbGeoPositionMarkerImpl>(this);
    if (!p->m_notesText) return nullptr;
    WzSmartPtr<WzDbMText> pCopy = checkedCast<WzDbMText>(p->m_notesText->cloneObject().get());
    pCopy->setVisibility(0);
    return pCopy;
}

WzResult WzDbGeoPositionMarker::replaceNotesText(const WzDbMText* pText)
{
    requireWriteOpen();
    WzDbGeoPositionMarkerImpl* p = markerRecord(this);
    if (!pText)
    {
        // Dropping the text leaves the stored alignment unchanged.
        p->m_notesText = nullptr;
        return eOk;
    }
    WzSmartPtr<WzDbMText> pCopy = checkedCast<WzDbMText>(pText->cloneObject().get());
    // A clone that already belongs to a database keeps it; only one without any is given the
    // marker's.
    if (p->m_pDatabase && !pCopy->database()) WzDbObjectImpl::getImpl(pCopy.get())->m_pDatabase = p->m_pDatabase;
    // The copy is drawn with its own attachment.
    p->m_textAlignment = alignmentOf(pCopy.get());
    p->m_notesText = pCopy;
    return eOk;
}

// --- drawing

bool WzDbGeoPositionMarker::subWorldDraw(WzGiWorldDraw* pWd)
{
    const WzDbGeoPositionMarkerImpl* p = readable<WzDbGeoPositionMarkerImpl>(this);
    const WzGeVector3d normal = markerNormal();
    const double r = p->m_markerRadius;
    // By the usual worldDraw convention, false asks for a further drawing per viewport, which is
    // where subViewportDraw adds the pin. The standard display answers true and so does without
    // it.
    const bool done = pWd->regenType() == kWzGiStandardDisplay;
    // The comparisons are written negated so that NaN fails them too. An infinite radius passes
    // the first test and is caught by isfinite. Such a marker draws nothing and answers true.
    if (!(std::fabs(r) > 1e-10) || !(normal.length() > 0.0) || !wzcurves::isFinite(p->m_markerPosition) ||
        !std::isfinite(r))
        return true;
    const WzGePoint3d& c = p->m_markerPosition;
    WzGiWorldGeometry& geometry = pWd->geometry();
    pWd->subEntityTraits().setFillType(2);
    geometry.circle(c, r, normal);
    const WzGeMatrix3d orientation = markerOrientation(normal, c);
    // Points 0 and 1 form one bar and points 2 and 3 the other. They are laid out in the world xy
    // plane and then turned into the circle's plane.
    WzGePoint3d cross[4] = {c + WzGeVector3d(0.0, r, 0.0), c - WzGeVector3d(0.0, r, 0.0),
                            c + WzGeVector3d(r, 0.0, 0.0), c - WzGeVector3d(r, 0.0, 0.0)};
    for (WzGePoint3d& point : cross) point.transformBy(orientation);
    geometry.polyline(2, cross, nullptr, -1);
    geometry.polyline(2, cross + 2, nullptr, -1);
    if (!p->m_notesText) return done;

    WzDbMText* pText = p->m_notesText.get();
    // Must come before the bounding points are asked for, since the attachment decides where the
    // text lies, and must last until the text has been drawn.
    const MarkerTextAlignment alignment(pText, p->m_textAlignment);
    WzArray<WzGePoint3d> corners;
    // The landing gap is passed for both directions, so the frame and the leader keep that
    // distance from the text.
    pText->getActualBoundingPoints(corners, p->m_landingGap, p->m_landingGap);
    if (corners.length() == 4)
    {
        // Top left, top right, bottom right, bottom left and back.
        const WzGePoint3d frame[5] = {corners[0], corners[1], corners[3], corners[2], corners[0]};
        WzGePoint3d mid;
        double best = 0.0;
        for (int i = 0; i < 4; ++i)
        {
            const WzGePoint3d m = frame[i] + (frame[i + 1] - frame[i]) * 0.5;
            const double d = m.distanceTo(c);
            // The first edge is taken unconditionally because best starts at 0. With equal
            // distances the later edge wins.
            if (i == 0 || d <= best) best = d, mid = m;
        }
        // The circle's point nearest to the midpoint.
        const WzGeVector3d n = normal.normal();
        WzGeVector3d toward = mid - c;
        // Removes the part along the normal, so the direction lies in the circle's plane even when
        // the text is above or below it.
        toward -= n * toward.dotProduct(n);
        // A midpoint on the circle's axis gives no direction to normalise, and the leader is then
        // left out.
        if (toward.length() > 1e-12)
        {
            const WzGePoint3d leader[2] = {c + toward.normal() * std::fabs(r), mid};
            geometry.polyline(2, leader, nullptr, -1);
        }
        geometry.draw(pText);
        if (p->m_markerFlags & WzDbGeoPositionMarkerImpl::kFrameText) geometry.polyline(5, frame, nullptr, -1);
    }
    else
        geometry.draw(pText);
    return done;
}

void WzDbGeoPositionMarker::subViewportDraw(WzGiViewportDraw* pVd)
{
    const WzDbGeoPositionMarkerImpl* p = readable<WzDbGeoPositionMarkerImpl>(this);
    // The pin is drawn only in a context bound to the marker's own database.
    if (!pVd->context() || pVd->context()->database() != database()) return;
    if (!wzcurves::isFinite(p->m_markerPosition)) return;
    WzGePoint2d lowerLeft, upperRight;
    pVd->viewport().viewCorners(lowerLeft, upperRight);
    // Ties the pin to the view and not to the drawing: a view of 100 by 50 gives s = 2, and the
    // pin, 1 unit high in its tables, is 2 units high, 1/25 of the shorter side at any zoom.
    const double s = std::fmin(std::fabs(upperRight.x - lowerLeft.x), std::fabs(upperRight.y - lowerLeft.y)) / 25.0;
    if (!std::isfinite(s) || !(s > 0.0)) return;
    // Applied from right to left: the pin is scaled at the origin, moved to the marker, then
    // turned about the marker's position. Scaling after the move would shift the pin away from the
    // marker.
    const WzGeMatrix3d model = markerOrientation(markerNormal(), p->m_markerPosition) *
                               WzGeMatrix3d::translation(p->m_markerPosition - WzGePoint3d::kOrigin) *
                               WzGeMatrix3d().setToScaling(s);
    WzGiViewportGeometry& geometry = pVd->geometry();
    WzGiSubEntityTraits& traits = pVd->subEntityTraits();
    // Needs the matching pop below; a return added between the two would leave the transform on
    // the stack.
    geometry.pushModelTransform(model);
    traits.setTrueColor(WzCmEntityColor(0xC2C8C8C8u));
    traits.setFillType(1);
    geometry.mesh(11, 2, markerPin().needle);
    traits.setTrueColor(WzCmEntityColor(0xC2FFFF00u));
    geometry.mesh(13, 13, markerPin().head);
    geometry.popModelTransform();
}

WzResult WzDbGeoPositionMarker::subTransformBy(const WzGeMatrix3d& xform)
{
    requireWriteOpen(true, true);
    WzDbGeoPositionMarkerImpl* p = markerRecord(this);
    // New values are worked out in locals and checked before anything is stored. A scale of 2
    // takes a radius of 6 to 12 and a gap of 0.1 to 0.2.
    WzGePoint3d position = p->m_markerPosition;
    position.transformBy(xform);
    const double s = xform.scale();
    // A scale that takes the sizes past the largest number is refused too.
    const double radius = p->m_markerRadius * s, gap = p->m_landingGap * s;
    if (!wzcurves::isFinite(position) || !std::isfinite(radius) || !std::isfinite(gap)) return eInvalidInput;
    if (p->m_notesText)
    {
        // The last step that can refuse, so it comes before the marker's own fields change; a
        // refusal leaves position, radius and gap as they were.
        const WzResult result = p->m_notesText->transformBy(xform);
        if (result != eOk) return result;
    }
    p->m_markerPosition = position;
    p->m_landingGap = gap;
    p->m_markerRadius = radius;
    transformXData(this, xform);
    return eOk;
}

WzResult WzDbGeoPositionMarker::subGetGeomExtents(WzGeExtents3d& extents) const
{
    const WzDbGeoPositionMarkerImpl* p = readable<WzDbGeoPositionMarkerImpl>(this);
    extents = WzGeExtents3d();
    // The text's extents are taken first, into an empty box, and the circle's corners are added to
    // them. For a centre of (10, 10, 0) and a radius of 6 the corners are (4, 4, 0) and (16, 16,
    // 0).
    if (p->m_notesText)
    {
        const WzResult result = p->m_notesText->getGeomExtents(extents);
        if (result != eOk) return result;
    }
    const WzGeVector3d half(p->m_markerRadius, p->m_markerRadius, 0.0);
    extents.addPoint(p->m_markerPosition - half);
    extents.addPoint(p->m_markerPosition + half);
    return eOk;
}

void WzDbGeoPositionMarker::subSetDatabaseDefaults(WzDbDatabase* pDb, bool doSubents)
{
    WzDbEntity::subSetDatabaseDefaults(pDb, doSubents);
    // The database passed in wins over the marker's own; with neither, eNoDatabase is thrown,
    // after the base class has run.
    WzDbDatabase* pTarget = pDb ? pDb : database();
    if (!pTarget) throw WzError(eNoDatabase);
    WzDbGeoPositionMarkerImpl* p = markerRecord(this);
    const double v = pTarget->getGEOMARKPOSITIONSIZE();
    // A value that is not finite leaves both radius and gap alone. A value of 2 gives radius 2 and
    // gap 1; a value of 0 keeps the radius and sets the gap to 0.
    if (!std::isfinite(v)) return;
    if (v > 0.0) p->m_markerRadius = v;
    p->m_landingGap = v * 0.5;
}

void WzDbGeoPositionMarker::subClose()
{
    WzDbDatabase* pDb = database();
    // Applies to a marker closed for the first time after creation, not to one that is erased or
    // comes from a file being read. From then on markerNormal answers world z, and the text takes
    // over the marker's entity properties.
    if ((!pDb || !pDb->isReadingFile()) && !isErased() && isNewlyCreated())
    {
        WzDbGeoPositionMarkerImpl* p = markerRecord(this);
        p->m_markerFlags &= ~WzDbGeoPositionMarkerImpl::kNormalFromText;
        if (p->m_notesText) p->m_notesText->copyPropertiesFrom(this);
    }
    WzDbEntity::subClose();
}

// --- filing

WzResult WzDbGeoPositionMarker::readDwgFields(WzDbDwgFiler* pFiler)
{
    requireWriteOpen(true, true);
    // The base class part comes first in the record. It is already stored when the marker's own
    // rows fail; only the marker's values are held back until they have all been read.
    const WzResult result = WzDbEntity::readDwgFields(pFiler);
    if (result != eOk) return result;
    WzDbGeoPositionMarkerImpl* p = markerRecord(this);
    GeoMarkerFiled r = filedMarkerValues(p);
    const WzResult read = wzfields::readDwgRows(pFiler, r, GeoMarkerFieldRows{});
    if (read != eOk) return read;
    takeFiledMarkerValues(p, r);
    return eOk;
}

void WzDbGeoPositionMarker::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    requireReadOpen();
    WzDbEntity::writeDwgFields(pFiler);
    wzfields::writeDwgTable(pFiler, filedMarkerValues(markerRecord(this)), GeoMarkerFieldRows{});
}

WzResult WzDbGeoPositionMarker::readDxfFields(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbEntity::readDxfFields(pFiler);
    if (result != eOk) return result;
    WzDbGeoPositionMarkerImpl* p = markerRecord(this);
    // Without the marker's subclass data the object cannot be rebuilt, and the caller is told to
    // keep it as a proxy.
    if (!pFiler->atSubclassData(WzString(kGeoMarkerSubclass))) return eMakeMeProxy;
    GeoMarkerFiled r = filedMarkerValues(p);
    // Two separate failures: groups that do not fit the rows give a proxy here, while the result
    // left by the notes text row is examined next. Both returns come before the marker takes
    // anything.
    if (!wzfields::readDxfInOrder(pFiler, r, GeoMarkerFieldRows{})) return eMakeMeProxy;
    if (r.m_dxfResult != eOk) return r.m_dxfResult;
    takeFiledMarkerValues(p, r);
    return eOk;
}

void WzDbGeoPositionMarker::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    WzDbEntity::writeDxfFields(pFiler);
    // Has to precede the rows and carry the same name that readDxfFields looks for.
    pFiler->writeSubclassMarker(WzString(kGeoMarkerSubclass));
    wzfields::writeDxfTable(pFiler, filedMarkerValues(readable<WzDbGeoPositionMarkerImpl>(this)), GeoMarkerFieldRows{});
}

void WzDbGeoPositionMarkerImpl::decomposeForSave(WzDbObject* pEntity, int format, int version)
{
    WzDbEntityImpl::decomposeForSave(pEntity, format, version);
    // From R13 on the marker is saved as itself; for earlier versions it is exploded into its
    // owner.
    if (since(version, WzDwgVersion::R13)) return;
    auto* pMarker = dynamic_cast<WzDbGeoPositionMarker*>(pEntity);
    if (!pMarker) return;
    // 153 leaves the marker as it is: a drawing without an explode collector.
    static_cast<void>(explodeEntityIntoOwner(pMarker, version));
}
