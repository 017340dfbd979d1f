// Forms, the application object, the screen and the mouse.
#pragma once

#include <QWidget>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "vcl/Control.h"

enum TBorderStyle { bsNoneBorder, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TPosition { poDesigned, poDefault, poScreenCenter, poOwnerFormCenter, poMainFormCenter };
enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2 };

class TApplication;

// What a window shows while it waits for background work: a tick that may read the work's
// running figures, first after FirstTick, then every TickEvery, on the waiting thread.
struct TBackgroundWait {
  // The ticks' times where a wait sets none of its own. Test seam (GUI thread): a test that
  // waits for the first tick may make it come soon.
  static inline std::chrono::milliseconds DefaultFirstTick{500};
  static inline std::chrono::milliseconds DefaultTickEvery{250};

  std::function<void()> OnTick;
  std::chrono::milliseconds FirstTick = DefaultFirstTick;
  std::chrono::milliseconds TickEvery = DefaultTickEvery;
};

// A top-level window. Left/Top are the window's outer place on the screen; ClientWidth and
// ClientHeight its client area; Width/Height its outer size including the frame (the frame is
// known once the window has been shown; before that, and on frameless platforms, Width equals
// ClientWidth). The application object, when given, owns the form and deletes it at the end.
// Alignment is off while the constructor builds the layout: it starts with FireCreate (or the
// first showing), so anchors measure against the design sizes whatever order the layout uses.
class TForm : public QWidget, public TControl {
 public:
  explicit TForm(TApplication* owner);
  ~TForm() override;

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  // The window's icon, in every size it was drawn in.
  void SetIcon(const TIcon& icon);
  void SetClientWidth(int w);
  void SetClientHeight(int h);
  // The minimum and maximum size of the whole window, frame included.
  TSizeConstraints& Constraints() { return TControl::Constraints(); }
  void ApplyConstraints();  // call after changing Constraints()

  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle style);
  // With AlphaBlend on, the whole window, controls and all, shows at AlphaBlendValue of 255 over
  // what lies below it, where the display blends windows (on X11 under a compositing manager;
  // always on Wayland).
  bool AlphaBlend() const { return alphaBlend_; }
  void SetAlphaBlend(bool on);
  int AlphaBlendValue() const { return alphaBlendValue_; }
  void SetAlphaBlendValue(int value);
  TPosition Position() const { return position_; }
  void SetPosition(TPosition position);
  // Every form but the main one belongs to the main window: transient for it, with no taskbar
  // entry of its own. A tool window (a hint that follows the mouse) also floats over the main
  // window and never takes the keyboard focus, which stays where it was. On Wayland, where the
  // compositor places top-level windows, it is a popup of the main window instead, shown where it
  // is put (relative to the main window) and never activated.
  bool ToolWindow() const { return toolWindow_; }
  void SetToolWindow(bool on);
  void setVisible(bool visible) override;  // gives the window its role before it shows

  // Shows the window modally and returns its modal result when it closes.
  int ShowModal();
  void SetModalResult(int result);  // non-zero ends ShowModal
  int ModalResult() const { return modalResult_; }
  void Close();  // modal: ends with mrCancel; otherwise hides the window

  void FireCreate();  // lays out the controls, then runs OnCreate through FireEvent
  // Moves the window to the place its Position asks for (done before every showing).
  void PlaceForShowing();
  TNotifyEvent OnCreate;  // fired by TApplication::CreateForm after construction
  TNotifyEvent OnShow;

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  friend class TApplication;
  void EndLoading();
  void ApplyWindowRole();
  void ApplyAlphaBlend();
  void RepaintWhole();
  TApplication* owner_;
  bool loading_ = true;
  std::string caption_;
  TBorderStyle borderStyle_ = bsSizeable;
  bool alphaBlend_ = false;
  int alphaBlendValue_ = 255;
  TPosition position_ = poDesigned;
  bool toolWindow_ = false;
  int modalResult_ = mrNone;
  class QEventLoop* modalLoop_ = nullptr;
  bool showAgainPending_ = false;  // a popup moved while shown is to show again at its place
  bool showingAgain_ = false;
};

