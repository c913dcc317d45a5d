/*
 * Saves the traits' material and mapper on construction and puts them back on destruction, so the
 * draw context must outlive the guard.
 */
#include "modeler/brep_render/AutoMaterialImpl.h"

#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzGiWorldDraw.h"

AutoMaterial::AutoMaterial(WzGiCommonDraw* pDraw) : m_pDraw(pDraw)
{
    if (!m_pDraw) return;
    const WzGiSubEntityTraits& traits = m_pDraw->subEntityTraits();
    m_savedMaterial = traits.material();
    if (const WzGiMapper* pMapper = traits.mapper())
    {
        // Kept by value, since the traits' mapper may change before the guard ends.
        m_savedMapper = *pMapper;
        m_hadMapper = true;
    }
}

AutoMaterial::~AutoMaterial()
{
    if (!m_pDraw) return;
    WzGiSubEntityTraits& traits = m_pDraw->subEntityTraits();
    traits.setMaterial(m_savedMaterial);
    traits.setMapper(m_hadMapper ? &m_savedMapper : nullptr);
}
