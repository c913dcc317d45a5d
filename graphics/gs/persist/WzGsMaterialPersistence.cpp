// The material node's traits in the graphics filer's stream: whether the
// traits are kept, then the traits record field by field (colours, maps
// with their mappers and textures, lighting values). A load reads and
// checks the whole record before it changes the node.

#include <cmath>
#include <map>
#include <vector>

#include "gi/gsinterface/WzGsFiler.h"
#include "gi/raster/WzRxRasterServices.h"
#include "graphics/gs/cache/WzGsMaterialNode.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxDynamicLinker.h"
#include "runtime/streams/WzStreamBuf.h"

namespace
{
[[noreturn]] void mpInvalid() { throw WzError(eInvalidInput); }

double mpReadDouble(WzGsFiler& filer)
{
    const double v = filer.readDouble();
    if (!std::isfinite(v)) mpInvalid();
    return v;
}

void mpWriteColor(WzGsFiler& filer, const WzGiMaterialColorRecord& c)
{
    filer.writeInt32(c.m_method);
    filer.writeDouble(c.m_factor);
    filer.writeInt32(std::int32_t(c.m_color.color()));
}

WzGiMaterialColorRecord mpReadColor(WzGsFiler& filer)
{
    WzGiMaterialColorRecord c;
    c.m_method = filer.readInt32();
    c.m_factor = mpReadDouble(filer);
    const auto color = std::uint32_t(filer.readInt32());
    // A colour the setter refuses or changes is not one a material handed over.
    c.m_color.setPackedColor(color);
    if (c.m_color.color() != color) mpInvalid();
    return c;
}

// Texture kinds of the stream.
constexpr std::int32_t kMpNoTexture = 0;
constexpr std::int32_t kMpFileTexture = 1;
constexpr std::int32_t kMpProceduralTexture = 2;
constexpr std::int32_t kMpRasterTexture = 3;
constexpr char16_t kMpRasterServices[] = u"RxRasterServices";

// The raster images of a record's textures, each as the BMP file that the
// stream holds for it.
using MpEncoded = std::map<const WzGiRasterImage*, std::vector<std::uint8_t>>;

WzSmartPtr<WzRxRasterServices> mpRasterServices(bool silent)
{
    WzRxDynamicLinker* pLinker = rxDynamicLinker();
    if (!pLinker)
    {
        if (silent) return WzSmartPtr<WzRxRasterServices>();
        throw WzError_FileNotFound(WzString(kMpRasterServices));
    }
    const WzRxModulePtr pModule = pLinker->loadModule(WzString(kMpRasterServices), silent);
    return silent ? tryCast<WzRxRasterServices>(pModule.get()) : checkedCast<WzRxRasterServices>(pModule.get());
}

// The image as a BMP file within the raster caps; false when it cannot be
// written so (no services, an image the writer refuses, one past the caps).
bool mpEncodeImage(const WzGiRasterImage& image, std::vector<std::uint8_t>& out)
{
    // An image larger than a load decodes would make the stream unloadable.
    const std::uint64_t w = image.pixelWidth(), h = image.pixelHeight();
    if (w > kRasterMaxSide || h > kRasterMaxSide || w * h > kRasterMaxPixels) return false;
    const WzSmartPtr<WzRxRasterServices> pServices = mpRasterServices(true);
    if (!pServices) return false;
    const WzMemoryStreamPtr pStream = newMemoryStream(4096);
    if (!pServices->saveImageToStream(&image, WzRxRasterServices::kTypeBmp, pStream.get())) return false;
    const std::uint64_t size = pStream->size();
    if (size == 0 || size > kRasterMaxFileBytes) return false;
    out.resize(std::size_t(size));
    pStream->rewind();
    pStream->readBytes(out.data(), std::uint32_t(size));
    return true;
}

// Whether a typed value holds only doubles a load takes back (finite).
bool mpVariantFinite(const WzGiVariant* pValue, int depth)
{
    if (!pValue || depth > WzGiVariant::kMaxNesting) return true;
    switch (pValue->type())
    {
    case WzGiVariant::kDouble: return std::isfinite(pValue->asDouble());
    case WzGiVariant::kTable:
        for (std::int32_t i = 0, n = pValue->tableSize(); i < n; ++i)
        {
            WzString key;
            if (!mpVariantFinite(pValue->elementAt(i, key), depth + 1)) return false;
        }
        return true;
    default: return true;
    }
}

// Whether a colour reads back as it is: a finite factor and a packed colour
// the setter keeps as it is (a load refuses others).
bool mpColorFiled(const WzGiMaterialColorRecord& c)
{
    if (!std::isfinite(c.m_factor)) return false;
    try
    {
        WzCmEntityColor back;
        back.setPackedColor(c.m_color.color());
        return back.color() == c.m_color.color();
    }
    catch (const WzError&)
    {
        return false;
    }
}

bool mpColorsFinite(const WzGiMaterialColorRecord& a, const WzGiMaterialColorRecord& b)
{
    return mpColorFiled(a) && mpColorFiled(b);
}

// Whether the stream can hold the texture so that it loads equal: a class
// the stream names, its doubles finite (a load refuses others) and, for a
// raster image, one written as BMP (kept in the encoded images).
bool mpTextureFiled(const WzGiMaterialTexture* pTexture, MpEncoded& encoded)
{
    if (!pTexture) return true;
    if (tryCast<WzGiImageFileTexture>(pTexture)) return true;
    if (const auto pWood = tryCast<WzGiWoodTexture>(pTexture))
        return mpColorsFinite(pWood->color1(), pWood->color2()) && std::isfinite(pWood->woodParam1()) &&
               std::isfinite(pWood->woodParam2()) && std::isfinite(pWood->woodParam3());
    if (const auto pMarble = tryCast<WzGiMarbleTexture>(pTexture))
        return mpColorsFinite(pMarble->color1(), pMarble->color2()) && std::isfinite(pMarble->marbleParam1()) &&
               std::isfinite(pMarble->marbleParam2());
    if (const auto pGeneric = tryCast<WzGiGenericTexture>(pTexture))
        return mpVariantFinite(pGeneric->definitionRef().get(), 0);
    if (tryCast<WzGiProceduralTexture>(pTexture)) return false;
    const auto pRaster = tryCast<WzGiRasterImageTexture>(pTexture);
    if (!pRaster) return false;
    const WzGiRasterImage* pImage = pRaster->rasterImage();
    if (!pImage || encoded.count(pImage)) return true;
    std::vector<std::uint8_t> bytes;
    if (!mpEncodeImage(*pImage, bytes)) return false;
    encoded.emplace(pImage, std::move(bytes));
    return true;
}

// A typed value: present, then its type and its content; a table its
// count and each key with its value.
void mpWriteVariant(WzGsFiler& filer, const WzGiVariant* pValue, int depth)
{
    // A table deeper than a copy keeps cannot load; a value inside the
    // deepest table can.
    const bool present = pValue && (depth < WzGiVariant::kMaxNesting ||
                                    (depth == WzGiVariant::kMaxNesting && pValue->type() != WzGiVariant::kTable));
    filer.writeBool(present);
    if (!present) return;
    const WzGiVariant::VariantType type = pValue->type();
    filer.writeInt32(type);
    switch (type)
    {
    case WzGiVariant::kBoolean: filer.writeBool(pValue->asBool()); break;
    case WzGiVariant::kInt: filer.writeInt32(pValue->asInt()); break;
    case WzGiVariant::kDouble: filer.writeDouble(pValue->asDouble()); break;
    case WzGiVariant::kColor: filer.writeInt32(std::int32_t(pValue->asColor().color())); break;
    case WzGiVariant::kString: filer.writeString(pValue->asString()); break;
    case WzGiVariant::kTable:
    {
        const std::int32_t n = pValue->tableSize();
        filer.writeInt32(n);
        for (std::int32_t i = 0; i < n; ++i)
        {
            WzString key;
            const WzGiVariant* pElement = pValue->elementAt(i, key);
            filer.writeString(key);
            mpWriteVariant(filer, pElement, depth + 1);
        }
        break;
    }
    default: break;
    }
}

// Reads what mpWriteVariant wrote; null for a value not present or of no
// known type. Tables nest at most as deep as a variant copies.
WzGiVariantPtr mpReadVariant(WzGsFiler& filer, int depth)
{
    if (!filer.readBool()) return WzGiVariantPtr();
    const std::int32_t type = filer.readInt32();
    if (depth > WzGiVariant::kMaxNesting || (depth == WzGiVariant::kMaxNesting && type == WzGiVariant::kTable))
        mpInvalid();
    switch (type)
    {
    case WzGiVariant::kBoolean: return WzGiVariant::createBool(filer.readBool());
    case WzGiVariant::kInt: return WzGiVariant::createInt(filer.readInt32());
    case WzGiVariant::kDouble: return WzGiVariant::createDouble(mpReadDouble(filer));
    case WzGiVariant::kColor:
    {
        WzCmEntityColor color;
        color.setPackedColor(std::uint32_t(filer.readInt32()));
        return WzGiVariant::createColor(color);
    }
    case WzGiVariant::kString: return WzGiVariant::createString(filer.readString());
    case WzGiVariant::kTable:
    {
        const std::int32_t n = filer.readInt32();
        // Each entry takes at least a key's length and a bool.
        if (n < 0 || std::uint64_t(n) > filer.sectionBytesLeft() / 5) mpInvalid();
        WzGiVariantPtr pTable = createInstance<WzGiVariant>();
        for (std::int32_t i = 0; i < n; ++i)
        {
            const WzString key = filer.readString();
            WzGiVariantPtr pElement = mpReadVariant(filer, depth + 1);
            if (!pElement) pElement = createInstance<WzGiVariant>();
            pTable->setElement(key, *pElement);
        }
        return pTable;
    }
    default: return WzGiVariantPtr();
    }
}

void mpWriteRaster(WzGsFiler& filer, const WzGiRasterImageTexture& texture, const MpEncoded& encoded)
{
    const auto it = texture.rasterImage() ? encoded.find(texture.rasterImage()) : encoded.end();
    filer.writeBool(it != encoded.end());
    if (it == encoded.end()) return;
    // The file's bytes four to a word, the last word padded with zeros.
    const std::vector<std::uint8_t>& bytes = it->second;
    filer.writeInt32(std::int32_t(bytes.size()));
    for (std::size_t i = 0; i < bytes.size(); i += 4)
    {
        std::uint32_t word = 0;
        for (std::size_t k = 0; k < 4 && i + k < bytes.size(); ++k) word |= std::uint32_t(bytes[i + k]) << (8 * k);
        filer.writeInt32(std::int32_t(word));
    }
}

// The image decodes from its own bytes only, which must lie within the
// section and the raster caps; bytes that hold no image are damage.
void mpReadRaster(WzGsFiler& filer, WzGiRasterImageTexture& texture)
{
    if (!filer.readBool()) return;
    const std::int32_t n = filer.readInt32();
    if (n <= 0 || std::uint64_t(n) > kRasterMaxFileBytes || (std::uint64_t(n) + 3) / 4 * 4 > filer.sectionBytesLeft())
        mpInvalid();
    std::vector<std::uint8_t> bytes;
    for (std::int32_t i = 0; i < n; i += 4)
    {
        const auto word = std::uint32_t(filer.readInt32());
        for (std::int32_t k = 0; k < 4; ++k)
        {
            const auto byte = std::uint8_t(word >> (8 * k));
            if (i + k < n)
                bytes.push_back(byte);
            else if (byte != 0)
                mpInvalid();
        }
    }
    const WzSmartPtr<WzRxRasterServices> pServices = mpRasterServices(false);
    const WzFlatMemStreamPtr pStream = newFlatMemStream(bytes.data(), bytes.size());
    const WzGiRasterImagePtr pImage = pServices->loadImageFromStream(pStream.get());
    if (!pImage) mpInvalid();
    texture.setRasterImage(pImage.get());
}

void mpWriteTexture(WzGsFiler& filer, const WzGiMaterialTexture* pTexture, const MpEncoded& encoded)
{
    if (const auto pFile = tryCast<WzGiImageFileTexture>(pTexture))
    {
        filer.writeInt32(kMpFileTexture);
        filer.writeString(pFile->sourceFileName());
    }
    else if (const auto pWood = tryCast<WzGiWoodTexture>(pTexture))
    {
        filer.writeInt32(kMpProceduralTexture);
        filer.writeInt32(WzGiProceduralTexture::kWood);
        mpWriteColor(filer, pWood->color1());
        mpWriteColor(filer, pWood->color2());
        for (const double v : {pWood->woodParam1(), pWood->woodParam2(), pWood->woodParam3()}) filer.writeDouble(v);
    }
    else if (const auto pMarble = tryCast<WzGiMarbleTexture>(pTexture))
    {
        filer.writeInt32(kMpProceduralTexture);
        filer.writeInt32(WzGiProceduralTexture::kMarble);
        mpWriteColor(filer, pMarble->color1());
        mpWriteColor(filer, pMarble->color2());
        for (const double v : {pMarble->marbleParam1(), pMarble->marbleParam2()}) filer.writeDouble(v);
    }
    else if (const auto pGeneric = tryCast<WzGiGenericTexture>(pTexture))
    {
        filer.writeInt32(kMpProceduralTexture);
        filer.writeInt32(WzGiProceduralTexture::kGeneric);
        mpWriteVariant(filer, pGeneric->definitionRef().get(), 0);
    }
    else if (const auto pRaster = tryCast<WzGiRasterImageTexture>(pTexture))
    {
        filer.writeInt32(kMpRasterTexture);
        mpWriteRaster(filer, *pRaster, encoded);
    }
    else
        filer.writeInt32(kMpNoTexture);
}

// A texture made through its class descriptor; kinds and procedural types
// the stream does not name are damage here, since this writer never
// writes them.
WzGiMaterialTexturePtr mpReadTexture(WzGsFiler& filer)
{
    const std::int32_t kind = filer.readInt32();
    switch (kind)
    {
    case kMpNoTexture: return WzGiMaterialTexturePtr();
    case kMpFileTexture:
    {
        const auto p = createInstance<WzGiImageFileTexture>();
        p->setSourceFileName(filer.readString());
        return WzGiMaterialTexturePtr(p.get());
    }
    case kMpProceduralTexture:
        switch (filer.readInt32())
        {
        case WzGiProceduralTexture::kWood:
        {
            const auto p = createInstance<WzGiWoodTexture>();
            p->setColor1(mpReadColor(filer));
            p->setColor2(mpReadColor(filer));
            p->setWoodParam1(mpReadDouble(filer));
            p->setWoodParam2(mpReadDouble(filer));
            p->setWoodParam3(mpReadDouble(filer));
            return WzGiMaterialTexturePtr(p.get());
        }
        case WzGiProceduralTexture::kMarble:
        {
            const auto p = createInstance<WzGiMarbleTexture>();
            p->setColor1(mpReadColor(filer));
            p->setColor2(mpReadColor(filer));
            p->setMarbleParam1(mpReadDouble(filer));
            p->setMarbleParam2(mpReadDouble(filer));
            return WzGiMaterialTexturePtr(p.get());
        }
        case WzGiProceduralTexture::kGeneric:
        {
            const auto p = createInstance<WzGiGenericTexture>();
            if (const WzGiVariantPtr pDefinition = mpReadVariant(filer, 0)) p->setDefinition(*pDefinition);
            return WzGiMaterialTexturePtr(p.get());
        }
        default: mpInvalid();
        }
    case kMpRasterTexture:
    {
        const auto p = createInstance<WzGiRasterImageTexture>();
        mpReadRaster(filer, *p);
        return WzGiMaterialTexturePtr(p.get());
    }
    default: mpInvalid();
    }
}

void mpWriteMap(WzGsFiler& filer, const WzGiMaterialMapRecord& m, const MpEncoded& encoded)
{
    filer.writeInt32(m.m_source);
    filer.writeString(m.m_fileName);
    filer.writeDouble(m.m_blendFactor);
    filer.writeInt32(m.m_mapper.m_projection);
    filer.writeInt32(m.m_mapper.m_uTiling);
    filer.writeInt32(m.m_mapper.m_vTiling);
    filer.writeInt32(m.m_mapper.m_autoTransform);
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c) filer.writeDouble(m.m_mapper.m_transform(r, c));
    mpWriteTexture(filer, m.m_pTexture.get(), encoded);
}

