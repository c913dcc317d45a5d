/*
 * Finds, stores and loads texture data in a list of pairs matched by texture equality. Requests by
 * file name or by material map end in the texture-object forms: a file name is wrapped in a
 * temporary image-file texture, and a map yields either its own texture or its file name. A load
 * searches the pairs first, then asks the loader extension if one is set, and offers the result
 * for storing. The caching mode decides which textures take part in finding and storing; with
 * kCacheNone, loads still reach the extension.
 */
#include "gi/texture/WzGiMaterialTextureManagerImpl.h"

#include <new>

#include "runtime/errors/WzError.h"

namespace
{
// Turns a plain file name into a texture object, so that it can be compared with stored textures
// through isEqualTo. The returned pointer has to keep the object alive once pObject goes out of
// scope. Callers that pass on get() rely on the temporary lasting until the end of the full
// expression.
WzSmartPtr<WzGiImageFileTexture> textureManagerFileTexture(const WzString& fileName)
{
    const WzRxObjectPtr pObject = rxCreateCounted<WzGiImageFileTexture>();
    WzSmartPtr<WzGiImageFileTexture> pTexture = checkedCast<WzGiImageFileTexture>(pObject.get());
    pTexture->setSourceFileName(fileName);
    return pTexture;
}

// A map with another source value is refused by the find, store and load calls alike, even if it
// carries a texture or a file name.
bool textureMapHasSource(const WzGiMaterialMapRecord& map)
{
    return map.m_source == WzGiMaterialMapRecord::kFile || map.m_source == WzGiMaterialMapRecord::kProcedural;
}

bool textureMapNamesFile(const WzGiMaterialMapRecord& map)
{
    return map.m_source == WzGiMaterialMapRecord::kFile && !map.m_fileName.isEmpty();
}
}  // namespace

WzRxObjectPtr wzGiCreateMaterialTextureManager()
{
    return rxCreateCounted<WzGiMaterialTextureManagerImpl>();
}

// The gate for both findByTexture and storeByTexture: a texture refused here is neither looked up
// nor kept. Null is refused in every mode, so those two need no null test of their own. A mode
// value outside the enum acts like kCacheImages.
bool WzGiMaterialTextureManagerImpl::isCacheable(const WzGiMaterialTexture* pTexture) const
{
    if (!pTexture || m_cachingMode == kCacheNone) return false;
    if (m_cachingMode == kCacheAll) return true;
    return hasProtocol<WzGiImageFileTexture>(pTexture) || hasProtocol<WzGiRasterImageTexture>(pTexture);
}

// An empty result means a miss or a texture the mode does not cache; callers cannot tell the two
// apart. The search is linear, with one isEqualTo call for each pair until a match.
WzGiMaterialTextureDataPtr WzGiMaterialTextureManagerImpl::findByTexture(const WzGiMaterialTexture* pTexture) const
{
    if (!isCacheable(pTexture)) return WzGiMaterialTextureDataPtr();
    for (const Pair& pair : m_pairs)
        if (pair.texture->isEqualTo(pTexture)) return pair.data;
    return WzGiMaterialTextureDataPtr();
}

// Since the comparison is by equality and not by pointer, this can also find data that was stored
// through a texture object equal to the one built from the name.
WzGiMaterialTextureDataPtr WzGiMaterialTextureManagerImpl::findByFileName(const WzString& fileName) const
{
    if (m_cachingMode == kCacheNone) return WzGiMaterialTextureDataPtr();
    return findByTexture(textureManagerFileTexture(fileName).get());
}

WzGiMaterialTextureDataPtr WzGiMaterialTextureManagerImpl::findByMaterialMap(const WzGiMaterialMapRecord& map) const
{
    if (!textureMapHasSource(map)) return WzGiMaterialTextureDataPtr();
    // The texture object takes precedence in kCacheAll, and a miss on it does not fall back to the
    // file name. In kCacheImages the object is passed over and the file name is the key.
    // storeByMaterialMap makes the same choice, and the two must stay in step or stored maps would
    // not be found again.
    if (map.m_pTexture && m_cachingMode == kCacheAll) return findByTexture(map.m_pTexture.get());
    if (textureMapNamesFile(map) && m_cachingMode != kCacheNone) return findByFileName(map.m_fileName);
    return WzGiMaterialTextureDataPtr();
}

void WzGiMaterialTextureManagerImpl::storeByTexture(const WzGiMaterialTexture* pTexture,
                                                    WzGiMaterialTextureData* pData)
{
    if (!isCacheable(pTexture)) return;
    for (Pair& pair : m_pairs)
        if (pair.texture->isEqualTo(pTexture))
        {
            // An equal texture keeps its place in the list and its stored texture object; just the
            // data is replaced. This is what keeps equal textures from filling several pairs.
            pair.data = WzGiMaterialTextureDataPtr(pData);
            return;
        }
    try
    {
        // The const is cast away because the pair's smart pointer takes a non-const texture;
        // nothing here modifies it.
        m_pairs.push_back(Pair{WzGiMaterialTexturePtr(const_cast<WzGiMaterialTexture*>(pTexture)),
                               WzGiMaterialTextureDataPtr(pData)});
    }
    catch (const std::bad_alloc&)
    {
        // Callers see a failed allocation as the runtime's own error type instead of a standard
        // library exception.
        throw WzError(eOutOfMemory);
    }
}

