// The DWG, DXF and R12 DXF fields every dimension kind shares. They are not
// a field table: the DWG part packs flags into one byte, keeps the text point
// as a 2D point with the elevation apart and the arrow flips as bits; the
// DXF part takes groups in any order. A number that is not finite takes the
// field's default and is reported.

#include <cmath>

#include "database/annotation/WzDbDimensionObjectContextData.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/curves/WzDbCurveFiling.h"
#include "database/dimensions/WzDbDimension.h"
#include "database/dimensions/WzDbDimensionFilingSteps.h"
#include "database/dimensions/WzDbDimensionImpl.h"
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

// --- DWG steps, in file order

void readDimPlaneAndText(WzDbDwgFiler* pFiler, WzDbDimension* pDim, WzDbDimensionImpl* p)
{
    const int v = pFiler->fileVersion();
    if (since(v, WzDwgVersion::R2010)) p->m_classVersion = pFiler->readUInt8();
    const WzGeVector3d normal = pFiler->readNormalDirection();
    p->m_normal = isFinite(normal) ? validatedNormal(normal, pFiler, p) : finiteOr(normal, WzGeVector3d::kZAxis, pFiler, pDim, u"Normal");
    p->m_textPosition = finiteOr(pFiler->readRawPoint2d(), WzGePoint2d(), pFiler, pDim, u"Text position");
    p->m_elevation = finiteOr(pFiler->readDouble(), 0.0, pFiler, pDim, u"Elevation");
    const std::uint8_t flags = pFiler->readUInt8();
    p->m_userDefinedTextPosition = (flags & 0x01) == 0;
    p->m_singleUseBlock = pFiler->kind() != WzDbFiler::DeepCloneFiler && (flags & 0x02) != 0;
    p->m_dwgFlag64 = (flags & 0x40) != 0;
    p->m_dimensionText = pFiler->readString();
}

void readDimPlacement(WzDbDwgFiler* pFiler, WzDbDimension* pDim, WzDbDimensionImpl* p)
{
    const int v = pFiler->fileVersion();
    p->m_textRotation = finiteOr(pFiler->readDouble(), 0.0, pFiler, pDim, u"Text rotation");
    p->m_horizontalRotation = finiteOr(pFiler->readDouble(), 0.0, pFiler, pDim, u"Horizontal rotation");
    for (double& s : p->m_blockScale) s = finiteOr(pFiler->readDouble(), 1.0, pFiler, pDim, u"Block scale");
    p->m_blockRotation = finiteOr(pFiler->readDouble(), 0.0, pFiler, pDim, u"Block rotation");
    if (since(v, WzDwgVersion::R2000))
    {
        p->m_textAttachment = pFiler->readInt32();
        p->m_textLineSpacingStyle = pFiler->readInt32();
        p->m_textLineSpacingFactor = finiteOr(pFiler->readDouble(), 1.0, pFiler, pDim, u"Line spacing factor");
        p->m_measurement = finiteOr(pFiler->readDouble(), -1.0, pFiler, pDim, u"Measurement");
    }
    if (since(v, WzDwgVersion::R2007))
    {
        const bool first = pFiler->readBool();
        p->m_flipArrow1 = pFiler->readBool();
        p->m_flipArrow2 = pFiler->readBool() != first;
    }
    p->m_blockPosition = finiteOr(pFiler->readRawPoint2d(), WzGePoint2d(), pFiler, pDim, u"Block position");
    p->m_dimStyleId = pFiler->readHardPointerId();
    p->m_dimBlockId = pFiler->readHardPointerId();
    if (pFiler->kind() == WzDbFiler::CopyFiler)
    {
        // A copy never shares the block of the dimension it was made from.
        p->m_dimBlockId = WzDbObjectId();
        p->m_storedTextWidth = pFiler->readDouble();
        p->m_storedTextHeight = pFiler->readDouble();
    }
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
    WzDbDimensionImpl* p = filedDimension(this);
    readDimPlaneAndText(pFiler, this, p);
    readDimPlacement(pFiler, this, p);
    return eOk;
}

