#pragma once
// Form controls of a viewed page as real Qt widgets on the viewer's drawing
// surface: line edits, push buttons, check boxes, radio buttons (each in a
// small panel, never auto-exclusive: the form groups them by NAME), list
// boxes, drop-down lists and memos.
#include <QWidget>
#include <memory>

#include "html/host/ViewerHost.h"

namespace qm {

// A new widget of the kind, a hidden child of the surface.
std::unique_ptr<FormWidget> makeQtFormWidget(FormWidgetKind kind, QWidget *surface);

// What a widget of the kind adds around its client area: the frame, and the
// scroll bars asked to show always.
QSize qtFormWidgetFrame(FormWidgetKind kind, bool horizontalBar, bool verticalBar);

// The widget a handle made by makeQtFormWidget stands for (the panel of a
// radio button), for tests and for the control's placement.
QWidget *qtWidgetOf(FormWidget &widget);
// The widget that takes the focus and the clicks (the radio button itself).
QWidget *qtFocusWidgetOf(FormWidget &widget);

}  // namespace qm
