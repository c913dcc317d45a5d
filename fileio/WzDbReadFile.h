#pragma once
// The road of every drawing read: the host services' read and recover hooks,
// the recognition of a file by its first 24 bytes and the loader made for it.

#include "database/filing/WzDbFilerController.h"

struct WzHostAppHooks;

// The loader of a stream (it holds the stream): "AC" and a version text give
// the DWG loader of that release; the binary DXF sentinel (without regard to
// case) the DXF loader over a binary filer placed after it, anything else the
// DXF loader over an ASCII filer. 42 for an unknown version text, 318 for the
// earliest signatures, 255 for a loader this system does not build (R12 and
// older, the 13-2000 recover loader).
WzDbFilerControllerPtr createLoaderForStream(WzStreamBuf* pStream, bool recover);

// Ends a partial read of the database (WzDbDatabase::closeInput).
class WzDbDatabase;
void wzDbCloseInput(WzDbDatabase* pDb);

// Fills the host hooks of reading and recovering drawings.
void wzDbSetReadFileHooks(WzHostAppHooks& hooks) noexcept;
