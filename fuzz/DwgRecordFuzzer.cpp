// Feeds arbitrary bytes to the DWG bit-stream reads, the object record streams
// and the modular-number readers. Layout of an input: one byte choosing the
// stream and the release, one byte giving the number of operations (at most
// 64), the operation bytes, then the record's bytes. For the three record
// streams the first record byte chooses a class that files from its field
// table (0: none, 255: the AutoSurf body its module registers); its fields
// are read from where the operations left the stream, in the release the
// first byte picks among those of the stream's format (R13 to R2004, R2007,
// R2010 on); in the R2010 stream two bytes after the choice give the data end
// in bits (without a class, the first operation byte times 8 does). A record read whole is written back in the same
// release, read into a new object and written again.
//
// First byte: bits 0-1 the stream (3: modular numbers), bit 4 single mode
// for the R13 stream, bit 5 the bit-buffer open for the R2007 stream, bits 2,
// 3, 6 and 7 the release.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "database/filing/WzBitBuffer.h"
#include "database/filing/WzDbFilerController.h"
#include "database/filing/WzDwgFileStream.h"
#include "database/filing/WzDwgModularNumbers.h"
#include "database/objectmodel/WzDbObject.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "modeler/autosurf/AutoSurfServicesModule.h"
#include "modeler/autosurf/WzAsSurfBody.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzStreamBuf.h"
#include "runtime/text/WzString.h"
#include "runtime/versions/WzDwgVersion.h"

