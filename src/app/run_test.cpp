/*
 * Checks whole program runs from the arguments to the exit status and the captured console text.
 * Three of the tests go through run_with, which calls the argc and argv form of run as a process
 * start would. The keyboard test calls the other form, because it has to supply its own input
 * stream. Each run prints into an OutputCapture, which must exist before run is called and is read
 * afterwards.
 */
#include "app/run.h"

#include <fmt/core.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "support/output.h"
#include "support/testing/temp_dir.h"

namespace tavri::app {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

struct Outcome {
    int status;
    std::string output;
};

// Runs the program with these arguments after the program name.
Outcome run_with(std::vector<std::string> args) {
    // The program name takes the place of argv[0]. It goes in before the pointers are collected,
    // since inserting into the vector moves the strings and would leave earlier pointers dangling.
    args.insert(args.begin(), "tavrimusic");
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    // The list ends with a null pointer, as argv does for main. The count passed to run is
    // args.size(), which leaves it out.
    argv.push_back(nullptr);
    support::OutputCapture capture;
    const int status = run(static_cast<int>(args.size()), argv.data());
    return {status, capture.take()};
}

// An interactive run whose keyboard input is empty, in a fresh home folder.
TEST(Run, KeyboardInputEndingAbandonsTheSong) {
    const support::testing::TempDir home("tavri_run_home_");
    const char* previous = std::getenv("HOME");
    // The value is copied because the pointer from getenv may no longer be valid once setenv
    // changes the variable.
    const std::string saved = previous != nullptr ? previous : "";
    ::setenv("HOME", home.path().c_str(), 1);
    std::istringstream keyboard("");
    support::OutputCapture capture;

    const int status = run({}, std::make_unique<support::StreamInput>(keyboard));

    ::setenv("HOME", saved.c_str(), 1);
    EXPECT_EQ(status, ERROR_STATUS);
    EXPECT_THAT(
        capture.take(),
        HasSubstr(
            "tavrimusic: error: input ended while waiting for an answer to 'instrument_type'"));
    EXPECT_TRUE(fs::is_directory(home / "tavrimusic"));
}

TEST(Run, HelpExitsZero) {
    const Outcome outcome = run_with({"--help"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_THAT(outcome.output, HasSubstr("--tavrijson_url"));
}

TEST(Run, ConfigurationErrorsExitWithStatus2) {
    const support::testing::TempDir temp("tavri_run_test_");
    // Links in the temporary folder's path are resolved first, so the path given as an argument is
    // already in the form expected in the message.
    const fs::path dir = fs::weakly_canonical(temp.path());
    temp.write("song.txt", "A1 B2\n");
    const struct {
        std::vector<std::string> args;
        // Only the start of the output is compared, so the last case needs no more than the usage
        // line.
        std::string expected;
    } cases[] = {
        {{"--in_dir", (dir / "missing").string()},
         fmt::format("tavrimusic: error: {} does not exist or cannot be reached\n",
                     (dir / "missing").string())},
        {{"--out_dir", (dir / "song.txt").string()},
         fmt::format("tavrimusic: error: {} is not a folder\n", (dir / "song.txt").string())},
        {{"-p"},
         // The current folder, shown as the user would type it.
         "tavrimusic: error: . is not a file\n"},
        {{"-b", "-u"}, "usage: tavrimusic"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const Outcome outcome = run_with(c.args);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_THAT(outcome.output, StartsWith(c.expected));
    }
}

TEST(Run, TheApiKeyIsNeverShown) {
    const std::vector<std::string> cases[] = {
        {"-u", "SECRET-KEY", "--in_dir", "/nonexistent/folder"},
        {"-u", "SECRET-KEY", "-b"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(testing::PrintToString(args));
        const Outcome outcome = run_with(args);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_THAT(outcome.output, ::testing::Not(HasSubstr("SECRET-KEY")));
    }
}

}  // namespace
}  // namespace tavri::app
