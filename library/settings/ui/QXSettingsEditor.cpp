/*
 * Runs two modal settings dialogs: one shows a settings node with its sub settings as tabs, the
 * other a single property. RegisterQXSettingsEditor hands both to the settings services as
 * callbacks, and each callback calls Execute on a form that is built on first use and then reused.
 * Execute loads its object if needed, saves pending changes, shows it, and after the modal loop
 * saves on OK or loads again on cancel. While an editor frame edits, EditStarted and EditFinished
 * lock and unlock the dialog through m_Editing. FinalizeQXSettingsEditor clears the callbacks and
 * destroys the forms.
 */
#include "library/settings/ui/QXSettingsEditor.h"

#include "library/settings/QXSettingsServices.h"
#include "library/settings/ui/QXSettingsImages.h"
#include "library/settings/ui/QXSettingsViews.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTabBar>
#include <QVBoxLayout>

#include <memory>

QX_RESOURCESTRING(SEditorCaption, "QXSettingsEditor", "Einstellungen");
QX_RESOURCESTRING(SOk, "QXSettingsEditor", "&OK");
QX_RESOURCESTRING(SCancel, "QXSettingsEditor", "&Abbrechen");

namespace {

// Owns the cached form. A widget must not outlive the QApplication, so FinalizeQXSettingsEditor
// resets the slot instead of leaving it to static destruction.
std::unique_ptr<TQXSettingsEditorForm> &EditorFormSlot() {
  static std::unique_ptr<TQXSettingsEditorForm> form;
  return form;
}

std::unique_ptr<TFSettingsPropertyEditor> &PropertyEditorSlot() {
  static std::unique_ptr<TFSettingsPropertyEditor> form;
  return form;
}

QDialogButtonBox *DialogButtons(QDialog *dialog) {
  auto *buttons = new QDialogButtonBox(dialog);
  buttons->setObjectName(QStringLiteral("DB"));
  buttons->addButton(SOk.Load(), QDialogButtonBox::AcceptRole);
  buttons->addButton(SCancel.Load(), QDialogButtonBox::RejectRole);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  // reject is virtual, so this connection reaches the overrides in the forms, which refuse to
  // close during an edit.
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

QWidget *BorderPanel(QDialog *dialog) {
  auto *border = new QWidget(dialog);
  border->setObjectName(QStringLiteral("PBorder"));
  auto *layout = new QVBoxLayout(border);
  layout->setContentsMargins(0, 0, 0, 0);
  return border;
}

// Centres the dialog on the main form (the active window), else on the screen.
void CentreOnMainForm(QDialog *dialog) {
  QWidget *main = QApplication::activeWindow();
  // The dialog itself can be the active window and is then passed over. With neither a window nor
  // a screen the area is empty and the dialog stays where it is.
  const QRect area = main && main != dialog ? main->frameGeometry()
                     : dialog->screen()     ? dialog->screen()->availableGeometry()
                                            : QRect();
  // A main form of 1000 x 800 at (100, 100) has its centre at (599, 499); an 800 x 600 dialog has
  // its own at (399, 299) and so moves to (200, 200).
  if (!area.isEmpty())
    dialog->move(area.center() - dialog->rect().center());
}

TModalResult ModalResultOf(int result) {
  return result == QDialog::Accepted ? mrOk : mrCancel;
}

} // namespace

// --- TQXSettingsEditorForm

TQXSettingsEditorForm::TQXSettingsEditorForm(QWidget *parent) : QDialog(parent), m_Listener(this) {
  setObjectName(QStringLiteral("QXSettingsEditorForm"));
  setWindowTitle(SEditorCaption.Load());
  setWindowFlags(windowFlags() | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint);
  setMinimumSize(800, 600);
  setSizeGripEnabled(true);
  auto *layout = new QVBoxLayout(this);

  PBorder = BorderPanel(this);
  TCSubSettings = new QTabBar(PBorder);
  TCSubSettings->setObjectName(QStringLiteral("TCSubSettings"));
  TCSubSettings->setExpanding(false);
  TCSubSettings->setDocumentMode(false);
  TCSubSettings->setIconSize(QSize(32, 32));
  TCSubSettings->setUsesScrollButtons(true);
  TCSubSettings->setStyleSheet(QStringLiteral("QTabBar::tab:selected { font-weight: bold; }"));
  PTabSpacer = new QWidget(PBorder);
  PTabSpacer->setObjectName(QStringLiteral("PTabSpacer"));
  auto *spacer = new QVBoxLayout(PTabSpacer);
  spacer->setContentsMargins(0, 6, 0, 0);
  FrmSettings1 = new TFQXSettingsFrame(PTabSpacer);
  FrmSettings1->setObjectName(QStringLiteral("FrmSettings1"));
  spacer->addWidget(FrmSettings1);
  PBorder->layout()->addWidget(TCSubSettings);
  PBorder->layout()->addWidget(PTabSpacer);
  layout->addWidget(PBorder, 1);

  DB = DialogButtons(this);
  layout->addWidget(DB);

  // Inserting or removing tabs also changes the current index, so Execute blocks this signal while
  // it fills or empties the bar.
  connect(TCSubSettings, &QTabBar::currentChanged, this, [this](int index) { ShowTab(index); });
}

TQXSettingsEditorForm::~TQXSettingsEditorForm() = default;

// Node must not be null. The caller keeps ownership; the form holds the pointer only until Execute
// returns.
TModalResult TQXSettingsEditorForm::Execute(TAbstractQXSettings *Node, bool Editable) {
  // Runs on every way out, after the final Save or Load, so that the cached form keeps no pointer
  // to a node that may be gone by the next call.
  const auto dropNode = qScopeGuard([this] {
    m_Node = nullptr;
    m_ShownTab = -1;
    const QSignalBlocker blocker(TCSubSettings);
    while (TCSubSettings->count() > 0)
      TCSubSettings->removeTab(0);
    FrmSettings1->ShowSettings(nullptr, false);
  });
  m_Node = Node;
  m_Editable = Editable;
  setWindowTitle(Node->Caption());
  setToolTip(Node->Hint());
  if (!Node->Loaded())
    Node->Load();
  // Saved before the dialog opens, because the Load after a cancel would otherwise also drop
  // changes made earlier.
  if (Node->Changed())
    Node->Save();

  {
    const QSignalBlocker blocker(TCSubSettings);
    AssignSettingsToTabs(Node, TCSubSettings, DMQXSettings()->ILDefaultBig());
  }
  // The signal was blocked during filling, so the first tab is shown explicitly. Without tabs the
  // index is -1 and ShowTab hides the frame.
  ShowTab(TCSubSettings->currentIndex());
  CentreOnMainForm(this);
  const TModalResult result = ModalResultOf(exec());
  if (result == mrOk)
    Node->Save();
  else
    Node->Load();
  return result;
}

void TQXSettingsEditorForm::ShowTab(int index) {
  if (m_Editing) {
    // The tab stays while a frame edits.
    const QSignalBlocker blocker(TCSubSettings);
    // Setting the index back would emit currentChanged and enter ShowTab again, hence the blocker.
    TCSubSettings->setCurrentIndex(m_ShownTab);
    return;
  }
  m_ShownTab = index;
  TObject *object = index >= 0 ? SettingsObjectOf(TCSubSettings, index) : nullptr;
  // A disabled sub settings object is still shown, but read-only even when the dialog is editable.
  // A root object depends on m_Editable alone.
  if (auto *custom = dynamic_cast<TCustomQXSettings *>(object)) {
    FrmSettings1->ShowSettings(custom, m_Editable && custom->Enabled());
    FrmSettings1->show();
  } else if (auto *root = dynamic_cast<TQXAbstractSettings *>(object)) {
    FrmSettings1->ShowSettings(root, m_Editable);
    FrmSettings1->show();
  } else {
    FrmSettings1->hide();
  }
}

// With the buttons locked, OK and cancel cannot end the dialog while a value is neither applied
// nor dropped.
void TQXSettingsEditorForm::EditStarted() {
  m_Editing = true;
  TCSubSettings->setEnabled(false);
  DB->setEnabled(false);
}

void TQXSettingsEditorForm::EditFinished() {
  m_Editing = false;
  TCSubSettings->setEnabled(true);
  DB->setEnabled(true);
}

// Escape and the close button of the window also arrive here, past the disabled button box, so the
// edit state is checked again.
void TQXSettingsEditorForm::reject() {
  if (!m_Editing)
    QDialog::reject();
}

// --- TFSettingsPropertyEditor

TFSettingsPropertyEditor::TFSettingsPropertyEditor(QWidget *parent) : QDialog(parent), m_Listener(this) {
  setObjectName(QStringLiteral("FSettingsPropertyEditor"));
  setWindowTitle(SEditorCaption.Load());
  setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
  auto *layout = new QVBoxLayout(this);
  PBorder = BorderPanel(this);
  FrmQXSettingsProperty1 = new TQXSPFrame(PBorder);
  FrmQXSettingsProperty1->setObjectName(QStringLiteral("FrmQXSettingsProperty1"));
  PBorder->layout()->addWidget(FrmQXSettingsProperty1);
  layout->addWidget(PBorder, 1);
  DB = DialogButtons(this);
  layout->addWidget(DB);
  resize(461, 336);
}

TFSettingsPropertyEditor::~TFSettingsPropertyEditor() = default;

TModalResult TFSettingsPropertyEditor::Execute(TCustomQXSettingsProperty *Property, bool Editable) {
  // Nothing has been loaded, saved or shown at this point, so the caller sees the same result as
  // after a cancel.
  if (!Property || !Property->Visible())
    return mrCancel;
  const auto dropProperty = qScopeGuard([this] {
    m_Property = nullptr;
    FrmQXSettingsProperty1->ShowProperty(nullptr, false);
  });
  m_Property = Property;
  setWindowTitle(Property->Caption());
  setToolTip(Property->Hint());
  if (!Property->Loaded())
    Property->Load();
  if (Property->Changed())
    Property->Save();
  // Both conditions must hold: a disabled property opens read-only even if the caller asks for an
  // editable one.
  FrmQXSettingsProperty1->ShowProperty(Property, Editable && Property->Enabled());
  CentreOnMainForm(this);
  const TModalResult result = ModalResultOf(exec());
  if (result == mrOk)
    Property->Save();
  else
    Property->Load();
  return result;
}

void TFSettingsPropertyEditor::EditStarted() {
  m_Editing = true;
  DB->setEnabled(false);
}

void TFSettingsPropertyEditor::EditFinished() {
  m_Editing = false;
  DB->setEnabled(true);
}

void TFSettingsPropertyEditor::reject() {
  if (!m_Editing)
    QDialog::reject();
}

// --- unit

TQXSettingsEditorForm *SettingsEditorForm() {
  // The slot keeps ownership, so callers must not delete the form or hold the pointer beyond
  // FinalizeQXSettingsEditor. A later call builds a new form.
  auto &form = EditorFormSlot();
  if (!form)
    form = std::make_unique<TQXSettingsEditorForm>();
  return form.get();
}

TFSettingsPropertyEditor *SettingsPropertyEditor() {
  auto &form = PropertyEditorSlot();
  if (!form)
    form = std::make_unique<TFSettingsPropertyEditor>();
  return form.get();
}

// The editor frame classes are registered even without the settings services. The callbacks fetch
// their form at call time, so registering creates no widget.
void RegisterQXSettingsEditor() {
  RegisterSettingsEditFrames();
  TQXSettingsServices *services = QXService<TQXSettingsServices>();
  if (!services)
    return;
  services->SetSettingsEditor(
      [](TAbstractQXSettings *Node, bool Editable) { return SettingsEditorForm()->Execute(Node, Editable); });
  services->SetPropertyEditor([](TCustomQXSettingsProperty *Property, bool Editable) {
    return SettingsPropertyEditor()->Execute(Property, Editable);
  });
}

// The callbacks go first, so that the services cannot build a form again during teardown. The
// forms go before FinalizeDMQXSettings, since their tabs were filled using an image list from
// DMQXSettings.
void FinalizeQXSettingsEditor() {
  if (TQXSettingsServices *services = QXService<TQXSettingsServices>()) {
    services->SetSettingsEditor({});
    services->SetPropertyEditor({});
  }
  EditorFormSlot().reset();
  PropertyEditorSlot().reset();
  FinalizeDMQXSettings();
}
