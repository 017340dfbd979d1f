#include "vcl/Forms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QEventLoop>
#include <QGraphicsOpacityEffect>
#include <QIcon>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <iostream>

#include "platform/Desktop.h"
#include "platform/Memory.h"
#include "vcl/Accessible.h"
#include "vcl/Text.h"

// These are made during static initialisation, before main and thus before Initialize can create
// the Qt application. Until then the pointers are null, which FireEvent and
// GuardedApplication::notify allow for.
TApplication* Application = new TApplication();
TScreen* Screen = new TScreen();
TMouse* Mouse = new TMouse();

namespace {

// Keeps the loop alive when a Qt event handler outside the program's own handlers throws.
class GuardedApplication : public QApplication {
 public:
  GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}
  bool notify(QObject* receiver, QEvent* event) override {
    // Qt does not support exceptions passing through its event loop. Returning false marks the
    // event as not handled, and the loop goes on.
    try {
      return QApplication::notify(receiver, event);
    } catch (...) {
      if (Application) Application->HandleException();
      return false;
    }
  }
};

// True only for a full QApplication: with a bare QCoreApplication there can be no widgets, cursors
// or message boxes.
bool HaveGuiApplication() {
  return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

}  // namespace

// An exception from the handler ends here, so the caller carries on as if the handler had
// returned. An empty handler is skipped.
void FireEvent(const std::function<void()>& handler) {
  if (!handler) return;
  try {
    handler();
  } catch (...) {
    if (Application) Application->HandleException();
  }
}

std::string ExceptionDisplayText(const std::string& message) {
  if (message.empty() || message.back() == '.') return message;
  return message + ".";
}

TForm::TForm(TApplication* owner) : QWidget(nullptr), TControl(this), owner_(owner) {
  DisableAlign();
  SetColor(clBtnFace);
  // Adopt only lists the form; it becomes the main form through Register.
  if (owner_) owner_->Adopt(this);
}

TForm::~TForm() {
  // Lets a ShowModal still waiting on this form return; it learns from its QPointer that the form
  // is gone.
  if (modalLoop_) modalLoop_->quit();
  if (owner_) owner_->Release(this);
}

void TForm::EndLoading() {
  // FireCreate and showEvent both come here, and the flag makes sure that the constructor's one
  // DisableAlign is undone just once.
  if (!loading_) return;
  loading_ = false;
  EnableAlign();
}

void TForm::FireCreate() {
  // The layout is finished first, so OnCreate sees the children at their aligned bounds.
  EndLoading();
  FireHandler(OnCreate, static_cast<TObject*>(this));
}

void TForm::SetCaption(const std::string& caption) {
  caption_ = caption;
  setWindowTitle(DisplayText(caption));
}

void TForm::SetIcon(const TIcon& icon) {
  QIcon shown;
  for (const TBitmap& bitmap : icon.Bitmaps()) shown.addPixmap(QPixmap::fromImage(bitmap.Image()));
  setWindowIcon(shown);
}

void TForm::SetClientWidth(int w) {
  resize(std::max(0, w), height());
  // Qt holds back the resize event of a hidden widget until it is shown, so the children are
  // realigned here at once. The event that follows for the same size does not fire OnResize again.
  HandleResizeEvent();
}

void TForm::SetClientHeight(int h) {
  resize(width(), std::max(0, h));
  HandleResizeEvent();
}

void TForm::ApplyConstraints() {
  // Qt limits the client area; the constraints are of the whole window. The frame is measured
  // now: before the first showing it is not known yet and counts as none.
  const int extraW = frameGeometry().width() - geometry().width();
  const int extraH = frameGeometry().height() - geometry().height();
  const TSizeConstraints& c = Constraints();
  // A limit of 0 restores Qt's own default. With MinWidth 300 and a frame 8 wide on each side, the
  // client area gets a minimum of 284.
  setMinimumSize(c.MinWidth > 0 ? std::max(0, c.MinWidth - extraW) : 0,
                 c.MinHeight > 0 ? std::max(0, c.MinHeight - extraH) : 0);
  setMaximumSize(c.MaxWidth > 0 ? std::max(0, c.MaxWidth - extraW) : QWIDGETSIZE_MAX,
                 c.MaxHeight > 0 ? std::max(0, c.MaxHeight - extraH) : QWIDGETSIZE_MAX);
}

void TForm::SetBorderStyle(TBorderStyle style) {
  borderStyle_ = style;
  const bool wasVisible = isVisible();
  setWindowFlag(Qt::FramelessWindowHint, style == bsNoneBorder);
  // Changing a window flag hides the window, so a visible form has to be shown again.
  if (wasVisible) show();
}

void TForm::SetAlphaBlend(bool on) {
  alphaBlend_ = on;
  ApplyAlphaBlend();
}

