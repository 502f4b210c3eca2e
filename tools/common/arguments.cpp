/*
 * Turns a command line's words into options and operands in one pass in the constructor. The
 * accessors then only read the stored map: option and required give the first value of a name, and
 * all gives every value in order.
 */
#include "common/arguments.h"

#include <stdexcept>

namespace thassarin::tools {

Arguments::Arguments(const std::vector<std::string>& words, const std::set<std::string>& options,
                     const std::set<std::string>& repeatable) {
  for (std::size_t index = 0; index < words.size(); ++index) {
    const std::string& word = words[index];
    // Any word not starting with two dashes is an operand, even one like "-x". The word after an
    // option is always taken as its value, even when it starts with "--".
    if (!word.starts_with("--")) {
      operands_.push_back(word);
      continue;
    }
    const std::string name = word.substr(2);
    if (!options.contains(name) && !repeatable.contains(name)) {
      throw std::invalid_argument("unknown option " + word);
    }
    if (index + 1 == words.size()) throw std::invalid_argument("option " + word + " needs a value");
    auto& values = values_[name];
    if (!values.empty() && !repeatable.contains(name)) {
      throw std::invalid_argument("option " + word + " given twice");
    }
    values.push_back(words[++index]);
  }
}

std::optional<std::string> Arguments::option(const std::string& name) const {
  const auto found = values_.find(name);
  if (found == values_.end()) return std::nullopt;
  return found->second.front();
}

std::string Arguments::required(const std::string& name) const {
  auto value = option(name);
  if (!value) throw std::invalid_argument("option --" + name + " is required");
  return *value;
}

std::vector<std::string> Arguments::all(const std::string& name) const {
  const auto found = values_.find(name);
  return found == values_.end() ? std::vector<std::string>{} : found->second;
}

}  // namespace thassarin::tools
