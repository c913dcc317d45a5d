#pragma once
// What a proxy entity or proxy object keeps of the object it stands for: its
// class, the file version the data belongs to, the data bits, the string data
// of the 2007-and-later formats and the references as a separate list.

#include <cstdint>

#include "database/filing/WzBitBuffer.h"
#include "database/filing/WzDbFiler.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/objects/WzRxClass.h"

class WzDbProxyData
{
public:
    // The class stood for: the object's descriptor, or a file's class record.
    WzRxClassPtr m_pClass;
    int m_fileVersion = 0;
    int m_maintenance = 0;
    WzBitBuffer m_data;
    WzBitBuffer m_strings;
    WzArray<WzDbProxyReference> m_references;
    std::uint8_t m_state = 0;
    // Filed under a wrapper class name (the class stood for is then the
    // wrapper's descriptor) or under a DXF zombie class name.
    bool m_bWrapper = false;
    bool m_bZombie = false;
    // The data holds DXF groups (see the proxy DXF filers) rather than DWG
    // bits.
    bool m_bDxfData = false;
    // Set only while one write runs: the stored data goes back in the form
    // it was read in, under the class stood for.
    mutable bool m_bWriteAsRead = false;

    // Chooses the written form before a write: the data goes as read when
    // the filer is a file filer of the data's own form (DXF data for a DXF
    // filer) and the target is the data's version, or an R14-or-older
    // target gets data of a newer version. Answers the flag it sets.
    bool chooseWrittenForm(int filerKind, bool dxfFiler, int targetVersion) const
    {
        m_bWriteAsRead = filerKind == 0 && dxfFiler == m_bDxfData &&
                         (targetVersion == m_fileVersion || (m_fileVersion < targetVersion && before(targetVersion, WzDwgVersion::R2000)));
        return m_bWriteAsRead;
    }
    // The class a record is filed under: the class stood for while writing
    // as read, else the one given.
    const WzRxClass* filedClass(const WzRxClass* pGiven) const
    {
        return m_bWriteAsRead && m_pClass ? m_pClass.get() : pGiven;
    }

    void markAsWrapper(const WzRxClass* pWrapperClass)
    {
        m_bWrapper = true;
        m_pClass = const_cast<WzRxClass*>(pWrapperClass);
    }
};

// The choice of the written form holds for one write: cleared when the
// write ends, whichever way it ends.
struct WzProxyWriteAsReadReset
{
    const WzDbProxyData& m_data;
    ~WzProxyWriteAsReadReset() { m_data.m_bWriteAsRead = false; }
};

// Implemented by the proxy classes: the record they keep.
class WzDbProxyDataOwner
{
public:
    virtual WzDbProxyData& proxyData() = 0;

protected:
    ~WzDbProxyDataOwner() = default;
};