void TForm::SetAlphaBlendValue(int value) {
  alphaBlendValue_ = std::clamp(value, 0, 255);
  ApplyAlphaBlend();
}

void TForm::ApplyAlphaBlend() {
  const double opacity = alphaBlend_ ? alphaBlendValue_ / 255.0 : 1.0;
  if (!platform::CompositorPlacesWindows()) {
    setWindowOpacity(opacity);  // the compositing manager blends the window, where one runs
    return;
  }
  // The window paints itself at that opacity, children and all, as one picture: each control
  // is drawn opaque into it first, so a control filled with the window's colour does not tint
  // twice. The transparent background lets the compositor blend it with what lies below.
  setAttribute(Qt::WA_TranslucentBackground, alphaBlend_);
  if (!alphaBlend_) {
    setGraphicsEffect(nullptr);
    return;
  }
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
  if (effect == nullptr) {
    effect = new QGraphicsOpacityEffect(this);
    setGraphicsEffect(effect);
  }
  effect->setOpacity(opacity);
}

void TForm::SetPosition(TPosition position) {
  // Read by PlaceForShowing, so a form already on the screen does not move.
  position_ = position;
}

void TForm::SetToolWindow(bool on) {
  // Takes effect in ApplyWindowRole, the next time the form goes from hidden to visible.
  toolWindow_ = on;
}

void TForm::setVisible(bool visible) {
  // The role is settled while the form is still hidden, because setWindowFlags would hide a
  // visible one.
  if (visible && !isVisible()) ApplyWindowRole();
  QWidget::setVisible(visible);
}

void TForm::ApplyWindowRole() {
  const TApplication* app = owner_ ? owner_ : Application;
  TForm* main = app ? app->MainForm() : nullptr;
  const bool secondary = main != nullptr && main != this;
  // Qt ties only dialogs and tool windows to their transient parent on the desktop. On Wayland
  // a tool window is a popup of the main window instead: a top-level one would be placed by the
  // compositor, far from where it is put, and take the activation from the main window.
  const Qt::WindowType tool = platform::CompositorPlacesWindows() ? Qt::ToolTip : Qt::Tool;
  const Qt::WindowType type = !secondary ? Qt::Window : toolWindow_ ? tool : Qt::Dialog;
  Qt::WindowFlags flags = (windowFlags() & ~Qt::WindowType_Mask) | type;
  flags.setFlag(Qt::WindowDoesNotAcceptFocus, toolWindow_);
  if (flags != windowFlags()) setWindowFlags(flags);
  setAttribute(Qt::WA_ShowWithoutActivating, toolWindow_);
  if (!secondary) return;
  winId();
  // A main window not yet on the desktop has nothing to tie to (its native window is made when it
  // first shows).
  windowHandle()->setTransientParent(main->windowHandle());
  platform::KeepOffTaskbar(windowHandle());
}

void TForm::PlaceForShowing() {
  int x = Left();
  int y = Top();
  if (position_ == poOwnerFormCenter || position_ == poMainFormCenter) {
    const TApplication* app = owner_ ? owner_ : Application;
    const TForm* center = app ? app->MainForm() : nullptr;
    // The main form cannot be centred on itself, and without a main form there is nothing to
    // centre on: the form stays where it is.
    if (!center || center == this) return;
    // A form 300 wide over a main form at 100 and 800 wide goes to 100 + (800 - 300) / 2 = 350.
    x = center->Left() + (center->Width() - Width()) / 2;
    y = center->Top() + (center->Height() - Height()) / 2;
  } else if (position_ == poScreenCenter) {
    x = Screen->WorkAreaLeft() + (Screen->WorkAreaWidth() - Width()) / 2;
    y = Screen->WorkAreaTop() + (Screen->WorkAreaHeight() - Height()) / 2;
  } else {
    return;
  }
  // A form larger than what it is centred on can get a negative offset: 1200 wide in a work area
  // of 1024 from 0 gives -88. The clamp keeps its top-left corner on the desktop.
  x = std::max(x, Screen->DesktopLeft());
  y = std::max(y, Screen->DesktopTop());
  move(x, y);
}

int TForm::ShowModal() {
  // A second call while the form is already modal starts no further loop.
  if (modalLoop_) return modalResult_;
  // Cleared before show(), because an OnShow handler may already set the result.
  modalResult_ = mrNone;
  setWindowModality(Qt::ApplicationModal);
  show();
  raise();
  activateWindow();
  QPointer<TForm> alive(this);
  QEventLoop loop;
  modalLoop_ = &loop;
  // modalLoop_ is not set yet while OnShow runs, so a result or a hiding from there could not stop
  // the loop. Hence the test before entering it.
  if (modalResult_ == mrNone && isVisible()) loop.exec();
  // The form was deleted while the loop ran, so no member may be touched from here on.
  if (!alive) return mrCancel;
  modalLoop_ = nullptr;
  // Qt ignores a change of modality on a visible window, so hiding comes first.
  hide();
  setWindowModality(Qt::NonModal);
  return modalResult_;
}

