#pragma once

// The settings property with which the operator chooses the card reader. It
// shows and changes the card manager's reader; the value itself is neither
// loaded nor saved here, because the reader facade stores the choice.
#include "library/settings/QXSettingsProperties.h"

class TQXSPSmartCardReader : public TAbstractQXSPSmartCardReader, public IQXSettingsChoices {
  QX_DECLARE_CLASS(TQXSPSmartCardReader, TAbstractQXSPSmartCardReader)
public:
  explicit TQXSPSmartCardReader(TCustomQXSettings *owner);

  bool Changed() const override;
  QString DefaultEditFrameClass() const override { return QStringLiteral("TQXSPComboBoxEditFrame"); }
  QString DisplayText() const override { return Text(); }
  // The name of the manager's reader, its class name when the name is empty;
  // "?" without a reader.
  QString Text() const override;
  void SetText(const QString &) override {}
  // Both follow the card manager's initialisation.
  bool Enabled() const override;
  bool Visible() const override { return Enabled(); }
  QString InstallerValueText() const override { return QString(); }
  bool IsDefault() const override { return false; }

  // One choice per entry of the manager's reader list, selected when the
  // reader is available and set to that entry's device.
  void GetChoices(const TGetChoice &Callback) const override;
  // The first entry whose text Callback accepts becomes the reader.
  void SelectChoice(const TSelectChoice &Callback) override;

protected:
  void DoLoad() override {}
  void DoSave() override {}
  void LoadDefault() override {}
};

class TQXSettingsServices;

// The settings create their reader choice as a TQXSPSmartCardReader: register
// before the settings root is built.
void RegisterQXSPSmartCardReader(TQXSettingsServices &Settings);
