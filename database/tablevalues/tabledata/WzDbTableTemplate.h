#pragma once
// A table content kept as a template from which tables take their size and
// content; table styles own theirs.

#include "database/tablevalues/tabledata/WzDbTableContent.h"

class WzDbTable;
class WzDbTableTemplateImpl;

class WzDbTableTemplate : public WzDbTableContent
{
    WZ_RX_DECLARE_MEMBERS(WzDbTableTemplate)
    WZ_DB_FILES_OWN_STATE(WzDbTableContent)

    static WzSmartPtr<WzDbTableTemplate> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // Takes the size and the cells of the table's content (copy options of
    // table data); 5 for a null table. A table without content gives its
    // size with empty cells.
    virtual WzResult captureTable(const WzDbTable* pTable, std::uint32_t options);
    // Sizes the table's content (made when the table has none) to the
    // template and copies the template into it; 5 for a null table. The
    // table must be open for write.
    virtual WzResult applyToTable(WzDbTable* pTable, std::uint32_t options) const;

    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbTableTemplate(WzDbTableTemplateImpl* pImpl) noexcept;
};

using WzDbTableTemplatePtr = WzSmartPtr<WzDbTableTemplate>;
