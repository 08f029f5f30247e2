/*
 * Appends each value to the byte vector low byte first, so the output is little-endian on any
 * host. Floats go out as their raw 32-bit patterns through u32, and the bulk helpers grow the
 * vector once and then fill the new tail.
 */
#include "utils/ByteWriter.h"

#include <bit>
#include <cstring>

void ByteWriter::u16(std::uint16_t value) {
    m_bytes.push_back(static_cast<std::uint8_t>(value));
    m_bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

void ByteWriter::u32(std::uint32_t value) {
    // Shifts 0, 8, 16 and 24 take the bytes from low to high: 0x11223344 appends 44 33 22 11.
    for (int shift = 0; shift < 32; shift += 8) m_bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

void ByteWriter::f32(float value) { u32(std::bit_cast<std::uint32_t>(value)); }

void ByteWriter::floats(const float* values, std::size_t count) {
    const std::size_t at = m_bytes.size();
    // resize grows geometrically, as push_back does (an exact reserve per call
    // would copy the whole buffer every time).
    m_bytes.resize(at + count * 4);
    std::uint8_t* out = m_bytes.data() + at;
    // On a little-endian host a float's bytes in memory are already in file order, so one memcpy
    // replaces the per-value loop.
    if constexpr (std::endian::native == std::endian::little) {
        // The guard keeps memcpy from ever being called with count 0, where `values` may be null;
        // that call is undefined even with size 0.
        if (count > 0) std::memcpy(out, values, count * 4);
    } else {
        for (std::size_t i = 0; i < count; ++i, out += 4) {
            const std::uint32_t bits = std::bit_cast<std::uint32_t>(values[i]);
            for (int k = 0; k < 4; ++k) out[k] = static_cast<std::uint8_t>(bits >> (8 * k));
        }
    }
}

void ByteWriter::bytes(const void* data, std::size_t count) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), p, p + count);
}

void ByteWriter::text(const char* characters) { bytes(characters, std::strlen(characters)); }
