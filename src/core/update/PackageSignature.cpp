// Ed25519 package signatures through OpenSSL's EVP interface.
#include "update/PackageSignature.h"

#include "Error.h"
#include "storage/AtomicFile.h"
#include "text/Utf8.h"

#include <openssl/evp.h>

#include <fstream>
#include <memory>
#include <vector>

namespace ombrix {

namespace {

/// Names the purpose and format of what is signed, so that a signature made for anything else never
/// verifies as a package signature.
constexpr std::string_view SignedLabel = "Ombrix update package, SHA-512\n";

struct KeyFree
{
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdContextFree
{
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;
using MdContextPtr = std::unique_ptr<EVP_MD_CTX, MdContextFree>;

const unsigned char* Bytes(std::string_view text)
{
    return reinterpret_cast<const unsigned char*>(text.data());
}

Error VerificationFailure(const std::string& reason)
{
    return Error("更新包未通过签名验证（" + reason + "），已删除，未作任何改动");
}

} // namespace

std::string PackageSignedMessage(const std::string& packagePath)
{
    std::ifstream in(PathFromUtf8(packagePath), std::ios::binary);
    if (!in)
        throw Error("无法读取更新包“" + packagePath + "”");
    MdContextPtr context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha512(), nullptr) != 1)
        throw Error("无法计算更新包的摘要");
    std::vector<char> buffer(1 << 16);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const auto count = in.gcount();
        if (count > 0 && EVP_DigestUpdate(context.get(), buffer.data(), static_cast<std::size_t>(count)) != 1)
            throw Error("无法计算更新包的摘要");
    }
    if (in.bad())
        throw Error("无法读取更新包“" + packagePath + "”");
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1)
        throw Error("无法计算更新包的摘要");
    return std::string(SignedLabel) + std::string(reinterpret_cast<const char*>(digest), length);
}

void VerifyPackageSignature(const std::string& packagePath, std::string_view signature, std::string_view publicKey)
{
    if (publicKey.size() != Ed25519KeyBytes)
        throw VerificationFailure("程序的验证公钥无效");
    if (signature.size() != Ed25519SignatureBytes)
        throw VerificationFailure("签名文件的长度不对");
    const std::string message = PackageSignedMessage(packagePath);
    KeyPtr key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, Bytes(publicKey), publicKey.size()));
    MdContextPtr context(EVP_MD_CTX_new());
    if (!key || !context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        throw VerificationFailure("程序的验证公钥无效");
    if (EVP_DigestVerify(context.get(), Bytes(signature), signature.size(), Bytes(message), message.size()) != 1)
        throw VerificationFailure("签名与更新包不符");
}

std::string SignPackage(const std::string& packagePath, std::string_view privateKey)
{
    if (privateKey.size() != Ed25519KeyBytes)
        throw Error("私钥应为32字节");
    const std::string message = PackageSignedMessage(packagePath);
    KeyPtr key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, Bytes(privateKey), privateKey.size()));
    MdContextPtr context(EVP_MD_CTX_new());
    if (!key || !context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        throw Error("私钥无效");
    std::string signature(Ed25519SignatureBytes, '\0');
    std::size_t length = signature.size();
    if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length, Bytes(message),
                       message.size()) != 1 ||
        length != Ed25519SignatureBytes)
        throw Error("无法签名更新包");
    return signature;
}

Ed25519KeyPair GenerateEd25519KeyPair()
{
    EVP_PKEY* raw = nullptr;
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr),
                                                                        &EVP_PKEY_CTX_free);
    if (!context || EVP_PKEY_keygen_init(context.get()) != 1 || EVP_PKEY_keygen(context.get(), &raw) != 1)
        throw Error("无法生成密钥");
    KeyPtr key(raw);
    Ed25519KeyPair pair{std::string(Ed25519KeyBytes, '\0'), std::string(Ed25519KeyBytes, '\0')};
    std::size_t privateLength = Ed25519KeyBytes;
    std::size_t publicLength = Ed25519KeyBytes;
    if (EVP_PKEY_get_raw_private_key(key.get(), reinterpret_cast<unsigned char*>(pair.privateKey.data()),
                                     &privateLength) != 1 ||
        EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char*>(pair.publicKey.data()),
                                    &publicLength) != 1)
        throw Error("无法生成密钥");
    return pair;
}

std::string Ed25519PublicKeyOf(std::string_view privateKey)
{
    if (privateKey.size() != Ed25519KeyBytes)
        throw Error("私钥应为32字节");
    KeyPtr key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, Bytes(privateKey), privateKey.size()));
    std::string publicKey(Ed25519KeyBytes, '\0');
    std::size_t length = publicKey.size();
    if (!key ||
        EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char*>(publicKey.data()), &length) != 1)
        throw Error("私钥无效");
    return publicKey;
}

std::string HexEncode(std::string_view bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (unsigned char byte : bytes) {
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}

std::string HexDecode(std::string_view hex)
{
    const std::string_view text = Trim(hex);
    auto value = [](char ch) -> int {
        if (ch >= '0' && ch <= '9')
            return ch - '0';
        if (ch >= 'a' && ch <= 'f')
            return ch - 'a' + 10;
        if (ch >= 'A' && ch <= 'F')
            return ch - 'A' + 10;
        return -1;
    };
    if (text.size() % 2 != 0)
        throw Error("十六进制文本的位数应为偶数");
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = value(text[i]);
        const int low = value(text[i + 1]);
        if (high < 0 || low < 0)
            throw Error("十六进制文本中有无效字符");
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
}

} // namespace ombrix