void WzGiMaterialTextureManagerImpl::storeByFileName(const WzString& fileName, WzGiMaterialTextureData* pData)
{
    if (m_cachingMode == kCacheNone) return;
    storeByTexture(textureManagerFileTexture(fileName).get(), pData);
}

void WzGiMaterialTextureManagerImpl::storeByMaterialMap(const WzGiMaterialMapRecord& map,
                                                        WzGiMaterialTextureData* pData)
{
    if (!textureMapHasSource(map)) return;
    if (map.m_pTexture && m_cachingMode == kCacheAll)
        storeByTexture(map.m_pTexture.get(), pData);
    else if (textureMapNamesFile(map) && m_cachingMode != kCacheNone)
        storeByFileName(map.m_fileName, pData);
}

WzGiMaterialTextureDataPtr WzGiMaterialTextureManagerImpl::loadByTexture(TextureDeviceInfo info,
                                                                         const WzRxClass* pDataClass,
                                                                         WzGiContext* pContext,
                                                                         WzGiMaterialTextureEntry* pEntry,
                                                                         const WzGiMaterialTexture* pTexture)
{
    // A hit returns before the extension is asked, leaving info, pDataClass, pContext and pEntry
    // unused.
    if (WzGiMaterialTextureDataPtr pFound = findByTexture(pTexture)) return pFound;
    if (m_pLoaderExt && pTexture && m_pLoaderExt->canLoadTexture(pTexture))
    {
        WzGiMaterialTextureDataPtr pData;
        m_pLoaderExt->loadTexture(pData, std::move(info), pDataClass, pContext, pEntry, pTexture);
        // The extension reports success by filling pData. If it leaves it empty, nothing is
        // stored, so a later request asks the extension again.
        if (pData)
        {
            // The mode may refuse to keep the texture; the caller gets the data either way.
            storeByTexture(pTexture, pData.get());
            return pData;
        }
    }
    return WzGiMaterialTextureDataPtr();
}

WzGiMaterialTextureDataPtr WzGiMaterialTextureManagerImpl::loadByFileName(TextureDeviceInfo info,
                                                                          const WzRxClass* pDataClass,
                                                                          WzGiContext* pContext,
                                                                          WzGiMaterialTextureEntry* pEntry,
                                                                          const WzString& fileName)
{
    return loadByTexture(std::move(info), pDataClass, pContext, pEntry, textureManagerFileTexture(fileName).get());
}

WzGiMaterialTextureDataPtr WzGiMaterialTextureManagerImpl::loadByMaterialMap(TextureDeviceInfo info,
                                                                             const WzRxClass* pDataClass,
                                                                             WzGiContext* pContext,
                                                                             WzGiMaterialTextureEntry* pEntry,
                                                                             const WzGiMaterialMapRecord& map)
{
    if (!textureMapHasSource(map)) return WzGiMaterialTextureDataPtr();
    // The map's own texture comes first whatever the mode, unlike in findByMaterialMap, because a
    // load must work without caching too.
    if (map.m_pTexture) return loadByTexture(std::move(info), pDataClass, pContext, pEntry, map.m_pTexture.get());
    if (textureMapNamesFile(map)) return loadByFileName(std::move(info), pDataClass, pContext, pEntry, map.m_fileName);
    return WzGiMaterialTextureDataPtr();
}

// Compares data objects by address, not by content.
bool WzGiMaterialTextureManagerImpl::containsTextureData(const WzGiMaterialTextureData* pData) const
{
    for (const Pair& pair : m_pairs)
        if (pair.data.get() == pData) return true;
    return false;
}

void WzGiMaterialTextureManagerImpl::removeTextureData(const WzGiMaterialTextureData* pData)
{
    for (auto it = m_pairs.begin(); it != m_pairs.end(); ++it)
        if (it->data.get() == pData)
        {
            // Erasing invalidates the iterator, hence the return straight after. Pairs behind the
            // erased one move down an index, and another pair holding the same data stays.
            m_pairs.erase(it);
            return;
        }
}

WzGiMaterialTexturePtr WzGiMaterialTextureManagerImpl::textureAt(std::uint32_t index) const
{
    if (index >= m_pairs.size()) throw WzError(eInvalidIndex);
    return m_pairs[index].texture;
}

WzGiMaterialTextureDataPtr WzGiMaterialTextureManagerImpl::textureDataAt(std::uint32_t index) const
{
    if (index >= m_pairs.size()) throw WzError(eInvalidIndex);
    return m_pairs[index].data;
}
