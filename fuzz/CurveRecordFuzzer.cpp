// Feeds arbitrary bytes as the DWG record of a curve entity (line, circle,
// arc, ellipse, point, lightweight polyline, spline, 2D and 3D polylines,
// their vertices, SEQEND, block references with their attributes, array
// inserts and OLE frames), from its common entity data on, then uses what was
// read: curve queries, transforms, drawing, and a write and read back through
// the copy filer. Two object records go the same way: the annotation scale
// (SCALE) and the base of the per-scale context data (choices 12 and 13), and
// the per-scale data of annotative block references (choice 21), multiline
// texts and attributes, leaders, tolerance frames, hatches (scale and view)
// and dimensions (choices 22 to 31). Multiline text (choice 34) must read a
// finite location and height. The nine dimension kinds (choices 35 to
// 43) also give their block transform and resolve a variable. The hatch
// (choice 44; bit 0x08 of the second byte reads it through an id filer).
// Choices 45 to 52: 3D faces, solids, traces, polyface meshes with their
// vertices and face records, polygon meshes and their vertices.
// Choices 53 to 56: leaders, tolerance frames, dimension associations and
// multilines.
// Choices 57 to 60: tables (the version byte picks the older inline-cell
// layout below code 28, the newer one from 28 on).
// Choices 61 and 62: text along an arc (drawn and laid out) and cameras (a
// copy-filer record carries the camera's view record).
// Choices 63 to 66: multiline text read as choice 34, then laid out as
// vertical text (flow top to bottom; by style; top to bottom in a width of a
// tenth of the height; top to bottom at exactly spacing): its size and box
// corners must be finite.
// Choices 97 and 98: multiline text read as choice 34, then exploded into
// single-line texts at finite places (97), or converted for saving in the
// record's version (98): a finite location afterwards.
// Choice 105: polygons with loops (drawn, exploded).
// Choices 106 to 109 and 114 to 118: the nine dimension kinds read as choices
// 35 to 43, then given an override group, extended variables and a
// round-trip record made of the input bytes and taken through the load-time
// conversion of a file version and format the bytes pick. Choices 119 to
// 125: the first seven kinds the same way through every resolver, the
// presence tests, both style operations, the removal of an override and the
// save-time conversion. The effective style never throws.
// Choices 110 to 113: multileaders read as choice 33, then (110) loaded with
// a round-trip xrecord chain made from the input bytes, (111) moved by each
// move type with the landing switch, (112) mirrored, copied transformed and
// laid out again, (113) asked for every part a marker names and closed
// through the layout of every record.
// Choices 74 to 76: one boundary edge or polyline loop (line, arc, ellipse,
// spline or segment chain, by the first record byte) read into a geometry
// object from the record's DWG bits (74), from DXF groups made of byte
// pairs (75, the code from a table, the value from the next byte) or from
// round-trip items (76, 1040, 1070 and 1071 by byte), then written and read
// back the same way: a read that succeeds gives finite points.
// Choices 99 to 102: geographic position markers (with their notes text),
// the complex entity of drawing views, their notify lists and view splines.
// Choices 67 to 72: raster images, wipeouts, image definitions and their reactors, spatial
// filters and OLE frames.
// Choices 81 to 84: 3-point and 2-line angular, ordinate and arc-length
// dimensions, whose block is then built by their recomputor from the
// default style (outside any drawing).
// Choices 85 to 88: a line, an arc, a lightweight polyline or an ellipse read
// as the crossing entity of the breaks of a dimension line and a dimension
// arc, with a manual break between two of its read points: finite pieces, a
// bounded count.
// Single-line text, attributes and attribute definitions (choices 18 to 20)
// also align, measure their bounding points and transform, mirrored too, and
// give a transformed copy. Choices 89 to 92 (polyface mesh, polygon mesh,
// lightweight polyline, ellipse) explode by drawing. Layout of an input: one byte choosing the version code (19
// to 33; up to 23 the owned vertices come as first/last links, later as an id
// list; its top bit adds 64 to the class), one byte choosing the class (low
// three bits, plus bits 0x20, 0x40 and 0x80 for the classes after the seventh) and the filer kind (bit 0x10: copy, else
// file), then the record's bytes. A record read without error must give
// finite geometry.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <type_traits>

#include "fuzz/FuzzDwgStream.h"
#include "fuzz/FuzzGroupValues.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/hatch/HatchXDataFiler.h"
#include "database/hatch/WzDbHatchBoundaryFiling.h"
#include "geometry/curves/WzGeCircArc2d.h"
#include "geometry/curves/WzGeEllipArc2d.h"
#include "geometry/curves/WzGeLinearEnt2d.h"
#include "geometry/curves/WzGePolyline2d.h"
#include "geometry/nurbs/WzGeNurbCurve2d.h"
#include "render/explode/WzGiExplodeCollector.h"
#include "database/annotation/WzDbBlkRefObjectContextData.h"
#include "database/annotation/WzDbDimensionObjectContextData.h"
#include "database/annotation/WzDbFcfObjectContextData.h"
#include "database/annotation/WzDbHatchContextData.h"
#include "database/annotation/WzDbLeaderObjectContextData.h"
#include "database/annotation/WzDbMLeaderObjectContextData.h"
#include "database/annotation/WzDbMTextObjectContextData.h"
#include "geometry/base/WzGeMatrix2d.h"
#include "database/annotation/WzDbObjectContextData.h"
#include "database/annotation/WzDbScale.h"
#include "database/blockref/WzDbBlockReference.h"
#include "database/blockref/WzDbFilteredBlockIterator.h"
#include "database/blockref/WzDbLayerFilter.h"
#include "database/blockref/WzDbLayerIndex.h"
#include "database/blockref/WzDbOle2Frame.h"
#include "database/blockref/WzDbSpatialFilter.h"
#include "database/blockref/WzDbSpatialIndex.h"
#include "database/curves/WzDb2dPolyline.h"
#include "database/curves/WzDb3dPolyline.h"
#include "database/curves/WzDbArc.h"
#include "database/curves/WzDbEllipse.h"
#include "database/curves/WzDbLine.h"
#include "database/curves/WzDbPoint.h"
#include "database/curves/WzDbPolyline.h"
#include "database/curves/WzDbSpline.h"
#include "database/mtext/WzDbMText.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/raster/WzDbRasterImage.h"
#include "database/raster/WzDbRasterImageDef.h"
#include "database/raster/WzDbRasterImageDefReactor.h"
#include "database/raster/WzDbWipeout.h"
#include "database/dimensions/kinds/WzDb2LineAngularDimension.h"
#include "database/dimensions/kinds/WzDb3PointAngularDimension.h"
#include "database/dimensions/kinds/WzDbAlignedDimension.h"
#include "database/dimensions/kinds/WzDbArcDimension.h"
#include "database/dimensions/kinds/WzDbDiametricDimension.h"
#include "database/dimensions/kinds/WzDbOrdinateDimension.h"
#include "database/dimensions/kinds/WzDbRadialDimension.h"
#include "database/dimensions/kinds/WzDbRadialDimensionLarge.h"
#include "database/dimensions/kinds/WzDbRotatedDimension.h"
#include "database/dimensions/WzDbDimStyleTableRecord.h"
#include "database/dimensions/WzDbDimensionImpl.h"
#include "database/dimensions/overrides/WzDimVarOverrides.h"
#include "database/dimrecompute/WzRecomputeDimBlockModule.h"
#include "database/dimrecompute/WzMLeaderBreakRecompute.h"
#include "database/dimrecompute/breaks/WzDimBreakBuilder.h"
#include "database/dimrecompute/recomputors/WzAngularDimRecomputor.h"
#include "database/dimrecompute/recomputors/WzArcDimRecomputor.h"
#include "database/dimrecompute/recomputors/WzOrdinateDimRecomputor.h"
#include "database/hatch/WzDbHatch.h"
#include "database/hatch/WzDbMPolygon.h"
#include "database/leaders/WzDbBreakData.h"
#include "database/leaders/WzDbBreakDataWatcherPE.h"
#include "database/leaders/WzDbDimAssoc.h"
#include "database/leaders/WzDbFcf.h"
#include "database/leaders/WzDbLeader.h"
#include "database/leaders/WzDbMline.h"
#include "database/entities/WzDbGeoPositionMarker.h"
#include "database/meshes/WzDbFace.h"
#include "database/meshes/WzDbPolyFaceMesh.h"
#include "database/meshes/WzDbPolygonMesh.h"
#include "database/meshes/WzDbSolid.h"
#include "database/meshes/WzDbTrace.h"
#include "database/multileader/WzDbMLeader.h"
#include "database/multileader/WzDbMLeaderImpl.h"
#include "database/objectmodel/WzDbSubentityPath.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/scene/WzDbMLeaderStyle.h"
#include "database/registry/WzDbClassTable.h"
#include "database/scene/WzDbCamera.h"
#include "database/registry/WzDbDatabase.h"
#include "database/table/WzDbTable.h"
#include "database/table/WzDbTableImpl.h"
#include "database/text/WzDbArcAlignedText.h"
#include "database/text/WzDbAttribute.h"
#include "database/viewobjects/WzIdComplexEntity.h"
#include "database/viewobjects/WzIdObjectToNotify.h"
#include "database/viewobjects/WzIdViewSpline.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/surfaces/WzGePlane.h"
#include "gi/WzGiDummyDraw.h"
#include "runtime/values/WzDateTime.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

