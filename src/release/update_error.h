// The one error that carries a user-facing text.
#pragma once

#include <exception>
#include <string>

namespace thassarin {

// A complete, user-facing sentence and nothing else: no code, no cause.
// what() is the text itself, never a decorated form of it.
class UpdateError : public std::exception {
 public:
  explicit UpdateError(std::string text) : text_(std::move(text)) {}

  const std::string& text() const noexcept { return text_; }
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  std::string text_;
};

}  // namespace thassarin
