// The DWG, DXF and R12 DXF fields every dimension kind shares, filed from
// WzDbDimension.fields.def: rows where a field is a plain value, named steps
// for the flag byte, the 2D points, the arrow flips and what a bag filer
// files through the current annotation scale. The DXF part takes groups in
// any order. A number that is not finite takes the field's default and is
// reported.

#include <cmath>
#include <type_traits>

#include "database/annotation/WzDbDimensionObjectContextData.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/curves/WzDbCurveFiling.h"
#include "database/dimensions/WzDbDimension.h"
#include "database/dimensions/WzDbDimensionFilingSteps.h"
#include "database/dimensions/WzDbDimensionImpl.h"
#include "database/dimensions/overrides/WzDimVarOverrides.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/DxfLoadResolver.h"
#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDbFilerController.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbSymbolTableLookup.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

using namespace wzcurves;

namespace
{
WzDbDimensionImpl* filedDimension(const WzDbObject* p)
{
    return static_cast<WzDbDimensionImpl*>(WzDbObjectImpl::getImpl(p));
}

using wzdim::finiteOr;

// A bag filer files the data of the current annotation scale: its context
// data, or null (other filers, dimensions without scale data).
WzDbDimensionObjectContextDataPtr bagContext(const WzDbDxfFiler* pFiler, const WzDbDimension* pDim,
                                            const WzDbDimensionImpl* p)
{
    if (pFiler->kind() != WzDbFiler::BagFiler) return WzDbDimensionObjectContextDataPtr();
    const WzSmartPtr<WzDbObjectContextData> pData = p->currentScaleContextData(pDim);
    return checkedCast<WzDbDimensionObjectContextData>(pData.get());
}

WzDbObjectId dimStyleIdByName(const WzString& name, WzDbDatabase* pDb)
{
    if (!pDb || name.isEmpty()) return WzDbObjectId();
    return findSymbolRecord(pDb->dimStyleTableId(), name);
}

// Binds an R12 dimension to its block once every block of the file is read.
class DxfLoadResolverForDimension : public DxfLoadResolver
{
public:
    DxfLoadResolverForDimension(const WzDbObjectId& dimensionId, const WzString& blockName, WzDbDxfFiler* pFiler)
        : m_dimensionId(dimensionId), m_blockName(blockName)
    {
        m_pFiler = pFiler;
    }

    void resolve() override
    {
        if (m_dimensionId.isNull()) return;
        const WzDbObjectPtr pObject = m_dimensionId.openOrThrow(WzDb::kForWrite);
        const WzSmartPtr<WzDbDimension> pDimension = checkedCast<WzDbDimension>(pObject.get());
        pDimension->setDimBlockId(blockIdByName(m_blockName, pDimension->database()), true);
    }

private:
    WzDbObjectId m_dimensionId;
    WzString m_blockName;
};

// The block of an R12 name now, or, in a DXF load, once the file is read.
void takeR12DimBlockName(WzDbDimensionImpl* p, const WzString& name, WzDbDxfFiler* pFiler)
{
    WzDbDatabase* pDb = p->m_pDatabase ? p->m_pDatabase : pFiler->database();
    const WzDbObjectId blockId = pDb ? blockIdByName(name, pDb) : WzDbObjectId();
    WzDbFilerController* pController = pFiler->controller();
    if (!blockId.isNull() || !pController || !pController->dxfResolverChain() || p->m_id.isNull())
    {
        p->m_dimBlockId = blockId;
        return;
    }
    DxfLoadResolverPtr pResolver(new WzRxObjectImpl<DxfLoadResolverForDimension>(p->m_id, name, pFiler), kWzAttach);
    pResolver->apply(pFiler);
}

// Group 70 without its kind bits, which the class already tells.
void takeDimensionFlags(WzDbDimensionImpl* p, std::int16_t flags)
{
    p->m_singleUseBlock = (flags & 32) != 0;
    p->m_xTypeOrdinate = (flags & 64) != 0;
    p->m_userDefinedTextPosition = (flags & 128) != 0;
}

// What the shared rows file: the record and, around it, what a DXF write
// files in place of the record's values (a bag filer's current scale data)
// and what a DXF read gathers before it is stored (the block position).
struct DimensionFiling
{
    WzDbDimensionImpl& impl;
    // The dimension, for reports, the legacy text and the per-scale setters.
    WzDbDimension* pDim;
    // A bag filer's current scale data, null when none (other filers).
    WzDbDimensionObjectContextDataPtr pContext{};
    // The full DXF form of a bag filer; the R12 form.
    bool bag = false;
    bool r12 = false;
    // What a DXF read gathers: the block position in world coordinates
    // (the origin when no 12 comes) and whether a 73 inverted the second
    // arrow flip.
    WzGePoint3d blockPosition{};
    bool inverted = false;
    // What an R12 read gathers besides: the text point with its elevation
    // as z, the normal by coordinate (zero when none came), the elevation
    // (38), and whether the points come whole (a bag filer).
    WzGePoint3d text{};
    WzGeVector3d normal{0.0, 0.0, 0.0};
    double elevation = 0.0;
    bool wholePoints = false;

