/*
 * A modal three-page dialog that collects a target folder and a picture format, then publishes
 * every project object in order while showing each name and a progress bar. create() builds the
 * widgets from a layout. setProject() must come before btnNextClick(), which otherwise does
 * nothing. The whole run happens inside btnNextClick() through one PublishRun, whose finish()
 * syncs what was written before the last page appears.
 */
#include "app/export/PublishWizard.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>

#include "app/export/Publisher.h"
#include "app/model/Project.h"
#include "platform/text/Ansi.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ErrorHandler.h"
#include "platform/ui/Layout.h"
#include "widgets/DirectoryEdit.h"
#include "widgets/KitGraphics.h"

namespace qm {

// release() drops the unique_ptr's hold; the dialog is parented to owner when owner is a QWidget,
// and otherwise the caller owns it.
QM_REGISTER_FACTORY("TfrmPublish", [](QObject *owner) -> QObject * {
  return TfrmPublish::create(qobject_cast<QWidget *>(owner)).release();
});

TfrmPublish::TfrmPublish(QWidget *parent) : QDialog(parent) {}

std::unique_ptr<TfrmPublish> TfrmPublish::create(QWidget *parent) {
  std::unique_ptr<TfrmPublish> dlg(new TfrmPublish(parent));
  dlg->build();
  return dlg;
}

void TfrmPublish::build() {
  // The layout must be loaded before any layoutChild lookup below, since those all search the
  // widgets it creates.
  loadLayout(this, &QDialog::staticMetaObject);
  CenterWindowWhenShown(this);
  notes_ = layoutChild<QStackedWidget>(this, QStringLiteral("Notes"));
  deLocation_ = layoutChild<TDirectoryEdit>(this, QStringLiteral("deLocation"));
  rbJpeg_ = layoutChild<QRadioButton>(this, QStringLiteral("rbJpeg"));
  rbGif_ = layoutChild<QRadioButton>(this, QStringLiteral("rbGif"));
  lbFile_ = layoutChild<QLabel>(this, QStringLiteral("lbFile"));
  progress_ = layoutChild<QProgressBar>(this, QStringLiteral("Progress"));
  label2_ = layoutChild<QLabel>(this, QStringLiteral("Label2"));
  layoutChild<QPushButton>(this, QStringLiteral("btnCancel"))
      ->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
  layoutChild<QPushButton>(this, QStringLiteral("BitBtn1"))->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
  showPage("first");
}

void TfrmPublish::setProject(TProject *project) {
  project_ = project;
  // The default project name "noname.qm1" has no slash, so this proposes "noname/".
  if (project_ && !project_->fileName().isEmpty()) deLocation_->setText(proposedPublishLocation(project_->fileName()));
}

QString TfrmPublish::currentPage() const {
  const QWidget *page = notes_->currentWidget();
  return page ? page->objectName() : QString();
}

void TfrmPublish::showPage(const char *name) {
  notes_->setCurrentWidget(layoutChild<QWidget>(notes_, QString::fromLatin1(name)));
}

void TfrmPublish::btnNextClick() {
  if (!project_) return;
  const QString location = deLocation_->text();
  if (location.isEmpty()) {
    // Publishing into whatever the current folder is would surprise.
    showErrorBox(QStringLiteral("Select location."));
    return;
  }
  // GIF wins if both buttons read checked; with neither checked, the run writes BMP.
  const ImageFileFormat format = rbGif_->isChecked()    ? ImageFileFormat::GIF
                                 : rbJpeg_->isChecked() ? ImageFileFormat::JPEG
                                                        : ImageFileFormat::BMP;
  const QString target = publishTarget(location);
  PublishRun run(*project_, target, format);
  showPage("publish");
  const TProject::ObjectList &objects = project_->objects();
  // Five objects give a range of 0..4, and the last value set is 4, so the bar ends full; no
  // objects give 0..0.
  progress_->setRange(0, std::max(0, int(objects.size()) - 1));
  progress_->setValue(0);
  // Runs to the end without processing events; repainting keeps what is
  // being written on screen.
  for (size_t i = 0; i < objects.size(); ++i) {
    TqmObject &object = *objects[i];
    lbFile_->setText(fromAnsi(object.Name));
    lbFile_->adjustSize();
    lbFile_->repaint();
    run.publish(object);
    progress_->setValue(int(i));
    progress_->repaint();
  }
  // Reached only after every object was written; an exception from publish() skips this and the
  // finish page.
  run.finish();
  showPage("finish");
  label2_->setText(label2_->text() + target);
  label2_->adjustSize();
  progress_->setValue(0);
}

void PublishProject(TProject &project) {
  std::unique_ptr<TfrmPublish> dlg = TfrmPublish::create(nullptr);
  dlg->setProject(&project);
  dlg->exec();
}

}  // namespace qm
