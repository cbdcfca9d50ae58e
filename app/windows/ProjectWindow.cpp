/*
 * Shows one project in a window: a tree of its folders and objects, and a stacked notebook showing
 * the selected object's view. RefreshTree rebuilds the whole tree from the project. Each node
 * keeps its kind and, for an object, the object's address in item data. A selection goes through
 * ProjectTreeChange, which sets currentGroup_ and picks the notebook page. Commands read the
 * selected node, call services_ (dialogs, plug-ins, export, publish), mark the project modified
 * when something changed, and end in RefreshTree. currentObject_ points into the project's
 * objects, so it must be cleared before its object is removed. Closing runs closeEvent, then
 * CloseQuery, then FormCloseQuery, which may save through SaveAsFileSave.
 */
#include "app/windows/ProjectWindow.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/core/model/ObjectKinds.h"
#include "app/core/model/QmButton.h"
#include "app/model/Project.h"
#include "app/util/PluginMenu.h"
#include "app/views/ImageView.h"
#include "app/views/ObjectView.h"
#include "app/windows/ProjectServices.h"
#include "app/windows/TreeImages.h"
#include "platform/text/Ansi.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ErrorHandler.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Seams.h"

namespace qm {

namespace {

// Item data kept on each node under user roles: the NodeKind, the object's address as a quintptr,
// and the normal and selected image indexes.
constexpr int kKindRole = Qt::UserRole;
constexpr int kObjectRole = Qt::UserRole + 1;
constexpr int kImageRole = Qt::UserRole + 2;
constexpr int kSelectedImageRole = Qt::UserRole + 3;

// Every new group gets this one name; when addGroup refuses it, kGroupExists is shown.
const char kNewGroup[] = "New Group";
const char kNoSelectedItem[] = "No selected item in project.";
const char kGroupExists[] = "Group with this name already exist.";

// The message of the plug-in kind, read as Latin-1, for a selected object of another kind.
QString noSelected(int pluginKind) { return QString::fromLatin1(kindOfPlugins(pluginKind)->noSelected); }

// The view that a notebook page holds.
ObjectView *viewOn(QWidget *page) {
  // Looks only at the page's direct children; a page with no ObjectView gives null.
  for (QObject *child : page->children())
    if (auto *view = dynamic_cast<ObjectView *>(child)) return view;
  return nullptr;
}

// Hands an in-place edit to the window with the old and the new text; the
// node keeps its old text when the window refuses the new one.
class TreeEditDelegate : public QStyledItemDelegate {
 public:
  // The tree is the Qt parent, so the delegate is freed with the tree.
  TreeEditDelegate(TfrmProject *window, QTreeWidget *tree) : QStyledItemDelegate(tree), window_(window), tree_(tree) {}

  // Replaces the default write-back, which would store the editor's text without asking the
  // window.
  void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override {
    auto *edit = qobject_cast<QLineEdit *>(editor);
    if (!edit) return;
    const QString oldText = index.data().toString();
    // The node shows the name as it is stored, in 8-bit text.
    const QString newText = fromAnsi(toAnsi(edit->text()));
    // Compared after the 8-bit round trip, so an edit that stores the same name changes nothing.
    if (oldText == newText) return;
    bool accepted = false;
    // accepted starts false, so the model keeps the old text unless ProjectTreeEdited returns
    // true.
    guarded([&] { accepted = window_->ProjectTreeEdited(tree_->itemFromIndex(index), oldText, newText); });
    // Stores the converted text, so the node shows what the project stores.
    if (accepted) model->setData(index, newText);
  }

 private:
  TfrmProject *window_;
  QTreeWidget *tree_;
};

// A press on the empty part of the tree, below its nodes, only takes the
// focus: the selected node stays selected, as in the desktop's tree views.
class KeepSelectionBelowNodes : public QObject {
 public:
  // Parented to the tree, which frees it.
  explicit KeepSelectionBelowNodes(QTreeWidget *tree) : QObject(tree), tree_(tree) {}

