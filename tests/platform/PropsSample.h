/*
 * Test fixtures for the property storage. PropsSample exposes one Qt property for each value kind
 * the storage is expected to handle, from numbers and text to enums, flags, string lists, object
 * references, URLs and a read-only value, mostly as plain public fields that tests set and read
 * directly. SampleMargins owns a SampleInner child, which gives an owned object nested two deep.
 * NestedSample owns a SampleMargins and a TCollection whose factory makes SampleColumn items.
 */
#pragma once
// An object with a property of every kind the property storage knows.
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <memory>

#include "platform/settings/Persistent.h"

namespace qm::test {

class PropsSample : public QObject {
  Q_OBJECT
  Q_PROPERTY(int Count MEMBER count)
  Q_PROPERTY(double Ratio MEMBER ratio)
  Q_PROPERTY(float Scale MEMBER scale)
  Q_PROPERTY(QString Caption MEMBER caption)
  Q_PROPERTY(QChar Letter MEMBER letter)
  Q_PROPERTY(bool Enabled MEMBER enabled)
  Q_PROPERTY(TAlign Align MEMBER align)
  Q_PROPERTY(TFontStyles Style READ getStyle WRITE setStyle)
  Q_PROPERTY(QStringList Lines MEMBER lines)
  Q_PROPERTY(QObject *Buddy MEMBER buddy)
  Q_PROPERTY(QUrl Link MEMBER link)
  Q_PROPERTY(int ReadOnly READ readOnly)

 public:
  // Properties of this type are stored by enumerator name, as in "Sample_Align=taCenter".
  enum TAlign { taLeftJustify, taRightJustify, taCenter };
  Q_ENUM(TAlign)
  enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
  // Properties of this type are stored as a bracketed list of flag names, as in
  // "[fsBold,fsUnderline]".
  Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
  Q_FLAG(TFontStyles)

  using QObject::QObject;
  // Has no WRITE, so saving stores 7 and loading cannot change it.
  int readOnly() const { return 7; }
  TFontStyles getStyle() const { return style; }
  void setStyle(TFontStyles s) { style = s; }

  int count = 0;
  double ratio = 0;
  float scale = 0;
  QString caption;
  QChar letter;
  bool enabled = false;
  TAlign align = taLeftJustify;
  TFontStyles style;
  QStringList lines;
  QObject *buddy = nullptr;
  QUrl link;
};

// Lets the tests write fsBold | fsUnderline and get a TFontStyles back.
Q_DECLARE_OPERATORS_FOR_FLAGS(PropsSample::TFontStyles)

// Objects a component owns as property values, nested two deep.
class SampleInner : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(int Depth MEMBER depth)

 public:
  using TPersistent::TPersistent;
  int depth = 0;
};

class SampleMargins : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(int Left MEMBER left)
  Q_PROPERTY(QString Note MEMBER note)
  Q_PROPERTY(qm::test::SampleInner *Inner READ inner)

 public:
  // Inner is created here and has only a READ accessor, so the storage always finds an object to
  // save or load into.
  explicit SampleMargins(QObject *owner) : TPersistent(owner), inner_(new SampleInner(this)) {}
  SampleInner *inner() const { return inner_; }
  int left = 0;
  QString note;

 private:
  SampleInner *inner_;  // owned as a child
};

class SampleColumn : public TCollectionItem {
  Q_OBJECT
  Q_PROPERTY(QString Caption MEMBER caption)
  Q_PROPERTY(int Width MEMBER width)

 public:
  QString caption;
  int width = 0;
};

class NestedSample : public QObject {
  Q_OBJECT
  Q_PROPERTY(qm::test::SampleMargins *Margins READ margins)
  Q_PROPERTY(qm::TCollection *Columns READ columns)

 public:
  explicit NestedSample(QObject *owner)
      : QObject(owner),
        margins_(new SampleMargins(this)),
        columns_(new TCollection([] { return std::make_unique<SampleColumn>(); }, this)) {}
  SampleMargins *margins() const { return margins_; }
  TCollection *columns() const { return columns_; }
  // The static_cast holds only because the factory makes SampleColumn items; i must be a valid
  // index.
  SampleColumn *column(int i) const { return static_cast<SampleColumn *>(columns_->item(i)); }

 private:
  SampleMargins *margins_;  // owned as children
  TCollection *columns_;
};

}  // namespace qm::test
