#pragma once
// What the detail and section view styles share beyond their filing: the
// view-label templates of their database defaults (field codes, evaluated by
// the field engine) and the step that stores a style in its dictionary.

#include "runtime/values/WzDbObjectId.h"
#include "runtime/text/WzString.h"

class WzDbDatabase;
class WzDbObject;

namespace wzviewstyle
{
inline constexpr char16_t kDetailLabelImperial[] =
    u"%<\\AcVar ViewType \\f \"%tc1\">% %<\\AcVar ViewDetailId>%\\PSCALE %<\\AcVar ViewScale \\f \"%sn\">%";
inline constexpr char16_t kDetailLabelMetric[] = u"%<\\AcVar ViewDetailId>% (%<\\AcVar ViewScale \\f \"%sn\">%)";
inline constexpr char16_t kSectionLabelImperial[] =
    u"%<\\AcVar ViewType \\f \"%tc1\">% %<\\AcVar ViewSectionStartId>%-%<\\AcVar ViewSectionEndId>%\\PSCALE "
    u"%<\\AcVar ViewScale \\f \"%sn\">%";
inline constexpr char16_t kSectionLabelMetric[] =
    u"%<\\AcVar ViewSectionStartId>%-%<\\AcVar ViewSectionEndId>% (%<\\AcVar ViewScale \\f \"%sn\">%)";

// Stores pStyle in the dictionary dictId under name (the dictionary opened
// for write; it becomes the style's owner) and answers the new id; 5
// "Invalid input" when the dictionary refuses it.
WzDbObjectId postToDictionary(WzDbObject* pStyle, const WzDbObjectId& dictId, const WzString& name);

// The first linetype record of pDb named exactly "PHANTOM2" that is not
// erased; null when there is none.
WzDbObjectId phantom2LinetypeId(const WzDbDatabase* pDb);
} // namespace wzviewstyle
