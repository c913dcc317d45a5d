#pragma once
// The part of a render object's implementation that names the xrecord of
// its extension dictionary holding a few further 16-bit values, and their
// defaults. The object never files them: they travel with the dictionary.

#include <cstdint>

#include "runtime/text/WzString.h"
#include "runtime/values/WzResBuf.h"

class WzDbObject;

class WzDbRenderSettingsXdicHelper
{
public:
    virtual ~WzDbRenderSettingsXdicHelper() = default;
    // The entry key in the extension dictionary.
    virtual WzString xrecordKey() const = 0;
    // A new chain with the default of every group, in group order.
    virtual WzResBufPtr defaultXrecordData() const = 0;
};

// The value of the first buffer with the group code in the object's xrecord
// under the helper's key, or the default when the extension dictionary, the
// entry, the xrecord or the group is missing (or fails to open or read).
std::int16_t readXrecordInt16(const WzDbRenderSettingsXdicHelper& helper, const WzDbObject* pObject, int groupCode,
                              std::int16_t defaultValue);
