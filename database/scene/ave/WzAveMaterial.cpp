// Legacy render materials: reading and writing the "AVE_MATERIAL" record of
// an "RM_SDB" reference through the one layout of WzAveMaterialRecord.h, and
// making the block and its references for materials that have none.

#include "database/scene/ave/WzAveMaterial.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "database/blockref/WzDbBlockReference.h"
#include "database/objectmodel/WzDbObjectIterator.h"
#include "database/registry/WzDbDatabase.h"
#include "database/scene/WzDbResBufChainBuilder.h"
#include "database/scene/ave/WzAveGraniteMaterial.h"
#include "database/scene/ave/WzAveMarbleMaterial.h"
#include "database/scene/ave/WzAveMaterialFiler.h"
#include "database/scene/ave/WzAveMaterialRecord.h"
#include "database/scene/ave/WzAveWoodMaterial.h"
#include "database/scene/ave/WzAveRecordCursor.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "database/text/WzDbAttribute.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "runtime/errors/WzError.h"

// Converts between the xdata of a block reference and material objects, in both directions.
// AveMaterialReader and AveMaterialWriter offer the same set of calls, so the single template
// wzave::aveMaterialRecord can drive either of them over a WzAveMaterialImpl. readAveMaterial
// reads the common values first and then, when the parameter block's name matches a known kind,
// copies them into an object of that kind and decodes the block. writeAveMaterial goes the other
// way: it finds or makes the reference, updates its attributes, encodes the parameters and
// replaces the record. A material is tied to its reference by m_sourceId and, within a database,
// by a name compared without case.
WZ_RX_DEFINE_MEMBERS_CONS(WzAveMaterial, WzRxObject, &rxCreateCounted<WzAveMaterial>)

WzAveMaterialPtr WzAveMaterial::createObject()
{
    const WzRxObjectPtr pNew = desc() ? desc()->createObject() : WzRxObjectPtr();
    if (!pNew) throw WzError(eNotInitializedYet);
    return checkedCast<WzAveMaterial>(pNew.get());
}

