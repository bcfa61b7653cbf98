// Build-time tool: writes the list of the files this build installs, the way the program reads it
// back when it updates itself (GBK, CR LF between lines, no final line break).
//
//   ombrix_update_list <output> <file>...
#include "storage/AtomicFile.h"
#include "text/Codec.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: ombrix_update_list <output> <file>...\n");
        return 2;
    }
    try {
        std::string list;
        for (int i = 2; i < argc; ++i)
            list += (i > 2 ? "\r\n" : "") + std::string(argv[i]);
        ombrix::WriteFileAtomically(argv[1], ombrix::Utf8ToGbk(list));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ombrix_update_list: %s\n", e.what());
        return 1;
    }
}