void WzDbDimension::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    const WzDbDimensionImpl* p = static_cast<const WzDbDimensionImpl*>(requireReadOpen());
    WzDbEntity::writeDwgFields(pFiler);
    const int v = pFiler->fileVersion();
    if (since(v, WzDwgVersion::R2010)) pFiler->writeUInt8(p->m_classVersion);
    pFiler->writeNormalDirection(p->m_normal);
    pFiler->writeRawPoint2d(p->m_textPosition);
    pFiler->writeDouble(p->m_elevation);
    pFiler->writeUInt8(std::uint8_t(8 | (p->m_userDefinedTextPosition ? 0 : 1) | (p->m_singleUseBlock ? 2 : 0) |
                                    (p->m_dwgFlag64 ? 64 : 0)));
    // Only files before 2007 keep the text 8-bit.
    const bool legacy = before(v, WzDwgVersion::R2007) && pFiler->kind() == WzDbFiler::FileFiler;
    pFiler->writeString(legacy ? p->legacyText(this) : p->m_dimensionText);
    pFiler->writeDouble(p->m_textRotation);
    pFiler->writeDouble(p->m_horizontalRotation);
    for (double s : p->m_blockScale) pFiler->writeDouble(s);
    pFiler->writeDouble(p->m_blockRotation);
    if (since(v, WzDwgVersion::R2000))
    {
        pFiler->writeInt32(p->m_textAttachment);
        pFiler->writeInt32(p->m_textLineSpacingStyle);
        pFiler->writeDouble(p->m_textLineSpacingFactor);
        pFiler->writeDouble(p->m_measurement);
    }
    if (since(v, WzDwgVersion::R2007))
    {
        pFiler->writeBool(false);
        pFiler->writeBool(p->m_flipArrow1);
        pFiler->writeBool(p->m_flipArrow2);
    }
    pFiler->writeRawPoint2d(p->m_blockPosition);
    pFiler->writeHardPointerId(p->m_dimStyleId);
    pFiler->writeHardPointerId(p->m_dimBlockId);
    if (pFiler->kind() == WzDbFiler::CopyFiler)
    {
        pFiler->writeDouble(p->m_storedTextWidth);
        pFiler->writeDouble(p->m_storedTextHeight);
    }
}

// --- DXF ---------------------------------------------------------------------------------------

WzResult WzDbDimension::readDxfFields(WzDbDxfFiler* pFiler)
{
    requireWriteOpen();
    const WzResult result = WzDbEntity::readDxfFields(pFiler);
    if (result != eOk) return result;
    if (!pFiler->atSubclassData(WzString(u"AcDbDimension"))) return eOk;
    WzDbDimensionImpl* p = filedDimension(this);
    const bool bag = pFiler->kind() == WzDbFiler::BagFiler;
    const WzDbDimensionObjectContextDataPtr pContext = bagContext(pFiler, this, p);
    WzGePoint3d blockPosition;
    bool inverted = false;
    while (!pFiler->atEndOfSubclass())
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) break;
        switch (code)
        {
        case 1: p->m_dimensionText = pFiler->readStringValue(); break;
        case 2:
        {
            const WzDbObjectId blockId = blockIdByName(pFiler->readStringValue(), pFiler->database());
            if (pContext)
                pContext->setDimensionBlockId(blockId);
            else
                p->m_dimBlockId = blockId;
            break;
        }
        case 3: p->m_dimStyleId = dimStyleIdByName(pFiler->readStringValue(), pFiler->database()); break;
        case 10: p->m_definitionPoint = finiteOr(pFiler->readPoint3d(), WzGePoint3d(), pFiler, this, u"Definition point"); break;
        case 11:
        {
            const WzGePoint3d text = finiteOr(pFiler->readPoint3d(), WzGePoint3d(), pFiler, this, u"Text position");
            p->m_textPosition = WzGePoint2d(text.x, text.y);
            p->m_elevation = text.z;
            break;
        }
        case 12: blockPosition = finiteOr(pFiler->readPoint3d(), WzGePoint3d(), pFiler, this, u"Block position"); break;
        case 41: p->m_textLineSpacingFactor = finiteOr(pFiler->readDouble(), 1.0, pFiler, this, u"Line spacing factor"); break;
        case 42: p->m_measurement = finiteOr(pFiler->readDouble(), -1.0, pFiler, this, u"Measurement"); break;
        case 51: p->m_horizontalRotation = finiteOr(pFiler->readAngle(), 0.0, pFiler, this, u"Horizontal rotation"); break;
        case 52: p->m_obliqueAngle = finiteOr(pFiler->readAngle(), 0.0, pFiler, this, u"Oblique angle"); break;
        case 53:
        {
            const double angle = finiteOr(pFiler->readAngle(), 0.0, pFiler, this, u"Text rotation");
            if (bag)
                setTextRotation(angle);
            else
                p->m_textRotation = angle;
            break;
        }
        case 54: p->m_blockRotation = finiteOr(pFiler->readAngle(), 0.0, pFiler, this, u"Block rotation"); break;
        case 70:
        {
            const std::int16_t flags = pFiler->readInt16();
            const bool userDefined = p->m_userDefinedTextPosition;
            takeDimensionFlags(p, flags);
            if (bag)
            {
                // Through the current scale: its own flag, else the field.
                p->m_userDefinedTextPosition = userDefined;
                if (flags & 128)
                    useSetTextPosition();
                else
                    useDefaultTextPosition();
            }
            break;
        }
        case 71: p->m_textAttachment = pFiler->readInt16(); break;
        case 72: p->m_textLineSpacingStyle = pFiler->readInt16(); break;
        case 73: inverted = pFiler->readInt16() != 0; break;
        case 74:
        {
            const bool on = pFiler->readInt16() != 0;
            if (pContext)
                pContext->setArrowFirstFlipped(on);
            else
                p->m_flipArrow1 = on;
            break;
        }
        case 75:
        {
            const bool on = pFiler->readInt16() != 0;
            if (pContext)
                pContext->setArrowSecondFlipped(on);
            else
                p->m_flipArrow2 = on != inverted;
            break;
        }
        case 210:
        {
            const WzGeVector3d normal = pFiler->readVector3d();
            p->m_normal = isFinite(normal) ? validatedNormal(normal, pFiler, p)
                                           : finiteOr(normal, WzGeVector3d::kZAxis, pFiler, this, u"Normal");
            break;
        }
        case 280: p->m_classVersion = pFiler->readUInt8(); break;
        default: p->readDxfGroup(this, pFiler, code, nullptr); break;
        }
    }
    // Without group 12 the block stands at the origin of the plane.
    p->setBlockPositionFromWorld(blockPosition);
    return eOk;
}

