/*
 * Runs the test file system's daemon as a forked child and reads back what it logged. The
 * constructor checks that the process has mounts of its own, makes a log file, forks and execs the
 * daemon, then polls the mount table until the mount shows. A step that fails leaves its reason in
 * error_ and mounted_ false. Requests() parses the log anew on each call and still works after
 * Stop(), since only the destructor removes the file.
 */
#include "support/FuseMount.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <sstream>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "platform/Drives.h"

namespace testsupport {

namespace {

constexpr auto kMountWait = std::chrono::seconds(10);
constexpr auto kMountPoll = std::chrono::milliseconds(10);

const char* ModeName(FuseMode mode) {
  switch (mode) {
    case FuseMode::FailingListing:
      return "failing-listing";
    case FuseMode::UnansweredPoll:
      return "unanswered-poll";
    case FuseMode::Directories:
      return "directories";
    case FuseMode::Tree:
      return "tree";
    default:
      return "silent";
  }
}

// Reads until read() gives 0 or fails, without asking for a size first, since files in /proc
// report 0. A file that cannot be opened gives an empty text.
std::string ReadWhole(const char* path) {
  std::string text;
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[8192];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  close(fd);
  return text;
}

// The mount namespace of a process, as the kernel names it.
std::string MountNamespace(const std::string& pid) {
  char name[64] = {};
  // readlink adds no closing zero, so the length it returns bounds the name.
  const ssize_t n = readlink(("/proc/" + pid + "/ns/mnt").c_str(), name, sizeof name - 1);
  return n > 0 ? std::string(name, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace

FuseMount::FuseMount(std::string mountPoint, FuseMode mode, std::chrono::milliseconds delay)
    : FuseMount(std::move(mountPoint), mode, FuseAnswers{.Delay = delay}) {}

FuseMount::FuseMount(std::string mountPoint, FuseMode mode, const FuseAnswers& answers)
    : mountPoint_(std::move(mountPoint)) {
  while (mountPoint_.size() > 1 && mountPoint_.back() == '/') mountPoint_.pop_back();
  if (!InPrivateMounts()) return;
  // Out of the tree the test looks at.
  char log[] = "/tmp/varnelo-fuse-requests-XXXXXX";
  const int logFd = mkstemp(log);
  if (logFd < 0) {
    error_ = std::string("mkstemp: ") + std::strerror(errno);
    return;
  }
  // Only the name is needed from here on: the daemon gets the path through --log.
  close(logFd);
  log_ = log;
  // The option -f keeps a FUSE daemon in the foreground, so the forked pid stays the one to kill
  // and wait for. The subtype makes the mount table show "fuse.sshfs", which WaitForMount() looks
  // for.
  std::vector<std::string> arguments = {VARNELO_TEST_FUSE_PROGRAM,
                                        ModeName(mode),
                                        mountPoint_,
                                        "--delay-ms",
                                        std::to_string(answers.Delay.count()),
                                        "--log",
                                        log_,
                                        "-f",
                                        "-s",
                                        "-o",
                                        "subtype=sshfs,fsname=host:/dir"};
  if (answers.Parallel) arguments.push_back("--parallel");
  if (answers.Untyped) arguments.push_back("--untyped");
  if (answers.AnswerAtMost >= 0) {
    arguments.push_back("--answer");
    arguments.push_back(std::to_string(answers.AnswerAtMost));
  }
  // These pointers lead into the strings of `arguments`, which must not change from here until the
  // exec.
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const pid_t parent = getpid();
  daemon_ = fork();
  if (daemon_ < 0) {
    error_ = std::string("fork: ") + std::strerror(errno);
    return;
  }
  if (daemon_ == 0) {
    // A test killed before Stop() takes the daemon with it, and so its mount.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // A parent that died before the prctl call would send no signal, but the child then has
    // another parent and ends here.
    if (getppid() != parent) _exit(1);
    execv(VARNELO_TEST_FUSE_PROGRAM, argv.data());
    _exit(127);
  }
  mounted_ = WaitForMount();
  // After a timeout the daemon still runs and is killed here; one that ended by itself was already
  // reaped, with daemon_ back at -1.
  if (!mounted_) Stop();
}

// Pairs the log's two kinds of line by the request's unique number. "> 1000 LOOKUP 1 7 42" adds a
// request for node 1 from thread 42 that came at 1000 ns, and a later "< 3000 7" sets its Answered
// to 3000 ns.
std::vector<FuseRequest> FuseMount::Requests() const {
  using std::chrono::steady_clock;
  std::vector<FuseRequest> requests;
  std::unordered_map<std::uint64_t, std::size_t> byUnique;  // of those not answered yet
  std::istringstream lines(ReadWhole(log_.c_str()));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string kind, opcode;
    long long at = 0;
    std::uint64_t node = 0, unique = 0;
    unsigned thread = 0;
    words >> kind >> at;
    const steady_clock::time_point when{std::chrono::nanoseconds(at)};
    if (kind == ">" && words >> opcode >> node >> unique >> thread) {
      if (opcode == "FORGET" || opcode == "BATCH_FORGET") continue;
      byUnique[unique] = requests.size();
      requests.push_back({when, {}, opcode, node, thread});
    } else if (kind == "<" && words >> unique) {
      const auto found = byUnique.find(unique);
      if (found == byUnique.end()) continue;
      requests[found->second].Answered = when;
      // Forgotten once answered, so that a later request with the same number is matched with its
      // own answer.
      byUnique.erase(found);
    }
  }
  return requests;
}

bool FuseMount::Available() {
  return access("/dev/fuse", R_OK | W_OK) == 0;
}

FuseMount::~FuseMount() {
  Stop();
  if (!log_.empty()) unlink(log_.c_str());
}

void FuseMount::Stop() {
  if (daemon_ > 0) {
    kill(daemon_, SIGKILL);
    while (waitpid(daemon_, nullptr, 0) < 0 && errno == EINTR) {
    }
    daemon_ = -1;
  }
  // MNT_DETACH takes the mount out of the tree at once, even while files on it are still open.
  if (mounted_) umount2(mountPoint_.c_str(), MNT_DETACH);
  mounted_ = false;
}

// Compares this process with its parent, so the child itself must have entered the new namespace:
// a process forked after that shares its parent's and is refused.
bool FuseMount::InPrivateMounts() {
  const std::string own = MountNamespace("self");
  if (!own.empty() && own != MountNamespace(std::to_string(getppid()))) return true;
  error_ = "not in mounts of its own (EnterPrivateMountNamespace in a child first)";
  return false;
}

// Until the table shows the mount; false when the daemon ended or the wait ran out.
bool FuseMount::WaitForMount() {
  const auto deadline = std::chrono::steady_clock::now() + kMountWait;
  while (std::chrono::steady_clock::now() < deadline) {
    for (const platform::MountEntry& entry :
         platform::ParseMountInfo(ReadWhole("/proc/self/mountinfo")))
      if (entry.MountPoint == mountPoint_ && entry.FsType == "fuse.sshfs") return true;
    int status = 0;
    if (waitpid(daemon_, &status, WNOHANG) == daemon_) {
      // The pid is reaped and may be given to another process, so Stop() must not signal it.
      daemon_ = -1;
      // This is the raw wait status, not the exit code: a failed exec, which exits with 127, shows
      // as 32512 (127 * 256).
      error_ = "the daemon ended (status " + std::to_string(status) + ") without mounting";
      return false;
    }
    std::this_thread::sleep_for(kMountPoll);
  }
  error_ = "not mounted within " + std::to_string(kMountWait.count()) + " s";
  return false;
}

}  // namespace testsupport
