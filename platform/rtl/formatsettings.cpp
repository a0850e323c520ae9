/*
 * Function-local statics hold the fixed default and the settings in force, while
 * TScopedFormatSettings saves the current settings, installs new ones and restores the saved copy
 * on destruction.
 */
#include "platform/rtl/formatsettings.h"

const TFormatSettings& DefaultFormatSettings() {
  static const TFormatSettings Default;
  return Default;
}

TFormatSettings& FormatSettings() {
  static TFormatSettings Current;
  return Current;
}

TScopedFormatSettings::TScopedFormatSettings(const TFormatSettings& Settings) : FSaved(FormatSettings()) {
  FormatSettings() = Settings;
}

TScopedFormatSettings::~TScopedFormatSettings() {
  FormatSettings() = FSaved;
}
