// Basic handle and parameter types shared by every layer.
// A window handle is a small integer issued by the window registry; 0 means none.
// Message parameters are pointer-sized so that a record pointer fits; the 16-bit
// halves of the 32-bit value are reached with low16/high16.
#pragma once

#include <cstdint>

namespace platform {

using Hwnd = std::uint32_t;
using MParam = std::uintptr_t;
using MResult = std::uintptr_t;

constexpr std::uint16_t low16(MParam v)
{
    return static_cast<std::uint16_t>(v & 0xFFFFu);
}
constexpr std::uint16_t high16(MParam v)
{
    return static_cast<std::uint16_t>((v >> 16) & 0xFFFFu);
}
constexpr MParam makeLong(std::uint16_t low, std::uint16_t high)
{
    return static_cast<MParam>(static_cast<std::uint32_t>(low) | (static_cast<std::uint32_t>(high) << 16));
}
template <typename T> MParam fromPtr(T* p)
{
    return reinterpret_cast<MParam>(p);
}
template <typename T> T* toPtr(MParam v)
{
    return reinterpret_cast<T*>(v);
}

// Standard window messages used by the program's window procedures.
enum : std::uint32_t {
    WM_NULL = 0x0000,
    WM_CREATE = 0x0001,
    WM_DESTROY = 0x0002,
    WM_SIZE = 0x0007,
    WM_COMMAND = 0x0020,
    WM_CLOSE = 0x0029,
    WM_QUIT = 0x002A,
    WM_PAINT = 0x0023,
    WM_TIMER = 0x0024,
    MM_MCIPLAYLISTMESSAGE = 1284,
};

struct Message {
    std::uint32_t msg = 0;
    MParam mp1 = 0;
    MParam mp2 = 0;
};

} // namespace platform
