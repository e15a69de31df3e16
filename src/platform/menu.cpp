#include "platform/menu.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace platform {

QString Menu::qtText(const char* text)
{
    QString s = QString::fromLatin1(text);
    s.replace('&', "&&");
    s.replace('~', '&');
    return s;
}

Menu::Menu(QMenuBar* bar, const MenuTable& table, std::function<void(std::uint32_t)> onCommand) : bar_(bar)
{
    QMenu* current = nullptr;
    for (const MenuItem& it : table) {
        switch (it.kind) {
        case MenuItem::Submenu: {
            current = bar_->addMenu(qtText(it.text));
            QAction* title = current->menuAction();
            current->setEnabled(!it.disabled); // see enable()
            title->setEnabled(!it.disabled);
            if (it.id != 0)
                submenus_[it.id] = title;
            break;
        }
        case MenuItem::Separator:
            if (current)
                current->addSeparator();
            break;
        case MenuItem::Item: {
            if (!current)
                break;
            QAction* a = current->addAction(qtText(it.text));
            a->setEnabled(!it.disabled);
            // Plain commands show no check box, so they do not look like toggles.
            a->setCheckable(it.toggle);
            if (it.accel) {
                a->setShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_A + (it.accel - 'A'))));
                a->setShortcutContext(Qt::WindowShortcut);
            }
            const std::uint32_t id = it.id;
            QObject::connect(a, &QAction::triggered, this, [onCommand, id, a] {
                // Checking is the program's business, not the click's.
                if (a->isCheckable())
                    a->setChecked(!a->isChecked());
                onCommand(id);
            });
            items_[id] = a;
            break;
        }
        case MenuItem::End: current = nullptr; break;
        }
    }
}

QAction* Menu::action(std::uint32_t id) const
{
    if (auto s = submenus_.find(id); s != submenus_.end())
        return s->second;
    if (auto i = items_.find(id); i != items_.end())
        return i->second;
    return nullptr;
}

std::uint32_t Menu::commandOf(const QAction* a) const
{
    for (const auto& [id, item] : items_)
        if (item == a)
            return id;
    for (const auto& [id, title] : submenus_)
        if (title == a)
            return id;
    return 0;
}

bool Menu::has(std::uint32_t id) const
{
    return action(id) != nullptr;
}

void Menu::enable(std::uint32_t id, bool on)
{
    QAction* a = action(id);
    if (!a)
        return;
    // A submenu's title follows its menu widget, which a disabled bar
    // disables with it and enabling the bar enables again, unless the menu
    // itself was disabled.
    if (QMenu* m = a->menu())
        m->setEnabled(on);
    a->setEnabled(on);
}

void Menu::check(std::uint32_t id, bool on)
{
    QAction* a = action(id);
    if (!a)
        return;
    if (on)
        a->setCheckable(true);
    a->setChecked(on);
}

void Menu::setText(std::uint32_t id, const char* text)
{
    if (QAction* a = action(id))
        a->setText(qtText(text));
}

bool Menu::isEnabled(std::uint32_t id) const
{
    QAction* a = action(id);
    return a && a->isEnabled();
}

bool Menu::isChecked(std::uint32_t id) const
{
    QAction* a = action(id);
    return a && a->isChecked();
}

QString Menu::text(std::uint32_t id) const
{
    QAction* a = action(id);
    return a ? a->text() : QString();
}

} // namespace platform
