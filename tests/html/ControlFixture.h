#pragma once
// A real THtmlControl on the offscreen platform, shown at a fixed size,
// with helpers to load HTML, let queued calls run and look at the surface.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <memory>
#include <string>
#include <vector>

#include "html/control/HtmlControl.h"
#include "html/control/PaintPanel.h"
#include "html/control/QtFormWidgets.h"
#include "html/doc/Forms.h"
#include "html/doc/Section.h"
#include "html/doc/SectionList.h"
#include "support/ScriptedSeams.h"

namespace qm::test {

// A timer that runs only when the test fires it.
class ManualTimer : public ControlTimer {
 public:
  void start(int milliseconds) override {
    running = true;
    interval = milliseconds;
  }
  void stop() override { running = false; }
  bool active() const override { return running; }
  void fire() {
    if (running && onTimeout) onTimeout();
  }
  bool running = false;
  int interval = 0;
};

// Lines of a text, split at LF.
inline std::vector<std::string> linesOf(const std::string &html) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = html.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(html.substr(start, end - start));
  lines.push_back(html.substr(start));
  return lines;
}

// n short paragraphs, one a line.
inline std::string paragraphs(int n) {
  std::string html;
  for (int i = 0; i < n; ++i) html += "<P>Paragraph " + std::to_string(i) + " of the page.\n";
  return html;
}

// A wheel turn as the platform delivers it, over a widget's point.
inline bool turnWheel(QWidget *widget, QPoint angle, QPoint at = {20, 20}) {
  QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), angle, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                    false);
  QApplication::sendEvent(widget, &event);
  return event.isAccepted();
}

class ControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    control = std::make_unique<THtmlControl>();
    control->resize(300, 200);
    control->show();
    settle();
  }
  void TearDown() override { control.reset(); }

  void load(const std::string &html) {
    control->LoadStrings(linesOf(html));
    settle();
  }
  // Paints what is due and runs the calls queued meanwhile.
  void settle() {
    for (int i = 0; i < 3; ++i) {
      QApplication::sendPostedEvents();
      QApplication::processEvents();
      control->paintPanel()->repaint();
    }
    QApplication::sendPostedEvents();
    QApplication::processEvents();
  }
  QImage surface() const { return control->paintPanel()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

  // A file in the temporary folder; returns its full name as bytes.
  std::string writeFile(const std::string &name, const std::string &bytes) {
    const QString path = dir.filePath(QString::fromUtf8(name.c_str()));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), qint64(bytes.size()));
    return QFile::encodeName(path).toStdString();
  }
  std::string pathOf(const std::string &name) const {
    return QFile::encodeName(dir.filePath(QString::fromUtf8(name.c_str()))).toStdString();
  }

  // A surface point a little inside a character of the first place the
  // text stands in the document.
  QPoint pointOf(const std::string &text, int charOffset = 0) const {
    TSectionList &doc = control->document();
    const int index = doc.FindText(0, text, true);
    EXPECT_GE(index, 0) << text;
    QPoint p;
    EXPECT_TRUE(doc.IndexToPoint(index + charOffset, p)) << text;
    return {p.x() + control->marginWidth() - control->HScrollBarPosition() + 2,
            p.y() - control->VScrollBarPosition() + 4};
  }

  // The text of every section that holds some, in order.
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const TSection *s : sections())
      if (!s->Text.empty()) out.push_back(s->Text);
    return out;
  }

  // As the platform delivers a double click: press, release, press, the
  // double click itself, release.
  void doubleClick(QPoint at) {
    QWidget *panel = control->paintPanel();
    QTest::mousePress(panel, Qt::LeftButton, {}, at);
    QTest::mouseRelease(panel, Qt::LeftButton, {}, at);
    QTest::mousePress(panel, Qt::LeftButton, {}, at);
    QTest::mouseDClick(panel, Qt::LeftButton, {}, at);
    QTest::mouseRelease(panel, Qt::LeftButton, {}, at);
  }

  std::vector<TSection *> sections() const {
    std::vector<TSection *> out;
    for (const auto &b : control->document().blocks())
      if (auto *s = dynamic_cast<TSection *>(b.get())) out.push_back(s);
    return out;
  }

  QTemporaryDir dir;
  std::unique_ptr<THtmlControl> control;
};

}  // namespace qm::test
