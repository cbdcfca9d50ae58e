#pragma once
// The "Publish" wizard: the first page takes the target folder and the one
// picture format of the run, the second shows each object's name and the
// progress while the project is written, the last names the folder.
#include <QDialog>
#include <memory>

class QLabel;
class QProgressBar;
class QRadioButton;
class QStackedWidget;

namespace qm {

class TDirectoryEdit;
class TProject;

class TfrmPublish : public QDialog {
  Q_OBJECT
 public:
  // Builds the wizard from its layout, on the page "first".
  static std::unique_ptr<TfrmPublish> create(QWidget *parent);

  // The project to publish (not owned); proposes its location.
  void setProject(TProject *project);
  // The name of the page shown: "first", "publish" or "finish".
  QString currentPage() const;

 public slots:
  void btnNextClick();

 private:
  explicit TfrmPublish(QWidget *parent);
  void build();
  void showPage(const char *name);

  TProject *project_ = nullptr;
  QStackedWidget *notes_ = nullptr;
  TDirectoryEdit *deLocation_ = nullptr;
  QRadioButton *rbJpeg_ = nullptr;
  QRadioButton *rbGif_ = nullptr;
  QLabel *lbFile_ = nullptr;
  QProgressBar *progress_ = nullptr;
  QLabel *label2_ = nullptr;
};

// Runs the wizard modally on the project.
void PublishProject(TProject &project);

}  // namespace qm
