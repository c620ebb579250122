#include "report/send_process.h"

#include "host/log.h"
#include "report/pipeline.h"

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace tolvex::report {

namespace {

// The process's exit status when its module did not load.
constexpr int kExitNotLoaded = 3;
// A request or answer is one message of the connection; a larger request is not sent.
constexpr size_t kMaxMessage = 256 * 1024;

constexpr char kRunSteps = 'R';
constexpr char kSendPending = 'P';

// Fields in the order they are written: numbers as 8 little-endian bytes, text as its
// length and bytes.
class Writer {
 public:
  void Byte(char value) { bytes_.push_back(value); }
  void Number(uint64_t value) {
    for (int i = 0; i < 8; ++i) bytes_.push_back(static_cast<char>(value >> (8 * i)));
  }
  void Text(const std::string& value) {
    Number(value.size());
    bytes_ += value;
  }
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

class Reader {
 public:
  explicit Reader(const std::string& bytes) : bytes_(bytes) {}
  char Byte() { return Take(1) ? bytes_[at_ - 1] : '\0'; }
  uint64_t Number() {
    if (!Take(8)) return 0;
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i) value |= uint64_t{static_cast<unsigned char>(bytes_[at_ - 8 + i])} << (8 * i);
    return value;
  }
  std::string Text() {
    const uint64_t size = Number();
    if (size > bytes_.size() || !Take(static_cast<size_t>(size))) return {};
    return bytes_.substr(at_ - size, size);
  }
  bool Ok() const { return ok_ && at_ == bytes_.size(); }

 private:
  bool Take(size_t n) {
    if (!ok_ || bytes_.size() - at_ < n) return ok_ = false;
    at_ += n;
    return true;
  }
  const std::string& bytes_;
  size_t at_ = 0;
  bool ok_ = true;
};

void WriteRun(Writer& w, const TReportData& r, const TRunFiles& f) {
  w.Byte(kRunSteps);
  for (const std::string* text : {&r.ExeName, &r.FileName, &r.UserName, &r.EMail, &r.Subject, &r.Description,
                                  &f.run_folder, &f.dump_path, &f.extra_path})
    w.Text(*text);
  for (const uint64_t number : {uint64_t{r.ThreadID}, uint64_t{r.ProcessID}, uint64_t{r.ExPointers}, uint64_t{r.ExCode},
                                uint64_t{r.RepCreationErrorInfo}, uint64_t{r.KeptForLater}})
    w.Number(number);
}

void ReadRun(Reader& in, TReportData& r, TRunFiles& f) {
  for (std::string* text : {&r.ExeName, &r.FileName, &r.UserName, &r.EMail, &r.Subject, &r.Description, &f.run_folder,
                            &f.dump_path, &f.extra_path})
    *text = in.Text();
  r.ThreadID = static_cast<uint32_t>(in.Number());
  r.ProcessID = static_cast<uint32_t>(in.Number());
  r.ExPointers = static_cast<uintptr_t>(in.Number());
  r.ExCode = static_cast<uint32_t>(in.Number());
  r.RepCreationErrorInfo = static_cast<uint32_t>(in.Number());
  r.KeptForLater = in.Number() != 0;
}

bool SendMessage(int socket, const std::string& bytes) {
  ssize_t n;
  do n = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  while (n < 0 && errno == EINTR);
  return n == static_cast<ssize_t>(bytes.size());
}

// One whole message; nullopt at the end of the connection or on an error.
std::optional<std::string> ReceiveMessage(int socket) {
  std::string bytes(kMaxMessage, '\0');
  ssize_t n;
  do n = ::recv(socket, bytes.data(), bytes.size(), MSG_TRUNC);
  while (n < 0 && errno == EINTR);
  if (n <= 0 || static_cast<size_t>(n) > bytes.size()) return std::nullopt;
  bytes.resize(static_cast<size_t>(n));
  return bytes;
}

[[noreturn]] void Serve(int socket, SendProcess::TLoader load) {
  const ISendStage* stage = nullptr;
  try {
    stage = load();
  } catch (...) {
    stage = nullptr;
  }
  if (!stage) ::_exit(kExitNotLoaded);
  for (;;) {
    const std::optional<std::string> request = ReceiveMessage(socket);
    if (!request) ::_exit(0);
    Reader in(*request);
    Writer answer;
    const char kind = in.Byte();
    if (kind == kRunSteps) {
      TReportData report;
      TRunFiles files;
      ReadRun(in, report, files);
      if (!in.Ok()) ::_exit(2);
      // As the pass itself: a step that raises is written to the trace and gives 1.
      int32_t result = kReportErrorRaised;
      try {
        result = stage->RunSendSteps(report, nullptr, files);
      } catch (...) {
        host::LogCurrentException(kPassPlace);
      }
      answer.Number(static_cast<uint32_t>(result));
      answer.Number(report.KeptForLater ? 1 : 0);
    } else if (kind == kSendPending && in.Ok()) {
      stage->SendPendingReports();
      answer.Byte(kSendPending);
    } else {
      ::_exit(2);
    }
    if (!SendMessage(socket, answer.Bytes())) ::_exit(0);
  }
}

}  // namespace

std::unique_ptr<SendProcess> SendProcess::Start(TLoader load) {
  int sockets[2];
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sockets) != 0) return nullptr;
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(sockets[0]);
    ::close(sockets[1]);
    return nullptr;
  }
  if (pid == 0) {
    ::close(sockets[0]);
    Serve(sockets[1], load);
  }
  ::close(sockets[1]);
  return std::unique_ptr<SendProcess>(new SendProcess(pid, sockets[0]));
}

SendProcess::~SendProcess() {
  ::close(socket_);
  Reap();
}

void SendProcess::Reap() {
  if (ended_) return;
  ended_ = true;
  int status = 0;
  pid_t n;
  do n = ::waitpid(pid_, &status, 0);
  while (n < 0 && errno == EINTR);
  unloaded_ = n == pid_ && WIFEXITED(status) && WEXITSTATUS(status) == kExitNotLoaded;
}

std::optional<std::string> SendProcess::Ask(const std::string& request) {
  if (ended_ || request.size() > kMaxMessage) return std::nullopt;
  std::optional<std::string> answer;
  if (SendMessage(socket_, request)) answer = ReceiveMessage(socket_);
  if (!answer) {
    // Gone without an answer: what it left is all there is to know.
    ::shutdown(socket_, SHUT_RDWR);
    Reap();
  }
  return answer;
}

std::optional<int32_t> SendProcess::RunSendSteps(TReportData& report, const TRunFiles& files) {
  Writer request;
  WriteRun(request, report, files);
  const std::optional<std::string> answer = Ask(request.Bytes());
  if (!answer) return std::nullopt;
  Reader in(*answer);
  const auto result = static_cast<int32_t>(static_cast<uint32_t>(in.Number()));
  const bool kept = in.Number() != 0;
  if (!in.Ok()) return std::nullopt;
  report.KeptForLater = kept;
  return result;
}

bool SendProcess::SendPendingReports() {
  Writer request;
  request.Byte(kSendPending);
  const std::optional<std::string> answer = Ask(request.Bytes());
  return answer && *answer == std::string(1, kSendPending);
}

}  // namespace tolvex::report
