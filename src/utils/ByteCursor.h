#pragma once
// Bounds-checked little-endian reader over bytes already in memory. Every
// read yields the whole field or fails without moving, remembering the name
// of the field that did not fit so the caller can say what was wrong with the
// file. Nothing is ever read past the end of the bytes.

#include <cstddef>
#include <cstdint>
#include <span>

class ByteCursor {
public:
    ByteCursor() = default;
    explicit ByteCursor(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}
    ByteCursor(const std::uint8_t* data, std::size_t size) : m_bytes(data, size) {}

    bool u8(std::uint8_t& value, const char* field);
    bool u16(std::uint16_t& value, const char* field);
    bool u32(std::uint32_t& value, const char* field);
    bool s32(std::int32_t& value, const char* field);
    bool f32(float& value, const char* field);
    // `count` floats in a row; all or none.
    bool floats(float* out, std::size_t count, const char* field);
    // Exactly `count` bytes, copied out; all or none.
    bool bytes(std::uint8_t* out, std::size_t count, const char* field);
    // Up to `count` bytes from the current position (fewer at the end); the
    // cursor moves past what was handed out. Never fails.
    std::size_t take(std::size_t count, const std::uint8_t*& data);
    bool skip(std::size_t count, const char* field);

    std::size_t position() const { return m_pos; }
    std::size_t remaining() const { return m_bytes.size() - m_pos; }
    // Name of the field that failed last ("" while none has).
    const char* failedField() const { return m_failedField; }

private:
    bool need(std::size_t count, const char* field);

    std::span<const std::uint8_t> m_bytes;
    std::size_t m_pos = 0;
    const char* m_failedField = "";
};
