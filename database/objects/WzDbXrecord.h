#pragma once
// Xrecords: a chain of result buffers kept as a database object, mostly under
// extension dictionaries. So far what dictionaries and extension data need of
// them: the chain and the duplicate-record cloning style.

#include <cstdint>

#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "runtime/WzResBuf.h"

class WzDbXrecordImpl : public WzDbObjectImpl
{
public:
    WzResBufPtr m_pData;
    // Duplicate-record cloning style (DXF 280).
    std::int16_t m_mergeStyle = 1;
};

class WzDbXrecord : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbXrecord)

    static WzSmartPtr<WzDbXrecord> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // A copy of the data chain; null when empty. 61 unless open.
    WzResBufPtr rbChain() const;
    // Stores a copy of the chain (null empties it); the write-open step first.
    void setFromRbChain(const WzResBuf* pChain);
    std::int16_t mergeStyle() const;
    void setMergeStyle(std::int16_t style);

protected:
    explicit WzDbXrecord(WzDbXrecordImpl* pImpl) noexcept;
};

using WzDbXrecordPtr = WzSmartPtr<WzDbXrecord>;

// A copy of a result-buffer chain; null for null.
WzResBufPtr copyResBufChain(const WzResBuf* pChain);

// The xrecord under a key of the object's extension dictionary, open for
// write, made (with its extension dictionary) when missing. An existing
// xrecord takes the cloning style; a new one keeps its default. A
// non-dictionary extension dictionary throws WzError_NotThatKindOfClass, an
// unregistered xrecord class 255 "Not initialized yet".
WzDbXrecordPtr getOrCreateExtensionXrecord(WzDbObject* pObject, const WzString& key, std::int16_t cloningStyle);
