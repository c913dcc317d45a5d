// The material's DWG and DXF forms and the filing of the procedural
// textures its maps carry.

#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/scene/WzDbMaterial.h"
#include "runtime/values/WzCmColor.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

namespace
{
using MatImpl = WzDbMaterialImpl;
using MatMapRecord = WzGiMaterialMapRecord;

WzDbMaterialImpl* matFileImpl(const WzDbMaterial* p)
{
    return static_cast<WzDbMaterialImpl*>(WzDbObjectImpl::getImpl(p));
}

bool matIsCopy(const WzDbFiler* pFiler)
{
    return pFiler->kind() != WzDbFiler::FileFiler;
}

WzGiProceduralTexturePtr matProceduralOf(const MatMapRecord& map)
{
    return tryCast<WzGiProceduralTexture>(map.m_pTexture.get());
}

// A value tree nested deeper than this is read no further.
constexpr int kMatMaxTreeDepth = WzGiVariant::kMaxNesting;

// The true colour of a colour value, whatever method it was filed with.
WzCmEntityColor matTrueColorOf(const WzCmColor& color)
{
    return WzCmEntityColor((std::uint32_t(WzCmEntityColor::kByColor) << 24) | (std::uint32_t(color.red()) << 16) |
                           (std::uint32_t(color.green()) << 8) | color.blue());
}

WzCmColor matColorValueOf(const WzCmEntityColor& color)
{
    WzCmColor value;
    value.setColor(color.color());
    return value;
}

// --- DWG ------------------------------------------------------------------------------

void matWriteColorDwg(WzDbDwgFiler* pFiler, const WzGiMaterialColorRecord& color)
{
    // The reader decides on the byte it reads, so the writer does too: a
    // method of 257 is read as 1 and must bring its value.
    const std::uint8_t method = std::uint8_t(color.m_method);
    pFiler->writeUInt8(method);
    pFiler->writeDouble(color.m_factor);
    if (method == 1) pFiler->writeInt32(std::int32_t(color.m_color.color()));
}

void matReadColorDwg(WzDbDwgFiler* pFiler, WzGiMaterialColorRecord& color)
{
    color.m_method = pFiler->readUInt8();
    color.m_factor = pFiler->readDouble();
    if (color.m_method == 1) color.m_color = WzCmEntityColor(std::uint32_t(pFiler->readInt32()));
}

void matReadVariantDwgAt(WzDbDwgFiler* pFiler, WzGiVariant& value, int depth)
{
    const int type = pFiler->readInt16();
    switch (type)
    {
    case WzGiVariant::kBoolean: value.setBool(pFiler->readBool()); break;
    case WzGiVariant::kInt: value.setInt(pFiler->readInt16()); break;
    case WzGiVariant::kDouble: value.setDouble(pFiler->readDouble()); break;
    case WzGiVariant::kColor:
    {
        WzCmColor color;
        color.readDwg(pFiler);
        value.setColor(matTrueColorOf(color));
        break;
    }
    case WzGiVariant::kString: value.setString(pFiler->readString()); break;
    case WzGiVariant::kTable:
    {
        const int count = pFiler->readInt16();
        // Every element holds at least its type, two bits, in the data
        // stream (names may stand in a string stream of their own): a count
        // the data left cannot hold is damage.
        if (count > 0 && std::uint64_t(count) * 2 > pFiler->bitsLeft()) throw WzError_DwgObjectImproperlyRead();
        for (int i = 0; i < count; ++i)
        {
            const WzString name = pFiler->readString();
            WzStaticRxObject<WzGiVariant> element;
            // Too deep: the data of the elements cannot be told apart from
            // what follows, so the read fails as a damaged record does.
            if (depth + 1 >= kMatMaxTreeDepth) throw WzError_DwgObjectImproperlyRead();
            matReadVariantDwgAt(pFiler, element, depth + 1);
            value.setElement(name, element);
        }
        break;
    }
    default: break;
    }
}

void matWriteColorRecordsDwg(WzDbDwgFiler* pFiler, const WzGiTextureColor& a, const WzGiTextureColor& b)
{
    matWriteColorDwg(pFiler, a);
    matWriteColorDwg(pFiler, b);
}

void matWriteMapDwg(WzDbDwgFiler* pFiler, const MatMapRecord& map)
{
    pFiler->writeDouble(map.m_blendFactor);
    pFiler->writeUInt8(std::uint8_t(map.m_mapper.m_projection));
    pFiler->writeUInt8(std::uint8_t(map.m_mapper.m_uTiling));
    if (matIsCopy(pFiler)) pFiler->writeUInt8(std::uint8_t(map.m_mapper.m_vTiling));
    pFiler->writeUInt8(std::uint8_t(map.m_mapper.m_autoTransform));
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c) pFiler->writeDouble(map.m_mapper.m_transform(r, c));
    const WzGiProceduralTexturePtr pTexture = matProceduralOf(map);
    // What follows the source is decided on the byte written, as the
    // reader decides on the byte it reads.
    const std::uint8_t source = std::uint8_t(map.m_source);
    // A procedural source without a texture would leave a reader expecting
    // a kind: it is written as an image map without a file.
    if (source == MatMapRecord::kProcedural && !pTexture)
    {
        pFiler->writeUInt8(MatMapRecord::kFile);
        pFiler->writeString(WzString());
        return;
    }
    pFiler->writeUInt8(source);
    if (source == MatMapRecord::kFile) pFiler->writeString(map.m_fileName);
    if (source == MatMapRecord::kProcedural) WzMaterialTextureFiling::writeDwg(pFiler, *pTexture);
}

