#pragma once
// Objects of registered classes whose own code is not built yet. A placeholder
// reports its class, answers the class query for that class and for the C++
// classes it really is (the object base, or the runtime root), and passes on
// the protocol extensions attached anywhere on its class's chain. It never
// answers for an intermediate class (a placeholder line is not a curve), nor
// for its own class when that class is built in C++ without a creation
// function yet, so a cast through the class query never yields an object of
// the wrong C++ type.

#include "database/entities/WzDbEntity.h"
#include "database/objectmodel/WzDbObject.h"

// A database object of a class not built yet: it keeps the data of the object
// base (id, owner, reactors, extension dictionary, extended data); the rest of
// its file record is not kept.
class WzDbPlaceholderObject : public WzDbObject
{
public:
    WzDbPlaceholderObject(WzRxClass* pClass, bool bAnswerOwn) : m_pClass(pClass), m_bAnswerOwn(bAnswerOwn) {}

    WzRxClass* dynamicClass() const override { return m_pClass; }
    WzRxObject* queryProtocol(const WzRxClass* pClass) const override;
    // It holds nothing but the base's data, so it is filed whole as its class.
    const WzRxClass* filedStateClass() const override
    {
        return filedThrough(WzDbObject::filedStateClass(), WzDbObject::desc(), m_pClass);
    }

private:
    WzRxClass* m_pClass;
    bool m_bAnswerOwn;
};

// An entity of a class not built yet: it keeps the data of the entity base.
class WzDbPlaceholderEntity : public WzDbEntity
{
public:
    WzDbPlaceholderEntity(WzRxClass* pClass, bool bAnswerOwn);

    WzRxClass* dynamicClass() const override { return m_pClass; }
    WzRxObject* queryProtocol(const WzRxClass* pClass) const override;
    // It holds nothing but the entity's data (with the graphics read for it),
    // so it is filed whole as its class.
    const WzRxClass* filedStateClass() const override
    {
        return filedThrough(WzDbEntity::filedStateClass(), WzDbEntity::desc(), m_pClass);
    }

private:
    WzRxClass* m_pClass;
    bool m_bAnswerOwn;
};

// A runtime object of a class not built yet (services, iterators, extensions).
class WzRxPlaceholderObject : public WzRxObject
{
public:
    WzRxPlaceholderObject(WzRxClass* pClass, bool bAnswerOwn) : m_pClass(pClass), m_bAnswerOwn(bAnswerOwn) {}

    WzRxClass* dynamicClass() const override { return m_pClass; }
    WzRxObject* queryProtocol(const WzRxClass* pClass) const override;

private:
    WzRxClass* m_pClass;
    bool m_bAnswerOwn;
};

// A new placeholder of the class (an entity when the class derives from
// "AcDbEntity", a database object when it derives from "AcDbObject"); null
// for a null class. bAnswerOwn: whether it answers its own class's query.
WzRxObjectPtr wzMakePlaceholder(WzRxClass* pClass, bool bAnswerOwn = true);
