/*
 * Builds ZIP archives in memory, calling libzip only through a table of function pointers that is
 * filled at run time. make_archive creates a growable buffer source, write_entries packs the
 * entries into it, and the finished bytes are then read back out of the same source. The first
 * call to zip_library() opens the library, so a failure to load surfaces there, before anything is
 * allocated. Loading failures and libzip's own errors both reach the caller as ZipError.
 */
#include "support/zip_archive.h"

#include <zip.h>

#include <memory>

#include "support/library_opening.h"

namespace tavri::support::zip {
namespace {

// The archive library (and the compression and cryptography libraries it brings) is opened
// when the first archive is made, not at start-up: only the web page's downloads make archives.
#define TAVRI_ZIP_FUNCTIONS(X)  \
    X(zip_source_free)          \
    X(zip_error_strerror)       \
    X(zip_error_fini)           \
    X(zip_error_init)           \
    X(zip_open_from_source)     \
    X(zip_source_keep)          \
    X(zip_source_buffer)        \
    X(zip_file_add)             \
    X(zip_strerror)             \
    X(zip_discard)              \
    X(zip_close)                \
    X(zip_source_buffer_create) \
    X(zip_stat_init)            \
    X(zip_source_stat)          \
    X(zip_source_open)          \
    X(zip_source_read)          \
    X(zip_source_close)         \
    X(zip_source_error)

// Each pointer takes its type from the declaration in zip.h, so a call through the table is
// checked like a direct one.
#define TAVRI_ZIP_POINTER(name) decltype(&::name) name = nullptr;
#define TAVRI_ZIP_FIND(name) opening.find(#name, table.name);

struct ZipLibrary {
    TAVRI_ZIP_FUNCTIONS(TAVRI_ZIP_POINTER)
};

// Opened once; the process keeps it until it ends. Throws ZipError naming the library when it
// cannot be opened.
const ZipLibrary& zip_library() {
    // Initialising a local static is thread-safe and happens once. If the lambda throws, the
    // static stays unset and the next call tries again.
    static const ZipLibrary loaded = [] {
        try {
            LibraryOpening opening("libzip.so.4", {"archive", "libzip4", "makes downloads work"});
            ZipLibrary table;
            TAVRI_ZIP_FUNCTIONS(TAVRI_ZIP_FIND)
            opening.keep();
            return table;
        } catch (const std::runtime_error& error) {
            throw ZipError(error.what());
        }
    }();
    return loaded;
}

#undef TAVRI_ZIP_FIND
#undef TAVRI_ZIP_POINTER
#undef TAVRI_ZIP_FUNCTIONS

struct SourceFree {
    void operator()(zip_source_t* source) const { zip_library().zip_source_free(source); }
};
using Source = std::unique_ptr<zip_source_t, SourceFree>;

[[noreturn]] void fail(zip_error_t* error) {
    // The text belongs to the error object, so it is copied before zip_error_fini releases it.
    const std::string reason = zip_library().zip_error_strerror(error);
    zip_library().zip_error_fini(error);
    throw ZipError(reason);
}

// The archive is written into `buffer` on zip_close; the source is kept for reading it back.
void write_entries(zip_source_t* buffer, const std::vector<Entry>& entries) {
    zip_error_t error;
    zip_library().zip_error_init(&error);
    zip_t* archive = zip_library().zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        fail(&error);
    }
    // A successful open hands the source to the archive, and zip_close or zip_discard drops that
    // reference. The extra one taken here keeps the buffer alive for make_archive, whose Source
    // releases it.
    zip_library().zip_source_keep(buffer);
    for (const Entry& entry : entries) {
        // The final 0 leaves ownership of the bytes with the caller. libzip does not copy them and
        // reads them only in zip_close, so `entries` must stay unchanged until then.
        zip_source_t* data =
            zip_library().zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
        if (data == nullptr ||
            zip_library().zip_file_add(archive, entry.name.c_str(), data, ZIP_FL_ENC_UTF_8) < 0) {
            // The archive owns `data` only after a successful add, so a failed one must be freed
            // here. A repeated entry name ends up here too, since ZIP_FL_OVERWRITE is not given.
            zip_library().zip_source_free(data);
            const std::string reason = zip_library().zip_strerror(archive);
            zip_library().zip_discard(archive);
            throw ZipError(reason);
        }
    }
    // Compression and writing happen here. A failed close leaves the archive open, so it still has
    // to be discarded, after its message is copied.
    if (zip_library().zip_close(archive) < 0) {
        const std::string reason = zip_library().zip_strerror(archive);
        zip_library().zip_discard(archive);
        throw ZipError(reason);
    }
}

}  // namespace

std::vector<std::uint8_t> make_archive(const std::vector<Entry>& entries) {
    zip_error_t error;
    zip_library().zip_error_init(&error);
    const Source buffer(zip_library().zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!buffer) {
        fail(&error);
    }
    write_entries(buffer.get(), entries);
    zip_stat_t stat;
    zip_library().zip_stat_init(&stat);
    if (zip_library().zip_source_stat(buffer.get(), &stat) < 0 ||
        zip_library().zip_source_open(buffer.get()) < 0) {
        throw ZipError(
            zip_library().zip_error_strerror(zip_library().zip_source_error(buffer.get())));
    }
    // Sized from the stat before reading, so one read has to fill it; a shorter one would leave
    // zeros at the end.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stat.size));
    const zip_int64_t read =
        zip_library().zip_source_read(buffer.get(), bytes.data(), bytes.size());
    zip_library().zip_source_close(buffer.get());
    if (read < 0 || static_cast<std::size_t>(read) != bytes.size()) {
        throw ZipError(
            zip_library().zip_error_strerror(zip_library().zip_source_error(buffer.get())));
    }
    return bytes;
}

}  // namespace tavri::support::zip
