#include "support/TestUtil.h"
#include "system/Options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {
bool parse(std::vector<const char*> args, Options& options, std::string& error) {
    args.insert(args.begin(), "quops");
    return parseOptions(static_cast<int>(args.size()), args.data(), options, error);
}
} // namespace

TEST(Options, ParsesEveryOption) {
    Options o;
    std::string error;
    ASSERT_TRUE(parse({"--datadir", "d", "--seed", "42", "--frames", "60", "--fixed-step", "16", "--screenshot",
                       "s.bmp", "--level", "3", "--sound", "--no-dialogs"},
                      o, error))
        << error;
    EXPECT_EQ(o.dataDir, "d");
    ASSERT_TRUE(o.seed.has_value());
    EXPECT_EQ(*o.seed, 42u);
    EXPECT_EQ(o.frames, 60);
    EXPECT_EQ(o.fixedStep, 16);
    EXPECT_EQ(o.screenshot, "s.bmp");
    EXPECT_EQ(o.level, 3);
    EXPECT_TRUE(o.sound);
    EXPECT_FALSE(o.dialogs);
}

TEST(Options, RejectsWrongOptionsAndValues) {
    const std::vector<std::vector<const char*>> bad = {
        {"--bogus"}, {"--frames"}, {"--frames", "0"}, {"--frames", "ten"}, {"--frames", "5x"},
        {"--fixed-step", "-1"}, {"--level", "1000"}, {"--seed", "-3"}, {"--screenshot", ""}, {"extra"},
    };
    for (const auto& args : bad) {
        Options o;
        std::string error;
        EXPECT_FALSE(parse(args, o, error)) << args[0];
        EXPECT_FALSE(error.empty());
    }
}

TEST(Options, DataFolderIsTheOptionThenTheCurrentFolderThenTheProjects) {
    testsupport::TempDir dir;
    Options o;
    o.dataDir = "elsewhere";
    EXPECT_EQ(chooseDataDir(o), "elsewhere");

    o.dataDir.clear();
    {
        testsupport::ScopedCwd cwd(dir.path());
        EXPECT_EQ(chooseDataDir(o), QUOPS_DEFAULT_DATADIR);
        for (const char* f : {"maps", "models", "textures", "graphics", "shaders", "sounds"})
            std::filesystem::create_directory(dir.path() / f);
        EXPECT_EQ(chooseDataDir(o), ".");
    }
    EXPECT_TRUE(looksLikeDataDir(testsupport::dataDir().string()));
    EXPECT_FALSE(looksLikeDataDir((dir.path() / "nothing").string()));
}