    // Numbers that are not finite take their defaults in the per-field
    // steps; 38 is the R12 reader's own group.
    static constexpr bool kChecksItsNumbers = true;
    static constexpr bool kTakesR12Elevation = false;
    const WzDbObjectImpl* filedObject() const noexcept { return &impl; }

    // 72 and 41 are written when they differ from 1 and 1.0, to a bag filer
    // and to one that wants defaults.
    bool spacingWritten(bool dflt) const noexcept
    {
        return bag || dflt || impl.m_textLineSpacingStyle != 1 || impl.m_textLineSpacingFactor != 1.0;
    }
};

// One coordinate of an R12 point or vector group at gc (x), gc + 10 (y) and
// gc + 20 (z); a bag filer gives it whole under gc. Its numbers are checked
// after the groups.
template <class T> bool takeR12Coordinate(WzDbDxfFiler* pFiler, int code, int gc, bool whole, T& value)
{
    if (code == gc && whole)
    {
        if constexpr (std::is_same_v<T, WzGeVector3d>)
            value = pFiler->readVector3d();
        else
            value = pFiler->readPoint3d();
    }
    else if (code == gc)
        value.x = pFiler->readDouble();
    else if (code == gc + 10)
        value.y = pFiler->readDouble();
    else if (code == gc + 20)
        value.z = pFiler->readDouble();
    else
        return false;
    return true;
}

// --- Per-field steps: a number that is not finite takes the default, reported.

#define WZ_DIM_FINITE_THEN(NAME, MEMBER, DEFAULT, LABEL)                                       \
    struct NAME                                                                               \
    {                                                                                         \
        template <class F> static void after(F* pFiler, DimensionFiling& r)                   \
        {                                                                                     \
            r.impl.MEMBER = finiteOr(r.impl.MEMBER, DEFAULT, pFiler, r.pDim, LABEL);          \
        }                                                                                     \
    };
WZ_DIM_FINITE_THEN(DimElevationThen, m_elevation, 0.0, u"Elevation")
WZ_DIM_FINITE_THEN(DimTextRotationThen, m_textRotation, 0.0, u"Text rotation")
WZ_DIM_FINITE_THEN(DimHorizontalRotationThen, m_horizontalRotation, 0.0, u"Horizontal rotation")
WZ_DIM_FINITE_THEN(DimBlockRotationThen, m_blockRotation, 0.0, u"Block rotation")
WZ_DIM_FINITE_THEN(DimLineSpacingFactorThen, m_textLineSpacingFactor, 1.0, u"Line spacing factor")
WZ_DIM_FINITE_THEN(DimMeasurementThen, m_measurement, -1.0, u"Measurement")
WZ_DIM_FINITE_THEN(DimObliqueAngleThen, m_obliqueAngle, 0.0, u"Oblique angle")
#undef WZ_DIM_FINITE_THEN

// A finite normal is validated (a zero or unnormalised one repaired and
// reported); one that is not finite becomes the z axis, reported.
struct DimNormalThen
{
    template <class F> static void after(F* pFiler, DimensionFiling& r)
    {
        const WzGeVector3d normal = r.impl.m_normal;
        r.impl.m_normal = isFinite(normal) ? validatedNormal(normal, pFiler, &r.impl)
                                           : finiteOr(normal, WzGeVector3d::kZAxis, pFiler, r.pDim, u"Normal");
    }
};

// --- Named steps, in table order

// DWG: the text point in the plane (two raw doubles). DXF 11: that point
// with the elevation as z (a bag filer's: the current scale's, in world
// coordinates); 2D in R12 before AC1005.
struct DimTextPositionStep
{
    static void readDwg(WzDbDwgFiler* pFiler, DimensionFiling& r)
    {
        r.impl.m_textPosition = finiteOr(pFiler->readRawPoint2d(), WzGePoint2d(), pFiler, r.pDim, u"Text position");
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const DimensionFiling& r) { pFiler->writeRawPoint2d(r.impl.m_textPosition); }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, DimensionFiling& r)
    {
        if (code != 11) return false;
        const WzGePoint3d text = finiteOr(pFiler->readPoint3d(), WzGePoint3d(), pFiler, r.pDim, u"Text position");
        r.impl.m_textPosition = WzGePoint2d(text.x, text.y);
        r.impl.m_elevation = text.z;
        return true;
    }
    static bool readR12(WzDbDxfFiler* pFiler, int code, DimensionFiling& r)
    {
        return takeR12Coordinate(pFiler, code, 11, r.wholePoints, r.text);
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const DimensionFiling& r)
    {
        const WzDbDimensionImpl& d = r.impl;
        if (r.r12 && before(pFiler->fileVersion(), WzDwgVersion::AC1005))
            pFiler->writePoint2d(11, d.m_textPosition);
        else
            pFiler->writePoint3d(11, r.pContext ? r.pDim->textPosition()
                                                : WzGePoint3d(d.m_textPosition.x, d.m_textPosition.y, d.m_elevation));
    }
};