void matReadMapDwg(WzDbDwgFiler* pFiler, MatMapRecord& map)
{
    map.m_blendFactor = pFiler->readDouble();
    map.m_mapper.m_projection = pFiler->readUInt8();
    map.m_mapper.m_uTiling = pFiler->readUInt8();
    map.m_mapper.m_vTiling = matIsCopy(pFiler) ? pFiler->readUInt8() : map.m_mapper.m_uTiling;
    map.m_mapper.m_autoTransform = pFiler->readUInt8();
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c) map.m_mapper.m_transform(r, c) = pFiler->readDouble();
    map.m_source = pFiler->readUInt8();
    if (map.m_source == MatMapRecord::kFile) map.m_fileName = pFiler->readString();
    if (map.m_source == MatMapRecord::kProcedural) map.m_pTexture = WzGiMaterialTexturePtr(WzMaterialTextureFiling::readDwg(pFiler).get());
}

// --- DXF ------------------------------------------------------------------------------

// The next group's code, or -1 at the end of the object's data (the group
// then stays unread).
int matTakeGroup(WzDbDxfFiler* pFiler)
{
    if (pFiler->isAtEndOfData()) return -1;
    return pFiler->nextGroupCode();
}

// Positional colour items: method, factor, packed value. False when the
// object's data ended first.
// The method's width follows its group code (280 to 289 hold 8 bits).
bool matReadColorItemsDxf(WzDbDxfFiler* pFiler, WzGiTextureColor& color)
{
    const int code = matTakeGroup(pFiler);
    if (code < 0) return false;
    color.m_method = code >= 280 && code <= 289 ? pFiler->readUInt8() : pFiler->readUInt16();
    if (matTakeGroup(pFiler) < 0) return false;
    color.m_factor = pFiler->readDouble();
    if (matTakeGroup(pFiler) < 0) return false;
    color.m_color = WzCmEntityColor(std::uint32_t(pFiler->readInt32()));
    return true;
}

bool matReadDoubleItemDxf(WzDbDxfFiler* pFiler, double& value)
{
    if (matTakeGroup(pFiler) < 0) return false;
    value = pFiler->readDouble();
    return true;
}

void matReadVariantDxfAt(WzDbDxfFiler* pFiler, WzGiVariant& value, int depth)
{
    for (int code = matTakeGroup(pFiler); code >= 0; code = matTakeGroup(pFiler))
    {
        switch (code)
        {
        case 62:
        case 420:
        case 430:
        {
            pFiler->pushBackGroup();
            WzCmColor color;
            color.readDxf(pFiler, 0);
            value.setColor(matTrueColorOf(color));
            // The 291 written after the colour.
            if (matTakeGroup(pFiler) >= 0) (void)pFiler->readBool();
            return;
        }
        case 271: value.setInt(pFiler->readInt16()); return;
        case 291: value.setBool(pFiler->readBool()); return;
        case 301: value.setString(pFiler->readStringValue()); return;
        case 469: value.setDouble(pFiler->readDouble()); return;
        case 292: (void)pFiler->readBool(); return;
        case 300:
        {
            const WzString name = pFiler->readStringValue();
            WzStaticRxObject<WzGiVariant> element;
            // Deeper trees keep their groups unread by the element: the
            // walk goes on at this level instead.
            if (depth + 1 < kMatMaxTreeDepth) matReadVariantDxfAt(pFiler, element, depth + 1);
            value.setElement(name, element);
            break;
        }
        default: break;
        }
    }
}