class TApplication {
 public:
  TApplication();
  ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;
  // Makes the Qt application from the process's command line: Qt takes out the options it knows
  // (-platform, -style, -display, ...) and leaves the rest in argv. argc must outlive the
  // application (main's own does). Where an application exists already, only applies the
  // settings made so far.
  void Initialize(int& argc, char** argv);
  // For a process whose Qt application exists already (a test's); without one it throws.
  void Initialize();
  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& title);  // the name the desktop shows for the program
  // The desktop entry (its file name without ".desktop") that the desktop matches the
  // program's windows with, for their icon and name in task bars and window lists.
  const std::string& DesktopFileName() const { return desktopFileName_; }
  void SetDesktopFileName(const std::string& name);
  // Constructs a form, stores it in `ref`, fires its OnCreate; the first one becomes MainForm.
  template <class T>
  void CreateForm(T*& ref) {
    ref = new T(this);
    Register(ref);
    ref->FireCreate();
  }
  TForm* MainForm() const { return mainForm_; }
  // Shows the main form and runs the message loop until it closes; then deletes the forms the
  // application owns, as the program's end does.
  void Run();
  // Ends the message loop of Run (closing the main form does this). Work running in the
  // background is abandoned: told to stop, its result dropped.
  void Terminate();
  // Runs `work` on a worker thread while this thread waits. Meanwhile the windows keep being
  // painted and the window system's other messages are served (expose, activation, the window
  // manager's ping, a window's close); the user's input is held and delivered after, in order,
  // but for the Escape key, which stops the work, and input to a modal window shown meanwhile
  // (an exception box). What screen readers ask the controls to do meanwhile waits too. After
  // Escape, what the user did during the wait is dropped instead: they get the window back,
  // and nothing they typed ahead runs.
  // The work's result is returned and its exception thrown here. Returns nothing, at once, when
  // another such wait is running or the program is ending; returns nothing when the work is
  // stopped (Escape) or abandoned (the program ends) meanwhile: the work then sees `cancel` turn
  // true and should end soon. The work may outlive this call: it must own what it uses.
  template <class Work>
  auto RunInBackground(Work work, TBackgroundWait wait = {})
      -> std::optional<std::invoke_result_t<Work&, const std::atomic<bool>&>>;
  // The way code on the GUI thread asks a question that may reach the disk that holds `path` (a
  // listing, a change of directory): `work` runs on a disk thread while this thread waits as
  // RunInBackground does, at most for the disk's deadline. Returns the answer; nothing when that
  // disk is stuck (a call of it has not returned in time), when it does not answer in time, when
  // Escape is pressed meanwhile (which drops what the user did during the wait, as above) or the
  // program is ending. `late`, when given, then gets the
  // answer on this thread as soon as it comes (from a stuck disk, once it is free again), unless
  // `owner` is gone by then or the program has ended. `work` must own what it uses.
  // Questions asked with the same non-empty `same` (and Result) are one question: asked while
  // another of them is out (under way, or waiting for its disk to be free), it is not asked of
  // the disk again but waits for that one's answer, at most until that one's deadline, and its
  // own `late` gets that answer when it comes later.
  template <class Result>
  std::optional<Result> AskDisk(TControl* owner, const std::string& path,
                                std::function<Result()> work, std::function<void(Result)> late = {},
                                const std::string& same = {});
  bool Waiting() const { return current_ != nullptr; }
  // The last wait ended because the user stopped it (Escape).
  bool StoppedByUser() const { return stoppedByUser_; }
  // A function that any thread may call to have `action` run on this (the GUI) thread soon,
  // unless `owner` is gone by then. Made on the GUI thread.
  static std::function<void()> Poster(TControl* owner, std::function<void()> action);
  // Blocks until work abandoned by Terminate has ended, and lets its threads go.
  void WaitForAbandonedWork();
  // Standard exception box: error icon, titled with Title, message with a full stop added.
  void ShowException(const std::exception& e);
  void HandleException();  // call inside a catch block: shows the current exception
  // Replaceable for tests: receives the text the box would show instead of showing a box.
  std::function<void(const std::string& title, const std::string& message)> ExceptionSink;
  void ProcessMessages();
  const std::vector<TForm*>& Forms() const { return forms_; }

 private:
  friend class TForm;
  friend void FireUserEvent(QObject* owner, std::function<void()> handler);
  // Runs `action` now, or, while a wait is running, on this thread once it has ended, unless
  // `owner` is gone by then (FireUserEvent's deferral).
  void WhenNotWaiting(QObject* owner, std::function<void()> action);
  void Register(TForm* form);
  void Adopt(TForm* form);
  void Release(TForm* form);
  void DestroyForms();
  struct BackgroundJob;
  struct AbandonedJob {
    std::thread Worker;
    std::shared_ptr<BackgroundJob> Job;
  };
  bool RunWork(std::function<void(const std::atomic<bool>& cancel)> work,
               const TBackgroundWait& wait);
  // How a question to a disk was answered in time: not at all, with an answer of its own, or
  // with one that other askers of the same question get too.
  enum class DiskAnswer { None, Own, Shared };
  // Runs `work` on a disk thread for `path`, filling `answer`, and waits until the disk's
  // deadline. Otherwise `late` runs on this thread when it ends, with `take` true for the last of
  // those who wait for that answer (see AskDisk). Without `work`, joins the question out under
  // `same` (AnswerOut gave its answer).
  DiskAnswer RunDiskWork(QObject* owner, const std::string& path, const std::string& same,
                         const std::type_info& type, std::shared_ptr<void> answer,
                         std::function<void()> work, std::function<void(bool take)> late);
  // The answer record of the question out under `same` whose answer is of `type`; none when no
  // such question is out.
  std::shared_ptr<void> AnswerOut(const std::string& same, const std::type_info& type);
  static void RunJob(const std::shared_ptr<BackgroundJob>& job);  // on the worker
  // Runs the question `job` on a disk thread once the disk of `path` is free (it is stuck now).
  static void RunWhenDiskFree(const std::string& path, const std::shared_ptr<BackgroundJob>& job);
  void WaitForWork(BackgroundJob& job, const TBackgroundWait& wait);
  void AbandonWork();
  void StopWork();
  void EndAbandonedWork();
  void RunDeferredActions();
  static void AttachGuiThreadActions();  // on the GUI thread, once it has its dispatcher
  void ReapFinishedWork();
  std::string title_;
  std::string desktopFileName_;
  bool running_ = false;
  bool ending_ = false;  // Terminate ended Run's loop: no more background work
  bool stoppedByUser_ = false;
  std::shared_ptr<BackgroundJob> current_;
  std::vector<AbandonedJob> abandoned_;
  // Questions to disks asked with a name for joining (AskDisk's `same`) and not answered yet.
  struct QuestionOut {
    std::string Same;
    const std::type_info* Type = nullptr;
    std::shared_ptr<void> Answer;
    std::shared_ptr<BackgroundJob> Job;
  };
  std::vector<QuestionOut> questionsOut_;
  struct DeferredAction;
  std::vector<std::shared_ptr<DeferredAction>> deferred_;
  TForm* mainForm_ = nullptr;
  std::vector<TForm*> forms_;
};