namespace
{
// The drawing of the input being read.
WzDbDatabase* g_pDb = nullptr;

WzDbObjectPtr newRecordObject(int which)
{
    switch (which)
    {
    case 44: return WzDbHatch::createObject().get();
    case 89: return WzDbPolyFaceMesh::createObject().get();
    case 90: return WzDbPolygonMesh::createObject().get();
    case 91: return WzDbPolyline::createObject().get();
    case 92: return WzDbEllipse::createObject().get();
    case 93:
    case 95: return WzDbBreakData::createObject().get();
    case 94: return WzDbMLeader::createObject().get();
    case 96: return WzDbBreakPointRef::createObject().get();
    case 105: return WzDbMPolygon::createObject().get();
    case 103: return WzDbLayerFilter::createObject().get();
    case 104: return WzDbWipeout::createObject().get();
    case 126: return WzDbSpatialIndex::createObject().get();
    case 127: return WzDbLayerIndex::createObject().get();
    case 99: return WzDbGeoPositionMarker::createObject().get();
    case 100: return WzIdComplexEntity::createObject().get();
    case 101: return WzIdObjectToNotify::createObject().get();
    case 102: return WzIdViewSpline::createObject().get();
    case 67: return WzDbRasterImage::createObject().get();
    case 68: return WzDbWipeout::createObject().get();
    case 69: return WzDbRasterImageDef::createObject().get();
    case 70: return WzDbRasterImageDefReactor::createObject().get();
    case 71: return WzDbSpatialFilter::createObject().get();
    case 72: return WzDbOle2Frame::createObject().get();
    case 81: return WzDb3PointAngularDimension::createObject().get();
    case 82: return WzDb2LineAngularDimension::createObject().get();
    case 83: return WzDbOrdinateDimension::createObject().get();
    case 84: return WzDbArcDimension::createObject().get();
    case 85: return WzDbLine::createObject().get();
    case 86: return WzDbArc::createObject().get();
    case 87: return WzDbPolyline::createObject().get();
    case 88: return WzDbEllipse::createObject().get();
    case 45: return WzDbFace::createObject().get();
    case 46: return WzDbSolid::createObject().get();
    case 47: return WzDbTrace::createObject().get();
    case 48: return WzDbPolyFaceMesh::createObject().get();
    case 49: return WzDbPolyFaceMeshVertex::createObject().get();
    case 50: return WzDbFaceRecord::createObject().get();
    case 51: return WzDbPolygonMesh::createObject().get();
    case 52: return WzDbPolygonMeshVertex::createObject().get();
    case 53: return WzDbLeader::createObject().get();
    case 54: return WzDbFcf::createObject().get();
    case 55: return WzDbDimAssoc::createObject().get();
    case 56: return WzDbMline::createObject().get();
    case 57:
    case 58:
    case 59:
    case 60:
    case 73: return WzDbTable::createObject().get();
    case 61: return WzDbArcAlignedText::createObject().get();
    case 62: return WzDbCamera::createObject().get();
    case 32: return WzDbMLeaderObjectContextData::createObject().get();
    case 33:
    case 110:
    case 111:
    case 112:
    case 113: return WzDbMLeader::createObject().get();
    case 34:
    case 63:
    case 64:
    case 65:
    case 66:
    case 97:
    case 98: return WzDbMText::createObject().get();
    case 35:
    case 106:
    case 119: return WzDbRotatedDimension::createObject().get();
    case 36:
    case 107:
    case 120: return WzDbAlignedDimension::createObject().get();
    case 37:
    case 108:
    case 121: return WzDb2LineAngularDimension::createObject().get();
    case 38:
    case 109:
    case 122: return WzDbDiametricDimension::createObject().get();
    case 39:
    case 114:
    case 123: return WzDbRadialDimension::createObject().get();
    case 40:
    case 115:
    case 124: return WzDb3PointAngularDimension::createObject().get();
    case 41:
    case 116:
    case 125: return WzDbOrdinateDimension::createObject().get();
    case 42:
    case 117: return WzDbArcDimension::createObject().get();
    case 43:
    case 118: return WzDbRadialDimensionLarge::createObject().get();
    case 21: return WzDbBlkRefObjectContextData::createObject().get();
    case 22: return WzDbMTextObjectContextData::createObject().get();
    case 23: return WzDbMTextAttributeObjectContextData::createObject().get();
    case 24: return WzDbLeaderObjectContextData::createObject().get();
    case 25: return WzDbFcfObjectContextData::createObject().get();
    case 26: return WzDbHatchScaleContextData::createObject().get();
    case 27: return WzDbHatchViewContextData::createObject().get();
    case 28: return WzDbAlignedDimensionObjectContextData::createObject().get();
    case 29: return WzDbDiametricDimensionObjectContextData::createObject().get();
    case 30: return WzDbRadialDimensionLargeObjectContextData::createObject().get();
    case 31: return WzDbOrdinateDimensionObjectContextData::createObject().get();
    case 14: return WzDbBlockReference::createObject().get();
    case 15: return WzDbMInsertBlock::createObject().get();
    case 16: return WzDbEntityPtr(checkedCast<WzDbEntity>(wzDbClassDesc(WzDbClass::AcDbOleFrame)->createObject().get()));
    case 17: return WzDbEntityPtr(checkedCast<WzDbEntity>(wzDbClassDesc(WzDbClass::AcDbSequenceEnd)->createObject().get()));
    case 18: return WzDbText::createObject().get();
    case 19: return WzDbAttribute::createObject().get();
    case 20: return WzDbAttributeDefinition::createObject().get();
    case 12: return WzDbScale::createObject().get();
    case 13: return WzDbAnnotScaleObjectContextData::createObject().get();
    case 7: return WzDb2dPolyline::createObject().get();
    case 8: return WzDb2dVertex::createObject().get();
    case 9: return WzDb3dPolyline::createObject().get();
    case 10: return WzDb3dPolylineVertex::createObject().get();
    case 11: return WzDbEntityPtr(checkedCast<WzDbEntity>(wzDbClassDesc(WzDbClass::AcDbSequenceEnd)->createObject().get()));
    case 0: return WzDbLine::createObject().get();
    case 1: return WzDbCircle::createObject().get();
    case 2: return WzDbArc::createObject().get();
    case 3: return WzDbEllipse::createObject().get();
    case 4: return WzDbPoint::createObject().get();
    case 5: return WzDbPolyline::createObject().get();
    case 6: return WzDbSpline::createObject().get();
    default: return WzDbLine::createObject().get();
    }
}

void requireFinite(const WzGePoint3d& p);

// The text's vertical layout by a flow direction that chooses it.
void layOutVertically(WzDbMText* pText, int which)
{
    pText->setFlowDirection(which == 64 ? 5 : 3);
    if (which == 65 && std::isfinite(pText->textHeight())) pText->setWidth(pText->textHeight() / 10.0);
    if (which == 66) pText->setLineSpacingStyle(2);
    if (!std::isfinite(pText->actualWidth()) || !std::isfinite(pText->actualHeight())) std::abort();
    WzArray<WzGePoint3d> corners;
    pText->getBoundingPoints(corners);
    for (const WzGePoint3d& p : corners) requireFinite(p);
}

void explodeOrConvertMText(WzDbMText* pText, int which, int version)
{
    if (which == 97)
    {
        WzArray<WzRxObjectPtr> pieces;
        pText->explode(pieces);
        for (std::uint32_t i = 0; i < pieces.length(); ++i)
            if (auto* pPiece = dynamic_cast<WzDbText*>(pieces[i].get())) requireFinite(pPiece->position());
        return;
    }
    static_cast<WzDbEntityImpl*>(WzDbObjectImpl::getImpl(pText))->decomposeForSave(pText, 0, version);
    requireFinite(pText->location());
}

// The block of a read arc-kind dimension, built outside the drawing: it
// ends, or throws the geometry steps' error.
void buildArcKindBlock(const WzDbDimension* pDim, int which)
{
    std::unique_ptr<WzDimRecomputor> pRecomputor;
    switch (which)
    {
    case 81: pRecomputor = std::make_unique<Wz3PointAngularDimRecomputor>(); break;
    case 82: pRecomputor = std::make_unique<Wz2LineAngularDimRecomputor>(); break;
    case 83: pRecomputor = std::make_unique<WzOrdinateDimRecomputor>(); break;
    default: pRecomputor = std::make_unique<WzArcDimRecomputor>(); break;
    }
    const WzSmartPtr<WzDbDimStyleTableRecord> pStyle =
        checkedCast<WzDbDimStyleTableRecord>(wzDbClassDesc(WzDbClass::AcDbDimStyleTableRecord)->createObject().get());
    getDimstyleData(pDim, pStyle.get());
    wzSanitizeRebuildStyle(pStyle.get(), false);
    if (std::fabs(pStyle->dimscale()) < 1e-10) pStyle->setDIMSCALE(1.0);
    pRecomputor->getDimParams(pDim, nullptr);
    pRecomputor->database = nullptr;
    pRecomputor->computeMeasurement(pStyle.get());
    WzDimEntityList entities;
    pRecomputor->buildDimBlock(entities, pStyle.get());
}

void requireFinite(const WzGePoint3d& p)
{
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) std::abort();
}