namespace
{
const char16_t* const kAveMaterialApp = u"AVE_MATERIAL";
const char16_t* const kAveMaterialBlock = u"RM_SDB";

// The procedural kinds by the name of their parameter block.
struct AveProcedural
{
    const char16_t* name;
    WzAveMaterialPtr (*create)();
};
// The names must match what each class returns from parameterBlockName, or a material written by
// writeParameters would come back as a plain one.
const AveProcedural kAveProcedurals[] = {
    {u"GRANITE", [] { return WzAveMaterialPtr(WzAveGraniteMaterial::createObject()); }},
    {u"MARBLE", [] { return WzAveMaterialPtr(WzAveMarbleMaterial::createObject()); }},
    {u"WOOD", [] { return WzAveMaterialPtr(WzAveWoodMaterial::createObject()); }},
};

// Reads the record one item per call. The skip calls ignore their argument, which exists for the
// writer's sake, but still require an item of the right type, so a wrong item ends the read there.
class AveMaterialReader
{
public:
    explicit AveMaterialReader(const WzResBufPtr& pChain) : m_rec(pChain) {}
    void open() { m_rec.expect(1002); }
    void close() { m_rec.expect(1002); }
    void skipText() { m_rec.expect(1000); }
    void skipReal(double) { m_rec.expect(1040); }
    void skipInt(std::int16_t) { m_rec.expect(1070); }
    void skipPoint() { m_rec.expect(1010); }
    void text(WzString& value) { value = m_rec.expect(1000)->stringValue(); }
    void int16(std::int16_t& value) { value = m_rec.expect(1070)->int16Value(); }
    void int32(std::int32_t& value) { value = m_rec.expect(1071)->int32Value(); }
    void real(double& value) { value = m_rec.expect(1040)->doubleValue(); }
    void point(double (&p)[3]) { m_rec.expect(1010)->point3dValue(p[0], p[1], p[2]); }
    // The record holds opacity and the object transparency: a stored 0.25 becomes 0.75. A stored
    // value above 1, such as 1.5, would give -0.5 and is held at 0.
    void opacity(double& transparency) { transparency = std::max(0.0, 1.0 - m_rec.expect(1040)->doubleValue()); }
    // Returns what the record says, whereas the writer's version returns the value it was given,
    // so code shared by both can branch on the result.
    bool flag(std::int16_t) { return m_rec.expect(1070)->int16Value() != 0; }
    // The handle is optional. Looking ahead leaves the value untouched and consumes nothing when
    // the next item is not text.
    void convertedHandle(WzString& value)
    {
        if (m_rec.nextIs(1000)) value = m_rec.expect(1000)->stringValue();
    }
    // pProcedural: the slot may hold a procedural block (the diffuse map's).
    void mapSlot(WzAveBitmap& map, WzAveMaterialImpl* pProcedural)
    {
        open();
        // An empty slot is just an opening and a closing brace. This call has then consumed the
        // closing one, so the slot is complete and the map keeps its defaults.
        if (m_rec.expect(1002)->stringValue().differsFromText(u"{")) return;
        const std::int16_t kind = m_rec.expect(1070)->int16Value();
        if (kind == 1)
            bitmap(map);
        else if (kind == 2 && pProcedural)
            procedural(*pProcedural);
        else
            throw WzError_InvalidResBuf();
        // A second map may follow the first. It is read into a throwaway object because its items
        // must be consumed for the closing braces below to line up.
        if (m_rec.nextIs(1070))
        {
            m_rec.expect(1070);
            WzAveBitmap dropped;
            bitmap(dropped);
        }
        close();
        open();
        close();
        close();
    }

private:
    void bitmap(WzAveBitmap& map)
    {
        open();
        open();
        text(map.m_fileName);
        open();
        close();
        skipInt(3);
        skipInt(0);
        open();
        close();
        close();
        open();
        open();
        real(map.m_scaleU);
        real(map.m_offsetU);
        // Bit 2 of the U axis value decides tiling for the whole map; the V axis value is read
        // past further down. The writer puts 3 for tiled and 1 for not tiled on both axes.
        map.m_tile = (m_rec.expect(1070)->int16Value() & 2) ? 1 : 0;
        close();
        open();
        real(map.m_scaleV);
        real(map.m_offsetV);
        skipInt(0);
        close();
        skipReal(0.0);
        // A record without the flags item counts as having both bits set, so m_flagA and m_flagB
        // become 1.
        std::int16_t flags = 3;
        if (m_rec.nextIs(1070)) flags = m_rec.expect(1070)->int16Value();
        map.m_flagA = (flags & 1) ? 1 : 0;
        map.m_flagB = (flags & 2) ? 1 : 0;
        close();
        close();
    }
    void procedural(WzAveMaterialImpl& m)
    {
        open();
        skipText();
        open();
        open();
        close();
        WzString name;
        text(name);
        // The count gives the chunks (127 bytes each); a count of at most
        // 32767 keeps them bounded whatever the file says.
        std::int32_t remaining = m_rec.expect(1070)->int16Value();
        std::vector<std::uint8_t> bytes;
        // The loop counts down by the nominal chunk size, not by the bytes received: a count of
        // 300 goes 300, 173, 46, -81 and reads three chunks. A zero or negative count reads none.
        while (remaining > 0)
        {
            const WzArray<std::uint8_t>& chunk = m_rec.expect(1004)->binaryChunkValue();
            bytes.insert(bytes.end(), chunk.begin(), chunk.end());
            remaining -= 127;
        }
        close();
        close();
        // Name and bytes are stored together after the closing braces, so a block that breaks off
        // halfway leaves the material without any parameter block instead of with part of one.
        m.m_proceduralName = name;
        m.m_proceduralBytes = std::move(bytes);
    }

