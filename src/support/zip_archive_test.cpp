/*
 * Packs three entries with make_archive, opens the result again with direct libzip calls and
 * compares count, order, names and contents. The samples cover a long compressible text, an empty
 * entry and binary bytes with a zero among them.
 */
#include "support/zip_archive.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <string>

namespace tavri::support::zip {
namespace {

// The entries of an archive as libzip reads them back: names and contents.
std::vector<Entry> read_back(const std::vector<std::uint8_t>& bytes) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    // ZIP_CHECKCONS adds consistency checks, so a malformed archive fails to open and comes back
    // as an empty list, which the size check in the test then reports.
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    std::vector<Entry> entries;
    if (archive == nullptr) {
        // After a failed open the source is still ours; after a successful one zip_close releases
        // it.
        zip_source_free(source);
        return entries;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
        std::vector<std::uint8_t> content(stat.size);
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        zip_fread(file, content.data(), content.size());
        zip_fclose(file);
        entries.push_back({.name = stat.name, .bytes = std::move(content)});
    }
    zip_close(archive);
    return entries;
}

TEST(ZipArchive, HoldsEveryEntryInOrderWithItsUtf8Name) {
    const std::string page(100'000, 'a');  // deflated well below its size
    const std::vector<Entry> entries{
        {.name = "Première_1.svg", .bytes = {page.begin(), page.end()}},
        {.name = "Première_2.svg", .bytes = {}},
        {.name = "3.png", .bytes = {0x89, 'P', 'N', 'G', 0, 0xff}},
    };
    const std::vector<std::uint8_t> archive = make_archive(entries);
    // The limit is 10,000 bytes, so entries stored without compression would fail here.
    EXPECT_LT(archive.size(), page.size() / 10);
    const std::vector<Entry> read = read_back(archive);
    // Stops the test on a mismatch, because the loop indexes both lists.
    ASSERT_EQ(read.size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(entries[i].name);
        EXPECT_EQ(read[i].name, entries[i].name);
        EXPECT_EQ(read[i].bytes, entries[i].bytes);
    }
}

}  // namespace
}  // namespace tavri::support::zip
