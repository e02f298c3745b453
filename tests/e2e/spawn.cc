// fork/exec with redirections. Everything the child needs is prepared before
// fork, so that the child only makes system calls.
#include "spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace e2e {
namespace {

[[noreturn]] void childFail(const char* what) {
  const char* why = std::strerror(errno);
  (void)!write(2, what, std::strlen(what));
  (void)!write(2, ": ", 2);
  (void)!write(2, why, std::strlen(why));
  (void)!write(2, "\n", 1);
  _exit(127);
}

void redirect(int fd, const char* path, int flags) {
  int opened = open(path, flags, 0644);
  if (opened < 0) childFail(path);
  if (dup2(opened, fd) < 0) childFail("dup2");
  close(opened);
}

}  // namespace

Outcome Spawn(const Command& command) {
  Outcome outcome;
  std::vector<char*> argv;
  for (const std::string& a : command.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  // Writing to a child that has exited must fail with EPIPE, not end the
  // runner.
  signal(SIGPIPE, SIG_IGN);
  int in[2] = {-1, -1};
  if (command.input && pipe2(in, O_CLOEXEC) != 0) {
    outcome.error = std::string("pipe: ") + std::strerror(errno);
    return outcome;
  }
  pid_t pid = fork();
  if (pid < 0) {
    outcome.error = std::string("fork: ") + std::strerror(errno);
    return outcome;
  }
  if (pid == 0) {
    // The runner ignores SIGPIPE for its own writes; the tool must get the
    // default disposition, as it would from a shell.
    signal(SIGPIPE, SIG_DFL);
    redirect(2, command.stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
    redirect(1, command.stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
    if (command.input) {
      if (dup2(in[0], 0) < 0) childFail("dup2");
    } else {
      redirect(0, "/dev/null", O_RDONLY);
    }
    if (chdir(command.cwd.c_str()) != 0) childFail(command.cwd.c_str());
    alarm(kTimeoutSeconds);
    execv(command.binary.c_str(), argv.data());
    childFail(command.binary.c_str());
  }

  if (command.input) {
    close(in[0]);
    // A child that exits without reading everything ends the write by EPIPE.
    const std::string& bytes = *command.input;
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = write(in[1], bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    close(in[1]);
  }
  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0) {
    if (errno != EINTR) {
      outcome.error = std::string("waitpid: ") + std::strerror(errno);
      return outcome;
    }
  }
  if (WIFEXITED(wstatus)) outcome.status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) outcome.signal = WTERMSIG(wstatus);
  return outcome;
}

}  // namespace e2e
