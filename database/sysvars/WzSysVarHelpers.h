#pragma once
// Small operations that variable getters, setters and form callbacks share
// with the database's typed setters and the header filing: transparency as
// text, transparency from a filer, and the two forms of a dictionary entry in
// a result buffer. The dates and dictionary ids are operations of the
// database (WzDbDatabase.h, WzDbDatabaseImpl.h).

#include <cstdint>

#include "runtime/objects/WzRxObject.h"

class WzDbDatabase;
class WzDbDwgFiler;
class WzString;
class WzDbObjectId;
class WzResBuf;

// Rewrites the buffer as text (type code 5005): "ByLayer" (method 0),
// "ByBlock" (1), "." (3), the percentage 100 - round(alpha * 100 / 255)
// (method 2), the empty text for any other method.
void transparencyToResBuf(std::uint32_t transparency, WzResBuf* pBuffer);
// The transparency a text gives, trimmed of white space and in any case:
// "BYLAYER" 0x00000000, "BYBLOCK" 0x01000000, "." 0x03000000, or a whole
// percentage p of 0 to 90 in decimal digits only, by alpha (0x02000000) with
// alpha trunc((100 - p) / 100 * 255). An empty text throws 5 "Invalid
// input", any other text (a sign, "%", a number above 90) 145 "Out of range".
std::uint32_t transparencyFromText(const WzString& text);
// The same for a result buffer, which must hold a string of type code 5005
// (68 "Invalid ResBuf" otherwise).
std::uint32_t parseTransparency(const WzResBuf* pBuffer);
// Setters of HPTRANSPARENCY and CETRANSPARENCY by name: nothing without a
// database; the parsed text goes to the database's typed setter.
void hptransparencySetter(WzDbDatabase* pDb, const WzResBuf* pValue);
void cetransparencySetter(WzDbDatabase* pDb, const WzResBuf* pValue);
// Their getters: the value as text (transparencyToResBuf).
WzSmartPtr<WzResBuf> hptransparencyGetter(WzDbDatabase* pDb);
WzSmartPtr<WzResBuf> cetransparencyGetter(WzDbDatabase* pDb);

// The filer's next 32-bit value: alpha and method together.
std::uint32_t readTransparency(WzDbDwgFiler* pFiler);

// Direction 1 turns the entry name the buffer holds into the entry (type code
// 330 with its handle; the empty name, or a name that is no entry and equals
// the default name exactly, gives the null id); an unknown name throws 5
// "Invalid input" and leaves the buffer. Any other direction turns the entry
// into its name (5005); an id the dictionary does not hold gives the empty
// name, or the default name when one is given. The dictionary's open error,
// WzError_NotThatKindOfClass for another object and WzError_InvalidResBuf for
// a buffer of the wrong kind propagate.
void resolveDictionaryEntry(const WzDbObjectId& dictionaryId, WzResBuf* pBuffer, std::int32_t direction,
                            const char16_t* pDefaultName);
