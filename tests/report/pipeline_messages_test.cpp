// The one rule for the pipeline's progress and result texts: a text the worker's language
// leaves empty falls back to the built-in English text.
#include "report/pipeline_messages.h"

#include <gtest/gtest.h>

#include <map>

namespace tolvex::report {
namespace {

class LanguageWorker : public ISendReportWorker {
 public:
  std::map<QString, QString> texts;
  bool GetCancelled() const override { return false; }
  void SetProgressMax(int32_t) override {}
  void SetProgress(int32_t) override {}
  void SetProgressText(const QString&) override {}
  QString GetMessage(const QString& id) const override {
    const auto it = texts.find(id);
    return it == texts.end() ? QString() : it->second;
  }
};

TEST(PipelineMessages, AnEmptyLanguageTextFallsBackToTheBuiltInOne) {
  LanguageWorker worker;
  worker.texts[QStringLiteral("msgSending")] = QStringLiteral("Wird gesendet...");
  worker.texts[QStringLiteral("msgPreparing")] = QString();
  EXPECT_EQ(WorkerMessage(worker, QStringLiteral("msgSending")), QStringLiteral("Wird gesendet..."));
  EXPECT_EQ(WorkerMessage(worker, QStringLiteral("msgPreparing")), QStringLiteral("Preparing report..."));
  EXPECT_EQ(WorkerMessage(worker, ResultMessageId(11)),
            QStringLiteral("Sending report failed. Please check your internet connection settings or contact support"));
  // The cancel result has no built-in text: it stays empty.
  EXPECT_EQ(ResultMessageId(100), QStringLiteral("msgMakeDumpError100"));
  EXPECT_TRUE(WorkerMessage(worker, ResultMessageId(100)).isEmpty());
}

}  // namespace
}  // namespace tolvex::report