    WzAveRecordCursor m_rec;
};

// Builds the record as a chain of result buffers, starting with the application name. Parameters
// are non-const references to match the reader's calls; nothing here changes them. The skip calls
// write the value they are given, and that is what fills items the object has no field for.
class AveMaterialWriter
{
public:
    AveMaterialWriter() { m_chain.add(WzResBuf::newTextBuffer(1001, kAveMaterialApp)); }
    void open() { m_chain.add(WzResBuf::newTextBuffer(1002, u"{")); }
    void close() { m_chain.add(WzResBuf::newTextBuffer(1002, u"}")); }
    void skipText() { m_chain.add(WzResBuf::newTextBuffer(1000, u"")); }
    void skipReal(double value) { m_chain.add(WzResBuf::newDoubleBuffer(1040, value)); }
    void skipInt(std::int16_t value) { m_chain.add(WzResBuf::newInt16Buffer(1070, value)); }
    void skipPoint() { m_chain.add(WzResBuf::newPointBuffer(1010, 0.0, 0.0, 0.0)); }
    void text(WzString& value) { m_chain.add(WzResBuf::newStringBuffer(1000, value)); }
    void int16(std::int16_t& value) { skipInt(value); }
    void int32(std::int32_t& value) { m_chain.add(WzResBuf::newInt32Buffer(1071, value)); }
    void real(double& value) { skipReal(value); }
    void point(double (&p)[3]) { m_chain.add(WzResBuf::newPointBuffer(1010, p[0], p[1], p[2])); }
    void opacity(double& transparency) { skipReal(std::max(0.0, 1.0 - transparency)); }
    bool flag(std::int16_t value)
    {
        skipInt(value);
        return value != 0;
    }
    void convertedHandle(WzString& value)
    {
        // Leaves the item out altogether when there is no handle, which is the case the reader's
        // look-ahead allows for.
        if (!value.isEmpty()) text(value);
    }
    void mapSlot(WzAveBitmap& map, WzAveMaterialImpl* pProcedural)
    {
        // A parameter block takes precedence: when the slot may hold one and its name is set, the
        // bitmap in the same slot is not written, even if it has a file name.
        const bool proc = pProcedural && !pProcedural->m_proceduralName.isEmpty();
        open();
        if (!proc && map.m_fileName.isEmpty())
        {
            close();
            return;
        }
        open();
        skipInt(proc ? 2 : 1);
        if (proc)
            procedural(*pProcedural);
        else
            bitmap(map);
        close();
        open();
        close();
        close();
    }
    const WzResBufPtr& chain() const { return m_chain.head(); }

private:
    void bitmap(WzAveBitmap& map)
    {
        open();
        open();
        text(map.m_fileName);
        open();
        close();
        skipInt(3);
        skipInt(0);
        open();
        close();
        close();
        open();
        open();
        real(map.m_scaleU);
        real(map.m_offsetU);
        skipInt(map.m_tile ? 3 : 1);
        close();
        open();
        real(map.m_scaleV);
        real(map.m_offsetV);
        skipInt(map.m_tile ? 3 : 1);
        close();
        skipReal(0.0);
        // Packs the two flags back as bits 1 and 2, so m_flagA = 0 with m_flagB = 1 writes 2. The
        // item is written in every case, and the reader's default of 3 does not apply to such
        // records.
        skipInt(static_cast<std::int16_t>((map.m_flagA ? 1 : 0) | (map.m_flagB ? 2 : 0)));
        close();
        close();
    }
    void procedural(WzAveMaterialImpl& m)
    {
        open();
        m_chain.add(WzResBuf::newTextBuffer(1000, u"NDL_MATERIAL"));
        open();
        open();
        close();
        text(m.m_proceduralName);
        // The count has to fit a signed 16-bit item, so anything past 32767 bytes is cut off. The
        // same n bounds the loop, keeping the count and the chunks in agreement.
        const std::size_t n = std::min<std::size_t>(m.m_proceduralBytes.size(), 32767);
        skipInt(static_cast<std::int16_t>(n));
        // Splits the bytes into chunks of 127, the size the reader counts by: 300 bytes become
        // 127, 127 and 46. A different size here would make the reader expect the wrong number of
        // chunks.
        for (std::size_t at = 0; at < n; at += 127)
        {
            WzArray<std::uint8_t> chunk;
            for (std::size_t i = at; i < std::min(n, at + 127); ++i) chunk.append(m.m_proceduralBytes[i]);
            WzResBufPtr p = WzResBuf::newBuffer(1004);
            p->setBinaryChunkValue(chunk);
            m_chain.add(p);
        }
        close();
        close();
    }

