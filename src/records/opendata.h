// A window's slide show: the record OPENDATA with its list of FILEDATA
// entries, one per picture file chosen in the open dialog, in list order.
// Created by the open dialog (or a drop of files), released by the next
// Open, by New and when the window closes.
#pragma once

#include <cstdint>
#include <vector>

struct FILEDATA {
    char szFName[256] = {};    // file name within the window's szShowPath
    std::uint32_t bDelete = 0; // the file was deleted during the show
};

struct OPENDATA {
    std::uint32_t ulCount = 0;   // files in the list, at least 1
    std::uint32_t ulPoint = 0;   // position reached, from 1; 0 before the first step
    std::uint16_t usTime = 0;    // seconds a picture stays
    std::uint16_t usSeconds = 0; // timer ticks still to wait before the next step
    std::uint32_t fPause = 0;
    std::uint32_t fForward = 1;
    // Position of the picture actually on show, 0 none. It differs from
    // ulPoint while a deleted entry is being passed over.
    std::uint32_t ulShown = 0;
    std::vector<FILEDATA> afd; // ulCount entries
};
