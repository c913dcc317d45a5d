#pragma once
// A table content kept as a template from which tables take their size and
// content; table styles own theirs.

#include "database/tablevalues/tabledata/WzDbTableContent.h"

class WzDbTableTemplateImpl;

class WzDbTableTemplate : public WzDbTableContent
{
    WZ_RX_DECLARE_MEMBERS(WzDbTableTemplate)

    static WzSmartPtr<WzDbTableTemplate> createObject();
    static WzRxObjectPtr pseudoConstructor();

    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbTableTemplate(WzDbTableTemplateImpl* pImpl) noexcept;
};

using WzDbTableTemplatePtr = WzSmartPtr<WzDbTableTemplate>;
