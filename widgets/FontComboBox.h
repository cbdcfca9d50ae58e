#pragma once
// The font chooser: the installed font families, each marked with a small
// glyph for TrueType (scalable) and device fonts.
#include <QImage>
#include <functional>
#include <vector>

#include "widgets/OwnerDrawComboBox.h"

namespace qm {

// One family as the system reports it.
struct FontFamily {
  QString name;
  int fontType = 0;        // raster 1, device 2, TrueType 4
  int charSet = 0;         // ANSI 0, OEM 255
  int pitchAndFamily = 0;  // fixed pitch 1, variable 2
};

class TFontComboBox : public TOwnerDrawComboBox {
  Q_OBJECT
  Q_PROPERTY(TFontDevice Device READ device WRITE setDevice)
  Q_PROPERTY(QString FontName READ ReadFontName WRITE WriteFontName)
  Q_PROPERTY(TFontListOptions Options READ options WRITE setOptions)
  Q_PROPERTY(bool TrueTypeOnly READ trueTypeOnly WRITE setTrueTypeOnly STORED false)

 public:
  enum TFontDevice { fdScreen, fdPrinter, fdBoth };
  Q_ENUM(TFontDevice)
  enum TFontListOption {
    foAnsiOnly = 1 << 0,
    foTrueTypeOnly = 1 << 1,
    foFixedPitchOnly = 1 << 2,
    foNoOEMFonts = 1 << 3,
    foOEMFontsOnly = 1 << 4,
    foScalableOnly = 1 << 5,
  };
  Q_DECLARE_FLAGS(TFontListOptions, TFontListOption)
  Q_FLAG(TFontListOptions)

  // The families of the screen (printer false) or of the default printer.
  using Enumerator = std::function<std::vector<FontFamily>(bool printer)>;
  // Replaces the system's enumeration (for tests); an empty one restores it.
  static void setEnumerator(Enumerator enumerator);
  // The system's screen families: the installed ones without their foundry
  // suffix, plus the Windows names that start-up substitutes. No printer
  // fonts on this platform.
  static std::vector<FontFamily> systemFamilies(bool printer);

  explicit TFontComboBox(QWidget *parent = nullptr);

  QString ReadFontName() const;
  void WriteFontName(const QString &name);
  TFontDevice device() const { return device_; }
  void setDevice(TFontDevice device);
  TFontListOptions options() const { return options_; }
  void setOptions(TFontListOptions options);
  bool trueTypeOnly() const { return options_.testFlag(foTrueTypeOnly); }
  void setTrueTypeOnly(bool on);

  // The font type bits of item `index`.
  int fontTypeOf(int index) const;
  // Fills the list now if it has not been filled yet (the original's window
  // creation); showing the box does it too.
  void ensureCreated();

  int GetItemHeight() const override;
  void DrawItem(QPainter &painter, int index, const QRect &rect) override;

 signals:
  // After every change of the chosen font, except while the list is rebuilt
  // or the box is read from a layout.
  void change();

 protected:
  virtual void PopulateList();
  virtual void DoChange();
  void showEvent(QShowEvent *event) override;

 private:
  bool passes(const FontFamily &family) const;
  void rebuild();
  void onActivated(int index);
  void onTextEdited(const QString &text);
  int findName(const QString &name) const;
  bool loadingFromLayout() const;

  QImage trueTypeGlyph_;
  QImage deviceGlyph_;
  TFontDevice device_ = fdScreen;
  TFontListOptions options_;
  bool updating_ = false;
  bool created_ = false;
  QString pendingName_;  // FontName before the list exists
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TFontComboBox::TFontListOptions)

}  // namespace qm