// DWG: the flag byte (bit 0 the default text position, 1 the single-use
// block, 3 always set, 6 kept to be written back). DXF 70: the kind code,
// 32 the single-use block, 64 the x ordinate, 128 the user's text position
// (a bag filer's: through the current scale).
struct DimFlagsStep
{
    static void readDwg(WzDbDwgFiler* pFiler, DimensionFiling& r)
    {
        const std::uint8_t flags = pFiler->readUInt8();
        r.impl.m_userDefinedTextPosition = (flags & 0x01) == 0;
        r.impl.m_singleUseBlock = pFiler->kind() != WzDbFiler::DeepCloneFiler && (flags & 0x02) != 0;
        r.impl.m_dwgFlag64 = (flags & 0x40) != 0;
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const DimensionFiling& r)
    {
        const WzDbDimensionImpl& d = r.impl;
        pFiler->writeUInt8(std::uint8_t(8 | (d.m_userDefinedTextPosition ? 0 : 1) | (d.m_singleUseBlock ? 2 : 0) |
                                        (d.m_dwgFlag64 ? 64 : 0)));
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, DimensionFiling& r)
    {
        if (code != 70) return false;
        const std::int16_t flags = pFiler->readInt16();
        const bool userDefined = r.impl.m_userDefinedTextPosition;
        takeDimensionFlags(&r.impl, flags);
        if (r.bag)
        {
            // Through the current scale: its own flag, else the field.
            r.impl.m_userDefinedTextPosition = userDefined;
            if (flags & 128)
                r.pDim->useSetTextPosition();
            else
                r.pDim->useDefaultTextPosition();
        }
        return true;
    }
    static bool readR12(WzDbDxfFiler* pFiler, int code, DimensionFiling& r)
    {
        if (code != 70) return false;
        takeDimensionFlags(&r.impl, pFiler->readInt16());
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const DimensionFiling& r)
    {
        const WzDbDimensionImpl& d = r.impl;
        const bool userPlaced = r.pContext ? !r.pDim->isUsingDefaultTextPosition() : d.m_userDefinedTextPosition;
        const std::int16_t flags = std::int16_t(d.kindCode() | (d.m_singleUseBlock ? 32 : 0) |
                                                (d.m_xTypeOrdinate ? 64 : 0) | (userPlaced ? 128 : 0));
        if (r.r12 || r.bag || flags != 0 || pFiler->wantsDefaultValues()) pFiler->writeInt16(70, flags);
    }
};

