#pragma once
// Little-endian writer that appends fields to a byte buffer: the one encoder
// of every binary file the game and its tools write (bitmaps, mesh records,
// wave files).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ByteWriter {
public:
    void u8(std::uint8_t value) { m_bytes.push_back(value); }
    void u16(std::uint16_t value);
    void u32(std::uint32_t value);
    void s16(std::int16_t value) { u16(static_cast<std::uint16_t>(value)); }
    void s32(std::int32_t value) { u32(static_cast<std::uint32_t>(value)); }
    void f32(float value);
    void floats(const float* values, std::size_t count);
    void bytes(const void* data, std::size_t count);
    void text(const char* characters);  // without its terminator
    void zeros(std::size_t count) { m_bytes.insert(m_bytes.end(), count, 0); }

    const std::vector<std::uint8_t>& data() const { return m_bytes; }
    std::vector<std::uint8_t>& data() { return m_bytes; }
    std::size_t size() const { return m_bytes.size(); }
    void reserve(std::size_t count) { m_bytes.reserve(count); }
    std::string str() const { return std::string(m_bytes.begin(), m_bytes.end()); }

private:
    std::vector<std::uint8_t> m_bytes;
};
