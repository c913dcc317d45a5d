#pragma once
// The current table and multileader styles: CTABLESTYLE and CMLEADERSTYLE
// end naming a style of their class.

class WzDbDatabase;
class WzDbObjectId;

// A variable naming a style of the class is kept. Otherwise the first entry
// of the style dictionary becomes current, or a new style "Standard" (the
// description "Standard", the database defaults) when it has none. An
// object of another class standing in the dictionary (an unrestored proxy,
// say) is replaced in place by a new style that takes its identity, with a
// warning to the host: nothing here throws for it. An object of another
// class outside the dictionary is warned about and left alone.
WzDbObjectId wzEnsureCurrentTableStyle(WzDbDatabase* pDb);
WzDbObjectId wzEnsureCurrentMLeaderStyle(WzDbDatabase* pDb);
