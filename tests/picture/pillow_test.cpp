// An independent reader agrees: Pillow opens the files with the same greys.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/wait.h>

#include "picture/bmpformat.h"
#include "picture_fixtures.h"

namespace {

using namespace picture_test;

// Runs the check script with the first Python that has Pillow; -1 when none.
int RunCheck(const std::string& args)
{
    for (const char* python : {"/usr/bin/python3", "python3"}) {
        const std::string cmd = std::string(python) + " " + PILLOW_SCRIPT + " " + args + " 2>&1";
        const int rc = std::system(cmd.c_str());
        if (rc != -1 && WIFEXITED(rc) && WEXITSTATUS(rc) != 77 && WEXITSTATUS(rc) != 127)
            return WEXITSTATUS(rc);
    }
    return -1;
}

TEST(Pillow, ReadsTheSameGreys)
{
    struct Case {
        unsigned n;
        bool compress;
        const char* flag;
    } cases[] = {{2, false, ""},   {16, false, ""}, {64, false, ""}, {128, false, ""}, {236, false, ""},
                 {256, false, ""}, {16, true, ""},  {256, true, ""}, {2, true, "--mh"}};
    ScratchDir dir;
    for (const Case& c : cases) {
        const int width = 1001, height = 17;
        PictureWindow pic(width, height, c.n);
        const auto file = EncodeBmpFile(*pic.w.hbm, PointL{0, 1}, PointL{width - 1, height}, c.n, c.compress);
        const std::string name = dir.file("p" + std::to_string(c.n) + (c.compress ? "c" : "") + ".bmp");
        std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
        std::string expected;
        for (int y = height; y >= 1; --y)
            for (int x = 0; x < width; ++x)
                expected += static_cast<char>(GreyLevel(static_cast<unsigned>(pic.w.hbm->pixel(x, y)), c.n));
        std::ofstream(name + ".grey", std::ios::binary) << expected;

        const int rc = RunCheck(name + " " + name + ".grey " + std::to_string(width) + " " + std::to_string(height) +
                                " " + c.flag);
        if (rc == -1)
            GTEST_SKIP() << "python3 with Pillow is not installed";
        EXPECT_EQ(rc, 0) << c.n << (c.compress ? " compressed" : "");
    }
}

} // namespace