// The read entity breaks a dimension line and a dimension arc; a manual
// break runs between two of its read points.
void breakAcrossReadEntity(const WzDbEntity* pCrossing)
{
    WzDimBreakData data;
    WzDimBreakPointRef crossing;
    crossing.subentPath = {pCrossing->objectId()};
    data.refs.push_back(crossing);
    if (const auto* pCurve = dynamic_cast<const WzDbCurve*>(pCrossing))
    {
        WzDimBreakPointRef manual;
        manual.pointType = 2;
        manual.lineIndex = 3;
        if (pCurve->getStartPoint(manual.breakPoint) == eOk && pCurve->getEndPoint(manual.breakPoint2) == eOk)
            data.refs.push_back(manual);
    }
    const WzDbLinePtr pLine = WzDbLine::createObject();
    pLine->setStartPoint(WzGePoint3d(-5, 0, 0));
    pLine->setEndPoint(WzGePoint3d(5, 0.5, 0));
    const WzSmartPtr<WzDbArc> pArc = WzDbArc::createObject();
    pArc->setRadius(3.0);
    pArc->setStartAngle(5.5);
    pArc->setEndAngle(2.0);
    WzDimBreakBuilder builder(0.25);
    builder.setInput({pLine, pArc}, WzGeMatrix3d::kIdentity, {3, 3});
    builder.breakEntities(data);
    if (builder.outputEntities.size() > 2 * (WzDimBreakBuilder::kMaxIntervals + 1)) std::abort();
    for (const WzSmartPtr<WzDbEntity>& pPiece : builder.outputEntities)
    {
        if (const auto* pPieceLine = dynamic_cast<const WzDbLine*>(pPiece.get()))
        {
            requireFinite(pPieceLine->startPoint());
            requireFinite(pPieceLine->endPoint());
        }
        else if (const auto* pPieceArc = dynamic_cast<const WzDbArc*>(pPiece.get()))
        {
            if (!std::isfinite(pPieceArc->startAngle()) || !std::isfinite(pPieceArc->endAngle())) std::abort();
        }
    }
}

// Choices 93 to 96: break data and multileaders read, their breaks
// recomputed against a few crossing lines, the break data's cycle test
// and static-break transform. Gaps come in start and end pairs, whatever was
// read, and on a leader of finite vertices their points are finite.
void requireFiniteBreaks(const WzDbMLeader* pLeader, bool finiteLeader)
{
    const auto* p = static_cast<const WzDbMLeaderImpl*>(WzDbObjectImpl::getImpl(pLeader));
    const auto check = [&](const WzArray<WzGePoint3d>& starts, const WzArray<WzGePoint3d>& ends) {
        if (starts.length() != ends.length()) std::abort();
        if (!finiteLeader) return;
        for (const WzGePoint3d& q : starts) requireFinite(q);
        for (const WzGePoint3d& q : ends) requireFinite(q);
    };
    for (const WzMLeaderRoot& root : p->m_defaultContext.m_leaderRoots)
    {
        check(root.m_breakStartPoints, root.m_breakEndPoints);
        for (const WzMLeaderLine& line : root.m_leaderLines)
            for (const WzMLeaderLineBreak& b : line.m_breaks) check(b.m_startPoints, b.m_endPoints);
    }
}

WzDbObjectId fuzzLine(const WzGePoint3d& a, const WzGePoint3d& b)
{
    const WzDbLinePtr pLine = WzDbLine::createObject();
    pLine->setStartPoint(a);
    pLine->setEndPoint(b);
    return g_pDb->addObject(pLine.get());
}

// Hangs the break data into the annotation's extension dictionary.
void attachFuzzBreakData(WzDbObject* pAnnotation, WzDbBreakData* pData)
{
    pAnnotation->ensureExtensionDictionary();
    const WzDbObjectPtr pDict = pAnnotation->extensionDictionary().open(WzDb::kForWrite);
    checkedCast<WzDbDictionary>(pDict.get())->setAt(WzString(u"ACAD_BREAKDATA"), pData);
}

WzDbMLeaderPtr fuzzLeader(const WzDbObjectId& style)
{
    WzDbMLeaderPtr p = WzDbMLeader::createObject();
    g_pDb->addObject(p.get());
    auto* m = static_cast<WzDbMLeaderImpl*>(WzDbObjectImpl::getImpl(p.get()));
    m->m_styleId = style;
    WzMLeaderRoot& root = appendRoot(m->m_defaultContext.m_leaderRoots);
    root.m_connectionPoint = WzGePoint3d(10.0, 0.0, 0.0);
    root.m_doglegDirection = WzGeVector3d::kXAxis;
    root.m_landingDistance = 2.0;
    WzMLeaderLine& line = appendLeaderLine(root.m_leaderLines);
    line.m_rootIndex = root.m_index;
    line.m_vertices.append(WzGePoint3d(0.0, 0.0, 0.0));
    line.m_vertices.append(WzGePoint3d(5.0, 3.0, 0.0));
    return p;
}