    ResBufChainBuilder m_chain;
};

// The "AVE_MATERIAL" record of a block reference, or null.
WzResBufPtr aveMaterialRecordOf(const WzDbObjectId& referenceId)
{
    WzDbObjectPtr pObject;
    if (referenceId.isNull() || referenceId.openObject(pObject, WzDb::kForRead) != eOk || !pObject) return nullptr;
    if (!tryCast<WzDbBlockReference>(pObject.get())) return nullptr;
    return pObject->xData(WzString(kAveMaterialApp));
}

struct AveAttributeDefault
{
    const char16_t* tag;
    const char16_t* prompt;
    const char16_t* value;
};
// These definitions are used when the block has to be made. Of the attributes, writeAveMaterial
// later updates NAME, COLOR and SURF1; the others keep the text given here.
const AveAttributeDefault kAveAttributes[] = {
    {u"NAME", u"Name", u""},
    {u"ACADCOLOR", u"ACAD Color Index", u""},
    {u"COLOR", u"RGB Color", u"-1.0000,-1.0000,-1.0000"},
    {u"OPACITY", u"Opacity", u"1.0,1.0,1.0"},
    {u"SURFACE", u"Surface Shader", u"(\"nullsurf\" \"\")"},
    {u"SURF1", u"Surface Parameters 1", u""},
    {u"SURF2", u"Surface Parameters 2", u""},
    {u"SURF3", u"Surface Parameters 3", u""},
    {u"SURF4", u"Surface Parameters 4", u""},
    {u"SHADINGRATE", u"Shading Rate", u"-1.0"},
    {u"DISPLACEMENT", u"Displacement Shader", u"(\"nulldisp\" \"\")"},
    {u"DISP1", u"Displacement Parameters 1", u""},
    {u"DISP2", u"Displacement Parameters 2", u""},
    {u"DISP3", u"Displacement Parameters 3", u""},
    {u"DISP4", u"Displacement Parameters 4", u""},
    {u"DBOUND", u"Displacement Bounds", u"0.0"},
    {u"SMOOTH", u"Smooth Surface", u"0"},
    {u"ATMOSPHERE", u"Atmosphere Shader", u"(\"\" \"\")"},
    {u"ATMO1", u"Atmosphere Parameters 1", u""},
    {u"ATMO2", u"Atmosphere Parameters 2", u""},
    {u"ATMO3", u"Atmosphere Parameters 3", u""},
    {u"ATMO4", u"Atmosphere Parameters 4", u""},
    {u"TCCOORD", u"Texture Map Coordinates", u"0.0 0.0 1.0 0.0 0.0 1.0 1.0 1.0"},
};

// The buffer bounds the result: snprintf cuts longer text at 159 characters. With "%.4f,%.4f,%.4f"
// the values 1, 0.5 and 0 give 1.0000,0.5000,0.0000.
WzString aveFormat(const char* format, double a, double b, double c)
{
    char text[160];
    std::snprintf(text, sizeof text, format, a, b, c);
    return WzString(text);
}

// Joins four entries without a separator, each a code, a key and a value with two decimals; an
// ambient factor of 0.1 starts the text with (11 "Ka" "0.10").
WzString aveFormatSurface(const WzAveMaterialImpl& m)
{
    const char* const keys[4] = {"Ka", "Kd", "Ks", "roughness"};
    const double values[4] = {m.m_ambientFactor, m.m_diffuseFactor, m.m_specularFactor, m.m_roughness};
    std::string out;
    for (int i = 0; i < 4; ++i)
    {
        char entry[96];
        std::snprintf(entry, sizeof entry, "(11 \"%s\" \"%.2f\")", keys[i], values[i]);
        out += entry;
    }
    return WzString(out.c_str());
}

// A new reference of "RM_SDB" in model space (the block made when missing).
WzDbObjectId ensureAveMaterialReference(WzDbDatabase* pDb, const WzDbHandle* pHandle)
{
    // Xdata can be attached under a registered application name, so the names are registered
    // before any record is written.
    for (const char16_t* app : {u"AVE_ENTITY_MATERIAL", u"AVE_FINISH", u"AVE_GLOBAL", u"AVE_MATERIAL", u"AVE_RENDER"})
        pDb->registerAppName(WzString(app));
    WzDbObjectId blockId;
    {
        // The block table is open for write just within this scope. It is released before the
        // reference is made and before the block is opened again for read.
        const WzSmartPtr<WzDbSymbolTable> pBlocks =
            checkedCast<WzDbSymbolTable>(pDb->blockTableId().openOrThrow(WzDb::kForWrite).get());
        blockId = pBlocks->getAt(WzString(kAveMaterialBlock));
        if (blockId.isNull())
        {
            // The height 0.2 gives way to the "Standard" style's own when that is above 0. Without
            // that style the definitions keep 0.2 and no style is set.
            double height = 0.2;
            WzDbObjectId styleId;
            {
                const WzSmartPtr<WzDbSymbolTable> pStyles =
                    checkedCast<WzDbSymbolTable>(pDb->textStyleTableId().openOrThrow(WzDb::kForRead).get());
                styleId = pStyles->getAt(WzString(u"Standard"));
                WzDbObjectPtr pStyle;
                if (!styleId.isNull() && styleId.openObject(pStyle, WzDb::kForRead) == eOk)
                    if (const auto p = tryCast<WzDbTextStyleTableRecord>(pStyle.get()))
                        if (p->textHeight() > 0.0) height = p->textHeight();
            }
            const auto pBlock = WzDbBlockTableRecord::createObject();
            pBlock->setName(WzString(kAveMaterialBlock));
            blockId = pBlocks->add(pBlock.get());
            for (const AveAttributeDefault& a : kAveAttributes)
            {
                const auto pDef = WzDbAttributeDefinition::createObject();
                pDef->setTag(WzString(a.tag));
                pDef->setPrompt(WzString(a.prompt));
                pDef->setTextString(WzString(a.value));
                pDef->setInvisible(true);
                pDef->setHeight(height);
                if (!styleId.isNull()) pDef->setTextStyle(styleId);
                pBlock->appendEntity(pDef.get());
                pDef->setColorIndex(256);
                pDef->setLayer(WzString(u"0"));
            }
        }
    }
    const auto pReference = WzDbBlockReference::createObject();
    // The requested handle is copied because addObject takes a pointer that is not const. Without
    // a request, null is passed and the database picks the handle.
    WzDbHandle handle = pHandle ? *pHandle : WzDbHandle();
    const WzDbObjectId id = pDb->addObject(pReference.get(), WzDbObjectId::kNull, pHandle ? &handle : nullptr);
    {
        const WzSmartPtr<WzDbBlockTableRecord> pModel =
            checkedCast<WzDbBlockTableRecord>(pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite).get());
        pModel->appendEntity(pReference.get());
    }
    pReference->setBlockTableRecord(blockId);
    const WzSmartPtr<WzDbBlockTableRecord> pBlock =
        checkedCast<WzDbBlockTableRecord>(blockId.openOrThrow(WzDb::kForRead).get());
    // The attributes follow the definitions found in the block, not the table above, so a drawing
    // that brought its own "RM_SDB" gets attributes matching that block. Other entities in it are
    // passed over.
    for (auto it = pBlock->newIterator(); !it->done(); it->step())
    {
        WzDbObjectPtr pObject;
        if (it->objectId().openObject(pObject, WzDb::kForRead) != eOk) continue;
        const auto pDef = tryCast<WzDbAttributeDefinition>(pObject.get());
        if (!pDef) continue;
        const auto pAttribute = WzDbAttribute::createObject();
        pReference->appendAttribute(pAttribute.get());
        pAttribute->setAttributeFromBlock(pDef.get(), WzGeMatrix3d::kIdentity);
    }
    return id;
}
} // namespace

