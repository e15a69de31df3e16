// Pictures whose save was cut off (the program killed while writing): a
// temporary file in the picture folder that holds a complete, readable
// picture is given the name it was to have, or "FAX recovered on
// YYYY-MM-DD at HH-MM.BMP" (its last change) when that is not known; an
// unreadable fragment is removed once it is a minute old. A complete
// description (.json) cut off the same way gets its name too; a recovered
// picture without one gets one made from the picture. Each picture
// recovered, or whose description was, is given on standard output as a
// saved picture is. A file still being written (locked by its writer) is
// left alone.
#pragma once

#include <string>
#include <vector>

struct RecoveryReport {
    std::vector<std::string> recovered; // the names the pictures were given
    int removed = 0;                    // fragments removed
};

RecoveryReport RecoverInterruptedSaves(const std::string& dir);

// "Recovered 2 pictures cut off by an earlier end of the program in DIR:
// NAME, NAME"; empty when nothing was recovered.
std::string DescribeRecovery(const RecoveryReport& report, const std::string& dir);
