// The entry routine: settings, the main window, the message loop and the
// orderly end.
#pragma once

int KorvanelMain(int argc, char** argv);
