// The playlist a recorder runs over the audio ring: twenty buffers of 4096
// bytes, each filled by a data instruction and reported by a message
// instruction, then a branch that keeps the recording going or lets it run
// into the exit.
#pragma once

#include <atomic>
#include <cstdint>

constexpr int kBuffers = 20;       // audio buffers in the ring
constexpr int kBufferBytes = 4096; // bytes per audio buffer
constexpr int kPlaylistSize = 42;  // 2 per buffer, a branch and an exit

// Playlist commands.
enum : std::uint32_t { PL_DATA = 0, PL_BRANCH = 1, PL_EXIT = 5, PL_MESSAGE = 7 };

// One playlist instruction. Operand one holds a buffer address, so it is
// pointer-sized; operand two of the branch is changed by the window thread
// while the recorder runs, so it is atomic.
struct PlaylistInstruction {
    std::uint32_t ulCommand = 0;
    std::uintptr_t ulOperandOne = 0;
    std::atomic<std::uint32_t> ulOperandTwo{0};
    std::uint32_t ulOperandThree = 0;
};

constexpr int kBranchInstruction = 40;
constexpr std::uint32_t kBranchLoop = 0; // keep recording
constexpr std::uint32_t kBranchEnd = 41; // run into the exit
