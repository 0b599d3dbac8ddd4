#pragma once

#include "engine/CByteStream.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

namespace tarvek {

// The processor a C3D file was written for, the last byte of its parameter section's
// header. It sets the byte order of every number in the file and the form of its floats:
// Intel little-endian with IEEE floats, DEC little-endian with VAX F-floats, MIPS (SGI)
// big-endian with IEEE floats. Everything above this layer sees host numbers only.
enum class EC3dProcessor : std::uint8_t { Intel = 84, Dec = 85, Mips = 86 };

inline bool IsC3dProcessor(std::uint8_t nCode)
{
    return nCode >= static_cast<std::uint8_t>(EC3dProcessor::Intel) &&
           nCode <= static_cast<std::uint8_t>(EC3dProcessor::Mips);
}

inline const char* GetProcessorName(EC3dProcessor eProcessor)
{
    switch (eProcessor) {
    case EC3dProcessor::Dec:
        return "DEC";
    case EC3dProcessor::Mips:
        return "MIPS";
    default:
        return "Intel";
    }
}

inline std::uint16_t GetU16BE(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

inline std::uint32_t GetU32BE(const std::uint8_t* p)
{
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

// A VAX F-float is two little-endian 16-bit halves, the half with the sign and exponent
// first. Put together, its bits are laid out as an IEEE single's: sign, 8 exponent bits,
// 23 fraction bits.
inline std::uint32_t GetVaxBits(const std::uint8_t* p)
{
    return (static_cast<std::uint32_t>(p[1]) << 24) | (static_cast<std::uint32_t>(p[0]) << 16) |
           (static_cast<std::uint32_t>(p[3]) << 8) | static_cast<std::uint32_t>(p[2]);
}

// The IEEE single of a VAX F-float's value, 0.1f x 2^(e - 128) = 1.f x 2^(e - 129). The
// same bits mean 1.f x 2^(e - 127) to IEEE, so the exponent drops by 2: exact for every
// exponent from 3 up. The two lowest binades become IEEE subnormals and lose one or two
// bits, rounded to nearest even. Exponent 0 is zero whatever the fraction; with the sign
// set it is what a VAX traps on (a "reserved operand"): not a number.
inline float VaxToFloat(std::uint32_t nVax)
{
    const std::uint32_t nSign = nVax & 0x80000000u;
    const std::uint32_t nExponent = (nVax >> 23) & 0xFFu;
    std::uint32_t nBits = 0;
    if (nExponent > 2) {
        nBits = nVax - (2u << 23);
    } else if (nExponent == 0) {
        if (nSign != 0)
            return std::numeric_limits<float>::quiet_NaN();
    } else {
        const std::uint32_t nShift = 3 - nExponent;
        const std::uint32_t nMantissa = 0x800000u | (nVax & 0x7FFFFFu);
        std::uint32_t nFraction = nMantissa >> nShift;
        const std::uint32_t nRest = nMantissa & ((1u << nShift) - 1);
        const std::uint32_t nHalf = 1u << (nShift - 1);
        if (nRest > nHalf || (nRest == nHalf && (nFraction & 1u) != 0))
            ++nFraction;
        nBits = nSign | nFraction;
    }
    return std::bit_cast<float>(nBits);
}

// Loads of the data section's values, inlined into its decoding loops. Where the host is
// little-endian the Intel and DEC integers and the Intel floats are loaded whole, which
// lets the compiler turn those loops into vector code.
inline std::uint16_t LoadU16LE(const std::uint8_t* p)
{
    if constexpr (std::endian::native == std::endian::little) {
        std::uint16_t n;
        std::memcpy(&n, p, sizeof n);
        return n;
    } else {
        return GetU16(p);
    }
}

inline float LoadFloatLE(const std::uint8_t* p)
{
    if constexpr (std::endian::native == std::endian::little) {
        float f;
        std::memcpy(&f, p, sizeof f);
        return f;
    } else {
        return GetFloat(p);
    }
}

template <EC3dProcessor eProcessor> std::uint16_t LoadC3dU16(const std::uint8_t* p)
{
    if constexpr (eProcessor == EC3dProcessor::Mips)
        return GetU16BE(p);
    else
        return LoadU16LE(p);
}

template <EC3dProcessor eProcessor> float LoadC3dFloat(const std::uint8_t* p)
{
    if constexpr (eProcessor == EC3dProcessor::Intel)
        return LoadFloatLE(p);
    else if constexpr (eProcessor == EC3dProcessor::Dec)
        return VaxToFloat(GetVaxBits(p));
    else
        return std::bit_cast<float>(GetU32BE(p));
}

// The same for numbers read one at a time (the header and the parameters), with the
// processor known only at run time.
class CC3dByteOrder {
public:
    explicit CC3dByteOrder(EC3dProcessor eProcessor = EC3dProcessor::Intel) : m_eProcessor(eProcessor) {}

    std::uint16_t U16(const std::uint8_t* p) const
    {
        return m_eProcessor == EC3dProcessor::Mips ? GetU16BE(p) : GetU16(p);
    }
    std::int16_t I16(const std::uint8_t* p) const { return static_cast<std::int16_t>(U16(p)); }
    float Float(const std::uint8_t* p) const
    {
        switch (m_eProcessor) {
        case EC3dProcessor::Dec:
            return VaxToFloat(GetVaxBits(p));
        case EC3dProcessor::Mips:
            return std::bit_cast<float>(GetU32BE(p));
        default:
            return GetFloat(p);
        }
    }

    EC3dProcessor m_eProcessor;
};

} // namespace tarvek
