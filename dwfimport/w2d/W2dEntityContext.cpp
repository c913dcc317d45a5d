#include "dwfimport/w2d/W2dEntityContext.h"

#include "dwfimport/DwfImporter.h"

namespace HV_DWF_IMPORT {

void W2dEntityContext::setCurrentLayout(const WzDbObjectId& layoutId)
{
    if (WzDbDatabase* pDb = m_importer.database.get()) pDb->setCurrentLayout(layoutId);
    currentLayoutId = layoutId;
}

void W2dEntityContext::setCurrentBlock(WzDbBlockTableRecord* pBlock) { currentBlock = pBlock; }

void W2dEntityContext::reset() noexcept { currentBlock = nullptr; }

} // namespace HV_DWF_IMPORT
