#pragma once
#include <QLabel>
#include <QString>

namespace qm {

// A value label takes the size of its text, as the class library's labels
// do by default, so a long value is not cut at the layout's width.
inline void setAutoSizedText(QLabel *label, const QString &text) {
  label->setText(text);
  label->adjustSize();
}

}  // namespace qm
