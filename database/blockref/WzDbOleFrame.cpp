// The OLE frame class: an entity kind between the frame and the OLE item
// entity, with no data or behaviour of its own, so that the class tree, the
// class query and the DXF name "OLEFRAME" are in place.

#include "database/blockref/WzDbOleFrame.h"
#include "database/entities/WzDbEntity.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"

namespace
{
class WzDbFrameImpl : public WzDbEntityImpl
{
};
class WzDbOleFrameImpl : public WzDbFrameImpl
{
};

WzRxObjectPtr createOleFrame() { return WzRxObjectPtr(wzCreateObjectWithImpl<WzDbOleFrame, WzDbOleFrameImpl>()); }
} // namespace

WZ_DB_DEFINE_CREATOR(AcDbOleFrame, &createOleFrame)
