/*
 * Shows one settings property at a time in a frame that fits it and lets the operator edit it. The
 * host looks up the frame class the property names, creates it once, caches it and hands it the
 * property. The frame then runs a small cycle: show the value, unlock the control on Edit, check
 * and store on Apply, or drop the input on Cancel. The start and end of an edit go through the
 * settings notifier, so that one frame's edit locks the Edit action of the others. Frame classes
 * must be registered before a property that needs them is shown.
 */
#include "library/settings/ui/QXSettingsEditFrames.h"
#include "library/core/QXFormat.h"
#include "library/core/QXResourceString.h"
#include "library/core/ui/QXNumEdit.h"
#include "library/settings/QXSettingsList.h"
#include "library/settings/ui/QXSettingsImages.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include <limits>

QX_RESOURCESTRING(SEdit, "QXSettingsEditor", "Bearbeiten");
QX_RESOURCESTRING(SEditApply, "QXSettingsEditor", "Übernehmen");
QX_RESOURCESTRING(SEditCancel, "QXSettingsEditor", "Abbrechen");
QX_RESOURCESTRING(SSelectFolder, "QXSettingsEditor", "Ordner auswählen");
QX_RESOURCESTRING(SSelectFile, "QXSettingsEditor", "Datei auswählen");
QX_RESOURCESTRING(SFrameClassNotDefined, "QXSettingsEditor",
                  "Die Klasse für die Bearbeitung von Eigenschaft \"%s\" ist nicht definiert.");
QX_RESOURCESTRING(SContactSupport, "QXSettingsEditor", "Bitte wenden Sie sich an den Support: %s");
QX_RESOURCESTRING(SValueOutOfRange, "QXSettingsEditor", "Der Wert muss zwischen %d und %d liegen.");
QX_RESOURCESTRING(SContactSupportNoAddress, "QXSettingsEditor", "Bitte wenden Sie sich an den Support.");

namespace {

std::function<QString()> &SupportAddress() {
  static std::function<QString()> address;
  return address;
}

QString MissingFrameMessage(const TCustomQXSettingsProperty &property) {
  // The function is asked anew for each message, so a changed address is picked up. No function
  // and an empty result both lead to the wording without an address.
  const QString address = SupportAddress() ? SupportAddress()() : QString();
  return Format(SFrameClassNotDefined.Load(), {property.ClassName()}) + QStringLiteral("\n\n") +
         (address.isEmpty() ? SContactSupportNoAddress.Load() : Format(SContactSupport.Load(), {address}));
}

class TQtSettingsFileDialogs : public IQXSettingsFileDialogs {
public:
  bool SelectFolder(QWidget *parent, QString &folder) override {
    QFileDialog dialog(parent, SSelectFolder.Load(), folder);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // The Qt dialog applies the filter set next, which adds hidden folders to those already shown;
    // a native dialog need not honour it.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFilter(dialog.filter() | QDir::Hidden);
    // On cancel the caller's folder stays as it was.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
      return false;
    folder = QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
    return true;
  }