namespace
{
class FuzzLoader : public WzDbFilerController
{
};

WzDbDatabase* g_pDb = nullptr;
WzDbFilerController* g_pLoader = nullptr;

void readOne(WzDwgFileSplitStream& s, std::uint8_t op)
{
    switch (op % 24)
    {
    case 0: s.readBool(); break;
    case 1: s.readInt16(); break;
    case 2: s.readInt32(); break;
    case 3: s.readInt64(); break;
    case 4: s.readDouble(); break;
    case 5: s.readDoubleWithDefault(1.5); break;
    case 6: s.readRawDouble(); break;
    case 7: s.readString(); break;
    case 8: s.readHandle(); break;
    case 9: s.readSoftOwnershipId(); break;
    case 10: s.readHardOwnershipId(); break;
    case 11: s.readHardPointerId(); break;
    case 12: s.readSoftPointerId(); break;
    case 13: s.readPoint2d(); break;
    case 14: s.readPoint3d(); break;
    case 15: s.readScale3d(); break;
    case 16: s.readThickness(); break;
    case 17: s.readExtrusion(); break;
    case 18:
    {
        WzGePoint3d a, b;
        s.readLinePoints(a, b);
        break;
    }
    case 19: s.readObjectType(); break;
    case 20:
    {
        std::uint8_t buf[16];
        s.readBytes(buf, sizeof(buf));
        break;
    }
    case 21:
    {
        WzBitBuffer rest;
        s.readRemainingBits(rest);
        break;
    }
    case 22: s.seek(op >> 3, 1); break;
    default: s.restorePositions(s.savePositions()); break;
    }
}

// The classes whose DWG fields come from a field table (*.fields.def), and
// the mesh vertices and the infinite line that share one.
constexpr WzDbClass::Id kTableClasses[] = {
    WzDbClass::AcDbLine, WzDbClass::AcDbPoint, WzDbClass::AcDbRay, WzDbClass::AcDbUCSTableRecord,
    WzDbClass::AcDbRegAppTableRecord, WzDbClass::AcDbArc, WzDbClass::AcDbEllipse, WzDbClass::AcDbCircle,
    WzDbClass::AcDbXline, WzDbClass::AcDb2dPolyline, WzDbClass::AcDb2dVertex, WzDbClass::AcDb3dPolylineVertex,
    WzDbClass::AcDbPolygonMeshVertex, WzDbClass::AcDbPolyFaceMeshVertex, WzDbClass::AcDbRotatedDimension,
    WzDbClass::AcDbAlignedDimension, WzDbClass::AcDb2LineAngularDimension, WzDbClass::AcDb3PointAngularDimension,
    WzDbClass::AcDbDiametricDimension, WzDbClass::AcDbRadialDimension, WzDbClass::AcDbRadialDimensionLarge,
    WzDbClass::AcDbOrdinateDimension, WzDbClass::AcDbArcDimension, WzDbClass::AcDbGeoPositionMarker,
    WzDbClass::AcDbHatch, WzDbClass::AcDbMPolygon, WzDbClass::AcDbViewport, WzDbClass::AcDbBreakData,
    WzDbClass::AcDbBreakPointRef, WzDbClass::AcDbFcf, WzDbClass::AcDbLeader, WzDbClass::AcDbFace,
    WzDbClass::AcDbMText, WzDbClass::AcDbGroup, WzDbClass::vlo_VL, WzDbClass::AcDbRasterImage,
    WzDbClass::AcDbWipeout, WzDbClass::AcDbBlockTableRecord, WzDbClass::AcDbLayerTableRecord,
    WzDbClass::AcDbLinetypeTableRecord, WzDbClass::AcDbTextStyleTableRecord, WzDbClass::AcDbViewTableRecord,
    WzDbClass::AcDbTable, WzDbClass::RText, WzDbClass::AcDbArcAlignedText, WzDbClass::AcDbShape,
    WzDbClass::AcDbScale, WzDbClass::AcDbMLeaderStyle, WzDbClass::AcDbMLeader,
    WzDbClass::AcDbAnnotScaleObjectContextData, WzDbClass::AcDbTextObjectContextData,
    WzDbClass::AcDbMTextObjectContextData, WzDbClass::AcDbMTextAttributeObjectContextData,
    WzDbClass::AcDbBlkRefObjectContextData, WzDbClass::AcDbFcfObjectContextData,
    WzDbClass::AcDbLeaderObjectContextData, WzDbClass::AcDbHatchScaleContextData,
    WzDbClass::AcDbHatchViewContextData, WzDbClass::AcDbAlignedDimensionObjectContextData,
    WzDbClass::AcDbAngularDimensionObjectContextData, WzDbClass::AcDbDiametricDimensionObjectContextData,
    WzDbClass::AcDbOrdinateDimensionObjectContextData, WzDbClass::AcDbRadialDimensionObjectContextData,
    WzDbClass::AcDbRadialDimensionLargeObjectContextData,
    WzDbClass::AcDbPlotSettings, WzDbClass::AcDbLayout, WzDbClass::AcDbTableStyle, WzDbClass::AcDbVisualStyle,
    WzDbClass::AcDbMaterial,
    WzDbClass::AcDbSpatialFilter, WzDbClass::AcDbProxyObject, WzDbClass::AcDbProxyEntity,
    WzDbClass::AcDbProxyEntityData,
    WzDbClass::AcIdViewLine, WzDbClass::AcIdViewCircle, WzDbClass::AcIdViewArc, WzDbClass::AcIdViewEllipse,
    WzDbClass::AcIdViewSpline, WzDbClass::AcIdBlockReference, WzDbClass::AcIdVersion, WzDbClass::AcIdObjectToNotify,
    WzDbClass::AcIdComplexEntity,
    WzDbClass::AcDbLinkedTableData, WzDbClass::AcDbFormattedTableData, WzDbClass::AcDbTableContent,
    WzDbClass::AcDbLight, WzDbClass::AcDbSun, WzDbClass::AcDbSolidBackground, WzDbClass::AcDbGradientBackground,
    WzDbClass::AcDbImageBackground, WzDbClass::AcDbGroundPlaneBackground, WzDbClass::AcDbSkyBackground,
    WzDbClass::AcDbIBLBackground, WzDbClass::AcDbDetailViewStyle, WzDbClass::AcDbSectionViewStyle,
    WzDbClass::AcDbGeoData, WzDbClass::AcDbRenderSettings, WzDbClass::AcDbMentalRayRenderSettings,
    WzDbClass::AcDbRapidRTRenderSettings, WzDbClass::AcDbRenderEnvironment, WzDbClass::AcDbRenderGlobal,
    WzDbClass::AcDbRenderEntry, WzDbClass::AcDbLightList, WzDbClass::AcDbMotionPath, WzDbClass::AcDbCurvePath,
    WzDbClass::AcDbPointPath, WzDbClass::AcDbSection, WzDbClass::AcDbSectionSettings, WzDbClass::AcDbSectionManager,
    WzDbClass::AcDbRegion, WzDbClass::AcDb3dSolid, WzDbClass::AcDbBody,
    WzDbClass::AcDbPdfDefinition, WzDbClass::AcDbDwfDefinition, WzDbClass::AcDbDgnDefinition,
    WzDbClass::AcDbPdfReference, WzDbClass::AcDbDwfReference, WzDbClass::AcDbDgnReference,
    WzDbClass::AcDbNavisworksModelDef, WzDbClass::AcDbNavisworksModel,
    WzDbClass::AcDbSubDMesh,
    WzDbClass::AcDbSurface, WzDbClass::AcDbExtrudedSurface, WzDbClass::AcDbSweptSurface,
    WzDbClass::AcDbPlaneSurface, WzDbClass::AcDbLoftedSurface, WzDbClass::AcDbRevolvedSurface,
    WzDbClass::AcDbNurbSurface,
};
constexpr std::size_t kTableClassCount = sizeof(kTableClasses) / sizeof(kTableClasses[0]);

// The release codes of each record stream's format, from the versions table.
std::vector<int> g_releases[3];

// An object of a registered class, or null.
WzDbObjectPtr newOfClass(WzDbClass::Id id)
{
    WzRxClass* pClass = wzDbClassDesc(id);
    const WzRxObjectPtr pMade = pClass ? pClass->createObject() : WzRxObjectPtr();
    return WzDbObjectPtr(dynamic_cast<WzDbObject*>(pMade.get()));
}

// The last choice of the record byte is the AutoSurf body, whose module
// registers it; the others pick from the table.
constexpr unsigned kAutoSurfChoice = 255;
WzDbObjectPtr newOfChoice(unsigned choice)
{
    if (choice != kAutoSurfChoice) return newOfClass(kTableClasses[(choice - 1) % kTableClassCount]);
    WzRxClass* pClass = WzAsSurfBody::desc();
    const WzRxObjectPtr pMade = pClass ? pClass->createObject() : WzRxObjectPtr();
    return WzDbObjectPtr(dynamic_cast<WzDbObject*>(pMade.get()));
}

// A new stream of the format of the one given.
template <class F> void withStreamLike(const WzDwgFileSplitStream& like, F&& use)
{
    if (dynamic_cast<const WzDwgR24FileSplitStream*>(&like))
    {
        WzDwgR24FileSplitStream s;
        use(s);
    }
    else if (dynamic_cast<const WzDwgR21FileSplitStream*>(&like))
    {
        WzDwgR21FileSplitStream s;
        use(s);
    }
    else
    {
        WzDwgFileSplitStream s;
        use(s);
    }
}

// The object's fields as a record of the stream's format, as the file writer
// lays them out (data, strings and references in their parts).
WzUInt8Array writeRecord(const WzDwgFileSplitStream& like, const WzDbObject* pObject, std::uint64_t& dataEnd)
{
    WzUInt8Array bytes;
    withStreamLike(like, [&](WzDwgFileSplitStream& w) {
        w.openWrite(bytes, g_pLoader);
        w.setSplitMode(true);
        const bool r2010 = dynamic_cast<WzDwgR24FileSplitStream*>(&w) != nullptr;
        if (!r2010) w.writeSizePlaceholder();
        pObject->writeDwgFields(&w);
        w.closeWrite();
        dataEnd = w.dataEnd();
    });
    return bytes;
}

// Writes what was read, reads that into a new object of the class and writes
// that again: whatever a read left in an object must file and read back
// without harm.
void writeBack(const WzDwgFileSplitStream& like, const WzDbObject* pRead, unsigned choice)
{
    try
    {
        std::uint64_t dataEnd = 0;
        const WzUInt8Array first = writeRecord(like, pRead, dataEnd);
        WzDbObjectPtr pAgain = newOfChoice(choice);
        if (!pAgain) return;
        WzResult result = eOk;
        withStreamLike(like, [&](WzDwgFileSplitStream& r) {
            r.openRead(first, g_pLoader);
            if (dynamic_cast<WzDwgR24FileSplitStream*>(&r)) r.setDataEnd(dataEnd);
            r.setCurrentObject(g_pDb->getObjectId(false, WzDbHandle(8)));
            r.partition();
            result = pAgain->readDwgFields(&r);
        });
        if (result == eOk) writeRecord(like, pAgain.get(), dataEnd);
    }
    catch (const WzError&)
    {
        // Some values read are refused for writing or reading back.
    }
}

// The fields of an object of the chosen class (0: none) read from the stream,
// and written back when the read succeeds.
void readObject(WzDwgFileSplitStream& s, unsigned choice)
{
    if (choice == 0) return;
    WzDbObjectPtr p = newOfChoice(choice);
    if (!p) return;
    WzResult result = eOk;
    try
    {
        result = p->readDwgFields(&s);
    }
    catch (const WzError&)
    {
        // A damaged record: the read reports it, nothing else to check.
        return;
    }
    if (result == eOk) writeBack(s, p.get(), choice);
}

void runStream(WzDwgFileSplitStream& s, const WzUInt8Array& record, const std::uint8_t* ops, std::size_t nOps,
               unsigned choice, bool bBitBuffer = false, std::uint64_t dataEnd = 0)
{
    const WzBitBuffer bits(record, std::uint64_t(record.length()) * 8 + (nOps ? ops[0] % 16 : 0));
    if (bBitBuffer)
        s.openRead(bits, g_pLoader);
    else
        s.openRead(record, g_pLoader);
    // Opening puts the data end at the record's end: the R2010 stream's is
    // set after it.
    if (auto* pR24 = dynamic_cast<WzDwgR24FileSplitStream*>(&s)) pR24->setDataEnd(dataEnd);
    s.setCurrentObject(g_pDb->getObjectId(false, WzDbHandle(8)));
    try
    {
        s.partition();
    }
    catch (const WzError&)
    {
        return;
    }
    for (std::size_t i = 0; i < nOps; ++i)
    {
        try
        {
            readOne(s, ops[i]);
        }
        catch (const WzError&)
        {
        }
    }
    readObject(s, choice);
    s.closeWrite();
}
} // namespace

