// Printing: where the picture lands on the page and how it looks, rendered
// back from the PDF with pdftoppm; the printer selection against a real CUPS
// queue (the Cups* tests, run by cups_print.sh with a private cupsd).
#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QListWidget>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <cstdlib>

#include "../e2e/window_fixture.h"
#include "dialogs/printing.h"
#include "modal_watcher.h"
#include "picture/printlayout.h"

namespace {

QString Temp(const QString& name)
{
    return QDir(QString::fromStdString(::testing::TempDir())).filePath(name);
}

// The PDF's first page as a grey picture, 50 dots per inch.
QImage Render(const QString& pdf)
{
    const QString base = pdf + "-page";
    QProcess::execute("pdftoppm", {"-r", "50", "-gray", "-singlefile", pdf, base});
    return QImage(base + ".pgm");
}

// The bounding box of the dark dots.
QRect DarkBox(const QImage& page)
{
    QRect box;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

// A window record with a picture of w x h dots at `greys`, the whole area
// shown, every dot `fill`.
struct Picture {
    WINDATA w;
    platform::Bitmap bm;
    Picture(int width, int height, unsigned greys, int fill)
        : bm(width, 2 * height + 1, greys > 16 ? 8 : (greys > 2 ? 4 : 1))
    {
        bm.fill(0);
        bm.fillRect(0, 0, width - 1, height, fill);
        w.hbm = &bm;
        w.usColour = static_cast<std::uint16_t>(greys);
        w.usLinepels = static_cast<std::uint16_t>(width);
        w.usMaxlines = static_cast<std::uint16_t>(height);
        w.aptlSBase = PointL{0, 1};
        w.aptlSMax = PointL{width - 1, height};
        w.aptlCSize = PointL{300, 300};
        w.fFit_Win = 1; // a finished picture
    }
    int black() const { return w.usColour - 1; }
};

class PrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        px = fax.get();
        ps = settings.get();
        SetDefaultSettings(*ps);
    }
    void TearDown() override
    {
        if (px != fax.get())
            return; // skipped before it began
        ForgetPrinter();
        px = nullptr;
        ps = nullptr;
    }
    std::unique_ptr<FAXDATA> fax = std::make_unique<FAXDATA>();
    std::unique_ptr<SAVDATA> settings = std::make_unique<SAVDATA>();
};

TEST(PrintLayout, WideAtTheTopTallAtTheLeftTinyWithoutDividingByZero)
{
    const double screen = 96 / 0.0254, printer = 1200 / 0.0254;
    const int px = 9000, py = 13000; // a portrait page
    struct Case {
        int cx, cy;
        PrintPlacement want;
    } const cases[] = {
        {400, 100, {0, 0, 9000, 2250}},                               // wider than the page: full width at the top
        {100, 400, {0, 0, 3250, 13000}},                              // taller: full height at the left
        {900, 1300, {0, 0, 9000, 13000}}, {1, 1, {0, 0, 9000, 9000}}, // one dot still has a size
        {0, 5, {0, 0, 2600, 13000}},                                  // no width: counts as one dot
        {1808, 1, {0, 0, 9000, 4}},
    };
    for (const Case& c : cases) {
        const PrintPlacement p = PlacePicture(c.cx, c.cy, screen, screen, px, py, printer, printer);
        EXPECT_EQ(p.left, c.want.left) << c.cx << "x" << c.cy;
        EXPECT_EQ(p.top, c.want.top) << c.cx << "x" << c.cy;
        EXPECT_NEAR(p.width, c.want.width, 1) << c.cx << "x" << c.cy;
        EXPECT_NEAR(p.height, c.want.height, 1) << c.cx << "x" << c.cy;
    }
    // A screen with tall dots makes the same picture taller on paper.
    const PrintPlacement tallDots = PlacePicture(400, 100, screen, screen / 2, px, py, printer, printer);
    EXPECT_NEAR(tallDots.height, 4500, 1);
}

