#include "graphics/gs/view/WzGsTransientViewportDrawable.h"

WzGiVisualStyleDataContainer& WzGsTransientVisualStyleDrawable::ensureContainer()
{
    if (!m_container) m_container = WzRxObjectImpl<WzGiVisualStyleDataContainer>::createObject();
    return *m_container;
}
