// Running a built tool as a user would: a child process in a directory of
// its own, each standard stream from or to a file, a device, a pipe that is
// read whole, a socket that keeps every write apart, or closed; stopped by
// an alarm if it hangs.
//
//   testsupport::Command cmd{ASM_BINARY, {"asm", "prog.asm"}, dir};
//   cmd.out = testsupport::Redirect::Writes();  // one entry per write call
//   testsupport::Outcome r = testsupport::Run(cmd);
//   // r.status, r.outWrites, r.err
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct Redirect {
  enum class Kind {
    kNull,      // /dev/null
    kPath,      // a file or device: read-only for stdin, else created and truncated
    kCapture,   // a pipe read to its end: Outcome::out or err; for stdin, Command::input
    kWrites,    // a socket of sequenced packets: one entry of outWrites or errWrites per write
    kClosed,    // no descriptor at all
    kNoReader,  // a pipe whose read end is closed before the child starts
    kFd,        // a descriptor of the caller's, such as one end of its own pipe
    kStdout,    // stderr only: the very descriptor that stdout gets
  };
  Kind kind = Kind::kNull;
  std::string path;
  int fd = -1;

  static Redirect Null() { return {Kind::kNull, "", -1}; }
  static Redirect Path(std::string p) { return {Kind::kPath, std::move(p), -1}; }
  static Redirect Capture() { return {Kind::kCapture, "", -1}; }
  static Redirect Writes() { return {Kind::kWrites, "", -1}; }
  static Redirect Closed() { return {Kind::kClosed, "", -1}; }
  static Redirect NoReader() { return {Kind::kNoReader, "", -1}; }
  static Redirect Fd(int descriptor) { return {Kind::kFd, "", descriptor}; }
  static Redirect Stdout() { return {Kind::kStdout, "", -1}; }
};

struct Command {
  std::string binary;
  std::vector<std::string> argv;  // argv[0] included
  std::string cwd;                // empty: the caller's
  Redirect in = Redirect::Null();
  Redirect out = Redirect::Capture();
  Redirect err = Redirect::Capture();
  std::string input;  // what a kCapture stdin gets; the pipe is closed after it
  // SIGPIPE ignored instead of at its default, as a parent's SIG_IGN passes
  // on through exec.
  bool ignoreSigpipe = false;
  // Runs in the child after the redirections; may only make system calls.
  // Returning false ends the child with status 126.
  std::function<bool()> childSetup;
};

struct Outcome {
  int status = -1;  // exit status, or -1 when the child did not exit
  int signal = 0;   // the signal that ended the child, if one did
  std::string out;  // kCapture streams
  std::string err;
  std::vector<std::string> outWrites;  // kWrites streams
  std::vector<std::string> errWrites;
  std::string error;  // why the child could not be run; empty when it ran
};

// Whether this build runs under AddressSanitizer, which reserves far more
// address space for itself than a test's cap on a child's leaves it.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

// Why a test with such a cap is skipped there, and where it runs.
inline constexpr const char* kAddressSanitizerSkip =
    "AddressSanitizer needs more address space than the cap; the release and debug builds run it";

// Seconds before a child that has not finished is ended by SIGALRM.
inline constexpr unsigned kTimeoutSeconds = 60;

Outcome Run(const Command& command);

}  // namespace testsupport