  bool SelectFileName(QWidget *parent, const TQXFileNameRequest &request, QString &fileName) override {
    QFileDialog dialog(parent, SSelectFile.Load(), QFileInfo(request.FileName).absolutePath(),
                       QtFileFilter(request.Filter));
    dialog.setAcceptMode(request.SaveDialog ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // A file to be saved need not exist yet, while one to be opened must.
    dialog.setFileMode(request.SaveDialog ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    QString suffix = request.DefaultExt;
    // ".xml" and "xml" both reach the dialog as "xml".
    if (suffix.startsWith(QLatin1Char('.')))
      suffix.remove(0, 1);
    dialog.setDefaultSuffix(suffix);
    // The bare name is enough here, since the dialog was constructed with the directory.
    if (!request.FileName.isEmpty())
      dialog.selectFile(QFileInfo(request.FileName).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
      return false;
    fileName = QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
    return true;
  }
};

// The slot is never null: it starts with the Qt dialogs, and SetSettingsFileDialogs puts in a new
// set when it is given null. SettingsFileDialogs relies on this when it dereferences the slot.
std::shared_ptr<IQXSettingsFileDialogs> &FileDialogsSlot() {
  static std::shared_ptr<IQXSettingsFileDialogs> dialogs = std::make_shared<TQtSettingsFileDialogs>();
  return dialogs;
}

QAction *AddAction(QToolBar *toolbar, const QString &name, const QString &text, const QIcon &icon) {
  QAction *action = toolbar->addAction(icon, text);
  action->setObjectName(name);
  return action;
}

} // namespace

// --- listener registration, dialogs, support address

TQXSettingsListenerRegistration::TQXSettingsListenerRegistration(IQXSettingsEditListener *listener)
    : m_Index(SettingsNotifier()->AddListener(listener)) {}

// The index from AddListener is the only handle on the entry. The notifier is used without a null
// test, so it must still exist when a frame is destroyed.
TQXSettingsListenerRegistration::~TQXSettingsListenerRegistration() {
  SettingsNotifier()->RemoveListener(m_Index);
}

// The reference is good only while the slot keeps the object, so use it at once and do not hold it
// across a call of SetSettingsFileDialogs.
IQXSettingsFileDialogs &SettingsFileDialogs() {
  return *FileDialogsSlot();
}

std::shared_ptr<IQXSettingsFileDialogs>
SetSettingsFileDialogs(std::shared_ptr<IQXSettingsFileDialogs> dialogs) {
  // Handed back so that the caller can put the earlier dialogs in place again.
  std::shared_ptr<IQXSettingsFileDialogs> previous = FileDialogsSlot();
  FileDialogsSlot() = dialogs ? std::move(dialogs) : std::make_shared<TQtSettingsFileDialogs>();
  return previous;
}

QString QtFileFilter(const QString &filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList filters;
  // Takes the parts in pairs of description and masks: "Text|*.txt;*.log|All (*.*)|*.*" becomes
  // "Text (*.txt *.log);;All (*.*)". A last part without a partner is dropped, and an empty filter
  // gives an empty result.
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    const QString masks = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
    QString description = parts[i];
    // A description that already names its masks keeps them once.
    if (!description.contains(QLatin1Char('(')))
      description += QStringLiteral(" (") + masks + QLatin1Char(')');
    filters << description;
  }
  return filters.join(QStringLiteral(";;"));
}

void SetSettingsSupportAddress(std::function<QString()> address) {
  SupportAddress() = std::move(address);
}

// --- the host

TAbstractQXSettingsPropertyEditFrame::TAbstractQXSettingsPropertyEditFrame(QWidget *parent)
    : QFrame(parent), m_Listener(this) {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
}

TAbstractQXSettingsPropertyEditFrame::~TAbstractQXSettingsPropertyEditFrame() = default;

// Keeps a plain pointer and shows nothing. The frame does not own the property, so ClearProperty
// or another ShowProperty must come before the property is freed.
void TAbstractQXSettingsPropertyEditFrame::StoreProperty(TCustomQXSettingsProperty *Property, bool Editable) {
  m_Property = Property;
  m_Editable = Editable;
}

void TAbstractQXSettingsPropertyEditFrame::ShowProperty(TCustomQXSettingsProperty *Property, bool Editable) {
  StoreProperty(Property, Editable);
  show();
  TAbstractQXSettingsPropertyEditFrame *frame = Property ? FrameFor(Property->EditFrameClass()) : nullptr;
  // The frame being left is hidden and loses its property, so that a later notification cannot
  // make it touch an object that may be gone. When the same frame serves the next property, this
  // step is skipped.
  if (m_Current && m_Current != frame) {
    m_Current->hide();
    m_Current->StoreProperty(nullptr, false);
  }
  m_Current = frame;
  if (!frame) {
    // Without a property the host just disappears; with one, the operator is told that no usable
    // frame class was found.
    hide();
    if (Property)
      ShowOperatorMessage(MissingFrameMessage(*Property), mtError);
    return;
  }
  // The value is filled in before the frame becomes visible, so the previous property's value does
  // not appear first.
  frame->ShowProperty(Property, Editable);
  frame->show();
  frame->raise();
}

void TAbstractQXSettingsPropertyEditFrame::ClearProperty() {
  StoreProperty(nullptr, false);
  // Goes through the whole cache, not just the current frame, so that no cached frame keeps a
  // pointer to a property. The frames themselves stay for reuse.
  for (TAbstractQXSettingsPropertyEditFrame *frame : std::as_const(m_Frames)) {
    frame->hide();
    frame->ClearProperty();
  }
  m_Current = nullptr;
  hide();
}

TAbstractQXSettingsPropertyEditFrame *
TAbstractQXSettingsPropertyEditFrame::FrameFor(const QString &className) {
  // Refuses an unknown name, the bare template class, a class outside the template's family and
  // one that cannot be created. ShowProperty turns the null result into the operator message.
  const TQXClassInfo *info = SettingsEditFrameClasses().Find(className);
  if (!info || info == &TCustomQXSettingsPropertyEditFrame::ClassInfo() ||
      !info->InheritsFrom(TCustomQXSettingsPropertyEditFrame::ClassInfo()) || !info->CanCreate())
    return nullptr;
  // One frame per class serves all properties that name it, so a frame must set up its control
  // completely in ShowValue and not count on a fresh state.
  if (TAbstractQXSettingsPropertyEditFrame *cached = m_Frames.value(info))
    return cached;
  // The family test above makes the cast succeed. Ownership passes from the released pointer to
  // the Qt parent set next, so the host deletes the frame and m_Frames only refers to it.
  auto *frame = dynamic_cast<TAbstractQXSettingsPropertyEditFrame *>(info->Create().release());
  frame->setParent(this);
  layout()->addWidget(frame);
  m_Frames.insert(info, frame);
  return frame;
}

// --- the template

TCustomQXSettingsPropertyEditFrame::TCustomQXSettingsPropertyEditFrame(QWidget *parent)
    : TAbstractQXSettingsPropertyEditFrame(parent) {
  TTop = new QToolBar(this);
  TTop->setObjectName(QStringLiteral("TTop"));
  TTop->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  TTop->setIconSize(QSize(16, 16));
  const TQXImageList &images = DMQXSettings()->ILEditActions();
  AEdit = AddAction(TTop, QStringLiteral("AEdit"), SEdit.Load(), images.value(0));
  AEditApply = AddAction(TTop, QStringLiteral("AEditApply"), SEditApply.Load(), images.value(1));
  AEditCancel = AddAction(TTop, QStringLiteral("AEditCancel"), SEditCancel.Load(), images.value(2));
  connect(AEdit, &QAction::triggered, this, [this] { AEditExecute(); });
  connect(AEditApply, &QAction::triggered, this, [this] { AEditApplyExecute(); });
  connect(AEditCancel, &QAction::triggered, this, [this] { AEditCancelExecute(); });

  PEditFrameContainer = new QWidget(this);
  PEditFrameContainer->setObjectName(QStringLiteral("PEditFrameContainer"));
  auto *container = new QVBoxLayout(PEditFrameContainer);
  container->setContentsMargins(0, 4, 0, 0);
  layout()->addWidget(TTop);
  layout()->addWidget(PEditFrameContainer);
  // Comes last because it sets states on the actions, the toolbar and the container created above.
  UpdateActions();
}

// Replaces the host's version, which would look for a further frame inside this one; here the
// property is shown by the frame itself.
void TCustomQXSettingsPropertyEditFrame::ShowProperty(TCustomQXSettingsProperty *Property, bool Editable) {
  StoreProperty(Property, Editable);
  PropertyShown();
}

void TCustomQXSettingsPropertyEditFrame::PropertyShown() {
  // A reused frame goes back to viewing first, so the new property starts with a locked control.
  SetEditing(false);
  if (Property())
    ShowValue();
}

void TCustomQXSettingsPropertyEditFrame::SetValueControl(QWidget *control, bool fill) {
  auto *container = static_cast<QVBoxLayout *>(PEditFrameContainer->layout());
  // A filling control takes the whole height. Otherwise the stretch added below it takes the spare
  // room and keeps the control at the top.
  container->addWidget(control, fill ? 1 : 0);
  if (!fill)
    container->addStretch(1);
}

void TCustomQXSettingsPropertyEditFrame::SetEditing(bool value) {
  m_Editing = value;
  UpdateActions();
}

void TCustomQXSettingsPropertyEditFrame::UpdateActions() {
  // Reads the property afresh, so this must run again after a change of property, edit state or
  // suspension. A property that is enabled but not editable still shows Edit, greyed out; a
  // disabled one hides it.
  const bool enabled = Property() && Property()->Enabled();
  AEdit->setEnabled(Editable() && enabled && !m_Suspended);
  AEdit->setVisible(!m_Editing && enabled);
  AEditApply->setVisible(m_Editing);
  AEditCancel->setVisible(m_Editing);
  // Depends on the visibility set for AEdit just above. The bar disappears when it would have no
  // action to offer.
  TTop->setVisible(AEdit->isVisible() || m_Editing);
  // Locks the value control as a whole outside an edit, so the derived frames need no read-only
  // handling of their own.
  PEditFrameContainer->setEnabled(m_Editing);
}

void TCustomQXSettingsPropertyEditFrame::EditStarted() {
  // The notification also comes back to the frame that sent it. That frame is already marked as
  // editing and must not suspend itself.
  if (m_Editing)
    return;
  m_Suspended = true;
  UpdateActions();
}

void TCustomQXSettingsPropertyEditFrame::EditFinished() {
  m_Suspended = false;
  UpdateActions();
}

void TCustomQXSettingsPropertyEditFrame::AEditExecute() {
  if (!Property() || !AEdit->isEnabled())
    return;
  // The order matters: with the editing mark set before the notification, EditStarted can tell
  // this frame from the others. BeginEdit follows last, when the control is unlocked and can take
  // its editable content.
  SetEditing(true);
  SettingsNotifier()->NotifyEditStarted();
  BeginEdit();
}

void TCustomQXSettingsPropertyEditFrame::AEditApplyExecute() {
  if (!m_Editing)
    return;
  if (Editable()) {
    // A refused value leaves the edit open, with the other frames still locked, so the operator
    // can correct the input.
    if (!CheckValue())
      return;
    ApplyValue();
  }
  // When the property belongs to an entry of a list, the list is reported as changed, so that
  // listeners showing it can follow the new value.
  if (auto *entry = dynamic_cast<TAbstractQXSettingsPropertyListItem *>(Property()->Owner()))
    if (entry->List())
      SettingsNotifier()->NotifyChanged(entry->List());
  SettingsNotifier()->NotifyEditFinished();
  SetEditing(false);
  // Tested again because a listener may have cleared the frame during the notifications. Showing
  // the value anew displays what the property actually holds, not what was typed.
  if (Property())
    ShowValue();
}

void TCustomQXSettingsPropertyEditFrame::AEditCancelExecute() {
  if (!m_Editing)
    return;
  // The property is not written on this path; the ShowValue at the end replaces the typed input
  // with the stored value.
  CancelEdit();
  SettingsNotifier()->NotifyEditFinished();
  SetEditing(false);
  if (Property())
    ShowValue();
}

// --- numeric

TQXSPNumericEditFrame::TQXSPNumericEditFrame(QWidget *parent) : TCustomQXSettingsPropertyEditFrame(parent) {
  NEValue = new TQXNumEdit(PEditFrameContainer);
  NEValue->setObjectName(QStringLiteral("NEValue"));
  SetValueControl(NEValue, false);
}

void TQXSPNumericEditFrame::ShowValue() {
  NEValue->SetFormatSettings(RegionalFormatSettings());
  // Only TQXSPInteger brings a display format and limits of its own; other properties are edited
  // through their text.
  if (const auto *integer = dynamic_cast<const TQXSPInteger *>(Property())) {
    NEValue->SetIntegersOnly(true);
    NEValue->SetDisplayFormat(integer->DisplayFormat());
    NEValue->SetMinValue(Currency::FromUnits(integer->Min()));
    NEValue->SetMaxValue(Currency::FromUnits(integer->Max()));
    NEValue->SetValue(Currency::FromUnits(integer->Value()));
    return;
  }
  // Undoes what an integer property shown earlier in this same frame may have left in the control.
  NEValue->SetIntegersOnly(false);
  NEValue->SetDisplayFormat(QString());
  NEValue->SetMinValue(Currency());
  NEValue->SetMaxValue(Currency());
  Currency value;
  // A text that is no number leaves the edit empty, and ApplyValue then keeps the property
  // unchanged unless a number is entered.
  if (Currency::TryParse(Property()->Text(), value))
    NEValue->SetValue(value);
  else
    NEValue->ClearValue();
}

void TQXSPNumericEditFrame::ApplyValue() {
  // An empty edit, or a number outside the value's range, changes nothing.
  if (!NEValue->HasValue())
    return;
  if (auto *integer = dynamic_cast<TQXSPInteger *>(Property())) {
    // Decimals are cut off, not rounded: 7.9 becomes 7. The 64-bit result is tested before the
    // cast, since 3000000000 would otherwise wrap to -1294967296.
    const int64_t value = NEValue->Value().Truncate();
    if (value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max())
      integer->SetValue(qint32(value));
    return;
  }
  // Writes up to four decimals and drops trailing zeros, so 2.50 becomes "2.5". The invariant
  // settings keep the stored text independent of the regional ones used for display.
  Property()->SetText(
      FormatDisplayValue(QStringLiteral("0.####"), NEValue->Value(), TFormatSettings::Invariant()));
}

bool TQXSPNumericEditFrame::CheckValue() {
  const auto *integer = dynamic_cast<const TQXSPInteger *>(Property());
  // Limits of 0 and 0 mean that no range is set. An empty edit passes too, because ApplyValue
  // ignores it.
  if (!integer || !NEValue->HasValue() || (integer->Min() == 0 && integer->Max() == 0))
    return true;
  // Truncated in the same way as in ApplyValue, so the number tested is the number stored: with
  // limits 1 to 10, 10.9 passes as 10 and 12 is refused.
  const int64_t value = NEValue->Value().Truncate();
  if (value >= integer->Min() && value <= integer->Max())
    return true;
  ShowOperatorMessage(Format(SValueOutOfRange.Load(), {integer->Min(), integer->Max()}), mtWarning);
  NEValue->setFocus();
  return false;
}

// --- combo box

TQXSPComboBoxEditFrame::TQXSPComboBoxEditFrame(QWidget *parent) : TCustomQXSettingsPropertyEditFrame(parent) {
  CBValue = new QComboBox(PEditFrameContainer);
  CBValue->setObjectName(QStringLiteral("CBValue"));
  SetValueControl(CBValue, false);
}

void TQXSPComboBoxEditFrame::ShowValue() {
  CBValue->clear();
  const auto *choices = dynamic_cast<const IQXSettingsChoices *>(Property());
  if (!choices)
    return;
  // The property supplies its choices one by one and marks the current one; the item just added
  // has the index count() - 1.
  choices->GetChoices([this](const QString &text, bool selected) {
    CBValue->addItem(text);
    if (selected)
      CBValue->setCurrentIndex(CBValue->count() - 1);
  });
}

void TQXSPComboBoxEditFrame::ApplyValue() {
  auto *choices = dynamic_cast<IQXSettingsChoices *>(Property());
  if (!choices || CBValue->currentIndex() < 0)
    return;
  const QString chosen = CBValue->itemText(CBValue->currentIndex());
  // The choice is found by its text and not by its index, so the texts must match those GetChoices
  // delivered, and two equal texts cannot be told apart.
  choices->SelectChoice([&chosen](const QString &text) { return text == chosen; });
}

// --- text

TQXSPTextEditFrame::TQXSPTextEditFrame(QWidget *parent) : TCustomQXSettingsPropertyEditFrame(parent) {
  MValue = new QPlainTextEdit(PEditFrameContainer);
  MValue->setObjectName(QStringLiteral("MValue"));
  MValue->installEventFilter(this);
  connect(MValue, &QPlainTextEdit::textChanged, this, [this] { LimitLength(); });
  SetValueControl(MValue, true);
}

bool TQXSPTextEditFrame::eventFilter(QObject *watched, QEvent *event) {
  if (watched == MValue && event->type() == QEvent::KeyPress && !m_WantReturns) {
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // Returning true keeps the key from the memo, while the ignored event can travel on to the
      // parent widgets, for example to a dialog's default button.
      event->ignore();
      return true;
    }
  }
  return TCustomQXSettingsPropertyEditFrame::eventFilter(watched, event);
}

void TQXSPTextEditFrame::ApplyMemoOptions() {
  // A property without memo options gets neither: Return is held back and Tab moves the focus.
  const auto *options = dynamic_cast<const IQXSettingsMemoOptions *>(Property());
  m_WantReturns = options && options->WantReturns();
  MValue->setTabChangesFocus(!(options && options->WantTabs()));
}

void TQXSPTextEditFrame::SetMemoText(const QString &text, int maxLength) {
  // Must be set before the text, because setPlainText fires textChanged and LimitLength would
  // otherwise cut the new text to the previous property's limit. Zero means no limit.
  m_MaxLength = maxLength;
  MValue->setPlainText(text);
}

void TQXSPTextEditFrame::LimitLength() {
  if (m_MaxLength <= 0 || MValue->toPlainText().size() <= m_MaxLength)
    return;
  // Without the blocker, setting the shortened text would fire textChanged and enter this method
  // again. With a limit of 8, ten pasted characters shrink to the first eight.
  const QSignalBlocker blocker(MValue);
  MValue->setPlainText(MValue->toPlainText().left(m_MaxLength));
  // Replacing the text puts the cursor at the start, so it is moved back to where typing goes on.
  MValue->moveCursor(QTextCursor::End);
}

void TQXSPTextEditFrame::ShowValue() {
  ApplyMemoOptions();
  // The display text may differ from the value and is not limited; BeginEdit swaps in the form
  // that can be edited.
  SetMemoText(Property()->DisplayText(), 0);
}

void TQXSPTextEditFrame::BeginEdit() {
  ApplyMemoOptions();
  // ApplyValue tests the types in the same order. The two must agree, or hexadecimal digits loaded
  // here could be stored as plain text.
  if (const auto *binary = dynamic_cast<const TQXSPBinaryString *>(Property()))
    SetMemoText(binary->HexValue(), binary->MaxLength());
  else if (const auto *string = dynamic_cast<const TQXSPString *>(Property()))
    SetMemoText(string->Value(), string->MaxLength());
  else
    SetMemoText(Property()->Text(), 0);
}

void TQXSPTextEditFrame::ApplyValue() {
  const QString text = MValue->toPlainText();
  if (auto *binary = dynamic_cast<TQXSPBinaryString *>(Property()))
    binary->SetHexValue(text);
  else if (auto *string = dynamic_cast<TQXSPString *>(Property()))
    string->SetValue(text);
  else
    Property()->SetText(text);
}

// --- folder and file name

TQXSPFolderEditFrame::TQXSPFolderEditFrame(QWidget *parent) : TCustomQXSettingsPropertyEditFrame(parent) {
  BEValue = new QLineEdit(PEditFrameContainer);
  BEValue->setObjectName(QStringLiteral("BEValue"));
  BEValueButton = BEValue->addAction(DMQXSettings()->ILDefaultSmall().value(12), QLineEdit::TrailingPosition);
  BEValueButton->setObjectName(QStringLiteral("BEValueButton"));
  // The lambda calls ButtonClick on the finished object, so the file name frame's override runs
  // without a second connection.
  connect(BEValueButton, &QAction::triggered, this, [this] { ButtonClick(); });
  SetValueControl(BEValue, false);
}

void TQXSPFolderEditFrame::ShowValue() {
  const auto *string = dynamic_cast<const TQXSPString *>(Property());
  BEValue->setText(string ? string->Value() : Property()->Text());
}

void TQXSPFolderEditFrame::ApplyValue() {
  if (auto *string = dynamic_cast<TQXSPString *>(Property()))
    string->SetValue(BEValue->text());
  else
    Property()->SetText(BEValue->text());
}

void TQXSPFolderEditFrame::TakeChosen(const QString &path) {
  // Only fills the edit; the property changes when the operator applies. The focus returns to the
  // edit so the path can be corrected at once.
  BEValue->setText(path);
  BEValue->setFocus();
}

void TQXSPFolderEditFrame::ButtonClick() {
  QString folder = BEValue->text();
  if (SettingsFileDialogs().SelectFolder(this, folder))
    TakeChosen(folder);
}

TQXSPFileNameEditFrame::TQXSPFileNameEditFrame(QWidget *parent) : TQXSPFolderEditFrame(parent) {
  BEValueButton->setIcon(DMQXSettings()->ILDefaultSmall().value(13));
}

void TQXSPFileNameEditFrame::ButtonClick() {
  // Filter, extension and save mode come from TQXSPFileName, so for any other property the button
  // does nothing.
  const auto *file = dynamic_cast<const TQXSPFileName *>(Property());
  if (!file)
    return;
  // The filter was made with the settings, perhaps before the language was chosen.
  const TQXFileNameRequest request{BEValue->text(), Retranslated(file->Filter()), file->DefaultExt(),
                                   file->SaveDialog()};
  QString fileName;
  if (SettingsFileDialogs().SelectFileName(this, request, fileName))
    TakeChosen(fileName);
}

// --- registry

TQXClassRegistry &SettingsEditFrameClasses() {
  // Created on first use, so registration works in any start-up order. FrameFor searches it by
  // class name.
  static TQXClassRegistry registry(&TCustomQXSettingsPropertyEditFrame::ClassInfo());
  return registry;
}

void RegisterSettingsEditFrame(const TQXClassInfo &frameClass) {
  SettingsEditFrameClasses().Register(frameClass);
}

// Has to run before the first property is shown; until then FrameFor finds none of these classes
// and the operator gets the error message instead of a frame.
void RegisterSettingsEditFrames() {
  for (const TQXClassInfo *frameClass :
       {&TQXSPNumericEditFrame::ClassInfo(), &TQXSPComboBoxEditFrame::ClassInfo(),
        &TQXSPTextEditFrame::ClassInfo(), &TQXSPFolderEditFrame::ClassInfo(),
        &TQXSPFileNameEditFrame::ClassInfo()})
    RegisterSettingsEditFrame(*frameClass);
}