template <class Work>
auto TApplication::RunInBackground(Work work, TBackgroundWait wait)
    -> std::optional<std::invoke_result_t<Work&, const std::atomic<bool>&>> {
  using Result = std::invoke_result_t<Work&, const std::atomic<bool>&>;
  // Shared with the worker, which may still write it after an abandoned wait has returned.
  auto result = std::make_shared<std::optional<Result>>();
  const bool finished =
      RunWork([result, work = std::move(work)](
                  const std::atomic<bool>& cancel) mutable { result->emplace(work(cancel)); },
              wait);
  if (!finished) return std::nullopt;
  return std::move(*result);
}

template <class Result>
std::optional<Result> TApplication::AskDisk(TControl* owner, const std::string& path,
                                            std::function<Result()> work,
                                            std::function<void(Result)> late,
                                            const std::string& same) {
  using Answer = std::optional<Result>;
  // Shared with the disk thread, which may answer after the wait has given up, and with the
  // askers of the same question.
  auto answer = std::static_pointer_cast<Answer>(AnswerOut(same, typeid(Answer)));
  const bool joining = answer != nullptr;
  if (!joining) answer = std::make_shared<Answer>();
  const DiskAnswer answered = RunDiskWork(
      owner != nullptr ? owner->Widget() : nullptr, path, same, typeid(Answer), answer,
      joining ? std::function<void()>() : std::function<void()>([answer, work = std::move(work)] {
        answer->emplace(work());
      }),
      late ? std::function<void(bool)>([answer, late = std::move(late)](bool take) {
        if (*answer) late(take ? std::move(**answer) : **answer);
      })
           : std::function<void(bool)>());
  switch (answered) {
    case DiskAnswer::Own:
      return std::move(*answer);
    case DiskAnswer::Shared:
      return *answer;
    default:
      return std::nullopt;
  }
}

// The message shown for an exception: its text with a full stop added when it has none.
std::string ExceptionDisplayText(const std::string& message);

class TScreen {
 public:
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor cursor);  // crHourGlass shows at once, crDefault restores
  // The primary screen without the desktop's panels. On Wayland, where a window cannot learn its
  // place on the screen, the main window's client area: the part of Qt's coordinates there that
  // is known to lie on the screen.
  int WorkAreaLeft() const;
  int WorkAreaTop() const;
  int WorkAreaWidth() const;
  int WorkAreaHeight() const;
  int DesktopLeft() const;
  int DesktopTop() const;

 private:
  TCursor cursor_ = crDefault;
};

class TMouse {
 public:
  TPoint CursorPos() const;
};

extern TApplication* Application;
extern TScreen* Screen;
extern TMouse* Mouse;
