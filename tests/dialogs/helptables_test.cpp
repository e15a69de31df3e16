// The help tables and the panels they name: every panel number has a panel,
// and every link between panels leads to one.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <set>

#include "dialogs/helptables.h"
#include "records/messages.h"

namespace {

QString PanelFile(const QString& name)
{
    return QDir(KORVANEL_HELP_SOURCE).filePath(name + ".html");
}

TEST(HelpTables, WindowsMenuItemsAndControlsFindTheirPanels)
{
    struct Case {
        std::uint16_t window, id, panel;
    } const cases[] = {
        {HELP_MAIN_WINDOW, CMD_SET_PARAMETERS, 717},
        {HELP_VIEW_WINDOW, CMD_PAUSE, 721},
        {HELP_MAIN_WINDOW, CMD_PAUSE, 721},
        {HELP_MAIN_WINDOW, CMD_INITIAL_PARAMETERS, 725},
        {HELP_MAIN_WINDOW, CMD_SKEW, 759},
        {HELP_MAIN_WINDOW, CMD_STATIONS, 770},
        {HELP_VIEW_WINDOW, CMD_STATIONS, 0},
        {HELP_VIEW_WINDOW, CMD_SKEW, 0}, // the viewing window's subtable has no Skew
        {HELP_VIEW_WINDOW, CMD_NEW, 0},
        {HELP_VIEW_WINDOW, CMD_OPEN, 703},
        {HELP_PARAMETERS_DIALOG, 114, 753},
        {HELP_PARAMETERS_DIALOG, 102, 752},
        {HELP_INITIAL_DIALOG, 702, 741},
        {HELP_INITIAL_DIALOG, 705, 742},
        {HELP_OPEN_DIALOG, 304, 764},
        {HELP_OPEN_DIALOG, 101, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HelpPanelFor(c.window, c.id), c.panel) << c.window << "/" << c.id;
    EXPECT_EQ(GeneralHelpPanel(HELP_MAIN_WINDOW), 256);
    EXPECT_EQ(GeneralHelpPanel(HELP_VIEW_WINDOW), 749);
    EXPECT_EQ(GeneralHelpPanel(HELP_INITIAL_DIALOG), 740);
    EXPECT_EQ(GeneralHelpPanel(HELP_PARAMETERS_DIALOG), 750);
    EXPECT_EQ(GeneralHelpPanel(HELP_OPEN_DIALOG), 760);
    EXPECT_EQ(GeneralHelpPanel(900), 0);
}

TEST(HelpTables, EveryPanelTheTablesNameExistsAndEveryLinkLeadsToAPanel)
{
    const std::vector<std::uint16_t> panels = AllHelpPanels();
    EXPECT_EQ(panels.size(), 52u) << "general, keys, menu and control panels";
    std::set<QString> named{"contents", "using"};
    for (std::uint16_t p : panels)
        named.insert(QString::number(p));
    for (const QString& name : named)
        EXPECT_TRUE(QFile::exists(PanelFile(name))) << "no panel " << name.toStdString();

    const QRegularExpression link(R"(href="([^"]+)\")");
    std::set<QString> linked;
    for (const QString& file : QDir(KORVANEL_HELP_SOURCE).entryList({"*.html"})) {
        QFile f(QDir(KORVANEL_HELP_SOURCE).filePath(file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(f.readAll());
        EXPECT_TRUE(html.contains("<title>")) << file.toStdString();
        for (auto it = link.globalMatch(html); it.hasNext();) {
            const QString target = it.next().captured(1);
            if (target.startsWith("inform:"))
                continue;
            EXPECT_TRUE(QFile::exists(PanelFile(QFileInfo(target).completeBaseName())))
                << file.toStdString() << " links to " << target.toStdString();
            linked.insert(QFileInfo(target).completeBaseName());
        }
    }
    // The contents reach every panel the tables name.
    for (std::uint16_t p : panels)
        EXPECT_TRUE(linked.count(QString::number(p))) << "nothing links to " << p;
}

} // namespace
