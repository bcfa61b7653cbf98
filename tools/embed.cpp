// Build-time tool: writes a file's bytes as a C++ array definition.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: ombrix_embed <input> <output.cpp> <symbol>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "ombrix_embed: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out) {
        std::fprintf(stderr, "ombrix_embed: cannot write %s\n", argv[2]);
        return 1;
    }
    std::fprintf(out, "// Generated from %s\n#include <cstddef>\n", argv[1]);
    // One byte more than the data, so that an empty file still gives a valid array.
    std::fprintf(out, "extern const unsigned char %s[] = {\n", argv[3]);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        std::fprintf(out, "%u,%s", static_cast<unsigned>(bytes[i]), (i % 24 == 23) ? "\n" : "");
    std::fprintf(out, "0};\nextern const std::size_t %s_size = %zu;\n", argv[3], bytes.size());
    const bool ok = std::fclose(out) == 0;
    return ok ? 0 : 1;
}