  bool eventFilter(QObject *, QEvent *event) override {
    const QEvent::Type type = event->type();
    // Events other than presses and double clicks pass through untouched.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick) return false;
    // The filter sits on the viewport, so the event position is already in the viewport
    // coordinates that indexAt expects; a press on a node is handled by the tree as usual.
    if (tree_->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint()).isValid()) return false;
    tree_->setFocus(Qt::MouseFocusReason);
    // Consuming the press keeps it from the tree, so the selection stays as it was.
    return true;
  }

 private:
  QTreeWidget *tree_;
};

}  // namespace

// The layout must be loaded before the named children can be looked up, and they must be found
// before FormCreate uses them.
TfrmProject::TfrmProject(ProjectServices &services, QWidget *parent)
    : QWidget(parent), services_(services), tree_(nullptr), lblCurrent_(nullptr), notes_(nullptr), imgView_(nullptr) {
  loadLayout(this, &QWidget::staticMetaObject);
  tree_ = layoutChild<QTreeWidget>(this, QStringLiteral("ProjectTree"));
  lblCurrent_ = layoutChild<QLabel>(this, QStringLiteral("lblCurrent"));
  notes_ = layoutChild<QStackedWidget>(this, QStringLiteral("Notes"));
  imgView_ = layoutChild<TImageView>(this, QStringLiteral("imgView"));
  // The size right after loading the layout; sizeHint returns it, and createIn sizes the
  // sub-window frame from it.
  designedSize_ = size();
  FormCreate();
}

TfrmProject::~TfrmProject() = default;

void TfrmProject::FormCreate() {
  // The project exists before anything below can refresh the tree or read project_.
  project_ = std::make_unique<TProject>();
  tree_->setItemDelegate(new TreeEditDelegate(this, tree_));
  // Installed on the viewport because mouse presses on the item area arrive there, not at the tree
  // itself.
  tree_->viewport()->installEventFilter(new KeepSelectionBelowNodes(tree_));
  // A name wider than the panel scrolls into view instead of being cut.
  tree_->header()->setStretchLastSection(false);
  tree_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  auto *splitter = layoutChild<QSplitter>(this, QStringLiteral("Splitter1"));
  // The tree gets 185 pixels and the notebook the rest, at least 100. For a width of 600 and a
  // 5-pixel handle this gives {185, 410}; for a width of 250 it gives {185, 100}.
  splitter->setSizes({185, std::max(100, width() - 185 - splitter->handleWidth())});
  // A growing window widens the notebook only.
  splitter->setStretchFactor(0, 0);
  splitter->setStretchFactor(1, 1);
  // The banner page is shown until an object is selected.
  notes_->setCurrentWidget(layoutChild<QWidget>(this, QStringLiteral("banner")));
  // The pages menu is hidden here, but mergeMenus still hands it to the main window.
  layoutChild<QMenu>(this, QStringLiteral("mnPages"))->menuAction()->setVisible(false);
  // Needs services_ and the layout's menus, so it comes last.
  BuildPluginMenus();
}

// Returns a raw pointer that the sub-window owns.
TfrmProject *TfrmProject::createIn(QMdiArea *area, ProjectServices &services) {
  auto window = std::make_unique<TfrmProject>(services);
  QMdiSubWindow *sub = area->addSubWindow(window.get());
  TfrmProject *raw = window.release();  // the sub-window owns it now
  // Closing the sub-window deletes it and this window with it.
  sub->setAttribute(Qt::WA_DeleteOnClose);
  sub->resize(sub->sizeHint());  // the frame around the layout's size
  raw->show();
  return raw;
}

// The project menu goes in merge group 9, and the five object menus go in group 10, hidden mnPages
// included.
std::vector<TfrmProject::MergeMenu> TfrmProject::mergeMenus() const {
  std::vector<MergeMenu> out;
  out.push_back({layoutChild<QMenu>(this, QStringLiteral("mnProject")), 9});
  for (const char *name : {"mnPages", "mnButtons", "mnLabels", "mnImages", "mnBanners"})
    out.push_back({layoutChild<QMenu>(this, QString::fromLatin1(name)), 10});
  return out;
}

// ---- plug-ins

