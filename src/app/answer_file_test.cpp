/*
 * Checks how YAML text becomes answers, and how answer files are read from disk and listed. The
 * plain tests parse text in memory through from_text(), which goes round read() and its open
 * callback. The disk tests write files into the fixture's temporary folder and count the callback
 * runs, so that a missing file, an empty file and a malformed one can be told apart.
 */
#include "app/answer_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/testing/temp_dir.h"

namespace tavri::app {
namespace {
namespace fs = std::filesystem;
using ::testing::UnorderedElementsAre;

AnswerFile from_text(std::string_view text) {
    return AnswerFile(support::yaml::load_text(text, "answers.yaml"));
}

// A query name can give three things: text, the empty text for a key without value, or nothing for
// a key that is not there. Quoting matters: the bare yes is a YAML boolean and answers "True",
// while the quoted 'yes' stays text. The block under "notes" ends in a line break, which the
// trimming removes; the inner one stays.
TEST(AnswerFileTest, AnswersAreTrimmedTextForms) {
    const AnswerFile file = from_text(
        "aspect_ratio: 2\n"
        "song_bpm: 120.5\n"
        "song_title:\n"
        "original_artist: '  Me  '\n"
        "keep_meta: yes\n"
        "many_errors: 'yes'\n"
        "render_modes: [png, svg]\n"
        "notes: |\n  A1 B2\n  C3\n");
    struct Case {
        std::string_view name;
        std::optional<std::string> answer;
    };
    const Case cases[] = {
        {"aspect_ratio", "2"},     {"song_bpm", "120.5"},
        {"song_title", ""},                                // no value: the blank answer
        {"original_artist", "Me"}, {"keep_meta", "True"},  // a boolean answers as its text form
        {"many_errors", "yes"},    {"render_modes", "png, svg"},
        {"notes", "A1 B2\nC3"},    {"transcript_writer", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(file.answer(c.name), c.answer);
    }
}

// Both spellings, yes and Off, are YAML booleans and are replaced. The quoted 'no' is text and the
// 1 is a number, so both keep their own form.
TEST(AnswerFileTest, BooleansBecomeTheGivenWords) {
    AnswerFile file =
        from_text("keep_meta: yes\nmany_errors: Off\nempty_song: 'no'\nsong_bpm: 1\n");
    file.replace_booleans("oui", "non");
    EXPECT_EQ(file.answer("keep_meta"), "oui");
    EXPECT_EQ(file.answer("many_errors"), "non");
    EXPECT_EQ(file.answer("empty_song"), "no");
    EXPECT_EQ(file.answer("song_bpm"), "1");
}

TEST(AnswerFileTest, DocumentsThatAreNoMapHoldNoAnswers) {
    // In turn: an empty document, a list, a bare scalar and an explicit null.
    for (const std::string_view text : {"", "- a\n- b\n", "just text\n", "~\n"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(from_text(text).empty());
    }
}

class AnswerFileDiskTest : public ::testing::Test {
protected:
    support::testing::TempDir m_root{"tavri_answers_"};
};

TEST_F(AnswerFileDiskTest, ReadDropsUndecodableBytesAndAnnouncesOpening) {
    // The byte ff can occur nowhere in UTF-8, so it is dropped; c3 a9 is the encoding of "é" and
    // has to survive.
    const fs::path path = m_root.write("prefs.yaml", "song_title: Caf\xff\xc3\xa9\n");
    int opened = 0;
    const std::optional<AnswerFile> file = AnswerFile::read(path, [&] { ++opened; });
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(file->answer("song_title"), "Café");
}

TEST_F(AnswerFileDiskTest, MissingFilesAreSilentAndBadYamlThrows) {
    int opened = 0;
    EXPECT_EQ(AnswerFile::read(m_root / "missing.yaml", [&] { ++opened; }), std::nullopt);
    EXPECT_EQ(AnswerFile::read(m_root.path(), [&] { ++opened; }), std::nullopt);  // a folder
    EXPECT_EQ(opened, 0);

    // An empty file still counts as read: the result is present but holds no answers, unlike the
    // absent result for a missing file.
    const std::optional<AnswerFile> empty =
        AnswerFile::read(m_root.write("empty.yaml"), [&] { ++opened; });
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());

    EXPECT_THROW((void)AnswerFile::read(m_root.write("bad.yaml", "a: [1, 2\n"), [] {}),
                 support::yaml::YamlError);
}

TEST_F(AnswerFileDiskTest, ListYamlFilesKeepsYamlInAnyCaseOnly) {
    const fs::path a = m_root.write("batch/a.yaml");
    const fs::path b = m_root.write("batch/b.YAML");
    m_root.write("batch/c.yml");
    m_root.write("batch/notes.txt");
    m_root.write("batch/sub/d.yaml");
    // A folder whose name ends in ".yaml" must not be listed, since it is no regular file.
    fs::create_directories(m_root / "batch" / "folder.yaml");
    // Compared without order, because the file system decides in which order a folder lists its
    // entries.
    EXPECT_THAT(list_yaml_files(m_root / "batch"), UnorderedElementsAre(a, b));
    // The paths are normalised.
    EXPECT_THAT(list_yaml_files(m_root / "batch" / "sub" / ".."), UnorderedElementsAre(a, b));
    EXPECT_TRUE(list_yaml_files(m_root / "missing").empty());
}

}  // namespace
}  // namespace tavri::app
