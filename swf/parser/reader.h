#pragma once
// Bounds-checked little-endian reading of SWF data. Running past the end
// sets a sticky failure flag and yields zeros, so parsers check once after
// a structure instead of after every field.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace tavrin::swf {

class Reader final {
public:
    explicit Reader(std::span<const std::uint8_t> data) : data_(data) {}

    bool failed() const { return failed_; }
    std::size_t pos() const { return pos_; }
    std::size_t remaining() const { return failed_ ? 0 : data_.size() - pos_; }
    std::span<const std::uint8_t> rest() const { return data_.subspan(failed_ ? data_.size() : pos_); }

    std::uint8_t u8();
    std::uint16_t u16();
    std::uint32_t u32();
    std::int16_t s16() { return static_cast<std::int16_t>(u16()); }
    std::int32_t s32() { return static_cast<std::int32_t>(u32()); }
    float f32();
    double f64_swapped();   // AVM1 doubles: high word first
    double fixed8();        // 8.8 signed
    std::string cstring();  // NUL-terminated
    std::span<const std::uint8_t> bytes(std::size_t n);
    void skip(std::size_t n) { bytes(n); }

    // Bit fields, most significant bit first. align() drops the partial byte.
    std::uint32_t ubits(unsigned n);
    std::int32_t sbits(unsigned n);
    double fbits(unsigned n) { return sbits(n) / 65536.0; }
    bool flag() { return ubits(1) != 0; }
    void align() { bit_count_ = 0; }

    void fail() { failed_ = true; }

private:
    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
    std::uint8_t bit_buf_ = 0;
    unsigned bit_count_ = 0;
    bool failed_ = false;
};

}  // namespace tavrin::swf