void TfrmProject::BuildPluginMenus() {
  // Pairs each plug-in kind with the menu that lists its plug-ins.
  static const std::pair<int, const char *> kinds[] = {{kButtonPlugins, "mnButtons"},
                                                       {kLabelPlugins, "mnLabels"},
                                                       {kImagePlugins, "mnImages"},
                                                       {kPagePlugins, "mnPages"},
                                                       {kBannerPlugins, "mnBanners"}};
  for (auto [kind, menuName] : kinds) {
    // kind = kind copies the structured binding into the lambda, because C++17 cannot capture a
    // structured binding by name.
    addPluginItems(*layoutChild<QMenu>(this, QString::fromLatin1(menuName)), services_.GetNames(kind), this,
                   [this, kind = kind](const std::string &name) { pluginItemClick(kind, name); });
  }
}

// Checks in order: no node or the root shows an error; a folder does nothing; an object of another
// plug-in kind shows that kind's message.
void TfrmProject::pluginItemClick(int kind, const std::string &name) {
  QTreeWidgetItem *node = selectedNode();
  if (!node || kindOf(node) == NodeKind::Root) {
    showErrorBox(QString::fromLatin1(kNoSelectedItem));
    return;
  }
  if (kindOf(node) == NodeKind::Folder) return;
  TqmObject *object = objectOf(node);
  if (objectKindOf(*object).pluginKind != kind) {
    showErrorBox(noSelected(kind));
    return;
  }
  // Set before the plug-in runs, so RefreshTree afterwards selects this object again.
  currentObject_ = object;
  // The plug-in calls this when it changes the object, so only a real change marks the project
  // modified.
  auto changed = [this] { project_->setModified(true); };
  services_.StartPlugin(kind, name, *object, changed);
  if (kind == kImagePlugins) imgView_->CenterImage();
  // Rebuilt so that renames or other changes made by the plug-in show in the tree.
  RefreshTree();
}

// ---- commands

void TfrmProject::miCreateNewGroupClick() {
  if (!project_->addGroup(kNewGroup)) showErrorBox(QString::fromLatin1(kGroupExists));
  // The name becomes current even when addGroup refused it, so the folder of that name ends up
  // selected.
  currentGroup_ = kNewGroup;
  // With no current object, RefreshTree selects the current folder (see the choice near its end).
  currentObject_ = nullptr;
  RefreshTree();
}

void TfrmProject::miDeleteGroupClick() {
  if (!currentGroup_.empty()) {
    // Cleared before deleteGroup, so currentObject_ never points at an object of the removed
    // group.
    if (currentObject_ && currentObject_->Group == currentGroup_) currentObject_ = nullptr;
    project_->deleteGroup(currentGroup_);
  }
  // Cleared even when no group was current, so RefreshTree falls back to the first folder.
  currentGroup_.clear();
  RefreshTree();
}

void TfrmProject::miDeleteObjectClick() {
  QTreeWidgetItem *node = selectedNode();
  if (!node || kindOf(node) == NodeKind::Root) {
    showErrorBox(QString::fromLatin1(kNoSelectedItem));
    return;
  }
  // A folder gives null, so nothing is removed and the tree is only rebuilt.
  if (TqmObject *object = objectOf(node)) {
    // Cleared first, because removeObject frees the object that currentObject_ may point at.
    forgetObject(object);
    project_->removeObject(object);  // freed here
  }
  RefreshTree();
}

void TfrmProject::forgetObject(const TqmObject *object) {
  if (currentObject_ == object) currentObject_ = nullptr;
}

void TfrmProject::newObject(int32_t kindCode) {
  // A cancelled dialog gives null: nothing is added or marked modified, and the tree is still
  // rebuilt.
  if (std::unique_ptr<TqmObject> object = services_.NewObject(kindCode)) {
    // Goes into the current group; an empty currentGroup_ puts the object at the root level.
    project_->addObject(currentGroup_, std::move(object));
    project_->setModified(true);
  }
  RefreshTree();
}