// The user text: files before 2007 keep it 8-bit (DWG: only file filers;
// R12 always). DXF 1 is written when not empty, and always to a bag filer.
struct DimTextThen : wzfields::StoredAsRead
{
    static WzString written(WzDbDwgFiler* pFiler, const DimensionFiling& r)
    {
        const bool legacy = before(pFiler->fileVersion(), WzDwgVersion::R2007) && pFiler->kind() == WzDbFiler::FileFiler;
        return legacy ? r.impl.legacyText(r.pDim) : r.impl.m_dimensionText;
    }
    static WzString written(WzDbDxfFiler* pFiler, const DimensionFiling& r)
    {
        const bool unicode = !r.r12 && since(pFiler->fileVersion(), WzDwgVersion::R2007);
        return unicode ? r.impl.m_dimensionText : r.impl.legacyText(r.pDim);
    }
};

// DWG only: the block's scale, x, y and z (1 where not finite).
template <int Index> struct DimBlockScaleThen
{
    static void after(WzDbDxfFiler*, DimensionFiling&) {}
    static void after(WzDbDwgFiler* pFiler, DimensionFiling& r)
    {
        double& s = r.impl.m_blockScale[Index];
        s = finiteOr(s, 1.0, pFiler, r.pDim, u"Block scale");
    }
};

// DWG from 2007 on: three bits, the first written 0 and inverting the
// third when read 1. DXF 73 (0), 74 and 75 (a bag filer's: the current
// scale's flips), from 2007 on and for a bag filer with scale data; a 73
// not 0 inverts a 75 that follows it.
struct DimArrowFlipsStep
{
    static void readDwg(WzDbDwgFiler* pFiler, DimensionFiling& r)
    {
        const bool first = pFiler->readBool();
        r.impl.m_flipArrow1 = pFiler->readBool();
        r.impl.m_flipArrow2 = pFiler->readBool() != first;
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const DimensionFiling& r)
    {
        pFiler->writeBool(false);
        pFiler->writeBool(r.impl.m_flipArrow1);
        pFiler->writeBool(r.impl.m_flipArrow2);
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, DimensionFiling& r)
    {
        if (code == 73)
            r.inverted = pFiler->readInt16() != 0;
        else if (code == 74)
        {
            const bool on = pFiler->readInt16() != 0;
            if (r.pContext)
                r.pContext->setArrowFirstFlipped(on);
            else
                r.impl.m_flipArrow1 = on;
        }
        else if (code == 75)
        {
            const bool on = pFiler->readInt16() != 0;
            if (r.pContext)
                r.pContext->setArrowSecondFlipped(on);
            else
                r.impl.m_flipArrow2 = on != r.inverted;
        }
        else
            return false;
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const DimensionFiling& r)
    {
        if (r.r12 || (!r.pContext && before(pFiler->fileVersion(), WzDwgVersion::R2007))) return;
        pFiler->writeInt16(73, 0);
        pFiler->writeInt16(74, (r.pContext ? r.pContext->arrowFirstFlipped() : r.impl.m_flipArrow1) ? 1 : 0);
        pFiler->writeInt16(75, (r.pContext ? r.pContext->arrowSecondFlipped() : r.impl.m_flipArrow2) ? 1 : 0);
    }
};

// DWG: the block's place in the plane (two raw doubles). DXF 12: that place
// in world coordinates, written when it is not the origin (always to a bag
// filer; R12 before AC1005 as a 2D point, also when the filer wants
// defaults). A DXF read without 12 puts the block at the origin.
struct DimBlockPositionStep
{
    static void readDwg(WzDbDwgFiler* pFiler, DimensionFiling& r)
    {
        r.impl.m_blockPosition = finiteOr(pFiler->readRawPoint2d(), WzGePoint2d(), pFiler, r.pDim, u"Block position");
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const DimensionFiling& r) { pFiler->writeRawPoint2d(r.impl.m_blockPosition); }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, DimensionFiling& r)
    {
        if (code != 12) return false;
        r.blockPosition = finiteOr(pFiler->readPoint3d(), WzGePoint3d(), pFiler, r.pDim, u"Block position");
        return true;
    }
    static bool readR12(WzDbDxfFiler* pFiler, int code, DimensionFiling& r)
    {
        return takeR12Coordinate(pFiler, code, 12, r.wholePoints, r.blockPosition);
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const DimensionFiling& r)
    {
        const WzDbDimensionImpl& d = r.impl;
        const bool moved = std::hypot(d.m_blockPosition.x, d.m_blockPosition.y) > 1e-10;
        if (r.r12 && before(pFiler->fileVersion(), WzDwgVersion::AC1005))
        {
            if (moved || pFiler->wantsDefaultValues()) pFiler->writePoint2d(12, d.m_blockPosition);
        }
        else if (r.bag || moved)
            pFiler->writePoint3d(12, d.blockPositionInWorld());
    }
    static WzResult endDxf(WzDbDxfFiler*, DimensionFiling& r)
    {
        r.impl.setBlockPositionFromWorld(r.blockPosition);
        return eOk;
    }
};

