// The viewport read from R12 DWG VIEWPORT records through
// WzDbViewport.r12dwg.def, and its link to the file's VX record.

#include "database/filing/WzDbR12DwgFieldTable.h"
#include "database/layouts/WzDbViewport.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "runtime/errors/WzError.h"

namespace
{
// The rows of WzDbViewport.r12dwg.def as one visit.
#define WZ_ROWS ViewportR12DwgRows
#define WZ_ROWS_TABLE "database/layouts/WzDbViewport.r12dwg.def"
#include "database/filing/WzDbFieldRows.inc"

WzDbViewportImpl* viewportImpl(const WzDbViewport* pViewport)
{
    return static_cast<WzDbViewportImpl*>(WzDbObjectImpl::getImpl(pViewport));
}
} // namespace

WZ_FILED_R12DWG(WzDbViewport, WzDbViewportImpl, ViewportR12DwgRows)

std::int16_t WzDbViewport::numberAsRead() const
{
    return viewportImpl(this)->m_numberAsRead;
}

void WzDbViewport::setR12VxRecordRaw(const WzDbObjectId& vxId, bool on)
{
    WzDbViewportImpl* p = viewportImpl(this);
    p->m_vxRecordId = vxId;
    p->setStatus(WzDbViewportImpl::kOff, !on);
}
