#pragma once
// The filer maker the graphics system attaches to the device class under
// "WzGsFilerCreatorPE": layout helpers and devices save and load their
// cache through the filers it makes.

class WzRxObject;

// Attaches (at module start-up) and detaches the one static maker.
void registerFilerCreatorExtension();
void unregisterFilerCreatorExtension();
WzRxObject* filerCreatorExtension();
