#pragma once
// What every item of a modeler body answers to the B-rep access handles: the
// topology records of a model implement it (and one of its kinds below).

#include <cstdint>

class WzIBrFile;

class WzIBrEntity
{
public:
    virtual ~WzIBrEntity() = default;
    // The same item.
    virtual bool isEqualTo(const WzIBrEntity* pOther) const = 0;
    virtual bool isNull() const = 0;
    // The model that holds the item.
    virtual WzIBrFile* file() const = 0;
    // Subentity type (0 the model, 1 face, 2 edge, 3 vertex) and index; false
    // for items that have none (complexes, shells, loops, coedges, bodies).
    virtual bool getSubentId(std::int32_t& type, std::int32_t& index) const = 0;
    virtual std::uint32_t displayFlags() const = 0;
    virtual void releaseDisplayFlags() = 0;
};