TEST_F(PrintTest, PicturesPrintDarkOnLightWithTheirProportions)
{
    struct Case {
        const char* name;
        int width, height;
        unsigned greys;
        bool scaleControl; // Scale to window on: the window's shape
        double aspect;     // width over height on paper
        bool atTop;
    } const cases[] = {
        {"wide, black and white", 80, 20, 2, false, 4.0, true},
        {"tall, 256 greys", 20, 80, 256, false, 0.25, false},
        {"wide, 16 greys, scaled to a square window", 80, 20, 16, true, 1.0, true},
        {"tall, 64 greys, shown 1:1", 30, 60, 64, false, 0.5, false},
    };
    for (const Case& c : cases) {
        Picture pic(c.width, c.height, c.greys, 0);
        // The left half black, the right half white.
        pic.bm.fillRect(0, 1, c.width / 2 - 1, c.height, pic.black());
        pic.w.fFit_Control = c.scaleControl ? 1 : 0;
        const QString pdf = Temp(QString("print-%1.pdf").arg(&c - cases));
        ASSERT_TRUE(PrintFaxToFile(&pic.w, pdf)) << c.name;
        const QImage page = Render(pdf);
        ASSERT_FALSE(page.isNull()) << c.name;
        // The whole placement, from a fully black copy of the same picture.
        pic.bm.fillRect(0, 1, c.width - 1, c.height, pic.black());
        ASSERT_TRUE(PrintFaxToFile(&pic.w, pdf + "-full.pdf"));
        const QRect at = DarkBox(Render(pdf + "-full.pdf"));
        EXPECT_NEAR(double(at.width()) / at.height(), c.aspect, 0.06 * c.aspect) << c.name;
        if (c.atTop) {
            EXPECT_LT(at.top(), page.height() / 10) << c.name;
            EXPECT_GT(at.width(), page.width() * 8 / 10) << c.name;
        } else {
            EXPECT_LT(at.left(), page.width() / 10) << c.name;
            EXPECT_GT(at.height(), page.height() * 8 / 10) << c.name;
        }
        const int y = at.center().y();
        EXPECT_LT(qGray(page.pixel(at.left() + at.width() / 4, y)), 64) << c.name << ": black half dark";
        EXPECT_GT(qGray(page.pixel(at.left() + at.width() * 3 / 4, y)), 192) << c.name << ": white half light";
    }
}

TEST_F(PrintTest, TheFirstRowAndTheRightColumnArePrinted)
{
    Picture pic(20, 20, 2, 0);
    pic.bm.fillRect(0, 20, 19, 20, 1); // the first received row, at the top
    pic.bm.fillRect(19, 1, 19, 20, 1); // the right column
    ASSERT_TRUE(PrintFaxToFile(&pic.w, Temp("edges.pdf")));
    const QRect edges = DarkBox(Render(Temp("edges.pdf")));
    pic.bm.fillRect(0, 1, 19, 20, 1);
    ASSERT_TRUE(PrintFaxToFile(&pic.w, Temp("all.pdf")));
    const QRect all = DarkBox(Render(Temp("all.pdf")));
    // The row and the column reach the corners of the whole picture's place.
    EXPECT_NEAR(edges.top(), all.top(), 1);
    EXPECT_NEAR(edges.right(), all.right(), 1);
    EXPECT_NEAR(edges.left(), all.left(), 1);
    EXPECT_NEAR(edges.bottom(), all.bottom(), 1);
    const QImage page = Render(Temp("edges.pdf"));
    EXPECT_GT(qGray(page.pixel(all.center())), 192) << "the rest stays white";
}

TEST_F(PrintTest, ACropOfOneDotPrintsWithoutFault)
{
    Picture pic(50, 50, 256, 255);
    pic.w.aptlSBase = PointL{10, 10};
    pic.w.aptlSMax = PointL{10, 10};
    ASSERT_TRUE(PrintFaxToFile(&pic.w, Temp("dot.pdf")));
    const QRect dot = DarkBox(Render(Temp("dot.pdf")));
    EXPECT_NEAR(dot.width(), dot.height(), 2);
}

// With no print system there is no queue: the box, and no dialog.
class NoPrinterTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        if (std::getenv("KORVANEL_TEST_CUPS_OUT"))
            GTEST_SKIP() << "a print system runs";
        setenv("CUPS_SERVER", Temp("no-cupsd.sock").toLocal8Bit().constData(), 1);
        MainWindowTest::SetUp();
    }
};

TEST_F(NoPrinterTest, SaysNoPrinterInstalledAndShowsNoDialog)
{
    ModalWatcher watcher;
    menu().enable(CMD_PRINT);
    platform::post(hwndsave, platform::WM_COMMAND, CMD_PRINT, 0);
    QTRY_COMPARE(watcher.boxes.size(), std::size_t{1});
    EXPECT_EQ(watcher.boxes[0].title, "Unable to print");
    EXPECT_EQ(watcher.boxes[0].text, "No printer installed");
    EXPECT_TRUE(watcher.dialogs.empty());
    EXPECT_TRUE(menu().bar()->isEnabled());
}

// Against the private cupsd of cups_print.sh: queues "Capture" (the default)
// and "Second", each writing its jobs into its own folder.
class CupsTest : public PrintTest {
protected:
    void SetUp() override
    {
        const char* out = std::getenv("KORVANEL_TEST_CUPS_OUT");
        if (!out)
            GTEST_SKIP() << "needs the private cupsd of cups_print.sh";
        outDir = out;
        // Jobs of earlier tests are not this test's.
        for (const QString queue : {"Capture", "Second"})
            for (const QString& j : QDir(outDir + "/" + queue).entryList({"*.pdf"}, QDir::Files))
                taken << outDir + "/" + queue + "/" + j;
        PrintTest::SetUp();
    }