WzGiMaterialMapRecord mpReadMap(WzGsFiler& filer)
{
    WzGiMaterialMapRecord m;
    m.m_source = filer.readInt32();
    m.m_fileName = filer.readString();
    m.m_blendFactor = mpReadDouble(filer);
    m.m_mapper.m_projection = filer.readInt32();
    m.m_mapper.m_uTiling = filer.readInt32();
    m.m_mapper.m_vTiling = filer.readInt32();
    m.m_mapper.m_autoTransform = filer.readInt32();
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c) m.m_mapper.m_transform(r, c) = mpReadDouble(filer);
    m.m_pTexture = mpReadTexture(filer);
    return m;
}

template <class F>
void mpEachMap(const WzGiMaterialTraitsData& d, F&& f)
{
    for (const WzGiMaterialMapRecord* m : {&d.m_diffuseMap, &d.m_specularMap, &d.m_reflectionMap, &d.m_opacityMap,
                                           &d.m_bumpMap, &d.m_refractionMap, &d.m_normalMap, &d.m_extraMap})
        f(*m);
}

void mpWriteTraits(WzGsFiler& filer, const WzGiMaterialTraitsData& d, const MpEncoded& encoded)
{
    filer.writeInt32(std::int32_t(d.m_flags));
    mpWriteColor(filer, d.m_ambient);
    mpWriteColor(filer, d.m_diffuse);
    mpWriteMap(filer, d.m_diffuseMap, encoded);
    mpWriteColor(filer, d.m_specular);
    mpWriteMap(filer, d.m_specularMap, encoded);
    filer.writeDouble(d.m_specularGloss);
    mpWriteMap(filer, d.m_reflectionMap, encoded);
    filer.writeDouble(d.m_opacity);
    mpWriteMap(filer, d.m_opacityMap, encoded);
    mpWriteMap(filer, d.m_bumpMap, encoded);
    filer.writeDouble(d.m_refractionIndex);
    mpWriteMap(filer, d.m_refractionMap, encoded);
    for (const double v : {d.m_translucence, d.m_selfIllumination, d.m_reflectivity}) filer.writeDouble(v);
    for (const std::int32_t v : {d.m_illuminationModel, d.m_channelFlags, d.m_mode}) filer.writeInt32(v);
    for (const double v : {d.m_colorBleedScale, d.m_indirectBumpScale, d.m_reflectanceScale, d.m_transmittanceScale})
        filer.writeDouble(v);
    filer.writeBool(d.m_twoSided);
    filer.writeInt32(d.m_luminanceMode);
    filer.writeDouble(d.m_luminance);
    mpWriteMap(filer, d.m_normalMap, encoded);
    filer.writeInt32(d.m_normalMapMethod);
    filer.writeDouble(d.m_normalMapStrength);
    filer.writeInt32(d.m_globalIllumination);
    filer.writeInt32(d.m_finalGather);
    mpWriteMap(filer, d.m_extraMap, encoded);
}

