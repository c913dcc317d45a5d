#pragma once
// Hyperlinks of database objects. Objects keep no class for them: the links
// of an object live in its extended data under the application "PE_URL" and
// are read and stored through a protocol extension of the entity, field and
// block record classes. Callers get them in a collection.

#include <cstdint>

#include "runtime/objects/WzArray.h"
#include "runtime/values/WzDbObjectId.h"
#include "runtime/objects/WzRxClass.h"
#include "runtime/text/WzString.h"

class WzDbObject;
class WzResBuf;

class WzDbHyperlink
{
public:
    WzDbHyperlink() = default;
    WzDbHyperlink(const WzString& name, const WzString& description, const WzString& location)
        : m_name(name), m_description(description), m_location(location) {}
    virtual ~WzDbHyperlink() = default;

    // The link target.
    const WzString& name() const noexcept { return m_name; }
    void setName(const WzString& name) { m_name = name; }
    // Text shown instead of the target.
    const WzString& description() const noexcept { return m_description; }
    void setDescription(const WzString& description) { m_description = description; }
    // A place inside the target.
    const WzString& location() const noexcept { return m_location; }
    void setLocation(const WzString& location) { m_location = location; }
    // Flag bits read with the link; 0 for a new one.
    std::int32_t flags() const noexcept { return m_flags; }
    void setFlags(std::int32_t flags) noexcept { m_flags = flags; }

    // The description when there is one; else the name, followed by " - " and
    // the location when there is one.
    WzString displayText() const;

private:
    WzString m_name;
    WzString m_description;
    WzString m_location;
    std::int32_t m_flags = 0;
};

// The hyperlinks of a query, in order.
class WzDbHyperlinkCollection : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbHyperlinkCollection)

    // A new empty collection, one reference owned by the result.
    static WzSmartPtr<WzDbHyperlinkCollection> createObject();

    void addFirst(const WzString& name, const WzString& description, const WzString& location);
    void addLast(const WzString& name, const WzString& description, const WzString& location);
    // Before the index; the count appends, an index above it does nothing.
    void insertAt(std::uint32_t index, const WzString& name, const WzString& description,
                  const WzString& location);
    // 28 "Invalid index" on an empty collection or out of range.
    void removeFirst();
    void removeLast();
    void removeAt(std::uint32_t index);
    std::uint32_t count() const noexcept { return m_links.length(); }
    // Modifiable in place; 28 out of range.
    WzDbHyperlink& item(std::uint32_t index);

protected:
    WzDbHyperlinkCollection() = default;

private:
    WzArray<WzDbHyperlink> m_links;
};

using WzDbHyperlinkCollectionPtr = WzSmartPtr<WzDbHyperlinkCollection>;

// The protocol extension through which objects read and store hyperlinks;
// one static instance serves every class it is attached to.
class WzDbEntityHyperlinkPE : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbEntityHyperlinkPE)

    // The links of each id in turn (each opened for read; an open failure
    // throws); with firstOnly each object gives at most its first link and
    // the walk stops at the first object that gave one.
    virtual WzDbHyperlinkCollectionPtr hyperlinksOfPath(const WzDbObjectIdArray& ids, bool firstOnly) const;
    // WzError_NotThatKindOfClass for anything but a database object.
    virtual WzDbHyperlinkCollectionPtr hyperlinksOf(const WzRxObject* pObject, bool firstOnly) const;
    // Replaces the object's "PE_URL" data by the collection (registering the
    // application in the object's drawing); flags are not stored, nor a
    // location without description. An empty collection removes the data.
    virtual void storeHyperlinks(WzRxObject* pObject, const WzDbHyperlinkCollection* pLinks) const;
    virtual std::uint32_t hyperlinkCountOfPath(const WzDbObjectIdArray& ids) const;
    virtual std::uint32_t hyperlinkCountOf(const WzRxObject* pObject) const;
    virtual bool pathHasHyperlink(const WzDbObjectIdArray& ids) const;
    virtual bool objectHasHyperlink(const WzRxObject* pObject) const;
};

// The static instance the database module attaches.
WzRxObject* wzEntityHyperlinkPE();

// The hyperlinks an extended-data chain for "PE_URL" holds, added to the
// collection (malformed data ends the reading quietly). After a link with
// an inner flags block the reading steps past the closing "}" and goes on.
void wzReadHyperlinks(const WzResBuf* pChain, bool firstOnly, WzDbHyperlinkCollection* pLinks);