namespace
{
AutoSurfServicesModule* g_pAutoSurfModule = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    WzDbObject::rxInit();
    WzDbDatabase::rxInit();
    WzDbFilerController::rxInit();
    // Every class of the table, so that the classes a record reads (and
    // their parents) are there; a row registered already is passed over.
    for (unsigned i = 0; i < WzDbClass::kCount; ++i)
    {
        try
        {
            wzDbRegisterClass(static_cast<WzDbClass::Id>(i));
        }
        catch (const WzError&)
        {
        }
    }
    // Kept for the program's life (reachable, so not a leak).
    g_pAutoSurfModule = static_cast<AutoSurfServicesModule*>(
        wzAutoSurfServicesModuleEntry(WzString(AutoSurfServicesModule::kModuleName)));
    g_pAutoSurfModule->initApp();
    const auto family = [](int code) { return since(code, WzDwgVersion::R2010) ? 2 : since(code, WzDwgVersion::R2007) ? 1 : 0; };
#define WZ_DWG_VERSION(Name, Code, Text) \
    if (since(Code, WzDwgVersion::R13)) g_releases[family(Code)].push_back(Code);
#include "runtime/versions/WzDwgVersions.def"
#undef WZ_DWG_VERSION
    WzDbDatabasePtr pDb = WzDbDatabase::createObject();
    // A few known handles, so references resolve and owners get set.
    for (std::uint64_t h = 1; h <= 16; ++h) pDb->getObjectId(true, WzDbHandle(h));
    g_pDb = pDb.detach();
    g_pLoader = WzRxObjectImpl<FuzzLoader>::createObject().detach();
    g_pLoader->setDatabase(g_pDb);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return 0;
    const std::uint8_t kind = data[0];
    std::size_t nOps = data[1] % 65;
    if (nOps > size - 2) nOps = size - 2;
    const std::uint8_t* ops = data + 2;
    const std::uint8_t* rec = ops + nOps;
    const std::size_t nRec = size - 2 - nOps;