void TForm::SetModalResult(int result) {
  modalResult_ = result;
  // mrNone leaves the loop running, so a handler can take a result back.
  if (result != mrNone && modalLoop_) modalLoop_->quit();
}

void TForm::Close() {
  if (modalLoop_)
    SetModalResult(mrCancel);
  else
    close();
}

bool TForm::event(QEvent* event) {
  if (event->type() == QEvent::UpdateRequest && graphicsEffect() != nullptr) RepaintWhole();
  return QWidget::event(event);
}

void TForm::RepaintWhole() {
  // A window drawn through an effect is painted again in the bounding box of what changed, while
  // only what changed was cleared first: the box's rest would take the opacity twice. So every
  // control is repainted: each one's repaint leaves out what opaque controls over it cover, but
  // together they cover the window. The request these updates post is dropped: the one being
  // served paints them.
  update();
  for (QWidget* child : findChildren<QWidget*>()) {
    if (!child->isWindow()) child->update();
  }
  QCoreApplication::removePostedEvents(this, QEvent::UpdateRequest);
}

void TForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  HandleResizeEvent();
}

void TForm::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  // A popup is placed when it shows: moved by the program while shown, it shows again at its new
  // place (once for all the moves of one handler). Where the compositor moved it (to keep it on
  // the screen) it stays.
  if (event->spontaneous() || windowType() != Qt::ToolTip || !isVisible() || showAgainPending_)
    return;
  showAgainPending_ = true;
  QTimer::singleShot(0, this, [this] {
    showAgainPending_ = false;
    if (!isVisible()) return;
    showingAgain_ = true;
    QWidget::setVisible(false);
    QWidget::setVisible(true);
    showingAgain_ = false;
  });
}

void TForm::mousePressEvent(QMouseEvent* event) {
  HandleMousePress(event);
}

void TForm::mouseMoveEvent(QMouseEvent* event) {
  HandleMouseMove(event);
}

void TForm::mouseReleaseEvent(QMouseEvent* event) {
  HandleMouseRelease(event);
}

void TForm::closeEvent(QCloseEvent* event) {
  event->accept();
  if (modalLoop_) {
    // A result chosen earlier is kept; closing the window by itself counts as cancel.
    if (modalResult_ == mrNone) modalResult_ = mrCancel;
    modalLoop_->quit();
    return;
  }
  // Closing the main form ends the program; closing another one leaves it running.
  if (owner_ && owner_->MainForm() == this) owner_->Terminate();
}

void TForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (event->spontaneous() || showingAgain_) return;
  EndLoading();
  PlaceForShowing();
  FireHandler(OnShow, static_cast<TObject*>(this));
}

TApplication::TApplication() = default;

TApplication::~TApplication() {
  // Widgets can be deleted only while the Qt application exists.
  if (QCoreApplication::instance()) DestroyForms();
  for (AbandonedJob& abandoned : abandoned_) abandoned.Worker.detach();
}

void TApplication::Initialize(int& argc, char** argv) {
  // An application object that already exists is used as it is. Qt keeps a reference to argc, so
  // argc and argv must stay valid as long as the application does.
  if (!QCoreApplication::instance()) new GuardedApplication(argc, argv);  // lives to the end
  Initialize();
}

void TApplication::Initialize() {
  if (!QCoreApplication::instance()) {
    throw Exception("The application needs the command line to start from");
  }
  InstallComponentAccessibility();
  // Huge directory lists are built on disk threads and dropped on this one: what they held goes
  // back to the system when they go.
  platform::KeepFreedMemoryReturnable();
  AttachGuiThreadActions();
  if (!title_.empty()) SetTitle(title_);
  if (!desktopFileName_.empty()) SetDesktopFileName(desktopFileName_);
}

void TApplication::SetTitle(const std::string& title) {
  title_ = title;
  // The application name, not the display name: Qt appends a display name to every window
  // title ("Editor v2.0 — Editor"), while the name reaches the desktop as the window class
  // and the group leader's title, which is where a task bar takes a program's name from. The
  // display name falls back to it.
  QCoreApplication::setApplicationName(DisplayText(title));
}

void TApplication::SetDesktopFileName(const std::string& name) {
  desktopFileName_ = name;
  QGuiApplication::setDesktopFileName(DisplayText(name));
}

void TApplication::Register(TForm* form) {
  Adopt(form);
  // The first registered form stays the main form until it is released.
  if (!mainForm_) mainForm_ = form;
}

void TApplication::Adopt(TForm* form) {
  // The form's constructor and Register can both bring the same form; listed twice, it would be
  // deleted twice.
  if (std::find(forms_.begin(), forms_.end(), form) == forms_.end()) forms_.push_back(form);
}

