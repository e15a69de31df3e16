// PNG files beside bitmaps: "Save as" (and Save of a PNG on show) writes a
// name ending in ".png" as a grey PNG, and the reader shows PNG files.
#pragma once

void InstallPngCodecs();