void matWriteColorItemsDxf(WzDbDxfFiler* pFiler, const WzGiTextureColor& color, int methodCode, int factorCode,
                        int valueCode, bool eightBitMethod, bool all)
{
    if (all || color.m_method != 0)
    {
        if (eightBitMethod)
            pFiler->writeUInt8(methodCode, std::uint8_t(color.m_method));
        else
            pFiler->writeUInt16(methodCode, std::uint16_t(color.m_method));
    }
    if (all || color.m_factor != 0.0) pFiler->writeDouble(factorCode, color.m_factor);
    if (all || color.m_color.color() != 0) pFiler->writeInt32(valueCode, std::int32_t(color.m_color.color()));
}

void matWriteDoubleUnless(WzDbDxfFiler* pFiler, int code, double value, double unless, bool all)
{
    if (all || value != unless) pFiler->writeDouble(code, value);
}

void matWriteInt16Unless(WzDbDxfFiler* pFiler, int code, std::int32_t value, std::int32_t unless, bool all)
{
    if (all || value != unless) pFiler->writeInt16(code, std::int16_t(value));
}

void matWriteStringIfSet(WzDbDxfFiler* pFiler, int code, const WzString& value, bool all)
{
    if (all || !value.isEmpty()) pFiler->writeString(code, value);
}

// The group codes of one map's DXF form.
struct MaterialMapCodes
{
    int blend, source, fileName, projection, tiling, autoTransform, transform;
};
const MaterialMapCodes kMatMapCodes[MatImpl::kChannelCount] = {
    {42, 72, 3, 73, 74, 75, 43},       {46, 77, 4, 78, 79, 170, 47},      {48, 171, 6, 172, 173, 174, 49},
    {141, 175, 7, 176, 177, 178, 142}, {143, 179, 8, 270, 271, 272, 144}, {146, 273, 9, 274, 275, 276, 147},
};

void matWriteMapDxf(WzDbDxfFiler* pFiler, const MatMapRecord& map, int channel, bool all)
{
    const MaterialMapCodes& c = kMatMapCodes[channel];
    const int version = pFiler->fileVersion();
    matWriteDoubleUnless(pFiler, c.blend, map.m_blendFactor, 1.0, all);
    const std::int32_t sourceDefault = channel == MatImpl::kRefraction ? 0 : 1;
    if (channel == MatImpl::kDiffuse && since(version, WzDwgVersion::R2007))
        pFiler->writeInt16(c.source, std::int16_t(map.m_source));
    else
        matWriteInt16Unless(pFiler, c.source, map.m_source, sourceDefault, all);
    matWriteStringIfSet(pFiler, c.fileName, map.m_fileName, all);
    matWriteInt16Unless(pFiler, c.projection, map.m_mapper.m_projection, 1, all);
    const std::int32_t u = map.m_mapper.m_uTiling, v = map.m_mapper.m_vTiling;
    if (!matIsCopy(pFiler))
        matWriteInt16Unless(pFiler, c.tiling, u, 1, all);
    else if (u == v)
    {
        matWriteInt16Unless(pFiler, c.tiling, u, 1, all);
        matWriteInt16Unless(pFiler, c.tiling, v, 1, all);
    }
    else
    {
        pFiler->writeInt16(c.tiling, std::int16_t(u));
        pFiler->writeInt16(c.tiling, std::int16_t(v));
    }
    matWriteInt16Unless(pFiler, c.autoTransform, map.m_mapper.m_autoTransform, 1, all);
    if (!map.m_mapper.m_transform.isEqualTo(WzGeMatrix3d::kIdentity))
        for (unsigned r = 0; r < 4; ++r)
            for (unsigned k = 0; k < 4; ++k) pFiler->writeDouble(c.transform, map.m_mapper.m_transform(r, k));
}

void matWriteTextureIfAny(WzDbDxfFiler* pFiler, const MatMapRecord& map, int channel)
{
    if (const WzGiProceduralTexturePtr pTexture = matProceduralOf(map))
        WzMaterialTextureFiling::writeDxf(pFiler, *pTexture, channel);
}

// A transform run: the current group is the first entry, the 15 others
// must follow under the same code; a broken run gives the identity and the
// group that broke it is read again.
void matReadTransformDxf(WzDbDxfFiler* pFiler, int code, WzGeMatrix3d& transform)
{
    WzGeMatrix3d m;
    m(0, 0) = pFiler->readDouble();
    for (unsigned i = 1; i < 16; ++i)
    {
        const int next = matTakeGroup(pFiler);
        if (next != code)
        {
            if (next >= 0) pFiler->pushBackGroup();
            transform = WzGeMatrix3d::kIdentity;
            return;
        }
        m(i / 4, i % 4) = pFiler->readDouble();
    }
    transform = m;
}