// A copy never shares the block of the dimension it was made from.
struct DimCopyDropsBlockThen
{
    static void after(WzDbDxfFiler*, DimensionFiling&) {}
    static void after(WzDbDwgFiler* pFiler, DimensionFiling& r)
    {
        if (pFiler->kind() == WzDbFiler::CopyFiler) r.impl.m_dimBlockId = WzDbObjectId();
    }
};

// DXF 2: the block's name (a bag filer's: the current scale's block),
// written when the block is there; R12 always writes it, empty when there is
// no block.
struct DimBlockNameStep
{
    static bool readDxf(WzDbDxfFiler* pFiler, int code, DimensionFiling& r)
    {
        if (code != 2) return false;
        const WzDbObjectId blockId = blockIdByName(pFiler->readStringValue(), pFiler->database());
        if (r.pContext)
            r.pContext->setDimensionBlockId(blockId);
        else
            r.impl.m_dimBlockId = blockId;
        return true;
    }
    // R12: the block in the dimension's own database, or once the file is read.
    static bool readR12(WzDbDxfFiler* pFiler, int code, DimensionFiling& r)
    {
        if (code != 2) return false;
        takeR12DimBlockName(&r.impl, pFiler->readStringValue(), pFiler);
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const DimensionFiling& r)
    {
        const WzDbObjectId blockId = r.pContext ? r.pContext->dimensionBlockId() : r.impl.m_dimBlockId;
        if (r.r12)
            pFiler->writeString(2, blockId.isNull() ? WzString() : symbolRecordName(blockId));
        else if (!blockId.isNull() && !blockId.isErased())
            pFiler->writeString(2, symbolRecordName(blockId));
    }
};

// DXF 10: the definition point (a bag filer's: the point the kind keeps for
// the current scale); 2D in R12 before AC1005.
struct DimDefinitionPointStep
{
    static bool readDxf(WzDbDxfFiler* pFiler, int code, DimensionFiling& r)
    {
        if (code != 10) return false;
        r.impl.m_definitionPoint = finiteOr(pFiler->readPoint3d(), WzGePoint3d(), pFiler, r.pDim, u"Definition point");
        return true;
    }
    static bool readR12(WzDbDxfFiler* pFiler, int code, DimensionFiling& r)
    {
        return takeR12Coordinate(pFiler, code, 10, r.wholePoints, r.impl.m_definitionPoint);
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const DimensionFiling& r)
    {
        const WzDbDimensionImpl& d = r.impl;
        if (r.r12 && before(pFiler->fileVersion(), WzDwgVersion::AC1005))
            pFiler->writePoint2d(10, WzGePoint2d(d.m_definitionPoint.x, d.m_definitionPoint.y));
        else
            pFiler->writePoint3d(10, r.pContext ? d.contextPoint(r.pContext.get()) : d.m_definitionPoint);
    }
};

// DXF 53 at a bag filer's place: the current scale's text rotation, read
// back through its setter (other filers: the field).
struct DimScaleTextRotationStep
{
    static bool readDxf(WzDbDxfFiler* pFiler, int code, DimensionFiling& r)
    {
        if (code != 53) return false;
        const double angle = finiteOr(pFiler->readAngle(), 0.0, pFiler, r.pDim, u"Text rotation");
        if (r.bag)
            r.pDim->setTextRotation(angle);
        else
            r.impl.m_textRotation = angle;
        return true;
    }
    static bool readR12(WzDbDxfFiler* pFiler, int code, DimensionFiling& r)
    {
        if (code != 53) return false;
        r.impl.m_textRotation = pFiler->readAngle();
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const DimensionFiling& r)
    {
        if (r.bag) pFiler->writeAngle(53, r.pDim->textRotation());
    }
};

// DXF 53 at the place of other filers and R12, when not 0.
struct DimTextRotationDxfStep
{
    static void writeDxf(WzDbDxfFiler* pFiler, const DimensionFiling& r)
    {
        if (!r.bag && (pFiler->wantsDefaultValues() || r.impl.m_textRotation != 0.0))
            pFiler->writeAngle(53, r.impl.m_textRotation);
    }
};

