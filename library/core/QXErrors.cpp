// Error list and ReportError.
#include "library/core/QXClasses.h"
#include "library/core/QXDialogService.h"
#include "library/core/QXService.h"

#include <cstdio>

// --- error list

void TErrorList::Add(quint32 code, const TResourceString &text) {
  // The first text registered for a code wins; a later one for the same code is dropped without
  // notice.
  if (IndexOf(code) < 0)
    m_Entries.emplace_back(code, text);
}

int TErrorList::IndexOf(quint32 code) const {
  for (int i = 0; i < Count(); ++i)
    if (m_Entries[i].first == code)
      return i;
  return -1;
}

quint32 TErrorList::Codes(int index) const {
  if (index < 0 || index >= Count())
    QXRaiseListIndexError(index);
  return m_Entries[index].first;
}

QString TErrorList::Texts(int index) const {
  if (index < 0 || index >= Count())
    QXRaiseListIndexError(index);
  return m_Entries[index].second.Load();
}

namespace {

QX_RESOURCESTRING(SErrorSuccess, "QXClasses", "Funktion wurde erfolgreich ausgeführt!");
QX_RESOURCESTRING(SErrorQXRTL, "QXClasses", "Ein unbekannter Fehler ist in QXRTL aufgetreten!");
QX_RESOURCESTRING(SErrorQXDCL, "QXClasses", "Ein unbekannter Fehler ist in QXDCL aufgetreten!");

} // namespace

TErrorList *ErrorList() {
  return QXService<TErrorList>();
}

void RegisterErrorText(quint32 code, const TResourceString &text) {
  // Without an error list the registration is silently skipped.
  if (TErrorList *list = ErrorList())
    list->Add(code, text);
}

void RegisterQXErrorTexts(TErrorList &List) {
  List.Add(QX_ERROR_SUCCESS, SErrorSuccess);
  List.Add(QXRTL_ERROR, SErrorQXRTL);
  List.Add(QXDCL_ERROR, SErrorQXDCL);
}

// --- ReportError

namespace {

constexpr qsizetype MaxMessageLength = 1024;
const QString ErrorTitle = QStringLiteral("Anwendungsfehler");

void WriteToStandardError(const QString &message) {
  // Pushes out buffered standard output first, so the message appears after the output that
  // preceded it.
  std::fflush(stdout);
  const QByteArray text = message.toLocal8Bit() + '\n';
  std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
  std::fflush(stderr);
}

// Handles the notifications that need a dialog service. nException and nEvent may leave by an
// exception of their own; after a return, Continue tells ReportError whether to abort.
void ShowError(IQXDialogService &service, TObject *Sender, const QString &message,
               TQXErrorNotification Notification, const TQXExceptClass *exceptClass,
               const TQXErrorEvent &OnError, bool &Continue) {
  switch (Notification) {
  case nException:
    if (!exceptClass)
      throw EQXException(QStringLiteral("Error class is not assigned!"));
    exceptClass->Raise(message);
    // A class whose Raise returns still must not let the caller go on.
    break;
  case nMessageAbort:
  case nMessageContinue:
    service.MessageBox(message, ErrorTitle, mtError, {mbOK}, mbOK);
    break;
  case nEvent:
    // Set before the handler runs, so one that leaves Continue alone lets the caller go on.
    Continue = true;
    if (!OnError)
      throw EQXException(QStringLiteral("Error handler is not assigned!"));
    OnError(Sender, message, exceptClass, Continue);
    break;
  default:
    break;
  }
}

} // namespace

void ReportError(TObject *Sender, const QString &ErrorMessage, TQXErrorNotification Notification,
                 const TQXExceptClass *exceptClass, const TQXErrorEvent &OnError) {
  // True for the two continuing kinds. The others start as false and end in EAbort, unless an
  // exception comes first or the nEvent branch changes the flag.
  bool Continue = Notification == nMessageContinue || Notification == nContinue;
  // nAbort and nContinue show nothing: the first goes straight to EAbort, the second just returns.
  if (Notification != nAbort && Notification != nContinue) {
    const QString message = ErrorMessage.left(MaxMessageLength);
    // Without a service neither exceptClass nor OnError is used, so nException and nEvent write
    // the message to standard error and then end in EAbort.
    if (const auto service = DialogService())
      ShowError(*service, Sender, message, Notification, exceptClass, OnError, Continue);
    else
      WriteToStandardError(message);
  }
  if (!Continue)
    throw EAbort(QStringLiteral("Operation abgebrochen"));
}
