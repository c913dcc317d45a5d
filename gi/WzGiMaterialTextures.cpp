/*
 * Compares and copies the texture sources a material map can carry. A comparison first asks the
 * base class whether both objects are of one class, which makes the downcast after it valid, and
 * then compares the values. A copy first passes its source through sameClassSource, which throws
 * before the target has changed, and then hands the source's values to the virtual setters, so an
 * overridden setter takes part. Raster images end up shared between textures, while a generic
 * texture's variant tree is duplicated.
 */
#include "gi/WzGiMaterialTextures.h"

#include "runtime/errors/WzError.h"

bool WzGiMaterialTexture::isEqualTo(const WzGiMaterialTexture* pOther) const
{
    // Null gives false. The descriptors must be the same object, so a texture of a derived class
    // does not equal one of its base.
    return pOther && pOther->dynamicClass() == dynamicClass();
}

const WzGiMaterialTexture* WzGiMaterialTexture::sameClassSource(const WzRxObject* pSource) const
{
    // A null source takes the same path as a failed query, so both end in the one exception.
    WzRxObject* p = pSource ? pSource->queryProtocol(dynamicClass()) : nullptr;
    if (!p) throw WzError(eNotApplicable);
    // The query added a reference; the source keeps the object alive.
    p->releaseReference();
    // The pointer is borrowed: it stays valid only while the caller's source lives, and must not
    // be released.
    return static_cast<const WzGiMaterialTexture*>(p);
}

// --- image file ------------------------------------------------------------------

bool WzGiImageFileTexture::isEqualTo(const WzGiMaterialTexture* pOther) const
{
    // The class test has to stand first, since the cast on the right is valid only once it has
    // passed.
    return WzGiMaterialTexture::isEqualTo(pOther) &&
           static_cast<const WzGiImageFileTexture*>(pOther)->m_fileName == m_fileName;
}

void WzGiImageFileTexture::copyContentsFrom(const WzRxObject* pSource)
{
    const auto* p = static_cast<const WzGiImageFileTexture*>(sameClassSource(pSource));
    setSourceFileName(p->sourceFileName());
}

// --- raster image ----------------------------------------------------------------------

void WzGiRasterImageTexture::setRasterImage(const WzGiRasterImage* pImage)
{
    if (pImage == m_pImage.get()) return;
    // The smart pointer holds a non-const object, hence the cast; the image previously held is
    // released by the assignment.
    m_pImage = WzGiRasterImagePtr(const_cast<WzGiRasterImage*>(pImage));
}

bool WzGiRasterImageTexture::isEqualTo(const WzGiMaterialTexture* pOther) const
{
    return WzGiMaterialTexture::isEqualTo(pOther) &&
           static_cast<const WzGiRasterImageTexture*>(pOther)->m_pImage.get() == m_pImage.get();
}

void WzGiRasterImageTexture::copyContentsFrom(const WzRxObject* pSource)
{
    const auto* p = static_cast<const WzGiRasterImageTexture*>(sameClassSource(pSource));
    setRasterImage(p->rasterImage());
}

// --- wood --------------------------------------------------------------------------

bool WzGiWoodTexture::isEqualTo(const WzGiMaterialTexture* pOther) const
{
    if (!WzGiMaterialTexture::isEqualTo(pOther)) return false;
    const auto* p = static_cast<const WzGiWoodTexture*>(pOther);
    return p->m_color1 == m_color1 && p->m_color2 == m_color2 && p->m_params[0] == m_params[0] &&
           p->m_params[1] == m_params[1] && p->m_params[2] == m_params[2];
}

void WzGiWoodTexture::copyContentsFrom(const WzRxObject* pSource)
{
    const auto* p = static_cast<const WzGiWoodTexture*>(sameClassSource(pSource));
    setColor1(p->color1());
    setColor2(p->color2());
    setWoodParam1(p->woodParam1());
    setWoodParam2(p->woodParam2());
    setWoodParam3(p->woodParam3());
}

// --- marble ------------------------------------------------------------------------

bool WzGiMarbleTexture::isEqualTo(const WzGiMaterialTexture* pOther) const
{
    if (!WzGiMaterialTexture::isEqualTo(pOther)) return false;
    const auto* p = static_cast<const WzGiMarbleTexture*>(pOther);
    return p->m_color1 == m_color1 && p->m_color2 == m_color2 && p->m_params[0] == m_params[0] &&
           p->m_params[1] == m_params[1];
}

void WzGiMarbleTexture::copyContentsFrom(const WzRxObject* pSource)
{
    const auto* p = static_cast<const WzGiMarbleTexture*>(sameClassSource(pSource));
    setColor1(p->color1());
    setColor2(p->color2());
    setMarbleParam1(p->marbleParam1());
    setMarbleParam2(p->marbleParam2());
}

// --- generic -----------------------------------------------------------------------

void WzGiGenericTexture::setDefinition(const WzGiVariant& definition)
{
    // A copy of our own: the caller's tree may change afterwards.
    WzGiVariantPtr pCopy(new WzRxObjectImpl<WzGiVariant>(), kWzAttach);
    // The copy is filled before the member changes, so if assign throws, the old definition stays
    // in place.
    pCopy->assign(definition);
    m_pDefinition = pCopy;
}

void WzGiGenericTexture::definition(WzGiVariantPtr& pOut) const
{
    // Whatever pOut held is replaced by a new object, so changes the caller makes to it do not
    // reach this texture.
    pOut = WzGiVariantPtr(new WzRxObjectImpl<WzGiVariant>(), kWzAttach);
    if (m_pDefinition) pOut->assign(*m_pDefinition);
}

bool WzGiGenericTexture::isEqualTo(const WzGiMaterialTexture* pOther) const
{
    if (!WzGiMaterialTexture::isEqualTo(pOther)) return false;
    const WzGiVariant* pTheirs = static_cast<const WzGiGenericTexture*>(pOther)->m_pDefinition.get();
    // With either tree missing, the two are equal only if both are.
    if (!m_pDefinition || !pTheirs) return !m_pDefinition && !pTheirs;
    return m_pDefinition->isEqualTo(pTheirs);
}

void WzGiGenericTexture::copyContentsFrom(const WzRxObject* pSource)
{
    const auto* p = static_cast<const WzGiGenericTexture*>(sameClassSource(pSource));
    // Copying from itself would only duplicate the tree, so it ends here; a source without a
    // definition clears ours below.
    if (p == this) return;
    if (p->m_pDefinition)
        setDefinition(*p->m_pDefinition);
    else
        m_pDefinition = WzGiVariantPtr();
}