void useBreakRecords(WzDbObject* pRead, int which, const std::uint8_t* data, std::size_t size)
{
    const WzSmartPtr<WzDbMLeaderStyle> pStyle = WzDbMLeaderStyle::createObject();
    pStyle->setBreakSize(size > 3 ? double(data[3]) / 16.0 : 0.5);
    const WzDbObjectId style = g_pDb->addObject(pStyle.get());
    WzDbMLeaderRecomputePEImpl recompute;
    const std::vector<WzDbObjectId> lines = {fuzzLine({2, -5, 0}, {2, 5, 0}), fuzzLine({-1, 1, 0}, {12, 1, 0}),
                                             fuzzLine({11, -1, 0}, {11, 1, 0})};
    if (which == 94)
    {
        // A multileader read, broken where the lines cross it.
        auto* pLeader = static_cast<WzDbMLeader*>(pRead);
        static_cast<WzDbMLeaderImpl*>(WzDbObjectImpl::getImpl(pLeader))->m_styleId = style;
        const WzSmartPtr<WzDbBreakData> pData = WzDbBreakData::createObject();
        WzArray<WzDbBreakPointRefPtr> refs;
        for (const WzDbObjectId& id : lines)
        {
            const WzDbBreakPointRefPtr pRef = WzDbBreakPointRef::createObject();
            WzDbRefPath path;
            path.ids.append(id);
            pRef->setRefPath(path);
            refs.append(pRef);
        }
        pData->setBreakPointRefs(refs);
        attachFuzzBreakData(pLeader, pData.get());
        recompute.recompute(pLeader);
        requireFiniteBreaks(pLeader, false);
        return;
    }
    if (which == 96)
    {
        auto* pRef = static_cast<WzDbBreakPointRef*>(pRead);
        pRef->setBreakType(WzDbBreakPointRef::kStatic);
        const WzSmartPtr<WzDbBreakData> pData = WzDbBreakData::createObject();
        WzArray<WzDbBreakPointRefPtr> refs;
        refs.append(WzDbBreakPointRefPtr(pRef));
        pData->setBreakPointRefs(refs);
        pData->transformStaticBreaks(WzGeMatrix3d::rotation(0.7, WzGeVector3d::kZAxis, WzGePoint3d(1, 2, 0)));
        return;
    }
    // A break data read, given to a multileader (93) or to a dimension (95).
    auto* pData = static_cast<WzDbBreakData*>(pRead);
    if (which == 93)
    {
        const WzDbMLeaderPtr pLeader = fuzzLeader(style);
        attachFuzzBreakData(pLeader.get(), pData);
        recompute.recompute(pLeader.get());
        requireFiniteBreaks(pLeader.get(), true);
        pLeader->erase();
        return;
    }
    const WzSmartPtr<WzDbRotatedDimension> pDim = WzDbRotatedDimension::createObject();
    pDim->setExtLine2Origin({10, 0, 0});
    pDim->setDimLinePoint({5, 5, 0});
    g_pDb->addObject(pDim.get());
    attachFuzzBreakData(pDim.get(), pData);
    pData->setDimensionId(pDim->objectId());
    WzDbObjectIdArray visited;
    try
    {
        hasBreakCycle(pDim.get(), visited);
    }
    catch (const WzError&)
    {
    }
    if (visited.length() > std::uint32_t(kMaxBreakCycleDepth)) std::abort();
    pDim->transformBy(WzGeMatrix3d::translation(WzGeVector3d(1, 2, 0)));
    for (const WzDbBreakPointRefPtr& pRef : pData->breakPointRefs())
        if (pRef->breakType() == WzDbBreakPointRef::kStatic)
        {
            requireFinite(pRef->point1());
            requireFinite(pRef->point2());
        }
    pDim->erase();
}

// A multileader read draws and answers its extents with finite boxes only:
// its box by query and the one its extents pass reports.
class MLeaderExtentsGeometry : public WzGiDummyWorldGeometry
{
public:
    void setExtents(const WzGeExtents3d& box) override
    {
        requireFinite(box.minPoint());
        requireFinite(box.maxPoint());
    }
};

class MLeaderExtentsDraw : public WzGiDummyCommonDraw<WzGiWorldDraw>
{
public:
    WzGiRegenType regenType() const override { return kWzGiForExtents; }
    WzGiSubEntityTraits& subEntityTraits() const override { return m_traits; }
    WzGiGeometry* rawGeometry() const override { return &m_geometry; }
    WzGiWorldGeometry& geometry() const override { return m_geometry; }

private:
    mutable WzStaticRxObject<WzGiDummySubEntityTraits> m_traits;
    mutable WzStaticRxObject<MLeaderExtentsGeometry> m_geometry;
};

void drawMLeaderForExtents(WzDbMLeader* pLeader)
{
    WzStaticRxObject<MLeaderExtentsDraw> draw;
    pLeader->worldDraw(&draw);
    WzGeExtents3d box;
    if (pLeader->getGeomExtents(box) == eOk && box.isValidExtents())
    {
        requireFinite(box.minPoint());
        requireFinite(box.maxPoint());
    }
}

// A round-trip xrecord chain from the input bytes: each byte pair picks a
// group (section names among them) and its value.
WzResBufPtr mleaderRoundTripChain(const std::uint8_t* data, std::size_t size)
{
    static const char16_t* const kNames[] = {u"ACAD_ROUNDTRIP_2010_MLEADER", u"ACAD_ROUNDTRIP_2012_MLEADER",
                                             u"ROUNDTRIP_MLCONTEXT", u"Leaderline0", u"Leaderline", u"ACAD_LATER",
                                             u"RX", u"LX", u"Q"};
    static const int kCodes[] = {102, 40, 41, 91, 92, 93, 170, 171, 173, 174, 175, 272, 273, 274, 295, 340, 341, 1, 70};
    WzResBufPtr head, tail;
    for (std::size_t i = 0; i + 1 < size && i < 400; i += 2)
    {
        const int code = kCodes[data[i] % (sizeof kCodes / sizeof kCodes[0])];
        const std::uint8_t v = data[i + 1];
        WzResBufPtr item;
        switch (dxfValueTypeOfGroupCode(code))
        {
        case 1:
        case 2: item = WzResBuf::newStringBuffer(code, WzString(kNames[v % (sizeof kNames / sizeof kNames[0])])); break;
        case 3: item = WzResBuf::newBoolBuffer(code, (v & 1) != 0); break;
        case 5: item = WzResBuf::newInt16Buffer(code, std::int16_t(std::int8_t(v))); break;
        case 6: item = WzResBuf::newInt32Buffer(code, std::int32_t(std::int8_t(v))); break;
        case 7:
        {
            const double values[] = {0.0, 1.0, -2.5, 1e300, std::numeric_limits<double>::quiet_NaN(), 0.18};
            item = WzResBuf::newDoubleBuffer(code, values[v % 6]);
            break;
        }
        default:
            item = WzResBuf::newBuffer(code);
            item->setObjectId(g_pDb->textStyleTableId());
            break;
        }
        if (!head)
            head = tail = item;
        else
            tail = tail->insertChain(item.get());
    }
    return head;
}

// Extended data of a dimension from the input bytes: the override group
// "DSTYLE" of application "ACAD" and "ACAD_DSTYLE_" properties, each byte
// pair a group (variables' codes, wrong value kinds, stray brackets among
// them) and its value.
WzResBufPtr dimensionXDataChain(const std::uint8_t* data, std::size_t size)
{
    static const int kVarCodes[] = {40,  41,  42,  43,  44,  45,  46,  47,  48,  71,  72,  73,  74,  75,  76,  77,
                                    78,  79,  140, 141, 142, 143, 144, 145, 146, 147, 148, 170, 171, 172, 173, 174,
                                    175, 176, 177, 178, 179, 270, 271, 272, 273, 274, 275, 276, 277, 278, 279, 280,
                                    281, 282, 283, 284, 285, 286, 287, 288, 289, 290, 291, 292, 297, 340, 341, 342,
                                    343, 344, 345, 346, 347, 371, 372, 5,   6,   7,   390, 69,  0,   -1};
    static const char16_t* const kApps[] = {u"ACAD", u"ACAD_DSTYLE_DIMJAG", u"ACAD_DSTYLE_DIM_TEXT_FILL",
                                            u"ACAD_DSTYLE_DIMFXLON", u"ACAD_DSTYLE_DIMLTYPE", u"ACAD_DSTYLE_DIMEXT1",
                                            u"ACAD_DSTYLE_DIMARC_LENGTH_SYMBOL", u"ACAD_DSTYLE_DIMFLIP_ARROWS"};
    static const char16_t* const kNames[] = {u"DSTYLE", u"_Dot", u"_ClosedBlank", u"", u"{", u"}", u"OBLIQUE"};
    WzResBufPtr head, tail;
    const auto append = [&](WzResBufPtr item) {
        if (!head)
            head = tail = item;
        else
            tail = tail->insertChain(item.get());
    };
    append(WzResBuf::newStringBuffer(1001, WzString(u"ACAD")));
    append(WzResBuf::newStringBuffer(1000, WzString(u"DSTYLE")));
    append(WzResBuf::newStringBuffer(1002, WzString(u"{")));
    for (std::size_t i = 0; i + 1 < size && i < 300; i += 2)
    {
        const std::uint8_t a = data[i], v = data[i + 1];
        const double reals[] = {0.0, 1.0, -2.5, 1e11, std::numeric_limits<double>::quiet_NaN(), 0.18,
                                std::numeric_limits<double>::infinity(), 1e-300};
        switch (a % 8)
        {
        case 0: append(WzResBuf::newStringBuffer(1001, WzString(kApps[v % 8]))); break;
        case 1: append(WzResBuf::newStringBuffer(1002, WzString(v & 1 ? u"}" : u"{"))); break;
        case 2: append(WzResBuf::newStringBuffer(1000, WzString(kNames[v % 7]))); break;
        case 3:
        {
            WzResBufPtr p = WzResBuf::newBuffer(1005);
            p->setObjectId(v & 1 ? g_pDb->textStyleTableId() : WzDbObjectId());
            append(p);
            break;
        }
        default:
        {
            append(WzResBuf::newInt16Buffer(1070, std::int16_t(kVarCodes[(a >> 3) % (sizeof kVarCodes / sizeof kVarCodes[0])])));
            if (a % 8 == 4)
                append(WzResBuf::newDoubleBuffer(1040, reals[v % 8]));
            else if (a % 8 == 5)
                append(WzResBuf::newInt16Buffer(1070, std::int16_t(std::int8_t(v))));
            else if (a % 8 == 6)
                append(WzResBuf::newInt32Buffer(1071, std::int32_t(v) << (v % 25)));
            break;
        }
        }
    }
    return head;
}

