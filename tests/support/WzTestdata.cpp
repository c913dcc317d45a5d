#include "tests/support/WzTestdata.h"

#include "tests/support/WzTestdataGuard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace wztest
{
namespace
{
const std::string& folderName()
{
    static const std::string folder = [] {
        const char* chosen = std::getenv("WZ_TESTDATA");
        std::string text = chosen && *chosen ? chosen : WZ_TESTDATA_DIR;
        while (text.size() > 1 && text.back() == '/') text.pop_back();
        return text;
    }();
    return folder;
}
} // namespace

std::vector<std::uint8_t> readTestFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    const std::streamoff size = in.tellg();
    if (size <= 0) return {};
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return {};
    return bytes;
}

std::string readTestFileString(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    const std::streamoff size = in.tellg();
    if (size <= 0) return {};
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.seekg(0);
    if (!in.read(bytes.data(), size)) return {};
    return bytes;
}

const char* testdataFolderName() { return folderName().c_str(); }

bool testdataPresent()
{
    static const bool present = [] {
        std::error_code error;
        return std::filesystem::is_directory(folderName(), error);
    }();
    return present;
}

const char* testdataFolder()
{
    // A test that asks for the missing folder ends here (the listener turns
    // that into a skip); set-up code and static initialisers get the name.
    if (!testdataPresent() && noteTestdataWanted()) throw TestdataMissing{};
    return folderName().c_str();
}
} // namespace wztest
