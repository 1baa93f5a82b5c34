/*
 * Test double for the Ui port. Each builder call queues one Step, and each Ui call turns its
 * arguments into a Prompt. Next records that Prompt and matches it against the front of the queue.
 * A mismatch is reported through gtest's non-fatal failures, and the call returns a cancel-like
 * fallback, so the code under test keeps running. Steps must be queued in the order the code
 * prompts. The destructor reports unbalanced notices, unbalanced wait cursors and any steps left.
 */
#include "platform/testing/ScriptedUi.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace sulcan::testing {

namespace {
// Names prompt kinds in failure messages; "?" covers a value outside the enum.
const char* KindName(Prompt::Kind k) {
    switch (k) {
        case Prompt::Kind::Message: return "message box";
        case Prompt::Kind::File: return "file dialog";
        case Prompt::Kind::Folder: return "folder chooser";
        case Prompt::Kind::Colour: return "colour chooser";
        case Prompt::Kind::Question: return "question dialog";
        case Prompt::Kind::List: return "list";
    }
    return "?";
}
}  // namespace

ScriptedUi::~ScriptedUi() {
    if (noticeDepth_ != 0) ADD_FAILURE() << "processing notice left open " << noticeDepth_ << " deep";
    if (waitCursorDepth_ != 0) ADD_FAILURE() << "wait cursor left on " << waitCursorDepth_ << " deep";
    // The report names the kind of the next step and, when that step checks text, the text in
    // quotes.
    if (!script_.empty())
        ADD_FAILURE() << script_.size() << " scripted answer(s) left unused; next expected a "
                      << KindName(script_.front().kind)
                      << (script_.front().checkText ? " \"" + script_.front().text + "\"" : "");
}

// Every builder returns the ScriptedUi so steps can be chained in prompt order.
ScriptedUi& ScriptedUi::Queue(Step step) {
    script_.push_back(std::move(step));
    return *this;
}

// Reply leaves checkText off, so any message text is accepted.
ScriptedUi& ScriptedUi::Reply(Answer answer) {
    Step s(Prompt::Kind::Message);
    s.answer = answer;
    return Queue(s);
}
ScriptedUi& ScriptedUi::Expect(const std::string& text, Answer answer) {
    Step s(Prompt::Kind::Message);
    s.checkText = true;
    s.text = text;
    s.answer = answer;
    return Queue(s);
}
ScriptedUi& ScriptedUi::Expect(const std::string& text, const std::string& caption,
                               Answer answer) {
    Step s(Prompt::Kind::Message);
    // Both text and caption must then match exactly.
    s.checkText = s.checkCaption = true;
    s.text = text;
    s.caption = caption;
    s.answer = answer;
    return Queue(s);
}
// filterIndex is returned as the chosen filter along with the path.
ScriptedUi& ScriptedUi::ChooseFileAs(const std::string& path, int filterIndex) {
    Step s(Prompt::Kind::File);
    s.value = path;
    s.filterIndex = filterIndex;
    return Queue(s);
}
ScriptedUi& ScriptedUi::CancelFile() {
    Step s(Prompt::Kind::File);
    s.cancel = true;
    return Queue(s);
}
ScriptedUi& ScriptedUi::ChooseFolderAs(const std::string& folder) {
    Step s(Prompt::Kind::Folder);
    s.value = folder;
    return Queue(s);
}
ScriptedUi& ScriptedUi::CancelFolder() {
    Step s(Prompt::Kind::Folder);
    s.cancel = true;
    return Queue(s);
}
ScriptedUi& ScriptedUi::ChooseColourAs(Rgb colour) {
    Step s(Prompt::Kind::Colour);
    s.colour = colour;
    return Queue(s);
}
ScriptedUi& ScriptedUi::CancelColour() {
    Step s(Prompt::Kind::Colour);
    s.cancel = true;
    return Queue(s);
}
ScriptedUi& ScriptedUi::Press(const std::string& button) {
    Step s(Prompt::Kind::Question);
    s.value = button;
    return Queue(s);
}

ScriptedUi& ScriptedUi::ChooseItemAs(const std::string& item) {
    Step s(Prompt::Kind::List);
    s.value = item;
    return Queue(s);
}
ScriptedUi& ScriptedUi::CancelItem() {
    Step s(Prompt::Kind::List);
    s.cancel = true;
    return Queue(s);
}

std::vector<std::string> ScriptedUi::texts() const {
    std::vector<std::string> out;
    for (const Prompt& p : prompts_) out.push_back(p.text);
    return out;
}