// A round-trip record of a dimension from the input bytes.
WzResBufPtr dimensionRoundTripChain(const std::uint8_t* data, std::size_t size)
{
    static const char16_t* const kNames[] = {u"ACAD_STRIKETHROUGH_RT", u"ISDYNAMIC", u"OTHER", u"\\K x \\k"};
    static const int kCodes[] = {102, 40, 1, 340, 70, 102, 40, 1};
    WzResBufPtr head, tail;
    for (std::size_t i = 0; i + 1 < size && i < 64; i += 2)
    {
        const int code = kCodes[data[i] % 8];
        const std::uint8_t v = data[i + 1];
        WzResBufPtr item;
        if (code == 102 || code == 1)
            item = WzResBuf::newStringBuffer(code, WzString(kNames[v % 4]));
        else if (code == 40)
            item = WzResBuf::newDoubleBuffer(code, v & 1 ? std::numeric_limits<double>::quiet_NaN() : double(v));
        else if (code == 70)
            item = WzResBuf::newInt16Buffer(code, std::int16_t(v % 3));
        else
        {
            item = WzResBuf::newBuffer(code);
            // A handle of the drawing's first ones: a table, or nothing.
            item->setObjectId(g_pDb->getObjectId(false, WzDbHandle(1 + v % 20)));
        }
        if (!head)
            head = tail = item;
        else
            tail = tail->insertChain(item.get());
    }
    return head;
}

// Choices 106 to 125 on a dimension read.
void convertDimension(WzDbDimension* pDim, int which, const std::uint8_t* data, std::size_t size)
{
    if (size < 8) return;
    const std::size_t half = (size - 4) / 2;
    if (const WzResBufPtr pXData = dimensionXDataChain(data + 4, half)) pDim->setXData(pXData.get());
    const int format = data[2] & 1;
    // Every release the conversions tell apart, R12 included.
    const int version = 12 + data[3] % 22;
    const auto effective = [&] {
        const WzSmartPtr<WzDbDimStyleTableRecord> pStyle = checkedCast<WzDbDimStyleTableRecord>(
            wzDbClassDesc(WzDbClass::AcDbDimStyleTableRecord)->createObject().get());
        try
        {
            getDimstyleData(pDim, pStyle.get());
        }
        catch (const WzError&)
        {
            std::abort();
        }
        return pStyle;
    };
    auto* pImpl = static_cast<WzDbDimensionImpl*>(WzDbObjectImpl::getImpl(pDim));
    if (which < 119)
    {
        if (const WzResBufPtr pChain = dimensionRoundTripChain(data + 4 + half, size - 4 - half))
            if (const WzDbXrecordPtr pRecord = getOrCreateExtensionXrecord(pDim, WzString(u"ACAD_XREC_ROUNDTRIP"), 1))
                pRecord->setDataChain(pChain.get());
        pImpl->restoreAfterLoad(pDim, format, version);
        effective();
        return;
    }
    const WzSmartPtr<WzDbDimStyleTableRecord> pStyle = effective();
    const bool present[] = {hasDimatfitOverride(pDim), hasDimsoxdOverride(pDim),  hasDimtixOverride(pDim),
                            hasDimtmoveOverride(pDim), hasDimtoflOverride(pDim),  hasDimclrdOverride(pDim),
                            hasDimclrtOverride(pDim),  hasDimgapOverride(pDim),   hasDimscaleOverride(pDim),
                            hasDimtxstyOverride(pDim), hasDimtxtOverride(pDim),   hasDimldrblkOverride(pDim)};
    static_cast<void>(present);
    if (!std::isfinite(pDim->getDimscale()) || !std::isfinite(pDim->getDimtxt())) std::abort();
    removeDimVarOverride(pDim, 40 + data[4] % 360);
    try
    {
        setDimstyleData(pDim->dimensionStyle(), pDim, pStyle.get());
    }
    catch (const WzError&)
    {
        // A style that opens as no dimension style record: nothing written.
    }
    effective();
    pImpl->decomposeForSave(pDim, format, version);
    effective();
}

// The editing steps of choices 110 to 113 on a multileader read.
void editMLeader(WzDbMLeader* pLeader, int which, int version, const std::uint8_t* data, std::size_t size)
{
    auto* p = static_cast<WzDbMLeaderImpl*>(WzDbObjectImpl::getImpl(pLeader));
    switch (which)
    {
    case 110:
    {
        const WzResBufPtr pChain = mleaderRoundTripChain(data, size);
        if (pChain)
            if (const WzDbXrecordPtr pRecord = getOrCreateExtensionXrecord(pLeader, WzString(u"ACAD_XREC_ROUNDTRIP"), 1))
                pRecord->setDataChain(pChain.get());
        p->restoreAfterLoad(pLeader, data[0] & 1, version);
        p->decomposeForSave(pLeader, data[0] & 1, 20 + version % 12);
        break;
    }
    case 111:
        for (int type = 0; type <= 3; ++type) pLeader->moveMLeader(WzGeVector3d(-7.5, 2.0, 1.0), type, (data[0] & 2) != 0);
        p->updateLandingSides(pLeader, p->m_defaultContext, false);
        break;
    case 112:
    {
        const WzGeMatrix3d mirror = WzGeMatrix3d::mirroring(WzGePoint3d(3, 0, 0));
        WzSmartPtr<WzDbEntity> pCopy;
        pLeader->getTransformedCopy(mirror, pCopy);
        pLeader->transformBy(WzGeMatrix3d().setToMirroring(WzGePlane(WzGePoint3d(1, 0, 0), WzGeVector3d(1, 0, 0))));
        p->recomputeLayout(pLeader, p->m_defaultContext, 0);
        p->m_defaultContext.setScale(0.5, pLeader);
        break;
    }
    default:
    {
        const std::int64_t markers[] = {1, 2, 5001, 5002, 10001, 10002, 15001, 15002, 15003, 15004, 15005};
        for (const std::int64_t marker : markers)
        {
            const WzSmartPtr<WzDbEntity> pPart = pLeader->getSubentity(WzDbSubentityPath(WzDbObjectId(), WzDbSubentityId(5, marker)));
            if (pPart)
            {
                WzGeExtents3d box;
                pPart->getGeomExtents(box);
            }
        }
        WzGePoint3d point;
        pLeader->connectionPoint(WzGeVector3d(1, 0, 0), point);
        p->recomputeLayouts(pLeader);
        break;
    }
    }
}

void explodeByDrawing(WzDbEntity* pEntity)
{
    WzArray<WzRxObjectPtr> pieces;
    const WzResult result = pEntity->explodeGeometry(pieces);
    if (result != eOk && (result != eCanNotExplodeEntity || !pieces.isEmpty())) std::abort();
    for (std::uint32_t i = 0; i < pieces.length(); ++i)
    {
        auto* pPiece = dynamic_cast<WzDbEntity*>(pieces[i].get());
        if (!pPiece) std::abort();
        WzGeExtents3d box;
        if (pPiece->getGeomExtents(box) == eOk && box.isValidExtents())
        {
            requireFinite(box.minPoint());
            requireFinite(box.maxPoint());
        }
    }
}

