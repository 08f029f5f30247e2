#include "utils/ByteWriter.h"

#include <bit>
#include <cstring>

void ByteWriter::u16(std::uint16_t value) {
    m_bytes.push_back(static_cast<std::uint8_t>(value));
    m_bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

void ByteWriter::u32(std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) m_bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

void ByteWriter::f32(float value) { u32(std::bit_cast<std::uint32_t>(value)); }

void ByteWriter::floats(const float* values, std::size_t count) {
    m_bytes.reserve(m_bytes.size() + count * 4);
    for (std::size_t i = 0; i < count; ++i) f32(values[i]);
}

void ByteWriter::bytes(const void* data, std::size_t count) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), p, p + count);
}

void ByteWriter::text(const char* characters) { bytes(characters, std::strlen(characters)); }
