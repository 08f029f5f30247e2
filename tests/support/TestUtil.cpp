/*
 * Small helpers for tests. TempDir makes a uniquely named folder and removes it recursively on
 * destruction. ScopedCwd switches the working directory and switches it back afterwards.
 * LogCapture routes Logger output into memory, with the level changed, for as long as it lives.
 * The other functions read and write whole files and locate the source tree's data folder.
 */
#include "support/TestUtil.h"

#include "utils/Logger.h"

#include <fstream>
#include <random>
#include <stdexcept>

namespace testsupport {

TempDir::TempDir() {
    std::random_device rd;
    // create_directory returns false when the name already exists, so up to 100 random names are
    // tried before giving up.
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = std::filesystem::temp_directory_path() /
                         ("quops-test-" + std::to_string(rd()) + "-" + std::to_string(attempt));
        if (std::filesystem::create_directory(candidate)) {
            m_path = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overloads keep both destructors from throwing.
    std::filesystem::remove_all(m_path, ec);
}

// The old directory is captured in the initializer, before the change.
ScopedCwd::ScopedCwd(const std::filesystem::path& dir) : m_old(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
}

ScopedCwd::~ScopedCwd() {
    std::error_code ec;
    std::filesystem::current_path(m_old, ec);
}

std::vector<std::uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// The old level is saved before the new one is set. The destructor then removes the sink instead
// of restoring an earlier one.
LogCapture::LogCapture(int level) : m_oldLevel(Logger::globalLevel()) {
    Logger::setGlobalLevel(level);
    Logger::setSink(&LogCapture::sink, this);
}

LogCapture::~LogCapture() {
    Logger::setSink(nullptr, nullptr);
    Logger::setGlobalLevel(m_oldLevel);
}

void LogCapture::sink(const char* line, std::size_t length, void* user) {
    // user is the LogCapture registered in the constructor. Each line is stored by its given
    // length, so it does not need a terminator.
    static_cast<LogCapture*>(user)->m_lines.emplace_back(line, length);
}

std::string LogCapture::text() const {
    std::string all;
    // Lines are joined exactly as logged, with no separator added.
    for (const auto& line : m_lines) all += line;
    return all;
}

bool LogCapture::contains(const std::string& fragment) const {
    return text().find(fragment) != std::string::npos;
}

// QUOPS_SOURCE_DIR is set by the build.
std::filesystem::path dataDir() { return std::filesystem::path(QUOPS_SOURCE_DIR) / "data"; }

} // namespace testsupport
