#pragma once
// Small operations that variable getters, setters and form callbacks share
// with the database's typed setters and the header filing: transparency as
// text, transparency from a filer, and the two forms of a dictionary entry in
// a result buffer. The dates and dictionary ids are operations of the
// database (WzDbDatabase.h, WzDbDatabaseImpl.h).

#include <cstdint>

class WzDbDwgFiler;
class WzDbObjectId;
class WzResBuf;

// Rewrites the buffer as text (type code 5005): "ByLayer" (method 0),
// "ByBlock" (1), "." (3), the percentage 100 - round(alpha * 100 / 255)
// (method 2), the empty text for any other method.
void transparencyToResBuf(std::uint32_t transparency, WzResBuf* pBuffer);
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
