#pragma once
// The reports of the readers of R12-and-older DWG files: a field set to its
// default, a value repaired. The reading context is the R12 loader (its
// audit, its database's host services).

class WzDwgR12FileLoader;
class WzDbObject;
class WzString;

// Reports a field read as not a number (or infinite) and set to its default:
// through the audit of the database being read when there is one, else as a
// warning of the host services.
void reportR12FieldDefault(WzDwgR12FileLoader* pContext, WzDbObject* pObject, const char16_t* field,
                           const char16_t* fallback);
// Reports a repaired value the same way (the warning is the message alone).
void reportR12Fix(WzDwgR12FileLoader* pContext, WzDbObject* pObject, const WzString& message,
                  const WzString& value, const WzString& fix);
