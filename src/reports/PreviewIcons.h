#pragma once

#include <QIcon>

namespace reports {

// The pictures of the preview's speed buttons, drawn here rather than shipped as files: simple
// shapes in the colors of the main window's icons.
enum class PreviewIcon {
    ZoomIn,
    ZoomOut,
    ZoomPageWidth,
    ZoomWholePage,
    PrevPage,
    NextPage,
    Print,
    Done
};

QIcon MakePreviewIcon(PreviewIcon icon);

} // namespace reports
