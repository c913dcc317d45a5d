#pragma once
// The object context protocol: through the extension attached to an object's
// class an annotative object is asked whether it has data for a scale, gets
// data for a new scale (made from its current properties), loses a scale or
// changes its default. Every object answers at least the default extension,
// which supports nothing.

#include "database/annotation/WzDbContextDataSet.h"
#include "runtime/objects/WzRxClass.h"

class WzDbObjectContextInterface : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbObjectContextInterface)

    virtual bool supportsCollection(const WzDbObject* pObject, const WzString& collectionName) const = 0;
    virtual bool hasContext(const WzDbObject* pObject, const WzDbObjectContext* pContext) const = 0;
    virtual WzResult addContext(WzDbObject* pObject, WzDbObjectContext* pContext) const = 0;
    virtual WzResult removeContext(WzDbObject* pObject, const WzDbObjectContext* pContext) const = 0;
};

using WzDbObjectContextInterfacePtr = WzSmartPtr<WzDbObjectContextInterface>;

// The extension of objects that keep no context data.
class WzDbObjectContextDefaultPE : public WzDbObjectContextInterface
{
    WZ_RX_DECLARE_MEMBERS(WzDbObjectContextDefaultPE)

    static WzRxObjectPtr pseudoConstructor();
    // False.
    bool supportsCollection(const WzDbObject*, const WzString&) const override { return false; }
    bool hasContext(const WzDbObject*, const WzDbObjectContext*) const override { return false; }
    // 4 "Not applicable".
    WzResult addContext(WzDbObject*, WzDbObjectContext*) const override;
    WzResult removeContext(WzDbObject*, const WzDbObjectContext*) const override;

protected:
    WzDbObjectContextDefaultPE() = default;
};

// The generic extension of objects with a context data set; each class
// makes its own data in createContextData.
class WzDbObjectContextPE : public WzDbObjectContextInterface
{
    WZ_RX_DECLARE_MEMBERS(WzDbObjectContextPE)

    // The set has a list of the name.
    bool supportsCollection(const WzDbObject* pObject, const WzString& collectionName) const override;
    bool hasContext(const WzDbObject* pObject, const WzDbObjectContext* pContext) const override;
    // 3 without a set. A context present already changes nothing. The new
    // data (made against the default data's scale) is the default of an empty
    // list; a resident object writes its set into its storage at once.
    WzResult addContext(WzDbObject* pObject, WzDbObjectContext* pContext) const override;
    // 3 without a set or list, 26 for a context the list lacks. Removing the
    // default annotation scale applies the new default to the object.
    WzResult removeContext(WzDbObject* pObject, const WzDbObjectContext* pContext) const override;
    // 3 without a set; otherwise the list's default moves (the object's own
    // properties stay). 0.
    virtual WzResult setDefaultContext(WzDbObject* pObject, const WzDbObjectContext* pContext) const;
    // The list's default data, else its first entry's; null without list.
    virtual WzDbObjectContextDataPtr getDefaultContextData(const WzDbObject* pObject,
                                                           const WzString& collectionName) const;
    // New data for the context from the object's current properties, bound
    // to the context; pReference is the scale of the current default data.
    virtual WzDbObjectContextDataPtr createContextData(const WzDbObject* pObject, WzDbObjectContext* pContext,
                                                       const WzDbObjectContext* pReference) const = 0;
    virtual WzDbObjectContextDataPtr getContextData(const WzDbObject* pObject, const WzDbObjectContext* pContext) const;
    // The kind of data this class keeps for the collection; stored data of
    // another kind stay out of the object's set (null: any kind).
    virtual const WzRxClass* contextDataClass(const WzString& collectionName) const;

protected:
    WzDbObjectContextPE() = default;
    // The list of the context's collection in the object's set, made (and
    // added) when missing; null with 3 (no set) or 5 (no context) in result.
    static WzDbContextDataList* findOrAddList(WzDbObject* pObject, const WzDbObjectContext* pContext,
                                              WzDbContextDataSet*& pSet, WzResult& result);
    // New data for the context made against the list's default data's
    // context (the new context itself when the list has no default data).
    WzDbObjectContextDataPtr createAgainstDefault(const WzDbObject* pObject, const WzDbContextDataList* pList,
                                                  WzDbObjectContext* pContext) const;
};

using WzDbObjectContextPEPtr = WzSmartPtr<WzDbObjectContextPE>;

// The context's scale ratio when it is an annotation scale whose ratio answers
// and exceeds 1e-10 in magnitude (ratio unchanged otherwise).
bool wzUsableScaleRatio(const WzDbObjectContext* pContext, double& ratio);

// The ratio r = (reference scale / new scale) by which sizes kept for the
// reference context are carried to the new one; false (r unchanged) unless
// both are annotation scales whose ratios answer and exceed 1e-10.
bool wzRescaleRatio(const WzDbObjectContext* pReference, const WzDbObjectContext* pContext, double& r);

// New data of class D (through its class descriptor: 255 while it is not
// registered) copied from the object and bound to the context: the first
// steps every class's createContextData takes.
template <class D>
WzSmartPtr<D> wzMakeContextData(const WzDbObject* pObject, WzDbObjectContext* pContext)
{
    const WzSmartPtr<D> pData = D::createInstance();
    pData->copyContentsFrom(pObject);
    pData->setContext(pContext);
    return pData;
}

// The object's context extension (at least the default one); null for null.
WzDbObjectContextInterfacePtr queryObjectContextInterface(const WzDbObject* pObject);
