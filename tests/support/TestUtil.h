#pragma once
// Small helpers for tests: temporary folders, file bytes, captured log lines.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// A fresh folder under the system's temporary directory, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }
    std::string file(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

// Changes the working directory for the object's lifetime.
class ScopedCwd {
public:
    explicit ScopedCwd(const std::filesystem::path& dir);
    ~ScopedCwd();

private:
    std::filesystem::path m_old;
};

std::vector<std::uint8_t> readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
void writeText(const std::string& path, const std::string& text);

// Collects every log line written while it lives (all levels up to TRACE are
// let through; the previous level is restored afterwards).
class LogCapture {
public:
    explicit LogCapture(int level = 4);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::vector<std::string>& lines() const { return m_lines; }
    std::string text() const;
    bool contains(const std::string& fragment) const;
    void clear() { m_lines.clear(); }

private:
    static void sink(const char* line, std::size_t length, void* user);
    std::vector<std::string> m_lines;
    int m_oldLevel;
};

// Folder of the project's run-time data.
std::filesystem::path dataDir();

} // namespace testsupport