// DXF 3: the style's name, when it has one (R12 from AC1007 on).
struct DimStyleNameStep
{
    static bool readDxf(WzDbDxfFiler* pFiler, int code, DimensionFiling& r)
    {
        if (code != 3) return false;
        r.impl.m_dimStyleId = dimStyleIdByName(pFiler->readStringValue(), pFiler->database());
        return true;
    }
    // R12: the style of the dimension's own database; none is an error.
    static bool readR12(WzDbDxfFiler* pFiler, int code, DimensionFiling& r)
    {
        if (code != 3) return false;
        const WzString name = pFiler->readStringValue();
        WzDbDatabase* pDb = r.impl.m_pDatabase ? r.impl.m_pDatabase : pFiler->database();
        if (!pDb) throw WzError(eNoDatabase);
        r.impl.m_dimStyleId = dimStyleIdByName(name, pDb);
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const DimensionFiling& r)
    {
        if (r.r12 && before(pFiler->fileVersion(), WzDwgVersion::AC1007)) return;
        const WzString style = r.impl.m_dimStyleId.isNull() ? WzString() : symbolRecordName(r.impl.m_dimStyleId);
        if (!style.isEmpty()) pFiler->writeString(3, style);
    }
};

// R12 only: the groups whose rows the full DXF reader takes, and the end.
struct DimR12NormalStep
{
    static bool readR12(WzDbDxfFiler* pFiler, int code, DimensionFiling& r)
    {
        return takeR12Coordinate(pFiler, code, 210, r.wholePoints, r.normal);
    }
};
struct DimR12ElevationStep
{
    static bool readR12(WzDbDxfFiler* pFiler, int code, DimensionFiling& r)
    {
        if (code != 38) return false;
        r.elevation = pFiler->readDouble();
        return true;
    }
};
struct DimR12HorizontalRotationStep
{
    static bool readR12(WzDbDxfFiler* pFiler, int code, DimensionFiling& r)
    {
        if (code != 51) return false;
        r.impl.m_horizontalRotation = pFiler->readAngle();
        return true;
    }
};
// The classic kinds read the whole record themselves: their 54 goes to the
// common groups.
struct DimR12BlockRotationStep
{
    static bool readR12(WzDbDxfFiler* pFiler, int code, DimensionFiling& r)
    {
        if (code != 54 || r.impl.hasOwnR12Reader()) return false;
        r.impl.m_blockRotation = pFiler->readAngle();
        return true;
    }
};

// After the R12 groups: numbers that are not finite take their defaults
// (reported); a normal that came is validated; an elevation (38) not 0
// replaces the z of the text, definition and block points; the kind
// converts what it keeps otherwise; the block position goes into the plane;
// a classic kind without a style read by a file or bag filer takes the
// drawing's first.
struct DimR12EndStep
{
    static void endR12(WzDbDxfFiler* pFiler, DimensionFiling& r)
    {
        WzDbDimensionImpl& d = r.impl;
        WzDbDimension* pDim = r.pDim;
        d.m_definitionPoint = finiteOr(d.m_definitionPoint, WzGePoint3d(), pFiler, pDim, u"Definition point");
        const WzGePoint3d text = finiteOr(r.text, WzGePoint3d(), pFiler, pDim, u"Text position");
        WzGePoint3d blockPosition = finiteOr(r.blockPosition, WzGePoint3d(), pFiler, pDim, u"Block position");
        const double elevation = finiteOr(r.elevation, 0.0, pFiler, pDim, u"Elevation");
        d.m_horizontalRotation = finiteOr(d.m_horizontalRotation, 0.0, pFiler, pDim, u"Horizontal rotation");
        d.m_textRotation = finiteOr(d.m_textRotation, 0.0, pFiler, pDim, u"Text rotation");
        d.m_blockRotation = finiteOr(d.m_blockRotation, 0.0, pFiler, pDim, u"Block rotation");
        d.m_textPosition = WzGePoint2d(text.x, text.y);
        d.m_elevation = text.z;
        if (isFinite(r.normal) && r.normal.length() > 1e-10) d.m_normal = validatedNormal(r.normal, pFiler, &d);
        if (std::fabs(elevation) > 1e-10)
        {
            d.m_elevation = elevation;
            d.m_definitionPoint.z = elevation;
            blockPosition.z = elevation;
        }
        d.finishR12Kind();
        d.setBlockPositionFromWorld(blockPosition);
        const WzDbFiler::Kind kind = pFiler->kind();
        if (d.hasOwnR12Reader() && d.m_dimStyleId.isNull() && (kind == WzDbFiler::FileFiler || kind == WzDbFiler::BagFiler))
            if (WzDbDatabase* pDb = pFiler->database()) d.m_dimStyleId = pDb->firstDimStyleId();
    }
};