const ScriptedUi::Step* ScriptedUi::Next(const Prompt& prompt) {
    // The prompt is recorded before any check, so prompts() also lists unexpected and mismatched
    // prompts.
    prompts_.push_back(prompt);
    if (script_.empty()) {
        ADD_FAILURE() << "unexpected " << KindName(prompt.kind) << ": \"" << prompt.text
                      << "\" (caption \"" << prompt.caption << "\")";
        return nullptr;
    }
    // The step is copied out before popping so the returned pointer stays valid after the deque
    // entry is gone. It lasts until the next call to Next overwrites current_.
    current_ = script_.front();
    script_.pop_front();
    // A step of the wrong kind is still consumed; the next prompt is matched against the step
    // after it.
    if (current_.kind != prompt.kind) {
        ADD_FAILURE() << "expected a " << KindName(current_.kind) << " but got a "
                      << KindName(prompt.kind) << ": \"" << prompt.text << "\"";
        return nullptr;
    }
    // A text or caption mismatch is reported by EXPECT_EQ, but the step is still returned and
    // answered.
    if (current_.checkText) {
        EXPECT_EQ(current_.text, prompt.text);
    }
    if (current_.checkCaption) {
        EXPECT_EQ(current_.caption, prompt.caption);
    }
    return &current_;
}

Answer ScriptedUi::Message(const std::string& text, const std::string& caption, Buttons buttons,
                           Icon icon) {
    Prompt p;
    p.kind = Prompt::Kind::Message;
    p.text = text;
    p.caption = caption;
    p.buttons = buttons;
    p.icon = icon;
    const Step* step = Next(p);
    std::vector<Answer> offered = AnswersOf(buttons);
    // Unscripted or mismatched prompts get the last answer AnswersOf lists for these buttons.
    if (!step) return offered.back();
    // An answer the box does not offer is reported but still returned.
    if (std::find(offered.begin(), offered.end(), step->answer) == offered.end())
        ADD_FAILURE() << "answer " << AnswerName(step->answer) << " is not a button of \""
                      << text << "\"";
    return step->answer;
}

std::optional<FileChoice> ScriptedUi::ChooseFile(const FileRequest& request) {
    Prompt p;
    p.kind = Prompt::Kind::File;
    // The initial path is recorded as the prompt's text and the title as its caption, so texts()
    // shows which file dialog opened.
    p.text = request.initialPath;
    p.caption = request.title;
    p.file = request;
    const Step* step = Next(p);
    if (!step || step->cancel) return std::nullopt;
    return FileChoice{step->value, step->filterIndex};
}

std::optional<std::string> ScriptedUi::ChooseFolder(const std::string& title,
                                                    const std::string& initialFolder) {
    Prompt p;
    p.kind = Prompt::Kind::Folder;
    p.text = initialFolder;
    p.caption = title;
    const Step* step = Next(p);
    if (!step || step->cancel) return std::nullopt;
    return step->value;
}

std::optional<Rgb> ScriptedUi::ChooseColour(Rgb initial) {
    Prompt p;
    p.kind = Prompt::Kind::Colour;
    // The initial colour is recorded as text, for example "10,20,30".
    p.text = std::to_string(initial.r) + "," + std::to_string(initial.g) + "," +
             std::to_string(initial.b);
    const Step* step = Next(p);
    if (!step || step->cancel) return std::nullopt;
    return step->colour;
}

int ScriptedUi::Ask(const Question& question) {
    Prompt p;
    p.kind = Prompt::Kind::Question;
    for (size_t i = 0; i < question.lines.size(); ++i)
        p.text += (i ? "\n" : "") + question.lines[i];
    p.caption = question.caption;
    p.question = question;
    const Step* step = Next(p);
    // Fallback used when the prompt goes unscripted: the cancel button if one is set, else the
    // last button. Three buttons with cancelButton -1 give 2.
    int cancel = question.cancelButton >= 0 ? question.cancelButton
                                            : int(question.buttons.size()) - 1;
    if (!step) return cancel;
    // Buttons are matched by caption, and the first equal caption wins.
    auto it = std::find(question.buttons.begin(), question.buttons.end(), step->value);
    if (it == question.buttons.end()) {
        ADD_FAILURE() << "question \"" << question.caption << "\" has no button \""
                      << step->value << "\"";
        return cancel;
    }
    return int(it - question.buttons.begin());
}

std::optional<int> ScriptedUi::ChooseItem(const std::string& title, const std::string& prompt,
                                          const std::vector<std::string>& items) {
    Prompt p;
    p.kind = Prompt::Kind::List;
    p.text = prompt;
    p.caption = title;
    p.items = items;
    const Step* step = Next(p);
    if (!step || step->cancel) return std::nullopt;
    // Items are matched by text, first match first; an item not in the list is reported and
    // treated as a cancel.
    auto it = std::find(items.begin(), items.end(), step->value);
    if (it == items.end()) {
        ADD_FAILURE() << "list \"" << title << "\" has no item \"" << step->value << "\"";
        return std::nullopt;
    }
    return int(it - items.begin());
}

// The wait-cursor flag is ignored; only the text and the nesting depth are kept, while
// SetWaitCursor is counted on its own.
void ScriptedUi::ShowProcessing(const std::string& text, bool /*waitCursor*/) {
    notices_.push_back(text);
    ++noticeDepth_;
}

void ScriptedUi::HideProcessing() {
    // The depth never goes below zero; an extra hide is reported instead.
    if (noticeDepth_ == 0) ADD_FAILURE() << "processing notice hidden more often than shown";
    else --noticeDepth_;
}

}  // namespace sulcan::testing
