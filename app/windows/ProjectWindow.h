#pragma once
// TfrmProject: the child window that holds one open project. A tree of the
// project's folders and objects on the left, the view of the selected object
// on the right, and the menus that create, run plug-ins on, rename, delete,
// decorate and export objects; the main window merges those menus into its
// own while the window is active.
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QCloseEvent;
class QLabel;
class QMdiArea;
class QMenu;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace qm {

class ProjectServices;
class TImageView;
class TProject;
class TqmObject;
enum class ImageFileFormat;

class TfrmProject : public QWidget {
  Q_OBJECT
 public:
  // `services` outlives the window.
  explicit TfrmProject(ProjectServices &services, QWidget *parent = nullptr);
  ~TfrmProject() override;

  // A new project window in its own sub-window of `area`, freed when closed.
  static TfrmProject *createIn(QMdiArea *area, ProjectServices &services);

  TProject &project() { return *project_; }
  const TProject &project() const { return *project_; }
  TqmObject *currentObject() const { return currentObject_; }
  const std::string &currentGroup() const { return currentGroup_; }

  // The menus the main window merges, with their group indexes.
  struct MergeMenu {
    QMenu *menu;
    int group;
  };
  std::vector<MergeMenu> mergeMenus() const;

  // Operations of the main window.
  void NewProject();
  // False when the file could not be read: the error has been shown and the
  // window closes, so that it does not stay bound to the unreadable file.
  bool OpenProject(const QString &fileName);
  void SaveProject();
  void SaveProjectAs(const QString &fileName);
  // File > Save: under the project's name, or through the save dialog while
  // it is still "noname.qm1". False when the dialog was cancelled.
  bool SaveAsFileSave();
  // Asks about unsaved changes as closing the window does; true when it may
  // close. A failed save counts as a refusal.
  bool CloseQuery();
  void CreateButton() { miNewButtonClick(); }
  void CreateLabel() { miNewLabelClick(); }
  void CreateImage() { miNewImageClick(); }
  void CreatePage() { miNewPageClick(); }
  void CreateBanner() { miNewBannerClick(); }
  void ApplyClipArt() { miBtnClipArtClick(); }
  void ExportGIF() { GIF89aExport1Click(); }
  void ExportJPEG() { JPEGExport1Click(); }
  void ExportBMP() { BMPExport1Click(); }
  void Publish();

  // The size the layout gives the window's contents.
  QSize sizeHint() const override { return designedSize_; }

  void RefreshTree();
  // In-place rename of a node; false when refused (the old text stays).
  bool ProjectTreeEdited(QTreeWidgetItem *node, const QString &oldText, const QString &newText);

 public slots:
  void miCreateNewGroupClick();
  void miDeleteGroupClick();
  void miDeleteObjectClick();
  void miNewButtonClick();
  void miNewLabelClick();
  void miNewImageClick();
  void miNewPageClick();
  void miNewBannerClick();
  void miBtnClipArtClick();
  void GIF89aExport1Click();
  void JPEGExport1Click();
  void BMPExport1Click();
  void ProjectTreeSelectionChanged();
  void ProjectTreeContextPopup(const QPoint &pos);

 protected:
  void closeEvent(QCloseEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

 private:
  enum class NodeKind { Root, Folder, Object };

  void FormCreate();
  void BuildPluginMenus();
  void pluginItemClick(int kind, const std::string &name);
  void newObject(int32_t kindCode);
  void exportSelected(ImageFileFormat format);
  bool FormCloseQuery();
  void ProjectTreeChange(QTreeWidgetItem *node);
  void updateCaption();
  QTreeWidgetItem *selectedNode() const;
  static NodeKind kindOf(const QTreeWidgetItem *node);
  static TqmObject *objectOf(const QTreeWidgetItem *node);
  QTreeWidgetItem *addObjectNode(QTreeWidgetItem *parent, TqmObject &object);
  void forgetObject(const TqmObject *object);

  ProjectServices &services_;
  QSize designedSize_;
  std::unique_ptr<TProject> project_;
  TqmObject *currentObject_ = nullptr;
  std::string currentGroup_;

  QTreeWidget *tree_;
  QLabel *lblCurrent_;
  QStackedWidget *notes_;
  TImageView *imgView_;
};

}  // namespace qm