// The R12 reader of the table: each group goes to the first step that
// takes it (the steps' readR12, in table order); of the rows only the texts
// have an R12 form here, since R12 points come by coordinate and their
// numbers are checked after the groups.
class DimR12GroupReader
{
public:
    explicit DimR12GroupReader(WzDbDxfFiler* pFiler) : m_pFiler(pFiler) {}
    void setCode(int code) noexcept
    {
        m_code = code;
        m_bTaken = false;
    }
    bool taken() const noexcept { return m_bTaken; }
    template <class Dwg, class Dxf, class When, class T, class Cond> void field(When, int gc, int, T& member, Cond)
    {
        if constexpr (std::is_same_v<Dxf, wzfields::TXT>)
        {
            if (m_bTaken || gc != m_code) return;
            member = m_pFiler->readStringValue();
            m_bTaken = true;
        }
    }
    template <class Step, class When, class R> void step(When, int, R& record)
    {
        if constexpr (requires { Step::readR12(m_pFiler, m_code, record); })
        {
            if (!m_bTaken) m_bTaken = Step::readR12(m_pFiler, m_code, record);
        }
    }

private:
    WzDbDxfFiler* m_pFiler;
    int m_code = 0;
    bool m_bTaken = false;
};
// The steps' end of an R12 read, in table order.
class DimR12End
{
public:
    explicit DimR12End(WzDbDxfFiler* pFiler) : m_pFiler(pFiler) {}
    template <class Dwg, class Dxf, class When, class T, class Cond> void field(When, int, int, T&, Cond) {}
    template <class Step, class When, class R> void step(When, int, R& record)
    {
        if constexpr (requires { Step::endR12(m_pFiler, record); }) Step::endR12(m_pFiler, record);
    }

private:
    WzDbDxfFiler* m_pFiler;
};

// The rows of WzDbDimension.fields.def as visits.
#define WZ_ROWS DimensionRows
#define WZ_ROWS_TABLE "database/dimensions/WzDbDimension.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// A filing record of the full DXF form (a bag filer's scale data) or of
// DWG and R12.
DimensionFiling dimensionFiling(const WzDbDimension* pDim, const WzDbDimensionImpl* p, const WzDbFiler* pFiler,
                                bool r12)
{
    DimensionFiling filing{*const_cast<WzDbDimensionImpl*>(p), const_cast<WzDbDimension*>(pDim)};
    filing.r12 = r12;
    filing.bag = !r12 && pFiler->kind() == WzDbFiler::BagFiler;
    return filing;
}
} // namespace

void wzdim::reportFieldDefault(WzDbFiler* pFiler, WzDbObject* pObject, const char16_t* field)
{
    WzString message(field);
    message += u": ";
    message += WzString(messageText(eInvalid));
    WzDbFilerController* pController = pFiler ? pFiler->controller() : nullptr;
    if (WzDbAuditInfo* pAudit = pController ? pController->auditInfo() : nullptr)
    {
        pAudit->errorsFound(1);
        pAudit->errorsFixed(1);
        pAudit->reportError(pObject, message, WzString(messageText(eInvalid)), WzString(messageText(eSetToDefault)));
        return;
    }
    WzDbDatabase* pDb = pFiler ? pFiler->database() : nullptr;
    if (!pDb && pObject) pDb = pObject->database();
    if (WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr) pServices->warning(message);
}

bool wzdim::takeR12Point(WzDbDxfFiler* pFiler, WzDbObject* pObject, int code, int gc, bool bag, WzGePoint3d& point)
{
    if (code == gc && bag)
    {
        point = finiteOr(pFiler->readPoint3d(), WzGePoint3d(), pFiler, pObject, u"Point");
        return true;
    }
    double* pCoordinate = code == gc ? &point.x : code == gc + 10 ? &point.y : code == gc + 20 ? &point.z : nullptr;
    if (!pCoordinate) return false;
    *pCoordinate = finiteOr(pFiler->readDouble(), 0.0, pFiler, pObject, u"Point");
    return true;
}

