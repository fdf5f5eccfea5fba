#include "support/zip_archive.h"

#include <zip.h>

#include <memory>

namespace tavri::support::zip {
namespace {

struct SourceFree {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using Source = std::unique_ptr<zip_source_t, SourceFree>;

[[noreturn]] void fail(zip_error_t* error) {
    const std::string reason = zip_error_strerror(error);
    zip_error_fini(error);
    throw ZipError(reason);
}

// The archive is written into `buffer` on zip_close; the source is kept for reading it back.
void write_entries(zip_source_t* buffer, const std::vector<Entry>& entries) {
    zip_error_t error;
    zip_error_init(&error);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        fail(&error);
    }
    zip_source_keep(buffer);
    for (const Entry& entry : entries) {
        zip_source_t* data = zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
        if (data == nullptr ||
            zip_file_add(archive, entry.name.c_str(), data, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(data);
            const std::string reason = zip_strerror(archive);
            zip_discard(archive);
            throw ZipError(reason);
        }
    }
    if (zip_close(archive) < 0) {
        const std::string reason = zip_strerror(archive);
        zip_discard(archive);
        throw ZipError(reason);
    }
}

}  // namespace

std::vector<std::uint8_t> make_archive(const std::vector<Entry>& entries) {
    zip_error_t error;
    zip_error_init(&error);
    const Source buffer(zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!buffer) {
        fail(&error);
    }
    write_entries(buffer.get(), entries);
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_source_stat(buffer.get(), &stat) < 0 || zip_source_open(buffer.get()) < 0) {
        throw ZipError(zip_error_strerror(zip_source_error(buffer.get())));
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stat.size));
    const zip_int64_t read = zip_source_read(buffer.get(), bytes.data(), bytes.size());
    zip_source_close(buffer.get());
    if (read < 0 || static_cast<std::size_t>(read) != bytes.size()) {
        throw ZipError(zip_error_strerror(zip_source_error(buffer.get())));
    }
    return bytes;
}

}  // namespace tavri::support::zip
