// Drives the log facade as the program does: the start-up switch from the registry
// file, then one action named on the command line.
#include "host/log.h"
#include "platform/error.h"

#include <QString>

#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

using namespace tolvex::host;

namespace {

// Whether logging.so is mapped into this process.
bool LoggingModuleMapped() {
  std::FILE* maps = std::fopen("/proc/self/maps", "r");
  if (!maps) return false;
  char line[4096];
  bool found = false;
  while (!found && std::fgets(line, sizeof line, maps)) found = std::strstr(line, "/logging.so") != nullptr;
  std::fclose(maps);
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  InitializeLogging();
  const QString action = QString::fromLocal8Bit(argv[1]);
  const QString arg = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
  if (action == QLatin1String("trace")) {
    LogDeferredApplicationHash();
    LogDeferredApplicationHash();  // written once
    LogTrace(arg.toStdString());
    LogTraceFmt("fmt %s %d %s", {arg.toStdString(), 42, true});
  } else if (action == QLatin1String("exception")) {
    const tolvex::Error error("disk full", "EInOutError");
    LogException(&error, "PlaceName");
    LogException(nullptr, "OnlyPlace");
    LogException(nullptr, "");
    const std::runtime_error std_error("plain");
    LogException(&std_error, "");
  } else if (action == QLatin1String("lasterror")) {
    std::printf("%d\n", LogLastError("Opening", 13));
  } else if (action == QLatin1String("concurrent")) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
      threads.emplace_back([t] {
        for (int i = 0; i < 500; ++i) LogTraceFmt("thread %d entry %d", {t, i});
      });
    // Switching logging off while writers run must neither crash nor lose the module under them.
    if (arg == QLatin1String("toggle")) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      SetLoggingEnabled(false, true);
    }
    for (auto& th : threads) th.join();
  } else if (action == QLatin1String("toggle")) {
    SetLoggingEnabled(false, true);
    LogTrace("while off");
    SetLoggingEnabled(true, true);
    LogTrace("on again");
  } else if (action == QLatin1String("secured")) {
    LoadLibrarySecured(arg.toStdString());
  } else if (action == QLatin1String("status")) {
    // The switch as the start-up step left it, after one write (which binds the module).
    LogTrace("hello");
    std::printf("enabled=%d filter=%lld loaded=%d\n", IsLoggingEnabled() ? 1 : 0,
                static_cast<long long>(ChannelFilter()), LoggingModuleMapped() ? 1 : 0);
  } else if (action == QLatin1String("channels")) {
    for (const qint64 filter : {0, 1, 2}) {
      SetChannelFilter(filter);
      for (const qint64 channel : {0, 1, 2})
        LogTraceOnChannelForTest(QStringLiteral("filter %1 channel %2").arg(filter).arg(channel).toStdString(),
                                 channel);
    }
  } else {
    return 2;
  }
  return 0;
}