// --- DWG ---------------------------------------------------------------------------------------

WzResult WzDbDimension::readDwgFields(WzDbDwgFiler* pFiler)
{
    requireWriteOpen();
    const WzResult result = WzDbEntity::readDwgFields(pFiler);
    if (result != eOk) return result;
    DimensionFiling filing = dimensionFiling(this, filedDimension(this), pFiler, false);
    // What a bad number set is reported and replaced; nothing is put back.
    return wzfields::readDwgRows(pFiler, filing, DimensionRows{});
}

void WzDbDimension::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    const WzDbDimensionImpl* p = static_cast<const WzDbDimensionImpl*>(requireReadOpen());
    WzDbEntity::writeDwgFields(pFiler);
    wzfields::writeDwgTable(pFiler, dimensionFiling(this, p, pFiler, false), DimensionRows{});
    // The text style, arrow blocks and linetypes the overrides name (DIMTXSTY
    // to DIMLTEX2).
    reportOverrideReferences(pFiler, this, 340, 347);
}

// --- DXF ---------------------------------------------------------------------------------------

WzResult WzDbDimension::readDxfFields(WzDbDxfFiler* pFiler)
{
    requireWriteOpen();
    const WzResult result = WzDbEntity::readDxfFields(pFiler);
    if (result != eOk) return result;
    if (!pFiler->atSubclassData(WzString(u"AcDbDimension"))) return eOk;
    WzDbDimensionImpl* p = filedDimension(this);
    DimensionFiling filing = dimensionFiling(this, p, pFiler, false);
    filing.pContext = bagContext(pFiler, this, p);
    // The groups in any order; those no row takes are the entity's.
    while (!pFiler->atEndOfSubclass())
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) break;
        if (!wzfields::readDxfGroupRows(pFiler, code, filing, DimensionRows{}))
            p->readDxfGroup(this, pFiler, code, nullptr);
    }
    wzfields::DxfEnd end(pFiler);
    DimensionRows{}(end, filing);
    return end.result();
}

void WzDbDimension::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    const WzDbDimensionImpl* p = static_cast<const WzDbDimensionImpl*>(requireReadOpen());
    WzDbEntity::writeDxfFields(pFiler);
    pFiler->writeSubclassMarker(WzString(u"AcDbDimension"));
    DimensionFiling filing = dimensionFiling(this, p, pFiler, false);
    filing.pContext = bagContext(pFiler, this, p);
    wzfields::writeDxfTable(pFiler, filing, DimensionRows{});
}

// --- R12 DXF -----------------------------------------------------------------------------------

WzResult WzDbDimension::readDxfFieldsR12(WzDbDxfFiler* pFiler)
{
    requireWriteOpen();
    WzDbDimensionImpl* p = filedDimension(this);
    DimensionFiling filing = dimensionFiling(this, p, pFiler, true);
    filing.text = WzGePoint3d(p->m_textPosition.x, p->m_textPosition.y, p->m_elevation);
    filing.wholePoints = pFiler->kind() == WzDbFiler::BagFiler;
    // Up to the next record or extended data (left unread); the groups no
    // step takes are the kind's, else the entity's.
    DimR12GroupReader reader(pFiler);
    for (;;)
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) break;
        if (code == 0 || code == 1001)
        {
            pFiler->pushBackGroup();
            break;
        }
        reader.setCode(code);
        DimensionRows{}(reader, filing);
        if (!reader.taken() && !p->readR12KindGroup(pFiler, this, code, filing.wholePoints))
            p->readDxfGroup(this, pFiler, code, nullptr);
    }
    DimR12End end(pFiler);
    DimensionRows{}(end, filing);
    return eOk;
}

void WzDbDimension::writeDxfFieldsR12(WzDbDxfFiler* pFiler) const
{
    const WzDbDimensionImpl* p = static_cast<const WzDbDimensionImpl*>(requireReadOpen());
    WzDbEntity::writeDxfFieldsR12(pFiler);
    wzfields::writeDxfTable(pFiler, dimensionFiling(this, p, pFiler, true), DimensionRows{});
    p->writeR12KindGroups(pFiler);
}
