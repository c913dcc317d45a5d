#include "database/objects/WzDbHyperlink.h"

WZ_RX_DEFINE_MEMBERS(WzDbHyperlinkCollection, WzRxObject)
WZ_RX_DEFINE_MEMBERS(WzDbEntityHyperlinkPE, WzRxObject)

WzString WzDbHyperlink::displayString() const
{
    if (!m_description.isEmpty())
        return m_description;
    if (!m_subLocation.isEmpty())
        return m_name + u" - " + m_subLocation;
    return m_name;
}
