/*
 * Reads and writes single fields of a dimension record or the database record directly, keeping no
 * state of its own. Getters return by value, so what a caller does to the result does not reach
 * the record; colours pass through copyOf for this. Setters overwrite the field at once. Only
 * readColorForUndo touches neither record: it takes a colour from a filer and leaves storing it to
 * the caller.
 */
#include "database/header/WzDbVarAccessors.h"

#include "database/dimensions/WzDimensionInfo.h"
#include "database/registry/WzDbDatabaseImpl.h"

namespace
{
// Starts from a default colour and assigns the source over it, so the getters hand out a separate
// object.
WzCmColor copyOf(const WzCmColor& color)
{
    WzCmColor copy;
    copy.assign(color);
    return copy;
}
} // namespace

WzString getDimapost(const WzDimensionInfo& info) { return info.m_DIMAPOST; }
WzCmColor getDimclrd(const WzDimensionInfo& info) { return copyOf(info.m_DIMCLRD); }
WzCmColor getDimclre(const WzDimensionInfo& info) { return copyOf(info.m_DIMCLRE); }
WzCmColor getDimclrt(const WzDimensionInfo& info) { return copyOf(info.m_DIMCLRT); }
void setDimclrt(WzDimensionInfo& info, WzCmColor value) { info.m_DIMCLRT.assign(value); }
WzString getDimpost(const WzDimensionInfo& info) { return info.m_DIMPOST; }
// The parameter is already the setter's own copy, so it can be moved into the field; a caller
// passing a temporary pays for no second copy.
void setDimpost(WzDimensionInfo& info, WzString value) { info.m_DIMPOST = std::move(value); }
WzCmColor getDimtfillclr(const WzDimensionInfo& info) { return copyOf(info.m_DIMTFILLCLR); }
void setDimtfillclr(WzDimensionInfo& info, WzCmColor value) { info.m_DIMTFILLCLR.assign(value); }
WzString getDimmzs(const WzDimensionInfo& info) { return info.m_DIMMZS; }
void setDimmzs(WzDimensionInfo& info, WzString value) { info.m_DIMMZS = std::move(value); }
WzString getDimaltmzs(const WzDimensionInfo& info) { return info.m_DIMALTMZS; }
void setDimaltmzs(WzDimensionInfo& info, WzString value) { info.m_DIMALTMZS = std::move(value); }

WzCmColor getCecolor(const WzDbDatabaseImpl& db) { return copyOf(db.m_CECOLOR); }
WzString getMenuname(const WzDbDatabaseImpl& db) { return db.m_MENUNAME; }
// The stored byte comes back as it is, not reduced to a bool, so a stored 2 is returned as 2.
std::uint8_t getTilemode(const WzDbDatabaseImpl& db) { return db.m_TILEMODE; }
WzString getHyperlinkbase(const WzDbDatabaseImpl& db) { return db.m_HYPERLINKBASE; }
WzString getStylesheet(const WzDbDatabaseImpl& db) { return db.m_STYLESHEET; }
WzString getFingerprintguid(const WzDbDatabaseImpl& db) { return db.m_FINGERPRINTGUID; }
WzString getVersionguid(const WzDbDatabaseImpl& db) { return db.m_VERSIONGUID; }
WzString getProjectname(const WzDbDatabaseImpl& db) { return db.m_PROJECTNAME; }
void setProjectname(WzDbDatabaseImpl& db, const WzString& value) { db.m_PROJECTNAME = value; }
WzCmColor getInterferecolor(const WzDbDatabaseImpl& db) { return copyOf(db.m_INTERFERECOLOR); }
WzString getHplayer(const WzDbDatabaseImpl& db) { return db.m_HPLAYER; }
std::uint32_t getHptransparency(const WzDbDatabaseImpl& db) { return db.m_HPTRANSPARENCY; }
WzCmColor getHpcolor(const WzDbDatabaseImpl& db) { return copyOf(db.m_HPCOLOR); }
WzCmColor getHpbackgroundcolor(const WzDbDatabaseImpl& db) { return copyOf(db.m_HPBACKGROUNDCOLOR); }
std::uint32_t getCetransparency(const WzDbDatabaseImpl& db) { return db.m_CETRANSPARENCY; }
WzString getVsazebracolor1(const WzDbDatabaseImpl& db) { return db.m_VSAZEBRACOLOR1; }
WzString getVsazebracolor2(const WzDbDatabaseImpl& db) { return db.m_VSAZEBRACOLOR2; }
WzString getCentercrossgap(const WzDbDatabaseImpl& db) { return db.m_CENTERCROSSGAP; }
WzString getCentercrosssize(const WzDbDatabaseImpl& db) { return db.m_CENTERCROSSSIZE; }
WzString getCenterlayer(const WzDbDatabaseImpl& db) { return db.m_CENTERLAYER; }
WzString getCenterltype(const WzDbDatabaseImpl& db) { return db.m_CENTERLTYPE; }
WzString getCenterltypefile(const WzDbDatabaseImpl& db) { return db.m_CENTERLTYPEFILE; }

WzCmColor readColorForUndo(WzDbDwgFiler* pFiler)
{
    WzCmColor color;
    // Reads from the filer's current position, so the call has to come at the point of the stream
    // where the colour stands.
    color.readDwg(pFiler);
    return color;
}
