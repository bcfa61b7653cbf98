// ombrix-cli: the program's calculations on the command line.
#include "Cli.h"

#include <filesystem>
#include <iostream>

namespace {
std::string ExecutableFolder(const char* argv0)
{
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        self = std::filesystem::absolute(argv0, ec);
    std::string folder = self.parent_path().string();
    if (folder.empty() || folder.back() != std::filesystem::path::preferred_separator)
        folder += std::filesystem::path::preferred_separator;
    return folder;
}
} // namespace

int main(int argc, char** argv)
{
    std::ios::sync_with_stdio(false);
    std::vector<std::string> args(argv + 1, argv + argc);
    ombrix::cli::CliContext context{ExecutableFolder(argv[0]), std::cout, std::cerr};
    const int code = ombrix::cli::RunCli(args, context);
    std::cout.flush();
    return code;
}