void WzDbDimension::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    const WzDbDimensionImpl* p = static_cast<const WzDbDimensionImpl*>(requireReadOpen());
    WzDbEntity::writeDxfFields(pFiler);
    const int v = pFiler->fileVersion();
    const bool bag = pFiler->kind() == WzDbFiler::BagFiler;
    const bool dflt = pFiler->wantsDefaultValues();
    pFiler->writeSubclassMarker(WzString(u"AcDbDimension"));
    if (since(v, WzDwgVersion::R2010)) pFiler->writeUInt8(280, p->m_classVersion);
    const WzDbDimensionObjectContextDataPtr pContext = bagContext(pFiler, this, p);
    const WzDbObjectId blockId = pContext ? pContext->dimensionBlockId() : p->m_dimBlockId;
    if (!blockId.isNull() && !blockId.isErased()) pFiler->writeString(2, symbolRecordName(blockId));
    pFiler->writePoint3d(10, pContext ? p->contextPoint(pContext.get()) : p->m_definitionPoint);
    pFiler->writePoint3d(11, pContext ? textPosition()
                                      : WzGePoint3d(p->m_textPosition.x, p->m_textPosition.y, p->m_elevation));
    if (bag || std::hypot(p->m_blockPosition.x, p->m_blockPosition.y) > 1e-10)
        pFiler->writePoint3d(12, p->blockPositionInWorld());
    const bool userPlaced = pContext ? !isUsingDefaultTextPosition() : p->m_userDefinedTextPosition;
    const std::int16_t flags = std::int16_t(p->kindCode() | (p->m_singleUseBlock ? 32 : 0) |
                                            (p->m_xTypeOrdinate ? 64 : 0) | (userPlaced ? 128 : 0));
    if (bag || flags != 0 || dflt) pFiler->writeInt16(70, flags);
    if (!p->m_dimensionText.isEmpty() || bag)
        pFiler->writeString(1, since(v, WzDwgVersion::R2007) ? p->m_dimensionText : p->legacyText(this));
    if (since(v, WzDwgVersion::R2000))
    {
        pFiler->writeInt16(71, std::int16_t(p->m_textAttachment));
        if (bag || dflt || p->m_textLineSpacingStyle != 1 || p->m_textLineSpacingFactor != 1.0)
        {
            pFiler->writeInt16(72, std::int16_t(p->m_textLineSpacingStyle));
            pFiler->writeDouble(41, p->m_textLineSpacingFactor);
        }
        pFiler->writeDouble(42, p->m_measurement);
    }
    if (pContext || since(v, WzDwgVersion::R2007))
    {
        pFiler->writeInt16(73, 0);
        pFiler->writeInt16(74, (pContext ? pContext->arrowFirstFlipped() : p->m_flipArrow1) ? 1 : 0);
        pFiler->writeInt16(75, (pContext ? pContext->arrowSecondFlipped() : p->m_flipArrow2) ? 1 : 0);
    }
    if (bag)
    {
        pFiler->writeAngle(52, p->m_obliqueAngle);
        pFiler->writeAngle(53, textRotation());
        pFiler->writeAngle(54, p->m_blockRotation);
        pFiler->writeAngle(51, p->m_horizontalRotation);
        pFiler->writeVector3d(210, p->m_normal, 16);
    }
    else
    {
        if (dflt || p->m_blockRotation != 0.0) pFiler->writeAngle(54, p->m_blockRotation);
        if (dflt || p->m_horizontalRotation != 0.0) pFiler->writeAngle(51, p->m_horizontalRotation);
        if (dflt || isNonDefaultNormal(p->m_normal)) pFiler->writeVector3d(210, p->m_normal, 16);
        if (dflt || p->m_obliqueAngle != 0.0) pFiler->writeAngle(52, p->m_obliqueAngle);
        if (dflt || p->m_textRotation != 0.0) pFiler->writeAngle(53, p->m_textRotation);
    }
    const WzString style = p->m_dimStyleId.isNull() ? WzString() : symbolRecordName(p->m_dimStyleId);
    if (!style.isEmpty()) pFiler->writeString(3, style);
}

