#include "report/send_process.h"

#include "host/log.h"
#include "report/pipeline.h"

#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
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
constexpr char kPackReport = 'K';
constexpr char kSendPacked = 'S';
constexpr char kSendPending = 'P';
constexpr char kPacked = 'A';
constexpr char kRaised = 'E';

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

void WriteReport(Writer& w, const TReportData& r) {
  for (const std::string* text : {&r.ExeName, &r.FileName, &r.UserName, &r.EMail, &r.Subject, &r.Description})
    w.Text(*text);
  for (const uint64_t number : {uint64_t{r.ThreadID}, uint64_t{r.ProcessID}, uint64_t{r.ExPointers}, uint64_t{r.ExCode},
                                uint64_t{r.RepCreationErrorInfo}, uint64_t{r.KeptForLater}})
    w.Number(number);
}

TReportData ReadReport(Reader& in) {
  TReportData r;
  for (std::string* text : {&r.ExeName, &r.FileName, &r.UserName, &r.EMail, &r.Subject, &r.Description})
    *text = in.Text();
  r.ThreadID = static_cast<uint32_t>(in.Number());
  r.ProcessID = static_cast<uint32_t>(in.Number());
  r.ExPointers = static_cast<uintptr_t>(in.Number());
  r.ExCode = static_cast<uint32_t>(in.Number());
  r.RepCreationErrorInfo = static_cast<uint32_t>(in.Number());
  r.KeptForLater = in.Number() != 0;
  return r;
}

void WriteFiles(Writer& w, const TRunFiles& f) {
  for (const std::string* text : {&f.run_folder, &f.dump_path, &f.extra_path}) w.Text(*text);
}

TRunFiles ReadFiles(Reader& in) {
  TRunFiles f;
  for (std::string* text : {&f.run_folder, &f.dump_path, &f.extra_path}) *text = in.Text();
  return f;
}

bool SendMessage(int socket, const std::string& bytes) {
  ssize_t n;
  do n = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  while (n < 0 && errno == EINTR);
  return n == static_cast<ssize_t>(bytes.size());
}

// One whole message; nullopt at the end of the connection or on an error.
std::optional<std::string> ReceiveMessage(int socket) {
  // Its size first, without taking it, then the message itself.
  ssize_t size;
  do size = ::recv(socket, nullptr, 0, MSG_PEEK | MSG_TRUNC);
  while (size < 0 && errno == EINTR);
  if (size <= 0 || static_cast<size_t>(size) > kMaxMessage) return std::nullopt;
  std::string bytes(static_cast<size_t>(size), '\0');
  ssize_t n;
  do n = ::recv(socket, bytes.data(), bytes.size(), 0);
  while (n < 0 && errno == EINTR);
  if (n != size) return std::nullopt;
  return bytes;
}

// The steps' result and what they left of the report, as the pass would have them: a
// step that raises is written to the trace and gives 1.
template <typename TSteps>
void AnswerSteps(Writer& answer, TReportData& report, TSteps steps) {
  int32_t result = kReportErrorRaised;
  try {
    result = steps();
  } catch (...) {
    host::LogCurrentException(kPassPlace);
  }
  answer.Number(static_cast<uint32_t>(result));
  answer.Number(report.KeptForLater ? 1 : 0);
}

// The answer to one request; false for a request this process cannot serve.
bool Answer(const TLoadedStages& stages, const std::string& request, Writer& answer) {
  Reader in(request);
  const char kind = in.Byte();
  if (kind == kSendPending) {
    if (!in.Ok() || !stages.send) return false;
    stages.send->SendPendingReports();
    answer.Byte(kSendPending);
    return true;
  }
  TReportData report = ReadReport(in);
  if (kind == kRunSteps || kind == kPackReport) {
    const TRunFiles files = ReadFiles(in);
    if (!in.Ok()) return false;
    if (kind == kRunSteps) {
      if (!stages.send) return false;
      AnswerSteps(answer, report, [&] { return stages.send->RunSendSteps(report, nullptr, files); });
      return true;
    }
    if (!stages.pack) return false;
    try {
      const std::string run_archive = stages.pack->PackReport(report, files);
      answer.Byte(kPacked);
      answer.Text(run_archive);
    } catch (...) {
      host::LogCurrentException(kPassPlace);
      answer.Byte(kRaised);
    }
    return true;
  }
  if (kind != kSendPacked) return false;
  const std::string run_archive = in.Text();
  if (!in.Ok() || !stages.send) return false;
  AnswerSteps(answer, report, [&] { return stages.send->SendPackedReport(report, nullptr, run_archive); });
  return true;
}