    // The next job of a queue: its PDF once the backend has written it.
    QString nextJob(const QString& queue)
    {
        const QDir dir(outDir + "/" + queue);
        QString pdf;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const QStringList jobs = dir.entryList({"*.pdf"}, QDir::Files, QDir::Name);
                for (const QString& j : jobs)
                    if (!taken.contains(dir.filePath(j)))
                        pdf = dir.filePath(j);
                return !pdf.isEmpty();
            },
            20000))
            << "no job arrived at " << queue.toStdString();
        taken << pdf;
        return pdf;
    }

    // Runs the printer selection: `choose` acts on dialog 900, then Print.
    bool select(Picture& pic, const std::function<void(QDialog*)>& choose)
    {
        ModalWatcher watcher;
        watcher.onDialog = [&](QDialog* d) {
            if (d->windowTitle() != "Select Printer")
                return;
            choose(d);
            d->findChild<QPushButton*>("903")->click();
        };
        return SetupPrinter(&pic.w);
    }

    QString outDir;
    QStringList taken;
};

QListWidget* ListOf(QDialog* d)
{
    return d->findChild<QListWidget*>("901");
}

TEST_F(CupsTest, TheJobArrivesAsAPdfNamedWeatherFax)
{
    Picture pic(80, 20, 2, 1);
    ASSERT_TRUE(select(pic, [](QDialog* d) {
        EXPECT_EQ(ListOf(d)->currentItem()->text(), "Capture printer") << "the default queue, by description";
        EXPECT_EQ(ListOf(d)->count(), 3) << "two queues and the PDF file";
        d->grab().save(Temp("korvanel-print.png")); // for a look
    }));
    PrintFax(&pic.w);
    const QString pdf = nextJob("Capture");
    QFile head(pdf);
    ASSERT_TRUE(head.open(QIODevice::ReadOnly));
    EXPECT_TRUE(head.read(5) == "%PDF-");
    QFile title(QFileInfo(pdf).path() + "/" + QFileInfo(pdf).completeBaseName() + ".title");
    ASSERT_TRUE(title.open(QIODevice::ReadOnly));
    EXPECT_EQ(title.readAll().trimmed(), "Weather Fax");
    const QImage page = Render(pdf);
    const QRect at = DarkBox(page);
    EXPECT_LT(at.top(), page.height() / 10) << "a wide picture sits at the top";
    EXPECT_NEAR(double(at.width()) / at.height(), 4.0, 0.25);
}

TEST_F(CupsTest, JobPropertiesComeBackForTheirQueueOnly)
{
    Picture pic(20, 80, 256, 255);
    // Capture in landscape, chosen in its job properties.
    ASSERT_TRUE(select(pic, [](QDialog* d) {
        ModalWatcher properties;
        properties.onDialog = [](QDialog* p) {
            auto* landscape = p->findChild<QRadioButton*>("landscape");
            ASSERT_TRUE(landscape);
            landscape->click();
            p->accept();
        };
        d->findChild<QPushButton*>("904")->click();
        ASSERT_EQ(properties.dialogs.size(), 1u);
        EXPECT_EQ(properties.dialogs[0], "Job Properties");
    }));
    PrintFax(&pic.w);
    QImage page = Render(nextJob("Capture"));
    EXPECT_GT(page.width(), page.height()) << "landscape";
    EXPECT_EQ(QString(px->szPreferredQueue), "Capture");

    // Chosen again: its properties are back.
    ASSERT_TRUE(select(pic, [](QDialog* d) { EXPECT_EQ(ListOf(d)->currentRow(), 0); }));
    PrintFax(&pic.w);
    page = Render(nextJob("Capture"));
    EXPECT_GT(page.width(), page.height()) << "landscape again";
    const QRect at = DarkBox(page);
    EXPECT_LT(at.left(), page.width() / 10) << "a tall picture sits at the left";

    // Another queue prints with its own.
    ASSERT_TRUE(select(pic, [](QDialog* d) { ListOf(d)->setCurrentRow(1); }));
    PrintFax(&pic.w);
    page = Render(nextJob("Second"));
    EXPECT_LT(page.width(), page.height()) << "portrait";
}

TEST_F(CupsTest, CancelPrintsNothing)
{
    Picture pic(20, 20, 2, 1);
    ModalWatcher watcher;
    watcher.onDialog = [](QDialog* d) { d->findChild<QPushButton*>("905")->click(); };
    EXPECT_FALSE(SetupPrinter(&pic.w));
    EXPECT_EQ(QString(px->szPreferredQueue), "");
}

} // namespace
