#pragma once
// A path to an entity as the annotation objects that watch geometry keep it
// (dimension associations, break data): the ids from the outermost container
// to the entity, the sub-entity and its marker, and the handles of external
// references. Filed as one reference block in DWG and as its groups in DXF.

#include <cstdint>

#include "runtime/objects/WzArray.h"
#include "runtime/values/WzDbHandle.h"
#include "runtime/values/WzDbObjectId.h"

class WzDbDwgFiler;
class WzDbDxfFiler;
class WzString;

struct WzDbRefPath
{
    WzDbObjectIdArray ids;
    std::int32_t subentType = 0;
    std::int64_t gsMarker = 0;
    WzArray<WzDbHandle> xrefHandles;
};

// A handle as a reference's file text gives it: blanks and tabs first, then
// hexadecimal digits; any other character, or more than 16 digits, gives 0.
WzDbHandle dimAssocHandleOfText(const WzString& text);

// The reference block: id count, soft pointer ids and, when there are ids,
// the sub-entity type, the 32-bit marker, the handle count and the handle
// texts. Counts that the record cannot hold are refused (83); the lists grow
// while reading.
void readRefPathDwg(WzDbDwgFiler* pFiler, WzDbRefPath& path);
void writeRefPathDwg(WzDbDwgFiler* pFiler, const WzDbRefPath& path);
// Each id at idCode; when there are ids, the type, the marker and each handle
// as upper-case hexadecimal text.
void writeRefPathDxf(WzDbDxfFiler* pFiler, const WzDbRefPath& path, int idCode, int typeCode, int markerCode,
                     int handleCode);
