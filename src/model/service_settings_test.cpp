/*
 * Exercises the reading of settings files and the choice of the service address, using files
 * written to a temporary folder and a sink that collects the warnings. Tests of the final address
 * pin the override variable with ScopedEnv, because tavrijson_api_url consults the process
 * environment on each call. The last test reads the settings file of the source tree instead.
 */
#include "model/service_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/testing/temp_dir.h"
#include "support/yaml.h"

namespace tavri::model::service {
namespace {
namespace fs = std::filesystem;

// Creates the parent folders first, since opening a stream does not. The temporary stream closes
// at the end of its statement, so the content is written out before a test reads it.
void write_file(const fs::path& path, std::string_view content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// Each test reads the settings of its own resource folder; what is told goes into m_told.
class ServiceSettingsTest : public testing::Test {
protected:
    [[nodiscard]] ServiceSettings read() {
        return read_service_settings(m_root.path(), m_sink, "en_US");
    }

    support::testing::TempDir m_root{"tavri_service_"};
    std::string m_told;
    // Appends without clearing, so a test that checks several calls one by one must empty m_told
    // between them.
    support::MessageSink m_sink = [this](std::string_view text) { m_told += text; };
};

// Sets an environment variable for the scope, restoring the earlier state.
class ScopedEnv {
public:
    // A null `value` unsets the variable. The old value is copied before the change, because the
    // pointer from getenv may not survive setenv or unsetenv. Only the pointer `name` is kept, so
    // its text must outlive the object.
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name); old != nullptr) {
            m_old = old;
        }
        if (value == nullptr) {
            unsetenv(name);
        } else {
            setenv(name, value, 1);
        }
    }
    // An absent m_old means that the variable did not exist, which differs from an empty value, so
    // it is removed again rather than set to empty text.
    ~ScopedEnv() {
        if (m_old) {
            setenv(m_name, m_old->c_str(), 1);
        } else {
            unsetenv(m_name);
        }
    }
    // A copy would restore the variable a second time, perhaps after someone else had changed it.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST_F(ServiceSettingsTest, ServiceSettingsComeFromTheSettingsFile) {
    // Without this, a value set in the environment of the test run would win over the file's
    // address.
    const ScopedEnv no_override("TAVRIMUSIC_API_URL", nullptr);
    write_file(
        m_root / "settings.yaml",
        "tavrijson_api_url: https://songs.example/api/generateTempSong\ntavrijson_api_key: k3y\n");
    const ServiceSettings settings = read();
    EXPECT_EQ(tavrijson_api_url(settings, m_sink, "en_US"),
              "https://songs.example/api/generateTempSong");
    EXPECT_EQ(settings.key, "k3y");
    EXPECT_EQ(m_told, "");
}

TEST_F(ServiceSettingsTest, NoSettingsFileMeansTheBuiltInServiceAndNoKey) {
    const ScopedEnv no_override("TAVRIMUSIC_API_URL", nullptr);
    const ServiceSettings settings = read();
    // Only the scheme and the path are checked, so the host can change without touching this test.
    EXPECT_TRUE(settings.url.starts_with("https://"));
    EXPECT_TRUE(settings.url.ends_with(API_PATH));
    EXPECT_EQ(settings.key, "");
    EXPECT_EQ(m_told, "");
}

TEST_F(ServiceSettingsTest, UnreadableSettingsFileIsToldAndLeavesTheBuiltInService) {
    // The unclosed bracket makes load_file throw before either value is assigned, which is why the
    // built-in address survives.
    write_file(m_root / "settings.yaml", "tavrijson_api_url: [unclosed\n");
    const ServiceSettings settings = read();
    EXPECT_TRUE(m_told.starts_with("tavrimusic: warning: ")) << m_told;
    EXPECT_NE(m_told.find("settings.yaml"), std::string::npos) << m_told;
    EXPECT_TRUE(settings.url.starts_with("https://"));
}

TEST_F(ServiceSettingsTest, ServiceAddressMustBeHttpsOrLocal) {
    write_file(m_root / "settings.yaml",
               "tavrijson_api_url: https://songs.example/api/generateTempSong\n");
    struct Case {
        const char* env;
        std::string expected;
        bool warns;
    };
    // Read once for all cases: the variable matters only in tavrijson_api_url, and the file's
    // address is the fallback each refused case expects.
    const ServiceSettings settings = read();
    const std::vector<Case> cases = {
        {"http://127.0.0.1:8123/api/generateTempSong", "http://127.0.0.1:8123/api/generateTempSong",
         false},
        {"http://localhost/api/generateTempSong", "http://localhost/api/generateTempSong", false},
        {"http://[::1]:80/api/generateTempSong", "http://[::1]:80/api/generateTempSong", false},
        {"https://other.example/api/generateTempSong", "https://other.example/api/generateTempSong",
         false},
        {"", "https://songs.example/api/generateTempSong", false},
        {"http://songs.example/api/generateTempSong", "https://songs.example/api/generateTempSong",
         true},
        {"http://127.0.0.1@songs.example/api/generateTempSong",
         "https://songs.example/api/generateTempSong", true},
        {"http://127.0.0.1.songs.example/api", "https://songs.example/api/generateTempSong", true},
        {"file:///etc/passwd", "https://songs.example/api/generateTempSong", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.env);
        // Lives for one pass of the loop, so the variable is restored before the next case sets
        // it.
        const ScopedEnv env("TAVRIMUSIC_API_URL", c.env);
        m_told.clear();
        EXPECT_EQ(tavrijson_api_url(settings, m_sink, "en_US"), c.expected);
        EXPECT_EQ(m_told.find("tavrimusic: warning: the song-sharing service address") !=
                      std::string::npos,
                  c.warns)
            << m_told;
        // Limited to the warning cases: searching for the empty value would find it at position 0
        // and fail the check.
        if (c.warns) {
            EXPECT_EQ(m_told.find(c.env), std::string::npos);  // may hold a password
        }
    }
}

TEST_F(ServiceSettingsTest, PlainHttpServiceInTheSettingsIsRefused) {
    const ScopedEnv no_override("TAVRIMUSIC_API_URL", nullptr);
    write_file(m_root / "settings.yaml",
               "tavrijson_api_url: http://songs.example/api/generateTempSong\n");
    // The refusal happens while the file is read, so the warning is there before tavrijson_api_url
    // is called.
    const ServiceSettings settings = read();
    EXPECT_NE(m_told.find("tavrimusic: warning: the song-sharing service address"),
              std::string::npos);
    EXPECT_EQ(m_told.find("songs.example"), std::string::npos);  // may hold a password
    // The refused address was cleared and the variable is unset, so there is nothing to fall back
    // on, not even the built-in address.
    EXPECT_EQ(tavrijson_api_url(settings, m_sink, "en_US"), "");
    EXPECT_EQ(settings.key, "");
}

TEST(ShippedSettings, NameAnHttpsServiceAndNoKey) {
    const support::yaml::Node settings =
        support::yaml::load_file(fs::path(TAVRI_SOURCE_DIR) / "resources" / "settings.yaml");
    const support::yaml::Node* url = settings.find("tavrijson_api_url");
    const support::yaml::Node* key = settings.find("tavrijson_api_key");
    // ASSERT stops the test here, since the pointers are dereferenced below.
    ASSERT_NE(url, nullptr);
    ASSERT_NE(key, nullptr);
    EXPECT_TRUE(url->text_form().starts_with("https://"));
    EXPECT_TRUE(url->text_form().ends_with(API_PATH));
    EXPECT_EQ(key->text_form(), "");
}

}  // namespace
}  // namespace tavri::model::service
