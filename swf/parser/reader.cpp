#include "parser/reader.h"

#include <bit>
#include <cstring>

namespace tavrin::swf {

std::uint8_t Reader::u8() {
    align();
    if (failed_ || pos_ >= data_.size()) {
        failed_ = true;
        return 0;
    }
    return data_[pos_++];
}

std::uint16_t Reader::u16() {
    std::uint16_t lo = u8();
    return static_cast<std::uint16_t>(lo | (u8() << 8));
}

std::uint32_t Reader::u32() {
    std::uint32_t lo = u16();
    return lo | (static_cast<std::uint32_t>(u16()) << 16);
}

float Reader::f32() { return std::bit_cast<float>(u32()); }

double Reader::f64_swapped() {
    std::uint64_t hi = u32();
    std::uint64_t lo = u32();
    return std::bit_cast<double>((hi << 32) | lo);
}

double Reader::fixed8() { return s16() / 256.0; }

std::string Reader::cstring() {
    align();
    std::string s;
    while (!failed_) {
        if (pos_ >= data_.size()) {
            failed_ = true;
            break;
        }
        char c = static_cast<char>(data_[pos_++]);
        if (c == 0) break;
        s.push_back(c);
    }
    return s;
}

std::span<const std::uint8_t> Reader::bytes(std::size_t n) {
    align();
    if (failed_ || n > data_.size() - pos_) {
        failed_ = true;
        return {};
    }
    auto out = data_.subspan(pos_, n);
    pos_ += n;
    return out;
}

std::uint32_t Reader::ubits(unsigned n) {
    std::uint32_t v = 0;
    for (unsigned i = 0; i < n; ++i) {
        if (bit_count_ == 0) {
            if (failed_ || pos_ >= data_.size()) {
                failed_ = true;
                return 0;
            }
            bit_buf_ = data_[pos_++];
            bit_count_ = 8;
        }
        --bit_count_;
        v = (v << 1) | ((bit_buf_ >> bit_count_) & 1u);
    }
    return v;
}

std::int32_t Reader::sbits(unsigned n) {
    if (n == 0) return 0;
    std::uint32_t v = ubits(n);
    if (n < 32 && (v & (1u << (n - 1)))) v |= ~0u << n;
    return static_cast<std::int32_t>(v);
}

}  // namespace tavrin::swf
