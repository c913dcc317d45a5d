#pragma once
// Whether an object is annotative, asked and changed through the extension of
// its class. The flag is stored in the object's extended data of the
// application "AcadAnnotative": 1000 "AnnotativeData", 1002 "{", 1070 1
// (version), 1070 flag, an optional second 1070 flag, 1002 "}".

#include "runtime/objects/WzRxClass.h"
#include "runtime/objects/WzRxObject.h"
#include "runtime/text/WzString.h"

class WzDbObject;

class WzDbAnnotativeObjectPE : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbAnnotativeObjectPE)

    virtual bool annotative(const WzDbObject* pObject) const = 0;
    virtual WzResult setAnnotative(WzDbObject* pObject, bool annotative) const = 0;
    // Not built: the flag becomes false, 3 "Not implemented yet".
    virtual WzResult forceAnnotativeInBlock(const WzDbObject* pObject, bool& force) const = 0;
    // The second flag (index 5) is a 1070 of value 1.
    virtual bool annotativeDataFlag(const WzDbObject* pObject) const = 0;
    virtual WzResult setAnnotativeDataFlag(WzDbObject* pObject, bool flag) const = 0;
    // Every scale's data made again from the object's properties.
    virtual WzResult resetContextData(WzDbObject* pObject) const = 0;
};

// Entities (text, multiline text, hatch, block reference, dimension, feature
// control frame, leader).
class WzDbAnnotativeObjectPEImpl : public WzDbAnnotativeObjectPE
{
public:
    // The object's own test (entities: scale data and the flag in the xdata).
    bool annotative(const WzDbObject* pObject) const override;
    // Write-open step; 4 for block references (they follow their block), 122
    // outside a database, 3 without context data set. Setting gives the
    // object data for the current scale and counts it; clearing applies the
    // current scale's data to the object, drops every scale and uncounts.
    WzResult setAnnotative(WzDbObject* pObject, bool annotative) const override;
    WzResult forceAnnotativeInBlock(const WzDbObject* pObject, bool& force) const override;
    bool annotativeDataFlag(const WzDbObject* pObject) const override;
    WzResult setAnnotativeDataFlag(WzDbObject* pObject, bool flag) const override;
    WzResult resetContextData(WzDbObject* pObject) const override;
};

// Text and dimension styles: the extended data only.
class WzDbAnnotativeStylePE : public WzDbAnnotativeObjectPEImpl
{
public:
    WzResult setAnnotative(WzDbObject* pObject, bool annotative) const override;
};

// Blocks: the extended data, the count, and every reference of the block.
class WzDbAnnotativeBlockPE : public WzDbAnnotativeObjectPEImpl
{
public:
    WzResult setAnnotative(WzDbObject* pObject, bool annotative) const override;
};

// Multileaders: their own flag and switch; the extended data are not used.
class WzDbAnnotativeMLeaderPEImpl : public WzDbAnnotativeObjectPE
{
public:
    // The multileader's flag (61 unless open); false for other objects.
    bool annotative(const WzDbObject* pObject) const override;
    // The multileader's switch; 0. Another object: WzError_NotThatKindOfClass.
    WzResult setAnnotative(WzDbObject* pObject, bool annotative) const override;
    WzResult forceAnnotativeInBlock(const WzDbObject* pObject, bool& force) const override;
    // False.
    bool annotativeDataFlag(const WzDbObject* pObject) const override;
    // 3 "Not implemented yet".
    WzResult setAnnotativeDataFlag(WzDbObject* pObject, bool flag) const override;
    WzResult resetContextData(WzDbObject* pObject) const override;
    // Does nothing; 0.
    virtual WzResult reservedOperation(WzDbObject* pObject) const;
};

// Repairs the "AcadAnnotative" group (or the group of another application
// that carries the same marker) in place, keeping every item present, sets
// the flag item and registers the application in the object's database.
void writeAnnotativeXData(WzDbObject* pObject, bool annotative, const WzString& app = WzString(u"AcadAnnotative"));

// The static instances attached by the database module.
WzRxObject* wzAnnotativeEntityPE();
WzRxObject* wzAnnotativeStylePE();
WzRxObject* wzAnnotativeBlockPE();
WzRxObject* wzAnnotativeMLeaderPE();