// What a scale or context data read must answer without failing.
void useObject(WzDbObject* pObject)
{
    if (auto* pScale = dynamic_cast<WzDbScale*>(pObject))
    {
        const double ratio = pScale->scaleRatio();
        if (!std::isfinite(ratio)) std::abort();
        pScale->scaleName();
    }
    if (auto* pData = dynamic_cast<WzDbObjectContextData*>(pObject))
    {
        double ratio = 0.0;
        try
        {
            if (pData->getScale(ratio) == eOk && !std::isfinite(ratio)) std::abort();
        }
        catch (const WzError&)
        {
            // A scale id naming an object of another class is refused.
        }
        pData->context();
    }
    // Block reference data stand in for a reference's placement: taking one
    // from a reference and giving it back must work whatever was read.
    if (auto* pBlkRef = dynamic_cast<WzDbBlkRefObjectContextData*>(pObject))
    {
        pBlkRef->position();
        pBlkRef->rotation();
        pBlkRef->scaleFactors();
        const WzDbBlockReferencePtr pReference = WzDbBlockReference::createObject();
        pReference->setPosition(WzGePoint3d(1.0, 2.0, 3.0));
        pBlkRef->copyContentsFrom(pReference.get());
        requireFinite(pBlkRef->position());
        if (!std::isfinite(pBlkRef->rotation())) std::abort();
    }
}

// The kinds' own data: what was read transforms and copies into a fresh
// object of the class without failing.
// The keyhole of a read boundary round a rectangle about it: finite points,
// at most seven more than the boundary.
void useBoundaryAsKeyhole(WzDbWipeout* pWipeout)
{
    const WzArray<WzGePoint2d> boundary = pWipeout->clipBoundary();
    const double rectangle[4] = {-2.0, -2.0, 3.0, 3.0};
    WzArray<WzGePoint2d> keyhole;
    buildKeyholePolygon(boundary, rectangle, keyhole);
    const std::size_t n = boundary.length() == 2 ? 4 : boundary.length();
    if (keyhole.length() > n + 7) std::abort();
    for (const WzGePoint2d& q : keyhole)
        if (std::isfinite(q.x) != std::isfinite(q.y)) std::abort();
}

// A walk over the read index's layers, by a filter naming each of them.
void walkLayerIndex(WzDbLayerIndex* pIndex)
{
    const WzDbLayerFilterPtr pFilter = WzDbLayerFilter::createObject();
    const WzArray<WzDbLayerIndexEntry> entries = pIndex->entries();
    for (std::size_t i = 0; i < entries.length() && i < 64; ++i) pFilter->addLayerName(entries[i].layerName);
    WzDateTime late;
    late.setDayAndMillisecond(0xFFFFFFFFu, 0);
    pIndex->setLastUpdatedAt(late);
    const WzRxObjectPtr pMade = pIndex->newIterator(pFilter.get());
    auto* pWalk = dynamic_cast<WzDbFilteredBlockIterator*>(pMade.get());
    if (!pWalk) return;
    pWalk->start();
    std::size_t steps = 0;
    for (WzDbObjectId id = pWalk->id(); !id.isNull() && steps < 10000; id = pWalk->next()) ++steps;
}

void useKindData(WzDbObject* pObject)
{
    if (auto* pFcf = dynamic_cast<WzDbFcfObjectContextData*>(pObject))
        pFcf->transformBy(WzGeMatrix3d::rotation(0.5, WzGeVector3d(0, 0, 1), WzGePoint3d(1, 1, 1)));
    if (auto* pDimension = dynamic_cast<WzDbDimensionObjectContextData*>(pObject))
        pDimension->transformBy(WzGeMatrix3d::mirroring(WzGePoint3d(1, 1, 1)));
    if (auto* pHatch = dynamic_cast<WzDbHatchScaleContextData*>(pObject))
    {
        WzGeMatrix2d m;
        m.setToScaling(0.5, WzGePoint2d(1, 1));
        pHatch->transformBy(m);
    }
    if (auto* pLeader = dynamic_cast<WzDbLeaderObjectContextData*>(pObject))
    {
        WzGePoint3d last;
        pLeader->lastVertex(last);
        if (pLeader->numVertices() > 0) pLeader->removeLastVertex();
    }
    // A multileader record read changes its overall scale (sizes stay finite
    // or are left alone) and copies whole.
    WzDbMLeaderAnnotContextImpl* pRecord = nullptr;
    if (auto* pLeader = dynamic_cast<WzDbMLeader*>(pObject))
        pRecord = &static_cast<WzDbMLeaderImpl*>(WzDbObjectImpl::getImpl(pLeader))->m_defaultContext;
    if (auto* pLeaderData = dynamic_cast<WzDbMLeaderObjectContextData*>(pObject))
        pRecord = static_cast<WzDbMLeaderObjectContextDataImpl*>(WzDbObjectImpl::getImpl(pLeaderData));
    if (pRecord)
    {
        WzDbMLeaderAnnotContextImpl copy;
        copy.assign(*pRecord);
        copy.setScale(2.5);
        copy.setContentType(std::uint16_t(3 - copy.m_contentType % 3));
    }
    if (auto* pText = dynamic_cast<WzDbMTextObjectContextData*>(pObject))
        for (std::int32_t i = 0; i < pText->columnCount() && i < 200; ++i)
            try
            {
                pText->columnHeight(i);
            }
            catch (const WzError&)
            {
                // Fewer heights than columns are answered with 28.
            }
    if (auto* pData = dynamic_cast<WzDbObjectContextData*>(pObject))
    {
        const WzDbObjectPtr pCopy = checkedCast<WzDbObject>(pData->dynamicClass()->createObject().get());
        pCopy->copyContentsFrom(pData);
    }
}

// Queries whose failures are answers, not crashes.
void useCurve(WzDbCurve* pCurve)
{
    double s = 0.0, e = 0.0, d = 0.0, area = 0.0;
    WzGePoint3d p;
    WzGeVector3d v;
    if (pCurve->getStartPoint(p) == eOk) requireFinite(p);
    if (pCurve->getStartParam(s) == eOk && pCurve->getEndParam(e) == eOk && std::isfinite(s) && std::isfinite(e))
    {
        const double mid = s + (e - s) / 2.0;
        if (pCurve->getPointAtParam(mid, p) == eOk) pCurve->getParamAtPoint(p, d);
        pCurve->getDistAtParam(e, d);
        pCurve->getFirstDeriv(mid, v);
        pCurve->getSecondDeriv(mid, v);
    }
    pCurve->getArea(area);
    pCurve->getParamAtDist(1.0, d);
    pCurve->isClosed();
}

