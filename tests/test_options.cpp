/*
 * Checks command-line parsing into Options and the choice of the data folder. parse() hands each
 * argument list, behind a program name, to parseOptions, which fills the Options and reports any
 * failure through the error string. The folder tests build temporary trees holding some or all of
 * the six folders maps, models, textures, graphics, shaders and sounds. They then see which folder
 * chooseDataDir and dataDirBeside pick, and what missingDataFolders reports.
 */
#include "support/TestUtil.h"
#include "system/Options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {
// The arguments are taken by value, so "quops" goes in front as argv[0] without changing the
// caller's list. argc is the grown size.
bool parse(std::vector<const char*> args, Options& options, std::string& error) {
    args.insert(args.begin(), "quops");
    return parseOptions(static_cast<int>(args.size()), args.data(), options, error);
}
} // namespace

TEST(Options, ParsesEveryOption) {
    Options o;
    std::string error;
    ASSERT_TRUE(parse({"--datadir", "d", "--seed", "42", "--frames", "60", "--fixed-step", "16", "--screenshot",
                       "s.bmp", "--level", "3", "--sound", "--no-dialogs", "--window", "1280x720", "--fullscreen"},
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
    EXPECT_EQ(o.windowWidth, 1280);
    EXPECT_EQ(o.windowHeight, 720);
    EXPECT_TRUE(o.fullscreen);

    // A default-built Options holds an 800 × 600 window that is not fullscreen, which is what
    // remains when --window and --fullscreen are absent.
    Options defaults;
    EXPECT_EQ(defaults.windowWidth, 800);
    EXPECT_EQ(defaults.windowHeight, 600);
    EXPECT_FALSE(defaults.fullscreen);
}

TEST(Options, RejectsWrongOptionsAndValues) {
    // Each list must fail with a message. The cases cover an unknown option, a missing value, zero
    // or non-numeric frames, trailing junk, negative numbers, an out-of-range level, an empty file
    // name and a stray argument. The window cases cover a missing side, a zero side, a height of
    // 100, a width of 20000, three parts and an upper-case X.
    const std::vector<std::vector<const char*>> bad = {
        {"--bogus"}, {"--frames"}, {"--frames", "0"}, {"--frames", "ten"}, {"--frames", "5x"},
        {"--fixed-step", "-1"}, {"--level", "1000"}, {"--seed", "-3"}, {"--screenshot", ""}, {"extra"},
        {"--window"}, {"--window", "800"}, {"--window", "800x"}, {"--window", "x600"}, {"--window", "0x600"},
        {"--window", "800x100"}, {"--window", "800x600x2"}, {"--window", "20000x600"}, {"--window", "800X600"},
    };
    for (const auto& args : bad) {
        Options o;
        std::string error;
        // args[0] names the failing case, and each case gets a fresh Options.
        EXPECT_FALSE(parse(args, o, error)) << args[0];
        EXPECT_FALSE(error.empty());
    }
}

TEST(Options, DataFolderIsTheOptionThenTheCurrentFolderThenTheProjects) {
    testsupport::TempDir dir;
    Options o;
    o.dataDir = "elsewhere";
    // A data folder given as an option is returned as it is.
    EXPECT_EQ(chooseDataDir(o), "elsewhere");

    o.dataDir.clear();
    {
        // The empty temporary folder becomes the working folder, so at first the current folder
        // holds no data.
        testsupport::ScopedCwd cwd(dir.path());
        // A build tree inside the source tree finds the source tree's data
        // from the program's own folder; one elsewhere finds none.
        const std::string chosen = chooseDataDir(o);
        const std::string source = std::filesystem::canonical(QUOPS_SOURCE_DIR).string();
        const std::string build = std::filesystem::canonical(QUOPS_BINARY_DIR).string();
        // rfind at position 0 tests whether the build path starts with the source path plus a
        // slash.
        if (build.rfind(source + "/", 0) == 0)
            EXPECT_EQ(std::filesystem::canonical(chosen), std::filesystem::canonical(testsupport::dataDir()));
        else
            EXPECT_TRUE(chosen.empty() || looksLikeDataDir(chosen)) << chosen;
        for (const char* f : {"maps", "models", "textures", "graphics", "shaders", "sounds"})
            std::filesystem::create_directory(dir.path() / f);
        // Once the six folders exist in the working folder, "." is chosen over any other.
        EXPECT_EQ(chooseDataDir(o), ".");
    }
    EXPECT_TRUE(looksLikeDataDir(testsupport::dataDir().string()));
    EXPECT_FALSE(looksLikeDataDir((dir.path() / "nothing").string()));
}

TEST(Options, RecordAndReplayTakeAFileAndTheReplayKeepsItsOwnSettings) {
    Options o;
    std::string error;
    ASSERT_TRUE(parse({"--record", "run.replay", "--seed", "4", "--fixed-step", "20"}, o, error)) << error;
    EXPECT_EQ(o.record, "run.replay");
    Options played;
    ASSERT_TRUE(parse({"--replay", "run.replay", "--frames", "30", "--screenshot", "s.bmp"}, played, error)) << error;
    EXPECT_EQ(played.replay, "run.replay");
    EXPECT_EQ(played.frames, 30);

    // Each case must fail, and its error must contain the given text. Order does not matter:
    // --fixed-step before --replay is refused just the same.
    const struct {
        std::vector<const char*> args;
        const char* message;
    } bad[] = {
        {{"--record"}, "needs a value"},
        {{"--replay", ""}, "needs a file name"},
        {{"--record", "a", "--replay", "b"}, "cannot be used together"},
        {{"--replay", "a", "--seed", "1"}, "option --seed cannot be used with --replay"},
        {{"--fixed-step", "9", "--replay", "a"}, "option --fixed-step cannot be used with --replay"},
        {{"--replay", "a", "--level", "2"}, "option --level cannot"},
        {{"--replay", "a", "--window", "640x480"}, "option --window cannot"},
        {{"--replay", "a", "--fullscreen"}, "option --fullscreen cannot"},
    };
    for (const auto& c : bad) {
        Options fresh;
        EXPECT_FALSE(parse(c.args, fresh, error)) << c.message;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

// Found from the program's folder alone, with no path compiled in.
TEST(Options, AnIncompleteDataFolderNamesWhatItLacks) {
    testsupport::TempDir dir;
    // Missing folders are listed in a fixed order, separated by a comma and a space; an empty
    // string means none is missing.
    EXPECT_EQ(missingDataFolders(dir.path().string()), "maps, models, textures, graphics, shaders, sounds");
    for (const char* f : {"maps", "models", "textures", "graphics"}) std::filesystem::create_directory(dir.path() / f);
    // A file of the right name is not a folder.
    testsupport::writeBytes((dir.path() / "sounds").string(), std::vector<std::uint8_t>{1});
    EXPECT_EQ(missingDataFolders(dir.path().string()), "shaders, sounds");
    EXPECT_FALSE(looksLikeDataDir(dir.path().string()));
    EXPECT_EQ(missingDataFolders(testsupport::dataDir().string()), "");
}

TEST(Options, DataFolderBesideTheProgram) {
    namespace fs = std::filesystem;
    testsupport::TempDir root;
    const auto makeData = [](const fs::path& dir) {
        for (const char* f : {"maps", "models", "textures", "graphics", "shaders", "sounds"})
            fs::create_directories(dir / f);
    };
    // dataDirBeside takes the program's folder. With no data anywhere around it, the result is
    // empty.
    const fs::path bin = root.path() / "prefix" / "bin";
    fs::create_directories(bin);
    EXPECT_EQ(dataDirBeside(bin.string()), "");
    makeData(root.path() / "prefix" / "share" / "quops" / "data");
    // Without a data folder beside the program, share/quops/data under the program's parent folder
    // is found.
    EXPECT_EQ(fs::path(dataDirBeside(bin.string())), root.path() / "prefix" / "share" / "quops" / "data");
    makeData(bin / "data");
    EXPECT_EQ(fs::path(dataDirBeside(bin.string())), bin / "data") << "the folder beside the program comes first";

    // A build tree: the program two folders below the source folder.
    const fs::path tests = root.path() / "source" / "build" / "tests";
    fs::create_directories(tests);
    makeData(root.path() / "source" / "data");
    // With the program two folders below the source folder, source/data is found.
    EXPECT_EQ(fs::path(dataDirBeside(tests.string())), root.path() / "source" / "data");
    // A folder named data without the six folders is not it.
    fs::create_directories(root.path() / "source" / "build" / "data" / "maps");
    EXPECT_EQ(fs::path(dataDirBeside(tests.string())), root.path() / "source" / "data");
    // An empty program folder gives an empty result.
    EXPECT_EQ(dataDirBeside(""), "");
}
