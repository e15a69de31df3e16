#include "reception/playlist.h"

void BuildPlaylist(FAXDATA& x)
{
    for (int i = 0; i < kBuffers; ++i) {
        PlaylistInstruction& data = x.aplayList[2 * i];
        data.ulCommand = PL_DATA;
        data.ulOperandOne = reinterpret_cast<std::uintptr_t>(x.achDataBuffer[i]);
        data.ulOperandTwo = kBufferBytes;
        data.ulOperandThree = 0;
        PlaylistInstruction& message = x.aplayList[2 * i + 1];
        message.ulCommand = PL_MESSAGE;
        message.ulOperandOne = 0;
        message.ulOperandTwo = static_cast<std::uint32_t>(i);
        message.ulOperandThree = 0;
    }
    PlaylistInstruction& branch = x.aplayList[kBranchInstruction];
    branch.ulCommand = PL_BRANCH;
    branch.ulOperandOne = 0;
    branch.ulOperandTwo = kBranchEnd;
    branch.ulOperandThree = 0;
    PlaylistInstruction& exit = x.aplayList[41];
    exit.ulCommand = PL_EXIT;
    exit.ulOperandOne = 0;
    exit.ulOperandTwo = 0;
    exit.ulOperandThree = 0;
}

void SetPlaylistLoop(FAXDATA& x, std::uint32_t target)
{
    x.aplayList[kBranchInstruction].ulOperandTwo.store(target);
}
