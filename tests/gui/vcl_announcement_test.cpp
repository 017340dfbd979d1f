// A message for screen readers: a notification named by the message, shown to them at every
// telling, the same message too, while the focus stays where it is and the window looks the same.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QTest>
#include <memory>
#include <string>
#include <utility>

#include "gui/accessible_events.h"
#include "vcl/Announcement.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

namespace {

class AnnouncementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form->SetClientWidth(240);
    form->SetClientHeight(160);
    list = new TListBox(form.get());
    list->SetBounds(0, 0, 240, 160);
    for (const char* entry : {"..", "alfa", "beta"}) list->Items()->Add(entry);
    announcement = NewComponent<TAnnouncement>(form.get());
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    list->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), list);
  }
  QAccessibleInterface* Iface() const {
    return QAccessible::queryAccessibleInterface(announcement);
  }
  std::string Name() const { return Iface()->text(QAccessible::Name).toStdString(); }

  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  TListBox* list = nullptr;
  TAnnouncement* announcement = nullptr;
};

TEST_F(AnnouncementTest, IsANotificationNamedByTheLastMessageAndShownToReadersFromTheFirst) {
  ASSERT_NE(Iface(), nullptr);
  EXPECT_EQ(Iface()->role(), QAccessible::Notification);
  EXPECT_TRUE(Iface()->state().invisible) << "nothing is told before the first message";
  EXPECT_EQ(Name(), "");

  announcement->Tell("Katalog źródła: 1,50 KB, plików: 3.");
  EXPECT_FALSE(Iface()->state().invisible);
  EXPECT_EQ(Name(), "Katalog źródła: 1,50 KB, plików: 3.");
  EXPECT_EQ(announcement->Message(), "Katalog źródła: 1,50 KB, plików: 3.");

  announcement->Tell("Pomiar przerwany.");
  EXPECT_EQ(Name(), "Pomiar przerwany.");

  // It is found among the window's parts, as a screen reader walking the window finds it.
  QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form.get());
  EXPECT_GE(window->indexOfChild(Iface()), 0);
}

TEST_F(AnnouncementTest, EveryTellingShowsItToReadersAgainTheSameMessageToo) {
  EventRecorder events(announcement);
  announcement->Tell("Katalog alfa: 1,50 KB.");
  announcement->Tell("Katalog alfa: 1,50 KB.");
  announcement->Tell("Katalog beta: 5,00 KB.");
  EXPECT_EQ(events.Count(QAccessible::ObjectShow), 3);
  // A reader that keeps names learns each new one before it shows.
  EXPECT_EQ(events.Count(QAccessible::NameChanged), 2);
}

TEST_F(AnnouncementTest, AWindowOffTheScreenTellsNothingNowNorWhenItShows) {
  form->hide();
  EventRecorder events(announcement);
  announcement->Tell("Katalog alfa: 1,50 KB.");
  EXPECT_EQ(announcement->Message(), "Katalog alfa: 1,50 KB.");
  form->show();
  EXPECT_EQ(events.Count(QAccessible::ObjectShow), 0);
  EXPECT_TRUE(Iface()->state().invisible);
}

TEST_F(AnnouncementTest, LeavesTheFocusWhereItIsTakesNoRoomAndDrawsNothing) {
  const QImage before = form->grab().toImage();
  announcement->Tell("Katalog alfa: 1,50 KB, plików: 1, podkatalogów: 0, 0,01 % dysku.");
  QApplication::processEvents();

  EXPECT_EQ(QApplication::focusWidget(), list);
  EXPECT_EQ(announcement->focusPolicy(), Qt::NoFocus);
  EXPECT_TRUE(announcement->size().isEmpty());
  EXPECT_EQ(form->grab().toImage(), before);
}

}  // namespace
