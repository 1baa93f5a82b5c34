#pragma once
// A Ui that answers whatever it is asked, for tests that drive the program at random.
#include <filesystem>
#include <mutex>
#include <random>
#include <string>

#include "platform/Ui.h"

namespace sulcan::testing {

// Answers every prompt from a seeded generator: a button the box offers, a file of the fixture
// folder with the asked-for extension (or a new name when saving), or a cancel. After many
// prompts it cancels everything, so that no retry loop runs for ever.
class AnsweringUi : public Ui {
  public:
    AnsweringUi(const std::filesystem::path& folder, unsigned seed)
        : folder_(folder), random_(seed) {}
    int prompts = 0;
    int patience = 40;  // prompts before it cancels everything

    Answer Message(const std::string&, const std::string&, Buttons buttons, Icon) override {
        const std::vector<Answer> answers = AnswersOf(buttons);
        return Tired() ? answers.back() : answers[Pick(answers.size())];
    }
    std::optional<FileChoice> ChooseFile(const FileRequest& r) override {
        if (Tired() || Pick(3) == 0) return std::nullopt;
        const auto filters = ParseFilter(r.filter);
        const std::string pattern = filters.empty() ? "*.*" : filters.front().second;
        const std::string ext =
            std::filesystem::path(pattern.substr(0, pattern.find(';'))).extension();
        if (r.mode == FileRequest::Mode::Save)
            return FileChoice{(folder_ / ("saved" + std::to_string(prompts) + ext)).string(), 0};
        for (const auto& entry : std::filesystem::directory_iterator(folder_))
            if (entry.path().extension() == ext) return FileChoice{entry.path().string(), 0};
        return std::nullopt;
    }
    std::optional<std::string> ChooseFolder(const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::optional<Rgb> ChooseColour(Rgb) override { return std::nullopt; }
    int Ask(const Question& q) override {
        if (Tired()) return q.cancelButton >= 0 ? q.cancelButton : int(q.buttons.size()) - 1;
        return int(Pick(q.buttons.size()));
    }
    std::optional<int> ChooseItem(const std::string&, const std::string&,
                                  const std::vector<std::string>& items) override {
        if (Tired() || items.empty() || Pick(3) == 0) return std::nullopt;
        return int(Pick(items.size()));
    }
    void ShowProcessing(const std::string&, bool) override {}
    void HideProcessing() override {}
    void SetWaitCursor(bool) override {}

  private:
    bool Tired() {
        std::lock_guard lock(mutex_);
        return ++prompts > patience;
    }
    size_t Pick(size_t n) {
        std::lock_guard lock(mutex_);
        return std::uniform_int_distribution<size_t>(0, n - 1)(random_);
    }
    std::mutex mutex_;
    std::filesystem::path folder_;
    std::mt19937 random_;
};

}  // namespace sulcan::testing
