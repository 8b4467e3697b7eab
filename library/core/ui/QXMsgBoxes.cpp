/*
 * Packs a dialog type and option bits into one style number, then reads the box back out of it:
 * buttons from the low four bits, help from 0x4000, the default button from bits 8 to 11.
 * ShowMessageBoxEx goes through these steps and returns what the modal form's exec gives.
 */
#include "library/core/ui/QXMsgBoxes.h"

#include "library/core/ui/QXDialogsEx.h"

#include <QPushButton>

namespace {

// The index is the option's bit; the 0 at bit 7 keeps 0x100 at bit 8.
constexpr quint32 OptionValues[] = {0, 1, 2, 3, 4, 5, 0x4000, 0, 0x100, 0x200, 0x300};
constexpr quint32 MB_TYPEMASK = 0x0F;
constexpr quint32 MB_DEFMASK = 0x0F00;
constexpr quint32 MB_HELP = 0x4000;

} // namespace

quint32 MessageBoxIcon(TMsgDlgType DlgType) {
  constexpr quint32 icons[] = {0x30, 0x10, 0x40, 0x20, 0x80};
  return icons[DlgType];
}

quint32 MessageBoxStyle(TMsgDlgType DlgType, quint32 Options) {
  quint32 style = MessageBoxIcon(DlgType);
  for (quint32 bit = 0; bit < std::size(OptionValues); ++bit)
    if (Options & (1u << bit))
      style += OptionValues[bit];
  return style + MB_TASKMODAL + MB_SETFOREGROUND;
}

std::vector<TMsgDlgBtn> MessageBoxButtons(quint32 Style) {
  static const std::vector<TMsgDlgBtn> sets[] = {
      {mbOK},        {mbOK, mbCancel},   {mbAbort, mbRetry, mbIgnore}, {mbYes, mbNo, mbCancel},
      {mbYes, mbNo}, {mbRetry, mbCancel}};
  const quint32 code = Style & MB_TYPEMASK;
  if (code >= std::size(sets))
    return {};
  std::vector<TMsgDlgBtn> buttons = sets[code];
  if (Style & MB_HELP)
    buttons.push_back(mbHelp);
  return buttons;
}

int ShowMessageBoxEx(const QString &Text, TMsgDlgType DlgType, quint32 Options) {
  const quint32 style = MessageBoxStyle(DlgType, Options);
  const std::vector<TMsgDlgBtn> buttons = MessageBoxButtons(style);
  if (buttons.empty())
    return 0;
  TQXMessageForm form(Text, DlgType, buttons);
  // A confirmation with mboYesNo and mboDefButton2 has style 0x12124: code 4 gives Yes and No,
  // index 1 makes No the default. An index past the last button falls back to the first.
  const size_t defaultIndex = (style & MB_DEFMASK) >> 8;
  form.SetDefaultButton(form.Buttons()[defaultIndex < buttons.size() ? defaultIndex : 0]);
  form.setWindowModality(Qt::ApplicationModal);
  form.setWindowFlag(Qt::WindowStaysOnTopHint);
  form.adjustSize();
  CenterOnScreen(&form);
  form.show();
  form.raise();
  form.activateWindow();
  return form.exec();
}
