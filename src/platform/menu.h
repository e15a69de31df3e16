// Menu bars and accelerators built from tables. A tilde marks the mnemonic,
// a tab separates the accelerator text. Item attributes are changed by
// command id, searching submenus.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;

namespace platform {

struct MenuItem {
    enum Kind { Item, Separator, Submenu, End };
    Kind kind = Item;
    std::uint32_t id = 0;  // command value; for a submenu its id, or 0
    const char* text = ""; // as stored: "~Open\tCtl-O"
    bool disabled = false; // attribute at creation
    char accel = 0;        // Ctrl + this letter, or 0
    bool toggle = false;   // the program checks and unchecks it: it shows a check box
};
using MenuTable = std::vector<MenuItem>;

class Menu : public QObject {
    Q_OBJECT
public:
    // Builds the bar; a chosen item calls onCommand(id).
    Menu(QMenuBar* bar, const MenuTable& table, std::function<void(std::uint32_t)> onCommand);

    // A submenu title keeps its state when the whole bar is disabled and
    // enabled again (the busy state of a background job).
    void enable(std::uint32_t id, bool on = true);
    void disable(std::uint32_t id) { enable(id, false); }
    void check(std::uint32_t id, bool on = true);
    void uncheck(std::uint32_t id) { check(id, false); }
    void setText(std::uint32_t id, const char* text);
    bool isEnabled(std::uint32_t id) const;
    bool isChecked(std::uint32_t id) const;
    QString text(std::uint32_t id) const;
    bool has(std::uint32_t id) const;
    QMenuBar* bar() const { return bar_; }
    // The item or submenu title of a command, nullptr when there is none.
    QAction* actionFor(std::uint32_t id) const { return action(id); }
    // The command of an item or submenu title, 0 when it has none.
    std::uint32_t commandOf(const QAction* a) const;

    // "~Open\tCtl-O" → "&Open\tCtl-O"
    static QString qtText(const char* text);

private:
    QAction* action(std::uint32_t id) const;
    QMenuBar* bar_;
    std::map<std::uint32_t, QAction*> submenus_; // submenu titles by id
    std::map<std::uint32_t, QAction*> items_;
};

} // namespace platform
