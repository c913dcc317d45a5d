#pragma once
// The summary object the database holds, the "DWGPROPS" xrecord that carries
// it in files without a summary section, and its undo record.

#include <utility>
#include <vector>

#include "database/summaryinfo/WzDbDatabaseSummaryInfo.h"

class WzDbDwgFiler;

class WzDbSummaryInfoImpl : public WzDbDatabaseSummaryInfo
{
    WZ_RX_DECLARE_MEMBERS(WzDbSummaryInfoImpl)

    static WzRxObjectPtr pseudoConstructor();

    WzString title() const override { return m_texts[kTitle]; }
    void setTitle(const WzString& text) override { m_texts[kTitle] = text; }
    WzString subject() const override { return m_texts[kSubject]; }
    void setSubject(const WzString& text) override { m_texts[kSubject] = text; }
    WzString author() const override { return m_texts[kAuthor]; }
    void setAuthor(const WzString& text) override { m_texts[kAuthor] = text; }
    WzString keywords() const override { return m_texts[kKeywords]; }
    void setKeywords(const WzString& text) override { m_texts[kKeywords] = text; }
    WzString comments() const override { return m_texts[kComments]; }
    void setComments(const WzString& text) override { m_texts[kComments] = text; }
    WzString lastSavedBy() const override { return m_texts[kLastSavedBy]; }
    void setLastSavedBy(const WzString& text) override { m_texts[kLastSavedBy] = text; }
    WzString revisionNumber() const override { return m_texts[kRevisionNumber]; }
    void setRevisionNumber(const WzString& text) override { m_texts[kRevisionNumber] = text; }
    WzString hyperlinkBase() const override { return m_texts[kHyperlinkBase]; }
    void setHyperlinkBase(const WzString& text) override { m_texts[kHyperlinkBase] = text; }
    std::int32_t customCount() const override { return std::int32_t(m_custom.size()); }
    void addCustom(const WzString& key, const WzString& value) override;
    bool removeCustom(const WzString& key) override;
    void removeCustomAt(std::int32_t index) override;
    bool customValue(const WzString& key, WzString& value) const override;
    void customAt(std::int32_t index, WzString& key, WzString& value) const override;
    void setCustomValue(const WzString& key, const WzString& value) override;
    void setCustomAt(std::int32_t index, const WzString& key, const WzString& value) override;
    WzDbDatabase* database() const override { return m_pDatabase; }
    void setDatabase(WzDbDatabase* pDb) override { m_pDatabase = pDb; }

    // From another summary object of this class: the texts and the pairs in
    // order; the database binding stays. Other objects change nothing.
    void copyContentsFrom(const WzRxObject* pSource) override;

protected:
    WzDbSummaryInfoImpl() = default;
    template <class T, class I>
    friend class WzRxObjectImpl;

private:
    enum Text
    {
        kTitle,
        kSubject,
        kAuthor,
        kKeywords,
        kComments,
        kLastSavedBy,
        kRevisionNumber,
        kHyperlinkBase,
        kTextCount,
    };
    WzString m_texts[kTextCount];
    std::vector<std::pair<WzString, WzString>> m_custom;
    WzDbDatabase* m_pDatabase = nullptr;
};

// The "DWGPROPS" xrecord of the named-objects dictionary into the database's
// summary information, then the xrecord leaves the drawing. Nothing when
// there is none. 20 for no database.
void loadDwgPropsXrecord(WzDbDatabase* pDb);
// The database's summary information as the "DWGPROPS" xrecord (made when
// missing); nothing when the database holds none. 20 for no database.
void saveDwgPropsXrecord(WzDbDatabase* pDb);
// Replays an undo record of the summary information.
void undoSummaryInfo(WzDbDatabase* pDb, WzDbDwgFiler* pFiler);
// The summary information the database holds, made and bound when missing.
WzDbSummaryInfoImpl* heldSummaryInfo(WzDbDatabase* pDb);