void TfrmProject::miNewButtonClick() { newObject(kind::Button); }
void TfrmProject::miNewLabelClick() { newObject(kind::Label); }
void TfrmProject::miNewImageClick() { newObject(kind::Image); }
void TfrmProject::miNewPageClick() { newObject(kind::Page); }
void TfrmProject::miNewBannerClick() { newObject(kind::Banner); }

void TfrmProject::miBtnClipArtClick() {
  QTreeWidgetItem *node = selectedNode();
  if (!node || kindOf(node) == NodeKind::Root) {
    showErrorBox(QString::fromLatin1(kNoSelectedItem));
    return;
  }
  if (kindOf(node) == NodeKind::Folder) return;
  // Any object that is not a TqmButton gets the button plug-in kind's message.
  auto *button = dynamic_cast<TqmButton *>(objectOf(node));
  if (!button) {
    showErrorBox(noSelected(kButtonPlugins));
    return;
  }
  currentObject_ = button;
  // Only a dialog that reports a change marks the project modified.
  if (services_.ButtonClipArt(*button)) project_->setModified(true);
  RefreshTree();
}

void TfrmProject::exportSelected(ImageFileFormat format) {
  QTreeWidgetItem *node = selectedNode();
  if (!node || kindOf(node) == NodeKind::Root) {
    showErrorBox(QString::fromLatin1(kNoSelectedItem));
    return;
  }
  TqmObject *object = objectOf(node);
  // std::as_const makes the call on a const object; a folder node has no object, so it gives null.
  const TBitmap *picture = object ? std::as_const(*object).picture() : nullptr;
  if (!picture) return;  // a folder or a page
  services_.ShowExport(*picture, format);
}

void TfrmProject::GIF89aExport1Click() { exportSelected(ImageFileFormat::GIF); }
void TfrmProject::JPEGExport1Click() { exportSelected(ImageFileFormat::JPEG); }
void TfrmProject::BMPExport1Click() { exportSelected(ImageFileFormat::BMP); }

void TfrmProject::Publish() { services_.PublishProject(*project_); }

// ---- project file

void TfrmProject::updateCaption() {
  // For a file name "a.qm1" the caption is "Project - [a.qm1]".
  setWindowTitle(QStringLiteral("Project - [") + project_->fileName() + QLatin1Char(']'));
}

void TfrmProject::NewProject() {
  // Only resets the project and the caption; the tree is rebuilt by a later RefreshTree.
  project_->refresh();
  updateCaption();
}

bool TfrmProject::OpenProject(const QString &fileName) {
  try {
    project_->loadFromFile(fileName);
  } catch (...) {
    // Any exception from loading is reported here and not passed to the caller.
    handleException(std::current_exception());
    // Without this, the close below would ask to save the half-loaded project.
    project_->setModified(false);
    // The sub-window has WA_DeleteOnClose, so this deletes the window; a caller that gets false
    // must not use it again.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget())) sub->close();
    else close();
    return false;
  }
  updateCaption();
  RefreshTree();
  return true;
}

// Saves under the current name with no dialog; errors from saveToFile go to the caller.
void TfrmProject::SaveProject() { project_->saveToFile(project_->fileName()); }

void TfrmProject::SaveProjectAs(const QString &fileName) {
  project_->saveToFile(fileName);
  updateCaption();
}

bool TfrmProject::SaveAsFileSave() {
  // "noname.qm1" is the name of a project that has not yet been saved to a file of its own, so the
  // user picks one first.
  if (project_->fileName() == QLatin1String("noname.qm1")) {
    FileDialogOptions options;
    options.filter = QStringLiteral("QuartzMint Files|*.qm1|Old QuartzMint Files (1.x)|*.tqm|All Files|*.*");
    options.defaultExt = QStringLiteral("qm1");
    options.parent = this;
    std::optional<QString> name = seams().saveFileName(options);
    // Cancelling the dialog saves nothing.
    if (!name) return false;
    SaveProjectAs(*name);
    return true;
  }
  SaveProject();
  return true;
}

