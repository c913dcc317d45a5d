#pragma once
// What modeler-geometry entities ask while they write their model data: the
// model version written for a file version, and whether an empty body may be
// written at all.

#include <cstdint>

class WzDbDwgFiler;
class WzDbObject;

// 0 for a filer that is not a file filer; otherwise the model version of the
// file version code (106 up to code 21, 400, 20800, 21200, 21500, 21800,
// 22300 for the later releases); 5 "Invalid input" for code 32 and codes
// above 33.
std::int32_t acisVersionForFiler(const WzDbDwgFiler* pFiler);
// The model version of a file version code (the table of acisVersionForFiler).
std::int32_t acisVersionForFileVersion(int version);
// True for every filer kind but the file filer; for a file filer false
// without object, database or host services, else the host's
// "AllowSavingEmptyAcisObjects".
bool allowsEmptyModelerData(const WzDbObject* pObject, int filerKind);
