#pragma once
// The data a proxy entity or proxy object keeps of the object it stands for,
// with the steps around its filing: the choice of writing the stored object
// back, the wrapper class, the drawing's class entry, and the view of a DWG
// stream as the split stream of the 2007 format.

#include "database/filing/WzDbProxyData.h"

class WzDbDatabase;
class WzDbEntityImpl;
class WzDbFiler;
class WzDbObject;
class WzDwgR21FileSplitStream;
class WzDwgStream;

class WzProxyStuff
{
public:
    virtual ~WzProxyStuff() = default;

    // The proxy entity record holding the data; null in a proxy object.
    virtual WzDbEntityImpl* entityImpl() noexcept { return nullptr; }

    // Before a write: the next write emits the object stood for (its class
    // and stored data) when the filer writes a file of the data's own kind
    // (DXF or DWG) and of the data's version, or of a newer version up to
    // R14. Set anew on every call; a filer whose queries throw leaves it.
    void prepareForOut(WzDbFiler* pFiler);
    // Puts the proxy under the entity or object wrapper class.
    void setWrapperClass();
    // The drawing's class list holds the stored class afterwards (an entry
    // under its name, whatever it is, is left alone).
    void addClassToDatabase(WzDbDatabase* pDb);
    // The save step for an older target: data of a newer file than an R14
    // (or older) target goes under the wrapper class, which the drawing then
    // lists; a proxy entity only for targets from R13 ("AC1012") on. The
    // object keeps what the wrapper hides in extended data of the
    // application "AcadProxyRoundTripData": 1071 its class's number in the
    // drawing's list (0 when unlisted), 1071 maintenance << 16 | version,
    // 1070 1 for DXF data. A proxy under a wrapper already is saved as it
    // is. Answers whether it wrapped.
    bool wrapForSave(WzDbObject* pObject, int targetVersion);
    // After a load, for a proxy under a wrapper class: the class, versions
    // and data kind come back from that extended data when it starts with
    // the three items and names a listed class; the items leave the
    // extended data (what follows them stays) and the wrapper mark is
    // cleared. False, and nothing changed, otherwise.
    bool restoreFromRoundTrip(WzDbObject* pObject);

    WzDbProxyData m_data;
};

// The stream as the 2007 format's split stream (also the 2010 one, which
// derives from it), one reference held; null for a null stream or any other.
WzSmartPtr<WzDwgR21FileSplitStream> castToR21FileSplitStream(WzDwgStream* pStream);
