#pragma once
// Faceting attributes: meshes and point lists the faceter of another modeler
// hung on faces and bodies. Nothing facets with them: they are kept and
// written back, the values after their attribute part token by token.

#include <memory>

#include "modeler/acis/attributes/Attrib.h"
#include "modeler/acis/records/UnknownPart.h"

namespace ACIS
{
// The family base: "eye" from version 107, "lwd" before.
class Eye : public Attrib
{
public:
    explicit Eye(File* pFile);
    ~Eye() override;
    std::string recordName(std::int32_t version) const override
    {
        return std::string(since(version, kAcisV107) ? "eye-" : "lwd-") + Attrib::recordName(version);
    }
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    void resolveReferences(bool collect) override;

protected:
    // The class's own fields between the attribute part and the kept rest.
    virtual void readOwn(AUXStreamIn&) {}
    virtual void writeOwn(AUXStreamOut&) {}
    virtual void resolveOwn(bool) {}

private:
    std::unique_ptr<UnknownPart> m_rest;
};

#define ACIS_EYE_ATTRIBUTE(CLASS, PART)                                                                \
    class CLASS : public Eye                                                                          \
    {                                                                                                 \
    public:                                                                                           \
        using Eye::Eye;                                                                               \
        std::string recordName(std::int32_t version) const override { return PART "-" + Eye::recordName(version); } \
    };
ACIS_EYE_ATTRIBUTE(Eye_attached_mesh, "fmesh")
ACIS_EYE_ATTRIBUTE(Eye_pointlist_header, "ptlist")
ACIS_EYE_ATTRIBUTE(Eye_f_body, "f_body")
ACIS_EYE_ATTRIBUTE(Eye_fface, "fface")
ACIS_EYE_ATTRIBUTE(Eye_copar, "copar")
ACIS_EYE_ATTRIBUTE(Eye_epar, "epar")
#undef ACIS_EYE_ATTRIBUTE

class Ref_vt : public Eye
{
public:
    using Eye::Eye;
    std::string recordName(std::int32_t version) const override { return "ref_vt-" + Eye::recordName(version); }
    const AUXPointer& firstRef() const noexcept { return m_firstRef; }

protected:
    void readOwn(AUXStreamIn& in) override { in.readPointer(m_firstRef).readPointer(m_secondRef); }
    void writeOwn(AUXStreamOut& out) override { out.writePointer(m_firstRef).writePointer(m_secondRef); }
    void resolveOwn(bool collect) override
    {
        m_firstRef.resolveAs<ENTITY>(file(), collect);
        m_secondRef.resolveAs<ENTITY>(file(), collect);
    }

private:
    AUXPointer m_firstRef;
    AUXPointer m_secondRef;
};
} // namespace ACIS