void matReadTilingDxf(WzDbDxfFiler* pFiler, int code, WzGiMapperRecord& mapper)
{
    mapper.m_uTiling = pFiler->readInt16();
    mapper.m_vTiling = mapper.m_uTiling;
    if (!matIsCopy(pFiler)) return;
    const int next = matTakeGroup(pFiler);
    if (next == code)
        mapper.m_vTiling = pFiler->readInt16();
    else if (next >= 0)
        pFiler->pushBackGroup();
}

// Through the file filer the wood and marble items stand group by group and
// apply to the diffuse map's texture; a group without a texture of its
// kind is passed over.
void matApplyTextureGroupDxf(WzDbDxfFiler* pFiler, int code, MatMapRecord& diffuse)
{
    const bool woodGroup = code == 278 || code == 279 || (code >= 462 && code <= 464);
    WzGiWoodTexture* pWood = dynamic_cast<WzGiWoodTexture*>(diffuse.m_pTexture.get());
    WzGiMarbleTexture* pMarble = dynamic_cast<WzGiMarbleTexture*>(diffuse.m_pTexture.get());
    if (woodGroup ? !pWood : !pMarble) return;
    if (code >= 462)
    {
        const double value = pFiler->readDouble();
        if (code == 462) pWood->setWoodParam1(value);
        if (code == 463) pWood->setWoodParam2(value);
        if (code == 464) pWood->setWoodParam3(value);
        if (code == 466) pMarble->setMarbleParam1(value);
        if (code == 467) pMarble->setMarbleParam2(value);
        return;
    }
    // Older files keep no texture colours.
    if (before(pFiler->fileVersion(), WzDwgVersion::R2007)) return;
    pFiler->pushBackGroup();
    const bool second = code == 279 || code == 281;
    WzGiTextureColor color = woodGroup ? (second ? pWood->color2() : pWood->color1())
                                       : (second ? pMarble->color2() : pMarble->color1());
    matReadColorItemsDxf(pFiler, color);
    if (woodGroup)
        second ? pWood->setColor2(color) : pWood->setColor1(color);
    else
        second ? pMarble->setColor2(color) : pMarble->setColor1(color);
}
} // namespace

// --- procedural textures --------------------------------------------------------------

void WzMaterialTextureFiling::writeVariantDwg(WzDbDwgFiler* pFiler, const WzGiVariant& value)
{
    pFiler->writeInt16(std::int16_t(value.type()));
    switch (value.type())
    {
    case WzGiVariant::kBoolean: pFiler->writeBool(value.asBool()); break;
    case WzGiVariant::kInt: pFiler->writeInt16(std::int16_t(value.asInt())); break;
    case WzGiVariant::kDouble: pFiler->writeDouble(value.asDouble()); break;
    case WzGiVariant::kColor: matColorValueOf(value.asColor()).writeDwg(pFiler); break;
    case WzGiVariant::kString: pFiler->writeString(value.asString()); break;
    case WzGiVariant::kTable:
    {
        // The count is 16 bits: elements past what it can count are left
        // out, so that a reader stays in step.
        constexpr std::int32_t kMaxCount = 0x7FFF;
        const std::int32_t n = value.tableSize();
        std::int32_t written = 0;
        WzString name;
        for (std::int32_t i = 0; i < n && written < kMaxCount; ++i)
            if (const WzGiVariant* p = value.elementAt(i, name); p && p->type() != WzGiVariant::kUndefined) ++written;
        pFiler->writeInt16(std::int16_t(written));
        for (std::int32_t i = 0, left = written; i < n && left > 0; ++i)
        {
            const WzGiVariant* p = value.elementAt(i, name);
            if (!p || p->type() == WzGiVariant::kUndefined) continue;
            pFiler->writeString(name);
            writeVariantDwg(pFiler, *p);
            --left;
        }
        break;
    }
    default: break;
    }
}

void WzMaterialTextureFiling::readVariantDwg(WzDbDwgFiler* pFiler, WzGiVariant& value)
{
    matReadVariantDwgAt(pFiler, value, 0);
}

