#pragma once
// An object with a property of every kind the property storage knows.
#include <QObject>
#include <QStringList>
#include <QUrl>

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
  enum TAlign { taLeftJustify, taRightJustify, taCenter };
  Q_ENUM(TAlign)
  enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
  Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
  Q_FLAG(TFontStyles)

  using QObject::QObject;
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

Q_DECLARE_OPERATORS_FOR_FLAGS(PropsSample::TFontStyles)

}  // namespace qm::test