bool TfrmProject::FormCloseQuery() {
  // An unmodified project closes without asking.
  if (!project_->modified()) return true;
  switch (seams().messageBox(QStringLiteral("Project has been modified. Save it?"), applicationTitle(),
                             MsgIcon::Question, MsgButtons::YesNoCancel)) {
    case MsgResult::No: return true;
    case MsgResult::Yes:
      // A cancelled or failed save keeps the window and its project.
      return SaveAsFileSave();
    // Cancel, or any other answer, keeps the window open.
    default: return false;
  }
}

bool TfrmProject::CloseQuery() {
  bool close = false;
  // close starts false, so a check that does not finish returns false and the window stays open.
  guarded([&] { close = FormCloseQuery(); });
  return close;
}

void TfrmProject::closeEvent(QCloseEvent *event) {
  if (CloseQuery()) event->accept();
  else event->ignore();
}

void TfrmProject::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  // imgView_ starts null in the constructor, so a resize before the layout child is found is
  // skipped.
  if (imgView_) imgView_->CenterImage();
}

// ---- tree

TfrmProject::NodeKind TfrmProject::kindOf(const QTreeWidgetItem *node) {
  // A node without kind data reads as 0, which is Root.
  return static_cast<NodeKind>(node->data(0, kKindRole).toInt());
}

TqmObject *TfrmProject::objectOf(const QTreeWidgetItem *node) {
  if (kindOf(node) != NodeKind::Object) return nullptr;
  // The stored address is only valid while the object is in the project; RefreshTree rebuilds
  // every node after each change.
  return reinterpret_cast<TqmObject *>(node->data(0, kObjectRole).value<quintptr>());
}

QTreeWidgetItem *TfrmProject::selectedNode() const {
  const QList<QTreeWidgetItem *> selected = tree_->selectedItems();
  // Gives the first selected node, or null when none is selected.
  return selected.isEmpty() ? nullptr : selected.front();
}

namespace {
// Keeps the indexes beside the icon, so the node's images can be read back from its data.
void setImages(QTreeWidgetItem *node, int image, int selectedImage) {
  node->setIcon(0, treeIcon(image, selectedImage));
  node->setData(0, kImageRole, image);
  node->setData(0, kSelectedImageRole, selectedImage);
}
}  // namespace

QTreeWidgetItem *TfrmProject::addObjectNode(QTreeWidgetItem *parent, TqmObject &object) {
  auto *node = new QTreeWidgetItem(parent, {fromAnsi(object.Name)});
  // A page gets the page picture, any other object the object picture; all show the
  // selected-object picture when selected.
  setImages(node, object.kindCode() == kind::Page ? kTreePage : kTreeObject, kTreeSelectedObject);
  node->setData(0, kKindRole, static_cast<int>(NodeKind::Object));
  node->setData(0, kObjectRole, QVariant::fromValue(reinterpret_cast<quintptr>(&object)));
  // Editable, so in-place renames reach ProjectTreeEdited through the delegate.
  node->setFlags(node->flags() | Qt::ItemIsEditable);
  return node;
}

