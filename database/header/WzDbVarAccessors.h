#pragma once
// Plain accessors of the non-trivial dimension and header variables (strings,
// colours, transparencies) for the code that fills or reads the records
// directly: the DXF header reader, the header round trip, dimension styles by
// group code and the undo replay. No checks, no notifications, no undo: those
// belong to the typed setters of the database and the dimension style.

#include <cstdint>

#include "runtime/values/WzCmColor.h"
#include "runtime/text/WzString.h"

class WzDimensionInfo;
class WzDbDatabaseImpl;
class WzDbDwgFiler;

// Dimension variables (copies out, values assigned in).
WzString getDimapost(const WzDimensionInfo& info);
WzCmColor getDimclrd(const WzDimensionInfo& info);
WzCmColor getDimclre(const WzDimensionInfo& info);
WzCmColor getDimclrt(const WzDimensionInfo& info);
void setDimclrt(WzDimensionInfo& info, WzCmColor value);
WzString getDimpost(const WzDimensionInfo& info);
void setDimpost(WzDimensionInfo& info, WzString value);
WzCmColor getDimtfillclr(const WzDimensionInfo& info);
void setDimtfillclr(WzDimensionInfo& info, WzCmColor value);
WzString getDimmzs(const WzDimensionInfo& info);
void setDimmzs(WzDimensionInfo& info, WzString value);
WzString getDimaltmzs(const WzDimensionInfo& info);
void setDimaltmzs(WzDimensionInfo& info, WzString value);

// Header variables of the database record.
WzCmColor getCecolor(const WzDbDatabaseImpl& db);
WzString getMenuname(const WzDbDatabaseImpl& db);
std::uint8_t getTilemode(const WzDbDatabaseImpl& db);
WzString getHyperlinkbase(const WzDbDatabaseImpl& db);
WzString getStylesheet(const WzDbDatabaseImpl& db);
WzString getFingerprintguid(const WzDbDatabaseImpl& db);
WzString getVersionguid(const WzDbDatabaseImpl& db);
WzString getProjectname(const WzDbDatabaseImpl& db);
void setProjectname(WzDbDatabaseImpl& db, const WzString& value);
WzCmColor getInterferecolor(const WzDbDatabaseImpl& db);
WzString getHplayer(const WzDbDatabaseImpl& db);
std::uint32_t getHptransparency(const WzDbDatabaseImpl& db);
WzCmColor getHpcolor(const WzDbDatabaseImpl& db);
WzCmColor getHpbackgroundcolor(const WzDbDatabaseImpl& db);
std::uint32_t getCetransparency(const WzDbDatabaseImpl& db);
WzString getVsazebracolor1(const WzDbDatabaseImpl& db);
WzString getVsazebracolor2(const WzDbDatabaseImpl& db);
WzString getCentercrossgap(const WzDbDatabaseImpl& db);
WzString getCentercrosssize(const WzDbDatabaseImpl& db);
WzString getCenterlayer(const WzDbDatabaseImpl& db);
WzString getCenterltype(const WzDbDatabaseImpl& db);
WzString getCenterltypefile(const WzDbDatabaseImpl& db);

// A colour (by layer until read) read from a DWG filer, for the undo replay
// of colour variables.
WzCmColor readColorForUndo(WzDbDwgFiler* pFiler);
