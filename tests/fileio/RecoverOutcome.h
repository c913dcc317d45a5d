#pragma once
// What a recover run of a drawing held in memory gives: the database (when
// the run succeeds), the error code, and the audit report lines, errors as
// "value | default" and the information lines as they stand.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <iostream>
#include <string>
#include <vector>

#include "DwgLoadFixture.h"
#include "database/audit/WzDbAuditInfo.h"
#include "support/WzTestdata.h"

namespace wztest
{
struct RecoverOutcome
{
    WzDbDatabasePtr db;
    WzResult error = 0;
    std::vector<std::string> errors;  // "value | default"
    std::vector<std::string> infos;
    // The read's audit begins with "Audit recovered Database.": the errors
    // before it are the recover's, those from it on the audit's.
    std::size_t auditErrorsFrom = 0;
    std::vector<std::string> recoverErrors() const
    {
        return {errors.begin(), errors.begin() + std::ptrdiff_t(std::min(auditErrorsFrom, errors.size()))};
    }
    std::vector<std::string> auditErrors() const
    {
        return {errors.begin() + std::ptrdiff_t(std::min(auditErrorsFrom, errors.size())), errors.end()};
    }
    // The read's audit follows the recover's summary and ends with its own.
    bool auditFollowsRecover() const
    {
        const auto summary = std::find_if(infos.begin(), infos.end(), [](const std::string& line) {
            return line.rfind("Total errors found during recover: ", 0) == 0;
        });
        if (summary == infos.end() || infos.end() - summary != 4) return false;
        const std::string& audited = summary[2];
        return summary[1] == "Audit recovered Database." && audited.size() > 16 &&
               audited.compare(audited.size() - 16, 16, " objects audited") == 0 &&
               summary[3].rfind("Total errors found during audit ", 0) == 0;
    }
    // The recover's last line, before the audit's.
    std::string recoverSummary() const
    {
        for (auto it = infos.rbegin(); it != infos.rend(); ++it)
            if (it->rfind("Total errors found during recover: ", 0) == 0) return *it;
        return std::string();
    }
    bool hasError(const std::string& value, const std::string& defaultValue) const
    {
        return std::find(errors.begin(), errors.end(), value + " | " + defaultValue) != errors.end();
    }
    bool hasInfo(const std::string& text) const { return std::find(infos.begin(), infos.end(), text) != infos.end(); }
    std::string dump() const
    {
        std::string s = "error " + std::to_string(error) + "\n";
        for (const auto& e : errors) s += "  E " + e + "\n";
        for (const auto& i : infos) s += "  I " + i + "\n";
        return s;
    }
};

// The whole file (empty when it cannot be read).
inline std::vector<std::uint8_t> fileBytes(const std::string& path)
{
    return readTestFile(path);
}

// Reads the bytes with an audit info, which asks the read for recover mode.
template <class TServices>
RecoverOutcome recoverDrawing(TServices& services, std::vector<std::uint8_t> bytes)
{
    RecoverOutcome out;
    WzDbAuditInfo report;
    WzFlatMemStreamPtr pStream = newFlatMemStream(bytes.data(), bytes.size());
    WzRxObjectPtr pNew = services.createDatabase(false);
    WzDbDatabasePtr pDb(dynamic_cast<WzDbDatabase*>(pNew.get()));
    out.error = thrownCode([&] { pDb->readFile(pStream.get(), false, &report); });
    if (out.error == 0) out.db = pDb;
    out.auditErrorsFrom = std::size_t(-1);
    for (const WzAuditReportLine& line : report.reportLines())
    {
        if (line.kind == WzAuditReportLine::kInfo)
        {
            out.infos.push_back(narrow(line.name));
            if (out.infos.back() == "Audit recovered Database.") out.auditErrorsFrom = out.errors.size();
        }
        else
            out.errors.push_back(narrow(line.value) + " | " + narrow(line.defaultValue));
    }
    if (out.auditErrorsFrom == std::size_t(-1)) out.auditErrorsFrom = out.errors.size();
    if (std::getenv("WZ_RECOVER_DUMP")) std::cerr << out.dump();
    return out;
}
} // namespace wztest
