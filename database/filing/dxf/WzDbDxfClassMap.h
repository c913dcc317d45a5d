#pragma once
// The DXF loader's map from record names to classes, as the database's DXF
// records see it: reading a POLYLINE decides which class the VERTEX records
// after it take.

class WzRxClass;
class WzString;

class WzDbDxfClassMap
{
public:
    // Enters or replaces an entry (a null class removes it).
    virtual void setDxfClass(const WzString& name, WzRxClass* pClass) = 0;

protected:
    ~WzDbDxfClassMap() = default;
};
