#pragma once
// What a core function that can fail returns: done, failed with a message for
// the user, or cancelled by the user (which is no failure and carries no message).

#include <cstdint>
#include <string>
#include <utility>

namespace murolux {

enum class TOutcome : uint8_t { Done, Failed, Cancelled };

class [[nodiscard]] TResult {
 public:
  static TResult Ok() { return TResult(TOutcome::Done, {}); }
  static TResult Failure(std::string message) { return TResult(TOutcome::Failed, std::move(message)); }
  static TResult Cancel() { return TResult(TOutcome::Cancelled, {}); }

  bool Done() const { return fOutcome == TOutcome::Done; }
  bool Failed() const { return fOutcome == TOutcome::Failed; }
  bool Cancelled() const { return fOutcome == TOutcome::Cancelled; }
  explicit operator bool() const { return Done(); }
  // Why it failed; empty when done or cancelled.
  const std::string& Message() const { return fMessage; }

 private:
  TResult(TOutcome outcome, std::string message) : fOutcome(outcome), fMessage(std::move(message)) {}

  TOutcome fOutcome;
  std::string fMessage;
};

}  // namespace murolux
