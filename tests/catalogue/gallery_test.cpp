// The gallery's pages: names from a schedule are shown as text, never as
// markup; a picture that cannot be read is left out and said; a rejected
// picture has its page but no place on the index.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "catalogue/gallery.h"
#include "picture/greypng.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const std::string& path)
{
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Gallery, ShowsNamesAsTextAndLeavesOutWhatCannotBeRead)
{
    char tmpl[] = "/tmp/korvanel-gallery-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    fs::create_directory(dir + "/rejected");
    GreyImage chart{40, 30, std::vector<std::uint8_t>(1200, 255)};
    const auto png = EncodeGreyPng(chart);
    for (const char* name : {"/good chart.png", "/rejected/noise.png"})
        std::ofstream(dir + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    std::ofstream(dir + "/broken.BMP") << "BM not really";

    catalogue::Entry good, rejected, broken;
    good.path = "good chart.png";
    good.start = "2026-12-16T04:10:00Z";
    good.station = "<script>alert(1)</script>";
    good.title = "Surface & \"fronts\"";
    good.json = R"({"snr_rows": {"every": 8, "db": [20, 2.5, 18]}})";
    rejected.path = "rejected/noise.png";
    rejected.start = "2026-12-16T05:00:00Z";
    rejected.rejected = true;
    rejected.json = R"({"rejected": {"reason": "scored 16 < 40"}})";
    broken.path = "broken.BMP";
    broken.start = "2026-12-16T06:00:00Z";
    catalogue::GalleryReport report;
    std::string error;
    ASSERT_TRUE(catalogue::WriteGallery(dir, {good, rejected, broken}, report, error)) << error;

    EXPECT_EQ(report.pages, 2u);
    ASSERT_EQ(report.problems.size(), 1u);
    EXPECT_NE(report.problems[0].find("broken.BMP"), std::string::npos);
    const std::string index = Read(dir + "/gallery/index.html");
    EXPECT_EQ(index.find("<script>alert"), std::string::npos);
    EXPECT_NE(index.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(index.find("Surface &amp; &quot;fronts&quot;"), std::string::npos);
    EXPECT_NE(index.find("pages/good-chart-png.html"), std::string::npos);
    EXPECT_EQ(index.find("noise"), std::string::npos);
    EXPECT_NE(Read(dir + "/gallery/rejected.html").find("pages/rejected-noise-png.html"), std::string::npos);
    // A PNG picture is shown from the folder itself, its name as a URL.
    const std::string page = Read(dir + "/gallery/pages/good-chart-png.html");
    EXPECT_NE(page.find("src=\"../../good%20chart.png\""), std::string::npos);
    EXPECT_NE(page.find("<polyline"), std::string::npos);
    EXPECT_NE(Read(dir + "/gallery/pages/rejected-noise-png.html").find("scored 16 &lt; 40"), std::string::npos);
    fs::remove_all(dir);
}

} // namespace