std::int32_t WzAveMaterial::materialKind() const { return 0; }

// A null name marks a material without parameters of its own: readParameters and writeParameters
// then return at once and leave any stored block untouched.
const char16_t* WzAveMaterial::parameterBlockName() const { return nullptr; }
void WzAveMaterial::readParameterFields(WzAveMaterialFiler&) {}
void WzAveMaterial::writeParameterFields(WzAveMaterialFiler&) const {}

// Decodes the stored bytes through the derived class's field list. Errors from a block that is too
// short pass to the caller, and readAveMaterial handles them.
void WzAveMaterial::readParameters()
{
    if (!parameterBlockName()) return;
    WzStaticRxObject<WzAveMaterialFiler> filer(m_impl.m_proceduralBytes);
    readParameterFields(filer);
}

void WzAveMaterial::writeParameters()
{
    const char16_t* name = parameterBlockName();
    if (!name) return;
    WzStaticRxObject<WzAveMaterialFiler> filer;
    writeParameterFields(filer);
    // Name and bytes are replaced after the fields have been encoded, so an error while encoding
    // leaves the previous block in place.
    m_impl.m_proceduralName = WzString(name);
    m_impl.m_proceduralBytes = filer.bytes();
}

WzAveMaterialPtr readAveMaterial(const WzDbObjectId& referenceId)
{
    const WzResBufPtr pChain = aveMaterialRecordOf(referenceId);
    if (!pChain) return nullptr;
    WzAveMaterialPtr pMaterial = WzAveMaterial::createObject();
    // Set before the read, so the material can be written back to its reference even if the record
    // breaks at once.
    pMaterial->record().m_sourceId = referenceId;
    try
    {
        AveMaterialReader reader(pChain);
        wzave::aveMaterialRecord(reader, pMaterial->record());
    }
    catch (const WzError_InvalidResBuf&)
    {
        // The record ends here: the material keeps what was read before.
    }
    for (const AveProcedural& kind : kAveProcedurals)
    {
        // This also runs after a record that was cut short: if the parameter block had been read
        // completely by then, the material still gets its proper kind.
        if (pMaterial->record().m_proceduralName.compareNoCase(WzString(kind.name)) != 0) continue;
        try
        {
            const WzAveMaterialPtr pProcedural = kind.create();
            // The whole record is copied, source id included, because readParameters decodes the
            // bytes held by the new object itself.
            pProcedural->record() = pMaterial->record();
            pProcedural->readParameters();
            return pProcedural;
        }
        catch (const WzError&)
        {
            // A block the kind cannot read (too short) leaves the plain
            // material, which keeps the block's bytes to write back.
            return pMaterial;
        }
    }
    return pMaterial;
}

