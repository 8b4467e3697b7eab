#pragma once

// Registry tests: files in the private QX_REGISTRY_DIR, warnings collected instead
// of printed, read-only hooks reset after each test.
#include "platform/registry/Registry.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

class RegistryTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Empty also when the whole program runs in one process.
    ASSERT_TRUE(EmptyRegistryFolder());
    m_previousHandler = SetRegistryWarningHandler([this](const QString &message) { warnings << message; });
  }

  // For a test's next case: no files, no warnings.
  bool EmptyRegistryFolder() {
    warnings.clear();
    QDir folder(qEnvironmentVariable("QX_REGISTRY_DIR"));
    return folder.removeRecursively() && folder.mkpath(QStringLiteral("."));
  }

  void TearDown() override {
    SetRegistryWarningHandler(m_previousHandler);
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_USERS, HKEY_LOCAL_MACHINE})
      SetRegistryRootReadOnly(root, false);
  }

  static QString RootFile(const QString &rootName) {
    return QDir(qEnvironmentVariable("QX_REGISTRY_DIR")).filePath(rootName + QStringLiteral(".reg"));
  }

  static QByteArray FileText(const QString &rootName) {
    QFile file(RootFile(rootName));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  static void WriteFileText(const QString &rootName, const QByteArray &text) {
    QFile file(RootFile(rootName));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
  }

  QStringList warnings;

private:
  RegistryWarningHandler m_previousHandler;
};