void WzMaterialTextureFiling::writeVariantDxf(WzDbDxfFiler* pFiler, const WzGiVariant& value)
{
    switch (value.type())
    {
    case WzGiVariant::kBoolean: pFiler->writeBool(291, value.asBool()); break;
    case WzGiVariant::kInt: pFiler->writeInt16(271, std::int16_t(value.asInt())); break;
    case WzGiVariant::kDouble: pFiler->writeDouble(469, value.asDouble()); break;
    case WzGiVariant::kColor:
        matColorValueOf(value.asColor()).writeDxf(pFiler, 0);
        pFiler->writeBool(291, false);
        break;
    case WzGiVariant::kString: pFiler->writeString(301, value.asString()); break;
    case WzGiVariant::kTable:
    {
        WzString name;
        for (std::int32_t i = 0, n = value.tableSize(); i < n; ++i)
        {
            const WzGiVariant* p = value.elementAt(i, name);
            if (!p || p->type() == WzGiVariant::kUndefined) continue;
            pFiler->writeString(300, name);
            writeVariantDxf(pFiler, *p);
        }
        pFiler->writeBool(292, false);
        break;
    }
    default: break;
    }
}

void WzMaterialTextureFiling::readVariantDxf(WzDbDxfFiler* pFiler, WzGiVariant& value)
{
    matReadVariantDxfAt(pFiler, value, 0);
}

void WzMaterialTextureFiling::writeDwg(WzDbDwgFiler* pFiler, const WzGiProceduralTexture& texture)
{
    pFiler->writeInt16(std::int16_t(texture.proceduralType()));
    if (const auto* pWood = dynamic_cast<const WzGiWoodTexture*>(&texture))
    {
        matWriteColorRecordsDwg(pFiler, pWood->color1(), pWood->color2());
        pFiler->writeDouble(pWood->woodParam1());
        pFiler->writeDouble(pWood->woodParam2());
        pFiler->writeDouble(pWood->woodParam3());
    }
    else if (const auto* pMarble = dynamic_cast<const WzGiMarbleTexture*>(&texture))
    {
        matWriteColorRecordsDwg(pFiler, pMarble->color1(), pMarble->color2());
        pFiler->writeDouble(pMarble->marbleParam1());
        pFiler->writeDouble(pMarble->marbleParam2());
    }
    else if (const auto* pGeneric = dynamic_cast<const WzGiGenericTexture*>(&texture); pGeneric && matIsCopy(pFiler))
    {
        const WzGiVariantPtr pDefinition = pGeneric->definitionRef();
        if (pDefinition)
            writeVariantDwg(pFiler, *pDefinition);
        else
            writeVariantDwg(pFiler, WzStaticRxObject<WzGiVariant>());
    }
}

WzGiProceduralTexturePtr WzMaterialTextureFiling::readDwg(WzDbDwgFiler* pFiler)
{
    const int kind = pFiler->readInt16();
    if (kind == WzGiProceduralTexture::kWood)
    {
        const WzGiWoodTexturePtr p = createInstance<WzGiWoodTexture>();
        WzGiTextureColor a, b;
        matReadColorDwg(pFiler, a);
        matReadColorDwg(pFiler, b);
        p->setColor1(a);
        p->setColor2(b);
        p->setWoodParam1(pFiler->readDouble());
        p->setWoodParam2(pFiler->readDouble());
        p->setWoodParam3(pFiler->readDouble());
        return WzGiProceduralTexturePtr(p.get());
    }
    if (kind == WzGiProceduralTexture::kMarble)
    {
        const WzGiMarbleTexturePtr p = createInstance<WzGiMarbleTexture>();
        WzGiTextureColor a, b;
        matReadColorDwg(pFiler, a);
        matReadColorDwg(pFiler, b);
        p->setColor1(a);
        p->setColor2(b);
        p->setMarbleParam1(pFiler->readDouble());
        p->setMarbleParam2(pFiler->readDouble());
        return WzGiProceduralTexturePtr(p.get());
    }
    if (kind == WzGiProceduralTexture::kGeneric && matIsCopy(pFiler))
    {
        WzStaticRxObject<WzGiVariant> definition;
        readVariantDwg(pFiler, definition);
        const WzGiGenericTexturePtr p = createInstance<WzGiGenericTexture>();
        p->setDefinition(definition);
        return WzGiProceduralTexturePtr(p.get());
    }
    return nullptr;
}

