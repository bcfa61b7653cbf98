// Zip archives to and from folders (libzip).
#include "storage/ZipFolder.h"

#include "Error.h"
#include "storage/AtomicFile.h"

#include <zip.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <system_error>
#include <vector>

namespace ombrix {

namespace fs = std::filesystem;

namespace {

/// zlib's own default level: libzip would otherwise compress at the slowest level, which costs about
/// twice the time for a few percent of size on the texts packed here.
constexpr zip_uint32_t DeflateLevel = 6;

std::string ZipErrorText(zip_error_t* error)
{
    const char* text = zip_error_strerror(error);
    return text ? text : "未知错误";
}

Error UnpackFailure(const std::string& reason)
{
    return Error("无法解开压缩包：" + reason);
}

Error PackFailure(const std::string& reason)
{
    return Error("无法生成压缩包：" + reason);
}

struct ArchiveDiscard
{
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ArchivePtr = std::unique_ptr<zip_t, ArchiveDiscard>;

/// The entry name as a path below the folder, or none when it would reach outside it.
bool IsContainedName(std::string_view name)
{
    if (name.empty() || name.front() == '/' || name.find('\\') != name.npos || name.find(':') != name.npos ||
        name.find('\0') != name.npos)
        return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == name.npos)
            end = name.size();
        const std::string_view part = name.substr(start, end - start);
        if (part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

void WriteUnpackedFile(const fs::path& path, const std::string& bytes)
{
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    if (error)
        throw UnpackFailure(PathToUtf8(path.parent_path()) + "：" + error.message());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out)
        throw UnpackFailure("无法写入“" + PathToUtf8(path) + "”");
}

} // namespace

void UnpackZipToFolder(std::span<const unsigned char> zip, const fs::path& folder)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(zip.data(), zip.size(), 0, &error);
    if (!source) {
        const std::string reason = ZipErrorText(&error);
        zip_error_fini(&error);
        throw UnpackFailure(reason);
    }
    ArchivePtr archive(zip_open_from_source(source, ZIP_RDONLY, &error));
    if (!archive) {
        zip_source_free(source);
        const std::string reason = ZipErrorText(&error);
        zip_error_fini(&error);
        throw UnpackFailure(reason);
    }
    zip_error_fini(&error);
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &stat) != 0 ||
            !(stat.valid & ZIP_STAT_NAME) || !(stat.valid & ZIP_STAT_SIZE))
            throw UnpackFailure(zip_strerror(archive.get()));
        const std::string_view name = stat.name;
        if (!IsContainedName(name))
            throw UnpackFailure("压缩包中的文件名“" + std::string(name) + "”不合法");
        const fs::path target = folder / PathFromUtf8(name);
        if (name.back() == '/') {
            std::error_code made;
            fs::create_directories(target, made);
            if (made)
                throw UnpackFailure(PathToUtf8(target) + "：" + made.message());
            continue;
        }
        zip_file_t* file = zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(i), 0);
        if (!file)
            throw UnpackFailure(zip_strerror(archive.get()));
        std::string bytes(static_cast<std::size_t>(stat.size), '\0');
        std::size_t done = 0;
        while (done < bytes.size()) {
            const zip_int64_t got = zip_fread(file, bytes.data() + done, bytes.size() - done);
            if (got <= 0)
                break;
            done += static_cast<std::size_t>(got);
        }
        zip_fclose(file);
        if (done != bytes.size())
            throw UnpackFailure("“" + std::string(name) + "”不完整");
        WriteUnpackedFile(target, bytes);
    }
}

std::string PackFolderToZip(const fs::path& folder)
{
    struct Entry
    {
        std::string name;
        std::string bytes;
    };
    std::vector<Entry> entries;
    std::error_code walkError;
    for (fs::recursive_directory_iterator it(folder, walkError), end; !walkError && it != end; it.increment(walkError))
        if (it->is_regular_file()) {
            const std::u8string name = it->path().lexically_relative(folder).generic_u8string();
            entries.push_back({std::string(reinterpret_cast<const char*>(name.data()), name.size()), {}});
        }
    if (walkError)
        throw PackFailure(PathToUtf8(folder) + "：" + walkError.message());
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        const bool aFirst = a.name == "[Content_Types].xml";
        const bool bFirst = b.name == "[Content_Types].xml";
        return aFirst != bFirst ? aFirst : a.name < b.name;
    });
    for (Entry& entry : entries)
        entry.bytes = ReadFileBytes(PathToUtf8(folder / PathFromUtf8(entry.name)));

    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* output = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!output) {
        const std::string reason = ZipErrorText(&error);
        zip_error_fini(&error);
        throw PackFailure(reason);
    }
    // The archive is written into `output`; keep it alive past zip_close to read the bytes back.
    zip_source_keep(output);
    zip_t* archive = zip_open_from_source(output, ZIP_TRUNCATE, &error);
    if (!archive) {
        zip_source_free(output);
        const std::string reason = ZipErrorText(&error);
        zip_error_fini(&error);
        throw PackFailure(reason);
    }
    zip_error_fini(&error);
    const auto fail = [&](const std::string& reason) {
        zip_discard(archive);
        zip_source_free(output);
        return PackFailure(reason);
    };
    for (const Entry& entry : entries) {
        zip_source_t* data = zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
        if (!data)
            throw fail(zip_strerror(archive));
        const zip_int64_t index = zip_file_add(archive, entry.name.c_str(), data, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(data);
            throw fail(zip_strerror(archive));
        }
        if (zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, DeflateLevel) != 0)
            throw fail(zip_strerror(archive));
    }
    if (zip_close(archive) != 0)
        throw fail(zip_strerror(archive));

    std::string bytes;
    zip_stat_t stat;
    zip_stat_init(&stat);
    bool read = zip_source_open(output) == 0;
    if (read) {
        read = zip_source_stat(output, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE);
        if (read) {
            bytes.resize(static_cast<std::size_t>(stat.size));
            std::size_t done = 0;
            while (done < bytes.size()) {
                const zip_int64_t got = zip_source_read(output, bytes.data() + done, bytes.size() - done);
                if (got <= 0)
                    break;
                done += static_cast<std::size_t>(got);
            }
            read = done == bytes.size();
        }
        zip_source_close(output);
    }
    zip_source_free(output);
    if (!read)
        throw PackFailure("无法读出压缩结果");
    return bytes;
}

} // namespace ombrix