void TApplication::Release(TForm* form) {
  forms_.erase(std::remove(forms_.begin(), forms_.end(), form), forms_.end());
  if (mainForm_ == form) mainForm_ = nullptr;
}

void TApplication::DestroyForms() {
  std::vector<TForm*> forms;
  // The list is emptied and each owner_ cleared before deleting, so no destructor calls Release
  // and changes the list during the walk. The form adopted last goes first.
  forms.swap(forms_);
  mainForm_ = nullptr;
  for (auto it = forms.rbegin(); it != forms.rend(); ++it) {
    (*it)->owner_ = nullptr;
    delete *it;
  }
}

void TApplication::Run() {
  if (!mainForm_ || !HaveGuiApplication()) return;
  // The end of the loop is left to Terminate, so the program survives moments when no window is
  // open.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  mainForm_->show();
  running_ = true;
  ending_ = false;
  QApplication::exec();
  running_ = false;
  // Done here, while the Qt application that the widgets need is still alive.
  DestroyForms();
  EndAbandonedWork();
}

void TApplication::Terminate() {
  AbandonWork();
  if (!running_) return;
  ending_ = true;
  QCoreApplication::exit(0);
}

void TApplication::ShowException(const std::exception& e) {
  const std::string text = ExceptionDisplayText(e.what());
  // The sink comes first and replaces the other outlets; without a GUI the text goes to the error
  // stream, otherwise to a message box.
  if (ExceptionSink) {
    ExceptionSink(title_, text);
    return;
  }
  if (!HaveGuiApplication()) {
    std::cerr << title_ << ": " << text << '\n';
    return;
  }
  const QString title = title_.empty() ? QCoreApplication::applicationName() : DisplayText(title_);
  QMessageBox box(QMessageBox::Critical, title, DisplayText(text), QMessageBox::Ok,
                  QApplication::activeWindow());
  // This runs a nested event loop, so other handlers can run before the box is closed.
  box.exec();
}

void TApplication::HandleException() {
  // Works only inside a catch block: the rethrow below recovers the exception's type, and without
  // a current exception it would end the program.
  if (!std::current_exception()) return;
  try {
    try {
      throw;
    } catch (const std::exception& e) {
      ShowException(e);
    } catch (...) {
      ShowException(Exception(""));
    }
  } catch (...) {
    // Showing failed too (the sink threw): nothing is left to tell it to.
  }
}

void TApplication::ProcessMessages() {
  // Handlers run inside this call, so the caller must expect its forms to have changed or gone
  // afterwards.
  if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TScreen::SetCursor(TCursor cursor) {
  cursor_ = cursor;
  if (!HaveGuiApplication()) return;
  // Qt keeps override cursors on a stack. Replacing the top one instead of pushing another keeps
  // this method from adding more than one, and crDefault empties the stack completely.
  if (cursor == crDefault) {
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  } else if (QApplication::overrideCursor()) {
    QApplication::changeOverrideCursor(ToQCursor(cursor));
  } else {
    QApplication::setOverrideCursor(ToQCursor(cursor));
  }
}

namespace {

QRect AvailableGeometry() {
  // A window cannot learn where it lies on a Wayland screen: Qt's screen coordinates there are
  // the main window's (its client area at the place Qt believes it to be), and the one part of
  // them known to lie on the screen is the main window itself, which the compositor keeps there.
  // So what is kept on the work area (the bar info window, a popup placed relative to the main
  // window) stays on the screen.
  if (platform::CompositorPlacesWindows() && Application != nullptr) {
    if (const TForm* main = Application->MainForm(); main != nullptr && main->isVisible())
      return main->geometry();
  }
  const QScreen* screen = HaveGuiApplication() ? QGuiApplication::primaryScreen() : nullptr;
  return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

QRect DesktopGeometry() {
  const QScreen* screen = HaveGuiApplication() ? QGuiApplication::primaryScreen() : nullptr;
  // The virtual geometry spans all monitors, so left and top are negative when one stands left of
  // or above the primary.
  return screen ? screen->virtualGeometry() : QRect(0, 0, 1024, 768);
}

}  // namespace

int TScreen::WorkAreaLeft() const {
  return AvailableGeometry().left();
}
int TScreen::WorkAreaTop() const {
  return AvailableGeometry().top();
}
int TScreen::WorkAreaWidth() const {
  return AvailableGeometry().width();
}
int TScreen::WorkAreaHeight() const {
  return AvailableGeometry().height();
}
int TScreen::DesktopLeft() const {
  return DesktopGeometry().left();
}
int TScreen::DesktopTop() const {
  return DesktopGeometry().top();
}

TPoint TMouse::CursorPos() const {
  // In desktop coordinates, not relative to a form.
  const QPoint p = QCursor::pos();
  return TPoint{p.x(), p.y()};
}