void WzMaterialTextureFiling::writeDxf(WzDbDxfFiler* pFiler, const WzGiProceduralTexture& texture, int channel)
{
    const bool copy = matIsCopy(pFiler);
    if (copy)
    {
        pFiler->writeBool(292, true);
        pFiler->writeInt16(277, std::int16_t(channel));
    }
    pFiler->writeInt16(277, std::int16_t(texture.proceduralType()));
    // Copies are read back by position: every group is written.
    const bool all = copy || pFiler->wantsDefaultValues();
    if (const auto* pWood = dynamic_cast<const WzGiWoodTexture*>(&texture))
    {
        matWriteColorItemsDxf(pFiler, pWood->color1(), 278, 460, 95, false, all);
        matWriteColorItemsDxf(pFiler, pWood->color2(), 279, 461, 96, false, all);
        matWriteDoubleUnless(pFiler, 462, pWood->woodParam1(), 0.0, all);
        matWriteDoubleUnless(pFiler, 463, pWood->woodParam2(), 0.0, all);
        matWriteDoubleUnless(pFiler, 464, pWood->woodParam3(), 0.0, all);
    }
    else if (const auto* pMarble = dynamic_cast<const WzGiMarbleTexture*>(&texture))
    {
        matWriteColorItemsDxf(pFiler, pMarble->color1(), 280, 465, 97, true, all);
        matWriteColorItemsDxf(pFiler, pMarble->color2(), 281, 466, 98, true, all);
        matWriteDoubleUnless(pFiler, 466, pMarble->marbleParam1(), 0.0, all);
        matWriteDoubleUnless(pFiler, 467, pMarble->marbleParam2(), 0.0, all);
    }
    else if (const auto* pGeneric = dynamic_cast<const WzGiGenericTexture*>(&texture))
    {
        const WzGiVariantPtr pDefinition = pGeneric->definitionRef();
        if (pDefinition)
            writeVariantDxf(pFiler, *pDefinition);
        else
            writeVariantDxf(pFiler, WzStaticRxObject<WzGiVariant>());
    }
}