// The name is the first item inside the opening brace, so two items are enough and the rest of the
// record is not parsed. A missing or broken record gives an empty name.
WzString readAveMaterialName(const WzDbObjectId& referenceId)
{
    const WzResBufPtr pChain = aveMaterialRecordOf(referenceId);
    if (!pChain) return WzString();
    try
    {
        WzAveRecordCursor rec(pChain);
        rec.expect(1002);
        return rec.expect(1000)->stringValue();
    }
    catch (const WzError_InvalidResBuf&)
    {
        // No name in the record.
    }
    return WzString();
}

void collectAveMaterialReferences(WzDbDatabase* pDb, WzDbObjectIdArray& ids)
{
    if (!pDb) throw WzError(eNoDatabase);
    // Emptied before the lookup, so a drawing without the block yields no ids rather than the
    // caller's old ones.
    ids.setLogicalLength(0);
    const WzSmartPtr<WzDbSymbolTable> pBlocks =
        checkedCast<WzDbSymbolTable>(pDb->blockTableId().openOrThrow(WzDb::kForRead).get());
    const WzDbObjectId blockId = pBlocks->getAt(WzString(kAveMaterialBlock));
    WzDbObjectPtr pObject;
    if (blockId.isNull() || blockId.openObject(pObject, WzDb::kForRead) != eOk || !pObject) return;
    if (const auto pBlock = tryCast<WzDbBlockTableRecord>(pObject.get())) pBlock->getBlockReferenceIds(ids, true, false);
}

