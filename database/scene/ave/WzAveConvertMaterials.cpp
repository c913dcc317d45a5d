/*
 * Turns legacy render materials into entries of the drawing's material dictionary and moves their
 * assignments over. For each material the name is cleaned, colours and maps are translated, and
 * the new object is stored to obtain its id. With that id, entities in every block and then the
 * layers whose finish data names the old reference are switched to the new material. Finally the
 * new handle is written back into the legacy record.
 */
#include "database/scene/ave/WzAveConvertMaterials.h"

#include <cmath>

#include "database/entities/WzDbEntity.h"
#include "database/objectmodel/WzDbObjectIterator.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbCommandContext.h"
#include "database/registry/WzDbDatabase.h"
#include "database/scene/WzDbMaterial.h"
#include "database/scene/ave/WzAveMaterial.h"
#include "database/scene/ave/WzAveModuleImpl.h"
#include "database/scene/ave/WzAveRecordCursor.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "runtime/errors/WzError.h"

// A null bitmap or one without a file name gives a map with the scene as its source and projection
// 2. Setting invert reverses the sense of both bitmap flags, and keepProjection leaves the
// projection at 2 whatever m_flagB holds.
WzGiMaterialMapRecord wzAveMapToMaterialMap(const WzAveBitmap* pBitmap, bool invert, bool keepProjection)
{
    WzGiMaterialMapRecord map;
    map.m_source = WzGiMaterialMapRecord::kScene;
    map.m_mapper.m_projection = 2;
    if (!pBitmap || pBitmap->m_fileName.isEmpty()) return map;
    map.m_source = WzGiMaterialMapRecord::kFile;
    map.m_fileName = pBitmap->m_fileName;
    map.m_blendFactor = pBitmap->m_blend;
    // The numbering is swapped between the two sides: tiling mode 1 becomes 2, and mode 2 becomes
    // 1.
    map.m_mapper.m_uTiling = map.m_mapper.m_vTiling = pBitmap->tilingMode() == 1 ? 2 : 1;
    if (!keepProjection) map.m_mapper.m_projection = (invert ? !pBitmap->m_flagB : pBitmap->m_flagB) ? 2 : 1;
    // Without invert, m_flagA of 0 means the stored scales are used directly. Otherwise they are
    // used as reciprocals, so a scale of 4 becomes 0.25.
    const bool scaled = invert ? pBitmap->m_flagA != 0 : pBitmap->m_flagA == 0;
    map.m_mapper.m_autoTransform = scaled ? 1 : 2;
    double xScale = pBitmap->m_scaleU, yScale = pBitmap->m_scaleV;
    if (!scaled)
    {
        // A zero scale has no reciprocal, so the map returns with its file, blend and tiling but
        // with the transform it was constructed with.
        if (pBitmap->m_scaleU == 0.0 || pBitmap->m_scaleV == 0.0) return map;
        xScale = 1.0 / pBitmap->m_scaleU;
        yScale = 1.0 / pBitmap->m_scaleV;
    }
    // The offset is the origin and the scales are the axis lengths: with offset 0.5 and scale 2 in
    // U, a coordinate of 1 maps to 2.5. The Z axis keeps unit length.
    map.m_mapper.m_transform.setCoordSystem(WzGePoint3d(pBitmap->m_offsetU, pBitmap->m_offsetV, 0.0),
                                            WzGeVector3d(xScale, 0.0, 0.0), WzGeVector3d(0.0, yScale, 0.0),
                                            WzGeVector3d(0.0, 0.0, 1.0));
    return map;
}

WzString wzAveCleanMaterialName(const WzString& name)
{
    std::u16string text(name.chars(), name.chars() + name.getLength());
    // A backquote rejects the whole name; the empty result makes convertAveMaterial skip the
    // material. The characters listed below are only replaced, so "Wood/Oak" becomes "Wood_Oak".
    if (text.find(u'`') != std::u16string::npos) return WzString();
    for (char16_t& c : text)
        if (std::u16string_view(u"/|\\?*\";:,='").find(c) != std::u16string_view::npos) c = u'_';
    return WzString(text.data(), static_cast<int>(text.size()));
}