void WzMaterialTextureFiling::readDxf(WzDbDxfFiler* pFiler, MatMapRecord& map)
{
    const bool copy = matIsCopy(pFiler);
    if (copy && matTakeGroup(pFiler) < 0) return;
    const int kind = pFiler->readInt16();
    if (copy && kind == -1) return;
    WzGiProceduralTexturePtr pTexture;
    if (kind == WzGiProceduralTexture::kWood)
    {
        const WzGiWoodTexturePtr p = createInstance<WzGiWoodTexture>();
        if (copy)
        {
            WzGiTextureColor a, b;
            double v[3] = {0.0, 0.0, 0.0};
            if (matReadColorItemsDxf(pFiler, a) && matReadColorItemsDxf(pFiler, b) &&
                matReadDoubleItemDxf(pFiler, v[0]) && matReadDoubleItemDxf(pFiler, v[1]))
                matReadDoubleItemDxf(pFiler, v[2]);
            p->setColor1(a);
            p->setColor2(b);
            p->setWoodParam1(v[0]);
            p->setWoodParam2(v[1]);
            p->setWoodParam3(v[2]);
        }
        pTexture = WzGiProceduralTexturePtr(p.get());
    }
    else if (kind == WzGiProceduralTexture::kMarble)
    {
        const WzGiMarbleTexturePtr p = createInstance<WzGiMarbleTexture>();
        if (copy)
        {
            WzGiTextureColor a, b;
            double v[2] = {0.0, 0.0};
            if (matReadColorItemsDxf(pFiler, a) && matReadColorItemsDxf(pFiler, b) &&
                matReadDoubleItemDxf(pFiler, v[0]))
                matReadDoubleItemDxf(pFiler, v[1]);
            p->setColor1(a);
            p->setColor2(b);
            p->setMarbleParam1(v[0]);
            p->setMarbleParam2(v[1]);
        }
        pTexture = WzGiProceduralTexturePtr(p.get());
    }
    else if (kind == WzGiProceduralTexture::kGeneric && copy)
    {
        WzStaticRxObject<WzGiVariant> definition;
        readVariantDxf(pFiler, definition);
        const WzGiGenericTexturePtr p = createInstance<WzGiGenericTexture>();
        p->setDefinition(definition);
        pTexture = WzGiProceduralTexturePtr(p.get());
    }
    map.m_pTexture = WzGiMaterialTexturePtr(pTexture.get());
}
namespace
{
// The eleven advanced values of a copy, by position whatever their codes.
void matReadAdvancedDxf(WzDbDxfFiler* pFiler, WzDbMaterialImpl* pImpl)
{
    if (matTakeGroup(pFiler) < 0) return;
    pImpl->m_hasAdvancedData = pFiler->readBool();
    double* const doubles[4] = {&pImpl->m_colorBleedScale, &pImpl->m_indirectBumpScale, &pImpl->m_reflectanceScale,
                                &pImpl->m_transmittanceScale};
    for (double* p : doubles)
        if (!matReadDoubleItemDxf(pFiler, *p)) return;
    if (matTakeGroup(pFiler) < 0) return;
    pImpl->m_twoSided = pFiler->readBool();
    if (matTakeGroup(pFiler) < 0) return;
    pImpl->m_luminanceMode = pFiler->readInt16();
    if (!matReadDoubleItemDxf(pFiler, pImpl->m_luminance)) return;
    if (matTakeGroup(pFiler) < 0) return;
    pImpl->m_anonymous = pFiler->readBool();
    if (matTakeGroup(pFiler) < 0) return;
    pImpl->m_globalIllumination = pFiler->readInt16();
    if (matTakeGroup(pFiler) < 0) return;
    pImpl->m_finalGather = pFiler->readInt16();
}

// The channel and the map field of a map group code; false for other codes.
bool matMapGroup(int code, int& channel, int& field)
{
    for (channel = 0; channel < MatImpl::kChannelCount; ++channel)
    {
        const MaterialMapCodes& c = kMatMapCodes[channel];
        const int codes[7] = {c.blend, c.source, c.fileName, c.projection, c.tiling, c.autoTransform, c.transform};
        for (field = 0; field < 7; ++field)
            if (codes[field] == code) return true;
    }
    return false;
}

// What the material's rows file: the record and the object (its name is the
// dictionary's), and whether the filer is one of the in-memory kinds.
struct MaterialFiling
{
    MaterialFiling(WzDbMaterialImpl& record, const WzDbMaterial* pObject, const WzDbFiler* pFiler)
        : self(record), pMaterial(pObject), copy(matIsCopy(pFiler))
    {
    }
    WzDbMaterialImpl& self;
    const WzDbMaterial* pMaterial;
    bool copy;
    // Nothing refuses the material's numbers: they are taken as they come.
    static constexpr bool kChecksItsNumbers = true;
    const WzDbObjectImpl* filedObject() const noexcept { return &self; }
};

// The name is the material's own (the record's is set only by reads).
struct MaterialName : wzfields::StoredAsRead
{
    template <class F> static WzString written(F*, const MaterialFiling& r) { return r.pMaterial->name(); }
};
// A channel's map, and in DXF its procedural texture: the diffuse one from
// 2007 on or for in-memory filers, the others for in-memory filers only. A
// DXF read takes the maps' groups in MaterialGroupsDxfStep.
template <int Channel> struct MaterialMapStep
{
    static void readDwg(WzDbDwgFiler* pFiler, MaterialFiling& r) { matReadMapDwg(pFiler, r.self.m_stored[Channel]); }
    static void writeDwg(WzDbDwgFiler* pFiler, const MaterialFiling& r)
    {
        matWriteMapDwg(pFiler, r.self.m_stored[Channel]);
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const MaterialFiling& r)
    {
        const MatMapRecord& map = r.self.m_stored[Channel];
        matWriteMapDxf(pFiler, map, Channel, pFiler->wantsDefaultValues());
        const bool texture = Channel == MatImpl::kDiffuse ? since(pFiler->fileVersion(), WzDwgVersion::R2007) || r.copy
                                                          : r.copy;
        if (texture) matWriteTextureIfAny(pFiler, map, Channel);
    }
};
using MaterialDiffuseMapStep = MaterialMapStep<MatImpl::kDiffuse>;
using MaterialSpecularMapStep = MaterialMapStep<MatImpl::kSpecular>;
using MaterialReflectionMapStep = MaterialMapStep<MatImpl::kReflection>;
using MaterialOpacityMapStep = MaterialMapStep<MatImpl::kOpacity>;
using MaterialBumpMapStep = MaterialMapStep<MatImpl::kBump>;
using MaterialRefractionMapStep = MaterialMapStep<MatImpl::kRefraction>;
// The mode in DXF: an 8-bit group.
// The advanced values of in-memory filers: a DWG read then makes the stored
// maps the working ones; DXF writes them for in-memory filers (a read takes
// them by position, after 291, in MaterialGroupsDxfStep).
struct MaterialAdvancedStep
{
    static void readDwg(WzDbDwgFiler*, MaterialFiling& r) { r.self.copyStoredToWorking(); }
    static void writeDxf(WzDbDxfFiler* pFiler, const MaterialFiling& r)
    {
        if (!r.copy) return;
        const WzDbMaterialImpl* pImpl = &r.self;
        pFiler->writeBool(291, pImpl->m_hasAdvancedData);
        pFiler->writeDouble(460, pImpl->m_colorBleedScale);
        pFiler->writeDouble(461, pImpl->m_indirectBumpScale);
        pFiler->writeDouble(462, pImpl->m_reflectanceScale);
        pFiler->writeDouble(463, pImpl->m_transmittanceScale);
        pFiler->writeBool(290, pImpl->m_twoSided);
        pFiler->writeInt16(270, std::int16_t(pImpl->m_luminanceMode));
        pFiler->writeDouble(464, pImpl->m_luminance);
        pFiler->writeBool(293, pImpl->m_anonymous);
        pFiler->writeInt16(272, std::int16_t(pImpl->m_globalIllumination));
        pFiler->writeInt16(273, std::int16_t(pImpl->m_finalGather));
    }
};
// The DXF groups whose codes the diffuse texture, the advanced values and
// the maps share: the texture and advanced ones are taken first.
struct MaterialGroupsDxfStep
{
    static bool readDxf(WzDbDxfFiler* pFiler, int code, MaterialFiling& r)
    {
        WzDbMaterialImpl* pImpl = &r.self;
        MatMapRecord& diffuse = pImpl->m_stored[MatImpl::kDiffuse];
        switch (code)
        {
        case 277: WzMaterialTextureFiling::readDxf(pFiler, diffuse); return true;
        case 278:
        case 279:
        case 280:
        case 281:
        case 462:
        case 463:
        case 464:
        case 466:
        case 467: matApplyTextureGroupDxf(pFiler, code, diffuse); return true;
        case 460:
        case 461:
        case 465:
        case 95:
        case 96:
        case 97:
        case 98: return true;
        case 291:
            if (r.copy)
            {
                pFiler->pushBackGroup();
                matReadAdvancedDxf(pFiler, pImpl);
            }
            return true;
        case 292:
            if (r.copy && matTakeGroup(pFiler) >= 0)
            {
                const int selected = pFiler->readInt16();
                MatMapRecord dropped;
                WzMaterialTextureFiling::readDxf(
                    pFiler, selected >= 0 && selected < MatImpl::kChannelCount ? pImpl->m_stored[selected] : dropped);
            }
            return true;
        default: break;
        }
        int channel = 0, field = 0;
        if (!matMapGroup(code, channel, field)) return false;
        MatMapRecord& map = pImpl->m_stored[channel];
        switch (field)
        {
        case 0: map.m_blendFactor = pFiler->readDouble(); break;
        case 1: map.m_source = pFiler->readInt16(); break;
        case 2: map.m_fileName = pFiler->readStringValue(); break;
        case 3: map.m_mapper.m_projection = pFiler->readInt16(); break;
        case 4: matReadTilingDxf(pFiler, code, map.m_mapper); break;
        case 5: map.m_mapper.m_autoTransform = pFiler->readInt16(); break;
        case 6: matReadTransformDxf(pFiler, code, map.m_mapper.m_transform); break;
        default: break;
        }
        return true;
    }
};

// The rows of WzDbMaterial.fields.def as visits.
#define WZ_ROWS MaterialFieldRows
#define WZ_ROWS_TABLE "database/scene/WzDbMaterial.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// The material's filing for its entry points (WzDbFiledClass.h): the rows
// visit MaterialFiling and a failed DWG read keeps what it set. A record that
// stays in memory files the working maps, taken into the stored ones first;
// a DXF read takes the groups as they come to the end of the subclass (those
// no row or step takes passed over), and one that stays in memory then gives
// the working maps what it stored, unless the subclass was empty.
struct MaterialFiledClass
{
    using Impl = WzDbMaterialImpl;
    using Rows = MaterialFieldRows;
    static constexpr const char16_t* kMarker = u"AcDbMaterial";
    static constexpr bool kLeavesFailedRead = true;
    static constexpr bool kDxfReadsToEnd = true;
    static MaterialFiling filed(WzDbMaterialImpl* p, const WzDbMaterial* pMaterial, const WzDbFiler* pFiler)
    {
        return MaterialFiling{*p, pMaterial, pFiler};
    }
    static void beforeDwgWrite(const WzDbMaterial* pMaterial, WzDbDwgFiler* pFiler)
    {
        if (matIsCopy(pFiler)) matFileImpl(pMaterial)->copyWorkingToStored();
    }
    static void beforeDxfWrite(const WzDbMaterial* pMaterial, WzDbDxfFiler* pFiler)
    {
        if (matIsCopy(pFiler)) matFileImpl(pMaterial)->copyWorkingToStored();
    }
    static void finishDxfFiled(MaterialFiling& filing, bool bGroupsCame)
    {
        if (bGroupsCame && filing.copy) filing.self.copyStoredToWorking();
    }
};
} // namespace

// A read whose object part fails ends there, before the material's rows.
WZ_FILED_OBJECT(WzDbMaterial, WzDbObject, MaterialFiledClass)