void TfrmProject::RefreshTree() {
  QTreeWidgetItem *select = nullptr;
  {
    // Blocks the tree's signals while it is cleared and refilled, so ProjectTreeSelectionChanged
    // does not run for each interim node; the change is applied once, after the block ends.
    QSignalBlocker block(tree_);
    tree_->clear();
    auto *root = new QTreeWidgetItem(tree_, {project_->fileName()});
    setImages(root, kTreeFolder, kTreeFolder);
    root->setData(0, kKindRole, static_cast<int>(NodeKind::Root));
    // Each group's objects, last first, gathered in one pass.
    std::unordered_map<std::string_view, std::vector<TqmObject *>> members;
    const auto &objects = project_->objects();
    // The keys are views into the objects' Group strings, which outlive this function. For objects
    // A in "g", B in no group, then C in "g", this gives "g" → {C, A} and "" → {B}.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) members[(*it)->Group].push_back(it->get());
    // The empty key holds objects with no group; they go directly under the root, ahead of the
    // folders.
    for (TqmObject *object : members[std::string_view()]) {
      QTreeWidgetItem *node = addObjectNode(root, *object);
      if (object == currentObject_) select = node;
    }
    // Without a current object the current folder stays selected (the first
    // folder when there is none of that name).
    QTreeWidgetItem *firstFolder = nullptr, *currentFolder = nullptr;
    const auto &groups = project_->groups();
    for (auto g = groups.rbegin(); g != groups.rend(); ++g) {
      auto *folder = new QTreeWidgetItem(root, {fromAnsi(*g)});
      setImages(folder, kTreeFolder, kTreeOpenFolder);
      folder->setData(0, kKindRole, static_cast<int>(NodeKind::Folder));
      folder->setFlags(folder->flags() | Qt::ItemIsEditable);
      // Overwritten on each pass; the reverse walk ends on groups.front(), so that group's folder
      // is the fallback.
      firstFolder = folder;
      // Only the first folder with the current group's name is taken.
      if (*g == currentGroup_ && !currentFolder) currentFolder = folder;
      // find adds no entry; an object whose Group names no folder gets no node.
      const auto found = members.find(*g);
      if (found == members.end()) continue;
      for (TqmObject *object : found->second) {
        QTreeWidgetItem *node = addObjectNode(folder, *object);
        if (object == currentObject_) select = node;
      }
    }
    // When currentObject_ is set but has no node, select stays null and nothing is selected.
    if (!currentObject_) select = currentFolder ? currentFolder : firstFolder;
    tree_->expandAll();
    if (select) tree_->setCurrentItem(select);
  }
  // Runs after the signal block ends, so the notebook and currentGroup_ follow the new selection
  // exactly once.
  if (select) ProjectTreeChange(select);
}

void TfrmProject::ProjectTreeSelectionChanged() {
  if (QTreeWidgetItem *node = selectedNode()) ProjectTreeChange(node);
}

void TfrmProject::ProjectTreeChange(QTreeWidgetItem *node) {
  // Cleared first, so selecting the root leaves no current group.
  currentGroup_.clear();
  lblCurrent_->setText(node->text(0));
  switch (kindOf(node)) {
    case NodeKind::Root: return;
    // A folder's text is its group name, converted back to 8-bit text.
    case NodeKind::Folder: currentGroup_ = toAnsi(node->text(0)); return;
    case NodeKind::Object: break;
  }
  // currentObject_ is left unchanged; only the plug-in and clip-art commands set it.
  const TqmObject *object = objectOf(node);
  // The object's kind names the notebook page that shows it.
  QWidget *page = layoutChild<QWidget>(this, QString::fromLatin1(objectKindOf(*object).viewPage));
  notes_->setCurrentWidget(page);
  // A page without an ObjectView is just shown.
  if (ObjectView *view = viewOn(page)) view->ShowObject(*object, *project_);
  currentGroup_ = object->Group;
}

bool TfrmProject::ProjectTreeEdited(QTreeWidgetItem *node, const QString &oldText, const QString &newText) {
  if (!node) return false;
  switch (kindOf(node)) {
    case NodeKind::Root: return false;
    case NodeKind::Folder: {
      const std::string oldName = toAnsi(oldText), newName = toAnsi(newText);
      // Two folders of one name, or a folder without one, would mix up
      // which objects belong where.
      if (newName.empty()) {
        showErrorBox(QStringLiteral("A folder needs a name."));
        return false;
      }
      const auto &groups = project_->groups();
      // Keeping the same name is allowed; only a clash with another folder's name is refused.
      if (newName != oldName && std::find(groups.begin(), groups.end(), newName) != groups.end()) {
        showErrorBox(QString::fromLatin1(kGroupExists));
        return false;
      }
      project_->renameGroup(oldName, newName);
      // The current group follows the folder to its new name.
      currentGroup_ = newName;
      return true;
    }
    // An object rename is always accepted, including an empty name.
    case NodeKind::Object: project_->renameObject(*objectOf(node), toAnsi(newText)); return true;
  }
  // Reached only for a kind value outside the enum.
  return false;
}

void TfrmProject::ProjectTreeContextPopup(const QPoint &pos) {
  // The position comes in viewport coordinates and is mapped to the screen for the popup.
  layoutChild<QMenu>(this, QStringLiteral("pmExport"))->popup(tree_->viewport()->mapToGlobal(pos));
}

}  // namespace qm
