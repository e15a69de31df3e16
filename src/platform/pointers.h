// The two tool pointers of picture windows, drawn here: 32 x 32 dots.
//   skew:  a circle with the word SKEW, hot spot at its centre (15, 15)
//   align: a vertical bar at the right, an arrow pointing at it and the word
//          CLICK, hot spot on the bar (28, 11)
// Hot spots are counted from the top-left corner of the image.
#pragma once

#include <QCursor>

namespace platform {

const QCursor& skewPointer();
const QCursor& alignPointer();

} // namespace platform