namespace
{
// A component in 0..1 as a byte, rounded.
std::uint32_t aveMaterialByte(double component)
{
    // The negated test sends NaN and negative components to 0 before the cast. In between, 0.5
    // gives 127.5 + 0.5, which is 128.
    if (!(component > 0.0)) return 0;
    if (component >= 1.0) return 255;
    return static_cast<std::uint32_t>(component * 255.0 + 0.5);
}

WzGiMaterialColorRecord aveColorRecord(const double (&rgb)[3], double factor)
{
    WzGiMaterialColorRecord record;
    // One negative component is enough to select method 0. The colour is still filled in, with
    // that component held to 0.
    record.m_method = (rgb[0] < 0.0 || rgb[1] < 0.0 || rgb[2] < 0.0) ? 0 : 1;
    record.m_factor = factor;
    // The colour method takes the top byte, followed by red, green and blue: (1, 0.5, 0) puts
    // 0xFF8000 in the lower 24 bits.
    record.m_color = WzCmEntityColor((std::uint32_t(WzCmEntityColor::kByColor) << 24) |
                                     (aveMaterialByte(rgb[0]) << 16) | (aveMaterialByte(rgb[1]) << 8) |
                                     aveMaterialByte(rgb[2]));
    return record;
}

// True when the object's "AVE_FINISH" record names the reference.
bool aveFinishNames(const WzDbObject* pObject, const WzDbObjectId& referenceId)
{
    const WzResBufPtr pChain = pObject->xData(WzString(u"AVE_FINISH"));
    if (!pChain) return false;
    try
    {
        WzAveRecordCursor rec(pChain);
        // The cursor moves forward through the chain, so the two leading values must be consumed
        // before the 1005 handle can be read. That handle is resolved in the object's own database
        // and then compared as an id.
        rec.expect(1002);
        rec.expect(1070);
        return rec.expect(1005)->objectId(pObject->database()) == referenceId;
    }
    catch (const WzError_InvalidResBuf&)
    {
        // A finish without its handle assigns nothing.
    }
    return false;
}

void aveDropFinish(WzDbObject* pObject)
{
    // A chain holding just the application name, with no values after it, removes that
    // application's data and leaves the data of others alone.
    const WzResBufPtr pEmpty = WzResBuf::newTextBuffer(1001, u"AVE_FINISH");
    pObject->setXData(pEmpty.get());
}

void convertAveMaterial(WzDbDatabase* pDb, WzAveMaterial& ave)
{
    // Other material kinds and names that clean to nothing are skipped without an error, and their
    // assignments stay untouched.
    if (ave.materialKind() != 0) return;
    // Held by reference: the flags and the converted handle changed below must reach the record
    // that writeAveMaterial works from.
    WzAveMaterialImpl& m = ave.record();
    const WzString name = wzAveCleanMaterialName(m.m_name);
    if (name.isEmpty()) return;
    const WzSmartPtr<WzDbDictionary> pMaterials =
        checkedCast<WzDbDictionary>(pDb->materialDictionaryId(true).openOrThrow(WzDb::kForWrite).get());
    const WzRxClass* pClass = wzDbClassDesc(WzDbClass::AcDbMaterial);
    const WzRxObjectPtr pNew = pClass ? pClass->createObject() : WzRxObjectPtr();
    if (!pNew) throw WzError(eNotInitializedYet);
    const WzSmartPtr<WzDbMaterial> pMaterial = checkedCast<WzDbMaterial>(pNew.get());
    pMaterial->setName(name);
    pMaterial->setDescription(m.m_description);
    pMaterial->setAmbient(aveColorRecord(m.m_ambientColor, m.m_ambientFactor));
    pMaterial->setDiffuse(aveColorRecord(m.m_diffuseColor, m.m_diffuseFactor),
                          wzAveMapToMaterialMap(&m.m_diffuseMap, false, false));
    // Taking the specular and bump maps marks them in the record's flags.
    m.m_attributeFlags = static_cast<std::int16_t>(m.m_attributeFlags | 0x100 | 0x40);
    // The projection is kept at 2 for this map alone. Roughness is turned round into its
    // complement, so 0.3 is passed as 0.7.
    pMaterial->setSpecular(aveColorRecord(m.m_specularColor, m.m_specularFactor),
                           wzAveMapToMaterialMap(&m.m_specularMap, false, true), 1.0 - m.m_roughness);
    pMaterial->setBump(wzAveMapToMaterialMap(&m.m_bumpMap, false, false));
    // Transparency counts only when an opacity map is named: 0.25 then gives opacity 0.75, and
    // without a file the material is fully opaque.
    pMaterial->setOpacity(m.m_opacityMap.m_fileName.isEmpty() ? 1.0 : 1.0 - m.m_transparency,
                          wzAveMapToMaterialMap(&m.m_opacityMap, false, false));
    pMaterial->setRefraction(m.m_refractionIndex, wzAveMapToMaterialMap(nullptr, false, false));
    pMaterial->setReflection(wzAveMapToMaterialMap(nullptr, false, false));
    pMaterial->setChannelFlags(0x7F);
    pMaterial->setIlluminationModel(1);
    // Storing the material in the dictionary yields its id, which the assignments and the handle
    // text below depend on, so this has to come first.
    const WzDbObjectId materialId = pMaterials->setAt(name, pMaterial.get());
    pMaterial->ensureExtensionDictionary();
    wzMoveAveMaterialAssignments(pDb, m.m_sourceId, materialId);
    m.m_convertedHandle = handleToHexText(materialId.handleRef().value());
    ave.writeAveMaterial(nullptr, nullptr);  // the record's copy of the handle only; the material is made
}
} // namespace