    WzUInt8Array record;
    record.setLogicalLength(WzUInt8Array::size_type(nRec));
    for (std::size_t i = 0; i < nRec; ++i) record[WzUInt8Array::size_type(i)] = rec[i];

    // The record streams: the first record byte chooses the class, the
    // first byte the release among those of the stream's format.
    const unsigned stream = kind & 3u;
    unsigned choice = 0;
    WzUInt8Array body;
    std::uint64_t dataEnd = nOps ? std::uint64_t(ops[0]) * 8 : 0;
    if (stream < 3)
    {
        const std::vector<int>& releases = g_releases[stream];
        const unsigned pick = ((kind >> 2) & 3u) | ((kind >> 6) << 2);
        g_pLoader->setVersion(releases.empty() ? 23 : releases[pick % releases.size()], 0);
        std::size_t start = 0;
        if (nRec > 0) choice = rec[start++];
        // A class record of the R2010 stream gives its data end in bits as
        // two bytes after the choice, as a record head would.
        if (choice != 0 && stream == 2 && nRec >= 3)
        {
            dataEnd = std::uint64_t(rec[1]) | std::uint64_t(rec[2]) << 8;
            start = 3;
        }
        for (std::size_t i = start; i < nRec; ++i) body.append(rec[i]);
    }
    switch (stream)
    {
    case 0:
    {
        WzDwgFileSplitStream s;
        s.setSplitMode((kind & 0x10) == 0);
        runStream(s, body, ops, nOps, choice);
        break;
    }
    case 1:
    {
        WzDwgR21FileSplitStream s;
        runStream(s, body, ops, nOps, choice, (kind & 0x20) != 0);
        break;
    }
    case 2:
    {
        WzDwgR24FileSplitStream s;
        runStream(s, body, ops, nOps, choice, false, dataEnd);
        break;
    }
    default:
    {
        WzBitBuffer data(record, std::uint64_t(nRec) * 8 - (kind >> 5));
        WzBitBuffer strings;
        try
        {
            WzBitBuffer::splitStringPart(data, strings);
        }
        catch (const WzError&)
        {
        }
        WzFlatMemStreamPtr p = newFlatMemStream(const_cast<std::uint8_t*>(rec), nRec);
        for (int i = 0; i < 8; ++i)
        {
            try
            {
                if (i % 3 == 0) readModularChar(p.get());
                else if (i % 3 == 1) readSignedModularChar(p.get());
                else readModularShort(p.get(), (kind >> 2) % 6);
            }
            catch (const WzError&)
            {
            }
        }
        break;
    }
    }
    g_pLoader->setDatabase(g_pDb);
    return 0;
}
