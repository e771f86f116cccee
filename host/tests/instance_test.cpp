#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <unistd.h>

#include "instance.hpp"

using arvelo::host::applicationIdFor;
namespace fs = std::filesystem;

TEST(Instance, OneIdentifierPerDataFolder) {
    const fs::path base = fs::temp_directory_path() / "arvelo-instance-test";
    fs::create_directories(base / "default");
    fs::create_directories(base / "other");
    const std::string fallback = (base / "default").string();

    // The default folder, however it is written, keeps the identifier the installed program has.
    for (const fs::path& same : {base / "default", base / "default" / "", base / "other" / ".." / "default"}) {
        EXPECT_EQ(applicationIdFor(same.string(), fallback), "de.arvelo.Arvelo") << same;
    }
    EXPECT_EQ(applicationIdFor("", fallback), "de.arvelo.Arvelo");

    const std::string other = applicationIdFor((base / "other").string(), fallback);
    EXPECT_NE(other, "de.arvelo.Arvelo");
    EXPECT_EQ(applicationIdFor((base / "other" / "").string(), fallback), other);
    EXPECT_NE(applicationIdFor((base / "third").string(), fallback), other);
    // A valid bus name element: no element may start with a digit.
    EXPECT_TRUE(std::regex_match(other, std::regex(R"(de\.arvelo\.Arvelo\.d[0-9a-f]{16})"))) << other;

    // Relative and absolute spellings of one folder are one folder.
    const fs::path previous = fs::current_path();
    fs::current_path(base);
    EXPECT_EQ(applicationIdFor("other", fallback), other);
    fs::current_path(previous);
    fs::remove_all(base);
}

TEST(Instance, OneProgramHoldsADataFolder) {
    const fs::path base = fs::temp_directory_path() / ("arvelo-folder-lock-" + std::to_string(::getpid()));
    fs::remove_all(base);
    const std::string folder = (base / "daten").string();
    std::string error;
    {
        auto first = arvelo::host::DataFolderLock::acquire(folder, error);
        ASSERT_TRUE(first) << error;
        EXPECT_TRUE(fs::exists(base / "daten" / "arvelo.lock"));
        EXPECT_FALSE(arvelo::host::DataFolderLock::acquire(folder, error));
        EXPECT_EQ(error, "Der Datenordner " + folder + " wird bereits von einem anderen Arvelo-Fenster verwendet.");
        EXPECT_TRUE(arvelo::host::DataFolderLock::acquire((base / "andere").string(), error)) << error;
    }
    // Released with its holder, the folder can be taken again.
    EXPECT_TRUE(arvelo::host::DataFolderLock::acquire(folder, error)) << error;
    fs::remove_all(base);
}
