#pragma once
// What the layout reader's parts share: the error of a bad layout and the
// conversion of property values from their text.
#include <QMetaProperty>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

#include "platform/ui/Layout.h"

namespace qm::layout {

// Raises Exception "Layout <source>, line <n>: <what>".
[[noreturn]] void fail(const QString &source, int line, const QString &what);

// "a", "b", "c"; nullopt when not a well-formed list of quoted texts.
std::optional<QStringList> quotedList(const QString &v);
// The value of property `p` written as `v`; invalid when `v` does not fit.
QVariant convert(const QMetaProperty &p, const QString &v);
std::optional<Align> alignFromText(const QString &v);

// BorderStyle or BorderIcons of a dialog root, kept for applyFormBorder;
// false when `p` is neither. Raises on a value it does not know.
bool readFormBorder(QObject *root, const LayoutProperty &p, const QString &source);
// Once every layout of the root is read: a root that asked for a dialog
// border gets it, fixed at the size its layouts left it.
void applyFormBorder(QObject *root);

}  // namespace qm::layout
