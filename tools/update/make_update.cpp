// Release tool: packs a release folder into an update package and signs it.
//
//   ombrix_make_update <release folder> <package.zip> [--key <private key hex>]
//       writes <package.zip> (the folder's files and their list update.ini) and <package.zip>.sig
//       (the detached Ed25519 signature the program checks). Without --key the private key is taken
//       from the environment variable OMBRIX_UPDATE_PRIVATE_KEY.
//   ombrix_make_update --new-key <private key file>
//       makes a key pair, writes the private key (hex) to a new file only its owner may read, and
//       prints the public key for the build setting OMBRIX_UPDATE_PUBLIC_KEY.
#include "Error.h"
#include "storage/AtomicFile.h"
#include "update/PackageBuilder.h"
#include "update/PackageSignature.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: ombrix_make_update <release folder> <package.zip> [--key <private key hex>]\n"
                         "       ombrix_make_update --new-key <private key file>\n"
                         "The private key may instead be given in the environment variable "
                         "OMBRIX_UPDATE_PRIVATE_KEY.\n");
    return 2;
}

void WritePrivateKeyFile(const std::string& path, const std::string& hex)
{
#ifndef _WIN32
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        throw ombrix::Error("cannot create " + path + " (it must not exist yet)");
    const std::string text = hex + "\n";
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (::close(fd) != 0 || !ok)
        throw ombrix::Error("cannot write " + path);
#else
    if (std::filesystem::exists(ombrix::PathFromUtf8(path)))
        throw ombrix::Error("cannot create " + path + " (it must not exist yet)");
    ombrix::WriteFileAtomically(path, hex + "\n");
#endif
}

} // namespace

int main(int argc, char** argv)
{
    try {
        if (argc == 3 && std::string(argv[1]) == "--new-key") {
            const ombrix::Ed25519KeyPair keys = ombrix::GenerateEd25519KeyPair();
            WritePrivateKeyFile(argv[2], ombrix::HexEncode(keys.privateKey));
            std::printf("%s\n", ombrix::HexEncode(keys.publicKey).c_str());
            return 0;
        }
        std::string keyHex;
        if (argc == 5 && std::string(argv[3]) == "--key") {
            keyHex = argv[4];
        } else if (argc == 3) {
            const char* fromEnvironment = std::getenv("OMBRIX_UPDATE_PRIVATE_KEY");
            if (!fromEnvironment || !*fromEnvironment) {
                std::fprintf(stderr, "ombrix_make_update: no private key (--key or OMBRIX_UPDATE_PRIVATE_KEY)\n");
                return 2;
            }
            keyHex = fromEnvironment;
        } else {
            return Usage();
        }
        const std::string privateKey = ombrix::HexDecode(keyHex);
        if (privateKey.size() != ombrix::Ed25519KeyBytes)
            throw ombrix::Error("the private key must be 64 hexadecimal digits");
        const std::string package = argv[2];
        ombrix::BuildUpdatePackage(argv[1], package);
        ombrix::WriteFileAtomically(package + ".sig", ombrix::SignPackage(package, privateKey));
        // Only the public half is ever printed, so that the release can check it matches the build.
        std::printf("%s\n%s.sig\npublic key %s\n", package.c_str(), package.c_str(),
                    ombrix::HexEncode(ombrix::Ed25519PublicKeyOf(privateKey)).c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ombrix_make_update: %s\n", e.what());
        return 1;
    }
}
