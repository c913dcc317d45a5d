#pragma once
// Keeps the traits' material and mapper of a draw context and puts them back
// when the guard ends, so that one face's material never reaches the next.

#include "gi/WzMaterialMapping.h"
#include "runtime/values/WzDbObjectId.h"

class WzGiCommonDraw;

class AutoMaterial
{
public:
    // Null: the guard does nothing.
    explicit AutoMaterial(WzGiCommonDraw* pDraw);
    AutoMaterial(const AutoMaterial&) = delete;
    AutoMaterial& operator=(const AutoMaterial&) = delete;
    virtual ~AutoMaterial();

private:
    WzDbObjectId m_savedMaterial;
    WzGiMapper m_savedMapper;
    bool m_hadMapper = false;
    WzGiCommonDraw* m_pDraw;
};