// A text read must hold finite placement and survive aligning, measuring and
// transforming (a mirror takes the measuring branch).
void useText(WzDbText* pText)
{
    requireFinite(pText->position());
    requireFinite(pText->alignmentPoint());
    if (!std::isfinite(pText->height()) || !std::isfinite(pText->rotation())) std::abort();
    try
    {
        pText->adjustAlignment(g_pDb);
    }
    catch (const WzError&)
    {
        // Setters refuse what an aligned or fit text would derive.
    }
    WzArray<WzGePoint3d> corners;
    pText->getBoundingPoints(corners);
    WzDbEntityPtr pCopy;
    const WzGeMatrix3d mirror = WzGeMatrix3d::mirroring(WzGePoint3d(1.0, -2.0, 0.5));
    pText->getTransformedCopy(mirror, pCopy);
    pText->transformBy(WzGeMatrix3d::translation(WzGeVector3d(3.0, 0.0, 0.0)) *
                       WzGeMatrix3d::mirroring(WzGePoint3d::kOrigin));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    WzDbObject::rxInit();
    WzDbDatabase::rxInit();
    WzResBuf::rxInit();
    for (WzDbClass::Id id : {WzDbClass::AcDbEntity, WzDbClass::AcDbCurve, WzDbClass::AcDbLine, WzDbClass::AcDbCircle,
                             WzDbClass::AcDbArc, WzDbClass::AcDbEllipse, WzDbClass::AcDbPoint,
                             WzDbClass::AcDbPolyline, WzDbClass::AcDbSpline, WzDbClass::AcDbVertex,
                             WzDbClass::AcDb2dPolyline, WzDbClass::AcDb2dVertex, WzDbClass::AcDb3dPolyline,
                             WzDbClass::AcDb3dPolylineVertex, WzDbClass::AcDbSequenceEnd, WzDbClass::AcDbSymbolTableRecord,
                             WzDbClass::AcDbBlockTableRecord, WzDbClass::AcDbText, WzDbClass::AcDbAttribute,
                             WzDbClass::AcDbBlockReference, WzDbClass::AcDbMInsertBlock, WzDbClass::AcDbFrame,
                             WzDbClass::AcDbOleFrame, WzDbClass::AcDbMLeader, WzDbClass::AcDbMText})
        wzDbRegisterClass(id);
    for (WzDbClass::Id id : {WzDbClass::AcDbDimension, WzDbClass::AcDbRotatedDimension,
                             WzDbClass::AcDbAlignedDimension, WzDbClass::AcDb2LineAngularDimension,
                             WzDbClass::AcDbDiametricDimension, WzDbClass::AcDbRadialDimension,
                             WzDbClass::AcDb3PointAngularDimension, WzDbClass::AcDbOrdinateDimension,
                             WzDbClass::AcDbArcDimension, WzDbClass::AcDbRadialDimensionLarge})
        wzDbRegisterClass(id);
    for (WzDbClass::Id id : {WzDbClass::AcDbFace,
                             WzDbClass::AcDbSolid, WzDbClass::AcDbTrace, WzDbClass::AcDbPolyFaceMesh,
                             WzDbClass::AcDbPolyFaceMeshVertex, WzDbClass::AcDbFaceRecord,
                             WzDbClass::AcDbPolygonMesh, WzDbClass::AcDbPolygonMeshVertex})
        wzDbRegisterClass(id);
    for (WzDbClass::Id id : {WzDbClass::AcDbDictionary, WzDbClass::AcDbScale, WzDbClass::AcDbObjectContextData,
                             WzDbClass::AcDbAnnotScaleObjectContextData, WzDbClass::AcDbTextObjectContextData,
                             WzDbClass::AcDbBlkRefObjectContextData, WzDbClass::AcDbMTextObjectContextData,
                             WzDbClass::AcDbMTextAttributeObjectContextData, WzDbClass::AcDbLeaderObjectContextData,
                             WzDbClass::AcDbFcfObjectContextData, WzDbClass::AcDbHatchScaleContextData,
                             WzDbClass::AcDbHatchViewContextData, WzDbClass::AcDbDimensionObjectContextData,
                             WzDbClass::AcDbAlignedDimensionObjectContextData,
                             WzDbClass::AcDbDiametricDimensionObjectContextData,
                             WzDbClass::AcDbOrdinateDimensionObjectContextData,
                             WzDbClass::AcDbRadialDimensionObjectContextData,
                             WzDbClass::AcDbRadialDimensionLargeObjectContextData, WzDbClass::AcDbAttributeDefinition,
                             WzDbClass::AcDbMLeaderObjectContextData})
        wzDbRegisterClass(id);
    wzDbRegisterClass(WzDbClass::AcDbHatch);
    wzDbRegisterClass(WzDbClass::AcDbMPolygon);
    for (WzDbClass::Id id : {WzDbClass::AcDbGeoPositionMarker, WzDbClass::AcIdComplexEntity,
                             WzDbClass::AcIdObjectToNotify, WzDbClass::AcIdViewSpline})
        wzDbRegisterClass(id);
    wzDbRegisterClass(WzDbClass::AcDbArcAlignedText);
    wzDbRegisterClass(WzDbClass::AcDbCamera);
    for (WzDbClass::Id id : {WzDbClass::AcDbBreakData, WzDbClass::AcDbBreakPointRef, WzDbClass::AcDbMLeaderStyle})
        wzDbRegisterClass(id);
    registerExplodeCollectors();
    wzDbRegisterClass(WzDbClass::AcDbDimStyleTableRecord);
    return 0;
}

namespace
{
void requireFinite2d(const WzGePoint2d& p)
{
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) std::abort();
}

// Reads one geometry of the kind through `read`, checks it, writes it
// through `write` and reads that back through `again`.
template <class Read, class Write, class Again>
void fileEdge(int kind, Read read, Write write, Again again)
{
    const auto check = [](const auto& geometry) {
        using G = std::decay_t<decltype(geometry)>;
        if constexpr (std::is_same_v<G, WzGeSegmentChain2d>)
        {
            for (const WzGePoint2d& v : geometry.vertices()) requireFinite2d(v);
        }
        else if constexpr (std::is_same_v<G, WzGeCircArc2d> || std::is_same_v<G, WzGeEllipArc2d>)
        {
            requireFinite2d(geometry.center());
        }
        else if constexpr (std::is_same_v<G, WzGeLineSeg2d>)
        {
            requireFinite2d(geometry.startPoint());
            requireFinite2d(geometry.endPoint());
        }
        else
        {
            for (int i = 0; i < geometry.numControlPoints(); ++i) requireFinite2d(geometry.controlPointAt(i));
        }
    };
    const auto run = [&](auto geometry) {
        read(geometry);
        check(geometry);
        write(geometry);
        decltype(geometry) back;
        again(back);
        check(back);
    };
    switch (kind)
    {
    case 0: run(WzGeLineSeg2d()); break;
    case 1: run(WzGeCircArc2d()); break;
    case 2: run(WzGeEllipArc2d()); break;
    case 3: run(WzGeNurbCurve2d()); break;
    default: run(WzGeSegmentChain2d()); break;
    }
}

#define WZ_EDGE_READ(FORM)                                                                                             \
    [&](auto& g) {                                                                                                     \
        using G = std::decay_t<decltype(g)>;                                                                           \
        if constexpr (std::is_same_v<G, WzGeLineSeg2d>) readLineSeg2d##FORM(pIn, g);                                   \
        else if constexpr (std::is_same_v<G, WzGeCircArc2d>) readCircArc2d##FORM(pIn, g);                              \
        else if constexpr (std::is_same_v<G, WzGeEllipArc2d>) readEllipArc2d##FORM(pIn, g);                            \
        else if constexpr (std::is_same_v<G, WzGeNurbCurve2d>) readNurbCurve2d##FORM(pIn, g);                          \
        else readSegmentChain2d##FORM(pIn, g);                                                                         \
    }

#define WZ_EDGE_WRITE(FORM, FILER)                                                                                     \
    [&](const auto& g) {                                                                                               \
        using G = std::decay_t<decltype(g)>;                                                                           \
        if constexpr (std::is_same_v<G, WzGeLineSeg2d>) writeLineSeg2d##FORM(FILER, g);                                \
        else if constexpr (std::is_same_v<G, WzGeCircArc2d>) writeCircArc2d##FORM(FILER, g);                           \
        else if constexpr (std::is_same_v<G, WzGeEllipArc2d>) writeEllipArc2d##FORM(FILER, g);                         \
        else if constexpr (std::is_same_v<G, WzGeNurbCurve2d>) writeNurbCurve2d##FORM(FILER, g);                       \
        else writeSegmentChain2d##FORM(FILER, g);                                                                      \
    }

