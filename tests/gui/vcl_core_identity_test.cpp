// The application's identity on the desktop: the desktop entry it names, kept across a second
// initialisation.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <string>

#include "vcl/Forms.h"

namespace {

TEST(ApplicationIdentity, TheDesktopEntryNamedReachesQtAndStaysWhenInitialisedAgain) {
  const QString before = QGuiApplication::desktopFileName();
  const std::string previous = Application->DesktopFileName();
  Application->SetDesktopFileName("org.example.Próba");
  EXPECT_EQ(QGuiApplication::desktopFileName(), QString("org.example.Próba"));
  EXPECT_EQ(Application->DesktopFileName(), "org.example.Próba");

  QGuiApplication::setDesktopFileName(QString());
  Application->Initialize();
  EXPECT_EQ(QGuiApplication::desktopFileName(), QString("org.example.Próba"));

  Application->SetDesktopFileName(previous);
  QGuiApplication::setDesktopFileName(before);
}

}  // namespace
