/*
 * Copies a Remembered to and from the user's persistent settings, field by field. Loading and
 * saving each open their own short-lived QSettings on the same location and share the same key
 * constants, so a new field needs a line in both.
 */
#include "app/remembered_settings.h"

#include <QSettings>

namespace px::ui {
namespace {

QSettings Open() {
  // QSettings can't be copied or moved; returning the temporary directly works because C++17
  // constructs it in the caller's variable.
  return QSettings(QSettings::NativeFormat, QSettings::UserScope, QString::fromUtf8(kSettingsOrganization),
                   QString::fromUtf8(kSettingsApplication));
}

std::string Text(const QSettings& settings, const char* key) {
  // A missing key yields an invalid QVariant, which becomes an empty string, just like a stored
  // empty text.
  return settings.value(QLatin1String(key)).toString().toStdString();
}

}  // namespace

Remembered LoadRemembered() {
  const QSettings settings = Open();
  namespace key = remembered_key;
  Remembered remembered;
  remembered.function = Text(settings, key::kFunction);
  remembered.dict01 = Text(settings, key::kDict01);
  remembered.dict02 = Text(settings, key::kDict02);
  remembered.openFolder = Text(settings, key::kOpenFolder);
  remembered.saveFolder = Text(settings, key::kSaveFolder);
  remembered.saveFolderDict01 = Text(settings, key::kSaveFolderDict01);
  // A missing or non-numeric value gives 0.
  remembered.width = settings.value(QLatin1String(key::kWidth), 0).toInt();
  remembered.height = settings.value(QLatin1String(key::kHeight), 0).toInt();
  return remembered;
}

void SaveRemembered(const Remembered& remembered) {
  QSettings settings = Open();
  namespace key = remembered_key;
  // fromStdString reads UTF-8, matching toStdString in Text, so non-ASCII paths survive the round
  // trip.
  settings.setValue(QLatin1String(key::kFunction), QString::fromStdString(remembered.function));
  settings.setValue(QLatin1String(key::kDict01), QString::fromStdString(remembered.dict01));
  settings.setValue(QLatin1String(key::kDict02), QString::fromStdString(remembered.dict02));
  settings.setValue(QLatin1String(key::kOpenFolder), QString::fromStdString(remembered.openFolder));
  settings.setValue(QLatin1String(key::kSaveFolder), QString::fromStdString(remembered.saveFolder));
  settings.setValue(QLatin1String(key::kSaveFolderDict01), QString::fromStdString(remembered.saveFolderDict01));
  settings.setValue(QLatin1String(key::kWidth), remembered.width);
  settings.setValue(QLatin1String(key::kHeight), remembered.height);
}

}  // namespace px::ui