// --- R12 DXF -----------------------------------------------------------------------------------

WzResult WzDbDimension::readDxfFieldsR12(WzDbDxfFiler* pFiler)
{
    requireWriteOpen();
    WzDbDimensionImpl* p = filedDimension(this);
    const bool bag = pFiler->kind() == WzDbFiler::BagFiler;
    const bool ownReader = p->hasOwnR12Reader();
    WzGePoint3d blockPosition;
    WzGeVector3d normal(0.0, 0.0, 0.0);
    double elevation = 0.0;
    WzGePoint3d text(p->m_textPosition.x, p->m_textPosition.y, p->m_elevation);
    for (;;)
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) break;
        if (code == 0 || code == 1001)
        {
            pFiler->pushBackGroup();
            break;
        }
        switch (code)
        {
        case 1: p->m_dimensionText = pFiler->readStringValue(); break;
        case 2: takeR12DimBlockName(p, pFiler->readStringValue(), pFiler); break;
        case 3:
        {
            const WzString name = pFiler->readStringValue();
            WzDbDatabase* pDb = p->m_pDatabase ? p->m_pDatabase : pFiler->database();
            if (!pDb) throw WzError(eNoDatabase);
            p->m_dimStyleId = dimStyleIdByName(name, pDb);
            break;
        }
        case 10: if (bag) p->m_definitionPoint = pFiler->readPoint3d(); else p->m_definitionPoint.x = pFiler->readDouble(); break;
        case 20: p->m_definitionPoint.y = pFiler->readDouble(); break;
        case 30: p->m_definitionPoint.z = pFiler->readDouble(); break;
        case 11: if (bag) text = pFiler->readPoint3d(); else text.x = pFiler->readDouble(); break;
        case 21: text.y = pFiler->readDouble(); break;
        case 31: text.z = pFiler->readDouble(); break;
        case 12: if (bag) blockPosition = pFiler->readPoint3d(); else blockPosition.x = pFiler->readDouble(); break;
        case 22: blockPosition.y = pFiler->readDouble(); break;
        case 32: blockPosition.z = pFiler->readDouble(); break;
        case 38: elevation = pFiler->readDouble(); break;
        case 51: p->m_horizontalRotation = pFiler->readAngle(); break;
        case 53: p->m_textRotation = pFiler->readAngle(); break;
        case 70: takeDimensionFlags(p, pFiler->readInt16()); break;
        case 210: if (bag) normal = pFiler->readVector3d(); else normal.x = pFiler->readDouble(); break;
        case 220: normal.y = pFiler->readDouble(); break;
        case 230: normal.z = pFiler->readDouble(); break;
        default:
            if (code == 54 && !ownReader)
                p->m_blockRotation = pFiler->readAngle();
            else if (!p->readR12KindGroup(pFiler, this, code, bag))
                p->readDxfGroup(this, pFiler, code, nullptr);
            break;
        }
    }
    p->m_definitionPoint = finiteOr(p->m_definitionPoint, WzGePoint3d(), pFiler, this, u"Definition point");
    text = finiteOr(text, WzGePoint3d(), pFiler, this, u"Text position");
    blockPosition = finiteOr(blockPosition, WzGePoint3d(), pFiler, this, u"Block position");
    elevation = finiteOr(elevation, 0.0, pFiler, this, u"Elevation");
    p->m_horizontalRotation = finiteOr(p->m_horizontalRotation, 0.0, pFiler, this, u"Horizontal rotation");
    p->m_textRotation = finiteOr(p->m_textRotation, 0.0, pFiler, this, u"Text rotation");
    p->m_blockRotation = finiteOr(p->m_blockRotation, 0.0, pFiler, this, u"Block rotation");
    p->m_textPosition = WzGePoint2d(text.x, text.y);
    p->m_elevation = text.z;
    if (isFinite(normal) && normal.length() > 1e-10) p->m_normal = validatedNormal(normal, pFiler, p);
    if (std::fabs(elevation) > 1e-10)
    {
        p->m_elevation = elevation;
        p->m_definitionPoint.z = elevation;
        blockPosition.z = elevation;
    }
    p->finishR12Kind();
    p->setBlockPositionFromWorld(blockPosition);
    const WzDbFiler::Kind kind = pFiler->kind();
    if (ownReader && p->m_dimStyleId.isNull() && (kind == WzDbFiler::FileFiler || kind == WzDbFiler::BagFiler))
        if (WzDbDatabase* pDb = pFiler->database()) p->m_dimStyleId = pDb->firstDimStyleId();
    return eOk;
}

