// Shared by the catalogue tests: small file helpers and a private copy of the test catalogue.
#pragma once

#include "ScratchFolder.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace ombrix::test {

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

/// A private copy of the test catalogue (built from tests/data/catalogue), so that no test can change
/// the one the others read.
inline std::string CopyOfTestCatalogue(const ScratchFolder& folder)
{
    std::filesystem::copy_file(OMBRIX_TEST_CATALOGUE, folder.Path() / "test_catalogue.db",
                               std::filesystem::copy_options::overwrite_existing);
    return folder.File("test_catalogue.db");
}

} // namespace ombrix::test
