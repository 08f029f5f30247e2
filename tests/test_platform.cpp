/*
 * Checks the test OpenGL context's stencil, alpha and depth sizes, and that a cleared back buffer
 * reads back exactly. Also checks that listDirectory reports a folder's files and subfolders.
 */
#include "platform/Directory.h"
#include "support/GLTest.h"
#include "support/TestUtil.h"

#include <algorithm>
#include <filesystem>

using GLPlatform = GLTest;

TEST_F(GLPlatform, ContextHasTheRequestedBuffersAndDrawsIntoTheBackBuffer) {
    GLint stencil = 0, alpha = 0, depth = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    glGetIntegerv(GL_ALPHA_BITS, &alpha);
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    EXPECT_EQ(stencil, 8);
    EXPECT_EQ(alpha, 8);
    EXPECT_GE(depth, 24);

    // A clear alpha of 0 reads back as 0 only with a real 8-bit alpha channel.
    glClearColor(0.0f, 1.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    const auto px = testsupport::readPixel(10, 10);
    EXPECT_EQ(px[0], 0);
    EXPECT_EQ(px[1], 255);
    EXPECT_EQ(px[2], 0);
    EXPECT_EQ(px[3], 0) << "alpha must read back as cleared";
}

TEST(Directory, ListsFilesAndFoldersWithoutDotEntries) {
    testsupport::TempDir dir;
    testsupport::writeText(dir.file("a.txt"), "x");
    std::filesystem::create_directory(dir.path() / "sub");
    std::vector<platform::DirEntry> entries;
    ASSERT_TRUE(platform::listDirectory(dir.path().string(), entries));
    // The listing's order is not given, so entries are sorted by name before the checks.
    std::sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.name < b.name; });
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "a.txt");
    EXPECT_FALSE(entries[0].isDirectory);
    EXPECT_EQ(entries[1].name, "sub");
    EXPECT_TRUE(entries[1].isDirectory);
    // A missing folder makes listDirectory return false.
    EXPECT_FALSE(platform::listDirectory((dir.path() / "missing").string(), entries));
}
