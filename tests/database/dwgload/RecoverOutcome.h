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

namespace wztest
{
struct RecoverOutcome
{
    WzDbDatabasePtr db;
    WzResult error = 0;
    std::vector<std::string> errors;  // "value | default"
    std::vector<std::string> infos;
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
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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
    for (const WzAuditReportLine& line : report.reportLines())
    {
        if (line.kind == WzAuditReportLine::kInfo)
            out.infos.push_back(narrow(line.name));
        else
            out.errors.push_back(narrow(line.value) + " | " + narrow(line.defaultValue));
    }
    if (std::getenv("WZ_RECOVER_DUMP")) std::cerr << out.dump();
    return out;
}
} // namespace wztest
