#pragma once

#include <atomic>
#include <cstdint>
#include <random>

namespace tarvek {

// The number in a temporary file's name. Random once per process, then counted: asking
// the random device for every file costs more than the rest of a small file's checks.
// Creating the file exclusively guards against a name that is taken all the same.
inline std::uint64_t NextTempNumber()
{
    static std::atomic<std::uint64_t> nNext{[] {
        std::random_device random;
        return (std::uint64_t{random()} << 32) | random();
    }()};
    return nNext.fetch_add(1, std::memory_order_relaxed);
}

} // namespace tarvek
