// The one rule for the pipeline's progress and result texts: a text the worker's language
// leaves empty falls back to the built-in English text.
#include "report/pipeline_messages.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace tolvex::report {
namespace {

class LanguageWorker : public ISendReportWorker {
 public:
  std::map<std::string, std::string> texts;
  bool GetCancelled() const override { return false; }
  void SetProgressMax(int32_t) override {}
  void SetProgress(int32_t) override {}
  void SetProgressText(const std::string&) override {}
  std::string GetMessage(const std::string& id) const override {
    const auto it = texts.find(id);
    return it == texts.end() ? std::string() : it->second;
  }
};

TEST(PipelineMessages, AnEmptyLanguageTextFallsBackToTheBuiltInOne) {
  LanguageWorker worker;
  worker.texts["msgSending"] = "Wird gesendet...";
  worker.texts["msgPreparing"] = std::string();
  EXPECT_EQ(WorkerMessage(worker, "msgSending"), "Wird gesendet...");
  EXPECT_EQ(WorkerMessage(worker, "msgPreparing"), "Preparing report...");
  EXPECT_EQ(WorkerMessage(worker, ResultMessageId(11)),
            "Sending report failed. Please check your internet connection settings or contact support");
  // The cancel result has no built-in text: it stays empty.
  EXPECT_EQ(ResultMessageId(100), "msgMakeDumpError100");
  EXPECT_TRUE(WorkerMessage(worker, ResultMessageId(100)).empty());
}

TEST(PipelineMessages, IdentifiersMatchInAnyCaseOfTheAsciiLetters) {
  EXPECT_EQ(PipelineDefaultMessage("MSGSENDING"), "Sending...");
  EXPECT_EQ(PipelineDefaultMessage("msgmakedumperror4"), "Invalid file name");
  // Identifiers are ASCII: a look-alike letter (LATIN SMALL LETTER LONG S) matches nothing.
  EXPECT_EQ(PipelineDefaultMessage("m\u017fgSending"), "");
  EXPECT_EQ(PipelineDefaultMessage("msgSending "), "");
}

}  // namespace
}  // namespace tolvex::report