WzGiMaterialTraitsData mpReadTraits(WzGsFiler& filer)
{
    WzGiMaterialTraitsData d;
    d.m_flags = std::uint32_t(filer.readInt32());
    d.m_ambient = mpReadColor(filer);
    d.m_diffuse = mpReadColor(filer);
    d.m_diffuseMap = mpReadMap(filer);
    d.m_specular = mpReadColor(filer);
    d.m_specularMap = mpReadMap(filer);
    d.m_specularGloss = mpReadDouble(filer);
    d.m_reflectionMap = mpReadMap(filer);
    d.m_opacity = mpReadDouble(filer);
    d.m_opacityMap = mpReadMap(filer);
    d.m_bumpMap = mpReadMap(filer);
    d.m_refractionIndex = mpReadDouble(filer);
    d.m_refractionMap = mpReadMap(filer);
    for (double* v : {&d.m_translucence, &d.m_selfIllumination, &d.m_reflectivity}) *v = mpReadDouble(filer);
    for (std::int32_t* v : {&d.m_illuminationModel, &d.m_channelFlags, &d.m_mode}) *v = filer.readInt32();
    for (double* v : {&d.m_colorBleedScale, &d.m_indirectBumpScale, &d.m_reflectanceScale, &d.m_transmittanceScale})
        *v = mpReadDouble(filer);
    d.m_twoSided = filer.readBool();
    d.m_luminanceMode = filer.readInt32();
    d.m_luminance = mpReadDouble(filer);
    d.m_normalMap = mpReadMap(filer);
    d.m_normalMapMethod = filer.readInt32();
    d.m_normalMapStrength = mpReadDouble(filer);
    d.m_globalIllumination = filer.readInt32();
    d.m_finalGather = filer.readInt32();
    d.m_extraMap = mpReadMap(filer);
    return d;
}

