// Ways to run a check in a forked child process: as an unprivileged user, with mounts of its
// own, with system calls hidden or fewer descriptors allowed; and a count of open descriptors.
#pragma once

#include <chrono>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "support/TempTree.h"

namespace testsupport {

// Runs `body` in a forked child and returns what it returned, or nothing when the child failed.
std::optional<std::string> RunInChild(const std::function<std::string()>& body);
// The same, but a child (with whatever it started) that has not finished within `limit` is killed
// and nothing is returned: a hang fails the check instead of hanging the test. The child leads a
// process group of its own, so that a file system daemon it started goes too, and with it every
// call stuck on that daemon's mount.
std::optional<std::string> RunInChildWithin(std::chrono::seconds limit,
                                            const std::function<std::string()>& body);
// The same, with the child running as the user and group "nobody" (65534) when started as root.
std::optional<std::string> RunAsNobody(const std::function<std::string()>& body);
// What a program run to its end wrote on its standard output (and error, when asked), and its
// exit status.
struct CommandOutput {
  int Status = -1;
  std::string Out;
};
// How RunCommand runs a program.
struct CommandOptions {
  std::vector<std::string> Environment;  // NAME=value settings over this process's environment
  std::chrono::seconds Limit{0};         // killed when not ended by then; 0: no limit
  bool WithErrors = false;               // its standard error in Out too, else thrown away
};
// Runs the program argv[0] (looked up on PATH) with the arguments `argv`; nothing when it could
// not be started, was killed or had not ended within the limit.
std::optional<CommandOutput> RunCommand(const std::vector<std::string>& argv,
                                        const CommandOptions& options = {});

// In a child started as root: becomes the user and group "nobody" (65534). True when it did, or
// when the child was not root to begin with.
bool BecomeNobody();

// Runs `body` in a child with a fresh in-memory file system mounted on `tree`, where building and
// removing huge trees is quick, and which goes away with the child. Where mounting is not
// allowed, `body` works in `tree` on the disk instead.
std::optional<std::string> RunOnScratchFileSystem(const TempTree& tree,
                                                  const std::function<std::string()>& body);

// In a child: gives it mounts of its own (as root, or in a user namespace of its own), so that
// it may mount a file system for the test. False when the system does not allow it.
bool EnterPrivateMountNamespace();

// In a child: gives it mounts of its own and mounts `file` over its own /proc/PID/mountinfo, so
// that what it, or a program it then execs, reads as /proc/self/mountinfo is that file. With
// `limitMemory`, its address space is also limited to 2 GiB (not under the sanitizers, which
// reserve more than that), for a file that never ends. False when the system does not allow it.
bool ReplaceOwnMountTable(const std::string& file, bool limitMemory = false);

// Runs the program `argv` (its path first) in a child that `prepare` makes ready first (it runs
// in the child, before the program; false: it could not, and the program is not run). Returns
// what the program wrote on stdout when it exited 0; nothing when it failed, or had not finished
// within `limit` and was killed, with whatever it started.
std::optional<std::string> RunProgramWithin(std::chrono::seconds limit,
                                            const std::vector<std::string>& argv,
                                            const std::function<bool()>& prepare);
// The same, for one test of the running test program in a fresh copy of it (which runs
// `test`, a test named DISABLED_... that only such a run runs): its output when it ran and
// passed.
std::optional<std::string> RunTestCopyWithin(std::chrono::seconds limit, const std::string& test,
                                             const std::function<bool()>& prepare);

// In a child: makes the openat2 system call fail as on kernels that lack it. False when the
// system does not allow the filter.
bool HideOpenat2();
// In a child: makes the statx system call fail as where a filter forbids it. False when the
// system does not allow the filter.
bool HideStatx();

// In a child: makes each of the system calls `numbers` fail with `error`, but only when its first
// argument (a directory descriptor) is `fd`, as a filter may refuse a call for one file alone.
bool FailCallsOnDescriptor(std::initializer_list<long> numbers, int fd, int error);
// In a child: makes name_to_handle_at fail as on a file system that gives no file handles.
bool HideFileHandles();

// Whether this process reads any directory whatever its mode: root with the capabilities that
// let it (dac_override, dac_read_search), against which a test of an unreadable directory needs
// a process without them.
bool ReadsEveryDirectory();
// The command that starts a program without those two capabilities, also as root: put before
// the program's own argv for RunCommand.
std::vector<std::string> WithoutReadOverride();

// In a child: lowers the soft limit of open files.
void LowerOpenFileLimit(unsigned long limit);

// Open descriptors of this process, to show that nothing leaks.
int OpenDescriptorCount();

}  // namespace testsupport
