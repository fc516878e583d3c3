#pragma once
// A user played from a script for the viewing tools' questions, recording what they were shown.

#include <deque>
#include <string>
#include <vector>

#include "viewing/viewing_prompts.h"

namespace korv::test {

struct ScriptedPrompts : ViewingPrompts {
  std::deque<std::string> answers;      // to ask(), in order; empty lines once used up
  std::deque<std::string> pickAnswers;  // to pickFile()
  std::vector<std::string> questions, messages, logged, masks;
  int beeps = 0;

  std::string ask(std::string_view question) override {
    questions.emplace_back(question);
    if (answers.empty()) return {};
    std::string answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void message(std::string_view text) override { messages.emplace_back(text); }
  void logEvent(std::string_view text) override { logged.emplace_back(text); }
  void beep() override { ++beeps; }
  std::string pickFile(std::string_view mask) override {
    masks.emplace_back(mask);
    if (pickAnswers.empty()) return {};
    std::string answer = pickAnswers.front();
    pickAnswers.pop_front();
    return answer;
  }
};

}  // namespace korv::test
