/*
 * Reads little-endian values from a byte buffer at a moving position. Every reader except take
 * first checks, through need or an equal test, that enough bytes remain. On a shortage it stores
 * the field's name in m_failedField, leaves the position unchanged and returns false. take alone
 * gives a partial read, returning how many bytes it could provide.
 */
#include "utils/ByteCursor.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// p[0] is the lowest byte: bytes 01 02 03 04 give 0x04030201.
std::uint32_t decodeU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

} // namespace

bool ByteCursor::need(std::size_t count, const char* field) {
    if (remaining() < count) {
        m_failedField = field;
        return false;
    }
    return true;
}

bool ByteCursor::u8(std::uint8_t& value, const char* field) {
    if (!need(1, field)) return false;
    value = m_bytes[m_pos++];
    return true;
}

bool ByteCursor::u16(std::uint16_t& value, const char* field) {
    if (!need(2, field)) return false;
    // The bytes promote to int before the shift, so the high byte is not lost.
    value = static_cast<std::uint16_t>(m_bytes[m_pos] | (m_bytes[m_pos + 1] << 8));
    m_pos += 2;
    return true;
}

bool ByteCursor::u32(std::uint32_t& value, const char* field) {
    if (!need(4, field)) return false;
    value = decodeU32(m_bytes.data() + m_pos);
    m_pos += 4;
    return true;
}

bool ByteCursor::s32(std::int32_t& value, const char* field) {
    std::uint32_t raw = 0;
    if (!u32(raw, field)) return false;
    // The bit pattern is kept: 0xFFFFFFFF gives -1.
    value = static_cast<std::int32_t>(raw);
    return true;
}

bool ByteCursor::f32(float& value, const char* field) {
    std::uint32_t raw = 0;
    if (!u32(raw, field)) return false;
    // The bits are reinterpreted as an IEEE float, with no numeric conversion.
    value = std::bit_cast<float>(raw);
    return true;
}

bool ByteCursor::floats(float* out, std::size_t count, const char* field) {
    // Dividing the remaining bytes, rather than multiplying count by 4, keeps a huge count from
    // overflowing the test.
    if (count > remaining() / 4) {
        m_failedField = field;
        return false;
    }
    const std::uint8_t* p = m_bytes.data() + m_pos;
    // On a little-endian host the buffer's layout already matches, so one copy does it; elsewhere
    // each value is decoded.
    if constexpr (std::endian::native == std::endian::little) {
        if (count > 0) std::memcpy(out, p, count * 4);
    } else {
        for (std::size_t i = 0; i < count; ++i, p += 4) out[i] = std::bit_cast<float>(decodeU32(p));
    }
    m_pos += count * 4;
    return true;
}

bool ByteCursor::bytes(std::uint8_t* out, std::size_t count, const char* field) {
    if (!need(count, field)) return false;
    if (count > 0) std::memcpy(out, m_bytes.data() + m_pos, count);
    m_pos += count;
    return true;
}

std::size_t ByteCursor::take(std::size_t count, const std::uint8_t*& data) {
    // A short buffer gives fewer bytes without recording a failure; data points at the current
    // position even when none remain.
    const std::size_t available = std::min(count, remaining());
    data = m_bytes.data() + m_pos;
    m_pos += available;
    return available;
}

bool ByteCursor::skip(std::size_t count, const char* field) {
    // Advances past the bytes without reading them.
    if (!need(count, field)) return false;
    m_pos += count;
    return true;
}