[[noreturn]] void Serve(int socket, SendProcess::TLoader load) {
  TLoadedStages stages;
  try {
    stages = load();
  } catch (...) {
    stages = {};
  }
  if (!stages.pack && !stages.send) ::_exit(kExitNotLoaded);
  for (;;) {
    const std::optional<std::string> request = ReceiveMessage(socket);
    if (!request) ::_exit(0);
    Writer answer;
    if (!Answer(stages, *request, answer)) ::_exit(2);
    if (!SendMessage(socket, answer.Bytes())) ::_exit(0);
  }
}

}  // namespace

std::unique_ptr<SendProcess> SendProcess::Start(TLoader load) {
  int sockets[2];
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sockets) != 0) return nullptr;
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(sockets[0]);
    ::close(sockets[1]);
    return nullptr;
  }
  if (pid == 0) {
    // The run is one unit: when the program that took the dump is killed, its sending
    // processes go with it, also half-way through a step, instead of working on in a run
    // folder nobody holds any more.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) ::_exit(0);
    ::close(sockets[0]);
    Serve(sockets[1], load);
  }
  ::close(sockets[1]);
  return std::unique_ptr<SendProcess>(new SendProcess(pid, sockets[0]));
}

SendProcess::~SendProcess() {
  // Shut, not only closed: a process started later holds a copy of this end, which must
  // not keep this one waiting for requests.
  ::shutdown(socket_, SHUT_RDWR);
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

namespace {

// The steps' result and KeptForLater from an answer; nullopt for none or a broken one.
std::optional<int32_t> StepsResult(const std::optional<std::string>& answer, TReportData& report) {
  if (!answer) return std::nullopt;
  Reader in(*answer);
  const auto result = static_cast<int32_t>(static_cast<uint32_t>(in.Number()));
  const bool kept = in.Number() != 0;
  if (!in.Ok()) return std::nullopt;
  report.KeptForLater = kept;
  return result;
}

}  // namespace

std::optional<int32_t> SendProcess::RunSendSteps(TReportData& report, const TRunFiles& files) {
  Writer request;
  request.Byte(kRunSteps);
  WriteReport(request, report);
  WriteFiles(request, files);
  return StepsResult(Ask(request.Bytes()), report);
}

std::optional<int32_t> SendProcess::SendPackedReport(TReportData& report, const std::string& run_archive) {
  Writer request;
  request.Byte(kSendPacked);
  WriteReport(request, report);
  request.Text(run_archive);
  return StepsResult(Ask(request.Bytes()), report);
}

std::optional<TPacked> SendProcess::PackReport(const TReportData& report, const TRunFiles& files) {
  Writer request;
  request.Byte(kPackReport);
  WriteReport(request, report);
  WriteFiles(request, files);
  const std::optional<std::string> answer = Ask(request.Bytes());
  if (!answer) return std::nullopt;
  Reader in(*answer);
  TPacked packed;
  const char kind = in.Byte();
  packed.raised = kind == kRaised;
  if (kind == kPacked) packed.run_archive = in.Text();
  if (!in.Ok() || (kind != kPacked && kind != kRaised)) return std::nullopt;
  return packed;
}

bool SendProcess::SendPendingReports() {
  Writer request;
  request.Byte(kSendPending);
  const std::optional<std::string> answer = Ask(request.Bytes());
  return answer && *answer == std::string(1, kSendPending);
}

}  // namespace tolvex::report