void WzDbDimension::writeDxfFieldsR12(WzDbDxfFiler* pFiler) const
{
    const WzDbDimensionImpl* p = static_cast<const WzDbDimensionImpl*>(requireReadOpen());
    WzDbEntity::writeDxfFieldsR12(pFiler);
    const int v = pFiler->fileVersion();
    const bool dflt = pFiler->wantsDefaultValues();
    pFiler->writeString(2, p->m_dimBlockId.isNull() ? WzString() : symbolRecordName(p->m_dimBlockId));
    const bool blockMoved = std::hypot(p->m_blockPosition.x, p->m_blockPosition.y) > 1e-10;
    if (before(v, WzDwgVersion::AC1005))
    {
        pFiler->writePoint2d(10, WzGePoint2d(p->m_definitionPoint.x, p->m_definitionPoint.y));
        pFiler->writePoint2d(11, p->m_textPosition);
        if (blockMoved || dflt) pFiler->writePoint2d(12, p->m_blockPosition);
    }
    else
    {
        pFiler->writePoint3d(10, p->m_definitionPoint);
        pFiler->writePoint3d(11, WzGePoint3d(p->m_textPosition.x, p->m_textPosition.y, p->m_elevation));
        if (blockMoved) pFiler->writePoint3d(12, p->blockPositionInWorld());
    }
    pFiler->writeInt16(70, std::int16_t(p->kindCode() | (p->m_singleUseBlock ? 32 : 0) | (p->m_xTypeOrdinate ? 64 : 0) |
                                        (p->m_userDefinedTextPosition ? 128 : 0)));
    if (!p->m_dimensionText.isEmpty()) pFiler->writeString(1, p->legacyText(this));
    if (since(v, WzDwgVersion::AC1005))
    {
        if (dflt || p->m_horizontalRotation != 0.0) pFiler->writeAngle(51, p->m_horizontalRotation);
        if (dflt || isNonDefaultNormal(p->m_normal)) pFiler->writeVector3d(210, p->m_normal, 16);
    }
    if (dflt || p->m_textRotation != 0.0) pFiler->writeAngle(53, p->m_textRotation);
    if (dflt || p->m_blockRotation != 0.0) pFiler->writeAngle(54, p->m_blockRotation);
    if (since(v, WzDwgVersion::AC1007))
    {
        const WzString style = p->m_dimStyleId.isNull() ? WzString() : symbolRecordName(p->m_dimStyleId);
        if (!style.isEmpty()) pFiler->writeString(3, style);
    }
    wzdim::writeR12KindGroups(p, pFiler);
}
