// Reads a fuzzer's bytes as a stream of small numbers; past the end every read gives 0.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace gh::fuzzing {

class fuzz_input {
  public:
    fuzz_input(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool empty() const { return pos_ >= size_; }
    std::size_t remaining() const { return size_ - pos_; }

    uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }

    template <typename T> T value() {
        uint8_t raw[sizeof(T)] = {};
        for (uint8_t& b : raw)
            b = byte();
        T v;
        std::memcpy(&v, raw, sizeof v);
        return v;
    }

    // A string of up to max_length bytes, its length taken from the input.
    std::string bytes(std::size_t max_length) {
        std::size_t n = byte() % (max_length + 1);
        if (n > remaining()) n = remaining();
        std::string s(reinterpret_cast<const char*>(data_ + pos_), n);
        pos_ += n;
        return s;
    }

    std::string rest() {
        std::string s(reinterpret_cast<const char*>(data_ + pos_), remaining());
        pos_ = size_;
        return s;
    }

  private:
    const uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// Stops the run where the fuzzer can see it.
#define GH_FUZZ_CHECK(condition)                                                                   \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__);    \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

} // namespace gh::fuzzing
