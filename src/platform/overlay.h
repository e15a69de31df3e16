// Feedback figures over a window's client in place of invert-mode drawing:
// toggling a figure that is shown removes it, toggling one that is not shows
// it, so drawing the same figure twice leaves nothing. The figures are painted
// inverting what lies beneath, after the window's own painting.
#pragma once

#include <QPoint>
#include <vector>

class QPainter;
class QWidget;

namespace platform {

class XorOverlay {
public:
    enum class Kind { Line, Box };
    struct Figure {
        Kind kind;
        QPoint a, b; // program coordinates: y upwards from the client's bottom row
        bool operator==(const Figure&) const = default;
    };

    // Shows or removes a figure and repaints the place it covers.
    void toggle(QWidget* client, const Figure& f);
    void paint(QPainter& painter, int clientHeight) const;
    const std::vector<Figure>& figures() const { return figures_; }

private:
    std::vector<Figure> figures_;
};

} // namespace platform