// Whether the record's own colours and doubles read back as they are (its
// textures aside).
bool mpTraitsFiled(const WzGiMaterialTraitsData& d)
{
    if (!mpColorFiled(d.m_ambient) || !mpColorFiled(d.m_diffuse) || !mpColorFiled(d.m_specular)) return false;
    for (const double v : {d.m_specularGloss, d.m_opacity, d.m_refractionIndex, d.m_translucence, d.m_selfIllumination,
                           d.m_reflectivity, d.m_colorBleedScale, d.m_indirectBumpScale, d.m_reflectanceScale,
                           d.m_transmittanceScale, d.m_luminance, d.m_normalMapStrength})
        if (!std::isfinite(v)) return false;
    bool filed = true;
    mpEachMap(d, [&](const WzGiMaterialMapRecord& m) {
        filed = filed && std::isfinite(m.m_blendFactor);
        for (unsigned r = 0; r < 4; ++r)
            for (unsigned c = 0; c < 4; ++c) filed = filed && std::isfinite(m.m_mapper.m_transform(r, c));
    });
    return filed;
}
}  // namespace

bool WzGsMaterialNode::saveState(WzGsFiler* pFiler, WzGsCacheVectorizer*) const
{
    WzGsFiler& filer = filerOf(pFiler);
    // Traits holding a value or a texture the stream cannot carry whole are
    // taken again on the next update instead.
    bool kept = m_traitsTaken && mpTraitsFiled(m_traits);
    MpEncoded encoded;
    mpEachMap(m_traits, [&](const WzGiMaterialMapRecord& m) { kept = kept && mpTextureFiled(m.m_pTexture.get(), encoded); });
    saveBaseState(filer);
    filer.writeBool(kept);
    if (kept) mpWriteTraits(filer, m_traits, encoded);
    return true;
}

bool WzGsMaterialNode::loadState(WzGsFiler* pFiler, WzGsCacheVectorizer*)
{
    WzGsFiler& filer = filerOf(pFiler);
    const std::uint32_t filed = readBaseState(filer);
    const bool kept = filer.readBool();
    WzGiMaterialTraitsData traits;
    if (kept) traits = mpReadTraits(filer);
    traits.m_materialId = persistentId();
    m_traits = std::move(traits);
    m_traitsTaken = kept;
    // Each view hands the traits over again.
    m_viewData.clear();
    applyBaseState(filed, 0);
    return true;
}
