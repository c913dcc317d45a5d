// The text and the attributes read from R12 DWG entity records through their
// R12 DWG tables (WzDbText.r12dwg.def, WzDbAttribute.r12dwg.def,
// WzDbAttributeDefinition.r12dwg.def).

#include "database/entities/WzDbR12DwgFieldTable.h"
#include "database/text/WzDbAttribute.h"
#include "database/text/WzDbText.h"
#include "database/text/WzDbTextImpl.h"
#include "runtime/versions/WzDwgVersion.h"

namespace
{
#define WZ_R12DWG WZ_R12DWG_VISIT
#define WZ_R12DWG_CHECKED WZ_R12DWG_CHECKED_VISIT
// The rows of WzDbText.r12dwg.def as one visit.
struct TextR12DwgRows
{
    template <class V, class R> void operator()(V& visit, R& r) const
    {
#include "database/text/WzDbText.r12dwg.def"
    }
};
// The rows of WzDbAttribute.r12dwg.def as one visit.
struct AttributeR12DwgRows
{
    template <class V, class R> void operator()(V& visit, R& r) const
    {
#include "database/text/WzDbAttribute.r12dwg.def"
    }
};
// The rows of WzDbAttributeDefinition.r12dwg.def as one visit.
struct AttributeDefinitionR12DwgRows
{
    template <class V, class R> void operator()(V& visit, R& r) const
    {
#include "database/text/WzDbAttributeDefinition.r12dwg.def"
    }
};
#undef WZ_R12DWG_CHECKED
#undef WZ_R12DWG
} // namespace

WzResult WzDbText::readR12DwgFields(WzDbR12DwgRecord& record)
{
    wzr12dwg::readR12DwgTable(record, *static_cast<WzDbTextImpl*>(WzDbObjectImpl::getImpl(this)), TextR12DwgRows{});
    return eOk;
}

WzResult WzDbAttribute::readR12DwgFields(WzDbR12DwgRecord& record)
{
    wzr12dwg::readR12DwgTable(record, *static_cast<WzDbAttributeImpl*>(WzDbObjectImpl::getImpl(this)),
                              AttributeR12DwgRows{});
    return eOk;
}

WzResult WzDbAttributeDefinition::readR12DwgFields(WzDbR12DwgRecord& record)
{
    wzr12dwg::readR12DwgTable(record, *static_cast<WzDbAttributeDefinitionImpl*>(WzDbObjectImpl::getImpl(this)),
                              AttributeDefinitionR12DwgRows{});
    return eOk;
}
