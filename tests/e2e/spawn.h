// Running the built tool as a user would: a child process in a directory of
// its own, with standard input from a pipe or /dev/null and standard output
// and error sent to files, stopped by an alarm if it hangs.
//
//   e2e::Command cmd{binary, {"asm", "prog.asm"}, dir, std::nullopt, outPath, errPath};
//   e2e::Outcome outcome = e2e::Spawn(cmd);  // outcome.status: the exit status
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace e2e {

struct Command {
  std::string binary;
  std::vector<std::string> argv;  // argv[0] included
  std::string cwd;
  std::optional<std::string> input;  // written to a pipe; nullopt: /dev/null
  std::string stdoutPath;            // opened for writing, created if missing
  std::string stderrPath;
};

struct Outcome {
  int status = -1;    // exit status, or -1 when the child did not exit
  int signal = 0;     // the signal that ended the child, if one did
  std::string error;  // why the child could not be run
};

// Seconds before a child that has not finished is killed.
inline constexpr unsigned kTimeoutSeconds = 60;

Outcome Spawn(const Command& command);

}  // namespace e2e