// Works in two passes, over the contents of every block and then over the layers. Objects whose
// finish names another reference are left as they are, so each call moves the assignments of one
// material.
void wzMoveAveMaterialAssignments(WzDbDatabase* pDb, const WzDbObjectId& referenceId, const WzDbObjectId& materialId)
{
    // The ids are gathered in an inner scope so that the table and its iterator are released
    // before any record is opened. The layer pass does the same.
    WzDbObjectIdArray blocks;
    {
        const WzSmartPtr<WzDbSymbolTable> pBlocks =
            checkedCast<WzDbSymbolTable>(pDb->blockTableId().openOrThrow(WzDb::kForRead).get());
        for (WzDbSymbolTableIteratorPtr it = pBlocks->newIterator(); !it->done(); it->step())
            blocks.append(it->getRecordId());
    }
    for (const WzDbObjectId& blockId : blocks)
    {
        const WzSmartPtr<WzDbBlockTableRecord> pBlock =
            checkedCast<WzDbBlockTableRecord>(blockId.openOrThrow(WzDb::kForRead).get());
        for (auto it = pBlock->newIterator(); !it->done(); it->step())
        {
            WzDbObjectPtr pObject;
            // Opened by status code rather than by exception: an object that cannot be opened for
            // writing is passed over and keeps its finish, and the walk goes on.
            if (it->objectId().openObject(pObject, WzDb::kForWrite) != eOk || !pObject) continue;
            if (!aveFinishNames(pObject.get(), referenceId)) continue;
            // The finish is removed after it has been matched, and before the cast, so an object
            // that is not an entity loses it too.
            aveDropFinish(pObject.get());
            if (const auto pEntity = tryCast<WzDbEntity>(pObject.get())) pEntity->setMaterial(materialId, false);
        }
    }
    WzDbObjectIdArray layers;
    {
        const WzSmartPtr<WzDbSymbolTable> pLayers =
            checkedCast<WzDbSymbolTable>(pDb->layerTableId().openOrThrow(WzDb::kForRead).get());
        for (WzDbSymbolTableIteratorPtr it = pLayers->newIterator(); !it->done(); it->step())
            layers.append(it->getRecordId());
    }
    for (const WzDbObjectId& layerId : layers)
    {
        WzDbObjectPtr pObject;
        // As with entities, a layer that cannot be opened for writing is skipped instead of ending
        // the command.
        if (layerId.openObject(pObject, WzDb::kForWrite) != eOk || !pObject) continue;
        if (!aveFinishNames(pObject.get(), referenceId)) continue;
        aveDropFinish(pObject.get());
        if (const auto pLayer = tryCast<WzDbLayerTableRecord>(pObject.get())) pLayer->setMaterialId(materialId);
    }
}

void wzConvertOldMaterials(WzEdCommandContext* pContext)
{
    auto* pDbContext = dynamic_cast<WzDbCommandContext*>(pContext);
    if (!pDbContext) rxThrowNotThatKindOfClass(pContext, WzEdCommandContext::desc());
    WzDbDatabase* pDb = pDbContext->database();
    // Materials are converted one by one, so an error that escapes convertAveMaterial stops the
    // loop with the earlier ones already in the dictionary.
    for (const WzRxArrayIteratorPtr it = WzAveModuleImpl::newAveMaterialIterator(pDb); !it->done(); it->next())
        convertAveMaterial(pDb, *checkedCast<WzAveMaterial>(it->object().get()));
}
