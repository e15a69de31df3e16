// Where a printed picture goes on the page: as large as the page allows while
// it keeps the proportions it has on the screen. A picture wider than the
// page (in millimetres, width over height) fills the page's width at its top;
// any other fills the page's height at its left edge.
#pragma once

struct PrintPlacement {
    int left = 0, top = 0; // printer dots from the printable area's top-left
    int width = 0, height = 0;
};

// cx, cy: the size to print in screen dots; dx, dy: the screen's dots per
// metre; px, py: the printable area in printer dots; qx, qy: the printer's
// dots per metre. A size below one dot counts as one dot.
PrintPlacement PlacePicture(int cx, int cy, double dx, double dy, int px, int py, double qx, double qy);