void fuzzBoundaryEdge(int which, const std::uint8_t* data, std::size_t size, int version)
{
    if (size < 1) return;
    const int kind = data[0] % 5;
    ++data;
    --size;
    if (which == 74)
    {
        WzUInt8Array bytes;
        for (std::size_t i = 0; i < size; ++i) bytes.append(data[i]);
        FuzzDwgStream in;
        in.m_version = version;
        in.m_kind = WzDbFiler::CopyFiler;
        in.openRead(bytes);
        WzDbDwgFiler* pIn = &in;
        WzUInt8Array copy;
        FuzzDwgStream out;
        out.m_version = version;
        out.m_kind = WzDbFiler::CopyFiler;
        out.openWrite(copy);
        fileEdge(kind, WZ_EDGE_READ(Dwg), WZ_EDGE_WRITE(Dwg, &out), [&](auto& g) {
            out.closeWrite();
            FuzzDwgStream again;
            again.m_version = version;
            again.m_kind = WzDbFiler::CopyFiler;
            again.openRead(copy);
            WzDbDwgFiler* pIn = &again;
            WZ_EDGE_READ(Dwg)(g);
        });
        return;
    }
    if (which == 75)
    {
        static constexpr int kCodes[16] = {10, 11, 12, 13, 40, 42, 50, 51, 72, 73, 74, 93, 94, 95, 96, 97};
        WzDxfGroupFiler in;
        in.setFileVersion(version);
        for (std::size_t i = 0; i + 1 < size; i += 2)
        {
            WzResBufPtr p = WzResBuf::newBuffer(kCodes[data[i] & 15]);
            setFuzzGroupValue(p.get(), data[i + 1]);
            // Some doubles are no finite number.
            if ((data[i] & 0xF0) == 0xF0 && dxfValueTypeOfGroupCode(p->typeCode()) == 7)
                p->setDoubleValue(std::numeric_limits<double>::quiet_NaN());
            in.append(p);
        }
        in.rewind();
        WzDbDxfFiler* pIn = &in;
        WzDxfGroupFiler out;
        out.setFileVersion(version);
        fileEdge(kind, WZ_EDGE_READ(Dxf), WZ_EDGE_WRITE(Dxf, &out), [&](auto& g) {
            out.rewind();
            WzDbDxfFiler* pIn = &out;
            WZ_EDGE_READ(Dxf)(g);
        });
        return;
    }
    // The round-trip items.
    const WzResBufPtr pStart = WzResBuf::newBuffer(5000);
    WzResBufPtr pLast = pStart;
    for (std::size_t i = 0; i + 1 < size; i += 2)
    {
        const int code = data[i] % 3 == 0 ? 1040 : data[i] % 3 == 1 ? 1070 : 1071;
        WzResBufPtr p = WzResBuf::newBuffer(code);
        if (code == 1040)
            p->setDoubleValue((data[i] & 0xF0) == 0xF0 ? std::numeric_limits<double>::infinity() : data[i + 1] / 7.0);
        else if (code == 1070)
            p->setInt16Value(std::int16_t(data[i + 1] % 8));
        else
            p->setInt32Value(data[i] & 8 ? std::int32_t(data[i + 1]) << 24 : std::int32_t(data[i + 1] % 12));
        pLast->setNextBuffer(p.get());
        pLast = p;
    }
    HatchXDataFiler in(pStart.get());
    WzDbDwgFiler* pIn = &in;
    const WzResBufPtr pCopy = WzResBuf::newBuffer(5000);
    HatchXDataFiler out(pCopy.get());
    fileEdge(kind, WZ_EDGE_READ(Dwg), WZ_EDGE_WRITE(Dwg, &out), [&](auto& g) {
        HatchXDataFiler again(pCopy.get());
        WzDbDwgFiler* pIn = &again;
        WZ_EDGE_READ(Dwg)(g);
    });
}
#undef WZ_EDGE_READ
#undef WZ_EDGE_WRITE
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return 0;
    const FuzzInputDatabase drawing(g_pDb);
    WzUInt8Array record;
    record.setLogicalLength(WzUInt8Array::size_type(size - 2));
    for (std::size_t i = 2; i < size; ++i) record[WzUInt8Array::size_type(i - 2)] = data[i];

    FuzzDwgStream s;
    s.m_version = 19 + data[0] % 15;
    s.m_kind = (data[1] & 0x10) ? WzDbFiler::CopyFiler : WzDbFiler::FileFiler;
    s.m_pDb = g_pDb;
    s.openRead(record);

    // Bits 0-2, 5-6 and 7 of the second byte, and the top bit of the first,
    // choose the kind (0 to 127).
    const int which =
        (data[1] & 0x7) | ((data[1] & 0x60) >> 2) | ((data[1] & 0x80) >> 2) | ((data[0] & 0x80) >> 1);
    if ((which == 44 || which == 127) && (data[1] & 0x08)) s.m_kind = WzDbFiler::IdFiler;
    if (which >= 74 && which <= 76)
    {
        try
        {
            fuzzBoundaryEdge(which, data + 2, size - 2, s.m_version);
        }
        catch (const WzError&)
        {
        }
        s.closeWrite();
        return 0;
    }
    WzDbObjectPtr pEntity = newRecordObject(which);
    g_pDb->addObject(pEntity.get());
    try
    {
        if (pEntity->readDwgFields(&s) == eOk && !pEntity->isErased())
        {
            if (auto* pCurve = dynamic_cast<WzDbCurve*>(pEntity.get())) useCurve(pCurve);
            if (auto* pText = dynamic_cast<WzDbText*>(pEntity.get())) useText(pText);
            if (auto* pMText = dynamic_cast<WzDbMText*>(pEntity.get()))
            {
                requireFinite(pMText->location());
                if (!std::isfinite(pMText->textHeight())) std::abort();
                if (which >= 63 && which <= 66) layOutVertically(pMText, which);
                if (which == 97 || which == 98) explodeOrConvertMText(pMText, which, s.m_version);
            }
            if (auto* pDim = dynamic_cast<WzDbDimension*>(pEntity.get()))
            {
                // Finite values may still compose past the largest double;
                // the transform itself must come out without failing.
                pDim->blockTransform();
                pDim->getDimscale();
            }
            if (auto* pLeader = dynamic_cast<WzDbMLeader*>(pEntity.get()))
            {
                drawMLeaderForExtents(pLeader);
                if (which >= 110 && which <= 113) editMLeader(pLeader, which, s.m_version, data, size);
            }
            if (which >= 81 && which <= 84) buildArcKindBlock(static_cast<WzDbDimension*>(pEntity.get()), which);
            if ((which >= 106 && which <= 109) || (which >= 114 && which <= 125))
                convertDimension(static_cast<WzDbDimension*>(pEntity.get()), which, data, size);
            if (which >= 85 && which <= 88) breakAcrossReadEntity(static_cast<WzDbEntity*>(pEntity.get()));
            if (which >= 93 && which <= 96) useBreakRecords(pEntity.get(), which, data, size);
            if (auto* pTable = dynamic_cast<WzDbTable*>(pEntity.get()))
            {
                // The grid spans finite sizes from a finite position.
                WzGeExtents3d box;
                if (pTable->getGeomExtents(box) == eOk && box.isValidExtents() && std::isfinite(pTable->width()) &&
                    std::isfinite(pTable->height()))
                {
                    requireFinite(box.minPoint());
                    requireFinite(box.maxPoint());
                }
                WzGePoint3d origin = WzGePoint3d::kOrigin;
                requireFinite(origin.transformBy(pTable->tableTransform()));
                if (which == 73)
                {
                    // The table draws what its cells generate: with the
                    // drawing's style and no block, through the whole layout.
                    auto* pImpl = static_cast<WzDbTableImpl*>(WzDbObjectImpl::getImpl(pTable));
                    pImpl->tableStyleId = g_pDb->currentTableStyleId();
                    pImpl->m_blockRecordId = WzDbObjectId();
                    pImpl->cachedEntities.clear();
                    if (pTable->numRows() > 0 && pTable->numColumns() > 0 && std::isfinite(pTable->width()) &&
                        std::isfinite(pTable->height()))
                    {
                        WzArray<WzGePoint3d> corners;
                        corners.setLogicalLength(4);
                        pTable->getCellExtents(0, 0, false, corners);
                        // Measured sizes are never NaN, whatever the cells hold.
                        if (std::isnan(pTable->minimumTableWidth()) || std::isnan(pTable->minimumTableHeight()))
                            std::abort();
                    }
                }
            }
            if (auto* pDrawn = dynamic_cast<WzDbEntity*>(pEntity.get()))
            {
                WzGeExtents3d extents;
                pDrawn->getGeomExtents(extents);
                WzStaticRxObject<WzGiDummySubEntityTraits> traits;
                WzStaticRxObject<WzGiDummyWorldDraw> draw(traits);
                pDrawn->worldDraw(&draw);
                // The meshes' explode walks what was read (3D faces).
                if (which == 48 || which == 51 || which == 105)
                {
                    WzArray<WzRxObjectPtr> pieces;
                    pDrawn->explode(pieces);
                }
                // Explode by drawing: what was read becomes entities of
                // finite extents, or the explode fails with its code.
                if (which >= 89 && which <= 92) explodeByDrawing(pDrawn);
                pDrawn->transformBy(WzGeMatrix3d::rotation(0.5, WzGeVector3d(1, 2, 3), WzGePoint3d(1, 1, 1)));
            }
            useObject(pEntity.get());
            useKindData(pEntity.get());
            if (which == 104) useBoundaryAsKeyhole(static_cast<WzDbWipeout*>(pEntity.get()));
            if (auto* pIndex = dynamic_cast<WzDbLayerIndex*>(pEntity.get())) walkLayerIndex(pIndex);
            // Whatever was read writes and reads back.
            WzUInt8Array copy;
            FuzzDwgStream w;
            w.m_kind = WzDbFiler::CopyFiler;
            w.m_version = s.m_version;
            w.m_pDb = g_pDb;
            w.openWrite(copy);
            pEntity->writeDwgFields(&w);
            w.closeWrite();
            FuzzDwgStream r;
            r.m_kind = WzDbFiler::CopyFiler;
            r.m_version = s.m_version;
            r.m_pDb = g_pDb;
            r.openRead(copy);
            WzDbObjectPtr pBack = newRecordObject(which);
            g_pDb->addObject(pBack.get());
            pBack->readDwgFields(&r);
            pBack->erase();
        }
    }
    catch (const WzError&)
    {
    }
    s.closeWrite();
    if (!pEntity->objectId().isNull()) pEntity->erase();
    return 0;
}
