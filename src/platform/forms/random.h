// Pseudo-random numbers.
#pragma once

#include <bit>
#include <cstdint>

namespace velunar::forms {

// SplitMix64. The program only ever takes the first number after a seed, and its seeds lie close
// together; this generator stirs every bit of the seed into that first number.
class Random {
 public:
  void SeedRandom(float seed) { state_ = std::bit_cast<std::uint32_t>(seed); }

  // At least 0 and less than 1.
  float NextRandom() {
    state_ += 0x9E3779B97F4A7C15;
    std::uint64_t bits = state_;
    bits = (bits ^ (bits >> 30)) * 0xBF58476D1CE4E5B9;
    bits = (bits ^ (bits >> 27)) * 0x94D049BB133111EB;
    bits ^= bits >> 31;
    // A float holds 24 bits exactly. Any more could round up to 1.
    return static_cast<float>(bits >> 40) * 0x1p-24F;
  }

 private:
  std::uint64_t state_ = 0;
};

}  // namespace velunar::forms