// Reads the names one reference after another and returns the first match, compared without case.
// An empty name would match a reference whose record has no name, so writeAveMaterial rejects
// empty names before it calls this.
WzDbObjectId findAveMaterialReference(WzDbDatabase* pDb, const WzString& name)
{
    WzDbObjectIdArray ids;
    collectAveMaterialReferences(pDb, ids);
    for (const WzDbObjectId& id : ids)
        if (readAveMaterialName(id).compareNoCase(name) == 0) return id;
    return WzDbObjectId::kNull;
}

void collectAveMaterials(WzDbDatabase* pDb, std::vector<WzRxObjectPtr>& materials)
{
    materials.clear();
    WzDbObjectIdArray ids;
    collectAveMaterialReferences(pDb, ids);
    for (const WzDbObjectId& id : ids)
        if (const WzAveMaterialPtr p = readAveMaterial(id)) materials.push_back(WzRxObjectPtr(p));
}

WzResult WzAveMaterial::writeAveMaterial(WzDbDatabase* pDb, const WzDbHandle* pHandle)
{
    // With no database given, the one holding the source reference is used. With a different
    // database given, the source id is dropped, so the material is written as a new reference
    // there and the original stays as it is.
    WzAveMaterialImpl& m = m_impl;
    if (!pDb)
    {
        pDb = m.m_sourceId.isNull() ? nullptr : m.m_sourceId.database();
        if (!pDb) return eNoDatabase;
    }
    else if (!m.m_sourceId.isNull() && m.m_sourceId.database() != pDb)
        m.m_sourceId = WzDbObjectId::kNull;
    if (m.m_name.isEmpty()) return eInvalidKey;
    const WzDbObjectId holder = findAveMaterialReference(pDb, m.m_name);
    // The name must be free or already belong to this material's own reference. Saving "Brick"
    // again passes, while a new material called "BRICK" beside it returns eInvalidKey.
    if (!holder.isNull() && holder != m.m_sourceId) return eInvalidKey;
    // The id is kept in the material, so a second write updates the same reference instead of
    // adding another. The requested handle matters just for a new reference.
    if (m.m_sourceId.isNull()) m.m_sourceId = ensureAveMaterialReference(pDb, pHandle);
    const WzDbObjectPtr pObject = m.m_sourceId.openOrThrow(WzDb::kForWrite);
    const auto pReference = tryCast<WzDbBlockReference>(pObject.get());
    if (!pReference) return eInvalidInput;
    for (auto it = pReference->attributeIterator(); !it->done(); it->step())
    {
        // Attributes that do not open for write are skipped, and the record is written regardless.
        WzDbObjectPtr pAttrObject;
        if (it->objectId().openObject(pAttrObject, WzDb::kForWrite) != eOk) continue;
        const auto pAttribute = tryCast<WzDbAttribute>(pAttrObject.get());
        if (!pAttribute) continue;
        const WzString tag = pAttribute->tag();
        if (tag.compareNoCase(WzString(u"NAME")) == 0)
            pAttribute->setTextString(m.m_name);
        else if (tag.compareNoCase(WzString(u"COLOR")) == 0)
            pAttribute->setTextString(
                aveFormat("%.4f,%.4f,%.4f", m.m_diffuseColor[0], m.m_diffuseColor[1], m.m_diffuseColor[2]));
        else if (tag.compareNoCase(WzString(u"SURF1")) == 0)
            pAttribute->setTextString(aveFormatSurface(m));
    }
    // Must come before the writer runs, because the map slot writes the name and bytes that this
    // call refreshes. A plain material that carries a block its kind could not read passes through
    // unchanged and writes the same bytes back.
    writeParameters();
    AveMaterialWriter writer;
    wzave::aveMaterialRecord(writer, m);
    pReference->setXData(writer.chain().get());
    return eOk;
}
