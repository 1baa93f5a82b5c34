/*
 * Implements the console Ui on a queue of scripted answers. Every dialog that needs input calls
 * TakeAnswer, which pops the front answer or throws UnansweredQuestion with the question text.
 * Message and Ask match the answer against the button names without regard to case, then echo the
 * question and the chosen answer to the error stream; an answer that matches no button also
 * throws. The file, folder and item choosers treat an empty answer as cancel, and the processing
 * and cursor calls do nothing.
 */
#include "platform/console/ConsoleUi.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

#include "platform/text.h"

namespace sulcan {

namespace {
// Puts sep between items but not before the first or after the last: {"Yes","No"} with "|" gives
// "Yes|No", and an empty list gives an empty string.
std::string Joined(const std::vector<std::string>& items, const char* sep) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) out += (i ? sep : "") + items[i];
    return out;
}
}  // namespace

// Answers are used front to back, in the order given.
ConsoleUi::ConsoleUi(std::vector<std::string> answers, std::ostream& err)
    : answers_(answers.begin(), answers.end()), err_(err) {}

std::string ConsoleUi::TakeAnswer(const std::string& question,
                                  const std::vector<std::string>& choices) {
    if (answers_.empty()) {
        std::string text = question;
        // Only questions with fixed choices get the hint of valid answers; file and folder prompts
        // pass none.
        if (!choices.empty()) text += "\n[answer with --answer " + Joined(choices, "|") + "]";
        throw UnansweredQuestion(text);
    }
    std::string answer = answers_.front();
    answers_.pop_front();
    return answer;
}

Answer ConsoleUi::Message(const std::string& text, const std::string& caption, Buttons buttons,
                          Icon /*icon*/) {
    // An empty caption falls back to the application's name.
    const std::string shown = (caption.empty() ? std::string("Sulcan") : caption) + ": " + text;
    std::vector<Answer> offered = AnswersOf(buttons);
    // A message with one button needs no answer. It is printed and returns that button's answer
    // without taking one from the queue.
    if (offered.size() == 1) {
        err_ << shown << "\n";
        return offered.front();
    }
    std::vector<std::string> names;
    for (Answer a : offered) names.push_back(AnswerName(a));
    // Both sides are lowercased, so "yes", "YES" and "Yes" all pick Answer::Yes.
    std::string given = ToLower(TakeAnswer(shown, names));
    for (Answer a : offered)
        if (ToLower(AnswerName(a)) == given) {
            err_ << shown << " -> " << AnswerName(a) << "\n";
            return a;
        }
    throw UnansweredQuestion(shown + "\n[\"" + given + "\" is not one of " + Joined(names, "|") +
                             "]");
}

std::optional<FileChoice> ConsoleUi::ChooseFile(const FileRequest& request) {
    std::string path = TakeAnswer(request.title.empty() ? "Choose a file" : request.title, {});
    if (path.empty()) return std::nullopt;
    return FileChoice{path, request.filterIndex};
}

std::optional<std::string> ConsoleUi::ChooseFolder(const std::string& title,
                                                   const std::string& /*initialFolder*/) {
    std::string folder = TakeAnswer(title.empty() ? "Choose a folder" : title, {});
    if (folder.empty()) return std::nullopt;
    return folder;
}

std::optional<Rgb> ConsoleUi::ChooseColour(Rgb /*initial*/) {
    std::string text = TakeAnswer("Choose a colour as R,G,B", {});
    unsigned r, g, b;
    // Only three comma-separated values, each at most 255 (such as "255,128,0"), are accepted. Any
    // other text cancels instead of throwing.
    if (std::sscanf(text.c_str(), "%u,%u,%u", &r, &g, &b) != 3 || r > 255 || g > 255 || b > 255)
        return std::nullopt;
    return Rgb{uint8_t(r), uint8_t(g), uint8_t(b)};
}

int ConsoleUi::Ask(const Question& question) {
    std::string shown = question.caption + ": " + Joined(question.lines, "\n");
    // Button texts are matched without regard to case. The result is the button's position in
    // question.buttons; defaultButton and cancelButton play no part here.
    std::string given = ToLower(TakeAnswer(shown, question.buttons));
    for (size_t i = 0; i < question.buttons.size(); ++i)
        if (ToLower(question.buttons[i]) == given) {
            err_ << shown << " -> " << question.buttons[i] << "\n";
            return int(i);
        }
    throw UnansweredQuestion(shown + "\n[\"" + given + "\" is not one of " +
                             Joined(question.buttons, "|") + "]");
}

std::optional<int> ConsoleUi::ChooseItem(const std::string& title, const std::string& prompt,
                                         const std::vector<std::string>& items) {
    std::string shown = title + ": " + prompt;
    for (size_t i = 0; i < items.size(); ++i)
        shown += "\n  " + std::to_string(i + 1) + "  " + items[i];
    // The hint shows the placeholder N, because the answer is a number and not a fixed word.
    const std::string given = TakeAnswer(shown, {"N"});
    if (given.empty()) return std::nullopt;
    // Items are tried in order, each by its 1-based number or its exact text. With items "2" and
    // "x", the answer "2" picks the first item by its text.
    for (size_t i = 0; i < items.size(); ++i)
        if (given == std::to_string(i + 1) || given == items[i]) {
            err_ << shown << "\n-> " << items[i] << "\n";
            return int(i);
        }
    throw UnansweredQuestion(shown + "\n[\"" + given + "\" is not a number from 1 to " +
                             std::to_string(items.size()) + "]");
}

}  // namespace sulcan
