// Ed25519 signatures of update packages: what is signed, verifying, signing and key handling.
#pragma once

#include <string>
#include <string_view>

namespace ombrix {

/// Byte sizes of Ed25519 keys and signatures.
inline constexpr std::size_t Ed25519KeyBytes = 32;
inline constexpr std::size_t Ed25519SignatureBytes = 64;

/// The message a package signature covers: a fixed label and the SHA-512 digest of the package file,
/// so that a package of any size is read once, in pieces. Throws ombrix::Error when the file cannot be read.
std::string PackageSignedMessage(const std::string& packagePath);

/// Checks the detached signature (64 raw bytes) of the package file against the 32-byte public key.
/// Throws ombrix::Error "更新包未通过签名验证…" when the signature does not verify, has the wrong
/// length or the key is unusable; the caller must then use nothing of the package.
void VerifyPackageSignature(const std::string& packagePath, std::string_view signature, std::string_view publicKey);

/// The detached signature (64 raw bytes) of the package file made with the 32-byte private key.
std::string SignPackage(const std::string& packagePath, std::string_view privateKey);

struct Ed25519KeyPair
{
    std::string privateKey; ///< 32 raw bytes
    std::string publicKey;  ///< 32 raw bytes
};

/// A fresh key pair from the system's random source.
Ed25519KeyPair GenerateEd25519KeyPair();

/// The public key belonging to a 32-byte private key.
std::string Ed25519PublicKeyOf(std::string_view privateKey);

/// Lower-case hexadecimal digits of the bytes.
std::string HexEncode(std::string_view bytes);

/// The bytes of a hexadecimal text (either case, blanks at both ends ignored); throws ombrix::Error
/// for an odd count or another character.
std::string HexDecode(std::string_view hex);

} // namespace ombrix
