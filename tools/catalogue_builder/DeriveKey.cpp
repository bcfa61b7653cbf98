// Build-time tool: derives the raw key of the formula database from the deployment password and writes
// it as a header. The password arrives in a file that only the build's owner can read, never on the
// command line, and this tool never prints it.
#include <openssl/evp.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace {

// Fixed for the catalogue format: changing the salt or the iteration count changes the key of every
// database built from then on, which is harmless because builder and program are built together.
constexpr const char KeySalt[] = "ombrix/catalogue/raw-key/v1";
constexpr int KeyIterations = 310000;
constexpr int KeyBytes = 32; // AES-256

int Fail(const char* what)
{
    std::fprintf(stderr, "ombrix_catalogue_key: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: ombrix_catalogue_key <password file> <output header>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in)
        return Fail("cannot read the password file");
    std::string password((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (password.empty())
        return Fail("the database password is empty");

    // The password's bytes as CMake wrote them: UTF-8, Chinese characters included.
    unsigned char key[KeyBytes];
    const int ok = PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                                     reinterpret_cast<const unsigned char*>(KeySalt), sizeof KeySalt - 1, KeyIterations,
                                     EVP_sha256(), KeyBytes, key);
    OPENSSL_cleanse(password.data(), password.size());
    if (ok != 1)
        return Fail("key derivation failed");

    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (const unsigned char byte : key) {
        hex.push_back(digits[byte >> 4]);
        hex.push_back(digits[byte & 0x0F]);
    }
    OPENSSL_cleanse(key, sizeof key);

    const std::string text =
        "// Generated at build time: the raw key of the shipped formula database, derived from the\n"
        "// deployment password. Do not edit; do not commit.\n"
        "#pragma once\n\n"
        "namespace ombrix {\n"
        "inline constexpr char CatalogueRawKeyHex[] = \"" +
        hex + "\";\n} // namespace ombrix\n";

    // Written beside the target and renamed over it, so that an interrupted build leaves no half header.
    const std::filesystem::path target(argv[2]);
    std::filesystem::path temporary = target;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out)
            return Fail("cannot write the key header");
    }
    std::error_code error;
    std::filesystem::rename(temporary, target, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        return Fail("cannot replace the key header");
    }
    return 0;
}
